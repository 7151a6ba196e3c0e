// The overlay over a canvas in mapping mode as a person sees and uses it:
// dimmed ground, tinted parameter boxes, the mark of a mapped box, the
// learning focus picked by a click, and boxes that stay put under a drag.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "parameters/mapping/parameter_map.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/ParameterMappingOverlay.h"
#include "patcherview/PatcherViewParts.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/patcherview/holder_testing.h"
#include "uikit/ZelMenuModel.h"
#include "zel/jmenu.h"
#include "zel/path.h"
#include "zel/parameter.h"
#include "zel/service_tables.h"

namespace zel::test::canvas {
namespace {

// Unlike a fixture that leaves it to its tests, TearDown here ends mapping mode, so a test may
// finish with the mode still on.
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
    // The handlers refer to the fixture or to locals of the test body, so the handler is removed
    // before anything else can open a menu.
    jm_setpopuphandler(nullptr);
    // The modifier state is a global of JUCE. A test stopped by a failed ASSERT may leave a key
    // held, which would change the clicks of the next test.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // The mode ends while the patcher, its view and the controller table still exist. The patcher
    // is null if SetUp stopped early.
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
  // The overlay belongs to the canvas's viewport, so this works only once `show` has made the
  // view.
  ParameterMappingOverlay &overlay() { return canvas().getViewport()->getMappingOverlay(); }
  t_object *focus() { return static_cast<t_object *>(object_method(&view_->ob, gensym("getlearningfocusbox"))); }
  // A point of the box's middle in the overlay's coordinates.
  juce::Point<int> middleOf(t_object *box) {
    // The conversion goes through the components, so it takes account of zoom, scrolling and
    // nested views.
    BoxComponent *v = viewOf(box);
    return overlay().getLocalPoint(v, v->getLocalBounds().getCentre());
  }
  // Paints the whole canvas anew at each call, so the colour is the one of that moment; a "before"
  // colour has to be read before mapping mode starts. The point is given in the overlay's
  // coordinates but the image is in the canvas's, hence the conversion.
  juce::Colour pixelAt(juce::Point<int> p) {
    juce::Image image = ui::snapshot(canvas());
    const auto q = canvas().getLocalPoint(&overlay(), p);
    return image.getPixelAt(q.x, q.y);
  }
  // Compares red, green and blue one by one and ignores alpha. The tolerance takes up the rounding
  // of several blended layers.
  static ::testing::AssertionResult close(juce::Colour got, juce::Colour want, int tolerance = 3) {
    const bool near = std::abs(got.getRed() - want.getRed()) <= tolerance &&
                      std::abs(got.getGreen() - want.getGreen()) <= tolerance &&
                      std::abs(got.getBlue() - want.getBlue()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.toDisplayString(true) << " is not " << want.toDisplayString(true);
  }
  // What the ground reads under the dimming layer.
  static juce::Colour dimmed(juce::Colour ground) {
    // Half way to (245, 245, 245): a white ground of 255 reads 250, and a black one about 122.
    return ground.interpolatedWith(juce::Colour(0xFFF5F5F5), 0.5f);
  }
  // The default colour's alpha is dropped, so callers can put their own on it.
  static juce::Colour hostColour(long index) {
    const t_jrgba c = trelo_default_color_rgba(index);
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, 1.0f);
  }

  // A mapping of the type for the parameter.
  void map(const char *type, const char *srcname, const char *param) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym(type));
    dictionary_appendsym(d, gensym("srcname"), gensym(srcname));
    dictionary_appendsym(d, gensym("dstname"), gensym(param));
    dictionary_appendfloat(d, gensym("min"), 0);
    dictionary_appendfloat(d, gensym("max"), 127);
    ASSERT_EQ(parameter_map_docreate_direct(p_, d), 0);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  // The box's rectangle in the overlay inset by its margin.
  juce::Rectangle<int> insetOf(t_object *box) {
    BoxComponent *v = viewOf(box);
    const int f = (int)(v->getMargin() * canvas().getZoomFactor());
    return overlay().getLocalArea(v, v->getLocalBounds()).reduced(f);
  }
  // The box mapping menu's pop-ups: each is counted with the box the view
  // was told it is for, and nothing is chosen.
  void watchMenus() {
    // Needs ZEL_TEST_FIXTURES in the environment: the menu file is found relative to that folder,
    // and a null value cannot be made into a string.
    const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", id), 0);
    // Runs in place of showing the menu. The box has to be read in here, since the view forgets it
    // once the menu has closed.
    jm_setpopuphandler([this](const juce::PopupMenu &m) {
      // The texts are those of the latest menu only, while the boxes pile up, so the size of
      // `menuBoxes_` is the number of menus opened since it was last cleared.
      menuItems_.clear();
      for (juce::PopupMenu::MenuItemIterator it(m); it.next();) menuItems_.push_back(it.getItem().text.toStdString());
      menuBoxes_.push_back(static_cast<t_object *>(object_attr_getobj(&view_->ob, gensym("mapping_ctx_box"))));
      return 0;
    });
  }

