// Patcher services: obtrusive errors kept by a patcher, the top-level patcher
// and its outlets-disabled flag (the stack-overflow recovery), the workspace
// the toolbar changes saved with a document and its dependency lists.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_jpatcher : public zel::DefaultJpatcherInterface {
 public:
  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text, t_object *client,
                                      long a, const char *text2, const char *text3, t_symbol *s) override;
  char jpatcher_get_outletsdisabled(t_object *patcher) override;
  void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override;
  t_object *jpatcher_get_toppatcher(t_object *patcher) override;
  void jpatcher_workspace_add(t_object *patcher) override;
  void jpatcher_workspace_remove(t_object *patcher) override;
  void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) override;
  void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) override;
  void jpatcher_cleardependencies(t_object *patcher) override;
  void jpatcher_cleardependencylist(t_object *patcher) override;
  t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d, long filter) override;
  t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *d) override;
  t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *d) override;
};
