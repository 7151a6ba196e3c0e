#include <gtest/gtest.h>

#include <string>

#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "tests/kernel/core/object_register_testing.h"

namespace {

using namespace zel::test;

using ObexMethods = Registry;

bool hasLine(const TestConsole &console, const std::string &text, long kind) {
  for (const ConsoleLine &line : console.lines())
    if (line.text == text && line.kind == kind) return true;
  return false;
}

void *classPoke(Probe *, void *) { return (void *)(t_ptr_int)1; }
void *ownPoke(Probe *, void *) { return (void *)(t_ptr_int)2; }
void *otherOwnPoke(Probe *, void *) { return (void *)(t_ptr_int)3; }

t_class *methodsClass() {
  static t_class *c = [] {
    t_class *k = class_new("obextest_methods", nullptr, fn(probeFree), sizeof(Probe), nullptr, 0);
    class_addmethod(k, fn(classPoke), "poke", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

Probe *newMethodsProbe(const char *tag) {
  auto *x = static_cast<Probe *>(object_alloc(methodsClass()));
  x->tag = tag;
  return x;
}

TEST_F(ObexMethods, PerObjectMethodsComeBeforeTheClassAndOnlyForTheirObject) {
  Probe *mine = newMethodsProbe("mine"), *other = newMethodsProbe("other");
  t_symbol *poke = gensym("poke"), *wave = gensym("wave");
  ASSERT_EQ(object_addmethod(ob(mine), fn(ownPoke), "poke", atomtype_cant, 0), KERR_NONE);
  ASSERT_EQ(object_addmethod(ob(mine), fn(ownPoke), "wave", atomtype_long, atomtype_float, 0), KERR_NONE);
  EXPECT_TRUE(methodsClass()->flags & CLASS_FLAG_OBJECT_METHOD) << "the class now consults its objects";

  EXPECT_EQ(object_mess(ob(mine), poke)->function, fn(ownPoke));
  EXPECT_EQ(object_mess(ob(other), poke)->function, fn(classPoke));
  EXPECT_EQ(getfn_shared(ob(mine), poke), fn(ownPoke));
  EXPECT_EQ(getfn_shared(ob(other), poke), fn(classPoke));
  EXPECT_EQ(object_method(ob(mine), poke, nullptr), (void *)2);
  EXPECT_EQ(object_method(ob(other), poke, nullptr), (void *)1);

  t_object *found = zel::obex::ownMethod(ob(mine), wave);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(object_getmethod_object(ob(mine), wave), found);
  t_messlist *record = method_object_getmesslist(found);
  EXPECT_EQ(record->selector, wave);
  EXPECT_EQ(record->argtypes[0], atomtype_long);
  EXPECT_EQ(record->argtypes[1], atomtype_float);
  EXPECT_EQ(record->argtypes[2], atomtype_nothing);
  EXPECT_EQ(zel::obex::ownMethod(ob(other), wave), nullptr);
  EXPECT_EQ(object_getmethod_object(ob(other), wave), nullptr);
  EXPECT_EQ(zel::obex::ownMethod(ob(other), poke), nullptr) << "the class's method is not the object's";

  // Adding under the same selector replaces the method.
  object_addmethod(ob(mine), fn(otherOwnPoke), "poke", atomtype_cant, 0);
  EXPECT_EQ(object_method(ob(mine), poke, nullptr), (void *)3);
  freeobject(ob(mine));
  freeobject(ob(other));
}

TEST_F(ObexMethods, AddingAMethodKeepsAtMostSevenTypes) {
  Probe *p = newMethodsProbe("p");
  ASSERT_EQ(object_addmethod(ob(p), fn(ownPoke), "many", atomtype_long, atomtype_long, atomtype_long,
                             atomtype_long, atomtype_long, atomtype_long, atomtype_long, atomtype_float, 0),
            KERR_NONE);
  t_messlist *record = method_object_getmesslist(zel::obex::ownMethod(ob(p), gensym("many")));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(record->argtypes[i], atomtype_long) << i;
  EXPECT_EQ(record->argtypes[7], atomtype_nothing);
  EXPECT_EQ(object_addmethod(nullptr, fn(ownPoke), "x", 0), KERR_BADPTR);
  freeobject(ob(p));
}

TEST_F(ObexMethods, StickyValues) {
  Probe *p = newProbe("p");
  t_symbol *kind = gensym("sticky_attr");
  Probe *red = newProbe("red"), *blue = newProbe("blue");
  struct Row {
    void *x;
    t_symbol *kind;
    t_symbol *name;
    t_object *value;
  };
  const Row bad[] = {{nullptr, kind, gensym("a"), ob(red)},
                     {ob(p), nullptr, gensym("a"), ob(red)},
                     {ob(p), kind, nullptr, ob(red)},
                     {ob(p), kind, gensym("a"), nullptr}};
  for (const Row &row : bad) EXPECT_EQ(object_sticky(row.x, row.kind, row.name, row.value), KERR_BADPTR);
  EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("red")), KERR_GENERIC) << "no table yet";

  EXPECT_EQ(object_sticky(ob(p), kind, gensym("red"), ob(red)), KERR_NONE);
  EXPECT_EQ(object_sticky(ob(p), kind, gensym("blue"), ob(blue)), KERR_NONE);
  t_object *table = nullptr, *value = nullptr;
  ASSERT_EQ(object_obex_lookup(ob(p), kind, &table), KERR_NONE);
  EXPECT_EQ(hashtab_lookup(reinterpret_cast<t_hashtab *>(table), gensym("red"), &value), 0);
  EXPECT_EQ(value, ob(red));

  EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("red")), KERR_NONE);
  EXPECT_EQ(count(events(), "free red"), 1) << "the table frees what it held";
  EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("red")), -1) << "gone already";
  EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("all")), KERR_NONE);
  EXPECT_EQ(count(events(), "free blue"), 1);
  EXPECT_EQ(object_obex_lookup(ob(p), kind, &table), KERR_GENERIC) << "the whole table went";

  Probe *green = newProbe("green");
  object_sticky(ob(p), kind, gensym("green"), ob(green));
  EXPECT_EQ(object_sticky_clear(ob(p), kind, nullptr), KERR_NONE);
  EXPECT_EQ(object_obex_lookup(ob(p), kind, &table), KERR_GENERIC);
  EXPECT_EQ(object_sticky_clear(ob(p), nullptr, nullptr), KERR_GENERIC);
  freeobject(ob(p));
}

