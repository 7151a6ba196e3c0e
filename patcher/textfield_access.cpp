// The text field accessors: one attribute of the field each, through the
// kernel's attribute calls, so the field relays out as after a message.

#include "patcher/jpatcher_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"
#include "zel/textfield.h"

using namespace zel::patcher;

// Turns C calls on a text field into reads and writes of its named attributes and keeps no state
// of its own. This macro stamps out a getter and setter pair from one token, which becomes both
// the function suffix and the attribute name: readonly gives textfield_get_readonly and
// textfield_set_readonly on "readonly". The values travel as char, justification included. In
// these pairs a null field reads as 0 and a write to it answers KERR_GENERIC.
#define ZEL_FIELD_FLAG(attr)                                                           \
  char textfield_get_##attr(t_object *field) {                                         \
    return field ? object_attr_getchar(field, sym(#attr)) : 0;                         \
  }                                                                                    \
  t_zel_err textfield_set_##attr(t_object *field, char v) {                            \
    return field ? object_attr_setchar(field, sym(#attr), v) : KERR_GENERIC;           \
  }

extern "C" {

ZEL_FIELD_FLAG(editonclick)
ZEL_FIELD_FLAG(selectallonedit)
ZEL_FIELD_FLAG(noactivate)
ZEL_FIELD_FLAG(readonly)
ZEL_FIELD_FLAG(wordwrap)
ZEL_FIELD_FLAG(useellipsis)
ZEL_FIELD_FLAG(autoscroll)
ZEL_FIELD_FLAG(wantsreturn)
ZEL_FIELD_FLAG(wantstab)
ZEL_FIELD_FLAG(underline)
ZEL_FIELD_FLAG(justification)
ZEL_FIELD_FLAG(autofixwidth)

t_symbol *textfield_get_emptytext(t_object *field) {
  return field ? object_attr_getsym(field, ps_emptytext) : nullptr;
}
t_zel_err textfield_set_emptytext(t_object *field, t_symbol *text) {
  return field ? object_attr_setsym(field, ps_emptytext, text) : KERR_GENERIC;
}
t_object *textfield_get_owner(t_object *field) {
  return field ? static_cast<t_object *>(object_attr_getobj(field, ps_owner)) : nullptr;
}
t_zel_err textfield_get_textcolor(t_object *field, t_jrgba *out) {
  return field ? getColourAttr(field, "textcolor", out) : KERR_GENERIC;
}
t_zel_err textfield_set_textcolor(t_object *field, const t_jrgba *c) { return setColourAttr(field, "textcolor", c); }
t_zel_err textfield_get_bgcolor(t_object *field, t_jrgba *out) {
  return field ? getColourAttr(field, "bgcolor", out) : KERR_GENERIC;
}
t_zel_err textfield_set_bgcolor(t_object *field, const t_jrgba *c) { return setColourAttr(field, "bgcolor", c); }

// Writes the outputs only after the read succeeded with four values, so on an error the caller's
// variables keep what they held. A null output pointer skips that margin.
t_zel_err textfield_get_textmargins(t_object *field, double *left, double *top, double *right, double *bottom) {
  if (!field) return KERR_GENERIC;
  long count = 0;
  t_atom *atoms = nullptr;
  t_zel_err err = object_attr_getvalueof(field, ps_textmargins, &count, &atoms);
  if (err == KERR_NONE && count != 4) err = KERR_GENERIC;
  if (err == KERR_NONE) {
    double *out[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
      if (out[i]) *out[i] = atom_getfloat(atoms + i);
  }
  // Reached on failure as well, since a value of the wrong length still came with an array to
  // free.
  sysmem_freeptr(atoms);
  return err;
}

t_zel_err textfield_set_textmargins(t_object *field, double left, double top, double right, double bottom) {
  if (!field) return KERR_GENERIC;
  t_atom atoms[4];
  // The order left, top, right, bottom must match the one textfield_get_textmargins reads back.
  const double v[4] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i) atom_setfloat(atoms + i, v[i]);
  return object_attr_setvalueof(field, ps_textmargins, 4, atoms);
}

}  // extern "C"

#undef ZEL_FIELD_FLAG
