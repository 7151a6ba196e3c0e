#include "uikit/lookandfeels.h"

#include "graphics/jfont_internal.h"

namespace zel::uikit {
namespace {

LookAndFeelFactory g_application = nullptr;
LookAndFeelFactory g_patcher = nullptr;
BarPainter g_barPainter = nullptr;
// The bars' flat colour without the shell: a light grey.
constexpr juce::uint32 kStandInBarColour = 0xffe8e8e8;

// A look-and-feel takes JUCE's typeface hook, so the stand-in still asks
// the program's resolver which installed face draws a font.
class StandInLookAndFeel : public juce::LookAndFeel_V4 {
 public:
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override {
    return zel::graphics::typefaceForFont(font);
  }
};

class StandInPatcherLookAndFeel : public StandInLookAndFeel, public juce::DeletedAtShutdown {};

}  // namespace

void setLookAndFeelFactories(LookAndFeelFactory application, LookAndFeelFactory patcher) {
  g_application = application;
  g_patcher = patcher;
}

juce::LookAndFeel *newApplicationLookAndFeel() {
  return g_application ? g_application() : new StandInLookAndFeel();
}

juce::LookAndFeel &patcherLookAndFeel() {
  // The instance is a DeletedAtShutdown; the weak reference sees it go, so
  // a later start of JUCE makes a new one.
  static juce::WeakReference<juce::LookAndFeel> shared;
  if (!shared) shared = g_patcher ? g_patcher() : new StandInPatcherLookAndFeel();
  return *shared;
}

void setBarPainter(BarPainter painter) { g_barPainter = painter; }

void paintBarBackground(juce::Component &bar, juce::Graphics &g, bool active) {
  if (g_barPainter) {
    g_barPainter(bar, g, bar.getWidth(), bar.getHeight(), active);
    return;
  }
  g.fillAll(juce::Colour(kStandInBarColour));
}

}  // namespace zel::uikit
