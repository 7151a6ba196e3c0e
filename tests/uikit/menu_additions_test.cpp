// The framework additions for popup menus (zoom factor, hover callback,
// centred direction, size query) and the menu-bar model's notifications,
// seen through real menu windows on the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

class MenuAdditions : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    // Parks the pointer away from the places where the tests open menus, so it doesn't highlight
    // an item by chance.
    juce::Desktop::setMousePosition({10, 10});
    // Menus close while no window of the program has focus.
    ui::showOnDesktop(anchor, {0, 900, 200, 100});
    anchor.getPeer()->grabFocus();
    // Focus arrives asynchronously from the window manager or X server, so it is awaited. A failed
    // assertion in SetUp keeps the test body from running.
    ASSERT_TRUE(ui::pumpUntil([&] { return anchor.getPeer()->isFocused(); }));
  }
  void TearDown() override {
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissed menus go away through the message loop, so it runs a little before the anchor is
    // destroyed.
    ui::pump(50);
  }
  juce::Component anchor;
};

// The shown menu windows, the first one opened first.
std::vector<juce::Component *> menuWindows() {
  // A menu is recognised by its component name "menu" and by being visible, so hidden windows
  // don't count.
  std::vector<juce::Component *> found;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) found.push_back(c);
  return found;
}

// Gives null if no menu appears in time, so callers assert on it. With an older menu still shown
// it would return that one, which is why tests wait for the list to empty before opening a second.
juce::Component *openMenuWindow() {
  return ui::pumpUntil([] { return !menuWindows().empty(); }) ? menuWindows().front() : nullptr;
}

juce::PopupMenu threeItems() {
  juce::PopupMenu m;
  m.addItem(1, "One");
  // Disabled and ticked, the opposite of its neighbours in both respects.
  m.addItem(2, "Two", false, true);
  m.addItem(3, "Three");
  return m;
}

// The item components of a menu window, top to bottom.
std::vector<juce::Component *> itemsOf(juce::Component &window) {
  // Skips hidden children and those without height, and sorts by y so that the result doesn't
  // depend on child order. The pointers are good only while the menu window exists.
  std::vector<juce::Component *> items;
  for (auto *c : window.getChildren())
    if (c->isVisible() && c->getHeight() > 0) items.push_back(c);
  std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
  return items;
}

// The mouse moved over a point of a menu window (through its peer only: the
// X events of a moved pointer could arrive after later moves).
void hover(juce::Component &window, juce::Point<int> p) {
  ui::mouseMove(window, p);
  // Gives the menu time to notice the move and update its highlight before the caller checks.
  ui::pump(120);
}

void hoverItem(juce::Component &window, juce::Component &item) {
  // The item's bounds are relative to its parent, so the item must be a direct child of window, as
  // those from itemsOf are.
  hover(window, item.getBounds().getCentre());
}

// Moves the pointer by a pixel now and then for a while: X then sends
// something new, which gets JUCE to read events that one of its round trips
// left waiting in Xlib's queue.
void settleAt(juce::Point<int> p) {
  for (int i = 0; i < 4; ++i) {
    // i & 1 alternates between 0 and 1: for x = 500 the pointer visits 500, 501, 500 and 501, and
    // so ends one pixel to the right of p.
    ui::xtestMoveTo(p.x + (i & 1), p.y);
    ui::pump(40);
  }
}

// A real click on an item, through X. A menu ignores releases in its first
// quarter second.
void clickItem(juce::Component &window, juce::Component &item) {
  // 300 ms takes the click past that quarter second.
  ui::pump(300);
  // The X test functions work in screen coordinates, unlike hover(), which takes a point inside
  // the window.
  const auto p = window.localPointToGlobal(item.getBounds().getCentre());
  settleAt(p);
  ui::xtestButton(1, true);
  // Settling between press and release lets the press be handled before the button comes up.
  settleAt(p);
  ui::xtestButton(1, false);
  settleAt(p);
}

TEST_F(MenuAdditions, OptionsWithoutZoomHaveFactorOne) {
  EXPECT_EQ(juce::PopupMenu::Options().getZoomFactor(), 1.0f);
  EXPECT_EQ(juce::PopupMenu::Options().withZoomFactor(2.0f).getZoomFactor(), 2.0f);
  EXPECT_EQ(juce::PopupMenu::Options().getHoverCallback(), nullptr);
}

