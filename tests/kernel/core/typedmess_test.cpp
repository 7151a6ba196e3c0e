#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "tests/kernel/core/dispatch_testing.h"

namespace {

using namespace zel::test;

// The object header has to stay the first member: object_alloc's result is cast to Recv, and
// methods registered for the class get the object pointer as a Recv pointer.
struct Recv {
  t_object ob;
  const char *tag;
};

// A receiver without a tag adds nothing, so tests with one receiver compare "bang" while those
// with two tell "a bang" from "b bang".
std::string tagOf(Recv *x) { return x->tag ? std::string(x->tag) + " " : ""; }

// The numbered methods return different small values, which lets a test see that typedmess passes
// on the result of the method it called and not just some non-null value.
void *recvBang(Recv *x) {
  record(tagOf(x) + "bang");
  return (void *)1;
}
void *recvInt(Recv *x, t_atom_long v) {
  record(tagOf(x) + "int " + std::to_string(v));
  return (void *)2;
}
void *recvFloat(Recv *x, double v) {
  recordf("%sfloat %g", tagOf(x).c_str(), v);
  return (void *)3;
}
// Declared below as a long and a float with a default, so the single atom 1 arrives as "typed 1
// 0".
void *recvTyped(Recv *x, t_atom_long a, double b) {
  recordf("%styped %lld %g", tagOf(x).c_str(), (long long)a, b);
  return (void *)4;
}
void *recvSym(Recv *x, t_symbol *s) {
  record(tagOf(x) + "sym " + symText(s));
  return nullptr;
}
void *recvObj(Recv *x, t_object *o) {
  record(tagOf(x) + "obj " + (o ? object_classname(o)->s_name : "null"));
  return nullptr;
}
// The atoms' text and the space before it are left out for a count of zero, which is why a bare
// get request reads "anything getlevel".
void *recvAnything(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + "anything " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return (void *)5;
}
// The count is written before the atoms, and the atoms only for counts of 1 to 7, so a send of
// thousands leaves a short line. The returned count is the one the method received, which may
// differ from the one the sender gave.
void *recvGimme(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + "gimme " + symText(s) + " " + std::to_string(count) +
         (count > 0 && count < 8 ? " " + atomsText(count, atoms) : ""));
  return (void *)count;
}
// recvClass also adds an attribute of this name, so the words "method both" show that the method
// was preferred.
void *recvBoth(Recv *x) {
  record(tagOf(x) + "method both");
  return nullptr;
}
// Registered as atomtype_cant, so its arguments have no declared types. The tests expect typedmess
// and object_sendbox not to reach it without a typed wrapper.
void *recvPoke(Recv *x, void *a) {
  record(tagOf(x) + "poke " + std::to_string((t_atom_long)a));
  return nullptr;
}

// The same methods under a class name; with "anything" unless told not to.
t_class *recvClass(const char *name, bool anything, t_atom_ulong flags = 0, bool attributes = true) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(c, fn(recvBang), "bang", 0);
  class_addmethod(c, fn(recvInt), "int", atomtype_long, 0);
  class_addmethod(c, fn(recvFloat), "float", atomtype_float, 0);
  class_addmethod(c, fn(recvTyped), "typed", atomtype_long, atomtype_deffloat, 0);
  class_addmethod(c, fn(recvSym), "sym", atomtype_sym, 0);
  class_addmethod(c, fn(recvObj), "obj", atomtype_obj, 0);
  class_addmethod(c, fn(recvGimme), "gimme", atomtype_gimme, 0);
  class_addmethod(c, fn(recvBoth), "both", 0);
  class_addmethod(c, fn(recvPoke), "poke", atomtype_cant, 0);
  // Left out on request, since with this method present an unknown selector is delivered instead
  // of being reported.
  if (anything) class_addmethod(c, fn(recvAnything), "anything", atomtype_gimme, 0);
  if (attributes) {
    addClassAttr(c, "level");
    addClassAttr(c, "both");
    // Unlike the two attributes above, this one can be neither set nor read by a message: "locked"
    // and "getlocked" are both expected to go on to "anything".
    addClassAttr(c, "locked", false, false);
  }
  // Added to whatever class_new has set, and before registration.
  c->flags |= flags;
  class_register(gensym("nobox"), c);
  return c;
}

// The class is made on first use and the same pointer is returned afterwards, so tests can share
// it, and records looked up in it can be compared by address.
t_class *recvWithAnything() {
  static t_class *c = recvClass("dt_recv", true);
  return c;
}
t_class *recvWithout() {
  static t_class *c = recvClass("dt_plain", false);
  return c;
}
// Has the same attributes as the other shared classes, but the flag hides them from dispatch.
t_class *recvHidden() {
  static t_class *c = recvClass("dt_hidden", true, CLASS_FLAG_NOATTRIBUTES);
  return c;
}

// The tag pointer is stored as it is, not copied, so the text must outlive the object; callers
// pass string literals.
Recv *newRecv(t_class *c, const char *tag = nullptr) {
  auto *x = static_cast<Recv *>(object_alloc(c));
  x->tag = tag;
  return x;
}

t_object *ob(Recv *x) { return &x->ob; }

class Typedmess : public DispatchTest {};

struct Route {
  const char *selector;
  std::vector<t_atom> atoms;
  std::vector<std::string> calls;
};

// Walks the search order from the front: a method beats an attribute of the same name, a usable
// attribute beats "anything", and "anything" takes what is left. With "both" on the class as
// method and attribute, only the method may run.
TEST_F(Typedmess, OwnMethodsThenAttributesThenAnything) {
  Recv *x = newRecv(recvWithAnything());
  const std::vector<Route> routes = {
      {"both", {}, {"method both"}},
      {"level", {L(3)}, {"setvalueof level 3"}},
      {"getlevel", {}, {"getdump getlevel"}},
      {"locked", {L(1)}, {"anything locked 1"}},
      {"getlocked", {}, {"anything getlocked"}},
      {"zork", {L(1), S("a")}, {"anything zork 1 'a"}},
  };
  for (const Route &r : routes) {
    SCOPED_TRACE(r.selector);
    // The cast is needed because the routes are const while typedmess takes a pointer to
    // changeable atoms.
    typedmess(ob(x), gensym(r.selector), (long)r.atoms.size(), const_cast<t_atom *>(r.atoms.data()));
    EXPECT_EQ(calls(), r.calls);
  }
  // With "anything" present each of the six selectors finds a taker, so no complaint is due.
  EXPECT_TRUE(lines().empty());

  Recv *hidden = newRecv(recvHidden());
  t_atom three = L(3);
  typedmess(ob(hidden), gensym("level"), 1, &three);
  typedmess(ob(hidden), gensym("getlevel"), 0, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"anything level 3", "anything getlevel"}))
      << "a class with hidden attributes sends their names to anything";
  freeobject(ob(hidden));
  freeobject(ob(x));
}

