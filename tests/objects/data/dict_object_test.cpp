// The "dict" box: key paths, storing and reading values, output forms,
// sharing by name, embedding and the saved output form.

#include <thread>

#include "objects/data/dictobj_internal.h"
#include "tests/objects/data/dict_testing.h"

namespace zel::test {
namespace {

using DictBox = DictTest;

// A registration hook for "dict", installed before the kernel starts.
t_class *g_hooked = nullptr;
// Starts as true, the answer the test does not want, so a hook that never ran cannot pass for one
// that ran in time.
bool g_registeredWhenHooked = true;
// Asks for the class at the very moment of the call. Not finding it shows that the hook runs
// before registration, while the class can still be changed.
void dictHook(t_class *c) {
  g_hooked = c;
  g_registeredWhenHooked = class_findbyname(gensym("box"), gensym("dict")) != nullptr;
}
// The comma expression makes the call part of initialising a constant, so it runs before main and
// so before the first SetUp starts the kernel.
const bool g_hookInstalled = (register_class_registration_hook("dict", dictHook), true);

TEST_F(DictBox, RegistrationHooksRunJustBeforeTheClassRegisters) {
  ASSERT_TRUE(g_hookInstalled);
  EXPECT_EQ(g_hooked, class_findbyname(gensym("box"), gensym("dict")));
  EXPECT_FALSE(g_registeredWhenHooked);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("dictwrap")), nullptr);
}

// For atoms that box text cannot express. The list is taken by value because the call wants atoms
// it may write to.
void sendTyped(t_object *x, const char *selector, std::vector<t_atom> args) {
  object_method_typed(x, gensym(selector), (long)args.size(), args.data(), nullptr);
}

// "set" refuses a path whose containers are missing and leaves nothing half built, hence the entry
// count of 0. "replace" makes a and b on the way.
TEST_F(DictBox, SetNeedsTheContainersThatReplaceCreates) {
  t_object *x = make("dict", "kp_set");
  t_dictionary *d = dictNamed("kp_set");
  send(x, 0, "set a::b::c 1");
  EXPECT_EQ(linesWith("no dictionary named a, cannot access values"), 1);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  send(x, 0, "replace a::b::c 1");
  Listener &value = listen(x, 1);
  send(x, 0, "get a::b::c");
  EXPECT_EQ(value.take(), std::vector<std::string>{"a::b::c 1"});
  // Walks down by hand to show that a and b are real nested dictionaries and not one key spelled
  // "a::b::c".
  t_object *a = nullptr, *b = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("a"), &a), KERR_NONE);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)a, gensym("b"), &b), KERR_NONE);
  EXPECT_EQ(valuesOf((t_dictionary *)b, "c"), "1");
}

