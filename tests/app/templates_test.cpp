// Patcher templates: finding them in the template folders, taking over a
// template's patcher settings, and saving a patcher as a template.
#include "app/app_neighbours_internal.h"
#include "app/templates.h"
#include "kernel/core/target_flags_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

// The user folder of the test world: Documents and the program's name.
constexpr const char *kUserFolder = "home/Documents/Zel";

// Runs the template functions against a temporary file world and a process-wide list of template
// folders. A test writes template files, adds their folder to that list, and then finds or applies
// them by name; the saving tests go the other way and look for the written file under the user
// folder. Patchers made here are kept in a list and freed in TearDown before the world goes away.
// The folder list is cleared on both sides of each test, so no folder id outlives the world it
// belongs to.
class Templates : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    zel::app::neighbours::templateFolders().clear();
  }
  void TearDown() override {
    zel::app::neighbours::templateFolders().clear();
    for (t_object *p : made) freeobject(p);
    LoaderWorld::TearDown();
  }
  t_object *patcher() {
    // The smallest patcher text used here: no boxes and no lines, so attribute changes come from
    // the template under test.
    const std::string json = R"({"patcher":{"boxes":[],"lines":[]}})";
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    // Recorded for TearDown, so tests must not free the patcher themselves.
    if (p) made.push_back(p);
    return p;
  }
  void templateFolderWith(const std::string &file, const std::string &json) {
    touch("tpl/" + file, json);
    // The list holds folder ids, not files. Calling this again adds the same folder once more, and
    // the file is still found by its name.
    zel::app::neighbours::templateFolders().push_back(id("tpl"));
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take()) out.push_back(l.text);
    return out;
  }
  std::vector<t_object *> made;
  TestConsole console;
};

TEST_F(Templates, FindAnswersMinusOneBeforeTheMenuIsBuilt) {
  touch("tpl/a.zelpat", "{}");
  char file[512] = "";
  short path = 0;
  // The file is already on disk, yet the answer is -1 because the folder list is empty; adding the
  // folder is what makes the same call succeed.
  EXPECT_EQ(templates_find(gensym("a"), file, &path), -1);
  zel::app::neighbours::templateFolders().push_back(id("tpl"));
  ASSERT_EQ(templates_find(gensym("a"), file, &path), 0);
  EXPECT_EQ(std::string(file), "a.zelpat");
  EXPECT_EQ(path, id("tpl"));
  // The name may carry the suffix or not: "a" and "a.zelpat" both lead to a.zelpat.
  EXPECT_EQ(templates_find(gensym("a.zelpat"), file, &path), 0);
  EXPECT_EQ(templates_find(gensym("b"), file, &path), -1);
}

TEST_F(Templates, BgcolorOfATemplateSetsTheLockedBackground) {
  templateFolderWith("t.zelpat", R"({"patcher":{"bgcolor":[0.25,0.5,0.75,1.0],"boxes":[{"box":{}}]}})");
  t_object *p = patcher();
  ASSERT_NE(p, nullptr);
  // The template stores "bgcolor", but the patcher is read through "locked_bgcolor", so this
  // covers the mapping between the two names.
  templates_applyattributes(p, gensym("t"));
  double rgba[4] = {};
  object_attr_getdouble_array(p, gensym("locked_bgcolor"), 4, rgba);
  EXPECT_DOUBLE_EQ(rgba[0], 0.25);
  EXPECT_DOUBLE_EQ(rgba[2], 0.75);
}

TEST_F(Templates, GridOnOpenTwoLeavesOneAndOneLeavesZero) {
  const struct {
    int value, stored;
  } rows[] = {{2, 1}, {1, 0}, {0, 0}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    const std::string n = std::to_string(row.value);
    // Every row gets its own file name (g2, g1, g0), so a lookup cannot pick up the template of an
    // earlier row.
    templateFolderWith("g" + n + ".zelpat",
                       R"({"patcher":{"gridonopen":)" + n + R"(,"gridsnaponopen":)" + n + "}}");
    t_object *p = patcher();
    templates_applyattributes(p, gensym(("g" + n).c_str()));
    EXPECT_EQ(object_attr_getlong(p, gensym("gridonopen")), row.stored);
    EXPECT_EQ(object_attr_getlong(p, gensym("gridsnaponopen")), row.stored);
  }
}