// The last argument of typedmess_lookup chooses the mode: 0 lets an unknown selector fall through
// to "anything", 1 asks for an exact match and reports a miss.
TEST_F(Typedmess, ExactLookUpStopsAfterAttributes) {
  Recv *x = newRecv(recvWithAnything());
  t_messlist *anything = class_fastmess(recvWithAnything(), gensym("anything"));
  ASSERT_NE(anything, nullptr);
  EXPECT_EQ(typedmess_lookup_quiet(ob(x), gensym("zork"), 0), anything);
  EXPECT_TRUE(lines().empty()) << "the quiet look-up posts nothing";

  EXPECT_EQ(typedmess_lookup(ob(x), gensym("zork"), 1), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(x), "doesn't understand \"zork\"")}));

  t_messlist *set = typedmess_lookup(ob(x), gensym("level"), 1);
  ASSERT_NE(set, nullptr);
  // The record found for an attribute is a general setter, so its selector is not "level". Code
  // that needs the name the sender used has to keep it apart from the record. The gimme type lets
  // the atoms through unconverted.
  EXPECT_EQ(set->selector, gensym("g_mess_attr_setvalueof"));
  EXPECT_EQ(set->argtypes[0], atomtype_gimme);
  EXPECT_EQ(typedmess_lookup(ob(x), gensym("getlevel"), 1)->selector, gensym("g_mess_attr_getdump"));
  EXPECT_EQ(typedmess_lookup(ob(x), gensym("locked"), 1), anything)
      << "an attribute the user may not set lets the search go on in exact mode";
  EXPECT_EQ(typedmess_lookup(ob(x), gensym("int"), 1), class_fastmess(recvWithAnything(), gensym("int")));
  freeobject(ob(x));
}

// Covers three kinds of undeliverable message: an unknown selector on a live object is an error
// posted for that object, while a null receiver and a freed one are posted as bugs with no object
// named.
TEST_F(Typedmess, UnderstoodNowhereIsPostedAndNothingIsCalled) {
  Recv *x = newRecv(recvWithout());
  t_atom one = L(1);
  EXPECT_EQ(typedmess(ob(x), gensym("zork"), 1, &one), nullptr);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(x), "doesn't understand \"zork\"")}));

  EXPECT_EQ(typedmess(nullptr, gensym("bang"), 0, nullptr), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("typedmess: bang: corrupt object")}));

  // The hold has to be on before the free, because the next send goes to the freed pointer on
  // purpose. It is switched off and the held blocks are released once the check is done.
  zel::object::holdFreedBlocks(true);
  Recv *gone = newRecv(recvWithout());
  freeobject(ob(gone));
  EXPECT_EQ(typedmess(ob(gone), gensym("bang"), 0, nullptr), nullptr);
  EXPECT_TRUE(calls().empty()) << "no method runs on a freed object";
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("typedmess: bang: corrupt object")}));
  zel::object::holdFreedBlocks(false);
  zel::object::releaseHeldBlocks();
  freeobject(ob(x));
}

void *ownMethod(Recv *x) {
  record(tagOf(x) + "own method");
  return nullptr;
}
void *ownCant(Recv *x) {
  record(tagOf(x) + "own untyped");
  return nullptr;
}
void *ownWrapper(Recv *x, t_atom_long v) {
  record(tagOf(x) + "own wrapper " + std::to_string(v));
  return nullptr;
}

// Two objects of one class, of which only "a" gets methods of its own. Attributes are left out of
// the class so that "both" can come from nowhere but a method.
TEST_F(Typedmess, PerObjectMethodsComeFirstAndOnlyOnTheirObject) {
  t_class *c = recvClass("dt_own", false, 0, false);
  Recv *a = newRecv(c, "a");
  Recv *b = newRecv(c, "b");
  addOwnMethod(ob(a), fn(ownMethod), "both");
  addOwnMethod(ob(a), fn(ownMethod), "solo");
  addOwnMethod(ob(a), fn(ownCant), "hidden", atomtype_cant);
  // The mark is set on the class although the method belongs to one object, so objects such as
  // "b", which have no methods of their own, must still get the class's answer.
  EXPECT_TRUE(c->flags & CLASS_FLAG_OBJECT_METHOD);

  typedmess(ob(a), gensym("both"), 0, nullptr);
  typedmess(ob(b), gensym("both"), 0, nullptr);
  typedmess(ob(a), gensym("solo"), 0, nullptr);
  typedmess(ob(a), gensym("bang"), 0, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a own method", "b method both", "a own method", "a bang"}));
  EXPECT_TRUE(lines().empty());

  typedmess(ob(b), gensym("solo"), 0, nullptr);
  t_atom five = L(5);
  // Same complaint as for a selector that does not exist: the untyped record is passed over in the
  // look-up, so the atom is not even converted.
  typedmess(ob(a), gensym("hidden"), 1, &five);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(b), "doesn't understand \"solo\""),
                                               errorLine(ob(a), "doesn't understand \"hidden\"")}))
      << "an untyped per-object method without a typed wrapper is not found";

  // The object's own typed wrapper stands in for its untyped method.
  t_hashtab *wrappers = hashtab_new(7);
  // The table's values are object pointers, so the record is cast on the way in, and
  // ownflag_memory marks it as plain memory. The test does not free the record or the table itself
  // once they are stored with the object.
  auto *rec = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  messlist_init(rec, fn(ownWrapper), "hidden", atomtype_long, 0);
  hashtab_storeflags(wrappers, gensym("hidden"), reinterpret_cast<t_object *>(rec), ownflag_memory);
  // The same send that was refused above now works, because the table under this key offers a
  // record with declared types for "hidden".
  object_obex_store(ob(a), gensym("typedwrapper"), reinterpret_cast<t_object *>(wrappers));
  typedmess(ob(a), gensym("hidden"), 1, &five);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a own wrapper 5"}));
  // object_mess sees the object's own methods too, and answers null for the sibling without
  // posting anything that this test checks.
  EXPECT_EQ(object_mess(ob(a), gensym("solo"))->function, fn(ownMethod));
  EXPECT_EQ(object_mess(ob(b), gensym("solo")), nullptr);
  freeobject(ob(a));
  freeobject(ob(b));
}

void *classWrapper(Recv *x, t_atom_long v, double f) {
  recordf("%sclass wrapper %lld %g", tagOf(x).c_str(), (long long)v, f);
  return nullptr;
}

// A class method registered as atomtype_cant is found by name but cannot be called from atoms; a
// typed wrapper registered under the same selector is called in its place.
TEST_F(Typedmess, UntypedClassMethodsNeedATypedWrapper) {
  t_class *bare = recvClass("dt_nowrap", false, 0, false);
  Recv *x = newRecv(bare);
  t_atom one = L(1);
  EXPECT_EQ(typedmess(ob(x), gensym("poke"), 1, &one), nullptr);
  EXPECT_TRUE(calls().empty());
  // Two lines come from one send: the converter reports the type it cannot handle, then typedmess
  // reports the refusal for the receiver.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("unknown message argument type"),
                                               errorLine(ob(x), "bad arguments for message \"poke\"")}));

  t_class *wrapped = class_new("dt_wrapped", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(wrapped, fn(recvPoke), "poke", atomtype_cant, 0);
  class_addtypedwrapper(wrapped, fn(classWrapper), "poke", atomtype_long, atomtype_deffloat, 0);
  class_register(gensym("nobox"), wrapped);
  Recv *y = newRecv(wrapped);
  typedmess(ob(y), gensym("poke"), 1, &one);
  // One atom was sent for a long and a defaulted float, so the wrapper gets 1 and 0. The untyped
  // recvPoke must not appear.
  EXPECT_EQ(calls(), (std::vector<std::string>{"class wrapper 1 0"}));
  EXPECT_EQ(class_typedwrapper_get(wrapped, gensym("poke"))->function, fn(classWrapper));
  EXPECT_EQ(object_typedwrapper_get(ob(y), gensym("poke"))->function, fn(classWrapper));
  EXPECT_EQ(class_typedwrapper_get(wrapped, gensym("other")), nullptr);
  freeobject(ob(x));
  freeobject(ob(y));
}

