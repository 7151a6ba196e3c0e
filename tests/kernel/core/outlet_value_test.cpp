// Senders that choose the message from atoms, the direct call to connected
// owners, substitute delivery, value references and the message cache.

#include <algorithm>

#include "kernel/core/outlet_send_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "tests/kernel/core/outlet_testing.h"
#include "zel/dictionary.h"
#include "zel/value_registry.h"
#include "zel/zelstring.h"

namespace zel::test {
namespace {

// calls() hands back the recorded lines and empties the record, so a second check within a test
// sees what was sent since the first one.
class Senders : public OutletTest {
 protected:
  void *connectedOutlet(Recv *to) {
    void *o = outlet_new(recv("src"), nullptr);
    outlet_add(o, to);
    return o;
  }
};

// A symbol in front names the message and the other atoms become its arguments, a number in front
// makes a list, and a single number goes out by its own type. In the record a symbol among the
// arguments carries a leading quote mark, which is how 'a in the second line differs from a
// message name.
TEST_F(Senders, AtomsChooseTheMessage) {
  Recv *r = recv("r");
  void *o = connectedOutlet(r);
  t_atom bar;
  atom_setsym(&bar, gensym("bar"));
  outlet_atoms(o, 1, &bar);
  t_atom mixed[3];
  atom_setlong(&mixed[0], 1);
  atom_setsym(&mixed[1], gensym("a"));
  atom_setlong(&mixed[2], 2);
  outlet_atoms(o, 3, mixed);
  t_atom foo[2];
  atom_setsym(&foo[0], gensym("foo"));
  atom_setfloat(&foo[1], 1.5);
  outlet_atoms(o, 2, foo);
  outlet_atoms(o, 1, &mixed[0]);
  // The count decides, not the pointer: with 0 atoms nothing is sent and the result is null,
  // although mixed still holds three.
  EXPECT_EQ(outlet_atoms(o, 0, mixed), nullptr);
  outlet_atoms_prefix(o, gensym("pre"), 1, &mixed[0]);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r bar", "r list 1 'a 2", "r foo 1.5", "r int 1", "r pre 1"}));
}

TEST_F(Senders, AtomarrayWhoseFirstAtomIsASymbolIsAMessage) {
  Recv *r = recv("r");
  void *o = connectedOutlet(r);
  t_atom atoms[2];
  atom_setsym(&atoms[0], gensym("foo"));
  atom_setlong(&atoms[1], 4);
  t_atomarray *a = atomarray_new(2, atoms);
  outlet_atomarray(o, a);
  freeobject(reinterpret_cast<t_object *>(a));
  EXPECT_EQ(calls(), (std::vector<std::string>{"r foo 4"}));
}

TEST_F(Senders, PrefixWithAnUnregisteredObjectIsLoggedAndSendsNothing) {
  Recv *r = recv("r");
  void *o = connectedOutlet(r);
  t_atom a;
  atom_setobj(&a, &recv("loose")->ob);
  EXPECT_EQ(outlet_atoms_prefix(o, nullptr, 1, &a), nullptr);
  EXPECT_TRUE(calls().empty());
}

// Takes its arguments as raw pointers, so the test can pass a small integer through the void * and
// read it back by way of t_ptr_int.
void *ownerCall(Recv *x, void *a, void *) {
  recordf("%s called %lld", tagOf(x).c_str(), (long long)(t_ptr_int)a);
  return nullptr;
}

TEST_F(Senders, MsgCallsOwnersOfTheNamedClassOnly) {
  // The class is kept in a static, so it is built and registered once per process even if the test
  // is repeated. Its size is that of Recv, which the cast of the object_alloc result to Recv *
  // depends on.
  static t_class *c = [] {
    t_class *k = class_new("outlettest_callee", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(ownerCall), "poke", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *callee = own(static_cast<Recv *>(object_alloc(c)));
  callee->tag = "callee";
  Recv *other = recv("other");
  void *o = outlet_new(recv("src"), nullptr);
  outlet_doadd(o, inlet_new(callee, nullptr));
  outlet_doadd(o, inlet_new(other, nullptr));
  outlet_doadd(o, callee);  // not an inlet: not called
  // Three receivers are connected but one line is recorded: other has a different class, callee
  // added directly is skipped, and callee behind its inlet is called with 3. The next send names a
  // class that none of them has, so 4 does not show up.
  outlet_msg(o, gensym("outlettest_callee"), gensym("poke"), (void *)3, nullptr);
  outlet_msg(o, gensym("nobody"), gensym("poke"), (void *)4, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"callee called 3"}));
}

// Sends its "int" out of its own first outlet.
void *relayInt(Recv *x, t_atom_long v) {
  // Recorded before the value is forwarded, so the relay's line comes ahead of the line of
  // whatever receives it.
  recordf("%s relays %lld", tagOf(x).c_str(), (long long)v);
  outlet_int(x->ob.o_outlet, v);
  return nullptr;
}

TEST_F(Senders, SubstmessLendsTheSubstituteConnectionsForOneMessage) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_relay", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(relayInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *grabbed = own(static_cast<Recv *>(object_alloc(c)));
  grabbed->tag = "grabbed";
  outlet_new(grabbed, nullptr);  // a second outlet: more outlets than substitutes
  // A new outlet goes in front of the earlier ones, so this one is number 0 and the one relayInt
  // sends from. The outlet made before it is number 1 and finds no substitute.
  void *own0 = outlet_new(grabbed, nullptr);
  Recv *usual = recv("usual");
  outlet_add(own0, usual);

