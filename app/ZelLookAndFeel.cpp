// The application look-and-feel: scroll bars, buttons, menus, slider text
// boxes, tooltips and window borders. Tabs, headers and toolbars are in
// ZelLookAndFeel_bars.cpp, the font faces in ZelLookAndFeel_fonts.cpp.
#include "app/ZelLookAndFeel.h"

#include "uikit/ZelCaretComponent.h"
#include "uikit/contrast.h"
#include "uikit/rowpainters.h"
#include "zel/host/jgraphics.h"
#include "uikit/theme.h"

using zel::uikit::backdropOf;
using zel::uikit::contrastRatio;
using zel::uikit::createRoundedPath;
using zel::uikit::interfaceFont;
using zel::uikit::readableOn;
using zel::uikit::themeColour;

namespace {

// A menu item's text is at most this many times shorter than the item.
constexpr float kMenuFontShare = 1.3f;
// The least contrast of a control's outline against its background.
constexpr double kControlContrast = 3.0;

}  // namespace

ZelLookAndFeel::ZelLookAndFeel() {
  setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xff808080));
  setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0x00000000));
  setColour(popupWindowFillColourId, juce::Colour::fromFloatRGBA(198 / 255.f, 198 / 255.f, 198 / 255.f, 0.95f));
}

ZelLookAndFeel::~ZelLookAndFeel() = default;

//==============================================================================
void ZelLookAndFeel::drawScrollbarButton(juce::Graphics &, juce::ScrollBar &, int, int, int, bool, bool, bool) {}

void ZelLookAndFeel::drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool isMouseOver,
                                   bool isMouseDown) {
  juce::ignoreUnused(width, height);
  if (thumbSize <= 0) return;
  const bool fading = bar.fadesOut();
  const float inset = fading ? 2.f : 4.f, thickness = fading ? 7.f : 8.f;
  juce::Path thumb;
  if (vertical)
    thumb.addRoundedRectangle((float)x + inset, (float)thumbStart + 4.f, thickness, (float)thumbSize - 8.f, 4.f);
  else
    thumb.addRoundedRectangle((float)thumbStart + 4.f, (float)y + inset, (float)thumbSize - 8.f, thickness, 4.f);
  const bool active = isMouseOver || isMouseDown;
  if (fading) {
    g.setColour(themeColour(active ? "scrollbar_fading_mouseover" : "scrollbar_fading_nonmouseover"));
    g.fillPath(thumb);
    g.setColour(juce::Colours::white.withAlpha(0.92f));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
    return;
  }
  if (bar.getRangeLimit().getLength() <= bar.getCurrentRange().getLength()) return;
  g.setColour(active ? juce::Colour(125, 125, 125) : juce::Colour(193, 193, 193));
  g.fillPath(thumb);
}

juce::ImageEffectFilter *ZelLookAndFeel::getScrollbarEffect() { return nullptr; }
int ZelLookAndFeel::getDefaultScrollbarWidth() { return 15; }
int ZelLookAndFeel::getScrollbarButtonSize(juce::ScrollBar &) { return 0; }
void ZelLookAndFeel::playAlertSound() {}

//==============================================================================
void ZelLookAndFeel::drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &, bool over,
                                          bool) {
  auto *window = dynamic_cast<juce::TopLevelWindow *>(button.getTopLevelComponent());
  const bool active = window && window->isActiveWindow();
  const float o = over ? 0.5f : 0.f;
  const float h = (float)button.getHeight() - 2.f * (2.5f + o);
  float w = (float)button.getWidth() - 2.f * o;
  if (!button.isConnectedOnRight()) w -= 1.f;
  juce::Path outline;
  createRoundedPath(outline, 0.5f + o, 2.5f + o, w, h, 0.43f * h, !button.isConnectedOnLeft(),
                    !button.isConnectedOnRight(), !button.isConnectedOnLeft(), !button.isConnectedOnRight());
  juce::Colour c = themeColour("zelwindow_posttext");
  if (!button.isEnabled())
    c = c.withAlpha(0.5f);
  else if (!active)
    c = c.withAlpha(0.85f);
  g.setColour(c);
  g.strokePath(outline, juce::PathStrokeType(over ? 2.f : 1.f));
}

// The theme's text colour unless it would not read on what the button
// stands on (the alert and file dialogs are light, patcher windows dark).
void ZelLookAndFeel::drawButtonText(juce::Graphics &g, juce::TextButton &button, bool over, bool down) {
  const juce::Colour back = backdropOf(button);
  juce::Colour c = themeColour("zelwindow_posttext");
  if (over && button.isEnabled()) c = c.brighter(0.1f);
  c = readableOn(c, back);
  button.setColour(juce::TextButton::textColourOffId, c);
  button.setColour(juce::TextButton::textColourOnId, c);
  juce::LookAndFeel_V2::drawButtonText(g, button, over, down);
}