// Conversion of atoms to declared types, straight through the converter.
struct ConvertCase {
  // Shown when a case fails, as the cases run in one loop.
  const char *name;
  // At most seven types, so that typesOf leaves a zero after the last one.
  std::vector<int> types;
  std::vector<t_atom> atoms;
  // 0 means converted, -1 an atom that does not fit its type, -2 converted with atoms left over,
  // and -3 a required argument missing.
  long result;
  std::vector<t_atom> converted;  // compared when result is 0 or -2
};

// Clears eight bytes first, so out must have room for eight. The zero after the last type ends the
// list: {LONG, DEFFLOAT} becomes two type bytes and six zeros.
void typesOf(const std::vector<int> &types, char *out) {
  std::memset(out, 0, 8);
  for (size_t i = 0; i < types.size() && i < 8; ++i) out[i] = (char)types[i];
}

// The object is made once, so the binding and the expected atoms in the table hold the same
// pointer, and sameAtom can compare by address.
t_object *boundObject() {
  static Probe *p = newProbe("bound");
  return ob(p);
}

t_atom O(t_object *x) {
  t_atom a;
  atom_setobj(&a, x);
  return a;
}

// The type is compared first, because the long 0 and the float 0.0 must count as different.
// Symbols and objects are then compared as pointer-sized words, so they must be the very same
// record, not just equal text.
bool sameAtom(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  if (a.a_type == atomtype_float) return a.a_w.w_float == b.a_w.w_float;
  return a.a_w.w_long == b.a_w.w_long;
}

// Calls the converter directly on a bare record that has argument types and nothing else, so no
// look-up, receiver or method call is involved.
TEST_F(Typedmess, ArgumentShapesConvertAsDeclared) {
  // A symbol given where an object is wanted stands for the object in its s_thing, so the three
  // symbols cover a live object, a zeroed block and nothing at all.
  gensym("dt_bound")->s_thing = boundObject();
  static t_object garbage{};  // bound, but no object
  gensym("dt_garbage")->s_thing = &garbage;
  gensym("dt_unbound")->s_thing = nullptr;
  const int LONG = atomtype_long, FLOAT = atomtype_float, SYM = atomtype_sym, OBJ = atomtype_obj;
  const int DEFLONG = atomtype_deflong, DEFFLOAT = atomtype_deffloat, DEFSYM = atomtype_defsym;
  // 1e300 does not fit a 64-bit integer, so the conversion is expected to stop at the largest
  // value instead of wrapping.
  const t_atom_long kMax = std::numeric_limits<t_atom_long>::max();
  const std::vector<ConvertCase> cases = {
      {"long as long", {LONG}, {L(3)}, 0, {L(3)}},
      {"float to long truncates", {LONG}, {F(2.9)}, 0, {L(2)}},
      {"negative float truncates toward zero", {LONG}, {F(-2.9)}, 0, {L(-2)}},
      {"huge float saturates", {LONG}, {F(1e300)}, 0, {L(kMax)}},
      {"long to float", {FLOAT}, {L(3)}, 0, {F(3.0)}},
      {"placeholder for long", {LONG}, {S("#1")}, 0, {L(0)}},
      {"placeholder for float", {FLOAT}, {S("#foo")}, 0, {F(0.0)}},
      {"word for long", {LONG}, {S("word")}, -1, {}},
      {"word for float", {DEFFLOAT}, {S("word")}, -1, {}},
      {"object for long", {LONG}, {O(boundObject())}, -1, {}},
      {"separator for long", {LONG}, {T(atomtype_semi)}, -1, {}},
      {"symbol as symbol", {SYM}, {S("a")}, 0, {S("a")}},
      {"number for symbol", {SYM}, {L(1)}, -1, {}},
      {"float for defsym", {DEFSYM}, {F(1.5)}, -1, {}},
      {"bound symbol for object", {OBJ}, {S("dt_bound")}, 0, {O(boundObject())}},
      {"object as object", {OBJ}, {O(boundObject())}, 0, {O(boundObject())}},
      {"unbound symbol for object", {OBJ}, {S("dt_unbound")}, -1, {}},
      {"garbage for object", {OBJ}, {S("dt_garbage")}, -1, {}},
      {"number for object", {OBJ}, {L(1)}, -1, {}},
      {"default filled", {LONG, DEFFLOAT}, {L(1)}, 0, {L(1), F(0.0)}},
      {"all defaults", {DEFLONG, DEFFLOAT, DEFSYM}, {}, 0, {L(0), F(0.0), S("")}},
      {"given default converts", {DEFLONG}, {F(7.5)}, 0, {L(7)}},
      {"missing required", {LONG, DEFFLOAT}, {}, -3, {}},
      {"required after a default", {DEFLONG, LONG}, {L(5)}, -3, {}},
      {"extra atoms", {LONG, DEFFLOAT}, {L(1), F(2), L(3)}, -2, {L(1), F(2.0)}},
      {"no types, one atom", {}, {L(1)}, -2, {}},
      {"no types, no atoms", {}, {}, 0, {}},
      {"seven types", {LONG, LONG, LONG, LONG, LONG, LONG, LONG},
       {L(1), L(2), L(3), L(4), L(5), L(6), L(7)}, 0, {L(1), L(2), L(3), L(4), L(5), L(6), L(7)}},
      {"seven types, eight atoms", {LONG, LONG, LONG, LONG, LONG, LONG, LONG},
       {L(1), L(2), L(3), L(4), L(5), L(6), L(7), L(8)}, -2, {L(1), L(2), L(3), L(4), L(5), L(6), L(7)}},
      {"gimme with atoms", {atomtype_gimme}, {L(1)}, -1, {}},
      {"cant with atoms", {atomtype_cant}, {L(1)}, -1, {}},
      {"cant without atoms", {atomtype_cant}, {}, -3, {}},
      {"gimmeback with atoms", {atomtype_gimmeback}, {L(1)}, -1, {}},
      {"defer", {atomtype_defer}, {L(1)}, -1, {}},
      {"usurp", {atomtype_usurp}, {L(1)}, -1, {}},
      {"defer_low", {atomtype_defer_low}, {L(1)}, -1, {}},
      {"usurp_low", {atomtype_usurp_low}, {S("a")}, -1, {}},
      {"usurp_low without atoms", {atomtype_usurp_low}, {}, -3, {}},
  };
  for (const ConvertCase &c : cases) {
    SCOPED_TRACE(c.name);
    t_messlist m{};
    typesOf(c.types, m.argtypes);
    t_atom buffer[8];
    // A count the converter could not produce, so a result of 0 or -2 without a count being
    // written fails the size check.
    int n = -99;
    long result = typedmess_checkandconverttypes(&m, (long)c.atoms.size(), c.atoms.data(), &n, buffer);
    EXPECT_EQ(result, c.result);
    // After -1 and -3 the buffer and count are not looked at; the cases promise nothing about
    // them.
    if (result == 0 || result == -2) {
      // Has to stop the test on a mismatch, since the loop below uses n to index the expected
      // atoms.
      ASSERT_EQ(n, (int)c.converted.size());
      for (int i = 0; i < n; ++i) EXPECT_TRUE(sameAtom(buffer[i], c.converted[i])) << i << ": " << atomText(buffer[i]);
    }
  }
  // Fetched once and kept, because a second call to lines() would not return the same lines again.
  std::vector<ConsoleLine> posted = lines();
  auto has = [&](const ConsoleLine &l) { return std::count(posted.begin(), posted.end(), l); };
  EXPECT_EQ(has(errorLine(nullptr, "dt_unbound: no such object")), 1);
  EXPECT_EQ(has(bugLine("dt_garbage: garbage object")), 1);
  EXPECT_EQ(has(bugLine("unknown message argument type")), 7) << "each wider type met with atoms left";
  // Seven type reports plus the two about objects. Plain mismatches, missing arguments and extra
  // atoms therefore post nothing from the converter; reporting those is left to its caller.
  EXPECT_EQ(posted.size(), 9u);
  // The symbols outlive the test, so the bindings are taken off again; otherwise a later look-up
  // could still reach the zeroed block.
  gensym("dt_bound")->s_thing = nullptr;
  gensym("dt_garbage")->s_thing = nullptr;
}

