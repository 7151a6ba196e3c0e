// The keyboard and mouse state the kernel asks about.

#include "app/zelapp_input_state.h"

#include "zel/zel.h"

// Each query asks the global function of the same name afresh, so nothing is cached here and two
// calls in a row may differ. The :: prefix keeps each member from calling itself. IsKeyDown passes
// its key code on without a range check.
bool zelapp_input_state::CmdPeriodDown() { return ::CmdPeriodDown(); }
bool zelapp_input_state::OptionKeyDown() { return ::OptionKeyDown(); }
bool zelapp_input_state::ShiftKeyDown() { return ::ShiftKeyDown(); }
bool zelapp_input_state::CmdKeyDown() { return ::CmdKeyDown(); }
bool zelapp_input_state::AnyKeyDown() { return ::AnyKeyDown(); }
bool zelapp_input_state::CurrentOptionKeysDown() { return ::CurrentOptionKeysDown(); }
bool zelapp_input_state::IsKeyDown(short key) { return ::IsKeyDown(key); }
bool zelapp_input_state::CtrlKeyDown() { return ::CtrlKeyDown(); }
bool zelapp_input_state::AlphaLockDown() { return ::AlphaLockDown(); }
bool zelapp_input_state::IsLeftMouseButtonDown() { return ::IsLeftMouseButtonDown(); }
