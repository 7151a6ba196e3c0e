// The canvas's selections: the selection set's callbacks, the selections
// and hidden objects as atom lists, the auto-lock rule for unselected boxes
// and the image snapshot.
#include <algorithm>
#include <vector>

#include "patcherview/BoxScalingComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/symbol.h"
#include "zel/jbox.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"
#include "zel/jboxgroup.h"
#include "patcherview/patcherview_links_internal.h"

namespace {
void (*g_colorPanelHook)(PatcherComponent *) = nullptr;
}  // namespace

// There is one hook for all canvases. A later call replaces it, and null turns it off.
void zel::patcherview::links::set_colorpanel_selection_hook(void (*hook)(PatcherComponent *)) { g_colorPanelHook = hook; }

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace {

bool isBox(SelectableComponent *c) { return c->getType() == ps_box; }

t_jbox *boxOf(SelectableComponent *c) { return reinterpret_cast<t_jbox *>(c->getObject()); }

// A new block of object atoms, null for none.
t_atom *objectAtoms(const std::vector<t_object *> &objects) {
  // An empty list gives null rather than an empty block. A block that is returned belongs to the
  // caller, who frees it with sysmem_freeptr.
  if (objects.empty()) return nullptr;
  auto *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(objects.size() * sizeof(t_atom))));
  if (!atoms) return nullptr;
  for (size_t i = 0; i < objects.size(); ++i) atom_setobj(&atoms[i], objects[i]);
  return atoms;
}

t_zel_err giveList(const std::vector<t_object *> &objects, long *count, t_atom **atoms) {
  // Whatever the caller's pointers held is overwritten without being read or freed. An empty list
  // sets null and 0 and also returns an error, so callers that ignore the result can go by the
  // count.
  if (!count || !atoms) return KERR_GENERIC;
  *atoms = objectAtoms(objects);
  *count = *atoms ? (long)objects.size() : 0;
  return *count > 0 ? KERR_NONE : KERR_GENERIC;
}

// The atom's type is tested before its object is read. Null atoms list nothing, which makes the
// setHidden calls below show everything.
bool listed(long count, t_atom *atoms, t_object *o) {
  for (long i = 0; atoms && i < count; ++i)
    if (atoms[i].a_type == atomtype_obj && atom_getobj(&atoms[i]) == o) return true;
  return false;
}

}  // namespace

// ---- the selection set

void SelectedComponentSet::itemSelected(SelectableComponent *c) {
  if (!c->canSelect()) {
    // Taken out again at once, unannounced.
    refusing_ = c;
    deselect(c);
    refusing_ = nullptr;
    return;
  }
  c->getProperties().set(PatcherComponent::PROP_SELECTED, true);
  c->selectionStatusChanged(true);
  c->repaint();
  notifySelectionChanged(c);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *c) {
  if (c == refusing_) return;
  c->getProperties().set(PatcherComponent::PROP_SELECTED, false);
  c->selectionStatusChanged(false);
  c->repaint();
  notifySelectionChanged(c);
}

// Both directions of a change end here: the view object's attribute is reported as modified, the
// sizing handles are rebuilt, the canvas drops state tied to the old selection, and the colour
// panel hook runs last.
void SelectedComponentSet::notifySelectionChanged(SelectableComponent *c) {
  if (!owner_) return;
  const bool box = isBox(c);
  // A selected cord is raised above the others without taking the keyboard focus. Boxes keep their
  // place, since their order belongs to the patcher.
  if (!box) c->toFront(false);
  if (t_object *view = owner_->getView())
    if (t_object *attr = object_attr_get(view, box ? ps_selectedboxes : ps_selectedlines))
      object_notify(view, ps_attr_modified, attr);
  updateComponent(c);
  owner_->selectionChanged();
  if (!box)
    for (auto *s : getItemArray())
      if (auto *cord = dynamic_cast<PatchlineComponent *>(s)) cord->updateBadge();
  if (g_colorPanelHook) g_colorPanelHook(owner_);
}

