// The theme preferences of "zel": "colortheme" offers the discovered theme
// names and only stores the chosen one; "followtrelotheme" 2 loads the
// host's theme from the settings folder and refreshes the windows.

#include <filesystem>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "tests/app/preferences_testing.h"
#include "zel/host/colours.h"
#include "zel/jcolor.h"
#include "zel/path.h"

namespace zel::test {
namespace {

// Drives the theme preferences through the attributes of the "zel" object and watches one
// registered colour to see whether a theme was really loaded. SetUp writes two themes, default
// (0.2 grey) and dark (0.9 grey), registers the colour as black and then starts the theme system
// on that folder. Because the three sources differ, the colour's value tells which of them took
// effect last. Tests that expect a window refresh bind a recorder to "zel" for a while and must
// put the real object back.
class ThemePrefs : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    // The preference definitions reach "zel" as in the program.
    set_preferences_interface(&zelapp::prefs);
    std::filesystem::create_directories(interfaces_.path() + "/themes");
    interfaces_.write("themes/default.zeltheme", R"({"colors":[{"id":"tp_colour","oncolor":[0.2,0.2,0.2,1.0]}]})");
    interfaces_.write("themes/dark.zeltheme", R"({"colors":[{"id":"tp_colour","oncolor":[0.9,0.9,0.9,1.0]}]})");
    const t_jrgba start{0, 0, 0, 1};
    // Registered before the themes are read; the tests then expect 0.2 and not this black, which
    // shows that the default theme was applied at start.
    jcolor_new(gensym("tp_colour"), &start, nullptr, 1, nullptr, nullptr, nullptr);
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(interfaces_.path().c_str(), &path, name), 0);
    // Has to follow the writing of both files, since the names offered later are those discovered
    // in this folder.
    jcolor_initthemes(path);
  }
  void TearDown() override {
    // The launch text outlives a test, so it is cleared to keep later ones from looking as if the
    // host had started them.
    colours_setlaunchtext(nullptr);
    set_preferences_interface(nullptr);
    PrefsTest::TearDown();
  }
  static std::vector<double> colour() {
    // Starts at -1, a value no theme here uses, so a lookup that writes nothing cannot pass for a
    // real colour.
    t_jrgba c{-1, -1, -1, -1};
    jcolor_getcolor(gensym("tp_colour"), &c, nullptr);
    return {c.red, c.green, c.blue, c.alpha};
  }
  TempFolder interfaces_;
};

TEST_F(ThemePrefs, ColorthemeOffersTheDiscoveredNamesAndOnlyStores) {
  t_object *attr = class_attr_get(preferences_class(), sym("colortheme"));
  ASSERT_NE(attr, nullptr);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(attr, sym("enumvals"), &n, &a), KERR_NONE);
  EXPECT_EQ(atomsText(n, a), "dark default");
  // The attribute getter allocated the atoms and the caller frees them.
  sysmem_freeptr(a);
  EXPECT_EQ(object_attr_getsym(attr, sym("category")), sym("Interface"));
  EXPECT_EQ(valueText("colortheme"), "default");
  EXPECT_EQ(colour(), (std::vector<double>{0.2, 0.2, 0.2, 1}));
  object_attr_setsym(appObject(), sym("colortheme"), sym("dark"));
  EXPECT_EQ(valueText("colortheme"), "dark");
  // The theme system already reports the new name while the colour still comes from the old theme.
  EXPECT_EQ(jcolor_gettheme(), sym("dark"));
  // Choosing a name loads nothing.
  EXPECT_EQ(colour(), (std::vector<double>{0.2, 0.2, 0.2, 1}));
}

TEST_F(ThemePrefs, FollowtrelothemeTwoLoadsTheHostThemeAndRefreshes) {
  t_object *attr = class_attr_get(preferences_class(), sym("followtrelotheme"));
  ASSERT_NE(attr, nullptr);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(attr, sym("enumvals"), &n, &a), KERR_NONE);
  EXPECT_EQ(atomsText(n, a), "Off On Persist");
  sysmem_freeptr(a);
  putSetting("followtrelotheme.zeltheme", R"({"colors":[{"id":"tp_colour","oncolor":[0.5,0.25,0.0,1.0]}]})");
  // The refresh goes to whatever is bound to "zel": a recorder for now.
  t_object *recorder = newRecorder();
  // The real object is kept in a local, because once the recorder is bound the attribute can no
  // longer be set through the symbol.
  t_object *app = sym("zel")->s_thing;
  sym("zel")->s_thing = recorder;
  object_attr_setlong(app, sym("followtrelotheme"), 1);
  // Value 1 (On) loads nothing when it is set and sends no refresh; the colour is still the
  // default theme's.
  EXPECT_EQ(colour(), (std::vector<double>{0.2, 0.2, 0.2, 1}));
  EXPECT_TRUE(heard(recorder).empty());
  object_attr_setlong(app, sym("followtrelotheme"), 2);
  // Put back before the checks, so a failing ASSERT cannot leave the recorder bound.
  sym("zel")->s_thing = app;
  EXPECT_EQ(colour(), (std::vector<double>{0.5, 0.25, 0.0, 1}));
  // Exactly one message over both settings, so it belongs to the change to 2.
  ASSERT_EQ(heard(recorder).size(), 1u);
  EXPECT_EQ(heard(recorder)[0].selector, "refresh");
  EXPECT_EQ(valueText("followtrelotheme"), "2");
  freeobject(recorder);
}

// "followtrelotheme" On loads the host's theme at start only when the host
// launched the program (its launch arguments carry "/szs ").
TEST_F(ThemePrefs, FollowtrelothemeOnLoadsTheHostThemeOnlyWhenTheHostLaunched) {
  putSetting("followtrelotheme.zeltheme", R"({"colors":[{"id":"tp_colour","oncolor":[0.5,0.25,0.0,1.0]}]})");
  putSetting("zelpreferences.zelpref", R"({"preferences":{"followtrelotheme":1}})");
  // Reads the stored value 1, so both settings files must exist before this call.
  preferences_startup();
  t_object *recorder = newRecorder();
  t_object *app = sym("zel")->s_thing;
  sym("zel")->s_thing = recorder;
  const struct {
    const char *launch;
    std::vector<double> colour;
  } rows[] = {
      {nullptr, {0.2, 0.2, 0.2, 1}},
      {"-x /szsx", {0.2, 0.2, 0.2, 1}},
      {"-x /szs 7400", {0.5, 0.25, 0.0, 1}},
  };
  // The row that loads the host's theme has to come last, because its colour stays in place and
  // would spoil the rows expecting the default.
  for (const auto &row : rows) {
    colours_setlaunchtext(row.launch);
    jcolor_theme_initpreferences();
    EXPECT_EQ(colour(), row.colour) << (row.launch ? row.launch : "(none)");
  }
  sym("zel")->s_thing = app;
  // Counted over all three rows: the two that load nothing must not refresh either.
  ASSERT_EQ(heard(recorder).size(), 1u);
  EXPECT_EQ(heard(recorder)[0].selector, "refresh");
  freeobject(recorder);
}

}  // namespace
}  // namespace zel::test
