// Popup menus through their flat functions: items, styles and colours read
// from the look and from item iteration, placement and results from real
// menu windows on the desktop, driven by timers from inside the show call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/jfont_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tests/uikit/jmenu_testing.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_document.h"

namespace {

namespace ui = zel::test::ui;

// Nothing puts the former colour back afterwards, so a test that depends on a theme colour sets it
// itself or loads the program's colours first.
void setTheme(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

t_jrgba rgba(double r, double g, double b, double a) { return {r, g, b, a}; }

// Recognises popup windows by the name "menu" that JUCE gives them. They come in desktop order, so
// the last one is the newest as long as none is raised later.
std::vector<juce::Component *> menuWindows() {
  std::vector<juce::Component *> found;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) found.push_back(c);
  return found;
}

// The item components of a menu window, top to bottom.
std::vector<juce::Component *> itemsOf(juce::Component &window) {
  // Hidden and zero-height children are dropped, so an index here counts the rows a person sees:
  // with a header on top, the first real item is at 1.
  std::vector<juce::Component *> items;
  for (auto *c : window.getChildren())
    if (c->isVisible() && c->getHeight() > 0) items.push_back(c);
  // Sorted by position, so that callers need not rely on the order in which the window holds its
  // children.
  std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
  return items;
}

// Runs the action on the newest open menu window once one is shown (from a
// timer, so inside the show call's loop); closes every menu after 5 s.
void whenMenuOpens(std::function<void(juce::Component &)> action, int tries = 250, size_t count = 1) {
  // The lambda holds copies of its arguments, so a retry can outlive this call. What the action
  // itself refers to must live until the menu closes, which holds for a test's locals because the
  // show call does not return before that.
  juce::Timer::callAfterDelay(20, [=] {
    auto windows = menuWindows();
    // A count of 2 waits for a second menu on top of the first. Each try waits 20 ms, so 250
    // retries make the 5 seconds.
    if (windows.size() < count) {
      if (tries > 0)
        whenMenuOpens(action, tries - 1, count);
      else
        jpopupmenu_closeall();
      return;
    }
    action(*windows.back());
  });
}

void pressKeys(juce::Component &window, std::vector<int> keys) {
  for (int k : keys) ui::keyPress(window, juce::KeyPress(k));
}

// A flat copy of what an item shows, so a test can look at items by index after the iterator has
// moved on. A submenu is noted only as present.
struct Item {
  std::string text;
  int id;
  bool enabled, ticked, separator, header, submenu;
  std::string shortcut;
};

std::vector<Item> itemsOf(const juce::PopupMenu &menu) {
  std::vector<Item> out;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    auto &i = it.getItem();
    out.push_back({i.text.toStdString(), i.itemID, i.isEnabled, i.isTicked, i.isSeparator, i.isSectionHeader,
                   i.subMenu != nullptr, i.shortcutKeyDescription.toStdString()});
  }
  return out;
}

// Gives each test an empty menu and a focused window to open it beside. Show calls block in their
// own message loop, so a test arranges its clicks and keys with whenMenuOpens before it shows the
// menu.
class PopupMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    // The pointer waits near the screen's corner, where it cannot highlight an item of a menu
    // opened at, say, (300, 300).
    juce::Desktop::setMousePosition({10, 10});
    // Menus close while no window of the program has focus.
    ui::showOnDesktop(anchor, {0, 900, 200, 100});
    anchor.getPeer()->grabFocus();
    // Focus is granted by the window system some time after it is asked for, so the loop runs
    // until the window reports it.
    ASSERT_TRUE(ui::pumpUntil([&] { return anchor.getPeer()->isFocused(); }));
    menu = jpopupmenu_create();
  }
  void TearDown() override {
    jpopupmenu_destroy(menu);
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets work posted by the dismissed menus run before the anchor component is destroyed with
    // the fixture.
    ui::pump(30);
  }
  void addThree() {
    jpopupmenu_additem(menu, 1, "One", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu, 2, "Two", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu, 3, "Three", nullptr, 0, 0, nullptr);
  }
  juce::LookAndFeel &lf() { return menu->look->lookAndFeel(); }
  juce::Component anchor;
  t_jpopupmenu *menu = nullptr;
};

// ---- items and styles