// The handles are not adjusted but thrown away and made anew, so this can be called at any time,
// also for a box that has just been deselected and is left with none.
void SelectedComponentSet::updateComponent(SelectableComponent *c) {
  if (!owner_ || !isBox(c)) return;
  auto *view = dynamic_cast<BoxComponent *>(c);
  if (!view) return;
  const bool presentation = owner_->getPresentation();
  t_object *box = c->getObject();
  const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;

  auto &handles = owner_->getBoxSizingComponents();
  // Walking backwards means an erase shifts only handles already looked at. With no handles the
  // test fails at once, before the unsigned index could matter.
  for (size_t i = handles.size(); i-- > 0;)
    if (&handles[i]->getBoxComponent() == view) handles.erase(handles.begin() + (long)i);

  if (!c->isSelected()) return;
  // The box scaling tool takes the place of the single handles, except in MOVE_BELOW_RIGHT mode.
  if (auto *tool = owner_->getScalingComponent())
    if (tool->getScaleMode() != BoxScalingComponent::MOVE_BELOW_RIGHT) return;
  // A grouped box gets handles only when it is the one picked out of its group.
  if (jboxgroup_boxisgrouped(box) && owner_->getGroupIndividualBox() != box) return;

  // (behaviour, position) pairs, compass codes 0 top-left to 7 left.
  using Pairs = std::vector<std::pair<int, int>>;
  // The handles sit at the corners but act as edges: {7, 0} is drawn top-left and drags the left
  // edge, {3, 4} is drawn bottom-right and drags the right edge, so only the width changes.
  static const Pairs kWidthOnly{{7, 0}, {3, 2}, {3, 4}, {7, 6}};
  static const Pairs kCorners{{0, 0}, {2, 2}, {4, 4}, {6, 6}};
  static const Pairs kSides{{3, 3}, {7, 7}};
  static const Pairs kAll{{3, 3}, {7, 7}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}};
  static const Pairs kNoSides{{1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}};
  // Outside presentation, growy or growboth gives corners, and neither gives width only. In
  // presentation, neither gives the two sides, growboth alone all eight, both flags all but the
  // sides, and growy alone the corners.
  const Pairs *made;
  if (!presentation)
    made = growy || growboth ? &kCorners : &kWidthOnly;
  else if (!growy && !growboth)
    made = &kSides;
  else if (growboth && !growy)
    made = &kAll;
  else if (growboth)
    made = &kNoSides;
  else
    made = &kCorners;
  for (auto [behaviour, position] : *made) owner_->createBoxSizingComponent(view, behaviour, position);
}

void SelectedComponentSet::setSelectedComponents(const juce::Array<SelectableComponent *> &wanted) {
  // A marquee step asks for hundreds of views of which a few change: both
  // sides sorted, each view is looked up by halving, not by a walk of the
  // other list, and only the views whose selection changes cost more.
  std::vector<SelectableComponent *> want(wanted.begin(), wanted.end());
  std::sort(want.begin(), want.end());
  // This has to be a copy, because deselect changes the set while the loop runs.
  const auto current = getItemArray();
  std::vector<SelectableComponent *> kept;
  kept.reserve((size_t)current.size());
  for (auto *c : current) {
    if (std::binary_search(want.begin(), want.end(), c))
      kept.push_back(c);
    else
      deselect(c);
  }
  std::sort(kept.begin(), kept.end());
  // Additions follow the caller's order, not the sorted one. The isSelected test catches
  // duplicates, as kept was built before any addition: from A, B to a wanted B, C, C, A is
  // deselected, B is left alone and C is added once.
  for (auto *c : wanted)
    if (!std::binary_search(kept.begin(), kept.end(), c) && !isSelected(c)) addToSelection(c);
}

void SelectedComponentSet::updateSelectionForView() {
  if (!owner_) return;
  if (owner_->getLocked()) {
    deselectAll();
  } else if (owner_->getPresentation()) {
    // Counting down keeps the remaining indices valid while items are removed. Cords go as well,
    // since presentation does not show them.
    for (int i = getNumSelected(); --i >= 0;) {
      auto *c = getSelectedItem(i);
      if (!isBox(c) || !boxOf(c)->presentation) deselect(c);
    }
  }
  // The handles depend on the presentation mode, so those of the boxes still selected are rebuilt
  // even if the selection itself did not change.
  for (int i = getNumSelected(); --i >= 0;) updateComponent(getSelectedItem(i));
}

// With *count at 0 a block is allocated that the caller must free, and *atoms is not read;
// otherwise *count is the capacity of the caller's own block. One blank before, three selected and
// two after need six atoms: 0 blank, 1 to 3 objects, 4 and 5 blank. An empty selection without
// blanks is a success with null.
t_zel_err SelectedComponentSet::getSelectedObjects(long *count, t_atom **atoms, long before, long after) const {
  if (!count || !atoms) return KERR_GENERIC;
  before = std::max(0L, before);
  after = std::max(0L, after);
  const long need = before + getNumSelected() + after;
  if (*count == 0) {
    *count = need;
    *atoms = need > 0 ? static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(need * sizeof(t_atom)))) : nullptr;
    if (need > 0 && !*atoms) {
      *count = 0;
      return KERR_GENERIC;
    }
  } else if (*count < need || !*atoms) {
    // Never write past the capacity the caller gave.
    return KERR_GENERIC;
  }
  t_atom *a = *atoms;
  // atom_setlong also sets the type, so the blank type has to be written after it.
  for (long i = 0; i < before; ++i) atom_setlong(a, 0), (a++)->a_type = atomtype_nothing;
  for (auto *c : getItemArray()) atom_setobj(a++, c->getObject());
  for (long i = 0; i < after; ++i) atom_setlong(a, 0), (a++)->a_type = atomtype_nothing;
  return KERR_NONE;
}

