// A stand-in of the toolkit's "jaudiowrapper" for the framework's tests: the
// same class name, creation arguments and method table, over a device of
// our own whose thread calls the block callback at the block period. The
// device's answers (the rate and vector size it really runs at, the thread
// count) come from a model a test sets; what the framework asked and what
// the device's thread saw is recorded.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::test::audio {

// How the device answers. Reset to its defaults by resetDevice().
struct DeviceModel {
  std::function<double(double)> rate = [](double asked) { return asked; };
  std::function<long(long)> size = [](long asked) { return asked; };
  long threadCount = 1;
  // The device reports its stop from its own thread, as it ends, instead
  // of from the thread that stops it.
  bool stopReportedFromDeviceThread = false;
};

struct Recording {
  std::vector<std::string> created;  // the device-type name of each wrapper made
  std::vector<std::string> calls;    // "createdevice in out", "setsamplerate 48000", "start", ...
  long liveWrappers = 0;
  long freedWhilePlaying = 0;        // a wrapper freed with its device still running
  long freedInsideBlock = 0;         // freed while its thread was in the block callback
  long blocks = 0;
  std::vector<pid_t> blockThreads;   // each distinct thread that ran blocks
  bool pointersWereTheDevice = true; // every block saw the device's own buffers
  bool outputsZeroed = true;         // every block left zeros in every output
  float firstOutputSample = 0;       // the last block's output 0, sample 0
  std::vector<std::pair<pid_t, void *>> joins, leaves;
};

// Registers class "jaudiowrapper" in "nobox" (once).
void registerWrapperClass();

DeviceModel &model();
void resetDevice();
// A copy of what was recorded so far.
Recording recording();
void clearRecording();
// Calls every live wrapper's hardware callback, as a device-list change does.
void announceDeviceListChange();
// Waits until at least n more blocks ran (false after 3 s).
bool waitForBlocks(long n, int ms = 3000);
// The stand-in of the toolkit's wrapper shut-down quit task: records how
// many wrappers were still alive when it ran.
void toolkitShutdown(void *);
long wrappersAliveAtToolkitShutdown();

}  // namespace zel::test::audio
