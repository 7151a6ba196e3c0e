/*
 * Draws the box, cross and label with sizes taken from the font height, in a theme colour looked
 * up at each paint.
 */
#include "uikit/CheckBoxToggleButton.h"

#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

CheckBoxToggleButton::CheckBoxToggleButton(const juce::String &text)
    : juce::ToggleButton(text), colourName(ps_) {}

void CheckBoxToggleButton::paintButton(juce::Graphics &g, bool, bool) {
  // A font height of 16 gives a 13-pixel square from x 4 to 17; the cross spans 7 to 14, three
  // pixels inside each edge.
  const float F = font.getHeight(), s = F - 3.f;
  const float y0 = ((float)getHeight() - s) * 0.5f;
  juce::Colour c = zel::uikit::themeColour(colourName->s_name);
  if (!isEnabled()) c = c.withMultipliedAlpha(0.5f);
  g.setColour(c);
  g.drawRect(juce::Rectangle<float>(4.f, y0, s, s), 1.f);
  if (getToggleState()) {
    g.drawLine(7.f, y0 + 3.f, s + 1.f, y0 + s - 3.f, 2.f);
    g.drawLine(7.f, y0 + s - 3.f, s + 1.f, y0 + 3.f, 2.f);
  }
  g.setFont(font);
  g.drawText(getButtonText(), juce::Rectangle<float>(F + 7.f, 0.f, (float)getWidth() - (s + 8.5f), (float)getHeight()),
             juce::Justification::centredLeft, true);
}
