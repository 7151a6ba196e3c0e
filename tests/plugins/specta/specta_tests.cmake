# The specta~ tests compile the plug-in's library themselves, with the
# trigonometric calls counted.
target_sources(zel_tests_plugins_specta PRIVATE "${PROJECT_SOURCE_DIR}/plugins/specta/fft.cpp")
set_source_files_properties("${PROJECT_SOURCE_DIR}/plugins/specta/fft.cpp" TARGET_DIRECTORY zel_tests_plugins_specta
  PROPERTIES COMPILE_DEFINITIONS SPECTA_COUNT_TRIG)
# The objects' tests load the bundle and link the audio framework it links.
target_link_libraries(zel_tests_plugins_specta PRIVATE ZelAudioAPI)
set_property(TARGET zel_tests_plugins_specta APPEND PROPERTY BUILD_RPATH "$<TARGET_FILE_DIR:ZelAudioAPI>")
add_dependencies(zel_tests_plugins_specta specta)
target_compile_definitions(zel_tests_plugins_specta PRIVATE SPECTA_BUNDLE="${ZEL_SPECTA_DIR}/specta~.zlo")
