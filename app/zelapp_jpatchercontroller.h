// The editing controller's transactions and wrappers.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_jpatchercontroller final : public zel::DefaultJpatchercontrollerInterface {
 public:
  bool jpatchercontroller_insidetransaction(t_object *c) override;
  t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) override;
  t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) override;
};
