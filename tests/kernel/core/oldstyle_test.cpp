/*
 * Checks the older way of defining a class against class_new. The calls name no class: c_setup
 * opens a definition, c_new or setup describes the class, the add calls append methods to it, and
 * c_install closes it and registers the class. The result is a handle, an array of method records
 * whose first selector field holds the class pointer. Definitions stack, so calls go to the
 * innermost open one and do nothing when none is open. Method bodies log their name and arguments,
 * and reading calls() or lines() also empties that log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/oldstyle_internal.h"
#include "tests/kernel/core/dispatch_testing.h"

namespace {

using namespace zel::test;

struct Counter {
  t_object ob;
  t_atom_long n;
};

t_object *ob(Counter *x) { return &x->ob; }

void *cBang(Counter *) {
  record("bang");
  return nullptr;
}
void *cInt(Counter *, t_atom_long v) {
  record("int " + std::to_string(v));
  return nullptr;
}
void *cFloat(Counter *, double v) {
  char text[48];
  std::snprintf(text, sizeof text, "float %g", v);
  record(text);
  return nullptr;
}
void *cIn1(Counter *, t_atom_long v) {
  record("in1 " + std::to_string(v));
  return nullptr;
}
void *cFt2(Counter *, double v) {
  char text[48];
  std::snprintf(text, sizeof text, "ft2 %g", v);
  record(text);
  return nullptr;
}
void *cSet(Counter *, t_atom_long a, double b) {
  char text[48];
  std::snprintf(text, sizeof text, "set %lld %g", (long long)a, b);
  record(text);
  return nullptr;
}
void *cSym(Counter *, t_symbol *s) {
  record("sym " + symText(s));
  return nullptr;
}
void *cAnything(Counter *, t_symbol *s, long count, t_atom *atoms) {
  record("anything " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return nullptr;
}
// Reached by direct calls alone, since atomtype_cant bars messages made of atoms; the pointer is
// logged as an integer.
void *cPoke(Counter *, void *a) {
  record("poke " + std::to_string((t_atom_long)a));
  return nullptr;
}
void *cFree(Counter *) {
  record("destructor");
  return nullptr;
}

// Runs the whole sequence once, on first use, and keeps the handle for later instances. With no
// creator record and no file name, c_setup opens a definition for a kernel class.
t_messlist *oldCounterHandle() {
  static t_messlist *handle = [] {
    t_messlist *h = nullptr;
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("os_counter_old"), fn(cFree), sizeof(Counter), 0, 0);
    addbang(fn(cBang));
    addint(fn(cInt));
    addfloat(fn(cFloat));
    // The number becomes part of the selector: inlet 1 gives "in1" with a long, and 2 in the next
    // line gives "ft2" with a float.
    addinx(fn(cIn1), 1);
    addftx(fn(cFt2), 2);
    addmess(fn(cSet), "set", atomtype_long, atomtype_deffloat, 0);
    addmess(fn(cSym), "sym", atomtype_sym, 0);
    addmess(fn(cAnything), "anything", atomtype_gimme, 0);
    addmess(fn(cPoke), "poke", atomtype_cant, 0);
    c_install(&h);
    return h;
  }();
  return handle;
}

// Must keep the same methods and argument types as oldCounterHandle, with the selectors that the
// old calls imply written out, or the two parameter runs would differ for reasons of their own.
t_class *newCounterClass() {
  static t_class *c = [] {
    t_class *k = class_new("os_counter_new", nullptr, fn(cFree), sizeof(Counter), nullptr, 0);
    class_addmethod(k, fn(cBang), "bang", 0);
    class_addmethod(k, fn(cInt), "int", atomtype_long, 0);
    class_addmethod(k, fn(cFloat), "float", atomtype_float, 0);
    class_addmethod(k, fn(cIn1), "in1", atomtype_long, 0);
    class_addmethod(k, fn(cFt2), "ft2", atomtype_float, 0);
    class_addmethod(k, fn(cSet), "set", atomtype_long, atomtype_deffloat, 0);
    class_addmethod(k, fn(cSym), "sym", atomtype_sym, 0);
    class_addmethod(k, fn(cAnything), "anything", atomtype_gimme, 0);
    class_addmethod(k, fn(cPoke), "poke", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class OldStyle : public DispatchTest {};

// An old-style class and a new-style one with the same methods answer the
// same messages with the same calls and console lines.
class SameMessages : public DispatchTest, public testing::WithParamInterface<bool> {
 protected:
  // The parameter picks the way the class was defined: true for the old calls, false for
  // class_new.
  Counter *make() {
    void *x = GetParam() ? c_newobject(oldCounterHandle()) : object_alloc(newCounterClass());
    return static_cast<Counter *>(x);
  }
};

struct Message {
  const char *selector;
  std::vector<t_atom> atoms;
  std::vector<std::string> calls;
  std::vector<std::pair<long, std::string>> lines;  // kind and text; source is the receiver
};

TEST_P(SameMessages, AsANewStyleClass) {
  Counter *x = make();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(zel::classes::isNewStyle(x), !GetParam());
  // Numbers are converted to the declared type, so 2.9 for a long is logged as 2. A missing float
  // takes its default, a missing or wrong long refuses the message, and a surplus atom is dropped
  // with a warning while the method still runs. An unknown selector such as "zork" falls to
  // anything.
  const std::vector<Message> messages = {
      {"bang", {}, {"bang"}, {}},
      {"int", {L(5)}, {"int 5"}, {}},
      {"int", {F(2.9)}, {"int 2"}, {}},
      {"float", {L(3)}, {"float 3"}, {}},
      {"in1", {L(7)}, {"in1 7"}, {}},
      {"ft2", {F(0.25)}, {"ft2 0.25"}, {}},
      {"set", {L(1)}, {"set 1 0"}, {}},
      {"set", {}, {}, {{postkind_error, "missing arguments for message \"set\""}}},
      {"set", {S("word")}, {}, {{postkind_error, "bad arguments for message \"set\""}}},
      {"set", {L(1), F(2), L(3)}, {"set 1 2"}, {{postkind_warning, "extra arguments for message \"set\""}}},
      {"sym", {S("a")}, {"sym a"}, {}},
      {"zork", {L(1)}, {"anything zork 1"}, {}},
      {"poke", {L(1)}, {}, {{postkind_bug, "unknown message argument type"},
                            {postkind_error, "bad arguments for message \"poke\""}}},
  };
  for (const Message &m : messages) {
    SCOPED_TRACE(m.selector);
    typedmess(ob(x), gensym(m.selector), (long)m.atoms.size(), const_cast<t_atom *>(m.atoms.data()));
    EXPECT_EQ(calls(), m.calls);
    std::vector<ConsoleLine> expected;
    for (const auto &[kind, text] : m.lines)
      expected.push_back({kind, kPostFlags, kind == postkind_bug ? nullptr : ob(x), text});
    EXPECT_EQ(lines(), expected);
  }
  t_atom list[2] = {L(1), F(2.5)};
  // Neither class has a list method, so the list 1 2.5 shows up as "int 1"; the second item
  // reaches no method.
  stdlist(ob(x), gensym("list"), 2, list);
  EXPECT_EQ(object_method(x, gensym("poke"), (void *)3), nullptr);
  t_atom one = L(9);
  EXPECT_EQ(object_method_typed(x, gensym("int"), 1, &one, nullptr), KERR_NONE);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 1", "poke 3", "int 9"}));
  // Ends x through its "free" method. The empty console below also covers the three calls above,
  // since the loop had read its lines each time.
  object_method(x, gensym("free"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"destructor"}));
  EXPECT_TRUE(lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, SameMessages, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "OldStyle" : "NewStyle"; });

TEST_F(OldStyle, InstallBuildsTheHandleAndRegisters) {
  t_messlist *h = nullptr;
  c_setup(nullptr, nullptr, 0, nullptr);
  // The last two arguments end up in short_header and no_inlet.
  c_new(gensym("os_layout"), fn(cFree), sizeof(Counter), 0, 1);
  c_addmess(fn(cInt), gensym("one"), atomtype_long, 0);
  c_addmess(fn(cBang), gensym("two"), 0);
  // Eight types for seven places: the last is dropped, so that the eighth byte can stay 0 and end
  // the list.
  c_addmess(fn(cBang), gensym("many"), 1, 2, 3, 1, 2, 3, 1, 2, 0);
  c_install(&h);
  ASSERT_NE(h, nullptr);
  auto *c = reinterpret_cast<t_class *>(h[0].selector);
  EXPECT_EQ(h[0].function, nullptr);
  EXPECT_EQ(h[1].selector, gensym("one"));
  EXPECT_EQ(h[1].argtypes[0], atomtype_long);
  EXPECT_EQ(h[2].selector, gensym("two"));
  EXPECT_EQ(h[3].selector, gensym("many"));
  EXPECT_EQ(std::string(h[3].argtypes, 8), std::string("\1\2\3\1\2\3\1\0", 8)) << "seven types kept, no eighth";
  EXPECT_EQ(h[4].selector, nullptr);
  // The count takes in the class record and the closing empty one: 1 + 3 + 1 = 5.
  EXPECT_EQ(c->method_count, 5);
  EXPECT_EQ(c->methods, h);
  EXPECT_EQ(c->name, gensym("os_layout"));
  EXPECT_EQ(c->file_name, gensym("os_layout"));
  EXPECT_EQ(c->no_inlet, 1);
  EXPECT_EQ(c->short_header, 0);
  EXPECT_FALSE(class_is_box(c));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("os_layout")), c);
  EXPECT_EQ(class_namespace(c), gensym("nobox"));
  EXPECT_EQ(class_getpath(c), 0);

  auto *x = static_cast<Counter *>(c_newobject(h));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(ob(x)->o_messlist, h + 1);
  EXPECT_EQ(object_class(x), c);
  t_atom four = L(4);
  typedmess(ob(x), gensym("one"), 1, &four);
  EXPECT_EQ(calls(), (std::vector<std::string>{"int 4"}));
  freeobject(ob(x));
  EXPECT_EQ(calls(), (std::vector<std::string>{"destructor"}));
  EXPECT_EQ(c_newobject(nullptr), nullptr);
  EXPECT_EQ(newobject(nullptr), nullptr) << "an empty class makes no instance";
}

TEST_F(OldStyle, MethodEntriesGrowPastTheirFirstBlock) {
  t_messlist *h = nullptr;
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("os_grow"), nullptr, sizeof(Counter), 0, 0);
  for (int i = 0; i < 25; ++i) c_addmess(fn(cInt), gensym(("m" + std::to_string(i)).c_str()), atomtype_long, 0);
  c_install(&h);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(h[i + 1].selector, gensym(("m" + std::to_string(i)).c_str())) << i;
  EXPECT_EQ(h[26].selector, nullptr);
  // 25 methods between the class record and the closing one make 27. Checking each selector shows
  // that growing the array kept order and content.
  EXPECT_EQ(reinterpret_cast<t_class *>(h[0].selector)->method_count, 27);
}

TEST_F(OldStyle, InletMethodsOutOfRangeTakeTheFirst) {
  t_messlist *h = nullptr;
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("os_inlets"), nullptr, sizeof(Counter), 0, 0);
  addinx(fn(cIn1), 0);
  addinx(fn(cIn1), 10);
  addinx(fn(cIn1), 3);
  addftx(fn(cFt2), 9);
  addftx(fn(cFt2), -1);
  c_install(&h);
  ASSERT_NE(h, nullptr);
  // Inlets 1 to 9 are accepted; 0, 10 and -1 each post a line and become 1. The method is added
  // all the same, even as a second "in1".
  const std::vector<std::pair<const char *, int>> expected = {
      {"in1", atomtype_long}, {"in1", atomtype_long}, {"in3", atomtype_long}, {"ft9", atomtype_float}, {"ft1", atomtype_float}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(h[i + 1].selector, gensym(expected[i].first));
    EXPECT_EQ(h[i + 1].argtypes[0], expected[i].second);
    EXPECT_EQ(h[i + 1].argtypes[1], 0);
  }
  ConsoleLine range = errorLine(nullptr, "inlet method out of range");
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{range, range, range}));
}

// A constructor is given the creation arguments alone, so plugNew finds its class through this
// handle, which setup records and c_install fills. An instance can be made only after that.
t_messlist *g_plugHandle = nullptr;

void *plugNew(t_atom_long n, t_symbol *s) {
  auto *x = static_cast<Counter *>(newobject(g_plugHandle));
  x->n = n;
  record("made " + std::to_string(n) + " " + symText(s));
  return x;
}

// What the loader does around an old plug-in's entry point.
TEST_F(OldStyle, APluginDefinedBySetupRegistersUnderItsNameAndItsFileName) {
  // The record belongs to the caller. setup writes the constructor and its argument types into it,
  // and the class takes a copy, so the record may go out of scope while the class lives on.
  t_messlist creator{};
  creator.selector = gensym("os_plug");
  c_setup(&creator, gensym("os_plug"), 5, gensym("os_plugfile.zlo"));
  setup(&g_plugHandle, fn(plugNew), fn(cFree), sizeof(Counter), nullptr, atomtype_deflong, atomtype_defsym, 0);
  addint(fn(cInt));
  // Without its suffix the file name differs from the class name, so it becomes a second name for
  // the class.
  check_alias("os_plugfile.zlo", "os_plug");
  c_install(nullptr);

  ASSERT_NE(g_plugHandle, nullptr);
  auto *c = reinterpret_cast<t_class *>(g_plugHandle[0].selector);
  EXPECT_EQ(creator.function, fn(plugNew));
  EXPECT_EQ(std::string(creator.argtypes, 8), std::string("\5\7\0\0\0\0\0\0", 8));
  ASSERT_NE(c->constructor, nullptr);
  EXPECT_NE(c->constructor, &creator) << "the class keeps its own copy";
  EXPECT_EQ(c->constructor->function, fn(plugNew));
  EXPECT_EQ(c->flags & (CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES), (t_atom_ulong)(CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES));
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_plug")), c);
  EXPECT_EQ(class_getpath(c), 5);
  EXPECT_EQ(g_plugHandle[1].selector, gensym("int"));
  EXPECT_EQ(g_plugHandle[2].selector, gensym("sendbox")) << "a box class can send to its box";
  EXPECT_EQ(g_plugHandle[3].selector, nullptr);

  t_class *alias = class_getifloaded(gensym("box"), gensym("os_plugfile"));
  ASSERT_NE(alias, nullptr);
  EXPECT_NE(alias, c);
  EXPECT_TRUE(alias->flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(alias->methods, g_plugHandle);

  t_atom four = L(4);
  // The alias is a class of its own that shares the methods, but plugNew allocates from the
  // handle, so the object's class is c.
  auto *x = static_cast<Counter *>(object_new_typed(gensym("box"), gensym("os_plugfile"), 1, &four));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_class(x), c);
  EXPECT_EQ(calls(), (std::vector<std::string>{"made 4 "}));
  EXPECT_TRUE(lines().empty());
  freeobject(ob(x));
}

TEST_F(OldStyle, AUserInterfaceClassIsRefused) {
  t_messlist creator{};
  creator.selector = gensym("os_ui");
  t_messlist *h = nullptr;
  c_setup(&creator, gensym("os_ui"), 1, gensym("os_ui"));
  // A function in the fifth place marks a user interface class. It is refused with one line, and
  // the method added next must pass quietly until c_install closes the definition.
  setup(&h, fn(plugNew), nullptr, sizeof(Counter), fn(cBang), 0);
  addint(fn(cInt));
  c_install(nullptr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_ui")), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(nullptr, "os_ui: old user interface objects not supported")}));
  EXPECT_EQ(zel::oldstyle::currentFileName(), nullptr) << "the definition ended";
}

TEST_F(OldStyle, SetupWithoutACreatorRecordDefinesNothing) {
  t_messlist *h = nullptr;
  c_setup(nullptr, gensym("os_nocreator"), 0, gensym("os_nocreator"));
  // setup needs the creator record from c_setup, which c_new in the tests above does without. The
  // handle stays null, and one bug line is posted.
  setup(&h, fn(plugNew), nullptr, sizeof(Counter), nullptr, 0);
  c_install(nullptr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_nocreator")), nullptr);
  EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("os_nocreator")), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{bugLine("extern class install: no newmess defined")}));
}

TEST_F(OldStyle, APluginThatRegistersItsOwnClassGetsItsAliases) {
  t_messlist creator{};
  creator.selector = gensym("os_modern");
  c_setup(&creator, gensym("os_modern"), 3, gensym("os_modern.zlo"));
  // class_new with class_register works inside an open definition: the class takes its file name
  // and volume from c_setup, here os_modern and 3, and alias refers to it.
  t_class *c = class_new("os_modern", nullptr, nullptr, sizeof(Counter), nullptr, 0);
  class_register(gensym("box"), c);
  alias("os_modern_alias");
  check_alias("os_modern.zlo", "os_modern");  // same name once the suffix goes: no alias
  c_install(nullptr);
  EXPECT_EQ(c->file_name, gensym("os_modern")) << "named after its file, without the suffix";
  EXPECT_EQ(class_getpath(c), 3);
  t_class *a = class_getifloaded(gensym("box"), gensym("os_modern_alias"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(a->methods, c->methods);
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_modern.zlo")), c);
  EXPECT_EQ(zel::oldstyle::currentVolume(), 0);
}

TEST_F(OldStyle, DefinitionsNest) {
  t_messlist outerCreator{};
  outerCreator.selector = gensym("os_outer");
  t_messlist *outer = nullptr, *inner = nullptr;
  c_setup(&outerCreator, gensym("os_outer"), 2, gensym("os_outer"));
  setup(&outer, fn(plugNew), nullptr, sizeof(Counter), nullptr, 0);
  // Opens a second definition inside the first. The volume reads 0 here and 2 again once the inner
  // c_install has run, and the addbang after that lands in the outer class.
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("os_inner"), nullptr, sizeof(Counter), 1, 0);
  c_addmess(fn(cBang), gensym("bang"), 0);
  EXPECT_EQ(zel::oldstyle::currentVolume(), 0);
  c_install(&inner);
  EXPECT_EQ(zel::oldstyle::currentVolume(), 2);
  addbang(fn(cBang));
  c_install(nullptr);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(inner[1].selector, gensym("bang"));
  EXPECT_EQ(inner[2].selector, nullptr) << "no sendbox for a kernel class";
  EXPECT_EQ(outer[1].selector, gensym("bang"));
  EXPECT_EQ(reinterpret_cast<t_class *>(inner[0].selector)->short_header, 1);
  EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("os_inner")), reinterpret_cast<t_class *>(inner[0].selector));
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_outer")), reinterpret_cast<t_class *>(outer[0].selector));
}

void *legacyMake(t_atom_long) { return nullptr; }

// The object bound to "#N" is asked for a method named like the class being defined. If it has one
// from the fourth record on, its function and types become the constructor and the class goes to
// the box name space.
TEST_F(OldStyle, ALegacyCreatorMakesAKernelClassABoxClass) {
  t_class *cc = class_new("os_creatorclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(cc, fn(legacyMake), "os_third", atomtype_long, 0);   // record 2
  class_addmethod(cc, fn(legacyMake), "os_legacy", atomtype_long, 0);  // record 3
  auto *creator = static_cast<t_object *>(object_alloc(cc));
  // The symbol is shared by the whole process, so its binding is put back before the checks.
  t_object *saved = gensym("#N")->s_thing;
  gensym("#N")->s_thing = creator;
  t_messlist *legacy = nullptr, *third = nullptr;
  for (auto [name, out] : {std::pair{"os_legacy", &legacy}, std::pair{"os_third", &third}}) {
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym(name), nullptr, sizeof(Counter), 0, 0);
    c_install(out);
  }
  gensym("#N")->s_thing = saved;
  auto *c = reinterpret_cast<t_class *>(legacy[0].selector);
  EXPECT_TRUE(class_is_box(c));
  EXPECT_EQ(c->constructor->function, fn(legacyMake));
  EXPECT_EQ(c->constructor->argtypes[0], atomtype_long);
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_legacy")), c);
  EXPECT_FALSE(class_is_box(reinterpret_cast<t_class *>(third[0].selector))) << "creators start at the fourth record";
  freeobject(creator);
  class_free(cc);
}

int g_definitions = 0;
// Has no c_setup or c_install of its own; box_obj_new opens and closes the definition around the
// call, as c_new would otherwise do nothing.
void defineBoxed(long) {
  ++g_definitions;
  c_new(gensym("os_boxed"), nullptr, sizeof(Counter), 0, 0);
  addint(fn(cInt));
}

TEST_F(OldStyle, BoxObjectsDefineTheirClassOnce) {
  // Filled by the first box_obj_new and found filled by the second, which is how the class is
  // defined once. Static, because the registered class outlives the test.
  static t_messlist *handle = nullptr;
  auto *a = static_cast<Counter *>(box_obj_new(&handle, fn(defineBoxed)));
  auto *b = static_cast<Counter *>(box_obj_new(&handle, fn(defineBoxed)));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g_definitions, 1);
  t_class *c = object_class(a);
  EXPECT_EQ(object_class(b), c);
  EXPECT_TRUE(class_is_box(c));
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("os_boxed")), c);
  EXPECT_EQ(handle[2].selector, gensym("sendbox"));
  class_noinlet(handle);
  EXPECT_EQ(c->no_inlet, 1);
  // Cleared so that the second way of setting the flag shows its own effect.
  c->no_inlet = 0;
  class_setnoinlet(c);
  EXPECT_EQ(c->no_inlet, 1);
  EXPECT_EQ(box_obj_new(nullptr, fn(defineBoxed)), nullptr);
  freeobject(ob(a));
  freeobject(ob(b));
}

// Each call must return without a trace: no handle, no registration and no console line, unlike
// the missing creator record, which posts one.
TEST_F(OldStyle, CallsOutsideADefinitionDoNothing) {
  t_messlist *h = nullptr;
  setup(&h, fn(plugNew), nullptr, sizeof(Counter), nullptr, 0);
  addint(fn(cInt));
  addmess(fn(cInt), "x", atomtype_long, 0);
  class_setname("os_nothing", "os_nothing");
  alias("os_nothing");
  c_install(&h);
  c_new(gensym("os_nothing"), nullptr, sizeof(Counter), 0, 0);
  c_addmess(fn(cInt), gensym("x"), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("os_nothing")), nullptr);
  EXPECT_TRUE(lines().empty());
}

TEST_F(OldStyle, VersionAndRetiredCalls) {
  EXPECT_EQ(zelversion(), 0x860);
  zelversion_set(-2);
  EXPECT_EQ(zelversion(), -2) << "sign-extended";
  // The version is global, so the value is restored for whatever runs next.
  zelversion_set(0x860);
  EXPECT_EQ(getexttime(), 0);
  evnum_incr();
  EXPECT_EQ(getexttime(), 0);
}

TEST_F(OldStyle, SymobjectsHoldASymbol) {
  t_symobject *empty = symobject_new(nullptr);
  t_symobject *a = symobject_new(gensym("a"));
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(empty->sym, gensym(""));
  EXPECT_EQ(a->flags, 0);
  EXPECT_EQ(a->thing, nullptr);
  EXPECT_EQ(symobject_linklist_match(a, gensym("a")), 1);
  EXPECT_EQ(symobject_linklist_match(a, gensym("b")), 0);
  // A null entry matches nothing rather than being followed.
  EXPECT_EQ(symobject_linklist_match(nullptr, gensym("a")), 0);
  t_atom b = S("b");
  // One constructor serves both creations: with an atom it gets that symbol, without one the
  // default, which is the empty symbol.
  auto *made = static_cast<t_symobject *>(object_new_typed(gensym("nobox"), gensym("symobject"), 1, &b));
  ASSERT_NE(made, nullptr) << "registered at start-up with a defaulted symbol constructor";
  EXPECT_EQ(made->sym, gensym("b"));
  auto *none = static_cast<t_symobject *>(object_new_typed(gensym("nobox"), gensym("symobject"), 0, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->sym, gensym(""));
  for (t_symobject *x : {empty, a, made, none}) freeobject(&x->obj);
}

}  // namespace
