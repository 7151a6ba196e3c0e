// The box accessors: each names one attribute and goes through the kernel's
// attribute calls, so its setter runs and the box's clients hear of the
// change as if a message had set it. Rectangles are 4 float values, points
// and sizes 2; a value of another count leaves the output untouched.

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// Shared by the readers of rectangles, points and colours. A null out is refused before the
// attribute is asked, and out is written only after the count has matched, so a failure leaves it
// untouched.
t_zel_err getValues(t_object *x, t_symbol *name, long n, double *out) {
  if (!x || !name || !out) return KERR_GENERIC;
  long count = 0;
  // Starting from a null pointer and a zero count leaves the allocation to the attribute call. The
  // atoms then belong to this function, which releases them on each way out, errors included.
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
  // Room for four values, so n must not exceed 4; the callers pass 2 or 4.
  t_atom atoms[4];
  for (long i = 0; i < n; ++i) atom_setfloat(atoms + i, v[i]);
  return object_attr_setvalueof(x, name, n, atoms);
}

}  // namespace

extern "C" {

t_zel_err object_attr_get_rect(t_object *x, t_symbol *name, t_rect *out) {
  double v[4];
  // A null out is passed on as null, which makes getValues refuse it. That is why the line below
  // may write through out without a test of its own.
  t_zel_err err = getValues(x, name, 4, out ? v : nullptr);
  if (err == KERR_NONE) *out = t_rect{v[0], v[1], v[2], v[3]};
  return err;
}

t_zel_err object_attr_set_rect(t_object *x, t_symbol *name, const t_rect *r) {
  if (!r) return KERR_GENERIC;
  const double v[4] = {r->x, r->y, r->width, r->height};
  return setValues(x, name, 4, v);
}

// Returns nothing, so a setter's error is lost; callers that need it should use
// object_attr_set_rect.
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

// A size travels as a point, with the width in x and the height in y.
t_zel_err object_attr_getsize(t_object *x, t_symbol *name, t_pt *out) { return object_attr_getpt(x, name, out); }
t_zel_err object_attr_setsize(t_object *x, t_symbol *name, const t_pt *size) { return object_attr_setpt(x, name, size); }

// The pattern for the simple accessors: a null box reads as 0 or null and refuses a write with
// KERR_GENERIC. A read of 0 therefore does not prove that there was a box.
char jbox_get_hidden(t_object *box) { return box ? object_attr_getchar(box, ps_hidden) : 0; }
t_zel_err jbox_set_hidden(t_object *box, char hidden) {
  return box ? object_attr_setchar(box, ps_hidden, hidden) : KERR_GENERIC;
}
char jbox_get_background(t_object *box) { return box ? object_attr_getchar(box, ps_background) : 0; }
t_zel_err jbox_set_background(t_object *box, char on) {
  return box ? object_attr_setchar(box, ps_background, on) : KERR_GENERIC;
}
double jbox_get_fontsize(t_object *box) { return box ? object_attr_getfloat(box, ps_fontsize) : 0; }
t_zel_err jbox_set_fontsize(t_object *box, double size) {
  return box ? object_attr_setfloat(box, ps_fontsize, size) : KERR_GENERIC;
}
t_symbol *jbox_get_fontname(t_object *box) { return box ? object_attr_getsym(box, ps_fontname) : nullptr; }
t_symbol *jbox_get_zelclass(t_object *box) { return box ? object_attr_getsym(box, ps_zelclass) : nullptr; }
// Straight to the box list's index: walks from box to box go a step each,
// without the attribute's dispatch.
t_object *jbox_get_nextobject(t_object *box) {
  zel::patcher::Box *b = box ? zel::patcher::asBox(box) : nullptr;
  return b ? zel::patcher::boxlist::next(zel::patcher::asPatcher(b->patcher), box) : nullptr;
}
// Unlike jbox_get_nextobject, this direction goes through the attribute.
t_object *jbox_get_prevobject(t_object *box) {
  return box ? static_cast<t_object *>(object_attr_getobj(box, ps_prevobject)) : nullptr;
}

t_zel_err jbox_get_patching_rect(t_object *box, t_rect *out) {
  return object_attr_get_rect(box, ps_patching_rect, out);
}
t_zel_err jbox_set_patching_rect(t_object *box, const t_rect *r) {
  return object_attr_set_rect(box, ps_patching_rect, r);
}
t_zel_err jbox_get_presentation_rect(t_object *box, t_rect *out) {
  return object_attr_get_rect(box, ps_presentation_rect, out);
}
t_zel_err jbox_set_presentation_rect(t_object *box, const t_rect *r) {
  return object_attr_set_rect(box, ps_presentation_rect, r);
}

// Sets the presentation rectangle first and stops if that fails. If only the second call fails,
// the box keeps the new presentation rectangle beside its old patching one.
t_zel_err jbox_set_rect(t_object *box, const t_rect *r) {
  if (!box || !r) return KERR_GENERIC;
  t_zel_err err = jbox_set_presentation_rect(box, r);
  return err != KERR_NONE ? err : jbox_set_patching_rect(box, r);
}

// Read straight from the box, with no attribute call; an object that is not a box gives null.
t_symbol *jbox_get_id(t_object *box) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  return b ? b->id : nullptr;
}

}  // extern "C"