  zelapp_jpatchercontroller table_;
  t_object *p_ = nullptr;
  std::vector<std::string> menuItems_;
  std::vector<t_object *> menuBoxes_;
  zel::test::ParamForwardingConsole params_;
};

TEST_F(MappingOverlay, HiddenUntilMappingModeThenItDimsTheGroundAndTintsParameters) {
  t_object *a = param("cutoff", 60, 60);
  show();
  EXPECT_FALSE(overlay().isVisible());
  const juce::Point<int> ground(200, 200), inBox = middleOf(a);
  // Both colours are read while the overlay is still hidden; they are the base from which the
  // expected blends are computed.
  const juce::Colour groundBefore = pixelAt(ground), boxBefore = pixelAt(inBox);
  struct Case {
    const char *type;
    long colour;
  };
  // The second case goes from MIDI to key without leaving mapping mode, so it also checks that the
  // overlay changes its type and colour while visible.
  for (const Case &c : {Case{"midi", 15}, Case{"key", 14}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(parameter_map_mappingenabled(p_, gensym(c.type), 1), 0);
    // Longer than the fade of 200 ms, so that the pixels are read at full opacity.
    ui::pump(300);
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_EQ(overlay().getSourceType(), gensym(c.type));
    EXPECT_TRUE(close(pixelAt(ground), dimmed(groundBefore))) << "the ground is dimmed";
    // The tint is laid over the box's own colour and not over the dimmed one: a parameter box is
    // left out of the dimming.
    const juce::Colour tint = hostColour(c.colour).withMultipliedSaturation(1.5f).withAlpha(0.2f);
    EXPECT_TRUE(close(pixelAt(inBox), boxBefore.overlaidWith(tint), 4)) << "the parameter is tinted, not dimmed";
    ui::saveSnapshotIfAsked(canvas(), (std::string("mapping_overlay_") + c.type).c_str());
  }
  parameter_map_mappingenabled(p_, nullptr, 0);
  settle();
  EXPECT_FALSE(overlay().isVisible());
}

// Mapping mode fades the overlay in over the canvas's box fade time and
// takes it away at once.
TEST_F(MappingOverlay, ItFadesInOverTheBoxFadeTimeAndGoesAtOnce) {
  param("cutoff", 60, 60);
  show();
  // Pins the fade time the waits rely on: the 400 ms below, and the 300 ms used by the other
  // tests, have to outlast it.
  ASSERT_EQ(PatcherComponent::s_boxfadetime, 200);
  // The views hear of mapping mode at once: no time passes before the look.
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  EXPECT_TRUE(overlay().isVisible());
  // No event has been handled since the mode started, so the fade cannot have finished.
  EXPECT_LT(overlay().getAlpha(), 1.0f) << "fading in";
  ui::pump(400);
  EXPECT_FLOAT_EQ(overlay().getAlpha(), 1.0f);
  parameter_map_mappingenabled(p_, nullptr, 0);
  // Checked without letting time pass: a fade-out would still leave the overlay visible here.
  EXPECT_FALSE(overlay().isVisible()) << "gone at once";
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
  // Whether a box is mapped is answered per type and outside mapping mode too; the overlay's mode
  // decides only which marks are drawn.
  EXPECT_TRUE(canvas().isBoxMapped(viewOf(a), gensym("midi")));
  EXPECT_FALSE(canvas().isBoxMapped(viewOf(a), gensym("key")));
  BoxComponent *v = viewOf(a);
  const int f = (int)(v->getMargin() * canvas().getZoomFactor());
  const juce::Rectangle<int> r = overlay().getLocalArea(v, v->getLocalBounds()).reduced(f);
  // The centre of the mark: it spans x from right - 6 to right - 2 and y from top + 1 to top + 5.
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
    // The wide tolerance is needed because the mark is translucent and lets the box show through,
    // while the wanted colour is opaque.
    EXPECT_EQ(close(pixelAt(mark), want, 40), c.marked) << pixelAt(mark).toDisplayString(true);
  }
}

