# The layer wall. Each top-level folder of the tree is one unit with a rank
# (lowest first) and the units it may include directly; a unit sees itself,
# what it may include and, through them, what those may include. A
# sub-folder may be a unit of its own, of its parent's rank but seeing less
# (content/workspace, patcher/wiretap, the tool windows in tools/): a file
# belongs to the longest unit that holds it, and a parent folder's unit does
# not see its sub-folder units unless it names them.
#   0 the kernel (kernel/*), reached from above only through include/
#   1 the preference store (preferences/): the settings every layer reads
#     and declares, kept as attributes of the application object
#   2 graphics
#   3 the patcher library (patcher/, objects/, parameters/); the
#     watchpoints' records (patcher/wiretap), kernel only, which the
#     canvas's cords make and read
#   4 uikit; content (packages, projects, prototypes, collections, the
#     file cache and database), which the editor makes boxes and drops
#     from; the workspace store (content/workspace), kernel only, the
#     editor keeps its patchers' workspace in
#   5 to 7 the editor: patcheredit below patcherframe below patcherview
#   8 the other editor folders: the data views, the tool windows (tools/
#     by sub-folder), the text editor, the browser, web, platform
#   9 app, which starts everything and implements the kernel's service tables
# Plug-ins and our framework layers (frameworks/) see include/ only. Every
# module compiles with include/ and a view of the source tree that holds
# just the units it sees (build/include-views),
# and the check in cmake/ZelLayerCheck.cmake refuses an include of a unit a
# file does not see or of a kernel "_internal.h" from outside the kernel,
# the patcher library's records outside patcher/ and a hand-written
# extern "C" prototype of another unit's function. The
# exceptions of today are listed, one include a line, in
# cmake/layer_exceptions.txt; a unit with exceptions sees the units they name
# (and so does every unit that sees it) until the list is rid of them.

include("${CMAKE_CURRENT_LIST_DIR}/ZelLayerExceptions.cmake")
set(ZEL_LAYER_UNITS "")

# zel_layer_unit(<folder> <rank> [<unit it includes>...])
macro(zel_layer_unit unit rank)
  list(APPEND ZEL_LAYER_UNITS ${unit})
  set(ZEL_LAYER_RANK_${unit} ${rank})
  set(ZEL_LAYER_SEES_${unit} ${ARGN})
endmacro()

set(zel_patcher_library patcher objects parameters)
set(zel_tool_folders tools tools/console tools/inspector tools/font tools/colour tools/parameters)
set(zel_editor_folders patcherview patcheredit patcherframe dataview content/workspace patcher/wiretap ${zel_tool_folders}
    texteditor browser content web platform)
zel_layer_unit(kernel 0)
zel_layer_unit(preferences 1)
zel_layer_unit(graphics 2 preferences)
zel_layer_unit(patcher 3 objects parameters preferences)
zel_layer_unit(patcher/wiretap 3)
zel_layer_unit(objects 3 patcher parameters preferences)
zel_layer_unit(parameters 3 patcher objects preferences)
zel_layer_unit(uikit 4 graphics preferences)
zel_layer_unit(content/workspace 4)
zel_layer_unit(content 4 ${zel_patcher_library})
# Inside the editor: the controller and editing (patcheredit) below the
# window frame (patcherframe) below the canvas (patcherview) below the data
# views, which show boxes and canvases of their own.
zel_layer_unit(patcheredit 5 ${zel_patcher_library} uikit)
zel_layer_unit(patcherframe 6 patcheredit uikit)
zel_layer_unit(patcherview 7 ${zel_patcher_library} graphics uikit patcheredit patcherframe)
zel_layer_unit(dataview 8 graphics uikit patcherview)
# The tool windows: the text field and the watchpoints (tools/ itself), the
# console, the inspector, the font panel, the colour tools and the
# parameter windows.
zel_layer_unit(tools 8 patcherview patcheredit patcherframe dataview platform)
zel_layer_unit(tools/console 8 tools tools/font dataview uikit objects)
# The inspector folder holds the sidebar's drawer controller, which makes the
# console's sidebar view.
zel_layer_unit(tools/inspector 8 tools tools/console tools/font dataview patcherview patcheredit uikit)
zel_layer_unit(tools/font 8 dataview patcheredit graphics)
zel_layer_unit(tools/colour 8 tools tools/console patcherview patcheredit platform uikit)
zel_layer_unit(tools/parameters 8 dataview patcheredit parameters uikit)
zel_layer_unit(texteditor 8 uikit dataview tools tools/console tools/font)
zel_layer_unit(browser 8 patcherview patcheredit patcherframe dataview ${zel_tool_folders} texteditor content)
zel_layer_unit(web 8 objects uikit patcherview platform)
zel_layer_unit(platform 8 uikit objects patcherview)
zel_layer_unit(app 9 kernel preferences graphics ${zel_patcher_library} uikit ${zel_editor_folders})
zel_layer_unit(plugins 10)
# Our own layers for the maker's closed frameworks: plug-in rank, include/ only.
zel_layer_unit(frameworks 10)
# The GL engine plug-in vek: plug-in rank, include/ and the frameworks' headers.
zel_layer_unit(engine 10)

