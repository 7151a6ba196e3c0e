// The program's look-and-feel as a user sees it: button outlines by window
// state, menu items, tabs and headers, scroll-bar thumbs, the faces that
// draw the named fonts, and theme colours read at every paint.

#include "app/ZelLookAndFeel.h"

#include "app/PatcherLookAndFeel.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"
#include "tests/support/faces.h"
#include "uikit/lookandfeels.h"
#include "uikit/rowpainters.h"
#include "uikit/theme.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

// The fixture gives this to the theme as "zelwindow_posttext", and the outline tests compare
// pixels with it. A match therefore shows that the outline's colour comes from the theme.
const juce::Colour kPostText(20, 120, 220);

class LookAndFeel : public LookAndFeelTest {
 protected:
  void SetUp() override {
    LookAndFeelTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a machine without these
    // families reports the missing face and not a puzzling width or name further down.
    for (const char *face : {"Liberation Sans", "Lato"}) ASSERT_TRUE(zel::test::faceInstalled(face));
    setThemeColour("zelwindow_posttext", kPostText);
    laf.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
  }
  ZelLookAndFeel laf;
};

// The cast gives null for an object of another type, so a plain JUCE look-and-feel left as the
// default fails here.
TEST_F(LookAndFeel, IsTheDesktopsDefaultOnceJuceStarts) {
  EXPECT_NE(dynamic_cast<ZelLookAndFeel *>(&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
  EXPECT_NE(dynamic_cast<PatcherLookAndFeel *>(&zel::uikit::patcherLookAndFeel()), nullptr);
}

//==============================================================================
// A window with one button, 80 x 30.
struct ButtonWindow : public juce::TopLevelWindow {
  // The true puts the window on the desktop as it is built. The button is a member, so it is
  // destroyed before the window's base class and leaves a parent that still exists.
  ButtonWindow() : juce::TopLevelWindow("buttons", true) {
    button.setBounds(10, 10, 80, 30);
    addAndMakeVisible(button);
  }
  juce::TextButton button{"b"};
};

// The left outline at the middle of a 30-pixel button: pixel column 0.
juce::Colour leftEdge(juce::Component &button) { return ui::snapshot(button).getPixelAt(0, 15); }

TEST_F(LookAndFeel, ButtonOutlineIsFainterWhileItsWindowIsNotActive) {
  ButtonWindow w;
  ui::showOnDesktop(w, {100, 100, 200, 60});
  // Activation changes arrive as events from the X server, so each focus change is followed by a
  // wait until the window reports the new state. Reading a pixel straight away could still show
  // the old outline.
  ui::setInputFocus(0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !w.isActiveWindow(); }));
  EXPECT_PRED3(near, leftEdge(w.button), kPostText.withAlpha(0.85f), 3) << describe(leftEdge(w.button));
  ui::setInputFocus(ui::xWindowOf(w));
  ASSERT_TRUE(ui::pumpUntil([&] { return w.isActiveWindow(); }));
  EXPECT_PRED3(near, leftEdge(w.button), kPostText, 3) << describe(leftEdge(w.button));
  // The window is still active at this point, so the drop to half opacity comes from the disabled
  // button alone and not from the window's state.
  w.button.setEnabled(false);
  EXPECT_PRED3(near, leftEdge(w.button), kPostText.withAlpha(0.5f), 3) << describe(leftEdge(w.button));
}

TEST_F(LookAndFeel, ButtonOutlineIsTwoPixelsWideUnderTheMouse) {
  juce::TextButton button("b");
  button.setSize(80, 30);
  for (bool over : {false, true}) {
    SCOPED_TRACE(over);
    Canvas c(80, 30);
    laf.drawButtonBackground(c.g, button, juce::Colours::red, over, false);
    EXPECT_GT(c.at(0, 15).getAlpha(), 200);
    EXPECT_EQ(c.at(1, 15).getAlpha() > 200, over) << describe(c.at(1, 15));
    // Column 2 stays clear with and without the mouse, although red is passed as the background
    // colour: the inside is not filled with it.
    EXPECT_EQ(c.at(2, 15).getAlpha(), 0);
  }
}

