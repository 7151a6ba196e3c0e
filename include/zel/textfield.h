/* The accessors of a box's text field ("textfield" in "nobox"): each reads
   or writes one attribute of the field, as a message would. Flags are
   chars; setters answer 0 or the kernel's code, -1 for a null field. */
#ifndef ZEL_TEXTFIELD_H
#define ZEL_TEXTFIELD_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Registers the class; again is harmless. Boxes made before it ran still
   get their field: the box base calls it on first use too. */
ZEL_API void textfield_initclass(void);

#define ZEL_TEXTFIELD_FLAG_DECL(attr)                  \
  ZEL_API char textfield_get_##attr(t_object *field); \
  ZEL_API t_zel_err textfield_set_##attr(t_object *field, char v);

ZEL_TEXTFIELD_FLAG_DECL(editonclick)
ZEL_TEXTFIELD_FLAG_DECL(selectallonedit)
ZEL_TEXTFIELD_FLAG_DECL(noactivate)
ZEL_TEXTFIELD_FLAG_DECL(readonly)
ZEL_TEXTFIELD_FLAG_DECL(wordwrap)
ZEL_TEXTFIELD_FLAG_DECL(useellipsis)
ZEL_TEXTFIELD_FLAG_DECL(autoscroll)
ZEL_TEXTFIELD_FLAG_DECL(wantsreturn)
ZEL_TEXTFIELD_FLAG_DECL(wantstab)
ZEL_TEXTFIELD_FLAG_DECL(underline)
ZEL_TEXTFIELD_FLAG_DECL(justification)
ZEL_TEXTFIELD_FLAG_DECL(autofixwidth)
#undef ZEL_TEXTFIELD_FLAG_DECL

ZEL_API t_symbol *textfield_get_emptytext(t_object *field);
ZEL_API t_zel_err textfield_set_emptytext(t_object *field, t_symbol *text);
ZEL_API t_object *textfield_get_owner(t_object *field);
/* Colours: -1 for a null colour or a value that is not 4 numbers. */
ZEL_API t_zel_err textfield_get_textcolor(t_object *field, t_jrgba *out);
ZEL_API t_zel_err textfield_set_textcolor(t_object *field, const t_jrgba *c);
ZEL_API t_zel_err textfield_get_bgcolor(t_object *field, t_jrgba *out);
ZEL_API t_zel_err textfield_set_bgcolor(t_object *field, const t_jrgba *c);
/* "textmargins": -1 unless 4 values; each output may be null. */
ZEL_API t_zel_err textfield_get_textmargins(t_object *field, double *left, double *top, double *right,
                                            double *bottom);
ZEL_API t_zel_err textfield_set_textmargins(t_object *field, double left, double top, double right, double bottom);

ZEL_END_DECLS

#endif
