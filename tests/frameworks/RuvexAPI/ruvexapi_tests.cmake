# The RuvexAPI tests run against a copied frameworks folder,
# build/tests/frameworks/rvx/Frameworks, holding the framework and a
# stand-in engine bundle vek.zlo, so that the framework finds that engine
# beside itself. The test program links the copy.
set(rvx_tree "${PROJECT_BINARY_DIR}/tests/frameworks/rvx/Frameworks")
set(rvx_copy "${rvx_tree}/RuvexAPI.framework/Contents/Linux/RuvexAPI.so")

add_library(rvxtestvek MODULE "${CMAKE_CURRENT_LIST_DIR}/testvek/testvek.c")
target_include_directories(rvxtestvek PRIVATE "${PROJECT_SOURCE_DIR}/include")
set_target_properties(rvxtestvek PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden)
target_link_options(rvxtestvek PRIVATE -Wl,-Bsymbolic-functions
                    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/plugins/entry.map")
set(BUNDLE_EXECUTABLE "vek.so")
configure_file("${PROJECT_SOURCE_DIR}/plugins/Info.plist.in" "${rvx_tree}/vek.zlo/Contents/Info.plist" @ONLY)
add_custom_command(TARGET rvxtestvek POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${rvx_tree}/vek.zlo/Contents/Linux"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:rvxtestvek>" "${rvx_tree}/vek.zlo/Contents/Linux/vek.so")

add_custom_command(OUTPUT "${rvx_copy}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZEL_FRAMEWORKS_DIR}/RuvexAPI.framework"
          "${rvx_tree}/RuvexAPI.framework"
  DEPENDS RuvexAPI "$<TARGET_FILE:RuvexAPI>")
add_custom_target(rvx_test_tree DEPENDS "${rvx_copy}" rvxtestvek)

add_dependencies(zel_tests_frameworks_RuvexAPI rvx_test_tree)
target_include_directories(zel_tests_frameworks_RuvexAPI PRIVATE "${PROJECT_SOURCE_DIR}/frameworks/RuvexAPI/include")
add_library(rvx_test_copy SHARED IMPORTED)
set_target_properties(rvx_test_copy PROPERTIES IMPORTED_LOCATION "${rvx_copy}" IMPORTED_SONAME "RuvexAPI.so")
add_dependencies(rvx_test_copy rvx_test_tree)
target_link_libraries(zel_tests_frameworks_RuvexAPI PRIVATE rvx_test_copy)
target_compile_definitions(zel_tests_frameworks_RuvexAPI PRIVATE RVX_TEST_TREE="${rvx_tree}")
set_property(TARGET zel_tests_frameworks_RuvexAPI APPEND PROPERTY BUILD_RPATH
             "${rvx_tree}/RuvexAPI.framework/Contents/Linux")

# Every framework header compiles alone, as C and as C++.
file(GLOB rvx_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/frameworks/RuvexAPI/include/rvx/*.h")
set(rvx_header_sources "")
foreach(h IN LISTS rvx_headers)
  get_filename_component(base "${h}" NAME_WE)
  foreach(ext c cpp)
    set(f "${CMAKE_CURRENT_BINARY_DIR}/rvx_headers/${base}_alone.${ext}")
    file(CONFIGURE OUTPUT "${f}" CONTENT "#include \"rvx/${base}.h\"\n")
    list(APPEND rvx_header_sources "${f}")
  endforeach()
endforeach()
add_library(rvx_header_check OBJECT ${rvx_header_sources})
target_include_directories(rvx_header_check PRIVATE "${PROJECT_SOURCE_DIR}/include"
                           "${PROJECT_SOURCE_DIR}/frameworks/RuvexAPI/include")
target_compile_options(rvx_header_check PRIVATE -Werror)

# A second copied folder without the engine, for the program in noengine/.
if(TARGET zel_tests_frameworks_RuvexAPI_noengine)
  set(rvx_bare "${PROJECT_BINARY_DIR}/tests/frameworks/rvx-noengine/Frameworks")
  set(rvx_bare_copy "${rvx_bare}/RuvexAPI.framework/Contents/Linux/RuvexAPI.so")
  add_custom_command(OUTPUT "${rvx_bare_copy}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZEL_FRAMEWORKS_DIR}/RuvexAPI.framework"
            "${rvx_bare}/RuvexAPI.framework"
    DEPENDS RuvexAPI "$<TARGET_FILE:RuvexAPI>")
  add_custom_target(rvx_test_bare_tree DEPENDS "${rvx_bare_copy}")
  add_library(rvx_test_bare_copy SHARED IMPORTED)
  set_target_properties(rvx_test_bare_copy PROPERTIES IMPORTED_LOCATION "${rvx_bare_copy}"
                        IMPORTED_SONAME "RuvexAPI.so")
  add_dependencies(rvx_test_bare_copy rvx_test_bare_tree)
  add_dependencies(zel_tests_frameworks_RuvexAPI_noengine rvx_test_bare_tree)
  target_include_directories(zel_tests_frameworks_RuvexAPI_noengine PRIVATE
                             "${PROJECT_SOURCE_DIR}/frameworks/RuvexAPI/include")
  target_link_libraries(zel_tests_frameworks_RuvexAPI_noengine PRIVATE rvx_test_bare_copy)
  set_property(TARGET zel_tests_frameworks_RuvexAPI_noengine APPEND PROPERTY BUILD_RPATH
               "${rvx_bare}/RuvexAPI.framework/Contents/Linux")
endif()
