// Least forms of what the canvas gestures need of parts not built yet; see
// patcherview_neighbours_internal.h.
#include <cmath>

#include "patcher/jbox_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/jpatcher.h"

namespace zel::patcherview::neighbours {

// ---- least form until i52

void move_handle_to_line(PatchlineHandleComponent *handle, PatchlineComponent *cord) {
  if (handle && cord && handle->getPatchlineComponent() != cord) cord->movePatchlineHandleComponentToThisLine(handle);
}

long jpatcher_hittest(t_object *patcher, t_object *view, long *kind, t_object **box, long *detail, double x,
                      double y) {
  long k = 0, d = 0;
  t_object *found = nullptr;
  const auto boxes = patcher_boxes(patcher);
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    if (view && jbox_hiddenforview(*it, view)) continue;
    long area = 0, index = 0;
    jbox_hittest(*it, view, 0, &area, &index, x, y);
    if (area == 0) continue;
    k = area;
    d = index;
    found = *it;
    break;
  }
  if (kind) *kind = k;
  if (box) *box = found;
  if (detail) *detail = d;
  return k;
}

void jpatcher_snappointtogrid(t_object *patcher, double *x, double *y) {
  double gw = 0, gh = 0;
  if (!patcher || jpatcher_get_gridsize(patcher, &gw, &gh) != KERR_NONE) return;
  if (x && gw > 0) *x = std::round(*x / gw) * gw;
  if (y && gh > 0) *y = std::round(*y / gh) * gh;
}

std::vector<InsertTextObjCall> &inserttextobj_calls() {
  static std::vector<InsertTextObjCall> calls;
  return calls;
}

void patcherview_inserttextobj_autocomplete(t_object *view, long, t_symbol *, long, double x, double y) {
  inserttextobj_calls().push_back({view, x, y});
}

// ---- least form until the text-edit box and the scaling tool

void begin_edit_box(PatcherComponent *canvas, BoxComponent *box) {
  if (!canvas || !box) return;
  if (box->beginEdit(nullptr)) canvas->setCurrentEditBox(box);
}

BoxComponent *end_edit_box(PatcherComponent *canvas) {
  if (!canvas) return nullptr;
  BoxComponent *b = canvas->getCurrentEditBox();
  if (b) b->endEdit();
  end_text_edit(canvas);
  return b;
}

std::vector<long> &scale_menu_calls() {
  static std::vector<long> calls;
  return calls;
}

void handle_scale_menu(PatcherComponent *, long mode) { scale_menu_calls().push_back(mode); }

}  // namespace zel::patcherview::neighbours
