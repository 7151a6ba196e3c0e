# The layer check on small trees, one case each: run by CTest as
#   cmake -DCHECK=<ZelLayerCheck.cmake> -DTABLE=<layers table> -DWORK=<dir> -P <this>
# Each case writes one file that includes one header (and the header), with
# or without an exception line, and expects the check to pass or to fail with its reason.
cmake_minimum_required(VERSION 3.22)

# <name> <file> <included path> <exception listed: 0/1> <expected: "" to pass, else a part of the error>
set(cases
  "kernel_inside|kernel/core/a.cpp|kernel/sys/b_internal.h|0|"
  "public_header|patcher/a.cpp|zel/jbox.h|0|"
  "host_header|patcher/a.cpp|zel/host/method.h|0|"
  "beside_the_file|uikit/a.cpp|a_internal.h|0|"
  "same_layer|objects/message/a.cpp|patcher/jbox.h|0|"
  "internal_of_the_same_unit|patcher/styles/a.cpp|patcher/jbox_internal.h|0|"
  "internal_of_another_unit|objects/message/a.cpp|patcher/jbox_internal.h|0|an internal header of patcher"
  "internal_of_a_unit_below|app/a.cpp|uikit/jwind_internal.h|0|an internal header of uikit"
  "listed_internal|patcherview/a.cpp|patcher/jbox_internal.h|1|"
  "below|uikit/a.cpp|graphics/b.h|0|"
  "kernel_internal_outside|patcher/a.cpp|kernel/core/atom_internal.h|0|a kernel internal header outside the kernel"
  "kernel_internal_from_app|app/a.cpp|kernel/sys/sched_internal.h|0|a kernel internal header outside the kernel"
  "kernel_from_patcher|patcher/a.h|kernel/core/interfaces.h|0|a folder patcher does not depend on"
  "above|graphics/a.cpp|uikit/jwind_internal.h|0|a layer above graphics"
  "library_above_editor|patcher/a.cpp|tools/textfield.h|0|a layer above patcher"
  "sideways|platform/a.cpp|dataview/b.h|0|a folder platform does not depend on"
  "not_the_program|app/a.cpp|tests/support/b.h|0|not part of the program"
  "plugin|plugins/x/a.c|kernel/core/b.h|0|a folder plugins does not depend on"
  "host_header_in_plugin|plugins/x/a.c|zel/host/method.h|0|a host header in a plug-in"
  "host_header_in_public_header|include/zel/a.h|zel/host/binding.h|0|a host header in a public header"
  "web_engine_common|web/engine/a.cpp|web/common/b.h|0|"
  "web_engine_beside|web/extension/a.cpp|b.h|0|"
  "web_engine_libzel_side|web/engine/a.cpp|web/cef_startup.h|0|outside web/common"
  "web_extension_host_api|web/extension/a.cpp|zel/zel.h|0|outside web/common"
  "web_extension_kernel|web/extension/a.cpp|kernel/core/b.h|0|outside web/common"
  "web_side_common|web/a.cpp|web/common/b.h|0|"
  "listed_exception|patcher/a.cpp|kernel/core/atom_internal.h|1|"
  # A test seam is included by the files that define it, beside it.
  "test_seam_beside_it|kernel/files/a.cpp|kernel/files/b_testing.h|0|"
  "test_seam_from_another_folder_of_its_unit|kernel/files/a.cpp|kernel/sys/b_testing.h|0|a test seam outside its folder"
  "test_seam_from_a_unit_that_sees_it|app/a.cpp|patcher/b_testing.h|0|a test seam outside its folder"
  "test_seam_from_a_sub_folder|patcher/styles/a.cpp|patcher/b_testing.h|0|a test seam outside its folder"
  # A sub-folder unit has its own rank and sees only what it names.
  "sub_folder_unit_into_its_parent|content/workspace/a.cpp|content/b.h|0|a folder content/workspace does not depend on"
  "sub_folder_unit_into_what_its_parent_sees|content/workspace/a.cpp|patcher/b.h|0|a folder content/workspace does not depend on"
  "sub_folder_unit_up|content/workspace/a.cpp|patcheredit/b.h|0|a layer above content/workspace"
  "deeper_file_of_a_sub_folder_unit|content/workspace/x/a.cpp|app/b.h|0|a layer above content/workspace"
  "parent_into_its_sub_folder_unit_unnamed|content/a.cpp|content/workspace/b.h|0|a folder content does not depend on"
  "library_into_the_watchpoints_unnamed|patcher/a.cpp|patcher/wiretap/b.h|0|a folder patcher does not depend on"
  "watchpoints_into_the_library|patcher/wiretap/a.cpp|patcher/b.h|0|a folder patcher/wiretap does not depend on"
  "app_into_a_named_sub_folder_unit|app/a.cpp|content/workspace/b.h|0|"
  "library_into_the_store|patcher/a.cpp|preferences/b.h|0|"
  "library_up_to_app|patcher/a.cpp|app/b.h|0|a layer above patcher"
  "store_up_to_the_library|preferences/a.cpp|patcher/b.h|0|a layer above preferences"
  "internal_of_a_sub_folder_unit_from_a_unit_that_sees_it|app/a.cpp|content/workspace/b_internal.h|0|an internal header of content/workspace"
  "internal_inside_a_sub_folder_unit|content/workspace/x/a.cpp|content/workspace/b_internal.h|0|"
  "listed_sub_folder_unit|content/workspace/a.cpp|content/b_internal.h|1|"
  "sibling_sub_folder_unnamed|tools/font/a.cpp|tools/console/b.h|0|a folder tools/font does not depend on"
  "sibling_sub_folder_named|tools/console/a.cpp|tools/font/b.h|0|"
  "parent_unit_into_a_sub_folder_unit_unnamed|tools/a.cpp|tools/console/b.h|0|a folder tools does not depend on"
  "editor_below_a_tool_window|patcheredit/a.cpp|tools/console/b.h|0|a layer above patcheredit"
  # The editor's order: patcheredit below patcherframe below patcherview.
  "edit_up_to_frame|patcheredit/a.cpp|patcherframe/b.h|0|a layer above patcheredit"
  "frame_up_to_canvas|patcherframe/a.cpp|patcherview/b.h|0|a layer above patcherframe"
  "canvas_down_to_frame|patcherview/a.cpp|patcherframe/b.h|0|"
  "frame_down_to_edit|patcherframe/a.cpp|patcheredit/b.h|0|"
  # The patcher library's records are patcher's own, and its tests'.
  "record_in_patcher|patcher/a.cpp|zel/host/jpatcher_record.h|0|"
  "record_in_the_editor|patcheredit/a.cpp|zel/host/jpatcher_record.h|0|a record of the patcher library outside patcher"
  "box_record_in_the_canvas|patcherview/a.cpp|zel/host/jbox_record.h|0|a record of the patcher library outside patcher"
  "cord_record_in_the_library|objects/a.cpp|zel/host/jpatchline_record.h|0|a record of the patcher library outside patcher"
  "record_in_a_tool|tools/a.h|zel/host/jbox_record.h|0|a record of the patcher library outside patcher"
  "listed_record|app/a.cpp|zel/host/jpatcher_record.h|1|"
  "record_in_the_patchers_tests|tests/patcher/a_test.cpp|zel/host/jpatchline_record.h|0|"
  "record_in_another_folders_tests|tests/patcherview/a_test.cpp|zel/host/jpatcher_record.h|0|a record of the patcher library outside its tests"
  "record_in_a_benchmark|bench/a_bench.cpp|zel/host/jbox_record.h|0|a record of the patcher library outside its tests"
  "access_header_in_the_editor|patcheredit/a.cpp|zel/host/patcher_access.h|0|"
  # The engine defines FT_* names of its own.
  "freetype_in_the_engine|engine/objects/text/a.cpp|ft2build.h|0|FreeType's headers in the engine"
  "freetype_folder_in_the_engine|engine/core/a.cpp|freetype/freetype.h|0|FreeType's headers in the engine"
)
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 file)
  list(GET f 2 path)
  list(GET f 3 listed)
  list(LENGTH f n)
  set(expected "")
  if(n GREATER 4)
    list(GET f 4 expected)
  endif()
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "#include \"${path}\"\nint x;\n")
  file(WRITE "${tree}/${path}" "")
  if(listed)
    file(WRITE "${tree}/exceptions.txt" "# today's\n${file} ${path}\n")
  else()
    file(WRITE "${tree}/exceptions.txt" "# none\n")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" "-DTABLE=${TABLE}"
                          "-DEXCEPTIONS=${tree}/exceptions.txt" -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused ${file} -> ${path}:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected \"${expected}\" for ${file} -> ${path}, got (${rc}):\n${err}")
    endif()
  endif()