TEST_F(MappingOverlay, AClickPicksTheLearningFocusAndEmptySpaceClearsIt) {
  t_object *a = param("cutoff", 60, 60), *b = param("reso", 160, 60);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  // Asked before any click, so finding a box does not depend on a focus already being set.
  EXPECT_EQ(overlay().boxAt(middleOf(b)), viewOf(b));
  ui::click(overlay(), middleOf(b));
  settle();
  EXPECT_EQ(focus(), b);
  ui::click(overlay(), middleOf(a));
  settle();
  EXPECT_EQ(focus(), a);
  // Lies clear of both boxes, which end near x 210 and y 80.
  ui::click(overlay(), {300, 250});
  settle();
  EXPECT_EQ(focus(), nullptr);
  bool self = false, children = false;
  // The search turns off the overlay's own clicks for a while to see what lies below. If they
  // stayed off, later clicks would go to the canvas under it.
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
  // The last step reaches (50, 30), the same offset the button is released at, so the drag ends
  // without a jump.
  for (int i = 1; i <= 5; ++i)
    ui::mouseMove(overlay(), at + juce::Point<int>(10 * i, 6 * i), juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(overlay(), at + juce::Point<int>(50, 30));
  settle();
  object_attr_getdouble_array(a, gensym("patching_rect"), 4, after);
  // Compared exactly: a shift of even a fraction of a pixel would count as a move.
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
  // Released right after the click, so that nothing handled in `settle` or later takes Ctrl as
  // still held.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  EXPECT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 1);
  EXPECT_EQ(focus(), a);
  t_object *controller = jpatcher_get_controller(p_);
  // The parameter mode went on through the controller, so one undo below takes it off again.
  ASSERT_EQ(jpatchercontroller_canundo(controller), 1);
  jpatchercontroller_undo(controller);
  settle();
  EXPECT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 0);
}


// Ctrl-click on a box that already is a parameter focuses it and leaves no
// step to undo.
TEST_F(MappingOverlay, CtrlClickOnAParameterOnlyFocusesIt) {
  t_object *a = param("cutoff", 60, 60);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
  ui::click(overlay(), middleOf(a), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  EXPECT_EQ(focus(), a);
  EXPECT_EQ(object_attr_getlong(jbox_get_object(a), gensym("parameter_enable")), 1);
  // Setting the attribute again to the value it has would show up here as a step that undoes
  // nothing.
  EXPECT_EQ(jpatchercontroller_canundo(jpatcher_get_controller(p_)), 0);
}

// Boxes that could become parameters carry a dashed outline of the tint,
// dimmed with the ground around them.
TEST_F(MappingOverlay, ABoxThatCouldBeAParameterHasADashedOutline) {
  t_object *a = param("cutoff", 60, 60, false);
  show();
  const juce::Rectangle<int> r = insetOf(a);
  const int y = r.getY() - 1;  // in the stroke, outside the box
  // One colour per pixel of the row, since the ground below the line need not be uniform. Two
  // pixels are left out at each end to stay clear of the corners.
  std::vector<juce::Colour> before;
  for (int x = r.getX() + 2; x < r.getRight() - 2; ++x) before.push_back(pixelAt({x, y}));
  const juce::Colour boxBefore = pixelAt(middleOf(a));
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  const juce::Colour tint = hostColour(15).withMultipliedSaturation(1.5f);
  int on = 0, off = 0, changes = 0;
  bool last = false;
  // `i` runs along with `x` and picks the colour stored for the same pixel: at i = 0, x is again
  // the left edge plus 2.
  for (int x = r.getX() + 2, i = 0; x < r.getRight() - 2; ++x, ++i) {
    // The whole line first gets a layer of the tint at 0.45; a dash adds another at 0.7, and the
    // dimming comes over both. A gap therefore differs from the plain ground too.
    const juce::Colour under = before[(size_t)i].overlaidWith(tint.withAlpha(0.45f));
    const juce::Colour got = pixelAt({x, y});
    const bool dash = close(got, dimmed(under.overlaidWith(tint.withAlpha(0.7f))), 6);
    const bool gap = close(got, dimmed(under), 6);
    EXPECT_TRUE(dash || gap) << "x " << x << ": " << got.toDisplayString(true);
    on += dash;
    // A pixel within tolerance of both colours counts as dash only, so `on` and `off` never count
    // the same pixel.
    off += gap && !dash;
    // Starts at the second pixel, as `last` holds nothing real before that.
    if (i > 0 && dash != last) ++changes;
    last = dash;
  }
  EXPECT_GT(on, 5);
  EXPECT_GT(off, 5);
  // The two counts alone would also be met by a line that is solid for half its length, which has
  // one change; three or more need real alternation.
  EXPECT_GE(changes, 3) << "dashes of 5 pixels";
  // The box itself is dimmed, not tinted.
  EXPECT_TRUE(close(pixelAt(middleOf(a)), dimmed(boxBefore), 4));
}

// Over a white canvas the ground reads (250, 250, 250); the top view's
// frame is the tint at half saturation, 3 pixels of its 6 inside.
TEST_F(MappingOverlay, TheDimmedGroundAndTheTopViewsFrame) {
  param("cutoff", 60, 60);
  t_atom white[4];
  // All four components are 1, alpha included, so the ground is opaque white.
  for (int i = 0; i < 4; ++i) atom_setfloat(&white[i], 1.0);
  // Both background colours are set, so the canvas is white whichever of the two the view paints
  // with.
  object_attr_setvalueof(p_, gensym("editing_bgcolor"), 4, white);
  object_attr_setvalueof(p_, gensym("bgcolor"), 4, white);
  show();
  // The exact numbers below hold only over pure white, hence no tolerance and a stop if it is not
  // met.
  ASSERT_TRUE(close(pixelAt({200, 150}), juce::Colours::white, 0)) << "a white canvas";
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("key"), 1), 0);
  ui::pump(300);
  EXPECT_TRUE(close(pixelAt({200, 150}), juce::Colour(250, 250, 250), 1)) << pixelAt({200, 150}).toDisplayString(true);
  const juce::Colour frame = hostColour(14).withMultipliedSaturation(0.5f);
  // `h` is half the height, to read the side edges at their middle, while `w` is the full width.
  const int h = overlay().getHeight() / 2, w = overlay().getWidth();
  for (int x : {0, 1, 2}) EXPECT_TRUE(close(pixelAt({x, h}), frame, 2)) << x;
  // With 3 pixels of the frame inside, the right edge covers w - 3 to w - 1, so this is its middle
  // column.
  EXPECT_TRUE(close(pixelAt({w - 2, h}), frame, 2));
  // Here `h` serves as an x: it is merely a place along the top edge, away from the corners.
  EXPECT_TRUE(close(pixelAt({h, 1}), frame, 2));
  // The frame's inner pixels are 0, 1 and 2, so x = 4 already has to show plain dimmed ground.
  EXPECT_TRUE(close(pixelAt({4, h}), juce::Colour(250, 250, 250), 1)) << "the frame is 3 pixels inside";
}

