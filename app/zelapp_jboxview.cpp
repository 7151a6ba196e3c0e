// See zelapp_jboxview.h.
#include "app/zelapp_jboxview.h"

#include "patcheredit/jboxview.h"

// Passes the box operations on to the global contained-view functions, with :: keeping each member
// from calling itself. The two operations that also take d return the callee's t_zel_err
// unchanged; the three void ones give the caller no sign of failure.
t_zel_err zelapp_jboxview::jboxview_cachejboxviewattributes(t_object *box, t_object *d) {
  return ::jboxview_cachejboxviewattributes(box, d);
}
bool zelapp_jboxview::jboxview_can_display_containingview(t_object *box) {
  return ::jboxview_can_display_containingview(box);
}
void zelapp_jboxview::jboxview_restorejboxviewattributes(t_object *box) { ::jboxview_restorejboxviewattributes(box); }
void zelapp_jboxview::jboxview_updatescrollbars(t_object *box) { ::jboxview_updatescrollbars(box); }
void zelapp_jboxview::jboxview_notifybgcolor(t_object *box) { ::jboxview_notifybgcolor(box); }
t_zel_err zelapp_jboxview::jboxview_dictionary_appendattributes(t_object *box, t_object *d) {
  return ::jboxview_dictionary_appendattributes(box, d);
}
