// The mapping overlay's painting and mouse. The canvas it covers is the
// PatcherComponent above its viewport; boxes are looked at in the patcher's
// order through the canvas's box views.
#include "patcherview/ParameterMappingOverlay.h"

#include <vector>

#include "parameters/mapping/parameter_map.h"
#include "zel/host/param_api.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherContentComponent.h"
#include "patcherview/PatcherViewport.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/keycodes.h"
#include "zel/patcherview.h"
#include "zel/object_attr.h"

namespace pp = zel::parameters;

namespace {

bool isHostBox(BoxComponent *v) {
  t_object *o = v ? v->getShownObject() : nullptr;
  t_symbol *name = o ? object_classname(o) : nullptr;
  return name == ps_zel_tilde || name == ps_tzdv_tilde;
}

// A box that shows another patcher's view and holds one now.
juce::Component *heldView(BoxComponent *v) {
  return v && v->doesDisplayPatcherView() && !isHostBox(v) ? v->getContainedComponent() : nullptr;
}

// The box under the screen point inside the component: boxes that hold a
// view are looked through, nested ones too. A box's hit test runs its
// object's code, so a box found through a holder that went meanwhile is
// not answered.
BoxComponent *boxUnder(juce::Component *within, juce::Point<int> screen, int depth = 0) {
  if (!within || depth > 16) return nullptr;
  juce::Component *hit = within->getComponentAt(within->getLocalPoint(nullptr, screen));
  BoxComponent *box = hit ? (dynamic_cast<BoxComponent *>(hit) ? dynamic_cast<BoxComponent *>(hit)
                                                               : hit->findParentComponentOfClass<BoxComponent>())
                          : nullptr;
  if (!box) {
    // An embedded canvas's own overlay: the search goes on below it.
    if (auto *inner = dynamic_cast<ParameterMappingOverlay *>(hit)) {
      ScopedNoClicks off(inner);
      return boxUnder(inner->getParentComponent(), screen, depth + 1);
    }
    return nullptr;
  }
  if (!box->doesDisplayPatcherView()) return box;
  // A device host box is not looked into.
  if (isHostBox(box)) return box;
  juce::Component *held = heldView(box);
  if (!held) return nullptr;
  juce::Component::SafePointer<BoxComponent> stays(box);
  ScopedNoClicks holder(box), content(held);
  juce::Component::SafePointer<BoxComponent> found(boxUnder(held, screen, depth + 1));
  return stays ? found.getComponent() : nullptr;
}

}  // namespace

ScopedNoClicks::ScopedNoClicks(juce::Component *c) : c_(c) {
  if (c) {
    c->getInterceptsMouseClicks(self_, children_);
    c->setInterceptsMouseClicks(false, true);
  }
}

ScopedNoClicks::~ScopedNoClicks() {
  if (c_) c_->setInterceptsMouseClicks(self_, children_);
}

ParameterMappingOverlay::ParameterMappingOverlay() { setOpaque(false); }

ParameterMappingOverlay::~ParameterMappingOverlay() { juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false); }

PatcherComponent *ParameterMappingOverlay::canvas() const {
  return findParentComponentOfClass<PatcherComponent>();
}

// The viewport shows it when it is added: it stays hidden until mapping.
void ParameterMappingOverlay::parentHierarchyChanged() {
  if (!srctype_ && isVisible()) setVisible(false);
}

bool ParameterMappingOverlay::isOverlayEnabled() const {
  PatcherComponent *c = canvas();
  return c && c->getPatcher() && !jpatcher_is_in_zeltilde(c->getPatcher());
}

void ParameterMappingOverlay::fadeIn() {
  PatcherComponent *c = canvas();
  const int ms = c ? PatcherComponent::s_boxfadetime : 0;
  if (ms > 0)
    juce::Desktop::getInstance().getAnimator().fadeIn(this, ms);
  else
    setVisible(true);
  setVisible(true);
}

