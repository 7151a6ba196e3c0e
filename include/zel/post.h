/* Console and log lines. Every line is formatted into a 2048-byte buffer
   (at most 2047 characters). cpost writes only to the program log; the
   environment variable ZEL_LOGGING=disabled silences it. */
#ifndef ZEL_POST_H
#define ZEL_POST_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

ZEL_API void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

ZEL_END_DECLS

#endif
