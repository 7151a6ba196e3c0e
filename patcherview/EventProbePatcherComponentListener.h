// Event probes: 100 ms after the pointer comes to rest on a message cord, a
// bubble shows the last message that passed it, kept current while
// messages arrive; with Option held each text is also posted to the
// console under the source object's name.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponentListener.h"
#include "uikit/MyBubbleMessageComponent.h"

class PatcherComponent;
class PatchlineComponent;

class EventProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  static constexpr int kDelayMs = 100;
  // Room for this many atoms of the message.
  static constexpr long kAtoms = 10;

  EventProbePatcherComponentListener(PatcherComponent &canvas, t_symbol *classnamespace)
      : canvas_(&canvas), namespace_(classnamespace) {}
  ~EventProbePatcherComponentListener() override;
  t_symbol *getClassNamespace() const { return namespace_; }
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void mouseEnterLineLocked(PatcherComponent *canvas) override { mouseEnterLine(canvas); }
  void mouseExitLineLocked(PatcherComponent *canvas) override { mouseExitLine(canvas); }
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void lineWatchpointGotMessage(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void timerCallback() override;
  /** Appends the text of the cord's last message: "no data" (translated)
      when it carried none, " ..." after a message cut to its first atoms. */
  static void getProbeValues(t_object *cord, juce::String &text);

  MyBubbleMessageComponent *getBubble() const { return bubble_.getComponent(); }
  PatchlineComponent *getProbedLine() const { return probed_; }

 private:
  void postIfOption(t_object *cord, const juce::String &text);
  void dropBubble();

  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
  PatchlineComponent *probed_ = nullptr;
  PatcherComponent *canvas_;
  juce::Rectangle<int> target_;
  t_symbol *namespace_;
};