// Clearing a whole kind that is also a quick key frees its table; the quick
// slot must then answer nothing rather than the freed table.
TEST_F(ObexMethods, ClearingAQuickKeysKindEmptiesItsQuickSlot) {
  for (const char *name : {"attributes", "time"}) {
    SCOPED_TRACE(name);
    events().clear();
    t_symbol *kind = gensym(name);
    Probe *p = newProbe("owner");
    Probe *red = newProbe("red");
    ASSERT_EQ(object_sticky(ob(p), kind, gensym("red"), ob(red)), KERR_NONE);
    t_object *table = nullptr;
    ASSERT_EQ(object_obex_lookup(ob(p), kind, &table), KERR_NONE);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("all")), KERR_NONE);
    EXPECT_EQ(count(events(), "free red"), 1) << "the table went with what it held";
    EXPECT_EQ(object_obex_lookup(ob(p), kind, &table), KERR_NONE) << "a quick key is always answered";
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(object_sticky_clear(ob(p), kind, gensym("all")), KERR_GENERIC) << "nothing left to clear";
    freeobject(ob(p));
  }
}

// Stand-ins for attribute objects: they answer "getname" and "usercanget".
struct FakeAttr {
  t_object ob;
  t_symbol *name;
  long readable;
};
void *fakeName(FakeAttr *x) { return x->name; }
void *fakeReadable(FakeAttr *x) { return (void *)(t_ptr_int)x->readable; }