TEST_F(LookAndFeel, ButtonCornersFollowTheConnectedEdges) {
  // The top-left corner pixel (0, 2) is inked only when the left corners are
  // square; the right edge is drawn inside the button only when the button
  // is not joined on its right.
  struct Row {
    int edges;
    bool squareLeft, rightEdgeInside;
  } rows[] = {{0, false, true},
              {juce::Button::ConnectedOnLeft, true, true},
              {juce::Button::ConnectedOnRight, false, false},
              {juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.edges);
    juce::TextButton button("b");
    button.setSize(80, 30);
    button.setConnectedEdges(r.edges);
    Canvas c(80, 30);
    laf.drawButtonBackground(c.g, button, juce::Colours::red, false, false);
    EXPECT_EQ(c.at(0, 2).getAlpha() > 100, r.squareLeft) << describe(c.at(0, 2));
    EXPECT_EQ(c.at(79, 15).getAlpha() > 100, r.rightEdgeInside) << describe(c.at(79, 15));
    // The left edge is drawn in all four rows, also when the button is joined on its left. Where
    // two buttons meet, the right one's left edge is therefore the line between them, as the left
    // one leaves its own right edge out.
    EXPECT_GT(c.at(0, 15).getAlpha(), 200);
  }
}

//==============================================================================
TEST_F(LookAndFeel, MenuItemTextStartsAtItsHeightAndTheTickFitsBeforeIt) {
  Canvas text(200, 20);
  // The five flags are separator, active, highlighted, ticked and has-submenu. For an item 20 high
  // the text begins at column 20; the range up to 23 leaves room for the blank space in front of
  // the M.
  laf.drawPopupMenuItem(text.g, {0, 0, 200, 20}, false, true, false, false, false, "Mm", {}, nullptr, nullptr);
  const auto t = inkColumns(text.image, 0, 200);
  EXPECT_GE(t.first, 20);
  EXPECT_LE(t.first, 23);

  Canvas tick(200, 20);
  // The item is ticked and its text is empty, so any ink found belongs to the tick. It has to lie
  // within columns 2 to 18, before the place where text would begin.
  laf.drawPopupMenuItem(tick.g, {0, 0, 200, 20}, false, true, false, true, false, {}, {}, nullptr, nullptr);
  const auto k = inkColumns(tick.image, 0, 200);
  ASSERT_GE(k.first, 0);
  EXPECT_GE(k.first, 2);
  EXPECT_LE(k.second, 18);
  EXPECT_GE(k.second - k.first, 8);  // the tick fills its box's width, not a dot

  // The compact style draws no tick.
  laf.popupMenuStyle = 2;
  Canvas none(200, 20);
  laf.drawPopupMenuItem(none.g, {0, 0, 200, 20}, false, true, false, true, false, {}, {}, nullptr, nullptr);
  // A first column of -1 means that no ink was found.
  EXPECT_EQ(inkColumns(none.image, 0, 200).first, -1);
}

TEST_F(LookAndFeel, IdealMenuItemSizes) {
  const juce::Font font = laf.getPopupMenuFont();
  EXPECT_FLOAT_EQ(font.getHeight(), 14.f);
  EXPECT_TRUE(font.isBold());
  // With a 14-pixel font this is 21. An item with neither margin nor standard height is 21 high
  // and has 21 pixels on both sides of its text. A margin of 10 replaces that side space, giving
  // text + 20, while a standard height of 30 gives text + 60. A separator is 50 wide and half the
  // standard height, 24 / 2 = 12, or 10 when none is given.
  const int natural = juce::roundToInt(font.getHeight() * 1.5);
  const int textWidth = font.getStringWidth("Open");
  struct Row {
    int margin, standard;
    bool separator;
    int width, height;
  } rows[] = {
      {0, 0, false, textWidth + 2 * natural, natural},
      {10, 0, false, textWidth + 20, natural},
      {0, 30, false, font.getStringWidth("Open") + 60, 30},
      {0, 0, true, 50, 10},
      {0, 24, true, 50, 12},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.margin) + " " + std::to_string(r.standard) + " " + std::to_string(r.separator));
    laf.popupTextMargin = r.margin;
    int w = 0, h = 0;
    laf.getIdealPopupMenuItemSize("Open", r.separator, r.standard, w, h);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
  }
  // A standard height shorter than 1.5 fonts measures the text in a smaller font.
  laf.popupTextMargin = 0;
  int w = 0, h = 0;
  // The font has to fit 1.5 times into the height: 15 / 1.5 = 10, so the text is measured at 10
  // pixels, with 15 pixels added on both sides.
  laf.getIdealPopupMenuItemSize("Open", false, 15, w, h);
  EXPECT_EQ(w, font.withHeight(10.f).getStringWidth("Open") + 30);
}

