/*
 * Shows a title, a message, an optional link and an optional check box in one strip, and passes
 * clicks on to its listeners. setMessage answers whether the bar should be hidden but does not
 * hide it, so the caller must act on the result. A press in the square at the right end arms the
 * clear button, and the drag and release after it settle whether it counts. The check box writes
 * the same preference that setMessage reads for the next message with that key.
 */
#include "patcherframe/MessageBarComponent.h"

#include <algorithm>
#include <cmath>

#include "uikit/CheckBoxToggleButton.h"
#include "uikit/ZelHyperlinkButton.h"
#include "uikit/theme.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/simpleprefs.h"
#include "zel/symbol.h"

namespace {

constexpr float kFontHeight = 14.0f;

bool userAskedNotToShow(t_symbol *key) {
  t_dictionary *d = key ? simpleprefs_dictionary() : nullptr;
  t_atom_long v = 0;
  // A null key, no dictionary or no stored entry all count as not asked, so the message is shown.
  if (!d || dictionary_getlong(d, key, &v) != KERR_NONE) return false;
  return v != 0;
}

}  // namespace

MessageBarComponent::MessageBarComponent() : font(zel::uikit::interfaceFont(kFontHeight)) { setBounds(0, 0, 0, height); }

MessageBarComponent::~MessageBarComponent() {
  removeLink();
  checkBox.reset();
}

void MessageBarComponent::addListener(MessageBarComponentListener *l) {
  if (l) listeners.addIfNotAlreadyThere(l);
}
void MessageBarComponent::removeListener(MessageBarComponentListener *l) { listeners.removeFirstMatchingValue(l); }

juce::Font MessageBarComponent::underlined() const {
  juce::Font f = font;
  f.setUnderline(true);
  return f;
}

void MessageBarComponent::removeLink() {
  // The button is built from the URL object, so it goes first.
  linkButton.reset();
  linkUrl.reset();
}

bool MessageBarComponent::setMessage(const juce::String &t, const juce::String &m, const juce::String &linkText,
                                     const juce::String &url, t_symbol *key, const juce::String &label) {
  title = t;
  message = m;
  const bool hidden = message.isEmpty() || userAskedNotToShow(key);
  // A hidden bar drops its link, key and check box, so nothing from an earlier message is left
  // behind.
  if (hidden) {
    removeLink();
    dontShowAgainKey = nullptr;
    checkBox.reset();
  } else {
    setDontShowAgain(key, label);
    if (linkText.isNotEmpty() || url.isNotEmpty())
      addHyperLink(linkText, url);
    else
      removeLink();
  }
  repaint();
  return hidden;
}

void MessageBarComponent::setDontShowAgain(t_symbol *key, const juce::String &label) {
  dontShowAgainKey = key;
  if (!key) {
    checkBox.reset();
    return;
  }
  // An existing box stays, with its label and tick; only the key above is replaced.
  if (checkBox) return;
  const juce::String text = label.isNotEmpty() ? label : juce::String::fromUTF8(str_tr("Don't show again"));
  checkBox = std::make_unique<CheckBoxToggleButton>(text);
  checkBox->font = font;
  checkBox->colourName = ps_inspector_disabled_text;
  addAndMakeVisible(*checkBox);
  checkBox->addListener(this);
  resized();
}

void MessageBarComponent::addHyperLink(const juce::String &text, const juce::String &url) {
  // Clearing first means a second call replaces the link and does not add another.
  removeLink();
  linkUrl = std::make_unique<juce::URL>(url);
  linkButton = std::make_unique<ZelHyperlinkButton>(text, *linkUrl);
  addAndMakeVisible(*linkButton);
  linkButton->addListener(this);
  resized();
}

int MessageBarComponent::textsWidth() const {
  int w = font.getStringWidth(message);
  if (title.isNotEmpty()) w += font.getStringWidth(title) + font.getStringWidth(":");
  return w;
}

// resized adds 30 to this, so the cap starts a link at most 6 pixels before the right edge: a 400
// pixel bar gives at most 364, and so a start of 394.
int MessageBarComponent::hyperLinkWidth() const { return std::min(textsWidth(), getWidth() - 36); }

int MessageBarComponent::messageX() const {
  const int titleWidth = title.isEmpty() ? 0 : font.getStringWidth(title);
  // The colon's width counts even without a title. With a 4 pixel colon, a 50 pixel title puts the
  // message at 70, and no title puts it at 20.
  return titleWidth + font.getStringWidth(":") + 16;
}

