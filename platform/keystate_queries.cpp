// The exported key and mouse queries (zel/keystate.h) over the key-state
// snapshot of keystate.cpp; any thread may ask.

#include "platform/cocoa_utils.h"
#include "zel/keystate.h"

namespace {

// The modifier bits of CurrentOptionKeysDown.
constexpr short kCommandBit = 0x100, kShiftBit = 0x200, kCapsBit = 0x400, kOptionBit = 0x800, kControlBit = 0x1000;

}  // namespace

extern "C" {

short CmdPeriodDown(void) { return (short)cocoa_utils_cmdperioddown(); }
short OptionKeyDown(void) { return (short)cocoa_utils_optiondown(); }
short ShiftKeyDown(void) { return (short)cocoa_utils_shiftdown(); }
short CmdKeyDown(void) { return (short)cocoa_utils_cmddown(); }
short AlphaLockDown(void) { return (short)cocoa_utils_alphalockdown(); }
short CtrlKeyDown(void) { return (short)cocoa_utils_ctrldown(); }
t_atom_long AnyKeyDown(void) { return 0; }
short IsKeyDown(short key) { return (short)cocoa_utils_keydown(key); }
int IsLeftMouseButtonDown(void) { return cocoa_utils_leftmousebuttondown(); }

short CurrentOptionKeysDown(void) {
  short bits = 0;
  if (CmdKeyDown()) bits |= kCommandBit;
  if (ShiftKeyDown()) bits |= kShiftBit;
  if (AlphaLockDown()) bits |= kCapsBit;
  if (OptionKeyDown()) bits |= kOptionBit;
  if (CtrlKeyDown()) bits |= kControlBit;
  return bits;
}

}  // extern "C"
