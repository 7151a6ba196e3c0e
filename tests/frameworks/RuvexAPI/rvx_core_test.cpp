/*
 * Checks the class and object layer through two small classes: a point that holds numbers and a
 * pinger it can forward messages to. setupClasses builds and registers both on first use and keeps
 * them in globals that later tests share. From there the tests follow an object's life: creation
 * by name, calls from code and with atoms, forwarding, registration, notification and release.
 * Console output and raw memory blocks are covered at the end.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

using rvxtest::m;

namespace {

// x and y are the constructor's arguments, and iface is the slot that the class's interface reads
// by offset. It starts null, and whoever fills it also frees what it holds.
struct Point {
  t_object ob;
  long x, y;
  void *iface;
};

t_class *g_point = nullptr;
t_class *g_pinger = nullptr;

// Registered with RVX_METHOD_CANT, so the arguments arrive as raw pointer-sized values, not as
// atoms. That is why callers cast plain numbers to void *.
void *pointNew(long x, long y) {
  auto *p = static_cast<Point *>(rvx_object_alloc(g_point));
  if (!p) return nullptr;
  p->x = x, p->y = y, p->iface = nullptr;
  return p;
}

t_zel_err pointSum(Point *p, t_symbol *, long, t_atom *, t_atom *result) {
  atom_setlong(result, p->x + p->y);
  return KERR_NONE;
}

// Returns a number in the pointer itself: with x = 5 and y = 9, scaling by 2 gives 28. The result
// is never meant to be followed.
void *pointScaled(Point *p, long by) { return reinterpret_cast<void *>((p->x + p->y) * by); }

// Lets callers with atoms use pointScaled: it unpacks the first atom, calls the method and puts
// the number in result. The count is tested first because a call without atoms may pass a null
// list.
t_zel_err pointScaledTyped(Point *p, t_symbol *, long count, t_atom *atoms, t_atom *result) {
  if (count < 1) return KERR_GENERIC;
  atom_setlong(result, (t_atom_long)(t_ptr_int)pointScaled(p, (long)atom_getlong(atoms)));
  return KERR_NONE;
}

void *pingerNew() { return rvx_object_alloc(g_pinger); }
void *pingerPing(t_object *) { return reinterpret_cast<void *>(42); }

// The pinger has to be registered first, since the point names it as an interface and that lookup
// happens at once.
void setupClasses() {
  if (g_point) return;
  g_pinger = static_cast<t_class *>(
      rvx_class_new(gensym("rvxtest_pinger"), m(pingerNew), nullptr, sizeof(t_object), 0L));
  rvx_class_addmethod(g_pinger, m(pingerPing), "ping", RVX_METHOD_CANT, 0L);
  rvx_class_register(g_pinger);
  g_point = static_cast<t_class *>(
      rvx_class_new(gensym("rvxtest_point"), m(pointNew), nullptr, sizeof(Point), RVX_METHOD_CANT, 0L));
  rvx_class_addmethod(g_point, m(pointSum), "sum", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(g_point, m(pointScaled), "scaled", RVX_METHOD_CANT, 0L);
  // Uses the same selector as the method above. Plain calls reach pointScaled, typed calls reach
  // this wrapper.
  rvx_class_addtypedwrapper(g_point, m(pointScaledTyped), "scaled", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addinterface(g_point, gensym("rvxtest_pinger"), offsetof(Point, iface), 0);
  rvx_class_register(g_point);
}

}  // namespace

TEST(RvxClass, RegisteredClassIsFoundByNameAndInRuvexSpace) {
  setupClasses();
  EXPECT_EQ(rvx_class_findbyname(gensym("rvxtest_point")), g_point);
  EXPECT_EQ(class_findbyname(gensym("ruvex"), gensym("rvxtest_point")), g_point);
  // The same name in another namespace finds nothing, so the class lives in the ruvex space alone.
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("rvxtest_point")), nullptr);
}

TEST(RvxObject, NewRunsConstructorWithArgumentsAndUnknownClassIsNull) {
  setupClasses();
  auto *p = static_cast<Point *>(rvx_object_new(gensym("rvxtest_point"), (void *)3, (void *)4));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 3);
  EXPECT_EQ(p->y, 4);
  EXPECT_EQ(rvx_object_classname(p), gensym("rvxtest_point"));
  EXPECT_EQ(rvx_object_new(gensym("rvxtest_no_such_class")), nullptr);
  rvx_object_free(p);
}

TEST(RvxObject, TypedMethodAnswersItsResult) {
  setupClasses();
  auto *p = static_cast<Point *>(rvx_object_new(gensym("rvxtest_point"), (void *)5, (void *)9));
  t_atom result = {};
  EXPECT_EQ(rvx_object_method_typed(p, gensym("sum"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 14);
  // A code-only method and its typed wrapper: code calls one, atoms the other.
  EXPECT_EQ(rvx_object_method(p, gensym("scaled"), (void *)2), reinterpret_cast<void *>(28));
  t_atom by;
  atom_setlong(&by, 3);
  EXPECT_EQ(rvx_object_method_typed(p, gensym("scaled"), 1, &by, &result), KERR_NONE);
  // (5 + 9) * 3, by way of the wrapper.
  EXPECT_EQ(atom_getlong(&result), 42);
  rvx_object_free(p);
}

TEST(RvxObject, MessageTheClassLacksReachesTheInterfaceObject) {
  setupClasses();
  auto *p = static_cast<Point *>(rvx_object_new(gensym("rvxtest_point"), (void *)1, (void *)2));
  EXPECT_EQ(rvx_object_method(p, gensym("ping")), nullptr);  // no interface object held yet
  p->iface = rvx_object_new(gensym("rvxtest_pinger"));
  ASSERT_NE(p->iface, nullptr);
  EXPECT_EQ(rvx_object_method(p, gensym("ping")), reinterpret_cast<void *>(42));
  EXPECT_EQ(rvx_object_method(p, gensym("neither_has_this")), nullptr);
  t_atom result = {};
  // An untyped call can only answer null when nobody has the method. The typed call can report it
  // as an error code.
  EXPECT_EQ(rvx_object_method_typed(p, gensym("neither_has_this"), 0, nullptr, &result), KERR_GENERIC);
  EXPECT_EQ(rvx_object_getmethod(p, gensym("ping")), reinterpret_cast<method>(rvx_method_false));  // own methods only
  // Filling the slot left ownership with the test, so the interface object is freed separately.
  rvx_object_free(p->iface);
  rvx_object_free(p);
}

TEST(RvxClass, InterfaceOfAnUnregisteredClassFailsWithAConsoleError) {
  // Made before the failing call so that its error is caught.
  zel::test::TestConsole console;
  auto *c = static_cast<t_class *>(
      rvx_class_new(gensym("rvxtest_early"), m(pingerNew), nullptr, sizeof(Point), 0L));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(rvx_class_addinterface(c, gensym("rvxtest_not_yet_registered"), offsetof(Point, iface), 0),
            KERR_GENERIC);
  EXPECT_TRUE(rvxtest::consoleHas(console, "rvxtest_not_yet_registered"));
  rvx_class_register(c);
  // Allocated directly because this class was given pingerNew, which makes g_pinger objects. No
  // constructor runs for it here, so iface has to be cleared by hand.
  auto *x = static_cast<Point *>(rvx_object_alloc(c));
  x->iface = nullptr;
  EXPECT_EQ(rvx_object_method(x, gensym("ping")), nullptr);
  rvx_object_free(x);
}

TEST(RvxObject, RegisteredObjectIsFoundAndClientsHearFreeBeforeItGoes) {
  setupClasses();
  std::vector<t_symbol *> heard;
  auto *client = rvxtest::newClient(&heard);
  void *p = rvx_object_new(gensym("rvxtest_point"), (void *)1, (void *)1);
  t_symbol *name = rvx_symbol_unique();
  EXPECT_EQ(rvx_object_register(p, name), p);
  EXPECT_EQ(rvx_object_findregistered(name), p);
  EXPECT_EQ(object_findregistered(gensym("nobox"), name), p);
  EXPECT_EQ(rvx_object_findregisteredbyptr(p), name);
  EXPECT_EQ(rvx_object_attach(name, client), p);
  rvx_object_notify(p, gensym("hello"), nullptr);
  // The client stays attached on purpose: freeing the object is what sends it "free", and the name
  // is gone afterwards.
  rvx_object_free(p);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), gensym("hello"));
  EXPECT_EQ(heard.back(), gensym("free"));
  EXPECT_EQ(rvx_object_findregistered(name), nullptr);
  object_free(client);
}

TEST(RvxObject, ErrorAndPostReachTheConsole) {
  zel::test::TestConsole console;
  // A null object is accepted, and the text is formatted as printf would do it.
  rvx_object_error(nullptr, "rvxtest: error %d", 7);
  rvx_object_post(nullptr, "rvxtest: post %s", "text");
  EXPECT_TRUE(rvxtest::consoleHas(console, "rvxtest: error 7"));
  EXPECT_TRUE(rvxtest::consoleHas(console, "rvxtest: post text"));
}

TEST(RvxMemory, BlocksAreUsableAndCopied) {
  auto *a = static_cast<char *>(rvx_getbytes(16));
  auto *b = static_cast<char *>(rvx_newptr(16));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Fills all 16 bytes and leaves no room for a terminator, so the blocks are compared with memcmp
  // and not as strings.
  std::memcpy(a, "0123456789abcdef", 16);
  // The source comes first here, the reverse of memcpy.
  rvx_copy_bytes(a, b, 16);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);
  // Each block goes back through the partner of the call that made it, and rvx_freebytes also
  // needs the size.
  rvx_freebytes(a, 16);
  rvx_disposeptr(b);
  EXPECT_EQ(rvx_newptr(0), nullptr);
}