TEST_F(PopupMenus, SetColorsLeavesAColourOfAlphaZeroAndClampsTheOthers) {
  const juce::Colour before = lf().findColour(juce::PopupMenu::textColourId);
  // An alpha of 0 means "leave this colour", so the red text colour is not taken. In the second
  // colour 2.0 is cut to 1 and gives 255, -1.0 gives 0, and 0.5 gives 127.5, rounded to 128. The
  // half alpha of the third rounds to 128 as well.
  jpopupmenu_setcolors(menu, rgba(1, 0, 0, 0), rgba(2.0, -1.0, 0.5, 1), rgba(0, 0, 1, 0.5), rgba(0, 1, 0, 1));
  EXPECT_EQ(lf().findColour(juce::PopupMenu::textColourId), before);
  EXPECT_EQ(lf().findColour(0x2740001), juce::Colour((juce::uint8)255, (juce::uint8)0, (juce::uint8)128, (juce::uint8)255));
  EXPECT_EQ(lf().findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour((juce::uint8)0, (juce::uint8)0, (juce::uint8)255, (juce::uint8)128));
  EXPECT_EQ(lf().findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xff00ff00));
}

TEST_F(PopupMenus, StyleOneTakesTheBoldInterfaceFontAndTheThemeAndAMarginTightensTheLines) {
  setTheme("menu_text", juce::Colour(10, 20, 30));
  setTheme("menu_background", juce::Colour(200, 210, 220));
  setTheme("menu_highlighted_text", juce::Colour(1, 2, 3));
  setTheme("menu_highlighted_background", juce::Colour(90, 80, 70));
  // The theme is read when the style is applied, so the four colours have to be set before this
  // call.
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  const juce::Font f = menu->look->menuFont();
  EXPECT_TRUE(f.isBold());
  // The expected font is built from the system font's own name at 10.5 points, so the test holds
  // whichever font that is. The jfont belongs to the test and is released below.
  t_jfont *expected = jfont_create(systemfontsym()->s_name, 0, 1, 10.5);
  EXPECT_EQ(f.getTypefaceName(), jfont_get_juce_font(expected).getTypefaceName());
  EXPECT_FLOAT_EQ(f.getHeight(), jfont_get_juce_font(expected).getHeight());
  jfont_destroy(expected);
  EXPECT_EQ(lf().findColour(juce::PopupMenu::textColourId), juce::Colour(10, 20, 30));
  EXPECT_EQ(lf().findColour(0x2740001), juce::Colour(200, 210, 220));
  EXPECT_EQ(lf().findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(1, 2, 3));
  EXPECT_EQ(lf().findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(90, 80, 70));
  EXPECT_DOUBLE_EQ(menu->look->lineHeightFactor(), 1.5);
  EXPECT_EQ(menu->look->horizontalMargin(), 0);
  EXPECT_EQ(menu->look->menuStyle(), 1);

  // A margin of 24 is kept as given and lowers the line factor from 1.5 to 1.4; with a margin of
  // 0, as above, the factor stays at 1.5.
  jpopupmenu_setstandardstyle(menu, 1, 24, 12);
  EXPECT_DOUBLE_EQ(menu->look->lineHeightFactor(), 1.4);
  EXPECT_EQ(menu->look->horizontalMargin(), 24);
}

TEST_F(PopupMenus, StyleTwoTakesTheCompactFaceAndKeepsTheColoursAnyOtherStyleIsRefused) {
  // Red is set on the menu and then a different text colour in the theme, so finding red after the
  // style change proves that style 2 does not read the theme. The other three colours have alpha 0
  // and are skipped.
  jpopupmenu_setcolors(menu, rgba(1, 0, 0, 1), rgba(0, 0, 0, 0), rgba(0, 0, 0, 0), rgba(0, 0, 0, 0));
  setTheme("menu_text", juce::Colour(10, 20, 30));
  jpopupmenu_setstandardstyle(menu, 2, 0, 0);
  const juce::Font f = menu->look->menuFont();
  EXPECT_EQ(f.getTypefaceName(), "Orvanta Sans Medium");
  EXPECT_FALSE(f.isBold());
  EXPECT_FLOAT_EQ(f.getHeight(), 9.5f);
  EXPECT_EQ(lf().findColour(juce::PopupMenu::textColourId), juce::Colours::red);
  EXPECT_EQ(menu->look->menuStyle(), 2);
  // The shell's look draws the face with Lato Medium, which is installed.
  auto face = lf().getTypefaceForFont(f);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->getName(), "Lato");
  EXPECT_EQ(face->getStyle(), "Medium");

  // Made just before the refused call, so that the call's message is the single line it holds.
  zel::test::TestConsole console;
  // A refused style must change nothing: the margin of 10 passed along with it is dropped too, and
  // the style, margin and font stay those of style 2.
  jpopupmenu_setstandardstyle(menu, 3, 10, 20);
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "no menu style 3 defined");
  EXPECT_EQ(menu->look->menuStyle(), 2);
  EXPECT_EQ(menu->look->horizontalMargin(), 0);
  EXPECT_FLOAT_EQ(menu->look->menuFont().getHeight(), 9.5f);
}