// The mark of a mapped box is 5 by 5 at (right - 6, top + 1) of its inset
// rectangle; the other type's boxes carry theirs when the type changes.
TEST_F(MappingOverlay, TheMarkIsFiveSquareAndFollowsTheType) {
  t_object *a = param("cutoff", 60, 60), *b = param("reso", 160, 60);
  show();
  map("midi", "7.ctrl.0.chan.midi", "cutoff");
  map("key", "97.char.key", "reso");
  struct Case {
    const char *type;
    t_object *marked, *plain;
  };
  // Each box is mapped for one type only, so the marked and the plain box change places when the
  // type does.
  for (const Case &c : {Case{"midi", a, b}, Case{"key", b, a}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(parameter_map_mappingenabled(p_, gensym(c.type), 1), 0);
    ui::pump(300);
    const juce::Colour mark = overlay().getColour().darker(0.4f).withAlpha(0.8f);
    const juce::Rectangle<int> r = insetOf(c.marked);
    const juce::Rectangle<int> square(r.getRight() - 6, r.getY() + 1, 5, 5);
    const juce::Colour inside = pixelAt(square.getCentre());
    // Two pixels to the left in the same row there is tint without the mark, which gives the
    // colour the translucent mark is blended over.
    const juce::Colour beside = pixelAt({square.getX() - 2, square.getCentre().y});
    EXPECT_TRUE(close(inside, beside.overlaidWith(mark), 40)) << inside.toDisplayString(true);
    // JUCE's bottom right corner lies one past the last pixel, so (1, 1) is taken off to stay
    // inside the square.
    for (juce::Point<int> p : {square.getTopLeft(), square.getBottomRight() - juce::Point<int>(1, 1)})
      EXPECT_TRUE(close(pixelAt(p), inside, 2)) << "inside the square";
    // For the same reason the bottom left corner is already a row below the square and the top
    // right one a column beside it; only the top left one needs a shift.
    for (juce::Point<int> p : {square.getTopLeft() - juce::Point<int>(1, 0), square.getBottomLeft(),
                               square.getTopRight()})
      EXPECT_FALSE(close(pixelAt(p), inside, 10)) << "outside the square " << p.toString();
    // Reads the other box at the centre of the place where its mark would be.
    const juce::Rectangle<int> o = insetOf(c.plain);
    EXPECT_FALSE(close(pixelAt({o.getRight() - 4, o.getY() + 3}), inside, 10)) << "no mark on the other";
  }
}

// A box hidden in the locked view is not shown, so the overlay neither
// tints nor marks it: its place is dimmed as the ground is.
TEST_F(MappingOverlay, ABoxHiddenInTheLockedViewIsDimmedLikeTheGround) {
  t_object *a = param("cutoff", 60, 60), *b = param("reso", 160, 60);
  // Set before the view exists. It has an effect in the locked view only, which is why the test
  // locks the view after `show` has unlocked it.
  object_attr_setlong(a, gensym("hidden"), 1);
  show();
  map("midi", "7.ctrl.0.chan.midi", "cutoff");
  setLong("locked", 1);
  settle();
  const juce::Rectangle<int> r = insetOf(a);
  const juce::Point<int> mark(r.getRight() - 4, r.getY() + 3);
  // Read after locking and settling, so that the comparison shows the overlay alone and not the
  // change from the unlocked look.
  const juce::Colour middleBefore = pixelAt(middleOf(a)), markBefore = pixelAt(mark),
                     shownBefore = pixelAt(middleOf(b));
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  EXPECT_TRUE(close(pixelAt(middleOf(a)), dimmed(middleBefore), 3)) << "not tinted";
  EXPECT_TRUE(close(pixelAt(mark), dimmed(markBefore), 3)) << "not marked";
  const juce::Colour tint = hostColour(15).withMultipliedSaturation(1.5f).withAlpha(0.2f);
  // The second box is the control: tinting does work in the locked view, so the first one is left
  // out because it is hidden.
  EXPECT_TRUE(close(pixelAt(middleOf(b)), shownBefore.overlaidWith(tint), 4)) << "the shown one is tinted";
}

// Zoomed, the tint keeps to the box inset by its margin times the zoom;
// the mark stays 5 by 5 at (right - 6, top + 1) of that rectangle.
TEST_F(MappingOverlay, ZoomedTheTintKeepsInsideTheMarginAndTheMarkStaysFiveSquare) {
  // Near the middle, which stays in view as the zoom changes.
  t_object *a = param("cutoff", 170, 130);
  show();
  map("midi", "7.ctrl.0.chan.midi", "cutoff");
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    object_attr_setfloat(&view_->ob, gensym("zoomfactor"), zoom);
    settle();
    ASSERT_DOUBLE_EQ(canvas().getZoomFactor(), zoom);
    const juce::Rectangle<int> r = insetOf(a);
    // Pixels outside the overlay could not be read, so the box has to lie wholly in view at both
    // zooms.
    ASSERT_TRUE(overlay().getLocalBounds().contains(r)) << r.toString();
    // Ensures that the whole-pixel inset is at least 1, so the point one pixel left of the
    // rectangle still falls in the box's own margin.
    ASSERT_GT(viewOf(a)->getMargin() * zoom, 1.5) << "a margin to look at";
    // Both points are near the bottom edge, away from the mark at the top right, and lie in the
    // same row.
    const juce::Point<int> inside(r.getX() + 8, r.getBottom() - 2), outside(r.getX() - 1, r.getBottom() - 2);
    const juce::Rectangle<int> square(r.getRight() - 6, r.getY() + 1, 5, 5);
    const std::vector<juce::Point<int>> inSquare{square.getTopLeft(), square.getCentre(),
                                                 square.getBottomRight() - juce::Point<int>(1, 1)};
    const std::vector<juce::Point<int>> besideSquare{square.getTopLeft() - juce::Point<int>(1, 0),
                                                     square.getBottomLeft(), square.getTopRight()};
    std::vector<juce::Colour> inSquareBefore, besideBefore;
    for (auto p : inSquare) inSquareBefore.push_back(pixelAt(p));
    for (auto p : besideSquare) besideBefore.push_back(pixelAt(p));
    const juce::Colour inBefore = pixelAt(inside), outBefore = pixelAt(outside);
    ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
    ui::pump(300);
    // Read only now, as the overlay's colour belongs to the mapping type that has just been turned
    // on.
    const juce::Colour tint = overlay().getColour().withMultipliedSaturation(1.5f).withAlpha(0.2f);
    const juce::Colour mark = overlay().getColour().darker(0.4f).withAlpha(0.8f);
    EXPECT_TRUE(close(pixelAt(inside), inBefore.overlaidWith(tint), 4)) << "tinted inside";
    EXPECT_TRUE(close(pixelAt(outside), dimmed(outBefore), 4)) << "dimmed in the margin";
    // The order of the layers matters: the tint goes over the box first and the mark over the
    // tint.
    for (size_t i = 0; i < inSquare.size(); ++i)
      EXPECT_TRUE(close(pixelAt(inSquare[i]), inSquareBefore[i].overlaidWith(tint).overlaidWith(mark), 6))
          << "inside the square " << inSquare[i].toString();
    for (size_t i = 0; i < besideSquare.size(); ++i)
      EXPECT_TRUE(close(pixelAt(besideSquare[i]), besideBefore[i].overlaidWith(tint), 6))
          << "beside the square " << besideSquare[i].toString();
    // Mapping mode ends within the loop, so that the next zoom reads its "before" colours without
    // the overlay.
    parameter_map_mappingenabled(p_, nullptr, 0);
    settle();
  }
}