t_class *fakeAttrClass() {
  static t_class *c = [] {
    t_class *k = class_new("obextest_fakeattr", nullptr, nullptr, sizeof(FakeAttr), nullptr, 0);
    class_addmethod(k, fn(fakeName), "getname", atomtype_cant, 0);
    class_addmethod(k, fn(fakeReadable), "usercanget", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(ObexMethods, DumpoutWrapGivesReadableAttributesAGetter) {
  t_class *bare = class_new("obextest_bare", nullptr, nullptr, sizeof(Probe), nullptr, 0);
  EXPECT_EQ(class_dumpout_wrap(bare), KERR_GENERIC) << "no attributes";
  EXPECT_EQ(class_dumpout_wrap(nullptr), KERR_GENERIC);
  class_free(bare);

  t_class *c = class_new("obextest_dumper", nullptr, nullptr, sizeof(Probe), nullptr, 0);
  c->attributes = hashtab_new(0);
  for (auto [name, readable] : {std::pair<const char *, long>{"color", 1}, {"secret", 0}}) {
    auto *attr = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    attr->name = gensym(name);
    attr->readable = readable;
    hashtab_store(c->attributes, gensym(name), &attr->ob);
  }
  EXPECT_EQ(class_dumpout_wrap(c), KERR_NONE);
  t_messlist *getter = class_fastmess(c, gensym("getcolor"));
  ASSERT_NE(getter, nullptr);
  EXPECT_EQ(getter->function, fn(object_attr_dumpout));
  EXPECT_EQ(getter->argtypes[0], atomtype_gimme);
  EXPECT_EQ(class_fastmess(c, gensym("getsecret")), nullptr) << "users may not read it";
  class_free(c);
}

TEST_F(ObexMethods, DumpoutNeedsAnOutletAndAGetterName) {
  Probe *p = newProbe("p");
  EXPECT_EQ(object_obex_dumpout(ob(p), gensym("x"), 0, nullptr), KERR_GENERIC) << "no dump outlet";
  for (const char *selector : {"ge", "get", "setcolor"}) {
    SCOPED_TRACE(selector);
    EXPECT_EQ(object_attr_dumpout(ob(p), gensym(selector), 0, nullptr), KERR_GENERIC);
  }
  EXPECT_EQ(object_attr_dumpout(ob(p), nullptr, 0, nullptr), KERR_GENERIC);
  freeobject(ob(p));
}

// The matrix framework's object, answering `answered` of the eleven.
struct Framework {
  t_object ob;
};
void *rvxEntry() { return nullptr; }
const char *const kRvxSelectors[] = {
    "exp_rvx_object_getmethod",          "exp_rvx_object_findregistered",       "exp_zel_rvx_obex_rvxob_get",
    "exp_zel_rvx_method_is_attr",        "exp_zel_rvx_method_is_undocumented",  "exp_zel_rvx_method_is_groupreference",
    "exp_zel_rvx_obex_attrlist_get",     "exp_rvx_mop_ioproc_tosym",            "exp_zel_rvx_classex_get",
    "exp_zel_defer_method",              "exp_zel_rvx_usurp_method"};

t_object *newFramework(const char *name, int answered) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Framework), nullptr, 0);
  for (int i = 0; i < answered; ++i) class_addmethod(c, fn(rvxEntry), kRvxSelectors[i], atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(ObexMethods, TheMatrixFrameworkIsBoundOnlyWhenItAnswersAllEleven) {
  t_symbol *ruvex = gensym("ruvex");
  ruvex->s_thing = nullptr;
  EXPECT_EQ(obex_rvx_init(), 0) << "nothing bound to \"ruvex\"";
  t_object *partial = newFramework("obextest_rvx10", 10);
  ruvex->s_thing = partial;
  EXPECT_EQ(obex_rvx_init(), 0);

  t_object *corrupt = newFramework("obextest_rvxbad", 11);
  corrupt->o_magic = 0;
  ruvex->s_thing = corrupt;
  {
    TestConsole console;
    EXPECT_EQ(obex_rvx_init(), 0) << "a corrupt object answers nothing";
    EXPECT_TRUE(hasLine(console, "zgetfn (exp_rvx_object_getmethod): corrupt object", postkind_bug));
  }
  corrupt->o_magic = OBJECT_MAGIC;

  t_object *full = newFramework("obextest_rvx11", 11);
  ruvex->s_thing = full;
  EXPECT_EQ(obex_rvx_init(), 1);
  EXPECT_EQ(zel::obex::rvx().usurp_method, fn(rvxEntry));
  EXPECT_EQ(zel::obex::rvx().object_getmethod, fn(rvxEntry));
  ruvex->s_thing = nullptr;
  EXPECT_EQ(obex_rvx_init(), 1) << "bound once, for good";
  for (t_object *x : {partial, corrupt, full}) freeobject(x);
}

TEST_F(ObexMethods, ReadonlyWalkFreezesNestedStoresAndTables) {
  t_hashtab *outer = hashtab_new(0), *inner = hashtab_new(0);
  Probe *holder = newProbe("holder");
  object_obex_store(ob(holder), gensym("inner"), &inner->ob);
  hashtab_store(outer, gensym("holder"), ob(holder));
  t_hashtab_entry *kept = hashtab_entry_new(gensym("k"), &outer->ob);
  kept->flags = ownflag_data;
  obex_recursive_readonly_cb(kept);
  EXPECT_EQ(outer->readonly, 0) << "entries with flags are left alone";

  t_hashtab_entry *entry = hashtab_entry_new(gensym("k"), &outer->ob);
  obex_recursive_readonly_cb(entry);
  EXPECT_EQ(outer->readonly, 1);
  EXPECT_EQ(object_obex_get(ob(holder))->readonly, 1) << "the held object's store";
  EXPECT_EQ(inner->readonly, 1) << "a table in that store";
  obex_recursive_readonly_cb(nullptr);
  kept->value = nullptr;
  freeobject(&kept->ob);
  freeobject(&entry->ob);  // frees outer, holder, its store and inner
  EXPECT_EQ(count(events(), "free holder"), 1);
}

TEST_F(ObexMethods, FreeingAnAttachedClientIsReportedInDebug) {
  Probe *server = newProbe("server"), *client = newProbe("client");
  object_attach_byptr_register(client, server, gensym("nobox"));
  g_zel_debug.store(1);
  TestConsole console;
  freeobject(ob(client));
  char line[160];
  std::snprintf(line, sizeof line, "warning: object %p was freed but was still attached to 1 registered object(s)",
                (void *)client);
  EXPECT_TRUE(hasLine(console, line, postkind_post));
  g_zel_debug.store(0);
  freeobject(ob(server));
}

class ParameterCountingConsole : public TestConsole {
 public:
  void parameter_free() override { ++freed; }
  int freed = 0;
};

TEST_F(ObexMethods, ShutdownAndRetiredCalls) {
  {
    ParameterCountingConsole console;
    obex_shutdown();
    EXPECT_EQ(console.freed, 1) << "parameter data goes at shut-down";
  }
  TestConsole console;
  object_obex_quickref(nullptr, nullptr, nullptr);
  EXPECT_TRUE(hasLine(console, "object_obex_quickref obsolete", postkind_warning));
  EXPECT_EQ(obex_init(), KERR_NONE) << "a second start-up does nothing";
}

}  // namespace