//==============================================================================
void MessageBarComponent::mouseDown(const juce::MouseEvent &e) {
  // The clear zone is a square as wide as the bar is high: at 400 by 26 it begins at x 374.
  // Returning here keeps the press from also counting as a click on the bar.
  if (e.x >= getWidth() - getHeight()) {
    clearPressed = clearHovered = true;
    repaint();
    return;
  }
  // A listener may delete the bar or unregister others during its call. The weak pointer is tested
  // before the list is touched again, and the index is checked against the current size.
  juce::Component::SafePointer<MessageBarComponent> self(this);
  for (int i = listeners.size(); --i >= 0 && self;)
    if (i < listeners.size()) listeners[i]->messageBarClicked(*this);
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!clearPressed) return;
  const int w = getWidth(), h = getHeight();
  // Drag events go on outside the bar, so both ends of each range are tested. Leaving the square
  // releases the button's look, and coming back presses it again.
  const bool over = e.y >= 0 && e.y < h && e.x >= w - h && e.x < w;
  if (over == clearHovered) return;
  clearHovered = over;
  repaint();
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &) {
  if (!clearPressed) return;
  // Read before the next line wipes it. The flags are reset before the listeners run, since one of
  // them may delete the bar.
  const bool clear = clearHovered;
  clearHovered = clearPressed = false;
  repaint();
  if (!clear) return;
  juce::Component::SafePointer<MessageBarComponent> self(this);
  for (int i = listeners.size(); --i >= 0 && self;)
    if (i < listeners.size()) listeners[i]->messageBarClearButtonClicked(*this);
}

void MessageBarComponent::buttonClicked(juce::Button *b) {
  // The check box is dealt with here and listeners don't hear of it. Unticking stores 0, which
  // userAskedNotToShow reads as permission to show.
  if (checkBox && b == checkBox.get()) {
    if (t_dictionary *d = dontShowAgainKey ? simpleprefs_dictionary() : nullptr)
      dictionary_appendlong(d, dontShowAgainKey, checkBox->getToggleState() ? 1 : 0);
    return;
  }
  if (!linkButton || b != linkButton.get()) return;
  juce::Component::SafePointer<MessageBarComponent> self(this);
  for (int i = listeners.size(); --i >= 0 && self;)
    if (i < listeners.size()) listeners[i]->messageBarLinkButtonClicked(*this, b);
}

//==============================================================================
void MessageBarComponent::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  g.setGradientFill(juce::ColourGradient(juce::Colour(255, 242, 182), 0.f, 0.f, juce::Colour(250, 231, 147), 0.f,
                                         (float)h, false));
  g.fillAll();
  g.setColour(juce::Colours::black);
  if (title.isNotEmpty()) {
    const juce::Font u = underlined();
    g.setFont(u);
    g.drawText(title, 10, 0, w - h, h, juce::Justification::centredLeft, true);
    // The text layout leaves a font's underline out: drawn by hand under the baseline.
    const float baseline = ((float)h - u.getHeight()) * 0.5f + u.getAscent();
    // Capped at the width the title is drawn in, so the line does not run on past a shortened
    // title.
    const int under = std::min(u.getStringWidth(title), w - h);
    if (under > 0) g.fillRect(10.f, std::floor(baseline) + 1.f, (float)under, 1.f);
    g.setFont(font);
    g.drawText(":", u.getStringWidth(title) + 10, 0, 100, h, juce::Justification::centredLeft, true);
  }
  const int x = messageX();
  // 22 pixels at the right are kept free, so 23 is the least that leaves the message any width.
  if (w - x >= 23) {
    g.setFont(font);
    g.drawText(message, x, 0, w - x - 22, h, juce::Justification::centredLeft, true);
  }
  // Centres the 12 pixel circle vertically and uses the same margin at the right: height 26 gives
  // 7, so the circle spans w - 19 to w - 7.
  const float c = (float)h * 0.5f - 6.f;
  float cx = (float)w - (c + 12.f), cy = c;
  // A pressed button is drawn one pixel down and to the right.
  if (clearPressed && clearHovered) {
    cx += 1.f;
    cy += 1.f;
  }
  g.setColour(juce::Colour(128, 128, 128));
  g.fillEllipse(cx, cy, 12.f, 12.f);
  g.setColour(juce::Colours::white.withAlpha(0.8f));
  g.drawLine(cx + 3.f, cy + 3.f, cx + 9.f, cy + 9.f, 1.5f);
  g.drawLine(cx + 3.f, cy + 9.f, cx + 9.f, cy + 3.f, 1.5f);
  g.setColour(juce::Colour(182, 186, 192));
  // The half pixel centres the line on the bar's last pixel row.
  g.drawLine(0.f, (float)h - 0.5f, (float)w, (float)h - 0.5f, 1.f);
}

void MessageBarComponent::resized() {
  const int w = getWidth(), h = getHeight();
  if (linkButton) {
    const juce::Font u = underlined();
    linkButton->setFont(u, false, juce::Justification::centred);
    linkButton->setBounds(hyperLinkWidth() + 30, 0, u.getStringWidth(linkButton->getButtonText()) + 3, h);
  }
  if (checkBox) {
    // Font height plus 7 makes room for the box beside its label: a height of 14 adds 21 to the
    // label's width.
    const int cw = (int)(checkBox->font.getHeight() - 1.f + 8.f) + font.getStringWidth(checkBox->getButtonText());
    // The box ends 12 pixels left of the clear circle: at 400 by 26 the circle starts at 381 and
    // the box ends at 369.
    checkBox->setBounds((int)((float)w - ((float)h * 0.5f - 6.f + 12.f)) - cw - 12, 0, cw, h);
    const int texts = font.getStringWidth(title) + font.getStringWidth(":") + font.getStringWidth(message);
    // The box gives way to the texts in a narrow bar: 120 for the box and 200 for the texts need a
    // width above 368.
    checkBox->setVisible(w > cw + texts + 12 + 36);
  }
}