// Inside a device host nothing is painted.
TEST_F(MappingOverlay, InsideADeviceHostTheOverlayPaintsNothing) {
  static t_class *device = [] {
    // The class may be registered already; only when it is not does the test register an empty one
    // under that name.
    t_class *k = class_findbyname(gensym("nobox"), gensym("zeltilde_plugdevice"));
    if (k) return k;
    k = class_new("zeltilde_plugdevice", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *a = param("cutoff", 60, 60);
  t_object *host = static_cast<t_object *>(object_alloc(device));
  // Has to be in place before `show` makes the view, as the host stands for the surroundings the
  // patcher is opened in.
  object_obex_storeflags(p_, gensym("##plugdevice##"), host, 2);
  show();
  const juce::Image before = ui::snapshot(canvas());
  parameter_map_mappingenabled(p_, gensym("midi"), 1);
  ui::pump(300);
  EXPECT_FALSE(overlay().isOverlayEnabled());
  const juce::Image after = ui::snapshot(canvas());
  // The points stand for the ground, a parameter box and the frame at the left edge. They must be
  // exactly equal, since even a faint layer would be painting.
  for (juce::Point<int> p : {juce::Point<int>(200, 200), middleOf(a), juce::Point<int>(1, 100)}) {
    const auto q = canvas().getLocalPoint(&overlay(), p);
    EXPECT_EQ(after.getPixelAt(q.x, q.y), before.getPixelAt(q.x, q.y)) << p.toString();
  }
  parameter_map_mappingenabled(p_, nullptr, 0);
  // The patcher's reference to the host is cleared before the host is freed; the patcher itself
  // lives on until teardown.
  object_obex_storeflags(p_, gensym("##plugdevice##"), nullptr, 2);
  freeobject(host);
}

// The box mapping menu: a plain click on a box that is no parameter, a
// right click or a Super-click on any box; the view knows the box while it
// shows.
TEST_F(MappingOverlay, TheBoxMappingMenuOpensForItsClicks) {
  t_object *a = param("cutoff", 60, 60);
  // A plain box that is not backed by a parameter object, so it cannot be turned into a parameter.
  t_object *plain = box(p_, 160, 60, 50, 20);
  show();
  // Comes after `show`, because the handler asks the view for its mapping box.
  watchMenus();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  using M = juce::ModifierKeys;
  struct Case {
    const char *what;
    t_object *box;
    int mods;
    bool menu;
  };
  // The first case gives the focus to the parameter box. The later ones run with that focus in
  // place, and the last check relies on none of them changing it.
  const Case cases[] = {
      {"plain click on a parameter", a, M::leftButtonModifier, false},
      {"plain click on another box", plain, M::leftButtonModifier, true},
      {"right click on a parameter", a, M::rightButtonModifier, true},
      {"Super-click on a parameter", a, M::leftButtonModifier | M::superModifier, true},
      {"Ctrl-click on a box that cannot be a parameter", plain, M::leftButtonModifier | M::ctrlModifier, true},
      {"Shift-click on a parameter", a, M::leftButtonModifier | M::shiftModifier, true},
      {"right click on empty space", nullptr, M::rightButtonModifier, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    menuBoxes_.clear();
    menuItems_.clear();
    // Only the keys go into the keyboard state, without the mouse buttons: left button plus Ctrl
    // leaves Ctrl. The click itself gets both.
    M::currentModifiers = M(c.mods & ~M::allMouseButtonModifiers);
    ui::click(overlay(), c.box ? middleOf(c.box) : juce::Point<int>(300, 250), M(c.mods));
    M::currentModifiers = M();
    settle();
    ASSERT_EQ(menuBoxes_.size(), c.menu ? 1u : 0u);
    if (!c.menu) continue;
    EXPECT_EQ(menuBoxes_[0], c.box) << "the view's mapping box while the menu shows";
    EXPECT_EQ(menuItems_.size(), 2u);
    EXPECT_EQ(object_attr_getobj(&view_->ob, gensym("mapping_ctx_box")), nullptr) << "and none after";
  }
  // Also covers the right click on empty space: unlike a plain click there, it does not clear the
  // focus.
  EXPECT_EQ(focus(), a) << "only the plain click picked the focus";
}

// An embedded patcher's box is found through its holder; a device host's
// holder ("tzdv~" or "zel~") is neither looked into nor kept bright.
TEST_F(MappingOverlay, EmbeddedViewsAreLookedThroughButNotADeviceHosts) {
  jboxview_init();
  holderClass();
  hostHolderClass();
  zelHostHolderClass();
  t_object *holder = boxOfClass(p_, "zqholderbox", 20, 20, 160, 120);
  struct Host {
    const char *cls;
    double y;
    t_object *box;
  };
  // The hosts are 120 high and start at y 20 and 160, so they cover 20 to 140 and 160 to 280 and
  // do not overlap.
  Host hosts[] = {{"tzdv~", 20, nullptr}, {"zel~", 160, nullptr}};
  for (Host &h : hosts) h.box = boxOfClass(p_, h.cls, 200, h.y, 160, 120);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  // Goes from the box to the view it contains, from there to that view's canvas, and then to the
  // component of its first box. Gives null when a step finds nothing.
  auto innerBox = [&](t_object *b) -> BoxComponent * {
    t_object *inner = jboxview_find_containedview(b, &view_->ob);
    PatcherComponent *c = nullptr;
    if (inner) object_method(inner, gensym("patchercomponent"), &c);
    t_object *first = c ? jpatcher_get_firstobject(c->getPatcher()) : nullptr;
    return first ? c->boxComponentFromBox(first) : nullptr;
  };
  BoxComponent *held = innerBox(holder);
  ASSERT_NE(held, nullptr);
  // The centre of the inner box is carried across the nested canvas into the overlay's
  // coordinates.
  const juce::Point<int> atHeld = overlay().getLocalPoint(held, held->getLocalBounds().getCentre());
  EXPECT_EQ(overlay().boxAt(atHeld), held) << "through the holder";
  bool self = false, children = false;
  for (const Host &h : hosts) {
    SCOPED_TRACE(h.cls);
    BoxComponent *hostInner = innerBox(h.box);
    ASSERT_NE(hostInner, nullptr);
    const juce::Point<int> atHost = overlay().getLocalPoint(hostInner, hostInner->getLocalBounds().getCentre());
    EXPECT_EQ(overlay().boxAt(atHost), viewOf(h.box)) << "the host box itself";
    // While searching, components on the way may have their clicks turned off, so each one is
    // checked to be back as it was.
    viewOf(h.box)->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self) << "the host takes clicks again";
  }
  viewOf(holder)->getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self) << "the holder takes clicks again";
  overlay().getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self);
  // Bright: the held view's empty part; dimmed: the hosts'.
  parameter_map_mappingenabled(p_, nullptr, 0);
  ui::pump(100);
  // Near the bottom right of the 160 by 120 box, away from the inner box.
  const juce::Point<int> holderGround = overlay().getLocalPoint(viewOf(holder), juce::Point<int>(140, 100));
  const juce::Colour heldBefore = pixelAt(holderGround);
  std::vector<juce::Colour> hostBefore;
  for (const Host &h : hosts) hostBefore.push_back(pixelAt(overlay().getLocalPoint(viewOf(h.box), juce::Point<int>(140, 100))));
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  EXPECT_TRUE(close(pixelAt(holderGround), heldBefore, 2)) << "an embedded view stays bright";
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(hosts[i].cls);
    const juce::Point<int> hostGround = overlay().getLocalPoint(viewOf(hosts[i].box), juce::Point<int>(140, 100));
    EXPECT_TRUE(close(pixelAt(hostGround), dimmed(hostBefore[i]), 3)) << "a device host is dimmed";
  }
}

