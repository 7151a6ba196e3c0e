// "closebutton": a 13 x 13 round close control. The box draws nothing
// itself; each patcher view gets a CloseButton, which the view owns. A
// click goes button -> listener -> box ("click"), and the box tells its
// clients "mousedown". Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/jbox.h"

class CloseButton;

struct t_closebutton {
  t_jbox box;
  CloseButton *component;  // the latest view's; not owned, never used to reach it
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

class CloseButton : public juce::Button {
 public:
  CloseButton();
  ~CloseButton() override;
  // Replaces (deletes) the listener held before.
  void setBoxListener(std::unique_ptr<CloseButtonBoxListener> listener);
  CloseButtonBoxListener *getBoxListener() const { return listener.get(); }
  void paintButton(juce::Graphics &g, bool highlighted, bool down) override;

 private:
  std::unique_ptr<CloseButtonBoxListener> listener;
};