void ZelLookAndFeel::drawToggleButton(juce::Graphics &g, juce::ToggleButton &button, bool over, bool down) {
  const float fontSize = juce::jmin(15.f, 0.75f * (float)button.getHeight());
  const float tick = 1.1f * fontSize;
  drawTickBox(g, button, 4.f, ((float)button.getHeight() - tick) * 0.5f, tick, tick, button.getToggleState(),
              button.isEnabled(), over, down);
  g.setColour(button.findColour(juce::ToggleButton::textColourId));
  g.setFont(fontSize);
  if (!button.isEnabled()) g.setOpacity(0.5f);
  auto area = button.getLocalBounds().withTrimmedLeft(juce::roundToInt(tick) + 10);
  area.setWidth(juce::jmax(0, area.getWidth() - 2));
  g.drawFittedText(button.getButtonText(), area, juce::Justification::centredLeft, 10);
}

void ZelLookAndFeel::drawTickBox(juce::Graphics &g, juce::Component &c, float x, float y, float w, float h,
                                 bool ticked, bool, bool, bool) {
  // The box's own colour unless its outline would be lost on the window.
  juce::Colour outline = c.findColour(juce::ToggleButton::tickDisabledColourId);
  const juce::Colour back = backdropOf(c);
  if (contrastRatio(back.withAlpha(1.f).overlaidWith(outline), back.withAlpha(1.f)) < kControlContrast)
    outline = readableOn(outline.withAlpha(1.f), back);
  g.setColour(outline);
  g.drawRoundedRectangle(x, y, w, h, 4.f, 1.f);
  if (!ticked) return;
  const juce::Path tick = getTickShape(0.75f);
  const juce::Rectangle<float> into(x + 4.f, y + 5.f, juce::jmax(0.f, w - 8.f), juce::jmax(0.f, h - 10.f));
  g.setColour(c.findColour(juce::ToggleButton::tickColourId));
  g.fillPath(tick, tick.getTransformToScaleToFit(into, false, juce::Justification::centred));
}

juce::CaretComponent *ZelLookAndFeel::createCaretComponent(juce::Component *keyFocusOwner) {
  return new ZelCaretComponent(keyFocusOwner);
}

//==============================================================================
void ZelLookAndFeel::drawPopupMenuBackground(juce::Graphics &g, int width, int height) {
  g.setColour(findColour(popupWindowFillColourId));
  if (popupMenuStyle == 2) {
    g.fillRect(0, 0, width, height);
    g.setColour(findColour(juce::PopupMenu::textColourId));
    g.drawRect(0, 0, width, height, 1);
    return;
  }
  g.fillRoundedRectangle(0.f, 0.f, (float)width, (float)height, 3.f);
}

void ZelLookAndFeel::drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String &text, const juce::String &shortcutKeyText,
                                       const juce::Drawable *icon, const juce::Colour *textColour) {
  const int w = area.getWidth(), h = area.getHeight();
  const float hf = (float)h;
  if (isSeparator) {
    g.setColour(juce::Colour(0x33000000));
    g.drawLine(5.5f, hf / 2, (float)w - 5.5f, hf / 2);
    g.setColour(juce::Colour(0x66ffffff));
    g.drawLine(5.5f, hf / 2 + 1, (float)w - 5.5f, hf / 2 + 1);
    return;
  }
  juce::Colour colour = textColour ? *textColour : findColour(juce::PopupMenu::textColourId);
  if (isHighlighted) {
    g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
    g.fillRect(1, 1, w - 2, h - 2);
    colour = findColour(juce::PopupMenu::highlightedTextColourId);
  }
  g.setColour(colour);
  if (!isActive) g.setOpacity(0.3f);
  juce::Font font = getPopupMenuFont();
  if (font.getHeight() > hf / kMenuFontShare) font.setHeight(hf / kMenuFontShare);
  g.setFont(font);
  const int m = popupTextMargin != 0 ? popupTextMargin : h;
  if (icon) {
    auto copy = icon->createCopy();
    copy->replaceColour(juce::Colours::black, isActive ? colour : colour.withAlpha(0.3f));
    const juce::Rectangle<float> into((float)(popupMenuStyle == 2 ? m : 2), 2.f, hf - 4.f, hf - 4.f);
    copy->drawWithin(g, into, juce::RectanglePlacement(0x124), 1.f);
  } else if (popupMenuStyle != 2 && isTicked) {
    const juce::Path tick = getTickShape(1.f);
    const float a = font.getAscent();
    const juce::Rectangle<float> into(2.f, hf / 2 - a / 2, (float)(m - 4), a);
    g.fillPath(tick, tick.getTransformToScaleToFit(into, true, juce::Justification::centred));
  }
  g.drawFittedText(text, m, 0, w - m - 4, h, juce::Justification::centredLeft, 1);
  if (shortcutKeyText.isNotEmpty()) {
    juce::Font small = font.withHeight(font.getHeight() * 0.75f);
    small.setHorizontalScale(0.95f);
    g.setFont(small);
    g.drawText(shortcutKeyText, m, 0, w - m - 8, h, juce::Justification::centredRight, true);
  }
  if (hasSubMenu) {
    const float a = 0.6f * getPopupMenuFont().getAscent(), x = (float)w - 0.6f * hf;
    juce::Path arrow;
    arrow.addTriangle(x, hf / 2 - a / 2, x, hf / 2 + a / 2, x + 0.6f * a, hf / 2);
    g.fillPath(arrow);
  }
}

