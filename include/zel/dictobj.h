/* Dictionaries shared by name (the registry is in zel/value_registry.h):
   atoms naming registered values turned into copies of them, values that
   may hold dictionaries, arrays and texts sent out of an outlet, and a
   dictionary checked against a schema. Any thread. */
#ifndef ZEL_DICTOBJ_H
#define ZEL_DICTOBJ_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Writes one out atom per input (a pair "dictionary"/"array"/"string" and a
   registered name counts once with pairs on); registered values named by
   "obj:" names (and wrapped values) become copies the caller owns. The
   number written; out must hold count atoms. */
ZEL_API long dictobj_convertatoms(long count, t_atom *atoms, long ignored, t_atom *out);
ZEL_API long dictobj_convertatoms2(long count, t_atom *atoms, t_atom *out);
ZEL_API long dictobj_convertatoms_impl(long count, t_atom *atoms, t_atom *out, long pairs);
/* "null", "int", "float", "symbol", or an object's class name ("array" for
   an atom array); the empty symbol otherwise. */
ZEL_API t_symbol *dictobj_atomtotype(const t_atom *a);

/* Sending atoms that may hold values: one value goes by its name, a list
   that begins with an object goes as one registered array (legacy 0) or as
   "obj:" names (legacy 1), anything else as it is. */
ZEL_API void *dictobj_outlet_atoms(void *outlet, long count, t_atom *atoms);
ZEL_API void *dictobj_outlet_atoms_prefix(void *outlet, t_symbol *prefix, long count, t_atom *atoms);
ZEL_API void *dictobj_outlet_atoms_prefix_ext(void *outlet, t_symbol *prefix, long count, t_atom *atoms,
                                              long legacy);
/* Sends the space and the value's name (registered under a fresh one first
   when it has none). */
ZEL_API void *dictobj_outlet_atoms_prefix_regob(void *outlet, t_symbol *prefix, t_object *x, t_symbol *space);

/* 1 when the candidate holds every key of the schema with matching values
   ("*" matches anything, nested dictionaries recursively), else 0. */
ZEL_API long dictobj_validate(t_dictionary *schema, t_dictionary *candidate);
/* 1 when both atoms are texts (symbols or text objects) of the same bytes. */
ZEL_API long dictobj_validate_stringtest(const t_atom *a, const t_atom *b);

/* ---- the box "dict" and its wrapper "dictwrap" ---- */

/* Registers "dict" (box) and "dictwrap" (nobox); once, at start-up. */
ZEL_API void dictobj_initclass(void);
ZEL_API void *dictobj_new(t_symbol *classname, long argc, t_atom *argv);
ZEL_API void dictobj_free(t_object *x);
/* The "name" setter: attaches the object to the dictionary registered under
   the name (made when missing); anything but a non-empty symbol gives a
   fresh unique name. */
ZEL_API t_zel_err dictobj_setname(t_object *x, void *attr, long argc, t_atom *argv);
/* Walks a key path ("a::b::c", "list[2]") from d: the dictionary reached,
   the last key and, when index is given, a final "[n]" cut off into it
   (the caller sets -1 first). create makes missing dictionaries on the
   way. 0, or -1 (the walk's error posted unless the thread is quiet). */
ZEL_API long dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *key, long create, t_dictionary **target,
                               t_symbol **targetkey, long *index);
/* "modified" to the changed dictionary (the object's own when null), to
   the object's own, then to every object of the name. */
ZEL_API void dictobj_modify(t_object *x, t_dictionary *d);
ZEL_API void dictobj_notify_modified(t_object *x, t_symbol *name);

/* ---- dictionary text ("key : values ...") and the atom form ---- */

/* 0, -1 on failure, -2 for a null out pointer; the caller owns *d. */
ZEL_API t_zel_err dictobj_dictionaryfromatoms(t_dictionary **d, long count, const t_atom *atoms);
/* -1 when there is no text to read, else 0 (*d null when parsing failed). */
ZEL_API t_zel_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, const t_symbol *ignored, long count,
                                                       const t_atom *atoms);
/* Dictionary text, or JSON with isjson; a failure's message goes into
   errortext when given (at least 256 bytes). */
ZEL_API t_zel_err dictobj_dictionaryfromstring(t_dictionary **d, const char *text, long isjson, char *errortext);
/* The JSON of dictionary text in a new block (*length bytes and a zero)
   the caller frees with sysmem_freeptr. */
ZEL_API t_zel_err dictobj_jsonfromstring(long *length, char **json, const char *text);
/* The atom form in *atoms (the caller's block when *count is non-zero,
   grown as needed; else a new one), freed with sysmem_freeptr. -1 when no
   atoms resulted. */
ZEL_API t_zel_err dictobj_dictionarytoatoms(t_dictionary *d, long *count, t_atom **atoms);
/* Puts the symbols "{", "}" and ":" in double quotes, in place. */
ZEL_API t_zel_err dictobj_dictionarytoatoms_rewrite(long count, t_atom *atoms);

/* ---- files ---- */

/* Makes the name's suffix agree with the type (JSON, YAML, or any other
   type left alone), or the type with the suffix when *type is 0; never
   longer than size - 1 characters. */
ZEL_API void dictobj_enforce_filesuffix(char *name, long size, t_fourcc *type);
/* Read or write the object's dictionary; at once on the main thread,
   queued from any other. 0, or -1. */
ZEL_API long dictobj_doimport(t_object *x, t_symbol *s, long argc, t_atom *argv);
ZEL_API long dictobj_doexport(t_object *x, t_symbol *s, long argc, t_atom *argv);
/* Remembers a file (cleared when no absolute path can be made), and
   replaces the object's watcher by one on that file. */
ZEL_API void dictobj_cache_filepath(t_object *x, short path, const char *name);
ZEL_API void dictobj_watch_begin(t_object *x, short path, const char *name);

ZEL_END_DECLS

#endif
