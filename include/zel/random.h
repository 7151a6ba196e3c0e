/* The kernel's pseudo-random numbers: rerand, a minimal-standard
   multiplicative generator (16807, modulo 2^31 - 1) behind a 32-entry
   shuffle table, and the seeds it starts from. The generator state is one
   per process; draws from several threads are serialised, but a sequence is
   reproducible only while one thread draws. */
#ifndef ZEL_RANDOM_H
#define ZEL_RANDOM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The next number, between 1 and 2147483646. Rebuilds the shuffle table first
   when the state is 0 or negative or nothing has been drawn yet. */
ZEL_API long rerand(void);
/* Sets the generator state: a negative seed makes the next rerand rebuild the
   table from its absolute value; 0 takes a fresh value from rand_make_seed.
   A positive seed changes the state only. */
ZEL_API void rand_setseed(int32_t seed);
/* A fresh, unpredictable 32-bit value on every call (a process-wide
   MT19937 seeded once from /dev/urandom). Any thread. */
ZEL_API uint32_t rand_make_seed(void);

ZEL_END_DECLS

#endif
