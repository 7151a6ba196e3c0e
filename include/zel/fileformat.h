/* File formats: the table from file-name suffixes to four-character types
   (with a description, flags and a file kind for each pair), the sniffers
   that type a file by its first bytes, and the questions asked of both.

   A type holds four characters, the first in the most significant byte;
   shorter texts are padded with spaces, 0 is no type, "fold" a folder.
   Suffixes include their dot, are compared ignoring case and keep at most 63
   characters. The table is built by fileformat_init (every function that
   adds to it calls it first); questions asked before it exists answer as for
   a missing entry. Additions are meant for the main thread; questions may
   come from any thread. */
#ifndef ZEL_FILEFORMAT_H
#define ZEL_FILEFORMAT_H

#include "zel/sysfile.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct fsref;

enum { FILEFORMAT_SUFFIX_CHARS = 64 };

/* Flag bit 0 of a format: the suffix belongs to the name (help files); it is
   neither stripped nor replaced. Other bits are carried, not read. */
enum { FILEFORMAT_FLAG_NOSUB = 1 };

/* One registered suffix-type pair. Records live until fileformat_shutdown. */
typedef struct _fileformat {
  t_symbol *suffix;       /* as registered, dot included */
  t_fourcc type;
  t_atom_long flags;
  t_symbol *description;  /* the empty symbol when none was given */
  short ambiguous;        /* 1 when another record has the same suffix */
} t_fileformat;

/* A sniffer's test: non-zero when the bytes are of its type. data holds
   count bytes from offset (always 0); f is the open file or null (bytes in
   memory). */
typedef long (*t_fileformat_sniffer)(t_filehandle f, const unsigned char *data, long offset,
                                     long count, t_ptr_size filesize, const void *pattern);

/* ---- Building the table ---- */

/* Makes the tables and registers the built-in formats and sniffers; does
   nothing when they exist. */
ZEL_API void fileformat_init(void);
/* Frees the formats and the type index; the sniffers stay. */
ZEL_API void fileformat_shutdown(void);
/* Registers a pair; re-registering a pair replaces only its description.
   kind (may be null or empty) names the file kind that gets the pair. */
ZEL_API void fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags,
                            t_symbol *description, t_symbol *kind);
/* fileformat_add with the first kind, then the pair to every further kind. */
ZEL_API void fileformat_addmulti(t_symbol *suffix, t_symbol *type, t_atom_long flags,
                                 t_symbol *description, long kindcount, t_symbol **kinds);
/* Appends a sniffer unless one of that type exists (the first one stays).
   count is how many leading bytes it wants (at most 256 are read); pattern
   is handed to the test and must live as long as the sniffer. */
ZEL_API void fileformat_installsniffer(t_fourcc type, t_fileformat_sniffer test, long count,
                                       const void *pattern);
/* The pattern test: each of the first count 16-bit pattern values is -1 or
   equals the byte at its position; no bytes never match. */
ZEL_API long fileformat_matchdatasniffer(t_filehandle f, const unsigned char *data, long offset,
                                         long count, t_ptr_size filesize, const void *pattern);
/* "definesniffer": a type symbol, then one atom per pattern value (an
   integer byte, a symbol's first character, "*..." or any other atom: any
   byte). 0. */
ZEL_API t_zel_err fileformat_definesniffer(void *receiver, t_symbol *s, long argc, t_atom *argv);
/* Posts one line per format: "<suffix> -> <type>, flags <n>, ambiguous <n>". */
ZEL_API void fileformat_printlist(void);

/* ---- Conversions ---- */

/* The first four characters of the text (spaces padded); "" gives four
   spaces. */
ZEL_API void fileformat_cstrtofiletype(const char *text, t_fourcc *type);
ZEL_API void fileformat_symtofiletype(t_symbol *s, t_fourcc *type);
/* The type's characters as a symbol, trailing spaces and zeros removed from
   the last three (the first always stays). */
