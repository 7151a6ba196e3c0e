#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class ObjectObex : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
};

struct WithOffset {
  t_object ob;
  t_hashtab *store;
  t_atom_long n;
};

TEST_F(ObjectObex, QuickKeysLiveInTheStatusBlock) {
  Probe *p = newProbe("owner");
  Probe *patcher = newProbe("patcher");
  EXPECT_EQ(object_obex_store(ob(p), gensym("#P"), ob(patcher)), KERR_NONE);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("#P"), &value), KERR_NONE);
  EXPECT_EQ(value, ob(patcher));
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(object_obex_get(ob(p)), &n, &keys);
  EXPECT_EQ(n, 0) << "\"#P\" is not in the table";
  sysmem_freeptr(keys);

  EXPECT_EQ(object_obex_lookup(ob(p), gensym("#B"), &value), KERR_NONE) << "a quick key is always answered";
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("absent"), &value), KERR_GENERIC);
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("absent"), nullptr), KERR_GENERIC);
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free patcher"), 0) << "the owning patcher is not freed with the object";
  freeobject(ob(patcher));
}

TEST_F(ObjectObex, TheStoreFreesWhatItOwns) {
  Probe *p = newProbe("owner");
  Probe *owned = newProbe("owned"), *kept = newProbe("kept");
  object_obex_store(ob(p), gensym("owned"), ob(owned));
  object_obex_storeflags(ob(p), gensym("kept"), ob(kept), ownflag_data);
  object_obex_storelong(ob(p), gensym("number"), 77);
  object_obex_storesym(ob(p), gensym("name"), gensym("n"));
  t_atom_long number = 0;
  t_symbol *name = nullptr;
  EXPECT_EQ(object_obex_lookuplong(ob(p), gensym("number"), &number), KERR_NONE);
  EXPECT_EQ(number, 77);
  EXPECT_EQ(object_obex_lookupsym(ob(p), gensym("name"), &name), KERR_NONE);
  EXPECT_EQ(name, gensym("n"));
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free owned"), 1);
  EXPECT_EQ(count(events(), "free kept"), 0);
  freeobject(ob(kept));
}

TEST_F(ObjectObex, ChuckRemovesAKeyWithoutFreeingItsValue) {
  Probe *p = newProbe("owner");
  Probe *owned = newProbe("owned");
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_GENERIC) << "no store yet";
  object_obex_store(ob(p), gensym("owned"), ob(owned));
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_NONE);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(ob(p), gensym("owned"), &value), KERR_GENERIC);
  EXPECT_EQ(object_obex_chuck(ob(p), gensym("owned")), KERR_GENERIC) << "the key is gone";
  EXPECT_EQ(object_obex_chuck(nullptr, gensym("owned")), KERR_GENERIC);
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free owned"), 0) << "a chucked value is not freed with the store";
  freeobject(ob(owned));
  EXPECT_EQ(count(events(), "free owned"), 1);
}

TEST_F(ObjectObex, AChuckedQuickKeyIsNoLongerAnswered) {
  for (const char *key : {"attributes", "time"}) {
    SCOPED_TRACE(key);
    Probe *p = newProbe("owner");
    t_hashtab *table = hashtab_new(0);
    ASSERT_EQ(object_obex_store(ob(p), gensym(key), reinterpret_cast<t_object *>(table)), KERR_NONE);
    t_object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(ob(p), gensym(key), &found), KERR_NONE);
    EXPECT_EQ(found, reinterpret_cast<t_object *>(table));
    EXPECT_EQ(object_obex_chuck(ob(p), gensym(key)), KERR_NONE);
    EXPECT_EQ(object_obex_lookup(ob(p), gensym(key), &found), KERR_NONE) << "a quick key is always answered";
    EXPECT_EQ(found, nullptr) << "the chucked value belongs to the caller";
    EXPECT_EQ(object_obex_chuck(ob(p), gensym(key)), KERR_GENERIC) << "the key is gone";
    freeobject(reinterpret_cast<t_object *>(table));
    freeobject(ob(p));
  }
}

