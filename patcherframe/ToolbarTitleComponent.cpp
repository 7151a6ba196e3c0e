/*
 * Paints the title in two faces side by side. On each paint the title, the focus and the colours
 * are read afresh, so the component holds no copy that could go stale. splitTitle measures the
 * bold part to place the light one, which is why it needs the same bold font that paint draws
 * with. Fonts come from a cache shared by all instances.
 */
#include "patcherframe/ToolbarTitleComponent.h"

#include <map>

#include "graphics/FontFamilies.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

namespace {

juce::Font resolveFace(const juce::String &name) {
  // JUCE names a face by family and style; "Lato Bold" is the family "Lato"
  // in the style "Bold" unless a family of the whole name is installed.
  if (zel::graphics::isInstalledFontFamily(name))
    return juce::Font(name, ToolbarTitleComponent::fontSize, juce::Font::plain);
  const int space = name.lastIndexOfChar(' ');
  // Above 0 rather than at least 0: a leading space would leave an empty family name.
  if (space > 0) {
    const juce::String base = name.substring(0, space), face = name.substring(space + 1);
    if (juce::Font::findAllTypefaceStyles(base).contains(face)) return juce::Font(base, face, ToolbarTitleComponent::fontSize);
  }
  return juce::Font(name, ToolbarTitleComponent::fontSize, juce::Font::plain);
}

}  // namespace

juce::Font ToolbarTitleComponent::interfaceFontWithStyle(const juce::String &style) {
  // A missing or empty system font falls back to Lato. A name without "Regular" passes through
  // unchanged, so bold and light then share one face.
  t_symbol *family = systemfontsym();
  const juce::String name = (family && family->s_name[0] ? juce::String::fromUTF8(family->s_name)
                                                         : juce::String("Lato Regular"))
                                .replace("Regular", style);
  // Listing the installed faces is slow: each name is resolved once
  // (fonts are used on the message thread only).
  static std::map<juce::String, juce::Font> resolved;
  // Looked up first, since emplace alone would run resolveFace on every call.
  auto it = resolved.find(name);
  if (it == resolved.end()) it = resolved.emplace(name, resolveFace(name)).first;
  return it->second;
}

ToolbarTitleComponent::Parts ToolbarTitleComponent::splitTitle(const juce::String &title, const juce::Font &bold,
                                                                int width) {
  Parts p;
  // "My Patch 2" splits after index 8 into "My Patch " and "2". If the bold part measures 70.6,
  // lightX is 70 + 4 = 74, and the light part is drawn only in widths of 80 or more. Keeping the
  // space in the bold part makes the gap between the words part of the measured width.
  const int space = title.lastIndexOfChar(' ');
  p.bold = space < 0 ? title : title.substring(0, space + 1);
  p.light = space < 0 ? juce::String() : title.substring(space + 1);
  p.lightX = (int)bold.getStringWidthFloat(p.bold) + textInset;
  p.drawLight = space >= 0 && p.lightX < width - 5;
  return p;
}

juce::String ToolbarTitleComponent::getTitle() const {
  t_object *view = getCurrentPatcherView();
  t_symbol *t = view ? object_attr_getsym(view, ps_title) : nullptr;
  return t ? juce::String::fromUTF8(t->s_name) : juce::String();
}

juce::Colour ToolbarTitleComponent::getTextColour() const {
  juce::Colour on, off;
  getEnabledColors(on, off);
  t_object *view = getCurrentPatcherView();
  // No current view counts as unfocused.
  const bool focused = view && (t_atom_long)object_method(view, ps_hasfocus) != 0;
  return focused ? on : off;
}

void ToolbarTitleComponent::paint(juce::Graphics &g) {
  const juce::Font bold = interfaceFontWithStyle("Bold"), light = interfaceFontWithStyle("Light");
  const Parts p = splitTitle(getTitle(), bold, getWidth());
  g.setColour(getTextColour());
  g.setFont(bold);
  g.drawText(p.bold, textInset, 0, getWidth() - textInset, getHeight(), juce::Justification::centredLeft, true);
  if (!p.drawLight) return;
  g.setFont(light);
  g.drawText(p.light, p.lightX, 0, getWidth() - p.lightX, getHeight(), juce::Justification::centredLeft, true);
}
