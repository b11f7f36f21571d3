# Each layer sees only the layers below it. Every probe here includes what its layer must not
# see; it is left out of the build, and its test builds it and expects the include to be missing.
set(TAVRIN_LAYER_PROBES
    "zt|KitReachesFramework|framework/BaseProcessor.h"
    "ambient|FrameworkReachesEngine|engine/VelundeProcessor.h"
    "velunde_engine|EngineReachesEditor|editor/VelundeEditor.h"
    "velunde_dsp|DspReachesJuce|juce_core/juce_core.h"
    "velunde_dsp|DspReachesEngine|engine/SampleData.h")
foreach(entry IN LISTS TAVRIN_LAYER_PROBES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 layer)
    list(GET parts 1 probe)
    list(GET parts 2 header)
    add_library(layer_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${probe}.cpp)
    target_link_libraries(layer_probe_${probe} PRIVATE ${layer})
    add_test(NAME Layers.${probe}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${probe})
    string(REPLACE "." "\\." header_pattern "${header}")
    set_tests_properties(Layers.${probe} PROPERTIES
        PASS_REGULAR_EXPRESSION "${header_pattern}: No such file or directory")
endforeach()
unset(entry)
unset(parts)
unset(layer)
unset(probe)
unset(header)
unset(header_pattern)
