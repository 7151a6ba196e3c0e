/*
 * Turns a patcher's tab list into tabs and makes the view behind the chosen tab the active one.
 * updateTabs marks all tab data stale, adds the tabs anew and lets each listed entry clear the
 * mark on its data; what is still stale then goes, together with the view made for it. While this
 * runs, rebuilding_ keeps currentTabChanged from activating views in passing. Focus changes are
 * recorded per tab, and activateCurrentTabPatcherview uses them to give the focus back when a tab
 * returns.
 */
#include "patcherframe/PatcherTabbedComponent.h"

#include "uikit/rowpainters.h"
#include "zel/host/jpopupmenu.h"
#include "zel/atom.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

t_object *holderOf(t_object *view) {
  return view ? static_cast<t_object *>(object_method(view, ps_getholder)) : nullptr;
}

t_object *patcherOf(t_object *view) { return view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr; }

bool contextClick(const juce::ModifierKeys &m) {
  return m.isRightButtonDown() || (m.getRawFlags() & juce::ModifierKeys::superModifier) != 0;
}

bool windowActive(const juce::Component &c) {
  auto *top = c.getTopLevelComponent();
  auto *peer = top ? top->getPeer() : nullptr;
  return peer && peer->isFocused();
}

}  // namespace

//==============================================================================
TabData::TabData(t_object *owner, t_object *e) : ownerView(owner), entry(e) {
  t_object *p = patcherOf(owner);
  tabPatcher = static_cast<t_object *>(object_attr_getobj(e, ps_tabpatcher));
  // The entry for the owner's own patcher borrows the owner view; making a second view of the same
  // patcher is avoided, and the destructor must not free this one.
  if (tabPatcher == p) {
    patcherView = owner;
  } else {
    const bool visible = object_attr_getlong(owner, ps_visible) != 0;
    t_atom atoms[3];
    atom_setobj(atoms, tabPatcher);
    atom_setsym(atoms + 1, ps_jwind);
    // Passing the owner's holder puts the new view into the same window instead of one of its own.
    atom_setobj(atoms + 2, holderOf(owner));
    patcherView = tabPatcher ? static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 3, atoms)) : nullptr;
    // The new view is shown only if the owner is already visible, so building tabs for a hidden
    // window shows nothing early.
    if (patcherView && visible) object_method(patcherView, ps_vis);
  }
  // The view writes its canvas into content. Without a view it stays null, and dataOfContent will
  // then not find this tab.
  if (patcherView) object_method(patcherView, ps_patchercomponent, &content);
}

TabData::~TabData() {
  // Frees only a view made by the constructor, never the borrowed owner view.
  if (patcherView && patcherView != ownerView) freeobject(patcherView);
}

bool TabData::shows(t_object *e) const {
  return e == entry && static_cast<t_object *>(object_attr_getobj(e, ps_tabpatcher)) == tabPatcher;
}

//==============================================================================
PatcherTabBarButton::PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar,
                                         PatcherTabbedComponent &o)
    : juce::TabBarButton(name, bar), owner(o), seeAlso_(name == "?") {
  if (seeAlso_) setTriggeredOnMouseDown(true);
}

void PatcherTabBarButton::clicked(const juce::ModifierKeys &modifiers) {
  // The base class is not called for the "?" tab, so pressing it leaves the current tab as it is.
  if (seeAlso_) return owner.showSeeAlsoMenu(*this, getButtonText());
  juce::TabBarButton::clicked(modifiers);
}

//==============================================================================
TabbedButtonBarMouseListener::TabbedButtonBarMouseListener(PatcherTabbedComponent &o, juce::TabbedButtonBar &b)
    : owner(o), bar_(b) {}

// The bar has to be alive here. The owner's destructor resets this listener in its body, before
// the base class that holds the bar is destroyed.
TabbedButtonBarMouseListener::~TabbedButtonBarMouseListener() { bar_.removeMouseListener(this); }