void ParameterMappingOverlay::enableMapping(bool enabled, t_symbol *kind, juce::Colour colour) {
  colour_ = colour.withAlpha(1.0f);
  if (enabled) {
    srctype_ = kind ? kind : ps_;
    if (isVisible())
      repaint();
    else
      fadeIn();
  } else {
    srctype_ = nullptr;
    if (isVisible()) {
      juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
      setVisible(false);
    } else {
      repaint();
    }
  }
}

void ParameterMappingOverlay::updateVisibility(bool show) {
  show = show && srctype_;
  if (show == isVisible()) return repaint();
  if (show)
    fadeIn();
  else
    setVisible(false);
}

void ParameterMappingOverlay::paint(juce::Graphics &g) {
  PatcherComponent *c = canvas();
  if (!c || !isOverlayEnabled()) return;
  t_object *patcher = c->getPatcher();
  const double zoom = c->getZoomFactor();
  juce::RectangleList<int> bright, candidates, holders;
  std::vector<juce::Rectangle<int>> markers;
  juce::Rectangle<int> focus;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    BoxComponent *v = c->boxComponentFromBox(b);
    if (!v || !v->isShowing()) continue;
    const int f = (int)(v->getMargin() * zoom);
    juce::Rectangle<int> r = getLocalArea(v, v->getLocalBounds()).reduced(f);
    r.setSize(std::max(0, r.getWidth()), std::max(0, r.getHeight()));
    if (pp::parameter_api_objectismappable(patcher, b, 0)) {
      if (v == c->getLearningFocusBox()) {
        bright.add(r.expanded((int)(v->getMargin() * zoom / 2)));
        focus = r;
      } else {
        bright.add(r);
      }
      if (srctype_ && c->isBoxMapped(v, srctype_)) markers.push_back({r.getRight() - 6, r.getY() + 1, 5, 5});
    } else if (pp::parameter_api_objectismappable(patcher, b, 1)) {
      candidates.add(r);
    } else if (heldView(v)) {
      holders.add(r);
    }
  }
  const juce::Colour tint = colour_.withMultipliedSaturation(1.5f);
  if (!bright.isEmpty()) {
    g.setColour(tint.withAlpha(0.2f));
    g.fillRectList(bright);
  }
  if (!candidates.isEmpty()) {
    juce::Path p;
    for (const auto &r : candidates) p.addRectangle(r);
    juce::Path stroke;
    juce::PathStrokeType(4.0f).createStrokedPath(stroke, p);
    g.setColour(tint.withAlpha(0.45f));
    g.fillPath(stroke);
    const float dash = (float)(5 * zoom);
    const float dashes[] = {dash, dash, dash, dash};
    juce::Path dashed;
    juce::PathStrokeType(4.0f).createDashedStroke(dashed, p, dashes, 4);
    g.setColour(tint.withAlpha(0.7f));
    g.fillPath(dashed);
  }
  if (!focus.isEmpty()) {
    const double m = c->getLearningFocusBox()->getMargin() * zoom;
    g.setColour(colour_.withMultipliedSaturation(0.6f));
    g.drawRect(focus.expanded((int)(m / 4)), std::max(1, (int)(m / 2)));
  }
  if (!markers.empty()) {
    g.setColour(colour_.darker(0.4f).withAlpha(0.8f));
    for (const auto &m : markers) g.fillRect(m);
  }
  {
    juce::Graphics::ScopedSaveState saved(g);
    juce::RectangleList<int> kept(bright);
    kept.clipTo(getLocalBounds().reduced(3));
    kept.add(holders);
    for (const auto &r : candidates) kept.subtract(r.expanded(2));
    for (const auto &r : kept) g.excludeClipRegion(r);
    g.setColour(juce::Colour(0xFFF5F5F5).withAlpha(0.5f));
    g.fillRect(getLocalBounds());
  }
  t_object *view = c->getView();
  if (view && patcherview_get_topview(view) == view) {
    g.setColour(colour_.withMultipliedSaturation(0.5f));
    g.drawRoundedRectangle(getLocalBounds().toFloat(), 0.0f, 6.0f);
  }
}