TEST_F(LookAndFeel, MenuWindowsHaveAShadowExceptInTheCompactStyle) {
  EXPECT_EQ(laf.getMenuWindowFlags(),
            juce::ComponentPeer::windowIsSemiTransparent | juce::ComponentPeer::windowHasDropShadow);
  laf.popupMenuStyle = 2;
  // The semi-transparent flag stays in both styles. The menu's fill is not opaque, and without the
  // flag what lies behind the window could not show through.
  EXPECT_EQ(laf.getMenuWindowFlags(), juce::ComponentPeer::windowIsSemiTransparent);
  EXPECT_EQ(laf.getPopupMenuBorderSize(), 1);
}

TEST_F(LookAndFeel, MenuWindowsAreFilledWithTheMenuFill) {
  const juce::Colour fill = juce::Colour::fromFloatRGBA(198 / 255.f, 198 / 255.f, 198 / 255.f, 0.95f);
  // The id is compared as a plain number and the colour is then looked up by that number, so code
  // that uses the literal value keeps finding the fill.
  EXPECT_EQ(ZelLookAndFeel::popupWindowFillColourId, 0x2740001);
  EXPECT_EQ(laf.findColour(0x2740001), fill);
  EXPECT_EQ(laf.findColour(juce::PopupMenu::headerTextColourId), juce::Colour(0xff808080));
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    laf.popupMenuStyle = style;
    Canvas c(60, 40);
    laf.drawPopupMenuBackground(c.g, 60, 40);
    EXPECT_PRED3(near, c.at(30, 20), fill, 2) << describe(c.at(30, 20));
    // The compact window is square with an outline; the standard one rounded.
    EXPECT_EQ(c.at(0, 0).getAlpha() > 200, style == 2) << describe(c.at(0, 0));
  }
}

