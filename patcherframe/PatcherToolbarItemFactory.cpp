/*
 * Builds the list of item definitions for one toolbar position, turns it into JUCE item ids and
 * components, and later pushes each definition's current status back to its component. An ordinary
 * item's id is its index in the list plus one, and that rule links the id lists, createItem() and
 * updateToolbar(), so the list must not be reordered once components exist. Spacers, separators
 * and margins have negative ids and are passed over by the refresh.
 */
#include "patcherframe/PatcherToolbarItemFactory.h"

#include <cmath>

#include "patcherframe/PatcherToolbarItemComponent.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"

// A known group supplies the bar for this position. If the group is not found, its symbol is tried
// as a bar name for the bottom position only; at other positions the toolbar stays empty.
PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent &t, t_symbol *group,
                                                     PatcherToolbarComponent::Position p)
    : toolbar(t), toolbarSymbol(group), position(p) {
  if (t_object *g = group ? jtoolbargroup_lookup(group) : nullptr)
    toolbarSymbol = jtoolbargroup_getbar(g, (long)p);
  else if (p != PatcherToolbarComponent::bottomPosition)
    toolbarSymbol = nullptr;
  if (t_object *bar = toolbarSymbol ? jtoolbar_lookup(toolbarSymbol) : nullptr)
    jtoolbar_funall(bar, &PatcherToolbarItemFactory::appendToolbarItem, this);
}

long PatcherToolbarItemFactory::appendToolbarItem(_jtoolbaritem *item, void *f) {
  if (item) static_cast<PatcherToolbarItemFactory *>(f)->items.push_back(item);
  return 0;
}

bool PatcherToolbarItemFactory::isVertical() const {
  return position == PatcherToolbarComponent::leftPosition || position == PatcherToolbarComponent::rightPosition;
}

_jtoolbaritem *PatcherToolbarItemFactory::getItem(int index) const {
  return index >= 0 && index < (int)items.size() ? items[(size_t)index] : nullptr;
}

// Compares symbol pointers, not text, which works because symbols are interned.
int PatcherToolbarItemFactory::specialIdFor(t_symbol *name) {
  if (name == ps_dash) return separatorId;
  if (name == ps_blank) return fixedSpacerId;
  if (name == ps_sign_dash_dash) return flexibleSpacerId;
  if (name == ps_sign_colon) return quarterSpacerId;
  return 0;
}

// A special entry still uses up its index: the names A, "-", B give 1, -1, 3. A vertical toolbar
// adds -101 at both ends, and an empty list adds nothing, not even margins.
void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids) {
  if (items.empty()) return;
  if (isVertical()) ids.add(marginId);
  for (size_t i = 0; i < items.size(); ++i) {
    const int special = specialIdFor(items[i]->name);
    ids.add(special ? special : (int)i + 1);
  }
  if (isVertical()) ids.add(marginId);
}

// Lists each special id once, after the ordinary ones, however often it occurs: A, "-", B, "-"
// gives 1, 3, -1.
void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids) {
  bool used[4] = {false, false, false, false};
  for (size_t i = 0; i < items.size(); ++i) {
    switch (specialIdFor(items[i]->name)) {
      case separatorId:
        used[0] = true;
        break;
      case fixedSpacerId:
        used[1] = true;
        break;
      case flexibleSpacerId:
        used[2] = true;
        break;
      case quarterSpacerId:
        used[3] = true;
        break;
      default:
        ids.add((int)i + 1);
    }
  }
  const int specials[4] = {separatorId, fixedSpacerId, flexibleSpacerId, quarterSpacerId};
  for (int i = 0; i < 4; ++i)
    if (used[i]) ids.add(specials[i]);
  if (isVertical()) ids.add(marginId);
}

// The caller owns the result. Ids -1 to -3 give null here because JUCE's toolbar creates its own
// separator and spacers for them.
juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int id) {
  if (id >= 1 && id <= (int)items.size()) return new PatcherToolbarItemComponent(toolbar, id, items[(size_t)id - 1]);
  if (id == quarterSpacerId) return new Spacer();
  if (id == marginId) return new MarginComponent(toolbar);
  return nullptr;
}

void PatcherToolbarItemFactory::updateToolbar() {
  toolbar.noteItemRefresh();
  t_object *view = toolbar.getCurrentPatcherView();
  const bool active = toolbar.isWindowActive();
  for (int i = 0; i < toolbar.getNumItems(); ++i) {
    juce::ToolbarItemComponent *c = toolbar.getItemComponent(i);
    const int id = c ? c->getItemId() : 0;
    if (id < 1 || id > (int)items.size() || !items[(size_t)id - 1]) continue;
    _jtoolbaritem *def = items[(size_t)id - 1];
    // These defaults stand if the status call writes nothing: unchecked and enabled.
    long checked = 0, enabled = 1;
    jtoolbaritem_getstatus(def, view, &checked, &enabled);
    // An item held down stays as its press found it until the release.
    c->setEnabled((active || c->isDown()) && enabled);
    if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(c)) item->refreshStatus(checked != 0, view);
  }
}

bool PatcherToolbarItemFactory::Spacer::getToolbarItemSizes(int thickness, bool, int &preferred, int &minimum,
                                                            int &maximum) {
  // A thickness of 26 gives 6.5 and so 6, while 30 gives 7.5 and so 8.
  maximum = (int)std::nearbyint(thickness * 0.25);  // halves go to even
  // The minimum may not exceed the maximum: a thickness of 12 gives 3 for both.
  minimum = juce::jmin(4, maximum);
  preferred = maximum;
  if (getEditingMode() == editableOnPalette) preferred = maximum = thickness / 2;
  return true;
}

bool PatcherToolbarItemFactory::MarginComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum,
                                                                     int &maximum) {
  preferred = minimum = maximum = toolbar.isVerticalPosition() ? toolbar.getWidth() : toolbar.getHeight();
  // Before the toolbar has been laid out its size can be zero, so the standard thickness stands
  // in.
  if (preferred <= 0) preferred = minimum = maximum = PatcherToolbarComponent::thickness;
  return true;
}
