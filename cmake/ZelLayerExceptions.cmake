# What the layer wall's two checks (ZelLayerCheck.cmake, ZelLinkCheck.cmake)
# share: reading an exception file and ending with the verdict.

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
