// Object categories from "obj-qlookup.json" files (the application's and
// packages'), filtering, and the object collection's typed lists saved in
// the simple preferences.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "content/stores/storetables_testing.h"
#include "tests/content/stores/stores_testing.h"
#include "zel/host/method.h"
#include "tests/support/log_capture.h"
#include "zel/objdata.h"

namespace zel::test {
namespace {

class Objdata : public StoresWorld {
 protected:
  void SetUp() override {
    StoresWorld::SetUp();
    zel::stores::objdataResetForTests();
    mkdirs("interfaces");
    useTempAsSupport();
  }
  void TearDown() override {
    zel::stores::objdataResetForTests();
    StoresWorld::TearDown();
  }
  void table(const std::string &json) { put("interfaces/obj-qlookup.json", json); }
  static std::vector<std::string> categories() {
    std::vector<std::string> out;
    for (t_symbol *s : zel::stores::objdataCategoryNames()) out.push_back(s->s_name);
    return out;
  }
  static long member(const char *o, const char *c) { return objdata_ismemberofcategory(gensym(o), gensym(c)); }
};

TEST_F(Objdata, WithoutTheTableNothingIsAMemberAndInitFails) {
  EXPECT_EQ(member("metro", "Basic"), 0);
  EXPECT_EQ(objdata_performfilter([](void *, t_symbol *, t_symbol *, long, t_symbol *) -> long { return 1; }, nullptr,
                                  0, 0, nullptr),
            nullptr);
  EXPECT_EQ(objdata_init(), -1);
  unsetenv("ZEL_LOGGING");  // the scratch kernel starts with the program log off
  LogCapture log;
  put("interfaces/obj-qlookup.json", "{ not json");
  EXPECT_EQ(objdata_init(), -1);
  EXPECT_NE(log.take().find("no obj-qlookup.json in your interfaces folder"), std::string::npos);
  EXPECT_EQ(gensym("objdata_ismemberofcategory")->s_thing, nullptr);
}

TEST_F(Objdata, PackageTablesAreMergedWithoutReplacingTheApplicationsEntries) {
  table(R"({"metro":{"category":["Basic"]},"line":{"category":["Math"]}})");
  usePackages();
  put("app/Pack/interfaces/pack-obj-qlookup.json",
      R"({"metro":{"category":["Timing"]},"fancy":{"category":["Extra"]}})");
  put("app/Pack/interfaces/broken-obj-qlookup.json", "{ broken");
  put("app/Pack/interfaces/other.json", R"({"ignored":{"category":["Nope"]}})");
  packages_path_build();
  ASSERT_EQ(objdata_init(), 0);
  EXPECT_EQ(member("fancy", "Extra"), 1) << "a name that only contains the file name is merged";
  EXPECT_EQ(member("metro", "Basic"), 1);
  EXPECT_EQ(member("metro", "Timing"), 0) << "the application's entry is not replaced";
  EXPECT_EQ(member("ignored", "Nope"), 0);
  EXPECT_TRUE(said("objdata_init: error reading dictionary broken-obj-qlookup.json"));
  EXPECT_NE(gensym("objdata_ismemberofcategory")->s_thing, nullptr);
  EXPECT_NE(gensym("objdata_getcategorybadge")->s_thing, nullptr);
  using Member = long (*)(t_symbol *, t_symbol *);
  EXPECT_EQ(reinterpret_cast<Member>(gensym("objdata_ismemberofcategory")->s_thing)(gensym("line"), gensym("Math")), 1);
}

TEST_F(Objdata, UnlistedEndsAnEntrysCategoriesAndEmptyOnesAreLogged) {
  table(R"({"hidden":{"category":["Unlisted","Math"]},"half":{"category":["Math","Unlisted","Audio"]},
            "blank":{"category":["","Basic"]},"pal":{"palette":{"category":["Basic"],"action":"go","pic":"p.svg"},
            "category":["Math"]},"tov":{"category":["Tov Tools"]},"rv":{"category":["Ruvex"]}})");
  unsetenv("ZEL_LOGGING");
  LogCapture log;
  ASSERT_EQ(objdata_init(), 0);
  EXPECT_EQ(member("hidden", "Math"), 0);
  EXPECT_EQ(member("half", "Math"), 1);
  EXPECT_EQ(member("half", "Audio"), 0);
  EXPECT_EQ(member("blank", "Basic"), 1);
  EXPECT_NE(log.take().find("blank has an empty category"), std::string::npos);
  EXPECT_EQ(member("pal", "Basic"), 1) << "the palette's categories are used";
  EXPECT_EQ(member("pal", "Math"), 0);
  t_object *basic = zel::stores::objdataCategory(gensym("Basic"));
  ASSERT_NE(basic, nullptr);
  ASSERT_EQ(objdata_category_getcount(basic), 2);
  t_dictionary *pal = objdata_category_getentry(basic, 1);
  t_atom_long flags = 0;
  dictionary_getlong(pal, gensym("flags"), &flags);
  EXPECT_EQ(flags, OBJDATA_FLAG_PALETTE);
  t_symbol *s = nullptr;
  dictionary_getsym(pal, gensym("palette_caption"), &s);
  EXPECT_STREQ(s ? s->s_name : "", "pal") << "the object name without a caption";
  dictionary_getsym(pal, gensym("palette_action"), &s);
  EXPECT_STREQ(s ? s->s_name : "", "go");
  struct Row {
    const char *name;
    t_atom_long flags;
  } rows[] = {{"tov", OBJDATA_FLAG_AUDIO}, {"rv", OBJDATA_FLAG_RUVEX}, {"half", 0}, {"hidden", 0}};
  for (const Row &r : rows) {
    for (t_symbol *c : zel::stores::objdataCategoryNames()) {
      t_object *rec = zel::stores::objdataCategory(c);
      for (long i = 0; i < objdata_category_getcount(rec); ++i) {
        t_dictionary *e = objdata_category_getentry(rec, i);
        t_symbol *n = nullptr;
        dictionary_getsym(e, gensym("name"), &n);
        if (n != gensym(r.name)) continue;
        dictionary_getlong(e, gensym("flags"), &flags);
        EXPECT_EQ(flags, r.flags) << r.name;
      }
    }
  }
}

TEST_F(Objdata, CategoriesDisplayBasicFirstThenByNameWithCase) {
  table(R"({"a":{"category":["Math"]},"b":{"category":["audio"]},"c":{"category":["Audio"]},
            "d":{"category":["Basic"]}})");
  ASSERT_EQ(objdata_init(), 0);
  std::vector<t_object *> records;
  for (t_symbol *c : zel::stores::objdataCategoryNames()) records.push_back(zel::stores::objdataCategory(c));
  std::sort(records.begin(), records.end(),
            [](t_object *x, t_object *y) { return objdata_categoryname_sort(x, y) < 0; });
  std::vector<std::string> shown;
  for (t_object *r : records) shown.push_back(objdata_category_getname(r)->s_name);
  EXPECT_EQ(shown, (std::vector<std::string>{"Basic", "Audio", "Math", "audio"}));
}

