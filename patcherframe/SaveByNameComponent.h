// The save-by-name bar: a 310-pixel strip on the frame's bottom edge beside
// the toolbar item of a command that wants a name before it saves. It
// shows the saver's description and a field with the proposed name, then
// the saver's success text or "Save cancelled" (with "View in Browser" when
// several items were saved), and fades away. It saves nothing itself: a
// saver object answers and hears the messages below. Every saver hears
// "cleanup" exactly once when the bar is done with it (faded, link
// clicked, replaced or destroyed). Main thread only.
//
// Saver messages: "getcount" (long *), "gettext" (char **: a new block the
// bar frees), "getcmd" (t_symbol **), "savebynamedescriptionstring" and
// "savebynamesuccessstring" (answer a text the saver keeps),
// "savebynamereturnkey" (text), "savebynamefocuslost" (text),
// "editclicked", "disappeartime" (milliseconds) and "cleanup".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/ClearableTextEditor.h"
#include "uikit/FindComponent.h"
#include "zel/zel_types.h"

class PatcherFrameComponent;

class SaveByNameComponent : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener,
                            public juce::Timer,
                            public juce::ComponentListener {
 public:
  static constexpr int width = 310;
  static constexpr int savedMs = 3000, cancelledMs = 1000, fadeMs = 400;

  explicit SaveByNameComponent(PatcherFrameComponent &frame);
  ~SaveByNameComponent() override;

  /** Serves a new saver; one still served hears "cleanup" first. */
  void setSaver(t_object *saver);
  t_object *getSaver() const { return saver; }
  long *countSlot() { return &count; }
  /** Starts naming (true) or ends it (false). */
  void activate(bool start);
  /** Beside the saver's command item on the frame's bottom strip. */
  void layout();
  juce::String textForPhase() const;

  bool isFinished() const { return finished; }
  bool isCancelled() const { return cancelled; }
  bool fadesWhenMouseLeaves() const { return fadeWhenMouseLeaves; }
  ClearableTextEditor &getTextField() { return field; }
  UnderlinedButton &getBrowserLink() { return browserLink; }

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void resized() override;
  void timerCallback() override;
  void buttonClicked(juce::Button *) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override {}
  void componentMovedOrResized(juce::Component &, bool moved, bool resized) override;

 private:
  void send(const char *message, void *arg = nullptr);
  const char *ask(const char *message) const;
  void fadeOutAndForget();
  void stopListeningToFrame();

  PatcherFrameComponent &frame;
  ClearableTextEditor field;
  int textX = 18;
  t_object *saver = nullptr;
  bool finished = false;
  long count = 1;
  bool returnPressed = false, cancelled = false, fadeWhenMouseLeaves = false, mouseInside = false;
  bool listeningToFrame_ = false;
  UnderlinedButton browserLink;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveByNameComponent)
};
