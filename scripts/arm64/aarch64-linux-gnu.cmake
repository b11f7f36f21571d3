# Cross-builds for 64-bit ARM Linux with Debian's aarch64 cross compilers, against the arm64
# libraries Debian serves (dpkg's multiarch folders). The build's own programs that CMake runs,
# and the tests, run under qemu's user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)
set(CMAKE_AR ${arm64_triple}-gcc-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${arm64_triple}-gcc-ranlib CACHE FILEPATH "")
set(PKG_CONFIG_EXECUTABLE ${arm64_triple}-pkg-config CACHE FILEPATH "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu.sh)

# Debian's multiarch folders keep arm64's libraries apart from the machine's own, and CMake
# looks in the one CMAKE_LIBRARY_ARCHITECTURE names; headers are shared, /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triple})

# Debian's name for the processor, which the .deb carries and dpkg-shlibdeps looks up the
# libraries' packages by.
set(TAVRIN_DEBIAN_ARCHITECTURE arm64)