// Each window carries the menu bar on Linux; the menus' transparent
// background must not leave it unpainted.
TEST_F(LookAndFeel, MenuBarDrawsInTheMenuColours) {
  setThemeColour("menu_background", juce::Colour(60, 62, 66));
  setThemeColour("menu_text", juce::Colour(250, 250, 250));
  setThemeColour("menu_highlighted_background", juce::Colour(150, 30, 30));
  struct Model : juce::MenuBarModel {
    juce::StringArray getMenuBarNames() override { return {"File"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String &) override { return {}; }
    void menuItemSelected(int, int) override {}
  } model;
  // The bar keeps a pointer to the model and uses it again when it is destroyed, so the model has
  // to be declared first.
  juce::MenuBarComponent bar(&model);
  bar.setLookAndFeel(&laf);
  bar.setBounds(0, 0, 200, 24);
  const juce::Image img = ui::snapshot(bar);
  EXPECT_PRED3(near, img.getPixelAt(190, 12), juce::Colour(60, 62, 66), 1);
  // The background's brightness is about 0.26 and the text's about 0.98, so a pixel above 0.8 has
  // to come from the title. A stretch of columns is searched because the exact place of the
  // letters depends on the font.
  bool text = false;
  for (int x = 0; x < 60; ++x) text = text || img.getPixelAt(x, 12).getBrightness() > 0.8f;
  EXPECT_TRUE(text);
  Canvas open(40, 24);
  // The flags say that the mouse is not over the item but its menu is open, so the highlight
  // checked below comes from the open menu.
  laf.drawMenuBarItem(open.g, 40, 24, 0, "File", false, true, true, bar);
  EXPECT_PRED3(near, open.at(2, 2), juce::Colour(150, 30, 30), 1);
  bar.setLookAndFeel(nullptr);
}

//==============================================================================
TEST_F(LookAndFeel, TabWidthsFollowTheirTitles) {
  juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
  for (const char *title : {"A", "AB", "A longer title"}) bar.addTab(title, juce::Colours::white, -1);
  const juce::Font font("Lucida Grande", 13.6f, juce::Font::bold);
  // A title of one letter gets its text width plus 30 even though that is less than 60, while "AB"
  // is held to a minimum of 60.
  EXPECT_EQ(laf.getTabButtonBestWidth(*bar.getTabButton(0), 24), font.getStringWidth("A") + 30);
  EXPECT_GE(laf.getTabButtonBestWidth(*bar.getTabButton(1), 24), 60);
  EXPECT_EQ(laf.getTabButtonBestWidth(*bar.getTabButton(2), 24), font.getStringWidth("A longer title") + 30);
  // Guards the check above: the long title is wider than the minimum, so its width really comes
  // from the text.
  EXPECT_GT(font.getStringWidth("A longer title") + 30, 60);
}

// A bar of two tabs, 400 x 24, the first in front.
struct TwoTabs {
  explicit TwoTabs(juce::LookAndFeel &laf) {
    bar.setLookAndFeel(&laf);
    bar.addTab("one", juce::Colours::white, -1);
    bar.addTab("two", juce::Colours::white, -1);
    bar.setBounds(0, 0, 400, 24);
    bar.setCurrentTabIndex(0);
  }
  // The bar refers to a look-and-feel it does not own. It lets go of it here, and the object
  // passed in has to live at least as long as this struct.
  ~TwoTabs() { bar.setLookAndFeel(nullptr); }
  juce::TabbedButtonBar bar{juce::TabbedButtonBar::TabsAtTop};
};

TEST_F(LookAndFeel, FrontTabIsFilledWithTheActiveTabColour) {
  setThemeColour("patcher_active_tab", juce::Colour(200, 40, 40));
  setThemeColour("patcher_inactive_tab", juce::Colour(40, 200, 40));
  TwoTabs tabs(laf);
  auto &bar = tabs.bar;
  // Column 3 at half height lies in the space left of the title, so the pixel shows the tab's fill
  // and not a letter.
  EXPECT_PRED3(near, ui::snapshot(*bar.getTabButton(0)).getPixelAt(3, 12), juce::Colour(200, 40, 40), 2);
  EXPECT_PRED3(near, ui::snapshot(*bar.getTabButton(1)).getPixelAt(3, 12), juce::Colour(40, 200, 40), 2);
  // The same tab is read again after the switch, so its fill has to follow the current index and
  // not the order of the tabs.
  bar.setCurrentTabIndex(1);
  EXPECT_PRED3(near, ui::snapshot(*bar.getTabButton(0)).getPixelAt(3, 12), juce::Colour(40, 200, 40), 2);
}

// The inspector's "All ▾" tab: the faces have no glyph for the arrow, so it
// is drawn as a triangle pointing down right of the title, not as a box.
TEST_F(LookAndFeel, APopupTabTitleEndsInADrawnDownArrow) {
  juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
  bar.setLookAndFeel(&laf);
  bar.addTab(juce::String::fromUTF8("All \xE2\x96\xBE"), juce::Colours::white, -1);
  bar.setBounds(0, 0, 120, 24);
  setThemeColour("patcher_active_tab", juce::Colours::white);
  setThemeColour("patcher_tab_text_active", juce::Colours::black);
  juce::TabBarButton &button = *bar.getTabButton(0);
  // Sets the button's size directly, so that the scan below works on a known 120 x 24 image
  // whatever width the bar chose.
  button.setBounds(0, 0, 120, 24);
  const juce::Image img = ui::snapshot(button);
  // The arrow is the rightmost run of inked columns; the title's letters
  // lie left of the gap before it.
  auto dark = [&](int x, int y) { return img.getPixelAt(x, y).getPerceivedBrightness() < 0.5f; };
  // A column counts as inked if one dark pixel is found in it. The three rows at the top and at
  // the bottom are left out, so a line along the tab's edge is not taken for text.
  auto inked = [&](int x) {
    for (int y = 3; y < img.getHeight() - 3; ++y)
      if (dark(x, y)) return true;
    return false;
  };
  // The scan walks left from the right edge to the last inked column, then on to the first blank
  // one. What lies between is the arrow, provided there is a gap between it and the title.
  int right = img.getWidth() - 1;
  while (right > 0 && !inked(right)) --right;
  int firstArrowColumn = right;
  while (firstArrowColumn > 0 && inked(firstArrowColumn - 1)) --firstArrowColumn;
  bool textLeft = false;
  for (int x = 0; x < firstArrowColumn - 1 && !textLeft; ++x) textLeft = inked(x);
  EXPECT_TRUE(textLeft) << "no title left of the arrow";
  // Column 0 is reached when nothing is inked, or when the ink runs on without a gap to the left
  // edge. In both cases there is no separate arrow to measure.
  ASSERT_GT(firstArrowColumn, 0) << "nothing right of the title";
  // Holds the number of dark pixels in each row of the arrow, top to bottom, without the empty
  // rows. A triangle pointing down gives shrinking numbers such as 7, 5, 3, 1; a box has a first
  // and last row of equal width.
  std::vector<int> widths;
  for (int y = 3; y < img.getHeight() - 3; ++y) {
    int n = 0;
    for (int x = firstArrowColumn; x < img.getWidth(); ++x) n += dark(x, y);
    if (n) widths.push_back(n);
  }
  ASSERT_GE(widths.size(), 2u);
  EXPECT_LE(widths.size(), 6u) << "taller than an arrow";
  EXPECT_GT(widths.front(), widths.back()) << "not a triangle pointing down";
  EXPECT_LE(widths.front(), 8);
  bar.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, SortedColumnDrawsItsTriangleInTheEnabledColour) {
  const juce::Colour on(230, 120, 10);
  setThemeColour("toolbar_enabled_on", on);
  juce::TableHeaderComponent header;
  struct Row {
    int flags;
    juce::Point<int> inside, outside;
  } rows[] = {{juce::TableHeaderComponent::sortedForwards, {89, 10}, {89, 7}},
              {juce::TableHeaderComponent::sortedBackwards, {89, 9}, {89, 12}}};
  // The two probes in column 89 tell the directions apart. Sorted forwards, row 10 is inked and
  // row 7 is clear; sorted backwards, row 9 is inked and row 12 is clear. The limit of 60 on the
  // clear side allows for a softened edge.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    Canvas c(100, 20);
    laf.drawTableHeaderColumn(c.g, header, {}, 1, 100, 20, false, false, r.flags);
    EXPECT_PRED3(near, c.at(r.inside.x, r.inside.y), on, 2);
    EXPECT_LT(c.at(r.outside.x, r.outside.y).getAlpha(), 60);
  }
  Canvas unsorted(100, 20);
  laf.drawTableHeaderColumn(unsorted.g, header, {}, 1, 100, 20, false, false, 0);
  // Without a sort flag the same place is empty, so the ink found above is the triangle and not
  // part of the header's background.
  EXPECT_EQ(unsorted.at(89, 10).getAlpha(), 0);
}

