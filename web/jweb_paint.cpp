// The jweb box's placeholder: drawn without an address, and while an
// on-screen page's patcher is being edited (the page is hidden then).
#include "web/jweb.h"

namespace zel::web {

bool cwebDrawsPlaceholder(t_cweb *x, t_object *view) {
  if (!x->url || !*x->url->s_name) return true;
  return !cwebShownIn(x, view);
}

void cwebPaint(t_cweb *x, t_object *view) {
  if (!view || !cwebDrawsPlaceholder(x, view)) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  const t_jrgba grey{0.8666667, 0.8666667, 0.8666667, 1};
  jgraphics_set_source_jrgba(g, &grey);
  jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
  jgraphics_fill(g);
  t_symbol *font = systemfontsym();
  t_jfont *f = jfont_create(font ? font->s_name : "", 0, 0, 10);
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &grey);
  if (f && layout) {
    // Centred both ways (36), one line cut with an ellipsis (3).
    const char *address = x->url && *x->url->s_name ? x->url->s_name : "jweb";
    jtextlayout_set(layout, address, f, 0, 10, r.width, 20, 36, 3);
    jtextlayout_draw(layout, g);
    jtextlayout_set(layout, x->title ? x->title->s_name : "", f, 0, 20, r.width, 30, 36, 3);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (f) jfont_destroy(f);
}

}  // namespace zel::web
