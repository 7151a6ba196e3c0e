// Fonts for the kernel's text measuring.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_jfont final : public zel::DefaultJfontInterface {
 public:
  void *jfont_create(const char *family, int slant, int weight, double size) override;
  void jfont_destroy(void *font) override;
  double jfont_get_heighttocharheightratio(void *font) override;};
