// The audio owner's option controls as real boxes in a real patcher shown
// in a window: the duration slider in its theme colour, its five labels,
// the built-in check box and its label, and what a click on each tells the
// owner and the panel.
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "browser/categories/owners_internal.h"
#include "graphics/jgraphics_internal.h"
#include "kernel/core/interfaces.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/browser/categories/owners_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jwind.h"
#include "zel/patcherview.h"

namespace zel::test {
namespace {

using namespace zel::categories;
using Strings = std::vector<std::string>;

// All three messages go into one list, so a test can check their order as well as their number.
struct TestPanel {
  t_object ob;
  Strings *heard;
};

t_class *testPanelClass() {
  static t_class *c = [] {
    t_class *k = class_new("optiontest_panel", nullptr, nullptr, sizeof(TestPanel), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](TestPanel *x) { x->heard->push_back("sendquery"); }), "sendquery",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestPanel *x) { x->heard->push_back("initquery"); }), "initquery",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestPanel *x) { x->heard->push_back("updatefiltertabs"); }),
                    "updatefiltertabs", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Unlike the objects tests, SetUp makes no owner: each test first sets the saved option values it
// needs and then asks for an owner under a fresh key.
class OptionControls : public OwnerWorld {
 protected:
  void SetUp() override {
    OwnerWorld::SetUp();
    ui::startGui();
    ASSERT_TRUE(loadProgramColours());
    zelpatcher_set_interface(&services);
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    PatcherComponent::s_boxfadetime = 0;
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    panel = static_cast<TestPanel *>(object_alloc(testPanelClass()));
    panel->heard = &heard;
  }
  // The view is freed before the patcher it shows. A test may free the patcher itself if it then
  // sets the member to null, which keeps it from being freed twice.
  void TearDown() override {
    if (view) freeobject(view);
    settle();
    if (patcher) freeobject(patcher);
    object_free(panel);
    zelpatcher_set_interface(nullptr);
    OwnerWorld::TearDown();
  }
  static void settle() {
    drainQueues();
    ui::pump(60);
    drainQueues();
    ui::pump(10);
  }
  void show() {
    t_atom a;
    atom_setobj(&a, patcher);
    view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(view, gensym("vis"));
    object_attr_setlong(view, gensym("locked"), 1);
    settle();
  }
  BoxComponent *boxView(t_object *box) {
    PatcherComponent *canvas = zel::patcherview::canvasOf(view);
    return canvas ? canvas->boxComponentFromBox(box) : nullptr;
  }
  // A box's component is larger than the box by a margin on each side, so box coordinates are
  // shifted by that margin before they serve as a click or pixel position.
  static juce::Point<int> at(BoxComponent &v, double bx, double by) {
    const int m = v.getMarginForScreen();
    return {m + static_cast<int>(bx), m + static_cast<int>(by)};
  }
  static juce::Colour pixel(BoxComponent &v, double bx, double by) {
    // The scale of 1 keeps one image pixel per component unit, so the point from at() can index
    // the image directly.
    const juce::Image img = v.createComponentSnapshot(v.getLocalBounds(), true, 1.0f);
    const auto p = at(v, bx, by);
    return img.getPixelAt(p.x, p.y);
  }
  static t_rect rectOf(t_object *box) {
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  static std::string textOf(t_object *box) {
    // The text belongs to the object inside the box, not to the box.
    t_symbol *s = object_attr_getsym(jbox_get_object(box), gensym("text"));
    return s ? s->s_name : "<none>";
  }
  // Three steps of tolerance per channel absorb rounding in the drawing, so the colours compared
  // must differ by more than that to count as different.
  static bool near(juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
  }

  zelapp_zelpatcher_interface services;
  t_object *patcher = nullptr;
  t_object *view = nullptr;
  TestPanel *panel = nullptr;
  Strings heard;
};

TEST_F(OptionControls, TheAudioSliderItsLabelsAndTheCheckBox) {
  // These values are set before the owner is made, because its controls start from them. They
  // outlive a test, so one that depends on them sets them itself.
  s_audio_categoryowner_lorange = 25;
  s_audio_categoryowner_hirange = 75;
  s_audiobrowser_factorycontent = 1;
  t_object *audio = owner("browser_audio", freshKey().c_str());
  OwnerState *st = reinterpret_cast<t_fileowner *>(audio)->st;
  t_rect sliderArea{10, 10, 120, 254};
  t_rect optionArea{140, 10, 240, 28};
  // No view exists yet, so null is passed: the boxes are made in the patcher alone, and show()
  // gives them components later.
  object_method(audio, gensym("filtertab_layout"), panel, patcher, nullptr, &sliderArea);
  object_method(audio, gensym("option_layout"), panel, patcher, nullptr, &optionArea);
  ASSERT_NE(st->slider, nullptr);
  ASSERT_NE(st->checkbox, nullptr);
  ASSERT_NE(st->checklabel, nullptr);

  const t_rect s = rectOf(st->slider);
  // The slider takes the left 30 units of the area and its full height.
  EXPECT_EQ((std::vector<double>{s.x, s.y, s.width, s.height}), (std::vector<double>{10, 10, 30, 254}));
  const Strings texts = {"600 samples", "275 ms", "1.1 seconds", "3.5 seconds", "16 seconds"};
  const double ys[5] = {30, 78, 126, 174, 222};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(st->sliderLabels[i], nullptr);
    const t_rect r = rectOf(st->sliderLabels[i]);
    // The labels start 2 units right of the slider, at 10 + 30 + 2 = 42, and fill the area up to
    // its right edge at 130, which leaves 88. They are 48 units apart.
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{42, ys[i], 88, 20}));
    EXPECT_EQ(textOf(st->sliderLabels[i]), texts[i]);
  }
  const t_rect c = rectOf(st->checkbox);
  // The check box is centred in the height of its area: 10 + (28 - 20) / 2 = 14.
  EXPECT_EQ((std::vector<double>{c.x, c.y, c.width, c.height}), (std::vector<double>{143, 14, 24, 20}));
  const t_rect l = rectOf(st->checklabel);
  EXPECT_EQ((std::vector<double>{l.x, l.y, l.width, l.height}), (std::vector<double>{162, 14, 115, 20}));
  EXPECT_EQ(textOf(st->checklabel), "Include Built-in Content");

  show();
  BoxComponent *slider = boxView(st->slider);
  ASSERT_NE(slider, nullptr);
  juce::Colour unique;
  jcolor_getjucecolor(gensym("toolbar_active_unique"), unique);
  // The range 25..75 of 127 along 254 pixels: from 104 to 204 below the top.
  EXPECT_TRUE(near(pixel(*slider, 15, 150), unique)) << pixel(*slider, 15, 150).toDisplayString(true);
  EXPECT_TRUE(near(pixel(*slider, 15, 110), unique));
  EXPECT_TRUE(near(pixel(*slider, 15, 198), unique));
  EXPECT_FALSE(near(pixel(*slider, 15, 60), unique)) << "above the range";
  EXPECT_FALSE(near(pixel(*slider, 15, 230), unique)) << "below the range";
  if (PatcherComponent *canvas = zel::patcherview::canvasOf(view)) ui::saveSnapshotIfAsked(*canvas, "audio_options");

  // A click near the top moves the upper end: the panel asks again.
  ui::click(*slider, at(*slider, 15, 20));
  settle();
  EXPECT_EQ(st->lo, 25);
  // The slider has two pixels per step and counts from the bottom, so a click 20 below the top
  // gives (254 - 20) / 2 = 117. That is nearer to 75 than to 25, so the upper end moves and the
  // lower one stays.
  EXPECT_EQ(st->hi, 117);
  // The new value also goes to the shared setting, not just to this owner's state.
  EXPECT_EQ(s_audio_categoryowner_hirange, 117);
  EXPECT_EQ(heard, (Strings{"initquery"}));
  t_dictionary *opts = nullptr;
  // The null first argument is tab 0, as this message takes the tab number in a pointer.
  object_method(audio, gensym("ouc_dictionary"), nullptr, nullptr, &opts);
  double lo = -1;
  dictionary_getfloat(opts, gensym("minduration"), &lo);
  // The scale is reversed: short durations are at the top of the slider, so its upper end gives
  // the minimum duration. Rounding to two decimals can shift the value by 0.005 at most.
  EXPECT_NEAR(lo, audioDurationAt(117), 0.005) << "two decimals";
  // The owner hands over a dictionary that the caller must free.
  object_free(opts);

  BoxComponent *check = boxView(st->checkbox);
  ASSERT_NE(check, nullptr);
  ui::click(*check, at(*check, 10, 10));
  settle();
  EXPECT_EQ(st->builtin, 0);
  EXPECT_EQ(s_audiobrowser_factorycontent, 0);
  // The two controls send different messages: the slider initquery, the check box sendquery.
  EXPECT_EQ(heard, (Strings{"initquery", "sendquery"}));

  object_method(audio, gensym("close"));
  settle();
  EXPECT_EQ(st->slider, nullptr);
  EXPECT_EQ(st->checkbox, nullptr);
  // The count covers the labels too, which the two pointer checks above don't.
  const t_atom_long boxes = jpatcher_get_count(patcher);
  EXPECT_EQ(boxes, 0) << "close frees the controls";
}

