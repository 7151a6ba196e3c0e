/* Drag and drop: the one shared drag object ("jdrag") that every drag of the
   program fills, the drop actions that the object under the mouse offers,
   and the boxes made at the drop point. A JUCE drag carries the drag object
   only as its token (jdrag_tostring), which jdrag_fromstring accepts only
   for the current shared object. Main thread only. */
#ifndef ZEL_JDRAG_H
#define ZEL_JDRAG_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _jdrag;
struct _dictionary;

/* Registers "jdrag" in "nobox" and makes "dropaction" and "dragitem". */
ZEL_API void jdrag_initclass(void);
/* The shared drag object, reset: new empty item and action lists (the old
   ones freed with what they own), no hash, forcemenu 0. */
ZEL_API struct _jdrag *jdrag_new(void);
/* Appends an item for an object the drag does not own (kind is unused). */
ZEL_API void jdrag_addsource(struct _jdrag *drag, t_object *object, long kind);

/* The token: the drag object's address printed with "%p" into one static
   buffer. jdrag_fromstring gives the shared drag object only for its own
   token, null for any other text. */
ZEL_API const char *jdrag_tostring(struct _jdrag *drag);
ZEL_API struct _jdrag *jdrag_fromstring(const char *text);

ZEL_API long jdrag_itemcount(struct _jdrag *drag);
ZEL_API long jdrag_actioncount(struct _jdrag *drag);
/* The object of the 0-based item, or null. */
ZEL_API t_object *jdrag_getobject(struct _jdrag *drag, long index);
/* The item's name in a static buffer (escaped for quotes and backslashes
   when quote is non-zero, within size bytes), "" for none. */
ZEL_API const char *jdrag_getitemstring(struct _jdrag *drag, long index, long quote, long size);
/* The item's name as a bare file name without a known suffix. */
ZEL_API t_symbol *jdrag_getitemsymbol(struct _jdrag *drag, long index);
/* A new atom array (the caller frees it) of the items' names. */
ZEL_API void jdrag_attribute_getnames(struct _jdrag *drag, long *count, t_atom **names);
/* flags bit 0: whether any item has the drag role; clear: whether every
   item has it (0 without items). */
ZEL_API long jdrag_matchdragrole(struct _jdrag *drag, t_symbol *role, long flags);

ZEL_API void jdrag_setglobalcoords(struct _jdrag *drag, long x, long y);
ZEL_API void jdrag_getlocation(struct _jdrag *drag, long unused, double *x, double *y);
ZEL_API void jdrag_setboxlocation(struct _jdrag *drag, t_object *box);

/* Drop actions: applied once, or to each item. The description may hold one
   "%s", shown as the first item's name. */
ZEL_API void jdrag_add(struct _jdrag *drag, t_object *receiver, t_symbol *message, const char *description,
                       void *data);
ZEL_API void jdrag_add_iterated(struct _jdrag *drag, t_object *receiver, t_symbol *message,
                                const char *description, void *data);
/* The ready-made actions that read a dropped file into an object or a box. */
ZEL_API void jdrag_object_add(struct _jdrag *drag, t_object *object, t_symbol *selector);
ZEL_API void jdrag_box_add(struct _jdrag *drag, t_object *box, t_symbol *selector);

/* Chooses an action (the first, or one from a menu with Option held or
   forcemenu set) and applies it. The fourth and fifth arguments are unused. */
ZEL_API void jdrag_process_drop(struct _jdrag *drag, t_object *receiver, t_object *view, void *unused1,
                                void *unused2, double x, double y);

/* The drags from other programs and the colour swatches: build the shared
   drag for the colour or text and give its token. */
ZEL_API const char *jdrag_color_tostring(t_symbol *label, long dynamic, t_symbol *dynamicname, long dynamicon,
                                         double red, double green, double blue, double alpha);
ZEL_API const char *jdrag_url_tostring(const char *text);

/* Boxes at the drop point, each one "insertobject" transaction of the view's
   patcher; index places the item's box 25 pixels further per item. The new
   box or null. (Built by the editing controller's module.) */
ZEL_API t_object *jdrag_createobject_flags(struct _jdrag *drag, t_object *view, struct _dictionary *d, long index,
                                           long flags);
ZEL_API t_object *jdrag_createobject(struct _jdrag *drag, t_object *view, struct _dictionary *d, long index);
ZEL_API t_object *jdrag_createnewobj(struct _jdrag *drag, t_object *view, const char *classname, const char *args,
                                     long index);
ZEL_API t_object *jdrag_createmessage(struct _jdrag *drag, t_object *view, t_symbol *selector, long argc,
                                      t_atom *argv, long index);

ZEL_END_DECLS

#endif
