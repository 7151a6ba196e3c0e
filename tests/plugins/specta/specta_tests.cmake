# The specta~ tests compile the plug-in's library themselves, with the
# trigonometric calls counted.
target_sources(zel_tests_plugins_specta PRIVATE "${PROJECT_SOURCE_DIR}/plugins/specta/fft.cpp")
set_source_files_properties("${PROJECT_SOURCE_DIR}/plugins/specta/fft.cpp" TARGET_DIRECTORY zel_tests_plugins_specta
  PROPERTIES COMPILE_DEFINITIONS SPECTA_COUNT_TRIG)
