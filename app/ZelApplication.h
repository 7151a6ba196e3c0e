// The JUCE application of the program. JUCE calls moreThanOneInstanceAllowed
// once, before initialise: that call is the early start-up. initialise runs
// the main start-up, makes the runner and opens the command line's files;
// shutdown takes everything down in order.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelApplication : public juce::JUCEApplication, public juce::FocusChangeListener {
 public:
  ZelApplication();
  ~ZelApplication() override;

  const juce::String getApplicationName() override;
  const juce::String getApplicationVersion() override;
  /** The early hook: the early start-up runs here. Always true, so JUCE
      never looks for another running copy. */
  bool moreThanOneInstanceAllowed() override;
  void initialise(const juce::String &commandLine) override;
  void shutdown() override;
  /** Splits the text into words (quoted text stays one word). */
  void anotherInstanceStarted(const juce::String &commandLine) override;
  /** Sends "quit" to the application object, which decides. */
  void systemRequestedQuit() override;

  /** Called first thing by moreThanOneInstanceAllowed; does nothing. */
  virtual void willStartEarly();
  /** Called last thing by initialise; does nothing. */
  virtual void didInitialise();

  void globalFocusChanged(juce::Component *focused) override;

  /** The words of an open request: split at blanks, text in double quotes
      kept together. */
  static juce::StringArray splitOpenRequest(const juce::String &commandLine);
  /** Opens files, sets the host-launch flag or forwards a deep link. */
  static void processCommandLine(const juce::StringArray &arguments);
  /** Hides every desktop window whose peer is marked temporary; safe when
      hiding one deletes another. */
  static void hideAllTemporaryWindows();
  /** The file a path id and file name name; an empty file when unknown. */
  static juce::File getJuceFileFromZelPath(short path, const char *name);
  /** Makes every font file in the folder's tree known to JUCE's text engine. */
  static void iterateFontsFolder(short path);

  /** The arguments initialise was given, joined by blanks; null when there
      were none or before initialise. */
  const char *getCommandLineText() const { return argumentText_; }

  bool startupRan = false;
  bool background = false;

 private:
  char *argumentText_ = nullptr;  // a kernel block, freed with the application

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelApplication)
};

/** The deepest visible component under the point (in the component's own
    coordinates) that the predicate accepts, or null. */
juce::Component *getAcceptableComponentAt(juce::Component *component, int x, int y,
                                          const std::function<bool(juce::Component *)> &accept);

namespace zel::app {

/** The foreground and background tracking of globalFocusChanged: each
    transition tells the windows and the kernel once, however many focus
    changes arrive. */
void focusChanged(bool &background, bool foreground);

/** The steps initialise and shutdown take; tests swap them. */
struct LifeSteps {
  long (*startup)();
  void (*shutdown)();
  void (*browserShutdown)();
  void (*makeRunner)();
  void (*releaseRunner)();
};
LifeSteps &lifeSteps();

/** The main start-up: marks it as run, then runs it; a start-up that
    fails makes no runner and answers false, so the caller quits. */
bool startApplication(bool &startupRan);
/** The shut-down: the browser always, the program's steps only when the
    start-up ran, then the runner goes. */
void stopApplication(bool startupRan);

/** The arguments joined by blanks in a kernel block (the caller owns it),
    or null when there are none. */
char *commandLineText(const juce::StringArray &arguments);
/** The running application's command line text (getCommandLineText); null
    without arguments or when no ZelApplication runs. */
const char *commandLine();

}  // namespace zel::app

extern "C" {
// Scans the "fonts" subfolder of every package.
void zelapplication_addpackagefonts(void);
}
