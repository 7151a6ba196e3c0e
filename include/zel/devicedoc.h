/* Device documents (".tzdv", type "tzdv") and the standalone collective. A
   device document is a row of blocks, each a four-character tag (file
   order, read as a big-endian code), a 32-bit little-endian length and that
   many bytes: "tzpf" (the device type), an optional "anno" and "ptch" (the
   patcher's JSON, or a collective whose main patcher is that JSON for a
   frozen device). While a device document loads, a device load context
   (class 8, code 1027) is open on a device information dictionary ("name",
   "tzdvtype", "collective", "frozen", "patcher"). Main thread only. */
#ifndef ZEL_DEVICEDOC_H
#define ZEL_DEVICEDOC_H

#include "zel/sysfile.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _hashtab;
struct _dictionary;

/* ---- reading ---- */

/* From the file's position, skips blocks until one tagged *tag (0: the next
   block, whatever its tag) and reads its data into a new handle (*h, the
   caller frees it); *tag and *length get the block's. 0, or -1 for a short
   read or a length beyond the end of the file (nothing allocated). */
ZEL_API short loader_loadtzdv_nextblock_oftype(t_filehandle f, t_fourcc *tag, uint32_t *length, t_handle *h);
/* The "ptch" data of the document in a new handle (*h, the caller frees
   it), and "tzdvtype" in an open device load context for one of the five
   device types. 0, or -1 when the file cannot be opened, "tzpf" is missing
   or shorter than 4 bytes, or "ptch" does not follow it. */
ZEL_API short loader_loadtzdv_tohandle(const char *name, short path, t_handle *h);
/* The device's patcher from its "ptch" data (JSON or a collective), with
   the entries of table (may be null) in its extension store; null when the
   data is no patcher, the collective cannot be opened or the application
   object refuses the patcher's "appversion" ("checkpatcherversion"). The
   data stays the caller's. */
ZEL_API t_object *lowload_jpatcher_fromtzdv_data(t_symbol *name, const char *data, long length,
                                                 struct _hashtab *table);

/* ---- the device load context ---- */

/* Inside a device load: with a patcher, 1 when it is the device's patcher
   (the first one asked about claims that place), else 0; without one, the
   claim is cleared and the answer is 1. 0 outside a device load. */
ZEL_API long fileutils_is_lowload_tzdv(t_object *patcher);
/* The same for patchers loaded inside an audio-side patcher object (code
   1026). */
ZEL_API long fileutils_is_lowload_zeltilde(t_object *patcher);
/* The information dictionary of the innermost low-load context (code 1026
   or 1027), or null. It belongs to the load. */
ZEL_API struct _dictionary *fileutils_get_tzdv_info(void);

/* ---- the standalone collective ---- */

/* 1 when the resources folder holds "<application name>.zlf" (the
   application's own collective); found on the first call and kept. */
ZEL_API long single_check(void);
/* Start-up: records that the program has its own collective (when
   single_check answers 1). */
ZEL_API void single_open(void);
/* Opens the program's own collective from the resources folder, once,
   after single_open recorded it; it stays open until quit. */
ZEL_API void single_checkappforfiles(void);

ZEL_END_DECLS

#endif
