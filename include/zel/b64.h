/* Standard base64 (RFC 4648 alphabet, "=" padding) through OpenSSL's base64
   filter. Every result is a new kernel memory block that the caller frees
   with sysmem_freeptr. No state: safe on any thread. */
#ifndef ZEL_B64_H
#define ZEL_B64_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Encodes with a line feed after every 64 characters and at the end.
   textlength counts the terminating zero. -1 for a null out-argument, a
   negative length or null data with a positive length; -4 out of memory. */
ZEL_API t_zel_err b64_encode(const void *data, int32_t length, char **text, int32_t *textlength);
/* As b64_encode, as one line without line feeds. */
ZEL_API t_zel_err b64_encode_nonl(const void *data, int32_t length, char **text, int32_t *textlength);

/* Decodes text with line breaks as b64_encode writes it. The block has the
   text's length, is cleared and belongs to the caller even when the text does
   not decode: datalength (decoded bytes) is then 0 or negative, and the
   result still 0. A length of 0 or less gives -4 and a null block; a null
   text or out-argument gives -1. */
ZEL_API t_zel_err b64_unencode(const char *text, int32_t length, void **data, int32_t *datalength);
/* As b64_unencode, for one unbroken line as b64_encode_nonl writes it. */
ZEL_API t_zel_err b64_unencode_nonl(const char *text, int32_t length, void **data, int32_t *datalength);

ZEL_END_DECLS

#endif
