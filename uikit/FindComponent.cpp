/*
 * Lays out a search bar and turns what the user does in it into named messages to one master
 * object. Key presses and edits in the field and clicks on the buttons arrive through listener
 * callbacks and go out through send() without arguments. A press on a result label takes its own
 * path, because it also carries a screen position. A change of a result text runs resized() again,
 * where the measured widths of buttons and labels decide where everything stands. The bar does no
 * searching itself.
 */
#include "uikit/FindComponent.h"

#include "uikit/rowpainters.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"

namespace {

constexpr float kFontHeight = 14.0f;
constexpr int kDoneSize = 13, kMargin = 5, kTop = 3;
// Wider than this, after the buttons, the field keeps its full width.
constexpr int kRoomForFullField = 792, kFullFieldWidth = 250, kMinFieldWidth = 100;

juce::String tr(const char *text) { return juce::String::fromUTF8(str_tr(text)); }

// The listener is the one way a click gets out, as UnderlinedButton's own clicked() does nothing.
void setUpButton(UnderlinedButton &b, juce::Colour text, juce::Button::Listener *l) {
  b.setColour(juce::HyperlinkButton::textColourId, text);
  b.addListener(l);
}

// False while the component sits in no top-level window, so such a bar is painted as inactive.
bool windowIsActive(const juce::Component &c) {
  auto *window = c.findParentComponentOfClass<juce::TopLevelWindow>();
  return window && window->isActiveWindow();
}

}  // namespace

//==============================================================================
FindComponentLabel::FindComponentLabel(FindComponent &owner, const juce::String &name)
    : juce::Label(name), owner_(owner) {
  setFont(zel::uikit::interfaceFont(kFontHeight));
  setColour(juce::Label::textColourId, zel::uikit::themeColour("zelwindow_posttext"));
}

void FindComponentLabel::mouseDown(const juce::MouseEvent &) { owner_.findComponentLabelClicked(*this); }

//==============================================================================
FindComponent::FindComponent(bool selectAllVisible)
    : selectAllVisible_(selectAllVisible),
      field_(false),
      selectAll_(tr("Select All")),
      prev_(tr("Prev")),
      next_(tr("Next")),
      done_(tr("Done")),
      result1_(*this, tr("TopResults")),
      result2_(*this, tr("SubpatcherResults")) {
  using zel::uikit::themeColour;
  const juce::Colour text = themeColour("toolbar_searchbar_text");
  field_.setBackgroundColour(themeColour("toolbar_searchbar_background"));
  field_.setTextColour(text);
  field_.setMagnifyingGlassColour(text);
  field_.setHighlightBackgroundColour(themeColour("toolbar_searchbar_hilite"));
  field_.setEmptyTextColour(themeColour("toolbar_searchbar_emptytext"));
  field_.setHasClearButton(true);
  field_.setHasMagnifyingGlass(false);
  field_.getEditor().setIndents(5, 1);
  field_.getEditor().addListener(this);
  field_.addClearableTextEditorListener(this);
  for (UnderlinedButton *b : {&selectAll_, &prev_, &next_}) setUpButton(*b, text, this);
  // Done takes no focus, by key or by click, so the text field keeps it while the button is
  // pressed.
  done_.setWantsKeyboardFocus(false);
  done_.setMouseClickGrabsKeyboardFocus(false);
  done_.setBroughtToFrontOnMouseClick(false);
  done_.addListener(this);
  // Starts from the font the label chose for itself, so face and size stay and just the underline
  // is added.
  juce::Font underlined = result2_.getFont();
  underlined.setUnderline(true);
  result2_.setFont(underlined);
  addAndMakeVisible(result1_);
  addAndMakeVisible(result2_);
  addAndMakeVisible(field_);
  if (selectAllVisible_) addAndMakeVisible(selectAll_);
  addAndMakeVisible(prev_);
  addAndMakeVisible(next_);
  addAndMakeVisible(done_);
  // Comes last because the new height makes JUCE call resized(), which measures all the children.
  // At width 0 the field gets its minimum of 100 until the owner sets real bounds.
  setBounds(0, 0, 0, height);
}

// Members are destroyed after this body, so the field's editor can still be reached here.
FindComponent::~FindComponent() { field_.getEditor().removeListener(this); }

// Adds or removes just the child. The button stays a member and keeps its place in the layout, so
// Prev and Next do not move.
void FindComponent::setSelectAllVisible(bool visible) {
  if (visible == selectAllVisible_) return;
  selectAllVisible_ = visible;
  if (visible) addAndMakeVisible(selectAll_);
  else removeChildComponent(&selectAll_);
}

// Turning it off does nothing. JUCE expects a component to be on screen when it grabs the focus,
// hence the test; the text is selected even when the bar is hidden.
void FindComponent::activateFind(bool on) {
  if (!on) return;
  juce::TextEditor &e = field_.getEditor();
  if (e.isShowing()) e.grabKeyboardFocus();
  e.setHighlightedRegion({0, e.getTotalNumChars()});
}

