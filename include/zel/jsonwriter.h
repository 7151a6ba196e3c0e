/* The JSON writer: dictionaries, atom arrays and atoms as JSON text in a
   growing kernel handle, an object of the "nobox" class "jsonwriter". With
   the attribute "format" 1 (the default) each line ends with a line feed,
   nesting is indented with one tab per level (at most 511) and keys are
   followed by " : "; with 0 the text is one line, a space in place of each
   line feed. Keys come in insertion order; floats are "%0.15f" without
   trailing zeros (one digit after the point kept). One writer writes one
   document; the output belongs to the writer until detached. */
#ifndef ZEL_JSONWRITER_H
#define ZEL_JSONWRITER_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jsonwriter t_jsonwriter;

/* Registers "jsonwriter"; kernel start-up. */
ZEL_API void jsonwriter_initclass(void);
/* A new writer with an empty text; null when memory runs out. */
ZEL_API t_jsonwriter *jsonwriter_new(void);
/* Class destructor, reached through freeobject: frees the output unless
   detached. */
ZEL_API void jsonwriter_free(t_jsonwriter *x);
/* Appends the dictionary as a JSON object. 0; -1 when a value was written
   in a substitute form (nesting deeper than JSON_MAX_DEPTH, of
   zel/jsonreader.h, becomes null) or the text could not grow (then it is
   incomplete). */
ZEL_API t_zel_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d);
/* Appends an array of the atoms the object gives for "copyatoms". */
ZEL_API t_zel_err jsonwriter_writeatomarray(t_jsonwriter *x, t_object *array);
/* Appends one value. -1 for a value written in a substitute form: a
   non-finite float as 0.0 (with a console warning), an object of another
   class as its class name, the special atoms as strings, an unknown type as
   null; and as above. */
ZEL_API t_zel_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a);
/* The zero-terminated text, its handle sized to it; still the writer's. */
ZEL_API t_zel_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *out);
/* Non-zero: the caller owns the output (sysmem_freehandle) from now on. */
ZEL_API t_zel_err jsonwriter_detachoutput(t_jsonwriter *x, long flag);
/* 1 for an infinity or a NaN, else 0. */
ZEL_API long illegalfloat(double x);

ZEL_END_DECLS

#endif
