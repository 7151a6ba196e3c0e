// The application look-and-feel's tabs, table headers and toolbars.
#include "app/ZelLookAndFeel.h"

#include <cmath>

#include "uikit/rowpainters.h"
#include "uikit/theme.h"

using zel::uikit::interfaceFont;
using zel::uikit::themeColour;

namespace {

constexpr juce::juce_wchar kPopupArrow = 0x25BE;
// The gap and arrow width, in pixels, count both in centring a title that has an arrow and in
// placing the arrow, so a change to either moves the text as well.
constexpr float kArrowGap = 4, kArrowWidth = 7;

bool isSideways(const juce::TabBarButton &button) {
  const auto o = button.getTabbedButtonBar().getOrientation();
  return o == juce::TabbedButtonBar::TabsAtLeft || o == juce::TabbedButtonBar::TabsAtRight;
}

// A button that paints nothing, for the toolbar's missing-items slot.
class DummyButton : public juce::Button {
 public:
  explicit DummyButton(const juce::String &name) : juce::Button(name) {}
  // juce::Button leaves this pure virtual, so it has to be defined even to draw nothing. The
  // button stays a real component and can still receive clicks.
  void paintButton(juce::Graphics &, bool, bool) override {}
};

}  // namespace

int ZelLookAndFeel::getTabButtonSpaceAroundImage() { return 0; }
// With no overlap, tabs stand edge to edge, so the one divider that fillTabButtonShape draws at a
// tab's right side is enough between neighbours.
int ZelLookAndFeel::getTabButtonOverlap(int) { return 0; }

int ZelLookAndFeel::getTabButtonBestWidth(juce::TabBarButton &button, int tabDepth) {
  const juce::String text = button.getButtonText().trim();
  const juce::Font font("Lucida Grande", 13.6f, juce::Font::bold);
  // The measured title includes a trailing pop-up arrow, if there is one. The overlap term is zero
  // while getTabButtonOverlap returns 0.
  int width = font.getStringWidth(text) + 2 * getTabButtonOverlap(tabDepth) + 30;
  // Titles of two or more characters get at least 60 pixels: one 20 wide gives 50 and is raised to
  // 60, one 45 wide gives 75 and stays. A single character or an empty title keeps its text width
  // plus 30.
  if (text.length() >= 2) width = juce::jmax(width, 60);
  return width;
}

void ZelLookAndFeel::drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver,
                                   bool isMouseDown) {
  juce::Path shape;
  createTabButtonShape(button, shape, isMouseOver, isMouseDown);
  // The fill covers the whole button, so the text has to be drawn after it.
  fillTabButtonShape(button, g, shape, isMouseOver, isMouseDown);
  drawTabButtonText(button, g, isMouseOver, isMouseDown);
}

void ZelLookAndFeel::drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver,
                                       bool isMouseDown) {
  juce::Font font = interfaceFont(12.6f, juce::Font::bold);
  // The underline is the sign of keyboard focus; false means that focus in a child component does
  // not count.
  font.setUnderline(button.hasKeyboardFocus(false));
  int w = button.getWidth(), h = button.getHeight();
  if (isSideways(button)) std::swap(w, h);
  juce::Colour c;
  if (button.isFrontTab()) {
    c = themeColour("patcher_tab_text_active");
  } else {
    c = themeColour("patcher_tab_text_inactive");
    if (isMouseOver || isMouseDown) {
      const juce::Colour tab = themeColour("patcher_inactive_tab");
      // Under the mouse, the text of a back tab moves away from the tab's own colour: text at
      // least as bright as the tab gets brighter, darker text gets darker. Contrast therefore
      // grows in light and dark themes alike.
      c = c.getPerceivedBrightness() >= tab.getPerceivedBrightness() ? c.brighter(0.37f) : c.darker(0.37f);
    }
  }
  g.setColour(c);
  g.setFont(font);
  juce::String text = button.getButtonText().trim();
  // A title ending in the pop-up arrow (the inspector's "All" tab) gets the
  // arrow drawn, since the interface faces have no glyph for it.
  if (text.getLastCharacter() != kPopupArrow) {
    // An empty title also comes here, as its last character is 0. One line is allowed per 12
    // pixels of height: 24 gives two, and anything lower still gets one.
    g.drawFittedText(text, 0, 0, w, h, juce::Justification::centred, juce::jmax(1, h / 12));
    return;
  }
  // Spaces before the arrow go too, so that the distance to the drawn arrow is kArrowGap alone.
  text = text.dropLastCharacters(1).trimEnd();
  const float textWidth = font.getStringWidthFloat(text);
  // Text, gap and arrow are centred as one block. With w 100 and a text 40 wide, (100 - 40 - 4 -
  // 7) / 2 is 24.5, floored to 24; the arrow then runs from 68 to 75.
  const float left = std::floor(((float)w - textWidth - kArrowGap - kArrowWidth) / 2);
  g.drawText(text, juce::Rectangle<float>(left, 0, textWidth + 1, (float)h), juce::Justification::centredLeft, false);
  const float ax = left + textWidth + kArrowGap, ay = std::floor((float)h / 2) - 1;
  juce::Path arrow;
  arrow.addTriangle(ax, ay, ax + kArrowWidth, ay, ax + kArrowWidth / 2, ay + kArrowWidth * 0.6f);
  g.fillPath(arrow);
}

