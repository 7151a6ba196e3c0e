// The drawing test box ("jgraphics_tester"), as the canvas library offers
// it to the rest of the program but not plug-ins (never included by plug-ins
// or by zel/zel.h): its class set-up, which the patcher API's start-up runs.
#pragma once

namespace zel::patcherview {

// Registers the class in "box" (once).
void jgraphics_tester_initclass();

}  // namespace zel::patcherview
