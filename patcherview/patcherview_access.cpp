// The view accessors: each names one attribute of the view and goes through
// the kernel's attribute calls, so the view's own setter runs and its
// clients hear "attr_modified" as after a message. The two point
// conversions call the view's own methods, which own the coordinate code.

#include "zel/host/method.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

// Interns the name, so the attribute and method lookups below compare symbols by pointer.
t_symbol *S(const char *s) { return gensym(s); }

// A null view reads as 0, so a caller can't tell it from a flag that is off.
char getFlag(t_object *view, const char *name) { return view ? object_attr_getchar(view, S(name)) : 0; }

// A null view is refused with KERR_GENERIC; otherwise the result of the attribute call is handed
// back as it is.
t_zel_err setFlag(t_object *view, const char *name, char v) {
  return view ? object_attr_setchar(view, S(name), v) : KERR_GENERIC;
}

t_object *getObject(t_object *view, const char *name) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, S(name))) : nullptr;
}

}  // namespace

extern "C" {

char patcherview_get_presentation(t_object *view) { return getFlag(view, "presentation"); }
t_zel_err patcherview_set_presentation(t_object *view, char on) { return setFlag(view, "presentation", on); }
char patcherview_get_visible(t_object *view) { return getFlag(view, "visible"); }
t_zel_err patcherview_set_visible(t_object *view, char on) { return setFlag(view, "visible", on); }
char patcherview_get_locked(t_object *view) { return getFlag(view, "locked"); }
t_zel_err patcherview_set_locked(t_object *view, char on) { return setFlag(view, "locked", on); }

// A null view gives 0.0, while a view that has no canvas answers 1.0 through its own getter.
double patcherview_get_zoomfactor(t_object *view) {
  return view ? object_attr_getfloat(view, S("zoomfactor")) : 0.0;
}

t_zel_err patcherview_set_zoomfactor(t_object *view, double zoom) {
  return view ? object_attr_setfloat(view, S("zoomfactor"), zoom) : KERR_GENERIC;
}

t_object *patcherview_get_nextview(t_object *view) { return getObject(view, "nextview"); }
t_object *patcherview_get_patcher(t_object *view) { return getObject(view, "patcher"); }
t_object *patcherview_get_topview(t_object *view) { return getObject(view, "topview"); }

t_zel_err patcherview_get_rect(t_object *view, t_rect *out) {
  return object_attr_get_rect(view, S("rect"), out);
}

t_zel_err patcherview_set_rect(t_object *view, const t_rect *r) {
  return object_attr_set_rect(view, S("rect"), r);
}

// Leaves sx and sy untouched when the view is null or has no such method. Either output may be
// null.
void patcherview_canvas_to_screen(t_object *view, double x, double y, long *sx, long *sy) {
  method m = view ? zgetfn(view, S("canvastoscreen")) : nullptr;
  if (!m) return;
  // The method writes through t_atom_long pointers, and long is narrower than that on 64-bit
  // Windows, so the results pass through locals. Seeding them from the caller keeps the old value
  // if the method leaves one unwritten.
  t_atom_long px = sx ? *sx : 0, py = sy ? *sy : 0;
  zel::invoke<void>(m, view, x, y, &px, &py);
  if (sx) *sx = (long)px;
  if (sy) *sy = (long)py;
}

// The outputs are doubles on both sides, so cx and cy go to the method as given, nulls included;
// the integer inputs are widened to the type it takes.
void patcherview_screen_to_canvas(t_object *view, long x, long y, double *cx, double *cy) {
  method m = view ? zgetfn(view, S("screentocanvas")) : nullptr;
  if (!m) return;
  zel::invoke<void>(m, view, (t_atom_long)x, (t_atom_long)y, cx, cy);
}

}  // extern "C"
