// Items of a project: their kinds, filing by category, the walk over them
// and deleting with and without force.
#include "tests/content/projects/project_testing.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;

// Each test starts from a project "Song" in a folder of its own and a registered patcher kind.
// Items are put in through the world's item() helper or filed by the code under test.
class ProjectItems : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    // Registered before any record is made, since a record given no kind takes it from its file
    // name. Without this entry "a.zelpat" would come out as "file", as "b.qqq" does.
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    mkdirs("Song");
    x = newProject("Song", "Song");
    // A fatal failure in SetUp keeps the test body from running, so the bodies use x without
    // checking it.
    ASSERT_NE(x, nullptr);
  }
  t_object *x = nullptr;
};

TEST_F(ProjectItems, AKindComesFromTheFileNameElseItIsFile) {
  // A null kind asks for the kind to be worked out from the name, while a given one wins: "C.QQQ"
  // stays "textfile" although its suffix is unknown. These records are filed in no project, so the
  // test deletes them itself.
  auto *a = zel::projects::initItemRecord(gensym("a.zelpat"), nullptr, 1, 0, 0, 0);
  auto *b = zel::projects::initItemRecord(gensym("b.qqq"), nullptr, 1, 0, 0, 0);
  auto *c = zel::projects::initItemRecord(gensym("C.QQQ"), "textfile", 1, 0, 0, 0);
  EXPECT_EQ(a->kind, "patcher");
  EXPECT_EQ(b->kind, "file");
  EXPECT_EQ(c->kind, "textfile");
  EXPECT_EQ(c->lowerName, "c.qqq");
  delete a;
  delete b;
  delete c;
}

TEST_F(ProjectItems, KindsAreFiledUnderTheirCategoryAndUnknownOnesUnderOther) {
  // The numbers are the category indices that the other tests pass to itemNames() and
  // findItemRecord(). Several kinds may share one: "patcher" and "helpfile" both give 0, and the
  // unknown "weird" lands in 5 beside "file".
  const std::pair<const char *, long> table[] = {{"patcher", 0}, {"helpfile", 0}, {"audiofile", 1}, {"shader", 2},
                                                 {"json", 3},    {"object", 4},   {"file", 5},      {"weird", 5}};
  for (const auto &[kind, category] : table) EXPECT_EQ(zel::projects::categoryOfKind(kind), category) << kind;
}

TEST_F(ProjectItems, WithoutACategoryTableAnItemIsNotFiled) {
  // The category table is shared, not held per project. It has to be gone while the project file
  // is read, and it is built again before the expectation so that later tests find it.
  zel::projects::freeCatrefs();
  projectFile("Other", "Other", R"({"name": "Other", "contents": {"patchers": {"a.zelpat": {"kind": "patcher"}}}})");
  newProject("Other", "Other");
  zel::projects::buildCatrefs();
  EXPECT_TRUE(said("project: error adding dataspec for a.zelpat (invalid data type)")) << dump();
}

TEST_F(ProjectItems, TheWalkVisitsCategoriesInOrderAndKeysLastToFirst) {
  item(x, "p1.zelpat", "patcher");
  item(x, "p2.zelpat", "patcher");
  item(x, "m1.wav", "audiofile");
  item(x, "d1.json", "json");
  std::vector<std::string> seen;
  // The callback returns 0 to go on, and a walk that reaches the end returns 0 as well. The lambda
  // captures nothing because it is passed as a plain function, so the vector travels through the
  // void argument.
  EXPECT_EQ(zel::projects::iterateItemRecords(
                P(x),
                [](zel::projects::Project *, ItemRecord *s, void *arg) -> long {
                  static_cast<std::vector<std::string> *>(arg)->push_back(s->name->s_name);
                  return 0;
                },
                &seen),
            0);
  // p1 was filed before p2 in category 0, yet p2 comes first. Categories 1 and 3 follow with one
  // item each.
  EXPECT_EQ(seen, (std::vector<std::string>{"p2.zelpat", "p1.zelpat", "m1.wav", "d1.json"}));
}