TEST_F(PopupMenus, AFixedWidthWidensEveryItemSeparatorsToo) {
  jpopupmenu_additem(menu, 1, "A", nullptr, 0, 0, nullptr);
  jpopupmenu_addseparator(menu);
  jpopupmenu_additem(menu, 2, "B", nullptr, 0, 0, nullptr);
  int w = 0, h = 0;
  lf().getIdealPopupMenuItemSize("A", false, -1, w, h);
  const int natural = w;
  // If the natural width were already 200 or more, the checks below could pass without the fixed
  // width doing its work.
  ASSERT_LT(natural, 200);
  jpopupmenu_setfixedwidth(menu, 200);
  lf().getIdealPopupMenuItemSize("A", false, -1, w, h);
  EXPECT_EQ(w, 200);
  lf().getIdealPopupMenuItemSize("", true, -1, w, h);
  EXPECT_EQ(w, 200);

  // The callback fills this by reference while the show call is still running, so the widths are
  // complete when that call returns.
  std::vector<int> widths;
  whenMenuOpens([&](juce::Component &window) {
    for (auto *item : itemsOf(window)) widths.push_back(item->getWidth());
    jpopupmenu_closeall();
  });
  EXPECT_EQ(jpopupmenu_popup(menu, {300, 300}, 0), 0);
  ASSERT_EQ(widths.size(), 3u);
  // At least 200 and not exactly that, as the window may lay out its column wider than the width
  // asked for.
  for (int width : widths) EXPECT_GE(width, 200);

  // A width of 0 takes the fixed width away, and the item returns to the size measured at the
  // start.
  jpopupmenu_setfixedwidth(menu, 0);
  lf().getIdealPopupMenuItemSize("A", false, -1, w, h);
  EXPECT_EQ(w, natural);
}

TEST_F(PopupMenus, AShortcutTextShowsTheCommandKeyOfItsLastCharacter) {
  jpopupmenu_additemwithshortcut(menu, 1, "Cut", nullptr, 0, 0, nullptr, nullptr, "x");
  jpopupmenu_additemwithshortcut(menu, 2, "None", nullptr, 0, 0, nullptr, nullptr, "");
  // The two ones are the ticked and the disabled flag, in that order. A null shortcut and an empty
  // one both leave the item without shortcut text.
  jpopupmenu_additemwithshortcut(menu, 3, "Null", nullptr, 1, 1, nullptr, nullptr, nullptr);
  const auto items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 3u);
  // JUCE names the command key differently on each platform, so the expected text is asked of JUCE
  // and not written out.
  const juce::String key = juce::KeyPress('x', juce::ModifierKeys::commandModifier, 0).getTextDescription();
  EXPECT_EQ(items[0].shortcut, ("shortcut: " + key).toStdString());
  EXPECT_NE(items[0].shortcut.find("X"), std::string::npos);
  EXPECT_EQ(items[1].shortcut, "");
  EXPECT_EQ(items[2].shortcut, "");
  EXPECT_TRUE(items[2].ticked);
  EXPECT_FALSE(items[2].enabled);
}

// An object that draws its own item: "createitemcomponent" gives the
// component it was told to, "gettitle" the title (or leaves it null).
struct Drawer {
  // The kernel's object header has to come first, since the object is passed around as a t_object
  // pointer.
  t_object ob;
  bool giveComponent;
  const char *title;
};
t_class *s_drawer = nullptr;

struct Swatch : juce::PopupMenu::CustomComponent {
  void getIdealSize(int &w, int &h) override { w = 80, h = 24; }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange); }
};

// The flag is set whether or not a component is given, so the out pointer alone tells the caller
// if there is something to draw. CustomComponent is reference counted in JUCE, so an item that
// holds the swatch also takes care of deleting it.
void *drawerCreate(Drawer *d, t_jpopupmenu *, juce::PopupMenu::CustomComponent **component, char *flag) {
  *flag = 1;
  if (d->giveComponent) *component = new Swatch();
  return nullptr;
}
// A null title leaves the caller's pointer as it was. The const_cast serves the method's
// signature; the text is a string literal and must not be written to.
void *drawerTitle(Drawer *d, char **title) {
  if (d->title) *title = const_cast<char *>(d->title);
  return nullptr;
}

Drawer *newDrawer(bool give, const char *title) {
  if (!s_drawer) {
    s_drawer = class_new("popuptest_drawer", nullptr, nullptr, sizeof(Drawer), nullptr, 0);
    class_addmethod(s_drawer, zel::asMethod(drawerCreate), "createitemcomponent", atomtype_cant, 0);
    class_addmethod(s_drawer, zel::asMethod(drawerTitle), "gettitle", atomtype_cant, 0);
    class_register(gensym("nobox"), s_drawer);
  }
  auto *d = static_cast<Drawer *>(object_alloc(s_drawer));
  d->giveComponent = give;
  // The pointer is kept and the text is not copied, so the title has to outlive the drawer, as a
  // string literal does.
  d->title = title;
  return d;
}