// ---- the canvas

void PatcherComponent::selectionChanged() {
  // The remembered offset for duplicating applies only as long as the same things stay selected.
  hasDuplicateOffset_ = false;
  dropScalingComponent();
}

t_zel_err PatcherComponent::getSelectedBoxes(long *count, t_atom **atoms, long before, long after) {
  // While mapping is enabled the selection is reported as empty, with the outputs cleared so that
  // the caller has nothing to free.
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0) {
    if (count) *count = 0;
    if (atoms) *atoms = nullptr;
    return KERR_GENERIC;
  }
  return selectedBoxes_.getSelectedObjects(count, atoms, before, after);
}

t_zel_err PatcherComponent::getSelectedLines(long *count, t_atom **atoms) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0) {
    if (count) *count = 0;
    if (atoms) *atoms = nullptr;
    return KERR_GENERIC;
  }
  return selectedLines_.getSelectedObjects(count, atoms, 0, 0);
}

BoxComponent *PatcherComponent::boxComponentFromBox(t_object *box) const {
  auto it = boxViewsByBox_.find(box);
  return it == boxViewsByBox_.end() ? nullptr : it->second;
}

PatchlineComponent *PatcherComponent::lineComponentFromLine(t_object *cord) const {
  auto it = cordViewsByCord_.find(cord);
  return it == cordViewsByCord_.end() ? nullptr : it->second;
}

void PatcherComponent::setSelectedBoxes(long count, t_atom *atoms) {
  const bool presentation = getPresentation();
  juce::Array<SelectableComponent *> wanted;
  // Null atoms leave the wanted list empty, which clears the selection. Atoms without a box view
  // here are skipped, as are boxes outside the presentation while it is shown.
  for (long i = 0; atoms && i < count; ++i) {
    auto *v = boxComponentFromBox(pvlinks::jpatcher_boxfromatom(patcher_, &atoms[i]));
    if (!v || (presentation && !reinterpret_cast<t_jbox *>(v->getObject())->presentation)) continue;
    wanted.addIfNotAlreadyThere(v);
  }
  selectedBoxes_.setSelectedComponents(wanted);
}

void PatcherComponent::addBoxesToSelection(long count, t_atom *atoms) {
  const bool presentation = getPresentation();
  for (long i = 0; atoms && i < count; ++i) {
    auto *v = boxComponentFromBox(pvlinks::jpatcher_boxfromatom(patcher_, &atoms[i]));
    if (!v || (presentation && !reinterpret_cast<t_jbox *>(v->getObject())->presentation)) continue;
    selectedBoxes_.addToSelection(v);
  }
}

void PatcherComponent::setSelectedLines(long count, t_atom *atoms) {
  // In presentation the cord selection is left as it was, not cleared.
  if (getPresentation()) return;
  juce::Array<SelectableComponent *> wanted;
  for (long i = 0; atoms && i < count; ++i) {
    // An atom that is not an object becomes null, and null has no entry in the cord map.
    t_object *o = atoms[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&atoms[i])) : nullptr;
    if (auto *v = lineComponentFromLine(o)) wanted.addIfNotAlreadyThere(v);
  }
  selectedLines_.setSelectedComponents(wanted);
}

t_zel_err PatcherComponent::getHiddenBoxes(long *count, t_atom **atoms) {
  std::vector<t_object *> hidden;
  for (auto &v : boxViews_)
    if (reinterpret_cast<t_jbox *>(v->getObject())->hidden) hidden.push_back(v->getObject());
  return giveList(hidden, count, atoms);
}

t_zel_err PatcherComponent::getHiddenLines(long *count, t_atom **atoms) {
  std::vector<t_object *> hidden;
  for (auto &v : cordViews_)
    if (jpatchline_get_hidden(v->getObject())) hidden.push_back(v->getObject());
  return giveList(hidden, count, atoms);
}

t_zel_err PatcherComponent::setHiddenBoxes(long count, t_atom *atoms) {
  // The objects are gathered first because setting the attribute can come back as a notification
  // to this canvas. The call replaces the whole hidden state: a box that is not listed is shown.
  std::vector<t_object *> boxes;
  for (auto &v : boxViews_) boxes.push_back(v->getObject());
  for (t_object *b : boxes) object_attr_setlong(b, ps_hidden, listed(count, atoms, b) ? 1 : 0);
  return KERR_NONE;
}

