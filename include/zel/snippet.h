/* Snippets: saved groups of boxes in ".zelsnip" patcher documents whose
   "patcher" dictionary carries "snippetinfo". Their metadata, the drag test
   and drop on a patcher, look-ups through the file database and the
   operator names made safe for files. Main thread only. */
#ifndef ZEL_SNIPPET_H
#define ZEL_SNIPPET_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Does nothing: snippets need no start-up. */
ZEL_API void snippet_init(void);
/* Adds "getsnippetinfo", "wantsdrag_snippet" and "snippet_drop" (called
   directly) to the patcher class. */
ZEL_API void jpatcher_register_snippet(t_class *c);
/* Fills the "snippetinfo" dictionary for the boxes (count 0 and null: all
   boxes of the patcher); view null takes the patcher's first view. 0. */
ZEL_API long jpatcher_getsnippetinfo(t_object *patcher, t_object *view, t_dictionary *d, long count,
                                     t_object **boxes);
/* 1 when the snippet file named by the drag's first item suits the
   patcher. */
ZEL_API long jpatcher_wantsdrag_snippet(t_object *patcher, t_object *drag);
/* Pastes the snippet file at the drag's drop point, 10 left and 10 up. */
ZEL_API void jpatcher_snippet_drop(t_object *patcher, t_object *drag, long index, t_object *view,
                                   const char *path);
/* URL drags are never accepted: 0 (out, when given, gets the empty text). */
ZEL_API long jpatcher_wantsdrag_url(t_object *patcher, t_object *drag, long index, char *out);
ZEL_API void jpatcher_drag_url(t_object *patcher, t_object *drag, long index);
/* Through the file database: 0 with the file name (512 bytes) and folder;
   otherwise the database's answer. */
ZEL_API long snippet_locate(t_dictionary *query, char *filename, short *path);
ZEL_API long snippet_exists_forobjectname(const char *name);
/* Null: snippet files have no database id. */
ZEL_API void *snippet_file_to_dbid(const char *filename, short path);
/* -1: saving a snippet by name is not offered. */
ZEL_API long patcherview_savesnippetwithname(t_object *view, t_symbol *name, t_atom_long *id);
ZEL_API void snippet_showbrowserforname(const char *name);
ZEL_API void snippet_showbrowserforid(t_atom_long id);
/* 1 when the folder is not inside the user's "snippets" folder. */
ZEL_API long snippet_pathisreadonly(short path);
/* "+" gives "plus", ">=" "gte" and so on; other names are returned. */
ZEL_API t_symbol *map_objectname_to_filename(t_symbol *name);

ZEL_END_DECLS

#endif
