/* The file database. It is not present in this system: each function gives
   the fixed answer its callers take as nothing found or nothing done (the
   queries -1 without touching their out result). A selection travels as
   its text, holding only names, fixed clauses and "?" places, and the
   values bound to those places in order. Two utilities do real work.
   Main thread. */
#ifndef ZEL_ZELDB_H
#define ZEL_ZELDB_H

#include "zel/atomarray.h"
#include "zel/db.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* ---- Life cycle and updating: do nothing ---- */
ZEL_API void zeldb_new(void);
ZEL_API void zeldb_startup(void);
ZEL_API void zeldb_listener_init(void);
ZEL_API void zeldb_filter(long argc, t_atom *argv);
ZEL_API void zeldb_update_setready(long ready);
ZEL_API void zeldb_enablenotifications(long on);
ZEL_API void zeldb_transaction_start(void);
ZEL_API void zeldb_transaction_end(void);
ZEL_API void zeldb_removefolder(short path);
/* 0: nothing was reset. */
ZEL_API long zeldb_reset(void);
ZEL_API long zeldb_object_typed(t_object *x, t_symbol *s, long argc, t_atom *argv);
/* 0 (nothing indexed); the file calls -1. */
ZEL_API long zeldb_addfolder(short path);
ZEL_API long zeldb_addfile(const char *path, long *id);
ZEL_API long zeldb_removefile(const char *path);
/* -1: no state, and the update progress stays at its initial -1. */
ZEL_API long zeldb_getstate(void);
ZEL_API double zeldb_getprogress(void);
/* Adds nothing to the menu. */
ZEL_API void zeldb_enumerate_path(t_object *menu);

/* ---- Tags: none are read ---- */
ZEL_API void zeldb_tag(const char *path, t_symbol *tag);
/* Null. */
ZEL_API t_object *zeldb_tags_new(void);
ZEL_API void zeldb_tags_free(t_object *tags);
ZEL_API void zeldb_tags_fromstring(t_object *tags, const char *text);

/* ---- The user's own files ---- */
ZEL_API void zeldb_user_singleton_drop(void);
ZEL_API void zeldb_user_singleton_purge(void);
ZEL_API void zeldb_user_singleton_import(t_object *list);
ZEL_API void zeldb_user_singleton_add(const char *path);
ZEL_API void zeldb_user_singleton_remove(const char *path);
/* 0. */
ZEL_API long zeldb_user_singleton_exists(const char *path);
/* Null. */
ZEL_API void *zeldb_user_singleton_getall(void);
ZEL_API void userdb_reset_validatedexterns(void);

/* ---- Where it is: nowhere ---- */
/* Null. */
ZEL_API t_object *zeldb_getlistener(void);
/* The content-repository path when one is set; none is, so null. */
ZEL_API const char *zeldb_trvrepos(void);
/* The empty symbol: there is no database file. */
ZEL_API t_symbol *zeldb_getpath(void);

/* ---- Queries: -1, *result untouched ---- */
ZEL_API long zeldb_query_direct(t_db_result **result, const char *selection, t_atomarray *values);
ZEL_API long zeldb_query(t_db_result **result, const char *selection, t_atomarray *values);
ZEL_API long zeldb_search(t_dictionary *query, t_dictionary *result);
ZEL_API long zeldb_search_or(t_dictionary *query, t_dictionary *result);
ZEL_API long zeldb_search_sprintf(t_dictionary *result, const char *selection, t_atomarray *values);

/* ---- Utilities ---- */
/* The path in the database's form into conformed (2048 bytes): the plug-in
   form first for plug-in paths, then support, home, relative, boot and
   absolute forms; the input itself when none applies. Returns conformed. */
ZEL_API char *zeldb_pathname_conform(const char *path, char *conformed);
/* 1 with *out a new text in which every "'" is doubled; the caller frees it
   (sysmem_freeptr) only then. 0 with *out the input itself when it is null,
   empty or holds no "'". */
ZEL_API long zeldb_escape_singlequotes(const char *in, char **out);

ZEL_END_DECLS

#endif