//==============================================================================
TEST_F(LookAndFeel, ScrollBarThatDoesNotFadeDrawsNoThumbWhenTheContentFits) {
  juce::ScrollBar bar(true);
  bar.setLookAndFeel(&laf);
  bar.setRangeLimits(0, 100);
  // The test rests on this: a bar that fades follows another rule and draws its thumb even when
  // everything fits.
  ASSERT_FALSE(bar.fadesOut());
  struct Row {
    double visible;
    bool over;
    bool thumb;
    juce::Colour colour;
  } rows[] = {{100, false, false, {}}, {50, false, true, {193, 193, 193}}, {50, true, true, {125, 125, 125}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.visible);
    bar.setCurrentRange(0, r.visible);
    Canvas c(15, 200);
    // The thumb's length is given as the whole 200-pixel track when everything fits, yet nothing
    // may be drawn. With half of the range visible it is 100 long, so row 50 below lies inside it.
    laf.drawScrollbar(c.g, bar, 0, 0, 15, 200, true, 0, r.thumb ? 100 : 200, r.over, false);
    if (!r.thumb) {
      EXPECT_EQ(inkColumns(c.image, 0, 15).first, -1);
      continue;
    }
    // Inset 4 and thickness 8: the thumb spans columns 4 to 11.
    EXPECT_PRED3(near, c.at(8, 50), r.colour, 2) << describe(c.at(8, 50));
    EXPECT_EQ(c.at(2, 50).getAlpha(), 0);
    EXPECT_EQ(c.at(13, 50).getAlpha(), 0);
  }
  bar.setLookAndFeel(nullptr);
  EXPECT_EQ(laf.getDefaultScrollbarWidth(), 15);
  EXPECT_EQ(laf.getScrollbarButtonSize(bar), 0);
  EXPECT_EQ(laf.getScrollbarFadeOutTime(), 0);
}