// Empty to keep the base class from painting here; the lines along the tabs come from
// fillTabButtonShape, button by button.
void ZelLookAndFeel::drawTabAreaBehindFrontButton(juce::TabbedButtonBar &, juce::Graphics &, int, int) {}

// JUCE also uses this shape for hit testing, so the full rectangle makes the whole button
// clickable.
void ZelLookAndFeel::createTabButtonShape(juce::TabBarButton &button, juce::Path &p, bool, bool) {
  p.addRectangle(0.f, 0.f, (float)button.getWidth(), (float)button.getHeight());
}

void ZelLookAndFeel::fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &p, bool,
                                        bool) {
  const auto r = p.getBounds();
  const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
  const bool front = button.isFrontTab();
  g.setColour(themeColour(front ? "patcher_active_tab" : "patcher_inactive_tab"));
  g.fillPath(p);
  g.setColour(themeColour("patcher_tab_top_line"));
  g.drawLine(x, y + 1, x + w, y + 1, 1.f);
  // Only back tabs get the divider, which stops 3 pixels short at the top and bottom. The front
  // tab is set off by its fill.
  if (!front) g.drawLine(x + w, y + 3, x + w, y + h - 3, 1.f);
  g.setColour(themeColour("patcher_tab_bottom_line"));
  g.drawLine(x, y + h - 1, x + w, y + h - 1, 1.f);
}

//==============================================================================
void ZelLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) {
  const int width = header.getWidth(), height = header.getHeight();
  g.setColour(themeColour("toolbar_background_active"));
  g.fillRect(0, 0, width, height);
  g.setColour(juce::Colours::white.withAlpha(0.2f));
  g.fillRect(0, height - 1, width, 1);
  // Both calls count visible columns only, so i is a position on screen and not a column id. The
  // dividers end one pixel early, or the translucent white would be laid twice where they meet the
  // bottom line.
  for (int i = header.getNumColumns(true); --i >= 0;)
    g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, height - 1);
}

void ZelLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &,
                                           const juce::String &columnName, int, int width, int height, bool,
                                           bool isMouseDown, int columnFlags) {
  // JUCE paints the header background first, so this fill hides the bottom line and the divider
  // within a pressed column.
  if (isMouseDown) {
    g.setColour(themeColour("toolbar_background_active"));
    g.fillRect(0, 0, width, height);
  }
  float right = (float)(width - 6);
  const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
  const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
  if (forwards || backwards) {
    // Forwards puts the tip at 0.4 of the height and the base at 0.6, pointing up; backwards swaps
    // them. At height 20 the side is 6, and x lies 7.5 left of the margin.
    const float hf = (float)height, t = (forwards ? 0.4f : 0.6f) * hf, side = 0.3f * hf;
    const float x = right - 1.25f * side;
    juce::Path triangle;
    triangle.addTriangle(x, hf - t, x + side / 2, t, x + side, hf - t);
    g.setColour(themeColour("toolbar_enabled_on"));
    g.fillPath(triangle);
    // The title now has to end where the triangle begins. In a column 100 wide and 20 high its
    // width falls from 86 to 78.
    right = x;
  }
  // Tested only after the triangle, so a sorted column without a name still shows its direction.
  if (columnName.isEmpty()) return;
  g.setColour(themeColour("zelwindow_posttext"));
  g.setFont(interfaceFont(14.f, juce::Font::bold));
  g.drawFittedText(columnName, 8, 0, (int)right - 8, height, juce::Justification::centredLeft, 1);
}

//==============================================================================
void ZelLookAndFeel::drawMenuBarBackground(juce::Graphics &g, int, int, bool, juce::MenuBarComponent &) {
  g.fillAll(themeColour("menu_background"));
}

void ZelLookAndFeel::drawMenuBarItem(juce::Graphics &g, int width, int height, int itemIndex,
                                     const juce::String &itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                     juce::MenuBarComponent &bar) {
  juce::Colour text = themeColour("menu_text");
  // A disabled bar ignores the mouse and open menus. Otherwise an item stays highlighted while its
  // menu is open, even when the mouse has left it.
  if (!bar.isEnabled()) {
    text = text.withMultipliedAlpha(0.5f);
  } else if (isMenuOpen || isMouseOverItem) {
    g.fillAll(themeColour("menu_highlighted_background"));
    text = themeColour("menu_highlighted_text");
  }
  g.setColour(text);
  // JUCE's default item width is measured with getMenuBarFont too; another font here could stop
  // the text fitting its item.
  g.setFont(getMenuBarFont(bar, itemIndex, itemText));
  g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
void ZelLookAndFeel::paintToolbarBackground(juce::Graphics &g, int width, int height, juce::Toolbar &) {
  zel::uikit::paintBarBackground(g, width, height, false, false);
}

// The toolbar takes ownership of the returned button and uses it at once, so this must not return
// null.
juce::Button *ZelLookAndFeel::createToolbarMissingItemsButton(juce::Toolbar &) {
  auto *b = new DummyButton("DummyToolbarMissingItemsButton");
  // Otherwise keyboard focus could land on a button that nobody can see.
  b->setWantsKeyboardFocus(false);
  return b;
}

// Empty, so the bar's background shows through and this function marks neither hover nor press.
void ZelLookAndFeel::paintToolbarButtonBackground(juce::Graphics &, int, int, bool, bool,
                                                  juce::ToolbarItemComponent &) {}
