# Precompiled headers. JUCE's GUI headers cost some 2.5 s of every unit that
# includes them and GoogleTest's nearly 1 s, in about 1,400 program and 600
# test files. A precompiled header weighs some 300 MB and takes 10 s to
# make, so kinds of targets share one: a host target, with the flags of its
# kind and one empty file, makes it, and the others reuse it. A target whose
# flags differ from its host's (a macro the headers read) compiles as
# before, only slower, and -Winvalid-pch says so in the build's log.
#
# Kinds: modules without JUCE (the standard headers and the host API),
# modules with JUCE (those and JUCE's GUI headers), test programs (those
# and GoogleTest's). The public-header checks never take one: they check
# that each header compiles alone.

option(ZEL_PCH "Share precompiled headers among the modules and the test programs" ON)

set(ZEL_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
  <memory> <mutex> <set> <string> <unordered_map> <utility> <vector>)

function(zel_pch_headers out)
  set(headers "")
  foreach(h IN LISTS ZEL_PCH_STD_HEADERS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# zel_pch_host(<name> <library type> HEADERS <headers>... LINK <libraries>...)
function(zel_pch_host name type)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(src "${PROJECT_BINARY_DIR}/pch/${name}.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "// Only the precompiled header of its kind is made here.\n")
  endif()
  add_library(${name} ${type} "${src}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/include" "${PROJECT_BINARY_DIR}/generated")
  if(ARG_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
  endif()
  zel_pch_headers(headers ${ARG_HEADERS})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# True when <target> links <wanted>, directly or through the libraries it links.
function(zel_links_transitively target wanted out)
  set(seen "")
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(l AND NOT l MATCHES "NOTFOUND$|^\\$<|^-")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every module reuses the header of its kind. Called once every module is declared.
function(zel_precompile_modules)
  if(NOT ZEL_PCH)
    return()
  endif()
  zel_pch_host(zel_pch_module OBJECT HEADERS "${PROJECT_SOURCE_DIR}/include/zel/zel.h")
  target_compile_definitions(zel_pch_module PRIVATE ZEL_BUILDING_HOST=1)
  zel_pch_host(zel_pch_module_juce OBJECT
    HEADERS "${PROJECT_SOURCE_DIR}/include/zel/zel.h" <juce_gui_basics/juce_gui_basics.h>
    LINK zel_juce)
  target_compile_definitions(zel_pch_module_juce PRIVATE ZEL_BUILDING_HOST=1)
  get_property(modules GLOBAL PROPERTY ZEL_MODULES)
  foreach(m IN LISTS modules)
    zel_links_transitively(${m} zel_juce juce)
    if(juce)
      target_precompile_headers(${m} REUSE_FROM zel_pch_module_juce)
    else()
      target_precompile_headers(${m} REUSE_FROM zel_pch_module)
    endif()
  endforeach()

  # Test programs are executables: their host is a static library compiled
  # as they are (position-independent executable code, not a library's).
  zel_pch_host(zel_pch_tests STATIC
    HEADERS "${PROJECT_SOURCE_DIR}/include/zel/zel.h" <juce_gui_basics/juce_gui_basics.h>
            <gtest/gtest.h> <gmock/gmock.h>
    LINK zel_juce GTest::gtest GTest::gmock)
  set_target_properties(zel_pch_tests PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(zel_pch_tests PRIVATE -fPIE)
  set_target_properties(zel_pch_module zel_pch_module_juce zel_pch_tests PROPERTIES EXCLUDE_FROM_ALL TRUE)
endfunction()

# zel_precompile_test(<target>): a test program reuses the tests' header.
function(zel_precompile_test target)
  if(ZEL_PCH AND TARGET zel_pch_tests)
    target_precompile_headers(${target} REUSE_FROM zel_pch_tests)
  endif()
endfunction()
