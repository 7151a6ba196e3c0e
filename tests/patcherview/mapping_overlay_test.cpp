// The overlay over a canvas in mapping mode as a person sees and uses it:
// dimmed ground, tinted parameter boxes, the mark of a mapped box, the
// learning focus picked by a click, and boxes that stay put under a drag.
#include <string>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "parameters/mapping/parameter_map.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/ParameterMappingOverlay.h"
#include "patcherview/PatcherViewParts.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/parameter.h"
#include "zel/service_tables.h"

namespace zel::test::canvas {
namespace {

class MappingOverlay : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    static const bool started = [] {
      jpatchercontroller_initclass();
      parameter_map_init();
      return true;
    }();
    (void)started;
    zel::test::edParamClass();
    set_jpatchercontroller_interface(&table_);
    p_ = patcher();
  }
  void TearDown() override {
    if (p_) parameter_map_mappingenabled(p_, nullptr, 0);
    CanvasTest::TearDown();
    set_jpatchercontroller_interface(nullptr);
  }
  t_object *param(const char *name, double x, double y, bool enabled = true) {
    return boxOfClass(p_, "newobj", x, y, 50, 20,
                      std::string(R"(,"text":"edparam")") +
                          (enabled ? R"(,"saved_object_attributes":{"parameter_enable":1})" : "") +
                          R"(,"saved_attribute_attributes":{"valueof":{"parameter_longname":")" + name + "\"}}");
  }
  void show() {
    view(p_);
    setLong("locked", 0);
    settle();
  }
  ParameterMappingOverlay &overlay() { return canvas().getViewport()->getMappingOverlay(); }
  t_object *focus() { return static_cast<t_object *>(object_method(&view_->ob, gensym("getlearningfocusbox"))); }
  // A point of the box's middle in the overlay's coordinates.
  juce::Point<int> middleOf(t_object *box) {
    BoxComponent *v = viewOf(box);
    return overlay().getLocalPoint(v, v->getLocalBounds().getCentre());
  }
  juce::Colour pixelAt(juce::Point<int> p) {
    juce::Image image = ui::snapshot(canvas());
    const auto q = canvas().getLocalPoint(&overlay(), p);
    return image.getPixelAt(q.x, q.y);
  }
  static ::testing::AssertionResult close(juce::Colour got, juce::Colour want, int tolerance = 3) {
    const bool near = std::abs(got.getRed() - want.getRed()) <= tolerance &&
                      std::abs(got.getGreen() - want.getGreen()) <= tolerance &&
                      std::abs(got.getBlue() - want.getBlue()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.toDisplayString(true) << " is not " << want.toDisplayString(true);
  }
  // What the ground reads under the dimming layer.
  static juce::Colour dimmed(juce::Colour ground) {
    return ground.interpolatedWith(juce::Colour(0xFFF5F5F5), 0.5f);
  }
  static juce::Colour hostColour(long index) {
    const t_jrgba c = trelo_default_color_rgba(index);
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, 1.0f);
  }

  zelapp_jpatchercontroller table_;
  t_object *p_ = nullptr;
  zel::test::ParamForwardingConsole params_;
};

