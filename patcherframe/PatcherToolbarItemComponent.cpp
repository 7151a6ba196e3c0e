// Construction, sizes, icons and painting of toolbar items.
#include "patcherframe/PatcherToolbarItemComponent.h"

#include <cstring>
#include <map>

#include "graphics/DrawableRemapper.h"
#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/searchpath.h"

using zel::uikit::themeColour;

namespace {

// A null symbol and an empty name both count as no name.
bool named(t_symbol *s) { return s && s->s_name[0]; }

}  // namespace

// The definition's name is looked up as a command, then as a menu, then as a control, and the
// first match wins. A null name or one that matches nothing leaves an item without icon or
// control.
PatcherToolbarItemComponent::PatcherToolbarItemComponent(PatcherToolbarComponent &t, int id, _jtoolbaritem *def)
    : juce::ToolbarItemComponent(id, {}, true), definition(def), toolbar(t) {
  t_symbol *name = def ? def->name : nullptr;
  t_symbol *iconName = nullptr, *downName = nullptr;
  if ((command = name ? jcommand_lookup(name) : nullptr)) {
    iconName = command->icon;
    downName = command->downicon;
    toggle = (command->flags & toggleFlag) != 0;
    if (command->flags & glowFlag) glow_ = std::make_unique<juce::GlowEffect>();
  } else if (_jmenu *m = name ? jmenu_lookup(name) : nullptr) {
    iconName = m->icon;
    downName = m->downicon;
    // Without the hold flag a menu item reacts to the press rather than the release.
    if (!(m->flags & menuHoldFlag)) setTriggeredOnMouseDown(true);
    toggle = true;
  } else if ((control_ = name ? jcontrol_lookup(name) : nullptr)) {
    t_object *made = nullptr;
    if (named(control_->classname))
      made = static_cast<t_object *>(object_new(ps_nobox, control_->classname, this, control_));
    if (made) {
      controlObject = made;
      juce::Component *c = nullptr;
      // The control object hands its component back through c; the item then owns both, and c may
      // stay null.
      object_method(made, ps_createcomponent, &c);
      if (c) {
        controlComponent.reset(c);
        addAndMakeVisible(c);
      }
    }
  }
  if (named(iconName)) icon = createDrawableForIcon(iconName);
  if (named(downName)) downIcon = createDrawableForIcon(downName);
}

PatcherToolbarItemComponent::~PatcherToolbarItemComponent() {
  stopTimer();
  hideCaption();
  // The component goes before the object that created it, so it can't outlive something it may
  // still refer to.
  controlComponent.reset();
  if (controlObject) object_free(controlObject);
  controlObject = nullptr;
  glow_.reset();
  icon.reset();
  downIcon.reset();
}

long PatcherToolbarItemComponent::commandFlags() const { return command ? (long)command->flags : 0; }

bool PatcherToolbarItemComponent::menuHolds() const {
  return definition && definition->menu && (definition->menu->flags & menuHoldFlag);
}

t_object *PatcherToolbarItemComponent::getActivePatcherview() const { return toolbar.getCurrentPatcherView(); }