ZEL_API t_symbol *fileformat_filetypetosym(t_fourcc type, t_symbol **s);
/* The four characters untrimmed, zero-terminated (text holds 5 bytes). */
ZEL_API void fileformat_typetostring(t_fourcc type, char *text);

/* ---- Suffixes ---- */

/* Buffers marked "suffix" hold FILEFORMAT_SUFFIX_CHARS bytes. */

/* The last "." of name (its suffix copied out), or null with "" copied. */
ZEL_API const char *fileformat_suffix(const char *name, char *suffix);
/* base gets the name cut at its last "." (unless that is its first
   character), suffix what was cut; base holds MAX_PATH_CHARS bytes. */
ZEL_API void fileformat_divide(const char *name, char *suffix, char *base);
/* The first format of the name's suffix; s (may be null) gets the suffix in
   lower case, or null. Null when none. */
ZEL_API t_fileformat *fileformat_typelist_findtype(const char *name, t_symbol **s);
/* 1 with the type of the name's first format, else 0. */
ZEL_API short fileformat_type(const char *name, t_fourcc *type);
ZEL_API t_fourcc fileformat_suffixtotype(t_symbol *suffix);
ZEL_API t_symbol *fileformat_suffixtodesc(t_symbol *suffix);
ZEL_API t_atom_long fileformat_getflags(const char *name);
/* 1 when the suffix is registered and may be added to or cut from names. */
ZEL_API short fileformat_subok(t_symbol *suffix);
/* Every suffix of the type in registration order (the array must hold them
   all); the count, also given through count. */
ZEL_API long fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count);
ZEL_API long fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes,
                                                 t_symbol **descriptions, long *count);
/* The type's first suffix, or the empty symbol. */
ZEL_API t_symbol *fileformat_typetofirstsuffix(t_fourcc type, t_symbol **s);
/* 1 when name has no suffix or one of the type's suffixes. */
ZEL_API short fileformat_suffixcouldmap(const char *name, t_fourcc type);
/* 1 when suffix is ".xml" and name has an earlier "."; suffix then holds
   the double suffix (".zelref.xml"). */
ZEL_API short fileformat_isxml_doublesuffix(const char *name, char *suffix);
/* The name's suffix in lower case when it belongs to one of the types; else
   ".xml" for a double XML suffix, else "". */
ZEL_API void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types,
                                   long count);
/* Cuts a suffix of one of the types from name, in place; one that belongs
   to the name (flag bit 0) only with force. */
ZEL_API void fileformat_stripsuffix(char *name, const t_fourcc *types, long count);
ZEL_API void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count,
                                         short force);

/* ---- Typing files ---- */

/* fileformat_filetype_foldertest with the folder test on. */
ZEL_API short fileformat_filetype(const char *name, short path, t_fourcc *type,
                                  const t_fourcc *types, long count, short sniff);
/* The type of the file: a folder gives "fold" (with foldertest), a package
   its extension's type, a registered suffix its type (sniffing decides only
   among the types of an ambiguous suffix), anything else what a sniffer
   finds (with sniff; among types when count > 0). 1 when typed, else 0. */
ZEL_API short fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type,
                                             const t_fourcc *types, long count, short sniff,
                                             short foldertest);
/* 1 when the item is a folder shown as one document; suffix (may be null)
   gets "." and its extension. Linux records no types: type reads 0. */
ZEL_API short fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type);
/* The same for a platform reference; ext (may be null) gets the extension
   symbol or null. */
ZEL_API short fileformat_ispackage(const struct fsref *ref, t_symbol **ext, t_fourcc *type);
/* 1 with the type of the first sniffer (among types when count > 0) that
   matches the file's first bytes; 0 when none or the file can't be read. */
ZEL_API short fileformat_sniff(const char *name, short path, t_fourcc *type,
                               const t_fourcc *types, long count);
/* The same for bytes in memory (at most the first 256 are looked at). */
ZEL_API short fileformat_sniffdata(const void *data, t_ptr_size length, t_fourcc *type,
                                   const t_fourcc *types, long count);

ZEL_END_DECLS

#endif
