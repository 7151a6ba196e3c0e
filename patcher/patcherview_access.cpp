// The view accessors, kept with the patcher library's other accessors so
// that every editor folder calls them downward: each names one attribute of
// the view and goes through the kernel's attribute calls, so the view's own
// setter runs and its clients hear "attr_modified" as after a message. The
// two point conversions call the view's own methods, which own the
// coordinate code.

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

char getFlag(t_object *view, t_symbol *name) { return view ? object_attr_getchar(view, name) : 0; }

t_zel_err setFlag(t_object *view, t_symbol *name, char v) {
  return view ? object_attr_setchar(view, name, v) : KERR_GENERIC;
}

t_object *getObject(t_object *view, t_symbol *name) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, name)) : nullptr;
}

}  // namespace

extern "C" {

char patcherview_get_presentation(t_object *view) { return getFlag(view, ps_presentation); }
t_zel_err patcherview_set_presentation(t_object *view, char on) { return setFlag(view, ps_presentation, on); }
char patcherview_get_visible(t_object *view) { return getFlag(view, ps_visible); }
t_zel_err patcherview_set_visible(t_object *view, char on) { return setFlag(view, ps_visible, on); }
char patcherview_get_locked(t_object *view) { return getFlag(view, ps_locked); }
t_zel_err patcherview_set_locked(t_object *view, char on) { return setFlag(view, ps_locked, on); }

double patcherview_get_zoomfactor(t_object *view) {
  return view ? object_attr_getfloat(view, ps_zoomfactor) : 0.0;
}

t_zel_err patcherview_set_zoomfactor(t_object *view, double zoom) {
  return view ? object_attr_setfloat(view, ps_zoomfactor, zoom) : KERR_GENERIC;
}

t_object *patcherview_get_nextview(t_object *view) { return getObject(view, ps_nextview); }
t_object *patcherview_get_patcher(t_object *view) { return getObject(view, ps_patcher); }
t_object *patcherview_get_topview(t_object *view) { return getObject(view, ps_topview); }

t_zel_err patcherview_get_rect(t_object *view, t_rect *out) {
  return object_attr_get_rect(view, ps_rect, out);
}

t_zel_err patcherview_set_rect(t_object *view, const t_rect *r) {
  return object_attr_set_rect(view, ps_rect, r);
}

void patcherview_canvas_to_screen(t_object *view, double x, double y, long *sx, long *sy) {
  method m = view ? zgetfn(view, ps_canvastoscreen) : nullptr;
  if (!m) return;
  t_atom_long px = sx ? *sx : 0, py = sy ? *sy : 0;
  zel::invoke<void>(m, view, x, y, &px, &py);
  if (sx) *sx = (long)px;
  if (sy) *sy = (long)py;
}

void patcherview_screen_to_canvas(t_object *view, long x, long y, double *cx, double *cy) {
  method m = view ? zgetfn(view, ps_screentocanvas) : nullptr;
  if (!m) return;
  zel::invoke<void>(m, view, (t_atom_long)x, (t_atom_long)y, cx, cy);
}

}  // extern "C"