// ---- the rest of the family: one attribute each, by the same rule ----
namespace {

// Takes the attribute name as text and turns it into a symbol on each call, where the accessors
// above use symbols made beforehand.
char getChar(t_object *x, const char *name) { return x ? object_attr_getchar(x, gensym(name)) : 0; }
t_zel_err setChar(t_object *x, const char *name, char v) {
  return x ? object_attr_setchar(x, gensym(name), v) : KERR_GENERIC;
}

// Either output pointer may be null when the caller wants just one of the values. Whatever the
// error was, the caller sees KERR_GENERIC.
t_zel_err getTwo(t_object *x, const char *name, double *a, double *b) {
  double v[2];
  t_zel_err err = getValues(x, gensym(name), 2, v);
  if (err != KERR_NONE) return KERR_GENERIC;
  if (a) *a = v[0];
  if (b) *b = v[1];
  return KERR_NONE;
}

t_zel_err setTwo(t_object *x, const char *name, const t_pt *p) {
  if (!p) return KERR_GENERIC;
  const double v[2] = {p->x, p->y};
  return setValues(x, gensym(name), 2, v);
}

}  // namespace

namespace zel::patcher {

// The four values are red, green, blue and alpha, in that order, and setColourAttr writes them in
// the same order. On failure the caller's colour stays as it was.
t_zel_err getColourAttr(t_object *x, const char *name, t_jrgba *out) {
  double v[4];
  if (!out) return KERR_GENERIC;
  t_zel_err err = getValues(x, gensym(name), 4, v);
  if (err == KERR_NONE) *out = t_jrgba{v[0], v[1], v[2], v[3]};
  return err;
}

t_zel_err setColourAttr(t_object *x, const char *name, const t_jrgba *c) {
  if (!x || !c) return KERR_GENERIC;
  const double v[4] = {c->red, c->green, c->blue, c->alpha};
  return setValues(x, gensym(name), 4, v);
}

}  // namespace zel::patcher

using zel::patcher::getColourAttr;
using zel::patcher::setColourAttr;

// The one token makes both the function name and the attribute name: canhilite gives
// jbox_get_canhilite, which reads "canhilite". The spelling must therefore match the registered
// attribute exactly, for the compiler cannot catch a difference.
#define ZEL_BOX_CHAR_GET(attr) \
  char jbox_get_##attr(t_object *box) { return getChar(box, #attr); }
#define ZEL_BOX_CHAR_SET(attr) \
  t_zel_err jbox_set_##attr(t_object *box, char v) { return setChar(box, #attr, v); }