TEST_F(PopupMenus, AnOwnerDrawnItemTakesTheObjectsComponentAndTitle) {
  // The three cases are a component with a title, a component without one, and a title without a
  // component.
  Drawer *titled = newDrawer(true, "Swatch"), *untitled = newDrawer(true, nullptr), *none = newDrawer(false, "x");
  jpopupmenu_addownerdrawitem(menu, 5, &titled->ob);
  jpopupmenu_addownerdrawitem(menu, 6, &untitled->ob);
  jpopupmenu_addownerdrawitem(menu, 7, &none->ob);
  std::vector<std::pair<std::string, bool>> seen;
  for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();)
    seen.push_back({it.getItem().text.toStdString(), it.getItem().customComponent != nullptr});
  // Two entries for three calls: the drawer that gave no component adds no item, and the one
  // without a title gets the text "ugh".
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"Swatch", true}, {"ugh", true}}));
  for (Drawer *d : {titled, untitled, none}) freeobject(&d->ob);
}

// A look that writes down when it goes, so the order submenus are freed in
// can be seen.
std::vector<std::string> *g_freed = nullptr;
// The look is freed together with its menu, so its destructor marks the moment the menu goes. The
// other members are the least the interface asks for, with fixed answers.
struct RecordingLook : juce::LookAndFeel_V4, zel::uikit::PopupMenuLook {
  ~RecordingLook() override {
    // Null outside the one test that listens, so a look that dies at another time writes nowhere.
    if (g_freed) g_freed->push_back(name.toStdString());
  }
  juce::LookAndFeel &lookAndFeel() override { return *this; }
  double lineHeightFactor() const override { return 1.5; }
  void setLineHeightFactor(double) override {}
  int horizontalMargin() const override { return 0; }
  void setHorizontalMargin(int) override {}
  int menuStyle() const override { return 1; }
  void setMenuStyle(int) override {}
  juce::Font menuFont() const override { return font; }
  void setMenuFont(const juce::Font &f) override { font = f; }
  int fixedWidth() const override { return 0; }
  void setFixedWidth(int) override {}
  juce::Font font;
  juce::String name;
};

TEST_F(PopupMenus, DestroyIgnoresNullAndFreesOwnedSubmenusInTheirOrder) {
  jpopupmenu_destroy(nullptr);
  std::vector<std::string> freed;
  g_freed = &freed;
  auto previous = zel::uikit::popupMenuLookFactory();
  zel::uikit::setPopupMenuLookFactory([]() -> zel::uikit::PopupMenuLook * { return new RecordingLook(); });
  t_jpopupmenu *parent = jpopupmenu_create();
  // The downcast holds because the factory just installed makes nothing but RecordingLook; it has
  // to run while that factory is in place.
  static_cast<RecordingLook *>(parent->look.get())->name = "parent";
  for (const char *name : {"first", "second", "third"}) {
    t_jpopupmenu *sub = jpopupmenu_create();
    static_cast<RecordingLook *>(sub->look.get())->name = name;
    jpopupmenu_additem(sub, 1, name, nullptr, 0, 0, nullptr);
    // Ownership passes to the parent here, so the test must not destroy the submenus itself.
    jpopupmenu_addsubmenu_owned(parent, name, sub, 0);
  }
  // The factory matters only while a menu is being created, so it can be put back before the menus
  // are destroyed.
  zel::uikit::setPopupMenuLookFactory(previous);
  jpopupmenu_destroy(parent);
  // Cleared before the local vector goes out of scope, as the global would otherwise point at a
  // dead object.
  g_freed = nullptr;
  // Submenus go in the order they were added, and the parent's own look goes after them.
  EXPECT_EQ(freed, (std::vector<std::string>{"first", "second", "third", "parent"}));
}

TEST_F(PopupMenus, WithoutTheShellsFactoryAStandInLookKeepsTheFields) {
  auto previous = zel::uikit::popupMenuLookFactory();
  zel::uikit::setPopupMenuLookFactory(nullptr);
  t_jpopupmenu *plain = jpopupmenu_create();
  // Put back right after the one creation that needs it missing, so that the checks below cannot
  // leave later tests without a factory.
  zel::uikit::setPopupMenuLookFactory(previous);
  // JUCE's own drawing, not the shell's look.
  EXPECT_NE(dynamic_cast<juce::LookAndFeel_V4 *>(&plain->look->lookAndFeel()), nullptr);
  EXPECT_EQ(plain->look->lookAndFeel().getTypefaceForFont(juce::Font("Orvanta Sans Medium", 10.f, 0))->getName(),
            zel::graphics::typefaceForFont(juce::Font("Orvanta Sans Medium", 10.f, 0))->getName());
  jpopupmenu_setstandardstyle(plain, 1, 24, 0);
  EXPECT_DOUBLE_EQ(plain->look->lineHeightFactor(), 1.4);
  EXPECT_EQ(plain->look->horizontalMargin(), 24);
  jpopupmenu_setfixedwidth(plain, 300);
  int w = 0, h = 0;
  plain->look->lookAndFeel().getIdealPopupMenuItemSize("A", false, -1, w, h);
  EXPECT_EQ(w, 300);
  jpopupmenu_destroy(plain);
}