// The box mapping menu of a box inside an embedded view belongs to that
// view: its commands act in the embedded patcher. A command that takes the
// holder away while the menu shows leaves the overlay working.
TEST_F(MappingOverlay, AnEmbeddedBoxsMenuIsItsOwnViewsAndMayFreeTheHolder) {
  jboxview_init();
  holderClass();
  t_object *holder = boxOfClass(p_, "zqholderbox", 20, 20, 160, 120);
  // Lies to the right of the holder, which ends at x 180, so it can still be clicked once the
  // holder is gone.
  t_object *a = param("cutoff", 260, 60);
  show();
  // Loads the menu definition the overlay needs; the handler it installs is replaced further down.
  watchMenus();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  t_object *innerView = jboxview_find_containedview(holder, &view_->ob);
  ASSERT_NE(innerView, nullptr);
  PatcherComponent *innerCanvas = nullptr;
  object_method(innerView, gensym("patchercomponent"), &innerCanvas);
  ASSERT_NE(innerCanvas, nullptr);
  t_object *innerBox = jpatcher_get_firstobject(innerCanvas->getPatcher());
  BoxComponent *held = innerCanvas->boxComponentFromBox(innerBox);
  ASSERT_NE(held, nullptr);
  const juce::Point<int> at = overlay().getLocalPoint(held, held->getLocalBounds().getCentre());

  std::vector<t_object *> inner, outer;
  bool freeHolder = false;
  // Reads both views first and only then deletes the holder, as the embedded view goes with it.
  jm_setpopuphandler([&](const juce::PopupMenu &) {
    inner.push_back(static_cast<t_object *>(object_attr_getobj(innerView, gensym("mapping_ctx_box"))));
    outer.push_back(static_cast<t_object *>(object_attr_getobj(&view_->ob, gensym("mapping_ctx_box"))));
    // The deletion happens inside the click: the overlay is still waiting for the menu to return
    // when the component it found is taken away.
    if (freeHolder) jpatcher_deleteobj(p_, holder);
    return 0;
  });
  using M = juce::ModifierKeys;
  ui::click(overlay(), at, M(M::rightButtonModifier));
  settle();
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0], innerBox) << "the embedded view names the box";
  EXPECT_EQ(outer[0], nullptr) << "the outer view does not";
  EXPECT_EQ(object_attr_getobj(innerView, gensym("mapping_ctx_box")), nullptr) << "and none after";

  // Becomes null when the canvas is deleted. After the next click `innerCanvas`, `innerView` and
  // `held` may no longer be used.
  juce::Component::SafePointer<PatcherComponent> gone(innerCanvas);
  freeHolder = true;
  ui::click(overlay(), at, M(M::leftButtonModifier));
  settle();
  ASSERT_EQ(inner.size(), 2u) << "a plain click on a box that is no parameter";
  EXPECT_EQ(gone.getComponent(), nullptr) << "the holder's view went with it";
  bool self = false, children = false;
  // The overlay's own clicks must be back even though the box found by the search no longer
  // exists.
  overlay().getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self);
  ui::click(overlay(), middleOf(a));
  settle();
  EXPECT_EQ(focus(), a) << "the overlay still picks the focus";
}

