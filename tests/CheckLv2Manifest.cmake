# Fails unless the LV2 manifest declares the plug-in and its UI under their URIs, and the
# factory presets as presets of the plug-in.
file(READ "${MANIFEST}" manifest)
# Turtle's semicolons would split CMake's lists of matches.
string(REPLACE ";" "," manifest "${manifest}")
string(FIND "${manifest}" "<${URI}>\n\ta lv2:Plugin" plugin)
string(FIND "${manifest}" "<${URI}:UI>\n\ta ui:X11UI" ui)
string(REGEX MATCHALL "a pset:Preset ,\n\tlv2:appliesTo <${URI}>" presets "${manifest}")
list(LENGTH presets count)
if(plugin EQUAL -1 OR ui EQUAL -1 OR NOT count EQUAL ${PRESETS})
    message(FATAL_ERROR "the manifest does not declare <${URI}>, its UI and ${PRESETS} presets:\n${manifest}")
endif()
message(STATUS "manifest declares <${URI}>, its UI and ${count} presets")
