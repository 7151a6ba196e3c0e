// See PatcherMagnifierComponent.h.
#include "patcherview/PatcherMagnifierComponent.h"

#include <cmath>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "patcherview/patcherview_internal.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

// Kept outside the class, so the position is shared by all magnifiers and outlives the one that
// stored it, until forgetLastPosition clears the flag.
bool g_hasLastPosition = false;
juce::Point<int> g_lastPosition;
// When set, settingsButtonClicked calls it directly and takes its answer at once instead of
// showing the menu.
PatcherMagnifierComponent::MenuChooser g_menuChooser;

constexpr int kStyleIgnoresKeyPresses = 0x400;

}  // namespace

void SettingsButtonComponent::paint(juce::Graphics &g) {
  const float w = (float)getWidth(), h = (float)getHeight();
  juce::Path p;
  // Corners are fractions of the size, so the downward triangle scales: a 20 by 20 button gets 4,6
  // and 16,6 and 10,14.
  p.addTriangle(0.2f * w, 0.3f * h, 0.8f * w, 0.3f * h, 0.5f * w, 0.7f * h);
  g.setColour(zel::uikit::themeColour("toolbar_enabled_off"));
  g.fillPath(p);
}

PatcherMagnifierComponent::PatcherMagnifierComponent(t_object *owner)
    : syncAttrs_{ps_presentation, ps_locked, ps_selectedboxes, ps_selectedlines}, owner_(owner), settingsButton_(this) {
  addAndMakeVisible(settingsButton_);
  lens_ = std::make_unique<ClippedToPathComponent>();
  addAndMakeVisible(*lens_);
  // The lens was added after the button and covers the whole window, so the button has to be
  // raised to stay visible and clickable.
  settingsButton_.toFront(false);
  setAlwaysOnTop(true);
  // Comes last because it triggers resized(), which lays out the lens and needs lens_ to exist.
  setBounds(100, 100, 200, 200);
}

PatcherMagnifierComponent::~PatcherMagnifierComponent() {
  // Going through toggle also removes the global mouse listener, which would otherwise keep
  // pointing at a destroyed object. The release after it serves a window that was not on the
  // desktop, and lens_ must live until then.
  if (isOnDesktop()) toggle();
  release();
  lens_.reset();
}

bool PatcherMagnifierComponent::hasLastPosition() { return g_hasLastPosition; }
juce::Point<int> PatcherMagnifierComponent::lastPosition() { return g_lastPosition; }
void PatcherMagnifierComponent::forgetLastPosition() { g_hasLastPosition = false; }
void PatcherMagnifierComponent::setMenuChooser(MenuChooser chooser) { g_menuChooser = std::move(chooser); }

// Null when no canvas is magnified, so every caller tests the result.
PatcherComponent *PatcherMagnifierComponent::getCurrentCanvas() const {
  return dynamic_cast<PatcherComponent *>(currentCanvas_.getComponent());
}

juce::Point<int> PatcherMagnifierComponent::centreOnScreen() const {
  return getScreenPosition() + juce::Point<int>(getWidth() / 2, getHeight() / 2);
}

void PatcherMagnifierComponent::toggle() {
  if (!isOnDesktop()) {
    setVisible(true);
    // A has-position flag, not a zero test: a window at the screen's left
    // or top edge has a coordinate of 0.
    if (g_hasLastPosition) {
      setTopLeftPosition(g_lastPosition);
    } else if (const auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) {
      const auto area = d->userArea;
      setTopLeftPosition(area.getX() + area.getWidth() / 2 - getWidth() / 2,
                         area.getY() + area.getHeight() / 2 - getHeight() / 2);
    }
    addToDesktop(kStyleIgnoresKeyPresses | juce::ComponentPeer::windowHidesOnDeactivate);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    // Mode 3 looks under the window's own centre, the other modes under the mouse. It runs after
    // addToDesktop so that findComponentAt has a window to make transparent.
    updateWithScreenPosition(mode_ == 3 ? centreOnScreen()
                                        : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt());
  } else {
    // Read while the window is still on the desktop, where the screen position is the one to
    // restore next time.
    g_lastPosition = getScreenPosition();
    g_hasLastPosition = true;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    removeFromDesktop();
    setVisible(false);
    release();
  }
}