// The search's guard puts back each component's own setting, nested or
// not, and leaves a component freed during the search alone (the sanitizer
// build would catch a write to it).
TEST_F(MappingOverlay, TheSearchsGuardPutsBackClickInterceptionAndSurvivesAFreedHolder) {
  juce::Component passive, plain;
  // One component refuses all clicks from the start and the other has JUCE's defaults, so the
  // guard cannot pass by putting back fixed values.
  passive.setInterceptsMouseClicks(false, false);
  bool self = true, children = false;
  {
    ScopedNoClicks a(&passive), b(&plain);
    plain.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children) << "children still may";
    {
      // The nested guard finds clicks already off and has to put back just that; going back to the
      // component's first state would end the outer guard early.
      ScopedNoClicks again(&plain);
      plain.getInterceptsMouseClicks(self, children);
      EXPECT_FALSE(self);
    }
    plain.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self) << "the inner guard puts back the outer's state";
  }
  passive.getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);
  EXPECT_FALSE(children);
  plain.getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self);
  EXPECT_FALSE(children) << "as a component starts";
  auto holder = std::make_unique<juce::Component>();
  juce::Component::SafePointer<juce::Component> watch(holder.get());
  {
    ScopedNoClicks off(holder.get());
    // The component dies before its guard does, so at the end of the scope the guard has nothing
    // left to restore.
    holder.reset();
  }
  EXPECT_EQ(watch.getComponent(), nullptr);
}

