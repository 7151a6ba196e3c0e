/*
 * Checks how an object's attributes behave when they are reached by name: conversion on read and
 * write, change notices, look-up order, messages, "@name" argument groups, dictionaries and marks
 * kept per object. The tests share the fixture's object t and compare its raw fields with what the
 * attribute calls report. Attributes beyond the class's own are added to one object inside the
 * test that needs them, so the class stays as it was for the other tests. A Listening object
 * gathers what reaches an object's clients from the moment it is built, so it is created after the
 * set-up writes and its counts add up until the test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/kernel/core/attr_testing.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/zelstring.h"

namespace {

using namespace zel::test;

using ObjectAttr = TesterTest;

// ---- reading and writing by name

TEST_F(ObjectAttr, EveryTypeIsReadAndWrittenByName) {
  // The address of a plain int stands in for an object. The test only asks for the same pointer
  // back, so it must never be freed or sent a message.
  int dummy = 0;
  auto *obj = reinterpret_cast<t_object *>(&dummy);
  EXPECT_EQ(object_attr_setlong(t, gensym("long"), -12), KERR_NONE);
  EXPECT_EQ(t->long_, -12);
  EXPECT_EQ(object_attr_getlong(t, gensym("long")), -12);
  object_attr_setfloat(t, gensym("float64"), 2.5);
  EXPECT_EQ(object_attr_getfloat(t, gensym("float64")), 2.5);
  // 0.1 has no exact binary form, so the field is compared with 0.1f, the double narrowed to
  // float, and not with the double itself.
  object_attr_setfloat(t, gensym("float32"), 0.1);
  EXPECT_EQ(t->float32, 0.1f);
  // 0x100000005 is 2^32 + 5. The 32-bit field keeps the low half, so 5 is read back.
  object_attr_setlong(t, gensym("int32"), 0x100000005LL);
  EXPECT_EQ(object_attr_getlong(t, gensym("int32")), 5);
  // 2^50 does not fit in 32 bits, so it survives only if the whole path, set and get, is 64 bits
  // wide.
  object_attr_setlong(t, gensym("atom_long"), 1LL << 50);
  EXPECT_EQ(object_attr_getlong(t, gensym("atom_long")), 1LL << 50);
  // The char -56 and the unsigned byte 200 share one bit pattern (256 - 56 = 200). The field holds
  // 200, the char getter gives the signed view back, and the long getter widens without a sign.
  object_attr_setchar(t, gensym("char"), (char)-56);
  EXPECT_EQ(t->char_, 200);
  EXPECT_EQ(object_attr_getchar(t, gensym("char")), (char)-56);
  EXPECT_EQ(object_attr_getlong(t, gensym("char")), 200);
  object_attr_setsym(t, gensym("symbol"), gensym("green"));
  EXPECT_EQ(object_attr_getsym(t, gensym("symbol")), gensym("green"));
  object_attr_setobj(t, gensym("object"), obj);
  EXPECT_EQ(object_attr_getobj(t, gensym("object")), obj);
  object_attr_setlong(t, gensym("filepath"), -3);
  EXPECT_EQ(object_attr_getlong(t, gensym("filepath")), -3);
  t_atom mixed[2] = {S("x"), F(1.5)};
  object_attr_setvalueof(t, gensym("atom"), 2, mixed);
  EXPECT_EQ(textOf(valueOf(t, "atom")), "x") << "an offset attribute holds one element";
}

TEST_F(ObjectAttr, PlainGettersConvert) {
  // The conversion cuts toward zero: -2.7 becomes -2, where rounding down would give -3.
  t->atom = F(-2.7);
  EXPECT_EQ(object_attr_getlong(t, gensym("atom")), -2);
  // One stored 200 is read through four getters. As a char it wraps to -56, as a float it is
  // exact, and the symbol and object getters do not fail on a number but answer a fixed value.
  t->long_ = 200;
  EXPECT_EQ(object_attr_getchar(t, gensym("long")), (char)-56);
  EXPECT_EQ(object_attr_getfloat(t, gensym("long")), 200.0);
  EXPECT_EQ(object_attr_getsym(t, gensym("long")), gensym("")) << "atom_getsym of a number";
  EXPECT_EQ(object_attr_getobj(t, gensym("long")), nullptr);
}

TEST_F(ObjectAttr, MissingAttributesAnswerNothing) {
  // The plain getters have no way to report failure: a missing number reads as 0, the same as a
  // stored 0. A caller who must tell the two apart needs object_attr_get or the error code of
  // object_attr_getvalueof.
  t_symbol *none = gensym("nosuchattr");
  EXPECT_EQ(object_attr_get(t, none), nullptr);
  EXPECT_EQ(object_attr_getlong(t, none), 0);
  EXPECT_EQ(object_attr_getfloat(t, none), 0.0);
  EXPECT_EQ(object_attr_getsym(t, none), nullptr);
  EXPECT_EQ(object_attr_setlong(t, none, 1), KERR_GENERIC);
  // A null object is treated like a missing attribute: the setter answers an error and the look-up
  // answers null.
  EXPECT_EQ(object_attr_setlong(nullptr, gensym("long"), 1), KERR_GENERIC);
  EXPECT_EQ(object_attr_get(nullptr, gensym("long")), nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(object_attr_getvalueof(t, none, &n, &atoms), KERR_GENERIC);
  // The attribute exists here. It is the null count pointer that makes the call fail.
  EXPECT_EQ(object_attr_getvalueof(t, gensym("long"), nullptr, &atoms), KERR_GENERIC);
}

TEST_F(ObjectAttr, ArrayGettersAnswerTheFullCount) {
  object_addattr_parse(t, "five", gensym("long"), 0, "1 2 3 4 5");
  // The result is how many values the attribute has, not how many were copied. With room for 2 of
  // the 5 values, two are written and 5 is returned, so a caller must loop to the smaller of its
  // own room and the result.
  t_atom_long got[2] = {0, 0};
  EXPECT_EQ(object_attr_getlong_array(t, gensym("five"), 2, got), 5);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[1], 2);
  double d[8];
  EXPECT_EQ(object_attr_getdouble_array(t, gensym("five"), 8, d), 5);
  EXPECT_EQ(d[4], 5.0);
  unsigned char c[1];
  EXPECT_EQ(object_attr_getchar_array(t, gensym("five"), 1, c), 5);
  EXPECT_EQ(c[0], 1);
  // A missing attribute counts as one with no values, so 0 is returned and not an error code.
  EXPECT_EQ(object_attr_getlong_array(t, gensym("nosuchattr"), 2, got), 0);
}

TEST_F(ObjectAttr, ArraySettersSendAtMost256Values) {
  object_addattr_parse(t, "many", gensym("long"), 0, "0");
  // Each value equals its index, so the last one kept also shows where the list was cut: of 0 to
  // 299, the first 256 arrive and index 255 holds 255. The call still answers KERR_NONE, so
  // success does not mean that the whole array was stored.
  std::vector<t_atom_long> values(300);
  for (int i = 0; i < 300; ++i) values[i] = i;
  EXPECT_EQ(object_attr_setlong_array(t, gensym("many"), 300, values.data()), KERR_NONE);
  auto got = valueOf(t, "many");
  ASSERT_EQ(got.size(), 256u);
  EXPECT_EQ(atom_getlong(&got[255]), 255);
  object_addattr_parse(t, "reals", gensym("float64"), 0, "0");
  float f[2] = {0.5f, 1.5f};
  object_attr_setfloat_array(t, gensym("reals"), 2, f);
  EXPECT_EQ(textOf(valueOf(t, "reals")), "0.5 1.5");
  // The same two floats now go to a long attribute and lose their fractions: 0.5 becomes 0 and 1.5
  // becomes 1. The attribute also shrinks from 256 values to 2, because a set replaces the whole
  // value.
  object_attr_setfloat_array(t, gensym("many"), 2, f);
  EXPECT_EQ(textOf(valueOf(t, "many")), "0 1") << "the attribute's type converts";
  t_symbol *syms[2] = {gensym("a"), gensym("b")};
  object_addattr_parse(t, "names", gensym("symbol"), 0, "");
  object_attr_setsym_array(t, gensym("names"), 2, syms);
  t_symbol *back[2] = {nullptr, nullptr};
  EXPECT_EQ(object_attr_getsym_array(t, gensym("names"), 2, back), 2);
  EXPECT_EQ(back[1], gensym("b"));
}

// ---- notification

TEST_F(ObjectAttr, ClientsHearOneAttrModifiedPerChange) {
  Listening clients(t);
  object_attr_setlong(t, gensym("long"), 1);
  EXPECT_EQ(clients.count("attr_modified long"), 1);
  // Three values in one call are one change, so a single notice is expected and not one for each
  // element.
  t_atom_long three[3] = {1, 2, 3};
  object_attr_setlong_array(t, gensym("counted"), 3, three);
  EXPECT_EQ(clients.count("attr_modified counted"), 1);
  t_atom v = L(5);
  typedmess(&t->ob, gensym("long"), 1, &v);
  EXPECT_EQ(t->long_, 5);
  EXPECT_EQ(clients.count("attr_modified long"), 2) << "the attribute message notifies once too";
  // Sent through object_method, the attribute's name takes the raw count and atom pointer that
  // typedmess would otherwise supply, so the count is cast to a pointer-sized argument.
  object_method(t, gensym("long"), (void *)1, &v);
  EXPECT_EQ(clients.count("attr_modified long"), 3) << "so does a direct call by the attribute's name";
  object_attr_getlong(t, gensym("long"));
  // The four notices are three for "long" (API, message, direct call) and one for "counted". A
  // fifth would mean that the read had notified.
  EXPECT_EQ(clients.heard.size(), 4u) << "reading sends nothing";
}

TEST_F(ObjectAttr, WritesMarkTheAttributeModifiedAndTouchNotifiesWithoutChange) {
  // Giving the attribute its first value of 3 does not count as a modification, so the flag starts
  // clear and the touch below is what sets it.
  object_addattr_parse(t, "own", gensym("long"), 0, "3");
  t_object *attr = object_attr_get(t, gensym("own"));
  EXPECT_FALSE(flagsOf(attr) & attrflag_modified);
  Listening clients(t);
  EXPECT_EQ(object_attr_touch(t, gensym("own")), KERR_NONE);
  EXPECT_TRUE(flagsOf(attr) & attrflag_modified);
  EXPECT_EQ(clients.count("attr_modified own"), 1);
  EXPECT_EQ(object_attr_getlong(t, gensym("own")), 3);
  EXPECT_EQ(object_attr_touch(t, gensym("nosuchattr")), KERR_GENERIC);
  EXPECT_EQ(object_attr_touch_parse(t, "own long"), KERR_NONE);
  EXPECT_EQ(clients.count("attr_modified own"), 2);
  EXPECT_EQ(clients.count("attr_modified long"), 1);
  // The error reports that at least one name was missing, not that nothing was done: "own" goes
  // from 2 notices to 3 in this failing call.
  EXPECT_EQ(object_attr_touch_parse(t, "own nosuchattr"), KERR_GENERIC);
  EXPECT_EQ(clients.count("attr_modified own"), 3) << "the names that exist are still touched";
}

// Adds 1000 so that a test can see which setter ran: 5 ends up as 1005 through this accessor and
// stays 5 through the ordinary one. An empty value is accepted and changes nothing.
t_zel_err setExt(void *owner, t_object *, long count, t_atom *atoms) {
  if (count > 0) reinterpret_cast<Tester *>(owner)->long_ = 1000 + atom_getlong(atoms);
  return KERR_NONE;
}

TEST_F(ObjectAttr, AnExternalSetMarksModifiedButDoesNotNotify) {
  // "ext" is laid over the same field as the class attribute "long", so t->long_ shows the result
  // of writes through either name.
  object_addattr(t, attr_offset_new("ext", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Tester, long_)));
  t_object *attr = object_attr_get(t, gensym("ext"));
  object_method(attr, gensym("setmethod"), gensym("set_ext"), fn(setExt));
  Listening clients(t);
  t_atom v = L(5);
  EXPECT_EQ(object_attr_setvalueof_ext(t, gensym("ext"), 1, &v), KERR_NONE);
  EXPECT_EQ(t->long_, 1005);
  EXPECT_TRUE(flagsOf(attr) & attrflag_modified);
  EXPECT_TRUE(clients.heard.empty());
  // The same external call on an attribute that has no set_ext accessor. It falls back to the
  // ordinary path, and with it comes the notice that the external path leaves out.
  object_attr_setvalueof_ext(t, gensym("long"), 1, &v);
  EXPECT_EQ(t->long_, 5) << "without a set_ext accessor the ordinary setter is used";
  EXPECT_EQ(clients.count("attr_modified long"), 1) << "and the write is not external";
}

// A setter that can say no. Negative values are refused before the field is touched, so a failed
// set leaves the old value in place. A count of zero is accepted and does nothing.
t_zel_err refusingSet(void *owner, t_object *, long count, t_atom *atoms) {
  if (count > 0 && atom_getlong(atoms) < 0) return KERR_GENERIC;
  if (count > 0) reinterpret_cast<Tester *>(owner)->long_ = atom_getlong(atoms);
  return KERR_NONE;
}

TEST_F(ObjectAttr, ARefusedSetNeitherMarksNorNotifies) {
  object_addattr(t, attr_offset_new("picky", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Tester, long_)));
  t_object *attr = object_attr_get(t, gensym("picky"));
  object_method(attr, gensym("setmethod"), gensym("set"), fn(refusingSet));
  // Writing the field directly goes round the attribute calls, so this starting value neither sets
  // the modified flag nor notifies.
  t->long_ = 4;
  Listening clients(t);
  t_atom bad = L(-1);
  EXPECT_EQ(object_attr_setvalueof(t, gensym("picky"), 1, &bad), KERR_GENERIC);
  EXPECT_EQ(t->long_, 4);
  EXPECT_FALSE(flagsOf(attr) & attrflag_modified);
  EXPECT_TRUE(clients.heard.empty());
  // This uses "long" and not "picky" because refusingSet would accept an empty value. The refusal
  // under test is that of the built-in setter for offset attributes, which has its own error code.
  EXPECT_EQ(object_attr_setvalueof(t, gensym("long"), 0, nullptr), KERR_BADPTR)
      << "an offset attribute refuses an empty value";
  EXPECT_TRUE(clients.heard.empty());
  // The accepted write shows that the flag and the notice do work for this attribute, so their
  // absence above was caused by the refusal.
  t_atom good = L(6);
  EXPECT_EQ(object_attr_setvalueof(t, gensym("picky"), 1, &good), KERR_NONE);
  EXPECT_TRUE(flagsOf(attr) & attrflag_modified);
  EXPECT_EQ(clients.count("attr_modified picky"), 1);
}

// A test application whose generic object box holds another object.
class BoxConsole : public TestConsole {
 public:
  // Borrowed pointers: this class never frees either object. A test sets both before it makes an
  // attribute call through the box.
  t_object *box = nullptr;
  t_object *held = nullptr;
  // The comparison is by identity, so only the chosen object is taken for a box and the others are
  // handled as themselves.
  bool isnewex(t_object *x) override { return x == box; }
  t_object *jbox_get_object(t_object *x) override { return x == box ? held : nullptr; }
};

TEST_F(ObjectAttr, ThroughABoxTheBoxNotifiesAndNotTheObject) {
  // The probe class has no attribute named "long", so the write of 9 can only succeed by going
  // through the box to the held object.
  Probe *box = newProbe("box");
  BoxConsole app;
  app.box = ob(box);
  app.held = &t->ob;
  Listening boxClients(ob(box));
  Listening objectClients(t);
  EXPECT_EQ(object_attr_setlong(ob(box), gensym("long"), 9), KERR_NONE);
  EXPECT_EQ(t->long_, 9);
  EXPECT_EQ(object_attr_getlong(ob(box), gensym("long")), 9);
  EXPECT_EQ(boxClients.count("attr_modified long"), 1);
  // The value changed on t, yet t's own clients hear nothing. Code that watches a boxed object for
  // attribute changes has to listen to the box.
  EXPECT_TRUE(objectClients.heard.empty());
  freeobject(ob(box));
}

// ---- look-up

TEST_F(ObjectAttr, AnOwnAttributeHidesTheClassOne) {
  // An attribute of the object may carry the name of a class attribute. The look-up tries the
  // object first, so 77 comes from the new attribute and the class one is left untouched.
  object_addattr_parse(t, "long", gensym("long"), 0, "77");
  EXPECT_NE(object_attr_get(t, gensym("long")), class_attr_get(testerClass(), gensym("long")));
  EXPECT_EQ(object_attr_getlong(t, gensym("long")), 77);
  Tester *other = newTester();
  other->long_ = 4;
  EXPECT_EQ(object_attr_getlong(other, gensym("long")), 4) << "other objects still see the class attribute";
  freeobject(&other->ob);
  object_addattr_parse(t, "extra", gensym("long"), 0, "1");
  // The call allocates the array of names and the caller frees it. The names themselves are
  // symbols and are not freed.
  long n = 0;
  t_symbol **names = nullptr;
  EXPECT_EQ(object_attr_getnames(t, &n, &names), KERR_NONE);
  std::vector<std::string> listed;
  for (long i = 0; i < n; ++i) listed.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  // "long" exists both on the object and in the class but is listed once. That is why the total is
  // 12 + 1 and not 12 + 2: only "extra" adds a name.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "long"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "extra"), 1);
  EXPECT_EQ(listed.size(), 13u) << "twelve class attributes and one of its own";
}

// An object with no attribute storage of its own for "virtual": its class hooks supply the
// attribute and name the object that holds the value. target is borrowed, and the class has no
// free function that would release it.
struct Hooked {
  t_object ob;
  t_hashtab *store;
  Tester *target;
};

// The hook receives just the object and a name, so the attribute it hands out is kept here. It
// must be set before the first look-up of "virtual".
t_object *g_hookAttr = nullptr;
int g_hookCalls = 0;

// Answers for the one name "virtual" and gives null for other names, which tells the look-up that
// the hook has nothing for them.
t_object *hookedAttrGet(Hooked *, t_symbol *name) {
  ++g_hookCalls;
  return name == gensym("virtual") ? g_hookAttr : nullptr;
}

// The name is ignored, so whichever attribute is asked for, its value is taken to live on the same
// target.
void *hookedTarget(Hooked *x, t_symbol *) { return x->target; }

// Built on first use and kept for the whole program, since the class is registered by name. The
// offset given to class_obexoffset_set must stay that of the store field. The hooks take C
// arguments rather than atoms, hence atomtype_cant.
t_class *hookedClass() {
  static t_class *c = [] {
    t_class *k = class_new("attrhooked", nullptr, nullptr, sizeof(Hooked), nullptr, 0);
    class_obexoffset_set(k, offsetof(Hooked, store));
    class_addmethod(k, fn(hookedAttrGet), "attr_get", atomtype_cant, 0);
    class_addmethod(k, fn(hookedTarget), "attr_gettarget", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(ObjectAttr, ClassHooksFindTheAttributeAndTheObjectHoldingTheValue) {
  // The offset is one into Tester, not into Hooked. It gives the right field only because
  // attr_gettarget sends the access to t; applied to h it would point at unrelated memory. The
  // attribute is static and never freed, as g_hookAttr goes on pointing at it after the test.
  static t_object *offsetAttr =
      attr_offset_new("virtual", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Tester, long_));
  g_hookAttr = offsetAttr;
  auto *h = static_cast<Hooked *>(object_alloc(hookedClass()));
  h->target = t;
  EXPECT_EQ(object_attr_get(h, gensym("virtual")), offsetAttr);
  Listening holderClients(h);
  Listening targetClients(t);
  EXPECT_EQ(object_attr_setlong(h, gensym("virtual"), 31), KERR_NONE);
  EXPECT_EQ(t->long_, 31) << "the value lives on the target";
  EXPECT_EQ(object_attr_getlong(h, gensym("virtual")), 31);
  // Both objects' clients are told here, unlike the box case, where only the box's clients hear of
  // the change.
  EXPECT_EQ(holderClients.count("attr_modified virtual"), 1);
  EXPECT_EQ(targetClients.count("attr_modified virtual"), 1);
  EXPECT_EQ(hookedClass()->attr_get_cache, (t_atom_long)fn(hookedAttrGet)) << "the hook is cached in the class";
  // Looking up a missing name makes the search go as far as the class hook. The tester class has
  // none, and the cache then holds -1, which is distinct from a function pointer.
  object_attr_get(t, gensym("nosuchattr"));
  EXPECT_EQ(testerClass()->attr_get_cache, -1) << "a class without the hook remembers that";
  freeobject(&h->ob);
}

// ---- attribute messages

TEST_F(ObjectAttr, GetAndTheNameDumpsTheValue) {
  std::vector<std::string> dumped;
  // t borrows the address of a local vector. The pointer is cleared at the end of the test, before
  // the vector is destroyed, so t cannot write through it later.
  t->dumped = &dumped;
  t->long_ = 8;
  typedmess(&t->ob, gensym("getlong"), 0, nullptr);
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0], "long: 8");
  // The direct call takes the full message name, "get" included, just as typedmess does. An
  // attribute with no values still yields a line, with nothing after the colon.
  object_attr_getdump(t, gensym("getcounted"), 0, nullptr);
  EXPECT_EQ(dumped.back(), "counted: ");
  // The probe class adds only "notify" and "poke", so there is no method to receive the dump and
  // the call answers null even though "v" exists.
  Probe *p = newProbe("no dumpout");
  object_addattr_parse(ob(p), "v", gensym("long"), 0, "1");
  EXPECT_EQ(object_attr_getdump(ob(p), gensym("getv"), 0, nullptr), nullptr) << "nothing without a dump method";
  freeobject(ob(p));
  t->dumped = nullptr;
}

TEST_F(ObjectAttr, UserClosedAttributesAreNoMessages) {
  // Only setting is closed, so the attribute can still be read by users. The message with 3 leaves
  // the value at 0, while the API call with 4 goes through: code that acts for a user has to ask
  // object_attr_usercanset itself.
  object_addattr(t, attribute_new("closed", gensym("long"), attrflag_user_set_closed, nullptr, nullptr));
  EXPECT_EQ(object_attr_usercanset(t, gensym("closed")), 0);
  EXPECT_EQ(object_attr_usercanget(t, gensym("closed")), 1);
  EXPECT_EQ(object_attr_usercanset(t, gensym("nosuchattr")), 0);
  TestConsole console;
  t_atom v = L(3);
  typedmess(&t->ob, gensym("closed"), 1, &v);
  EXPECT_EQ(object_attr_getlong(t, gensym("closed")), 0);
  EXPECT_EQ(object_attr_setlong(t, gensym("closed"), 4), KERR_NONE) << "the API itself never checks the user flags";
  EXPECT_EQ(object_attr_getlong(t, gensym("closed")), 4);
}

// ---- attribute arguments

TEST_F(ObjectAttr, ArgumentOffsetsTable) {
  struct Case {
    std::vector<t_atom> atoms;
    long expected;
  };
  // The offset is the number of atoms before the first "@name". In 1 2 @a 3 that is 2; with no
  // name it is the full count. A lone "@" does not open a group, so "@ 5" also gives 2, and a name
  // in first place gives 0.
  const Case cases[] = {
      {{L(1), L(2), S("@a"), L(3)}, 2}, {{L(1), L(2)}, 2}, {{S("@"), L(5)}, 2}, {{S("@x")}, 0}, {{}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(textOf(c.atoms));
    // A copy, because the call takes a pointer to atoms that are not const while the table is
    // const. An empty list is passed as a null pointer with a count of 0.
    auto atoms = c.atoms;
    EXPECT_EQ(attr_args_offset((long)atoms.size(), atoms.empty() ? nullptr : atoms.data()), c.expected);
  }
  // 65536 + 3 cut to 16 bits is 3, the true length of this array.
  t_atom wide[3] = {L(1), L(2), S("@z")};
  EXPECT_EQ(attr_args_offset(65536 + 3, wide), 2) << "the count is read as 16 bits";
  t_string *text = string_new("@long");
  t_atom withString[2] = {L(0), O(text)};
  EXPECT_EQ(attr_args_offset(2, withString), 1) << "a string object opens a group too";
  freeobject(reinterpret_cast<t_object *>(text));
}

TEST_F(ObjectAttr, ArgumentGroupsAreSentInOrder) {
  TestConsole console;
  Listening clients(t);
  // The list splits into a leading 5 and three groups: counted with 10 20, symbol with red, bogus
  // with 1. The first two are set and notify once each; the third produces the single console
  // line, posted with the object as its source.
  std::vector<t_atom> atoms = {L(5), S("@counted"), L(10), L(20), S("@symbol"), S("red"), S("@bogus"), L(1)};
  attr_args_process(t, (long)atoms.size(), atoms.data());
  EXPECT_EQ(t->long_, 0) << "leading atoms are the constructor's";
  EXPECT_EQ(textOf(valueOf(t, "counted")), "10 20");
  EXPECT_EQ(t->symbol, gensym("red"));
  EXPECT_EQ(clients.count("attr_modified counted"), 1);
  EXPECT_EQ(clients.count("attr_modified symbol"), 1);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "\"bogus\" is not a valid attribute argument");
  EXPECT_EQ(lines[0].source, &t->ob);
  EXPECT_EQ(lines[0].kind, postkind_error);
}

TEST_F(ObjectAttr, ATrailingNameIsSentOnlyWhenAsked) {
  object_addattr_parse(t, "list", gensym("long"), 0, "1 2");
  std::vector<t_atom> atoms = {S("@list")};
  // With nothing after it, a name at the very end is dropped and the old value 1 2 stays. The same
  // atoms with the flag set to 1 are sent as an empty value.
  attr_args_process(t, 1, atoms.data());
  EXPECT_EQ(textOf(valueOf(t, "list")), "1 2");
  attr_args_process_flags(t, 1, atoms.data(), 1);
  EXPECT_TRUE(valueOf(t, "list").empty()) << "sent with no arguments, which empties it";
  // The list was just emptied, so it is filled again first. Otherwise the check that the inner
  // group empties it would pass without anything having happened.
  object_attr_setlong(t, gensym("list"), 7);
  std::vector<t_atom> inner = {S("@list"), S("@long"), L(3)};
  attr_args_process(t, 3, inner.data());
  EXPECT_TRUE(valueOf(t, "list").empty()) << "an empty group followed by another is sent";
  EXPECT_EQ(t->long_, 3);
}

TEST_F(ObjectAttr, ArgumentsNamingUserClosedAttributesAreRefused) {
  object_addattr(t, attribute_new("sealed", gensym("long"), attrflag_user_set_closed, nullptr, nullptr));
  TestConsole console;
  // A closed attribute gets the same console text as a name that does not exist, so the text does
  // not tell the two cases apart.
  std::vector<t_atom> atoms = {S("@sealed"), L(9)};
  attr_args_process(t, 2, atoms.data());
  EXPECT_EQ(object_attr_getlong(t, gensym("sealed")), 0);
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "\"sealed\" is not a valid attribute argument");
}

TEST_F(ObjectAttr, ArgumentsIntoADictionary) {
  t_dictionary *d = dictionary_new();
  // The leading 1 belongs to no group and is left out. "a" has two atoms and becomes an atom
  // array, "b" and "d" have one each and are stored as plain values, and "c" has none: three
  // entries from four names.
  std::vector<t_atom> atoms = {L(1), S("@a"), L(2), L(3), S("@b"), S("x"), S("@c"), S("@d"), F(0.5)};
  attr_args_dictionary(d, (long)atoms.size(), atoms.data());
  EXPECT_EQ(dictionary_getentrycount(d), 3);
  EXPECT_TRUE(dictionary_entryisatomarray(d, gensym("a")));
  t_symbol *b = nullptr;
  // These dictionary getters answer 0 for success and deliver the value through the pointer.
  EXPECT_EQ(dictionary_getsym(d, gensym("b"), &b), 0);
  EXPECT_EQ(b, gensym("x"));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("c"))) << "a group of none is not stored";
  double dv = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("d"), &dv), 0);
  EXPECT_EQ(dv, 0.5);
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- dictionaries

TEST_F(ObjectAttr, ADictionarySetsItsAttributesAndLeavesThemUnmodified) {
  object_addattr_parse(t, "names", gensym("symbol"), 0, "");
  object_addattr(t, attribute_new("boxy", gensym("long"), attrflag_box, nullptr, nullptr));
  // An ordinary symbol attribute that could take the dictionary's "fancy". It stays unset because
  // of its name alone.
  object_addattr_parse(t, "style", gensym("symbol"), 0, "");
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("long"), 12);
  t_string *s = string_new("hello");
  t_atom list[2] = {O(s), S("there")};
  dictionary_appendatoms(d, gensym("names"), 2, list);
  dictionary_appendlong(d, gensym("boxy"), 5);
  dictionary_appendsym(d, gensym("style"), gensym("fancy"));
  dictionary_appendlong(d, gensym("unknown"), 5);
  // A string value becomes one symbol, space included: "from text" is not split into two atoms.
  dictionary_appendstring(d, gensym("symbol"), "from text");
  Listening clients(t);
  attr_dictionary_process(t, d);
  EXPECT_EQ(t->long_, 12);
  EXPECT_EQ(textOf(valueOf(t, "names")), "hello there");
  EXPECT_EQ(t->symbol, gensym("from text"));
  EXPECT_EQ(object_attr_getlong(t, gensym("boxy")), 0) << "box attributes are skipped";
  EXPECT_EQ(object_attr_getsym(t, gensym("style")), gensym("")) << "\"style\" is skipped";
  EXPECT_EQ(clients.count("attr_modified long"), 1);
  // The call also changes the dictionary it reads: the string object in the "names" array has been
  // replaced by a symbol. A caller that needs the original atoms has to keep its own copy. The
  // array returned here belongs to the dictionary and is not freed.
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("names"), &array), 0);
  t_atom first;
  atomarray_getindex(reinterpret_cast<t_atomarray *>(array), 0, &first);
  EXPECT_EQ(first.a_type, atomtype_sym) << "the dictionary's array now holds the symbol";
  EXPECT_EQ(first.a_w.w_sym, gensym("hello"));
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(t, &n, &names);
  // The clients did hear of "long" above, yet no attribute carries the modified flag. Values
  // loaded from a dictionary notify but do not count as changes.
  for (long i = 0; i < n; ++i) {
    SCOPED_TRACE(names[i]->s_name);
    EXPECT_FALSE(flagsOf(object_attr_get(t, names[i])) & attrflag_modified);
  }
  sysmem_freeptr(names);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ObjectAttr, AnAtomarrayAttributeTakesTheArrayItself) {
  object_addattr_parse(t, "holder", gensym("atom"), 0, "");
  // Marking the attribute with its own "atomarray" attribute changes what a dictionary delivers:
  // one atom that holds the array object, where "names" in the test above received the separate
  // elements.
  object_attr_addattr_parse(t, "holder", "atomarray", gensym("long"), 0, "1");
  t_dictionary *d = dictionary_new();
  t_atom list[2] = {L(1), L(2)};
  dictionary_appendatoms(d, gensym("holder"), 2, list);
  attr_dictionary_process(t, d);
  auto got = valueOf(t, "holder");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_type, atomtype_obj);
  EXPECT_EQ(object_classname(got[0].a_w.w_obj), gensym("atomarray"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ObjectAttr, DictionaryCheckReportsWhatIsNoSettableAttribute) {
  object_addattr(t, attribute_new("sealed", gensym("long"), attrflag_user_set_closed, nullptr, nullptr));
  t_dictionary *d = dictionary_new();
  // Five keys lead to two lines. "long" can be set; "sealed" exists but is closed to users and
  // "bogus" does not exist, so both are reported, in the order they were added. The two keys with
  // "#" are passed over in silence.
  for (const char *key : {"long", "sealed", "bogus", "#P", "##parameter_prototype##"})
    dictionary_appendlong(d, gensym(key), 1);
  TestConsole console;
  attr_dictionary_check(t, d);
  std::vector<std::string> texts;
  for (const auto &line : console.lines()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"invalid attribute sealed", "invalid attribute bogus"}));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ObjectAttr, EnumerationMarksAreKeptPerObject) {
  long n = 0;
  t_atom *atoms = nullptr;
  // Until marks are set the getter fails and does not claim that every entry is enabled, so
  // callers need to handle the error as "no marks".
  EXPECT_EQ(object_attr_getenumenabled(t, gensym("mode"), &n, &atoms), KERR_GENERIC);
  t_atom flags[3] = {L(1), L(0), L(1)};
  EXPECT_EQ(object_attr_setenumenabled(t, gensym("mode"), 3, flags), KERR_NONE);
  EXPECT_EQ(object_attr_getenumenabled(t, gensym("mode"), &n, &atoms), KERR_NONE);
  EXPECT_EQ(textOf(takeBlock(n, atoms)), "1 0 1");
}

// ---- marks

TEST_F(ObjectAttr, InvisibilityComesFromTheObjectFirstThenTheAttribute) {
  object_addattr_parse(t, "hidden", gensym("long"), 0, "0");
  // This mark sits on the attribute itself. The later call stores a 0 on the object, and that 0
  // must count as an answer: a look-up that treated it as "not set" would fall back to the
  // attribute's 1.
  object_attr_addattr_parse(t, "hidden", "invisible", gensym("long"), 0, "1");
  EXPECT_EQ(object_attr_getinvisible(t, gensym("hidden")), 1);
  EXPECT_EQ(object_attr_getinvisible(t, gensym("long")), 0);
  Listening clients(t);
  EXPECT_EQ(object_attr_setinvisible(t, gensym("hidden"), 0), KERR_NONE);
  EXPECT_EQ(object_attr_getinvisible(t, gensym("hidden")), 0) << "the object's own mark wins";
  EXPECT_EQ(clients.count("attr_setinvisible hidden"), 1);
  EXPECT_EQ(object_attr_setinvisible(t, gensym("nosuchattr"), 1), KERR_GENERIC);
  EXPECT_EQ(object_attr_setdisabled(t, gensym("long"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getdisabled(t, gensym("long")), 1);
  EXPECT_EQ(object_attr_disabled(t, gensym("long")), 1);
  EXPECT_EQ(clients.count("attr_setdisabled long"), 1);
  // "long" is a class attribute shared by both objects, so the disabled mark must be stored with t
  // and not on the attribute.
  Tester *other = newTester();
  EXPECT_EQ(object_attr_getdisabled(other, gensym("long")), 0) << "marks belong to one object";
  freeobject(&other->ob);
}

TEST_F(ObjectAttr, FreezingKeepsTheValueOnTheObjectsOwnCopy) {
  // The frozen value as text, or "-" when it cannot be read.
  auto frozen = [](void *x, long only) {
    long n = 0;
    t_atom *atoms = nullptr;
    // With only set to 1 the call fails when nothing is frozen; with 0 it falls back to the live
    // value. That is why the unfrozen second object gives "-" first and then "0".
    if (object_attr_getvalueof_frozen(x, gensym("long"), only, &n, &atoms) != KERR_NONE) return std::string("-");
    return textOf(takeBlock(n, atoms));
  };
  TestConsole console;
  EXPECT_EQ(object_attr_freeze(t, gensym("long"), 0), KERR_GENERIC) << "never frozen";
  // The values differ at every step so that each read has one possible source: 6 is frozen, then
  // the live field becomes 9. After the release a new freeze takes 9, and the live 11 must not
  // show through.
  t->long_ = 6;
  Listening clients(t);
  EXPECT_EQ(object_attr_freeze(t, gensym("long"), 1), KERR_NONE);
  EXPECT_EQ(clients.count("attr_freeze long"), 1);
  EXPECT_EQ(object_attr_frozen(t, gensym("long")), 1);
  t->long_ = 9;
  EXPECT_EQ(frozen(t, 1), "6");
  EXPECT_EQ(object_attr_getlong(t, gensym("long")), 9) << "the live value is still read normally";
  Tester *other = newTester();
  EXPECT_EQ(object_attr_frozen(other, gensym("long")), 0);
  EXPECT_EQ(frozen(other, 1), "-");
  EXPECT_EQ(frozen(other, 0), "0");
  freeobject(&other->ob);
  EXPECT_EQ(object_attr_freeze(t, gensym("long"), 0), KERR_NONE);
  EXPECT_EQ(object_attr_frozen(t, gensym("long")), 0);
  EXPECT_EQ(frozen(t, 1), "-");
  EXPECT_EQ(object_attr_freeze(t, gensym("long"), 1), KERR_NONE);
  t->long_ = 11;
  EXPECT_EQ(frozen(t, 1), "9") << "freezing again takes the value of that moment";
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(ObjectAttr, TheUserListLeavesOutWhatIsHidden) {
  // A probe is used because its class adds no attributes, so the lists below hold only what this
  // test puts on the object.
  Probe *p = newProbe("lister");
  object_addattr_parse(ob(p), "plain", gensym("long"), 0, "0");
  object_addattr(ob(p), attribute_new("closed", gensym("long"), attrflag_user_get_closed, nullptr, nullptr));
  object_addattr(ob(p), attribute_new("readonly", gensym("long"), attrflag_user_set_closed, nullptr, nullptr));
  object_addattr_parse(ob(p), "alias", gensym("long"), 0, "0");
  object_attr_addattr_parse(ob(p), "alias", "alias", gensym("symbol"), 0, "plain");
  object_addattr_parse(ob(p), "obsolete", gensym("long"), 0, "0");
  object_attr_addattr_parse(ob(p), "obsolete", "obsolete", gensym("long"), 0, "1");
  object_addattr_parse(ob(p), "boxed", gensym("long"), 0, "0");
  object_attr_addattr_parse(ob(p), "boxed", "jboxattr", gensym("long"), 0, "1");
  object_addattr_parse(ob(p), "quiet", gensym("long"), 0, "0");
  object_attr_addattr_parse(ob(p), "quiet", "hidefromquickref", gensym("long"), 0, "1");
  object_addattr_parse(ob(p), "autosave", gensym("long"), 0, "0");
  auto listed = [&](long flags) {
    t_linklist *list = nullptr;
    // The list may come back null, hence the guards in the loop and before the free. The caller
    // owns it and frees it, after the names have been copied out. They are sorted because the
    // order is not part of what is checked.
    object_getattrlist(ob(p), flags, &list);
    std::vector<std::string> names;
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
      names.push_back(static_cast<t_symbol *>(linklist_getindex(list, (long)i))->s_name);
    if (list) freeobject(reinterpret_cast<t_object *>(list));
    std::sort(names.begin(), names.end());
    return names;
  };
  // With no flags, five of the eight attributes are already left out: those closed to reading or
  // setting, the alias, the obsolete one and the one hidden from the quick reference. Flag 1 also
  // drops "boxed", and flag 2 drops "autosave" instead.
  EXPECT_EQ(listed(0), (std::vector<std::string>{"autosave", "boxed", "plain"}));
  EXPECT_EQ(listed(1), (std::vector<std::string>{"autosave", "plain"}));
  EXPECT_EQ(listed(2), (std::vector<std::string>{"boxed", "plain"}));
  freeobject(ob(p));
}

TEST_F(ObjectAttr, PredicatesReadTheAttributesOfAttributes) {
  object_addattr_parse(t, "pair", gensym("long"), 0, "1 2");
  object_addattr_parse(t, "unique", gensym("symbol"), 0, "");
  object_attr_addattr_parse(t, "unique", "unique", gensym("long"), 0, "1");
  object_attr_addattr_parse(t, "unique", "instanceattr", gensym("long"), 0, "1");
  object_attr_addattr_parse(t, "unique", "dynamicattr", gensym("long"), 0, "1");
  object_attr_addattr_parse(t, "unique", "defaultname", gensym("symbol"), 0, "x");
  struct Case {
    const char *name;
    long numeric, unique, instance, inspectable, hasdefault;
  };
  // The numeric answer has three values: 1 for long and char, 2 for the two float types, 0 for the
  // rest. "pair" is a long attribute but holds two values, so it gives 0, as int32 does here. A
  // missing attribute answers 0 to every question.
  const Case cases[] = {
      {"long", 1, 0, 0, 1, 0},  {"char", 1, 0, 0, 1, 0}, {"float32", 2, 0, 0, 1, 0}, {"float64", 2, 0, 0, 1, 0},
      {"int32", 0, 0, 0, 1, 0}, {"pair", 0, 0, 0, 1, 0}, {"unique", 0, 1, 1, 0, 1},  {"nosuchattr", 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_symbol *s = gensym(c.name);
    EXPECT_EQ(object_attr_numeric(t, s), c.numeric);
    EXPECT_EQ(object_attr_unique(t, s), c.unique);
    EXPECT_EQ(object_attr_instanceattr(t, s), c.instance);
    EXPECT_EQ(object_attr_inspectable(t, s), c.inspectable);
    EXPECT_EQ(object_attr_hasdefault(t, s), c.hasdefault);
  }
}

TEST_F(ObjectAttr, TheRegistrationRecordPublishesItsCount) {
  Probe *p = newProbe("counted");
  // Registering the same object again under the same name adds to its count, so the record reads
  // 2. The two unregister calls further down balance this before the probe is freed.
  ASSERT_EQ(object_register(gensym("nobox"), gensym("attrs_counted"), ob(p)), ob(p));
  object_register(gensym("nobox"), gensym("attrs_counted"), ob(p));
  t_class *records = class_findbyname(gensym("nobox"), gensym("reg_object"));
  ASSERT_NE(records, nullptr);
  t_object *attr = class_attr_get(records, gensym("refcount"));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(flagsOf(attr) & 0x300, 0x300) << "users can neither read nor set it by message";
  void *record = nullptr;
  t_mobex *m = zel::obex::status(ob(p));
  ASSERT_NE(m, nullptr);
  record = m->regobj;
  EXPECT_EQ(object_attr_getlong(record, gensym("refcount")), 2);
  object_unregister(ob(p));
  object_unregister(ob(p));
  freeobject(ob(p));
}

}  // namespace
