/*
 * Shows a status icon with a text beside it, both asked from the control object at each paint, so
 * a status change needs only a repaint to appear. The three icons are loaded once in the
 * constructor. setAngle supplies the rotation used while the status is working, and clicks are
 * passed on to the control object.
 */
#include "patcherframe/ToolbarQUOXStatusComponent.h"

#include "graphics/DrawableRemapper.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

ToolbarQUOXStatusComponent::ToolbarQUOXStatusComponent(PatcherToolbarItemComponent *i, t_object *c, _jcontrol *d)
    : ToolbarControlComponent(i, c, d) {
  // The order matters: paint takes the icon at status - 1, so the names must follow the status
  // values.
  const char *names[3] = {"quox_status_working.svg", "quox_status_warning.svg", "quox_status_error.svg"};
  for (int k = 0; k < 3; ++k) icons_[k] = PatcherToolbarItemComponent::createDrawableForIcon(gensym(names[k]));
}

void ToolbarQUOXStatusComponent::setAngle(float radians) {
  angle_ = radians;
  repaint();
}

void ToolbarQUOXStatusComponent::mouseDown(const juce::MouseEvent &e) {
  if (e.mods.isAltDown() || !control_) return;
  object_method(control_, ps_onclick);
  repaint();
}

void ToolbarQUOXStatusComponent::paint(juce::Graphics &g) {
  juce::Colour on, off;
  getEnabledColors(on, off);
  const bool active = windowLooksActive();
  const juce::Colour single =
      zel::uikit::themeColour(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive", juce::Colours::black);
  const long status = control_ ? (long)(t_atom_long)object_method(control_, ps_getstatus) : 0;
  auto *desc = control_ ? static_cast<t_symbol *>(object_method(control_, ps_getdesc)) : nullptr;
  juce::Drawable *icon = status >= working && status <= error ? icons_[status - 1].get() : nullptr;
  if (icon) {
    // Declared outside the inner block because icon may point into it until the drawing is done.
    std::unique_ptr<juce::Drawable> recoloured;
    if (!active) {
      DrawableRemapper remapper(icon);
      // Black and white both become one colour, which flattens the icon in an inactive window.
      remapper.setMapColor(juce::Colours::black, single);
      remapper.setMapColor(juce::Colours::white, single);
      recoloured = remapper.createRemappedCopy();
      if (recoloured) icon = recoloured.get();
    }
    const float s = status == working ? 12.0f : 15.0f;
    // Both sizes are centred on x 9.5: the 12-pixel icon spans 3.5 to 15.5, the 15-pixel one 2 to
    // 17.
    const juce::Rectangle<float> square(9.5f - s / 2, getHeight() / 2.0f - s / 2, s, s);
    // Restores the graphics state at the end of this block, so the rotation does not reach the
    // text drawn below.
    juce::Graphics::ScopedSaveState saved(g);
    if (status == working)
      g.addTransform(juce::AffineTransform::rotation(angle_, square.getCentreX(), square.getCentreY()));
    icon->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
  }
  if (desc && desc->s_name[0]) {
    g.setColour(off);
    g.setFont(juce::Font("Lato", 11.0f, juce::Font::plain));
    g.drawText(juce::String::fromUTF8(desc->s_name), descriptionX, 0, getWidth() - descriptionX, getHeight(),
               juce::Justification::centredLeft, true);
  }
}
