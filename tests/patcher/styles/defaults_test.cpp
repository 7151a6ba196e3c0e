// Object defaults: registration, look-up through an object's own defaults,
// following a changed default, transactions and the keyed patcher values.

#include <cstddef>

#include "tests/patcher/styles/style_testing.h"
#include "zel/defaults.h"
#include "zel/obex.h"

namespace zel::test {
namespace {

// The object header must stay first, since the tests pass its address as the object and cast
// allocated objects back to this struct.
struct Sized {
  t_object ob;
  t_atom_long size;
};

t_class *sizedClass() {
  static t_class *c = [] {
    t_class *k = class_new("defsized", zel::asMethod(+[]() -> void * {
                             // The constructor finds its class by name, because a lambda turned
                             // into a plain function pointer cannot capture the class pointer. It
                             // returns null if the class is not registered yet.
                             t_class *self = class_findbyname(gensym("nobox"), gensym("defsized"));
                             return self ? object_alloc(self) : nullptr;
                           }),
                           nullptr, sizeof(Sized), nullptr, 0);
    class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(Sized, size)));
    class_attr_addattr_parse(k, "size", "defaultname", gensym("long"), 0, "12");
    class_attr_addattr_parse(k, "size", "label", gensym("symbol"), 0, "Size");
    // This attribute shares its field with "size" and also has a default name. What sets it apart
    // is the "nodefaultname" mark below, so a difference in behavior can be traced to that.
    class_addattr(k, attr_offset_new("plain", gensym("long"), 0, nullptr, nullptr, offsetof(Sized, size)));
    class_attr_addattr_parse(k, "plain", "defaultname", gensym("long"), 0, "3");
    class_attr_addattr_parse(k, "plain", "nodefaultname", gensym("long"), 0, "1");
    class_register(gensym("nobox"), k);
    defaults_register(k, class_attr_get(k, gensym("size")));
    defaults_register(k, class_attr_get(k, gensym("plain")));
    return k;
  }();
  return c;
}

Sized *makeSized(t_atom_long size) {
  auto *x = static_cast<Sized *>(object_alloc(sizedClass()));
  // The field is written directly, past the attribute setter, so the object starts with exactly
  // the value the test asks for.
  x->size = size;
  return x;
}

// Hears "defaultvaluechanged" and applies it to the objects it looks after.
struct Follower {
  t_object ob;
  // The list is borrowed: the follower neither copies nor frees it, so the vector has to outlive
  // the time the follower is attached.
  std::vector<t_object *> *objects;
  int heard;
};

t_class *followerClass() {
  static t_class *c = [] {
    t_class *k = class_new("deffollower", nullptr, nullptr, sizeof(Follower), nullptr, 0);
    // A single change brings its record in the data pointer, which is applied to each object. A
    // transaction is applied through the sender instead, since the defaults object holds the
    // collected changes. Both count as one thing heard.
    class_addmethod(k, zel::asMethod(+[](Follower *x, t_symbol *, t_symbol *msg, void *sender, void *data) -> void * {
                      if (msg == gensym("defaultvaluechanged")) {
                        ++x->heard;
                        for (t_object *o : *x->objects)
                          defaults_setdefaultvalue(o, static_cast<t_defaults_change *>(data));
                      } else if (msg == gensym("defaultupdatetransaction")) {
                        ++x->heard;
                        for (t_object *o : *x->objects)
                          defaults_update_transaction_object_apply(static_cast<t_object *>(sender), o);
                      }
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The result is -1 both when the look-up fails and when it gives no atoms, so tests should not use
// -1 as a default. The atoms are freed only if the call says it allocated them.
long sizeDefault(t_object *x) {
  long count = 0;
  t_atom *atoms = nullptr;
  char allocated = 0;
  if (defaults_attr_getvalueof(x, gensym("size"), &count, &atoms, &allocated) != 0) return -1;
  long v = count ? static_cast<long>(atom_getlong(atoms)) : -1;
  if (allocated) sysmem_freeptr(atoms);
  return v;
}

using Defaults = StyleTest;

TEST_F(Defaults, AClassAttributeWithADefaultNameBecomesADefault) {
  sizedClass();
  t_object *defs = defaults_getinstance();
  ASSERT_NE(defs, nullptr);
  EXPECT_EQ(gensym("defs")->s_thing, defs);
  ASSERT_NE(object_attr_get(defs, gensym("defsized_size")), nullptr);
  EXPECT_EQ(object_attr_getlong(defs, gensym("defsized_size")), 12);
  t_object *attr = defaults_class_attr_get(defs, gensym("defsized"), gensym("size"));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(object_attr_getsym(attr, gensym("category")), gensym("defsized"));
  EXPECT_EQ(object_attr_getsym(attr, gensym("label")), gensym("Size"));
  // "nodefaultname" keeps an attribute out of the defaults.
  EXPECT_EQ(defaults_class_attr_get(defs, gensym("defsized"), gensym("plain")), nullptr);
  Sized *x = makeSized(12);
  EXPECT_EQ(sizeDefault(&x->ob), 12);
  // The object holds 12, equal to the default, which gives 1. With 5 it gives 0, and so does
  // "plain", which has no default to compare with.
  EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("size")), 1);
  x->size = 5;
  EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("size")), 0);
  EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("plain")), 0);
  freeobject(&x->ob);
}

