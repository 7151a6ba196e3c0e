// The browser window class on the application object: its six preferences
// in a fresh preferences file, the open states that open nothing and read
// back 0, the rectangles that refresh their style's copy, and the class that
// refuses every request.

#include <string>
#include <vector>

#include "app/interface.h"
#include "tests/app/preferences_testing.h"
#include "tools/unibrowser.h"
#include "tools/unibrowser_testing.h"

namespace zel::test {
namespace {

namespace ub = zel::tools::unibrowser;

constexpr const char *kFile = "zelpreferences.zelpref";

class Unibrowser : public PrefsTest {
 protected:
  // The log of refused requests is shared by the tests, so it is emptied after the class is
  // registered and again in TearDown.
  void SetUp() override {
    PrefsTest::SetUp();
    unibrowser_initclass();
    ub::refusedRequests().clear();
  }
  // The style copies are looked up by kind alone and outlast a test. All three rectangles go back
  // to 100 100 800 600 while the application object is still there to receive them.
  void TearDown() override {
    for (const char *kind : {"docs", "file", "pman"}) setRect(kind, {100, 100, 800, 600});
    ub::refusedRequests().clear();
    PrefsTest::TearDown();
  }
  // Sends as many atoms as there are values, so a test can also pass a list that is too short.
  void setRect(const std::string &kind, std::vector<double> values) {
    std::vector<t_atom> a(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&a[i], values[i]);
    object_attr_setvalueof(appObject(), sym(("unibrowser_" + kind + "rect").c_str()), (long)a.size(), a.data());
  }
  // An unknown kind gives an empty list. The -1 fillers reveal a number that was not written, as
  // no test expects four of them.
  std::vector<double> styleRect(const char *kind) {
    double r[4] = {-1, -1, -1, -1};
    if (!ub::styleRect(kind, r)) return {};
    return {r[0], r[1], r[2], r[3]};
  }
  // A missing key gives an empty list, which differs from any stored value. The atoms are read in
  // place and not freed here.
  std::vector<double> saved(t_dictionary *prefs, const char *key) {
    long n = 0;
    t_atom *a = nullptr;
    std::vector<double> out;
    if (dictionary_getatoms(prefs, sym(key), &n, &a) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
    return out;
  }
};

TEST_F(Unibrowser, AFreshPreferencesFileStoresTheDefaultRectanglesAndClosedStates) {
  preferences_savenow();
  t_dictionary *top = nullptr;
  ASSERT_EQ(dictionary_read(kFile, settingsPath(), &top), 0);
  t_dictionary *prefs = nullptr;
  // The values do not sit at the top of the file but in a dictionary under "preferences".
  ASSERT_EQ(dictionary_getdictionary(top, sym("preferences"), reinterpret_cast<t_object **>(&prefs)), KERR_NONE);
  for (const char *kind : {"docs", "file", "pman"}) {
    SCOPED_TRACE(kind);
    const std::string rect = std::string("unibrowser_") + kind + "rect", open = std::string("unibrowser_") + kind + "open";
    EXPECT_EQ(saved(prefs, rect.c_str()), (std::vector<double>{100, 100, 800, 600}));
    EXPECT_EQ(saved(prefs, open.c_str()), (std::vector<double>{0}));
    // Saved but not shown in the preferences window, with no category.
    EXPECT_EQ(valueText(rect.c_str()), "100 100 800 600");
    // The display style is an attribute of the rectangle attribute. Its atoms are handed over in
    // new memory, which has to be freed here.
    long n = 0;
    t_atom *a = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(appObject(), sym(rect.c_str()), sym("style"), &n, &a), KERR_NONE);
    EXPECT_EQ(atom_getsym(a), sym("rect"));
    sysmem_freeptr(a);
    EXPECT_EQ(object_attr_getlong(object_attr_get(appObject(), sym(open.c_str())), sym("invisible")), 1);
  }
  // The inner dictionary belongs to this one and goes with it, so prefs must not be used or freed
  // afterwards.
  object_free(top);
}

// Setting the state to 1 only queues a request. Draining the queue hands it to the class, which
// refuses it, and the state reads 0 again. The console must stay empty throughout: a refusal is
// recorded but not reported to the user.
TEST_F(Unibrowser, OpeningAKindOpensNoWindowAndTheStateReadsBackZero) {
  TestConsole console;
  const struct {
    // The texts are compared exactly, including the two spaces before the kind.
    const char *key, *request;
  } rows[] = {{"unibrowser_fileopen", "unibrowser  file"},
              {"unibrowser_pmanopen", "unibrowser  pman"},
              {"unibrowser_docsopen", "unibrowser  docs"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.key);
    ub::refusedRequests().clear();
    object_attr_setlong(appObject(), sym(r.key), 1);
    EXPECT_TRUE(ub::refusedRequests().empty()) << "the request waits for the low-priority queue";
    drainQueues();
    EXPECT_EQ(ub::refusedRequests(), (std::vector<std::string>{r.request}));
    EXPECT_EQ(object_attr_getlong(appObject(), sym(r.key)), 0);
    EXPECT_EQ(interface_gettopwindow(), nullptr);
  }
  EXPECT_TRUE(console.lines().empty());
}

// Both an explicit 0 and an empty list of values count as "not open", so nothing is left in the
// queue to be refused.
TEST_F(Unibrowser, SettingAnOpenStateToZeroOrNothingAsksForNothing) {
  object_attr_setlong(appObject(), sym("unibrowser_fileopen"), 0);
  object_attr_setvalueof(appObject(), sym("unibrowser_fileopen"), 0, nullptr);
  drainQueues();
  EXPECT_TRUE(ub::refusedRequests().empty());
}

// Each change must reach both the attribute and the copy held by the style, and only for the kind
// that was set. A negative position and a size of 1 by 0 are taken as given. A list of three
// numbers is dropped as a whole: its first numbers do not overwrite the old ones.
TEST_F(Unibrowser, SettingARectangleRefreshesItsStylesCopy) {
  EXPECT_EQ(styleRect("pman"), (std::vector<double>{100, 100, 800, 600}));
  setRect("pman", {10, 20, 30, 40});
  EXPECT_EQ(styleRect("pman"), (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(valueText("unibrowser_pmanrect"), "10 20 30 40");
  EXPECT_EQ(styleRect("docs"), (std::vector<double>{100, 100, 800, 600})) << "each kind has its own";
  // No minimum size.
  setRect("docs", {-5, 0, 1, 0});
  EXPECT_EQ(styleRect("docs"), (std::vector<double>{-5, 0, 1, 0}));
  // Fewer than four numbers change nothing.
  setRect("file", {1, 2, 3});
  EXPECT_EQ(styleRect("file"), (std::vector<double>{100, 100, 800, 600}));
  EXPECT_EQ(valueText("unibrowser_filerect"), "100 100 800 600");
  EXPECT_TRUE(styleRect("nosuchkind").empty());
}

TEST_F(Unibrowser, TheClassIsRegisteredButRefusesEveryRequest) {
  t_class *c = class_findbyname(sym("nobox"), sym("unibrowser"));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(class_attr_get(c, sym("view")), nullptr);
  // The commands are present on the class although no object of it can be made.
  for (const char *command : {"browser_fwd", "browser_back", "find", "findnext", "findprev", "browser_home",
                              "notify", "updatecommand"})
    EXPECT_NE(class_getmethod_object(c, sym(command)), nullptr) << command;
  // Creation returns null, yet the request is logged with its arguments written out after the
  // class name: "unibrowser", then "#browse/x", "file" and 1.
  t_atom args[3];
  atom_setsym(args, sym("#browse/x"));
  atom_setsym(args + 1, sym("file"));
  atom_setlong(args + 2, 1);
  EXPECT_EQ(object_new_typed(sym("nobox"), sym("unibrowser"), 3, args), nullptr);
  EXPECT_EQ(ub::refusedRequests(), (std::vector<std::string>{"unibrowser #browse/x file 1"}));
  // A second registration changes nothing.
  unibrowser_initclass();
  EXPECT_EQ(class_findbyname(sym("nobox"), sym("unibrowser")), c);
}

}  // namespace
}  // namespace zel::test
