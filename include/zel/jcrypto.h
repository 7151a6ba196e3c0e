/* Signed text: a dictionary as its JSON text, a line feed and the
   hexadecimal HMAC-SHA256 of that text under a caller-given key, and back.
   Reading refuses a text without the signature line or whose signature does
   not match (compared in constant time). Any thread. */
#ifndef ZEL_JCRYPTO_H
#define ZEL_JCRYPTO_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* 0 with a new zero-ended text in *text (sysmem_freeptr); KERR_GENERIC for
   a missing argument or an empty key, or when the text cannot be made. */
ZEL_API t_zel_err jcrypto_dictionarytosignedtext(t_dictionary *d, const char *key, char **text);
/* 0 with a new dictionary in *d (object_free); KERR_GENERIC and *d null for
   a missing argument, an unsigned or wrongly signed text or one that is not
   a JSON object. */
ZEL_API t_zel_err jcrypto_signedtexttodictionary(const char *text, const char *key, t_dictionary **d);

ZEL_END_DECLS

#endif
