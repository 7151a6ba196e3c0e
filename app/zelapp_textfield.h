// Text fields: their text, layout and fitting a box to its text.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_textfield final : public zel::DefaultTextfieldInterface {
 public:
  t_zel_err textfield_settext(t_object *tf, const char *text) override;
  void textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height, long *lines, double *m1,
                               double *m2) override;
  void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) override;};
