# Fails unless the LV2 manifest declares the plug-in under its URI and names its presets after it.
file(READ "${MANIFEST}" manifest)
string(FIND "${manifest}" "<${URI}>\n\ta lv2:Plugin" plugin)
string(FIND "${manifest}" "lv2:appliesTo <${URI}>" preset)
if(plugin EQUAL -1 OR preset EQUAL -1)
    message(FATAL_ERROR "the manifest does not declare <${URI}>:\n${manifest}")
endif()
message(STATUS "manifest declares <${URI}>")