juce::Font ZelLookAndFeel::getPopupMenuFont() { return interfaceFont(14.f, juce::Font::bold); }

void ZelLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardHeight,
                                               int &idealWidth, int &idealHeight) {
  if (isSeparator) {
    idealWidth = 50;
    idealHeight = standardHeight >= 1 ? standardHeight / 2 : 10;
    return;
  }
  juce::Font font = getPopupMenuFont();
  if (standardHeight < 1) {
    idealHeight = juce::roundToInt(font.getHeight() * popupItemHeightFactor);
  } else {
    idealHeight = standardHeight;
    if (font.getHeight() > (float)standardHeight / 1.5f) font.setHeight((float)standardHeight / 1.5f);
  }
  const int margin = popupTextMargin != 0 ? popupTextMargin : idealHeight;
  idealWidth = font.getStringWidth(text) + 2 * margin;
}

int ZelLookAndFeel::getMenuWindowFlags() {
  return juce::ComponentPeer::windowIsSemiTransparent |
         (popupMenuStyle == 2 ? 0 : juce::ComponentPeer::windowHasDropShadow);
}

int ZelLookAndFeel::getPopupMenuBorderSize() { return 1; }

juce::Label *ZelLookAndFeel::createSliderTextBox(juce::Slider &slider) {
  auto *l = new juce::Label("n", {});
  l->setJustificationType(juce::Justification::centred);
  l->setFont(juce::Font("Arial", 14.f, juce::Font::plain));
  const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
  const juce::Colour text = slider.findColour(juce::Slider::textBoxTextColourId);
  const juce::Colour back = slider.findColour(juce::Slider::textBoxBackgroundColourId);
  const juce::Colour outline = slider.findColour(juce::Slider::textBoxOutlineColourId);
  l->setColour(juce::Label::textColourId, text);
  l->setColour(juce::TextEditor::textColourId, text);
  l->setColour(juce::Label::backgroundColourId, bar ? juce::Colour(0x00000000) : back);
  l->setColour(juce::TextEditor::backgroundColourId, back.withAlpha(bar ? 0.7f : 1.f));
  l->setColour(juce::Label::outlineColourId, outline);
  l->setColour(juce::TextEditor::outlineColourId, outline);
  return l;
}

//==============================================================================
juce::Font ZelLookAndFeel::getTooltipFont() { return interfaceFont(13.f, juce::Font::plain); }

namespace {

juce::TextLayout tooltipLayout(const juce::String &text, const juce::Font &font, juce::Colour colour) {
  juce::AttributedString s;
  s.setJustification(juce::Justification::centred);
  s.append(text, font, colour);
  juce::TextLayout tl;
  tl.createLayoutWithBalancedLineLengths(s, 400.f);
  return tl;
}

}  // namespace

juce::Rectangle<int> ZelLookAndFeel::getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea) {
  const juce::TextLayout tl = tooltipLayout(tipText, getTooltipFont(), juce::Colours::black);
  const int w = (int)(tl.getWidth() + 14.f), h = (int)(tl.getHeight() + 6.f);
  return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                              screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
      .constrainedWithin(parentArea);
}

void ZelLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) {
  g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
  g.setColour(findColour(juce::TooltipWindow::outlineColourId));
  g.drawRect(0, 0, width, height, 1);
  tooltipLayout(text, getTooltipFont(), findColour(juce::TooltipWindow::textColourId))
      .draw(g, juce::Rectangle<float>((float)width, (float)height));
}

void ZelLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                               juce::ResizableWindow &) {
  const float t = (float)border.getTop();
  g.setColour(juce::Colour(0xff555555));
  g.drawRoundedRectangle(t / 2, t / 2, (float)w - t, (float)h - t, 15.f, t);
}
