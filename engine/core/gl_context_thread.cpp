// The draw thread. Render objects that draw threaded record their draws
// into a frame and hand it to the one engine thread, which clears their
// context to the frame's colour, replays the entries and swaps. The thread
// and a render object meet only under that object's mutex and condition;
// the thread keeps list order but passes over an object that has no frame
// within a short wait, so one idle object holds back none after it.
//
// One frame is in flight per render object: the submitter takes the
// context again (and may change geometries) only once the thread has drawn
// the previous frame and let go of the context, and each entry retains its
// geometry until it is drawn.
#include "engine/core/gl_context_thread_internal.h"
#include "engine/core/drawthread_testing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "engine/core/gl_geometry_internal.h"

namespace dt = vek::drawthread;

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_start_mutex;
t_linklist *g_list = nullptr;
t_systhread g_thread = nullptr;
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_running{false};
dt::CreateThread g_create = nullptr;
Clock::time_point g_started;
std::atomic<double> g_first_pass{-1};

std::mutex g_pool_mutex;
t_rvx_gl_thread_frame g_pool[dt::kFrames];

thread_local t_rvx_gl_thread_frame *t_recording = nullptr;

void dropEntries(t_rvx_gl_thread_frame *f) {
  for (int64_t i = 0; i < f->count; ++i)
    if (f->entries[i].geometry) object_release(f->entries[i].geometry);
  f->count = 0;
}

void freeFrame(t_rvx_gl_thread_frame *f) {
  dropEntries(f);
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  f->inuse = 0;
}

// Draws one frame into its context on this thread, then lets the context
// go so that its render object may take it between frames.
void present(t_rvx_gl_thread_frame *f, t_rvx_gl_context *ctx) {
  if (ctx && ctx->context) {
    rvx_gl_set_context(ctx);
    glClearColor(f->clear[0], f->clear[1], f->clear[2], f->clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int64_t i = 0; i < f->count; ++i) {
      t_rvx_gl_thread_entry &e = f->entries[i];
      rvx_gl_state_useparams(&e.params);
      rvx_gl_geometry_thread_draw(reinterpret_cast<t_rvx_gl_geometry *>(e.geometry), &e.params, e.shader);
    }
    rvx_gl_state_useparams(nullptr);
    rvx_gl_context_swap_buffers(ctx);
    vek::glplatform::makeCurrent(nullptr);
  }
  if (g_first_pass.load() < 0)
    g_first_pass.store(std::chrono::duration<double>(Clock::now() - g_started).count());
}

long listIndexOf(t_rvx_gl_thread_link *link) {
  if (!g_list) return -1;
  return (long)linklist_objptr2index(g_list, link);
}

}  // namespace

namespace vek::drawthread {

t_rvx_gl_thread_frame *recording() { return t_recording; }
void setRecording(t_rvx_gl_thread_frame *frame) { t_recording = frame; }

bool record(t_rvx_gl_thread_frame *f, const t_rvx_gl_state_parameters &params, t_object *shader,
            t_object *geometry) {
  if (!f || !geometry) return false;
  if (f->count == f->capacity) {
    const int64_t room = f->capacity * 2;
    auto *grown = static_cast<t_rvx_gl_thread_entry *>(sysmem_newptr((long)(room * sizeof(t_rvx_gl_thread_entry))));
    if (!grown) return false;
    std::memcpy(grown, f->entries, (size_t)f->count * sizeof(t_rvx_gl_thread_entry));
    sysmem_freeptr(f->entries);
    f->entries = grown;
    f->capacity = room;
  }
  t_rvx_gl_thread_entry &e = f->entries[f->count++];
  e.params = params;
  e.shader = shader;
  e.geometry = geometry;
  object_retain(geometry);
  return true;
}

void releaseFrame(t_rvx_gl_thread_frame *frame) {
  if (frame) freeFrame(frame);
}

t_rvx_gl_thread_link *linkNew(t_object *render) {
  auto *link = static_cast<t_rvx_gl_thread_link *>(sysmem_newptrclear(sizeof(t_rvx_gl_thread_link)));
  if (!link) return nullptr;
  link->render = render;
  if (systhread_mutex_new(&link->mutex, 0) != 0 || systhread_cond_new(&link->cond, 0) != 0) {
    if (link->mutex) systhread_mutex_free(link->mutex);
    sysmem_freeptr(link);
    return nullptr;
  }
  return link;
}

void linkClose(t_rvx_gl_thread_link *link) {
  if (!link) return;
  if (link->building) {
    freeFrame(link->building);
    link->building = nullptr;
  }
  if (listIndexOf(link) < 0) return;
  if (!g_running.load()) {
    // No thread to take it out: nothing else reads the list.
    linklist_chuckobject(g_list, link);
    systhread_mutex_lock(link->mutex);
    if (link->pending) freeFrame(link->pending);
    link->pending = nullptr;
    systhread_mutex_unlock(link->mutex);
    return;
  }
  systhread_mutex_lock(link->mutex);
  link->closing = 1;
  systhread_cond_broadcast(link->cond);
  while (link->closing) systhread_cond_wait(link->cond, link->mutex);
  if (link->pending) freeFrame(link->pending);
  link->pending = nullptr;
  systhread_mutex_unlock(link->mutex);
}

void linkFree(t_rvx_gl_thread_link *link) {
  if (!link) return;
  linkClose(link);
  systhread_cond_free(link->cond);
  systhread_mutex_free(link->mutex);
  sysmem_freeptr(link);
}

void waitIdle(t_rvx_gl_thread_link *link) {
  systhread_mutex_lock(link->mutex);
  while ((link->pending || link->drawing) && g_running.load()) systhread_cond_wait(link->cond, link->mutex);
  systhread_mutex_unlock(link->mutex);
}

void submit(t_rvx_gl_thread_link *link, t_rvx_gl_thread_frame *frame, t_rvx_gl_context *context) {
  systhread_mutex_lock(link->mutex);
  while (link->pending) systhread_cond_wait(link->cond, link->mutex);
  link->pending = frame;
  link->context = context;
  systhread_mutex_unlock(link->mutex);
  systhread_cond_broadcast(link->cond);
}

void setCreateThread(CreateThread f) { g_create = f; }
bool running() { return g_running.load(); }
double firstPassSeconds() { return g_first_pass.load(); }
long listSize() { return g_list ? (long)linklist_getsize(g_list) : 0; }
bool listed(t_rvx_gl_thread_link *link) { return listIndexOf(link) >= 0; }

}  // namespace vek::drawthread

