// The drawing functions that bars, sectioned lists and buttons call
// directly: bar backgrounds, list rows and section headers, the disclosure
// triangle and the outline with chosen rounded corners.
#include "app/ZelLookAndFeel.h"

#include "uikit/rowpainter.h"

// Uses the colours and line positions of a back tab in fillTabButtonShape, so change the two
// together to keep them matching. The two flags have no effect.
void ZelLookAndFeel::paintBarBackground(juce::Graphics &g, int width, int height, bool, bool) {
  g.setColour(themeColour("patcher_inactive_tab"));
  g.fillRect(0, 0, width, height);
  g.setColour(themeColour("patcher_tab_top_line"));
  g.drawLine(0.f, 1.f, (float)width, 1.f, 1.f);
  g.setColour(themeColour("patcher_tab_bottom_line"));
  g.drawLine(0.f, (float)height - 1.f, (float)width, (float)height - 1.f, 1.f);
}

void ZelLookAndFeel::paintRowItem(juce::Graphics &g, int width, int height, bool over, bool down,
                                  const juce::Font &font, const juce::Image &icon, const juce::Image *secondIcon,
                                  const juce::String &text, const juce::String &secondText, bool dash) {
  // The qualification is needed: the bare name would find this member first, and it would call
  // itself without end.
  zel::uikit::paintRowItem(g, width, height, over, down, font, icon, secondIcon, text, secondText, dash);
}

// Every colour passes through tone, so darken shifts the fill and the lines together. The colours
// are fixed and do not follow the theme.
void ZelLookAndFeel::fillHeaderBackground(juce::Graphics &g, int width, int height, bool darken, bool bottomLine) {
  auto tone = [darken](juce::Colour c) { return darken ? c.darker(0.4f) : c; };
  juce::ColourGradient gradient(tone(juce::Colour(236, 237, 250)), 0.f, 0.f, tone(juce::Colour(189, 192, 212)), 0.f,
                                (float)(height - 1), false);
  gradient.addColour(0.5, tone(juce::Colour(225, 228, 243)));
  // The stops at 0.5 and 0.51 make a nearly hard step halfway down; at height 21 it falls at about
  // y 10.
  gradient.addColour(0.51, tone(juce::Colour(219, 221, 239)));
  g.setGradientFill(gradient);
  g.fillRect(0, 0, width, height);
  g.setColour(tone(juce::Colour(153, 153, 153)));
  g.fillRect(0, 0, width, 1);
  if (bottomLine) g.fillRect(0, height - 1, width, 1);
}

void ZelLookAndFeel::paintSectionHeader(juce::Graphics &g, int width, int height, bool selected,
                                        const juce::String &title, bool hasTriangle, bool open,
                                        const juce::Font &font, const juce::String &secondText, bool bottomLine) {
  const juce::Colour text = themeColour(selected ? "toolbar_enabled_off" : "toolbar_disabled_active");
  fillHeaderBackground(g, width, height, selected, bottomLine);
  int x = 4;
  if (hasTriangle) {
    drawDisclosureTriangle(g, text, width, height, open);
    // The triangle reaches at most x 18, which leaves 5 pixels before the title.
    x = 23;
  }
  g.setColour(text);
  g.setFont(font);
  g.drawText(title, x, 0, width - x, height, juce::Justification::centredLeft, true);
  // The second text appears only in an open section.
  if (!open || secondText.isEmpty()) return;
  // It is dropped whole if the title would reach it. At width 200 a second text 40 wide starts at
  // 155, so after a triangle the title must be narrower than 132.
  const int x2 = width - font.getStringWidth(secondText) - 5;
  if (x + font.getStringWidth(title) < x2)
    g.drawText(secondText, x2, 0, width - x2, height, juce::Justification::centredLeft, false);
}

// Open points down, closed points right. The horizontal positions are fixed, and
// paintSectionHeader's text offset relies on them.
void ZelLookAndFeel::drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int, int height, bool open) {
  const float y = (float)(height / 2);
  juce::Path p;
  if (open)
    p.addTriangle(9.f, y - 4.f, 13.5f, y + 4.f, 18.f, y - 4.f);
  else
    p.addTriangle(10.f, y - 4.5f, 17.f, y, 10.f, y + 4.5f);
  g.setColour(colour);
  g.fillPath(p);
}

// Adds one closed outline to the path, clockwise from the top left, and does not clear what the
// path already holds. The radius c should be at most half the shorter side, or neighbouring curves
// overlap.
void ZelLookAndFeel::createRoundedPath(juce::Path &path, float x, float y, float w, float h, float c,
                                       bool curveTopLeft, bool curveTopRight, bool curveBottomLeft,
                                       bool curveBottomRight) {
  constexpr float pi = juce::MathConstants<float>::pi;
  // addArc takes the box of the full ellipse, hence the diameter; its angles run clockwise from
  // the top.
  const float d = 2.f * c;
  if (curveTopLeft) {
    path.startNewSubPath(x, y + c);
    path.addArc(x, y, d, d, 1.5f * pi, 2.f * pi);
  } else {
    path.startNewSubPath(x, y);
  }
  if (curveTopRight) {
    path.lineTo(x + w - c, y);
    // With x 0, w 100 and c 8, the edge stops at 92 and the arc's box spans 84 to 100.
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
  // Draws the left side, back up to the start point, which lies c lower when the top left is
  // curved.
  path.closeSubPath();
}
