// The asynchronous file service: a fixed ring of 4096 request slots taken
// in order by the I/O thread "asyncfile", which polls it every 5 ms. The
// ring mutex guards only the indices; slot states are atomic so waiting
// callers can read them unlocked. Requests carry a sequence number so a
// synchronous caller knows its request ran even once its slot is reused.

#include "kernel/sys/asyncfile_internal.h"

#include <atomic>
#include <mutex>

#include "kernel/core/object_method_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/zel_core.h"
#include "zel/object_method.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::asyncfile {
namespace {

constexpr long kSlots = 4096;
constexpr long kPollMs = 5;

enum Phase { kIdle, kRunning, kEnding, kEnded };
enum SlotState { kDone = 0, kQueued = 1, kBusy = 2 };

struct Slot {
  std::atomic<int> state{kDone};
  t_asyncfile_params *request = nullptr;
};

struct Service {
  // Never freed: a late caller must find the ending phase, not a dead lock.
  t_systhread_mutex mutex = nullptr;
  Slot slots[kSlots];
  long head = 0;
  long pending = 0;
  uint64_t queued = 0;             // requests ever queued, under the mutex
  std::atomic<uint64_t> ran{0};    // requests ever finished, in order
  std::atomic<int> phase{kIdle};
  t_systhread thread = nullptr;
};

Service g_service;
std::mutex g_lifecycle;  // serialises start and termination
thread_local bool t_onIoThread = false;

// --- running one request ---------------------------------------------------

t_filehandle fileOf(const t_asyncfile_params *r) { return r->file ? r->file->file : nullptr; }

// A position the file cannot reach leaves the file alone: a write never
// lands anywhere but where it was asked to.
void transfer(t_asyncfile_params *r, bool write) {
  t_filehandle f = fileOf(r);
  r->actual = 0;
  if (!f || (write && f->memory)) {
    r->result = -1;
    return;
  }
  if (t_zel_err err = sysfile_setpos_64(f, SYSFILE_FROMSTART, r->position)) {
    r->result = err;
    return;
  }
  t_ptr_size n = r->requested;
  r->result = write ? sysfile_write_possibly_unbuffered(f, &n, r->buffer, 1) : sysfile_read(f, &n, r->buffer);
  // What the file layer moved, which at the end of a file is less than asked.
  r->actual = n;
}

void close(t_asyncfile_params *r) {
  t_filehandle f = fileOf(r);
  if (!f) {
    r->result = -1;
    return;
  }
  r->result = sysfile_close(f);
  // The handle is freed even when the platform's close reports an error.
  r->file->file = nullptr;
}

void getEof(t_asyncfile_params *r) {
  t_filehandle f = fileOf(r);
  uint64_t length = 0;
  if (!f) {
    r->result = -1;
    return;
  }
  r->result = sysfile_geteof_64(f, &length);
  r->position = (t_ptr_size)length;
}

void setEof(t_asyncfile_params *r) {
  t_filehandle f = fileOf(r);
  r->result = f ? sysfile_seteof(f, r->position) : -1;
}

void run(t_asyncfile_params *r) {
  switch (r->cmd) {
    case ASYNCFILE_CMD_READ: transfer(r, false); break;
    case ASYNCFILE_CMD_WRITE: transfer(r, true); break;
    case ASYNCFILE_CMD_CLOSE: close(r); break;
    case ASYNCFILE_CMD_GETEOF: getEof(r); break;
    case ASYNCFILE_CMD_SETEOF: setEof(r); break;
    case ASYNCFILE_CMD_METHOD: object_method(r->object, r->selector, r); break;
    default: r->result = -1; break;
  }
}

// --- the ring --------------------------------------------------------------

// Puts the request in the ring; false when the service refuses it. *seq is
// its sequence number.
bool enqueue(t_asyncfile_params *r, uint64_t *seq) {
  int phase = g_service.phase.load();
  if (phase == kIdle || phase == kEnded) return false;
  zel::sys::MutexHold hold(g_service.mutex);
  phase = g_service.phase.load();
  if (phase != kRunning && !(phase == kEnding && r->cmd == ASYNCFILE_CMD_END)) return false;
  if (g_service.pending >= kSlots) return false;
  Slot &slot = g_service.slots[(g_service.head + g_service.pending) % kSlots];
  // The slot the I/O thread is still working on when every other one waits.
  if (slot.state.load() != kDone) return false;
  slot.request = r;
  slot.state.store(kQueued);
  ++g_service.pending;
  *seq = g_service.queued++;
  return true;
}

void waitFor(uint64_t seq) {
  while (g_service.ran.load() <= seq) systhread_sleep(kPollMs);
}

Slot *take() {
  zel::sys::MutexHold hold(g_service.mutex);
  if (g_service.pending == 0) return nullptr;
  Slot *slot = &g_service.slots[g_service.head];
  slot->state.store(kBusy);
  --g_service.pending;
  g_service.head = (g_service.head + 1) % kSlots;
  return slot;
}

void finish(Slot *slot) {
  slot->state.store(kDone);
  g_service.ran.fetch_add(1);
}

void *ioThread(void *) {
  systhread_set_name("asyncfile");
  t_onIoThread = true;
  for (;;) {
    Slot *slot = take();
    if (!slot) {
      systhread_sleep(kPollMs);
      continue;
    }
    t_asyncfile_params *r = slot->request;
    bool end = r->cmd == ASYNCFILE_CMD_END;
    bool callback = r->cmd != ASYNCFILE_CMD_METHOD && r->callback;
    if (!end) run(r);
    // The caller may free the request in its callback: it is not read after.
    if (callback) r->callback(r);
    finish(slot);
    if (end) return nullptr;
  }
}

void *quitTask(void *) {
  asyncfile_terminate();
  return nullptr;
}

bool start() {
  std::lock_guard<std::mutex> hold(g_lifecycle);
  int phase = g_service.phase.load();
  if (phase != kIdle) return phase == kRunning;
  if (!g_service.mutex && systhread_mutex_new(&g_service.mutex, SYSTHREAD_MUTEX_NORMAL) != 0) return false;
  g_service.head = 0;
  g_service.pending = 0;
  long rc = systhread_create(ioThread, nullptr, 0, 0, 0, &g_service.thread);
  if (rc != 0) {
    error("asyncfile thread could not be created: %d", (int)rc);
    return false;
  }
  g_service.phase.store(kRunning);
  quittask_install(asMethod(quitTask), nullptr);
  return true;
}

// A synchronous request of cmd on file.
t_asyncfile_params syncRequest(t_asyncfile *file, uint32_t cmd) {
  t_asyncfile_params r = {};
  r.file = file;
  r.cmd = cmd;
  r.flags = ASYNCFILE_FLAG_SYNC;
  return r;
}

// Queues a request and, when it is synchronous, waits until it has run. On
// the I/O thread itself a synchronous request runs at once, in its place in
// the order, since waiting there would never end.
bool submit(t_asyncfile_params *r) {
  bool sync = r->flags & ASYNCFILE_FLAG_SYNC;
  if (sync && t_onIoThread && r->cmd != ASYNCFILE_CMD_END) {
    if (g_service.phase.load() == kEnded) return false;
    run(r);
    return true;
  }
  uint64_t seq = 0;
  if (!enqueue(r, &seq)) return false;
  if (sync) waitFor(seq);
  return true;
}

bool ended() {
  int phase = g_service.phase.load();
  return phase == kIdle || phase == kEnded;
}

void terminate() {
  std::lock_guard<std::mutex> hold(g_lifecycle);
  if (g_service.phase.load() != kRunning) {
    if (g_service.phase.load() == kIdle) g_service.phase.store(kEnded);
    return;
  }
  {
    zel::sys::MutexHold refuse(g_service.mutex);
    g_service.phase.store(kEnding);
  }
  t_asyncfile_params end = syncRequest(nullptr, ASYNCFILE_CMD_END);
  // New requests are refused now, so a full ring drains and takes the end
  // request, which runs after everything queued before it.
  while (!submit(&end)) systhread_sleep(kPollMs);
  systhread_join(g_service.thread, nullptr);
  g_service.thread = nullptr;
  g_service.phase.store(kEnded);
}

}  // namespace
}  // namespace zel::asyncfile

