// The calls the drawing library takes from the patcher library and the
// patcher view (see zel/host/graphics_links.h): two tables, each handed over
// once at program load, and forwarders that answer as for a null box or
// view while a table is missing.

#include <utility>

#include "zel/host/graphics_links.h"

namespace zel::graphics::links {
namespace {

const PatcherCalls *g_patcher = nullptr;
const ViewCalls *g_view = nullptr;

}  // namespace

const PatcherCalls *set_patcher_calls(const PatcherCalls *calls) { return std::exchange(g_patcher, calls); }
const ViewCalls *set_view_calls(const ViewCalls *calls) { return std::exchange(g_view, calls); }

t_object *box_firstview(t_object *box) { return g_patcher ? g_patcher->firstview(box) : nullptr; }

t_zel_err box_rect_for_view(t_object *box, t_object *view, t_rect *out) {
  if (!g_patcher) return KERR_GENERIC;
  return g_patcher->rect_for_view(box, view, out);
}

void box_redraw(t_object *box) {
  if (g_patcher) g_patcher->redraw(box);
}

t_object *box_textfield(t_object *box) { return g_patcher ? g_patcher->textfield(box) : nullptr; }

t_zel_err themecolor(t_symbol *id, t_jrgba *on, t_jrgba *off) {
  if (!g_patcher) return KERR_GENERIC;
  return g_patcher->themecolor(id, on, off);
}

void boxcolor(long number, t_jrgba *out) {
  if (g_patcher) g_patcher->boxcolor(number, out);
}

t_jgraphics *view_jgraphics(t_object *view) { return g_view ? g_view->jgraphics(view) : nullptr; }
char view_locked(t_object *view) { return g_view ? g_view->locked(view) : 0; }
double view_zoomfactor(t_object *view) { return g_view ? g_view->zoomfactor(view) : 0.0; }
t_object *view_nextview(t_object *view) { return g_view ? g_view->nextview(view) : nullptr; }

void view_canvas_to_screen(t_object *view, double x, double y, long *sx, long *sy) {
  if (g_view) g_view->canvas_to_screen(view, x, y, sx, sy);
}

}  // namespace zel::graphics::links
