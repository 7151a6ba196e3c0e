/*
 * Puts a prompt, a text editor and two buttons into a window that ends its own modal state.
 * Clicks, Return and Escape all come together in buttonClicked, which passes the result to the
 * window. The window owns the content component, while the content keeps a plain pointer back to
 * the window for closing and dragging it. The edited text lives in the editor, so it has to be
 * read before the window is deleted.
 */
#include "uikit/ModalEditorWindow.h"

#include "uikit/String_tr.h"
#include "uikit/theme.h"

namespace {

// How far the window sits below and right of its owner's corner.
constexpr int kOffset = 25;
// Property key by which isModalEditorWindow knows these windows without a cast.
const juce::Identifier kMarker("zelModalEditorWindow");

juce::Rectangle<int> userAreaAt(juce::Point<int> p) {
  const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p);
  // An empty rectangle means that no display was found.
  return display ? display->userArea : juce::Rectangle<int>();
}

}  // namespace

ModalEditorComponent::ModalEditorComponent(juce::Component *window, const juce::String &text,
                                           const juce::String &prompt, bool returnEndsEditing)
    : okButton(String_tr("OK")), cancelButton(String_tr("Cancel")), window_(window) {
  // Font and text colour come before setText because a juce::TextEditor applies them to text added
  // afterwards.
  editor.setFont(zel::uikit::interfaceFont(14.f, juce::Font::plain));
  editor.setColour(juce::TextEditor::backgroundColourId, zel::uikit::themeColour("jed_background"));
  editor.setColour(juce::TextEditor::textColourId, zel::uikit::themeColour("jed_defaulttext"));
  editor.setColour(juce::TextEditor::highlightedTextColourId, zel::uikit::themeColour("jed_defaulttext"));
  editor.setColour(juce::TextEditor::highlightColourId, zel::uikit::themeColour("jed_hilite"));
  // The caret colour lives in the look-and-feel all components share.
  getLookAndFeel().setColour(juce::CaretComponent::caretColourId, zel::uikit::themeColour("jed_defaulttext"));
  editor.setMultiLine(true, true);
  // Only with this off does the editor report Return to its listener, which then acts as a click
  // on OK.
  editor.setReturnKeyStartsNewLine(!returnEndsEditing);
  editor.setText(text, false);
  editor.setBorder(juce::BorderSize<int>(1));
  editor.setScrollbarsShown(true);
  editor.addListener(this);
  addAndMakeVisible(editor);
  for (auto *b : {&okButton, &cancelButton}) {
    // buttonClicked tells the buttons apart by name, so the name has to equal the translated
    // caption it compares with.
    b->setName(b->getButtonText());
    b->addListener(this);
    addAndMakeVisible(*b);
  }
  promptLabel.setText(prompt, juce::dontSendNotification);
  promptLabel.setColour(juce::Label::textColourId, zel::uikit::themeColour("toolbar_enabled_off"));
  addAndMakeVisible(promptLabel);
}

ModalEditorComponent::~ModalEditorComponent() {
  editor.removeListener(this);
  okButton.removeListener(this);
  cancelButton.removeListener(this);
}

// The editor stretches with the window while the buttons keep to the lower right corner. In an
// area of 400 by 240, the editor spans y 44 to 193 and the buttons start at 204, Cancel from x 267
// to 318 and OK from 326 to 377.
void ModalEditorComponent::resized() {
  const int w = getWidth(), h = getHeight();
  editor.setBounds(21, 44, w - 43, h - 91);
  okButton.setBounds(w - 74, h - 36, 51, 18);
  cancelButton.setBounds(w - 133, h - 36, 51, 18);
  promptLabel.setBounds(21, 17, promptLabel.getFont().getStringWidth(promptLabel.getText()) + 7, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g) {
  g.fillAll(zel::uikit::themeColour("projectwindow_background"));
}

// Pressing and dragging the bare background moves the window; the child components receive their
// own presses.
void ModalEditorComponent::mouseDown(const juce::MouseEvent &) { windowAtPress_ = window_->getPosition(); }

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e) {
  // The offset is the whole distance since the press, so it is added to the position stored then,
  // not to the current one.
  window_->setTopLeftPosition(windowAtPress_ + e.getOffsetFromDragStart());
}

void ModalEditorComponent::buttonClicked(juce::Button *b) {
  if (b->getName() == String_tr("OK"))
    window_->exitModalState(1);
  else if (b->getName() == String_tr("Cancel"))
    window_->exitModalState(0);
}

// Called only when Return does not start a new line.
void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &) { buttonClicked(&okButton); }
// Takes the path of the Cancel button, so the modal state ends with 0.
void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { buttonClicked(&cancelButton); }

//==============================================================================
ModalEditorWindow::ModalEditorWindow(juce::Component *owner, const juce::String &text, const juce::String &prompt,
                                     bool returnEndsEditing)
    : juce::ResizableWindow({}, juce::Colour(0xffffffff), true),
      juce::ComponentMovementWatcher(owner),
      owner_(owner),
      content_(new ModalEditorComponent(this, text, prompt, returnEndsEditing)) {
  getProperties().set(kMarker, true);
  setWantsKeyboardFocus(false);
  setResizable(true, true);
  // The window now deletes the content; content_ is only a pointer for access. With false, the
  // content follows the window's size, so the setBounds below also lays out the editor and
  // buttons.
  setContentOwned(content_, false);
  const auto corner = owner_->getScreenPosition();
  setBounds(placeFor(corner, userAreaAt(corner)));
}

ModalEditorWindow::~ModalEditorWindow() = default;

// An owner at (1700, 900) in an area of 1920 by 1040 gives (1725, 925) at first. The right edge
// 2143 and the bottom 1185 both pass the area, so the window moves to (1502, 780).
juce::Rectangle<int> ModalEditorWindow::placeFor(juce::Point<int> ownerTopLeft, juce::Rectangle<int> area) {
  juce::Rectangle<int> r(ownerTopLeft.x + kOffset, ownerTopLeft.y + kOffset, kWidth, kHeight);
  if (r.getRight() > area.getRight()) r.setX(area.getRight() - kWidth);
  if (r.getBottom() > area.getBottom()) r.setY(area.getBottom() - kHeight);
  return r;
}

// Null gives false, as does a component without the property.
bool ModalEditorWindow::isModalEditorWindow(const juce::Component *c) {
  return c && (bool)c->getProperties()[kMarker];
}

void ModalEditorWindow::getEditorText(juce::String &out) const { out = content_->editor.getText(); }

void ModalEditorWindow::paint(juce::Graphics &g) { g.fillAll(zel::uikit::themeColour("projectwindow_background")); }

// A resize of the owner alone changes nothing. A move puts the window back at the fixed offset,
// dropping any place the user dragged it to, and toFront also asks for keyboard focus.
void ModalEditorWindow::componentMovedOrResized(bool wasMoved, bool) {
  if (!wasMoved) return;
  setTopLeftPosition(owner_->getScreenPosition() + juce::Point<int>(kOffset, kOffset));
  toFront(true);
}
