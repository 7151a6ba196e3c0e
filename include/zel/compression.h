/* Compressed patcher text: JSON compressed with zlib (level 9, zlib format)
   and written in base-64 text of the form "<byte count>.<six-bit groups>"
   (alphabet: ".", A-Z, a-z, 0-9, "+"), in lines of 60 characters between two
   marker lines inside "<pre><code>" and "</code></pre>"; every line ends with
   a carriage return. The headless form is the encoded characters alone.
   Handles belong to the caller. No state: safe on any thread. */
#ifndef ZEL_COMPRESSION_H
#define ZEL_COMPRESSION_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* 1 when the begin marker starts before position length - 38 (the scan stops
   at a zero byte); 0 otherwise or for a null text. */
ZEL_API long compression_istextcompressedjson(const char *text, t_ptr_size length);

/* Writes the zero-terminated compressed patcher text of length bytes of JSON
   into the handle (resized first). 0; -1 for a null handle, a negative
   length, null JSON with a positive length or when memory runs out. */
ZEL_API t_zel_err compression_compressjson(const char *json, t_ptr_size length, t_handle handle);
/* As compression_compressjson, writing the headless form. */
ZEL_API t_zel_err compression_compressjson_headless(const char *json, t_ptr_size length, t_handle handle);

/* Puts the JSON of a compressed patcher text into the handle, zero-terminated.
   Characters outside the alphabet (line ends, blanks, tags) are skipped; a
   damaged body gives fewer or no bytes, still 0. -1, handle unchanged, when
   there is no begin marker, an argument is null or memory runs out. */
ZEL_API t_zel_err compression_decompressjson(const char *text, t_ptr_size length, t_handle handle);
/* As compression_decompressjson for the headless form: every alphabet
   character of the first length bytes (up to a zero byte) is decoded. */
ZEL_API t_zel_err compression_decompressjson_headless(const char *text, t_ptr_size length, t_handle handle);

ZEL_END_DECLS

#endif
