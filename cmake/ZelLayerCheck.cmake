# The layer wall's check, run as part of the build:
#   cmake -DSOURCE_DIR=<tree> -DTABLE=<layers table> -DEXCEPTIONS=<list>
#         -DSTAMP=<file> -P ZelLayerCheck.cmake
# A unit is a folder; a file belongs to the longest unit that holds it, so a
# sub-folder unit (content/workspace) is checked by its own rank and what it
# sees, apart from its parent folder's. Every quoted include of a file of a
# unit that names another unit (the longest unit holding the included path)
# must name one the file's unit sees, and a header ending "_internal.h" only
# from inside its own unit, a test seam ending "_testing.h" only from its
# own folder. Includes of the other top-level folders (tests,
# bench, ...) are refused too, and so are the host's C++ helpers (zel/host/)
# in plug-ins and in the public headers under include/zel, and FreeType's
# headers in the engine. The patcher library's records (zel/host/
# jpatcher_record.h, jbox_record.h, jpatchline_record.h) are patcher/'s
# own: every other folder, and every test outside tests/patcher and every
# benchmark, goes through the accessors of zel/host/patcher_access.h. A
# source file never declares a function with extern "C" itself when another
# unit defines it: it includes that unit's header. An include listed
# in the exception file ("<file> <included path>" a line) passes; a listed
# include that is gone is reported so the line can go. The files of web/engine and web/extension,
# modules loaded apart from libzel, may include web/common/ only.
cmake_minimum_required(VERSION 3.22)
include("${TABLE}")