TEST_F(OptionControls, TheImageCheckBoxUpdatesTheTabsFirst) {
  s_imagesbrowser_factorycontent = 1;
  t_object *images = owner("browser_images", freshKey().c_str());
  OwnerState *st = reinterpret_cast<t_fileowner *>(images)->st;
  t_rect area{0, 0, 240, 28};
  object_method(images, gensym("option_layout"), panel, patcher, nullptr, &area);
  ASSERT_NE(st->checkbox, nullptr);
  show();
  BoxComponent *check = boxView(st->checkbox);
  ASSERT_NE(check, nullptr);
  juce::Colour off;
  jcolor_getjucecolor(gensym("toolbar_enabled_off"), off);
  EXPECT_TRUE(near(pixel(*check, 12, 10), off)) << "checked: the mark in the linked colour";
  ui::click(*check, at(*check, 10, 10));
  settle();
  EXPECT_EQ(st->builtin, 0);
  // The order matters: the tabs are brought up to date with the new flag before the panel queries
  // again.
  EXPECT_EQ(heard, (Strings{"updatefiltertabs", "sendquery"}));
  EXPECT_FALSE(near(pixel(*check, 12, 10), off)) << "unchecked";
  // Laid out again, the box only takes the flag.
  st->builtin = 1;
  object_method(images, gensym("option_layout"), panel, patcher, nullptr, &area);
  long n = 0;
  t_atom *atoms = nullptr;
  // The value is read from the control, since the state's flag was set by hand and would prove
  // nothing. The call allocates the atoms, which the caller frees.
  ASSERT_EQ(object_getvalueof(jbox_get_object(st->checkbox), &n, &atoms), 0);
  EXPECT_EQ(atom_getlong(atoms), 1);
  sysmem_freeptr(atoms);
  object_method(images, gensym("close"));
}

