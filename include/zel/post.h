/* Console and log lines. Every line is formatted into a 2048-byte buffer
   (at most 2047 characters). cpost writes only to the program log; the
   environment variable ZEL_LOGGING=disabled silences it. */
#ifndef ZEL_POST_H
#define ZEL_POST_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

ZEL_API void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Console lines of kind post, error and warning. */
ZEL_API void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* As above, with the object the line comes from (may be null). */
ZEL_API void object_post(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEL_API void object_error(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEL_API void object_warn(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

ZEL_END_DECLS

#endif
