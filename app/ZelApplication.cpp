// The JUCE application class and its small operations. SIGTERM, the
// system's quit request on Linux, quits without asking: nobody may be there
// to answer a save question. The signal handler only sets a flag, which a
// JUCE timer reads on the message thread (also inside a modal loop, whose
// alert it then dismisses).

#include "app/ZelApplication.h"

#include <csignal>

#include "app/dropload.h"
#include "app/leastforms.h"
#include "web/cef_startup.h"
#include "app/relaunch.h"
#include "app/startup.h"
#include "app/runner.h"
#include "app/zelobj_internal.h"
#include "zel/host/colours.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"

namespace {

using zel::files::fourcc;

constexpr const char *kVersion = "6.0";
// How often the message thread looks for a pending SIGTERM.
constexpr int kSignalPollMs = 50;

volatile std::sig_atomic_t g_termRequested = 0;

void onTerm(int) { g_termRequested = 1; }

// Delivers a SIGTERM to the message thread.
class TermWatcher : public juce::Timer {
 public:
  TermWatcher() { startTimer(kSignalPollMs); }
  void timerCallback() override {
    if (!g_termRequested) return;
    g_termRequested = 0;
    zel::app::quitWithoutQuestions("SIGTERM");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
  }
};

std::unique_ptr<TermWatcher> g_termWatcher;

juce::JUCEApplicationBase *createApplication() { return new ZelApplication(); }

}  // namespace

ZelApplication::ZelApplication() = default;
ZelApplication::~ZelApplication() { sysmem_freeptr(argumentText_); }

const juce::String ZelApplication::getApplicationName() {
  return juce::String::fromUTF8(zel::files::path_getappname());
}

const juce::String ZelApplication::getApplicationVersion() { return kVersion; }

void ZelApplication::willStartEarly() {}
void ZelApplication::didInitialise() {}

bool ZelApplication::moreThanOneInstanceAllowed() {
  willStartEarly();
  zel_early_startup();
  juce::Desktop::getInstance();
  return true;
}

void ZelApplication::initialise(const juce::String &) {
  const juce::StringArray arguments = getCommandLineParameterArray();
  juce::Desktop::getInstance().addFocusChangeListener(this);
  sysmem_freeptr(argumentText_);
  argumentText_ = zel::app::commandLineText(arguments);
  zel::colours_setlaunchtext(argumentText_);
  std::signal(SIGTERM, onTerm);
  g_termWatcher = std::make_unique<TermWatcher>();
  if (zel::app::startApplication(startupRan)) {
    zel::app::offerRecovery();
    processCommandLine(arguments);
    zel::app::offerStartupTour();
  } else
    quit();
  didInitialise();
}

void ZelApplication::shutdown() {
  g_termWatcher.reset();
  juce::Desktop::getInstance().removeFocusChangeListener(this);
  zel::app::stopApplication(startupRan);
}

zel::app::LifeSteps &zel::app::lifeSteps() {
  static LifeSteps steps{zel_startup, zel_shutdown, zel_cef_shutdown, zelapplication_init, zelapplication_release};
  return steps;
}

bool zel::app::startApplication(bool &startupRan) {
  const LifeSteps &steps = lifeSteps();
  startupRan = true;
  if (steps.startup() != 0) return false;
  steps.makeRunner();
  return true;
}

void zel::app::stopApplication(bool startupRan) {
  const LifeSteps &steps = lifeSteps();
  // Dropped first, the watches are reclaimed while the steps below run.
  zel::files::dropFolderWatches();
  steps.browserShutdown();
  if (startupRan) steps.shutdown();
  steps.releaseRunner();
}

juce::StringArray ZelApplication::splitOpenRequest(const juce::String &commandLine) {
  juce::StringArray words;
  words.addTokens(commandLine, " ", "\"");
  words.removeEmptyStrings();
  return words;
}

void ZelApplication::anotherInstanceStarted(const juce::String &commandLine) {
  processCommandLine(splitOpenRequest(commandLine));
}

