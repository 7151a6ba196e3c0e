// The device client. Invariants: the wrapper is stopped before it is freed
// or remade; the takeover record is filled before the kernel is handed it
// and taken back (null) before it changes again; every call into the
// wrapper happens under the client's lock, which is recursive because the
// wrapper reports "sr", "iovs" and "notifystopped" from inside those calls.
//
// Followed values: a report that arrives while we start is stored and asked
// of the device once. Should the device then report yet another value for
// what we asked, it never takes our values: audio stops with one error.

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

void *asArg(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

void hardwareChanged(void *owner) { static_cast<Client *>(owner)->deviceListChanged(); }

class Hold {
 public:
  explicit Hold(t_systhread_mutex m) : m_(m) { systhread_mutex_lock(m_); }
  ~Hold() { systhread_mutex_unlock(m_); }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  t_systhread_mutex m_;
};

// Counts a call into the wrapper, so the reports it makes are told apart
// from a device that stops by itself.
class Busy {
 public:
  explicit Busy(long &depth) : depth_(depth) { ++depth_; }
  ~Busy() { --depth_; }
  Busy(const Busy &) = delete;
  Busy &operator=(const Busy &) = delete;

 private:
  long &depth_;
};

const char *fieldName(Client::Field f) { return f == Client::kRate ? "sample rate" : "vector size"; }

}  // namespace

Client::Client(Dsp *owner) : owner_(owner), reporter_(owner, block_) {
  systhread_mutex_new(&lock_, SYSTHREAD_MUTEX_RECURSIVE);
}

Client::~Client() {
  release();
  systhread_mutex_free(lock_);
}

bool Client::ensureWrapper() {
  bool rescan = rescan_.exchange(false);
  if (wrapper_ && (rescan || wrapperDriver_ != owner_->driver)) freeWrapper();
  if (wrapper_) return true;
  Busy busy(busy_);
  wrapper_ = static_cast<t_object *>(object_new(sym("nobox"), sym("jaudiowrapper"), this, owner_->driver));
  wrapperDriver_ = owner_->driver;
  return wrapper_ != nullptr;
}

void Client::freeWrapper() {
  if (!wrapper_) return;
  stopNolock();
  Busy busy(busy_);
  object_free(wrapper_);
  wrapper_ = nullptr;
}

void Client::configure() {
  Busy busy(busy_);
  object_method(wrapper_, sym("createdevice"), owner_->input, owner_->output);
  object_method(wrapper_, sym("setsamplerate"), asArg(owner_->sr));
  object_method(wrapper_, sym("setvectorsize"), asArg(owner_->vs));
  object_method(wrapper_, sym("setiocallback"), reinterpret_cast<void *>(zelaudio_iocallback));
  object_method(wrapper_, sym("sethardwarecallback"), reinterpret_cast<void *>(hardwareChanged));
}

bool Client::start() {
  Hold hold(lock_);
  if (running_) return true;
  if (!ensureWrapper()) return false;
  configure();
  mismatch_ = Mismatch();
  starting_ = true;
  {
    Busy busy(busy_);
    object_method(wrapper_, sym("start"));
  }
  starting_ = false;
  if (mismatch_.found) {
    Busy busy(busy_);
    object_method(wrapper_, sym("stop"));
    postMismatch();
    return false;
  }
  running_ = true;
  runningRate_ = static_cast<double>(owner_->sr);
  block_.running.store(true);
  long threads = static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(wrapper_, sym("audiothreadcount"))));
  workers_.start(wrapper_, threads > 1 ? threads - 1 : 0);
  reporter_.start();
  if (owner_->takeover) engageTakeover();
  return true;
}

void Client::stop() {
  Hold hold(lock_);
  stopNolock();
}

