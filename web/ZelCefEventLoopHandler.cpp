#include "web/ZelCefEventLoopHandler.h"

#include <juce_events/juce_events.h>

#include "web/cef_startup.h"
#include "web/common/engine_table.h"

namespace {

// Runs GLib's pending events from JUCE's loop, capped per pass so that
// neither loop starves the other.
class GlibPump : public juce::Timer {
 public:
  void timerCallback() override { zel::web::engine().pump(ZelCefEventLoopHandler::kEventsPerPass); }
};

// A plain pointer: a timer left to static destruction would outlive JUCE.
GlibPump *g_pump = nullptr;

}  // namespace

ZelCefEventLoopHandler *ZelCefEventLoopHandler::getInstance() {
  // Never freed: the engine may ask it for work until the process ends.
  static ZelCefEventLoopHandler *instance = new ZelCefEventLoopHandler();
  return instance;
}

bool ZelCefEventLoopHandler::usingExternalMessagePump() { return false; }

void ZelCefEventLoopHandler::scheduleMessagePumpWork(int64_t) {}

void ZelCefEventLoopHandler::runMessageLoop() {
  if (running_) return;
  g_pump = new GlibPump();
  g_pump->startTimer(kPumpIntervalMs);
  running_ = true;
}

void ZelCefEventLoopHandler::quitMessageLoop() {
  if (!running_) return;
  delete g_pump;
  g_pump = nullptr;
  running_ = false;
}
