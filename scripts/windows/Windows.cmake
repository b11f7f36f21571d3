# The Windows build (scripts/build-windows.sh): a VST3 and the standalone application, without
# LV2, whose helper JUCE would have to run as a Windows program during the build.
set(TAVRIN_FORMATS VST3 Standalone)

# Debian's JUCE carries none of its bundled codecs, and on Windows it links no system image
# libraries either. All of them are static libraries from MinGW's sysroot (zlib) and from the
# prefix scripts/windows-deps.sh builds (the rest), found through CMAKE_PREFIX_PATH. They go
# under the name the pkg-config lookup gives them on Linux, so every target links one name.
# They are looked up afresh at each configure, never cached: a changed recipe of the
# dependencies puts them in another prefix.
set(tavrin_windows_libraries vorbisenc vorbisfile vorbis ogg FLAC png16 jpeg z)
add_library(PkgConfig::TAVRIN_CODECS INTERFACE IMPORTED)
foreach(name IN LISTS tavrin_windows_libraries)
    find_library(TAVRIN_WINDOWS_LIB_${name} NAMES lib${name}.a NO_CACHE REQUIRED)
    target_link_libraries(PkgConfig::TAVRIN_CODECS INTERFACE ${TAVRIN_WINDOWS_LIB_${name}})
endforeach()
find_path(TAVRIN_WINDOWS_INCLUDE_DIR NAMES FLAC/all.h NO_CACHE REQUIRED)
# include/ beside this file comes first: its jpeglib.h settles libjpeg's `boolean` for JUCE.
target_include_directories(PkgConfig::TAVRIN_CODECS INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/include ${TAVRIN_WINDOWS_INCLUDE_DIR})
# Without it FLAC's headers declare every function as imported from a DLL.
target_compile_definitions(PkgConfig::TAVRIN_CODECS INTERFACE FLAC__NO_DLL)

# Programs the build itself runs (the renderer drawing the plug-in's snapshots) run under Wine,
# which needs no display for them, and reach the build's files through drive Z:.
set(TAVRIN_RUN_BUILT_PROGRAM bash ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
set(TAVRIN_BUILT_PROGRAM_PATH_PREFIX "Z:")
