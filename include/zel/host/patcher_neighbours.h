// What the patcher library takes from the application shell and the rest of
// the program reads: safe mode, which the application's start-up sets from
// its command line and the keys held at launch. Main thread only.
#pragma once

namespace zel::patcher::neighbours {

// Safe mode: off unless the application's start-up sets it.
bool &safemode();

}  // namespace zel::patcher::neighbours
