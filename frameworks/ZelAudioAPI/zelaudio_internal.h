// What the framework's files share: the "dsp" object, the state the
// device's thread reads, the worker pool, the failure reporter and the
// device client. Only the client's configuration calls take its lock; the
// block callback reads atomics and fields written while the device stops.
#pragma once

#include <atomic>
#include <vector>

#include "zel/zel.h"
#include "zelaudio.h"

namespace zelaudio {

class Client;

// The instance of class "dsp"; attribute values live here, the device
// client is its C++ peer.
struct Dsp {
  t_object ob;
  t_atom_long dspstate;
  t_symbol *driver;
  t_symbol *input;
  t_symbol *output;
  t_atom_long sr;
  t_atom_long vs;
  t_atom_long takeover;
  Client *client;
};

// Read on the device's thread. The hook and the takeover fields change only
// while no block runs (device stopped, or takingOver false).
struct BlockState {
  std::atomic<bool> takingOver{false};
  t_takeover *record = nullptr;
  double msPerFrame = 0;
  std::atomic<t_zelaudio_perform> hook{nullptr};
  std::atomic<void *> hookArg{nullptr};
  std::atomic<bool> running{false};
  // The first failure code of the hook since the last report, and how many
  // blocks failed.
  std::atomic<long> failure{0};
  std::atomic<long> failedBlocks{0};
};

// Worker threads of the device: each joins the device's workgroup first and
// leaves it before it ends, and waits on a condition for work or the stop.
class Workers {
 public:
  Workers();
  ~Workers();
  // Starts count threads that join through wrapper; 0 starts none.
  void start(t_object *wrapper, long count);
  // Wakes every thread and waits until all have left and ended.
  void stop();
  long running() const { return static_cast<long>(threads_.size()); }

 private:
  static void *run(void *self);
  void wait();

  t_systhread_mutex mutex_ = nullptr;
  t_systhread_cond cond_ = nullptr;
  bool stopping_ = false;
  t_object *wrapper_ = nullptr;
  std::vector<t_systhread> threads_;
};

// Hands failures that the device's thread keeps in atomic flags to the main
// thread: a plain thread looks at the flags while audio runs and sets a
// queue element, whose function posts the line.
class Reporter {
 public:
  Reporter(Dsp *owner, BlockState &block);
  ~Reporter();
  void start();
  // Ends the thread after one last look at the flags.
  void stop();

 private:
  static void *run(void *self);
  static void report(Reporter *self);
  void look();

  Dsp *owner_;
  BlockState &block_;
  t_qelem *qelem_ = nullptr;
  t_systhread_mutex mutex_ = nullptr;
  t_systhread_cond cond_ = nullptr;
  bool stopping_ = false;
  t_systhread thread_ = nullptr;
};

// The device client: owns the "jaudiowrapper", starts and stops it, follows
// the values the device reports, and takes the scheduler over.
class Client {
 public:
  explicit Client(Dsp *owner);
  ~Client();

  // True when the device was started.
  bool start();
  void stop();
  // The device ran at another rate ("sr") or vector size ("iovs").
  enum Field { kRate = 0, kSize = 1 };
  void follow(Field field, t_atom_long value);
  // An asked value or the devices changed: a running device restarts.
  void settingsChanged();
  // The driver changed: the wrapper is remade.
  void driverChanged();
  // The device reported that it stopped.
  void deviceStopped();
  // The device list changed: the next start remakes the wrapper.
  void deviceListChanged();
  // Shut-down: stops audio and frees the wrapper.
  void release();

  bool running() const { return running_; }
  double runningRate() const { return runningRate_; }
  BlockState &block() { return block_; }
  t_zel_err setPerformHook(t_zelaudio_perform hook, void *arg);

 private:
  struct Mismatch {
    bool found = false;
    Field field = kRate;
    t_atom_long asked = 0;
    t_atom_long reported = 0;
  };
  bool ensureWrapper();
  void freeWrapper();
  void configure();
  void engageTakeover();
  void releaseTakeover();
  void stopNolock();
  void postMismatch();

  Dsp *owner_;
  t_systhread_mutex lock_ = nullptr;  // recursive: the device reports inside our calls
  t_object *wrapper_ = nullptr;
  t_symbol *wrapperDriver_ = nullptr;
  bool running_ = false;
  long busy_ = 0;  // inside a call of ours into the wrapper
  bool starting_ = false;
  bool asking_[2] = {false, false};
  Mismatch mismatch_;
  double runningRate_ = 0;
  std::atomic<bool> rescan_{false};
  BlockState block_;
  Workers workers_;
  Reporter reporter_;
};

// The one "dsp" object (null before z_sysinit).
Dsp *instance();
// Registers class "dsp".
t_class *registerDspClass();
// The DSP chain: compiled and run when audio starts, recompiled when a
// signal cord changes while it runs, dropped when audio stops. Main thread.
void startChain();
void stopChain();
void recompileChain();
// Sets "dspstate" as the object's own attribute does.
void setDspState(Dsp *x, bool on);

}  // namespace zelaudio