using namespace zel::asyncfile;

extern "C" {

t_zel_err asyncfile_create(const char *name, short path, short permission, t_fourcc type, t_asyncfile **file,
                           long flags) {
  if (!file) return -1;
  start();
  auto *x = static_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
  *file = x;
  if (!x) return -1;
  x->flags = (int32_t)flags;
  if (!name) return -1;
  if (permission == WRITE_PERM || permission == RW_PERM) return path_createsysfile(name, path, type, &x->file);
  return path_opensysfile(name, path, &x->file, permission);
}

t_zel_err asyncfile_makerequest(t_asyncfile_params *request) {
  if (!request) return -1;
  return submit(request) ? 0 : -1;
}

t_zel_err asyncfile_read(t_asyncfile_params *request) {
  if (!request) return -1;
  request->cmd = ASYNCFILE_CMD_READ;
  return asyncfile_makerequest(request);
}

t_zel_err asyncfile_write(t_asyncfile_params *request) {
  if (!request) return -1;
  request->cmd = ASYNCFILE_CMD_WRITE;
  return asyncfile_makerequest(request);
}

t_zel_err asyncfile_object_method(t_asyncfile_params *request) {
  if (!request) return -1;
  request->cmd = ASYNCFILE_CMD_METHOD;
  return asyncfile_makerequest(request);
}

t_zel_err asyncfile_close(t_asyncfile *file) {
  if (!file) return 0;
  while (file->file) {
    t_asyncfile_params r = syncRequest(file, ASYNCFILE_CMD_CLOSE);
    if (submit(&r)) break;
    // Without the service nothing else can reach the file: close it here
    // rather than lose the descriptor. A full or ending ring is waited out.
    if (ended()) {
      sysfile_close(file->file);
      file->file = nullptr;
      break;
    }
    systhread_sleep(kPollMs);
  }
  sysmem_freeptr(file);
  return 0;
}

t_zel_err asyncfile_geteof(t_asyncfile *file, t_ptr_size *eof) {
  t_asyncfile_params r = syncRequest(file, ASYNCFILE_CMD_GETEOF);
  if (!submit(&r)) {
    if (eof) *eof = -1;
    return -1;
  }
  if (eof) *eof = r.position;
  return r.result;
}

t_zel_err asyncfile_seteof(t_asyncfile *file, t_ptr_size eof) {
  t_asyncfile_params r = syncRequest(file, ASYNCFILE_CMD_SETEOF);
  r.position = eof;
  return submit(&r) ? r.result : -1;
}

t_asyncfile_params *asyncfile_params_new(void) {
  return static_cast<t_asyncfile_params *>(sysmem_newptrclear(sizeof(t_asyncfile_params)));
}

void asyncfile_params_default(t_asyncfile_params *request) {
  if (request) *request = t_asyncfile_params{};
}

void asyncfile_params_free(t_asyncfile_params *request) {
  if (request) sysmem_freeptr(request);
}

t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn) { return fn; }

void asyncfile_callback_free(t_asyncfile_callback) {}

void asyncfile_terminate(void) { terminate(); }

}  // extern "C"
