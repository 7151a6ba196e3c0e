// The engine's draw thread: a process-wide list of threaded render
// objects, one thread that presents their frames, a pool of frame records
// holding recorded draw entries, and the hand-over under each render
// object's mutex and condition.
#pragma once

#include <cstdint>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"

// One recorded draw: the parameter block as it was, the shader or material
// and the geometry (retained until the frame is drawn).
struct t_rvx_gl_thread_entry {
  t_rvx_gl_state_parameters params;
  t_object *shader;
  t_object *geometry;
};

struct t_rvx_gl_thread_frame {
  int64_t inuse;
  t_rvx_gl_thread_entry *entries;
  int64_t count;
  float clear[4];
  // Room in entries; grows on the submitting thread.
  int64_t capacity;
};

// What a threaded render object shares with the thread. Everything below
// the condition is read and written only with the mutex held.
struct t_rvx_gl_thread_link {
  t_object *render;
  t_systhread_mutex mutex;
  t_systhread_cond cond;
  t_rvx_gl_thread_frame *pending;
  // Set while the thread draws a frame taken from here.
  long drawing;
  long closing;
  // The context the pending frame is drawn into.
  t_rvx_gl_context *context;
  // The frame being built on the submitting thread (that thread's alone).
  t_rvx_gl_thread_frame *building;
};

namespace vek::drawthread {

// Frames start with this many entries.
constexpr int64_t kFirstEntries = 512;
constexpr int kFrames = 64;
// How long a pass waits on one render object before passing over it.
constexpr double kPassWaitSeconds = 0.005;

// The frame the calling thread is recording into, or null.
t_rvx_gl_thread_frame *recording();
void setRecording(t_rvx_gl_thread_frame *frame);
// Appends an entry (growing the frame); retains the geometry. False when
// no room can be had.
bool record(t_rvx_gl_thread_frame *frame, const t_rvx_gl_state_parameters &params, t_object *shader,
            t_object *geometry);
// Drops the frame's entries (releasing their geometries) and frees it.
void releaseFrame(t_rvx_gl_thread_frame *frame);

// The link of a render object, made with its mutex and condition.
t_rvx_gl_thread_link *linkNew(t_object *render);
// The closing hand-shake: the thread leaves the object and lets go of its
// context; then the link may be freed.
void linkClose(t_rvx_gl_thread_link *link);
void linkFree(t_rvx_gl_thread_link *link);
// Waits until the thread holds no frame of this link (pending or drawing).
void waitIdle(t_rvx_gl_thread_link *link);
// Hands the frame over: waits while one is pending, then makes it the
// pending one and signals.
void submit(t_rvx_gl_thread_link *link, t_rvx_gl_thread_frame *frame, t_rvx_gl_context *context);

// Whether the link is in the draw thread's list.
bool listed(t_rvx_gl_thread_link *link);

}  // namespace vek::drawthread

extern "C" {
t_zel_err rvx_gl_context_thread_addcontext(t_rvx_gl_thread_link *link);
void *rvx_gl_context_thread_threadproc(void *arg);
void rvx_gl_context_thread_drawctx(t_linklist *list);
t_rvx_gl_thread_frame *rvx_gl_thread_frame_get(void);
}