// Indices start at 0, so a list of three ends at [2] and list[3] is refused. An element takes
// exactly one value, and a refused message leaves the list as it was. Removing list[0] closes the
// gap: 1 9 3 becomes 9 3.
TEST_F(DictBox, ArrayMembers) {
  t_object *x = make("dict", "kp_list");
  t_dictionary *d = dictNamed("kp_list");
  send(x, 0, "set list 1 2 3");
  send(x, 0, "set list[1] 9");
  EXPECT_EQ(valuesOf(d, "list"), "1 9 3");
  send(x, 0, "set list[3] 9");
  EXPECT_EQ(linesWith("index out of range for key list[3]"), 1);
  send(x, 0, "set list[1] 9 10");
  EXPECT_EQ(linesWith("wrong number of values for setting array member list[1]"), 1);
  EXPECT_EQ(valuesOf(d, "list"), "1 9 3");
  // Quiet holds back the message but the set fails all the same. The count stays at 1 because
  // linesWith also counts the line from before.
  object_attr_setlong(x, gensym("quiet"), 1);
  send(x, 0, "set list[3] 9");
  EXPECT_EQ(linesWith("index out of range"), 1);  // still only the first
  send(x, 0, "remove list[0]");
  EXPECT_EQ(valuesOf(d, "list"), "9 3");
  // A path through an element: arr[1] leads into the dictionary there.
  parseJson(x, R"({"arr": [1, {"in": 5}]})");
  send(x, 0, "set arr[1]::in 6");
  long n = 0;
  t_atom *arr = nullptr;
  ASSERT_EQ(dictionary_getatoms_ext(d, gensym("arr"), 0, &n, &arr), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(valuesOf((t_dictionary *)atom_getobj(&arr[1]), "in"), "6");
}

// Append turns a single value into an array, 1 into 1 4, but on a missing key it stores the plain
// value, as set would. An integer typed as a key is stored under the symbol of its digits, so "set
// 5 x" and "get 5" meet at "5".
TEST_F(DictBox, AppendAndIntegerKeys) {
  t_object *x = make("dict", "kp_append");
  t_dictionary *d = dictNamed("kp_append");
  send(x, 0, "set one 1");
  send(x, 0, "append one 4");
  EXPECT_EQ(valuesOf(d, "one"), "1 4");
  EXPECT_TRUE(isArray(d, "one"));
  send(x, 0, "append one 5 6");
  EXPECT_EQ(valuesOf(d, "one"), "1 4 5 6");
  send(x, 0, "append missing 4");
  EXPECT_EQ(valuesOf(d, "missing"), "4");
  EXPECT_FALSE(isArray(d, "missing"));
  send(x, 0, "set 5 x");
  EXPECT_EQ(valuesOf(d, "5"), "x");
  Listener &value = listen(x, 1);
  send(x, 0, "get 5");
  EXPECT_EQ(value.take(), std::vector<std::string>{"5 x"});
}

// Asking is not an error: contains answers 0 for a missing key or path without a console line, and
// getsize answers 0. Remove and get do complain, and get then sends nothing.
TEST_F(DictBox, QueriesOfMissingKeys) {
  t_object *x = make("dict", "kp_missing");
  Listener &value = listen(x, 1);
  Listener &keys = listen(x, 2);
  send(x, 0, "contains nothere");
  send(x, 0, "contains a::b");
  EXPECT_EQ(keys.take(), (std::vector<std::string>{"int 0", "int 0"}));
  EXPECT_TRUE(console_.take().empty());
  send(x, 0, "getsize nothere");
  EXPECT_EQ(value.take(), std::vector<std::string>{"nothere 0"});
  send(x, 0, "set l 1 2 3");
  send(x, 0, "getsize l");
  send(x, 0, "contains l");
  EXPECT_EQ(value.take(), std::vector<std::string>{"l 3"});
  EXPECT_EQ(keys.take(), std::vector<std::string>{"int 1"});
  send(x, 0, "remove nothere");
  EXPECT_EQ(linesWith("failed to remove key named 'nothere'"), 1);
  send(x, 0, "get nothere");
  // The line from remove contains the key too and makes up one of the two counted here.
  EXPECT_EQ(linesWith("nothere"), 2);
  EXPECT_TRUE(value.take().empty());
}

// The atom is built by hand with a type that is not a value. The failed set must not leave an
// empty entry behind under k.
TEST_F(DictBox, AnAtomOfAnotherKindCannotBeStored) {
  t_object *x = make("dict", "kp_kind");
  t_atom args[2];
  atom_setsym(&args[0], gensym("k"));
  args[1].a_type = atomtype_semi;
  args[1].a_w.w_long = 0;
  sendTyped(x, "set", {args[0], args[1]});
  EXPECT_EQ(linesWith("can't set key with this data type"), 1);
  EXPECT_FALSE(dictionary_hasentry(dictNamed("kp_kind"), gensym("k")));
}

// Arrays, strings and dictionaries leave as a type word and a name, not as their contents. The
// names are generated, so only their beginning is compared: rfind from position 0 finds a match at
// the very start or not at all.
TEST_F(DictBox, GetSendsNestedValuesByName) {
  t_object *x = make("dict", "out_nested");
  parseJson(x, R"({"n": {"k": 1}, "l": [1, 2, 3], "z": null, "s": "text"})");
  Listener &value = listen(x, 1);
  send(x, 0, "get n");
  send(x, 0, "get n");
  std::vector<std::string> heard = value.take();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].rfind("n dictionary u", 0), 0u) << heard[0];
  // Asking twice gives the same name, so get does not register the nested dictionary anew each
  // time.
  EXPECT_EQ(heard[1], heard[0]);
  send(x, 0, "get z");
  send(x, 0, "get l");
  send(x, 0, "get s");
  heard = value.take();
  ASSERT_EQ(heard.size(), 3u);
  // A JSON null goes out as the number 0.
  EXPECT_EQ(heard[0], "z 0");
  EXPECT_EQ(heard[1].rfind("l array u", 0), 0u) << heard[1];
  EXPECT_EQ(heard[2].rfind("s string u", 0), 0u) << heard[2];
  // With legacy on, an array is sent as its plain atoms and a string as a symbol, with no names to
  // look up.
  object_attr_setlong(x, gensym("legacy"), 1);
  send(x, 0, "get l");
  send(x, 0, "get s");
  EXPECT_EQ(value.take(), (std::vector<std::string>{"l 1 2 3", "s text"}));
}