// A query object: "execute" gives two names with their roles, "getlabel"
// its label.
struct Query {
  t_object ob;
  t_symbol *names[2];
  t_symbol *roles[2];
};

Query *newQuery() {
  static t_class *c = [] {
    t_class *k = class_new("storestest_query", nullptr, nullptr, sizeof(Query), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Query *x, long *n, t_symbol ***names, t_symbol ***roles) {
                      *n = 2;
                      *names = x->names;
                      *roles = x->roles;
                    }),
                    "execute", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Query *) -> void * { return gensym("Found"); }), "getlabel", atomtype_cant,
                    0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *q = static_cast<Query *>(object_alloc(c));
  q->names[0] = gensym("zq.keep");
  q->names[1] = gensym("zq.drop");
  q->roles[0] = gensym("helper");
  q->roles[1] = gensym("helper");
  return q;
}

TEST_F(Objdata, TheFilterKeepsPassingEntriesAndAddsQueryItems) {
  table(R"({"metro":{"category":["Basic","Timing"],"digest":"ticks"},"line":{"category":["Math"]},
            "gone":{"category":["Unlisted"]}})");
  ASSERT_EQ(objdata_init(), 0);
  Query *q = newQuery();
  t_object *queries[] = {&q->ob};
  struct Seen {
    std::vector<std::string> calls;
  } seen;
  auto test = [](void *data, t_symbol *name, t_symbol *digest, long flags, t_symbol *role) -> long {
    static_cast<Seen *>(data)->calls.push_back(std::string(name->s_name) + " " + (digest ? digest->s_name : "-") +
                                               " " + std::to_string(flags) + " " + role->s_name);
    return std::string(name->s_name) != "zq.drop" && std::string(name->s_name) != "line";
  };
  t_hashtab *out = objdata_performfilter(test, &seen, OBJDATA_FLAG_QUERY, 1, queries);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"metro ticks 0 object", "line - 0 object", "gone - 0 object",
                                                  "zq.keep - 2 helper", "zq.drop - 2 helper"}));
  t_object *found = nullptr;
  ASSERT_EQ(hashtab_lookup(out, gensym("Found"), &found), KERR_NONE);
  ASSERT_EQ(objdata_category_getcount(found), 1);
  t_dictionary *e = objdata_category_getentry(found, 0);
  t_symbol *role = nullptr;
  t_atom_long flags = 0;
  dictionary_getsym(e, gensym("rolename"), &role);
  dictionary_getlong(e, gensym("flags"), &flags);
  EXPECT_EQ(role, gensym("helper"));
  EXPECT_EQ(flags, OBJDATA_FLAG_QUERY);
  EXPECT_EQ(hashtab_lookup(out, gensym("Timing"), &found), KERR_NONE);
  EXPECT_NE(hashtab_lookup(out, gensym("Math"), &found), KERR_NONE) << "line failed the test";
  EXPECT_NE(hashtab_lookup(out, gensym("Unlisted"), &found), KERR_NONE);
  object_free(out);
  object_free(q);
}

