# JUCE enters the build once: Debian's modules are copied into the build
# tree, the project's patch series (third_party/juce-patches/*.patch, applied
# in name order) is applied to the copy, and the copies are registered with
# juce_add_module. The copy is remade only when the series or Debian's JUCE
# changes, so reconfiguring does not rebuild JUCE.
#
# zel_juce is one position-independent static library holding the modules;
# libzel links it. Layers that use JUCE link zel_juce for its include paths
# and definitions; plug-ins never do.

set(ZEL_JUCE_SOURCE_DIR "/usr/share/juce/modules" CACHE PATH "Debian's JUCE modules")
set(ZEL_JUCE_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "Debian's JUCE CMake helpers")
set(ZEL_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra)
# Audio modules compiled into zel_juce for the platform layer's sound files,
# audio devices and plug-in hosting only; their availability flags stay
# private, so the other layers' JUCE headers are unchanged. Devices: ALSA,
# without JACK. Hosting: VST3 and LV2, whose SDKs Debian's modules carry.
set(ZEL_JUCE_AUDIO_MODULES juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors)
# The hosting flags go to the hosting module's own sources and to the files
# that include its header, so no other JUCE source is rebuilt for them.
set(ZEL_JUCE_PLUGINHOST_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_AU=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_ARA=0)

include("${ZEL_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")

function(zel_juce_prepare_modules out_dir)
  file(GLOB patches "${PROJECT_SOURCE_DIR}/third_party/juce-patches/*.patch")
  list(SORT patches)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/third_party/juce-patches" ${patches})

  # The stamp names everything the copy depends on.
  file(READ "${ZEL_JUCE_SOURCE_DIR}/juce_core/juce_core.h" juce_header)
  string(SHA256 stamp "${juce_header}")
  foreach(p IN LISTS patches)
    file(SHA256 "${p}" h)
    string(APPEND stamp ";${h}")
  endforeach()

  set(root "${PROJECT_BINARY_DIR}/juce")
  set(stamp_file "${root}/series.stamp")
  if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" old_stamp)
    if(old_stamp STREQUAL stamp)
      set(${out_dir} "${root}/modules" PARENT_SCOPE)
      return()
    endif()
  endif()

  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  file(COPY "${ZEL_JUCE_SOURCE_DIR}" DESTINATION "${root}")
  find_program(ZEL_PATCH_PROGRAM patch REQUIRED)
  foreach(p IN LISTS patches)
    get_filename_component(name "${p}" NAME)
    execute_process(COMMAND "${ZEL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -i "${p}"
                    WORKING_DIRECTORY "${root}/modules"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      # Never build an unpatched JUCE silently.
      file(REMOVE_RECURSE "${root}")
      message(FATAL_ERROR "JUCE patch ${name} does not apply:\n${out}${err}")
    endif()
    message(STATUS "JUCE patch applied: ${name}")
  endforeach()
  file(WRITE "${stamp_file}" "${stamp}")
  set(${out_dir} "${root}/modules" PARENT_SCOPE)
endfunction()

zel_juce_prepare_modules(ZEL_JUCE_MODULES_DIR)
foreach(m IN LISTS ZEL_JUCE_MODULES ZEL_JUCE_AUDIO_MODULES)
  juce_add_module("${ZEL_JUCE_MODULES_DIR}/${m}")
endforeach()

pkg_check_modules(ZEL_JUCE_SYSTEM REQUIRED IMPORTED_TARGET
  freetype2 fontconfig libpng libjpeg zlib x11 xext xrandr xinerama xcursor)
# JUCE opens libcurl on its first web request: linking it would load curl and
# its thirty-odd TLS and directory libraries into every start of the program.
pkg_check_modules(ZEL_CURL REQUIRED libcurl)

add_library(zel_juce STATIC)
set_target_properties(zel_juce PROPERTIES POSITION_INDEPENDENT_CODE ON
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(zel_juce PUBLIC
  JUCE_MODAL_LOOPS_PERMITTED=1   # synchronous popups, dialogs and the modal editor
  JUCE_USE_CURL=1
  JUCE_WEB_BROWSER=0             # the browser is our own WebKitGTK layer
  JUCE_INCLUDE_ZLIB_CODE=0       # Debian leaves the bundled codecs out
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_XSHM=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_STANDALONE_APPLICATION=1)
target_compile_definitions(zel_juce PRIVATE JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)
target_include_directories(zel_juce SYSTEM PRIVATE ${ZEL_CURL_INCLUDE_DIRS})
# The modules' sources compile here only; consumers get their headers.
foreach(m IN LISTS ZEL_JUCE_MODULES ZEL_JUCE_AUDIO_MODULES)
  target_link_libraries(zel_juce PRIVATE ${m})
endforeach()
# FLAC and Ogg Vorbis through Debian's codec libraries.
target_compile_definitions(zel_juce PRIVATE JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_FLAC=1 JUCE_USE_OGGVORBIS=1 JUCE_USE_MP3AUDIOFORMAT=0 JUCE_ALSA=1 JUCE_JACK=0)
pkg_check_modules(ZEL_JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
target_link_libraries(zel_juce PUBLIC PkgConfig::ZEL_JUCE_CODECS)
target_include_directories(zel_juce SYSTEM PUBLIC "${ZEL_JUCE_MODULES_DIR}")
target_compile_definitions(zel_juce PUBLIC JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(m IN LISTS ZEL_JUCE_MODULES)
  target_compile_definitions(zel_juce PUBLIC JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
file(GLOB zel_juce_processors_sources "${ZEL_JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors*.cpp")
set_source_files_properties(${zel_juce_processors_sources} PROPERTIES
  COMPILE_DEFINITIONS "${ZEL_JUCE_PLUGINHOST_DEFINITIONS}")
# The LV2 libraries JUCE bundles call their sinks through pointers of
# another function type; the sanitizer's function check would stop every
# program that makes the LV2 format at its first read.
if(ZEL_SANITIZE)
  set_property(SOURCE ${zel_juce_processors_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=function)
  # JUCE's speaker mapping of the plug-in formats shifts by 64 for a
  # channel type it has no bit for.
  set_property(SOURCE ${zel_juce_processors_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift)
  # JUCE reads a VST3 speaker arrangement's top bit as a negative number (ignorelist: one constructor).
  set_property(SOURCE "${ZEL_JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
               APPEND PROPERTY COMPILE_OPTIONS "-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/juce_sanitizer_ignore.txt")
  # JUCE's FLAC reader widens signed samples by shifting them left, negative ones too.
  set_property(SOURCE "${ZEL_JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
               APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()
# JUCE's own sources warn under -Wextra; they are not ours to fix.
target_compile_options(zel_juce PRIVATE -w)
target_link_libraries(zel_juce PUBLIC PkgConfig::ZEL_JUCE_SYSTEM Threads::Threads ${CMAKE_DL_LIBS} rt)
