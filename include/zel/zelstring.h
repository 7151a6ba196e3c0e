/* The kernel text object t_string: a growable byte buffer holding one
   nul-terminated UTF-8 text, as an object of the "nobox" class "string", so
   that text travels in object atoms and dictionaries. Every length, position
   and count is in bytes. Every function accepts a null string and then does
   nothing or returns the failure value given. Locking is optional per string
   (string_new_lock): readers take its read lock, writers its write lock, the
   _nolock forms nothing; a string made without locking belongs to one thread
   at a time. */
#ifndef ZEL_ZELSTRING_H
#define ZEL_ZELSTRING_H

#include "zel/systhread.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _string t_string;

/* Registers the class and lends atom code its string hooks; kernel start-up.
   Strings may be made before, their class is built on first use. */
ZEL_API void string_initclass(void);

/* ---- creation and destruction ---- */

/* string_new_fromcstring(text, 0). Null only when the object cannot be made. */
ZEL_API t_string *string_new(const char *text);
/* The first n bytes of text (n 0 or below: all of it), stopping at a nul;
   capacity n + 1. A null text, or a failed block, gives a string without
   text (string_getptr null). */
ZEL_API t_string *string_new_fromcstring(const char *text, t_atom_long n);
/* As string_new, with locking on. */
ZEL_API t_string *string_new_lock(const char *text);
/* Class destructor, reached through freeobject: frees the text and the lock. */
ZEL_API void string_free(t_string *x);
/* A copy of the same class with an exact-size copy of the text and its own
   lock when locking is on; null when it cannot be made. */
ZEL_API t_string *string_clone(t_string *x);
/* Replaces the destination's text by the source's; 0, or -1 when both are
   the same, either is null or the source has no text. */
ZEL_API t_zel_err string_clone_to_existing(t_string *source, t_string *destination);

/* ---- reading ---- */

/* The string's own buffer (null without text), not a copy: hold the read
   lock while using it when other threads may write. */
ZEL_API const char *string_getptr(t_string *x);
/* A new kernel block holding a copy (the empty text when there is none);
   the caller frees it with sysmem_freeptr; null when memory runs out. */
ZEL_API char *string_copycstr(t_string *x);
/* Parses the text into atoms (atom_setparse: the caller's block when
   *count and *atoms are given, else a new one the caller frees); 0. */
ZEL_API t_zel_err string_getvalueof(t_string *x, long *count, t_atom **atoms);
/* With *size and *text given, copies the text cut to *size - 1 bytes;
   otherwise *text becomes a new kernel block (null on failure) and *size
   the length + 1. 0; -1 for null pointers. */
ZEL_API t_zel_err string_getvaluetext(t_string *x, long *size, char **text);
/* A new relocatable block of length + 1 bytes holding the text and its nul,
   owned by the caller; 0, or -1 (*blob null) on failure. */
ZEL_API t_zel_err string_serializeblob(t_string *x, t_handle *blob);

/* ---- writing ---- */

/* Grows the capacity to size bytes when it is smaller, keeping the text. */
ZEL_API void string_reserve(t_string *x, t_atom_long size);
ZEL_API void string_reserve_nolock(t_string *x, t_atom_long size);
/* Appends the whole text. Growth, when needed, is by the appended size
   plus 512 bytes; when memory runs out the text stays as it was. */
ZEL_API void string_append(t_string *x, const char *text);
ZEL_API void string_append_nolock(t_string *x, const char *text);
/* Appends the first n bytes; n below 0 or beyond the text means all of it. */
ZEL_API void string_append_len(t_string *x, const char *text, t_atom_long n);
ZEL_API void string_append_len_nolock(t_string *x, const char *text, t_atom_long n);
/* Empties the text, keeping the block. */
ZEL_API void string_clear(t_string *x);
ZEL_API void string_clear_nolock(t_string *x);
/* Clears, then appends the text, under one lock. */
ZEL_API void string_replace(t_string *x, const char *text);
ZEL_API void string_replace_nolock(t_string *x, const char *text);
/* Replaces every occurrence of find (left to right, ignoring case when
   ignorecase is non-zero). */
ZEL_API void string_substitute(t_string *x, const char *find, const char *replace, long ignorecase);
/* Removes the last n bytes (all of them when n is not below the length);
   a negative n changes nothing. */
ZEL_API void string_chop(t_string *x, t_atom_long n);
/* Takes an exact-size copy of the text; 0. When memory runs out the string
   is left without text. */
ZEL_API t_zel_err string_setvaluetext(t_string *x, const char *text);
/* Takes the atoms' text form (atom_gettext with no flags); its result. */
ZEL_API t_zel_err string_setvalueof(t_string *x, long count, t_atom *atoms);
/* Adopts a kernel memory block holding text (the string frees it later);
   null leaves the string without text. */
ZEL_API void string_setptr(t_string *x, char *block);
/* Takes size bytes of blob data (up to its first nul); 0, or -1 for a size
   of 0 or below, null data, or no memory (the string is then without text). */
ZEL_API t_zel_err string_deserializeblob(t_string *x, t_atom_long size, const char *data);

/* ---- locks ---- */

/* With locking on, takes the lock and returns it; otherwise null. */
ZEL_API t_systhread_rwlock string_rdlock(t_string *x);
ZEL_API t_systhread_rwlock string_wrlock(t_string *x);
/* Releases under the same condition; the lock or null. */
ZEL_API t_systhread_rwlock string_rdunlock(t_string *x);
ZEL_API t_systhread_rwlock string_wrunlock(t_string *x);

/* ---- atoms ---- */

/* An atom holding a living object of a class named "string" becomes the
   symbol of its text and the object is freed; other atoms stay. */
ZEL_API void string_toatom(t_atom *a);

ZEL_END_DECLS

#endif
