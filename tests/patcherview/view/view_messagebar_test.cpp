// A patcher's obtrusive errors in its window's message bar: showing the
// first, clearing, don't-show-again keys, the tinge of a click on the bar
// and "zel:" links that run only on their own click.
#include <cstdlib>
#include <string>
#include <vector>

#include "patcherframe/MessageBarComponent.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "uikit/CheckBoxToggleButton.h"
#include "uikit/ZelHyperlinkButton.h"
#include "zel/dictionary.h"
#include "zel/qelem.h"
#include "zel/simpleprefs.h"

using zel::patcherview::asView;
using zel::test::newObjectFromJson;

namespace zel::test::view {
namespace {

// The desktop-wide animator knows the bounds a running animation is heading for, so a test can
// check the bar's final height without waiting for the slide to end.
juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

// The application object's stand-in: records the messages a "zel:" link sends.
struct App {
  // Has to stay the first member, because the same pointer is used as an App and as a t_object,
  // from object_alloc() in SetUp to freeobject() in TearDown.
  t_object ob;
  // Borrowed from the fixture, which sets it right after allocation. The handler passes over a
  // null pointer.
  std::vector<std::string> *heard;
};

// The static local registers the class on the first call; later tests in the same process get the
// same class back.
t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("mbtestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    // As a gimme method this gets the selector and its arguments apart and joins them again: the
    // selector mbping with the one atom 7 is recorded as "mbping 7". Arguments are read as
    // integers.
    class_addmethod(k, zel::asMethod(+[](App *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = s->s_name;
                      for (long i = 0; i < argc; ++i) line += " " + std::to_string((long)atom_getlong(argv + i));
                      if (x->heard) x->heard->push_back(line);
                    }),
                    "mbping", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class MessageBarView : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    simpleprefs_init();
    app = static_cast<App *>(object_alloc(appClass()));
    app->heard = &appHeard;
    // A "zel:" link's message arrives at whatever object the symbol "zel" is bound to, so binding
    // it here lets the tests hear the link.
    gensym("zel")->s_thing = &app->ob;
  }
  void TearDown() override {
    // The "don't show again" choice is stored in the preferences under this key. Left there, it
    // would hide the bar in the link test, which posts with the same key.
    if (t_dictionary *d = simpleprefs_dictionary()) dictionary_deleteentry(d, gensym("mbview_key"));
    // The base is torn down while the receiver still exists. The symbol is unbound next and the
    // object freed last, so "zel" is not left bound to freed memory.
    ViewTest::TearDown();
    gensym("zel")->s_thing = nullptr;
    freeobject(&app->ob);
  }
  // Dereferences the view's frame, so a test has to assert v->frame before it uses this or
  // container().
  static MessageBarComponent &bar(t_patcherview *v) { return *v->frame->getMessageBar(); }
  static PatcherFrameBarContainerComponent &container(t_patcherview *v) {
    return *v->frame->getMessageBarContainer();
  }
  // Posts one error and settles, so that the bar can be read straight away. A test that needs the
  // state before settling calls the jpatcher function itself. A null key is passed on as a null
  // symbol.
  static void post(t_object *p, t_object *object, const char *message, const char *link = nullptr,
                   const char *url = nullptr, const char *key = nullptr) {
    jpatcher_error_obtrusive_owner_options(p, object, message, nullptr, 0, link, url, key ? gensym(key) : nullptr, 1);
    settle();
  }
  // Middle of a square as high as the bar at its right end, in the bar's own coordinates. A bar
  // 400 wide and 24 high gives (388, 12).
  static juce::Point<int> clearButton(t_patcherview *v) {
    return {bar(v).getWidth() - bar(v).getHeight() / 2, bar(v).getHeight() / 2};
  }

  App *app = nullptr;
  std::vector<std::string> appHeard;
};

TEST_F(MessageBarView, TheFirstErrorShowsAndClearingBringsTheNextOrHidesTheBar) {
  t_object *p = patcher();
  t_object *b = box(p, 20, 20, 40, 20);
  t_patcherview *v = shown(p);
  ASSERT_TRUE(v && v->frame);
  EXPECT_FALSE(container(v).isShown());
  jpatcher_error_obtrusive_owner_options(p, b, "first trouble", nullptr, 0, nullptr, nullptr, nullptr, 1);
  EXPECT_TRUE(container(v).isShown());
  // Checked before settling, while the container may still be growing, so the height compared is
  // the one the animation ends at.
  EXPECT_EQ(animator().getComponentDestination(&container(v)).getHeight(), MessageBarComponent::height);
  settle();
  // Posted without an object, and second in the list: the bar goes on showing the first error
  // until that one is cleared.
  post(p, nullptr, "second trouble");
  EXPECT_EQ(bar(v).getTitle(), "pvbox");
  EXPECT_EQ(bar(v).getMessage(), "first trouble");
  EXPECT_TRUE(bar(v).isShowing());
  EXPECT_EQ(v->canvas->getY(), container(v).getBottom()) << "the canvas moved down under it";

  // One click clears one error, the one on show, so the count goes from two to one and the second
  // error moves up.
  ui::click(bar(v), clearButton(v));
  settle();
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);
  EXPECT_EQ(bar(v).getTitle(), "") << "no object, no title";
  EXPECT_EQ(bar(v).getMessage(), "second trouble");
  EXPECT_TRUE(container(v).isShown());