juce::String FindComponent::getFindText() const { return field_.getEditor().getText(); }
void FindComponent::setFindText(const juce::String &text) {
  // The false suppresses the editor's change callback, so no "findtextchanged" goes out; the clear
  // button is then updated explicitly.
  field_.getEditor().setText(text, false);
  field_.updateClearButton();
}

void FindComponent::setFindResult1Text(const juce::String &text) {
  result1_.setText(text, juce::dontSendNotification);
  // The label's width follows its text and both labels are placed from the right edge, so a new
  // text needs a new layout.
  resized();
}

void FindComponent::setFindResult2Text(const juce::String &text) {
  result2_.setText(text, juce::dontSendNotification);
  resized();
}

void FindComponent::setFindEnablement(bool on) {
  for (UnderlinedButton *b : {&selectAll_, &next_, &prev_}) b->setEnabled(on);
}

void FindComponent::findComponentLabelClicked(FindComponentLabel &label) {
  if (!master_) return;
  // Labels are told apart by address: whichever is not result1_ counts as the second.
  const char *message = &label == &result1_ ? "findresults1clicked" : "findresults2clicked";
  // The method is looked up and called directly so that two doubles go along: the label's left and
  // bottom edges on the screen. A master without such a method gets nothing.
  method m = zgetfn(master_, gensym(message));
  if (!m) return;
  const auto at = label.getScreenBounds();
  zel::invoke<void>(m, master_, (double)at.getX(), (double)at.getBottom());
}

int FindComponent::fieldWidthFor(int barWidth, int buttonsWidth) {
  // A bar 700 wide with 200 of buttons leaves 500, so the field gets (500 - 40) / 3 = 153. At 792
  // the division gives 250, so the width does not jump at the limit; below 340 the minimum of 100
  // holds.
  const int room = barWidth - buttonsWidth;
  return room > kRoomForFullField ? kFullFieldWidth : std::max((room - 40) / 3, kMinFieldWidth);
}

//==============================================================================
void FindComponent::paint(juce::Graphics &g) {
  g.reduceClipRegion(getLocalBounds());
  zel::uikit::paintBarBackground(*this, g, windowIsActive(*this));
}

void FindComponent::sizeLabel(FindComponentLabel &l) {
  const int h = getHeight() - 6;
  // With the bar 26 high, h is 20: a text 50 wide gives a label of 76, and an empty one still
  // takes 26.
  const int text = l.getText().isEmpty() ? 0 : l.getFont().getStringWidth(l.getText());
  l.setSize(std::max(1, text + h + 6), h);
}

void FindComponent::resized() {
  const int w = getWidth(), h = getHeight() - 6;
  const juce::Font bold = zel::uikit::interfaceFont(kFontHeight, juce::Font::bold);
  // The height is set first because changeWidthToFitText() keeps it and replaces the width; the 6
  // is overwritten at once.
  for (UnderlinedButton *b : {&selectAll_, &next_, &prev_}) {
    b->setFont(bold, false, juce::Justification::centredLeft);
    b->setSize(6, h);
    b->changeWidthToFitText();
  }
  done_.setSize(kDoneSize, kDoneSize);
  // The field's width depends on what the buttons take, so they are measured first. Select All
  // counts even while it is hidden.
  const int buttons = selectAll_.getWidth() + next_.getWidth() + prev_.getWidth() + done_.getWidth();
  const int fw = fieldWidthFor(w, buttons);
  field_.setSize(fw, h);
  sizeLabel(result1_);
  sizeLabel(result2_);
  done_.setTopLeftPosition(w - kMargin - done_.getWidth(), (int)(getHeight() * 0.5 - done_.getHeight() * 0.5));
  field_.setTopLeftPosition(kMargin, kTop);
  selectAll_.setTopLeftPosition(fw + 10, kTop);
  prev_.setTopLeftPosition(fw + selectAll_.getWidth() + 15, kTop);
  next_.setTopLeftPosition(fw + selectAll_.getWidth() + prev_.getWidth() + 20, kTop);
  // result1_ ends where result2_ begins, so result2_ has to be placed first.
  result2_.setTopLeftPosition(w - kMargin - result2_.getWidth(), 2);
  result1_.setTopLeftPosition(result2_.getX() - result1_.getWidth(), 2);
}

//==============================================================================
void FindComponent::send(const char *message) {
  if (master_) object_method(master_, gensym(message));
}

// Escape in the field has the same effect as a click on Done.
void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { send("finddoneclicked"); }
void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &) { send("findreturnkeypressed"); }
void FindComponent::textEditorTextChanged(juce::TextEditor &) { send("findtextchanged"); }

void FindComponent::buttonClicked(juce::Button *b) {
  if (b == &done_) send("finddoneclicked");
  else if (b == &selectAll_) send("findselectallclicked");
  else if (b == &next_) send("findnextclicked");
  else if (b == &prev_) send("findprevclicked");
}
