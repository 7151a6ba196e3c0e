// Least forms the selection set needs: box sizing handles that only show
// where they sit, and box groups that exist only in tests.
#include <map>
#include <set>

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"

namespace {
constexpr double kSizingSide = 6.0;
}

BoxSizingComponent::BoxSizingComponent(BoxComponent &box, int behaviour, int position)
    : ZoomableComponent(box.getZoomController()), box_(box), behaviour_(behaviour), position_(position) {
  setInterceptsMouseClicks(false, false);
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  t_rect r{0, 0, 0, 0};
  zel::patcherview::neighbours::jbox_get_rect_for_view(box_.getObject(), box_.getCanvas().getView(), &r);
  // Compass points clockwise from the top-left corner.
  static const double kX[8] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
  static const double kY[8] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
  const int p = position_ >= 0 && position_ < 8 ? position_ : 0;
  x = r.x + r.width * kX[p] - kSizingSide / 2;
  y = r.y + r.height * kY[p] - kSizingSide / 2;
  width = height = kSizingSide;
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(PatcherComponent::s_box_selectioncolor);
  g.fillRect(getLocalBounds());
}

BoxSizingComponent *PatcherComponent::createBoxSizingComponent(BoxComponent *box, int behaviour, int position) {
  if (!box) return nullptr;
  auto made = std::make_unique<BoxSizingComponent>(*box, behaviour, position);
  BoxSizingComponent *c = made.get();
  sizingComponents_.push_back(std::move(made));
  hideWhenDraggingLayer_->addAndMakeVisible(c);
  c->updateComponentBounds();
  return c;
}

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
bool canvas_moving_or_sizing(PatcherComponent &) { return g_moving; }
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