t_zel_err PatcherComponent::setHiddenLines(long count, t_atom *atoms) {
  std::vector<t_object *> cords;
  for (auto &v : cordViews_) cords.push_back(v->getObject());
  for (t_object *c : cords) jpatchline_set_hidden(c, listed(count, atoms, c) ? 1 : 0);
  return KERR_NONE;
}

bool PatcherComponent::getAutoLockUnselected(BoxComponent *box) {
  const t_atom_long on = view_ ? object_attr_getlong(view_, ps_autolockunselected) : 0;
  // Without a box the question is about the view's setting alone.
  if (!box) return on != 0;
  if (on == 0) return false;
  auto *b = reinterpret_cast<t_jbox *>(box->getObject());
  if (b->ignoreclick) return false;
  // The object in the box can opt out by answering the message with something other than zero.
  t_object *o = jbox_get_object(&b->ob);
  if (o && zgetfn(o, ps_noautolockunselected) && object_method(o, ps_noautolockunselected))
    return false;
  return true;
}

juce::Image PatcherComponent::createPatcherSnapshot(const t_rect *area, bool selectedOnly, bool noFade) {
  long hiddenBoxCount = 0, hiddenLineCount = 0;
  t_atom *hiddenBoxes = nullptr, *hiddenLines = nullptr;
  // The hidden flags are saved before the rest is hidden, because they are the only record for
  // putting them back. Selected boxes that were already hidden stay so in the image.
  if (selectedOnly) {
    getHiddenBoxes(&hiddenBoxCount, &hiddenBoxes);
    getHiddenLines(&hiddenLineCount, &hiddenLines);
    for (auto &v : boxViews_)
      if (!v->isSelected()) object_attr_setlong(v->getObject(), ps_hidden, 1);
    for (auto &c : cordViews_) {
      // A cord stays in the picture only when the boxes at both ends are selected; whether the
      // cord itself is selected does not count.
      auto *a = boxComponentFromBox(jpatchline_get_box1(c->getObject()));
      auto *b = boxComponentFromBox(jpatchline_get_box2(c->getObject()));
      if (!(a && b && a->isSelected() && b->isSelected())) jpatchline_set_hidden(c->getObject(), 1);
    }
  }

  const bool mapping = view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0;
  long selBoxCount = 0, selLineCount = 0;
  t_atom *selBoxes = nullptr, *selLines = nullptr;
  if (!mapping) {
    selectedBoxes_.getSelectedObjects(&selBoxCount, &selBoxes, 0, 0);
    selectedLines_.getSelectedObjects(&selLineCount, &selLines, 0, 0);
  }
  // Deselecting removes the selection marks and sizing handles from the picture, and through
  // selectionChanged also drops the scaling tool.
  selectedBoxes_.deselectAll();
  // setSelectedLines does nothing in presentation, so cords deselected there could not be selected
  // again afterwards.
  if (!getPresentation()) selectedLines_.deselectAll();

  juce::Rectangle<int> region = content_->getLocalBounds();
  // An area without a positive width and height means the whole content. Otherwise its corners are
  // converted from canvas units to content pixels.
  if (area && area->width > 0 && area->height > 0) {
    const auto tl = zoom_->canvasToContent(area->x, area->y);
    const auto br = zoom_->canvasToContent(area->x + area->width, area->y + area->height);
    region = juce::Rectangle<int>::leftTopRightBottom(tl.x, tl.y, br.x, br.y);
  }

  const int fade = s_boxfadetime;
  // The fade time is shared by all canvases, so it is changed only around the snapshot and put
  // back on both the normal and the failing path.
  if (noFade) s_boxfadetime = 0;
  juce::Image image;
  // The selections and hidden flags come back even when the image fails.
  try {
    image = content_->createComponentSnapshot(region, true, 1.0f);
  } catch (...) {
    image = {};
  }
  s_boxfadetime = fade;

  if (!mapping) {
    setSelectedBoxes(selBoxCount, selBoxes);
    setSelectedLines(selLineCount, selLines);
  }
  if (selectedOnly) {
    // Boxes missing from the saved list are shown again, so the null list of a patcher without
    // hidden boxes correctly brings them all back.
    setHiddenBoxes(hiddenBoxCount, hiddenBoxes);
    setHiddenLines(hiddenLineCount, hiddenLines);
  }
  // The four blocks were allocated by the calls above, and those for empty lists are null.
  for (t_atom *p : {hiddenBoxes, hiddenLines, selBoxes, selLines})
    if (p) sysmem_freeptr(p);
  return image;
}