TEST_F(Defaults, ObjectsHoldingTheOldDefaultFollowAChange) {
  sizedClass();
  t_object *defs = defaults_getinstance();
  Sized *same = makeSized(12);
  Sized *other = makeSized(7);
  std::vector<t_object *> objects{&same->ob, &other->ob};
  auto *ear = static_cast<Follower *>(object_alloc(followerClass()));
  // The fields are filled in before the follower is attached, because its notify method goes
  // through the list as soon as a message arrives.
  ear->objects = &objects;
  ear->heard = 0;
  object_attach_byptr(ear, defs);
  object_attr_setlong(defs, gensym("defsized_size"), 20);
  EXPECT_EQ(ear->heard, 1);
  EXPECT_EQ(same->size, 20);
  EXPECT_EQ(other->size, 7);

  // Within a transaction two changes behave as one, announced at the end.
  ear->heard = 0;
  defaults_update_transaction_begin(defs);
  object_attr_setlong(defs, gensym("defsized_size"), 30);
  object_attr_setlong(defs, gensym("defsized_size"), 40);
  EXPECT_EQ(ear->heard, 0);
  // The object holds 20, the default from before the transaction. At the end it goes straight to
  // 40, and the value 30 is not seen by it.
  EXPECT_EQ(same->size, 20);
  defaults_update_transaction_end(defs);
  EXPECT_EQ(ear->heard, 1);
  EXPECT_EQ(same->size, 40);
  EXPECT_EQ(other->size, 7);

  // Back to the built-in value.
  object_method(defs, gensym("defaultdefaults"), 0, nullptr);
  EXPECT_EQ(object_attr_getlong(defs, gensym("defsized_size")), 12);
  // The follower is still attached, so the reset is announced like an ordinary change, and the
  // object holding 40 goes back to 12.
  EXPECT_EQ(same->size, 12);
  // The follower is detached before anything is freed, so a later change cannot reach it or the
  // objects in its list.
  object_detach_byptr(ear, defs);
  freeobject(&ear->ob);
  freeobject(&same->ob);
  freeobject(&other->ob);
}

TEST_F(Defaults, AnObjectsOwnDefaultsShadowTheGlobalOnes) {
  sizedClass();
  t_object *defs = defaults_getinstance();
  t_object *own = defaults_new();
  ASSERT_NE(own, nullptr);
  object_method(own, gensym("initnameddefault"), gensym("defsized"), gensym("size"));
  ASSERT_NE(defaults_class_attr_get(own, gensym("defsized"), gensym("size")), nullptr);
  object_attr_setlong(own, gensym("defsized_size"), 99);
  Sized *x = makeSized(0);
  // The override exists but is not yet tied to the object, so the look-up still gives the global
  // value. It is compared with the current global default, not a fixed number, and the 0 held by
  // the object plays no part.
  EXPECT_EQ(sizeDefault(&x->ob), object_attr_getlong(defs, gensym("defsized_size")));
  // Kept by reference: the test frees it (a plain store freed it twice).
  object_obex_storeflags(x, gensym("defaults"), own, 2);
  EXPECT_EQ(sizeDefault(&x->ob), 99);
  // The reference is taken out before either object is freed, so the object does not go away still
  // pointing to defaults that the test frees itself.
  object_obex_store(x, gensym("defaults"), nullptr);
  freeobject(&x->ob);
  freeobject(own);
}

TEST_F(Defaults, KeyedValuesComeFromTheNearestPatcherThenFromEvery) {
  t_object *top = empty();
  ASSERT_NE(top, nullptr);
  t_symbol *key = gensym("defaults_test_key");
  t_atom v[2];
  long count = 0;
  EXPECT_EQ(patcher_getdefault(top, key, &count, v), -1);
  atom_setlong(v, 1);
  patcher_setdefault(reinterpret_cast<t_object *>(-1), key, 1, v);
  // The same array is reused for the second value. Reading 1 back at the end thus proves that the
  // first call copied its atoms.
  atom_setlong(v, 2);
  atom_setlong(v + 1, 3);
  patcher_setdefault(top, key, 2, v);
  t_atom out[2];
  ASSERT_EQ(patcher_getdefault(top, key, &count, out), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(atom_getlong(out + 1), 3);
  EXPECT_EQ(patcher_removedefault(top, key), 0);
  // The second removal finds nothing and returns -1. It does not fall through to the value for
  // every patcher, which the next look-up still finds.
  EXPECT_EQ(patcher_removedefault(top, key), -1);
  ASSERT_EQ(patcher_getdefault(top, key, &count, out), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(out), 1);
  // The general value would outlast this test's patcher, so it is removed here to keep the key
  // unset for later tests.
  patcher_removedefault(reinterpret_cast<t_object *>(-1), key);
}

}  // namespace
}  // namespace zel::test
