// The shell gives the canvas its look-and-feel classes before main (the
// canvas, which makes them when JUCE starts, lies below the shell).
#include "app/PatcherLookAndFeel.h"
#include "uikit/lookandfeels.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
  zel::uikit::setLookAndFeelFactories([]() -> juce::LookAndFeel * { return new ZelLookAndFeel(); },
                                      []() -> juce::LookAndFeel * { return new PatcherLookAndFeel(); });
  return true;
}();

}  // namespace
