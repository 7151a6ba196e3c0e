/*
 * Follows objects from allocation to their last free and checks what each step leaves behind:
 * header fields, return codes, console lines and the order of events. Probes and the destructors
 * defined here write to one shared event log, which the fixture empties before each test so that
 * whole sequences can be compared. Tests that read an object after its free first have freed
 * blocks held, and release them afterwards. Classes made for one test are freed after their
 * instances, while those registered under a name stay.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "zel/eventcontext.h"

namespace {

using namespace zel::test;

class Object : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
};

t_object *alloc(t_class *c) { return static_cast<t_object *>(object_alloc(c)); }

std::string hex(const void *p) {
  char text[32];
  std::snprintf(text, sizeof text, "%lx", (unsigned long)(uintptr_t)p);
  return text;
}

TEST_F(Object, EveryObjectStartsWithTheHeader) {
  t_class *c = class_new("objtest_plain", nullptr, nullptr, 96, nullptr, 0);
  t_object *x = alloc(c);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->o_messlist, c->methods + 1);
  EXPECT_EQ(x->o_magic, OBJECT_MAGIC);
  EXPECT_EQ(x->o_inlet, nullptr);
  EXPECT_EQ(x->o_outlet, nullptr);
  // The rest of the 96 bytes must be zero, because constructors such as madeGimme set one field
  // and leave the others as object_alloc made them.
  const auto *body = reinterpret_cast<const unsigned char *>(x + 1);
  for (size_t i = 0; i < 96 - sizeof(t_object); ++i) ASSERT_EQ(body[i], 0) << i;
  EXPECT_EQ(object_class(x), c);
  EXPECT_EQ(object_classname(x), gensym("objtest_plain"));
  freeobject(x);

  t_class *tiny = class_new("objtest_tiny", nullptr, nullptr, 3 * sizeof(void *), nullptr, 0);
  // Three words are too few for the full header, so this flag must be set before object_alloc;
  // without it the allocation is refused, as the 24-byte case of the next test shows on a 64-bit
  // build.
  tiny->short_header = 1;
  t_object *t = alloc(tiny);
  EXPECT_EQ(t->o_magic, OBJECT_MAGIC);
  EXPECT_EQ(reinterpret_cast<void **>(t)[2], nullptr) << "its data follows the two header words";
  freeobject(t);
  class_free(tiny);
  class_free(c);
}

TEST_F(Object, NoInstanceWithoutRoomForTheHeader) {
  for (long size : {0L, 8L, 24L}) {
    SCOPED_TRACE(size);
    t_class *c = class_new("objtest_small", nullptr, nullptr, size, nullptr, 0);
    EXPECT_EQ(object_alloc(c), nullptr);
    class_free(c);
  }
  EXPECT_EQ(object_alloc(nullptr), nullptr);
}

TEST_F(Object, AFreedObjectIsRefused) {
  // Keeps the freed memory readable, since the checks below look at the old magic word and at the
  // probe's value after the free.
  zel::object::holdFreedBlocks(true);
  Probe *p = newProbe("gone");
  t_object *x = ob(p);
  freeobject(x);
  EXPECT_EQ(x->o_magic, 0) << "freeing clears the magic word";
  EXPECT_EQ(object_isnogood(x), 1);
  {
    ConsoleCapture console;
    freeobject(x);
    EXPECT_TRUE(console.contains("freeobject: " + hex(x) + ": bad object")) << console.text();
  }
  {
    ConsoleCapture console;
    EXPECT_EQ(object_method(x, gensym("poke"), (void *)1), nullptr);
    EXPECT_TRUE(console.contains("method poke called on invalid object")) << console.text();
  }
  {
    ConsoleCapture console;
    // A failed look-up gives the address of nullfn rather than null, so there is still a function
    // to call.
    EXPECT_EQ(getfn(x, gensym("poke")), fn(nullfn));
    EXPECT_EQ(zgetfn(x, gensym("poke")), fn(nullfn));
    EXPECT_TRUE(console.contains("getfn (poke): corrupt object"));
    EXPECT_TRUE(console.contains("zgetfn (poke): corrupt object"));
  }
  EXPECT_EQ(object_notify(x, gensym("hello"), nullptr), -1);
  EXPECT_EQ(p->value, 0) << "no method ran on the freed object";
  EXPECT_EQ(count(events(), "free gone"), 1);
  // Holding ends before the release, so blocks freed later are not kept as well. After the release
  // neither x nor p may be read.
  zel::object::holdFreedBlocks(false);
  zel::object::releaseHeldBlocks();
  {
    ConsoleCapture console;
    freeobject(nullptr);
    EXPECT_TRUE(console.contains("freeobject: 0: bad object"));
  }
  EXPECT_EQ(object_free(nullptr), KERR_BADPTR);
  EXPECT_EQ(object_isnogood(nullptr), 1);
}

// Each retain pays for one later free, whichever call makes it: freeobject uses up the first,
// object_release the second, and object_free finds none left and runs the destructor.
// object_release returns null here while the object still lives.
TEST_F(Object, TwoRetainsAndThreeFreesFreeOnTheThird) {
  Probe *p = newProbe("held");
  EXPECT_EQ(object_retain(ob(p)), KERR_NONE);
  EXPECT_EQ(object_retain(ob(p)), KERR_NONE);
  freeobject(ob(p));
  EXPECT_EQ(object_release(ob(p)), nullptr);
  EXPECT_EQ(count(events(), "free held"), 0);
  EXPECT_EQ(object_free(ob(p)), KERR_NONE);
  EXPECT_EQ(count(events(), "free held"), 1);
  EXPECT_EQ(object_retain(nullptr), KERR_GENERIC);
}

void *baseFree(Probe *x) {
  events().push_back(std::string("base destructor ") + x->tag);
  return nullptr;
}
void *subFree(Probe *x) {
  events().push_back(std::string("sub destructor ") + x->tag);
  long freeing = within_freeobject();
  events().push_back(freeing > 0 ? "inside freeobject" : "outside freeobject");
  return nullptr;
}

TEST_F(Object, FreeOrderClientsFirstThenEachDestructorOnce) {
  t_class *base = class_new("objtest_base", nullptr, fn(baseFree), sizeof(Probe), nullptr, 0);
  t_class *sub = class_new("objtest_sub", nullptr, fn(subFree), sizeof(Probe), nullptr, 0);
  // Names the same function as its superclass, which would run it twice if each level were called
  // without comparing.
  t_class *same = class_new("objtest_same", nullptr, fn(baseFree), sizeof(Probe), nullptr, 0);
  sub->superclass = base;
  same->superclass = base;
  for (t_class *c : {base, sub, same}) class_register(gensym("nobox"), c);

  auto *x = static_cast<Probe *>(object_alloc(sub));
  x->tag = "x";
  Probe *client = newProbe("client");
  ASSERT_EQ(object_attach_byptr_register(client, x, gensym("nobox")), 0);
  freeobject(ob(x));
  // Both notices reach the client before the first destructor, while x is still whole; the
  // destructors then run from the subclass up to the superclass.
  EXPECT_EQ(events(), (std::vector<std::string>{"client got willfree", "client got free", "sub destructor x",
                                                "inside freeobject", "base destructor x"}));
  EXPECT_EQ(within_freeobject(), 0);

  events().clear();
  auto *y = static_cast<Probe *>(object_alloc(same));
  y->tag = "y";
  freeobject(ob(y));
  EXPECT_EQ(events(), (std::vector<std::string>{"base destructor y"})) << "a shared destructor runs once";

  events().clear();
  freeobject(ob(client));
  EXPECT_EQ(events(), (std::vector<std::string>{"free client"}));
}

// What the destructor of a plain object (no superclass, no store, no inlet
// or outlet) does to it before freeobject's last steps.
enum class Gives { Nothing, AStore, AnOutlet };
// A destructor receives the object alone, so the test tells it what to do, and reads what it saw,
// through these two globals; -1 means that it has not run.
Gives g_gives = Gives::Nothing;
long g_freeingInside = -1;
// Adds a store or an outlet when the free is already under way. An object that began with neither
// must therefore be looked at again after its destructor, or the addition would leak.
void *givingFree(Probe *x) {
  g_freeingInside = within_freeobject();
  if (g_gives == Gives::AStore) object_obex_storelong(x, gensym("late"), 1);
  if (g_gives == Gives::AnOutlet) outlet_new(x, nullptr);
  return nullptr;
}

// Most objects freed have nothing to let go of before their destructor;
// those still run it inside the freeing count, leave this thread's contexts
// and watches and "#X", and what the destructor gave them goes too.
TEST_F(Object, AnObjectWithoutStoreOrInletsEndsAsAnyOther) {
  t_class *c = class_new("objtest_giving", nullptr, fn(givingFree), sizeof(Probe), nullptr, 0);
  // The first round makes what is made once (symbols, classes), the second counts.
  for (int round = 0; round < 2; ++round) {
    for (Gives gives : {Gives::Nothing, Gives::AStore, Gives::AnOutlet}) {
      SCOPED_TRACE((int)gives);
      // Held blocks are let go before counting, and again before the second count, so that an
      // earlier free cannot shift the difference. The first count precedes the allocation, so the
      // object itself must be gone as well.
      zel::object::releaseHeldBlocks();
      long long before = zel::sysmem::liveAllocations();
      t_object *x = alloc(c);
      ASSERT_NE(x, nullptr);
      ASSERT_EQ(x->o_inlet, nullptr);
      g_gives = gives;
      g_freeingInside = -1;
      // Binds the object to a symbol that other code shares, so the old binding is kept and put
      // back after the check.
      t_object *boundBefore = gensym("#X")->s_thing;
      gensym("#X")->s_thing = x;
      // Makes the object the subject of a context on this thread; freeobject must clear that
      // pointer but leave the context itself, which the test ends.
      t_eventcontext *context = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, x);
      {
        zel::object::FreeWatch watch(x);
        freeobject(x);
        EXPECT_TRUE(watch.freed());
      }
      EXPECT_EQ(context->ec_object, nullptr);
      eventcontext_end();
      EXPECT_EQ(gensym("#X")->s_thing, nullptr);
      gensym("#X")->s_thing = boundBefore;
      EXPECT_GT(g_freeingInside, 0) << "the destructor runs inside freeobject";
      EXPECT_EQ(within_freeobject(), 0);
      zel::object::releaseHeldBlocks();
      if (round == 1) EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "nothing the destructor made stays";
    }
  }
  g_gives = Gives::Nothing;
  class_free(c);
}

// One body for three constructors, each filling the fields it needs. They all create instances of
// madeClass, so the class asked for by name decides how arguments are converted but is not the
// class of the result.
struct Made {
  t_object ob;
  t_atom_long n;
  double f;
  t_symbol *s;
  long count;
};

t_class *madeClass();

void *madeGimme(t_symbol *, long count, t_atom *) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  x->count = count;
  return x;
}

void *madeTyped(t_atom_long n, double f, t_symbol *s) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  x->n = n;
  x->f = f;
  x->s = s;
  return x;
}

// Declared with atomtype_cant, so the arguments arrive as raw machine words: 4 and 5 give n = 9.
void *madeUntyped(void *a, void *b) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  x->n = (t_atom_long)a + (t_atom_long)b;
  return x;
}

t_class *madeClass() {
  static t_class *c = class_new("objtest_made", nullptr, nullptr, sizeof(Made), nullptr, 0);
  return c;
}

t_atom along(t_atom_long v) {
  t_atom a;
  a.a_type = atomtype_long;
  a.a_w.w_long = v;
  return a;
}
t_atom afloat(double v) {
  t_atom a;
  a.a_type = atomtype_float;
  a.a_w.w_float = v;
  return a;
}
t_atom asym(const char *s) {
  t_atom a;
  a.a_type = atomtype_sym;
  a.a_w.w_sym = gensym(s);
  return a;
}

TEST_F(Object, CreationByNameConvertsArguments) {
  t_class *gimme = class_new("objtest_gimme", fn(madeGimme), nullptr, sizeof(Made), nullptr, atomtype_gimme, 0);
  t_class *typed = class_new("objtest_typed", fn(madeTyped), nullptr, sizeof(Made), nullptr, atomtype_long,
                             atomtype_float, atomtype_defsym, 0);
  t_class *untyped = class_new("objtest_untyped", fn(madeUntyped), nullptr, sizeof(Made), nullptr,
                               atomtype_cant, 0);
  for (t_class *c : {gimme, typed, untyped}) class_register(gensym("nobox"), c);

  t_atom two[2] = {along(1), asym("a")};
  auto *g = static_cast<Made *>(object_new_typed(gensym("nobox"), gensym("objtest_gimme"), 2, two));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 2);

  // The long takes -2.9 cut to -2, the float takes the integer 3 as 3.0, and the symbol has a
  // default, so two atoms satisfy three types.
  t_atom args[2] = {afloat(-2.9), along(3)};
  auto *t = static_cast<Made *>(object_new_typed(gensym("nobox"), gensym("objtest_typed"), 2, args));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->n, -2) << "a float for an integer is truncated toward zero";
  EXPECT_EQ(t->f, 3.0);
  EXPECT_EQ(t->s, gensym("")) << "a missing defaulted symbol is the empty symbol";

  // The symbol "#1" counts as 0 where a number is due, while the ordinary word in the same place
  // further down makes the creation fail.
  t_atom placeholder[2] = {asym("#1"), afloat(0.5)};
  auto *p = static_cast<Made *>(object_new_typed(gensym("nobox"), gensym("objtest_typed"), 2, placeholder));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->n, 0);

  t_atom one[1] = {along(1)};
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("objtest_typed"), 1, one), nullptr) << "missing float";
  t_atom bad[2] = {asym("word"), afloat(1)};
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("objtest_typed"), 2, bad), nullptr);

  auto *u = static_cast<Made *>(object_new(gensym("nobox"), gensym("objtest_untyped"), (void *)4, (void *)5));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->n, 9);
  EXPECT_EQ(object_new(gensym("nobox"), gensym("objtest_nonesuch")), nullptr);
  for (Made *m : {g, t, p, u}) freeobject(&m->ob);
}

TEST_F(Object, CloneCopiesTheBodyButNotTheStore) {
  Probe *p = newProbe("original");
  p->value = 42;
  // Storing under a key gives the original a store, reached through o_inlet. Were that pointer
  // copied, freeing both objects would release the store twice.
  object_obex_store(ob(p), gensym("k"), nullptr);
  ASSERT_NE(ob(p)->o_inlet, nullptr);
  auto *copy = reinterpret_cast<Probe *>(object_clone_generic(ob(p)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->value, 42);
  EXPECT_STREQ(copy->tag, "original");
  EXPECT_EQ(ob(copy)->o_inlet, nullptr) << "the copy shares no inlets or store";
  EXPECT_EQ(object_obex_get(copy), nullptr);
  // object_clone needs a class that can clone, which the generic copy above does without; the
  // class of method objects is one.
  EXPECT_EQ(object_clonable(ob(p)), 0);
  EXPECT_EQ(object_clone(ob(p)), nullptr) << "the class cannot clone";
  freeobject(ob(copy));
  freeobject(ob(p));

  t_object *mo = method_object_new(fn(probePoke), "poke", atomtype_cant, 0);
  EXPECT_EQ(object_clonable(mo), 1);
  t_object *moCopy = object_clone(mo);
  ASSERT_NE(moCopy, nullptr);
  EXPECT_EQ(method_object_getname(moCopy), gensym("poke"));
  EXPECT_EQ(method_object_getmethod(moCopy), fn(probePoke));
  freeobject(moCopy);
  freeobject(mo);
}

TEST_F(Object, ValuesFallBackToTheDefault) {
  Probe *p = newProbe("value");
  long n = 0;
  t_atom *atoms = nullptr;
  // The probe class offers no value of its own, so the answer is one symbol atom made from the
  // class name. The array is allocated for the caller, who frees it.
  EXPECT_EQ(object_getvalueof(ob(p), &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atoms[0].a_type, atomtype_sym);
  EXPECT_EQ(atoms[0].a_w.w_sym, gensym("object (probe)"));
  sysmem_freeptr(atoms);
  EXPECT_EQ(object_getvalueof(ob(p), nullptr, &atoms), KERR_BADPTR);
  freeobject(ob(p));
}

void *subpatcherTyped(Probe *x, t_atom_long index, void *) { return index == 0 ? x : nullptr; }

// Answers through the result atom, where subpatcherTyped returns the pointer; the returned null is
// not the answer. For an index other than 0 the atom is left untouched, which has to read as no
// subpatcher.
void *subpatcherBack(Probe *x, t_symbol *, long, t_atom *av, t_atom *result) {
  if (av[0].a_w.w_long == 0) {
    result->a_type = atomtype_obj;
    result->a_w.w_obj = &x->ob;
  }
  return nullptr;
}

TEST_F(Object, PredicatesAndSubpatchers) {
  EXPECT_EQ(object_classname(nullptr), gensym(""));
  EXPECT_EQ(object_classname_compare(nullptr, gensym("")), 1);
  EXPECT_EQ(object_classname_compare(nullptr, nullptr), 0);
  Probe *p = newProbe("pred");
  EXPECT_EQ(object_classname_compare(ob(p), gensym("probe")), 1);
  EXPECT_EQ(isnewex(ob(p)), 0);
  long index = 3;
  EXPECT_EQ(object_subpatcher(ob(p), &index, nullptr), nullptr);
  EXPECT_EQ(index, 3) << "no subpatcher method: the index is left alone";
  freeobject(ob(p));

  for (bool back : {false, true}) {
    SCOPED_TRACE(back);
    t_class *c = class_new(back ? "objtest_subback" : "objtest_subtyped", nullptr, nullptr, sizeof(Probe), nullptr, 0);
    if (back)
      class_addmethod(c, fn(subpatcherBack), "subpatcher", atomtype_gimmeback, 0);
    else
      class_addmethod(c, fn(subpatcherTyped), "subpatcher", atomtype_long, atomtype_cant, 0);
    auto *x = static_cast<Probe *>(object_alloc(c));
    index = 0;
    // The index goes up by one per call even when nothing is found: 0 gives x and leaves 1, then 1
    // gives null and leaves 2. A caller stops on the null result, not on the index.
    EXPECT_EQ(object_subpatcher(ob(x), &index, nullptr), x);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(object_subpatcher(ob(x), &index, nullptr), nullptr);
    EXPECT_EQ(index, 2);
    freeobject(ob(x));
    class_free(c);
  }
}

TEST_F(Object, DirectCallsFindMethodsAndForward) {
  Probe *p = newProbe("target");
  // Poking adds to a running total: 4 here, then 1 through the reference below makes 5, which
  // shows that both calls reached the same probe.
  EXPECT_EQ((t_atom_long)object_method(p, gensym("poke"), (void *)4), 4);
  EXPECT_EQ(object_method(p, gensym("nonesuch")), nullptr) << "a missing method is silent";
  EXPECT_EQ(object_getmethod(p, gensym("nonesuch")), fn(method_false));
  EXPECT_EQ(object_getmethod(p, gensym("poke")), fn(probePoke));
  {
    ConsoleCapture console;
    EXPECT_EQ(object_method(p, nullptr), nullptr);
    EXPECT_EQ(object_method(nullptr, gensym("poke")), nullptr);
    EXPECT_TRUE(console.contains("trying to call NULL method"));
    EXPECT_TRUE(console.contains("method poke called on invalid object"));
  }
  t_object *ref = object_reference_new(ob(p));
  EXPECT_EQ((t_atom_long)object_method(ref, gensym("poke"), (void *)1), 5) << "forwarded to the referenced object";
  EXPECT_EQ(object_getmethod(ref, gensym("poke")), fn(probePoke));
  EXPECT_EQ(object_reference_decorator(ref, gensym("poke")), ob(p));
  freeobject(ref);
  EXPECT_EQ(count(events(), "free target"), 0) << "a reference does not free its object";
  // Sending "free" destroys the probe, so p must not be used after this line.
  object_method(p, gensym("free"));
  EXPECT_EQ(count(events(), "free target"), 1);
}

TEST_F(Object, AttributeLockIsARecursiveMutexObject) {
  Probe *p = newProbe("locked");
  // The lock appears with the first object_attr_lock, so an unlock before it fails. The same
  // thread may lock twice, and owes one unlock for each.
  EXPECT_EQ(object_attr_unlock(ob(p)), KERR_GENERIC) << "no lock yet";
  EXPECT_EQ(object_attr_lock(ob(p)), 0);
  EXPECT_EQ(object_attr_lock(ob(p)), 0);
  EXPECT_EQ(object_attr_unlock(ob(p)), 0);
  EXPECT_EQ(object_attr_unlock(ob(p)), 0);
  t_object *checked = mutex_object_new(0x1);
  EXPECT_EQ(object_classname(checked), gensym("mutex_object"));
  freeobject(checked);
  freeobject(ob(p));
}

TEST_F(Object, DeletionWatcherTellsWhetherItsObjectIsGone) {
  Probe *p = newProbe("watched");
  t_object *w = objectdeletionwatcher_new(ob(p));
  EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(w), 0);
  freeobject(ob(p));
  EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(w), 1);
  freeobject(w);

  Probe *q = newProbe("outlived");
  // Freed before its object, the watcher must detach itself; otherwise the free of q would notify
  // an object that is gone.
  t_object *early = objectdeletionwatcher_new(ob(q));
  freeobject(early);
  freeobject(ob(q));
  EXPECT_EQ(count(events(), "free outlived"), 1);
  t_object *none = objectdeletionwatcher_new(nullptr);
  EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(none), 1);
  freeobject(none);
}

TEST_F(Object, DeletionWatcherFreeEndsTheWatcherItself) {
  Probe *p = newProbe("watchedtoo");
  t_object *w = objectdeletionwatcher_new(ob(p));
  ASSERT_NE(w, nullptr);
  zel::object::holdFreedBlocks(true);
  objectdeletionwatcher_free(w);
  EXPECT_TRUE(object_isnogood(w)) << "the watcher is freed, not only detached";
  zel::object::holdFreedBlocks(false);
  zel::object::releaseHeldBlocks();
  freeobject(ob(p));
  EXPECT_EQ(count(events(), "free watchedtoo"), 1);
  objectdeletionwatcher_free(nullptr);
}

TEST_F(Object, AWatcherThatCouldNotAttachNeverTouchesItsObjectAgain) {
  // Without an extension store nothing can attach to the object.
  static t_class *storeless = [] {
    t_class *k = class_new("teststorelesswatched", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // An offset of -1 leaves the class without a store; it is set here, before the class is
    // registered or has an instance.
    class_obexoffset_set(k, -1);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<t_object *>(object_alloc(storeless));
  ASSERT_NE(x, nullptr);
  t_object *w = objectdeletionwatcher_new(x);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(w), 0);
  freeobject(x);
  // The sanitizer build tells if freeing the watcher reads the freed object.
  freeobject(w);
}

TEST_F(Object, DictionaryArgumentNeedsADictionary) {
  t_atom a = along(3);
  EXPECT_EQ(object_dictionaryarg(1, &a), nullptr);
  EXPECT_EQ(object_dictionaryarg(0, nullptr), nullptr);
  Probe *p = newProbe("notadict");
  t_atom o;
  o.a_type = atomtype_obj;
  o.a_w.w_obj = ob(p);
  // An object atom is not enough; the object itself has to be a dictionary.
  EXPECT_EQ(object_dictionaryarg(1, &o), nullptr);
  freeobject(ob(p));
}

}  // namespace
