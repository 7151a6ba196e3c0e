// The mouse functions: cursors by number, the view protocol that gives a
// cursor to the view's canvas content, moving the pointer, the object under
// it, and the modifier keys.
#include "zel/jmouse.h"

#include <gtest/gtest.h>

#include "tests/support/ui_support.h"
#include "uikit/ObjectComponent.h"
#include "uikit/mousecursor.h"
#include "kernel/core/object_method_internal.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
using C = juce::MouseCursor;

class Jmouse : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }
};

TEST_F(Jmouse, CursorNumbersGiveTheStandardCursors) {
  // The position in this table is the cursor number, so the order of the entries is what is being
  // tested. There are 19, numbered 0 to 18.
  const C::StandardCursorType expected[] = {
      C::NoCursor,           C::NormalCursor,           C::WaitCursor,
      C::IBeamCursor,        C::CrosshairCursor,        C::CopyingCursor,
      C::PointingHandCursor, C::DraggingHandCursor,     C::LeftRightResizeCursor,
      C::UpDownResizeCursor, C::UpDownLeftRightResizeCursor, C::TopEdgeResizeCursor,
      C::BottomEdgeResizeCursor, C::LeftEdgeResizeCursor, C::RightEdgeResizeCursor,
      C::TopLeftCornerResizeCursor, C::TopRightCornerResizeCursor, C::BottomLeftCornerResizeCursor,
      C::BottomRightCornerResizeCursor};
  for (unsigned long n = 0; n < std::size(expected); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(zel::uikit::standardCursorForNumber(n), expected[n]);
  }
  // 19 is the first number past the table, and -1 turns into the largest unsigned long; both fall
  // back to the normal cursor.
  EXPECT_EQ(zel::uikit::standardCursorForNumber(19), C::NormalCursor);
  EXPECT_EQ(zel::uikit::standardCursorForNumber((unsigned long)-1), C::NormalCursor);
}

// A stand-in view object answering "patchercontentcomponent".
struct FakeView {
  t_object ob;
  juce::Component *content;
};

// The component travels back through the out pointer, and the method's own result is null even on
// success.
void *answerContent(FakeView *x, juce::Component **out) {
  *out = x->content;
  return nullptr;
}

