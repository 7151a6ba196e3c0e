/* Names the interface shows for things known by symbols: the names of
   undoable edits (class "transactions") and the labels of box and patcher
   elements, read once at start-up from "zelelements.json" in the system
   folder "interfaces" and passed through the translation table. Main
   thread only. */
#ifndef ZEL_LOCALIZE_H
#define ZEL_LOCALIZE_H

#include "zel/dictionary.h"

ZEL_BEGIN_DECLS

/* Finds the "interfaces" folder; when there is one, makes the table (empty
   again when called a second time) and reads "zelelements.json" there. */
ZEL_API void localize_init(void);
/* Enters every dictionary of the file's "zelelements" array; the read's
   result. */
ZEL_API t_zel_err localize_interface_fromjsonfile(const char *filename, short path);
/* Enters one class entry ("class", "elements"); a later entry of a class
   replaces the earlier one. 0. */
ZEL_API t_zel_err localize_class_fromdictionary(t_dictionary *d);
/* 0 and the (translated) label in *text; -1 and the id's own text when the
   class or id is unknown or the id has no label. The text belongs to a
   symbol, and symbols are never freed: it stays valid for the program's
   life. */
ZEL_API long localize_lookupstring(t_symbol *classname, t_symbol *id, const char **text);

ZEL_END_DECLS

#endif