void ZelApplication::systemRequestedQuit() {
  if (t_zelobj *app = zel::app::instance()) object_method_typed(app, ps_quit, 0, nullptr, nullptr);
}

void ZelApplication::globalFocusChanged(juce::Component *) {
  zel::app::focusChanged(background, juce::Process::isForegroundProcess());
}

char *zel::app::commandLineText(const juce::StringArray &arguments) {
  const juce::String joined = arguments.joinIntoString(" ");
  if (joined.getNumBytesAsUTF8() == 0) return nullptr;
  const size_t size = joined.getNumBytesAsUTF8() + 1;
  auto *text = static_cast<char *>(sysmem_newptr((t_ptr_size)size));
  if (text) joined.copyToUTF8(text, size);
  return text;
}

const char *zel::app::commandLine() {
  auto *app = dynamic_cast<ZelApplication *>(juce::JUCEApplicationBase::getInstance());
  return app ? app->getCommandLineText() : nullptr;
}

void zel::app::focusChanged(bool &background, bool foreground) {
  if (foreground) {
    if (!background) return;
    background = false;
    jwind_notifyprocessactive(1);
    sched_notifyappresumed();
  } else {
    if (background) return;
    background = true;
    ZelApplication::hideAllTemporaryWindows();
    sched_notifyappsuspended();
    jwind_notifyprocessactive(0);
  }
}

void ZelApplication::hideAllTemporaryWindows() {
  auto &desktop = juce::Desktop::getInstance();
  juce::Array<juce::Component::SafePointer<juce::Component>> windows;
  for (int i = desktop.getNumComponents(); --i >= 0;) windows.add(desktop.getComponent(i));
  for (auto &window : windows) {
    juce::Component *c = window.getComponent();
    if (!c) continue;
    juce::ComponentPeer *peer = c->getPeer();
    if (peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary)) c->setVisible(false);
  }
}

juce::Component *getAcceptableComponentAt(juce::Component *c, int x, int y,
                                          const std::function<bool(juce::Component *)> &accept) {
  if (!c || !c->isVisible()) return nullptr;
  if (x < 0 || x >= c->getWidth() || y < 0 || y >= c->getHeight()) return nullptr;
  for (int i = c->getNumChildComponents(); --i >= 0;) {
    juce::Component *child = c->getChildComponent(i);
    if (juce::Component *hit = getAcceptableComponentAt(child, x - child->getX(), y - child->getY(), accept))
      return hit;
  }
  return accept && accept(c) ? c : nullptr;
}

juce::File ZelApplication::getJuceFileFromZelPath(short path, const char *name) {
  char text[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
  if (path_topathname(path, name ? name : "", text) != 0) return {};
  if (path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) return {};
  return juce::File(juce::String::fromUTF8(native));
}

void ZelApplication::iterateFontsFolder(short path) {
  juce::Typeface::scanFolderForFonts(getJuceFileFromZelPath(path, ""));
  t_folderstate *walk = path_openfolder(path);
  if (!walk) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(walk, &type, name, 0)) {
    short sub = 0;
    if (type == fourcc("fold") && path_getpath(path, name, &sub) == 0) iterateFontsFolder(sub);
  }
  path_closefolder(walk);
}

extern "C" {

void zelapplication_addpackagefonts(void) {
  t_linklist *list = packages_createsubpathlist("fonts", 0);
  if (!list) return;
  const t_atom_long count = linklist_getsize(list);
  for (t_atom_long i = 0; i < count; ++i)
    ZelApplication::iterateFontsFolder((short)(intptr_t)linklist_getindex(list, i));
  linklist_chuck(list);
}

int zel_application_main(int argc, char **argv, uint32_t targetflags) {
  zel::app::setTargetFlags(targetflags);
  zel_core_setarguments(argc, argv);
  juce::JUCEApplicationBase::createInstance = &createApplication;
  const int status = juce::JUCEApplicationBase::main(argc, const_cast<const char **>(argv));
  zel::app::relaunch::afterShutdown(argv);
  return status;
}

}  // extern "C"
