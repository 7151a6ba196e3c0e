/*
 * Checks how attributes are declared on classes and on single objects: added, replaced, looked up,
 * copied, deleted, and given attributes of their own. It also covers commands, placeholder
 * arguments and colour defaults. Tests that change a class make their own with freshClass, while
 * tests of single objects use newTester. Ownership is the recurring concern: FreeWatch tells
 * whether an attribute was freed, and Listening records what the object's clients were told. The
 * command callbacks share g_commands, so the test that uses them clears it first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/kernel/core/attr_testing.h"

namespace {

using namespace zel::test;

using AttrDeclare = AttrTest;

// A fresh, unregistered class per test: class tables cannot be emptied.
t_class *freshClass(const char *name) { return class_new(name, nullptr, nullptr, sizeof(Tester), nullptr, 0); }

// Tells whether an object has been freed without touching that object. It has to be made while the
// object is alive; afterwards freed() asks only the watcher, so it still works when the object is
// gone. The watcher itself is released at the end of the scope.
struct FreeWatch {
  explicit FreeWatch(t_object *x) : watcher(objectdeletionwatcher_new(x)) {}
  ~FreeWatch() { freeobject(watcher); }
  bool freed() const { return objectdeletionwatcher_wasobjectdeleted(watcher) != 0; }
  t_object *watcher;
};

TEST_F(AttrDeclare, TheSecondAttributeOfANameReplacesAndFreesTheFirst) {
  t_class *c = freshClass("declare_twice");
  t_object *first = attribute_new("size", gensym("long"), 0, nullptr, nullptr);
  FreeWatch watch(first);
  EXPECT_EQ(class_addattr(c, first), KERR_NONE);
  t_object *second = attribute_new("size", gensym("long"), 0, nullptr, nullptr);
  EXPECT_EQ(class_addattr(c, second), KERR_NONE);
  EXPECT_EQ(class_attr_get(c, gensym("size")), second);
  // The class owns what class_addattr was given, so the replaced attribute is freed by the class
  // and first must not be used after this point.
  EXPECT_TRUE(watch.freed());
  EXPECT_EQ(class_addattr(c, nullptr), KERR_BADPTR);
  EXPECT_EQ(class_addattr(nullptr, second), KERR_BADPTR);
  Probe *p = newProbe("nameless");
  EXPECT_EQ(class_addattr(c, ob(p)), KERR_BADPTR) << "an object that answers no name is no attribute";
  freeobject(ob(p));
  class_free(c);
}

// Registered classes remember what their table answered: an answer must
// never outlive the entry, whether the name was found, missing or replaced.
TEST_F(AttrDeclare, LookUpsOfARegisteredClassAnswerItsTableAsItIsNow) {
  t_class *c = freshClass("declare_lookups");
  t_object *first = attribute_new("size", gensym("long"), 0, nullptr, nullptr);
  ASSERT_EQ(class_addattr(c, first), KERR_NONE);
  ASSERT_EQ(class_register(gensym("nobox"), c), KERR_NONE);
  auto *x = static_cast<t_object *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  t_symbol *size = gensym("size"), *later = gensym("declare_later");
  // The second round asks the same questions again, so it also covers answers remembered from the
  // first one, for the name that exists and for the one that doesn't yet.
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(class_attr_get(c, size), first);
    EXPECT_EQ(object_attr_get(x, size), first);
    EXPECT_EQ(class_attr_get(c, later), nullptr);
    EXPECT_EQ(object_attr_get(x, later), nullptr);
  }
  t_object *second = attribute_new("size", gensym("long"), 0, nullptr, nullptr);
  ASSERT_EQ(class_addattr(c, second), KERR_NONE);
  // This name was looked up and not found above. Adding it now must drop the remembered miss, or
  // the two lookups of later below would go on giving null.
  t_object *added = attribute_new("declare_later", gensym("long"), 0, nullptr, nullptr);
  ASSERT_EQ(class_addattr(c, added), KERR_NONE);
  EXPECT_EQ(class_attr_get(c, size), second);
  EXPECT_EQ(object_attr_get(x, size), second);
  EXPECT_EQ(class_attr_get(c, later), added);
  EXPECT_EQ(object_attr_get(x, later), added);
  // The object's own attribute still comes before the class's.
  ASSERT_EQ(object_addattr_parse(x, "size", gensym("long"), 0, "3"), KERR_NONE);
  t_object *own = object_attr_get(x, size);
  EXPECT_NE(own, nullptr);
  EXPECT_NE(own, second);
  EXPECT_EQ(class_attr_get(c, size), second);
  freeobject(x);
}

// Many threads asking many names of one class, more names than it keeps
// answers for: every answer is the attribute of the name asked.
TEST_F(AttrDeclare, ThreadsLookingUpAttributesGetTheAttributeOfTheirName) {
  t_class *c = freshClass("declare_threads");
  constexpr int kNames = 150;
  std::vector<t_symbol *> names;
  std::vector<t_object *> attrs;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "threaded" + std::to_string(i);
    names.push_back(gensym(name.c_str()));
    attrs.push_back(attribute_new(name.c_str(), gensym("long"), 0, nullptr, nullptr));
    ASSERT_EQ(class_addattr(c, attrs.back()), KERR_NONE);
  }
  ASSERT_EQ(class_register(gensym("nobox"), c), KERR_NONE);
  // The threads only count mismatches here, and the one expectation runs on the main thread after
  // all of them have been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined before the function ends; names and
    // attrs are only read meanwhile.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 400; ++round) {
        // Since 7 and 150 have no common factor, 150 rounds in a row visit every name once, and
        // 400 rounds go through the list more than twice. The t * 31 part spreads the threads out:
        // in round 0 thread 0 asks for name 0 and thread 1 for name 31.
        const int i = (round * 7 + t * 31) % kNames;
        if (class_attr_get(c, names[i]) != attrs[i]) wrong.fetch_add(1);
        // A missing name is asked between the others, so answers of null are mixed with real ones
        // while the threads compete.
        if (class_attr_get(c, gensym("threaded_missing")) != nullptr) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(AttrDeclare, StickyAttributesGoToAttributesAddedAfterwards) {
  t_class *c = freshClass("declare_sticky");
  class_addattr_parse(c, "before", gensym("long"), 0, "0");
  // The order of calls is the point of the test: only attributes added between class_sticky and
  // class_sticky_clear get the category, so before and last must stay without it.
  class_sticky(c, gensym("sticky_attr"), gensym("category"),
               attribute_new_parse("category", gensym("symbol"), 0, "Behavior"));
  class_addattr_parse(c, "after", gensym("long"), 0, "0");
  class_addattr_parse(c, "later", gensym("long"), 0, "0");
  EXPECT_EQ(class_attr_attr_get(c, gensym("before"), gensym("category")), nullptr);
  t_object *a = class_attr_attr_get(c, gensym("after"), gensym("category"));
  t_object *b = class_attr_attr_get(c, gensym("later"), gensym("category"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "each attribute gets its own copy";
  // An attribute is an object too, so the ordinary object accessors read the attributes attached
  // to it.
  EXPECT_EQ(object_attr_getsym(class_attr_get(c, gensym("after")), gensym("category")), gensym("Behavior"));
  class_sticky_clear(c, gensym("sticky_attr"), nullptr);
  class_addattr_parse(c, "last", gensym("long"), 0, "0");
  EXPECT_EQ(class_attr_attr_get(c, gensym("last"), gensym("category")), nullptr);
  class_free(c);
}

TEST_F(AttrDeclare, AttributesOfAttributesCarryTheirDefaults) {
  t_class *c = freshClass("declare_attrattr");
  ASSERT_EQ(class_addattr_parse(c, "color", gensym("float64"), 0, "0. 0. 0. 1."), KERR_NONE);
  // The inner quotes keep the two words together as one symbol; the check of label below compares
  // against that single symbol.
  EXPECT_EQ(class_attr_addattr_parse(c, "color", "label", gensym("symbol"), 0, "\"Background Color\""), KERR_NONE);
  EXPECT_EQ(class_attr_addattr_parse(c, "color", "style", gensym("symbol"), 0, "rgba"), KERR_NONE);
  EXPECT_EQ(class_attr_addattr_format(c, "color", "order", gensym("long"), 0, "l", 3), KERR_NONE);
  t_atom vals[3] = {S("Ask"), S("Always"), S("Never")};
  EXPECT_EQ(class_attr_addattr_atoms(c, "color", "enumvals", gensym("atom"), 0, 3, vals), KERR_NONE);
  EXPECT_EQ(class_attr_addattr_atoms(c, "color", "units", gensym("symbol"), 0, 0, nullptr), KERR_NONE);
  t_object *color = class_attr_get(c, gensym("color"));
  EXPECT_EQ(object_attr_getsym(color, gensym("label")), gensym("Background Color"));
  EXPECT_EQ(object_attr_getsym(color, gensym("style")), gensym("rgba"));
  EXPECT_EQ(object_attr_getlong(color, gensym("order")), 3);
  EXPECT_EQ(textOf(valueOf(color, "enumvals")), "Ask Always Never");
  EXPECT_EQ(object_attr_getsym(color, gensym("units")), gensym("")) << "a symbol given nothing is the empty symbol";
  // A count of 0 with a null pointer asks the getter to make the block of atoms itself, and both
  // variables are filled in by the call.
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(class_attr_attr_getvalueof(c, gensym("color"), gensym("order"), &n, &atoms), KERR_NONE);
  EXPECT_EQ(textOf(takeBlock(n, atoms)), "3");
  t_atom seven = L(7);
  EXPECT_EQ(class_attr_attr_setvalueof(c, gensym("color"), gensym("order"), 1, &seven), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(color, gensym("order")), 7);
  // The class has no attribute nosuch, so there is nothing to hold an order and the call fails
  // instead of creating one.
  EXPECT_EQ(class_attr_attr_setvalueof(c, gensym("nosuch"), gensym("order"), 1, &seven), KERR_GENERIC);
  class_free(c);
}

TEST_F(AttrDeclare, AnAttributeOfAMissingClassAttributeIsAnError) {
  t_class *c = freshClass("declare_missing");
  // The console has to exist before the failing call, since the message is read back from it.
  TestConsole console;
  EXPECT_EQ(class_attr_addattr_parse(c, "absent", "label", gensym("symbol"), 0, "x"), KERR_GENERIC);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "class_attr_addattr: error, class declare_missing does not have attr absent");
  // This failure is posted as a plain line although its text says error; the one from
  // object_attr_enforcelocal further down is of the error kind.
  EXPECT_EQ(lines[0].kind, postkind_post);
  EXPECT_EQ(lines[0].source, nullptr);
  class_free(c);
}

TEST_F(AttrDeclare, AddingToOneObjectMakesOneCopyAndNotifies) {
  Tester *t = newTester();
  Listening clients(t);
  // The attribute that the class holds for its objects. It is kept to show that the object gets a
  // different one and that this one gains no label.
  t_object *shared = class_attr_get(testerClass(), gensym("long"));
  EXPECT_EQ(object_attr_addattr_parse(t, "long", "label", gensym("symbol"), 0, "Length"), KERR_NONE);
  t_object *copy = object_attr_get(t, gensym("long"));
  EXPECT_NE(copy, shared);
  EXPECT_EQ(object_attr_addattr_parse(t, "long", "category", gensym("symbol"), 0, "Size"), KERR_NONE);
  EXPECT_EQ(object_attr_get(t, gensym("long")), copy) << "the second call adds to the existing copy";
  // Two attributes were added to long, but clients hear attr_added once, when the object's own
  // copy comes into being.
  EXPECT_EQ(clients.count("attr_added long"), 1);
  EXPECT_EQ(object_attr_getsym(copy, gensym("label")), gensym("Length"));
  EXPECT_EQ(object_attr_getsym(copy, gensym("category")), gensym("Size"));
  EXPECT_EQ(object_attr_get(shared, gensym("label")), nullptr) << "the class attribute is unchanged";
  object_attr_setlong(t, gensym("long"), 4);
  EXPECT_EQ(t->long_, 4) << "the copy still reads and writes the object's field";
  // The object already has its own long, so enforcing it succeeds and leaves the same copy in
  // place.
  EXPECT_EQ(object_attr_enforcelocal(t, gensym("long")), KERR_NONE);
  EXPECT_EQ(object_attr_get(t, gensym("long")), copy);
  freeobject(&t->ob);
}

TEST_F(AttrDeclare, EnforcingLocalWithoutAnAttributeIsAnError) {
  Tester *t = newTester();
  TestConsole console;
  EXPECT_EQ(object_attr_enforcelocal(t, gensym("absent")), KERR_GENERIC);
  // The lines are copied here, so whatever the second failing call below posts does not affect the
  // count.
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "object_attr_enforcelocal: could not enforce absent in attrtester");
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(object_attr_addattr_parse(t, "absent", "label", gensym("symbol"), 0, "x"), KERR_GENERIC);
  freeobject(&t->ob);
}

// Covers the results of object_deleteattr: an object without a table of its own gives
// KERR_GENERIC, an absent name in an existing table gives KERR_NONE, and a null object or name
// gives KERR_BADPTR.
TEST_F(AttrDeclare, DeletingSendsAttrDeletedBeforeTheAttributeIsFreed) {
  Tester *t = newTester();
  EXPECT_EQ(object_deleteattr(t, gensym("anything")), KERR_GENERIC) << "no table of its own yet";
  object_addattr_parse(t, "gone", gensym("long"), 0, "1");
  t_object *attr = object_attr_get(t, gensym("gone"));
  FreeWatch watch(attr);
  // Listening starts after the attribute was added, so heard holds nothing but what the deletions
  // send.
  Listening clients(t);
  EXPECT_EQ(object_deleteattr(t, gensym("absent")), KERR_NONE);
  EXPECT_TRUE(clients.heard.empty()) << "an absent name sends nothing";
  EXPECT_EQ(object_deleteattr(t, gensym("gone")), KERR_NONE);
  EXPECT_EQ(clients.heard, (std::vector<std::string>{"attr_deleted gone"}))
      << "the attribute was still alive (named) when clients heard of it";
  EXPECT_TRUE(watch.freed());
  EXPECT_EQ(object_attr_get(t, gensym("gone")), nullptr);
  EXPECT_EQ(object_deleteattr(nullptr, gensym("gone")), KERR_BADPTR);
  EXPECT_EQ(object_deleteattr(t, nullptr), KERR_BADPTR);
  freeobject(&t->ob);
}

// object_chuckattr takes the attribute out of the object without freeing it and without telling
// clients. The caller owns it from then on, which is why the test still reads its 5 and then frees
// it by hand.
TEST_F(AttrDeclare, ChuckingHandsTheAttributeBack) {
  Tester *t = newTester();
  object_addattr_parse(t, "kept", gensym("long"), 0, "5");
  t_object *attr = object_attr_get(t, gensym("kept"));
  FreeWatch watch(attr);
  Listening clients(t);
  EXPECT_EQ(object_chuckattr(t, gensym("kept")), KERR_NONE);
  EXPECT_TRUE(clients.heard.empty());
  EXPECT_EQ(object_attr_get(t, gensym("kept")), nullptr);
  EXPECT_FALSE(watch.freed());
  EXPECT_EQ(textOf(attrGet(attr)), "5");
  freeobject(attr);
  freeobject(&t->ob);
}

TEST_F(AttrDeclare, ApplyingATableAddsClones) {
  Tester *t = newTester();
  t_hashtab *table = hashtab_new(0);
  hashtab_store(table, gensym("a"), attribute_new_parse("a", gensym("long"), 0, "1"));
  hashtab_store(table, gensym("b"), attribute_new_parse("b", gensym("symbol"), 0, "bee"));
  EXPECT_EQ(object_attrhash_apply(t, table), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(t, gensym("a")), 1);
  EXPECT_EQ(object_attr_getsym(t, gensym("b")), gensym("bee"));
  t_object *inTable = nullptr;
  hashtab_lookup(table, gensym("a"), &inTable);
  // The object must hold a different attribute from the one in the table, because the table and
  // the object are freed separately below.
  EXPECT_NE(object_attr_get(t, gensym("a")), inTable);
  // A null object is accepted and counts as success.
  EXPECT_EQ(object_attrhash_apply(nullptr, table), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(table));
  freeobject(&t->ob);
}

TEST_F(AttrDeclare, TheObjectFormsBuildTheirValues) {
  Tester *t = newTester();
  t_atom two[2] = {L(1), L(2)};
  EXPECT_EQ(object_addattr_atoms(t, "pair", gensym("long"), 0, 2, two), KERR_NONE);
  // The format letters name the arguments in order: s takes the symbol x and f takes the double
  // 1.5, which together read back as "x 1.5".
  EXPECT_EQ(object_addattr_format(t, "made", gensym("atom"), 0, "sf", gensym("x"), 1.5), KERR_NONE);
  EXPECT_EQ(object_addattr_atoms(t, "none", gensym("symbol"), 0, 0, nullptr), KERR_NONE);
  EXPECT_EQ(textOf(valueOf(t, "pair")), "1 2");
  EXPECT_EQ(textOf(valueOf(t, "made")), "x 1.5");
  EXPECT_EQ(object_attr_getsym(t, gensym("none")), gensym(""));
  EXPECT_EQ(object_attr_addattr_format(t, "pair", "order", gensym("long"), 0, "l", 2), KERR_NONE);
  t_atom one = L(1);
  EXPECT_EQ(object_attr_addattr_atoms(t, "pair", "save", gensym("long"), 0, 1, &one), KERR_NONE);
  EXPECT_EQ(object_attr_attr_getlong(t, gensym("pair"), gensym("order")), 2);
  EXPECT_EQ(object_attr_attr_getlong(t, gensym("pair"), gensym("save")), 1);
  // save holds a long, so asking for it as a symbol gives a null pointer and not a symbol made
  // from the number.
  EXPECT_EQ(object_attr_attr_getsym(t, gensym("pair"), gensym("save")), nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(object_attr_attr_getvalueof(t, gensym("pair"), gensym("order"), &n, &atoms), KERR_NONE);
  EXPECT_EQ(textOf(takeBlock(n, atoms)), "2");
  EXPECT_EQ(object_attr_attr_setvalueof(t, gensym("nosuch"), gensym("order"), 1, &one), KERR_GENERIC);
  EXPECT_EQ(object_attr_attr_get(t, gensym("nosuch"), gensym("order")), nullptr);
  freeobject(&t->ob);
}

// ---- commands

std::vector<std::string> g_commands;

// Command callback that notes its name and argument count. Its return value 3 differs from the 4
// of runHandler, so a caller can tell which of the two answered. The result is optional and is
// only written when the caller gave room for it.
t_zel_err runCommand(void *, t_symbol *s, long count, t_atom *, t_atom *result) {
  g_commands.push_back(std::string("command ") + s->s_name + " " + std::to_string(count));
  if (result) atom_setlong(result, 5);
  return 3;
}

t_zel_err runHandler(void *, t_symbol *s, long, t_atom *, t_atom *) {
  g_commands.push_back(std::string("handler ") + s->s_name);
  return 4;
}

// Enabler that says yes to copy alone, which shows that the command's name reaches it.
long enableCommand(void *, t_symbol *s) { return s == gensym("copy") ? 1 : 0; }

TEST_F(AttrDeclare, CommandsAreReachedByNameAndAskedWhetherEnabled) {
  g_commands.clear();
  t_class *c = class_new("declare_commands", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  EXPECT_EQ(class_addcommand(c, fn(runCommand), nullptr, nullptr, "paste"), KERR_NONE);
  // The functions are given in the order command, enabler, handler. With a handler present,
  // sending the message copy reaches the handler, while object_handlecommand goes straight to the
  // command.
  EXPECT_EQ(class_addcommand(c, fn(runCommand), fn(enableCommand), fn(runHandler), "copy"), KERR_NONE);
  class_register(gensym("nobox"), c);
  auto *x = static_cast<t_object *>(object_alloc(c));
  t_atom result;
  EXPECT_EQ(object_method_typed(x, gensym("paste"), 0, nullptr, &result), 3) << "no handler: the command runs";
  EXPECT_EQ(atom_getlong(&result), 5);
  EXPECT_EQ(object_method_typed(x, gensym("copy"), 0, nullptr, &result), 4) << "the handler answers the message";
  EXPECT_EQ(object_handlecommand(x, gensym("copy"), 0, nullptr, &result), 3) << "handlecommand runs the command";
  EXPECT_EQ(g_commands, (std::vector<std::string>{"command paste 0", "handler copy", "command copy 0"}));
  EXPECT_EQ(object_commandenabled(x, gensym("copy")), 1);
  EXPECT_EQ(object_commandenabled(x, gensym("paste")), 0) << "no enabler was given";
  // f starts out non-null so that the clearing by object_getenabler can be seen. The class has
  // commands but paste has no enabler, hence the error.
  method f = fn(runCommand);
  EXPECT_EQ(object_getenabler(x, gensym("paste"), &f), KERR_GENERIC);
  EXPECT_EQ(f, nullptr) << "cleared once the table is found";
  EXPECT_EQ(object_getcommand(x, gensym("copy"), &f), KERR_NONE);
  EXPECT_EQ(f, fn(runCommand));
  // A command the class doesn't have is no error: the call answers KERR_NONE, and the list checked
  // above shows what the known ones did.
  EXPECT_EQ(object_handlecommand(x, gensym("cut"), 0, nullptr, &result), KERR_NONE);
  freeobject(x);
  Probe *p = newProbe("no commands");
  f = fn(runCommand);
  EXPECT_EQ(object_getcommand(ob(p), gensym("copy"), &f), KERR_GENERIC);
  EXPECT_EQ(f, fn(runCommand)) << "untouched when the class has no table";
  EXPECT_EQ(object_commandenabled(ob(p), gensym("copy")), 0);
  freeobject(ob(p));
}

// ---- patcher arguments and obsolete accessors

TEST_F(AttrDeclare, PlaceholdersTakeThePatchersArguments) {
  Tester *t = newTester();
  // The patcher's arguments will be 5 and seven, counted from 0. So #0 becomes the long 5, #1-x
  // becomes the symbol seven-x, and #2 has no argument to take.
  t_atom atoms[3] = {S("#0"), S("#1-x"), S("#2")};
  EXPECT_EQ(object_replaceargs(t, 3, atoms, 0, 0), KERR_GENERIC) << "no patcher";
  EXPECT_EQ(atoms[0].a_w.w_sym, gensym("#0"));
  Probe *patcher = newProbe("patcher");
  object_addattr_parse(ob(patcher), "arguments", gensym("atom"), 0, "5 seven");
  // Storing the patcher under #P is what lets object_replaceargs find it; the same call failed
  // above without it and left the atoms alone.
  object_obex_store(t, gensym("#P"), ob(patcher));
  EXPECT_EQ(object_replaceargs(t, 3, atoms, 1, 0), KERR_NONE);
  EXPECT_EQ(atoms[0].a_type, atomtype_long);
  EXPECT_EQ(atoms[0].a_w.w_long, 5);
  EXPECT_EQ(atoms[1].a_w.w_sym, gensym("seven-x"));
  EXPECT_EQ(atoms[2].a_w.w_sym, gensym("#2")) << "kept unmatched, as the first flag asks";
  freeobject(&t->ob);
  freeobject(ob(patcher));
}

TEST_F(AttrDeclare, ObsoleteAccessorsGiveAndChangeNothing) {
  Tester *t = newTester();
  object_addattr(
      t, attribute_new("old", gensym("long"), 0, fn(object_attr_obsolete_getter), fn(object_attr_obsolete_setter)));
  // The set answers success although nothing is stored, as the empty value and the 0 read below
  // show.
  EXPECT_EQ(object_attr_setlong(t, gensym("old"), 5), KERR_NONE);
  EXPECT_TRUE(valueOf(t, "old").empty());
  EXPECT_EQ(object_attr_getlong(t, gensym("old")), 0);
  // Called only to see that it returns; no result is checked.
  object_method_obsolete(t, gensym("old"), 0, nullptr);
  freeobject(&t->ob);
}

// Console that records each request for a dynamic colour as the attribute's name and its flags,
// and answers success. The test can thus see that the kernel passed the request on to the
// application.
class ColorConsole : public TestConsole {
 public:
  std::vector<std::string> asked;
  t_zel_err class_attr_dynamiccolor_init(void *, const char *attrname, int flags) override {
    asked.push_back(std::string(attrname) + " " + std::to_string(flags));
    return KERR_NONE;
  }
};

TEST_F(AttrDeclare, ColourAttributesGetAThemeDefault) {
  t_class *c = freshClass("declare_color");
  class_addattr_parse(c, "bgcolor", gensym("float64"), 0, "0 0 0 1");
  ColorConsole app;
  EXPECT_EQ(zelcore_class_attr_dynamiccolor_flags(c, "bgcolor"), KERR_NONE);
  EXPECT_EQ(app.asked, (std::vector<std::string>{"bgcolor 0"}));
  // The call also has to leave a dynamiccolor_default attribute on bgcolor itself, besides asking
  // the application.
  t_object *def = class_attr_attr_get(c, gensym("bgcolor"), gensym("dynamiccolor_default"));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(textOf(attrGet(def)), "");
  EXPECT_EQ(attrGet(def)[0].a_w.w_sym, gensym(""));
  class_free(c);
}

}  // namespace
