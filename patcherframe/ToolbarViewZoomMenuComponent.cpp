/*
 * Offers fixed zoom steps whose item values are the factors themselves, so a choice is applied
 * without conversion and a factor is found again by comparing values.
 */
#include "patcherframe/ToolbarViewZoomMenuComponent.h"

#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"

namespace {

// The steps of the view's zoom table, in percent.
const int kPercentages[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

juce::String percentText(long p) { return juce::String::formatted("%d%%", (int)p); }

t_object *answer(t_object *x, t_symbol *message) {
  return x ? static_cast<t_object *>(object_method(x, message)) : nullptr;
}

}  // namespace

ToolbarViewZoomMenuComponent::ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *i, t_object *c,
                                                           _jcontrol *d)
    : ToolbarMenuComponent(i, c, d) {
  for (int p : kPercentages) {
    addItem(percentText(p), p / 100.0);
    if (p == 100) setSelectedIndex((int64_t)items.size() - 1);
  }
}

void ToolbarViewZoomMenuComponent::setZoomFactor(double z) {
  int64_t found = -1;
  for (size_t i = 0; i < items.size() && found < 0; ++i)
    if (items[i].value == z) found = (int64_t)i;
  setSelectedIndex(found);
  if (found < 0) setText(percentText((long)(100.0 * z + 0.5)));
  repaint();
}

void ToolbarViewZoomMenuComponent::itemSelected() {
  const MenuItem *chosen = getSelectedItem();
  // Goes from the view to its window and on to the window's associated object; answer passes null
  // along, so a missing link ends in no change.
  t_object *target = answer(answer(getCurrentPatcherView(), ps_getwind), ps_getassoc);
  if (chosen && target) patcherview_set_zoomfactor(target, chosen->value);
}
