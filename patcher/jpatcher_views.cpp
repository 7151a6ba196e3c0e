// What the patcher reads and sets of its views: their attributes by name,
// since any object may be a view (the patcher view class answers them all).

#include "patcher/jpatcher_internal.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

namespace zel::patcher {

void view_set_locked(t_object *view, long locked) { object_attr_setlong(view, ps_locked, locked); }
long view_get_locked(t_object *view) { return (long)object_attr_getlong(view, ps_locked); }
void view_set_presentation(t_object *view, long on) { object_attr_setlong(view, ps_presentation, on); }
long view_get_presentation(t_object *view) { return (long)object_attr_getlong(view, ps_presentation); }

bool view_get_rect(t_object *view, double rect[4]) {
  return object_attr_getdouble_array(view, ps_rect, 4, rect) == 4;
}

void view_set_rect(t_object *view, const double rect[4]) { object_attr_setdouble_array(view, ps_rect, 4, rect); }
double view_get_zoomfactor(t_object *view) { return object_attr_getfloat(view, ps_zoomfactor); }
void view_set_zoomfactor(t_object *view, double zoom) { object_attr_setfloat(view, ps_zoomfactor, zoom); }

bool view_ownswindow(t_object *view) {
  if (!view || object_isnogood(view)) return false;
  // The patcher view answers through its attribute; a view of another
  // class may answer the message instead.
  if (object_attr_get(view, ps_viewownswindow)) return object_attr_getlong(view, ps_viewownswindow) != 0;
  return zgetfn(view, ps_viewownswindow) && object_method(view, ps_viewownswindow) != nullptr;
}

}  // namespace zel::patcher