  Recv *grab = recv("grab");
  void *send = outlet_new(grab, nullptr);       // number 1 after the next one
  void *substitute = outlet_new(grab, nullptr);  // number 0: lends its cords
  Recv *grabber = recv("grabber");
  outlet_add(substitute, grabber);
  outlet_add(send, grabbed);
  t_atom five;
  atom_setlong(&five, 5);
  // The 5 goes from send to grabbed. While grabbed handles it, own0 carries the cords of
  // substitute, so the relayed int lands at grabber and usual hears nothing.
  outlet_substmess(send, substitute, gensym("int"), 1, &five);
  EXPECT_EQ(calls(), (std::vector<std::string>{"grabbed relays 5", "grabber int 5"}));
  outlet_int(own0, 6);  // its own cords are back
  EXPECT_EQ(calls(), (std::vector<std::string>{"usual int 6"}));
}

TEST_F(Senders, ExactDeliveryReachesOnlyExactMethods) {
  Recv *exact = recv("exact", "set");
  Recv *catchall = recv("catchall", "anything");
  void *o = outlet_new(recv("src"), nullptr);
  outlet_add(o, catchall);
  outlet_add(o, exact);
  t_atom one;
  atom_setlong(&one, 1);
  // One receiver that takes the message is enough for a result other than null, even though
  // catchall refuses it with an error line.
  EXPECT_NE(outlet_anything_exact(o, gensym("set"), 1, &one), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"exact set 1"}));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(&catchall->ob, "doesn't understand \"set\"")}));
  outlet_anything_exact(o, gensym("list"), 1, &one);  // never rerouted to outlet_list
  EXPECT_TRUE(calls().empty());
}

