// Patcher services: obtrusive errors kept by a patcher, the top-level patcher
// and its outlets-disabled flag, the workspace and the toolbar changes saved
// with a document.

#include "app/zelapp_jpatcher.h"

#include "zel/host/patcher_access.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatcher_workspace.h"
#include "zel/host/patcherdependencies.h"
#include "zel/zel.h"

void zelapp_jpatcher::jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                                     t_object *client, long a, const char *text2,
                                                     const char *text3, t_symbol *s) {
  // The kernel's "owner" is the object posting; its "client" hears the dismissal.
  // Without a patcher to keep it, the error goes to the console.
  if (!patcher)
    DefaultJpatcherInterface::jpatcher_error_obtrusive_owner(patcher, owner, text, client, a, text2, text3, s);
  else
    ::jpatcher_error_obtrusive_owner(patcher, owner, text, client, a, text2, text3, s);
}
char zelapp_jpatcher::jpatcher_get_outletsdisabled(t_object *patcher) {
  return zel::patcher::outletsDisabled(patcher) ? 1 : 0;
}
void zelapp_jpatcher::jpatcher_set_outletsdisabled(t_object *patcher, char flag) {
  zel::patcher::setOutletsDisabled(patcher, flag != 0);
}
t_object *zelapp_jpatcher::jpatcher_get_toppatcher(t_object *patcher) {
  return ::jpatcher_get_toppatcher(patcher);
}
void zelapp_jpatcher::jpatcher_workspace_add(t_object *patcher) {
  ::jpatcher_workspace_add(patcher);
}
void zelapp_jpatcher::jpatcher_workspace_remove(t_object *patcher) {
  ::jpatcher_workspace_remove(patcher);
}
void zelapp_jpatcher::jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) {
  ::jpatcher_toolbarmods_appendtodictionary(patcher, d);
}
void zelapp_jpatcher::jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) {
  ::jpatcher_toolbarmods_fromdictionary(patcher, d);
}

void zelapp_jpatcher::jpatcher_cleardependencies(t_object *patcher) { ::jpatcher_cleardependencies(patcher); }
void zelapp_jpatcher::jpatcher_cleardependencylist(t_object *patcher) { ::jpatcher_cleardependencylist(patcher); }
t_zel_err zelapp_jpatcher::jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                                        long filter) {
  return ::jpatcher_doappenddependencycachetodictionary(patcher, d, filter);
}
t_zel_err zelapp_jpatcher::jpatcher_savedependencies(t_object *patcher, t_object *d) {
  return ::jpatcher_savedependencies(patcher, d);
}
t_zel_err zelapp_jpatcher::jpatcher_restoredependencies(t_object *patcher, t_object *d) {
  return ::jpatcher_restoredependencies(patcher, d);
}