// The converter's results as a sender sees them: -1 and -3 stop the call with an error, while -2
// only warns and goes on.
TEST_F(Typedmess, RefusedArgumentsArePostedForTheReceiver) {
  Recv *x = newRecv(recvWithAnything());
  t_atom word = S("word"), one = L(1);
  t_atom three[3] = {L(1), F(2.5), L(3)};
  EXPECT_EQ(typedmess(ob(x), gensym("typed"), 1, &word), nullptr);
  EXPECT_EQ(typedmess(ob(x), gensym("typed"), 0, nullptr), nullptr);
  EXPECT_TRUE(calls().empty()) << "refused arguments call nothing";
  // The atoms 1, 2.5 and 3 meet one long and one defaulted float: the first two are used, the 3 is
  // dropped, and the method's result 4 still comes back.
  EXPECT_EQ(typedmess(ob(x), gensym("typed"), 3, three), (void *)4) << "extra arguments still call";
  EXPECT_EQ(typedmess(ob(x), gensym("typed"), 1, &one), (void *)4);
  EXPECT_EQ(calls(), (std::vector<std::string>{"typed 1 2.5", "typed 1 0"}));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(x), "bad arguments for message \"typed\""),
                                               errorLine(ob(x), "missing arguments for message \"typed\""),
                                               warnLine(ob(x), "extra arguments for message \"typed\"")}));

  t_atom unbound = S("dt_nobody");
  gensym("dt_nobody")->s_thing = nullptr;
  typedmess(ob(x), gensym("obj"), 1, &unbound);
  // The converter does not know the receiver, so its line names no object; the line that follows
  // does.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(nullptr, "dt_nobody: no such object"),
                                               errorLine(ob(x), "bad arguments for message \"obj\"")}));
  freeobject(ob(x));
}

// An inlet's record (laid out as the store's container is), and a tag.
struct FakeInlet {
  // Must be first: the same address is used as an inlet object, as a FakeInlet and as an entry of
  // the owner's o_inlet list.
  t_obex_container in;
  const char *tag;
};

void *inletInt(FakeInlet *x, t_atom_long v) {
  recordf("%s int %lld", x->tag, (long long)v);
  return nullptr;
}
void *inletFloat(FakeInlet *x, double v) {
  recordf("%s float %g", x->tag, v);
  return nullptr;
}
// An inlet at the head of its owner's list moves the head on to the next one, so the list does not
// start at a freed record. With in1 and in2 listed, freeing in1 leaves o_inlet at in2. An inlet
// without an owner is left alone.
void *inletFree(FakeInlet *x) {
  if (x->in.owner && x->in.owner->o_inlet == x) x->in.owner->o_inlet = x->in.next;
  return nullptr;
}

// Named "inlet" so that dispatch reports for its owner; never registered.
t_class *inletClass() {
  static t_class *c = [] {
    t_class *k = class_new("inlet", nullptr, fn(inletFree), sizeof(FakeInlet), nullptr, 0);
    // Set before the first inlet is allocated, since it describes the layout of the class's
    // objects.
    k->short_header = 1;
    class_addmethod(k, fn(inletInt), "int", atomtype_long, 0);
    class_addmethod(k, fn(inletFloat), "float", atomtype_float, 0);
    return k;
  }();
  return c;
}

// Appends an inlet to the owner's list.
FakeInlet *addInlet(t_object *owner, const char *tag) {
  auto *in = static_cast<FakeInlet *>(object_alloc(inletClass()));
  in->in.owner = in->in.target = owner;
  in->tag = tag;
  // Walks the links themselves rather than the inlets, so an empty list and the end of a longer
  // one are handled alike. The walk ends at the first null link, so object_alloc has to return the
  // new inlet with next empty.
  void **place = &owner->o_inlet;
  while (*place) place = &static_cast<FakeInlet *>(*place)->in.next;
  *place = in;
  return in;
}

// The messages are sent to the inlet, but both complaints must name the owner, the object a user
// can see.
TEST_F(Typedmess, AnInletReportsForItsOwner) {
  Recv *owner = newRecv(recvWithout());
  FakeInlet *in = addInlet(ob(owner), "in1");
  t_atom word = S("word");
  typedmess(reinterpret_cast<t_object *>(in), gensym("int"), 1, &word);
  typedmess(reinterpret_cast<t_object *>(in), gensym("float"), 0, nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(owner), "bad arguments for message \"int\""),
                                               errorLine(ob(owner), "missing arguments for message \"float\"")}));
  freeobject(ob(owner));
}

// 70000 - 65536 = 4464 is the count that reaches the method. The vector still holds the full 70000
// atoms, and recvGimme leaves the atoms out of its line as there are more than seven.
TEST_F(Typedmess, CountIsTakenAsSixteenBits) {
  Recv *x = newRecv(recvWithAnything());
  std::vector<t_atom> many(70000, L(1));
  EXPECT_EQ(typedmess(ob(x), gensym("gimme"), 70000, many.data()), (void *)4464);
  EXPECT_EQ(calls(), (std::vector<std::string>{"gimme gimme 4464"}));
  freeobject(ob(x));
}

// ---- Registered-object selectors ----

struct Target {
  t_object ob;
};

// Not registered under a box name, because the tests only need the class's name on an object. The
// caller frees the class, after its objects.
t_class *namedClass(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Target), nullptr, 0);
  return c;
}

