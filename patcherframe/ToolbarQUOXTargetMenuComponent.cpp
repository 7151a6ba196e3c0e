/*
 * Builds a menu out of the remote list that the control hands over by message. The first paint
 * that finds no items fills the menu, and rebuild does so again after a change. fixedCount_
 * records whether a leading item that is not a remote stands at the top, and the search for a
 * remote starts after it. A choice goes back to the control as a message.
 */
#include "patcherframe/ToolbarQUOXTargetMenuComponent.h"

#include <cstring>

#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

juce::String translated(const char *text) {
  t_symbol *s = gensym_tr(text);
  return juce::String::fromUTF8(s ? s->s_name : text);
}

t_symbol *entry(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (!d || dictionary_getsym(d, gensym(key), &s) != KERR_NONE) return nullptr;
  return s && s->s_name[0] ? s : nullptr;
}

}  // namespace

void ToolbarQUOXTargetMenuComponent::initialize() {
  t_linklist *list = nullptr;
  if (control_) object_method(control_, ps_menulist, &list);
  if (!list) return;
  if (linklist_getsize(list) == 0) {
    addItem(translated("No Remotes to Sync"), 1);
    fixedCount_ = 1;
    setSelectedIndex(0);
    repaint();
    return;
  }
  // Preset to -1, so an atom that comes back untouched reads as no synced remote.
  t_atom synced;
  atom_setlong(&synced, -1);
  object_method(control_, ps_synced_remote_index, &synced);
  const long k = (long)atom_getlong(&synced);
  fixedCount_ = 0;
  if (k < 0) {
    addItem(translated("Sync to Remote"), 1);
    fixedCount_ = 1;
  }
  const long n = (long)linklist_getsize(list);
  for (long i = 0; i < n; ++i) {
    auto *d = static_cast<t_dictionary *>(linklist_getindex(list, i));
    t_symbol *id = entry(d, "id");
    if (!id) continue;
    // Tested before the label, so a separator entry needs none.
    if (std::strcmp(id->s_name, separatorId) == 0) {
      addSeparator();
      continue;
    }
    t_symbol *label = entry(d, "label");
    if (!label) continue;
    // The list position, not the menu position: entries left out or made
    // separators keep the choice on the right remote.
    addItem(juce::String::fromUTF8(label->s_name), (double)i);
  }
  if (k < 0)
    setSelectedIndex(0);
  else
    selectRemote(k);
  repaint();
}

void ToolbarQUOXTargetMenuComponent::rebuild() {
  removeAllItems();
  // Reset before refilling, because initialize returns early without a list and would otherwise
  // leave the old choice behind.
  setSelectedIndex(-1);
  fixedCount_ = 0;
  initialize();
}

void ToolbarQUOXTargetMenuComponent::selectRemote(long index) {
  // The leading item has the value 1, the same as the remote at list position 1, so a search from
  // the top would pick the wrong one.
  for (size_t i = (size_t)fixedCount_; i < items.size(); ++i)
    if (!items[i].separator && items[i].value == (double)index) {
      setSelectedIndex((int64_t)i);
      break;
    }
  repaint();
}

void ToolbarQUOXTargetMenuComponent::paint(juce::Graphics &g) {
  if (items.empty()) initialize();
  ToolbarMenuComponent::paint(g);
}

void ToolbarQUOXTargetMenuComponent::itemSelected() {
  if (control_) object_method(control_, ps_setitem, (void *)(t_atom_long)getSelectedIndex());
}