// A focused, a mapped and a candidate box side by side: the focus carries
// its outline in the tint at 0.6 saturation, outside its box.
TEST_F(MappingOverlay, TheFocusedBoxIsOutlinedBesideAMappedAndACandidateBox) {
  t_object *focused = param("cutoff", 60, 60), *mapped = param("reso", 160, 60);
  // Only has to be in the picture as the candidate box; no check needs its pointer.
  param("drive", 260, 60, false);
  show();
  map("midi", "7.ctrl.0.chan.midi", "cutoff");
  map("midi", "8.ctrl.0.chan.midi", "reso");
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  ui::pump(300);
  ui::click(overlay(), middleOf(focused));
  settle();
  ASSERT_EQ(focus(), focused);
  ASSERT_NE(focus(), mapped);
  const double m = viewOf(focused)->getMargin() * canvas().getZoomFactor();
  // Below this there would be too little room around the box for the outline to be told from the
  // box's own edge.
  ASSERT_GE(m, 2.0) << "a margin to draw the outline in";
  const juce::Rectangle<int> ring = insetOf(focused).expanded((int)(m / 4));
  const juce::Colour outline = overlay().getColour().withMultipliedSaturation(0.6f);
  EXPECT_TRUE(close(pixelAt({ring.getX(), ring.getCentreY()}), outline, 3));
  EXPECT_TRUE(close(pixelAt({ring.getCentreX(), ring.getY()}), outline, 3));
  // The same place relative to the mapped box, so the two differ only in having the focus.
  const juce::Rectangle<int> other = insetOf(mapped).expanded((int)(m / 4));
  EXPECT_FALSE(close(pixelAt({other.getX(), other.getCentreY()}), outline, 3)) << "only the focus is outlined";
  ui::saveSnapshotIfAsked(canvas(), "mapping_overlay_focus_mapped_candidate");
  // With ZEL_UI_HOLD_MS set, the window stays up for that many milliseconds so the three boxes can
  // be looked at; otherwise there is no wait.
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
}
}  // namespace
}  // namespace zel::test::canvas
