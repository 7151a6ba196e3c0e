// The patcher library's service table: the mouse, box groups in documents,
// box layers, fills, templates, the recent-files list and the text dialog.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_zelpatcher_interface final : public zel::DefaultZelpatcherInterface {
 public:
  t_object *jmouse_getobject() override;
  void jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) override;
  t_zel_err jboxgroup_appendtodictionary(t_object *patcher, t_object *d) override;
  t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) override;
  void fillspec_getfillcolor_atposition(void *fill, double position, void *color) override;
  t_zel_err object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) override;
  t_zel_err fillspec_fromdictionary(t_object *d, void *fill) override;
  void templates_applyattributes(t_object *patcher, t_symbol *name) override;
  t_object *templates_loaddefault(t_symbol *kind) override;
  void recent_add(const char *name, short path, t_fourcc type, short flags) override;
  long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text) override;
};
