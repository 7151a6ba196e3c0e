// Console posts of values: a kernel text, an atom array (as JSON) and a
// dictionary (as its text), each one line of the console flags 23 from the
// object given, named by its registered name. These allocate exactly the
// block their line needs; a block that cannot be had posts nothing.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/post_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/string_internal.h"
#include "zel/atomarray.h"
#include "zel/jsonwriter.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/value_registry.h"
#include "zel/zelcore_interface.h"

namespace {

constexpr long kValueFlags = zel::kPostLineFlags | 16;

const char *nameOr(t_symbol *name) { return (name ? name : ps_bracket_unknown)->s_name; }

// Formats the two texts into a block of exactly the size they need and posts
// it.
void postFilled(t_object *x, long kind, const char *format, size_t fixed, const char *a, const char *b) {
  const size_t size = std::strlen(a) + std::strlen(b) + fixed + 1;
  auto *line = static_cast<char *>(sysmem_newptr((t_ptr_size)size));
  if (!line) return;
  std::snprintf(line, size, format, a, b);
  zelcore_object_poststring(x, kind, kValueFlags, line);
  sysmem_freeptr(line);
}

// The JSON text of an array, detached from its writer, or null.
char **arrayJson(t_atomarray *array) {
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return nullptr;
  t_handle text = nullptr;
  if (jsonwriter_writeatomarray(w, reinterpret_cast<t_object *>(array)) == KERR_NONE &&
      jsonwriter_getoutput(w, &text) == KERR_NONE && text && *text && **text)
    jsonwriter_detachoutput(w, 1);
  else
    text = nullptr;
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

}  // namespace

extern "C" {

void object_poststringobj(t_object *x, t_string *string, long kind) {
  if (!string) return;
  const char *name = nameOr(stringobj_namefromptr(reinterpret_cast<t_object *>(string)));
  zel::sys::RwHold read(zel::string::lockOf(string), zel::sys::RwHold::Read);
  const char *text = string_getptr(string);
  postFilled(x, kind, "string %s = \"%s\"", 12, name, text ? text : "");
}

void object_postatomarray(t_object *x, t_atomarray *array, long kind) {
  if (!array) return;
  char **json = arrayJson(array);
  if (!json) return;
  postFilled(x, kind, "array %s = %s", 9, nameOr(arrayobj_namefromptr(reinterpret_cast<t_object *>(array))), *json);
  sysmem_freehandle(json);
}

void object_postdictionary(t_object *x, t_dictionary *d, long kind) {
  char *text = nullptr;
  if (!d || dictionary_stringify(d, &text) != KERR_NONE || !text) return;
  if (text[0]) zelcore_object_poststring(x, kind, kValueFlags, text);
  sysmem_freeptr(text);
}

}  // extern "C"
