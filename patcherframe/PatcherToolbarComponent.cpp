// The toolbar itself: construction, items from the factory, the pin and
// pinning, the background and the edit menu.
#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherframe/toolbarmenu_testing.h"

#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

namespace {

// A static inside the function exists from the first call on, whatever the order in which other
// statics are set up. It starts empty, which means that real menus are shown.
PatcherToolbarTesting::PopupRunner &popupRunner() {
  static PatcherToolbarTesting::PopupRunner runner;
  return runner;
}

// An interface text through the translation table.
juce::String translated(const char *text) {
  // A text without a translation symbol is used as it stands.
  t_symbol *s = gensym_tr(text);
  return juce::String::fromUTF8(s ? s->s_name : text);
}

// Indexed by the toolbar's position, as is kUnpinnedBits, so both lists must keep the order of the
// position values.
const char *const kPinnedAttributes[] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned",
                                         "righttoolbarpinned"};
// One bit per position in the order of the names above. A stored 10 is 8 + 2 and marks the bottom
// and top toolbars as unpinned.
const long kUnpinnedBits[] = {8, 2, 1, 4};

}  // namespace

void PatcherToolbarTesting::setPopupRunner(PopupRunner runner) { popupRunner() = std::move(runner); }

// An installed runner answers in place of a real menu. The menu is copied because showMenu cannot
// be called on a const one.
int PatcherToolbarComponent::runPopup(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options) {
  if (popupRunner()) return popupRunner()(menu, options);
  juce::PopupMenu shown(menu);
  return shown.showMenu(options);
}

PatcherToolbarComponent::PatcherToolbarComponent(PatcherFrameComponent &f, Position p) : frame(f), position(p) {
  // Set before the size: setSize can lead to resized and from there to init, which passes this id
  // to the factory. Only the thickness is fixed here; the length stays 0 until the frame lays the
  // toolbar out.
  toolbarId = ps_;
  setVertical(isVerticalPosition());
  setSize(isVerticalPosition() ? thickness : 0, isVerticalPosition() ? 0 : thickness);
  setMouseClickGrabsKeyboardFocus(true);
  setWantsKeyboardFocus(false);
  setInterceptsMouseClicks(true, true);
  setStyle(juce::Toolbar::iconsOnly);
  toolbarChanged();
  // Both listeners also hear nested components. This one follows the frame, the other the
  // toolbar's own items for the edit menu.
  patcherListener_ = std::make_unique<PatcherToolbarPatcherComponentMouseListener>(*this);
  frame.addMouseListener(patcherListener_.get(), true);
  frame.addComponentListener(patcherListener_.get());
  editorListener_ = std::make_unique<PatcherToolbarEditorMouseListener>(*this);
  addMouseListener(editorListener_.get(), true);
  // The state is set directly, not through applyPinned, so building a toolbar does not start a
  // window animation. A toolbar without items keeps its default.
  const bool startPinned = getPatcherToolbarPinnedAttribute();
  if (startPinned != pinned && getNumItems() > 0) {
    frame.cancelCurrentWindowAnimation();
    pinned = revealed = startPinned;
  }
}

PatcherToolbarComponent::~PatcherToolbarComponent() {
  // Stops the animator from touching a dying component, without moving it to the end position.
  juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
  pin.reset();
  // Each listener is unregistered before it is deleted. This needs the frame to be still alive, so
  // toolbars must go before it does.
  frame.removeMouseListener(patcherListener_.get());
  frame.removeComponentListener(patcherListener_.get());
  patcherListener_.reset();
  removeMouseListener(editorListener_.get());
  editorListener_.reset();
  clear();
  factory_.reset();
  progress_.reset();
}

t_object *PatcherToolbarComponent::getCurrentPatcherView() const { return frame.getCurrentTabPatcherView(); }

bool PatcherToolbarComponent::isWindowActive() const { return zel::patcherframe::windowLooksActive(*this); }

bool PatcherToolbarComponent::isBeingAnimated() const {
  return juce::Desktop::getInstance().getAnimator().isAnimating(const_cast<PatcherToolbarComponent *>(this));
}

