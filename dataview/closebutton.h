// "closebutton": a 13 x 13 round close control. The box draws nothing
// itself; each patcher view gets a CloseButtonBoxComponent (the toolkit's
// CloseButton painting the box's colours), which the view owns. A click
// goes button -> listener -> box ("click"), and the box tells its clients
// "mousedown". Main thread only.
#pragma once

#include <memory>

#include "uikit/CloseButton.h"
#include "zel/jbox.h"

class CloseButtonBoxComponent;

struct t_closebutton {
  t_jbox box;
  CloseButtonBoxComponent *component;  // the latest view's; not owned, never used to reach it
  t_jrgba bgcolor;
  t_jrgba color;
};

class CloseButtonBoxListener : public juce::Button::Listener {
 public:
  explicit CloseButtonBoxListener(t_object *box) : box(box) {}
  void buttonClicked(juce::Button *) override;
  t_object *getBox() const { return box; }

 private:
  t_object *box;
};

class CloseButtonBoxComponent : public CloseButton {
 public:
  CloseButtonBoxComponent();
  ~CloseButtonBoxComponent() override;
  // Replaces (deletes) the listener held before.
  void setBoxListener(std::unique_ptr<CloseButtonBoxListener> listener);
  CloseButtonBoxListener *getBoxListener() const { return listener.get(); }

 protected:
  // The box's "bgcolor" and "color", each component limited to 0..1; the
  // theme's without a box.
  std::pair<juce::Colour, juce::Colour> fillAndCross() const override;

 private:
  std::unique_ptr<CloseButtonBoxListener> listener;
};
