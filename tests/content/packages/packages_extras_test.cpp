// The two Extras menus, read headless from their item tables, and opening
// one of their items.
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/content/packages/packages_testing.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "uikit/sysmenu.h"

namespace zel::test {
namespace {

// The application object as far as the Extras menu asks: its translation.
struct AppWithTranslation {
  // Comes first so that a pointer to this struct is also a valid t_object pointer, which is what
  // object_alloc's result and the symbol binding in SetUp rely on.
  t_object ob;
  t_symbol *translation;
};

t_class *appClass() {
  // A function-local static registers the class once per process, however many tests allocate an
  // object from it.
  static t_class *c = [] {
    t_class *k = class_new("packagestest_app", nullptr, nullptr, sizeof(AppWithTranslation), nullptr, 0);
    class_addattr(k, attr_offset_new("translation", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(AppWithTranslation, translation)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Flattens a menu into its visible texts, with "-" for a separator. jm_getitem counts from 1, so
// the loop runs up to and including the item count. A null menu gives the same empty vector as a
// menu with no items.
std::vector<std::string> texts(_jmenu *m) {
  std::vector<std::string> out;
  for (long i = 1; m && i <= jm_itemcount(m->native); ++i) {
    t_jm *item = jm_getitem(m->native, i);
    out.push_back(item->separator ? "-" : item->text->s_name);
  }
  return out;
}

class Extras : public PackageWorld {
 protected:
  void SetUp() override {
    PackageWorld::SetUp();
    zel::test::ui::startGui();
    zel::uikit::menus::jmenu_init();
    // The file has to exist before it is loaded. It declares the two menus and two commands that
    // the tests later look up by name.
    touch("ui/zi.json", R"({"interface": {"commands": [{"message": "extra"}, {"message": "extrapackage"}],
      "menus": [{"id": "extrasmenu"}, {"id": "packagesextrasmenu"}]}})");
    ASSERT_EQ(jmenu_interface_fromfile("zi.json", id("ui")), 0);
    app_ = static_cast<AppWithTranslation *>(object_alloc(appClass()));
    // The symbol's s_thing is shared by the whole process, so the old value is kept for TearDown.
    was_ = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app_->ob;
  }
  void TearDown() override {
    // Restored before the object is freed, so the symbol is not left pointing at freed memory.
    gensym("zel")->s_thing = was_;
    freeobject(&app_->ob);
    PackageWorld::TearDown();
  }
  _jmenu *menu(const char *name) { return jmenu_lookup(gensym(name)); }
  _jcommand *command(const char *name) { return jcommand_lookup(gensym(name)); }
  // The support folder's "extras", with one patcher.
  void appExtras() {
    short extras = 0;
    ASSERT_EQ(path_createfolder(path_getsupportpath(), "extras", &extras), 0);
    char text[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsoluteplatformpath(extras, "", text, 0), 0);
    std::ofstream(std::string(text) + "/Own.zelpat") << R"({"patcher":{"boxes":[]}})";
  }
  AppWithTranslation *app_ = nullptr;
  t_object *was_ = nullptr;
};

constexpr const char *kPatcher = R"({"patcher":{"boxes":[]}})";

TEST_F(Extras, AnotherLanguageLeavesTheApplicationsMenuEmptyWhileThePackagesOneFills) {
  appExtras();
  touch("app/A/extras/Tool.zelpat", kPatcher);
  touch("app/A/extras/notes.txt", "not a patcher");
  touch("app/B/extras/Other.zelpat", kPatcher);
  useRoots();
  packages_path_build();
  // The support folder does hold Own.zelpat, so the empty first menu comes from the language. The
  // second menu drops notes.txt and lists Tool before Other, which is package order (A, then B)
  // and not alphabetical.
  app_->translation = gensym("Deutsch (de)");
  extras_enumerate(menu("extrasmenu"), command("extra"));
  extras_packages_enumerate(menu("packagesextrasmenu"), command("extrapackage"));
  EXPECT_TRUE(texts(menu("extrasmenu")).empty());
  EXPECT_EQ(texts(menu("packagesextrasmenu")), (std::vector<std::string>{"Tool", "Other"}));
}

TEST_F(Extras, EnglishShowsTheApplicationsOwnExtras) {
  appExtras();
  useRoots();
  packages_path_build();
  app_->translation = gensym("English (en)");
  extras_enumerate(menu("extrasmenu"), command("extra"));
  EXPECT_EQ(texts(menu("extrasmenu")), (std::vector<std::string>{"Own"}));
}

TEST_F(Extras, OpeningAnItemLoadsItsFile) {
  touch("app/A/extras/Tool.zelpat",
        R"({"patcher":{"boxes":[{"box":{"id":"obj-1","zelclass":"newobj","text":"probe tool"}}]}})");
  useRoots();
  packages_path_build();
  _jmenu *m = menu("packagesextrasmenu");
  extras_packages_enumerate(m, command("extrapackage"));
  ASSERT_FALSE(m->items->empty());
  // Emptied first so that the comparison sees just what opening the item caused.
  probeLog().clear();
  // The items vector counts from 0, unlike jm_getitem in texts().
  extras_openfile((long)(*m->items)[0]->id);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"tool loadbang"}));
  probeLog().clear();
  extras_openfile(0x7ffff);
  EXPECT_TRUE(probeLog().empty()) << "an unknown item opens nothing";
}

TEST(ExtrasFilter, OnlyPatcherNamesShow) {
  struct Row {
    const char *name;
    // 1 means the name is left out of the menu. "a.zelpatx" shows, so the extension need not match
    // exactly, while "zelpat" without a dot is hidden.
    long hidden;
  } rows[] = {{"a.zelpat", 0}, {"a.zelpatx", 0}, {"a.txt", 1}, {"zelpat", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(extras_filter(0, r.name, 0), r.hidden);
  }
}

}  // namespace
}  // namespace zel::test
