// Fresh names for objects registered without one.
#pragma once

#include "zel/zel_types.h"

extern "C" ZEL_API t_symbol *symbol_unique(void);