  // Pressed on the clear button, released off it: nothing.
  ui::mouseDown(bar(v), clearButton(v));
  // The point (40, 5) is still on the bar but away from the button at its right end. The button is
  // held during the move, so this is one drag and the release decides.
  ui::mouseMove(bar(v), {40, 5}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(bar(v), {40, 5});
  settle();
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);

  ui::click(bar(v), clearButton(v));
  settle();
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 0);
  EXPECT_FALSE(container(v).isShown());
}

TEST_F(MessageBarView, DontShowAgainHidesTheNextErrorWithTheKeyWhichStaysListed) {
  t_object *p = patcher();
  t_object *b = box(p, 20, 20, 40, 20);
  t_patcherview *v = shown(p);
  ASSERT_TRUE(v && v->frame);
  post(p, b, "noisy", nullptr, nullptr, "mbview_key");
  ASSERT_TRUE(container(v).isShown());
  CheckBoxToggleButton *box = bar(v).getCheckBox();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  // The box is ticked before the clear button is clicked, so the error is dismissed with the
  // choice already made.
  ui::click(*box, box->getLocalBounds().getCentre());
  EXPECT_TRUE(box->getToggleState());
  ui::click(bar(v), clearButton(v));
  settle();
  EXPECT_FALSE(container(v).isShown());

  post(p, b, "noisy again", nullptr, nullptr, "mbview_key");
  EXPECT_FALSE(container(v).isShown());
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1) << "hidden, still listed";
  // This error has no key and would show if it were alone, but the hidden one is still at index 0
  // and keeps the bar away.
  post(p, b, "other", nullptr, nullptr, nullptr);
  EXPECT_FALSE(container(v).isShown()) << "the first error decides";
  // Removing index 0 makes "other" the first error, and the bar comes back without a new post.
  jpatcher_clear_obtrusiveerror(p, 0);
  settle();
  EXPECT_TRUE(container(v).isShown());
  EXPECT_EQ(bar(v).getMessage(), "other");
}

