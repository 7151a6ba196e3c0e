# The include views on a small tree: run by CTest as
#   cmake -DLAYERS=<ZelLayers.cmake> -DWORK=<dir> -P <this>
# The tree holds one header in folders of the real table's units (and in
# folders inside units that are no units of their own); each case makes
# the include root of a module's folder and expects exactly its listed
# headers to be reachable through it.
cmake_minimum_required(VERSION 3.22)

set(PROJECT_SOURCE_DIR "${WORK}/tree")
set(PROJECT_BINARY_DIR "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
set(headers app/a.h app/remote/r.h preferences/p.h preferences/inner/q.h kernel/core/k.h graphics/g.h
            patcher/j.h patcher/styles/s.h patcher/wiretap/t.h uikit/u.h content/n.h content/workspace/w.h
            patcheredit/e.h patcherview/v.h tools/t.h tools/console/c.h tools/font/f.h)
foreach(h IN LISTS headers)
  file(WRITE "${PROJECT_SOURCE_DIR}/${h}" "")
endforeach()
file(WRITE "${PROJECT_SOURCE_DIR}/cmake/layer_exceptions.txt" "# none\n")
# What an older table left in a view is gone once the view is made again.
file(WRITE "${PROJECT_BINARY_DIR}/include-views/preferences/app/a.h" "")
include("${LAYERS}")

set(library patcher/j.h,patcher/styles/s.h,preferences/p.h,preferences/inner/q.h)
set(editor ${library},graphics/g.h,uikit/u.h,patcheredit/e.h,patcherview/v.h)
# <folder of a module>|<headers reachable through its root, comma-separated; "@" for the tree itself>
set(cases
  "preferences|preferences/p.h,preferences/inner/q.h"
  "patcher/styles|${library}"
  "patcher/wiretap|patcher/wiretap/t.h"
  "uikit|uikit/u.h,graphics/g.h,preferences/p.h,preferences/inner/q.h"
  "content/packages|content/n.h,${library}"
  "content/workspace|content/workspace/w.h"
  "patcheredit|patcheredit/e.h,${library},graphics/g.h,uikit/u.h"
  "tools|tools/t.h,${editor}"
  "tools/console|tools/console/c.h,tools/t.h,tools/font/f.h,${editor}"
  "app/remote|@"
)
set(failures "")
foreach(c IN LISTS cases)
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} folder)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${c}" ${from} -1 reachable)
  string(REPLACE "," ";" reachable "${reachable}")
  zel_layer_include_root("${folder}" root)
  if(reachable STREQUAL "@")
    if(NOT root STREQUAL PROJECT_SOURCE_DIR)
      list(APPEND failures "${folder}: expected the tree itself, got ${root}")
    endif()
    continue()
  endif()
  foreach(h IN LISTS headers)
    if(h IN_LIST reachable AND NOT EXISTS "${root}/${h}")
      list(APPEND failures "${folder}: ${h} is missing from ${root}")
    elseif(NOT h IN_LIST reachable AND EXISTS "${root}/${h}")
      list(APPEND failures "${folder}: ${h} is reachable through ${root}")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
