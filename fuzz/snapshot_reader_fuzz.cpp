// Feeds outside JSON text to the snapshot reader as a document would hand
// it over: read as a snapshot dictionary, type-checked, its payload and list
// taken, then applied to an owner's snapshot list, loaded as the owner's
// saved state and saved again. Nothing here may write or delete a file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_world.h"
#include "parameters/snapshot_internal.h"
#include "zel/host/method.h"
#include "zel/object_method.h"
#include "zel/snapshot.h"

namespace {

struct Owner {
  t_object ob;
  void *store;
};

t_class *ownerClass() {
  static t_class *c = [] {
    zel::fuzzing::World::get();
    t_class *k = class_new("snapshotfuzzowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_obexoffset_set(k, offsetof(Owner, store));
    class_addmethod(k, zel::asMethod(+[](Owner *) -> void * { return (void *)1; }), "cansnapshot", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *) { return gensym("fuzz[2]"); }), "snapshotname", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *, t_dictionary *) {}), "applysnapshotpayload", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void freeDict(t_dictionary *d) {
  if (d) object_free(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_class *c = ownerClass();
  // The reader reads text with its end, as a file's is read.
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_dictionary *d = dictionary_new();
  if (!d) return 0;
  if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) != KERR_NONE) {
    freeDict(d);
    return 0;
  }
  t_symbol *types[] = {gensym("patcher"), gensym("list")};
  if (t_snapshotreader *r = snapshotreader_from_dictionary(d)) {
    snapshotreader_fitstype(r, 1, types, 1);
    snapshotreader_fitstype(r, 0, types, 1);
    snapshotreader_fitstype(r, 2, types, 0);
    t_dictionary *payload = nullptr, *list = nullptr;
    snapshotreader_getpayload(r, &payload);
    snapshotreader_getlist(r, &list);
    freeDict(payload);
    freeDict(list);
    snapshotreader_getname(r);
    zel::snapshots::snapshotreader_getfileid(r);
    object_free(r);
  }
  // Applied to a list, and as the owner's saved state.
  auto *o = static_cast<Owner *>(object_alloc(c));
  snapshotlist_setup(&o->ob, nullptr, nullptr, 2, types, nullptr, 0);
  object_method(o, gensym("applysnapshot"), d);
  long n = (long)(t_ptr_int)object_method(o, gensym("getnumsnapshots"));
  for (long i = -1; i < n && i < 8; ++i) object_method(o, gensym("proposename"), (void *)(t_ptr_int)i);
  object_free(o);

  t_dictionary *saved = dictionary_new();
  dictionary_appenddictionary(saved, gensym("snapshot"), reinterpret_cast<t_object *>(dictionary_clone(d)));
  auto *again = static_cast<Owner *>(object_alloc(c));
  t_object *list = snapshotlist_setup(&again->ob, nullptr, nullptr, 2, types, saved, 0);
  t_dictionary *out = dictionary_new();
  snapshotlist_appendtodictionary(list, out);
  snapshotlist_will_restore(list);
  freeDict(out);
  object_free(again);
  freeDict(saved);
  freeDict(d);
  return 0;
}
