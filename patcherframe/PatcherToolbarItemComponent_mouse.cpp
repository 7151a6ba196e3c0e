// Clicks, menus, press-and-hold, dragging items out, and captions. A click
// or a menu may rebuild the toolbar and delete this item while its handler
// still runs: the item is held by a SafePointer across every call out.
#include <cmath>
#include <cstdlib>

#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/theme.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/object_attr.h"

using zel::uikit::themeColour;

namespace {

// A symbol can exist with an empty name, so null and "" both count as absent here.
bool named(t_symbol *s) { return s && s->s_name[0]; }

bool contextClick(const juce::ModifierKeys &m) {
  return m.isRightButtonDown() || (m.getRawFlags() & juce::ModifierKeys::superModifier) != 0;
}

// Takes the toolbar, not the item, so that popupMenu can still call it after the item has been
// deleted.
void refreshToolbar(PatcherToolbarComponent &t) {
  if (auto *f = t.getFactory()) f->updateToolbar();
}

}  // namespace

t_object *PatcherToolbarItemComponent::windowOf(t_object *view) const {
  return view ? static_cast<t_object *>(object_method(view, ps_getwind)) : nullptr;
}

juce::Point<int> PatcherToolbarItemComponent::bottomLeftOnScreen() const {
  return localPointToGlobal(juce::Point<int>(0, getHeight()));
}

// Runs from inside the base class's mouseUp, which is how swallowClick, set there just before, can
// cancel a click that ended a hold or a drag.
void PatcherToolbarItemComponent::clicked() {
  if (swallowClick || menuShowing || !definition) return;
  t_object *view = getActivePatcherview();
  t_object *w = windowOf(view);
  const juce::Point<int> p = bottomLeftOnScreen();
  if (toggle) hideCaption();
  juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
  _jtoolbaritem *def = definition;
  // A menu with the hold bit (flags 0x4) already has its popup on the timer, so a short click runs
  // the default command; a menu with flags 0 pops up here.
  if (!def->menu || (def->menu->flags & menuHoldFlag))
    jtoolbaritem_processclick(def, w, view, 0, p.x, p.y);
  else
    popupMenu(view);
  // toolbar is a member, so it may be read only while the item still exists.
  if (self) refreshToolbar(toolbar);
}

// While the popup runs, menuShowing keeps clicked() and mouseDrag() from acting on this item. The
// menu, window and default command are held in locals because they are needed after the popup
// returns, when the item may be gone.
void PatcherToolbarItemComponent::popupMenu(t_object *view) {
  _jmenu *m = definition ? definition->menu : nullptr;
  if (!m) return;
  jmenu_update(m, view);
  zel::uikit::menus::jmenu_invalidate(m, view);
  juce::PopupMenu menu = m->native ? jm_jucemenu(m->native, nullptr, true) : juce::PopupMenu();
  t_object *w = windowOf(view);
  t_symbol *defaultCommand = m->defaultcommand;
  menuShowing = true;
  // The default command's state is 1 while the menu is open and goes back to 0 afterwards, with a
  // toolbar refresh following each change.
  if (named(defaultCommand)) jmenu_command_setstate(defaultCommand, 1);
  refreshToolbar(toolbar);
  auto options = juce::PopupMenu::Options()
                     .withTargetScreenArea(getScreenBounds())
                     .withPreferredPopupDirection(toolbar.getPosition() == PatcherToolbarComponent::topPosition
                                                      ? juce::PopupMenu::Options::PopupDirection::downwards
                                                      : juce::PopupMenu::Options::PopupDirection::upwards);
  juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
  PatcherToolbarComponent *bar = &toolbar;
  // The toolbar itself may go away during the popup too, so the raw pointer is used only after
  // this guard has been checked.
  juce::Component::SafePointer<juce::Component> barAlive(bar);
  const int chosen = PatcherToolbarComponent::runPopup(menu, options);
  if (named(defaultCommand)) jmenu_command_setstate(defaultCommand, 0);
  if (self) {
    refreshToolbar(toolbar);
    menuShowing = false;
  } else if (barAlive) {
    refreshToolbar(*bar);
  }
  // The choice is the user's even when the item went meanwhile.
  if (chosen >= 1) zel::uikit::menus::jmenu_processitem(m, chosen, w);
}

