/*
 * Registers a "jaudiowrapper" class whose methods drive a Device, which runs a real thread and
 * calls the block callback once per period. Method calls and block results go into one Recording
 * under g_lock, and the tests read copies of it. A start takes the rate and size from the model;
 * if they differ from the asked ones, the device reports them to the object bound to "dsp" and
 * runs no blocks until they agree. That report can call back into the same Device, so the order of
 * the state changes in start and stop matters.
 */
#include "tests/frameworks/ZelAudioAPI/test_wrapper.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "zelaudio.h"

namespace zel::test::audio {
namespace {

constexpr long kChannels = 2;
// Size of the fixed buffers; startDevice() clamps the vector size to it so that block() stays
// within them.
constexpr long kMostFrames = 8192;
// The toolkit's "2 Hz" rule for a device that runs at the asked rate.
constexpr double kRateTolerance = 2.0;
const char *const kTypes[] = {"Silent", "Second"};

// Guards g_rec and g_live, which the test's thread and the device's threads share. It is not
// recursive, so no code may call out to the framework or join a thread while holding it.
std::mutex g_lock;
Recording g_rec;
// Has no lock. The device's thread reads it as it ends, so a test should change it while audio is
// off.
DeviceModel g_model;
// Counts up for the whole process and is not reset by clearRecording(), so waitForBlocks() works
// from differences.
std::atomic<long> g_blocks{0};
// Stays -1 until toolkitShutdown() has run, which keeps "never ran" apart from "no wrapper left".
long g_aliveAtShutdown = -1;

pid_t tid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void note(const std::string &call) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_rec.calls.push_back(call);
}

// Sends a message with one integer or with no argument. The receiver is looked up on each call,
// and the message is dropped if nothing is bound to "dsp".
void sendToDsp(const char *selector, t_atom_long value, bool withValue) {
  t_object *dsp = gensym("dsp")->s_thing;
  if (!dsp) return;
  t_atom a;
  atom_setlong(&a, value);
  object_method_typed(dsp, gensym(selector), withValue ? 1 : 0, withValue ? &a : nullptr, nullptr);
}

// Three flags describe the state: open_ lasts from start() to stop(), playing_ while the device is
// started, and running_ when the rate and size match what was asked. The thread ticks while
// playing_ but calls the callback only while running_.
class Device {
 public:
  Device(void *owner) : owner_(owner) {}
  ~Device() { stopDevice(); }

  void setRate(double rate) {
    // An unchanged value must not restart the device. While the device is closed, a new value is
    // only stored for the next start.
    if (rate == askedRate_) return;
    askedRate_ = rate;
    reopen();
  }
  void setSize(long size) {
    if (size == askedSize_) return;
    askedSize_ = size;
    reopen();
  }
  void start() {
    // Set before startDevice(), whose reports may lead the framework to call stop() or setRate()
    // at once; both would do nothing on a device that is not open.
    open_ = true;
    startDevice();
  }
  void stop() {
    if (!open_) return;
    stopDevice();
    open_ = false;
  }
  bool playing() const { return playing_; }
  bool insideBlock() const { return inside_.load(); }

  void *owner_;
  t_zelaudio_iocallback io_ = nullptr;
  t_zelaudio_hardwarecallback hardware_ = nullptr;