void *takeTarget(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + "target " + symText(s) + " " + atomsText(count, atoms));
  return nullptr;
}
void *takeArray(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + "array " + symText(s) + " " + atomsText(count, atoms));
  return nullptr;
}

// A selector of the form obj:space:name is resolved to the registered object, and the name of that
// object's class is then looked up as the method on the receiver. The receiver's class understands
// "dt_target" and has "anything" for the rest.
TEST_F(Typedmess, RegisteredObjectSelectorsReachTheMethodOfTheirClass) {
  t_class *targetClass = namedClass("dt_target");
  t_object *target = static_cast<t_object *>(object_alloc(targetClass));
  // Getting the same pointer back shows that the name was free and this object was registered
  // under it.
  ASSERT_EQ(object_register(gensym("dt_space"), gensym("thing"), target), target);
  t_object *dict = static_cast<t_object *>(object_alloc(targetClass));
  object_register(gensym("dictionary"), gensym("d1"), dict);

  t_class *c = class_new("dt_regrecv", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(c, fn(takeTarget), "dt_target", atomtype_gimme, 0);
  class_addmethod(c, fn(recvAnything), "anything", atomtype_gimme, 0);
  class_register(gensym("nobox"), c);
  Recv *x = newRecv(c);

  t_atom one = L(1);
  t_atom two[2] = {L(1), L(2)};
  // Without atoms the method gets its class name as selector and the object's name, 'thing, as the
  // one atom. With atoms, as in the next send, the whole selector and the atoms pass through
  // unchanged.
  typedmess(ob(x), gensym("obj:dt_space:thing"), 0, nullptr);
  typedmess(ob(x), gensym("obj:dt_space:thing"), 1, &one);
  // The dictionary space is treated differently: the full selector text becomes the first atom and
  // the sender's atoms follow it, so the send of 1 and 2 below arrives as three atoms.
  typedmess(ob(x), gensym("obj:dictionary:d1"), 0, nullptr);
  typedmess(ob(x), gensym("obj:dictionary:d1"), 2, two);
  // An unregistered name, and below it a selector with a single colon, resolve to no object, so
  // both are delivered to "anything" as they were sent.
  typedmess(ob(x), gensym("obj:dt_space:nobody"), 0, nullptr);
  typedmess(ob(x), gensym("obj:nocolon"), 1, &one);
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "target dt_target 'thing",
                         "target obj:dt_space:thing 1",
                         "target dt_target 'obj:dictionary:d1",
                         "target dt_target 'obj:dictionary:d1 1 2",
                         "anything obj:dt_space:nobody",
                         "anything obj:nocolon 1",
                     }));
  EXPECT_TRUE(lines().empty());

  // A receiver whose look-up of the class name ends in "anything" gets the
  // message there, unchanged.
  t_class *other = class_new("dt_regother", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  // There is no "dt_target" method here, so the look-up ends at the catch-all, which must see the
  // original selector and not the class name.
  class_addmethod(other, fn(recvAnything), "anything", atomtype_gimme, 0);
  class_register(gensym("nobox"), other);
  Recv *y = newRecv(other);
  typedmess(ob(y), gensym("obj:dt_space:thing"), 0, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"anything obj:dt_space:thing"}));

  // An atom array is looked up as "array" first, then "atomarray".
  t_class *arrayClass = namedClass("atomarray");
  t_object *arr = static_cast<t_object *>(object_alloc(arrayClass));
  object_register(gensym("dt_space"), gensym("arr"), arr);
  t_class *arrays = class_new("dt_arrayrecv", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(arrays, fn(takeArray), "atomarray", atomtype_gimme, 0);
  class_register(gensym("nobox"), arrays);
  Recv *z = newRecv(arrays);
  typedmess(ob(z), gensym("obj:dt_space:arr"), 0, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"array atomarray 'arr"}));
  // The first look-up, for "array", fails and posts its complaint even though the second one
  // delivers the message, so one send leaves both a call and a line.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(z), "doesn't understand \"array\"")}));

  // The objects go before their classes, since the classes are freed right after.
  for (t_object *o : {target, dict, arr, ob(x), ob(y), ob(z)}) freeobject(o);
  class_free(targetClass);
  class_free(arrayClass);
}

// ---- The object-creation object ----

struct Made {
  t_object ob;
  // What the constructors were given after conversion, kept so that a test can read it back from
  // the new object.
  t_atom_long n;
  double f;
};

t_class *madeClass() {
  static t_class *c = [] {
    t_class *k = class_new("dt_made", nullptr, nullptr, sizeof(Made), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Takes the arguments alone, with no object in front: the message is sent to the creation object,
// but dispatch must not pass that object to a constructor.
void *makeTyped(t_atom_long n, double f) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  x->n = n;
  x->f = f;
  return x;
}
// Keeps the count alone, which is enough to show that the atoms arrived as a list.
void *makeGimme(t_symbol *, long count, t_atom *) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  x->n = count;
  return x;
}
// A constructor that fails, for checking which object a warning names when there is no new one.
void *makeNothing(t_atom_long) { return nullptr; }

// Puts its own creation object behind the symbol #N for the length of a test. Its class has
// constructors as methods, so sending it a class name creates an object.
class Creation : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    // The class is shared by the tests, while the creation object is new for each, so a refusal
    // recorded in one test is not found in the next.
    static t_class *c = [] {
      t_class *k = class_new("dt_creator", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(k, fn(makeTyped), "dt_typed", atomtype_long, atomtype_deffloat, 0);
      class_addmethod(k, fn(makeGimme), "dt_gimme", atomtype_gimme, 0);
      class_addmethod(k, fn(makeNothing), "dt_nothing", atomtype_long, 0);
      return k;
    }();
    creator_ = static_cast<t_object *>(object_alloc(c));
    // Read before it is overwritten, as TearDown has to put back the previous binding.
    saved_ = gensym("#N")->s_thing;
    gensym("#N")->s_thing = creator_;
  }
  void TearDown() override {
    // Restored before the creation object is freed, so that #N does not point at a dead object in
    // between.
    gensym("#N")->s_thing = saved_;
    freeobject(creator_);
    DispatchTest::TearDown();
  }
  t_symbol *recorded(const char *key) {
    // Starts as null, so a key under which nothing was stored does not yield a stray pointer.
    t_symbol *s = nullptr;
    object_obex_lookupsym(creator_, gensym(key), &s);
    return s;
  }
  t_object *creator_ = nullptr;
  t_object *saved_ = nullptr;
};

TEST_F(Creation, ConstructorsAreCalledWithoutAnObjectAndTheNewestIsKept) {
  t_atom args[2] = {F(3.7), L(2)};
  // The float 3.7 becomes the long 3 and the long 2 the double 2.0, the same conversion as for
  // ordinary methods.
  auto *m = static_cast<Made *>(typedmess(creator_, gensym("dt_typed"), 2, args));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->n, 3);
  EXPECT_EQ(m->f, 2.0);
  EXPECT_EQ(zel::dispatch::newest(), m);
  auto *g = static_cast<Made *>(typedmess(creator_, gensym("dt_gimme"), 2, args));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->n, 2);
  EXPECT_EQ(zel::dispatch::newest(), g);
  EXPECT_TRUE(lines().empty());

  // newinstance takes the class name and sends it to the object behind #N, as the complaint below
  // about the unknown name shows: it is posted for creator_.
  auto *n = static_cast<Made *>(newinstance(gensym("dt_typed"), 1, args));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->n, 3);
  EXPECT_EQ(newinstance(gensym("dt_none"), 0, nullptr), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(creator_, "doesn't understand \"dt_none\"")}));
  for (Made *x : {m, g, n}) freeobject(&x->ob);
}

