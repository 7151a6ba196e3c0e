/*
 * Draws a power icon whose colour follows the owner's started attribute, and on a plain click
 * sends that owner the opposite state. Painting and clicking both go through getOwner, which reads
 * the owner field of the control object and has the object look for one while the field is empty.
 * The running state is not stored here: it is read from the owner again for each colour choice and
 * each click.
 */
#include "patcherframe/ToolbarAudioPowerComponent.h"

#include "graphics/DrawableRemapper.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

// Each step depends on the one before, so a null view, patcher or top patcher skips the lookup and
// gives null.
t_object *toolbaraudio_findowner(t_object *view) {
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
  t_object *owner = nullptr;
  if (top) object_obex_lookup(top, ps_hashmixerpatcherowner, &owner);
  return owner;
}

// The top patcher's attribute is tested first and needs no owner, so owner may be null; the answer
// then rests on that attribute alone.
bool toolbaraudio_islocal(t_object *view, t_object *owner) {
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
  if (top && object_attr_getlong(top, ps_isolateaudio) != 0) return true;
  return owner && object_attr_getlong(owner, ps_exclusivepatcher) != 0;
}

ToolbarAudioPowerComponent::ToolbarAudioPowerComponent(PatcherToolbarItemComponent *i, t_object *c, _jcontrol *d)
    : ToolbarControlComponent(i, c, d), icon_(PatcherToolbarItemComponent::createDrawableForIcon(ps_audiopower_svg)) {}

t_object *ToolbarAudioPowerComponent::getOwner() const {
  auto *x = reinterpret_cast<t_toolbaraudiopower *>(control_);
  if (!x) return nullptr;
  // The message is expected to fill x->owner, which is why the field is read again afterwards. It
  // can still be null, so callers test the result.
  if (!x->owner) object_method(control_, ps_findowner);
  return x->owner;
}

// The order of the tests sets the priority: a disabled control shows a disabled colour even while
// audio runs, and a running owner comes before the off colour.
juce::Colour ToolbarAudioPowerComponent::getIconColour() const {
  const bool active = windowLooksActive();
  if (!isEnabled())
    return themeColour(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive", juce::Colours::black);
  t_object *owner = getOwner();
  if (owner && object_attr_getlong(owner, ps_started) != 0)
    return themeColour(toolbaraudio_islocal(getCurrentPatcherView(), owner) ? "local_audiocolor" : "audiocolor",
                       juce::Colours::black);
  juce::Colour on, off;
  getEnabledColors(on, off);
  return off;
}

void ToolbarAudioPowerComponent::mouseDown(const juce::MouseEvent &e) {
  if (e.mods.isRightButtonDown() || e.mods.isAltDown() ||
      (e.mods.getRawFlags() & juce::ModifierKeys::superModifier) != 0)
    return;
  t_object *owner = getOwner();
  if (!owner) return;
  const bool started = object_attr_getlong(owner, ps_started) != 0;
  t_atom a, result;
  // The command carries the wanted state, not a toggle: an owner that reads as started gets 0, a
  // stopped one gets 1.
  atom_setlong(&a, started ? 0 : 1);
  object_handlecommand(owner, ps_audiopower, 1, &a, &result);
  repaint();
}

void ToolbarAudioPowerComponent::paint(juce::Graphics &g) {
  if (!icon_) return;
  const juce::Colour background = themeColour(
      windowLooksActive() ? "toolbar_background_active" : "toolbar_background_inactive", juce::Colours::black);
  // The remapping yields a copy, and that copy is what gets drawn, so icon_ keeps its black and
  // white as the keys for the next paint.
  DrawableRemapper remapper(icon_.get());
  remapper.setMapColor(juce::Colours::black, getIconColour());
  remapper.setMapColor(juce::Colours::white, background);
  std::unique_ptr<juce::Drawable> copy = remapper.createRemappedCopy();
  if (!copy) return;
  const float s = PatcherToolbarItemComponent::iconSize;
  copy->drawWithin(g, {getWidth() / 2.0f - s / 2, getHeight() / 2.0f - s / 2, s, s},
                   juce::RectanglePlacement::centred, 1.0f);
}