BoxComponent *ParameterMappingOverlay::boxAt(juce::Point<int> p) const {
  PatcherComponent *c = canvas();
  juce::Component *content = c ? (juce::Component *)c->getContentComponent() : nullptr;
  if (!content) return nullptr;
  ScopedNoClicks off(const_cast<ParameterMappingOverlay *>(this));
  return boxUnder(content, localPointToGlobal(p));
}

// The menu goes to the view the box was found in: an embedded box's
// commands act in its own patcher. A command may free that view.
void ParameterMappingOverlay::showMenu(BoxComponent *box, const juce::MouseEvent &e) {
  juce::Component::SafePointer<PatcherComponent> owner(box ? &box->getCanvas() : nullptr);
  t_object *view = owner ? owner->getView() : nullptr;
  _jmenu *menu = jmenu_lookup(ps_boxmappingcontextmenu);
  if (!view) return;
  object_attr_setobj(view, ps_mapping_ctx_box, box->getObject());
  const auto at = e.getScreenPosition();
  if (menu) object_method(view, ps_popupmenu, menu, (void *)(t_ptr_int)at.x, (void *)(t_ptr_int)at.y);
  if (owner && owner->getView() == view) object_attr_setobj(view, ps_mapping_ctx_box, nullptr);
}

// What a click sets off (focus, an undoable edit, the menu's commands)
// may free the box, its view or this overlay: each is asked again after.
void ParameterMappingOverlay::mouseDown(const juce::MouseEvent &e) {
  PatcherComponent *c = canvas();
  if (!c) return;
  t_object *patcher = c->getPatcher();
  juce::Component::SafePointer<ParameterMappingOverlay> self(this);
  juce::Component::SafePointer<BoxComponent> box(boxAt(e.getPosition()));
  if (!self) return;
  // The pop-up click is the program's context bit (the right button, or
  // Super held), not JUCE's own pop-up test.
  const bool popup = (zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0) & 128) != 0;
  if (popup) {
    if (box) showMenu(box, e);
    if (self) repaint();
    return;
  }
  if (box) {
    t_object *b = box->getObject();
    t_object *owner = jbox_get_patcher(b);
    if (!e.mods.isAnyModifierKeyDown()) {
      if (t_symbol *name = pp::parameter_api_getparamname(owner, b)) {
        parameter_map_setlearning_forparameter(owner, name);
        if (self) repaint();
        return;
      }
    } else if (e.mods.isCommandDown() && pp::parameter_api_objectismappable(owner, b, 1)) {
      // A box that already is a parameter gets no step that changes nothing.
      t_object *controller = jpatcher_get_controller(owner);
      if (controller && !object_attr_getlong(jbox_get_object(b), ps_parameter_enable)) {
        eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, EVENTCONTEXT_CODE_VIEWMAPPING, 0, owner);
        t_atom o, on;
        atom_setobj(&o, jbox_get_object(b));
        atom_setlong(&on, 1);
        jpatchercontroller_setattr(controller, 1, &o, ps_parameter_enable, -1, 1, &on);
        eventcontext_end();
      }
      // The hub may file the new parameter later, so its name may not lead
      // to the box yet: the box's own view focuses it.
      PatcherComponent *inner = box ? &box->getCanvas() : nullptr;
      if (inner && inner->getView() && object_attr_getlong(jbox_get_object(b), ps_parameter_enable)) {
        object_method(inner->getView(), ps_setlearningfocusbox, b);
        if (self) repaint();
        return;
      }
    }
    if (box) showMenu(box, e);
  } else {
    parameter_map_setlearning_forparameter(patcher, nullptr);
  }
  if (self) repaint();
}

bool PatcherComponent::isBoxMapped(BoxComponent *v, t_symbol *srctype) const {
  if (!v || !srctype || !patcher_) return false;
  t_symbol *name = pp::parameter_api_getparamname(patcher_, v->getObject());
  return name && parameter_map_ismapped(patcher_, srctype, name);
}
