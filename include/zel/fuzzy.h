/* Comparison of doubles within a relative tolerance. */
#ifndef ZEL_FUZZY_H
#define ZEL_FUZZY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* 1 when a and b are equal within epsilon relative to the larger magnitude
   (near zero: within epsilon times the smallest normal double); epsilon 0
   compares exactly. A NaN equals nothing. */
ZEL_API long fuzzy_floatcmp(double a, double b, double epsilon);
/* Posts the built-in self-test of fuzzy_floatcmp to the console; returns 1. */
ZEL_API long fuzzy_floatcmp_runtests(void);

ZEL_END_DECLS

#endif
