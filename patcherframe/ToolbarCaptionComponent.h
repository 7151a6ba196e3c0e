// Captions: the small one-line windows toolbar items show beside themselves
// instead of tool tips. A caption is a desktop window of its own (always on
// top, temporary, ignoring clicks and keys); its container owns it. Message
// thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class ToolbarCaptionComponent;

/** Owns at most one caption; deleting the container deletes its caption, so
    no caption timer outlives the item that showed it. */
class ToolbarCaptionContainer {
 public:
  virtual ~ToolbarCaptionContainer();
  /** Replaces (deletes) the caption held before. */
  void setCaption(std::unique_ptr<ToolbarCaptionComponent> caption);
  void hideCaption();
  ToolbarCaptionComponent *getCaption() const { return caption.get(); }

 private:
  std::unique_ptr<ToolbarCaptionComponent> caption;
};

class ToolbarCaptionComponent : public juce::Component, private juce::Timer {
 public:
  static constexpr int height = 26, textInset = 7, showDelayMs = 500, repeatMs = 250;

  /** position is a PatcherToolbarComponent::Position; the caption sits
      beside the item's screen rectangle and is moved inside the frame's. */
  ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                          juce::Rectangle<int> itemScreenBounds, int position, juce::Rectangle<int> frameScreenBounds,
                          juce::Colour textColour, juce::Colour backgroundColour, bool sideLines);
  ~ToolbarCaptionComponent() override;

  /** Shows it now (then checks every 250 ms), or after 500 ms. */
  void show(bool atOnce);
  void setText(const juce::String &text);
  const juce::String &getText() const { return text; }
  juce::Colour getTextColour() const { return textColour; }
  juce::Colour getBackgroundColour() const { return backgroundColour; }
  /** The caption font: the interface font at 12, bold. */
  static juce::Font captionFont();
  /** Placement before it is moved inside the frame. */
  static juce::Rectangle<int> placeBeside(juce::Rectangle<int> item, int position, int width);
  static juce::Rectangle<int> keepInside(juce::Rectangle<int> r, juce::Rectangle<int> frame);

  void paint(juce::Graphics &g) override;

 private:
  void timerCallback() override;
  void appear();
  int widthFor(const juce::String &t) const;

  ToolbarCaptionContainer *container;
  juce::String text;
  juce::Font font;
  juce::Rectangle<int> itemBounds_;
  // When a delayed show was asked for (ms, high resolution).
  double showAskedAt_ = 0;
  int position;
  juce::Colour textColour, backgroundColour;
  bool sideLines;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarCaptionComponent)
};
