# The layer wall at the link level, run as part of the build:
#   cmake -DMODULES=<list file> -DTABLE=<layers table> -DEXCEPTIONS=<list>
#         [-DNM=<nm>] [-DSTAMP=<file>] -P ZelLinkCheck.cmake
# The list file holds one module a line, "<source folder>|<object>;<object>...",
# the folder relative to the tree (the longest unit holding it is the
# module's: a sub-folder unit such as content/workspace has its own rank). Over
# each module's objects the check refuses
#   - a weak undefined symbol: a call that binds to whatever happens to be
#     linked, or to nothing, instead of to a named function;
#   - an undefined symbol defined in the modules only by units of a higher
#     rank than the module's: a call up through the wall.
# A symbol no module defines comes from a library outside (JUCE, the C and
# C++ run-times) and passes. An upward or weak reference listed in the
# exception file ("<source file> <symbol>" a line, the symbol as the linker
# sees it) passes; a listed reference that is gone is reported so the line
# can go.
cmake_minimum_required(VERSION 3.22)
include("${TABLE}")
include("${CMAKE_CURRENT_LIST_DIR}/ZelLayerExceptions.cmake")
if(NOT NM)
  set(NM nm)
endif()

# A weak reference to a name reserved to the implementation (two leading
# underscores) is the toolchain's own: GCC writes __cxa_pure_virtual into the
# vtable of every class with a pure virtual function, the sanitizers and
# coverage their hooks. The program never declares such a name.

zel_layer_read_exceptions("${EXCEPTIONS}" exceptions)

# Lines of `nm -A -P` over a module's objects:
# "<object>: <name> <type> [<value> <size>]".
function(zel_nm_lines objects out)
  execute_process(COMMAND "${NM}" -A -P -g ${objects} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on the objects of a module:\n${err}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(STRINGS "${MODULES}" module_lines)
set(modules "")
set(index 0)
foreach(m IN LISTS module_lines)
  if(NOT m MATCHES "^([^|]+)\\|(.*)$")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" objects "${CMAKE_MATCH_2}")
  zel_layer_unit_of("${folder}" unit)
  if(NOT unit OR NOT DEFINED ZEL_LAYER_RANK_${unit})
    message(FATAL_ERROR "module folder ${folder} is in no unit of the layer table")
  endif()
  set(rank ${ZEL_LAYER_RANK_${unit}})
  zel_nm_lines("${objects}" lines)
  set(undefined_${index} "")
  foreach(l IN LISTS lines)
    if(l MATCHES "^(.+): ([^ ]+) ([A-Za-z])")
      get_filename_component(object "${CMAKE_MATCH_1}" NAME)
      set(name "${CMAKE_MATCH_2}")
      set(type "${CMAKE_MATCH_3}")
      string(REGEX REPLACE "\\.o(bj)?$" "" object "${object}")
      if(type STREQUAL "U" OR type STREQUAL "w" OR type STREQUAL "v")
        list(APPEND undefined_${index} "${folder}/${object}|${name}|${type}")
      elseif(NOT DEFINED lowest_${name} OR rank LESS lowest_${name})
        set(lowest_${name} ${rank})
        set(where_${name} "${folder}")
      endif()
    endif()
  endforeach()
  set(rank_${index} ${rank})
  math(EXPR index "${index} + 1")
endforeach()

set(violations "")
set(used "")
math(EXPR last "${index} - 1")
foreach(i RANGE 0 ${last})
  if(index EQUAL 0)
    break()
  endif()
  foreach(u IN LISTS undefined_${i})
    string(REPLACE "|" ";" u "${u}")
    list(GET u 0 source)
    list(GET u 1 name)
    list(GET u 2 type)
    set(why "")
    if(type STREQUAL "w" OR type STREQUAL "v")
      if(NOT name MATCHES "^__")
        set(why "a weak reference")
      endif()
    elseif(DEFINED lowest_${name} AND lowest_${name} GREATER rank_${i})
      set(why "defined only above, in ${where_${name}}")
    endif()
    if(why)
      if("${source} ${name}" IN_LIST exceptions)
        list(APPEND used "${source} ${name}")
      else()
        list(APPEND violations "${source}: ${name}, ${why}")
      endif()
    endif()
  endforeach()
endforeach()

zel_layer_verdict("reference(s)" "${EXCEPTIONS}" "${exceptions}" "${used}" "${violations}" "${STAMP}")