TEST_F(MenuAdditions, ZoomedMenuWindowHasTwiceTheDesktopScale) {
  const float global = juce::Desktop::getInstance().getGlobalScaleFactor();
  const juce::Rectangle<int> target(300, 300, 1, 1);

  threeItems().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target));
  auto *plain = openMenuWindow();
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->getDesktopScaleFactor(), global);
  ui::saveSnapshotIfAsked(*plain, "popup_zoom1");
  // Read before the dismissal, because the window is gone afterwards.
  const int plainWidth = plain->getPeer()->getBounds().getWidth();
  juce::PopupMenu::dismissAllActiveMenus();
  // Without this wait openMenuWindow could return the plain menu again instead of the zoomed one.
  ASSERT_TRUE(ui::pumpUntil([] { return menuWindows().empty(); }));

  threeItems().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target).withZoomFactor(2.0f));
  auto *zoomed = openMenuWindow();
  ASSERT_NE(zoomed, nullptr);
  EXPECT_FLOAT_EQ(zoomed->getDesktopScaleFactor(), 2.0f * global);
  ui::saveSnapshotIfAsked(*zoomed, "popup_zoom2");
  // Everything in the window scales: the native window is twice as wide.
  EXPECT_NEAR(zoomed->getPeer()->getBounds().getWidth(), 2 * plainWidth, 2);
}

// The recorder fills this by position, so the order of the members must match its braces.
struct HoverRecord {
  std::string text;
  int id;
  bool enabled, ticked, separator;
  juce::Component *component;
};

struct HoverRecorder : juce::PopupMenu::Callback {
  void mouseOverMenuItem(const juce::String &text, int itemId, bool isEnabled, bool isTicked, bool isSeparator,
                         juce::Component *itemComponent) override {
    calls.push_back({text.toStdString(), itemId, isEnabled, isTicked, isSeparator, itemComponent});
  }
  std::vector<HoverRecord> calls;
};

struct Swatch : juce::PopupMenu::CustomComponent {
  // A fixed size gives the custom item a height, without which itemsOf would leave it out.
  void getIdealSize(int &w, int &h) override { w = 80, h = 24; }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange); }
};

TEST_F(MenuAdditions, HoverCallbackHearsEachHighlightedItem) {
  HoverRecorder recorder;
  juce::PopupMenu m;
  m.addItem(1, "One");
  m.addItem(2, "Two", false, true);
  juce::PopupMenu::Item custom("Swatch");
  custom.itemID = 3;
  custom.customComponent = new Swatch;
  // The item holds the component by reference count; this plain pointer is kept to compare
  // identity later.
  auto *swatch = custom.customComponent.get();
  m.addItem(custom);

  m.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({300, 300, 1, 1}).withHoverCallback(&recorder));
  auto *window = openMenuWindow();
  ASSERT_NE(window, nullptr);
  const auto items = itemsOf(*window);
  ASSERT_EQ(items.size(), 3u);

  hoverItem(*window, *items[0]);
  ASSERT_FALSE(recorder.calls.empty());
  // Copied, since further calls may move the vector's contents.
  const auto first = recorder.calls.back();
  EXPECT_EQ(first.text, "One");
  EXPECT_EQ(first.id, 1);
  EXPECT_TRUE(first.enabled);
  EXPECT_FALSE(first.ticked);
  EXPECT_FALSE(first.separator);
  // An ordinary item has no custom component, so the callback gets null; the swatch item below
  // passes its own.
  EXPECT_EQ(first.component, nullptr);

  hoverItem(*window, *items[1]);
  // Disabled items are reported too, with isEnabled false.
  EXPECT_EQ(recorder.calls.back().id, 2);
  EXPECT_FALSE(recorder.calls.back().enabled);
  EXPECT_TRUE(recorder.calls.back().ticked);

  hoverItem(*window, *items[2]);
  EXPECT_EQ(recorder.calls.back().id, 3);
  EXPECT_EQ(recorder.calls.back().text, "Swatch");
  EXPECT_EQ(recorder.calls.back().component, swatch);

  // The highlight leaves the items: nobody is told.
  const auto told = recorder.calls.size();
  // Both points are outside the window, one past the top left and one past the bottom right. An
  // unchanged count shows that there is no call with an empty item either.
  hover(*window, {-40, -40});
  hover(*window, {window->getWidth() + 60, window->getHeight() + 60});
  EXPECT_EQ(recorder.calls.size(), told);
}

