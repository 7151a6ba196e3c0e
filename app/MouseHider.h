// Hides the mouse pointer while the user types and shows it again once the
// mouse moves more than 3 pixels or a button goes down. One instance per
// process, deleted when JUCE shuts down. The pointer's place is asked of X,
// so moves outside the program's windows count too. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MouseHider : public juce::MouseListener, public juce::Timer, public juce::DeletedAtShutdown {
 public:
  static MouseHider *getInstance();
  ~MouseHider() override;

  /** Hides the pointer until it moves; nothing while it is hidden already. */
  void hideUntilMouseMoves();
  bool isHidden() const { return hidden_; }

  void mouseMove(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void timerCallback() override;

 private:
  MouseHider() = default;
  void showIfMoved();
  void showAgain();

  bool hidden_ = false;
  juce::Point<float> hiddenAt_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MouseHider)
};
