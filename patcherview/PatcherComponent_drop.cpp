// The canvas as drop target: the dragged image snaps to the grid and to
// other boxes (with alignment guides), the drop point goes to the patcher
// in canvas coordinates with the controller referring to this view. And the
// canvas as tooltip client: in a locked view, the hint of the box under the
// mouse.
#include <cmath>

#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/jpatchercontroller.h"

namespace {
}  // namespace

// Harmless when no guides are shown, so callers need not check.
void PatcherComponent::deleteAlignmentGuides() {
  hGuide_.reset();
  vGuide_.reset();
}

// Works out both settings from the view's attributes and the keys held now. With both attributes
// off, Option turns on the grid and Command turns on objects; with either on, Command suspends
// both and Option flips each.
void PatcherComponent::getEffectiveSnapSettings(bool &grid, bool &objects) {
  const bool gridsnap = view_ && object_attr_getchar(view_, ps_gridsnap);
  const bool snaptoobjects = view_ && object_attr_getchar(view_, ps_snaptoobjects);
  const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
  // An Option drag keeps Option from toggling until Option is let go.
  if (optionDrag_ && !mods.isAltDown()) optionDrag_ = false;
  const bool toggle = mods.isAltDown() && !optionDrag_;
  const bool command = mods.isCommandDown();
  // Shift while moving a single box turns off both kinds of snapping, whatever the attributes say.
  if (mods.isShiftDown() && isMovingBoxes() && selectedBoxes_.getNumSelected() == 1) {
    grid = objects = false;
  } else if (!gridsnap && !snaptoobjects) {
    grid = toggle;
    objects = command;
  } else if (command) {
    grid = objects = false;
  } else {
    // Unequal means flipped: with grid on and objects off, holding Option gives grid off and
    // objects on.
    grid = gridsnap != toggle;
    objects = snaptoobjects != toggle;
  }
}

void PatcherComponent::itemDragExit(const SourceDetails &details) {
  DragRecipient::itemDragExit(details);
  deleteAlignmentGuides();
}

void PatcherComponent::itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position) {
  _jdrag *drag = getDrag(details.description.toString());
  // Colour drags and unknown drags keep their position unsnapped.
  if (!drag || jdrag_matchdragrole(drag, ps_color, 0)) return;
  // Comes before the lock test, so that guides from an earlier position vanish in a locked view
  // too.
  deleteAlignmentGuides();
  if (getLocked()) return;
  double x = 0, y = 0;
  componentPositionToCanvas(this, position.x, position.y, x, y);
  bool grid = false, objects = false;
  getEffectiveSnapSettings(grid, objects);
  if (objects) {
    // Both calls move x and y in place, so the second starts from the result of the first.
    t_object *alongX = jpatcher_snappointtoobject(patcher_, view_, &x, &y, 0, nullptr, 3, 0, nullptr, 1);
    t_object *alongY = jpatcher_snappointtoobject(patcher_, view_, &x, &y, 0, nullptr, 3, 0, nullptr, 2);
    auto guide = [this](double x0, double y0, double x1, double y1) {
      return std::make_unique<AlignmentGuideComponent>(this, t_pt{x0, y0}, t_pt{x1, y1});
    };
    t_rect r;
    // Drawn after both snaps, so each guide ends at the final point. This one keeps x constant and
    // is vertical; the next keeps y constant and is horizontal.
    if (alongX && jbox_get_rect_for_view(alongX, view_, &r) == KERR_NONE) vGuide_ = guide(x, r.y, x, y);
    if (alongY && jbox_get_rect_for_view(alongY, view_, &r) == KERR_NONE) hGuide_ = guide(r.x, y, x, y);
    // The grid is a fallback: once an object has caught either axis, the other is not pulled to
    // the grid.
    if (!alongX && !alongY && grid) jpatcher_snappointtogrid(patcher_, &x, &y);
  } else if (grid) {
    jpatcher_snappointtogrid(patcher_, &x, &y);
  }
  // Back from canvas to this component's coordinates, because position is both input and result.
  const auto content = zoom_->canvasToContent(x, y);
  position = getLocalPoint(content_.get(), content);
}

