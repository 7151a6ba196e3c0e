// Outside texts through the mapping's readers: the first byte picks the
// reader, the rest is the text. Mapping dictionaries (patcher documents and
// mapping files) read as JSON, then as records and as a whole table; names
// of controls and keys read both ways. Every internal name that a reader
// makes must read back, and nothing may write past a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_world.h"
#include "parameters/mapping/parameter_map_internal.h"
#include "tools/parameters/parameter_map_source_key_window.h"
#include "zel/class_registration.h"
#include "zel/dictionary.h"

namespace {

t_object *patcher() {
  static t_object *p = [] {
    zel::fuzzing::World::get();
    register_class_registration_hook("parameter_map_source_key", parameter_map_source_key_register_window);
    parameter_map_init();
    auto *made = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    parameter_map_initpatcher(made);
    return made;
  }();
  return p;
}

void names(const char *type, const std::string &text) {
  using namespace zel::mapping;
  t_symbol *internal = parameter_map_srcname_fromreadable(gensym(type), gensym(text.c_str()));
  if (internal && !parameter_map_readablesrcname_fromsrcname(gensym(type), internal)) abort();
  parameter_map_readablesrcname_fromsrcname(gensym(type), gensym(text.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_object *p = patcher();
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  text = text.c_str();  // a symbol's text ends at the first NUL
  switch (data[0] % 4) {
    case 0: {
      t_dictionary *d = dictionary_new();
      // The reader takes terminated text (its length is not read).
      const std::string json(reinterpret_cast<const char *>(data + 1), size - 1);
      if (dictionary_deserializeblob(d, (long)json.size(), json.c_str()) == 0) {
        if (t_parameter_mapinfo *r = zel::mapping::parameter_mapinfo_fromdictionary(p, nullptr, nullptr, d))
          zel::mapping::mapinfo_free(r);
        parameter_map_fromdictionary_direct(p, d, 0);
        t_dictionary *back = dictionary_new();
        parameter_map_appendtodictionary(p, back);
        object_free(back);
      }
      object_free(d);
      break;
    }
    case 1:
      names("midi", text);
      break;
    case 2:
      names("key", text);
      break;
    default: {
      // An event whose name the key source reads back.
      zel::mapping::parameter_map_source_key_getreadablename(nullptr, gensym(text.c_str()));
      zel::mapping::parameter_map_source_midi_getreadablename(nullptr, gensym(text.c_str()));
      break;
    }
  }
  return 0;
}