TEST_F(Senders, FanmessSubstitutesForEachReceivingOutlet) {
  static t_class *c = [] {
    t_class *k = class_new("outlettest_relay2", nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(k, fn(relayInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *grabbed = own(static_cast<Recv *>(object_alloc(c)));
  grabbed->tag = "grabbed";
  void *own0 = outlet_new(grabbed, nullptr);
  outlet_add(own0, recv("usual"));
  Recv *grab = recv("grab");
  // Made before substitute, so that substitute ends up as number 0 and lines up with own0, which
  // is outlet number 0 of grabbed.
  void *inner = outlet_new(grab, nullptr);
  void *substitute = outlet_new(grab, nullptr);
  outlet_add(substitute, recv("grabber"));
  outlet_add(inner, grabbed);
  void *fan = outlet_new(recv("fan"), nullptr);
  outlet_doadd(fan, inner);  // each receiver of a fan is an outlet
  t_atom two;
  atom_setlong(&two, 2);
  // The message takes one step more than with outlet_substmess: fan hands 2 to inner, inner hands
  // it to grabbed, and the relay leaves through the cords borrowed from substitute. The cord from
  // own0 to usual stays unused meanwhile.
  EXPECT_NE(outlet_fanmess(fan, substitute, gensym("int"), 1, &two), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"grabbed relays 2", "grabber int 2"}));
}

// Sets the conditions under which these tests expect an outlet to record its messages: target
// flags 0x20 and event probing switched on. Neither setting belongs to a single outlet, so both
// are undone after each test, or they would carry over into the next one.
class Cache : public OutletTest {
 protected:
  void SetUp() override {
    OutletTest::SetUp();
    zel::core::setTargetFlags(0x20);
    zel::outlet::setEventProbing(true);
  }
  void TearDown() override {
    zel::outlet::setEventProbing(false);
    zel::core::setTargetFlags(0);
    OutletTest::TearDown();
  }
};

TEST_F(Cache, KeepsTenAtomsAndFlagsTruncation) {
  void *o = outlet_new(recv("src"), nullptr);
  outlet_add(o, recv("r"));
  t_atom twelve[12];
  for (int i = 0; i < 12; ++i) atom_setlong(&twelve[i], i);
  outlet_list(o, nullptr, 12, twelve);
  t_symbol *s = nullptr;
  t_atom_long count = 0, counter = 0;
  // A count of 0 with a null pointer makes outlet_cache_getdata allocate the array itself; the
  // caller then frees it with sysmem_freeptr.
  t_atom *atoms = nullptr;
  EXPECT_EQ(outlet_cache_getdata(o, &s, &count, &atoms, &counter), 0x20);
  EXPECT_EQ(s, gensym("list"));
  ASSERT_EQ(count, 10);
  EXPECT_EQ(atomsText(count, atoms), "0 1 2 3 4 5 6 7 8 9");
  sysmem_freeptr(atoms);
  EXPECT_EQ(counter, 1);

  outlet_list(o, nullptr, 5, twelve + 3);
  t_atom one;
  // Here the caller brings its own buffer: count goes in as its capacity and comes out as the
  // number of atoms copied. Of the atoms 3 to 7 one fits, so 3 comes back. The result is 0 because
  // five atoms fit the cache; a small buffer is not reported as truncation.
  count = 1;
  atoms = &one;
  EXPECT_EQ(outlet_cache_getdata(o, &s, &count, &atoms, &counter), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(&one), 3);
  EXPECT_EQ(counter, 2);

  outlet_cache_clear(o);
  count = 0;
  atoms = nullptr;
  outlet_cache_getdata(o, &s, &count, &atoms, &counter);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(counter, 2);  // not changed by clearing
}

TEST_F(Cache, NothingRecordedWithoutLinksOrWhenDisabled) {
  void *o = outlet_new(recv("src"), nullptr);
  outlet_int(o, 1);
  t_symbol *s = gensym("unset");
  t_atom_long count = 0, counter = -1;
  t_atom *atoms = nullptr;
  outlet_cache_getdata(o, &s, &count, &atoms, &counter);
  EXPECT_EQ(counter, 0);
  outlet_add(o, recv("r"));
  outlet_enable(o, 0);
  outlet_int(o, 2);
  outlet_cache_getdata(o, &s, &count, &atoms, &counter);
  EXPECT_EQ(counter, 0);
  outlet_enable(o, 1);
  zel::core::setTargetFlags(6);  // the runtime edition never fills it
  outlet_int(o, 3);
  outlet_cache_getdata(o, &s, &count, &atoms, &counter);
  EXPECT_EQ(counter, 0);
}

// The listener gets the message name, the atom count and the atoms. Without atoms no blank is
// added, so an empty list reads "heard list" and can be told from "heard list 1 2".
void *heardData(t_object *, t_symbol *s, t_ptr_int n, t_atom *atoms) {
  record("heard " + symText(s) + (n ? " " + atomsText((long)n, atoms) : ""));
  return nullptr;
}

// Counts matches of whole lines, so the checks do not depend on whether the receiver or the
// listener is told first, and a line that came twice would fail a check for 1.
int heard(const std::vector<std::string> &lines, const std::string &line) {
  return (int)std::count(lines.begin(), lines.end(), line);
}

// A probe may listen before the outlet has cached anything: the cache is
// made for it, and dropping another listener leaves it alone.
TEST_F(Cache, AProbeListenerHearsEachMessageUntilItIsDropped) {
  static t_class *const c = testClass("cachelistener", sizeof(t_object), {{"setdata", fn(heardData), atomtype_cant}});
  t_object *listener = own(static_cast<t_object *>(object_alloc(c)));
  t_object *other = own(static_cast<t_object *>(object_alloc(c)));
  auto *o = static_cast<t_outlet *>(outlet_new(recv("src"), nullptr));
  outlet_add(o, recv("r"));
  zel::outlet::setCacheListener(o, listener);
  outlet_int(o, 5);
  std::vector<std::string> got = calls();
  EXPECT_EQ(heard(got, "r int 5"), 1);
  EXPECT_EQ(heard(got, "heard int 5"), 1);
  zel::outlet::dropCacheListener(o, other);
  outlet_list(o, nullptr, 0, nullptr);
  t_atom two[2];
  atom_setlong(&two[0], 1);
  atom_setlong(&two[1], 2);
  outlet_list(o, nullptr, 2, two);
  got = calls();
  EXPECT_EQ(heard(got, "heard list"), 1);
  EXPECT_EQ(heard(got, "heard list 1 2"), 1) << "another listener's drop leaves this one";
  zel::outlet::dropCacheListener(o, listener);
  outlet_int(o, 7);
  got = calls();
  EXPECT_EQ(heard(got, "r int 7"), 1);
  EXPECT_EQ(heard(got, "heard int 7"), 0);
  t_symbol *s = nullptr;
  t_atom one;
  t_atom_long count = 1, counter = 0;
  t_atom *atoms = &one;
  outlet_cache_getdata(o, &s, &count, &atoms, &counter);
  EXPECT_EQ(s, gensym("int"));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(&one), 7) << "the cache goes on without a listener";
  // Four messages have been recorded: int 5, the empty list, list 1 2 and int 7. The last one
  // counts although the listener was gone by then.
  EXPECT_EQ(counter, 4);
}

// Receivers of value references.
TEST_F(Senders, ValueReferenceReachesAnArrayMethodOrItsEmptyForm) {
  Recv *takes = recv("takes", "anything");  // has "anything" only
  void *o = connectedOutlet(takes);
  // No array is registered as nosuch, so the receiver gets the message emptyarray instead, which
  // its anything method accepts.
  outlet_array(o, gensym("nosuch"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"takes emptyarray"}));
  Recv *lists = recv("lists", "list");
  void *o2 = connectedOutlet(lists);
  outlet_array(o2, gensym("nosuch"));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(outlet_object(o2, gensym("other"), gensym("x")), nullptr);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// Registered values reach receivers without a reference method converted.
TEST_F(Senders, RegisteredValuesReachReceiversConverted) {
  t_atom three[3];
  atom_setlong(&three[0], 1);
  atom_setlong(&three[1], 2);
  atom_setfloat(&three[2], 2.5);
  t_atomarray *array = atomarray_new(3, three);
  // A name passed in is kept as given, while a null one, as for the string below, is replaced by a
  // generated name. That is why the register functions take the address of the symbol pointer.
  t_symbol *arrayName = gensym("outlettest_numbers");
  ASSERT_NE(arrayobj_register(reinterpret_cast<t_object *>(array), &arrayName), nullptr);
  EXPECT_EQ(arrayobj_namefromptr(reinterpret_cast<t_object *>(array)), gensym("outlettest_numbers"));

  t_string *text = string_new("hello there");
  t_symbol *textName = nullptr;
  ASSERT_NE(stringobj_register(reinterpret_cast<t_object *>(text), &textName), nullptr);
  ASSERT_NE(textName, nullptr) << "a fresh name is written back";
  EXPECT_EQ(stringobj_namefromptr(reinterpret_cast<t_object *>(text)), textName);
  EXPECT_EQ(arrayobj_namefromptr(reinterpret_cast<t_object *>(text)), nullptr) << "another space";

  Recv *lists = recv("lists", "list");
  outlet_array(connectedOutlet(lists), arrayName);
  Recv *takes = recv("takes", "anything");
  // The whole text becomes the message name. Had it been split at the blank, the second word would
  // be an argument and be recorded with a quote mark.
  outlet_string(connectedOutlet(takes), textName);
  EXPECT_EQ(calls(), (std::vector<std::string>{"lists list 1 2 2.5", "takes hello there"}));

  arrayobj_unregister(reinterpret_cast<t_object *>(array));
  stringobj_unregister(reinterpret_cast<t_object *>(text));
  EXPECT_EQ(arrayobj_namefromptr(reinterpret_cast<t_object *>(array)), nullptr);
  outlet_array(connectedOutlet(lists), arrayName);
  EXPECT_TRUE(calls().empty()) << "an unregistered name is the empty array again";
  freeobject(reinterpret_cast<t_object *>(text));
  freeobject(reinterpret_cast<t_object *>(array));
}

TEST_F(Senders, AnUnwrappedDictionaryTravelsByAFreshNameForTheCall) {
  t_dictionary *d = dictionary_new();
  Recv *takes = recv("takes", "anything");
  t_atom a;
  atom_setobj(&a, d);
  // The atom holds a dictionary without a name. For the length of the call it is registered under
  // a generated one, and the receiver gets the message dictionary with that name as its argument.
  // The dictionary itself stays with the test, which frees it.
  outlet_atoms_ext(connectedOutlet(takes), 1, &a, 1);
  auto got = calls();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("takes dictionary '", 0), 0u) << got[0];
  EXPECT_EQ(dictobj_namefromptr(reinterpret_cast<t_object *>(d)), nullptr) << "unregistered after the call";
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// A nested array reaches a plain receiver as the "obj:" name of a clone
// that lives for the delivery only; a symbol that merely names a registered
// array is left alone.
TEST_F(Senders, ConvertedNestedValuesLiveForTheDeliveryOnly) {
  t_atomarray *kept = atomarray_new(0, nullptr);
  t_symbol *keptName = gensym("outlettest_kept");
  ASSERT_NE(arrayobj_register(reinterpret_cast<t_object *>(kept), &keptName), nullptr);
  t_symbol *keptSingle = reg_object_singlesym(gensym("array"), keptName);
  ASSERT_NE(keptSingle, nullptr);

  t_atom two[2];
  atom_setobj(&two[0], atomarray_new(0, nullptr));
  atom_setsym(&two[1], keptSingle);
  t_atomarray *outer = atomarray_new(0, nullptr);
  // Nothing but outer holds the nested array, so outer is told to free its children. kept is
  // merely named by a symbol in outer and is therefore freed on its own at the end.
  atomarray_flags(outer, ATOMARRAY_FLAG_FREECHILDREN);
  atomarray_setatoms(outer, 2, two);
  t_symbol *outerName = gensym("outlettest_outer");
  ASSERT_NE(arrayobj_register(reinterpret_cast<t_object *>(outer), &outerName), nullptr);

  Recv *takes = recv("takes", "anything");
  outlet_array(connectedOutlet(takes), outerName);
  auto got = calls();
  ASSERT_EQ(got.size(), 1u);
  std::string line = got[0];
  // Generated names begin with u, so this finds the name of the clone and not that of kept.
  size_t at = line.find("obj:array:u");
  ASSERT_NE(at, std::string::npos) << line;
  // The name runs up to the next blank. If it is the last word of the line, find gives npos and
  // substr takes everything that is left.
  std::string cloneName = line.substr(at, line.find(' ', at) - at);
  t_symbol *space = nullptr, *name = nullptr;
  t_object *found = nullptr;
  EXPECT_NE(reg_object_singlesym_split_resolve(gensym(cloneName.c_str()), &space, &name, &found), KERR_NONE)
      << "the clone is gone after the delivery";
  EXPECT_EQ(arrayobj_findregistered_retain(keptName), reinterpret_cast<t_object *>(kept));
  arrayobj_release(reinterpret_cast<t_object *>(kept));

  freeobject(reinterpret_cast<t_object *>(outer));
  freeobject(reinterpret_cast<t_object *>(kept));
}

TEST_F(Senders, RegistryLookUpsHoldAndCloneTheValue) {
  t_atom one;
  atom_setlong(&one, 4);
  t_atomarray *array = atomarray_new(1, &one);
  t_symbol *name = nullptr;
  ASSERT_EQ(arrayobj_register(reinterpret_cast<t_object *>(array), &name), reinterpret_cast<t_object *>(array));
  ASSERT_NE(name, nullptr);
  t_object *copy = arrayobj_findregistered_clone(name);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, reinterpret_cast<t_object *>(array));
  EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(copy)), 1);
  freeobject(copy);
  EXPECT_EQ(dictobj_findregistered_retain(name), nullptr) << "another space";
  EXPECT_EQ(arrayobj_findregistered_clone(gensym("outlettest_none")), nullptr);
  // This hold counts apart from the creator's own: freeobject drops the creator's, and both the
  // object and its name last until arrayobj_release drops this one. After that the look-up gives
  // null.
  t_object *held = arrayobj_findregistered_retain(name);
  freeobject(reinterpret_cast<t_object *>(array));  // the holder keeps it
  EXPECT_EQ(arrayobj_namefromptr(held), name);
  arrayobj_release(held);
  EXPECT_EQ(arrayobj_findregistered_retain(name), nullptr);
}

}  // namespace
}  // namespace zel::test
