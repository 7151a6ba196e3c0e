// The frame around the real canvas of a real view: the canvas's side of
// FramedCanvas.
#include "tests/patcherframe/frame_testing.h"

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "zel/parameter.h"

namespace zel::test::frame {
namespace {

// Puts a frame around the canvas of a view made by patcherview_new, where the other frame tests
// use the fixture's canvas. The fixture registers the classes, builds a patcher from JSON boxes
// and tears everything down from the outside in. The test then drives the canvas through the
// FramedCanvas interface and reads the effect from its viewport.
class FrameAroundCanvas : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The static runs these two initialisations once per process, however many tests use the
    // fixture; the call after it runs for each test.
    static bool started = [] {
      jpatcher_initclass();
      parameter_init();
      return true;
    }();
    (void)started;
    zel::patcherview::patcherview_initclass();
  }
  void TearDown() override {
    // The frame goes first, as it holds the view's canvas and was made from the view; the view
    // goes before the patcher it shows.
    realFrame.reset();
    host.reset();
    if (realView) freeobject(&realView->ob);
    if (patcher) freeobject(patcher);
    FrameTest::TearDown();
  }
  t_object *placeholder(double x, double y) {
    const std::string json = R"({"box":{"zelclass":"newobj","text":"","patching_rect":[)" + std::to_string(x) + "," +
                             std::to_string(y) + ",60,20]}}";
    return zel::test::newObjectFromJson(patcher, json);
  }

  t_object *patcher = nullptr;
  t_patcherview *realView = nullptr;
  std::unique_ptr<PatcherFrameComponent> realFrame;
  std::unique_ptr<juce::Component> host;
};

TEST_F(FrameAroundCanvas, TheFrameHoldsTheViewsCanvasAndScrollsItsSelectionIntoView) {
  // Clears what an earlier test may have left bound to this symbol before the new patcher is made.
  gensym("#P")->s_thing = nullptr;
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  placeholder(20, 20);
  // Far outside the 400 by 300 frame, so that showing it needs a scroll in both directions.
  t_object *far = placeholder(900, 700);
  realView = zel::patcherview::patcherview_new(patcher);
  ASSERT_NE(realView, nullptr);
  realFrame = std::make_unique<PatcherFrameComponent>(&realView->ob);
  PatcherComponent *canvas = realView->canvas;
  ASSERT_EQ(realFrame->getPatcherComponent(), canvas);
  EXPECT_EQ(canvas->getParentComponent(), realFrame->getFocusContainer());
  EXPECT_EQ(realFrame->getActivePatcherComponent(), canvas);
  host = std::make_unique<juce::Component>();
  host->addAndMakeVisible(*realFrame);
  realFrame->setBounds(0, 0, 400, 300);
  ui::showOnDesktop(*host, {50, 50, 400, 300});
  settle();
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(0, 0, 400, 300));

  FramedCanvas &framed = *canvas;
  EXPECT_EQ(framed.getFramedContentComponent(), canvas->getContentComponent());
  EXPECT_EQ(framed.getFramedViewPosition(), juce::Point<int>(0, 0));
  framed.scrollSelectedObjectsIntoView(false);
  EXPECT_EQ(framed.getFramedViewPosition(), juce::Point<int>(0, 0)) << "nothing selected: no scroll";

  t_atom sel;
  atom_setobj(&sel, far);
  canvas->setSelectedBoxes(1, &sel);
  framed.scrollSelectedObjectsIntoView(false);
  settle();
  // The box ends at x 960 and y 720, so a view of at most 400 by 300 must have scrolled to at
  // least (560, 420).
  const juce::Rectangle<int> visible = canvas->getViewport()->getViewArea();
  // The margin may reach past the scrollable area; the box itself shows.
  EXPECT_TRUE(visible.contains(juce::Rectangle<int>(900, 700, 60, 20))) << visible.toString();
  // Set through the interface and read from the viewport, so both must use the same coordinates
  // and sign.
  framed.setFramedViewPosition({10, 5});
  EXPECT_EQ(canvas->getViewport()->getViewPosition(), juce::Point<int>(10, 5));
}

}  // namespace
}  // namespace zel::test::frame