void TabbedButtonBarMouseListener::mouseDown(const juce::MouseEvent &e) {
  if (e.eventComponent != &bar_ || !contextClick(e.mods)) return;
  t_object *patcher = patcherOf(owner.getPatcherView());
  if (!patcher) return;
  const bool on = object_attr_getlong(patcher, ps_showrootpatcherontab) != 0;
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  jpopupmenu_additem(menu, 1, str_tr("Show Root Patcher on Tab"), nullptr, on ? 1 : 0, 0, nullptr);
  const juce::Point<int> at = e.getScreenPosition();
  const int chosen = jpopupmenu_popup_centered(menu, t_pt{(double)at.x, (double)at.y}, 0);
  jpopupmenu_destroy(menu);
  // 1 is the id given to the only item above; any other result means that nothing was chosen.
  if (chosen != 1) return;
  // One undoable edit of the patcher's attribute.
  t_atom atoms[3];
  atom_setsym(atoms, ps_showrootpatcherontab);
  atom_setlong(atoms + 1, 1);
  atom_setlong(atoms + 2, on ? 0 : 1);
  // Without a controller the attribute is set directly.
  if (t_object *controller = jpatcher_get_controller(patcher))
    object_method_typed(controller, ps_setpatcherattr, 3, atoms, nullptr);
  else
    object_attr_setlong(patcher, ps_showrootpatcherontab, on ? 0 : 1);
}