//==============================================================================
void PatcherToolbarItemComponent::mouseDown(const juce::MouseEvent &e) {
  if (contextClick(e.mods)) return;
  // An inactive window shows its items disabled, but the click that brings
  // it forward is meant for the item: it counts when the command allows it.
  if (!isEnabled() && definition) {
    // enabled starts at 1, so a status call that leaves it untouched counts as allowed. The item
    // must be enabled before the base mouseDown, since a disabled JUCE button does not react to a
    // press.
    long checked = 0, enabled = 1;
    jtoolbaritem_getstatus(definition, getActivePatcherview(), &checked, &enabled);
    if (enabled) setEnabled(true);
  }
  // Clears what the previous press left, so an old fired hold cannot swallow this press's click.
  holding = holdFired = false;
  if (menuHolds() && isEnabled()) {
    holding = true;
    holdStart_ = juce::Time::getMillisecondCounterHiRes();
    startTimer(holdMs);
  }
  juce::ToolbarItemComponent::mouseDown(e);
}

// Works as a one-shot: it stops itself first and restarts only for the time still missing. A
// callback 590.4 ms after the press leaves 9.6 ms, so it waits 10 ms more; with under 1 ms left
// the hold counts as complete.
void PatcherToolbarItemComponent::timerCallback() {
  stopTimer();
  // A busy timer thread can call back early: the hold is timed from the press.
  const double left = holdMs - (juce::Time::getMillisecondCounterHiRes() - holdStart_);
  if (holding && left >= 1) {
    startTimer((int)std::ceil(left));
    return;
  }
  // Set before the popup opens, so a release handled during or after the popup is recognised as
  // the end of a hold and not as a click.
  holdFired = true;
  if (!holding) return;
  // The menu is popped here; processing the click with the popup flag as
  // well would pop the same menu a second time.
  popupMenu(getActivePatcherview());
}

void PatcherToolbarItemComponent::mouseUp(const juce::MouseEvent &e) {
  hideCaption();
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  // The icon's square centred in the item: in an item 32 wide and 24 high it spans x 8 to 24 and y
  // 4 to 20. A drag released inside it still counts as a click; outside it, the release is a drop.
  const juce::Rectangle<float> square((getWidth() - iconSize) * 0.5f, (getHeight() - iconSize) * 0.5f, iconSize,
                                      iconSize);
  const bool held = holding && holdFired;
  const bool draggedOut = !held && container && container->isDragAndDropActive() && !square.contains(e.position);
  stopTimer();
  if (!draggedOut) holding = false;
  // The button still tidies its state; only the click is swallowed.
  swallowClick = held || draggedOut;
  // The click's command may rebuild the toolbar, which deletes this item.
  juce::Component::SafePointer<PatcherToolbarItemComponent> alive(this);
  // The base class calls clicked() from here, so swallowClick must be set before this call and
  // reset after it.
  juce::ToolbarItemComponent::mouseUp(e);
  if (alive) swallowClick = false;
}

void PatcherToolbarItemComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!(commandFlags() & dragFlag) || !isEnabled()) return juce::ToolbarItemComponent::mouseDrag(e);
  if (menuShowing) return;
  // While a hold is pending, moving within the item changes nothing. Leaving its bounds gives up
  // the hold, and the same gesture can then become a drag.
  if (holding) {
    if (getLocalBounds().contains(e.getPosition())) return;
    holding = false;
    stopTimer();
  }
  if (!e.mouseWasDraggedSinceMouseDown()) return;
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  // Drag events keep arriving after the drag has begun, so the active check keeps one gesture from
  // starting a second drag.
  if (!definition || !container || container->isDragAndDropActive()) return;
  // The shared drag carries the item's definition; JUCE carries its token.
  _jdrag *drag = jdrag_new();
  if (!drag) return;
  jdrag_addsource(drag, reinterpret_cast<t_object *>(definition), 0);
  const juce::String text = juce::String::fromUTF8(jdrag_tostring(drag));
  juce::Image image(juce::Image::ARGB, 24, 24, true);
  {
    // The inner scope ends the Graphics before the image's alpha is changed.
    juce::Graphics g(image);
    g.fillAll(juce::Colour((juce::uint8)83, (juce::uint8)88, (juce::uint8)95));
    paintButtonArea(g, 24, 24, false, false);
  }
  image.multiplyAllAlphas(0.9f);
  // Places the 24 by 24 image over the item's centre, wherever the press was. In an item 40 by 24
  // grabbed at (30, 12) the offset is (-22, -12), which puts the image's centre 10 pixels left of
  // the pointer, at x 20.
  const juce::Point<int> offset(-12 - (int)(e.x - getWidth() / 2.0), -12 - (int)(e.y - getHeight() / 2.0));
  container->startDragging(text, this, juce::ScaledImage(image), true, &offset, &e.source);
}