TEST_F(MenuAdditions, CentredMenuLeftEdgeAtTargetXAndMiddleAtTargetY) {
  threeItems().showMenuAsync(juce::PopupMenu::Options()
                                 .withTargetScreenArea({500, 400, 1, 1})
                                 .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::centred));
  auto *window = openMenuWindow();
  ASSERT_NE(window, nullptr);
  const auto r = window->getScreenBounds();
  EXPECT_EQ(r.getX(), 500);
  // A menu 70 high would have its top at 400 - 35 = 365. The horizontal position is not centred:
  // the left edge sits at the target's x.
  EXPECT_EQ(r.getY(), 400 - r.getHeight() / 2);
}

TEST_F(MenuAdditions, PlainDirectionsPlaceMenusAsBefore) {
  const juce::Rectangle<int> target(500, 400, 60, 20);
  threeItems().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target));
  auto *down = openMenuWindow();
  ASSERT_NE(down, nullptr);
  // By default the menu hangs from the target's lower edge, 400 + 20 = 420, with left edges
  // aligned. Upwards, its bottom touches the target's top at 400.
  EXPECT_EQ(down->getScreenBounds().getPosition(), juce::Point<int>(500, target.getBottom()));
  juce::PopupMenu::dismissAllActiveMenus();
  ASSERT_TRUE(ui::pumpUntil([] { return menuWindows().empty(); }));

  threeItems().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target).withPreferredPopupDirection(
      juce::PopupMenu::Options::PopupDirection::upwards));
  auto *up = openMenuWindow();
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->getScreenBounds().getBottom(), target.getY());
}

TEST_F(MenuAdditions, GetSizeGivesTheSizeOfTheWindowThatWouldShow) {
  // The menu below is shown without a target area, so the pointer decides where it opens.
  juce::Desktop::setMousePosition({400, 300});
  const int before = juce::Desktop::getInstance().getNumComponents();
  // Starting at -1 makes an output that was never written fail the checks.
  int w = -1, h = -1;
  threeItems().getSize(w, h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  // Nothing was left on the desktop.
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before);

  threeItems().showMenuAsync(juce::PopupMenu::Options());
  auto *shown = openMenuWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getWidth(), w);
  EXPECT_EQ(shown->getHeight(), h);

  w = h = -1;
  // An empty menu must write zeros, not leave the -1 values standing.
  juce::PopupMenu().getSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// A menu-bar model that writes down what it is told, and whether it was
// told inside a command context.
struct Model : juce::MenuBarModel, juce::EventContextListener {
  // Registers with the message manager for as long as the model lives, so the GUI must have been
  // started before one is created.
  Model() { juce::MessageManager::getInstance()->addEventContextListener(this); }
  ~Model() override { juce::MessageManager::getInstance()->removeEventContextListener(this); }

  juce::StringArray getMenuBarNames() override { return {"File", "Edit"}; }
  juce::PopupMenu getMenuForIndex(int index, const juce::String &) override {
    juce::PopupMenu m;
    // Ids follow the menu index: "File" has 1 and 2, "Edit" has 11 and 12.
    m.addItem(index * 10 + 1, "First");
    m.addItem(index * 10 + 2, "Second");
    return m;
  }
  void menuItemSelected(int id, int) override { note("selected " + std::to_string(id)); }
  void menuItemHighlighted(int id) override { note("highlighted " + std::to_string(id)); }
  void menuClosed() override { note("closed"); }
  void menuItemChosenAsynchronously(bool pending) override { note(pending ? "chosen true" : "chosen false"); }

  // Contexts can nest, so their types are kept on a stack with the innermost last. Each end must
  // pair with an earlier begin, as pop_back needs an entry.
  void eventContextBegin(EventContextType type, void *, int) override { stack.push_back((int)type); }
  void eventContextEnd(int) override { stack.pop_back(); }

  void note(const std::string &what) {
    heard.push_back(what);
    // Only the innermost context counts: a note made in another context opened within a command
    // context is also listed as outside.
    if (stack.empty() || stack.back() != (int)commandContext) outsideCommandContext.push_back(what);
  }
  // The notes other than highlights, in order.
  std::vector<std::string> withoutHighlights() const {
    std::vector<std::string> out;
    // The number of highlights depends on how the pointer moves, so tests compare the other notes
    // exactly. rfind from position 0 can match only at the start, which makes it a prefix test.
    for (const auto &h : heard)
      if (h.rfind("highlighted", 0) != 0) out.push_back(h);
    return out;
  }
  std::string joined() const {
    std::string out;
    for (const auto &h : heard) out += h + "; ";
    return out;
  }
  bool heardHighlight(int id) const {
    return std::find(heard.begin(), heard.end(), "highlighted " + std::to_string(id)) != heard.end();
  }