extern "C" {

// A name listed with GET alone has no setter in this list.
ZEL_BOX_CHAR_GET(canhilite)
ZEL_BOX_CHAR_GET(ignoreclick)
ZEL_BOX_CHAR_SET(ignoreclick)
ZEL_BOX_CHAR_GET(drawfirstin)
ZEL_BOX_CHAR_GET(outline)
ZEL_BOX_CHAR_SET(outline)
ZEL_BOX_CHAR_GET(growy)
ZEL_BOX_CHAR_GET(growboth)
ZEL_BOX_CHAR_GET(nogrow)
ZEL_BOX_CHAR_GET(drawinlast)
ZEL_BOX_CHAR_GET(mousedragdelta)
ZEL_BOX_CHAR_SET(mousedragdelta)
ZEL_BOX_CHAR_GET(presentation)

t_zel_err jbox_set_fontname(t_object *box, t_symbol *name) {
  return box ? object_attr_setsym(box, ps_fontname, name) : KERR_GENERIC;
}
// Gives the hint as a symbol by way of the attribute; jbox_get_hintstring below reads the box's
// stored text directly.
t_symbol *jbox_get_hint(t_object *box) { return box ? object_attr_getsym(box, ps_hint) : nullptr; }
t_object *jbox_get_textfield(t_object *box) {
  return box ? static_cast<t_object *>(object_attr_getobj(box, ps_textfield)) : nullptr;
}
t_zel_err jbox_get_color(t_object *box, t_jrgba *out) { return box ? getColourAttr(box, "color", out) : KERR_GENERIC; }
t_zel_err jbox_set_color(t_object *box, const t_jrgba *c) { return setColourAttr(box, "color", c); }

t_zel_err jbox_set_patching_position(t_object *box, const t_pt *p) { return setTwo(box, "patching_position", p); }
t_zel_err jbox_set_presentation_position(t_object *box, const t_pt *p) {
  return setTwo(box, "presentation_position", p);
}
t_zel_err jbox_set_patching_size(t_object *box, const t_pt *s) { return setTwo(box, "patching_size", s); }
t_zel_err jbox_set_presentation_size(t_object *box, const t_pt *s) { return setTwo(box, "presentation_size", s); }
// For this getter and the three after it, x or y (w or h) may be null if it is not wanted.
t_zel_err jbox_get_patching_position(t_object *box, double *x, double *y) {
  return getTwo(box, "patching_position", x, y);
}
t_zel_err jbox_get_presentation_position(t_object *box, double *x, double *y) {
  return getTwo(box, "presentation_position", x, y);
}
t_zel_err jbox_get_patching_size(t_object *box, double *w, double *h) { return getTwo(box, "patching_size", w, h); }
t_zel_err jbox_get_presentation_size(t_object *box, double *w, double *h) {
  return getTwo(box, "presentation_size", w, h);
}

// Tells which rectangle a view shows by asking rectShown and comparing the address it returns. A
// null view counts as a patching view, and an object that is not a box gives the patching name, so
// the result is a usable symbol in each case.
t_symbol *jbox_rectname_for_view(t_object *box, t_object *view) {
  const zel::patcher::Box *b = zel::patcher::asBox(box);
  const bool presentationView = view && object_attr_getlong(view, ps_presentation);
  return b && zel::patcher::rectShown(b, presentationView) == b->presentation_rect ? ps_presentation_rect
                                                                                  : ps_patching_rect;
}
t_zel_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *out) {
  return object_attr_get_rect(box, jbox_rectname_for_view(box, view), out);
}
t_zel_err jbox_set_rect_for_view(t_object *box, t_object *view, const t_rect *r) {
  // Both pointers are tested before the name is worked out, so a bad call does not query the view.
  return box && r ? object_attr_set_rect(box, jbox_rectname_for_view(box, view), r) : KERR_GENERIC;
}
t_zel_err jbox_get_rect_for_sym(t_object *box, t_symbol *name, t_rect *out) {
  return object_attr_get_rect(box, name, out);
}
t_zel_err jbox_set_rect_for_sym(t_object *box, t_symbol *name, const t_rect *r) {
  return object_attr_set_rect(box, name, r);
}
// Like jbox_set_rect, this moves the presentation side first and leaves the patching side alone if
// that fails. jbox_set_size follows the same order.
t_zel_err jbox_set_position(t_object *box, const t_pt *p) {
  t_zel_err err = jbox_set_presentation_position(box, p);
  return err != KERR_NONE ? err : jbox_set_patching_position(box, p);
}
t_zel_err jbox_set_size(t_object *box, const t_pt *s) {
  t_zel_err err = jbox_set_presentation_size(box, s);
  return err != KERR_NONE ? err : jbox_set_patching_size(box, s);
}

// Returns an empty string instead of null, so the result can be used without a test. The text
// belongs to the box and is released with it; a caller who needs it for longer must copy it.
const char *jbox_get_hintstring(t_object *box) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  return b && b->hint ? b->hint : "";
}
void jbox_set_hintstring(t_object *box, const char *text) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  // The member itself is handed over so that keepBoxText can change the pointer. A null text
  // leaves the old hint in place.
  if (b && text) zel::patcher::keepBoxText(b->hint, text);
}
const char *jbox_get_annotation(t_object *box) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  return b && b->annotation ? b->annotation : "";
}
void jbox_set_annotation(t_object *box, const char *text) {
  zel::patcher::Box *b = zel::patcher::asBox(box);
  if (b && text) zel::patcher::keepBoxText(b->annotation, text);
}

long jbox_get_hinttrack(void) {
  post("jbox_get_hintrack: no longer supported");
  return 0;
}
t_zel_err jbox_set_hinttrack(t_object *, char flag) {
  // Turning the feature off succeeds quietly, since it is off anyway; only a request to turn it on
  // is reported and refused.
  if (!flag) return KERR_NONE;
  post("jbox_set_hintrack: no longer supported");
  return KERR_GENERIC;
}

long jbox_get_understanding(t_object *object, t_symbol *selector) {
  if (!object || !selector) return 0;
  t_atom arg, result;
  atom_setsym(&arg, selector);
  // Preset to 0, so an object that does not answer the message counts as not understanding. A box
  // answers through its "understands" method, which speaks for the object it holds.
  atom_setlong(&result, 0);
  object_method_typed(object, ps_understands, 1, &arg, &result);
  return atom_getlong(&result) ? 1 : 0;
}

void *jbox_get_autocompletion(t_object *object) {
  // The method is looked up before it is called, and it hands its answer back through the pointer,
  // which stays null if nothing is written.
  if (!object || !zgetfn(object, ps_autocompletion)) return nullptr;
  void *result = nullptr;
  object_method(object, ps_autocompletion, &result);
  return result;
}

void jbox_set_prototypename(t_object *box, t_symbol *name) {
  // A null name is replaced by the symbol ps_, so this setter does not leave a null in the field.
  if (zel::patcher::Box *b = zel::patcher::asBox(box)) b->prototypename = name ? name : ps_;
}

}  // extern "C"

#undef ZEL_BOX_CHAR_GET
#undef ZEL_BOX_CHAR_SET