 private:
  void reopen() {
    if (!open_) return;
    if (playing_) {
      stopDevice();
      startDevice();
    }
  }
  void startDevice() {
    if (playing_) return;
    // Set before the reports below, so that a nested stop finds a device to stop and a nested
    // change of value restarts it.
    playing_ = true;
    rate_ = g_model.rate(askedRate_);
    // The lower limit of 1 keeps the block period above zero, the upper one keeps blocks inside
    // the buffers. A clamped size differs from the asked one and is reported like any other
    // difference.
    size_ = std::clamp(g_model.size(askedSize_), 1L, kMostFrames);
    // The rate may be off by less than 2 Hz, the size must be equal: 44101 for 44100 runs, 48000
    // for 44100 is reported.
    running_ = std::fabs(rate_ - askedRate_) < kRateTolerance && size_ == askedSize_;
    if (!running_) {
      if (std::fabs(rate_ - askedRate_) >= kRateTolerance) sendToDsp("sr", static_cast<t_atom_long>(rate_), true);
      if (size_ != askedSize_) sendToDsp("iovs", size_, true);
    }
    // Both are checked again because a report may have stopped the device, or restarted it and
    // already made the thread. Assigning to a joinable std::thread would end the program.
    if (playing_ && !thread_.joinable()) {
      quit_ = false;
      thread_ = std::thread([this] { loop(); });
    }
  }
  void stopDevice() {
    if (!playing_) return;
    quit_ = true;
    // playing_ turns false only once the thread has ended, so no block can run after this returns.
    // It must not be called on the device's own thread, which cannot join itself.
    if (thread_.joinable()) thread_.join();
    playing_ = false;
    if (!g_model.stopReportedFromDeviceThread) sendToDsp("notifystopped", 0, false);
  }
  void loop() {
    using clock = std::chrono::steady_clock;
    const double rate = rate_ > 0 ? rate_ : 44100.0;
    // Block length in milliseconds: 512 frames at 44100 Hz give about 11.6.
    const auto period = std::chrono::duration<double, std::milli>(size_ * 1000.0 / rate);
    auto next = clock::now();
    while (!quit_) {
      // The deadline advances by whole periods from the first one, so time spent in a block does
      // not add up as drift.
      next += std::chrono::duration_cast<clock::duration>(period);
      if (running_ && io_) block();
      std::this_thread::sleep_until(next);
    }
    if (g_model.stopReportedFromDeviceThread) sendToDsp("notifystopped", 0, false);
  }
  void block() {
    const float *ins[kChannels];
    float *outs[kChannels];
    for (long c = 0; c < kChannels; ++c) {
      // Known values, 0.25 in and 0.5 out, so outputs that the callback neither writes nor clears
      // show up as 0.5.
      std::fill(in_[c], in_[c] + size_, 0.25f);
      std::fill(out_[c], out_[c] + size_, 0.5f);
      ins[c] = in_[c];
      outs[c] = out_[c];
    }
    inside_ = true;
    io_(owner_, ins, kChannels, outs, kChannels, size_);
    inside_ = false;
    bool same = true, zero = true;
    for (long c = 0; c < kChannels; ++c) {
      // The callback gets the pointer arrays themselves and could replace entries, so they are
      // compared with the device's buffers afterwards.
      same = same && ins[c] == in_[c] && outs[c] == out_[c];
      zero = zero && std::all_of(out_[c], out_[c] + size_, [](float v) { return v == 0.0f; });
    }
    {
      std::lock_guard<std::mutex> hold(g_lock);
      ++g_rec.blocks;
      pid_t me = tid();
      if (std::find(g_rec.blockThreads.begin(), g_rec.blockThreads.end(), me) == g_rec.blockThreads.end())
        g_rec.blockThreads.push_back(me);
      // One failing block keeps the flag false until the recording is cleared.
      g_rec.pointersWereTheDevice = g_rec.pointersWereTheDevice && same;
      g_rec.outputsZeroed = g_rec.outputsZeroed && zero;
      g_rec.firstOutputSample = out_[0][0];
    }
    // Counted after the record is written, so when waitForBlocks() returns true the blocks it
    // waited for are in the recording.
    g_blocks.fetch_add(1);
  }

  double askedRate_ = 0, rate_ = 0;
  long askedSize_ = 0, size_ = 0;
  bool open_ = false, playing_ = false;
  std::atomic<bool> running_{false}, quit_{false}, inside_{false};
  std::thread thread_;
  float in_[kChannels][kMostFrames];
  float out_[kChannels][kMostFrames];
};

// The object header must come first, since the toolkit handles the memory as a t_object. That
// memory comes from object_alloc(), which runs no C++ constructor, so the Device is held by
// pointer.
struct Wrapper {
  t_object ob;
  Device *device;
};

t_class *g_class = nullptr;
std::set<Wrapper *> g_live;

template <typename F>
method fn(F f) {
  // The step through void (*)() is the form GCC accepts without a warning about casts between
  // unlike function types.
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

const char *text(t_symbol *s) { return s ? s->s_name : ""; }

void *wrapper_new(void *owner, t_symbol *type) {
  const char *name = text(type);
  // An empty name is accepted and recorded as the first entry of kTypes. An unknown one posts an
  // error and returns null before anything is allocated or recorded.
  bool known = !*name || std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char *t) { return !strcmp(t, name); });
  if (!known) {
    error("unknown audio device type %s", name);
    return nullptr;
  }
  auto *x = static_cast<Wrapper *>(object_alloc(g_class));
  x->device = new Device(owner);
  std::lock_guard<std::mutex> hold(g_lock);
  g_rec.created.push_back(*name ? name : kTypes[0]);
  ++g_rec.liveWrappers;
  g_live.insert(x);
  return x;
}

void wrapper_free(Wrapper *x) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Counted before the delete below, because the Device destructor stops the thread and would
    // hide that it was still running.
    if (x->device->playing()) ++g_rec.freedWhilePlaying;
    if (x->device->insideBlock()) ++g_rec.freedInsideBlock;
    --g_rec.liveWrappers;
    g_live.erase(x);
  }
  // Done outside the lock: the destructor joins the device's thread, which may be waiting for
  // g_lock in block(), and holding it here would deadlock.
  delete x->device;
}

