/* Character sets: converters between named encodings ("utf-8", "utf-16",
   "utf-16be", "utf-16le", "iso-8859-1", "us-ascii", "macroman", "ms-ansi",
   "shift_jis"), a guess of a byte string's encoding, UTF-8 validation,
   counting and stepping, and URL encoding. Text results are new kernel
   blocks the caller frees with sysmem_freeptr. Errors go to the console. */
#ifndef ZEL_CHARSET_H
#define ZEL_CHARSET_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct charset_converter t_charset_converter;

/* Makes the encoding symbols; called once by kernel start-up. 0. */
ZEL_API t_zel_err charset_init(void);

/* A converter from one named encoding to another; null, with a console
   error, for a missing or unknown name or when the system has no such
   conversion. Used by one call at a time. */
ZEL_API t_charset_converter *charset_converter_new(t_symbol *source, t_symbol *destination);
/* Closes and frees a converter; null is ignored. */
ZEL_API void charset_converter_free(t_charset_converter *x);
/* Converts the whole input into a new block of exactly the bytes produced
   (no terminator of its own). 0; -1 for a missing argument, a length of 0
   or less or a failed conversion; -4 when memory runs out. */
ZEL_API t_zel_err charset_converter_convert(t_charset_converter *x, const char *in, t_ptr_size inlength,
                                            char **out, t_ptr_size *outlength);
/* One-call conversion; the result ends with a zero byte, counted in
   outlength. 0, -1 for a missing argument or encoding, else the error of
   the conversion. */
ZEL_API t_zel_err charset_convert(t_symbol *source, const char *in, t_ptr_size inlength, t_symbol *destination,
                                  char **out, t_ptr_size *outlength);

/* UTF-8 (length < 0: up to and including its zero) to Mac Roman; null on
   failure. Thread-safe: the shared converter is used under a lock. */
ZEL_API char *charset_utf8tomacroman(const char *text, t_ptr_size length, t_ptr_size *outlength);
/* The symbol of s's text read as Mac Roman, in UTF-8; s itself when its
   text is empty or ASCII; the empty symbol when no converter can be made. */
ZEL_API t_symbol *charset_macromantoutf8_sym(t_symbol *s);
/* UTF8ToUnicode and UnicodeToUTF8 (stringutils.h). */
ZEL_API uint16_t *charset_utf8tounicode(const char *text, t_ptr_size *outlength);
ZEL_API char *charset_unicodetoutf8(const uint16_t *units, t_ptr_size length, t_ptr_size *outlength);

/* "utf-8", "utf-16be", "utf-16le", "binary" or "macroman" for the bytes
   (length < 0: up to their zero); isascii (may be null) is 1 when no byte
   of 0x80 or above was met. */
ZEL_API t_symbol *charset_whichencoding(const char *bytes, t_ptr_size length, long *isascii);
/* 1 when the bytes (length < 0: up to their zero) are valid UTF-8; a zero
   byte within an explicit length is valid only as its last byte. */
ZEL_API long charset_isvalidutf8(const char *bytes, t_ptr_size length, long *isascii);
/* Bytes of the character whose lead byte is at p; 0 for null, a zero byte or
   a continuation byte. */
ZEL_API long charset_utf8_char_bytelength(const char *p);
/* Characters of a zero-terminated text, stopping at a continuation byte in
   lead position; bytecount (may be null) gets the bytes walked. */
ZEL_API t_ptr_size charset_utf8_count(const char *text, t_ptr_size *bytecount);
/* The pointer n characters on (n < 0: back); forward walks stop at the zero,
   a continuation byte in lead position gives null. bytesmoved may be null. */
ZEL_API char *charset_utf8_offset(const char *p, t_ptr_size n, t_ptr_size *bytesmoved);
/* Percent-encodes text into out, which holds 3 bytes per input byte and a
   zero. 0, or -1 when either is null. */
ZEL_API t_zel_err charset_urlencode(const char *text, char *out);
/* 1 for 32 and 9 to 13, else 0. */
ZEL_API long charset_isspace(unsigned long c);

ZEL_END_DECLS

#endif