TEST_F(MappingOverlay, HiddenUntilMappingModeThenItDimsTheGroundAndTintsParameters) {
  t_object *a = param("cutoff", 60, 60);
  show();
  EXPECT_FALSE(overlay().isVisible());
  const juce::Point<int> ground(200, 200), inBox = middleOf(a);
  const juce::Colour groundBefore = pixelAt(ground), boxBefore = pixelAt(inBox);
  struct Case {
    const char *type;
    long colour;
  };
  for (const Case &c : {Case{"midi", 15}, Case{"key", 14}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(parameter_map_mappingenabled(p_, gensym(c.type), 1), 0);
    ui::pump(300);
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_EQ(overlay().getSourceType(), gensym(c.type));
    EXPECT_TRUE(close(pixelAt(ground), dimmed(groundBefore))) << "the ground is dimmed";
    const juce::Colour tint = hostColour(c.colour).withMultipliedSaturation(1.5f).withAlpha(0.2f);
    EXPECT_TRUE(close(pixelAt(inBox), boxBefore.overlaidWith(tint), 4)) << "the parameter is tinted, not dimmed";
    ui::saveSnapshotIfAsked(canvas(), (std::string("mapping_overlay_") + c.type).c_str());
  }
  parameter_map_mappingenabled(p_, nullptr, 0);
  settle();
  EXPECT_FALSE(overlay().isVisible());
}

TEST_F(MappingOverlay, AMappedBoxCarriesTheMarkOfItsType) {
  t_object *a = param("cutoff", 60, 60);
  show();
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("srctype"), gensym("midi"));
  dictionary_appendsym(d, gensym("srcname"), gensym("7.ctrl.0.chan.midi"));
  dictionary_appendsym(d, gensym("dstname"), gensym("cutoff"));
  dictionary_appendfloat(d, gensym("min"), 0);
  dictionary_appendfloat(d, gensym("max"), 127);
  ASSERT_EQ(parameter_map_docreate_direct(p_, d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_TRUE(canvas().isBoxMapped(viewOf(a), gensym("midi")));
  EXPECT_FALSE(canvas().isBoxMapped(viewOf(a), gensym("key")));
  BoxComponent *v = viewOf(a);
  const int f = (int)(v->getMargin() * canvas().getZoomFactor());
  const juce::Rectangle<int> r = overlay().getLocalArea(v, v->getLocalBounds()).reduced(f);
  const juce::Point<int> mark(r.getRight() - 4, r.getY() + 3);
  struct Case {
    const char *type;
    bool marked;
  };
  for (const Case &c : {Case{"midi", true}, Case{"key", false}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(parameter_map_mappingenabled(p_, gensym(c.type), 1), 0);
    ui::pump(300);
    const juce::Colour want = overlay().getColour().darker(0.4f);
    EXPECT_EQ(close(pixelAt(mark), want, 40), c.marked) << pixelAt(mark).toDisplayString(true);
  }
}

TEST_F(MappingOverlay, AClickPicksTheLearningFocusAndEmptySpaceClearsIt) {
  t_object *a = param("cutoff", 60, 60), *b = param("reso", 160, 60);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  EXPECT_EQ(overlay().boxAt(middleOf(b)), viewOf(b));
  ui::click(overlay(), middleOf(b));
  settle();
  EXPECT_EQ(focus(), b);
  ui::click(overlay(), middleOf(a));
  settle();
  EXPECT_EQ(focus(), a);
  ui::click(overlay(), {300, 250});
  settle();
  EXPECT_EQ(focus(), nullptr);
  bool self = false, children = false;
  overlay().getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self) << "the search gives the clicks back";
}

TEST_F(MappingOverlay, ADragInMappingModeMovesNoBox) {
  t_object *a = param("cutoff", 60, 60);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  double before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(a, gensym("patching_rect"), 4, before);
  const juce::Point<int> at = middleOf(a);
  ui::mouseDown(overlay(), at);
  for (int i = 1; i <= 5; ++i)
    ui::mouseMove(overlay(), at + juce::Point<int>(10 * i, 6 * i), juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(overlay(), at + juce::Point<int>(50, 30));
  settle();
  object_attr_getdouble_array(a, gensym("patching_rect"), 4, after);
  EXPECT_EQ(std::vector<double>(before, before + 4), std::vector<double>(after, after + 4));
}

TEST_F(MappingOverlay, CtrlClickMakesABoxAParameterAndFocusesIt) {
  t_object *a = param("cutoff", 60, 60, false);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  ASSERT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 0);
  // The mouse events take the keys held from the keyboard's state.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
  ui::click(overlay(), middleOf(a), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  EXPECT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 1);
  EXPECT_EQ(focus(), a);
  t_object *controller = jpatcher_get_controller(p_);
  ASSERT_EQ(jpatchercontroller_canundo(controller), 1);
  jpatchercontroller_undo(controller);
  settle();
  EXPECT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 0);
}

}  // namespace
}  // namespace zel::test::canvas
