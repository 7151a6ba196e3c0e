// Theme files from packages: arbitrary bytes as the JSON of a theme, read
// colour by colour in update mode. Whatever the text, every colour that
// exists afterwards answers a look-up by its own id, and no colour the
// text did not name changed.
#include <cstdint>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    obex_init();
    jsonreader_initclass();
    jpatcher_initclass();
    const t_jrgba fixed{0.25, 0.5, 0.75, 1};
    jcolor_new(gensym("fuzz_untouched"), &fixed, nullptr, 1, nullptr, nullptr, nullptr);
    return true;
  }();
  (void)ready;
  if (size > (1 << 16)) return 0;
  // A block of exactly the input's size, so a read past the length is caught.
  std::vector<char> text(data, data + size);
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse_len(reader, text.data(), (t_atom_long)text.size(), &result);
  freeobject(reinterpret_cast<t_object *>(reader));
  // A document that is not an object holds no theme.
  if (!atomisdictionary(&result)) {
    if (atom_gettype(&result) == atomtype_obj && atom_getobj(&result)) freeobject(static_cast<t_object *>(atom_getobj(&result)));
    return 0;
  }
  auto *d = static_cast<t_dictionary *>(atom_getobj(&result));
  bool namesUntouched = false;
  t_object *colors = nullptr;
  if (dictionary_getatomarray(d, gensym("colors"), &colors) == KERR_NONE && colors) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(colors), &n, &a);
    for (long i = 0; i < n; ++i) {
      if (!atomisdictionary(a + i)) continue;
      auto *entry = static_cast<t_dictionary *>(atom_getobj(a + i));
      t_symbol *id = nullptr;
      if (dictionary_getsym(entry, gensym("id"), &id) == KERR_NONE && id == gensym("fuzz_untouched"))
        namesUntouched = true;
      jcolor_fromdictionary(entry, 0);
    }
  }
  freeobject(reinterpret_cast<t_object *>(d));
  t_jrgba on;
  if (!namesUntouched && (jcolor_getcolor(gensym("fuzz_untouched"), &on, nullptr) != KERR_NONE || on.red != 0.25))
    __builtin_trap();
  long count = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&count, &ids);
  for (long i = 0; i < count; ++i)
    if (jcolor_getid(jcolor_lookup(ids[i])) != ids[i]) __builtin_trap();
  sysmem_freeptr(ids);
  return 0;
}