void PatcherToolbarComponent::init() {
  // The factory doubles as the mark that this has run: resized calls init each time, but the
  // default items may be added only once.
  if (factory_) return;
  factory_ = std::make_unique<PatcherToolbarItemFactory>(*this, toolbarId, position);
  addDefaultItems(*factory_);
  if (getNumItems() > 0) {
    if (!pin) pin = std::make_unique<PatcherToolbarPinComponent>(*this);
    addAndMakeVisible(*pin);
    pin->toFront(false);
  } else {
    // A toolbar without items has nothing to pin, so it gets no pin, and other methods have to
    // test for that.
    pin.reset();
  }
  for (int i = 0; i < getNumItems(); ++i)
    if (auto *c = getItemComponent(i)) {
      c->setMouseClickGrabsKeyboardFocus(true);
      c->setWantsKeyboardFocus(false);
    }
}

// The toolbar's own attribute wins when it is not 0: 2 means unpinned, other values pinned. At 0
// the bits from the last save decide, so bits of 4 leave the right toolbar unpinned and the other
// three pinned. Without a patcher the toolbar counts as pinned.
bool PatcherToolbarComponent::getPatcherToolbarPinnedAttribute() const {
  t_object *view = frame.getPatcherView();
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  if (!patcher) return true;
  const char v = object_attr_getchar(patcher, gensym(kPinnedAttributes[position]));
  if (v) return v != 2;
  const long bits = (long)object_attr_getlong(patcher, ps_toolbars_unpinned_last_save);
  return !(bits & kUnpinnedBits[position]);
}

void PatcherToolbarComponent::setHover(bool h) {
  if (h == hover) return;
  hover = h;
  repaint();
  // The pin draws its triangle only while the toolbar is hovered, so it has to follow the change.
  if (pin) pin->repaint();
}

//==============================================================================
void PatcherToolbarComponent::resized() {
  init();
  if (factory_) factory_->updateToolbar();
  juce::Toolbar::resized();
  // Comes after the base class has placed the items, since the pin looks for a gap between them.
  positionPin();
  if (progress_) progress_->layoutInToolbar();
}

void PatcherToolbarComponent::moved() {
  juce::Toolbar::moved();
  positionPin();
}

void PatcherToolbarComponent::paint(juce::Graphics &g) {
  const bool active = isWindowActive();
  // A change of the window's activity is noticed while painting. Comparing with the stored state
  // keeps ordinary repaints from updating the timer and the items each time.
  if (active != windowActive) {
    windowActive = active;
    updateTimer();
    if (factory_) factory_->updateToolbar();
  }
  g.fillAll(themeColour(active ? "toolbar_background_active" : "toolbar_background_inactive", juce::Colours::black));
}

//==============================================================================
void PatcherToolbarComponent::applyPinned(bool newState) {
  // Ends a running animation before the state changes, so that the new bounds start from settled
  // ones.
  frame.cancelCurrentWindowAnimation();
  pinned = revealed = newState;
  // Tells updateWindowBounds that a toolbar and not the drawer is moving; its limits for the
  // drawer then do not apply.
  frame.setAnimatedComponent(this);
  // A full-screen window cannot grow or shrink, so a new layout has to do.
  if (frame.isFullScreen())
    frame.layout(0);
  else
    frame.updateWindowBounds();
  if (pin) pin->repaint();
}

void PatcherToolbarComponent::pinClicked(bool allToolbars) {
  if (frame.getToolbarMode() != toolbarsPinnable || getNumItems() == 0) return;
  // The state of this toolbar decides for all. If this one is pinned and the left one is not, both
  // end up unpinned.
  if (allToolbars) return setAllToolbarsPinned(!pinned);
  applyPinned(!pinned);
}

// Toolbars already in that state or without items are skipped. Each applyPinned first completes
// the animation of the one before, so the window bounds add up.
void PatcherToolbarComponent::setAllToolbarsPinned(bool p) {
  for (PatcherToolbarComponent *t :
       {frame.getBottomToolbar(), frame.getTopToolbar(), frame.getLeftToolbar(), frame.getRightToolbar()})
    if (t && t->pinned != p && t->getNumItems() > 0) t->applyPinned(p);
}

