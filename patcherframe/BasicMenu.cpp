/*
 * Draws a one-line label with an arrow inside a component it does not own, and runs a pop-up of
 * its items on a click. Painting also records the text height, which a later click uses to place
 * the pop-up; it is 0 until the first paint. A choice comes back as a menu id, becomes an index
 * into the items and then reaches the itemSelected hook.
 */
#include "patcherframe/BasicMenu.h"

#include "patcherframe/PatcherToolbarComponent.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/object_method.h"
#include "zel/object_register.h"

namespace {

bool contextClick(const juce::ModifierKeys &m) {
  return m.isRightButtonDown() || (m.getRawFlags() & juce::ModifierKeys::superModifier) != 0;
}

t_object *objectAnswer(t_object *x, t_symbol *message) {
  return x ? static_cast<t_object *>(object_method(x, message)) : nullptr;
}

}  // namespace

BasicMenu::BasicMenu(juce::Component *o, t_object *c, t_object *v) : owner(o), controlObject(c), patcherView(v) {}

juce::Font BasicMenu::menuFont() {
  t_symbol *family = systemfontsym();
  // A null symbol and an empty name both lead to the font built from the size alone.
  const juce::String name = family && family->s_name[0] ? juce::String::fromUTF8(family->s_name) : juce::String();
  juce::Font f = name.isEmpty() ? juce::Font(fontSize) : juce::Font(name, fontSize, juce::Font::plain);
  return f.boldened();
}

juce::String BasicMenu::getShownText() const {
  if (const MenuItem *m = getSelectedItem()) return m->text;
  return text;
}

void BasicMenu::paintMenu(juce::Graphics &g, juce::Colour colour) {
  if (!owner) return;
  const int w = owner->getWidth(), h = owner->getHeight();
  const juce::Font font = menuFont();
  g.setFont(font);
  g.setColour(colour);
  const juce::String shown = getShownText();
  g.drawText(shown, textX, 0, w - 12, h, juce::Justification::centredLeft, ellipsis);
  textHeight = font.getHeight();
  // A 40 pixel text in mode 1 puts the arrow's centre at 8 + 40 + 8 = 56; in other modes a 100
  // pixel owner puts it at 92.
  const float x = arrowMode == 1 ? (float)textX + font.getStringWidthFloat(shown) + (float)arrowGap
                                 : (float)(w - arrowGap);
  // The lower tip of the arrow: height 20 and text height 15 give 10 - 7.5 + 10.5 = 13, with the
  // base 5 pixels above.
  const float tipY = h * 0.5f - 0.5f * textHeight + 0.7f * textHeight;
  juce::Path arrow;
  arrow.addTriangle(x, tipY, x - 3.0f, tipY - 5.0f, x + 3.0f, tipY - 5.0f);
  g.fillPath(arrow);
}

void BasicMenu::mouseDownMenu(const juce::MouseEvent &e) {
  if (!owner || contextClick(e.mods)) return;
  // Null passes through both lookups, so a missing view or window only skips the attach after a
  // choice.
  t_object *window = objectAnswer(patcherView, ps_getwind);
  t_object *assoc = objectAnswer(window, ps_getassoc);
  juce::PopupMenu menu;
  // Ids start at 1 because the pop-up answers 0 when dismissed. A separator uses up an index:
  // item, separator, item gives ids 1 and 3, and 3 turns back into index 2.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].separator)
      menu.addSeparator();
    else
      menu.addItem((int)i + 1, items[i].text, true, (int64_t)i == selected_);
  }
  const juce::Point<int> origin = owner->getScreenPosition();
  const int w = owner->getWidth(), h = owner->getHeight();
  const juce::Rectangle<int> target(origin.x + 10, juce::roundToInt(origin.y + h / 2 - textHeight / 2), w - 10,
                                    juce::roundToInt(textHeight));
  // The owner can be deleted while the menu is up, and again inside itemSelected, so it is checked
  // after both.
  juce::Component::SafePointer<juce::Component> alive(owner);
  const int chosen = PatcherToolbarComponent::runPopup(menu, juce::PopupMenu::Options().withTargetScreenArea(target));
  if (chosen <= 0 || !alive) return;
  if (assoc && controlObject) object_attach_byptr(controlObject, assoc);
  setSelectedIndex(chosen - 1);
  itemSelected();
  if (alive) owner->repaint();
}