juce::Point<int> PatcherComponent::dropPointToGlobal(juce::Point<int> p) {
  // The drop positions reach the base in canvas coordinates.
  int sx = 0, sy = 0;
  canvasToScreen(p.x, p.y, sx, sy);
  return {sx, sy};
}

void PatcherComponent::itemDropped(const SourceDetails &details) {
  // The image's top left corner is what lands, not the mouse: a drop at (200, 100) with offset
  // (20, 10) gives (180, 90).
  juce::Point<int> topLeft = details.localPosition - details.imageOffset;
  // Snaps once more with the keys held at the drop; this may create guides, which are deleted at
  // the end.
  itemSnapDragPosition(details, topLeft);
  double cx = 0, cy = 0;
  componentPositionToCanvas(this, topLeft.x, topLeft.y, cx, cy);
  if (_jdrag *drag = getDrag(details.description.toString())) {
    // The drag gets the snapped point in screen coordinates before the base handles the drop.
    const auto screen = localPointToGlobal(topLeft);
    t_atom at[2];
    atom_setlong(at, screen.x);
    atom_setlong(at + 1, screen.y);
    object_method_typed(drag, ps_setglobalcoords, 2, at, nullptr);
  }
  const SourceDetails inCanvas(details.description, details.sourceComponent.get(), {(int)cx, (int)cy});
  t_object *controller = patcher_ ? jpatcher_get_controller(patcher_) : nullptr;
  // The canvas may go with the drop (a patcher closing itself).
  juce::Component::SafePointer<PatcherComponent> self(this);
  // Set just for the duration of the base's drop, then put back to null.
  if (controller) jpatchercontroller_setpatcherview(controller, view_);
  DragRecipient::itemDropped(inCanvas);
  if (controller) jpatchercontroller_setpatcherview(controller, nullptr);
  if (self != nullptr) deleteAlignmentGuides();
}

void PatcherComponent::filesDropped(const juce::StringArray &files, int x, int y) {
  double cx = 0, cy = 0;
  componentPositionToCanvas(this, x, y, cx, cy);
  // Rounds to the nearest whole canvas unit, halves away from zero: 10.5 becomes 11 and -10.5
  // becomes -11.
  DragRecipient::filesDropped(files, (int)std::lround(cx), (int)std::lround(cy));
}

// ---- tooltips

juce::TooltipClient *PatcherComponent::getTooltipClientForHintObjectUnderMouse() {
  if (!getLocked()) return nullptr;
  // Read from the desktop, since the tooltip calls that lead here without a position also need it.
  const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
  const bool presentation = getPresentation();
  // Boxes in the box layer win over those in the background layer; within a layer the loop runs
  // from the frontmost child back.
  for (juce::Component *layer : {getBoxLayer(), getBackgroundLayer()}) {
    if (!layer) continue;
    for (int i = layer->getNumChildComponents(); --i >= 0;) {
      juce::Component *child = layer->getChildComponent(i);
      const auto p = child->getLocalPoint(nullptr, screen);
      // The right and bottom edges are outside: a child 50 wide covers x from 0 to 49.
      if (p.x < 0 || p.y < 0 || p.x >= child->getWidth() || p.y >= child->getHeight()) continue;
      auto *box = dynamic_cast<BoxComponent *>(child);
      if (!box) continue;
      t_symbol *hint = jbox_get_hint(box->getObject());
      // A box without a hint does not block the search, so the hint of a box beneath it can show.
      if (!hint || !hint->s_name[0]) continue;
      // In presentation mode, boxes that are not part of the presentation are skipped.
      if (presentation && !object_attr_getchar(box->getObject(), ps_presentation)) continue;
      return box;
    }
  }
  return nullptr;
}

// Searches afresh, as do the two methods below, so each answers for the box under the mouse at
// that moment.
juce::String PatcherComponent::getTooltip() {
  juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse();
  return c ? c->getTooltip() : juce::String();
}

int PatcherComponent::getDelayBeforeTipAppears() {
  juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse();
  return c ? c->getDelayBeforeTipAppears() : 0;
}

void PatcherComponent::updateTooltipBounds(const juce::String &text, juce::Point<int> mousePos,
                                           juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds) {
  // Without a hinted box, bounds stays as the caller passed it.
  if (juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse())
    c->updateTooltipBounds(text, mousePos, parentArea, bounds);
}
