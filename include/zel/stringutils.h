/* Small text utilities: zero-terminated and length-prefixed copies, kernel
   string copies, ASCII case, quoting and escaping, four-character codes,
   version comparison, translated formatting, four-character type lists, and
   UTF-8 / UTF-16 conversion with Unicode normalisation form C.
   A length-prefixed string is one length byte (0 to 255) and that many bytes.
   Blocks handed out are kernel memory the caller frees with sysmem_freeptr.
   quotestring and OSTypeString share one static buffer each: a result lasts
   until the next call from any thread. Everything else keeps no state. */
#ifndef ZEL_STRINGUTILS_H
#define ZEL_STRINGUTILS_H

#include <stdbool.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Copies. */
/* Length-prefixed source into a zero-terminated destination. */
ZEL_API void ptoccpy(char *zstring, const unsigned char *pstring);
/* Zero-terminated source into a length-prefixed destination: at most 255
   bytes, no terminator. */
ZEL_API void ctopcpy(unsigned char *pstring, const char *zstring);
/* Length-prefixed copy; note the source comes first. */
ZEL_API void pstrcpy(const unsigned char *source, unsigned char *destination);
/* A kernel copy of the text; null when memory runs out (logged). */
ZEL_API char *newstr(const char *zstring);
/* Frees a kernel string copy; null is ignored, a bad block logged and kept. */
ZEL_API void freestring(char *copy);
/* A new zeroed block with every occurrence of find replaced, left to right,
   replaced text not rescanned; ignorecase matches letters in any case. An
   empty find changes nothing. Null for a null argument or out of memory. */
ZEL_API char *stringutils_substitute(const char *text, const char *find, const char *replace,
                                     long ignorecase);

/* Case and shape. */
/* Only A-Z and a-z change. */
ZEL_API char char_tolower(char c);
ZEL_API char char_toupper(char c);
/* In place, ASCII letters only. */
ZEL_API void lower_string(char *s);
ZEL_API void upper_string(char *s);
/* In place: while s begins with "[", drops its first and last character. */
ZEL_API void debracket(char *s);
/* s itself, or s between double quotes in the static buffer when it holds a
   blank or a control character 9 to 13 (at most 2045 bytes are kept). */
ZEL_API char *quotestring(char *s);
/* The four bytes of the code, most significant first, in the static buffer. */
ZEL_API char *OSTypeString(t_fourcc code);
/* A new block of 3 * length + 1 bytes: s with "_" as "[_]" and "%" as "[%]",
   for a bracket-escaping SQL LIKE; null for null s or out of memory. */
ZEL_API char *sqlstring_escape(const char *s);
/* Formats at most 199 characters and writes them to the debugger's channel
   (standard error). */
ZEL_API void debug_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Versions, translation and type lists. */
/* versioncmp_flags(a, b, 0). */
ZEL_API long versioncmp(const char *a, const char *b);
/* 1 when b is newer than a; -1 when a is newer or a pre-release tag differs;
   0 when equal or either does not read as a semantic version. With flags 1 a
   release never counts a pre-release as newer. */
ZEL_API long versioncmp_flags(const char *a, const char *b, long flags);
/* 1 when s reads as a semantic version (major.minor.patch, optional
   "-pre-release" and "+build"), else 0. */
ZEL_API long versioncanparse(const char *s);
/* printf into the caller's buffer (which must be large enough) with the
   format's interface translation; the number of characters written. */
ZEL_API long sprintf_tr(char *buffer, const char *format, ...) __attribute__((format(printf, 2, 3)));
/* 1 when type is among the first count types; a count of 0 or less (taken
   as 16 bits) includes every type. */
ZEL_API long typelist_included(t_fourcc type, const t_fourcc *types, long count);

/* Text conversion. */
/* When the first length bytes hold a byte of 0x80 or above and the text (to
   its zero) is valid UTF-8: true, with its normalisation form C in a new
   block in copy and the block's size in size (may be null). Otherwise false
   and no copy. */
ZEL_API bool zelstring_conform(const char *text, t_ptr_size length, char **copy, t_ptr_size *size);
/* UTF-16 units (count 0: up to the first zero unit) to a new zero-terminated
   UTF-8 block in form C; length (may be null) gets its bytes without the
   zero. Null for an unpaired surrogate or when memory runs out. */
ZEL_API char *UnicodeToUTF8(const uint16_t *units, t_ptr_size count, t_ptr_size *length);
/* UTF-8 to a new block of UTF-16 units ended by a zero unit; length (may be
   null) gets the units without it. Bytes of invalid text at 0x80 or above
   become "*", with one console error. Null when memory runs out. */
ZEL_API uint16_t *UTF8ToUnicode(const char *text, t_ptr_size *length);

ZEL_END_DECLS

#endif