TEST_F(Objdata, ObjectsAddedAtRunTimeAndBadges) {
  table(R"({"metro":{"category":["Basic"]},"pal":{"palette":{"category":["Basic"]}}})");
  ASSERT_EQ(objdata_init(), 0);
  objdata_addobjecttocategory(gensym("metro"), gensym("Nowhere"));
  EXPECT_EQ(member("metro", "Nowhere"), 0) << "the category must exist";
  objdata_addobjecttocategory(gensym("ghost"), gensym("Basic"));
  EXPECT_EQ(member("ghost", "Basic"), 0);
  table(R"({"metro":{"category":["Basic"]},"pal":{"palette":{"category":["Basic"]}},"x":{"category":["Math"]}})");
  ASSERT_EQ(objdata_init(), 0);
  objdata_addobjecttocategory(gensym("pal"), gensym("Math"));
  EXPECT_EQ(member("pal", "Math"), 1);
  EXPECT_EQ(objdata_getcategorybadge(gensym("Math")), nullptr);
  int badge = 0;
  objdata_setcategorybadge(gensym("Math"), &badge);
  EXPECT_EQ(objdata_getcategorybadge(gensym("Math")), &badge);
}

class ObjectLists : public StoresWorld {
 protected:
  void SetUp() override {
    StoresWorld::SetUp();
    simpleprefs_init();
    zel::stores::objectcollectionResetForTests();
    dictionary_deleteentry(simpleprefs_dictionary(), gensym("objectcollection"));
    objectcollection_initclass();
  }
  void TearDown() override {
    zel::stores::objectcollectionResetForTests();
    StoresWorld::TearDown();
  }
  static std::vector<std::string> recent(const char *space = "box") {
    long n = 0;
    t_atom *atoms = nullptr;
    std::vector<std::string> out;
    if (objectcollection_getlist(objectcollection_lookup(gensym(space), gensym("newobj")), gensym("recent"), &n,
                                 &atoms) != 0)
      return out;
    for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
    return out;
  }
  static void type(const std::string &text, const char *space = "box") {
    objectcollection_addtext(gensym(space), gensym("newobj"), gensym("recent"), gensym(text.c_str()));
  }
};

TEST_F(ObjectLists, TheRecentListKeepsTheLastTwentyMostRecentFirst) {
  for (int i = 1; i <= 21; ++i) type("o" + std::to_string(i));
  std::vector<std::string> list = recent();
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), "o21");
  EXPECT_EQ(list.back(), "o2") << "the oldest is dropped";
  type(list[4]);
  std::vector<std::string> moved = recent();
  ASSERT_EQ(moved.size(), 20u) << "nothing dropped";
  EXPECT_EQ(moved.front(), "o17");
  EXPECT_EQ(moved[4], "o18");
  type("o17");
  EXPECT_EQ(recent(), moved) << "the first stays first";
  type("");
  EXPECT_EQ(recent(), moved);
  EXPECT_TRUE(recent("dsp.kel").empty()) << "each name space has its own lists";
}

TEST_F(ObjectLists, OtherListsHaveNoLimit) {
  t_object *c = objectcollection_lookup(gensym("box"), gensym("palette"));
  for (int i = 0; i < 30; ++i)
    objectcollection_addtext(gensym("box"), gensym("palette"), gensym("all"), gensym(("p" + std::to_string(i)).c_str()));
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(objectcollection_getlist(c, gensym("all"), &n, &atoms), 0);
  EXPECT_EQ(n, 30);
}

TEST_F(ObjectLists, ListsAreSavedUnderTheirKeysAndRestoredAtTheNextStart) {
  type("metro");
  type("line", "dsp.kel");
  zel::stores::objectcollectionSaveForTests();
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym("objectcollection"), &saved), KERR_NONE);
  EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), gensym("box|newobj")));
  EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), gensym("dsp.kel|newobj")));
  zel::stores::objectcollectionResetForTests();
  objectcollection_initclass();
  EXPECT_EQ(recent(), (std::vector<std::string>{"metro"}));
  EXPECT_EQ(recent("dsp.kel"), (std::vector<std::string>{"line"}));
  type("zap");
  EXPECT_EQ(recent(), (std::vector<std::string>{"zap", "metro"}));
}

#ifdef NDEBUG
// Debug builds stop at the assertion instead.
TEST_F(ObjectLists, AChangeOffTheMainThreadChangesNothing) {
  type("kept");
  std::thread([] { type("late"); }).join();
  EXPECT_EQ(recent(), (std::vector<std::string>{"kept"}));
}
#endif


}  // namespace
}  // namespace zel::test
