// The kernel's pseudo-random generator, for the kernel files that draw from it.
#pragma once

#include "zel/zel_types.h"

extern "C" ZEL_API long rerand(void);
