// The yardstick of the start-up benchmark: a JUCE GUI application that starts,
// runs its message loop once and quits, on the same JUCE build as Zel.

#include <juce_gui_basics/juce_gui_basics.h>

class BareApplication : public juce::JUCEApplication {
 public:
  const juce::String getApplicationName() override { return "ZelBareStart"; }
  const juce::String getApplicationVersion() override { return "1"; }
  bool moreThanOneInstanceAllowed() override { return true; }
  void initialise(const juce::String &) override {
    juce::MessageManager::callAsync([] { quit(); });
  }
  void shutdown() override {}
};

START_JUCE_APPLICATION(BareApplication)
