// The text editor for the kernel: a message-list or text file the loader
// opens, and a message list, go to editor windows.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_jed final : public zel::DefaultJedInterface {
 public:
  t_zel_err jed_openfile(const char *name, short path) override;
  void jed_binbuf(t_object *b) override;
};
