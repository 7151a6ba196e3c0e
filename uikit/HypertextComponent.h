// Runs of styled text and links, word-wrapped inside a border; optionally
// the viewed component of a viewport it sizes itself for. Runs are appended
// one by one and the view puts the spaces between them. A press and release
// on one link tells the link listeners its target. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class HypertextComponent : public juce::Component, public juce::SettableTooltipClient {
 public:
  class Link {
   public:
    virtual ~Link() = default;
    juce::String text;     // as handed to appendLink
    juce::String target;   // what a click reports
    juce::String tooltip;
    int start = 0, end = 0;  // character positions in the whole text, both inclusive
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void linkClicked(HypertextComponent *view, juce::String &target) = 0;
  };

  // The viewport (may be null) is not owned.
  explicit HypertextComponent(juce::Viewport *viewport);
  ~HypertextComponent() override;

  // Both give the text actually appended: leading blanks go after a blank or
  // at the start, and a blank is put between two words.
  juce::String appendText(const juce::String &text, const juce::Font &font, juce::Colour colour);
  juce::String appendLink(const juce::String &text, const juce::String &target, const juce::String &tooltip,
                          const juce::Font &font, juce::Colour colour);
  // Empties text and links; does not lay out.
  void clear();
  void setJustification(juce::Justification j);
  void setBorder(int x, int y);
  void relayout();
  void addLinkListener(Listener *l);
  void removeLinkListener(Listener *l);

  const juce::AttributedString &getText() const { return text; }
  int getNumLinks() const { return (int)links.size(); }
  const Link *getLink(int index) const;
  juce::Justification getJustification() const { return justification; }
  int getBorderX() const { return borderX; }
  int getBorderY() const { return borderY; }
  // The laid-out height of the text alone.
  float getTextHeight() const { return layout.getHeight(); }
  // Where the link's first glyphs lie, in this view's coordinates; empty
  // when it is not laid out.
  juce::Rectangle<int> getLinkBounds(int index) const;
  // The link under a point of this view, or null.
  const Link *linkAt(juce::Point<float> p) const;

  void resized() override;
  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;

 private:
  juce::String verifyText(const juce::String &t, const juce::Font &font, juce::Colour colour);
  void build(float width);

  std::vector<std::unique_ptr<Link>> links;
  juce::AttributedString text;
  juce::TextLayout layout;
  juce::ListenerList<Listener> linkListeners;
  juce::Justification justification{juce::Justification::centredLeft};
  const Link *pressedLink = nullptr;
  juce::Viewport *viewport;
  int borderX = 0, borderY = 0;
  juce::juce_wchar lastCharacter = 0;
  int length_ = 0;  // characters in text
  bool layingOut_ = false;
};

