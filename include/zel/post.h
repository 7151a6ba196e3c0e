/* Console and log lines. Every console entry formats into a 2048-byte buffer
   (at most 2047 characters; longer output is cut), adds no prefix and hands
   the line, its kind and its source object to the console through the main
   service table; the console names the line after its source. Any thread;
   no locks; nothing is allocated. cpost writes only to the program log; the
   environment variable ZEL_LOGGING=disabled silences it. */
#ifndef ZEL_POST_H
#define ZEL_POST_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

ZEL_API void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Console lines of kind post, error, warning and bug (an internal error). */
ZEL_API void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void bug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* As above, with the object the line comes from (may be null). */
ZEL_API void object_post(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEL_API void object_error(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEL_API void object_warn(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEL_API void object_bug(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* A post or error line of the symbol's text as it stands, from the object,
   on the main thread: at once there, after the next main-queue run from any
   other thread. */
ZEL_API void post_sym(t_object *x, t_symbol *s);
ZEL_API void error_sym(t_object *x, t_symbol *s);
/* A post line of the text as it stands (no format directives are read). */
ZEL_API void poststring(const char *text);
/* An empty post line. */
ZEL_API void xsetpost(void);
/* A post line of the atom's text followed by a blank ("5 " for the integer
   5); atoms without text (the nothing type, separators) post nothing. */
ZEL_API void postatom(const t_atom *ap);

/* Posts of values, each one line of the console flags 23 from the object
   (may be null) and of the given kind: "string <name> = \"<text>\"",
   "array <name> = <JSON>" (the registered name, "<unknown>" without one) and
   a dictionary's text. A null value, or one whose text is empty, posts
   nothing. These allocate the block their line needs. */
struct _string;
struct _atomarray;
struct _dictionary;
ZEL_API void object_poststringobj(t_object *x, struct _string *string, long kind);
ZEL_API void object_postatomarray(t_object *x, struct _atomarray *array, long kind);
ZEL_API void object_postdictionary(t_object *x, struct _dictionary *d, long kind);

ZEL_END_DECLS

#endif
