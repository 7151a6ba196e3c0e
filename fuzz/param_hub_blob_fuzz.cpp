// Feeds outside bytes to a hub as the host would: as a blob ("setblob") and
// as a JSON value text ("restoreparamsfromjson"). Bytes that do not read as
// a dictionary change nothing; any that do may only set values in range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_world.h"
#include "parameters/param_hub_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/parameter.h"
#include "zel/symbol.h"

namespace {

using zel::parameters::t_param_object;

struct Owner {
  t_object ob;
  // Its offset goes to class_obexoffset_set, so this slot belongs to the object system and the
  // harness never touches it.
  void *store;
  double value;
};

// Made once per process and never freed, so values that one input sets are still in the records
// when the next input runs.
struct Setup {
  t_object *patcher = nullptr;
  t_object *hub = nullptr;
  Owner *owners[3] = {};
  t_param_object *records[3] = {};
};

Setup &setup() {
  static Setup s = [] {
    Setup made;
    zel::fuzzing::World::get();
    t_class *c = class_new("hubfuzzowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_obexoffset_set(c, offsetof(Owner, store));
    // Binds "valueof" to the value field by its byte offset, as a float64; the field's type and
    // this symbol must change together.
    class_addattr(c, attr_offset_new("valueof", gensym("float64"), 0, nullptr, nullptr, offsetof(Owner, value)));
    class_register(gensym("nobox"), c);
    made.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    made.hub = parameter_get_hub_for_patcher(made.patcher, 1);
    const char *names[] = {"a", "b", "c"};
    const int32_t types[] = {zel::parameters::kFloat, zel::parameters::kInt, zel::parameters::kEnum};
    // Pairs names and types by index: a is kFloat, b is kInt, c is kEnum, and only a is automated
    // as well as stored.
    for (int i = 0; i < 3; ++i) {
      made.owners[i] = static_cast<Owner *>(object_alloc(c));
      t_param_object *r = zel::parameters::param_object_new(&made.owners[i]->ob);
      r->longname = r->shortname = gensym(names[i]);
      r->type = types[i];
      r->invisible = i == 0 ? zel::parameters::kAutomatedAndStored : zel::parameters::kStoredOnly;
      r->loaded = 1;
      zel::parameters::param_hub_file(made.patcher, r->longname, r);
      made.records[i] = r;
    }
    // Sent after the loop, once all three records are filed.
    object_method(made.hub, gensym("gather"), (void *)0);
    object_method(made.hub, gensym("swap"));
    return made;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup &s = setup();
  // The copy adds a terminating NUL, needed because "restoreparamsfromjson" gets a bare pointer
  // while "setblob" also gets the length.
  std::string text(reinterpret_cast<const char *>(data), size);
  object_method(s.hub, gensym("setblob"), text.data(), (t_atom_long)text.size());
  object_method(s.hub, gensym("restoreparamsfromjson"), text.c_str());
  // Checked once after both messages; the bounds are inclusive, so a value equal to lmin or lmax
  // passes.
  for (t_param_object *r : s.records)
    if (r->linear < r->lmin || r->linear > r->lmax) __builtin_trap();
  return 0;
}