void createdevice(Wrapper *x, t_symbol *in, t_symbol *out) {
  // Stops the device without a "stop" entry, so the "stop" entries show only what the framework
  // asked for.
  x->device->stop();
  note(std::string("createdevice ") + text(in) + " " + text(out));
}
void setsamplerate(Wrapper *x, t_atom_long rate) {
  note("setsamplerate " + std::to_string(rate));
  x->device->setRate(static_cast<double>(rate));
}
void setvectorsize(Wrapper *x, t_atom_long size) {
  note("setvectorsize " + std::to_string(size));
  x->device->setSize(static_cast<long>(size));
}
void setiocallback(Wrapper *x, t_zelaudio_iocallback f) {
  note(f ? "setiocallback" : "setiocallback null");
  x->device->io_ = f;
}
void sethardwarecallback(Wrapper *x, t_zelaudio_hardwarecallback f) {
  note(f ? "sethardwarecallback" : "sethardwarecallback null");
  x->device->hardware_ = f;
}
void start(Wrapper *x) {
  // Noted before the device starts, so calls the framework makes in answer to a report appear
  // after "start" in the list.
  note("start");
  x->device->start();
}
void stop(Wrapper *x) {
  note("stop");
  x->device->stop();
}
t_atom_long audiothreadcount(Wrapper *) { return g_model.threadCount; }
void *audiothreadjoin(Wrapper *) {
  // A fresh allocation per join gives each worker still joined a distinct address. The recorded
  // pointers serve only for comparison, as audiothreadleave() deletes the token.
  void *token = new int(0);
  std::lock_guard<std::mutex> hold(g_lock);
  g_rec.joins.push_back({tid(), token});
  return token;
}
void audiothreadleave(Wrapper *, void *token) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_rec.leaves.push_back({tid(), token});
  }
  delete static_cast<int *>(token);
}

// The queries of the method table, answering as a wrapper without inputs.
void noList(Wrapper *, void **list, long *count) {
  if (list) *list = nullptr;
  if (count) *count = 0;
}
void noListFlag(Wrapper *, long, void **list, long *count) { noList(nullptr, list, count); }
void zeroCount(Wrapper *, long *count) {
  if (count) *count = 0;
}
void zeroIndex(Wrapper *, long, long *index) {
  if (index) *index = 0;
}
void defaultSize(Wrapper *, long *size) {
  if (size) *size = 512;
}
void defaultRate(Wrapper *, double *rate) {
  if (rate) *rate = 44100;
}
void ignored(Wrapper *, long) {}

}  // namespace

void registerWrapperClass() {
  if (g_class) return;
  t_class *c = class_new("jaudiowrapper", fn(wrapper_new), fn(wrapper_free), sizeof(Wrapper), nullptr,
                         atomtype_cant, 0);
  const std::pair<const char *, method> methods[] = {
      {"getsamplerates", fn(noList)},
      {"getvectorsizes", fn(noList)},
      {"getdevicenames", fn(noListFlag)},
      {"getnuminputchannels", fn(zeroCount)},
      {"getnumoutputchannels", fn(zeroCount)},
      {"getinputchannelnames", fn(noList)},
      {"getoutputchannelnames", fn(noList)},
      {"getdefaultdeviceindex", fn(zeroIndex)},
      {"getcurrentinputdeviceindex", fn(zeroCount)},
      {"getcurrentoutputdeviceindex", fn(zeroCount)},
      {"getdefaultvectorsize", fn(defaultSize)},
      {"getdefaultsamplerate", fn(defaultRate)},
      {"setsamplerate", fn(setsamplerate)},
      {"setvectorsize", fn(setvectorsize)},
      {"createdevice", fn(createdevice)},
      {"setiocallback", fn(setiocallback)},
      {"sethardwarecallback", fn(sethardwarecallback)},
      {"start", fn(start)},
      {"stop", fn(stop)},
      {"audiothreadcount", fn(audiothreadcount)},
      {"audiothreadjoin", fn(audiothreadjoin)},
      {"audiothreadleave", fn(audiothreadleave)},
      {"audiocaptureauth", fn(ignored)},
  };
  for (const auto &[name, m] : methods) class_addmethod(c, m, name, atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_class = c;
}

DeviceModel &model() { return g_model; }

void resetDevice() { g_model = DeviceModel(); }

Recording recording() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_rec;
}

void clearRecording() {
  std::lock_guard<std::mutex> hold(g_lock);
  // The live count describes the present, not the past; set to zero, it would turn negative when
  // an existing wrapper is freed.
  long live = g_rec.liveWrappers;
  g_rec = Recording();
  g_rec.liveWrappers = live;
}

void announceDeviceListChange() {
  std::vector<Wrapper *> live;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    live.assign(g_live.begin(), g_live.end());
  }
  // Works on a copy without the lock, because the callback may lead to a wrapper being made or
  // freed, and both take g_lock.
  for (Wrapper *x : live)
    if (x->device->hardware_) x->device->hardware_(x->device->owner_);
}

bool waitForBlocks(long n, int ms) {
  // Counts from the moment of the call, so earlier blocks do not help. It looks every 10 ms, so
  // the default 3000 ms allows 300 looks.
  const long target = g_blocks.load() + n;
  for (int i = 0; i < ms / 10; ++i) {
    if (g_blocks.load() >= target) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void toolkitShutdown(void *) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_aliveAtShutdown = g_rec.liveWrappers;
}

long wrappersAliveAtToolkitShutdown() { return g_aliveAtShutdown; }

}  // namespace zel::test::audio