endforeach()

# An exception whose include has gone is reported, and the check still passes.
set(tree "${WORK}/stale_exception")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/patcher/a.cpp" "int x;\n")
file(WRITE "${tree}/exceptions.txt" "patcher/a.cpp kernel/core/atom_internal.h\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" "-DTABLE=${TABLE}"
                        "-DEXCEPTIONS=${tree}/exceptions.txt" -P "${CHECK}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "no longer needed" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  list(APPEND failures "stale_exception: expected a passing check that names the stale line, got (${rc}):\n${err}")
endif()

# FreeType's header through the system include path is refused as well.
set(tree "${WORK}/freetype_angled")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/engine/objects/text/a.cpp" "#include <ft2build.h>\nint x;\n")
file(WRITE "${tree}/exceptions.txt" "# none\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" "-DTABLE=${TABLE}"
                        "-DEXCEPTIONS=${tree}/exceptions.txt" -P "${CHECK}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "FreeType's headers in the engine" at)
if(rc EQUAL 0 OR at EQUAL -1)
  list(APPEND failures "freetype_angled: expected the engine's <ft2build.h> refused, got (${rc}):\n${err}")
endif()

# A hand-written extern "C" prototype: <name> <file> <its lines> <the other
# file> <its lines> <expected: "" to pass, else a part of the error>;
# "@" stands for ";" in the lines, which a list would split at.
set(proto "extern \"C\" long patcherview_setsearchbartext(t_object *view, const char *text)@\nlong f() { return patcherview_setsearchbartext(0, \"\")@ }\n")
set(defined "long patcherview_setsearchbartext(t_object *view, const char *text) {\n  return 0@\n}\n")
set(prototype_cases
  "another_units_function|tools/inspector/a.cpp|${proto}|patcherview/b.cpp|${defined}|declares patcherview_setsearchbartext of patcherview itself"
  "another_units_function_in_c|plugins/x/a.c|${proto}|kernel/b.c|${defined}|declares patcherview_setsearchbartext of kernel itself"
  "the_same_units_function|patcherview/a.cpp|${proto}|patcherview/b.cpp|${defined}|"
  "defined_further_down|tools/a.cpp|${proto}${defined}|patcherview/c.cpp|int y@\n|"
  "defined_by_no_unit|plugins/x/a.cpp|${proto}|tests/b.cpp|${defined}|"
  "another_units_function_in_a_header|tools/a.h|${proto}|patcherview/b.cpp|${defined}|declares patcherview_setsearchbartext of patcherview itself"
  "a_call_is_no_definition|tools/a.cpp|${proto}|patcherview/b.cpp|  long n = patcherview_setsearchbartext(0, \"\")@\n|"
  "a_block_is_no_prototype|tools/a.cpp|extern \"C\" {\nlong g(void)@\n}\n|patcherview/b.cpp|long g(void) {\n  return 0@\n}\n|"
)
foreach(c IN LISTS prototype_cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 file)
  list(GET f 2 text)
  list(GET f 3 other)
  list(GET f 4 other_text)
  string(REPLACE "@" ";" text "${text}")
  string(REPLACE "@" ";" other_text "${other_text}")
  list(LENGTH f n)
  set(expected "")
  if(n GREATER 5)
    list(GET f 5 expected)
  endif()
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "${text}")
  file(WRITE "${tree}/${other}" "${other_text}")
  file(WRITE "${tree}/exceptions.txt" "# none\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" "-DTABLE=${TABLE}"
                          "-DEXCEPTIONS=${tree}/exceptions.txt" -P "${CHECK}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused ${file}:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected \"${expected}\" for ${file}, got (${rc}):\n${err}")
    endif()
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