//==============================================================================
namespace {

// Looks in the interfaces folder first and in the search path only if the icon isn't there. A
// failure at any step gives null, and the item then has no icon.
std::unique_ptr<juce::Drawable> readIcon(t_symbol *iconName) {
  char name[MAX_PATH_CHARS];
  std::strncpy(name, iconName->s_name, sizeof name - 1);
  // strncpy writes no terminator when the name fills the buffer.
  name[sizeof name - 1] = 0;
  short path = 0, folder = 0;
  t_fileinfo info;
  bool found = path_sysnameinpath("interfaces", &folder) == 0 && folder && path_fileinfo(name, folder, &info) == 0;
  if (found) {
    path = folder;
  } else {
    t_fourcc type = 0;
    found = locatefile_extended(name, &path, &type, nullptr, 0) == 0;
  }
  if (!found) return nullptr;
  char text[MAX_PATH_CHARS] = "", full[MAX_PATH_CHARS] = "";
  if (path_topathname(path, name, text) != 0) return nullptr;
  if (path_nameconform(text, full, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) return nullptr;
  // juce::File expects an absolute path and asserts on others.
  if (!juce::File::isAbsolutePath(full)) return nullptr;
  const juce::File file(juce::String::fromUTF8(full));
  if (path < 0) return juce::Drawable::createFromImageFile(file);
  juce::MemoryBlock data;
  if (!file.loadFileAsData(data) || data.getSize() == 0) return nullptr;
  return juce::Drawable::createFromImageData(data.getData(), data.getSize());
}

}  // namespace

std::shared_ptr<juce::Drawable> PatcherToolbarItemComponent::createDrawableForIcon(t_symbol *iconName) {
  JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
  if (!named(iconName)) return nullptr;
  // Held weakly: an icon is read again once no window shows it, so a file
  // changed meanwhile is seen by the next window.
  static std::map<t_symbol *, std::weak_ptr<juce::Drawable>> shown;
  std::weak_ptr<juce::Drawable> &entry = shown[iconName];
  std::shared_ptr<juce::Drawable> icon = entry.lock();
  if (!icon) {
    icon = readIcon(iconName);
    // A failed read stores an empty pointer, so the next request for this icon tries the file
    // again.
    entry = icon;
  }
  return icon;
}

//==============================================================================
bool PatcherToolbarItemComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum, int &maximum) {
  if (control_) {
    // A control's preferred length is also its maximum: it can shrink to minlength but never grow.
    preferred = maximum = (int)control_->length;
    minimum = (int)control_->minlength;
  } else {
    preferred = getItemId() == 1 ? 34 : 29;
    minimum = 27;
    maximum = 37;
  }
  t_object *view = getActivePatcherview();
  // Without a view or a definition there is nobody to ask, so the item stays visible. A false
  // result makes juce::Toolbar leave the item out.
  if (!view || !definition) return true;
  return (t_atom_long)object_method(view, ps_toolbarcommandvisible, definition->name, (void *)(t_atom_long)1) !=
         0;
}

void PatcherToolbarItemComponent::resized() {
  juce::ToolbarItemComponent::resized();
  if (controlComponent) controlComponent->setBounds(getLocalBounds());
}

void PatcherToolbarItemComponent::enablementChanged() {
  if (controlComponent) controlComponent->setEnabled(isEnabled());
  repaint();
}

juce::Colour PatcherToolbarItemComponent::getTransformColor(bool on) const {
  t_symbol *custom = command ? command->color : nullptr;
  if (on) {
    juce::Colour c = themeColour("toolbar_enabled_on", juce::Colours::black);
    if (named(custom)) jcolor_getjucecolor(custom, c);
    return c;
  }
  juce::Colour c = themeColour("toolbar_enabled_off", juce::Colours::black);
  if (named(custom)) {
    // The off state uses the second colour of the pair; the first is only there to receive its
    // value.
    juce::Colour first = c, second = c;
    jcolor_getjucecolors(custom, first, second);
    c = second;
  }
  return c;
}

// Decides whether the small triangle is drawn. With boxOnlyPopupFlag set, the patcher's class
// namespace must also be ps_box, so a missing view or patcher answers false.
bool PatcherToolbarItemComponent::clickWillTriggerPopup() const {
  const long f = commandFlags();
  if (!(f & popupFlag)) return false;
  if (!(f & boxOnlyPopupFlag)) return true;
  t_object *view = getActivePatcherview();
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  return patcher && object_attr_getsym(patcher, ps_classnamespace) == ps_box;
}

void PatcherToolbarItemComponent::paintButton(juce::Graphics &g, bool over, bool down) {
  const juce::Rectangle<int> area = getContentArea();
  if (area.isEmpty()) return;
  juce::Graphics::ScopedSaveState saved(g);
  g.reduceClipRegion(area);
  // Moves the origin to the content area, so paintButtonArea() can draw from 0, 0; the saved state
  // undoes this and the clip.
  g.setOrigin(area.getPosition());
  paintButtonArea(g, area.getWidth(), area.getHeight(), over, down);
}

