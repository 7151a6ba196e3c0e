/*
 * Exercises the object register, which maps a name in a namespace to an object and keeps two
 * counts on it: references held by registrations, and retains that keep the object alive. Tests
 * drive it through small probe objects and read the outcome from return values, the two counts,
 * captured console lines, and a log of events such as "free a" or "client got free". That log is
 * shared by all probes of a test, so it also shows the order in which things happen. Names and
 * symbols are compared by pointer, which works because gensym gives the same symbol for the same
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/registration_testing.h"
#include "tests/kernel/core/object_register_testing.h"
#include "zel/host/registration.h"

namespace {

using namespace zel::test;

using ObjectRegister = Registry;

// The register hands back the object that holds the name, which may not be the one passed in. Here
// b is freed inside the second call, so a caller must go on with the returned pointer and drop its
// own. The reference it gained belongs to a, whose counts both go from 1 to 2.
TEST_F(ObjectRegister, ASecondObjectOfTheClassGetsTheHolder) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  EXPECT_EQ(object_register(nobox(), gensym("regtest_x"), a), a);
  EXPECT_EQ(refcountOf(a), 1);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_x"), b), a);
  EXPECT_EQ(count(events(), "free b"), 1) << "the newcomer is freed";
  EXPECT_EQ(refcountOf(a), 2);
  EXPECT_EQ(retainOf(a), 2);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), a);
  Probe *client = newProbe("client");
  // The client attaches by name, so its log shows when the registration really ends rather than
  // when a count merely drops.
  object_attach(nobox(), gensym("regtest_x"), client);

  // With two references the first unregister lowers both counts from 2 to 1 and returns -1,
  // leaving name and clients alone. The second one ends the registration and returns 0.
  EXPECT_EQ(object_unregister(a), -1) << "still shared";
  EXPECT_EQ(refcountOf(a), 1);
  EXPECT_EQ(retainOf(a), 1);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), a);
  EXPECT_EQ(count(events(), "client got free"), 0);
  EXPECT_EQ(object_unregister(a), 0);
  // Ending the registration notifies clients although a itself is still alive; its memory goes
  // with the freeobject call further down.
  EXPECT_EQ(count(events(), "client got free"), 1);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), nullptr);
  EXPECT_EQ(object_unregister(a), 0) << "not registered any more";
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 1);
  freeobject(ob(client));
}

// The holder and the newcomer are the same object here, so the path that frees a newcomer must not
// run. Each extra registration has to be paired with one more free or unregister.
TEST_F(ObjectRegister, RegisteringAgainUnderTheSameNameCountsAReference) {
  Probe *a = newProbe("a");
  EXPECT_EQ(object_register(nobox(), gensym("regtest_again"), a), a);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_again"), a), a);
  EXPECT_EQ(refcountOf(a), 2);
  EXPECT_EQ(retainOf(a), 2);
  EXPECT_TRUE(events().empty()) << "nothing is freed";
  // Freeing a shared object gives up one reference and one retain: the counts go from 2 to 1 and
  // the name stays. The next free destroys the object and removes the name.
  freeobject(ob(a));
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_again")), a) << "one reference is left";
  freeobject(ob(a));
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_again")), nullptr);
  EXPECT_EQ(count(events(), "free a"), 1);
}

// Both frees go to a, because b was already freed when it met the taken name. The holder that
// registered b owns a reference to a instead.
TEST_F(ObjectRegister, SharedRegistrationSurvivesUntilTheLastHolderFrees) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  object_register(nobox(), gensym("regtest_shared"), a);
  object_register(nobox(), gensym("regtest_shared"), b);
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 0);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_shared")), a);
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 1);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_shared")), nullptr);
}

// Sharing a name requires the same class. On a mismatch the call returns null, but the newcomer is
// freed all the same, so b must not be touched afterwards. The holder gains no reference, which is
// why a single free is enough at the end.
TEST_F(ObjectRegister, AnotherClassCannotTakeTheName) {
  Probe *a = newProbe("a");
  object_register(nobox(), gensym("regtest_class"), a);
  Probe *b = newOtherProbe("b");
  EXPECT_EQ(object_register(nobox(), gensym("regtest_class"), b), nullptr);
  EXPECT_EQ(count(events(), "free b"), 1) << "the newcomer of another class is freed";
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_class")), a);
  EXPECT_EQ(refcountOf(a), 1);
  freeobject(ob(a));
}

// A registered object has one name at a time: registering it under a new name in the same space
// drops the old entry. Moving to a different space is refused instead, as the special names test
// shows.
TEST_F(ObjectRegister, MovingToAnotherNameInTheSameSpace) {
  Probe *a = newProbe("a");
  object_register(nobox(), gensym("regtest_old"), a);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_new"), a), a);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_old")), nullptr);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_new")), a);
  t_symbol *name = nullptr;
  // Either output of the lookup by pointer may be null when the caller has no use for it; here the
  // space is left out.
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &name, a), 0);
  EXPECT_EQ(name, gensym("regtest_new"));
  freeobject(ob(a));
}

TEST_F(ObjectRegister, SpecialNames) {
  Probe *a = newProbe("a");
  // A null name asks the register to pick a unique one, which the caller then learns through the
  // lookup by pointer.
  EXPECT_EQ(object_register(nobox(), nullptr, a), a);
  t_symbol *space = nullptr, *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, a), 0);
  EXPECT_EQ(space, nobox());
  EXPECT_TRUE(symbol_is_unique(name)) << name->s_name;
  // The call still returns the object although the empty name has just taken it out of the
  // register, so a non-null result does not prove that the object is registered.
  EXPECT_EQ(object_register(nobox(), gensym(""), a), a);
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, a), -1) << "the empty name unregisters";
  {
    TestConsole console;
    // Text of the form obj:space:name is kept for looking objects up. Registering under it prints
    // a message and returns the object, yet no entry is made, as the lookup after this block
    // confirms.
    EXPECT_EQ(object_register(nobox(), gensym("obj:nobox:x"), a), a);
    EXPECT_TRUE(hasLine(console, "object_register: trying to register object using single symbol registered object syntax obj:nobox:x"));
  }
  EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:x")), nullptr);
  EXPECT_EQ(object_findregistered(nobox(), nullptr), nullptr);
  EXPECT_EQ(object_findregistered(nobox(), gensym("")), nullptr);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_first"), nullptr), nullptr);
  object_register(nullptr, gensym("regtest_first"), a);
  EXPECT_EQ(object_findregistered(nullptr, gensym("regtest_first")), a) << "a null space is \"nobox\"";
  TestConsole console;
  // The object sits in nobox since the call with the null space, so this request for another space
  // returns null. It leaves the object alive, unlike a clash over a name, and the test can still
  // free it.
  EXPECT_EQ(object_register(gensym("regtest_other"), gensym("regtest_first"), a), nullptr);
  EXPECT_TRUE(hasLine(console, "object_register: object already registered in nobox, cannot reregister in regtest_other"));
  freeobject(ob(a));
}

// Unique names are recycled: ending the registration puts the generated name into a pool. A name
// chosen by the caller must stay out, or it could later be handed to an unrelated object.
TEST_F(ObjectRegister, AnEndedUniqueNameGoesBackToThePool) {
  Probe *a = newProbe("a");
  object_register(nobox(), nullptr, a);
  t_symbol *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(nullptr, &name, a), 0);
  // Read after the name was taken, so the difference measured below comes from the unregister call
  // alone.
  long before = symbol_unique_poolcount();
  EXPECT_EQ(object_unregister(a), 0);
  EXPECT_EQ(symbol_unique_poolcount(), before + 1);
  // The result 1 reports that the name was in the pool before this call, so releasing twice does
  // not add it twice.
  EXPECT_EQ(symbol_unique_release(name), 1) << "the name waits in the pool already";

  object_register(nobox(), gensym("regtest_plain"), a);
  before = symbol_unique_poolcount();
  object_unregister(a);
  EXPECT_EQ(symbol_unique_poolcount(), before) << "other names stay out of the pool";
  freeobject(ob(a));
}

// Clients hear "willfree" first, then "free", and the object's own free routine runs last. A
// client may therefore rely on the server still existing while it handles either message.
TEST_F(ObjectRegister, FreeingARegisteredObjectTellsItsClientsInOrder) {
  Probe *a = newProbe("a"), *client = newProbe("client");
  object_register(nobox(), gensym("regtest_freed"), a);
  object_attach(nobox(), gensym("regtest_freed"), client);
  freeobject(ob(a));
  EXPECT_EQ(events(), (std::vector<std::string>{"client got willfree", "client got free", "free a"}));
  events().clear();
  freeobject(ob(client));
  EXPECT_EQ(events(), (std::vector<std::string>{"free client"})) << "the client had left its server already";
}

// The pointer map is what answers whether an object is registered without knowing its name, so it
// has to gain and lose its entry together with the name table.
TEST_F(ObjectRegister, ThePointerMapFollowsRegistration) {
  Probe *a = newProbe("a");
  EXPECT_FALSE(zel::registration::inPointerMap(a));
  object_register(nobox(), gensym("regtest_pointer"), a);
  EXPECT_TRUE(zel::registration::inPointerMap(a));
  object_unregister(a);
  EXPECT_FALSE(zel::registration::inPointerMap(a));
  freeobject(ob(a));
}

// An object marked to register on demand is in no table until its name is
// asked for; asking registers it under a fresh name once, detaching asks
// nothing, an attach by pointer works as for any registered object, and
// freeing it returns the name to the pool.
TEST_F(ObjectRegister, OnDemandRegistrationWaitsForTheFirstAsking) {
  Probe *a = newProbe("a"), *client = newProbe("client");
  ASSERT_EQ(zel::registration::registerOnDemand(nullptr, a), 0);
  EXPECT_EQ(zel::registration::registerOnDemand(nullptr, a), 0) << "marking again changes nothing";
  EXPECT_FALSE(zel::registration::inPointerMap(a));
  // Detaching must not count as asking for the name. If it did, the object would be registered
  // here and the check on the next line would fail.
  EXPECT_EQ(object_detach_byptr(client, a), -1) << "nothing to detach from, and no name taken for it";
  EXPECT_FALSE(zel::registration::inPointerMap(a));

  t_symbol *space = nullptr, *name = nullptr, *again = nullptr;
  // This first lookup by pointer does the delayed registration; the null space given with the mark
  // resolves to nobox.
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, a), 0);
  EXPECT_EQ(space, nobox());
  EXPECT_TRUE(symbol_is_unique(name));
  EXPECT_EQ(object_findregistered(nobox(), name), a);
  ASSERT_EQ(object_findregisteredbyptr(nullptr, &again, a), 0);
  EXPECT_EQ(again, name) << "one name, taken once";
  EXPECT_EQ(refcountOf(a), 1);
  EXPECT_EQ(zel::registration::registerOnDemand(nullptr, a), -1) << "registered already";

  ASSERT_EQ(object_attach_byptr(client, a), 0);
  object_notify(a, gensym("regtest_ping"), nullptr);
  EXPECT_EQ(count(events(), "client got regtest_ping"), 1);
  // Taken after the unique name was drawn, so freeing the object must raise it by exactly one.
  const long pooled = symbol_unique_poolcount();
  freeobject(ob(a));
  EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
  EXPECT_EQ(symbol_unique_poolcount(), pooled + 1);
  freeobject(ob(client));
}

// Threads that ask at once for the name of an object marked to register on
// demand all get the one name it took. Run under ThreadSanitizer in CI.
TEST_F(ObjectRegister, OnDemandRegistrationTakesOneNameWhenAskedAtOnce) {
  constexpr int kThreads = 8;
  Probe *a = newProbe("a");
  ASSERT_EQ(zel::registration::registerOnDemand(nullptr, a), 0);
  // Sized before the threads start, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<t_symbol *> names(kThreads, nullptr);
  std::vector<std::thread> askers;
  for (int i = 0; i < kThreads; ++i)
    askers.emplace_back([&names, a, i] { object_findregisteredbyptr(nullptr, &names[i], a); });
  // Joining comes before the results are read; it also makes the writes of the threads visible
  // here.
  for (std::thread &t : askers) t.join();
  // Without this check the comparison below would pass if every lookup had failed and left null
  // behind.
  ASSERT_NE(names[0], nullptr);
  for (t_symbol *name : names) EXPECT_EQ(name, names[0]);
  EXPECT_EQ(object_findregistered(nobox(), names[0]), a);
  EXPECT_EQ(refcountOf(a), 1);
  freeobject(ob(a));
}

// The mark names the space the object goes to, and an explicit
// registration ends it.
TEST_F(ObjectRegister, OnDemandRegistrationYieldsToAnExplicitOne) {
  Probe *a = newProbe("a");
  t_symbol *space = gensym("regtest_ondemand_space");
  ASSERT_EQ(zel::registration::registerOnDemand(space, a), 0);
  EXPECT_EQ(object_register(space, gensym("regtest_explicit"), a), a);
  // With the mark gone, unregistering leaves a plain unregistered object. Were the mark still
  // active, the lookup by pointer below would register it again and return 0.
  object_unregister(a);
  t_symbol *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &name, a), -1) << "the explicit registration ended the mark";
  freeobject(ob(a));

  Probe *b = newProbe("b");
  ASSERT_EQ(zel::registration::registerOnDemand(space, b), 0);
  // The lookup registers b in the space given with the mark, not in nobox, and the next check
  // finds it there under its generated name.
  ASSERT_EQ(object_findregisteredbyptr(nullptr, &name, b), 0);
  EXPECT_EQ(object_findregistered(space, name), b);
  freeobject(ob(b));
  EXPECT_EQ(object_findregistered(space, name), nullptr);
}

// The wanted name is used as it stands if free; otherwise the lowest free number from 1 up is
// appended to the base. The result is the name taken, not the object.
TEST_F(ObjectRegister, NumberedNames) {
  Probe *a = newProbe("a"), *b = newProbe("b"), *c = newProbe("c"), *d = newProbe("d");
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_foo"), a), gensym("regtest_foo"));
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_foo"), b), gensym("regtest_foo[1]"));
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_foo"), c), gensym("regtest_foo[2]"));
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_foo[1]")), b);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_foo[2]")), c);
  // The name regtest_foo[1] is held by b, so the base is cut back to regtest_foo. Numbers 1 and 2
  // are taken, which leaves 3; without the cut the result would be a doubly numbered name.
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_foo[1]"), d), gensym("regtest_foo[3]"))
      << "the base ends before the first \"[\"";
  // Unregistering b opens a gap at 1 while 2 and 3 stay in use, so the search has to start from
  // the bottom to find it.
  object_unregister(b);
  Probe *e = newProbe("e");
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_foo"), e), gensym("regtest_foo[1]")) << "a freed number is reused";

  Probe *f = newProbe("f"), *g = newProbe("g");
  object_register(nobox(), gensym("regtest_bar[1]"), f);
  // The plain base regtest_bar is free but is not offered: once the wanted name is taken, the
  // search goes through numbered names, and 1 is in use.
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_bar[1]"), g), gensym("regtest_bar[2]"));
  for (Probe *p : {a, b, c, d, e, f, g}) freeobject(ob(p));
}

// Refusals return null and leave the object alive and unregistered, so b can still be queried and
// freed. This differs from object_register, which frees the newcomer when a name is taken.
TEST_F(ObjectRegister, NumberedNamesRefuseWhatDoesNotFit) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  EXPECT_EQ(object_register_unique(nullptr, gensym("regtest_n"), a), nullptr);
  EXPECT_EQ(object_register_unique(nobox(), nullptr, a), nullptr);
  EXPECT_EQ(object_register_unique(nobox(), gensym("regtest_n"), nullptr), nullptr);
  EXPECT_EQ(object_register_unique(gensym(""), gensym("regtest_n"), a), nullptr) << "the empty space has no table";
  std::string longName(300, 'n');
  EXPECT_EQ(object_register_unique(nobox(), gensym(longName.c_str()), a), gensym(longName.c_str()))
      << "a free long name is used as it is";
  EXPECT_EQ(object_register_unique(nobox(), gensym(longName.c_str()), b), nullptr)
      << "its numbered variant would not fit";
  t_symbol *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &name, b), -1) << "nothing was registered";
  freeobject(ob(a));
  freeobject(ob(b));
}

TEST_F(ObjectRegister, SingleSymbolNames) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  object_register(nobox(), gensym("regtest_ss"), a);
  object_register(gensym("regtest_space"), gensym("with:colon"), b);
  EXPECT_EQ(reg_object_singlesym(nobox(), gensym("regtest_ss")), gensym("obj:nobox:regtest_ss"));
  EXPECT_EQ(reg_object_singlesym(nobox(), gensym("regtest_none")), nullptr);
  // The colon inside the name is kept, because splitting uses the first colon after the prefix:
  // the space is regtest_space and the rest, with:colon, is the name.
  EXPECT_EQ(reg_object_singlesymbyptr(b), gensym("obj:regtest_space:with:colon"));
  Probe *loner = newProbe("loner");
  EXPECT_EQ(reg_object_singlesymbyptr(loner), nullptr);

  struct Row {
    const char *text;
    t_zel_err result;
    const char *space;
    const char *name;
    Probe *object;
  };
  // The failing rows cover, in order, a well-formed name nobody holds, no second colon, a missing
  // obj prefix, and a name looked for in the wrong space.
  const Row rows[] = {
      {"obj:nobox:regtest_ss", 0, "nobox", "regtest_ss", a},
      {"obj:regtest_space:with:colon", 0, "regtest_space", "with:colon", b},
      {"obj:nobox:regtest_none", -1, nullptr, nullptr, nullptr},
      {"obj:nocolon", -1, nullptr, nullptr, nullptr},
      {"nobox:regtest_ss", -1, nullptr, nullptr, nullptr},
      {"obj:box:regtest_ss", -1, nullptr, nullptr, nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // The outputs start with non-null values so that the failing rows prove they are reset to null
    // rather than left untouched.
    t_symbol *space = gensym("x"), *name = gensym("x");
    t_object *x = ob(loner);
    EXPECT_EQ(reg_object_singlesym_split_resolve(gensym(row.text), &space, &name, &x), row.result);
    EXPECT_EQ(space, row.space ? gensym(row.space) : nullptr);
    EXPECT_EQ(name, row.name ? gensym(row.name) : nullptr);
    EXPECT_EQ(x, row.object ? ob(row.object) : nullptr);
  }
  t_symbol *space = nullptr, *name = nullptr;
  // The object output is optional, while the source symbol and the space output are required, as
  // the two calls after this one show.
  EXPECT_EQ(reg_object_singlesym_split_resolve(gensym("obj:nobox:regtest_ss"), &space, &name, nullptr), 0);
  EXPECT_EQ(reg_object_singlesym_split_resolve(nullptr, &space, &name, nullptr), -1);
  EXPECT_EQ(reg_object_singlesym_split_resolve(gensym("obj:nobox:regtest_ss"), nullptr, &name, nullptr), -1);
  std::string huge = "obj:" + std::string(3000, 's') + ":n";
  EXPECT_EQ(reg_object_singlesym_split_resolve(gensym(huge.c_str()), &space, &name, nullptr), -1)
      << "a part longer than its buffer is refused";
  for (Probe *p : {a, b, loner}) freeobject(ob(p));
}

TEST_F(ObjectRegister, FindingBySingleSymbolName) {
  Probe *a = newProbe("a"), *plain = newProbe("plain");
  object_register(nobox(), gensym("regtest_find"), a);
  EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:regtest_find")), a);
  {
    TestConsole console;
    // The full form carries its own space. When that differs from the space asked for, the lookup
    // reports the mismatch and returns null, even though the object exists in nobox.
    EXPECT_EQ(object_findregistered(gensym("box"), gensym("obj:nobox:regtest_find")), nullptr);
    EXPECT_TRUE(hasLine(console,
                        "object_findregistered: looking for single sym registered object obj:nobox:regtest_find in "
                        "namespace:box, but found in nobox"));
  }
  // A name that resolves to nothing is looked up as an ordinary name; such
  // a name cannot be registered, so nothing is found.
  TestConsole console;
  EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:regtest_nothing")), nullptr);
  EXPECT_TRUE(console.lines().empty());
  freeobject(ob(a));
  freeobject(ob(plain));
}

TEST_F(ObjectRegister, NamesOfASpace) {
  t_symbol *space = gensym("regtest_names_space");
  EXPECT_EQ(reg_object_namespace_lookup(space), nullptr) << "never made by looking";
  long n = 0;
  t_symbol **names = nullptr;
  // A space without a table is an error, not an empty list.
  EXPECT_EQ(object_register_getnames(space, &n, &names), -1);
  Probe *a = newProbe("a"), *b = newProbe("b");
  object_register(space, gensym("one"), a);
  object_register(space, gensym("two"), b);
  ASSERT_NE(reg_object_namespace_lookup(space), nullptr);
  EXPECT_EQ(object_register_getnames(space, &n, &names), 0);
  ASSERT_EQ(n, 2);
  std::vector<std::string> got{names[0]->s_name, names[1]->s_name};
  // The order of names within a table is not part of the contract, so they are sorted before
  // comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
  // The array belongs to the caller and is released with sysmem_freeptr; the symbols it points to
  // are not freed.
  sysmem_freeptr(names);
  EXPECT_EQ(reg_object_namespace_lookup(gensym("")), nullptr);
  // Finding by name creates the table of a space it has not seen, even when nothing is found,
  // whereas reg_object_namespace_lookup leaves the space as it was.
  EXPECT_EQ(object_findregistered(gensym("regtest_looked_up"), gensym("x")), nullptr);
  EXPECT_NE(reg_object_namespace_lookup(gensym("regtest_looked_up")), nullptr) << "look-ups make the table";
  freeobject(ob(a));
  freeobject(ob(b));
}

TEST_F(ObjectRegister, DebugTrace) {
  // The traces checked below are read with debugging switched on; it is switched off again before
  // the last frees.
  g_zel_debug.store(1);
  Probe *a = newProbe("a"), *b = newProbe("b"), *client = newProbe("client");
  TestConsole console;
  object_register(nobox(), gensym("regtest_debug"), a);
  char line[128];
  // The trace prints the address of the space's symbol, not its text, so the expected line has to
  // be built at run time.
  std::snprintf(line, sizeof line, "registering: regtest_debug in %p", (void *)nobox());
  EXPECT_TRUE(hasLine(console, line));
  object_register(nobox(), gensym("regtest_debug"), b);
  object_attach(nobox(), gensym("regtest_debug"), client);
  object_attach(nobox(), gensym("regtest_debug"), client);
  // The message names a as the server, since b was freed on registering and the name still leads
  // to a.
  std::snprintf(line, sizeof line, "object_attach: object %p is already attached to object %p", (void *)client, (void *)a);
  EXPECT_TRUE(hasLine(console, line));
  object_detach(nobox(), gensym("regtest_debug"), client);
  object_detach(nobox(), gensym("regtest_debug"), client);
  std::snprintf(line, sizeof line, "object_detach: object %p wasn't attached to object %p", (void *)client, (void *)a);
  EXPECT_TRUE(hasLine(console, line));
  object_unregister(a);
  std::snprintf(line, sizeof line, "unregistering: regtest_debug in %p. ref count now 1", (void *)nobox());
  EXPECT_TRUE(hasLine(console, line));
  object_unregister(a);
  std::snprintf(line, sizeof line, "unregistering: regtest_debug in %p. ref count now 0", (void *)nobox());
  EXPECT_TRUE(hasLine(console, line));

  object_register(nobox(), nullptr, a);
  t_symbol *name = nullptr;
  object_findregisteredbyptr(nullptr, &name, a);
  object_unregister(a);
  EXPECT_TRUE(hasLine(console, std::string("object_unregister: slating unique sym ") + name->s_name + " for reuse"));
  // Registering under a pooled name by hand does not take it out of the pool, so the unregister
  // that follows finds it there and prints the other message.
  object_register(nobox(), name, a);
  object_unregister(a);
  EXPECT_TRUE(hasLine(console, std::string("object_unregister: unique sym ") + name->s_name + " is already in the unique pool"));

  object_register(nobox(), gensym("regtest_debug2"), a);
  object_register(nobox(), gensym("regtest_debug2"), a);
  // Two registrations and this retain make three holds, which is why three frees follow. The first
  // one brings the registration count from 2 to 1, as the trace says.
  object_retain(ob(a));
  freeobject(ob(a));
  std::snprintf(line, sizeof line, "decrementing: regtest_debug2 in %p. ref count now 1", (void *)nobox());
  EXPECT_TRUE(hasLine(console, line));
  g_zel_debug.store(0);
  freeobject(ob(a));
  freeobject(ob(a));
  freeobject(ob(client));
}

}  // namespace