void PatcherMagnifierComponent::release(t_object *freed) {
  // The owner's attributes are cleared before the view is freed, so they do not name a dead view.
  // The order holds for the lens too, which lets go of its content first.
  if (owner_) {
    object_attr_setobj(owner_, ps_patcherview, nullptr);
    object_attr_setobj(owner_, ps_floatingpatcherview, nullptr);
  }
  if (t_object *own = views_.second) {
    lens_->setContentComponent(nullptr);
    zel::patcherview::setUncountedView(own, false);
    // freed names a view that is already on its way out, and freeing it here would be a second
    // time. The rest of the clean-up still runs for it.
    if (own != freed) object_free(own);
  }
  views_ = {nullptr, nullptr};
  currentCanvas_ = nullptr;
  repaint();
}

juce::Component *PatcherMagnifierComponent::findComponentAt(juce::Point<int> screen) {
  auto *peer = getPeer();
  // Our own window lies over the point being looked up, so it is made transparent to hit tests for
  // the search and restored before returning.
  if (peer) peer->setWindowIsTransparentToHitTest(true);
  juce::Component *found = nullptr;
  auto &desktop = juce::Desktop::getInstance();
  // The desktop lists its components from back to front, so counting down meets the topmost window
  // first. The magnifier, its lens and the lens's content are passed over, or it would find
  // itself.
  for (int i = desktop.getNumComponents(); --i >= 0;) {
    juce::Component *c = desktop.getComponent(i);
    if (!c || lens_->isComponentContentComponentOrHolderComponent(c) || c == this || !c->isVisible() ||
        c == lens_.get())
      continue;
    const auto local = c->getLocalPoint(nullptr, screen);
    // By the window's own bounds and hit test: the native windows' stacking
    // would still answer our own window at the point.
    if (c->getLocalBounds().contains(local) && c->hitTest(local.x, local.y)) {
      found = c->getComponentAt(local);
      break;
    }
  }
  if (peer) peer->setWindowIsTransparentToHitTest(false);
  return found;
}

void PatcherMagnifierComponent::updateWithScreenPosition(juce::Point<int> screen) {
  juce::Component *c = findComponentAt(screen);
  if (!c) return;
  PatcherComponent *current = getCurrentCanvas();
  bool fresh = false;
  // A hit on the current canvas itself needs no search. Otherwise the whole parent chain is
  // walked, so a patcher nested in a box leads to the outermost canvas.
  if (c != current) {
    PatcherComponent *outer = nullptr;
    for (juce::Component *p = c; p; p = p->getParentComponent())
      if (auto *pc = dynamic_cast<PatcherComponent *>(p)) outer = pc;
    if (!outer) return;
    if (outer != current) {
      t_object *v = outer->getView();
      // The view made for the lens is never itself magnified. This and the refusals below return
      // before centring, so the lens goes on showing what it had.
      if (!v || v == views_.second) return;
      if (t_object *owner = zel::patcherview::asView(v)->owner) {
        if (!zgetfn(owner, ps_allowmagnifier)) return;
        // Starts at 0, so an owner that does not fill it in counts as refusing. A view without an
        // owner skips the question.
        long allowed = 0;
        object_method(owner, ps_allowmagnifier, &allowed);
        if (!allowed) return;
      }
      t_symbol *toolbar = object_attr_getsym(v, ps_toolbarid);
      if (!toolbar || toolbar == ps_) return;
      // Set first because createPatcherview takes its source from here.
      currentCanvas_ = outer;
      createPatcherview();
      fresh = true;
    }
  }
  if (!getCurrentCanvas()) return;
  centerMagnifierOnPosition(screen);
  // Only a newly made view needs the full copy, from the magnified view to ours.
  if (fresh)
    for (t_symbol *name : syncAttrs_) synchronizeAttr(name, true);
}

