# The link check on small trees, one case each: run by CTest as
#   cmake -DCHECK=<ZelLinkCheck.cmake> -DTABLE=<layers table> -DCXX=<compiler>
#         -DNM=<nm> -DWORK=<dir> -P <this>
# Each case compiles a few one-function modules, lists them as the build
# does and expects the check to pass or to fail with its reason.
cmake_minimum_required(VERSION 3.22)

# Cases: <name>|<expected: "" to pass, else a part of the error>|<exception line or "">
# followed by the case's files, each "<path>=<source>" (one module a folder;
# "@" stands for a semicolon, which would split the list).
set(up_call "extern \"C\" int lib_f()@ int g() { return lib_f()@ }")
set(lib_f "extern \"C\" int lib_f() { return 1@ }")
set(weak_ref "extern \"C\" int maybe() __attribute__((weak))@ int g() { return maybe ? maybe() : 0@ }")
set(cases
  "upward_call|graphics/a.cpp: lib_f, defined only above, in patcher||graphics/a.cpp=${up_call}|patcher/b.cpp=${lib_f}"
  "upward_from_library_to_app|patcher/a.cpp: lib_f, defined only above, in app||patcher/a.cpp=${up_call}|app/b.cpp=${lib_f}"
  "upward_from_sub_folder|patcher/colours/a.cpp: lib_f, defined only above, in tools/console||patcher/colours/a.cpp=${up_call}|tools/console/b.cpp=${lib_f}"
  "weak_reference|patcher/a.cpp: maybe, a weak reference||patcher/a.cpp=${weak_ref}"
  "weak_reference_bound_below|app/a.cpp: maybe, a weak reference||app/a.cpp=${weak_ref}|kernel/b.cpp=extern \"C\" int maybe() { return 2@ }"
  "downward_call|||patcher/a.cpp=${up_call}|graphics/b.cpp=${lib_f}"
  "same_rank|||objects/a.cpp=${up_call}|patcher/b.cpp=${lib_f}"
  "same_unit|||patcher/a.cpp=${up_call}|patcher/styles/b.cpp=${lib_f}"
  "outside_library|||graphics/a.cpp=#include <cstdlib>\nint g() { return std::abs(std::rand())@ }"
  "also_defined_below|||graphics/a.cpp=${up_call}|app/b.cpp=extern \"C\" __attribute__((weak)) int lib_f() { return 1@ }|kernel/c.cpp=extern \"C\" __attribute__((weak)) int lib_f() { return 2@ }"
  "pure_virtual|||uikit/a.cpp=struct A { virtual int f() = 0@ virtual ~A()@ }@ A::~A() {}"
  "listed_upward_call||graphics/a.cpp lib_f|graphics/a.cpp=${up_call}|patcher/b.cpp=${lib_f}"
  "listed_weak_reference||patcher/a.cpp maybe|patcher/a.cpp=${weak_ref}"
  # A sub-folder unit is checked by its own rank, not its parent folder's.
  "sub_folder_unit_up|patcher/wiretap/a.cpp: lib_f, defined only above, in content||patcher/wiretap/a.cpp=${up_call}|content/b.cpp=${lib_f}"
  "deeper_module_of_a_sub_folder_unit|content/workspace/x/a.cpp: lib_f, defined only above, in patcheredit||content/workspace/x/a.cpp=${up_call}|patcheredit/b.cpp=${lib_f}"
  "parent_calls_its_sub_folder_unit|||content/a.cpp=${up_call}|content/workspace/b.cpp=${lib_f}"
  "library_calls_the_store|||patcher/a.cpp=${up_call}|preferences/b.cpp=${lib_f}"
  "store_up_into_the_library|preferences/a.cpp: lib_f, defined only above, in patcher||preferences/a.cpp=${up_call}|patcher/b.cpp=${lib_f}"
  "editor_calls_the_workspace_store|||patcheredit/a.cpp=${up_call}|content/workspace/b.cpp=${lib_f}"
  "canvas_calls_the_watchpoints|||patcherview/a.cpp=${up_call}|patcher/wiretap/b.cpp=${lib_f}"
  "workspace_store_up_into_tools|content/workspace/a.cpp: lib_f, defined only above, in tools||content/workspace/a.cpp=${up_call}|tools/b.cpp=${lib_f}"
  "listed_sub_folder_unit||content/workspace/a.cpp lib_f|content/workspace/a.cpp=${up_call}|app/b.cpp=${lib_f}"
  # The editor's order: patcheredit below patcherframe below patcherview.
  "edit_up_to_canvas|patcheredit/a.cpp: lib_f, defined only above, in patcherview||patcheredit/a.cpp=${up_call}|patcherview/b.cpp=${lib_f}"
  "frame_up_to_canvas|patcherframe/a.cpp: lib_f, defined only above, in patcherview||patcherframe/a.cpp=${up_call}|patcherview/b.cpp=${lib_f}"
  "canvas_down_to_frame|||patcherview/a.cpp=${up_call}|patcherframe/b.cpp=${lib_f}"
)

set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" f "${c}")
  list(POP_FRONT f name expected listed)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  set(modules "")
  foreach(entry IN LISTS f)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} path)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${entry}" ${from} -1 source)
    string(REPLACE "\\n" "\n" source "${source}")
    string(REPLACE "@" ";" source "${source}")
    file(WRITE "${tree}/src/${path}" "${source}\n")
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(file "${path}" NAME)
    set(object "${tree}/obj/${folder}/${file}.o")
    file(MAKE_DIRECTORY "${tree}/obj/${folder}")
    execute_process(COMMAND "${CXX}" -c -fPIC -o "${object}" "${tree}/src/${path}"
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}: cannot compile ${path}:\n${err}")
    endif()
    string(APPEND modules "${folder}|${object}\n")
  endforeach()
  file(WRITE "${tree}/modules.txt" "${modules}")
  file(WRITE "${tree}/exceptions.txt" "# today's\n${listed}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DMODULES=${tree}/modules.txt" "-DTABLE=${TABLE}"
                          "-DEXCEPTIONS=${tree}/exceptions.txt" "-DNM=${NM}" -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused:\n${err}")
    elseif(err MATCHES "no longer needed")
      list(APPEND failures "${name}: the listed reference was not seen:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected \"${expected}\", got (${rc}):\n${err}")
    endif()
  endif()
endforeach()

# A listed reference that has gone is reported, and the check still passes.
set(tree "${WORK}/stale_exception")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/src/patcher/a.cpp" "int g() { return 0; }\n")
file(MAKE_DIRECTORY "${tree}/obj")
execute_process(COMMAND "${CXX}" -c -fPIC -o "${tree}/obj/a.cpp.o" "${tree}/src/patcher/a.cpp")
file(WRITE "${tree}/modules.txt" "patcher|${tree}/obj/a.cpp.o\n")
file(WRITE "${tree}/exceptions.txt" "patcher/a.cpp lib_f\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DMODULES=${tree}/modules.txt" "-DTABLE=${TABLE}"
                        "-DEXCEPTIONS=${tree}/exceptions.txt" "-DNM=${NM}" -P "${CHECK}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "no longer needed" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  list(APPEND failures "stale_exception: expected a passing check that names the stale line, got (${rc}):\n${err}")
endif()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
