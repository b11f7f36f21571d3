# tavrin-render: the instrument's offline renderer. Its logic lives in a small library that the
# command and its tests share; the command is built and installed with the plug-in.

set(TAVRIN_RENDER_SOURCES
    EditorSnapshot.cpp
    FileCommit.cpp
    MidiTimeline.cpp
    RenderCommand.cpp
    RenderLoop.cpp
    RenderOptions.cpp
    SoundSetup.cpp
    Summary.cpp
    WavOutput.cpp)
if(WIN32)
    list(APPEND TAVRIN_RENDER_SOURCES SystemArgumentsWindows.cpp)
else()
    list(APPEND TAVRIN_RENDER_SOURCES SystemArgumentsPosix.cpp)
endif()
list(TRANSFORM TAVRIN_RENDER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tools/render/)
tavrin_strict_warnings(${TAVRIN_RENDER_SOURCES} ${CMAKE_SOURCE_DIR}/tools/render/main.cpp)

add_library(tavrin_render_core STATIC ${TAVRIN_RENDER_SOURCES})
tavrin_use_layers(tavrin_render_core velunde_editor)

add_executable(tavrin-render tools/render/main.cpp)
target_link_libraries(tavrin-render PRIVATE tavrin_render_core)
install(TARGETS tavrin-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(BUILD_TESTING)
    file(GLOB TAVRIN_RENDER_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/*.cpp)
    tavrin_strict_warnings(${TAVRIN_RENDER_TESTS})
    add_executable(tavrin_render_tests ${TAVRIN_RENDER_TESTS} ${CMAKE_SOURCE_DIR}/tests/support/JuceEnvironment.cpp
        ${TAVRIN_TEST_PLATFORM})
    tavrin_use_layers(tavrin_render_tests velunde_editor)
    target_link_libraries(tavrin_render_tests PRIVATE tavrin_render_core GTest::gtest GTest::gtest_main)
    add_dependencies(tavrin_render_tests tavrin-render)
    # Wine runs the Windows tests and their tool alike; a Linux build for another processor runs
    # the tool through its emulator.
    set(render_emulator "")
    if(CMAKE_CROSSCOMPILING AND NOT WIN32)
        set(render_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
    target_compile_definitions(tavrin_render_tests PRIVATE TAVRIN_RENDER_TOOL="${TAVRIN_TEST_PATH_PREFIX}$<TARGET_FILE:tavrin-render>"
        TAVRIN_RENDER_EMULATOR="${render_emulator}")
    gtest_discover_tests(tavrin_render_tests DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
endif()
