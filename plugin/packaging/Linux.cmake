# The Linux packages, made by CPack from the install rules: a .deb that installs under /usr, and
# a portable .tar.gz of the same files with install.sh, which installs them for the current user
# or system-wide. The architecture is the build's own (a cross-build's toolchain sets it).
# install.sh goes only into the archive: a plain `cmake --install` leaves it out.
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/install.sh DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# The plug-ins' modules are installed as files of their bundles, which CPack's stripping of
# installed targets does not reach; they keep only the symbols hosts call.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVRIN_VST3_DIR}/${TAVRIN_PRODUCT_NAME}.vst3/*.so\"
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVRIN_LV2_DIR}/${TAVRIN_PRODUCT_NAME}.lv2/*.so\")
        foreach(module IN LISTS modules)
            execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \"\${module}\" RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"could not strip \${module}\")
            endif()
        endforeach()
    endif()")

set(CPACK_PACKAGE_NAME ${TAVRIN_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${TAVRIN_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION ${TAVRIN_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAVRIN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVRIN_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "software instrument for arrhythmic atmospheres (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Every MIDI note plays two long looping texture layers from random
start points, through an envelope, a stereo filter and the Abyss: a grain
reverser, a long reverb and a sub-octave fed back into it. This package holds
the VST3 and LV2 plug-ins, the standalone application, the offline renderer
tavrin-render and the manual.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# A cross-build's toolchain names Debian's architecture; a native build's is dpkg's own.
if(CMAKE_CROSSCOMPILING)
    if(NOT TAVRIN_DEBIAN_ARCHITECTURE)
        message(FATAL_ERROR "The toolchain does not say which Debian architecture the .deb is for (TAVRIN_DEBIAN_ARCHITECTURE)")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVRIN_DEBIAN_ARCHITECTURE})
endif()

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" TAVRIN_PACKAGE_PLATFORM)
set(TAVRIN_ARCHIVE_NAME "${TAVRIN_PRODUCT_NAME}-${TAVRIN_VERSION}-${TAVRIN_PACKAGE_PLATFORM}")
string(REPLACE " " "-" TAVRIN_ARCHIVE_NAME "${TAVRIN_ARCHIVE_NAME}")

# Which files go where differs by package: the .deb installs under /usr without install.sh; the
# archive holds the tree from its own top, with install.sh.
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in ${CMAKE_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackOptions.cmake)
include(CPack)
