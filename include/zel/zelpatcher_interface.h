/* Entries of the patcher library's service table: each calls the same-named
   operation of the registered table with its own arguments and returns its
   answer unchanged, on the caller's thread and without a lock. Boxes,
   patchers, views and dictionaries travel as t_object *, fills, colours and
   drawing records as void *. */
#ifndef ZEL_ZELPATCHER_INTERFACE_H
#define ZEL_ZELPATCHER_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The box or patcher under the mouse, or null. */
ZEL_API t_object *zelpatcher_jmouse_getobject(void);
/* Restores the patcher's box groups from the dictionary. */
ZEL_API void zelpatcher_jboxgroup_restorefromdictionary(t_object *patcher, t_object *d);
/* Writes the patcher's box groups into the dictionary. */
ZEL_API t_zel_err zelpatcher_jboxgroup_appendtodictionary(t_object *patcher, t_object *d);
/* Redraws a layer of the box in the view (null: every view). */
ZEL_API t_zel_err zelpatcher_jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer);
/* The colour of the fill at the position (0 to 1), written to color. */
ZEL_API void zelpatcher_fillspec_getfillcolor_atposition(void *fill, double position, void *color);
/* The object's fill description of the attribute (a t_fillspec), written to
   fill; an error when there is none. */
ZEL_API t_zel_err zelpatcher_object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill);
/* The fill description (a t_fillspec) the dictionary gives, written to fill;
   an error when none can be read. */
ZEL_API t_zel_err zelpatcher_fillspec_fromdictionary(t_object *d, void *fill);
/* Null in this system. */
ZEL_API void *zelpatcher_packages_getserverpackages(void);
/* Null in this system. */
ZEL_API void *zelpatcher_snippet_file_to_dbid(const char *name, short path);
/* Applies the named template's patcher attributes to the patcher. */
ZEL_API void zelpatcher_templates_applyattributes(t_object *patcher, t_symbol *name);
/* Adds a file to the recent files (does nothing in this system). */
ZEL_API void zelpatcher_recent_add(const char *name, short path, t_fourcc type, short flags);
/* Frees a drawing path. */
ZEL_API void zelpatcher_jgraphics_path_destroy(void *path);
/* Frees a drawing context. */
ZEL_API void zelpatcher_jgraphics_destroy(void *g);
/* Asks for a text: the button chosen (0 while dialogs are suppressed). */
ZEL_API long zelpatcher_jdialog_showtext(const char *prompt, const char *deftext, long flags,
                                         char **text);

ZEL_END_DECLS

#endif
