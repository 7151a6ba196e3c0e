// A preset box and a drawing test box in a real patcher window: the pixels
// of each box view's snapshot are those the paint tests check headless.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "patcherview/jgraphics_tester_internal.h"
#include "parameters/jpreset_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/loader.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Has to run before the document is loaded, as that names the preset and jgraphics_tester classes
// registered here.
void startClasses() {
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    parameter_init();
  });
  ui::startGui();
  zel::patcherview::patcherview_initclass();
  zel::presets::jpreset_initclass();
  zel::patcherview::jgraphics_tester_initclass();
}

struct Colour {
  int r, g, b;
};

Colour at(const juce::Image &img, int x, int y) {
  const juce::Colour c = img.getPixelAt(x, y);
  return {c.getRed(), c.getGreen(), c.getBlue()};
}

// Allows 3 steps in each channel and checks the channels one by one, so a failure names the one
// that is off.
void expectNear(Colour got, Colour want, const char *what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.r, want.r, 3);
  EXPECT_NEAR(got.g, want.g, 3);
  EXPECT_NEAR(got.b, want.b, 3);
}

TEST(BoxDrawingView, PresetSlotsAndSceneSevenShowInTheirBoxViews) {
  startClasses();
  // An old document (its version without the modern look): the legacy colours.
  const std::string doc =
      R"({"patcher":{"appversion":{"major":6,"minor":1},"rect":[0,0,400,300],"boxes":[)"
      R"({"box":{"id":"pre","zelclass":"preset","patching_rect":[20,20,100,40],"textcolor":[0.5,0.5,0.5,1.0]}},)"
      R"({"box":{"id":"gt","zelclass":"jgraphics_tester","patching_rect":[160,20,120,120]}}]}})";
  // The binding of #P sits on a symbol shared by the whole process. It is emptied before the load,
  // so that no earlier patcher is found there, and again after it, so that none is left behind.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(p, nullptr);
  t_object *presetBox = jpatcher_getboxfromid(p, gensym("pre"));
  t_object *testerBox = jpatcher_getboxfromid(p, gensym("gt"));
  ASSERT_TRUE(presetBox && testerBox);
  auto *preset = reinterpret_cast<zel::presets::t_jpreset *>(jbox_get_object(presetBox));
  t_atom a;
  // Slots 2 and 4 are stored and 3 is left out, then 4 is recalled: one picture shows a stored, an
  // empty and a current slot.
  for (t_atom_long n : {2, 4}) {
    atom_setlong(&a, n);
    object_method_typed(preset, gensym("store"), 1, &a, nullptr);
  }
  atom_setlong(&a, 4);
  object_method_typed(preset, gensym("int"), 1, &a, nullptr);
  atom_setlong(&a, 7);
  object_method_typed(jbox_get_object(testerBox), gensym("int"), 1, &a, nullptr);

  t_patcherview *view = zel::patcherview::patcherview_new(p);
  ASSERT_NE(view, nullptr);
  auto window = std::make_unique<juce::Component>();
  window->setOpaque(true);
  window->addAndMakeVisible(view->canvas);
  view->canvas->setBounds(0, 0, 400, 300);
  ui::showOnDesktop(*window, {50, 50, 400, 300});
  ui::pump(200);

  const juce::Image screen = ui::snapshot(*window);
  {
    // A FileOutputStream on an existing file writes on at its end, so an old picture has to go
    // first.
    juce::File file(outputFolder() + "/box_drawing_view.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(screen, out);
  }

  // The component need not start at the box's corner, so ox and oy give the box's place inside the
  // picture: a box at 20 in a component at 18 gives 2. A missing component gives an invalid image,
  // which the ASSERT after the call stops on.
  auto boxShot = [&](t_object *box, int &ox, int &oy) {
    BoxComponent *v = view->canvas->boxComponentFromBox(box);
    EXPECT_NE(v, nullptr);
    if (!v) return juce::Image();
    t_rect r{};
    jbox_get_rect_for_view(box, &view->ob, &r);
    ox = (int)std::lround(r.x) - v->getX();
    oy = (int)std::lround(r.y) - v->getY();
    return v->createComponentSnapshot(v->getLocalBounds(), true, 1.0f);
  };
  int ox = 0, oy = 0;
  const juce::Image pre = boxShot(presetBox, ox, oy);
  ASSERT_TRUE(pre.isValid());
  // Slot k's square: x = 4 + 12 (k mod 8), y = 4 + 12 (k div 8), 8 wide.
  auto slot = [&](int n) { return at(pre, ox + 4 + 12 * ((n - 1) % 8) + 4, oy + 4 + 12 * ((n - 1) / 8) + 4); };
  // Slot 2 is read at its middle, 4 + 12 * 1 + 4 = 20 across and 4 + 0 + 4 = 8 down from the box's
  // corner.
  expectNear(slot(2), {105, 105, 105}, "stored");
  expectNear(slot(3), {212, 212, 212}, "empty");
  expectNear(slot(4), {201, 212, 255}, "current");

  const juce::Image gt = boxShot(testerBox, ox, oy);
  ASSERT_TRUE(gt.isValid());
  // Rows 1 and 118 lie just inside the 120 high box, where the gradient is near its end colours
  // but need not have reached them.
  const Colour top = at(gt, ox + 4, oy + 1), bottom = at(gt, ox + 4, oy + 118);
  EXPECT_GT(top.r, 235) << "white at the top of the gradient";
  EXPECT_LT(bottom.r, 20) << "black at the bottom";

  // A window does not own a child added this way. The canvas is taken out first, so the window is
  // left with no pointer to it once the view is freed; the patcher goes after the view made from
  // it.
  window->removeChildComponent(view->canvas);
  freeobject(&view->ob);
  window.reset();
  freeobject(p);
  ui::pump(20);
}

}  // namespace
}  // namespace zel::test