//==============================================================================
juce::String PatcherToolbarItemComponent::getCaption() const {
  if (!definition) return {};
  const bool on = getToggleState();
  t_symbol *text = nullptr, *key = nullptr;
  // With downcaption "Unlock", no caption and label "Lock", an item that is on gives "Unlock" and
  // one that is off gives "Lock".
  auto pick = [on](t_symbol *down, t_symbol *normal, t_symbol *label) {
    if (on && named(down)) return down;
    if (named(normal)) return normal;
    return label;
  };
  if (definition->menu) {
    _jmenu *m = definition->menu;
    text = pick(m->downcaption, m->caption, m->label);
    if (named(m->defaultcommand)) key = zel::patcherframe::interfaceLookupInsertObj(m->defaultcommand);
  } else if (command) {
    text = pick(command->downcaption, command->caption, command->label);
    key = zel::patcherframe::interfaceLookupInsertObj(command->message);
  } else if (control_) {
    text = control_->label;
  }
  if (!named(text)) return {};
  juce::String caption = juce::String::fromUTF8(text->s_name);
  if (named(key)) {
    // U+2009 is a thin space, put just inside both parentheses around the key text.
    const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
    caption << "  (" << thin << juce::String::fromUTF8(key->s_name) << thin << ")";
  }
  return caption;
}

void PatcherToolbarItemComponent::updateCaption(_jtoolbaritem *def, t_object *view) {
  ToolbarCaptionComponent *c = ToolbarCaptionContainer::getCaption();
  if (!c) return;
  t_object *owner = view ? static_cast<t_object *>(object_attr_getobj(view, ps_captionowner)) : nullptr;
  // An owner named by the view decides the text in place of getCaption(). If it supplies none, the
  // caption keeps what it already shows.
  if (owner) {
    const char *text = nullptr;
    object_method(owner, ps_caption, def ? def->name : nullptr, (void *)(t_atom_long)getToggleState(), &text);
    if (text) c->setText(juce::String::fromUTF8(text));
    return;
  }
  c->setText(getCaption());
}

void PatcherToolbarItemComponent::showCaption() {
  if (!definition || !isEnabled() || !toolbar.isWindowActive() || toolbar.isBeingAnimated()) return;
  PatcherFrameComponent &frame = toolbar.getFrame();
  if (frame.isWindowBeingResized()) return;
  const juce::String text = getCaption();
  if (text.isEmpty()) return;
  juce::Colour textColour = themeColour("zelwindow_posttext", juce::Colours::black);
  // A plain command's caption follows its on or off colour; a control's uses its own colour if it
  // names one, and otherwise the theme's text colour stays.
  if (command && !control_) {
    textColour = getTransformColor(command->state != 0);
  } else if (control_ && named(control_->color)) {
    jcolor_getjucecolor(control_->color, textColour);
  }
  const juce::Colour background = themeColour("toolbar_background_active", juce::Colours::black);
  const bool lines = toolbar.getPosition() == PatcherToolbarComponent::topPosition && frame.showsBarUnderTopToolbar();
  auto caption = std::make_unique<ToolbarCaptionComponent>(this, text, getScreenBounds(), (int)toolbar.getPosition(),
                                                           frame.getScreenBounds(), textColour, background, lines);
  // Ownership moves into setCaption(), so this raw pointer is kept for the show() call.
  ToolbarCaptionComponent *shown = caption.get();
  setCaption(std::move(caption));
  const int64_t now = juce::Time::currentTimeMillis();
  // Moving from item to item skips the usual wait: an exit 100 ms ago passes true, one 300 ms ago
  // passes false.
  shown->show(now - toolbar.getLastItemExit() < quickCaptionMs);
  // Must follow setCaption(), because it looks the caption up in the container and does nothing
  // when there is none.
  updateCaption(definition, getActivePatcherview());
}

void PatcherToolbarItemComponent::mouseEnter(const juce::MouseEvent &e) {
  juce::ToolbarItemComponent::mouseEnter(e);
  showCaption();
}

void PatcherToolbarItemComponent::mouseExit(const juce::MouseEvent &e) {
  hideCaption();
  // The exit time is kept on the toolbar, not the item, so the next item entered can compare
  // against it.
  toolbar.setLastItemExit(juce::Time::currentTimeMillis());
  juce::ToolbarItemComponent::mouseExit(e);
}

void PatcherToolbarItemComponent::visibilityChanged() {
  hideCaption();
  juce::ToolbarItemComponent::visibilityChanged();
}
