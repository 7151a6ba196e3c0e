// The box accessors: each names one attribute and goes through the kernel's
// attribute calls, so its setter runs and the box's clients hear of the
// change as if a message had set it. Rectangles are 4 float values, points
// and sizes 2; a value of another count leaves the output untouched.

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/atom.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace {

t_zel_err getValues(t_object *x, t_symbol *name, long n, double *out) {
  if (!x || !name || !out) return KERR_GENERIC;
  long count = 0;
  t_atom *atoms = nullptr;
  t_zel_err err = object_attr_getvalueof(x, name, &count, &atoms);
  if (err != KERR_NONE) {
    sysmem_freeptr(atoms);
    return err;
  }
  if (count != n) {
    sysmem_freeptr(atoms);
    return KERR_GENERIC;
  }
  for (long i = 0; i < n; ++i) out[i] = atom_getfloat(atoms + i);
  sysmem_freeptr(atoms);
  return KERR_NONE;
}

t_zel_err setValues(t_object *x, t_symbol *name, long n, const double *v) {
  if (!x || !name || !v) return KERR_GENERIC;
  t_atom atoms[4];
  for (long i = 0; i < n; ++i) atom_setfloat(atoms + i, v[i]);
  return object_attr_setvalueof(x, name, n, atoms);
}

t_symbol *sym(const char *text) { return gensym(text); }

}  // namespace

extern "C" {

t_zel_err object_attr_get_rect(t_object *x, t_symbol *name, t_rect *out) {
  double v[4];
  t_zel_err err = getValues(x, name, 4, out ? v : nullptr);
  if (err == KERR_NONE) *out = t_rect{v[0], v[1], v[2], v[3]};
  return err;
}

t_zel_err object_attr_set_rect(t_object *x, t_symbol *name, const t_rect *r) {
  if (!r) return KERR_GENERIC;
  const double v[4] = {r->x, r->y, r->width, r->height};
  return setValues(x, name, 4, v);
}

void object_attr_set_xywh(t_object *x, t_symbol *name, double px, double py, double width, double height) {
  const double v[4] = {px, py, width, height};
  if (x && name) setValues(x, name, 4, v);
}

t_zel_err object_attr_getpt(t_object *x, t_symbol *name, t_pt *out) {
  double v[2];
  t_zel_err err = getValues(x, name, 2, out ? v : nullptr);
  if (err == KERR_NONE) *out = t_pt{v[0], v[1]};
  return err;
}

t_zel_err object_attr_setpt(t_object *x, t_symbol *name, const t_pt *pt) {
  if (!pt) return KERR_GENERIC;
  const double v[2] = {pt->x, pt->y};
  return setValues(x, name, 2, v);
}

t_zel_err object_attr_getsize(t_object *x, t_symbol *name, t_pt *out) { return object_attr_getpt(x, name, out); }
t_zel_err object_attr_setsize(t_object *x, t_symbol *name, const t_pt *size) { return object_attr_setpt(x, name, size); }

char jbox_get_hidden(t_object *box) { return box ? object_attr_getchar(box, sym("hidden")) : 0; }
t_zel_err jbox_set_hidden(t_object *box, char hidden) {
  return box ? object_attr_setchar(box, sym("hidden"), hidden) : KERR_GENERIC;
}
char jbox_get_background(t_object *box) { return box ? object_attr_getchar(box, sym("background")) : 0; }
t_zel_err jbox_set_background(t_object *box, char on) {
  return box ? object_attr_setchar(box, sym("background"), on) : KERR_GENERIC;
}
double jbox_get_fontsize(t_object *box) { return box ? object_attr_getfloat(box, sym("fontsize")) : 0; }
t_zel_err jbox_set_fontsize(t_object *box, double size) {
  return box ? object_attr_setfloat(box, sym("fontsize"), size) : KERR_GENERIC;
}
t_symbol *jbox_get_fontname(t_object *box) { return box ? object_attr_getsym(box, sym("fontname")) : nullptr; }
t_symbol *jbox_get_zelclass(t_object *box) { return box ? object_attr_getsym(box, sym("zelclass")) : nullptr; }
t_object *jbox_get_nextobject(t_object *box) {
  return box ? static_cast<t_object *>(object_attr_getobj(box, sym("nextobject"))) : nullptr;
}
t_object *jbox_get_prevobject(t_object *box) {
  return box ? static_cast<t_object *>(object_attr_getobj(box, sym("prevobject"))) : nullptr;
}

t_zel_err jbox_get_patching_rect(t_object *box, t_rect *out) {
  return object_attr_get_rect(box, sym("patching_rect"), out);
}
t_zel_err jbox_set_patching_rect(t_object *box, const t_rect *r) {
  return object_attr_set_rect(box, sym("patching_rect"), r);
}
t_zel_err jbox_get_presentation_rect(t_object *box, t_rect *out) {
  return object_attr_get_rect(box, sym("presentation_rect"), out);
}
t_zel_err jbox_set_presentation_rect(t_object *box, const t_rect *r) {
  return object_attr_set_rect(box, sym("presentation_rect"), r);
}

t_zel_err jbox_set_rect(t_object *box, const t_rect *r) {
  if (!box || !r) return KERR_GENERIC;
  t_zel_err err = jbox_set_presentation_rect(box, r);
  return err != KERR_NONE ? err : jbox_set_patching_rect(box, r);
}

t_symbol *jbox_get_id(t_object *box) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  return b ? b->id : nullptr;
}

}  // extern "C"