void PatcherToolbarItemComponent::paintButtonArea(juce::Graphics &g, int width, int height, bool, bool) {
  // Without an icon nothing is drawn, not even the popup triangle or the view's overlay.
  if (!icon) return;
  if (width == 0) width = getWidth();
  if (height == 0) height = getHeight();
  bool on = getToggleState();
  juce::Drawable *shown = icon.get();
  if (on && downIcon) {
    shown = downIcon.get();
    // The down icon already shows the on state, so it gets the off colour and no glow.
    on = false;
  }
  const bool active = toolbar.isWindowActive();
  const juce::Colour background =
      themeColour(active ? "toolbar_background_active" : "toolbar_background_inactive", juce::Colours::black);
  const bool enabled = isEnabled();
  const juce::Colour foreground =
      enabled ? getTransformColor(on)
              : themeColour(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive", juce::Colours::black);
  // Black and white in the icon act as placeholders for foreground and background. The remapping
  // goes into a copy because other items and windows share the drawable.
  DrawableRemapper remapper(shown);
  remapper.setMapColor(juce::Colours::black, foreground);
  remapper.setMapColor(juce::Colours::white, background);
  std::unique_ptr<juce::Drawable> copy = remapper.createRemappedCopy();
  if (copy) {
    if (enabled && on && (commandFlags() & glowFlag)) {
      applyGlow(g, *copy, width, height, getTransformColor(true));
    } else {
      const juce::Rectangle<float> square((width - iconSize) * 0.5f, (height - iconSize) * 0.5f, iconSize, iconSize);
      copy->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
    }
  }
  if (clickWillTriggerPopup()) {
    // The division is in whole numbers: height 34 gives 18 / 4 = 4, a triangle 8 wide and 4 high
    // with its tip on the bottom edge.
    const float q = (float)((height - 16) / 4), cx = width / 2.0f;
    juce::Path mark;
    mark.addTriangle(cx, (float)height, cx - q, height - q, cx + q, height - q);
    g.setColour(foreground);
    g.fillPath(mark);
  }
  if ((commandFlags() & paintOverFlag) && command) {
    // Comes last, so the view draws over the icon and the triangle. The numbers are cast to
    // pointer width for the untyped call.
    if (t_object *view = getActivePatcherview())
      object_method(view, ps_paintovericon, command->message, (void *)(t_atom_long)(active ? 1 : 0),
                    (void *)(t_atom_long)(enabled ? 1 : 0), &g, (void *)(t_atom_long)width,
                    (void *)(t_atom_long)height);
  }
}

void PatcherToolbarItemComponent::applyGlow(juce::Graphics &g, const juce::Drawable &d, int width, int height,
                                            juce::Colour colour) {
  if (!glow_) glow_ = std::make_unique<juce::GlowEffect>();
  // The glow is rendered at the display's pixel scale to stay sharp: width 34 at scale 2 makes an
  // image 68 pixels wide. The floor of 1 below avoids an image without pixels.
  const float s = juce::jmax(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
  juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt(width * s)),
                    juce::jmax(1, juce::roundToInt(height * s)), true);
  {
    juce::Graphics ig(image);
    const juce::Rectangle<float> square((width - iconSize) * 0.5f * s, (height - iconSize) * 0.5f * s, iconSize * s,
                                        iconSize * s);
    d.drawWithin(ig, square, juce::RectanglePlacement::centred, 1.0f);
  }
  {
    juce::Graphics::ScopedSaveState saved(g);
    // Undoes the enlargement, so one image pixel lands on one physical pixel.
    g.addTransform(juce::AffineTransform::scale(1.0f / s));
    glow_->setGlowProperties(3.9f, colour);
    glow_->applyEffect(image, g, s, 0.2f);
  }
  const juce::Rectangle<float> square((width - iconSize) * 0.5f, (height - iconSize) * 0.5f, iconSize, iconSize);
  // The effect was drawn at an opacity of only 0.2, so the icon goes on top once more at full
  // strength.
  d.drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
void PatcherToolbarItemComponent::refreshStatus(bool checked, t_object *view) {
  // Without notification, a status refresh doesn't reach the button's listeners like a click.
  setToggleState(checked, juce::dontSendNotification);
  updateCaption(definition, view);
  // setToggleState() repaints only when the state flips, but what the view paints over the icon
  // can change without that.
  if (commandFlags() & paintOverFlag) repaint();
}