TEST_F(DictBox, KeysAndNames) {
  t_object *x = make("dict", "names_keys");
  t_object *unnamed = make("dict");
  t_symbol *unique = object_attr_getsym(unnamed, gensym("name"));
  ASSERT_NE(unique, nullptr);
  ASSERT_TRUE(symbol_is_unique(unique));
  Listener &keys = listen(x, 2);
  send(x, 0, "getkeys");
  // An empty dictionary sends nothing at all, not an empty list.
  EXPECT_TRUE(keys.take().empty());
  send(x, 0, "set b 1");
  send(x, 0, "set c 1");
  send(x, 0, "set a 1");
  send(x, 0, "getkeys");
  send(x, 0, "getkeys 1");
  // Without an argument the keys come in the order they were set; with 1 they are sorted.
  EXPECT_EQ(keys.take(), (std::vector<std::string>{"b c a", "a b c"}));
  Listener &names = listen(x, 3);
  send(x, 0, "getnames");
  send(x, 0, "getnames 1");
  std::vector<std::string> heard = names.take();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NE(heard[0].find("names_keys"), std::string::npos);
  // Generated names are left out of the plain list and appear only when asked for with 1.
  EXPECT_EQ(heard[0].find(unique->s_name), std::string::npos);
  EXPECT_NE(heard[1].find(unique->s_name), std::string::npos);
}