extern "C" {

t_zel_err rvx_gl_context_thread_addcontext(t_rvx_gl_thread_link *link) {
  if (!link) return kVekInvp;
  std::lock_guard<std::mutex> hold(g_start_mutex);
  if (!g_list) {
    g_list = linklist_new();
    if (!g_list) return kVekOmem;
    linklist_flags(g_list, ownflag_reference);
  }
  if (listIndexOf(link) < 0) linklist_append(g_list, link);
  if (g_thread) return kVekNone;
  dt::CreateThread create = g_create ? g_create : &systhread_create;
  t_systhread thread = nullptr;
  g_started = Clock::now();
  g_first_pass.store(-1);
  g_running.store(true);
  const long err = create(rvx_gl_context_thread_threadproc, g_list, 0, 30, 0, &thread);
  if (err != 0 || !thread) {
    g_running.store(false);
    error("gl context thread could not be created: %d", (int)err);
    return kVekEror;
  }
  g_thread = thread;
  return kVekNone;
}

void *rvx_gl_context_thread_threadproc(void *arg) {
  auto *list = static_cast<t_linklist *>(arg);
  systhread_set_name("vek draw");
  systhread_sleep(1000);
  g_initialised.store(true);
  for (;;) {
    if (linklist_getsize(list) == 0) {
      systhread_sleep(10);
      continue;
    }
    rvx_gl_context_thread_drawctx(list);
  }
  return nullptr;
}

void rvx_gl_context_thread_drawctx(t_linklist *list) {
  bool drew = false;
  for (long i = 0;; ++i) {
    auto *link = static_cast<t_rvx_gl_thread_link *>(linklist_getindex(list, i));
    if (!link) break;
    systhread_mutex_lock(link->mutex);
    if (!link->pending && !link->closing)
      systhread_cond_timedwait(link->cond, link->mutex, dt::kPassWaitSeconds);
    if (link->closing) {
      link->closing = 0;
      systhread_mutex_unlock(link->mutex);
      linklist_chuckobject(list, link);
      systhread_cond_broadcast(link->cond);
      return;
    }
    t_rvx_gl_thread_frame *frame = link->pending;
    if (!frame) {
      // Nothing in time: the others go on.
      systhread_mutex_unlock(link->mutex);
      continue;
    }
    link->pending = nullptr;
    link->drawing = 1;
    t_rvx_gl_context *ctx = link->context;
    systhread_mutex_unlock(link->mutex);
    systhread_cond_broadcast(link->cond);
    present(frame, ctx);
    freeFrame(frame);
    systhread_mutex_lock(link->mutex);
    link->drawing = 0;
    systhread_mutex_unlock(link->mutex);
    systhread_cond_broadcast(link->cond);
    drew = true;
  }
  (void)drew;
}

t_rvx_gl_thread_frame *rvx_gl_thread_frame_get(void) {
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  for (t_rvx_gl_thread_frame &f : g_pool) {
    if (f.inuse) continue;
    if (!f.entries) {
      f.entries =
          static_cast<t_rvx_gl_thread_entry *>(sysmem_newptr((long)(dt::kFirstEntries * sizeof(t_rvx_gl_thread_entry))));
      if (!f.entries) return nullptr;
      f.capacity = dt::kFirstEntries;
    }
    f.count = 0;
    f.clear[0] = f.clear[1] = f.clear[2] = 0;
    f.clear[3] = 1;
    f.inuse = 1;
    return &f;
  }
  return nullptr;
}

}  // extern "C"