void PatcherMagnifierComponent::createPatcherview() {
  PatcherComponent *canvas = getCurrentCanvas();
  if (!canvas) return;
  t_object *p = canvas->getPatcher();
  t_object *s = canvas->getView();
  // Drops the previous view and also clears currentCanvas_, which is why the canvas was read
  // beforehand and is put back on the next line.
  release();
  currentCanvas_ = canvas;
  t_atom args[2];
  atom_setobj(args, p);
  atom_setsym(args + 1, ps_);
  auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, args));
  views_ = {s, view};
  if (view) {
    // The mark is taken off again in release, before the view is freed.
    zel::patcherview::setUncountedView(view, true);
    PatcherComponent *own = nullptr;
    object_method(view, ps_patchercomponent, &own);
    if (own) {
      // Constraint and scroll bars are turned off because centerMagnifierOnPosition alone places
      // this view.
      if (auto *vp = own->getViewport()) vp->setConstrain(false);
      object_attr_setlong(view, ps_enablehscroll, 0);
      object_attr_setlong(view, ps_enablevscroll, 0);
      lens_->setContentComponent(own);
      if (auto *content = own->getContentComponent()) content->setWantsKeyboardFocus(false);
    }
    patcherview_set_visible(view, 1);
  }
  if (owner_) {
    object_attr_setobj(owner_, ps_patcherview, s);
    object_attr_setobj(owner_, ps_floatingpatcherview, view);
  }
  repaint();
}

void PatcherMagnifierComponent::centerMagnifierOnPosition(juce::Point<int> screen) {
  PatcherComponent *canvas = getCurrentCanvas();
  if (!canvas || !views_.second) return;
  t_object *v = canvas->getView();
  const int mw = getWidth(), mh = getHeight();
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(v, &r);
  // Adds half a magnifier on each side so that edges can be centred: a view of 800 by 600 under a
  // 200 pixel window spans from -100,-100 over 1000 by 800.
  const double span[4] = {-mw * 0.5, -mh * 0.5, r.width + mw, r.height + mh};
  object_attr_setdouble_array(views_.second, ps_minimumviewspan, 4, span);
  double cx = 0, cy = 0;
  patcherview_screen_to_canvas(v, screen.x, screen.y, &cx, &cy);
  const int hw = mw / 2, hh = mh / 2;
  // The lens shows half as many canvas units as it has pixels, centred on the point: 200 pixels at
  // cx 300 show 250 to 350. Near the canvas edge the start goes negative, as with cx 10, which
  // gives -40.
  const double visible[4] = {cx - hw * 0.5, cy - hh * 0.5, (double)hw, (double)hh};
  object_attr_setdouble_array(views_.second, ps_visiblecanvasrect, 4, visible);
  repaint();
}

void PatcherMagnifierComponent::synchronizeAttr(t_symbol *name, bool towardsMagnifiedView) {
  // The two views would copy back and forth without it.
  static bool running = false;
  // running is static, so a copy under way in one magnifier also holds off the others. Without
  // both views there is nothing to copy between.
  if (running || !views_.first || !views_.second) return;
  bool ours = false;
  for (t_symbol *s : syncAttrs_) ours |= s == name;
  if (!ours) return;
  running = true;
  t_object *from = towardsMagnifiedView ? views_.first : views_.second;
  t_object *to = towardsMagnifiedView ? views_.second : views_.first;
  long count = 0;
  t_atom *atoms = nullptr;
  // The target is written only if the read succeeded, while the atoms are released either way.
  if (object_attr_getvalueof(from, name, &count, &atoms) == KERR_NONE) object_attr_setvalueof(to, name, count, atoms);
  if (atoms) sysmem_freeptr(atoms);
  running = false;
}

void PatcherMagnifierComponent::mouseMove(const juce::MouseEvent &e) {
  // As a global listener this hears moves over other components too. Mode 2 follows only while Alt
  // is down, and mode 3 ignores plain moves.
  if (mode_ == 1 || (mode_ == 2 && e.mods.isAltDown())) updateWithScreenPosition(e.getScreenPosition());
}

