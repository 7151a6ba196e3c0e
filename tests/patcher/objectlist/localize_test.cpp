// Element names: the table read from the element file, its look-ups and
// the name an undo step gets from it.

#include <filesystem>
#include <fstream>

#include "kernel/core/symbol_internal.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/localize.h"
#include "zel/path.h"
#include "zel/searchpath.h"

namespace {

namespace fs = std::filesystem;
using zel::test::EditTest;

// The initialiser of this constant runs before main, so the environment is registered by the time
// the tests start. GoogleTest takes ownership of the environment, so nothing here deletes it.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

// Answers for one label only. Null for any other symbol means there is no translation, which is
// why the table below expects "Paste Attributes" unchanged.
t_symbol *toFrench(t_symbol *s) { return s == gensym("Move") ? gensym("Deplacer") : nullptr; }

// Mixes good entries with ones a reader must get past: an element without a label, one without an
// id, a bare string among the elements and a class entry without a class. "widgets" appears twice
// so that the clash of two entries for one class can be seen.
const char *kElements = R"({"zelelements": [
  {"class": "transactions", "elements": [
    {"id": "saveboxrects", "label": "Move"},
    {"id": "pasteattr", "label": "Paste Attributes"},
    {"id": "nolabel"},
    {"label": "no id"},
    "not an element"]},
  {"class": "widgets", "elements": [{"id": "knob", "label": "First"}]},
  {"class": "widgets", "elements": [{"id": "slider", "label": "Second"}]},
  {"elements": [{"id": "orphan", "label": "Orphan"}]}
]})";

class ElementNames : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    short found = 0;
    // Taken before a test calls install, so it reports a folder that was on the search path
    // already. Its element file could answer the look-ups instead of the test's own text.
    hadFolder_ = path_sysnameinpath("interfaces", &found) == 0;
  }
  void TearDown() override {
    // The translator is not tied to the fixture, so it is taken out here to keep toFrench from
    // changing the labels another test reads.
    symbol_settranslator(nullptr);
    EditTest::TearDown();
  }
  // An "interfaces" folder on the search path holding the element file.
  void install(const char *json) {
    const fs::path folder = fs::path(root_.path()) / "interfaces";
    fs::create_directories(folder);
    // The stream is a temporary that dies at the end of this statement, so the text is flushed and
    // the file closed before localize_init looks for it.
    std::ofstream(folder / "zelelements.json") << json;
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    // A failed ASSERT returns from install alone; the calling test still goes on to its look-ups.
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    ASSERT_EQ(path_addpath(id, 1, 0), 0);
    localize_init();
  }
  static std::pair<long, std::string> look(const char *cls, const char *id) {
    // Starts as null, so a look-up that sets no text shows up as "(null)" in the comparison.
    const char *text = nullptr;
    const long r = localize_lookupstring(gensym(cls), gensym(id), &text);
    return {r, text ? text : "(null)"};
  }
  bool hadFolder_ = false;
  zel::test::TempFolder root_;
};

TEST_F(ElementNames, LookUpsOfTheFile) {
  if (hadFolder_) GTEST_SKIP() << "this process already has an interfaces folder";
  // Set before the file is read, so the test holds whether labels are translated while loading or
  // when looked up.
  symbol_settranslator(toFrench);
  install(kElements);
  struct Case {
    const char *cls, *id;
    long result;
    const char *text;
  } cases[] = {
      {"transactions", "saveboxrects", 0, "Deplacer"},  // translated
      {"transactions", "pasteattr", 0, "Paste Attributes"},
      {"transactions", "nolabel", -1, "nolabel"},
      {"transactions", "unknown", -1, "unknown"},
      {"nosuchclass", "saveboxrects", -1, "saveboxrects"},
      // The later entry of the class replaced the earlier one.
      {"widgets", "knob", -1, "knob"},
      {"widgets", "slider", 0, "Second"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.id);
    const auto got = look(c.cls, c.id);
    EXPECT_EQ(got.first, c.result);
    EXPECT_EQ(got.second, c.text);
  }
}

TEST_F(ElementNames, WithoutTheFolderEveryLookUpGivesTheId) {
  if (hadFolder_) GTEST_SKIP() << "this process already has an interfaces folder";
  localize_init();
  EXPECT_EQ(look("transactions", "saveboxrects"), std::make_pair(-1L, std::string("saveboxrects")));
}

TEST_F(ElementNames, AnUnreadableFileLeavesTheTableEmpty) {
  if (hadFolder_) GTEST_SKIP() << "this process already has an interfaces folder";
  install("{ not json");
  EXPECT_EQ(look("transactions", "saveboxrects"), std::make_pair(-1L, std::string("saveboxrects")));
}

TEST_F(ElementNames, AnUndoStepIsNamedFromTheTransactions) {
  if (hadFolder_) GTEST_SKIP() << "this process already has an interfaces folder";
  install(kElements);
  t_object *p = patcherOf({cell("a", 10, 10)});
  // The step is opened with an element id, not a label. The expected "Move" therefore has to come
  // from the "transactions" entry, and untranslated, since no translator is set here.
  jpatchercontroller_begintransaction_localized(ctl(p), gensym("saveboxrects"));
  setrect(p, "a", 20, 20, 50, 20);
  jpatchercontroller_endtransaction(ctl(p));
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "Move");
}

// Needs no skip on hadFolder_: the file is read through the path id of its own folder, not found
// along the search path.
TEST_F(ElementNames, TheInstalledFileNamesEveryTransactionTheEditorOpens) {
  const std::string file = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.c_str(), &id, name), 0);
  ASSERT_EQ(localize_interface_fromjsonfile("zelelements.json", id), 0);
  for (const char *key : {"pasteattr", "saveboxrects", "insertobject", "removelines", "typing", "connect"}) {
    SCOPED_TRACE(key);
    // Checks the result code and not the label, so rewording a label in the installed file does
    // not break the test.
    EXPECT_EQ(look("transactions", key).first, 0);
  }
}

}  // namespace
