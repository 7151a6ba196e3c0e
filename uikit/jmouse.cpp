// The mouse: position through JUCE's Desktop (XWarpPointer to move it), the
// object under the pointer, and cursors given to the components of patcher
// views, which the views name when asked "boxcomponent" or
// "patchercontentcomponent".
#include "zel/jmouse.h"

#include <cmath>

#include "uikit/ObjectComponent.h"
#include "uikit/mousecursor.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

// Inclusive upper bound for standardCursorForNumber; a higher number gets the normal arrow.
constexpr unsigned long lastCursorNumber = 18;

// The view answers through the out pointer, so the null start value is what a view that writes
// nothing yields.
juce::Component *boxComponent(t_object *view, t_object *box) {
  juce::Component *c = nullptr;
  object_method(view, ps_boxcomponent, box, &c);
  return c;
}

juce::Component *contentComponent(t_object *view) {
  juce::Component *c = nullptr;
  object_method(view, ps_patchercontentcomponent, &c);
  return c;
}

// The surface's pixels as a JUCE image, through the drawing interface.
bool surfaceImage(t_jsurface *surface, juce::Image &image) {
  const int w = surface ? jgraphics_image_surface_get_width(surface) : 0;
  const int h = surface ? jgraphics_image_surface_get_height(surface) : 0;
  // A null surface counts as size 0 and stops here too, leaving the caller's image untouched.
  if (w <= 0 || h <= 0) return false;
  image = juce::Image(juce::Image::ARGB, w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      t_jrgba c{};
      jgraphics_image_surface_get_pixel(surface, x, y, &c);
      image.setPixelAt(x, y, juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha));
    }
  return true;
}

// The view's own conversion, which the view class adds as "canvastoscreen".
bool canvasToScreen(t_object *view, double cx, double cy, long *sx, long *sy) {
  // A view class without the conversion gives false, and the caller's coordinates stay as they
  // were.
  method m = view ? zgetfn(view, ps_canvastoscreen) : nullptr;
  if (!m) return false;
  // The method writes integers of t_atom_long width, so it gets locals of that type and the
  // results are converted to long afterwards.
  t_atom_long px = 0, py = 0;
  zel::invoke<void>(m, view, cx, cy, &px, &py);
  *sx = (long)px;
  *sy = (long)py;
  return true;
}

// Null for a view without the method, which ends the walk in jmouse_dosetcursor.
t_object *nextView(t_object *view) {
  return zgetfn(view, ps_getnextview) ? static_cast<t_object *>(object_method(view, ps_getnextview)) : nullptr;
}

void moveTo(double sx, double sy) {
  juce::Desktop::setMousePosition({(int)std::lround(sx), (int)std::lround(sy)});
}

}  // namespace

namespace zel::uikit {

// Climbs from the component towards the window; the innermost ObjectComponent decides, and a null
// start gives null.
t_object *shownObjectAt(juce::Component *c) {
  for (; c; c = c->getParentComponent())
    if (auto *shown = dynamic_cast<ObjectComponent *>(c)) return shown->getShownObject();
  return nullptr;
}

// Without a view, the first view of the box's patcher is used. The method check keeps the question
// from views that don't know it.
juce::Component *boxComponentOf(t_object *box, t_object *view) {
  if (!box) return nullptr;
  if (!view) {
    t_object *patcher = jbox_get_patcher(box);
    view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  }
  return view && zgetfn(view, ps_boxcomponent) ? boxComponent(view, box) : nullptr;
}

// Number 0 becomes NoCursor, 1 NormalCursor and 18 BottomRightCornerResizeCursor. ParentCursor
// can't be reached, because the count starts one past it.
juce::MouseCursor::StandardCursorType standardCursorForNumber(unsigned long number) {
  if (number > lastCursorNumber) return juce::MouseCursor::NormalCursor;
  return (juce::MouseCursor::StandardCursorType)(juce::MouseCursor::ParentCursor + 1 + (int)number);
}

// With both given, one view's box component changes; with only a box, its component in every view
// of the patcher; with only a view, that view's content component.
void jmouse_dosetcursor(t_object *view, t_object *box, const juce::MouseCursor &cursor) {
  JUCE_ASSERT_MESSAGE_THREAD
  if (box && view) {
    if (auto *c = boxComponent(view, box)) c->setMouseCursor(cursor);
  } else if (box) {
    for (t_object *v = jpatcher_get_firstview(jbox_get_patcher(box)); v; v = nextView(v))
      if (auto *c = boxComponent(v, box)) c->setMouseCursor(cursor);
  } else if (view) {
    if (auto *c = contentComponent(view)) {
      c->setMouseCursor(cursor);
      // Applies the cursor at once, without waiting for the mouse to move.
      c->updateMouseCursor();
    }
  }
}

}  // namespace zel::uikit

void jmouse_getposition_global(int *x, int *y) {
  const auto p = juce::Desktop::getMousePosition();
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void jmouse_setposition_global(int x, int y) { juce::Desktop::setMousePosition({x, y}); }

void jmouse_setposition_view(t_object *view, double cx, double cy) {
  long sx = 0, sy = 0;
  if (view && canvasToScreen(view, cx, cy, &sx, &sy)) moveTo((double)sx, (double)sy);
}

// The offsets are canvas units from the box's top-left corner: a box at (100, 50) with offset (5,
// 5) aims at canvas point (105, 55). The pointer stays put if the view has no rectangle for the
// box.
void jmouse_setposition_box(t_object *view, t_object *box, double bx, double by) {
  t_rect r;
  if (!view || !box || jbox_get_rect_for_view(box, view, &r) != KERR_NONE) return;
  jmouse_setposition_view(view, r.x + bx, r.y + by);
}

// Null when the pointer is over none of the application's components.
t_object *jmouse_getobject(void) {
  return zel::uikit::shownObjectAt(juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}

void jmouse_setcursor(t_object *view, t_object *box, t_jmouse_cursortype type) {
  if (!view && !box) return;
  // A negative type turns into a huge unsigned number and so ends as the normal arrow.
  zel::uikit::jmouse_dosetcursor(view, box, juce::MouseCursor(zel::uikit::standardCursorForNumber((unsigned long)type)));
}

// The hot spot is given in pixels of the surface. An empty or null surface leaves the present
// cursor alone.
void jmouse_setcursor_surface(t_object *view, t_object *box, t_jsurface *surface, int hotx, int hoty) {
  juce::Image image;
  if ((!view && !box) || !surfaceImage(surface, image)) return;
  zel::uikit::jmouse_dosetcursor(view, box, juce::MouseCursor(image, hotx, hoty));
}