// A failed creation posts nothing; the refused class name is stored on the creation object under a
// key for the kind of failure, where whoever asked for the object can look it up.
TEST_F(Creation, RefusalsAreRecordedNotPosted) {
  t_atom word = S("word");
  EXPECT_EQ(typedmess(creator_, gensym("dt_typed"), 1, &word), nullptr);
  EXPECT_EQ(recorded("badarguments"), gensym("dt_typed"));
  EXPECT_EQ(typedmess(creator_, gensym("dt_typed"), 0, nullptr), nullptr);
  EXPECT_EQ(recorded("missingarguments"), gensym("dt_typed"));
  EXPECT_TRUE(lines().empty());

  t_atom three[3] = {L(1), F(2), L(3)};
  auto *m = static_cast<Made *>(typedmess(creator_, gensym("dt_typed"), 3, three));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(typedmess(creator_, gensym("dt_nothing"), 3, three), nullptr);
  // The warning names the new object when there is one. makeNothing returned null, so the second
  // warning falls back to the creation object and names the message.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(&m->ob, "extra arguments creating object"),
                                               warnLine(creator_, "extra arguments for message \"dt_nothing\"")}));
  freeobject(&m->ob);
}

// The class is registered after the fixture is set up and creator_ has no method for it, yet its
// refusal is recorded on creator_ and its object becomes the newest one.
TEST_F(Creation, ObjectNewTypedGoesThroughTheCreationPath) {
  t_class *c = class_new("dt_bynew", fn(makeTyped), nullptr, sizeof(Made), nullptr, atomtype_long, atomtype_deffloat, 0);
  class_register(gensym("nobox"), c);
  t_atom word = S("word");
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("dt_bynew"), 1, &word), nullptr);
  EXPECT_EQ(recorded("badarguments"), gensym("dt_bynew"));
  t_atom one = L(9);
  auto *m = static_cast<Made *>(object_new_typed(gensym("nobox"), gensym("dt_bynew"), 1, &one));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->n, 9);
  EXPECT_EQ(zel::dispatch::newest(), m);
  EXPECT_TRUE(lines().empty());
  freeobject(&m->ob);
}

// ---- stdlist, stdfloat and sendbox ----

void *recvList(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + "list " + symText(s) + " " + atomsText(count, atoms));
  return nullptr;
}

// Without a "list" method the first atom is kept for the object itself and the rest go to the
// inlets in order. The object's own atom is delivered last, so the inlets have their values before
// it acts.
TEST_F(Typedmess, ListsWithoutAListMethodSpreadOverTheInlets) {
  Recv *x = newRecv(recvWithout());
  addInlet(ob(x), "in1");
  addInlet(ob(x), "in2");
  struct Spread {
    const char *name;
    std::vector<t_atom> atoms;
    std::vector<std::string> calls;
  };
  const std::vector<Spread> cases = {
      {"int, float, symbol", {L(1), F(2.5), S("a")}, {"in1 float 2.5", "int 1"}},
      {"symbol skips its inlet", {F(1.5), S("a"), L(7)}, {"in2 int 7", "float 1.5"}},
      {"more atoms than inlets", {L(1), L(2), L(3), L(4)}, {"in1 int 2", "in2 int 3", "int 1"}},
      {"one atom", {L(4)}, {"int 4"}},
      {"first atom a symbol", {S("a"), L(2)}, {"in1 int 2"}},
      {"no atoms", {}, {}},
  };
  for (const Spread &c : cases) {
    SCOPED_TRACE(c.name);
    // For 1, 2, 3, 4 and two inlets, in1 gets 2, in2 gets 3, the object gets 1 last, and the 4 is
    // dropped. A symbol uses up its place without being sent, so the atom after it still goes to
    // the next inlet.
    stdlist(ob(x), gensym("list"), (long)c.atoms.size(), const_cast<t_atom *>(c.atoms.data()));
    EXPECT_EQ(calls(), c.calls);
  }
  EXPECT_TRUE(lines().empty());
  freeobject(ob(x));
}

TEST_F(Typedmess, ListsReachAListMethodWhole) {
  t_class *c = recvClass("dt_listrecv", false, 0, false);
  // Added after recvClass has registered the class, and still expected to be found.
  class_addmethod(c, fn(recvList), "list", atomtype_gimme, 0);
  Recv *x = newRecv(c);
  addInlet(ob(x), "in1");
  t_atom atoms[3] = {L(1), F(2.5), S("a")};
  stdlist(ob(x), gensym("list"), 3, atoms);
  EXPECT_EQ(calls(), (std::vector<std::string>{"list list 1 2.5 'a"}));

  t_class *tiny = class_new("dt_shortlist", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  tiny->short_header = 1;
  class_register(gensym("nobox"), tiny);
  auto *t = static_cast<t_object *>(object_alloc(tiny));
  stdlist(t, gensym("list"), 3, atoms);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(t, "doesn't understand \"list\"")}))
      << "a short-header object has no inlets to spread over";

  t_class *ints = class_new("dt_intonly", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(ints, fn(recvInt), "int", atomtype_long, 0);
  class_register(gensym("nobox"), ints);
  Recv *plain = newRecv(ints);
  // The object has no inlets, so the 2.5 goes nowhere; the 1.5 is sent as "float", which this
  // class does not have, and is not turned into an int.
  t_atom floats[2] = {F(1.5), F(2.5)};
  stdlist(ob(plain), gensym("list"), 2, floats);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(plain), "doesn't understand \"float\"")}));
  freeobject(ob(x));
  freeobject(t);
  freeobject(ob(plain));
}

struct Selfish {
  t_object ob;
};

// Recording the destructor shows when the owner went away: in the middle of the list's delivery,
// not at the end of the test.
void *selfishFree(Selfish *) {
  record("owner destructor");
  return nullptr;
}

// An inlet whose delivery frees its owner.
void *inletFreesOwner(FakeInlet *x, t_atom_long) {
  // Written before the free, so that it comes ahead of the destructor's line.
  record("inlet frees owner");
  freeobject(x->in.owner);
  return nullptr;
}