//==============================================================================
PatcherTabbedComponent::PatcherTabbedComponent(t_object *view)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), patcherView(view) {
  setOutline(0);
  holder = holderOf(view);
  auto &bar = getTabbedButtonBar();
  mouseListener = std::make_unique<TabbedButtonBarMouseListener>(*this, bar);
  bar.setInterceptsMouseClicks(true, true);
  bar.addMouseListener(mouseListener.get(), false);
  juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherTabbedComponent::~PatcherTabbedComponent() {
  juce::Desktop::getInstance().removeFocusChangeListener(this);
  mouseListener.reset();
  // Clearing the tabs can report a change of the current tab, which must not activate a view
  // during destruction. The tabs go before the tab data because they show components of the views
  // that the data frees.
  rebuilding_ = true;
  clearTabs();
  tabData.clear();
}

// Tabs are matched by their content, not by index, because the two orders can differ. When a list
// of A, B becomes C, A, the tabs read C, A while the kept data stand as A, C.
TabData *PatcherTabbedComponent::dataOfContent(juce::Component *content) const {
  if (!content) return nullptr;
  for (auto *d : tabData)
    if (d->content == content) return d;
  return nullptr;
}

TabData *PatcherTabbedComponent::currentData() const {
  const int i = getCurrentTabIndex();
  return i >= 0 ? dataOfContent(getTabContentComponent(i)) : nullptr;
}

t_object *PatcherTabbedComponent::getPatcherViewOfTab(int index) const {
  TabData *d = index >= 0 && index < getNumTabs() ? dataOfContent(getTabContentComponent(index)) : nullptr;
  return d ? d->patcherView : nullptr;
}

// A null view gives -1, as the loop never starts; without that test it would match a tab that has
// no view.
int PatcherTabbedComponent::findTabOfPatcherView(t_object *view) const {
  for (int i = 0; view && i < getNumTabs(); ++i)
    if (getPatcherViewOfTab(i) == view) return i;
  return -1;
}

void PatcherTabbedComponent::updateTabs() {
  t_object *p = patcherOf(patcherView);
  if (!p) return;
  t_linklist *list = jpatcher_get_tablist(p);
  TabData *was = currentData();
  // Kept only to be compared: the view may be freed below. New views are made before the stale
  // ones go, so none of them can have taken over this address.
  t_object *remembered = was ? was->patcherView : nullptr;
  for (auto *d : tabData) d->stale = true;
  rebuilding_ = true;
  clearTabs();
  for (long i = 0; list && i < (long)linklist_getsize(list); ++i)
    if (auto *entry = static_cast<t_object *>(linklist_getindex(list, i))) addPatchertabIfNeededElseUpdateName(entry);
  // Runs backwards so that a removal does not shift entries still to be visited. Removing deletes
  // the data and with it the view made for the tab.
  for (int i = tabData.size(); --i >= 0;)
    if (tabData[i]->stale) tabData.remove(i);
  int next = findTabOfPatcherView(remembered);
  if (next < 0) next = 0;
  // Through no tab, so that the change runs even when the index stays.
  getTabbedButtonBar().setCurrentTabIndex(-1, false);
  // Cleared before the final selection, so that this one change does activate its view.
  rebuilding_ = false;
  if (getNumTabs() > 0) setCurrentTabIndex(next, true);
}

// A tab is added for known entries too, since updateTabs has just cleared them all; this is also
// how a changed name gets onto the tab. Only the data, and with it the view, is reused.
void PatcherTabbedComponent::addPatchertabIfNeededElseUpdateName(t_object *entry) {
  t_symbol *name = object_attr_getsym(entry, ps_tabname);
  TabData *data = nullptr;
  for (auto *d : tabData)
    if (d->shows(entry)) data = d;
  if (data)
    data->stale = false;
  else
    data = tabData.add(new TabData(patcherView, entry));
  // The last argument keeps the tab from deleting the canvas, which belongs to the view.
  addTab(juce::String::fromUTF8(name ? name->s_name : ""), juce::Colours::white, data->content, false);
  resized();
}

void PatcherTabbedComponent::activateCurrentTabPatcherview() {
  TabData *d = currentData();
  // Without a current tab the frame's own view is activated.
  t_object *view = d ? d->patcherView : patcherView;
  if (!view) return;
  object_method(view, ps_activate, (void *)(t_atom_long)1);
  if (t_object *app = ps_zel->s_thing) object_attr_setobj(app, ps_activewindow, holder);
  object_method(view, ps_refreshtoolbars);
  object_notify(patcherView, ps_activetabviewchanged, view);
  // Comes last, after the view is active. A component deleted meanwhile reads as null, and one
  // that is not showing is passed over.
  if (d && d->lastFocused && d->lastFocused->isShowing()) d->lastFocused->grabKeyboardFocus();
}

void PatcherTabbedComponent::showSeeAlsoMenu(juce::Button &button, const juce::String &name) {
  // The popup waits for a choice while other events may still arrive, so a second press must not
  // open another menu on top.
  if (seeAlsoMenuShowing || !patcherView) return;
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, seeAlsoMenuStyleValue, 0);
  seeAlsoMenuShowing = true;
  // A copy, because the name may come by reference from the button, and its characters are still
  // needed after the menu closes.
  const juce::String text = name;
  t_object *handedBack = nullptr;
  object_method(patcherView, ps_tabmenu, (void *)text.toRawUTF8(), menu, &handedBack);
  const auto r = button.getScreenBounds();
  const int chosen = jpopupmenu_popup_belowrect(menu, t_rect{(double)r.getX(), (double)r.getY(), (double)r.getWidth(),
                                                             (double)r.getHeight()},
                                                0);
  // The view hears of the choice while the menu still exists; dismissing the menu reports nothing.
  // The object handed back is released only after the menu is destroyed.
  if (chosen > 0)
    object_method(patcherView, ps_tabmenu_result, (void *)text.toRawUTF8(), menu, (void *)(t_atom_long)chosen);
  jpopupmenu_destroy(menu);
  seeAlsoMenuShowing = false;
  if (handedBack) freeobject(handedBack);
}

void PatcherTabbedComponent::paint(juce::Graphics &g) {
  auto &bar = getTabbedButtonBar();
  juce::Graphics::ScopedSaveState state(g);
  // The bar's bounds are in this component's coordinates, so clipping has to come before the
  // origin moves to the bar.
  g.reduceClipRegion(bar.getBounds());
  g.setOrigin(bar.getPosition());
  zel::uikit::paintBarBackground(bar, g, windowActive(*this));
}

void PatcherTabbedComponent::currentTabChanged(int, const juce::String &) {
  if (!rebuilding_) activateCurrentTabPatcherview();
}

juce::TabBarButton *PatcherTabbedComponent::createTabButton(const juce::String &name, int) {
  return new PatcherTabBarButton(name, getTabbedButtonBar(), *this);
}

void PatcherTabbedComponent::globalFocusChanged(juce::Component *focused) {
  // Recorded for the current tab only; focus going elsewhere in the window leaves the earlier
  // entry in place.
  TabData *d = currentData();
  if (d && d->content && focused && (focused == d->content || d->content->isParentOf(focused)))
    d->lastFocused = focused;
}