set(ZEL_LAYER_EXCEPTIONS_FILE "${PROJECT_SOURCE_DIR}/cmake/layer_exceptions.txt")

# The units <unit> sees (itself first); with EXCEPTIONS also those the
# exception list lets it and what it sees reach.
function(zel_layer_visible unit out)
  cmake_parse_arguments(ARG "EXCEPTIONS" "" "" ${ARGN})
  if(ARG_EXCEPTIONS)
    file(STRINGS "${ZEL_LAYER_EXCEPTIONS_FILE}" lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ ]+) +([^ ]+)")
        set(from "${CMAKE_MATCH_1}")
        set(to "${CMAKE_MATCH_2}")
        get_filename_component(from "${from}" DIRECTORY)
        get_filename_component(to "${to}" DIRECTORY)
        zel_layer_unit_of("${from}" from)
        zel_layer_unit_of("${to}" to)
        if(from AND to)
          list(APPEND exceptions_${from} ${to})
        endif()
      endif()
    endforeach()
  endif()
  set(seen ${unit})
  set(todo ${unit})
  while(todo)
    list(POP_FRONT todo u)
    foreach(v IN LISTS ZEL_LAYER_SEES_${u} exceptions_${u})
      if(NOT v IN_LIST seen)
        list(APPEND seen ${v})
        list(APPEND todo ${v})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Puts <dir> of the tree into <view> as far as the units in <visible> own
# it: a link to the folder when no sub-folder unit lies inside it, else a
# folder of links to its own files and what its sub-folders give.
function(zel_layer_link_folder view dir visible)
  if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}")
    return()
  endif()
  zel_layer_unit_of("${dir}" owner)
  set(holds_units FALSE)
  foreach(u IN LISTS ZEL_LAYER_UNITS)
    string(FIND "${u}" "${dir}/" at)
    if(at EQUAL 0)
      set(holds_units TRUE)
      break()
    endif()
  endforeach()
  if(NOT holds_units)
    if(owner IN_LIST visible)
      get_filename_component(parent "${view}/${dir}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${dir}" "${view}/${dir}" SYMBOLIC)
    endif()
    return()
  endif()
  # Configure runs again when an entry comes or goes (a script, such as the
  # views' test, cannot ask for that).
  set(watch CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(watch "")
  endif()
  file(GLOB entries ${watch} RELATIVE "${PROJECT_SOURCE_DIR}/${dir}" "${PROJECT_SOURCE_DIR}/${dir}/*")
  file(MAKE_DIRECTORY "${view}/${dir}")
  foreach(e IN LISTS entries)
    if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}/${e}")
      zel_layer_link_folder("${view}" "${dir}/${e}" "${visible}")
    elseif(owner IN_LIST visible)
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${dir}/${e}" "${view}/${dir}/${e}" SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The include root of a module in <folder>: a view of the tree holding just
# the units it sees, or the tree itself when it sees every unit. A view is
# made anew once a configure run, so it never keeps what an older table let
# it see.
function(zel_layer_include_root folder out)
  zel_layer_unit_of("${folder}" unit)
  zel_layer_visible(${unit} visible EXCEPTIONS)
  set(all TRUE)
  foreach(u IN LISTS ZEL_LAYER_UNITS)
    if(NOT u IN_LIST visible AND NOT u STREQUAL "plugins" AND IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${u}")
      set(all FALSE)
    endif()
  endforeach()
  if(all)
    set(${out} "${PROJECT_SOURCE_DIR}" PARENT_SCOPE)
    return()
  endif()
  list(SORT visible)
  string(REPLACE ";" "+" name "${visible}")
  string(REPLACE "/" "-" name "${name}")
  # A unit that sees most of the tree would name a folder past the file
  # system's limit: long names go by their hash.
  string(LENGTH "${name}" length)
  if(length GREATER 120)
    string(MD5 name "${name}")
    set(name "units-${name}")
  endif()
  set(view "${PROJECT_BINARY_DIR}/include-views/${name}")
  get_property(made GLOBAL PROPERTY ZEL_LAYER_VIEWS_MADE)
  if(NOT view IN_LIST made)
    file(REMOVE_RECURSE "${view}")
    file(MAKE_DIRECTORY "${view}")
    set(tops "")
    foreach(u IN LISTS visible)
      string(REGEX MATCH "^[^/]+" t "${u}")
      if(NOT t IN_LIST tops)
        list(APPEND tops ${t})
        zel_layer_link_folder("${view}" "${t}" "${visible}")
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ZEL_LAYER_VIEWS_MADE "${view}")
  endif()
  set(${out} "${view}" PARENT_SCOPE)
