// The native menu wrappers of the host API: the text rule of item
// appending, and the calls that are asked to do nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/sysmenu.h"

namespace {

// Each test gets its own scratch kernel and GUI. The kernel must be up before the GUI is started,
// and jmenu_init comes last because the menu calls in the tests rely on both.
class SysMenu : public testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(0x21, nullptr);
    zel::test::ui::startGui();
    zel::uikit::menus::jmenu_init();
  }
  // The buffer starts out as "?", so a call that writes nothing shows up as a mismatch and not as
  // stray memory.
  static std::string textAt(t_jm *menu, long index) {
    char buffer[512] = "?";
    sysmenu_gettext(menu, index, buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(SysMenu, AppendedTextsKeepShortcutsAndNeverReadAsSeparators) {
  t_jm *menu = sysmenu_new(nullptr, "Test");
  ASSERT_NE(menu, nullptr);
  // A leading "-" in front of other text gains a space, so "-x" is stored as " -x". A lone "-" is
  // kept as it is, and an empty text becomes one space. Slashes stay in the text, as in "1/2".
  struct Case {
    const char *given;
    const char *stored;
  } cases[] = {{"Open/O", "Open/O"}, {"1/2", "1/2"}, {"-x", " -x"}, {"-", "-"}, {"", " "}, {"Plain", "Plain"},
               {"12", "12"}};
  long index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    std::string copy = c.given;
    sysmenu_appenditem(menu, copy.c_str());
    EXPECT_EQ(copy, c.given) << "the caller's text is left alone";
    // The count is raised here, before the text is read, so item positions start at 1: the first
    // case is read back at index 1.
    EXPECT_EQ(sysmenu_itemcount(menu), ++index);
    EXPECT_EQ(textAt(menu, index), c.stored);
  }
  sysmenu_dispose(menu);
}

TEST_F(SysMenu, InsertingASubmenuLeavesTheMenuBarAlone) {
  ZelMenuModel *bar = sysmenu_getbar();
  ASSERT_NE(bar, nullptr);
  const juce::StringArray before = bar->getMenuBarNames();
  const int count = bar->getNumMenus();
  t_jm *sub = sysmenu_new(nullptr, "Sub");
  sysmenu_insertsubmenu(sub);
  EXPECT_EQ(bar->getNumMenus(), count);
  EXPECT_EQ(bar->getMenuBarNames(), before);
  t_jm *top = sysmenu_new(nullptr, "Top");
  sysmenu_insert(top, 0);
  EXPECT_EQ(bar->getNumMenus(), count + 1) << "a plain insertion does reach the bar";
  sysmenu_dispose(top);
  sysmenu_dispose(sub);
  EXPECT_EQ(bar->getNumMenus(), count) << "a disposed menu leaves the bar";
}

TEST_F(SysMenu, AShortcutOfKindThreeChangesNothingAndThereIsNoHelpMenu) {
  ZelMenuModel *bar = sysmenu_getbar();
  // The two calls differ only in the command number and the kind. Separate numbers keep the second
  // registration from hiding the result of the first.
  sysmenu_setshortcut(nullptr, 0x5001, 1, 3, 'k', 1, 0);
  EXPECT_FALSE(bar->hasKeyPress(0x5001));
  sysmenu_setshortcut(nullptr, 0x5002, 1, 1, 'k', 1, 0);
  EXPECT_TRUE(bar->hasKeyPress(0x5002));
  EXPECT_EQ(sysmenu_gethelp(), -1);
}

}  // namespace