  std::vector<int> stack;
  std::vector<std::string> heard, outsideCommandContext;
};

struct BarWindow : juce::Component {
  // The bar keeps a pointer to the model, so a test declares the model first and it is destroyed
  // last.
  explicit BarWindow(juce::MenuBarModel &m) : bar(&m) {
    addAndMakeVisible(bar);
    bar.setBounds(0, 0, 300, 24);
    ui::showOnDesktop(*this, {100, 100, 300, 200});
  }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }

  // Clicks the bar's first name and gives the menu window that opens.
  juce::Component *openFirstMenu() {
    ui::mouseMove(*this, {20, 12});
    ui::mouseDown(*this, {20, 12});
    // The menu opens on the press, so it is awaited before the release. The result is null if it
    // did not open.
    auto *menu = openMenuWindow();
    ui::mouseUp(*this, {20, 12});
    ui::pump(50);
    return menu;
  }

  juce::MenuBarComponent bar;
};

TEST_F(MenuAdditions, MenuBarModelHearsHighlightCloseAndTheAsynchronousChoice) {
  Model model;
  BarWindow w(model);
  auto *menu = w.openFirstMenu();
  ASSERT_NE(menu, nullptr);
  const auto items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 2u);

  hoverItem(*menu, *items[1]);
  ui::saveSnapshotIfAsked(*menu, "menubar_menu");
  EXPECT_TRUE(model.heardHighlight(2));
  // Opening and hovering must produce highlights alone, so whatever is listed after the click was
  // caused by it.
  ASSERT_TRUE(model.withoutHighlights().empty());

  clickItem(*menu, *items[1]);
  ASSERT_TRUE(ui::pumpUntil([&] { return model.withoutHighlights().size() >= 4; }))
      << model.joined();
  // The wait above ends at the fourth note; this extra time lets an unwanted fifth arrive and fail
  // the comparison.
  ui::pump(50);
  // The menu closes before the choice is delivered, and the two "chosen" notes enclose the
  // selection: true announces that it is pending, false that it is done.
  EXPECT_EQ(model.withoutHighlights(),
            (std::vector<std::string>{"closed", "chosen true", "selected 2", "chosen false"}));
  EXPECT_TRUE(model.outsideCommandContext.empty()) << model.outsideCommandContext.front();
}

TEST_F(MenuAdditions, MenuBarDismissedWithoutChoiceOnlyCloses) {
  Model model;
  BarWindow w(model);
  ASSERT_NE(w.openFirstMenu(), nullptr);
  juce::PopupMenu::dismissAllActiveMenus();
  ASSERT_TRUE(ui::pumpUntil([&] { return !model.withoutHighlights().empty(); }));
  // Time for a mistaken "chosen" or "selected" note to turn up after "closed".
  ui::pump(50);
  EXPECT_EQ(model.withoutHighlights(), (std::vector<std::string>{"closed"}));
  EXPECT_TRUE(model.outsideCommandContext.empty());
}

// A model that overrides none of the additions still gets its choice.
struct PlainModel : juce::MenuBarModel {
  juce::StringArray getMenuBarNames() override { return {"File"}; }
  juce::PopupMenu getMenuForIndex(int, const juce::String &) override {
    juce::PopupMenu m;
    m.addItem(7, "Only");
    return m;
  }
  void menuItemSelected(int id, int) override { selected = id; }
  // Starts at 0, which is no item's id, so 7 can come only from the click.
  int selected = 0;
};

TEST_F(MenuAdditions, PlainMenuBarModelStillGetsItsChoice) {
  PlainModel model;
  BarWindow w(model);
  auto *menu = w.openFirstMenu();
  ASSERT_NE(menu, nullptr);
  const auto items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 1u);
  // The item is highlighted through the peer first and then clicked through X, the same route as
  // in the test with the full model.
  hoverItem(*menu, *items[0]);
  clickItem(*menu, *items[0]);
  EXPECT_TRUE(ui::pumpUntil([&] { return model.selected == 7; }));
}

}  // namespace