void PatcherMagnifierComponent::mouseDown(const juce::MouseEvent &e) {
  const auto p = e.getEventRelativeTo(this).position;
  // Presses on other components reach us too, as the global listener.
  const bool ours = e.eventComponent == this || isParentOf(e.eventComponent);
  // A drag may start only on the lens or the handle. A press anywhere else sets the block, so the
  // mouseDrag calls that follow it do not move the window.
  dragBlocked_ = !(ours && (lensPath_.contains(p) || handlePath_.contains(p)));
  if (!dragBlocked_) dragStart_ = getScreenPosition();
}

void PatcherMagnifierComponent::mouseDrag(const juce::MouseEvent &e) {
  if (menuShowing_ || dragBlocked_) return;
  // Measured from where the press began, not from the last event, so nothing drifts as the window
  // moves under the mouse: a start at 100 and a mouse going from 500 to 530 give 130.
  setTopLeftPosition(dragStart_ + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
  if (mode_ == 3) updateWithScreenPosition(centreOnScreen());
}

void PatcherMagnifierComponent::paint(juce::Graphics &g) {
  g.setColour(zel::uikit::themeColour("formatpalette_background"));
  g.strokePath(lensPath_, juce::PathStrokeType(ringThickness_));
  g.fillPath(handlePath_);
  g.strokePath(handlePath_, juce::PathStrokeType(ringThickness_));
  // With nothing magnified, the lens area is darkened instead of showing a view.
  if (!views_.second) {
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.fillPath(lensPath_);
  }
}

void PatcherMagnifierComponent::resized() {
  const int w = getWidth(), h = getHeight();
  lens_->setBounds(getLocalBounds());
  const float t = ringThickness_;
  lensPath_.clear();
  // Inset by the ring's thickness so the stroke, centred on this path, stays inside the window.
  lensPath_.addEllipse(t, t, w - 2 * t, h - 2 * t);
  lens_->setClippingPath(lensPath_);
  handlePath_.clear();
  // The quarter of the ring from three o'clock to six o'clock, joined to the lower right corner,
  // forms the handle that mouseDown accepts for dragging.
  handlePath_.addCentredArc(w * 0.5f, h * 0.5f, (w - 2 * t) * 0.5f, (h - 2 * t) * 0.5f, 0.0f,
                            juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi, true);
  handlePath_.lineTo(w - t, h - t);
  handlePath_.closeSubPath();
  // The gap between circle and corner, measured along the diagonal and turned into a side length.
  // For 200 by 200 it is 141.4 - 100 = 41.4, giving s = 29 and a 14 pixel button at 171,171.
  const double d = std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0)) - w / 2.0;
  const int s = (int)std::lround(d / std::sqrt(2.0));
  settingsButton_.setBounds(w - s, h - s, s / 2, s / 2);
}

void PatcherMagnifierComponent::takeMode(int chosen) {
  // A dismissed menu answers 0 and is ignored, as is the mode already in use.
  if (chosen >= 1 && chosen <= 3 && chosen != mode_) {
    mode_ = chosen;
    updateWithScreenPosition(mode_ == 3 ? centreOnScreen()
                                        : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt());
  }
}

void PatcherMagnifierComponent::settingsButtonClicked() {
  // The flag stops a second menu from opening and also makes mouseDrag leave the window alone
  // while one is up.
  if (menuShowing_) return;
  menuShowing_ = true;
  juce::PopupMenu menu;
  const char *labels[] = {"Magnify Under Cursor", "Magnify Under Cursor (Option Down)", "Magnify Under Magnifier"};
  // Item ids equal the mode numbers and start at 1, which leaves 0 to mean that nothing was
  // chosen.
  for (int i = 1; i <= 3; ++i) menu.addItem(i, juce::String::fromUTF8(str_tr(labels[i - 1])), true, mode_ == i);
  if (g_menuChooser) {
    takeMode(g_menuChooser(menu));
    menuShowing_ = false;
    return;
  }
  // The menu answers later, when the magnifier may be gone; the safe pointer is then null and the
  // answer is dropped.
  juce::Component::SafePointer<PatcherMagnifierComponent> self(this);
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(settingsButton_.getScreenBounds()),
                     [self](int chosen) {
                       if (!self) return;
                       self->menuShowing_ = false;
                       self->takeMode(chosen);
                     });
}