// The wrapper is told to stop even when we think it stopped already: a
// device that reported its stop may still be open.
void Client::stopNolock() {
  block_.takingOver.store(false, std::memory_order_release);
  if (wrapper_) {
    Busy busy(busy_);
    object_method(wrapper_, sym("stop"));
  }
  if (!running_) return;
  // The device's thread has left the block callback once "stop" returned.
  running_ = false;
  block_.running.store(false);
  workers_.stop();
  reporter_.stop();
  releaseTakeover();
}

void Client::engageTakeover() {
  auto *record = reinterpret_cast<t_takeover *>(sym("__takeover")->s_thing);
  if (!record || !record->settakeover || !record->takeaction || owner_->sr <= 0) return;
  record->samplerate = static_cast<double>(owner_->sr);
  record->vectorsize = owner_->vs;
  block_.record = record;
  block_.msPerFrame = 1000.0 / record->samplerate;
  reinterpret_cast<void (*)(t_takeover *)>(record->settakeover)(record);
  block_.takingOver.store(true, std::memory_order_release);
}

void Client::releaseTakeover() {
  t_takeover *record = block_.record;
  if (!record) return;
  block_.takingOver.store(false, std::memory_order_release);
  reinterpret_cast<void (*)(t_takeover *)>(record->settakeover)(nullptr);
  block_.record = nullptr;
}

void Client::follow(Field field, t_atom_long value) {
  if (value <= 0) return;
  Hold hold(lock_);
  t_atom_long &asked = field == kRate ? owner_->sr : owner_->vs;
  if (starting_ && asking_[field]) {
    // The device answered our request for its own value with another one.
    if (value != asked && !mismatch_.found) mismatch_ = {true, field, asked, value};
    return;
  }
  if (!starting_) {
    if (value == asked) return;
    asked = value;
    settingsChanged();
    return;
  }
  asked = value;
  if (!wrapper_) return;
  asking_[field] = true;
  {
    Busy busy(busy_);
    object_method(wrapper_, sym(field == kRate ? "setsamplerate" : "setvectorsize"), asArg(value));
  }
  asking_[field] = false;
}

void Client::postMismatch() {
  object_error(&owner_->ob, "the audio device keeps another %s: asked %lld, it runs at %lld; audio stopped",
               fieldName(mismatch_.field), static_cast<long long>(mismatch_.asked),
               static_cast<long long>(mismatch_.reported));
}

void Client::settingsChanged() {
  Hold hold(lock_);
  if (!running_ || starting_) return;
  stopNolock();
  owner_->dspstate = start() ? 1 : 0;
}

void Client::driverChanged() {
  Hold hold(lock_);
  if (starting_) return;
  bool wasRunning = running_;
  freeWrapper();
  if (wasRunning) owner_->dspstate = start() ? 1 : 0;
}

// A device may report its stop from its own thread while another thread
// holds the lock to stop it and waits for that thread: never wait here. A
// thread that holds the lock is configuring and leaves a state of its own.
void Client::deviceStopped() {
  if (systhread_mutex_trylock(lock_) != 0) return;
  struct Unlock {
    t_systhread_mutex m;
    ~Unlock() { systhread_mutex_unlock(m); }
  } unlock{lock_};
  if (busy_ || !running_) return;
  // The device stopped by itself: everything but the device winds down.
  block_.takingOver.store(false, std::memory_order_release);
  running_ = false;
  block_.running.store(false);
  workers_.stop();
  reporter_.stop();
  releaseTakeover();
  owner_->dspstate = 0;
}

void Client::deviceListChanged() {
  rescan_.store(true);
  cpost("dsp: the list of audio devices changed\n");
}

void Client::release() {
  Hold hold(lock_);
  freeWrapper();
  owner_->dspstate = 0;
}

t_zel_err Client::setPerformHook(t_zelaudio_perform hook, void *arg) {
  Hold hold(lock_);
  if (running_) return KERR_GENERIC;
  block_.hookArg.store(arg, std::memory_order_relaxed);
  block_.hook.store(hook, std::memory_order_release);
  return KERR_NONE;
}

}  // namespace zelaudio
