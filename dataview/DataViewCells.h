// The check box and slider cells of a data view's table.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/DataTableComponent.h"
#include "uikit/CheckBoxToggleButton.h"

// The button shows what value_ holds, and a difference between the two is what marks a toggle by
// the user.
class CheckBoxCustomComponent : public DataTableComponent, public juce::Button::Listener {
 public:
  CheckBoxCustomComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~CheckBoxCustomComponent() override;

  void resized() override;
  void setState() override;
  bool returnKeyPressed() override;

  void buttonClicked(juce::Button *) override;
  void buttonStateChanged(juce::Button *) override;

  CheckBoxToggleButton &getButton() { return button_; }
  t_atom_long getStoredValue() const { return value_; }

 private:
  CheckBoxToggleButton button_;
  // The last number read from or sent to the client. A client's 5 shows as ticked and stays 5 here
  // until a toggle makes it 0.
  t_atom_long value_ = 0;
  // Set by buttonClicked() and cleared by buttonStateChanged() once the click is passed on.
  bool clicked_ = false;
};

// Holds no copy of the value: the slider's own value is what gets sent.
class SliderCustomComponent : public DataTableComponent, public juce::Slider::Listener {
 public:
  SliderCustomComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~SliderCustomComponent() override;

  void initialize() override;
  void resized() override;
  void setState() override;

  void sliderValueChanged(juce::Slider *) override;

  juce::Slider &getSlider() { return slider_; }

 private:
  juce::Slider slider_;
  // From flag 0x4; without it initialize() does not ask the client for a default.
  bool takesDoubleClickDefault_ = false;
};
