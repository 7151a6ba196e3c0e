// The exported accessors of a cord: each reads or writes one attribute
// through the kernel's attribute calls, so a value set here behaves as if
// set by a message (the setter runs, clients hear "attr_modified").

#include "patcher/jpatchline_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"
#include "zel/symbol.h"

namespace {

// Looks the attribute up by name and casts the answer to an object. A null cord gives null without
// reaching the kernel, so a caller can't tell "no cord" from "attribute holds no object" by the
// result.
t_object *getObject(t_object *cord, const char *attr) {
  return cord ? static_cast<t_object *>(object_attr_getobj(cord, gensym(attr))) : nullptr;
}

// Reads a two-value attribute into x and y. Either pointer may be null when the caller wants one
// coordinate. On failure neither is written, so the caller's values stay as they were.
t_zel_err getPoint(t_object *cord, const char *attr, double *x, double *y) {
  if (!cord) return -1;
  double v[2];
  // The call answers how many values it delivered. Anything but two counts as failure, because v
  // is uninitialised and a short answer would leave part of it unset.
  if (object_attr_getdouble_array(cord, gensym(attr), 2, v) != 2) return -1;
  if (x) *x = v[0];
  if (y) *y = v[1];
  return KERR_NONE;
}

}  // namespace

extern "C" {

t_object *jpatchline_get_box1(t_object *cord) { return getObject(cord, "box1"); }
t_object *jpatchline_get_box2(t_object *cord) { return getObject(cord, "box2"); }
// A null cord reads as 0, which is also a real outlet number, so callers that need the difference
// must test the cord themselves.
long jpatchline_get_outletnum(t_object *cord) { return cord ? (long)object_attr_getlong(cord, ps_outletnum) : 0; }
long jpatchline_get_inletnum(t_object *cord) { return cord ? (long)object_attr_getlong(cord, ps_inletnum) : 0; }
t_object *jpatchline_get_nextline(t_object *cord) { return getObject(cord, "nextline"); }
t_object *jpatchline_get_wiretap(t_object *cord) { return getObject(cord, "wiretap"); }
long jpatchline_get_nummidpoints(t_object *cord) { return cord ? (long)object_attr_getlong(cord, ps_nummidpoints) : 0; }
char jpatchline_get_pending(t_object *cord) { return cord ? object_attr_getchar(cord, ps_pending) : 0; }
char jpatchline_get_hidden(t_object *cord) { return cord ? object_attr_getchar(cord, ps_hidden) : 0; }
// The setters answer -1 for a null cord and otherwise pass on the kernel's own error code.
t_zel_err jpatchline_set_hidden(t_object *cord, char v) { return cord ? object_attr_setchar(cord, ps_hidden, v) : -1; }
char jpatchline_get_disabled(t_object *cord) { return cord ? object_attr_getchar(cord, ps_disabled) : 0; }
t_zel_err jpatchline_set_disabled(t_object *cord, char v) {
  return cord ? object_attr_setchar(cord, ps_disabled, v) : -1;
}
char jpatchline_get_straightstart(t_object *cord) { return cord ? object_attr_getchar(cord, ps_straightstart) : 0; }
t_zel_err jpatchline_set_straightstart(t_object *cord, char v) {
  return cord ? object_attr_setchar(cord, ps_straightstart, v) : -1;
}
char jpatchline_get_straightend(t_object *cord) { return cord ? object_attr_getchar(cord, ps_straightend) : 0; }
t_zel_err jpatchline_set_straightend(t_object *cord, char v) {
  return cord ? object_attr_setchar(cord, ps_straightend, v) : -1;
}
double jpatchline_get_straightthresh(t_object *cord) {
  return cord ? object_attr_getfloat(cord, ps_straightthresh) : 0;
}
t_zel_err jpatchline_set_straightthresh(t_object *cord, double v) {
  return cord ? object_attr_setfloat(cord, ps_straightthresh, v) : -1;
}
// Goes through the attribute, whose getter works the point out from the boxes at the time of the
// call. jpatchline_getstartpoint does the same sum directly on the record and, unlike this one,
// writes zeros on failure.
t_zel_err jpatchline_get_startpoint(t_object *cord, double *x, double *y) { return getPoint(cord, "startpoint", x, y); }
t_zel_err jpatchline_get_endpoint(t_object *cord, double *x, double *y) { return getPoint(cord, "endpoint", x, y); }

// Copies the colour out of an atom array that the attribute call hands over. color is written only
// on success, so a caller may preset a fallback in it.
t_zel_err jpatchline_get_color(t_object *cord, t_jrgba *color) {
  if (!cord || !color) return -1;
  long n = 0;
  t_atom *av = nullptr;
  t_zel_err err = object_attr_getvalueof(cord, ps_patchlinecolor, &n, &av);
  // Exactly four atoms make a colour, in the order red, green, blue, alpha. A successful call with
  // another count is turned into -1 so that the atoms beyond the end are not read.
  if (err == KERR_NONE && n == 4)
    *color = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  else if (err == KERR_NONE)
    err = -1;
  // The array was handed over to this function, so it is released on the failing paths too, after
  // the last read of av.
  sysmem_freeptr(av);
  return err;
}

t_zel_err jpatchline_set_color(t_object *cord, const t_jrgba *color) {
  if (!cord || !color) return -1;
  t_atom v[4];
  atom_setfloat(v, color->red);
  atom_setfloat(v + 1, color->green);
  atom_setfloat(v + 2, color->blue);
  atom_setfloat(v + 3, color->alpha);
  // The atoms live on the stack and are needed just for the length of this call. Their order must
  // match the one jpatchline_get_color reads.
  return object_attr_setvalueof(cord, ps_patchlinecolor, 4, v);
}

}  // extern "C"
