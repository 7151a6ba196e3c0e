/*
 * Paints bars, list rows and section headers straight into the caller's graphics context, working
 * from 0, 0 to the given width and height. A section header is built in layers:
 * fillHeaderBackground first, then the triangle, then the texts over both. Both
 * drawDisclosureTriangle overloads end in fillDisclosureTriangle, while createRoundedPath only
 * appends geometry and draws nothing. Except for the overload taking an area, the painters leave
 * their last colour and font set in the context.
 */
#include "uikit/rowpainters.h"

#include "uikit/theme.h"

namespace zel::uikit {

void paintBarBackground(juce::Graphics &g, int width, int height, bool, bool) {
  g.setColour(themeColour("patcher_inactive_tab"));
  g.fillRect(0, 0, width, height);
  g.setColour(themeColour("patcher_tab_top_line"));
  g.drawLine(0.f, 1.f, (float)width, 1.f, 1.f);
  g.setColour(themeColour("patcher_tab_bottom_line"));
  g.drawLine(0.f, (float)height - 1.f, (float)width, (float)height - 1.f, 1.f);
}

void paintBarBackground(juce::Component &bar, juce::Graphics &g, bool active) {
  paintBarBackground(g, bar.getWidth(), bar.getHeight(), false, active);
}

void paintRowItem(juce::Graphics &g, int width, int height, bool, bool, const juce::Font &font,
                  const juce::Image &icon, const juce::Image *secondIcon, const juce::String &text,
                  const juce::String &secondText, bool dash) {
  g.fillRect(0, 0, width, height);
  // Must come after the fill, which uses the caller's colour. JUCE draws images at the current
  // opacity, so this colour's alpha also applies to the icons.
  g.setColour(themeColour("zelwindow_posttext"));
  if (icon.isValid()) g.drawImageAt(icon, 18, 4);
  int x = 36;
  if (secondIcon && secondIcon->isValid()) {
    g.drawImageAt(*secondIcon, 36, 4);
    x = 54;
  }
  if (x >= width) return;
  const juce::Font bold = font.boldened();
  g.setFont(bold);
  g.drawText(text, x, 0, width - x, height, juce::Justification::centredLeft, true);
  if (secondText.isEmpty()) return;
  // Measured in the bold font the text is drawn in, so the second text starts where the first
  // ends: with x 36, a text 60 wide and a width of 200, it starts at 96 and has 104 left.
  const int textWidth = bold.getStringWidth(text);
  if (x + textWidth >= width) return;
  juce::Font plain(font);
  // Clears only the bold flag; an italic or underlined font from the caller stays so.
  plain.setBold(false);
  g.setFont(plain);
  g.drawText((dash ? " - " : " ") + secondText, x + textWidth, 0, width - x - textWidth, height,
             juce::Justification::centredLeft, false);
}

void fillHeaderBackground(juce::Graphics &g, int width, int height, bool darken, bool bottomLine) {
  auto tone = [darken](juce::Colour c) { return darken ? c.darker(0.4f) : c; };
  juce::ColourGradient gradient(tone(juce::Colour(236, 237, 250)), 0.f, 0.f, tone(juce::Colour(189, 192, 212)), 0.f,
                                (float)(height - 1), false);
  // The two middle stops nearly coincide, which gives a visible step instead of a smooth blend: at
  // height 21 the gradient ends at y 20 and the step lies between y 10 and 10.2.
  gradient.addColour(0.5, tone(juce::Colour(225, 228, 243)));
  gradient.addColour(0.51, tone(juce::Colour(219, 221, 239)));
  g.setGradientFill(gradient);
  g.fillRect(0, 0, width, height);
  g.setColour(tone(juce::Colour(153, 153, 153)));
  g.fillRect(0, 0, width, 1);
  if (bottomLine) g.fillRect(0, height - 1, width, 1);
}

void paintSectionHeader(juce::Graphics &g, int width, int height, bool selected, const juce::String &title,
                        bool hasTriangle, bool open, const juce::Font &font, const juce::String &secondText,
                        bool bottomLine) {
  const juce::Colour text = themeColour(selected ? "toolbar_enabled_off" : "toolbar_disabled_active");
  fillHeaderBackground(g, width, height, selected, bottomLine);
  int x = 4;
  if (hasTriangle) {
    drawDisclosureTriangle(g, text, width, height, open);
    x = 23;
  }
  g.setColour(text);
  g.setFont(font);
  g.drawText(title, x, 0, width - x, height, juce::Justification::centredLeft, true);
  if (!open || secondText.isEmpty()) return;
  // Right-aligned with a 5 pixel margin: at width 200 a second text 50 wide starts at 145, and is
  // drawn only if the title ends before that.
  const int x2 = width - font.getStringWidth(secondText) - 5;
  if (x + font.getStringWidth(title) < x2)
    g.drawText(secondText, x2, 0, width - x2, height, juce::Justification::centredLeft, false);
}

void fillDisclosureTriangle(juce::Graphics &g, juce::Colour colour, float y, bool open) {
  juce::Path p;
  if (open)
    p.addTriangle(9.f, y - 4.f, 13.5f, y + 4.f, 18.f, y - 4.f);
  else
    p.addTriangle(10.f, y - 4.5f, 17.f, y, 10.f, y + 4.5f);
  g.setColour(colour);
  g.fillPath(p);
}

void drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int, int height, bool open) {
  // Integer division keeps the centre on a whole pixel: height 21 gives 10.
  fillDisclosureTriangle(g, colour, (float)(height / 2), open);
}

void drawDisclosureTriangle(juce::Graphics &g, juce::Rectangle<float> area, juce::Colour colour, bool open, bool) {
  // setOrigin shifts all later drawing, so the saved state puts the caller's origin back on
  // return.
  const juce::Graphics::ScopedSaveState state(g);
  g.setOrigin(area.getTopLeft().toInt());
  drawDisclosureTriangle(g, colour, (int)area.getWidth(), (int)area.getHeight(), open);
}

void createRoundedPath(juce::Path &path, float x, float y, float w, float h, float c, bool curveTopLeft,
                       bool curveTopRight, bool curveBottomLeft, bool curveBottomRight) {
  constexpr float pi = juce::MathConstants<float>::pi;
  // Runs clockwise from the top left, with JUCE arc angles measured clockwise from twelve o'clock.
  // Each line stops where the next arc begins: for a 100 by 20 box at 0, 0 with c 5, the path
  // starts at 0, 5, curves to 5, 0 and runs on to 95, 0. The arcs fit only while d is no larger
  // than w or h, as c is not clamped.
  const float d = 2.f * c;
  if (curveTopLeft) {
    path.startNewSubPath(x, y + c);
    path.addArc(x, y, d, d, 1.5f * pi, 2.f * pi);
  } else {
    path.startNewSubPath(x, y);
  }
  if (curveTopRight) {
    path.lineTo(x + w - c, y);
    path.addArc(x + w - d, y, d, d, 0.f, 0.5f * pi);
  } else {
    path.lineTo(x + w, y);
  }
  if (curveBottomRight) {
    path.lineTo(x + w, y + h - c);
    path.addArc(x + w - d, y + h - d, d, d, 0.5f * pi, pi);
  } else {
    path.lineTo(x + w, y + h);
  }
  if (curveBottomLeft) {
    path.lineTo(x + c, y + h);
    path.addArc(x, y + h - d, d, d, pi, 1.5f * pi);
  } else {
    path.lineTo(x, y + h);
  }
  path.closeSubPath();
}

}  // namespace zel::uikit