// Finds where along the toolbar the pin may sit without covering an icon, as near to the middle as
// the item there allows.
int PatcherToolbarComponent::findMidpointSpaceBetweenIcons() const {
  const bool v = isVerticalPosition();
  const int length = v ? getHeight() : getWidth();
  const int mid = length / 2;
  const juce::Point<int> at = v ? juce::Point<int>(getWidth() / 2, mid) : juce::Point<int>(mid, getHeight() / 2);
  juce::Component *child = nullptr;
  // Goes from the topmost child down. Pin and progress line lie over the items and would otherwise
  // be found in their place.
  for (int i = getNumChildComponents(); --i >= 0;) {
    juce::Component *c = getChildComponent(i);
    if (c == pin.get() || c == progress_.get() || !c->isVisible()) continue;
    if (c->getBounds().contains(at)) {
      child = c;
      break;
    }
  }
  if (!child) return mid;
  if (auto *item = dynamic_cast<juce::ToolbarItemComponent *>(child)) {
    // A flexible spacer is empty space, so the exact middle is free.
    if (item->getItemId() == PatcherToolbarItemFactory::flexibleSpacerId) return mid;
    if (item->getItemId() == PatcherToolbarItemFactory::fixedSpacerId)
      return v ? item->getBounds().getCentreY() : item->getBounds().getCentreX();
  }
  const int s = v ? child->getY() : child->getX();
  const int l = v ? child->getHeight() : child->getWidth();
  // Takes the nearer edge of the item. With the middle at 200 and an item 24 long, a start of 190
  // gives 190 (10 against 14), while a start of 180 gives 204 (20 against 4). A tie goes to the
  // far edge.
  return mid - s < s + l - mid ? s : s + l;
}

void PatcherToolbarComponent::positionPin() {
  if (!pin) return;
  // Half of the pin's length of 14, so that it is centred on the gap: a gap at 200 puts it from
  // 193 to 207. Across the toolbar it sits on the bottom toolbar's upper edge, the top one's lower
  // edge and the inner side of the other two.
  const int c = findMidpointSpaceBetweenIcons() - 7;
  switch (position) {
    case bottomPosition:
      pin->setBounds(c, 0, 14, 7);
      break;
    case topPosition:
      pin->setBounds(c, thickness - 7, 14, 7);
      break;
    case leftPosition:
      pin->setBounds(thickness - 7, c, 7, 14);
      break;
    default:
      pin->setBounds(0, c, 7, 14);
      break;
  }
  pin->toFront(false);
}

//==============================================================================
bool PatcherToolbarComponent::itemEligible(_jtoolbaritem *item, long filterState) const {
  // The view of the current tab decides, so the answer can change with the tab. Without an item or
  // a view nothing is eligible.
  t_object *view = getCurrentPatcherView();
  if (!item || !view) return false;
  return (t_atom_long)object_method(view, ps_toolbarcommandvisible, item->name,
                                    (void *)(t_atom_long)filterState) != 0;
}

std::vector<_jtoolbaritem *> PatcherToolbarComponent::getItemsToAdd() const {
  std::vector<_jtoolbaritem *> all, out;
  // Without a factory or a registered toolbar the list is empty, and the edit menu then offers
  // nothing to add.
  t_object *bar = factory_ && factory_->getToolbarSymbol() ? jtoolbar_lookup(factory_->getToolbarSymbol()) : nullptr;
  if (!bar) return out;
  jtoolbar_funall(
      bar,
      [](_jtoolbaritem *item, void *list) -> long {
        static_cast<std::vector<_jtoolbaritem *> *>(list)->push_back(item);
        return 0;
      },
      &all);
  // Offers what the view accepts with filter state 0 but refuses with 1. An item accepted in both
  // states is not offered, nor are the special ids such as spacers.
  for (_jtoolbaritem *item : all)
    if (!PatcherToolbarItemFactory::specialIdFor(item->name) && itemEligible(item, 0) && !itemEligible(item, 1))
      out.push_back(item);
  return out;
}

