// How the engine's work runs on the main thread. The program's loop stays
// JUCE's: "running the engine's loop" installs a GLib pump inside it, and
// quitting removes the pump.
#pragma once

#include <cstdint>

class ZelCefEventLoopHandler {
 public:
  static ZelCefEventLoopHandler *getInstance();

  virtual bool usingExternalMessagePump();
  virtual void scheduleMessagePumpWork(int64_t delayMs);

  // Installs the pump (the running flag); nothing when it is installed.
  void runMessageLoop();
  // Removes the pump.
  void quitMessageLoop();

  bool isRunning() const { return running_; }
  bool quitRequested() const { return quitRequested_; }
  void requestQuit() { quitRequested_ = true; }

  // At most this many GLib events run per pass, every kPumpIntervalMs.
  static constexpr int kPumpIntervalMs = 4;
  static constexpr int kEventsPerPass = 64;

 protected:
  ZelCefEventLoopHandler() = default;
  virtual ~ZelCefEventLoopHandler() = default;

 private:
  bool running_ = false;
  bool quitRequested_ = false;
};
