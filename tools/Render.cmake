# tavrin-render: the instrument's offline renderer. Its logic lives in a small library that the
# command and its tests share; the command is built and installed with the plug-in.

file(GLOB TAVRIN_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/render/*.cpp)
tavrin_strict_warnings(${TAVRIN_RENDER_SOURCES})
list(REMOVE_ITEM TAVRIN_RENDER_SOURCES ${CMAKE_SOURCE_DIR}/tools/render/main.cpp)

add_library(tavrin_render_core STATIC ${TAVRIN_RENDER_SOURCES})
tavrin_use_shared_code(tavrin_render_core)

add_executable(tavrin-render tools/render/main.cpp)
tavrin_use_shared_code(tavrin-render)
target_link_libraries(tavrin-render PRIVATE tavrin_render_core)
install(TARGETS tavrin-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(BUILD_TESTING)
    file(GLOB TAVRIN_RENDER_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/*.cpp)
    tavrin_strict_warnings(${TAVRIN_RENDER_TESTS})
    add_executable(tavrin_render_tests ${TAVRIN_RENDER_TESTS} ${CMAKE_SOURCE_DIR}/tests/support/JuceEnvironment.cpp)
    tavrin_use_shared_code(tavrin_render_tests)
    target_link_libraries(tavrin_render_tests PRIVATE tavrin_render_core GTest::gtest GTest::gtest_main)
    add_dependencies(tavrin_render_tests tavrin-render)
    target_compile_definitions(tavrin_render_tests PRIVATE TAVRIN_RENDER_TOOL="$<TARGET_FILE:tavrin-render>")
    gtest_discover_tests(tavrin_render_tests DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
endif()
