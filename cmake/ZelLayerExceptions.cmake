# What the layer wall's table (ZelLayers.cmake) and its two checks
# (ZelLayerCheck.cmake, ZelLinkCheck.cmake) share: finding the unit of a
# path, reading an exception file and ending with the verdict.

# The unit <dir> (a folder of the tree, relative to it) belongs to in <out>:
# the longest unit of ZEL_LAYER_UNITS that is the folder or holds it, or
# empty. A macro, so the answers it keeps per folder last as long as the
# caller's scope.
macro(zel_layer_unit_of dir out)
  if(NOT DEFINED _zel_unit_of_${dir})
    set(_zel_unit_of_${dir} "")
    set(_zel_unit_length 0)
    foreach(_zel_u IN LISTS ZEL_LAYER_UNITS)
      string(FIND "${dir}/" "${_zel_u}/" _zel_at)
      string(LENGTH "${_zel_u}" _zel_n)
      if(_zel_at EQUAL 0 AND _zel_n GREATER _zel_unit_length)
        set(_zel_unit_of_${dir} "${_zel_u}")
        set(_zel_unit_length ${_zel_n})
      endif()
    endforeach()
  endif()
  set(${out} "${_zel_unit_of_${dir}}")
endmacro()

# The lines of <file> that are not comments, blanks folded, in <out>.
function(zel_layer_read_exceptions file out)
  file(STRINGS "${file}" lines REGEX "^[^#]")
  set(exceptions "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE " +" " " line "${line}")
    if(line)
      list(APPEND exceptions "${line}")
    endif()
  endforeach()
  set(${out} "${exceptions}" PARENT_SCOPE)
endfunction()

# Warns of every exception of <file> not in <used>, fails with the
# violations (what they are: "include(s)", "reference(s)") or touches the
# stamp when there are none.
function(zel_layer_verdict what file exceptions used violations stamp)
  foreach(e IN LISTS exceptions)
    if(NOT e IN_LIST used)
      message(WARNING "layer exception no longer needed, remove it from ${file}: ${e}")
    endif()
  endforeach()
  if(violations)
    list(REMOVE_DUPLICATES violations)
    list(LENGTH violations n)
    string(REPLACE ";" "\n  " text "${violations}")
    message(FATAL_ERROR "${n} ${what} through the layer wall (cmake/ZelLayers.cmake):\n  ${text}")
  endif()
  if(stamp)
    file(TOUCH "${stamp}")
  endif()
endfunction()