TEST_F(MessageBarView, AClickOnTheBarTingesTheBoxHereOrInTheWindowThatShowsIt) {
  t_object *p = patcher();
  t_object *b = box(p, 20, 20, 40, 20);
  // A subpatcher with a single box inside it. An error on that inner box belongs to a patcher that
  // has no view yet.
  t_object *subBox = newObjectFromJson(
      p, R"({"box":{"zelclass":"newobj","text":"p inner","patching_rect":[120,20,60,22],"patcher":{"boxes":[)"
         R"({"box":{"zelclass":"pvbox","patching_rect":[30,30,40,20]}}]}}})");
  ASSERT_NE(subBox, nullptr);
  t_object *sub = jbox_get_object(subBox);
  t_object *inner = jpatcher_get_firstobject(sub);
  ASSERT_NE(inner, nullptr);
  t_patcherview *v = shown(p);
  ASSERT_TRUE(v && v->frame);

  post(p, b, "here");
  // Only the growth of the count matters for this canvas, so the starting value is kept for both
  // halves of the test.
  const size_t before = v->canvas->getTingeCount();
  // Ten pixels into the message text at half the bar's height, which keeps the click on the
  // message and off the clear button.
  ui::click(bar(v), {bar(v).messageX() + 10, bar(v).getHeight() / 2});
  EXPECT_EQ(v->canvas->getTingeCount(), before + 1);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1) << "a click clears nothing";

  // The "here" error has to go first, or it would stay on show in front of "inside".
  jpatcher_clear_obtrusiveerror(p, 0);
  post(p, inner, "inside");
  ASSERT_EQ(bar(v).getMessage(), "inside");
  // Without this check a view that was there beforehand could pass for one opened by the click.
  ASSERT_EQ(jpatcher_get_firstview(sub), nullptr);
  ui::click(bar(v), {bar(v).messageX() + 10, bar(v).getHeight() / 2});
  settle();
  t_patcherview *opened = asView(jpatcher_get_firstview(sub));
  ASSERT_NE(opened, nullptr) << "the box's own window opened";
  // The click made this view, not shown(), so it is added by hand to the fixture's list of views.
  views_.push_back(opened);
  // The canvas is new, so the total itself can be compared and not just a difference.
  EXPECT_EQ(opened->canvas->getTingeCount(), 1u);
  EXPECT_EQ(v->canvas->getTingeCount(), before + 1) << "nothing more here";
}

TEST_F(MessageBarView, AZelLinkRunsOnlyOnItsOwnClick) {
  if (std::getenv("ZEL_UI_HOLD_MS")) loadProgramColours();  // for a look as in the program
  t_object *p = patcher();
  t_object *b = box(p, 20, 20, 40, 20);
  t_patcherview *v = shown(p);
  ASSERT_TRUE(v && v->frame);
  post(p, b, "needs a fix", "Fix it", "zel:mbping 7", "mbview_key");
  ASSERT_NE(bar(v).getLinkButton(), nullptr);
  // With ZEL_UI_HOLD_MS set the window stays up for a look, find bar open.
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) {
    object_attr_setlong(&v->ob, gensym("locked"), 0);
    if (auto *top = v->frame->getTopLevelComponent()) top->setTopLeftPosition(200, 200);
    settle();
    object_method(&v->ob, gensym("executefind"), (void *)"pv");
    sched_dequeue();
    settle();
    ui::pump(std::atoi(ms));
  }
  ui::click(bar(v), {bar(v).messageX() + 5, bar(v).getHeight() / 2});
  settle();
  EXPECT_TRUE(appHeard.empty()) << "a click on the bar is no link click";
  ZelHyperlinkButton &link = *bar(v).getLinkButton();
  ui::click(link, link.getLocalBounds().getCentre());
  settle();
  // The text after "zel:" is split into a message name and its arguments, so "zel:mbping 7"
  // arrives as mbping with 7. Comparing the whole vector also shows that it was sent once.
  EXPECT_EQ(appHeard, std::vector<std::string>{"mbping 7"});

  // Forgets the link's own message, so that anything heard from here on comes from the clear
  // button.
  appHeard.clear();
  ui::click(bar(v), clearButton(v));
  settle();
  EXPECT_TRUE(appHeard.empty()) << "nor is the clear button";

  // What follows the scheme here is nothing, blanks or a number, so there is no message name to
  // send and nothing may be recorded.
  for (const char *url : {"zel:", "zel:   ", "zel:123"}) {
    SCOPED_TRACE(url);
    while (jpatcher_obtrusiveerror_count(p) > 0) jpatcher_clear_obtrusiveerror(p, 0);
    // The list has just been emptied because the bar shows the oldest error. Otherwise it would
    // keep the link of the pass before.
    post(p, b, url, "Fix it", url);
    ASSERT_NE(bar(v).getLinkButton(), nullptr);
    ZelHyperlinkButton &l = *bar(v).getLinkButton();
    ui::click(l, l.getLocalBounds().getCentre());
    settle();
    EXPECT_TRUE(appHeard.empty());
  }
}

}  // namespace
}  // namespace zel::test::view
