#include "uikit/rowpainter.h"

#include "uikit/theme.h"

namespace zel::uikit {

void paintRowItem(juce::Graphics &g, int width, int height, bool, bool, const juce::Font &font,
                  const juce::Image &icon, const juce::Image *secondIcon, const juce::String &text,
                  const juce::String &secondText, bool dash) {
  g.fillRect(0, 0, width, height);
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
  const int textWidth = bold.getStringWidth(text);
  if (x + textWidth >= width) return;
  juce::Font plain(font);
  plain.setBold(false);
  g.setFont(plain);
  g.drawText((dash ? " - " : " ") + secondText, x + textWidth, 0, width - x - textWidth, height,
             juce::Justification::centredLeft, false);
}

}  // namespace zel::uikit
