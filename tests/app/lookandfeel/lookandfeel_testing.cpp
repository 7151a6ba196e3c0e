/*
 * Brings up the kernel and GUI that the look-and-feel tests share, and gives them helpers to set
 * theme colours, compare colours and find painted columns in a picture. Each set-up goes through
 * startWorld, which starts the kernel, then the GUI, then registers the window and view classes.
 * Tear-down pumps messages until animations end or time runs out.
 */
#include "tests/app/lookandfeel/lookandfeel_testing.h"

#include "app/zelobj_internal.h"
#include "objects/message/internals.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jcolor.h"
#include "zel/patcherview.h"

namespace zel::test::lookandfeel {

void startWorld() {
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
    m_obj_init();
    parameter_init();
    zel_internals_init();
  });
  ui::startGui();
  // Set-up runs for every test, but the static's initialiser registers these classes only once per
  // process.
  static bool once = [] {
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    return true;
  }();
  (void)once;
}

void setThemeColour(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// The tolerance is inclusive and applies per channel: with 2, red 100 matches 102 but not 103.
bool near(juce::Colour a, juce::Colour b, int tolerance) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe(juce::Colour c) { return c.toDisplayString(true).toStdString(); }

// Scans columns x0 up to but not including x1, and gives {-1, -1} when no pixel's alpha exceeds
// 40.
std::pair<int, int> inkColumns(const juce::Image &image, int x0, int x1) {
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < image.getHeight(); ++y)
      if (image.getPixelAt(x, y).getAlpha() > 40) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

void LookAndFeelTest::SetUp() { startWorld(); }

// A bubble's fade-out runs on after it is deleted; JUCE must not shut down
// under it.
void LookAndFeelTest::TearDown() {
  ui::pump(10);
  ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
}

}  // namespace zel::test::lookandfeel
