// Style library files from outside: arbitrary bytes as a ".zelstyle" file
// of the library folder, read as the library is read. Whatever the text,
// every named style it put in the library answers a look-up by its name
// and writes out as a dictionary that reads back as a style; the library
// is emptied again after each input.
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "patcher/styles/style_internal.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size > (1 << 16) || !world.write("fuzz.zelstyle", data, size)) return 0;
  style_loadstylesfromfolder(world.folder(), 0, 0);
  t_hashtab *library = zel::styles::libraryTable();
  long count = 0;
  t_symbol **names = nullptr;
  hashtab_getkeys(library, &count, &names);
  if (count > 0) {
    for (long i = 0; i < count; ++i) {
      if (!names[i]->s_name[0]) continue;  // a nameless style is never looked up
      t_object *style = style_lookup(nullptr, names[i]);
      if (!style) __builtin_trap();
      t_dictionary *d = dictionary_new();
      style_appendtodictionary(style, d);
      t_object *back = style_fromdictionary(d);
      if (!back) __builtin_trap();
      freeobject(back);
      freeobject(reinterpret_cast<t_object *>(d));
    }
    for (long i = 0; i < count; ++i) hashtab_delete(library, names[i]);
  }
  if (names) sysmem_freeptr(names);
  return 0;
}
