/* MD5 digests (RFC 1321) as hexadecimal text. No state: safe on any thread. */
#ifndef ZEL_MD5_H
#define ZEL_MD5_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The digest of length bytes as 32 lower-case hexadecimal characters and a
   zero, in a new kernel block the caller frees with sysmem_freeptr. 0; -1
   for null data or out-argument or a length of 0 (digest untouched); -4 when
   memory runs out. */
ZEL_API t_zel_err md5_hash(const void *data, uint64_t length, char **digest);

ZEL_END_DECLS

#endif
