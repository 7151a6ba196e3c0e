// Least forms of what the canvas gestures need of parts not built yet; see
// patcherview_neighbours_internal.h.
#include <cmath>

#include "patcher/jbox_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/jpatcher.h"

namespace zel::patcherview::neighbours {

// ---- least form until the cord handles move themselves between cords

void move_handle_to_line(PatchlineHandleComponent *handle, PatchlineComponent *cord) {
  if (handle && cord && handle->getPatchlineComponent() != cord) cord->movePatchlineHandleComponentToThisLine(handle);
}

// ---- least form until the text-edit box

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

}  // namespace zel::patcherview::neighbours
