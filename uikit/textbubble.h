// A bubble showing a short text beside a screen rectangle, as the canvas's
// layout feedback. The bubble class belongs to the application shell, above
// the canvas: the shell gives its maker here before main, as it gives the
// look-and-feel factories. Without a maker (a program that links no shell)
// no bubble is made and the canvas shows its text elsewhere.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zel::uikit {

class TextBubble {
 public:
  virtual ~TextBubble() = default;
  /** Shows the text beside the target (screen pixels), on the desktop, taking
      no clicks and no keys; again only the text and place change. */
  virtual void showAt(juce::Rectangle<int> target, const juce::String &text) = 0;
  virtual juce::String getText() const = 0;
  virtual juce::Component &getComponent() = 0;
};

using TextBubbleFactory = std::unique_ptr<TextBubble> (*)();

/** Sets the maker of text bubbles (null: none). Call before JUCE starts. */
void setTextBubbleFactory(TextBubbleFactory factory);

/** A new bubble from the shell's maker, or null without one (main thread). */
std::unique_ptr<TextBubble> newTextBubble();

}  // namespace zel::uikit
