// Snapshots in the runtime edition (target flags 6): snapshot files are not
// written, so embedding does nothing and new snapshots stay in memory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "parameters/snapshot_internal.h"
#include "tests/parameters/param_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/zel.h"
#include "zel/zel_core.h"

namespace zel::test {
namespace {

using namespace zel::snapshots;

// Shows that snapshots in the runtime edition keep their data in the dictionary and gain no file
// reference. Owner is the smallest object that can be snapshotted: its class answers the messages
// the snapshot code sends and hands out a payload holding its value. One test works on a bare
// dictionary, one sends "snapshot" to an Owner with a list set up on it, and one loads a patcher
// and reads its autosave attribute.
struct Owner {
  t_object ob;
  void *store;
  double value;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("runtimesnapowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    // The class has to know where its instances keep the obex pointer, so the offset must follow
    // the store field if the struct changes.
    class_obexoffset_set(k, offsetof(Owner, store));
    class_addmethod(k, zel::asMethod(+[](Owner *) -> void * { return (void *)1; }), "cansnapshot", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *) { return gensym("runtime"); }), "snapshotname", atomtype_cant, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Owner *x, t_symbol **type, t_symbol **subtype, t_symbol **origin,
                                      t_dictionary **payload) {
                      *type = gensym("patcher");
                      *subtype = gensym("Undefined");
                      *origin = gensym("runtime");
                      *payload = dictionary_new();
                      dictionary_appendfloat(*payload, gensym("value"), x->value);
                    }),
                    "createsnapshotpayload", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class RuntimeSnapshots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startParameters(); }
  // The caller owns the returned dictionary and frees it with object_free.
  static t_dictionary *json(const std::string &text) {
    t_dictionary *d = dictionary_new();
    dictionary_deserializeblob(d, (long)text.size(), text.c_str());
    return d;
  }
};

TEST_F(RuntimeSnapshots, EmbeddingDoesNothing) {
  // The remaining checks mean something only where files cannot be written, so the test stops here
  // otherwise.
  ASSERT_FALSE(files_writable());
  t_dictionary *d = json(R"({"filetype":"TRVSnapshot","version":2,"name":"s","type":"patcher","embed":1,)"
                         R"("snapshot":{"value":1}})");
  // None of the three modes may change anything: embed stays 1, the payload stays, and no
  // reference appears.
  for (long mode : {1, 0, 2}) {
    snapshot_setembed(d, mode);
    EXPECT_EQ(snapshot_getembed(d), 1);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("snapshot")));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("fileref")));
  }
  t_symbol *file = nullptr, *folder = nullptr;
  snapshot_ensurefilesnapshot(d, &file, &folder);
  // Both pointers start as null, so a null file shows that no name was handed back.
  EXPECT_EQ(file, nullptr);
  object_free(d);
}

TEST_F(RuntimeSnapshots, ASnapshotStaysInMemory) {
  auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
  t_symbol *types[] = {gensym("patcher")};
  t_object *list = snapshotlist_setup(&o->ob, nullptr, nullptr, 1, types, nullptr, 0);
  ASSERT_NE(list, nullptr);
  object_method_typed(o, gensym("snapshot"), 0, nullptr, nullptr);
  SnapshotList *x = list_of(&o->ob);
  ASSERT_EQ(container_count(x), 1);
  t_dictionary *s = snapshot_at(x, 0);
  EXPECT_FALSE(dictionary_hasentry(s, gensym("fileref"))) << "no file was written";
  EXPECT_TRUE(dictionary_hasentry(s, gensym("snapshot")));
  t_atom av[2];
  atom_setlong(av, 0);
  atom_setlong(av + 1, 0);
  object_method_typed(o, gensym("setembedsnapshot"), 2, av, nullptr);
  // The payload must survive this message, since no file holds a copy of it.
  EXPECT_TRUE(dictionary_hasentry(s, gensym("snapshot")));
  object_free(o);
}

TEST_F(RuntimeSnapshots, APatchersListDoesNotAutosave) {
  const std::string doc = R"({"patcher":{"boxes":[]}})";
  // The "#P" binding is cleared before the load and again after it, so no patcher stays bound
  // across the load or into a later test.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(p, nullptr);
  ASSERT_NE(jpatcher_get_snapshotlist(p), nullptr);
  EXPECT_EQ(object_attr_getlong(p, gensym("autosave")), 0);
  object_free(p);
}

}  // namespace
}  // namespace zel::test