TEST_F(ProjectItems, TheWalkRemovesOnOneAndStopsOnTwo) {
  item(x, "p1.zelpat", "patcher");
  item(x, "p2.zelpat", "patcher");
  item(x, "m1.wav", "audiofile");
  item(x, "d1.json", "json");
  // Removes the patchers, stops at the first medium.
  EXPECT_EQ(zel::projects::iterateItemRecords(
                P(x),
                [](zel::projects::Project *, ItemRecord *s, void *) -> long { return s->kind == "patcher" ? 1 : 2; },
                nullptr),
            -1);
  // The callback answers 1 for p2 and p1, which removes both, then 2 for m1.wav, which ends the
  // walk with -1. d1.json is not reached and stays.
  EXPECT_TRUE(itemNames(x, 0).empty());
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"m1.wav"});
  EXPECT_EQ(itemNames(x, 3), std::vector<std::string>{"d1.json"});
}

TEST_F(ProjectItems, DeletingWithoutForceKeepsAnItemWithParentsAsImplicit) {
  ItemRecord *parent = item(x, "main.zelpat", "patcher");
  ItemRecord *child = item(x, "sub.zelpat", "patcher");
  // The link is set by hand. Having a parent is what turns the unforced delete below into a mere
  // change of state.
  child->parents.push_back(parent);
  // The record survives with explicit_ at 0 and keeps its place in the category, so child may
  // still be read afterwards.
  zel::projects::deleteItemRecord(P(x), child, false);
  ASSERT_EQ(itemNames(x, 0), (std::vector<std::string>{"main.zelpat", "sub.zelpat"}));
  EXPECT_EQ(child->explicit_, 0);
  // Implicit items are not written.
  t_dictionary *contents = project_serialize_contents(x, 0);
  EXPECT_EQ(keys(sub(contents, "patchers")), std::vector<std::string>{"main.zelpat"});
  // The serialized dictionary belongs to the caller.
  object_free(contents);
  // Forced, the parent goes and takes its now parentless implicit child.
  zel::projects::deleteItemRecord(P(x), parent, true);
  // Neither parent nor child may be used from here on, so the result is checked through the name
  // list alone.
  EXPECT_TRUE(itemNames(x, 0).empty());
}

TEST_F(ProjectItems, LookUpIsExactFirstThenIgnoringCase) {
  item(x, "Main.zelpat", "patcher");
  ItemRecord *lower = item(x, "main.zelpat", "patcher");
  // Category -1 searches all categories. Names differing only in case are separate items, so an
  // exact look-up tells them apart, while the caseless one below gives the item filed first.
  EXPECT_EQ(zel::projects::findItemRecord(P(x), -1, gensym("main.zelpat"), false), lower);
  EXPECT_EQ(zel::projects::findItemRecord(P(x), -1, gensym("MAIN.ZELPAT"), false), nullptr);
  EXPECT_EQ(zel::projects::findItemRecord(P(x), 0, gensym("MAIN.ZELPAT"), true)->name, gensym("Main.zelpat"));
}