//==============================================================================
TEST_F(LookAndFeel, NamedFontsAreDrawnByInstalledFaces) {
  struct Row {
    juce::Font font;
    const char *family;
    const char *styleWord;  // a word the face's style or name holds, or null
  } rows[] = {
      {juce::Font("Arial", 14.f, juce::Font::plain), "Liberation Sans", nullptr},
      {juce::Font("Arial", 14.f, juce::Font::bold), "Liberation Sans", "Bold"},
      {juce::Font("Lucida Grande", 14.f, juce::Font::plain), "Lato", nullptr},
      {juce::Font("Lato Heavy", 14.f, juce::Font::plain), "Lato", "Heavy"},
      {juce::Font("Lato Light", 14.f, juce::Font::plain), "Lato", "Light"},
      {juce::Font("Lato Regular", 14.f, juce::Font::bold), "Lato", "Bold"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.font.getTypefaceName().toStdString());
    // The font keeps the name it was asked for; the look-and-feel picks another face to draw it.
    // In the last row the bold flag wins over the word "Regular" in the name.
    auto face = laf.getTypefaceForFont(r.font);
    ASSERT_NE(face, nullptr);
    // A weight such as "Heavy" may be part of the face's name or of its style, so the word is
    // searched for in both together.
    const juce::String both = face->getName() + " " + face->getStyle();
    EXPECT_TRUE(face->getName().startsWith(r.family)) << both;
    if (r.styleWord) {
      EXPECT_TRUE(both.contains(r.styleWord)) << both;
    }
  }
  auto sans = laf.getTypefaceForFont(juce::Font("Sans Serif", 14.f, juce::Font::plain));
  // Which face is the default sans serif depends on the machine, so the expected name is asked
  // from JUCE and not written down here.
  auto fallback = juce::Font::getDefaultTypefaceForFont(
      juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.f, juce::Font::plain));
  ASSERT_NE(sans, nullptr);
  EXPECT_EQ(sans->getName(), fallback->getName());
}

//==============================================================================
TEST_F(LookAndFeel, ThemeColoursAreReadAtEveryPaint) {
  setThemeColour("patcher_inactive_tab", juce::Colour(10, 20, 30));
  Canvas first(40, 20);
  zel::uikit::paintBarBackground(first.g, 40, 20, false, false);
  EXPECT_PRED3(near, first.at(20, 10), juce::Colour(10, 20, 30), 1);
  // The second colour is far from the first, so a value kept from the first paint would fail the
  // check below.
  setThemeColour("patcher_inactive_tab", juce::Colour(240, 30, 90));
  Canvas second(40, 20);
  zel::uikit::paintBarBackground(second.g, 40, 20, false, false);
  EXPECT_PRED3(near, second.at(20, 10), juce::Colour(240, 30, 90), 1);
  // And a component repainting after the change shows the new colour.
  TwoTabs tabs(laf);
  auto &bar = tabs.bar;
  setThemeColour("patcher_inactive_tab", juce::Colour(5, 90, 200));
  // The second tab is not in front, so it is painted in the inactive colour that was set after the
  // bar had been built.
  EXPECT_PRED3(near, ui::snapshot(*bar.getTabButton(1)).getPixelAt(3, 12), juce::Colour(5, 90, 200), 2);
  // An unknown id is not an error: it gives fully transparent black, so drawing with it leaves no
  // mark.
  EXPECT_EQ(zel::uikit::themeColour("no_such_colour_id"), juce::Colour(0x00000000));
}

TEST_F(LookAndFeel, RowTextStartsAfterTheIconColumns) {
  // The second icon moves the text from column 36 to 54. These 18 pixels hold the 14-pixel icon
  // and some space.
  juce::Image icon(juce::Image::ARGB, 14, 14, true);
  icon.clear(icon.getBounds(), juce::Colours::red);
  const juce::Font font(14.f);
  struct Row {
    const juce::Image *second;
    int textStart;
  } rows[] = {{nullptr, 36}, {&icon, 54}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.textStart);
    Canvas c(300, 22);
    // Leaves a transparent colour in the graphics context, so the text becomes visible only if
    // paintRowItem sets a colour of its own.
    c.g.setColour(juce::Colours::transparentBlack);
    // The first icon is a null image in both rows and the text still does not start before column
    // 36, so that icon's space is kept even when it is empty.
    zel::uikit::paintRowItem(c.g, 300, 22, false, false, font, juce::Image(), r.second, "Mm", "tail", true);
    const auto ink = inkColumns(c.image, 0, 300);
    EXPECT_GE(ink.first, r.second ? 36 : r.textStart);
    // The search starts two columns before the text, which skips the red icon and still catches
    // text that begins too early.
    EXPECT_GE(inkColumns(c.image, r.textStart - 2, 300).first, r.textStart);
    EXPECT_PRED3(near, c.at(r.textStart + 200, 11), juce::Colour(0x00000000), 0);
  }
}