// ---- placement

TEST_F(PopupMenus, EachShowFunctionPlacesTheMenuByItsRule) {
  addThree();
  int w = 0, h = 0;
  juce::Desktop::setMousePosition({400, 300});
  // The menu is measured before it is shown, because most expected corners below depend on its
  // width or height.
  menu->getSize(w, h);
  ASSERT_GT(w, 0);
  struct Case {
    const char *name;
    std::function<int()> show;
    juce::Point<int> topLeft;
  };
  // A plain popup at y 200.6 is expected at 202, which is 201 after rounding plus one pixel. Below
  // a rectangle, 100.7 plus 20.4 gives 121. The centred one has its left edge at the point and
  // only its height is halved: 60 pixels high, it would start at 370. To the left of a point the
  // right edge touches x 500, and above a rectangle the bottom edge touches y 500.
  const std::vector<Case> cases = {
      {"popup", [&] { return jpopupmenu_popup(menu, {300.4, 200.6}, 0); }, {300, 202}},
      {"centred", [&] { return jpopupmenu_popup_centered(menu, {500, 400}, 0); }, {500, 400 - h / 2}},
      {"belowrect", [&] { return jpopupmenu_popup_belowrect(menu, {600.2, 100.7, 50, 20.4}, 0); }, {600, 121}},
      {"leftofpt", [&] { return jpopupmenu_popup_leftofpt(menu, 0, 0, {500, 400}); }, {500 - w, 400 - h / 2}},
      {"aboverect", [&] { return jpopupmenu_popup_aboverect(menu, {700, 500, 30, 20}, 0); }, {700, 500 - h}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    juce::Rectangle<int> bounds;
    // Registered before the show call, since that call blocks. The callback notes the place and
    // closes the menu, which lets the call return 0.
    whenMenuOpens([&](juce::Component &window) {
      bounds = window.getScreenBounds();
      jpopupmenu_closeall();
    });
    EXPECT_EQ(c.show(), 0);
    EXPECT_EQ(bounds.getTopLeft(), c.topLeft);
    EXPECT_EQ(bounds.getWidth(), w);
  }
}

TEST_F(PopupMenus, MenusStayInsideTheUsableAreaEvenAboveARectangleAtTheTop) {
  addThree();
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  struct Case {
    const char *name;
    std::function<int()> show;
  };
  // Each case asks for a place the menu cannot have: above a rectangle at the very top, right in
  // the top left corner, and one pixel from the bottom right.
  const std::vector<Case> cases = {
      {"above the top", [&] { return jpopupmenu_popup_aboverect(menu, {(double)area.getX() + 300, (double)area.getY(), 40, 10}, 0); }},
      {"top left", [&] { return jpopupmenu_popup(menu, {(double)area.getX(), (double)area.getY()}, 0); }},
      {"bottom right", [&] { return jpopupmenu_popup(menu, {(double)area.getRight() - 1, (double)area.getBottom() - 1}, 0); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    juce::Rectangle<int> bounds;
    whenMenuOpens([&](juce::Component &window) {
      bounds = window.getScreenBounds();
      jpopupmenu_closeall();
    });
    c.show();
    // The rectangle stays empty if no menu window came up, and the comparisons after this would
    // then say nothing about placement.
    ASSERT_FALSE(bounds.isEmpty());
    // One pixel is kept free at the left and top and six at the right and bottom. On an area of
    // 1920 x 1080 the menu may reach x 1914 and y 1074 at most.
    EXPECT_GE(bounds.getX(), area.getX() + 1);
    EXPECT_GE(bounds.getY(), area.getY() + 1);
    EXPECT_LE(bounds.getRight(), area.getRight() - 6);
    EXPECT_LE(bounds.getBottom(), area.getBottom() - 6);
  }
}

TEST_F(PopupMenus, ADefaultItemIsVisibleWhenTheMenuOpens) {
  // 200 items are far too many for the screen's height, so the menu has to scroll to show a late
  // one.
  for (int i = 1; i <= 200; ++i) jpopupmenu_additem(menu, i, ("Item " + std::to_string(i)).c_str(), nullptr, 0, 0, nullptr);
  // Both start at the value that fails, so the test cannot pass if the callback finds too few
  // items or does not run.
  bool visible = false, firstVisible = true;
  whenMenuOpens([&](juce::Component &window) {
    // The item components lie in item order, scrolled with the menu.
    std::vector<juce::Component *> all(window.getChildren().begin(), window.getChildren().end());
    std::sort(all.begin(), all.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
    if (all.size() >= 200) {
      // Ids start at 1 and the sorted list at 0, so index 179 holds the item with id 180, the one
      // named in the show call.
      visible = window.getLocalBounds().intersects(all[179]->getBounds());
      firstVisible = window.getLocalBounds().intersects(all[0]->getBounds());
    }
    jpopupmenu_closeall();
  });
  jpopupmenu_popup(menu, {300, 100}, 180);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(firstVisible);
}

// ---- results and hooks

TEST_F(PopupMenus, EveryShowAnswersTheChosenIdAndZeroWhenClosed) {
  addThree();
  // Nothing is highlighted at first, so two down keys reach the second item and return answers its
  // id, 2.
  whenMenuOpens([](juce::Component &window) { pressKeys(window, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}); });
  EXPECT_EQ(jpopupmenu_popup(menu, {300, 300}, 0), 2);
  whenMenuOpens([](juce::Component &window) { pressKeys(window, {juce::KeyPress::downKey, juce::KeyPress::returnKey}); });
  EXPECT_EQ(jpopupmenu_popup_leftofpt(menu, 0, 1, {500, 400}), 1);
  // The 1 passed as third argument also changes the menu's look, to a line factor of 1.3 and a
  // margin of 5, and this stays after the menu has closed.
  EXPECT_DOUBLE_EQ(menu->look->lineHeightFactor(), 1.3);
  EXPECT_EQ(menu->look->horizontalMargin(), 5);
  whenMenuOpens([](juce::Component &window) { pressKeys(window, {juce::KeyPress::escapeKey}); });
  EXPECT_EQ(jpopupmenu_popup_belowrect(menu, {300, 300, 20, 20}, 0), 0);
  whenMenuOpens([](juce::Component &) { jpopupmenu_closeall(); });
  EXPECT_EQ(jpopupmenu_popup_centered(menu, {300, 300}, 0), 0);
}

TEST_F(PopupMenus, AMenuShownFromATimerDuringAnotherShowIsClosedWithIt) {
  addThree();
  t_jpopupmenu *second = jpopupmenu_create();
  jpopupmenu_additem(second, 9, "Nine", nullptr, 0, 0, nullptr);
  // Starts at -1 because 0 is the answer of a closed menu, so an inner show that did not run would
  // be noticed.
  int inner = -1;
  whenMenuOpens([&](juce::Component &) {
    // Has to be arranged before the inner show call, which blocks. The count of 2 keeps it from
    // firing on the first menu alone, and the close then ends both loops, the inner one first.
    whenMenuOpens([](juce::Component &) { jpopupmenu_closeall(); }, 250, 2);
    inner = jpopupmenu_popup(second, {600, 300}, 0);
  });
  EXPECT_EQ(jpopupmenu_popup(menu, {300, 300}, 0), 0);
  EXPECT_EQ(inner, 0);
  jpopupmenu_destroy(second);
}

struct HoverRecord {
  // The text is copied, because the pointer the hook receives may not outlive the call.
  std::string text;
  int id;
  bool enabled, ticked, separator;
  juce::Component *component;
};
// A global, because the hook takes a plain function pointer, which cannot capture a test's locals.
std::vector<HoverRecord> g_hovers;
void recordHover(void *, const char *text, int id, bool enabled, bool ticked, bool separator, juce::Component *c) {
  g_hovers.push_back({text, id, enabled, ticked, separator, c});
}

TEST_F(PopupMenus, TheHoverHookHearsEachHighlightedItemWhileAFunctionIsInstalled) {
  jpopupmenu_additem(menu, 1, "One", nullptr, 0, 0, nullptr);
  jpopupmenu_additem(menu, 2, "Two", nullptr, 1, 1, nullptr);
  g_hovers.clear();
  // The hook is one instance shared by the whole process, so it is removed after the show; a later
  // test's menus would otherwise add to the record.
  JPopupMenuCallback::instance().set(recordHover, nullptr);
  whenMenuOpens([](juce::Component &window) {
    auto items = itemsOf(window);
    ui::mouseMove(window, items[0]->getBounds().getCentre());
    ui::mouseMove(window, items[1]->getBounds().getCentre());
    // The close is put off by 150 ms so that the menu has time to react to the second move.
    juce::Timer::callAfterDelay(150, [] { jpopupmenu_closeall(); });
  });
  jpopupmenu_popup(menu, {300, 300}, 0);
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  // An item may be reported more than once while the pointer rests on it, so the test asks for two
  // or more records and looks at the first and the last.
  ASSERT_GE(g_hovers.size(), 2u);
  EXPECT_EQ(g_hovers.front().text, "One");
  EXPECT_EQ(g_hovers.front().id, 1);
  EXPECT_TRUE(g_hovers.front().enabled);
  EXPECT_EQ(g_hovers.back().text, "Two");
  EXPECT_EQ(g_hovers.back().id, 2);
  EXPECT_FALSE(g_hovers.back().enabled);
  EXPECT_TRUE(g_hovers.back().ticked);
  EXPECT_FALSE(g_hovers.back().separator);
  EXPECT_EQ(g_hovers.back().component, nullptr);

  const size_t heard = g_hovers.size();
  // With no function installed a direct call to the hook must be harmless and leave the record as
  // it was.
  JPopupMenuCallback::instance().mouseOverMenuItem("x", 1, true, false, false, nullptr);
  EXPECT_EQ(g_hovers.size(), heard);
}

TEST_F(PopupMenus, AMenuDefinitionGivesTheNativeTextsChecksHeadersDisabledItemsAndSubmenus) {
  using namespace zel::test::menus;
  zel::uikit::menus::jmenu_init();
  Receiver *target = newReceiver("poptgt");
  zel::test::TempFolder folder;
  ASSERT_EQ(readInterface(folder, R"({"interface": {"commands": [
      {"message": "pa", "label": "Alpha", "target": "poptgt"}, {"message": "pb", "label": "Beta", "target": "poptgt", "flags": 16},
      {"message": "pc", "label": "Gamma", "target": "poptgt"}, {"message": "pd", "label": "Delta", "target": "poptgt"}],
      "menus": [{"id": "popsub", "label": "More", "commands": ["pd"]},
                {"id": "poptop", "commands": ["pa", "-", "pb", "popsub", "pc"]}]}})"),
            0);
  _jmenu *top = jmenu_lookup(gensym("poptop"));
  ASSERT_NE(top, nullptr);
  (*target->answers)["pc"] = 0;
  // The update asks the targets for their answers and must run before the popup is built. The
  // receiver answers 0 for "pc" and -1 for the rest, and of the items checked here "Gamma" comes
  // out disabled.
  jmenu_update(top, nullptr);
  (*top->items)[0]->flags |= 2;  // "Alpha" as a section header
  const t_jrgba red{1, 0, 0, 1};
  t_jpopupmenu *built = jpopupmenu_makefromjmenu_idbased(top, &red, nullptr);
  const auto items = itemsOf(*built);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0].header);
  EXPECT_EQ(items[0].text, "Alpha");
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].text, "Beta");
  EXPECT_TRUE(items[2].ticked);
  // The popup's item id is the command's own id, so the result of a show call leads back to the
  // command.
  EXPECT_EQ(items[2].id, (int)jcommand_lookup(gensym("pb"))->id);
  EXPECT_TRUE(items[3].submenu);
  EXPECT_EQ(items[3].text, "More");
  EXPECT_EQ(items[4].text, "Gamma");
  EXPECT_FALSE(items[4].enabled);
  // The submenu belongs to the built menu, so the one destroy call below frees both.
  ASSERT_EQ(built->owned.size(), 1u);
  EXPECT_EQ(itemsOf(*built->owned[0]).at(0).text, "Delta");
  // Items after the submenu keep the text colour (one build, one colour).
  juce::PopupMenu::MenuItemIterator it(*built);
  std::vector<juce::Colour> colours;
  while (it.next())
    if (!it.getItem().isSeparator && !it.getItem().isSectionHeader && !it.getItem().subMenu) colours.push_back(it.getItem().colour);
  ASSERT_EQ(colours.size(), 2u);  // "Beta" before the submenu, "Gamma" after it
  for (auto c : colours) EXPECT_EQ(c, juce::Colours::red);
  jpopupmenu_destroy(built);
  gensym("poptgt")->s_thing = nullptr;
  // This fixture's tear-down does not free menu test objects, so the test does it itself.
  freeReceiver(target);
}

