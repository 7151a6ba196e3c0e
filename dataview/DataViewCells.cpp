// Check box and slider cells: the value read from the client on every
// refresh, a toggle sent inside begin and end notices, slider moves alone.
#include "dataview/DataViewCells.h"

#include "dataview/DataViewComponent.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : DataTableComponent(owner, flags, option), button_(juce::String()) {
  button_.colourName = ps_zelwindow_posttext;
  if (owner) button_.font = owner->getCellFont();
  // The button flips its own toggle state, and on the press rather than the release, so
  // buttonStateChanged() already sees the new state.
  button_.setClickingTogglesState(true);
  button_.setTriggeredOnMouseDown(true);
  // Neither the button nor a click on it takes the keyboard focus, so typing keeps going where it
  // went before.
  button_.setWantsKeyboardFocus(false);
  button_.setMouseClickGrabsKeyboardFocus(false);
  button_.addListener(this);
  addAndMakeVisible(button_);
}

CheckBoxCustomComponent::~CheckBoxCustomComponent() { button_.removeListener(this); }

void CheckBoxCustomComponent::resized() { button_.setBounds(getLocalBounds().reduced(2)); }

void CheckBoxCustomComponent::setState() {
  // value_ is updated together with the button. Were it left behind, the next state callback, even
  // one for a mere hover, would take the difference for a user's toggle and send it.
  value_ = owner_ ? owner_->getSectionCellIntegerValue(section_, row_, column_) : 0;
  button_.setToggleState(value_ != 0, juce::dontSendNotification);
}

bool CheckBoxCustomComponent::returnKeyPressed() {
  button_.triggerClick();
  return true;
}

// The click is only noted here. buttonStateChanged() passes it on after any new value has been
// sent, so the owner hears of the value first.
void CheckBoxCustomComponent::buttonClicked(juce::Button *) { clicked_ = true; }

void CheckBoxCustomComponent::buttonStateChanged(juce::Button *) {
  // The client's code runs inside the notices below and may delete this cell or the owner. Both
  // are therefore watched, and what the later calls need is copied to locals.
  juce::Component::SafePointer<CheckBoxCustomComponent> self(this);
  const bool ticked = button_.getToggleState();
  // A button also reports hover and press changes here. Only a tick that differs from value_ is
  // sent: with value_ 0, ticking sends 1, and the callbacks that follow find both equal.
  if (ticked != (value_ != 0) && owner_) {
    value_ = ticked ? 1 : 0;
    juce::Component::SafePointer<DataViewComponent> owner(owner_);
    t_jdv_section *s = section_;
    const int row = row_, column = column_;
    const int value = (int)value_;
    owner->notifyBeginChange(s, row, column);
    if (owner) owner->setSectionCellIntegerValue(s, row, column, value);
    if (owner) owner->notifyEndChange(s, row, column);
  }
  // self is tested before clicked_, as reading a member of a deleted cell would be invalid.
  if (self && clicked_) {
    clicked_ = false;
    notifyClicked();
  }
}

//==============================================================================
SliderCustomComponent::SliderCustomComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : DataTableComponent(owner, flags, option),
      slider_(juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft) {
  slider_.setName(juce::String());
  slider_.addListener(this);
  slider_.setWantsKeyboardFocus(false);
  slider_.setMouseClickGrabsKeyboardFocus(false);
  if (flags & 0x1) slider_.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
  // An interval of 0 means no steps, so any value from 0 to 1 can be set.
  if (flags & 0x2) slider_.setRange(0.0, 1.0, 0.0);
  takesDoubleClickDefault_ = (flags & 0x4) != 0;
  addAndMakeVisible(slider_);
}

SliderCustomComponent::~SliderCustomComponent() { slider_.removeListener(this); }

// Runs after the row reference is set, and again on each refresh of a kept cell, so the default
// follows the client.
void SliderCustomComponent::initialize() {
  double value = 0;
  // No modifier keys: only a double click returns to the default.
  if (takesDoubleClickDefault_ && owner_ && owner_->getSliderDoubleClickValue(section_, row_, column_, &value))
    slider_.setDoubleClickReturnValue(true, value, juce::ModifierKeys());
}

void SliderCustomComponent::resized() { slider_.setBounds(getLocalBounds().reduced(2)); }

void SliderCustomComponent::setState() {
  const double v = owner_ ? owner_->getSectionCellDoubleValue(section_, row_, column_) : 0;
  slider_.setValue(v, juce::sendNotificationAsync);
}

// A JUCE slider calls this during a drag by default, so the client gets the values in between and
// not just the last.
void SliderCustomComponent::sliderValueChanged(juce::Slider *) {
  if (owner_) owner_->setSectionCellDoubleValue(section_, row_, column_, slider_.getValue());
}
