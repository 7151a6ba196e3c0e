// Windows: the save question, the clean marks and quitting.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_wind final : public zel::DefaultWindInterface {
 public:
  short wind_advise_explain(t_object *x, const char *message, const char *explanation, const char *b1,
                            const char *b2, const char *b3) override;
  void wind_clean(t_object *x) override;
  void wind_allclean() override;
  void wind_quit() override;};