void PatcherToolbarComponent::showEditMenu(juce::Point<int> screen, PatcherToolbarItemComponent *item) {
  t_object *view = getCurrentPatcherView();
  if (!view) return;
  // A view whose patcher belongs to an owner of another class gets no edit menu; a view without an
  // owner does.
  if (t_object *owner = static_cast<t_object *>(object_attr_getobj(view, ps_owner)))
    if (object_classname(owner) != ps_treloowner) return;
  _jtoolbaritem *removable = item ? item->getDefinition() : nullptr;
  // Items in the permanent group cannot be removed. The menu may still open for them if there is
  // something to add.
  if (removable && jcommandgroup_contains(ps_permanent, removable->name)) removable = nullptr;
  const std::vector<_jtoolbaritem *> addable = getItemsToAdd();
  if (!removable && addable.empty()) return;
  // An item with a missing or empty label is listed under its name, so no entry is blank.
  auto labelOf = [](_jtoolbaritem *i) {
    t_symbol *label = nullptr;
    object_method(i, ps_getlabel, &label);
    return label && label->s_name[0] ? juce::String::fromUTF8(label->s_name) : juce::String::fromUTF8(i->name->s_name);
  };
  juce::PopupMenu menu;
  if (removable) {
    menu.addItem(removeItemId, translated("Remove %s from Toolbar").replace("%s", labelOf(removable)));
    if (!addable.empty()) menu.addSeparator();
  }
  // Ids start at 1 because a dismissed menu returns 0. The third item gets id 3 and is found again
  // at index 2 of addNames.
  for (size_t i = 0; i < addable.size(); ++i)
    menu.addItem((int)i + 1, translated("Add %s").replace("%s", labelOf(addable[i])));
  const juce::Rectangle<int> b = getScreenBounds();
  juce::Rectangle<int> target;
  auto options = juce::PopupMenu::Options();
  // The target is a small area at the toolbar's inner edge, level with the click, so the menu
  // opens away from the toolbar and does not cover it.
  switch (position) {
    case bottomPosition:
      target = {screen.x, b.getY(), 1, 1};
      options = options.withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::upwards);
      break;
    case topPosition:
      target = {screen.x, b.getBottom(), 1, 1};
      options = options.withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards);
      break;
    case leftPosition:
      target = {b.getRight(), screen.y, 50, 1};
      break;
    default:
      target = {b.getX() - 2, screen.y, 1, 1};
      break;
  }
  options = options.withTargetScreenArea(target);
  // Only the names are carried past the menu, so the item definitions are not used again after it
  // has closed.
  t_symbol *removeName = removable ? removable->name : nullptr;
  std::vector<t_symbol *> addNames;
  for (_jtoolbaritem *i : addable) addNames.push_back(i->name);
  // The toolbar can be deleted while the menu is open, so it is checked after the menu and once
  // more after the patcher has handled the choice.
  juce::Component::SafePointer<PatcherToolbarComponent> self(this);
  const int chosen = runPopup(menu, options);
  if (!self || chosen <= 0) return;
  t_object *patcher = static_cast<t_object *>(object_attr_getobj(view, ps_patcher));
  if (chosen == removeItemId && removeName) {
    if (patcher) object_method(patcher, ps_excludetoolbaritem, removeName);
  } else if (chosen >= 1 && chosen <= (int)addNames.size()) {
    if (patcher) object_method(patcher, ps_includetoolbaritem, addNames[(size_t)chosen - 1]);
  } else {
    return;
  }
  // The patcher only records the choice by name; this refreshes the toolbar from it.
  if (self) toolbarChanged();
}

void PatcherToolbarEditorMouseListener::mouseDown(const juce::MouseEvent &e) {
  const bool context = e.mods.isRightButtonDown() || (e.mods.getRawFlags() & juce::ModifierKeys::superModifier) != 0;
  if (!context) return;
  PatcherToolbarItemComponent *item = dynamic_cast<PatcherToolbarItemComponent *>(e.eventComponent);
  if (!item && e.eventComponent) {
    // A control's own component stands for its item; anything nested deeper
    // (a control's text editor) finds none.
    if (auto *parent = dynamic_cast<PatcherToolbarItemComponent *>(e.eventComponent->getParentComponent()))
      if (parent->getControlComponent() == e.eventComponent) item = parent;
  }
  // Also called without an item, for a click on the bare toolbar. The menu then has only items to
  // add.
  toolbar.showEditMenu(e.getScreenPosition(), item);
}

//==============================================================================
PatcherToolbarPinComponent::PatcherToolbarPinComponent(PatcherToolbarComponent &t) : toolbar(t) {
  setSize(t.isVerticalPosition() ? 7 : 14, t.isVerticalPosition() ? 14 : 7);
  setWantsKeyboardFocus(false);
}

void PatcherToolbarPinComponent::paint(juce::Graphics &g) {
  // Nothing is drawn unless the toolbars can be pinned and this one is hovered, but the component
  // stays in place and still takes the mouse.
  if (toolbar.getFrame().getToolbarMode() != PatcherToolbarComponent::toolbarsPinnable || !toolbar.isHovering()) return;
  const float w = (float)getWidth(), h = (float)getHeight();
  juce::Path p;
  // The triangle points to the window's outer edge. On the bottom toolbar, at 14 by 7, its corners
  // are 7, 7 and 0, 0 and 14, 0, so it points down.
  switch (toolbar.getPosition()) {
    case PatcherToolbarComponent::bottomPosition:
      p.addTriangle(w / 2, h, 0, 0, w, 0);
      break;
    case PatcherToolbarComponent::topPosition:
      p.addTriangle(w / 2, 0, 0, h, w, h);
      break;
    case PatcherToolbarComponent::leftPosition:
      p.addTriangle(0, h / 2, w, 0, w, h);
      break;
    default:
      p.addTriangle(w, h / 2, 0, 0, 0, h);
      break;
  }
  g.setColour(isMouseOver() ? themeColour("yellowpin", juce::Colours::black)
                            : themeColour("toolbar_background_active", juce::Colours::black).brighter(0.25f));
  g.fillPath(p);
}

