// Least forms the selection set needs: box groups that exist only in tests.
#include <map>
#include <set>

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"

namespace zel::patcherview::neighbours {
namespace {
std::set<t_object *> &grouped() {
  static std::set<t_object *> s;
  return s;
}
std::map<PatcherComponent *, t_object *> &groupSelected() {
  static std::map<PatcherComponent *, t_object *> m;
  return m;
}
}  // namespace

namespace {
bool g_moving = false;
}
bool canvas_moving_or_sizing(PatcherComponent &canvas) {
  return g_moving || canvas.isMovingBoxes() || canvas.isSizingBoxes();
}
void set_canvas_moving_for_testing(bool moving) { g_moving = moving; }

bool jboxgroup_boxisgrouped(t_object *box) { return box && grouped().count(box) != 0; }

void jboxgroup_set_grouped_for_testing(t_object *box, bool on) {
  if (on)
    grouped().insert(box);
  else
    grouped().erase(box);
}

t_object *canvas_group_selected_box(PatcherComponent &canvas) {
  auto it = groupSelected().find(&canvas);
  return it == groupSelected().end() ? nullptr : it->second;
}

void canvas_set_group_selected_box(PatcherComponent &canvas, t_object *box) {
  if (box)
    groupSelected()[&canvas] = box;
  else
    groupSelected().erase(&canvas);
}

}  // namespace zel::patcherview::neighbours
