// The patcher library's service table: the mouse, box groups in documents,
// box layers, fills, templates, the recent-files list and the text dialog.

#include "app/zelapp_zelpatcher.h"

#include "app/recent.h"
#include "app/templates.h"
#include "zel/dictionary.h"
#include "zel/jdialog.h"
#include "zel/jbox.h"
#include "zel/jboxgroup.h"
#include "zel/jmouse.h"
#include "zel/style.h"

// Connects the kernel's patcher operations to the global functions for mouse, boxes, fills,
// templates and recent files. Apart from the null test in fillspec_fromdictionary, the bodies only
// cast pointers and pass arguments on, so the caller must supply the right object types.
t_object *zelapp_zelpatcher_interface::jmouse_getobject() { return ::jmouse_getobject(); }
// A style change repaints the boxes that follow it: their cached layers go.
t_zel_err zelapp_zelpatcher_interface::jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) {
  return ::jbox_invalidate_layer(box, view, layer);
}
void zelapp_zelpatcher_interface::jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) {
  ::jboxgroup_restorefromdictionary(patcher, reinterpret_cast<t_dictionary *>(d));
}
t_zel_err zelapp_zelpatcher_interface::jboxgroup_appendtodictionary(t_object *patcher, t_object *d) {
  return ::jboxgroup_appendtodictionary(patcher, reinterpret_cast<t_dictionary *>(d));
}
// The argument order changes on the way: position is second in the table but last in the function,
// after the colour. The colour is written to the caller's t_jrgba.
void zelapp_zelpatcher_interface::fillspec_getfillcolor_atposition(void *fill, double position, void *color) {
  ::fillspec_getfillcolor_atposition(static_cast<const t_fillspec *>(fill), static_cast<t_jrgba *>(color), position);
}
t_zel_err zelapp_zelpatcher_interface::object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) {
  return ::object_attr_getfillspec(o, attr, static_cast<t_fillspec *>(fill));
}
// Both pointers are tested first, so a null d or fill gives KERR_GENERIC and the fill stays
// untouched. KERR_NONE then says only that the conversion was called, not that d held a usable
// fill.
t_zel_err zelapp_zelpatcher_interface::fillspec_fromdictionary(t_object *d, void *fill) {
  if (!d || !fill) return KERR_GENERIC;
  ::fillspec_fromdictionary(reinterpret_cast<t_dictionary *>(d), static_cast<t_fillspec *>(fill));
  return KERR_NONE;
}
void zelapp_zelpatcher_interface::templates_applyattributes(t_object *patcher, t_symbol *name) {
  ::templates_applyattributes(patcher, name);
}
t_object *zelapp_zelpatcher_interface::templates_loaddefault(t_symbol *name) {
  return ::templates_loaddefault(name);
}
void zelapp_zelpatcher_interface::recent_add(const char *name, short path, t_fourcc type, short flags) {
  ::recent_add(name, path, type, flags);
}
long zelapp_zelpatcher_interface::jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text) {
  return ::jdialog_showtext(prompt, deftext, flags, text);
}
