// How box groups change what a click selects: a grouped box brings its
// whole group, unless a member of the same group is already selected on
// its own (the group individual selection), when the clicked box is taken
// alone in its place.

#include <vector>

#include "patcherview/PatcherComponent.h"
#include "zel/zel.h"

bool PatcherComponent::handleBoxGroup(BoxComponent *view, juce::Array<SelectableComponent *> *array) {
  if (!view) return false;
  long n = 0;
  t_atom *members = nullptr;
  if (jboxgroup_boxes_forbox(view->getObject(), &n, &members) != 0) return false;
  std::vector<t_atom> wanted;
  t_object *alone = getGroupIndividualBox();
  bool sameGroup = false;
  for (long i = 0; i < n; ++i) sameGroup = sameGroup || (alone && atom_getobj(&members[i]) == alone);
  if (sameGroup) {
    groupIndividual_ = view;
    wanted.resize(1);
    atom_setobj(&wanted[0], view->getObject());
  } else {
    groupIndividual_ = nullptr;
    wanted.assign(members, members + n);
  }
  sysmem_freeptr(members);
  if (!array) {
    setSelectedBoxes((long)wanted.size(), wanted.data());
    return true;
  }
  for (t_atom &a : wanted)
    if (BoxComponent *b = boxComponentFromBox(static_cast<t_object *>(atom_getobj(&a)))) array->addIfNotAlreadyThere(b);
  return true;
}

void PatcherComponent::addBoxOrGroup(BoxComponent *view, juce::Array<SelectableComponent *> &array) {
  if (view && !handleBoxGroup(view, &array)) array.addIfNotAlreadyThere(view);
}

t_object *PatcherComponent::getGroupIndividualBox() const {
  BoxComponent *b = groupIndividual_.getComponent();
  return b ? b->getObject() : nullptr;
}