TEST_F(OptionControls, ClosingAfterThePatcherWentAwayTouchesNothing) {
  t_object *audio = owner("browser_audio", freshKey().c_str());
  OwnerState *st = reinterpret_cast<t_fileowner *>(audio)->st;
  t_rect area{0, 0, 120, 200};
  object_method(audio, gensym("filtertab_layout"), panel, patcher, nullptr, &area);
  object_method(audio, gensym("option_layout"), panel, patcher, nullptr, &area);
  ASSERT_NE(st->slider, nullptr);
  freeobject(patcher);
  // TearDown would otherwise free the patcher a second time.
  patcher = nullptr;
  // The owner's pointers have become null without a call to close, so the close below finds no
  // freed boxes to touch.
  EXPECT_EQ(st->slider, nullptr);
  EXPECT_EQ(st->checkbox, nullptr);
  object_method(audio, gensym("close"));
  // A new panel gets new controls.
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  object_method(audio, gensym("filtertab_layout"), panel, patcher, nullptr, &area);
  EXPECT_NE(st->slider, nullptr);
  // The slider and its five labels make six. The check box and its label are missing because
  // option_layout isn't called again.
  EXPECT_EQ(jpatcher_get_count(patcher), 6);
  object_method(audio, gensym("close"));
}

}  // namespace
}  // namespace zel::test