void PatcherToolbarPinComponent::expand() {
  PatcherFrameComponent &frame = toolbar.getFrame();
  const bool lines = toolbar.getPosition() == PatcherToolbarComponent::topPosition && frame.showsBarUnderTopToolbar();
  auto caption = std::make_unique<ToolbarCaptionComponent>(
      this, translated(toolbar.isPinned() ? "Unpin toolbar" : "Pin toolbar"), getScreenBounds(),
      (int)toolbar.getPosition(), frame.getScreenBounds(), themeColour("yellowpin", juce::Colours::black),
      themeColour("toolbar_background_active", juce::Colours::black), lines);
  // The plain pointer is taken before the move, which leaves the unique_ptr empty.
  ToolbarCaptionComponent *shown = caption.get();
  setCaption(std::move(caption));
  shown->show(false);
}

void PatcherToolbarPinComponent::mouseEnter(const juce::MouseEvent &) {
  if (toolbar.getFrame().getToolbarMode() != PatcherToolbarComponent::toolbarsPinnable) return;
  repaint();
  expand();
}

// The caption is hidden in every mode, because the mode may have changed since mouseEnter showed
// it.
void PatcherToolbarPinComponent::mouseExit(const juce::MouseEvent &) {
  if (toolbar.getFrame().getToolbarMode() == PatcherToolbarComponent::toolbarsPinnable) repaint();
  hideCaption();
}

// Dragging off the pin before letting go cancels the click. With Alt held the click sets all
// toolbars.
void PatcherToolbarPinComponent::mouseUp(const juce::MouseEvent &e) {
  if (e.mods.isPopupMenu() || !getLocalBounds().contains(e.getPosition())) return;
  hideCaption();
  toolbar.pinClicked(e.mods.isAltDown());
}

//==============================================================================
ToolbarProgressComponent::ToolbarProgressComponent(juce::Component &o, const char *name) : owner(o), colourName_(name) {
  setInterceptsMouseClicks(false, false);
}

// Clamped before it is compared, so a value of 1.3 on a full bar causes no repaint.
void ToolbarProgressComponent::setProgress(float p) {
  p = juce::jlimit(0.0f, 1.0f, p);
  if (p == progress_) return;
  progress_ = p;
  repaint();
}

// Leaves the toolbar's height free at each end: at 600 by 30 the line starts at 30 and is 540
// long, and below a width of 60 it has none. It runs along the lower edge of a top toolbar and the
// upper edge of others.
void ToolbarProgressComponent::layoutInToolbar() {
  const int W = owner.getWidth(), t = owner.getHeight();
  auto *bar = dynamic_cast<PatcherToolbarComponent *>(&owner);
  const int y = bar && bar->getPosition() == PatcherToolbarComponent::topPosition ? t - lineHeight : 0;
  setBounds(t, y, juce::jmax(0, W - 2 * t), lineHeight);
  toFront(false);
}

void ToolbarProgressComponent::paint(juce::Graphics &g) {
  if (progress_ <= 0.0f) return;
  paintBar(g, getLocalBounds().toFloat(), progress_, colourName_);
}

// The fraction is clamped here too, since callers other than paint may pass one that setProgress
// has not limited. A track 200 wide at 0.25 is filled for 50.
void ToolbarProgressComponent::paintBar(juce::Graphics &g, juce::Rectangle<float> track, float fraction,
                                        const juce::String &name) {
  const juce::Colour bar =
      name.isEmpty() ? juce::Colour(0, 255, 255) : themeColour(name.toRawUTF8(), juce::Colours::black);
  const juce::Colour under = name.isEmpty() ? juce::Colour(135, 206, 235) : bar.brighter(0.4f);
  // At most half the height, so the ends of a thin line stay round: a height of 3 gives 1.5.
  const float radius = juce::jmin(2.0f, track.getHeight() * 0.5f);
  g.setColour(under.withAlpha(0.8f));
  g.fillRoundedRectangle(track, radius);
  g.setColour(bar.withAlpha(0.9f));
  g.fillRoundedRectangle(track.withWidth(track.getWidth() * juce::jlimit(0.0f, 1.0f, fraction)), radius);
}