TEST_F(Templates, AMissingTemplateChangesNothing) {
  t_object *p = patcher();
  // Compares against the colour read beforehand, so the test does not depend on what the default
  // background is.
  double before[4] = {}, after[4] = {};
  object_attr_getdouble_array(p, gensym("locked_bgcolor"), 4, before);
  templates_applyattributes(p, gensym("none"));
  object_attr_getdouble_array(p, gensym("locked_bgcolor"), 4, after);
  EXPECT_EQ(std::vector<double>(before, before + 4), std::vector<double>(after, after + 4));
}

TEST_F(Templates, SavingNeedsATemplatesFolderAndAName) {
  t_object *p = patcher();
  // The user folder does not exist yet, so this save must fail; creating it any earlier would
  // remove the case being tested.
  templates_savepatcher(p, gensym("mine"), 0);
  auto lines = texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("mine: can't create templates folder"), std::string::npos) << lines.back();
  mkdirs(std::string(kUserFolder));
  templates_savepatcher(p, gensym(""), 0);
  lines = texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("can't create template with a blank name"), std::string::npos) << lines.back();
  // Joined to the Templates folder, this name would lead to escape.zelpat in the user folder
  // itself, which is where the next check looks.
  templates_savepatcher(p, gensym("../escape"), 0);
  EXPECT_FALSE(exists(std::string(kUserFolder) + "/escape.zelpat"));
}

TEST_F(Templates, SavingWithAndWithoutTheSuffixWritesOneFileAndCanMakeItTheDefault) {
  const std::string folder = std::string(kUserFolder);
  mkdirs(folder);
  t_object *p = patcher();
  templates_savepatcher(p, gensym("mine"), 0);
  ASSERT_TRUE(exists(folder + "/Templates/mine.zelpat"));
  // Removed so that the next existence check can only be met by the second save.
  std::remove(real(folder + "/Templates/mine.zelpat").c_str());
  // The last argument 1 also makes the template the default, which the final check reads back
  // under the patcher's class namespace.
  templates_savepatcher(p, gensym("mine.zelpat"), 1);
  ASSERT_TRUE(exists(folder + "/Templates/mine.zelpat"));
  EXPECT_FALSE(exists(folder + "/Templates/mine.zelpat.zelpat"));
  t_symbol *space = object_attr_getsym(p, gensym("classnamespace"));
  EXPECT_EQ(zel::app::neighbours::template_getdefaultname(space ? space : gensym("box")), gensym("mine.zelpat"));
}

TEST_F(Templates, WhereNoPatcherTextIsWrittenNoEmptyTemplateIs) {
  mkdirs(kUserFolder);
  t_object *p = patcher();
  const long flags = zel::core::g_targetFlags.load();
  // The flags are process-wide, so the old value is put back right after the save and before the
  // check.
  zel::core::g_targetFlags.store(6);
  templates_savepatcher(p, gensym("runtime"), 0);
  zel::core::g_targetFlags.store(flags);
  EXPECT_FALSE(exists(std::string(kUserFolder) + "/Templates/runtime.zelpat"));
}

TEST_F(Templates, LoadingAnswersNoPatcher) {
  EXPECT_EQ(templates_load(gensym("x")), nullptr);
  EXPECT_EQ(templates_load_quiet(gensym("x"), nullptr, nullptr), nullptr);
  EXPECT_EQ(templates_loaddefault(gensym("box")), nullptr);
}

}  // namespace
}  // namespace zel::test