// The list is 1, 2, 3 with two inlets. The first inlet frees the owner while handling the 2, so
// the 3 must not reach in2 and the 1 must not reach the object's own "int".
TEST_F(Typedmess, AListThatFreesItsObjectStopsWithoutReadingIt) {
  t_class *c = class_new("dt_selfish", nullptr, fn(selfishFree), sizeof(Selfish), nullptr, 0);
  class_addmethod(c, fn(recvInt), "int", atomtype_long, 0);
  class_register(gensym("nobox"), c);
  t_class *killer = class_new("dt_killerinlet", nullptr, fn(inletFree), sizeof(FakeInlet), nullptr, 0);
  killer->short_header = 1;
  class_addmethod(killer, fn(inletFreesOwner), "int", atomtype_long, 0);
  auto *x = static_cast<Selfish *>(object_alloc(c));
  auto *in = static_cast<FakeInlet *>(object_alloc(killer));
  in->in.owner = &x->ob;
  in->tag = "killer";
  // Linked by hand because addInlet makes inlets of the ordinary class. This must come before the
  // addInlet call, which then places in2 behind it.
  x->ob.o_inlet = in;
  addInlet(&x->ob, "in2");
  t_atom atoms[3] = {L(1), L(2), L(3)};
  // The owner's memory is gone after the first inlet: under the address
  // sanitizer any read of it fails this test.
  stdlist(&x->ob, gensym("list"), 3, atoms);
  EXPECT_EQ(calls(), (std::vector<std::string>{"inlet frees owner", "owner destructor"}));
  // Delivery to the dead object is given up with one bug line, which shows that it is recognised
  // as gone before its class is used.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("getfn (int): corrupt object")}));
  class_free(killer);
}

TEST_F(Typedmess, StdfloatHandsFloatsToInt) {
  t_class *c = class_new("dt_stdfloat", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  class_addmethod(c, fn(recvInt), "int", atomtype_long, 0);
  // stdfloat is installed as the class's own "float" method and passes the number on to "int":
  // -2.7 is cut to -2, and recvInt's result 2 comes back through both calls.
  class_addmethod(c, fn(stdfloat), "float", atomtype_float, 0);
  class_register(gensym("nobox"), c);
  Recv *x = newRecv(c);
  t_atom f = F(-2.7);
  EXPECT_EQ(typedmess(ob(x), gensym("float"), 1, &f), (void *)2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int -2"}));
  freeobject(ob(x));
}

TEST_F(Typedmess, SendboxHandsTheMessageToTheBox) {
  Recv *box = newRecv(recvWithout(), "box");
  Recv *x = newRecv(recvWithout());
  // The box is found under this key in the object's own store.
  object_obex_store(ob(x), gensym("#B"), ob(box));
  auto send = [&](std::vector<t_atom> atoms) {
    return object_sendbox(ob(x), gensym("sendbox"), (long)atoms.size(), atoms.data());
  };
  // Differs from the null that a successful send returns. recvTyped returns 4 and the send still
  // gives null, so the result tells only whether the message was sent.
  void *const notSent = reinterpret_cast<void *>(-1);
  EXPECT_EQ(send({S("typed"), L(4), F(1.5)}), nullptr);
  EXPECT_EQ(send({S("gimme"), L(1), L(2)}), nullptr);
  // The first atom is the selector and the others are its arguments, converted as in an ordinary
  // send.
  EXPECT_EQ(calls(), (std::vector<std::string>{"box typed 4 1.5", "box gimme gimme 2 1 2"}));
  EXPECT_EQ(send({S("poke"), L(1)}), notSent) << "an untyped method is not sent";
  EXPECT_EQ(send({}), notSent);
  EXPECT_EQ(send({L(3)}), notSent) << "no selector";
  EXPECT_EQ(send({S("")}), notSent);
  EXPECT_TRUE(calls().empty());
  // The four refusals above are silent; the unknown selector that follows is the one reported, and
  // for the box rather than for x.
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(send({S("zork")}), notSent);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(box), "doesn't understand \"zork\"")}));

  t_object husk{};  // a box without a method table
  // Replaces the working box under the same key. The husk is all zeros, so it has to be recognised
  // before any method is looked up in it.
  object_obex_store(ob(x), gensym("#B"), &husk);
  EXPECT_EQ(send({S("bang")}), notSent);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(nullptr, "method bang called on invalid object")}));
  Recv *loner = newRecv(recvWithout());
  t_atom bang = S("bang");
  EXPECT_EQ(object_sendbox(ob(loner), gensym("sendbox"), 1, &bang), notSent) << "no box";
  for (Recv *o : {box, x, loner}) freeobject(ob(o));
}

// Covers the look-ups that return a bare function or record without calling it, and how they stand
// in for a method that is missing.
TEST_F(Typedmess, FunctionLookUpsReportByKind) {
  Recv *x = newRecv(recvWithout());
  EXPECT_EQ(getfn(ob(x), gensym("int")), fn(recvInt));
  EXPECT_EQ(getfn(ob(x), gensym("zork")), fn(nullfn));
  EXPECT_EQ(egetfn(ob(x), gensym("zork")), fn(nullfn));
  EXPECT_EQ(zgetfn(ob(x), gensym("zork")), nullptr);
  // Three look-ups of the unknown selector leave a single line between them. They also differ in
  // the result: zgetfn gives null, which a caller must test, while the other two give nullfn,
  // which can be called.
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(x), "doesn't understand \"zork\"")}));
  EXPECT_EQ(getfn(nullptr, gensym("int")), fn(nullfn));
  EXPECT_EQ(egetfn(nullptr, gensym("int")), fn(nullfn));
  // For a null object zgetfn gives nullfn as well, so its null means a missing method and not a
  // bad receiver.
  EXPECT_EQ(zgetfn(nullptr, gensym("int")), fn(nullfn));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("getfn (int): corrupt object"),
                                               bugLine("egetfn (int): corrupt object"),
                                               bugLine("zgetfn (int): corrupt object")}));
  t_class *c = recvWithout();
  EXPECT_EQ(class_method(c, gensym("int")), fn(recvInt));
  // recvClass adds no "free" method, so this answer is built in.
  EXPECT_EQ(class_method(c, gensym("free")), fn(object_free));
  EXPECT_EQ(class_method(c, gensym("zork")), fn(method_false));
  EXPECT_EQ(class_method(nullptr, gensym("int")), fn(method_false));
  // A null class yields a real record marked "nonmethod", not null, so a caller that tests only
  // for null would take it for a method.
  EXPECT_EQ(class_mess(nullptr, gensym("int"))->selector, gensym("nonmethod"));
  EXPECT_EQ(class_mess(c, gensym("free"))->function, fn(object_free));
  EXPECT_EQ(object_mess(nullptr, gensym("int"))->selector, gensym("nonmethod"));
  EXPECT_EQ(object_mess(ob(x), gensym("level")), nullptr) << "no attribute names";
  EXPECT_EQ(object_mess(ob(x), gensym("zork")), nullptr);
  EXPECT_EQ(object_getmethod_object(ob(x), gensym("int")), class_getmethod_object(c, gensym("int")));
  EXPECT_EQ(object_getmethod_object(ob(x), nullptr), nullptr);
  freeobject(ob(x));
}

// ---- Methods replaced after registration ----

void *oldVersion(Recv *x, t_atom_long v) {
  record(tagOf(x) + "old " + std::to_string(v));
  return nullptr;
}
void *newVersion(Recv *x, t_atom_long v) {
  record(tagOf(x) + "new " + std::to_string(v));
  return nullptr;
}

