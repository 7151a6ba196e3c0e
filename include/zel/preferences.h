/* Preferences: every setting of the program is an attribute of the
   application object "zel" carrying the attribute attribute "save" 1,
   written to "zelpreferences.zelpref" in the settings folder as it changes
   and read back at the next start. "category", "label", "style" and
   "invisible" drive the preferences window. Option preferences are "char"
   attributes kept in one byte of their owner's, bound privately to the
   attribute (never through an attribute attribute) and read and written
   atomically. Declaration and the file run on the main thread; values may
   be set from any thread. */
#ifndef ZEL_PREFERENCES_H
#define ZEL_PREFERENCES_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Declaration flags. */
enum {
  PREFERENCES_HIDDEN = 1,   /* "invisible" 1: saved but not shown */
  PREFERENCES_NOTSAVED = 2  /* no "save": never written */
};

/* What a client is told: the file was read at start-up, or written. */
enum { PREFERENCES_CLIENT_READ = 1, PREFERENCES_CLIENT_SAVED = 2 };
typedef void (*t_preferences_client)(long event, short path);

/* ---- declaration */

/* Declares key on "zel". An existing attribute only gets the attribute
   attributes, and with a setter its value passes once through the new
   setter, which (and a given getter) replaces the old. The attribute, or
   null before "zel" exists or when memory runs out. */
ZEL_API t_object *preferences_define(const char *key, const char *type, const char *label, const char *style,
                                     const char *category, long attrflags, method get, method set, long flags);
/* An on/off "char" preference kept in *option (the caller's byte, which
   must outlive the program's run); notify(attr, value) after each change.
   Without an option it has no accessors and stores nothing. */
ZEL_API t_object *preferences_defineoption(const char *key, const char *label, const char *category,
                                           char *option, method notify, long flags);
/* The same on a class being made. */
ZEL_API t_object *preferences_class_define(t_class *c, const char *key, const char *type, const char *label,
                                           const char *style, const char *category, long attrflags, method get,
                                           method set, long flags);
ZEL_API t_object *preferences_class_defineoption(t_class *c, const char *key, const char *label,
                                                 const char *category, char *option, method notify, long flags);
/* Sets "category", "label", "style", "invisible" and "save" of the class
   attribute key, and binds the option byte and notifier when given. */
ZEL_API void preferences_addattrattrs(t_class *c, const char *key, const char *label, const char *category,
                                      const char *style, char *option, method notify, long flags);
/* The option accessors: one integer atom; the setter keeps the low 8 bits
   of the first atom, then calls the notifier. KERR_GENERIC when the
   attribute has no option. */
ZEL_API t_zel_err preferences_attr_getoption(t_object *x, t_object *attr, long *argc, t_atom **argv);
ZEL_API t_zel_err preferences_attr_setoption(t_object *x, t_object *attr, long argc, t_atom *argv);

/* ---- values by key, on "zel" (a missing key answers 0 or the kernel's
   error and changes nothing) */

ZEL_API t_atom_long preferences_getlong(const char *key);
ZEL_API t_zel_err preferences_setlong(const char *key, t_atom_long value);
ZEL_API char preferences_getchar(const char *key);
ZEL_API t_zel_err preferences_setchar(const char *key, char value);
ZEL_API t_symbol *preferences_getsym(const char *key);
ZEL_API t_zel_err preferences_setsym(const char *key, t_symbol *value);
/* *argv is a new block the caller frees. */
ZEL_API t_zel_err preferences_getatoms(const char *key, long *argc, t_atom **argv);
ZEL_API t_zel_err preferences_setatoms(const char *key, long argc, t_atom *argv);
/* The class of "zel"; null before it is made. */
ZEL_API t_class *preferences_class(void);
/* 0 and the first value stored under key in the file as read at start-up;
   -1 when no file was read or it has no such key. */
ZEL_API t_zel_err preferences_getatomforkey(const char *key, t_atom *a);

/* ---- fonts */

ZEL_API t_symbol *preferences_getdefaultfontname(void);
ZEL_API double preferences_getdefaultfontsize(void);
ZEL_API t_symbol *preferences_getsystemfontname(void);
/* The interface font for a weight (1 heavy) and a slant (1 italic). */
ZEL_API t_symbol *preferences_getsystemfontname_style(long weight, long slant);

/* ---- clients and templates */

/* Adds a function told after the start-up read and after every save. */
ZEL_API void preferences_addclient(t_preferences_client client);
/* The patcher templates offered for "default_template": the translated
   "<none>" then the names sorted, in a new block the caller frees, *count
   their number; *count 0 and no block when there are none. */
ZEL_API void templates_getfilenames(long *count, t_symbol ***names);

/* ---- life cycle (the program's start-up and shut-down) */

ZEL_API void preferences_defaults(void);
ZEL_API void preferences_preload(void);
ZEL_API void preferences_startup(void);
/* Writes the file now, then tells the clients. */
ZEL_API void preferences_savenow(void);
ZEL_API void preferences_shutdown(void);

/* ---- the files */

/* Flags of preferences_savetohandle. */
enum {
  PREFERENCES_SAVE_ALL = 1,        /* every attribute, not only saved ones */
  PREFERENCES_SAVE_NONDEFAULT = 2  /* leave out values equal to the class prototype's */
};
/* {key: {attributes...}} of x as JSON text in a new handle the caller
   frees; 0, or an error with *h null. */
ZEL_API t_zel_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *h, long flags);
/* Reads filename in path and applies the dictionary under key to x
   (unknown names become hidden saved attributes; obsolete names are
   skipped). 0 with *file (the caller frees it) and *keyed inside it; -1
   when the file cannot be read or has no such key. Posts nothing. */
ZEL_API short preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                                  t_dictionary **file, t_dictionary **keyed);
/* A dictionary as a JSON file of that name in the settings folder,
   replacing it whole; 0 or the error (posted). */
ZEL_API t_zel_err preferences_writedictionary(t_dictionary *d, const char *filename);
/* A JSON file of the settings folder as a new dictionary the caller
   frees; 0 or the error. */
ZEL_API t_zel_err preferences_readdictionary(const char *filename, t_dictionary **d);

ZEL_END_DECLS

#endif
