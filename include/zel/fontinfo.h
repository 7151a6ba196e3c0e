/* Legacy font numbers: the numbered fonts of old patchers mapped to font
   names and back, and text of old single-byte encodings converted to UTF-8.
   Main thread only. */
#ifndef ZEL_FONTINFO_H
#define ZEL_FONTINFO_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Fills the number and name tables once; later calls do nothing. */
ZEL_API void fontinfo_init(void);
/* Adds or replaces the pair in both tables (filling them first). */
ZEL_API void fontinfo_add(void *ignored, long number, t_symbol *name);
/* The font name of a number; "Arial" when none is known. */
ZEL_API t_symbol *fontinfo_getname(short number);
/* The number of a font name (compared lower-cased), or -1. */
ZEL_API short fontinfo_getnumber(const char *name);
/* The point size of a legacy size number. */
ZEL_API double fontinfo_getsize(short size);
ZEL_API long fontinfo_getencoding(void);
ZEL_API long fontinfo_prefcheckencoding(void);
ZEL_API long fontinfo_makefile(void);
ZEL_API long fontinfo_makecode(void);
/* Converts length bytes of text in the legacy encoding number to UTF-8.
   0 with a new zero-ended text in *out (sysmem_freeptr); otherwise the
   error is posted from x, *out is null and the code returned. */
ZEL_API t_zel_err fontinfo_convert(t_object *x, const char *text, long length, long encoding, char **out);
/* Re-reads the UTF-8 text of a handle as text in the encoding; the handle
   keeps its text when the conversion fails. */
ZEL_API void fontinfo_reconverthandle(t_object *x, t_handle handle, long encoding);

ZEL_END_DECLS

#endif
