// What the drawing library and the units just above it ask of the patcher
// library and of the patcher view, which sit above them: each higher unit
// hands its functions over at program load (patcher/graphics_links.cpp,
// patcherview/graphics_links.cpp), as the class-registration hooks are
// installed, so that every program holding those units has them before a
// box or a view exists. Until they are handed over each call answers what
// it answers for a null box or view. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

namespace zel::graphics::links {

// ---- the patcher library: boxes, theme and box colours ----
struct PatcherCalls {
  // The first view of the patcher holding the box, or null.
  t_object *(*firstview)(t_object *box);
  t_zel_err (*rect_for_view)(t_object *box, t_object *view, t_rect *out);
  void (*redraw)(t_object *box);
  t_object *(*textfield)(t_object *box);
  // The theme colour of that id: 0, or an error when there is none.
  t_zel_err (*themecolor)(t_symbol *id, t_jrgba *on, t_jrgba *off);
  // The legacy box colour number 1 to 16 (white otherwise).
  void (*boxcolor)(long number, t_jrgba *out);
};
// Answers the table it replaces (tests put it back).
const PatcherCalls *set_patcher_calls(const PatcherCalls *calls);

t_object *box_firstview(t_object *box);                                // null
t_zel_err box_rect_for_view(t_object *box, t_object *view, t_rect *out);  // -1
void box_redraw(t_object *box);
t_object *box_textfield(t_object *box);                                // null
t_zel_err themecolor(t_symbol *id, t_jrgba *on, t_jrgba *off);          // -1
void boxcolor(long number, t_jrgba *out);                              // out untouched

// ---- the patcher view ----
struct ViewCalls {
  t_jgraphics *(*jgraphics)(t_object *view);
  char (*locked)(t_object *view);
  double (*zoomfactor)(t_object *view);
  t_object *(*nextview)(t_object *view);
  void (*canvas_to_screen)(t_object *view, double x, double y, long *sx, long *sy);
};
// Answers the table it replaces (tests put it back).
const ViewCalls *set_view_calls(const ViewCalls *calls);

t_jgraphics *view_jgraphics(t_object *view);  // null
char view_locked(t_object *view);             // 0
double view_zoomfactor(t_object *view);       // 0
t_object *view_nextview(t_object *view);      // null
void view_canvas_to_screen(t_object *view, double x, double y, long *sx, long *sy);  // outputs untouched

}  // namespace zel::graphics::links
