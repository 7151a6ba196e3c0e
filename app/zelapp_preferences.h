// The preferences the kernel reads and defines.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_prefs final : public zel::DefaultPreferencesInterface {
 public:
  t_symbol *preferences_getdefaultfontname() override;
  t_symbol *preferences_getsystemfontname() override;
  double preferences_getdefaultfontsize() override;
  t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                              t_atom **argv) override;
  t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                               const char *category, long attrflags, method get, method set,
                               long flags) override;
  t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *storage,
                                     method fn, long flags) override;};