TEST_F(LookAndFeel, SliderTextBoxTakesTheSlidersColours) {
  juce::Slider slider;
  slider.setColour(juce::Slider::textBoxTextColourId, juce::Colour(1, 2, 3));
  slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(200, 100, 50));
  slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(9, 8, 7));
  for (auto style : {juce::Slider::LinearBar, juce::Slider::LinearHorizontal}) {
    SCOPED_TRACE((int)style);
    slider.setSliderStyle(style);
    // The caller owns the label that createSliderTextBox returns, so it is held in a unique_ptr
    // and freed after each style.
    std::unique_ptr<juce::Label> l(laf.createSliderTextBox(slider));
    const bool bar = style == juce::Slider::LinearBar;
    EXPECT_EQ(l->getName(), "n");
    EXPECT_EQ(l->getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(l->getFont().getTypefaceName(), "Arial");
    EXPECT_FLOAT_EQ(l->getFont().getHeight(), 14.f);
    EXPECT_EQ(l->findColour(juce::Label::textColourId), juce::Colour(1, 2, 3));
    EXPECT_EQ(l->findColour(juce::TextEditor::textColourId), juce::Colour(1, 2, 3));
    // In the bar style the box lies over the bar itself. The label's background is then clear so
    // that the bar shows through, and the editor that opens for typing covers it at 70 per cent.
    // In the other style both are opaque.
    EXPECT_EQ(l->findColour(juce::Label::backgroundColourId), bar ? juce::Colour(0x00000000) : juce::Colour(200, 100, 50));
    EXPECT_EQ(l->findColour(juce::TextEditor::backgroundColourId), juce::Colour(200, 100, 50).withAlpha(bar ? 0.7f : 1.f));
    EXPECT_EQ(l->findColour(juce::Label::outlineColourId), juce::Colour(9, 8, 7));
    EXPECT_EQ(l->findColour(juce::TextEditor::outlineColourId), juce::Colour(9, 8, 7));
  }
}

TEST_F(LookAndFeel, SectionHeadersAndTheirTriangles) {
  // The header's gradient and its top line; darkened when selected.
  for (bool darken : {false, true}) {
    SCOPED_TRACE(darken);
    Canvas c(100, 20);
    zel::uikit::fillHeaderBackground(c.g, 100, 20, darken, true);
    // Gives the colour to expect: the plain one, or the same colour darkened by 0.4, so one set of
    // checks serves both states.
    auto tone = [darken](juce::Colour k) { return darken ? k.darker(0.4f) : k; };
    EXPECT_PRED3(near, c.at(50, 0), tone(juce::Colour(153, 153, 153)), 1);
    EXPECT_PRED3(near, c.at(50, 19), tone(juce::Colour(153, 153, 153)), 1);
    // Row 1 is already a step into the gradient, so it may differ a little from the starting
    // colour; hence the wider tolerance of 6.
    EXPECT_PRED3(near, c.at(50, 1), tone(juce::Colour(236, 237, 250)), 6);
  }
  // Open points down: ink below the middle at x = 13; closed points right:
  // ink at the middle's right end and none left of x = 9.
  const juce::Colour ink(200, 20, 20);
  Canvas open(40, 20), closed(40, 20);
  zel::uikit::drawDisclosureTriangle(open.g, ink, 40, 20, true);
  zel::uikit::drawDisclosureTriangle(closed.g, ink, 40, 20, false);
  EXPECT_GT(open.at(13, 12).getAlpha(), 120);
  EXPECT_EQ(open.at(13, 4).getAlpha(), 0);
  EXPECT_GT(closed.at(15, 10).getAlpha(), 120);
  EXPECT_EQ(closed.at(13, 15).getAlpha(), 0);
  // Column 10 is the closed triangle's flat left side; its ink reaches at least to column 15 at
  // half height.
  EXPECT_EQ(inkColumns(closed.image, 0, 40).first, 10);
  // The header draws its triangle in its text colour and the title after it.
  setThemeColour("toolbar_disabled_active", ink);
  Canvas header(200, 20);
  zel::uikit::paintSectionHeader(header.g, 200, 20, false, "Mm", true, true, juce::Font(14.f), "2 items", false);
  // The theme colour set above is the same ink as before, and column 13 lies inside the triangle,
  // left of the title.
  EXPECT_PRED3(near, header.at(13, 9), ink, 8);
}

}  // namespace
