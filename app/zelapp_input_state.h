// The keyboard and mouse state the kernel asks about.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_input_state final : public zel::DefaultInputStateInterface {
 public:
  bool CmdPeriodDown() override;
  bool OptionKeyDown() override;
  bool ShiftKeyDown() override;
  bool CmdKeyDown() override;
  bool AnyKeyDown() override;
  bool CurrentOptionKeysDown() override;
  bool IsKeyDown(short key) override;
  bool CtrlKeyDown() override;
  bool AlphaLockDown() override;
  bool IsLeftMouseButtonDown() override;};