endfunction()

# The table for the check script, which runs apart from the configure.
function(zel_layer_write_table file)
  set(content "set(ZEL_LAYER_UNITS ${ZEL_LAYER_UNITS})\n")
  foreach(u IN LISTS ZEL_LAYER_UNITS)
    zel_layer_visible(${u} visible)
    string(APPEND content "set(ZEL_LAYER_RANK_${u} ${ZEL_LAYER_RANK_${u}})\n"
                          "set(ZEL_LAYER_VISIBLE_${u} ${visible})\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${content}")
endfunction()

# The check, run with every build (target zel_layer_check, part of all):
# it runs again when a source file, the table or the exception list changes.
function(zel_add_layer_check)
  set(table "${PROJECT_BINARY_DIR}/layers_table.cmake")
  zel_layer_write_table("${table}")
  set(globs "")
  foreach(u IN LISTS ZEL_LAYER_UNITS)
    list(APPEND globs "${PROJECT_SOURCE_DIR}/${u}/*.cpp" "${PROJECT_SOURCE_DIR}/${u}/*.c" "${PROJECT_SOURCE_DIR}/${u}/*.h")
  endforeach()
  # Tests and benchmarks are read for the patcher library's records.
  foreach(t IN ITEMS tests bench)
    list(APPEND globs "${PROJECT_SOURCE_DIR}/${t}/*.cpp" "${PROJECT_SOURCE_DIR}/${t}/*.c" "${PROJECT_SOURCE_DIR}/${t}/*.h")
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs} "${PROJECT_SOURCE_DIR}/include/zel/*.h")
  list(REMOVE_DUPLICATES sources)
  set(stamp "${PROJECT_BINARY_DIR}/layer_check.stamp")
  set(script "${PROJECT_SOURCE_DIR}/cmake/ZelLayerCheck.cmake")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DTABLE=${table}"
            "-DEXCEPTIONS=${ZEL_LAYER_EXCEPTIONS_FILE}" "-DSTAMP=${stamp}" -P "${script}"
    DEPENDS ${sources} "${table}" "${ZEL_LAYER_EXCEPTIONS_FILE}" "${script}"
            "${PROJECT_SOURCE_DIR}/cmake/ZelLayerExceptions.cmake"
    COMMENT "Checking includes against the layer wall")
  add_custom_target(zel_layer_check ALL DEPENDS "${stamp}")
endfunction()

# The same wall at the link level (cmake/ZelLinkCheck.cmake), over the
# objects of every module once they are compiled: no weak references and no
# symbol that only a higher unit defines. Its exceptions, one
# "<source file> <symbol>" a line, are in cmake/link_exceptions.txt. It runs
# with every build (target zel_link_check, part of all) and before libzel
# links. Call it once every module is defined.
function(zel_add_link_check)
  set(table "${PROJECT_BINARY_DIR}/layers_table.cmake")
  set(list "${PROJECT_BINARY_DIR}/link_check_modules.txt")
  get_property(modules GLOBAL PROPERTY ZEL_MODULES)
  set(content "")
  set(objects "")
  foreach(m IN LISTS modules)
    get_target_property(dir ${m} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
    string(APPEND content "${folder}|$<JOIN:$<TARGET_OBJECTS:${m}>,$<COMMA>>\n")
    list(APPEND objects "$<TARGET_OBJECTS:${m}>")
  endforeach()
  file(GENERATE OUTPUT "${list}" CONTENT "${content}")
  set(stamp "${PROJECT_BINARY_DIR}/link_check.stamp")
  set(script "${PROJECT_SOURCE_DIR}/cmake/ZelLinkCheck.cmake")
  set(exceptions "${PROJECT_SOURCE_DIR}/cmake/link_exceptions.txt")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DMODULES=${list}" "-DTABLE=${table}" "-DNM=${CMAKE_NM}"
            "-DEXCEPTIONS=${exceptions}" "-DSTAMP=${stamp}" -P "${script}"
    DEPENDS ${objects} "${list}" "${table}" "${exceptions}" "${script}"
            "${PROJECT_SOURCE_DIR}/cmake/ZelLayerExceptions.cmake"
    COMMENT "Checking references against the layer wall")
  add_custom_target(zel_link_check ALL DEPENDS "${stamp}")
  add_dependencies(zel zel_link_check)
endfunction()