TEST_F(PopupMenus, TheDarkMenuTakesTheFiveMenuThemeColoursTruncated) {
  setTheme("menu_background", juce::Colour(10, 20, 30));
  // Given as doubles straight to jcolor_new, because a juce::Colour would already have been
  // rounded to 8 bits and hidden the truncation.
  t_jrgba odd{0.999, 0.5, 0.2, 1};
  jcolor_new(gensym("menu_text"), &odd, nullptr, 0, nullptr, nullptr, nullptr);
  setTheme("menu_headertext", juce::Colour(40, 50, 60));
  setTheme("menu_highlighted_background", juce::Colour(70, 80, 90));
  setTheme("menu_highlighted_text", juce::Colour(100, 110, 120));
  // The colours are read while the menu is constructed, so the theme has to be complete by now.
  DarkStylePopupMenu dark;
  auto &l = dark.look().lookAndFeel();
  EXPECT_EQ(l.findColour(0x2740001), juce::Colour(10, 20, 30));
  // The parts are cut and not rounded: 0.999 x 255 is 254.7 and gives 254, and 0.5 x 255 is 127.5
  // and gives 127, where jpopupmenu_setcolors would give 128.
  EXPECT_EQ(l.findColour(juce::PopupMenu::textColourId), juce::Colour(254, 127, 51));
  EXPECT_EQ(l.findColour(juce::PopupMenu::headerTextColourId), juce::Colour(40, 50, 60));
  EXPECT_EQ(l.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(70, 80, 90));
  EXPECT_EQ(l.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(100, 110, 120));
  EXPECT_TRUE(dark.look().menuFont().isBold());
  t_jfont *expected = jfont_create(systemfontsym()->s_name, 0, 1, 10.5);
  EXPECT_FLOAT_EQ(dark.look().menuFont().getHeight(), jfont_get_juce_font(expected).getHeight());
  jfont_destroy(expected);
  const t_jrgba green{0, 1, 0, 1};
  DarkStylePopupMenu headed(12, &green);
  // A header colour passed in wins over the theme's. JUCE's lime is pure green at 255, the same as
  // (0, 1, 0).
  EXPECT_EQ(headed.look().lookAndFeel().findColour(juce::PopupMenu::headerTextColourId), juce::Colours::lime);
}

