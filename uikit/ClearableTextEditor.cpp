/*
 * Wraps a text editor in a rounded field that paints its own background, focus ring, glass and
 * clear button. Layout reserves a strip at each side for the icons in use, and painting fills
 * those strips. A click on the clear button empties the editor; the editor's change callback then
 * decides whether the button is still shown.
 */
#include "uikit/ClearableTextEditor.h"

#include <cmath>

#include "uikit/UnfocusedTextEditor.h"
#include "uikit/theme.h"

namespace {

constexpr float kFontHeight = 14.0f;
constexpr int kClearDiameter = 12;

}  // namespace

ClearableTextEditor::ClearableTextEditor(bool unfocused)
    : editor_(unfocused ? std::make_unique<UnfocusedTextEditor>() : std::make_unique<juce::TextEditor>()),
      emptyText_(juce::Colours::black.brighter(0.75f)),
      highlight_(zel::uikit::themeColour("standardappletexthilite")) {
  // The inner editor's background and outlines are transparent so that what paint() draws behind
  // it shows through.
  editor_->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
  editor_->setColour(juce::TextEditor::highlightColourId, highlight_);
  editor_->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
  editor_->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
  editor_->setPopupMenuEnabled(false);
  editor_->setIndents(5, 3);
  editor_->setFont(zel::uikit::interfaceFont(kFontHeight));
  editor_->addListener(this);
  addAndMakeVisible(*editor_);
}

// Unregisters while the editor still exists; the members are destroyed only after this body.
ClearableTextEditor::~ClearableTextEditor() { editor_->removeListener(this); }

void ClearableTextEditor::setTextColour(juce::Colour c) {
  editor_->setColour(juce::TextEditor::backgroundColourId, c.withAlpha((juce::uint8)0));
  editor_->setColour(juce::TextEditor::textColourId, c);
  editor_->setColour(juce::TextEditor::highlightedTextColourId, c);
  editor_->setColour(juce::CaretComponent::caretColourId, c);
  // The colour set above serves text typed later; text already in the editor keeps its own colour
  // until this call.
  editor_->applyColourToAllText(c);
}

void ClearableTextEditor::setEmptyTextColour(juce::Colour c) {
  emptyText_ = c;
  // The editor takes hint and colour together, so both are remembered and either setter can pass
  // on the other's value.
  editor_->setTextToShowWhenEmpty(emptyTextHint_, emptyText_);
}

void ClearableTextEditor::setEmptyText(const juce::String &text) {
  emptyTextHint_ = text;
  editor_->setTextToShowWhenEmpty(emptyTextHint_, emptyText_);
}

void ClearableTextEditor::setHighlightBackgroundColour(juce::Colour c) {
  highlight_ = c;
  editor_->setColour(juce::TextEditor::highlightColourId, c);
}

void ClearableTextEditor::setHasClearButton(bool on) {
  hasClear_ = on;
  // Worked out here because updateClearButton does nothing while the button is off, so the flag
  // may be out of date.
  clearShown_ = on && !editor_->isEmpty();
  resized();
  repaint();
}

// For a height of 20 the area runs from y 4 to 16. Painting and both mouse handlers use it, so the
// drawn circle and the clickable square stay together.
juce::Rectangle<int> ClearableTextEditor::getClearButtonArea() const {
  return {getWidth() - sideWidth, getHeight() / 2 - kClearDiameter / 2, kClearDiameter, kClearDiameter};
}

void ClearableTextEditor::mouseDown(const juce::MouseEvent &e) {
  if (getClearButtonArea().contains(e.getPosition())) clearPressed_ = true;
  repaint();
}

void ClearableTextEditor::mouseUp(const juce::MouseEvent &e) {
  // Press and release must both fall in the area, so dragging off cancels. Passing true sends the
  // change message, through which updateClearButton hides the button.
  if (clearPressed_ && getClearButtonArea().contains(e.getPosition())) editor_->setText({}, true);
  clearPressed_ = false;
  repaint();
}

void ClearableTextEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  // The smaller side decides: a field of 200 by 20 gets a radius of 8, not 80.
  const float radius = (float)std::min(juce::roundToInt(0.4 * h), juce::roundToInt(0.4 * w));
  const juce::Rectangle<float> outline(2.0f, 2.0f, (float)(w - 4), (float)(h - 4));
  g.setColour(background_);
  g.fillRoundedRectangle(outline, radius);
  // True asks about child components too; the focus sits in the inner editor, not in this
  // component.
  if (editor_->hasKeyboardFocus(true)) {
    g.setColour(highlight_);
    g.drawRoundedRectangle(outline, radius, 2.5f);
  }
  if (hasGlass_) {
    // With a height of 20, e is 4: the lens covers y 5 to 13 and the handle runs from (14, 12) to
    // (18, 16).
    const int e = h / 2 - 6;
    g.setColour(glass_);
    g.drawEllipse(7.0f, (float)(e + 1), 8.0f, 8.0f, 2.0f);
    g.drawLine(14.0f, (float)(e + 8), 18.0f, (float)(e + 12), 2.0f);
  }
  if (hasClear_ && clearShown_) {
    const auto box = getClearButtonArea().toFloat();
    g.setColour(clearPressed_ ? glass_.darker(0.4f) : glass_);
    g.fillEllipse(box);
    const float cx = (float)(w - 12), cy = (float)(h / 2);
    g.setColour(background_);
    g.drawLine(cx - 3, cy - 3, cx + 3, cy + 3, 1.0f);
    g.drawLine(cx - 3, cy + 3, cx + 3, cy - 3, 1.0f);
  }
}

// The focus ring is drawn by this component, so it must be repainted when the editor gains or
// loses focus.
void ClearableTextEditor::focusOfChildComponentChanged(FocusChangeType) { repaint(); }

void ClearableTextEditor::resized() {
  const int w = getWidth();
  // Clamping keeps the editor's width from going negative: in a field narrower than one strip the
  // glass takes all of it and the clear strip gets 0.
  const int left = hasGlass_ ? std::min(w, sideWidth) : 0;
  const int right = hasClear_ ? std::min(w - left, sideWidth) : 0;
  editor_->setBounds(left, 0, w - left - right, getHeight());
}

void ClearableTextEditor::textEditorTextChanged(juce::TextEditor &) { updateClearButton(); }

void ClearableTextEditor::updateClearButton() {
  if (!hasClear_) return;
  const bool shown = !editor_->isEmpty();
  // Repaints only when the text turns empty or stops being empty, not at each keystroke.
  if (shown == clearShown_) return;
  clearShown_ = shown;
  repaint();
}
