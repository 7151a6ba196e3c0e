// The shell gives the canvas and the toolkit its look-and-feel classes before
// main (both lie below the shell).
#include "app/JPopupMenuLookAndFeel.h"
#include "app/PatcherLookAndFeel.h"
#include "uikit/lookandfeels.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
  zel::uikit::setLookAndFeelFactories([]() -> juce::LookAndFeel * { return new ZelLookAndFeel(); },
                                      []() -> juce::LookAndFeel * { return new PatcherLookAndFeel(); });
  zel::uikit::setPopupMenuLookFactory([]() -> zel::uikit::PopupMenuLook * { return new JPopupMenuLookAndFeel(); });
  return true;
}();

}  // namespace
