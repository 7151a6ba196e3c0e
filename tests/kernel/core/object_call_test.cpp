/*
 * Checks the calls that build a list of atoms from some source, such as text, a message list,
 * another attribute, a format or a C array, and pass it on. The same sources are sent to a method
 * found by its selector, to a function given directly, to attribute setters, to constructors and
 * to new attributes. On the receiving side, receive writes what it was given into the global
 * g_received, which has to be cleared before a call whose effect is judged on its own. For
 * constructors, the Made class keeps its arguments as text instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "zel/binbuf.h"
#include "tests/kernel/core/attr_testing.h"

namespace {

using namespace zel::test;

using ObjectCall = AttrTest;

// What the receiving method or function was given.
struct Received {
  void *x = nullptr;
  std::string selector;
  std::string atoms;
  // Starts at -1 so that "never called" differs from "called with no atoms", which records 0.
  long count = -1;
  int calls = 0;
};

// Global because receive is passed around as a bare function pointer and the object it gets has no
// room for a record.
Received g_received;

// Has the shape of a gimmeback method: besides selector, count and atoms it takes an atom for the
// result, which may be null. The atoms are turned into text at once, as the array belongs to the
// caller and need not outlive the call. A count below zero is recorded as given but read as no
// atoms. The returned 21 lets a test see that this function's own result came back.
t_zel_err receive(void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  g_received.x = x;
  g_received.selector = s ? s->s_name : "";
  g_received.count = count;
  g_received.atoms = textOf(std::vector<t_atom>(atoms, atoms + (count > 0 ? count : 0)));
  ++g_received.calls;
  if (result) atom_setlong(result, count);
  return 21;
}

struct Receiver {
  t_object ob;
};

t_class *receiverClass() {
  static t_class *c = [] {
    t_class *k = class_new("callreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    // atomtype_gimmeback makes the typed call pass the result atom as a fifth argument, which
    // receive expects.
    class_addmethod(k, fn(receive), "take", atomtype_gimmeback, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Carries a C++ string inside memory from object_alloc, so the string's lifetime is managed by
// hand: madeNew builds it and madeFree destroys it.
struct Made {
  t_object ob;
  std::string atoms;
};

// Finds its class by name, so madeClass must have run before the first object is made.
void *madeNew(t_symbol *, long count, t_atom *atoms) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("callmade"));
  auto *x = static_cast<Made *>(object_alloc(c));
  // object_alloc hands out raw memory and runs no C++ constructor. Assigning to the string without
  // building it in place first would work on an object that does not exist.
  new (&x->atoms) std::string(textOf(std::vector<t_atom>(atoms, atoms + count)));
  return x;
}

// Ends the string only, which releases any heap text it holds. The object's own memory is not
// freed here.
void *madeFree(Made *x) {
  x->atoms.~basic_string();
  return nullptr;
}

// Registered once for the program. atomtype_gimme matches madeNew, which takes a symbol, a count
// and the atoms.
t_class *madeClass() {
  static t_class *c = [] {
    t_class *k = class_new("callmade", fn(madeNew), fn(madeFree), sizeof(Made), nullptr, atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A message list parsed from text; freed by the caller.
t_binbuf *listOf(const char *text) {
  t_binbuf *b = binbuf_new();
  // binbuf_text takes the address of a char pointer that is not const, so it is given a local copy
  // of the text and never the literal.
  std::string copy = text;
  char *p = copy.data();
  binbuf_text(b, &p, (t_atom_long)copy.size());
  return b;
}

// Gives each test a cleared record, a receiver r and a tester t that serves as the source of
// values. t has long_ at 8 and its own attribute "pair" holding 3 4.
class Calls : public ObjectCall {
 protected:
  void SetUp() override {
    // The base set-up comes first, before any class or object is made.
    ObjectCall::SetUp();
    g_received = Received{};
    r = static_cast<Receiver *>(object_alloc(receiverClass()));
    t = newTester();
    t->long_ = 8;
    object_addattr_parse(t, "pair", gensym("long"), 0, "3 4");
  }
  void TearDown() override {
    freeobject(&r->ob);
    freeobject(&t->ob);
  }
  Receiver *r = nullptr;
  Tester *t = nullptr;
};

// Each source, sent by selector and to a given function: the same atoms.
TEST_F(Calls, EverySourceBuildsTheSameAtomsForBothReceivers) {
  t_symbol *take = gensym("take");
  unsigned char bytes[2] = {255, 1};
  t_atom_long longs[2] = {-4, 5};
  float floats[2] = {0.5f, 2.5f};
  double doubles[2] = {0.25, -1};
  t_symbol *syms[2] = {gensym("a"), gensym("b")};
  struct Case {
    const char *name;
    std::function<t_zel_err(t_atom *)> bySelector;
    std::function<t_zel_err(method, t_atom *)> byFunction;
    const char *expected;
  };
  void *x = &r->ob;
  // The semicolon becomes an atom of its own, so this text gives four atoms: 2, three, ; and 4.
  t_binbuf *list = listOf("2 three; 4");
  // Each row pairs the two forms of one call with the text both must produce. objval sends a
  // description of the object as a single symbol, quoted because of its space, while obj sends the
  // object itself. In the last row, counts of 0 and -2 both mean no atoms. The lambdas capture by
  // reference, so list and the arrays must live until the loop ends.
  const Case cases[] = {
      {"binbuf", [&](t_atom *rv) { return object_method_binbuf(x, take, list, rv); },
       [&](method f, t_atom *rv) { return call_method_binbuf(f, x, take, list, rv); }, "2 three ; 4"},
      {"parse", [&](t_atom *rv) { return object_method_parse(x, take, "1 two 3.5", rv); },
       [&](method f, t_atom *rv) { return call_method_parse(f, x, take, "1 two 3.5", rv); }, "1 two 3.5"},
      {"attrval", [&](t_atom *rv) { return object_method_attrval(x, take, gensym("pair"), t, rv); },
       [&](method f, t_atom *rv) { return call_method_attrval(f, x, take, gensym("pair"), t, rv); }, "3 4"},
      {"objval", [&](t_atom *rv) { return object_method_objval(x, take, t, rv); },
       [&](method f, t_atom *rv) { return call_method_objval(f, x, take, t, rv); }, "\"object (attrtester)\""},
      {"format", [&](t_atom *rv) { return object_method_format(x, take, rv, "ls", 9, gensym("z")); },
       [&](method f, t_atom *rv) { return call_method_format(f, x, take, rv, "ls", 9, gensym("z")); }, "9 z"},
      {"char", [&](t_atom *rv) { return object_method_char(x, take, 200, rv); },
       [&](method f, t_atom *rv) { return call_method_char(f, x, take, 200, rv); }, "200"},
      {"long", [&](t_atom *rv) { return object_method_long(x, take, -7, rv); },
       [&](method f, t_atom *rv) { return call_method_long(f, x, take, -7, rv); }, "-7"},
      {"float", [&](t_atom *rv) { return object_method_float(x, take, 0.5f, rv); },
       [&](method f, t_atom *rv) { return call_method_float(f, x, take, 0.5f, rv); }, "0.5"},
      {"double", [&](t_atom *rv) { return object_method_double(x, take, 0.125, rv); },
       [&](method f, t_atom *rv) { return call_method_double(f, x, take, 0.125, rv); }, "0.125"},
      {"sym", [&](t_atom *rv) { return object_method_sym(x, take, gensym("q"), rv); },
       [&](method f, t_atom *rv) { return call_method_sym(f, x, take, gensym("q"), rv); }, "q"},
      {"obj", [&](t_atom *rv) { return object_method_obj(x, take, t, rv); },
       [&](method f, t_atom *rv) { return call_method_obj(f, x, take, t, rv); }, "attrtester"},
      {"char_array", [&](t_atom *rv) { return object_method_char_array(x, take, 2, bytes, rv); },
       [&](method f, t_atom *rv) { return call_method_char_array(f, x, take, 2, bytes, rv); }, "255 1"},
      {"long_array", [&](t_atom *rv) { return object_method_long_array(x, take, 2, longs, rv); },
       [&](method f, t_atom *rv) { return call_method_long_array(f, x, take, 2, longs, rv); }, "-4 5"},
      {"float_array", [&](t_atom *rv) { return object_method_float_array(x, take, 2, floats, rv); },
       [&](method f, t_atom *rv) { return call_method_float_array(f, x, take, 2, floats, rv); }, "0.5 2.5"},
      {"double_array", [&](t_atom *rv) { return object_method_double_array(x, take, 2, doubles, rv); },
       [&](method f, t_atom *rv) { return call_method_double_array(f, x, take, 2, doubles, rv); }, "0.25 -1."},
      {"sym_array", [&](t_atom *rv) { return object_method_sym_array(x, take, 2, syms, rv); },
       [&](method f, t_atom *rv) { return call_method_sym_array(f, x, take, 2, syms, rv); }, "a b"},
      {"long_array none", [&](t_atom *rv) { return object_method_long_array(x, take, 0, longs, rv); },
       [&](method f, t_atom *rv) { return call_method_long_array(f, x, take, -2, longs, rv); }, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_atom result;
    g_received = Received{};
    EXPECT_EQ(c.bySelector(&result), 21) << "the gimmeback method's result";
    EXPECT_EQ(g_received.calls, 1);
    EXPECT_EQ(g_received.selector, "take");
    EXPECT_EQ(g_received.x, x);
    EXPECT_EQ(g_received.atoms, c.expected);
    // receive puts the atom count into the result, so this shows that the caller's own atom was
    // passed through and filled.
    EXPECT_EQ(atom_getlong(&result), g_received.count);
    std::string bySelector = g_received.atoms;
    // Cleared again so that a direct call which never reached receive could not pass on the text
    // left by the selector call.
    g_received = Received{};
    EXPECT_EQ(c.byFunction(fn(receive), &result), 21);
    EXPECT_EQ(g_received.atoms, bySelector);
    g_received = Received{};
    EXPECT_EQ(c.byFunction(nullptr, &result), KERR_BADPTR);
    EXPECT_EQ(g_received.calls, 0) << "a null function is never called";
  }
  freeobject(reinterpret_cast<t_object *>(list));
  void *objs[1] = {t};
  g_received = Received{};
  t_atom result;
  object_method_obj_array(x, take, 1, objs, &result);
  EXPECT_EQ(g_received.atoms, "attrtester");
  g_received = Received{};
  // Compare the direct call below: call_method_typed with a null result does reach receive, which
  // checks the pointer itself. Only the route by selector refuses, because there the class has
  // declared the method as gimmeback.
  EXPECT_EQ(object_method_long(x, take, 1, nullptr), KERR_GENERIC)
      << "a method that answers through a result atom is not called without one";
  EXPECT_EQ(g_received.calls, 0);
  t_atom plain[1] = {L(1)};
  EXPECT_EQ(call_method_typed(fn(receive), x, take, 1, plain, nullptr), 21);
  EXPECT_EQ(call_method_typed(nullptr, x, take, 1, plain, nullptr), KERR_BADPTR);
}

TEST_F(Calls, LongArraysTakeABlockOnlyPast2048) {
  std::vector<t_atom_long> values(3000, 1);
  t_atom result;
  // The failure is armed before a call that is expected to succeed. It can only return 21 if it
  // allocated nothing, which proves that 2048 values need no block. The armed failure was not used
  // up, so it is then cleared, or a later allocation would fail.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(object_method_long_array(&r->ob, gensym("take"), 2048, values.data(), &result), 21);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(g_received.count, 2048) << "2048 values live on the stack";
  g_received = Received{};
  // Past the limit the call needs a block, so the same trick now yields KERR_OUTOFMEM. The
  // receiver is not reached, and repeating the call without the failure delivers all 3000 values.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(object_method_long_array(&r->ob, gensym("take"), 3000, values.data(), &result), KERR_OUTOFMEM);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(g_received.calls, 0) << "never called with a count and no atoms";
  EXPECT_EQ(object_method_long_array(&r->ob, gensym("take"), 3000, values.data(), &result), 21);
  EXPECT_EQ(g_received.count, 3000);
}

TEST_F(Calls, MissingMethodsAnswerMinusOne) {
  TestConsole console;
  EXPECT_EQ(object_method_long(&r->ob, gensym("nosuch"), 1, nullptr), KERR_GENERIC);
  // A null object gives the same answer as an unknown method and is not followed.
  EXPECT_EQ(object_method_parse(nullptr, gensym("take"), "1", nullptr), KERR_GENERIC);
}

TEST_F(Calls, SettingAttributesFromEachSource) {
  Listening clients(t);
  EXPECT_EQ(object_attr_setparse(t, gensym("long"), "41"), KERR_NONE);
  EXPECT_EQ(t->long_, 41);
  // Source and target are the same object here: the values of "pair" are read from t and set on
  // its "counted" attribute.
  EXPECT_EQ(object_attr_setattrval(t, gensym("counted"), gensym("pair"), t), KERR_NONE);
  EXPECT_EQ(textOf(valueOf(t, "counted")), "3 4");
  EXPECT_EQ(object_attr_setformat(t, gensym("symbol"), "z", "made"), KERR_NONE);
  EXPECT_EQ(t->symbol, gensym("made"));
  EXPECT_EQ(object_attr_setobjval(t, gensym("symbol"), t), KERR_NONE);
  EXPECT_EQ(t->symbol, gensym("object (attrtester)"));
  // One notice for the format and one for the object text: each of these calls counts as one
  // change.
  EXPECT_EQ(clients.count("attr_modified symbol"), 2);
  EXPECT_EQ(clients.count("attr_modified long"), 1);
  t_binbuf *list = listOf("5 6");
  EXPECT_EQ(object_attr_setbinbuf(t, gensym("counted"), list), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(list));
  EXPECT_EQ(textOf(valueOf(t, "counted")), "5 6");
  EXPECT_EQ(object_attr_setparse(t, gensym("nosuchattr"), "1"), KERR_GENERIC);
}

TEST_F(Calls, MakingObjectsFromEachSource) {
  // Registers the class before the first object_new call, which looks it up by name, as madeNew
  // does in turn.
  madeClass();
  t_symbol *nobox = gensym("nobox"), *name = gensym("callmade");
  // Takes over the new object and frees it once its text is compared. ASSERT_NE leaves only this
  // lambda, so a failed creation does not stop the checks that follow.
  auto check = [&](void *made, const char *expected) {
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Made *>(made)->atoms, expected);
    freeobject(static_cast<t_object *>(made));
  };
  check(object_new_parse(nobox, name, "1 b"), "1 b");
  check(object_new_attrval(nobox, name, gensym("pair"), t), "3 4");
  check(object_new_objval(nobox, name, t), "\"object (attrtester)\"");
  check(object_new_format(nobox, name, "lf", 2, 0.5), "2 0.5");
  t_binbuf *list = listOf("a 1");
  check(object_new_binbuf(nobox, name, list), "a 1");
  freeobject(reinterpret_cast<t_object *>(list));
  EXPECT_EQ(object_new_parse(nobox, gensym("nosuchclass"), "1"), nullptr);
}

TEST_F(ObjectCall, AttributesMadeWithAValue) {
  struct Case {
    // Each attribute is created while the table is being filled and freed at the end of its own
    // pass through the loop.
    const char *name;
    t_object *attr;
    const char *expected;
  };
  Tester *t = newTester();
  t->long_ = 12;
  t_atom two[2] = {L(1), S("b")};
  t_binbuf *list = listOf("7 c"), *empty = binbuf_new();
  // An expected text of "-" stands for a value with no atoms at all. The 40-bit shift gives
  // 1099511627776, too large for 32 bits, and the symbol 5 given to a long attribute is read back
  // as the number.
  const Case cases[] = {
      {"binbuf", attribute_new_binbuf("a", gensym("atom"), 0, list), "7 c"},
      {"binbuf, empty", attribute_new_binbuf("a", gensym("symbol"), 0, empty), ""},
      {"sym", attribute_new_sym("a", gensym("symbol"), 0, gensym("x")), "x"},
      {"sym in a long", attribute_new_sym("a", gensym("long"), 0, gensym("5")), "5"},
      {"long", attribute_new_long("a", gensym("long"), 0, 1LL << 40), "1099511627776"},
      {"float", attribute_new_float("a", gensym("float64"), 0, 0.75), "0.75"},
      {"atoms", attribute_new_atoms("a", gensym("atom"), 0, 2, two), "1 b"},
      {"no atoms, symbol", attribute_new_atoms("a", gensym("symbol"), 0, 0, nullptr), ""},
      {"attrval", attribute_new_attrval("a", gensym("long"), 0, gensym("long"), t), "12"},
      {"attrval, missing", attribute_new_attrval("a", gensym("symbol"), 0, gensym("nosuch"), t), ""},
      {"objval", attribute_new_objval("a", gensym("symbol"), 0, t), "\"object (attrtester)\""},
      {"format", attribute_new_format("a", gensym("atom"), 0, "lz", 3, "w"), "3 w"},
      {"format, empty", attribute_new_format("a", gensym("symbol"), 0, ""), ""},
      {"format, empty long", attribute_new_format("a", gensym("long"), 0, ""), "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.attr, nullptr);
    auto got = attrGet(c.attr);
    if (std::string(c.expected) == "-") {
      EXPECT_TRUE(got.empty()) << "an empty value empties any other attribute";
    } else {
      EXPECT_EQ(textOf(got), c.expected);
    }
    if (std::string(c.expected).empty()) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].a_w.w_sym, gensym("")) << "an empty value on a symbol attribute is the empty symbol";
    }
    freeobject(c.attr);
  }
  // Kept out of the table because the stored symbol is null and could not be printed as text. Of
  // the forms tried here, this is the one that can leave a null symbol in an attribute, so readers
  // of such a value must check for it.
  t_object *none = attribute_new_sym("a", gensym("symbol"), 0, nullptr);
  auto got = attrGet(none);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_w.w_sym, nullptr) << "the symbol form stores the symbol it is given";
  freeobject(none);
  freeobject(&t->ob);
  // The attributes did not take over the lists they were made from, so the test frees both lists
  // itself.
  freeobject(reinterpret_cast<t_object *>(list));
  freeobject(reinterpret_cast<t_object *>(empty));
}

}  // namespace
