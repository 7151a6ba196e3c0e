// Text fields: their text, layout and fitting a box to its text.

#include "app/zelapp_textfield.h"

#include "tools/textfield.h"
#include "zel/zel.h"

// Forwards text-field requests to the global functions; the layout query alone needs a conversion
// on the way.
t_zel_err zelapp_textfield::textfield_settext(t_object *tf, const char *text) {
  return ::textfield_settext(tf, text);
}
void zelapp_textfield::textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height,
                                               long *lines, double *m1, double *m2) {
  // The callee expects a t_atom_long, which may differ in width from long, so a local stands in
  // for *lines. A null lines starts it at 0.
  t_atom_long n = lines ? *lines : 0;
  ::textfield_getlayoutinfo(tf, a, width, height, &n, m1, m2);
  // Copies the count back, skipping callers that passed null.
  if (lines) *lines = (long)n;
}
void zelapp_textfield::textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) {
  ::textfield_sizeboxtofittext(tf, rectname, a, b);
}
