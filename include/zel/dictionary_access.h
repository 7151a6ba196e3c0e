/* Dictionary access: typed getters with defaults, key paths, colours,
   rectangles and points, attribute bridges, text forms and dictionary
   files. Getters return 0 when the key is present and -1 otherwise, leaving
   the out value untouched unless a default is given; reads convert stored
   texts to symbols (zel/dictionary.h) unless a comment says otherwise.
   Pointers handed out point into the dictionary. */
#ifndef ZEL_DICTIONARY_ACCESS_H
#define ZEL_DICTIONARY_ACCESS_H

#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Room an error buffer of dictionary_get_ex needs: one key-path part of up
   to 2047 characters and the words around it. */
enum { DICTIONARY_KEYPATH_ERRORSIZE = 2176 };

/* ---- typed getters ---- */

/* The value's text without converting it: a symbol's or t_string's text,
   ";" ",", "$0".."$9", "$" and a dollar symbol's text; "" for anything
   else. The text belongs to the value or to a symbol. */
ZEL_API t_zel_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **text);
/* As the plain getters; an absent key gives the default and -1. */
ZEL_API t_zel_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def);
ZEL_API t_zel_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);
/* The default also for a value that is not a symbol. */
ZEL_API t_zel_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
ZEL_API t_zel_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, const t_atom *def);
ZEL_API t_zel_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def);
/* dictionary_getatoms; an absent key points *atoms at def, leaving *count
   as the caller set it, and gives -1. The two behave alike. */
ZEL_API t_zel_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, t_atom *def);
ZEL_API t_zel_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, t_atom *def);

/* ---- key paths ---- */

/* Reads a key path ("a::b", "list[2]", "a[1]::b"); the final value is the
   stored atom itself, so an index on an inner part reaches only element 0.
   An index beyond the value gives count 0, a null pointer and 0. Errors go
   into errortext (null: none; DICTIONARY_KEYPATH_ERRORSIZE bytes) with -1. */
ZEL_API t_zel_err dictionary_get_ex(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, char *errortext);

/* ---- colours, rectangles and points ---- */

/* Four, four or two float atoms. */
ZEL_API t_zel_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *colour);
ZEL_API t_zel_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *rect);
ZEL_API t_zel_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *point);
/* Missing parts read 0, a missing alpha 1; an absent key copies def. */
ZEL_API t_zel_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *colour, const t_jrgba *def);
/* -1 also when the value holds fewer than four (two) atoms. */
ZEL_API t_zel_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *rect);
ZEL_API t_zel_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *point);

/* ---- attributes ---- */

/* Stores a clone of the object's attribute value (a list as an atom
   array); -1 when the object has no such attribute, else the read's
   result. frozen non-zero: the value frozen in the attribute. */
ZEL_API t_zel_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attribute, t_object *x);
ZEL_API t_zel_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attribute,
                                                    long frozen, t_object *x);
/* Sets the attribute from the key's atoms, or from the class prototype
   when the dictionary lacks the key; the setter's result, -1 when neither
   holds it. */
ZEL_API t_zel_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attribute, t_object *x);

/* ---- text forms ---- */

/* A new dictionary from "@key values ..." text formatted into 4096 bytes;
   null only when memory runs out. */
ZEL_API t_dictionary *dictionary_sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* Console lines of every entry ("key: %s, type %ld, value %s"); recurse
   goes into sub-dictionaries and atom arrays; tolog writes to the program
   log instead. */
ZEL_API void dictionary_dump(t_dictionary *d, long recurse, long tolog);
/* The dictionary's JSON text as one console line. */
ZEL_API void postdictionary(t_dictionary *d);

/* ---- files ---- */

/* Reads a JSON file into a new dictionary the caller frees; *d null first.
   The file layer's code, or -1 (parse errors are logged). */
ZEL_API t_zel_err dictionary_read(const char *filename, short path, t_dictionary **d);
/* Writes the dictionary as JSON; a failed write leaves the file as it was.
   0, or the error code (posted). */
ZEL_API t_zel_err dictionary_write(t_dictionary *d, const char *filename, short path);

ZEL_END_DECLS

#endif
