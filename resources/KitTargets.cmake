# Test-side targets of the UI kit: what the font tests expect, and the gallery picture.

target_compile_definitions(quorvelle_tests PRIVATE TAVRIN_ALL_ASSETS_EMBEDDED=${TAVRIN_ALL_ASSETS_EMBEDDED})

# Renders every kit painter, widget and icon into build/kit-gallery.png to be looked at.
add_executable(kit_gallery tools/kit_gallery.cpp)
tavrin_use_layers(kit_gallery ambient)
tavrin_strict_warnings(${CMAKE_SOURCE_DIR}/tools/kit_gallery.cpp)
add_test(NAME KitGalleryRenders
    COMMAND kit_gallery ${CMAKE_BINARY_DIR}/kit-gallery.png)
add_test(NAME KitGalleryAnswersHelpWithoutWriting
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kit_gallery> -DWORK=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/tests/CheckUsage.cmake)
