/* Loading documents and making objects by class name. A patcher file
   (JSON, or a message list in text or binary form) becomes a running
   patcher: its boxes are made through newload, nested patcher files used as
   objects load with the same recursion list (a patcher file that contains
   itself is refused), and when the outermost load ends its loadbangs run.
   Other text goes to the text editor, reference pages to the documentation
   browser. Every entry point answers null on failure. Main thread only. */
#ifndef ZEL_LOADER_H
#define ZEL_LOADER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _dictionary;
struct _hashtab;

/* ---- low-level load ---- */

/* Loads the file of the type with the arguments; editor non-zero lets a
   file that is no patcher open in the text editor. The object made (normally
   a patcher), or null. */
ZEL_API void *lowload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv,
                           short editor);
/* Sets the switch that keeps the text parser's old atom reader off while a
   text message list is read; the previous value. */
ZEL_API long loader_setdisablesetoldreadatom(long value);
/* The type and folder the next newload uses instead of searching (0: none). */
ZEL_API void loader_setpath(t_fourcc type, short path);
/* 1 while the application handles dropped or opened files, else 0. */
ZEL_API long loader_in_dropload(void);
/* Fills ten atoms with the symbols "#0" to "#9"; the last symbol. */
ZEL_API t_symbol *crosshatch(t_atom *argv);

/* ---- documents ---- */

ZEL_API void *fileload(const char *name, short path);
ZEL_API void *fileload_type(const char *name, short path, t_fourcc type);
/* With unique non-zero, the patcher of a top-level window that already shows
   the file is answered unchanged. */
ZEL_API void *fileload_unique(const char *name, short path, t_fourcc type, long unique);
/* Makes the path the default, finds a type of 0, starts a fresh recursion
   list and loads with editor opening on; *out is set to 0. */
ZEL_API void *fileload_extended(const char *name, short path, t_fourcc type, short argc, t_atom *argv,
                                short *out);
ZEL_API void *primload(const char *name, short path);
/* Loads a start-up file with "//" bound to the application object; 1 when
   an object was made, else 0. */
ZEL_API short startupfile(const char *name, short path, t_fourcc type);
ZEL_API void *stringload(const char *name);
ZEL_API void *stringload_unique(const char *name, long unique);
ZEL_API void *nameload(const char *name, short argc, t_atom *argv, short visible);
ZEL_API void *nameload_unique(const char *name, short argc, t_atom *argv, short visible, long unique);
ZEL_API void *nameload_unique_internal(const char *name, short path, t_fourcc type, short argc, t_atom *argv,
                                       short visible, long unique);
/* The patcher of the top-level window whose "filepath" is the file's full
   path, or null. */
ZEL_API t_object *loader_findtoplevelwindow(const char *name, short path);

/* ---- patchers loaded as objects ---- */

ZEL_API void *intload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv);
ZEL_API void *intload(const char *name, short path, t_symbol *ignored, short argc, t_atom *argv, short editor);
ZEL_API void *extload(const char *name, short path, t_symbol *classname, short argc, t_atom *argv);

/* ---- JSON patchers ---- */

ZEL_API t_object *jpatcher_load_namespace(const char *name, short path, short argc, t_atom *argv,
                                          t_symbol *space);
ZEL_API t_object *jpatcher_load(const char *name, short path, short argc, t_atom *argv);
/* name may be null. A parse error posts "error parsing patcher file %s" and
   the reader's description, and answers null. */
ZEL_API t_object *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length,
                                                     short argc, t_atom *argv, t_symbol *space);
ZEL_API t_object *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, short argc,
                                           t_atom *argv);
/* The document dictionary's "patcher" entry is changed in place
   ("arguments", "filename", "vol", "classnamespace"). */
ZEL_API t_object *jpatcher_load_fromdictionary_namespace(const char *name, short path, struct _dictionary *doc,
                                                         short argc, t_atom *argv, t_symbol *space);
ZEL_API t_object *jpatcher_load_fromdictionary(const char *name, short path, struct _dictionary *doc, short argc,
                                               t_atom *argv);
/* An outermost load of a patcher from JSON text (empty text: a new empty
   patcher), loadbang included. */
ZEL_API t_object *lowload_jpatcher_frombuffer(const char *text, long length);
ZEL_API t_object *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length,
                                                                struct _hashtab *table);
/* Between these two calls each patcher file is read and parsed once. */
ZEL_API void jpatcher_bulk_load_begin(void);
ZEL_API void jpatcher_bulk_load_end(void);

/* ---- objects by class name ---- */

/* Makes a "box" object: a loaded class, a plug-in, or a patcher file used as
   an object; "No such object" (with the package or deprecation hint) when
   none. The preset path and type are cleared. */
ZEL_API void *newload(t_symbol *classname, short argc, t_atom *argv);
/* A loaded "box" class of that name ignoring case: *found 1 and its object
   (null when the constructor fails); *found 0 when none is loaded. */
ZEL_API void *auxtable_search(short *found, t_symbol *classname, short argc, t_atom *argv);
/* As auxtable_search, loading the class when needed. */
ZEL_API void *auxtable_checkname(const char *name, short argc, t_atom *argv);
/* The class's own name symbol, or null. */
ZEL_API t_symbol *auxtable_checksym(t_symbol *name);
/* Reads the "deprecated" table of "zeldeprecated.json" (nothing when missing). */
ZEL_API void loader_initdeprecated(void);

ZEL_END_DECLS

#endif
