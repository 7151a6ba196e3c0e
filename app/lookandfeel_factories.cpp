// The shell gives the canvas its look-and-feel classes and the toolkit its
// bar painter before main (both lie below the shell).
#include "app/JPopupMenuLookAndFeel.h"
#include "app/PatcherLookAndFeel.h"
#include "uikit/lookandfeels.h"

namespace {

// The find bar's background, in the shell's look only.
bool paintBar(juce::Component &bar, juce::Graphics &g, int width, int height, bool active) {
  if (!dynamic_cast<ZelLookAndFeel *>(&bar.getLookAndFeel())) return false;
  ZelLookAndFeel::paintBarBackground(g, width, height, false, active);
  return true;
}

void paintTriangle(juce::Graphics &g, juce::Colour colour, int width, int height, bool open, bool) {
  ZelLookAndFeel::drawDisclosureTriangle(g, colour, width, height, open);
}

[[maybe_unused]] const bool g_registered = [] {
  zel::uikit::setLookAndFeelFactories([]() -> juce::LookAndFeel * { return new ZelLookAndFeel(); },
                                      []() -> juce::LookAndFeel * { return new PatcherLookAndFeel(); });
  zel::uikit::setPopupMenuLookFactory([]() -> zel::uikit::PopupMenuLook * { return new JPopupMenuLookAndFeel(); });
  zel::uikit::setBarPainter(paintBar);
  zel::uikit::setDisclosureTrianglePainter(paintTriangle);
  return true;
}();

}  // namespace
