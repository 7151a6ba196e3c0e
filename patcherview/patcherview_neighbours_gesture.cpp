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

// ---- least form until the box groups, the text-edit box and the scaling
// tool

void handleBoxGroup(BoxComponent *box, juce::Array<SelectableComponent *> &into) {
  if (box) into.addIfNotAlreadyThere(box);
}

void clear_group_individual_selection(PatcherComponent *) {}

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
