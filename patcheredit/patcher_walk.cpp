/*
 * Gathers a patcher's boxes and cords into vectors and works out the rectangles they take up. The
 * vectors hold plain pointers, so a list is good only while the objects in it live. For boxes,
 * boxRectForView asks the view for its mode and passes it to boxRectShown, which does the
 * measuring; cordBounds builds its rectangle from the points of the cord.
 */
#include "patcheredit/patcher_walk.h"

#include <algorithm>

#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/method.h"
#include "zel/host/patcher_access.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {

using links::view_presentation;

t_symbol *rectSymForView(t_object *view) {
  return gensym(view_presentation(view) ? "presentation_rect" : "patching_rect");
}

std::vector<t_object *> boxesInOrder(t_object *patcher) {
  std::vector<t_object *> out;
  zel::patcher::eachBox(
      patcher,
      [](t_jbox *b, void *arg) -> long {
        static_cast<std::vector<t_object *> *>(arg)->push_back(&b->ob);
        return 0;
      },
      &out);
  return out;
}

std::vector<t_object *> cordsOf(t_object *patcher) {
  std::vector<t_object *> out;
  t_linklist *lines = zel::patcher::linesOf(patcher);
  if (!lines) return out;
  linklist_funall(lines, zel::asMethod(+[](t_object *cord, std::vector<t_object *> *v) {
                    v->push_back(cord);
                    return (void *)nullptr;
                  }),
                  &out);
  return out;
}

bool boxRectForView(t_object *box, t_object *view, t_rect *rect) {
  return box && rect && boxRectShown(box, view, view_presentation(view), rect);
}

bool boxRectShown(t_object *box, t_object *view, bool presentationView, t_rect *rect) {
  if (!box || !rect) return false;
  // The box's own record, read without the attribute machinery.
  if (const t_jbox *b = zel::patcher::asBox(box)) {
    const double *r = zel::patcher::rectShown(b, presentationView);
    *rect = t_rect{r[0], r[1], r[2], r[3]};
    return true;
  }
  // Anything without a box record goes through the box interface, which is given the view itself,
  // so presentationView has no effect here.
  return jbox_get_rect_for_view(box, view, rect) == KERR_NONE;
}

bool cordBounds(t_object *cord, t_rect *rect) {
  long n = 0;
  t_atom *av = nullptr;
  if (!cord || !rect || object_attr_getvalueof(cord, ps_allpoints, &n, &av) != KERR_NONE || n < 2) {
    sysmem_freeptr(av);
    return false;
  }
  // The limits start inverted so that the first point replaces them all. Points (10, 40) and (30,
  // 20) give lo 10, 20 and hi 30, 40, hence the rectangle 10, 20, 20, 20.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (long i = 0; i + 1 < n; i += 2)
    for (int k = 0; k < 2; ++k) {
      const double v = atom_getfloat(av + i + k);
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    }
  sysmem_freeptr(av);
  *rect = t_rect{lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
  return true;
}

}  // namespace zel::patcheredit