// An array of one element is reported by the type of that element, so [7] is an int while [1, 2]
// is an array. Text read from JSON is a string, but the same kind of word stored with "set" is a
// symbol. An element can be asked for by its index.
TEST_F(DictBox, TypeNames) {
  t_object *x = make("dict", "types");
  parseJson(x, R"({"i": 1, "f": 1.5, "l": [1, 2], "one": [7], "d": {"k": 1}, "t": "text"})");
  send(x, 0, "set s word");
  Listener &value = listen(x, 1);
  struct Case {
    const char *key, *heard;
  } cases[] = {{"i", "i int"},         {"f", "f float"},    {"s", "s symbol"},  {"l", "l array"},
               {"one", "one int"},     {"d", "d dictionary"}, {"t", "t string"}, {"l[1]", "l[1] int"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    send(x, 0, std::string("gettype ") + c.key);
    EXPECT_EQ(value.take(), std::vector<std::string>{c.heard});
  }
  send(x, 0, "gettype missing");
  send(x, 0, "gettype l[5]");
  // Both a missing key and an index past the end leave the outlet silent.
  EXPECT_TRUE(value.take().empty());
}

// Both messages refuse to copy a dictionary onto itself and warn, but "dictionary" still passes
// the name on, while "clone" stops there. In the right inlet the contents are taken without
// sending anything; a later bang sends them.
TEST_F(DictBox, CloningItselfWarnsAndDictionaryStillSends) {
  t_object *x = make("dict", "selfish");
  t_object *other = make("dict", "source_d");
  send(other, 0, "set k 2");
  Listener &out = listen(x, 0);
  send(x, 0, "clone selfish");
  EXPECT_EQ(linesWith("cannot clone dictionary 'selfish' to itself."), 1);
  EXPECT_TRUE(out.take().empty());
  send(x, 0, "dictionary selfish");
  EXPECT_EQ(linesWith("cannot clone dictionary 'selfish' to itself."), 2);
  EXPECT_EQ(out.take(), std::vector<std::string>{"dictionary selfish"});
  send(x, 1, "dictionary source_d");
  EXPECT_TRUE(out.take().empty());
  EXPECT_EQ(valuesOf(dictNamed("selfish"), "k"), "2");
  send(x, 0, "bang");
  EXPECT_EQ(out.take(), std::vector<std::string>{"dictionary selfish"});
}

// The second box of a name joins the dictionary of the first, so a change through a must also tell
// the clients of b.
TEST_F(DictBox, BoxesOfOneNameShare) {
  t_object *a = make("dict", "shared_d");
  t_object *b = make("dict", "shared_d");
  ModifiedClient client(b);
  send(a, 0, "set k 5");
  EXPECT_GE(client.count(), 1);
  Listener &value = listen(b, 1);
  send(b, 0, "get k");
  EXPECT_EQ(value.take(), std::vector<std::string>{"k 5"});
  // Renaming leaves the shared dictionary to the other box.
  object_attr_setsym(a, gensym("name"), gensym("shared_other"));
  // After the renaming a works on another dictionary: its 6 must not reach b, which still answers
  // 5.
  send(a, 0, "set k 6");
  send(b, 0, "get k");
  EXPECT_EQ(value.take(), std::vector<std::string>{"k 5"});
}

// A patcher stand-in with the attribute "dirty".
struct FakePatcher {
  // First member, so that the memory from object_alloc can be used both as an object and as a
  // FakePatcher.
  t_object ob;
  t_atom_long dirty;
};
t_class *fakePatcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("dicttest_patcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    // The attribute is tied to the field by its offset, so whoever sets "dirty" by name changes
    // the value that the test reads directly.
    class_addattr(k, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr, offsetof(FakePatcher, dirty)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Both boxes share one dictionary but only x has embed on. The patcher hangs on plain, so the mark
// must travel from the box that was changed to the patchers of the others that share its name.
TEST_F(DictBox, EmbedMarksPatchersAndSavesTheContents) {
  t_object *x = make("dict", "embedded @embed 1");
  t_object *plain = make("dict", "embedded");
  auto *patcher = static_cast<FakePatcher *>(object_alloc(fakePatcherClass()));
  object_obex_storeflags(plain, gensym("#P"), &patcher->ob, 1);
  send(plain, 0, "set quiet_change 1");  // a box without embed marks nothing
  EXPECT_EQ(patcher->dirty, 0);
  send(x, 0, "set k 1 2");
  EXPECT_EQ(patcher->dirty, 1);
  t_dictionary *saved = dictionary_new();
  // The box without embed goes first, because both save into the same dictionary: once x has added
  // "data", its absence could no longer be checked.
  object_method(plain, gensym("appendtodictionary"), saved);
  EXPECT_FALSE(dictionary_hasentry(saved, gensym("data")));
  object_method(x, gensym("appendtodictionary"), saved);
  ASSERT_TRUE(dictionary_hasentry(saved, gensym("data")));
  // Taken off the box before the patcher is freed, so that a later change does not reach for freed
  // memory.
  object_obex_storeflags(plain, gensym("#P"), nullptr, 1);
  freeobject(&patcher->ob);
  // Made again from its saved box, in a world where the name is new.
  dictionary_appendsym(saved, gensym("unused"), gensym("x"));
  // "#D" carries the saved box only while the new one is being made. It is cleared right after, or
  // the next box would be made from it too.
  gensym("#D")->s_thing = (t_object *)saved;
  t_object *again = make("dict", "embedded_again");
  gensym("#D")->s_thing = nullptr;
  EXPECT_EQ(valuesOf(dictNamed("embedded_again"), "k"), "1 2");
  EXPECT_EQ(object_attr_getlong(again, gensym("legacy")), 1);
  freeobject((t_object *)saved);
}

// A typed box starts with legacy 0. A box made from a saved one gets what was saved, and 1 if the
// saved box says nothing about it, as with "{}" or a list of attributes that lacks it.
TEST_F(DictBox, SavedOutputForm) {
  struct Case {
    const char *saved;  // null: typed, no saved box
    t_atom_long legacy;
  } cases[] = {{nullptr, 0},
               {"{}", 1},
               {R"({"saved_object_attributes": {"embed": 0}})", 1},
               {R"({"saved_object_attributes": {"legacy": 0}})", 0},
               {R"({"saved_object_attributes": {"legacy": 1}})", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.saved ? c.saved : "typed");
    t_dictionary *saved = nullptr;
    if (c.saved) {
      saved = dictionary_new();
      dictionary_deserializeblob(saved, 0, c.saved);
      gensym("#D")->s_thing = (t_object *)saved;
    }
    // The same name serves every round, so the setting under test has to come from "#D" and not
    // from the name.
    t_object *x = make("dict", "legacy_form");
    gensym("#D")->s_thing = nullptr;
    EXPECT_EQ(object_attr_getlong(x, gensym("legacy")), c.legacy);
    if (saved) freeobject((t_object *)saved);
  }
}

// Parse reads pairs of key, colon and value, so the line below stores two entries. Setparse does
// the same into a nested dictionary under the key given first, here "sub", which it creates.
TEST_F(DictBox, ParseAndSetparse) {
  t_object *x = make("dict", "parsing");
  t_dictionary *d = dictNamed("parsing");
  send(x, 0, "parse name : joe age : 42");
  EXPECT_EQ(valuesOf(d, "age"), "42");
  // Only the lone "{" would be read as JSON, which fails: nothing changes.
  send(x, 0, "parse { other : 1 }");
  EXPECT_EQ(valuesOf(d, "age"), "42");
  EXPECT_FALSE(dictionary_hasentry(d, gensym("other")));
  send(x, 0, "setparse sub x : 1 y : 2");
  t_object *sub = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("sub"), &sub), KERR_NONE);
  EXPECT_EQ(valuesOf((t_dictionary *)sub, "y"), "2");
  send(x, 0, "clear");
  EXPECT_EQ(dictionary_getentrycount(d), 0);
}

// An object as the argument stands for the name it is registered under, so the box shares that
// very dictionary instead of copying it.
TEST_F(DictBox, ADictionaryArgumentNamesTheBox) {
  t_dictionary *d = dictionary_new();
  t_symbol *name = gensym("given_by_value");
  // Getting the same pointer back shows that the name was free; had it been taken, d would not be
  // the registered one.
  ASSERT_EQ(dictobj_register((t_object *)d, &name), (t_object *)d);
  dictionary_appendlong(d, gensym("k"), 3);
  t_atom a;
  atom_setobj(&a, d);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict"), 1, &a));
  ASSERT_NE(x, nullptr);
  // Handed to the fixture, which frees it in TearDown, since the box was not made with make().
  owned_.push_back(x);
  EXPECT_EQ(object_attr_getsym(x, gensym("name")), name);
  dictobj_release((t_object *)d);  // the box keeps it
  EXPECT_EQ(valuesOf(dictNamed("given_by_value"), "k"), "3");
}

TEST_F(DictBox, ValueOfIsTheDictionary) {
  t_object *x = make("dict", "value_of");
  t_object *src = make("dict", "value_src");
  send(src, 0, "set k 9");
  long count = 0;
  t_atom *out = nullptr;
  // The call allocates the atoms and hands them over, so the test frees them below. The one atom
  // holds the dictionary itself and not its name.
  ASSERT_EQ((long)object_method(x, gensym("getvalueof"), &count, &out), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getobj(out), (void *)dictNamed("value_of"));
  sysmem_freeptr(out);
  Listener &dict = listen(x, 0);
  ModifiedClient client(x);
  t_atom a;
  atom_setobj(&a, dictNamed("value_src"));
  // The 1 is the number of atoms, passed as a pointer because object_method takes its arguments
  // untyped.
  object_method(x, gensym("setvalueof"), (void *)1, &a);
  EXPECT_EQ(valuesOf(dictNamed("value_of"), "k"), "9");
  EXPECT_EQ(dict.take(), std::vector<std::string>{"dictionary value_of"});
  // Setting the value copies the contents and sends the box's own name, but does not notify
  // clients that the value was modified.
  EXPECT_EQ(client.count(), 0);
}

// The class name sent as a message works like typing the box again: its argument is the new name,
// and without one the box gets a unique name.
TEST_F(DictBox, RetypingTheBoxChangesTheName) {
  t_object *x = make("dict", "retyped_a");
  send(x, 0, "dict retyped_b");
  t_symbol *name = object_attr_getsym(x, gensym("name"));
  EXPECT_EQ(name, gensym("retyped_b"));
  send(x, 0, "dict");
  name = object_attr_getsym(x, gensym("name"));
  EXPECT_TRUE(symbol_is_unique(name));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// A quiet scope on one thread must not silence another. If the setting were shared by the process,
// the line of the failing "set" would be lost and the count would be 0.
TEST_F(DictBox, QuietIsPerThread) {
  t_object *x = make("dict", "quiet_thread");
  std::thread other;
  {
    // This thread is inside a quiet box's message...
    zel::data::QuietScope quiet(true);
    // ...while another thread's message to a box that is not quiet fails.
    other = std::thread([&] {
      t_atom a[2];
      atom_setsym(&a[0], gensym("a::b"));
      atom_setlong(&a[1], 1);
      object_method_typed(x, gensym("set"), 2, a, nullptr);
    });
    // Joined inside the block, so the quiet scope is still open while the other thread's message
    // fails.
    other.join();
  }
  EXPECT_EQ(linesWith("no dictionary named a, cannot access values"), 1);
}

// Whatever the order, each message must run as a whole. Sets leave "s s" and appends add "a a"
// behind it, so the end result is the last set followed by the appends that came after it, such as
// "s s a a".
TEST_F(DictBox, MessagesFromTwoThreadsDoNotInterleave) {
  t_object *x = make("dict", "two_threads");
  // Starts the key as an array of two, so an append that comes before the first set has something
  // to extend.
  send(x, 0, "set k 0 0");
  auto run = [&](const char *selector, const char *value) {
    for (int i = 0; i < 2000; ++i) {
      t_atom a[3];
      atom_setsym(&a[0], gensym("k"));
      atom_setsym(&a[1], gensym(value));
      atom_setsym(&a[2], gensym(value));
      object_method_typed(x, gensym(selector), 3, a, nullptr);
    }
  };
  // One appends to the array while the other replaces it.
  std::thread appender(run, "append", "a");
  std::thread setter(run, "set", "s");
  // Both threads are joined before the dictionary is read, as the reads below go to it directly
  // and not through the box.
  appender.join();
  setter.join();
  t_dictionary *d = dictNamed("two_threads");
  EXPECT_TRUE(isArray(d, "k"));
  std::string values = valuesOf(d, "k");
  // Text such as "s a" or "a a" at the front would mean that an append had cut into a set.
  EXPECT_EQ(values.rfind("s s", 0), 0u) << values;
}

}  // namespace
}  // namespace zel::test
