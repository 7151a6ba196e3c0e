// The shell gives the canvas its text bubble before main: the application's
// message bubble, on the desktop, passing clicks and keys through.
#include "uikit/MyBubbleMessageComponent.h"
#include "uikit/textbubble.h"

namespace {

class LayoutBubble : public zel::uikit::TextBubble {
 public:
  LayoutBubble() { bubble_.setInterceptsMouseClicks(false, false); }
  void showAt(juce::Rectangle<int> target, const juce::String &text) override {
    if (!bubble_.isOnDesktop())
      bubble_.addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                           juce::ComponentPeer::windowIgnoresKeyPresses);
    bubble_.showAt(target, text);
  }
  juce::String getText() const override { return bubble_.oneLineText; }
  juce::Component &getComponent() override { return bubble_; }

 private:
  MyBubbleMessageComponent bubble_;
};

[[maybe_unused]] const bool g_registered = [] {
  zel::uikit::setTextBubbleFactory([]() -> std::unique_ptr<zel::uikit::TextBubble> {
    return std::make_unique<LayoutBubble>();
  });
  return true;
}();

}  // namespace