TEST_F(ObjectObex, AStoreThatRunsOutOfMemoryLeavesTheQuickKeyEmpty) {
  bool refused = false, stored = false;
  for (int n = 0; n < 16 && !stored; ++n) {
    Probe *p = newProbe("owner");
    ASSERT_NE(object_obex_enforce(ob(p)), nullptr);
    t_hashtab *table = hashtab_new(0);
    ASSERT_NE(table, nullptr);
    zel::sysmem::failAllocationAfter(n);
    t_zel_err err = object_obex_store(ob(p), gensym("attributes"), reinterpret_cast<t_object *>(table));
    zel::sysmem::failAllocationAfter(-1);
    t_object *found = nullptr;
    object_obex_lookup(ob(p), gensym("attributes"), &found);
    if (err == KERR_NONE) {
      EXPECT_EQ(found, reinterpret_cast<t_object *>(table));
      stored = true;
    } else {
      EXPECT_EQ(found, nullptr) << "the caller still owns the table it offered";
      freeobject(reinterpret_cast<t_object *>(table));
      refused = true;
    }
    freeobject(ob(p));
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stored);
}

TEST_F(ObjectObex, WithoutAnOffsetTheStoreSitsInAContainerInlet) {
  Probe *p = newProbe("holder");
  EXPECT_EQ(ob(p)->o_inlet, nullptr);
  void *store = object_obex_enforce(ob(p));
  ASSERT_NE(store, nullptr);
  ASSERT_NE(ob(p)->o_inlet, nullptr);
  EXPECT_EQ(object_classname(ob(p)->o_inlet), gensym("obex_container"));
  EXPECT_EQ(object_obex_get(ob(p)), store);
  EXPECT_EQ(object_obex_enforce(ob(p)), store);

  t_hashtab *other = obex_new();
  ConsoleCapture console;
  EXPECT_EQ(object_obex_set_sneaky(ob(p), other), KERR_GENERIC);
  EXPECT_TRUE(console.contains("object_obex_set_sneaky: already existing outlet object hashtab for probe"));
  EXPECT_EQ(object_obex_get(ob(p)), store);
  freeobject(reinterpret_cast<t_object *>(other));
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free holder"), 1);
}

TEST_F(ObjectObex, AnOffsetClassGetsItsStoreWhenAllocated) {
  t_class *c = class_new("obextest_offset", nullptr, nullptr, sizeof(WithOffset), nullptr, 0);
  class_obexoffset_set(c, offsetof(WithOffset, store));
  auto *x = static_cast<WithOffset *>(object_alloc(c));
  ASSERT_NE(x->store, nullptr);
  EXPECT_EQ(object_obex_get(x), x->store);
  EXPECT_EQ(x->ob.o_inlet, nullptr) << "no container is needed";
  EXPECT_EQ(object_retain(&x->ob), KERR_NONE);
  freeobject(&x->ob);
  EXPECT_NE(x->store, nullptr) << "still retained";
  freeobject(&x->ob);
  class_free(c);
}

TEST_F(ObjectObex, ShortHeaderClassesKeepNoStore) {
  t_class *c = class_new("obextest_short", nullptr, nullptr, 4 * sizeof(void *), nullptr, 0);
  c->short_header = 1;
  auto *x = static_cast<t_object *>(object_alloc(c));
  EXPECT_EQ(object_obex_enforce(x), nullptr);
  EXPECT_EQ(object_obex_store(x, gensym("k"), nullptr), KERR_GENERIC);
  EXPECT_EQ(object_retain(x), KERR_GENERIC);
  EXPECT_EQ(object_obex_set(x, nullptr), KERR_GENERIC);
  freeobject(x);
  class_free(c);
}

TEST_F(ObjectObex, NotifyMethodIsFoundAndCached) {
  Probe *p = newProbe("notified");
  EXPECT_EQ(object_obex_notify_get(ob(p)), fn(probeNotify));
  object_obex_enforce(ob(p));
  EXPECT_EQ(object_obex_notify_get(ob(p)), fn(probeNotify));
  t_object *mo = method_object_new(nullptr, nullptr);
  EXPECT_EQ(object_obex_notify_get(mo), nullptr);
  freeobject(mo);
  freeobject(ob(p));
}

}  // namespace