// ---- pictures

TEST_F(PopupMenus, StyleOneAndStyleTwoMenusAsSeen) {
  // Other tests replace theme colours and leave them replaced, so the program's own are loaded
  // before a picture is taken.
  ASSERT_TRUE(zel::test::loadProgramColours());
  for (long style : {1L, 2L}) {
    t_jpopupmenu *m = jpopupmenu_create();
    jpopupmenu_setstandardstyle(m, style, 0, 0);
    jpopupmenu_addheader(m, "Section");
    jpopupmenu_additem(m, 1, "Open", nullptr, 1, 0, nullptr);
    jpopupmenu_additemwithshortcut(m, 2, "Cut", nullptr, 0, 0, nullptr, nullptr, "x");
    jpopupmenu_addseparator(m);
    jpopupmenu_additem(m, 3, "Disabled", nullptr, 0, 1, nullptr);
    juce::Colour background, highlighted;
    whenMenuOpens([&](juce::Component &window) {
      // The down key passes over the section header, which cannot be chosen, and highlights
      // "Open", the row at index 1.
      pressKeys(window, {juce::KeyPress::downKey});
      window.repaint();
      // The picture is taken 100 ms later, so the highlight has been painted. The style is copied,
      // while the two colours are written by reference and live until the show call returns.
      juce::Timer::callAfterDelay(100, [&, style] {
        // The windows are looked up again, since the menu could have closed during the delay.
        if (auto w = menuWindows(); !w.empty()) {
          auto image = ui::snapshot(*w.front());
          auto items = itemsOf(*w.front());
          // Both pixels lie a few pixels in from a row's right edge, clear of its text: one on the
          // last row, which is not highlighted, the other on the highlighted row.
          background = image.getPixelAt(items.back()->getRight() - 3, items.back()->getBounds().getCentreY());
          highlighted = image.getPixelAt(items[1]->getRight() - 4, items[1]->getBounds().getCentreY());
          ui::saveSnapshotIfAsked(*w.front(), style == 1 ? "popup_style1" : "popup_style2");
        }
        jpopupmenu_closeall();
      });
    });
    jpopupmenu_popup(m, {300, 300}, 0);
    SCOPED_TRACE(style);
    // Both draw the menu background and the highlight in the theme's
    // menu colours, which style 1 read and style 2 left as they were.
    if (style == 1) {
      // The look's colour is made opaque for the comparison, as the pixel taken from the picture
      // has full alpha.
      EXPECT_EQ(background, m->look->lookAndFeel().findColour(0x2740001).withAlpha((juce::uint8)255));
      EXPECT_EQ(highlighted, m->look->lookAndFeel().findColour(juce::PopupMenu::highlightedBackgroundColourId).withAlpha((juce::uint8)255));
    } else {
      // For style 2 it is enough that the highlighted row differs from the plain one; no exact
      // colour is expected.
      EXPECT_NE(background, highlighted);
    }
    jpopupmenu_destroy(m);
  }
}

}  // namespace
