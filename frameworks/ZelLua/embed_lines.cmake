# Writes the module texts as C++ arrays of lines, each line a string without
# its line end, the array ended by a null entry; the table kBuiltinModules
# names each array after its file (DSL.utilities.lua gives "DSL.utilities").
# cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.lua|b.lua> -P embed_lines.cmake
# Another user of module texts gives -DHEADER=<its header declaring the
# table's type>, -DNAMESPACE=<its namespace> and -DTABLE=<the table's name>.
if(NOT DEFINED HEADER)
  set(HEADER "zellua_internal.h")
endif()
if(NOT DEFINED NAMESPACE)
  set(NAMESPACE "zellua")
endif()
if(NOT DEFINED TABLE)
  set(TABLE "kBuiltinModules")
endif()
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(arrays "")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(file "${input}" NAME)
  string(REGEX REPLACE "\\.lua$" "" name "${file}")
  file(READ "${input}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "?" "\\?" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" "\",\n    \"" text "${text}")
  string(APPEND arrays "const char *const kLines${index}[] = {\n    \"${text}\",\n    nullptr};\n\n")
  string(APPEND table "    {\"${name}\", kLines${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from Lua texts by frameworks/ZelLua/embed_lines.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\n\n${arrays}}  // namespace\n\n"
  "namespace ${NAMESPACE} {\n"
  "const BuiltinModule ${TABLE}[] = {\n${table}    {nullptr, nullptr}};\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
