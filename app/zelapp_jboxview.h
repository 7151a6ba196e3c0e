// Boxes that show a patcher view, for the patcher library: the six
// operations forward to the contained-view record (patcheredit/jboxview.h).
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_jboxview final : public zel::DefaultJboxviewInterface {
 public:
  t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *d) override;
  bool jboxview_can_display_containingview(t_object *box) override;
  void jboxview_restorejboxviewattributes(t_object *box) override;
  void jboxview_updatescrollbars(t_object *box) override;
  void jboxview_notifybgcolor(t_object *box) override;
  t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *d) override;
};
