/*
 * Draws the frame, caption and compile icon around a code editor and sorts the mouse between the
 * icon and the box view. The owner object supplies the background colour and caption at each paint
 * and receives the compile message. A press sets either pressed_, for the icon, or forwarding_,
 * for the box view, and the drag and release that follow go by these flags. The icon is loaded
 * once and shared by the instances.
 */
#include "texteditor/editor/CodeBoxComponent.h"

#include <cmath>

#include "graphics/DrawableRemapper.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "texteditor/editor/CodeColourScheme.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/symbol.h"

namespace {

constexpr t_fourcc kSvg = ((t_fourcc)'s' << 24) | ((t_fourcc)'v' << 16) | ((t_fourcc)'g' << 8) | (t_fourcc)' ';

// One icon for every code box; a failed look-up is not tried again.
std::unique_ptr<juce::Drawable> &icon() {
  static std::unique_ptr<juce::Drawable> d;
  return d;
}

void loadIcon() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  char name[MAX_PATH_CHARS] = "compile.svg";
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, &kSvg, 0) != 0) return;
  char native[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(path, name, native, 0) != 0 || !native[0]) return;
  const juce::File file(juce::String::fromUTF8(native));
  std::unique_ptr<juce::XmlElement> xml = juce::XmlDocument::parse(file);
  if (!xml) return;
  icon() = juce::Drawable::createFromSVG(*xml);
}

// Limits to 0..1 first, so the result stays within 0..255; 0.5 gives 127.5, which rounds to 128.
juce::uint8 byte(double v) { return (juce::uint8)std::lround(juce::jlimit(0.0, 1.0, v) * 255.0); }

juce::Colour attrColour(t_object *o, const char *name) {
  t_jrgba c{0, 0, 0, 1};
  object_attr_getjrgba(o, gensym(name), &c);
  return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

// Runs clockwise from the bottom left; only the upper corners are curved, by 10 pixels.
juce::Path roundedTop(float w, float bottom) {
  juce::Path p;
  p.startNewSubPath(0, bottom);
  p.lineTo(0, 10);
  p.quadraticTo(0, 0, 10, 0);
  p.lineTo(w - 10, 0);
  p.quadraticTo(w, 0, w, 10);
  p.lineTo(w, bottom);
  p.closeSubPath();
  return p;
}

}  // namespace

CodeBoxComponent::CodeBoxComponent(t_object *owner, bool drawicon)
    : owner_(owner), editor_(std::make_unique<JedTextEditor>(owner)), drawicon_(drawicon) {
  addAndMakeVisible(editor_->getAnnotationComponent());
  loadIcon();
  resized();
  getCodeEditor().addJedListener(this);
}

// The listener has to be removed while editor_ still exists, since getCodeEditor() reaches through
// it.
CodeBoxComponent::~CodeBoxComponent() {
  getCodeEditor().removeJedListener(this);
  editor_.reset();
}

bool CodeBoxComponent::hasIcon() { return icon() != nullptr; }

void CodeBoxComponent::setMargin(double margin) {
  margin_ = (int)std::lround(margin);
  resized();
}

// At 200 by 100 with a margin of 8 the editor gets (8, 16, 184, 68); in the sidebar it gets the
// full height. setInsidebar() only stores its flag, so a layout must follow it.
void CodeBoxComponent::resized() {
  const int w = getWidth(), h = getHeight();
  const int t = insidebar_ ? 0 : bandHeight;
  const int e = insidebar_ ? juce::jmax(0, h) : juce::jmax(0, h - 2 * bandHeight);
  editor_->getAnnotationComponent().setBounds(margin_, t, juce::jmax(0, w - 2 * margin_), e);
}

juce::Rectangle<float> CodeBoxComponent::iconBounds() const {
  return {10.0f, (float)getHeight() - 13.6f, 10.2f, 10.2f};
}

// Reaches past the drawn icon: at a height of 100 the zone runs to x 23 and y 100, the icon to
// 20.2 and 96.6.
bool CodeBoxComponent::inIconZone(juce::Point<float> p) const {
  const float h = (float)getHeight();
  return p.x >= 10 && p.x <= 23 && p.y >= h - 13.6f && p.y <= h;
}