# The names of the functions declared by the one-line extern "C"
# prototypes in <lines> (lines of <file>) that <file> does not define.
function(zel_layer_prototypes file lines out)
  set(names "")
  foreach(line IN LISTS lines)
    # Pointers to functions are variables, not prototypes.
    if(line MATCHES "\\([ \t]*\\*" OR NOT line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      continue()
    endif()
    set(n "${CMAKE_MATCH_1}")
    file(STRINGS "${SOURCE_DIR}/${file}" defs REGEX "^[A-Za-z_][^;]*[ \t*&]${n}[ \t]*\\([^;]*$")
    if(NOT defs)
      list(APPEND names ${n})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/ZelLayerExceptions.cmake")

zel_layer_read_exceptions("${EXCEPTIONS}" exceptions)

file(GLOB top RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders "")
foreach(t IN LISTS top)
  if(IS_DIRECTORY "${SOURCE_DIR}/${t}" AND NOT t MATCHES "^\\.")
    list(APPEND folders ${t})
  endif()
endforeach()

# Refuses an include unless the exception file lists it (then it counts as
# used, so a listed include that is gone can be reported).
macro(zel_layer_refuse refuse_file refuse_path refuse_reason)
  if("${refuse_file} ${refuse_path}" IN_LIST exceptions)
    list(APPEND used "${refuse_file} ${refuse_path}")
  else()
    list(APPEND violations "${refuse_file}: includes \"${refuse_path}\", ${refuse_reason}")
  endif()
endmacro()

set(violations "")
set(used "")
set(record_headers "^zel/host/(jpatcher|jbox|jpatchline)_record\\.h$")
# "<file>|<unit>|<name>" of every extern "C" prototype a source file writes
# for a function it does not define, and every source file by unit.
set(prototypes "")
set(all_sources "")
foreach(unit IN LISTS ZEL_LAYER_UNITS)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${unit}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${unit}/*.cpp" "${SOURCE_DIR}/${unit}/*.c" "${SOURCE_DIR}/${unit}/*.h")
  foreach(f IN LISTS files)
    # A file of a sub-folder unit is that unit's.
    get_filename_component(dir "${f}" DIRECTORY)
    zel_layer_unit_of("${dir}" owner)
    if(NOT owner STREQUAL unit)
      continue()
    endif()
    # The engine's font source defines FT_* names of its own: FreeType's
    # headers (and so its declarations of the same names) never enter it.
    if(unit STREQUAL "engine")
      file(STRINGS "${SOURCE_DIR}/${f}" freetype REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](ft2build\\.h|freetype/)")
      foreach(inc IN LISTS freetype)
        string(STRIP "${inc}" inc)
        list(APPEND violations "${f}: ${inc}, FreeType's headers in the engine")
      endforeach()
    endif()
    list(APPEND all_sources "${f}")
    # One read for the includes and the extern "C" prototypes.
    file(STRINGS "${SOURCE_DIR}/${f}" lines
         REGEX "^[ \t]*(#[ \t]*include[ \t]*\"|extern[ \t]+\"C\"[ \t]+[^{]*\\)[ \t]*;[ \t]*$)")
    set(includes "")
    set(declared "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#")
        list(APPEND includes "${line}")
      else()
        list(APPEND declared "${line}")
      endif()
    endforeach()
    if(declared)
      zel_layer_prototypes("${f}" "${declared}" names)
      foreach(n IN LISTS names)
        list(APPEND prototypes "${f}|${unit}|${n}")
      endforeach()
    endif()
    foreach(inc IN LISTS includes)
      if(NOT inc MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(path "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" top_folder "${path}")
      if(path MATCHES "^zel/host/" AND (unit STREQUAL "plugins" OR unit STREQUAL "frameworks"))
        list(APPEND violations "${f}: includes \"${path}\", a host header in a plug-in")
        continue()
      endif()
      # The browser's engine module and web extension are built apart from
      # libzel and see only what they share with it: web/common.
      if(f MATCHES "^web/(engine|extension)/" AND NOT "${path}" STREQUAL "${top_folder}")
        if(NOT path MATCHES "^web/common/")
          list(APPEND violations "${f}: includes \"${path}\", outside web/common in a module built apart from libzel")
        endif()
        continue()
      endif()
      if(path MATCHES "${record_headers}" AND NOT unit STREQUAL "patcher")
        zel_layer_refuse("${f}" "${path}" "a record of the patcher library outside patcher")
        continue()
      endif()
      # Beside the file, or the public headers (zel/, zel/host/).
      if("${path}" STREQUAL "${top_folder}" OR "${top_folder}" STREQUAL "zel" OR "${top_folder}" STREQUAL "include")
        continue()
      endif()
      list(FIND folders "${top_folder}" at)
      if(at EQUAL -1)
        continue()
      endif()
      get_filename_component(target "${path}" DIRECTORY)
      zel_layer_unit_of("${target}" target)
      set(why "")
      if(top_folder STREQUAL "kernel" AND NOT unit STREQUAL "kernel" AND path MATCHES "_internal\\.h$")
        set(why "a kernel internal header outside the kernel")
      elseif(NOT target OR NOT DEFINED ZEL_LAYER_RANK_${target})
        set(why "not part of the program")
      elseif(NOT target IN_LIST ZEL_LAYER_VISIBLE_${unit})
        if(ZEL_LAYER_RANK_${target} GREATER ZEL_LAYER_RANK_${unit})
          set(why "a layer above ${unit}")
        else()
          set(why "a folder ${unit} does not depend on")
        endif()
      endif()
      # What a unit offers the rest of the program is declared in zel/host/;
      # its "_internal.h" headers are its own.
      if(NOT why AND path MATCHES "_internal\\.h$" AND NOT target STREQUAL unit)
        set(why "an internal header of ${target}")
      endif()
      # A folder's test seam ("_testing.h") is for the tests: in the program
      # only the files beside it, which define what it declares, include it.
      if(NOT why AND path MATCHES "_testing\\.h$")
        get_filename_component(seam_dir "${path}" DIRECTORY)
        get_filename_component(file_dir "${f}" DIRECTORY)
        if(NOT seam_dir STREQUAL file_dir)
          set(why "a test seam outside its folder")
        endif()
      endif()
      if(why)
        zel_layer_refuse("${f}" "${path}" "${why}")
      endif()
    endforeach()
  endforeach()
endforeach()

# A hand-written prototype names a function another unit defines: that
# unit's header declares it, and the file includes the header (or takes the
# function through a table handed down at load). A prototype of a function
# the file's own unit defines, or that no unit defines (a test provides it),
# passes.
if(prototypes)
  set(names "")
  foreach(p IN LISTS prototypes)
    string(REPLACE "|" ";" p "${p}")
    list(GET p 2 n)
    list(APPEND names ${n})
  endforeach()
  list(REMOVE_DUPLICATES names)
  string(REPLACE ";" "|" alternatives "${names}")
  foreach(f IN LISTS all_sources)
    file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "(${alternatives})[ \t]*\\(")
    foreach(line IN LISTS lines)
      # A definition starts at the line's first column with its type and
      # does not end as a declaration or a call does.
      if(line MATCHES ";[ \t]*$")
        continue()
      endif()
      if(line MATCHES "^[A-Za-z_][A-Za-z0-9_ \t*&:<>,\"]*[ \t*&](${alternatives})[ \t]*\\(")
        set(n "${CMAKE_MATCH_1}")
        get_filename_component(dir "${f}" DIRECTORY)
        zel_layer_unit_of("${dir}" owner)
        list(APPEND defined_${n} "${owner}")
      endif()
    endforeach()
  endforeach()
  foreach(p IN LISTS prototypes)
    string(REPLACE "|" ";" p "${p}")
    list(GET p 0 f)
    list(GET p 1 unit)
    list(GET p 2 n)
    if(defined_${n} AND NOT unit IN_LIST defined_${n})
      list(GET defined_${n} 0 owner)
      list(APPEND violations "${f}: declares ${n} of ${owner} itself with extern \"C\", not through ${owner}'s header")
    endif()
  endforeach()
endif()

# Tests and benchmarks read the patcher library's records only when they
# test the library itself (tests/patcher).
foreach(t IN ITEMS tests bench)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${t}/*.cpp" "${SOURCE_DIR}/${t}/*.c" "${SOURCE_DIR}/${t}/*.h")
  foreach(f IN LISTS files)
    if(f MATCHES "^tests/patcher/")
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"zel/host/(jpatcher|jbox|jpatchline)_record\\.h\"")
    foreach(inc IN LISTS includes)
      if(inc MATCHES "\"([^\"]+)\"")
        zel_layer_refuse("${f}" "${CMAKE_MATCH_1}" "a record of the patcher library outside its tests")
      endif()
    endforeach()
  endforeach()
endforeach()

# The C headers plug-ins compile against never pull in the host's C++.
file(GLOB public RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/include/zel/*.h")
foreach(f IN LISTS public)
  file(STRINGS "${SOURCE_DIR}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"zel/host/")
  foreach(inc IN LISTS includes)
    string(STRIP "${inc}" inc)
    list(APPEND violations "${f}: ${inc}, a host header in a public header")
  endforeach()
endforeach()

zel_layer_verdict("include(s)" "${EXCEPTIONS}" "${exceptions}" "${used}" "${violations}" "${STAMP}")
