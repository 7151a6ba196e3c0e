/*
 * Exercises the attribute API on a class made just for it, setting values by name and then reading
 * the struct field behind each one. The class is built once, on the first call to newHolder, and
 * its pointer stays in g_holder for the attribute tests that follow. Those tests each make and
 * free their own Holder, so no values carry over. The last two tests need no class: they read and
 * write atoms directly, including reads outside the list.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

using rvxtest::m;

namespace {

// Attributes reach these fields by byte offset, so a field's C type has to match the type name
// given in setupHolder: "long" needs t_atom_long, "float32" needs float. The t_object comes first
// because a Holder pointer is also used as an object pointer.
struct Holder {
  t_object ob;
  t_atom_long l;
  float f;
  double d;
  t_symbol *s;
  t_atom_long larr[4];
  float farr[4];
  t_atom_long fcount;
  t_symbol *sarr[3];
  t_atom_long closed;
  double clipped;
};

t_class *g_holder = nullptr;

// Runs when an object of the class is made by name. It gives each field after ob a known value,
// which tests rely on when they check that a refused set left closed at 0.
void *holderNew() {
  auto *x = static_cast<Holder *>(rvx_object_alloc(g_holder));
  if (!x) return nullptr;
  x->l = 0, x->f = 0, x->d = 0, x->s = gensym("");
  for (auto &v : x->larr) v = 0;
  for (auto &v : x->farr) v = 0;
  x->fcount = 0;
  for (auto &v : x->sarr) v = gensym("");
  x->closed = 0, x->clipped = 0;
  return x;
}

// The numbers are cast to void * so that they travel in pointer-sized arguments like the others.
// The two nulls hold their places so that offset arrives last.
t_object *offsetAttr(const char *name, const char *type, long flags, long offset) {
  return static_cast<t_object *>(rvx_object_new(gensym("rvx_attr_offset"), gensym(name), gensym(type),
                                                (void *)flags, nullptr, nullptr, (void *)offset));
}

// A countoffset of 0 is used for arrays with no count field. It can't clash with a real one, since
// offset 0 is where the t_object sits.
t_object *arrayAttr(const char *name, const char *type, long size, long countoffset, long offset) {
  return static_cast<t_object *>(rvx_object_new(gensym("rvx_attr_offset_array"), gensym(name), gensym(type),
                                                (void *)size, (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr,
                                                (void *)countoffset, (void *)offset));
}

// Safe to call repeatedly: a non-null g_holder ends it early, so the class is registered under its
// name once. Attributes are added before registration.
void setupHolder() {
  if (g_holder) return;
  g_holder = static_cast<t_class *>(rvx_class_new(gensym("rvxtest_holder"), m(holderNew), nullptr, sizeof(Holder), 0L));
  rvx_class_addattr(g_holder, offsetAttr("l", "long", RVX_ATTR_FLAGS, offsetof(Holder, l)));
  rvx_class_addattr(g_holder, offsetAttr("f", "float32", RVX_ATTR_FLAGS, offsetof(Holder, f)));
  rvx_class_addattr(g_holder, offsetAttr("d", "float64", RVX_ATTR_FLAGS, offsetof(Holder, d)));
  rvx_class_addattr(g_holder, offsetAttr("s", "symbol", RVX_ATTR_FLAGS, offsetof(Holder, s)));
  rvx_class_addattr(g_holder, arrayAttr("larr", "long", 4, 0, offsetof(Holder, larr)));
  // Names fcount as the live length of farr. Setting two floats stores 2 there, and a later read
  // answers 2, while larr, which has no count field, answers its full 4.
  rvx_class_addattr(g_holder, arrayAttr("farr", "float32", 4, offsetof(Holder, fcount), offsetof(Holder, farr)));
  rvx_class_addattr(g_holder, arrayAttr("sarr", "symbol", 3, 0, offsetof(Holder, sarr)));
  rvx_class_addattr(g_holder, offsetAttr("closed", "long", RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE,
                                         offsetof(Holder, closed)));
  t_object *clip = offsetAttr("clipped", "float64", RVX_ATTR_FLAGS, offsetof(Holder, clipped));
  // The filter is put on the attribute object before the class takes it. Bounds are -1 and 1, so
  // 3.0 is stored as 1.0 and -7.0 as -1.0.
  rvx_attr_addfilterset_clip(clip, -1.0, 1.0, 1, 1);
  rvx_class_addattr(g_holder, clip);
  rvx_class_register(g_holder);
}

// The class has to exist before it can be found by name, hence setupHolder first. The caller owns
// the result and frees it with rvx_object_free.
Holder *newHolder() {
  setupHolder();
  return static_cast<Holder *>(rvx_object_new(gensym("rvxtest_holder")));
}

}  // namespace

TEST(RvxAttr, SingleOffsetAttributesOfEveryType) {
  Holder *x = newHolder();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(rvx_attr_setlong(x, gensym("l"), 12), KERR_NONE);
  EXPECT_EQ(x->l, 12);
  EXPECT_EQ(rvx_attr_getlong(x, gensym("l")), 12);
  // 0.25 is exact in a 32-bit float, so it comes back as a double unchanged.
  EXPECT_EQ(rvx_attr_setfloat(x, gensym("f"), 0.25), KERR_NONE);
  EXPECT_FLOAT_EQ(x->f, 0.25f);
  EXPECT_DOUBLE_EQ(rvx_attr_getfloat(x, gensym("f")), 0.25);
  // One third is not exact in binary. If the value passed through a 32-bit float on its way to d,
  // the comparison below would fail.
  EXPECT_EQ(rvx_attr_setfloat(x, gensym("d"), 1.0 / 3.0), KERR_NONE);
  EXPECT_DOUBLE_EQ(x->d, 1.0 / 3.0);
  EXPECT_EQ(rvx_attr_setsym(x, gensym("s"), gensym("abc")), KERR_NONE);
  // Comparing pointers is enough for symbols, since gensym answers the same pointer for the same
  // name.
  EXPECT_EQ(x->s, gensym("abc"));
  EXPECT_EQ(rvx_attr_getsym(x, gensym("s")), gensym("abc"));
  EXPECT_NE(rvx_object_attr_get(x, gensym("l")), nullptr);
  EXPECT_NE(rvx_class_attr_get(g_holder, gensym("farr")), nullptr);
  rvx_object_free(x);
}

TEST(RvxAttr, ArrayAttributesWithAndWithoutCount) {
  Holder *x = newHolder();
  const t_atom_long longs[4] = {1, 2, 3, 4};
  EXPECT_EQ(rvx_attr_setlong_array(x, gensym("larr"), 4, longs), KERR_NONE);
  t_atom_long lout[4] = {};
  EXPECT_EQ(rvx_attr_getlong_array(x, gensym("larr"), 4, lout), 4);
  EXPECT_EQ(lout[3], 4);

  const float floats[2] = {0.5f, 1.5f};
  EXPECT_EQ(rvx_attr_setfloat_array(x, gensym("farr"), 2, floats), KERR_NONE);
  EXPECT_EQ(x->fcount, 2);
  // Nines mark the slots the getter leaves alone. Zeros would not do, since holderNew already
  // filled farr with 0.
  float fout[4] = {9, 9, 9, 9};
  EXPECT_EQ(rvx_attr_getfloat_array(x, gensym("farr"), 4, fout), 2);
  EXPECT_FLOAT_EQ(fout[1], 1.5f);
  EXPECT_FLOAT_EQ(fout[2], 9.f);  // only the held count is written

  t_symbol *const syms[3] = {gensym("a"), gensym("b"), gensym("c")};
  EXPECT_EQ(rvx_attr_setsym_array(x, gensym("sarr"), 3, syms), KERR_NONE);
  t_symbol *sout[3] = {};
  EXPECT_EQ(rvx_attr_getsym_array(x, gensym("sarr"), 3, sout), 3);
  EXPECT_EQ(sout[2], gensym("c"));
  rvx_object_free(x);
}

// Tries both user routes, a message and rvx_attr_user_setvalueof, and finds the field still 0
// after each. The same value set from code is then stored.
TEST(RvxAttr, OpaqueFlagRefusesAPatchersSetButNotCodes) {
  Holder *x = newHolder();
  t_atom a;
  atom_setlong(&a, 5);
  typedmess(&x->ob, gensym("closed"), 1, &a);
  EXPECT_EQ(x->closed, 0);
  EXPECT_EQ(rvx_attr_user_setvalueof(x, gensym("closed"), 1, &a), KERR_GENERIC);
  EXPECT_EQ(x->closed, 0);
  EXPECT_EQ(rvx_attr_setlong(x, gensym("closed"), 5), KERR_NONE);
  EXPECT_EQ(x->closed, 5);
  typedmess(&x->ob, gensym("l"), 1, &a);  // an open attribute takes the same message
  EXPECT_EQ(x->l, 5);
  rvx_object_free(x);
}

TEST(RvxAttr, UserSetvalueofNotifiesClientsWithAttrModified) {
  Holder *x = newHolder();
  t_symbol *name = rvx_symbol_unique();
  // The object needs its name before the client can attach, because attaching goes by name.
  rvx_object_register(x, name);
  std::vector<t_symbol *> heard;
  auto *client = rvxtest::newClient(&heard);
  rvx_object_attach(name, client);
  t_atom a;
  atom_setlong(&a, 77);
  EXPECT_EQ(rvx_attr_user_setvalueof(x, gensym("l"), 1, &a), KERR_NONE);
  EXPECT_EQ(x->l, 77);
  // Has to stop the test on failure, since back() on an empty vector is undefined.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), gensym("attr_modified"));
  heard.clear();
  // A touch passes no value, yet clients hear the same notification as for a set.
  EXPECT_EQ(rvx_attr_user_touch(x, gensym("l")), KERR_NONE);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), gensym("attr_modified"));
  rvx_object_detach(name, client);
  rvx_object_free(x);
  object_free(client);
}

TEST(RvxAttr, ClipFilterClamps) {
  Holder *x = newHolder();
  // Covers a value inside the range, one beyond each end, and one exactly on the upper bound,
  // which must pass unchanged.
  const struct {
    double in, out;
  } cases[] = {{0.5, 0.5}, {3.0, 1.0}, {-7.0, -1.0}, {1.0, 1.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    rvx_attr_setfloat(x, gensym("clipped"), c.in);
    EXPECT_DOUBLE_EQ(x->clipped, c.out);
  }
  rvx_object_free(x);
}

TEST(RvxAtom, ArgGettersInRangeAndPastTheEnd) {
  t_atom list[3];
  atom_setlong(&list[0], 7);
  atom_setfloat(&list[1], 2.5);
  atom_setsym(&list[2], gensym("word"));
  struct Case {
    long index;
    t_zel_err code;
    t_atom_long l;
    double d;
  };
  // Index 1 holds 2.5, so the long reader truncates it to 2 while the float readers keep 2.5.
  // Index 3 equals the count and is the first one out of range. Failing rows expect -1, the value
  // each destination starts with, which shows that a failed read writes nothing.
  const Case cases[] = {{0, KERR_NONE, 7, 7.0}, {1, KERR_NONE, 2, 2.5}, {3, KERR_GENERIC, -1, -1.0},
                        {-1, KERR_GENERIC, -1, -1.0}, {99, KERR_GENERIC, -1, -1.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    t_atom_long l = -1;
    float f = -1.f;
    double d = -1.0;
    EXPECT_EQ(rvx_atom_arg_getlong(&l, c.index, 3, list), c.code);
    EXPECT_EQ(rvx_atom_arg_getfloat(&f, c.index, 3, list), c.code);
    EXPECT_EQ(rvx_atom_arg_getdouble(&d, c.index, 3, list), c.code);
    EXPECT_EQ(l, c.l);
    EXPECT_DOUBLE_EQ(d, c.d);
    EXPECT_FLOAT_EQ(f, (float)c.d);
  }
  t_symbol *s = gensym("kept");
  EXPECT_EQ(rvx_atom_arg_getsym(&s, 2, 3, list), KERR_NONE);
  EXPECT_EQ(s, gensym("word"));
  s = gensym("kept");
  EXPECT_EQ(rvx_atom_arg_getsym(&s, 3, 3, list), KERR_GENERIC);
  EXPECT_EQ(s, gensym("kept"));
}

TEST(RvxAtom, SettersAndGetters) {
  // One atom is reused throughout, so each setter also has to replace the type left by the one
  // before.
  t_atom a;
  rvx_atom_setlong(&a, 3);
  EXPECT_EQ(rvx_atom_getlong(&a), 3);
  rvx_atom_setfloat(&a, 1.25);
  EXPECT_DOUBLE_EQ(rvx_atom_getfloat(&a), 1.25);
  rvx_atom_setsym(&a, gensym("x"));
  EXPECT_EQ(rvx_atom_getsym(&a), gensym("x"));
  int dummy;
  rvx_atom_setobj(&a, &dummy);
  EXPECT_EQ(rvx_atom_getobj(&a), &dummy);
}
