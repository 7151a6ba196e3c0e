/* A framework bundle that lacks the entry "z_sysinit". */
#include "zel/zel.h"

ZEL_API long z_other(long arg) { return arg; }