// Look-ups answer as a walk over the categories in order would, through
// every change of the items: filing, reordering, deleting, the walk's
// removals and clearing.
TEST_F(ProjectItems, LookUpsFollowEveryChangeOfTheItems) {
  using zel::projects::findItemRecord;
  ItemRecord *upper = item(x, "Main.zelpat", "patcher");
  ItemRecord *lower = item(x, "main.zelpat", "patcher");
  ItemRecord *beep = item(x, "Beep.WAV", "audiofile");
  ItemRecord *data = item(x, "data.json", "json");
  // A null want means that nothing may be found. Pointers are only compared, so a row never reads
  // a record.
  struct Row {
    const char *name;
    long category;
    bool caseless;
    ItemRecord *want;
  };
  auto check = [&](const std::vector<Row> &rows) {
    for (const Row &r : rows) {
      SCOPED_TRACE(std::string(r.name) + " in " + std::to_string(r.category) + (r.caseless ? " ignoring case" : ""));
      EXPECT_EQ(findItemRecord(P(x), r.category, gensym(r.name), r.caseless), r.want);
    }
  };
  // The caseless "MAIN.ZELPAT" gives upper, filed before lower. "beep.wav" is found under -1 and 1
  // but not under 0, because a category limits the search even when the name exists elsewhere.
  check({{"main.zelpat", -1, false, lower},
         {"Main.zelpat", -1, false, upper},
         {"MAIN.ZELPAT", -1, false, nullptr},
         {"MAIN.ZELPAT", -1, true, upper},
         {"beep.wav", -1, true, beep},
         {"beep.wav", 1, true, beep},
         {"beep.wav", 0, true, nullptr},
         {"Beep.WAV", 3, false, nullptr},
         {"DATA.JSON", 3, true, data},
         {"missing.json", -1, true, nullptr}});
  // The second of two names equal but for case moved first.
  ASSERT_EQ(project_reorderitem(x, const_cast<zel::projects::Catref *>(&zel::projects::catrefs()[0]),
                                gensym("main.zelpat"), 0),
            0);
  // The order is now main.zelpat, Main.zelpat, so a name matching neither exactly gives lower.
  // "Main.zelpat" still gives upper, as an exact match beats an earlier one that differs in case.
  check({{"MAIN.ZELPAT", -1, true, lower}, {"Main.zelpat", -1, true, upper}});
  // beep is not to be used after this; the rows expect null for both spellings.
  zel::projects::deleteItemRecord(P(x), beep, true);
  check({{"beep.wav", -1, true, nullptr}, {"Beep.WAV", -1, false, nullptr}});
  // Returning 1 for the json item removes it from inside the walk, a different way out than
  // deleteItemRecord(), and look-ups must notice that too.
  zel::projects::iterateItemRecords(
      P(x), [](zel::projects::Project *, ItemRecord *s, void *) -> long { return s->kind == "json" ? 1 : 0; }, nullptr);
  check({{"data.json", -1, true, nullptr}, {"main.zelpat", -1, false, lower}});
  zel::projects::clearItems(P(x));
  check({{"main.zelpat", -1, true, nullptr}, {"Main.zelpat", -1, false, nullptr}});
  // Filed again after clearing, and many of them.
  std::vector<ItemRecord *> many;
  // Filing 2000 items after clearing shows that look-ups start afresh and that records stay at
  // their addresses while more are added.
  for (int i = 0; i < 2000; ++i) many.push_back(item(x, ("Item" + std::to_string(i) + ".txt").c_str(), "textfile"));
  // Steps of 97 sample 21 items, from 0 to 1940.
  for (int i = 0; i < 2000; i += 97) {
    SCOPED_TRACE(i);
    EXPECT_EQ(findItemRecord(P(x), -1, gensym(("ITEM" + std::to_string(i) + ".TXT").c_str()), true), many[i]);
    EXPECT_EQ(findItemRecord(P(x), -1, gensym(("ITEM" + std::to_string(i) + ".TXT").c_str()), false), nullptr);
  }
}

TEST_F(ProjectItems, AddingAndFreeingNotifyClients) {
  struct Client {
    t_object ob;
  };
  // The notify method below is a plain function and cannot capture, so the list it writes to has
  // to be static. It is cleared first because it outlives a single run of the test.
  static std::vector<std::string> heard;
  heard.clear();
  static t_class *c = [] {
    t_class *k = class_new("projtest_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Client *, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      // A message without data, or without a file name in it, is recorded with "?"
                      // instead of reading a null symbol.
                      t_symbol *name = nullptr;
                      if (data) dictionary_getsym(static_cast<t_dictionary *>(data), gensym("filename"), &name);
                      heard.push_back(std::string(msg->s_name) + " " + (name ? name->s_name : "?"));
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *client = static_cast<t_object *>(object_alloc(c));
  // Only messages sent after this point are heard, so the creation of x leaves no entry in the
  // list.
  object_attach_byptr_register(client, x, gensym("nobox"));
  ItemRecord *s = item(x, "a.zelpat", "patcher");
  zel::projects::deleteItemRecord(P(x), s, true);
  // Detached before it is freed, so that x does not keep a client that is gone.
  object_detach_byptr(client, x);
  object_free(client);
  EXPECT_EQ(heard, (std::vector<std::string>{"add a.zelpat", "free a.zelpat"}));
}

}  // namespace
}  // namespace zel::test
