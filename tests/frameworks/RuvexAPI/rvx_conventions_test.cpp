// The framework's calling conventions as the engine's classes use them:
// method type codes, attribute flag words, argument readers, the one
// no-method function, interface forwarding and attribute touches.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

using rvxtest::m;

namespace {

// Records what reached the object. A lastcount of -1 means no call has reported an atom count,
// iface is the slot for the forwarded-to object, and a has one element for each entry of
// kFlagWords.
struct Probe {
  t_object ob;
  t_symbol *made_with;
  long calls;
  long lastcount;
  void *iface;
  t_atom_long a[5];
};

t_class *g_probe = nullptr;
t_class *g_helper = nullptr;

void *probeNew(t_symbol *s) {
  auto *x = static_cast<Probe *>(rvx_object_alloc(g_probe));
  if (!x) return nullptr;
  x->made_with = s;
  x->calls = 0, x->lastcount = -1, x->iface = nullptr;
  for (auto &v : x->a) v = 0;
  return x;
}

// Answers the new call count as a pointer, so the first call after a reset returns 1.
void *none(Probe *x) { return reinterpret_cast<void *>(++x->calls); }
// Serves t8, t67 and t68 alike, so any difference in when it runs comes from the type code alone.
// It is the only method that stores lastcount.
void gimme(Probe *x, t_symbol *, long count, t_atom *) { ++x->calls, x->lastcount = count; }
// Takes its argument as a raw pointer-sized value, not as atoms, and doubles it: 21 gives 42.
void *cant(Probe *x, void *by) {
  ++x->calls;
  return reinterpret_cast<void *>((t_ptr_int)by * 2);
}
// Answers through the result atom: two atoms give 20. It leaves lastcount alone, which is why the
// t14 row below has -1 for its count.
t_zel_err gimmeback(Probe *x, t_symbol *, long count, t_atom *, t_atom *result) {
  ++x->calls;
  atom_setlong(result, count * 10);
  return KERR_NONE;
}

void *helperNew() { return rvx_object_alloc(g_helper); }
// Hands its argument straight back, so a caller can tell that the helper answered and that the
// argument survived the forwarding.
void *helperEcho(t_object *, void *v) { return v; }

t_object *attrOf(const char *name, long flags, long offset) {
  return static_cast<t_object *>(rvx_object_new(gensym("rvx_attr_offset"), gensym(name), gensym("long"),
                                                (void *)flags, nullptr, nullptr, (void *)offset));
}

// Entry i here goes with kFlagNames[i], Probe::a[i] and row i of the table in AttributeFlagWords.
// Reordering or extending one means changing the others, along with the loop limits of 5.
constexpr long kFlagWords[] = {0x8040000, 0x8040002, 0x8040200, 0x300, 0x8040302};
const char *const kFlagNames[] = {"f_plain", "f_code2", "f_code200", "f_hidden", "f_readonly"};

// Builds both classes on the first call only. The helper is registered before the probe because
// rvx_class_addinterface looks it up by name and fails if the class isn't registered yet.
void setup() {
  if (g_probe) return;
  g_helper = static_cast<t_class *>(rvx_class_new(gensym("rvxtest_conv_helper"), m(helperNew), nullptr,
                                                  sizeof(t_object), 0L));
  rvx_class_addmethod(g_helper, m(helperEcho), "echo", RVX_METHOD_CANT, 0L);
  rvx_class_register(g_helper);
  // atomtype_defsym declares the constructor's one argument as a symbol that may be left out.
  g_probe = static_cast<t_class *>(
      rvx_class_new(gensym("rvxtest_conv_probe"), m(probeNew), nullptr, sizeof(Probe), atomtype_defsym, 0L));
  rvx_class_addmethod(g_probe, m(none), "t0", RVX_METHOD_NONE);
  rvx_class_addmethod(g_probe, m(gimme), "t8", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(g_probe, m(cant), "t9", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(g_probe, m(gimmeback), "t14", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(g_probe, m(gimme), "t67", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(g_probe, m(gimme), "t68", RVX_METHOD_DEFER_LOW, 0L);
  rvx_class_addinterface(g_probe, gensym("rvxtest_conv_helper"), offsetof(Probe, iface), 0);
  // Each attribute points at its own array element: for i = 2 the offset is that of a plus two
  // t_atom_long sizes, which is a[2].
  for (int i = 0; i < 5; ++i)
    rvx_class_addattr(g_probe, attrOf(kFlagNames[i], kFlagWords[i], offsetof(Probe, a) + i * sizeof(t_atom_long)));
  rvx_class_register(g_probe);
}

Probe *newProbe(t_symbol *s = nullptr) {
  setup();
  return static_cast<Probe *>(rvx_object_new(gensym("rvxtest_conv_probe"), s));
}

}  // namespace

TEST(RvxConventions, ConstructorTypeSevenIsAnOptionalSymbol) {
  Probe *with = newProbe(gensym("ctx"));
  ASSERT_NE(with, nullptr);
  EXPECT_EQ(with->made_with, gensym("ctx"));
  t_atom none;
  // A count of 0 means there is no atom to read, so the uninitialised one only supplies an
  // address.
  t_object *typed = static_cast<t_object *>(object_new_typed(gensym("ruvex"), gensym("rvxtest_conv_probe"), 0, &none));
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(reinterpret_cast<Probe *>(typed)->made_with, gensym(""));  // missing: the empty symbol
  rvx_object_free(typed);
  rvx_object_free(with);
}

TEST(RvxConventions, MethodTypesDeliverAsTheirCodesSay) {
  Probe *x = newProbe();
  t_atom args[2];
  atom_setlong(&args[0], 1), atom_setlong(&args[1], 2);
  // A count of -1 means the atom count isn't checked for that row. The t68 row has to stay last:
  // its call is still queued when the loop ends, and the check after the loop expects that one
  // call and no other.
  const struct {
    const char *sel;
    bool typedRuns;   // a typed call from code (atoms) runs it at once (68 later)
    long count;       // what it sees of the two atoms
  } cases[] = {{"t0", true, -1}, {"t8", true, 2}, {"t9", false, -1}, {"t14", true, -1}, {"t67", true, 2},
               {"t68", false, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sel);
    // Reset for each row so that calls shows only what this row's call did.
    x->calls = 0, x->lastcount = -1;
    t_atom result = {};
    t_zel_err err = rvx_object_method_typed(x, gensym(c.sel), 2, args, &result);
    if (std::string(c.sel) == "t9") {
      EXPECT_NE(err, KERR_NONE);  // code only: atoms never reach it
    }
    EXPECT_EQ(x->calls, c.typedRuns ? 1 : 0);
    if (c.typedRuns && c.count >= 0) {
      EXPECT_EQ(x->lastcount, c.count);
    }
    if (std::string(c.sel) == "t14") {
      // Two atoms went in and gimmeback multiplies the count by ten.
      EXPECT_EQ(atom_getlong(&result), 20);
    }
  }
  sched_dequeue();  // the typed 68 runs now
  EXPECT_EQ(x->calls, 1);
  // A patcher's message: 67 at once, 68 later on the main thread's queue.
  x->calls = 0;
  typedmess(&x->ob, gensym("t67"), 2, args);
  EXPECT_EQ(x->calls, 1);
  typedmess(&x->ob, gensym("t68"), 2, args);
  EXPECT_EQ(x->calls, 1);
  sched_dequeue();
  EXPECT_EQ(x->calls, 2);
  // The queued call still sees both atoms, so the count was kept until the queue ran.
  EXPECT_EQ(x->lastcount, 2);
  // 0 and 9 from code.
  x->calls = 0;
  // calls was just reset, so the counter that comes back is 1.
  EXPECT_EQ(rvx_object_method(x, gensym("t0")), reinterpret_cast<void *>(1));
  EXPECT_EQ(rvx_object_method(x, gensym("t9"), (void *)21), reinterpret_cast<void *>(42));
  rvx_object_free(x);
}

TEST(RvxConventions, AttributeFlagWords) {
  Probe *x = newProbe();
  // Code may set all five attributes. The columns say only what a user may do, and setting and
  // getting are separate: 0x8040002 and 0x8040200 refuse the set but allow the get, while the last
  // two words refuse both.
  const struct {
    long flags;
    bool userSets, userGets;
  } cases[] = {{0x8040000, true, true}, {0x8040002, false, true}, {0x8040200, false, true},
               {0x300, false, false},   {0x8040302, false, false}};
  for (int i = 0; i < 5; ++i) {
    const auto &c = cases[i];
    SCOPED_TRACE(kFlagNames[i]);
    t_symbol *name = gensym(kFlagNames[i]);
    EXPECT_EQ(rvx_attr_setlong(x, name, 7), KERR_NONE);  // code always sets
    EXPECT_EQ(x->a[i], 7);
    t_atom v;
    atom_setlong(&v, 9);
    EXPECT_EQ(rvx_attr_user_setvalueof(x, name, 1, &v) == KERR_NONE, c.userSets);
    // Code stored 7 just before, so a refused user set has to leave 7, and an accepted one shows
    // 9.
    EXPECT_EQ(x->a[i], c.userSets ? 9 : 7);
    EXPECT_EQ(object_attr_usercanget(x, name) != 0, c.userGets);
  }
  rvx_object_free(x);
}

TEST(RvxConventions, ArgumentReadersPastTheEndLeaveTheDestination) {
  t_atom atoms[2];
  atom_setlong(&atoms[0], 5);
  atom_setfloat(&atoms[1], 2.5);
  // The count given decides what can be read, not the size of the array: the last row asks for
  // index 0 with a count of 0 and gets nothing, though atoms[0] holds 5.
  const struct {
    long index, count;
    bool read;
  } cases[] = {{0, 2, true}, {1, 2, true}, {2, 2, false}, {5, 2, false}, {0, 0, false}};
  for (const auto &c : cases) {
    // Packs the row into one number for failure messages: index 5 with count 2 shows as 52.
    SCOPED_TRACE(c.index * 10 + c.count);
    t_atom_long l = -1;
    float f = -1.f;
    double d = -1.0;
    t_symbol *s = gensym("kept");
    EXPECT_EQ(rvx_atom_arg_getlong(&l, c.index, c.count, atoms) == KERR_NONE, c.read);
    EXPECT_EQ(rvx_atom_arg_getfloat(&f, c.index, c.count, atoms) == KERR_NONE, c.read);
    EXPECT_EQ(rvx_atom_arg_getdouble(&d, c.index, c.count, atoms) == KERR_NONE, c.read);
    // The result isn't checked because both atoms hold numbers. Only the rows out of range say
    // what must happen to s.
    rvx_atom_arg_getsym(&s, c.index, c.count, atoms);
    if (!c.read) {
      EXPECT_EQ(l, -1);
      EXPECT_EQ(f, -1.f);
      EXPECT_EQ(d, -1.0);
      EXPECT_EQ(s, gensym("kept"));
    } else {
      // The atom at index 1 holds 2.5, which the long reader truncates to 2.
      EXPECT_EQ(l, c.index == 0 ? 5 : 2);
      EXPECT_FLOAT_EQ(f, c.index == 0 ? 5.f : 2.5f);
    }
  }
}

TEST(RvxConventions, MissingSelectorsAnswerTheOneNoMethodFunction) {
  Probe *x = newProbe();
  void *other = rvx_object_new(gensym("rvx_anim_node"));
  // A failed lookup answers rvx_method_false, not null, even for a null object, so callers have to
  // compare with that function. The echo row shows that a lookup sees only the class's own
  // methods, though a call could be forwarded.
  const struct {
    void *ob;
    const char *sel;
    bool has;
  } cases[] = {{x, "t9", true},         {x, "this_is_the_rvx_class3d", false}, {x, "echo", false},
               {other, "update", true}, {other, "nothing_like_this", false},   {nullptr, "t9", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sel);
    method f = rvx_object_getmethod(c.ob, gensym(c.sel));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f == reinterpret_cast<method>(rvx_method_false), !c.has);
  }
  // The framework's lookup and the engine's give the same function pointer.
  EXPECT_EQ(rvx_object_getmethod(x, gensym("t9")), object_getmethod(x, gensym("t9")));
  rvx_object_free(other);
  rvx_object_free(x);
}

TEST(RvxConventions, InterfaceForwardingReachesTheHeldObjectOnly) {
  Probe *x = newProbe();
  // The argument is 77 in all rows, so the answer tells who replied: 77 unchanged comes from
  // helperEcho, and 154, twice 77, from the probe's own cant. Null means that nobody answered.
  const struct {
    bool held;
    const char *sel;
    void *answer;
  } cases[] = {{false, "echo", nullptr}, {true, "echo", (void *)77}, {true, "unknown_everywhere", nullptr},
               {true, "t9", (void *)154}};  // the class's own method wins
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sel);
    x->iface = c.held ? rvx_object_new(gensym("rvxtest_conv_helper")) : nullptr;
    EXPECT_EQ(rvx_object_method(x, gensym(c.sel), (void *)77), c.answer);
    // The test made the helper, so the test frees it. Clearing the slot afterwards keeps x from
    // holding a dead pointer into the next row or its own release.
    if (x->iface) rvx_object_free(x->iface);
    x->iface = nullptr;
  }
  rvx_object_free(x);
}

TEST(RvxConventions, UserTouchTellsObserversOfTheAttribute) {
  Probe *x = newProbe();
  std::vector<t_symbol *> heard;
  auto *client = rvxtest::newClient(&heard);
  t_symbol *name = rvx_symbol_unique();
  rvx_object_register(x, name);
  ASSERT_EQ(rvx_object_attach(name, client), x);
  // f_readonly refuses a user's set but still accepts a touch, since no value changes. An unknown
  // name fails and must send no attr_modified.
  const struct {
    const char *attr;
    bool ok;
  } cases[] = {{"f_plain", true}, {"f_readonly", true}, {"no_such_attribute", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.attr);
    heard.clear();
    EXPECT_EQ(rvx_attr_user_touch(x, gensym(c.attr)) == KERR_NONE, c.ok);
    bool modified = false;
    // Looks through the whole list, so other notifications may come before or after it.
    for (t_symbol *s : heard) modified = modified || s == gensym("attr_modified");
    EXPECT_EQ(modified, c.ok);
  }
  // Detached while the object and its name still exist, and the client goes last.
  rvx_object_detach(name, client);
  rvx_object_free(x);
  object_free(client);
}
