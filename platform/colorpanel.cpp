// The colour panel on Linux: a juce::ColourSelector in a window of our own,
// made on the first init. The receiver hears "colorchanged" for the user's
// changes and "panelclosing" when the window closes; colours the program
// puts in (and a colour being delivered) are never echoed back.
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "platform/colorpanel_testing.h"
#include "platform/cocoa_utils.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

// Keeps one colour window behind a static pointer and lets the C entry points at the bottom act on
// it. cocoa_utils_colorpanel_init makes the window and sets who hears from it; the show and
// setcolor calls do nothing before that. Colours put in travel down to the selector under the echo
// guard, while the user's edits come up through changeListenerCallback and go to the receiver
// under the same guard. Closing only hides the window, so the next show finds it as it was left.
constexpr int kSelectorFlags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::editableColour |
                               juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;

bool s_cu_colorpanel_within_colorchange = false;

// Sets the echo guard for its lifetime.
struct WithinColourChange {
  WithinColourChange() { s_cu_colorpanel_within_colorchange = true; }
  ~WithinColourChange() { s_cu_colorpanel_within_colorchange = false; }
};

juce::Colour toColour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

class ColourPanelTarget;
// Set by init and cleared in the panel's destructor, so after JUCE has deleted the panel the entry
// points see null and return.
ColourPanelTarget *s_cu_colorpanel_target = nullptr;

// JUCE deletes the panel when it shuts down, before static objects go.
class ColourPanelTarget : public juce::DocumentWindow, public juce::DeletedAtShutdown, private juce::ChangeListener {
 public:
  ColourPanelTarget()
      : juce::DocumentWindow("Colors", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true) {
    setUsingNativeTitleBar(true);
    setAlwaysOnTop(true);
    // Makes selector_ non-null from the start; the other methods dereference it without a check.
    makeSelector(true);
    centreWithSize(300, 360);
  }
  ~ColourPanelTarget() override {
    if (selector_) selector_->removeChangeListener(this);
    if (s_cu_colorpanel_target == this) s_cu_colorpanel_target = nullptr;
  }

  t_object *receiver_ = nullptr;

  void showColour(const t_jrgba &c, bool showAlpha) {
    // A ColourSelector takes its flags only at construction, so switching the alpha slider on or
    // off means building a new one.
    if (showAlpha != alphaShown_) makeSelector(showAlpha);
    selector_->setCurrentColour(toColour(c), juce::dontSendNotification);
    setVisible(true);
    toFront(true);
  }
  void setColour(const t_jrgba &c) { selector_->setCurrentColour(toColour(c), juce::dontSendNotification); }
  juce::ColourSelector &getSelector() { return *selector_; }

  void closeButtonPressed() override {
    if (receiver_) object_method(receiver_, ps_panelclosing);
    setVisible(false);
  }

 private:
  void makeSelector(bool showAlpha) {
    // Carries the colour across a rebuild; the first call has no old selector and starts at white.
    const juce::Colour kept = selector_ ? selector_->getCurrentColour() : juce::Colours::white;
    if (selector_) selector_->removeChangeListener(this);
    selector_ = std::make_unique<juce::ColourSelector>(kSelectorFlags |
                                                      (showAlpha ? juce::ColourSelector::showAlphaChannel : 0));
    selector_->setCurrentColour(kept, juce::dontSendNotification);
    selector_->setSize(300, 330);
    selector_->addChangeListener(this);
    // The window does not own the selector, selector_ does. The true makes the window take the
    // content's 300 by 330 size.
    setContentNonOwned(selector_.get(), true);
    alphaShown_ = showAlpha;
  }

  void changeListenerCallback(juce::ChangeBroadcaster *) override {
    const juce::Colour c = selector_->getCurrentColour();
    t_jrgba colour = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
    if (s_cu_colorpanel_within_colorchange || !receiver_) return;
    // Held while the receiver runs: if it answers by calling cocoa_utils_colorpanel_setcolor, that
    // call returns at once and the user's colour stays.
    WithinColourChange guard;
    object_method(receiver_, ps_colorchanged, &colour);
  }

  std::unique_ptr<juce::ColourSelector> selector_;
  bool alphaShown_ = true;
};

}  // namespace

namespace zel::platform::colorpanel {

juce::DocumentWindow *window() { return s_cu_colorpanel_target; }
juce::ColourSelector *selector() {
  return s_cu_colorpanel_target ? &s_cu_colorpanel_target->getSelector() : nullptr;
}
void closeForTests() { delete s_cu_colorpanel_target; }
t_object *receiver() { return s_cu_colorpanel_target ? s_cu_colorpanel_target->receiver_ : nullptr; }

}  // namespace zel::platform::colorpanel

extern "C" {

// A second init keeps the window and only swaps the receiver. A null receiver leaves the panel
// usable but silent.
void cocoa_utils_colorpanel_init(t_object *receiver) {
  if (!s_cu_colorpanel_target) s_cu_colorpanel_target = new ColourPanelTarget();
  s_cu_colorpanel_target->receiver_ = receiver;
}

void cocoa_utils_colorpanel_show(const t_jrgba *colour, long showalpha) {
  if (!s_cu_colorpanel_target || !colour) return;
  WithinColourChange guard;
  s_cu_colorpanel_target->showColour(*colour, showalpha != 0);
}

void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour) {
  if (!s_cu_colorpanel_target || !colour || s_cu_colorpanel_within_colorchange) return;
  WithinColourChange guard;
  s_cu_colorpanel_target->setColour(*colour);
}

}  // extern "C"