t_class *fakeViewClass() {
  // The lambda runs once, on the first call, so the class is registered a single time however many
  // tests make views. The plus sign further down turns a captureless lambda into the plain
  // function pointer that a method needs.
  static t_class *c = [] {
    t_class *k = class_new("uikit_test_view", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
    class_addmethod(k, zel::asMethod(answerContent), "patchercontentcomponent", atomtype_cant, 0);
    // The view's canvas starts at (100, 200) on the screen.
    class_addmethod(k, zel::asMethod(+[](FakeView *, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
                      *sx = (t_atom_long)cx + 100;
                      *sy = (t_atom_long)cy + 200;
                    }),
                    "canvastoscreen", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Jmouse, ViewOnlyGivesTheCursorToItsCanvasContent) {
  // Lives on the test's stack and is merely lent to the view, so object_free at the end releases
  // the view and not this component.
  juce::Component content;
  auto *view = (FakeView *)object_alloc(fakeViewClass());
  ASSERT_NE(view, nullptr);
  view->content = &content;
  struct Row {
    t_jmouse_cursortype number;
    C expected;
  };
  const Row rows[] = {{JMOUSE_CURSOR_NONE, C::NoCursor},
                      {JMOUSE_CURSOR_IBEAM, C::IBeamCursor},
                      {JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER, C::BottomRightCornerResizeCursor},
                      {(t_jmouse_cursortype)19, C::NormalCursor}};
  // One component serves all rows. The last row, number 19, follows a resize cursor, so it shows
  // that an unknown number sets the normal cursor and does not leave the old one standing.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.number);
    jmouse_setcursor((t_object *)view, nullptr, r.number);
    EXPECT_TRUE(content.getMouseCursor() == r.expected);
  }
  object_free(view);
}

TEST_F(Jmouse, SurfaceCursorGoesToTheCanvasContent) {
  juce::Component content;
  auto *view = (FakeView *)object_alloc(fakeViewClass());
  view->content = &content;
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  ASSERT_NE(surface, nullptr);
  // One opaque red pixel at (3, 3), the same point that is passed as the cursor's hot spot.
  jgraphics_image_surface_set_pixel(surface, 3, 3, t_jrgba{1, 0, 0, 1});
  jmouse_setcursor_surface((t_object *)view, nullptr, surface, 3, 3);
  // A cursor made from an image has no standard type to compare with, so the test rules out two
  // standard ones instead.
  EXPECT_TRUE(content.getMouseCursor() != C::NormalCursor);
  EXPECT_TRUE(content.getMouseCursor() != C::ParentCursor);
  // No surface: the cursor stays.
  content.setMouseCursor(C::WaitCursor);
  jmouse_setcursor_surface((t_object *)view, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(content.getMouseCursor() == C::WaitCursor);
  jgraphics_surface_destroy(surface);
  object_free(view);
}

// The component is handed to none of these calls; its wait cursor shows that they touch nothing
// unrelated, and getting past them shows that null arguments are accepted.
TEST_F(Jmouse, CallsWithNeitherViewNorBoxDoNothing) {
  juce::Component content;
  content.setMouseCursor(C::WaitCursor);
  jmouse_setcursor(nullptr, nullptr, JMOUSE_CURSOR_NONE);
  jmouse_setcursor_surface(nullptr, nullptr, nullptr, 0, 0);
  jmouse_setposition_view(nullptr, 10, 10);
  jmouse_setposition_box(nullptr, nullptr, 10, 10);
  EXPECT_TRUE(content.getMouseCursor() == C::WaitCursor);
}

TEST_F(Jmouse, MovesAndReadsThePointer) {
  jmouse_setposition_global(321, 456);
  // The pointer is moved by the window system, so the loop gets a moment to take in the new
  // position before it is read.
  ui::pump(20);
  int x = -1, y = -1;
  jmouse_getposition_global(&x, &y);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 456);
  // A null pointer skips that coordinate while the other one is still filled.
  jmouse_getposition_global(nullptr, &y);
  EXPECT_EQ(y, 456);
}

TEST_F(Jmouse, AViewPointGoesThroughTheViewsConversion) {
  auto *view = (FakeView *)object_alloc(fakeViewClass());
  ASSERT_NE(view, nullptr);
  // Parked elsewhere first, so an earlier position cannot pass for the result.
  jmouse_setposition_global(1, 1);
  jmouse_setposition_view((t_object *)view, 30, 40);
  ui::pump(20);
  int x = -1, y = -1;
  jmouse_getposition_global(&x, &y);
  // The view's conversion adds (100, 200), so the canvas point (30, 40) becomes (130, 240) on the
  // screen.
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 240);
  object_free(view);
}

// A component showing an object, as a box view or a canvas does.
struct Shown : juce::Component, zel::uikit::ObjectComponent {
  t_object *object = nullptr;
  t_object *getShownObject() const override { return object; }
};

// The inner component covers 100 to 150 on both axes, and the plain one its top left 20 x 20. So
// (105, 105) hits the plain component, which shows no object, and the search goes up to the inner
// one; (140, 140) hits the inner one directly, and (20, 20) only the outer.
TEST_F(Jmouse, TheObjectUnderTheMouseIsTheInnermostShownOne) {
  Shown outer, inner;
  juce::Component plain;
  t_object *patcher = (t_object *)object_alloc(fakeViewClass());
  t_object *boxObject = (t_object *)object_alloc(fakeViewClass());
  outer.object = patcher;
  inner.object = boxObject;
  outer.addAndMakeVisible(inner);
  inner.setBounds(100, 100, 50, 50);
  inner.addAndMakeVisible(plain);
  plain.setBounds(0, 0, 20, 20);
  ui::showOnDesktop(outer, {0, 0, 300, 300});
  const struct {
    juce::Point<int> at;
    t_object *expected;
  } rows[] = {{{105, 105}, boxObject}, {{140, 140}, boxObject}, {{20, 20}, patcher}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.at.toString().toStdString());
    const auto screen = outer.localPointToGlobal(r.at);
    // The real pointer and the event sent to the component are given the same place, so the result
    // does not depend on which of them the lookup goes by.
    jmouse_setposition_global(screen.x, screen.y);
    ui::mouseMove(outer, r.at);
    EXPECT_EQ(jmouse_getobject(), r.expected);
  }
  // The component leaves the screen before the objects are freed, since it and its child still
  // point at them.
  outer.removeFromDesktop();
  object_free(patcher);
  object_free(boxObject);
}

TEST_F(Jmouse, NoObjectUnderTheMouseWithoutBoxViewsOrCanvases) {
  juce::Component w;
  ui::showOnDesktop(w, {0, 0, 300, 300});
  jmouse_setposition_global(50, 50);
  ui::mouseMove(w, {50, 50});
  EXPECT_EQ(jmouse_getobject(), nullptr);
}

TEST_F(Jmouse, CurrentModifiersNeverCarryTheRepeatBit) {
  // Only this one bit is looked at, so keys held down while the test runs make no difference.
  EXPECT_EQ(jkeyboard_getcurrentmodifiers() & 512, 0);
}

}  // namespace