// Runs the same replacement on a class with one method and on one with 26, which keep their
// methods differently. A record obtained before the replacement must still be usable after it in
// both.
TEST_F(Typedmess, AReplacedMethodStaysReadableForThoseHoldingIt) {
  for (bool hashed : {false, true}) {
    SCOPED_TRACE(hashed ? "hashed" : "scanned");
    std::string name = hashed ? "dt_replace_hashed" : "dt_replace_scanned";
    t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Recv), nullptr, 0);
    class_addmethod(c, fn(oldVersion), "m", atomtype_long, 0);
    for (int i = 0; hashed && i < 25; ++i) class_addmethod(c, fn(recvBang), ("pad" + std::to_string(i)).c_str(), 0);
    class_addtypedwrapper(c, fn(oldVersion), "w", atomtype_long, 0);
    class_register(gensym("nobox"), c);
    Recv *x = newRecv(c);

    // Both records are fetched before the replacement and used after it.
    t_messlist *held = typedmess_lookup(ob(x), gensym("m"), 0);
    t_messlist *wrapper = class_typedwrapper_get(c, gensym("w"));
    ASSERT_NE(held, nullptr);
    class_addmethod(c, fn(newVersion), "m", atomtype_long, 0);
    class_addtypedwrapper(c, fn(newVersion), "w", atomtype_long, 0);
    t_atom five = L(5);
    // Calls through the held record without a new look-up, unlike the send below, which has to
    // find the new version in both layouts.
    typedmess_fun(ob(x), held, gensym("m"), 1, &five);
    typedmess(ob(x), gensym("m"), 1, &five);
    // A held wrapper record keeps the old function in both layouts, while a fresh look-up returns
    // the new one.
    typedmess_fun(ob(x), wrapper, gensym("w"), 1, &five);
    // A scanned class's record is overwritten in place; a hashed one's
    // method object is replaced, and the one held stays as it was.
    EXPECT_EQ(calls(), (std::vector<std::string>{hashed ? "old 5" : "new 5", "new 5", "old 5"}));
    EXPECT_EQ(class_typedwrapper_get(c, gensym("w"))->function, fn(newVersion));
    freeobject(ob(x));
  }
}

TEST_F(Typedmess, AMethodAddedAfterRegistrationIsFoundWhereItWasMissing) {
  for (bool hashed : {false, true}) {
    SCOPED_TRACE(hashed ? "hashed" : "scanned");
    std::string name = hashed ? "dt_late_hashed" : "dt_late_scanned";
    t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Recv), nullptr, 0);
    for (int i = 0; hashed && i < 25; ++i) class_addmethod(c, fn(recvBang), ("pad" + std::to_string(i)).c_str(), 0);
    class_register(gensym("nobox"), c);
    Recv *x = newRecv(c);
    // Asked twice: the second answer may come from what the first found.
    EXPECT_EQ(zgetfn(ob(x), gensym("late")), nullptr);
    // A class may remember that a selector was missing, and adding the method has to undo that
    // memory. Without the second question, an outdated remembered miss could go unnoticed.
    EXPECT_EQ(zgetfn(ob(x), gensym("late")), nullptr);
    class_addmethod(c, fn(oldVersion), "late", atomtype_long, 0);
    EXPECT_EQ(zgetfn(ob(x), gensym("late")), fn(oldVersion));
    class_addmethod(c, fn(newVersion), "late", atomtype_long, 0);
    // Now a found answer is the one that may be remembered, and the replacement has to displace it
    // too.
    EXPECT_EQ(zgetfn(ob(x), gensym("late")), fn(newVersion));
    t_atom five = L(5);
    typedmess(ob(x), gensym("late"), 1, &five);
    EXPECT_EQ(calls(), (std::vector<std::string>{"new 5"}));
    freeobject(ob(x));
  }
}

// ---- Many senders ----

struct Tally {
  t_object ob;
  // Atomic because several threads add to one object with no lock around the sends.
  std::atomic<t_atom_long> sum;
};

void *tallyAdd(Tally *x, t_atom_long v, double f) {
  // Each send of 1 and 1.5 adds 1 + 1 = 2, as the float is cut. Relaxed order is enough, since the
  // sum is read after the threads are joined.
  x->sum.fetch_add(v + (t_atom_long)f, std::memory_order_relaxed);
  return nullptr;
}

// Many threads asking a hashed class for more selectors than it keeps
// answers for: every record found is the one of the selector asked.
TEST_F(Typedmess, ThreadsLookingUpManySelectorsGetTheirOwnRecords) {
  t_class *c = class_new("dt_many_selectors", nullptr, nullptr, sizeof(Recv), nullptr, 0);
  // More than the class keeps answers for, so remembered answers are pushed out and replaced while
  // other threads read them.
  constexpr int kSelectors = 150;
  std::vector<t_symbol *> selectors;
  for (int i = 0; i < kSelectors; ++i) {
    const std::string name = "sel" + std::to_string(i);
    selectors.push_back(gensym(name.c_str()));
    class_addmethod(c, fn(recvBang), name.c_str(), 0);
  }
  class_register(gensym("nobox"), c);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 400; ++round) {
        // 7 and 150 have no common factor, so 150 rounds visit each selector once, and 400 rounds
        // go through them more than twice. The 31 gives the threads different starting points:
        // thread 0 at 0, thread 1 at 31.
        t_symbol *s = selectors[(round * 7 + t * 31) % kSelectors];
        t_messlist *m = class_mess(c, s);
        // Threads count mismatches and the main thread checks the total after joining. A wrong
        // selector would mean that a record was taken from another thread's look-up.
        if (!m || m->selector != s) wrong.fetch_add(1);
        // A miss has to stay a miss under the same pressure.
        if (class_mess(c, gensym("dt_not_a_selector")) != nullptr) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Typedmess, ThreadsDispatchToSharedClassesWithoutLocks) {
  // The padding makes one class small and one large, so both ways of keeping methods are run under
  // threads.
  for (int methods : {3, 30}) {
    SCOPED_TRACE(methods);
    std::string name = "dt_tally" + std::to_string(methods);
    t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Tally), nullptr, 0);
    class_addmethod(c, fn(tallyAdd), "add", atomtype_long, atomtype_deffloat, 0);
    for (int i = 0; i < methods; ++i) class_addmethod(c, fn(recvBang), ("pad" + std::to_string(i)).c_str(), 0);
    class_register(gensym("nobox"), c);
    auto *shared = static_cast<Tally *>(object_alloc(c));
    // Set before the threads start, so they all add to a known zero.
    shared->sum = 0;
    constexpr int kThreads = 4;
    constexpr int kSends = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([shared] {
        t_atom args[2] = {L(1), F(1.5)};
        for (int i = 0; i < kSends; ++i) typedmess(&shared->ob, gensym("add"), 2, args);
      });
    }
    for (std::thread &t : threads) t.join();
    // 4 threads times 5000 sends times 2 is 40000; a lost, doubled or misconverted send would
    // change the sum.
    EXPECT_EQ(shared->sum.load(), (t_atom_long)kThreads * kSends * 2);
    freeobject(&shared->ob);
  }
  EXPECT_TRUE(lines().empty());
}

}  // namespace