void CodeBoxComponent::paint(juce::Graphics &g) {
  if (insidebar_) return;
  const float W = (float)getWidth(), H = (float)getHeight();
  const float m = (float)margin_;
  t_symbol *caption = nullptr;
  object_method(owner_, ps_getcaption, &caption);
  const juce::String text = juce::String::fromUTF8(caption ? symbol_tr(caption)->s_name : "");
  const juce::Font font(juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::bold);
  g.setColour(attrColour(owner_, "bgcolor"));
  // Four pieces leave the middle to the editor and overlap its edge by a pixel. The last one is H
  // high and is cut off at the component's edge.
  g.fillPath(roundedTop(W, 17));
  g.fillRect(juce::Rectangle<float>(0, 16, m + 1, H - 32));
  g.fillRect(juce::Rectangle<float>(W - m - 1, 16, m + 1, H - 32));
  g.fillRect(juce::Rectangle<float>(0, H - 17, W, H));
  g.setColour(juce::Colours::darkgrey.withAlpha(0.7f));
  g.strokePath(roundedTop(W, H), juce::PathStrokeType(1.0f));
  g.setFont(font);
  g.setColour(juce::Colour(235, 234, 238));
  const int captionWidth = font.getStringWidth(text);
  // This y centres the text in the top band: at H = 100 the text box runs from -42 to 58, with its
  // middle at 8.
  g.drawText(text, (int)std::lround(W - captionWidth - 5), (int)std::lround((16 - H) / 2), captionWidth, (int)H,
             juce::Justification::centredLeft, true);
  if (drawicon_ && icon()) {
    // Works on a copy coloured for the hover state, as icon() is shared.
    DrawableRemapper remap(icon().get());
    remap.setMapColor(juce::Colours::black,
                      zel::uikit::truncatedThemeColour(hover_ ? "toolbar_enabled_on" : "toolbar_enabled_off", true));
    if (auto copy = remap.createRemappedCopy())
      copy->drawWithin(g, iconBounds(), juce::RectanglePlacement::centred, 1.0f);
  }
}

void CodeBoxComponent::mouseMove(const juce::MouseEvent &e) {
  if (insidebar_) return;
  const bool over = inIconZone(e.position);
  if (over == hover_) return;
  hover_ = over;
  repaint();
}

void CodeBoxComponent::mouseExit(const juce::MouseEvent &) {
  if (!hover_) return;
  hover_ = false;
  repaint();
}

juce::Component *CodeBoxComponent::enclosingBoxView() const { return findParentComponentOfClass<BoxComponent>(); }

void CodeBoxComponent::mouseDown(const juce::MouseEvent &e) {
  if (insidebar_) return;
  if (drawicon_ && inIconZone(e.position)) {
    pressed_ = true;
    repaint();
    return;
  }
  if (auto *canvas = findParentComponentOfClass<PatcherComponent>()) canvas->grabKeyboardFocus();
  juce::Component *box = enclosingBoxView();
  // Set until the release, the flag also stops a press that comes back from the box view from
  // being sent again.
  if (forwarding_) return;
  forwarding_ = true;
  if (box) box->mouseDown(e.getEventRelativeTo(box));
}

void CodeBoxComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!forwarding_) return;
  juce::Component *box = enclosingBoxView();
  // Cleared during the call so that a drag the box view hands back here ends at once, then set
  // again for the next one.
  forwarding_ = false;
  if (box) box->mouseDrag(e.getEventRelativeTo(box));
  forwarding_ = true;
}

void CodeBoxComponent::mouseUp(const juce::MouseEvent &e) {
  if (forwarding_) {
    forwarding_ = false;
    if (juce::Component *box = enclosingBoxView()) box->mouseUp(e.getEventRelativeTo(box));
    return;
  }
  if (insidebar_) return;
  const bool over = inIconZone(e.position);
  // Compiles only if press and release both fall in the icon zone.
  if (drawicon_ && over && pressed_) object_method(owner_, ps_compile);
  if (!over) hover_ = false;
  pressed_ = false;
  repaint();
}

void CodeBoxComponent::evaluate() { object_method(owner_, ps_compile); }
