# One object library per folder of the layout. Every module's objects go
# into the shared library libzel and, for white-box tests, straight into the
# test programs (which export the host API as libzel does).

set_property(GLOBAL PROPERTY ZEL_MODULES "")
include(${CMAKE_CURRENT_LIST_DIR}/ZelLayers.cmake)

# What white-box consumers of the modules' objects (tests, benchmarks, fuzz
# targets) include: the public headers and the whole tree.
add_library(zel_whitebox INTERFACE)
target_include_directories(zel_whitebox INTERFACE
  "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")

# zel_module(<target> [DEPENDS <libs>...] [EXCLUDE <files>...])
# Compiles every .cpp/.c of the calling folder (not sub-folders) but the
# files excluded.
function(zel_module target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(f IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  add_library(${target} OBJECT ${sources})
  # Its own include path: the public headers and the units its folder sees.
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  zel_layer_include_root("${folder}" root)
  target_include_directories(${target} PRIVATE
    "${PROJECT_SOURCE_DIR}/include" "${root}" "${PROJECT_BINARY_DIR}/generated")
  target_compile_definitions(${target} PRIVATE ZEL_BUILDING_HOST=1)
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZEL_MODULES ${target})
endfunction()

# Links every module's objects into <target>.
function(zel_link_all_modules target)
  get_property(modules GLOBAL PROPERTY ZEL_MODULES)
  target_link_libraries(${target} PRIVATE zel_whitebox)
  # Only the libraries the objects still call are kept, whichever compiler
  # drives the link: the ones kernel/sys/lazylib opens on first call drop out.
  target_link_options(${target} PRIVATE "LINKER:--as-needed")
  foreach(m IN LISTS modules)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${m}>)
    target_link_libraries(${target} PRIVATE ${m})
  endforeach()
endfunction()

function(zel_add_shared_library)
  add_library(zel SHARED)
  zel_link_all_modules(zel)
  set_target_properties(zel PROPERTIES OUTPUT_NAME zel
                        LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
  target_include_directories(zel PUBLIC "${PROJECT_SOURCE_DIR}/include")
  # Only the C host API leaves the library (cmake/libzel.map).
  set(map "${PROJECT_SOURCE_DIR}/cmake/libzel.map")
  target_link_options(zel PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET zel APPEND PROPERTY LINK_DEPENDS "${map}")
  # What every start pays the dynamic loader for. Calls among libzel's own
  # exported functions bind when it is linked, not by a look-up at load
  # (nothing interposes them: plug-ins only call them). Each symbol look-up
  # walks the loaded libraries in load order, so the library with the most
  # look-ups of its own (libstdc++, its type information) comes first, ahead
  # of the GUI libraries JUCE needs. libcrypto, which binds all of its names
  # at load, is not linked: the kernel opens it on first use. Nor are the
  # window system's, fonts', image codecs', XML, deflate and Unicode
  # libraries: kernel/sys/lazylib
  # stubs the functions called in them and opens each on its first call, so
  # the linker, keeping only the libraries the objects still need (above),
  # leaves them (and the seven they pull in) out of every start.
  target_link_options(zel PRIVATE "LINKER:-O1" "LINKER:-Bsymbolic-functions"
                      "SHELL:-Wl,--push-state,--no-as-needed -lstdc++ -Wl,--pop-state")
endfunction()

# zel_program: everything bin/Zel loads (the program, libzel, the plug-ins,
# frameworks, engine modules and the support folder), that is every program,
# library and generated folder declared outside tests/, bench/ and fuzz/, but
# the build's checks (named *_check; the link check comes with libzel).
function(zel_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zel_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zel_add_program_target)
  zel_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  set(parts "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(apart ${t} EXCLUDE_FROM_ALL)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
    if(rel MATCHES "^(tests|bench|fuzz)(/|$)" OR apart OR t MATCHES "_check$"
       OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|UTILITY)$")
      continue()
    endif()
    list(APPEND parts ${t})
  endforeach()
  add_custom_target(zel_program)
  add_dependencies(zel_program ${parts})
endfunction()
