// Posting and the drain: object_poststring on any thread turns a line into
// a row, counts it, queues it and sets the main-thread triggers; it then
// hands the line to the log writer and relays it. Standard error gets a copy
// only while no console window can show the line (before the console's
// classes are registered, after shut-down). On the main thread the drain
// moves the rows into the model in chunks.

#include <cstring>
#include <string>

#include "tools/console/console_links_internal.h"
#include "tools/console/consolelog.h"
#include "tools/console/reveal.h"
#include "tools/console/zelwindow.h"
#include "zel/defer.h"
#include "zel/error_relay.h"
#include "zel/external.h"
#include "zel/host/console.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/msg_stack.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::console {

namespace {

constexpr const char *kOverflowText =
    "Too many lines (more than %ld) were posted to the Zel Console at once; output truncated.";
// The lowest capacity the queue takes (the default).
constexpr long kLowestQueueSize = 10000;
// The kernel's lines fit; longer ones are copied.
constexpr size_t kLineBytes = 2048;

// The text without its trailing carriage returns and line feeds, in the
// buffer when it fits, else in the spill; length is its byte count.
const char *cutText(const char *text, char (&buffer)[kLineBytes], std::string &spill, size_t &length) {
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  length = n;
  if (n < kLineBytes) {
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
  }
  spill.assign(text, n);
  return spill.c_str();
}

// Kind 4 speaks for the object its "info" names, with a badge.
void onBehalf(t_object **object, long *kind, t_atom_long *badge) {
  *kind = postkind_post;
  if (valid(*object) && zgetfn(*object, ps_info)) object_method(*object, ps_info, object, badge);
}

void count(ZelwindowState *s, long kind) {
  if (kind == postkind_error || kind == postkind_bug)
    s->errors.fetch_add(1);
  else if (kind == postkind_warning)
    s->warnings.fetch_add(1);
}

void trigger(ZelwindowState *s) {
  s->triggered.store(true);
  if (msg_debug_gettrace()) {
    if (s->sysqelem) object_method(s->sysqelem, ps_set);
    return;
  }
  qelem_set(s->drain);
  qelem_set(s->update);
}

void overflowLater(t_zelwindow *x, t_symbol *, long, t_atom *) { zelwindow_notifyoverflow(x); }

// One report per overflow episode, for the first row that did not fit.
void overflow(t_zelwindow *x, const Postrow *row) {
  ZelwindowState *s = x->state;
  if (s->overflowPending.exchange(true)) return;
  s->overflowObject = row->object;
  s->overflowSerial = row->serial;
  defer_low(x, zel::asMethod(overflowLater), nullptr, 0, nullptr);
}

void relay(t_object *object, t_symbol *name, long kind, const char *text) {
  t_object *source = valid(object) ? object : nullptr;
  if (kind == postkind_error)
    error_dispatch(source, name ? name : ps_, text);
  else if (kind == postkind_post)
    post_dispatch(source, name ? name : ps_, text);
}

enum class Reached { closed, unshown, shown };

// Into the global model: closed after shut-down, shown when a console window
// can show the model, else unshown (also when no model could be made).
Reached postToModel(t_object *object, long kind, long flags, const char *text) {
  std::shared_lock<std::shared_mutex> hold(zelwindow_globallock());
  if (zelwindow_isshutdown()) return Reached::closed;
  zelwindow_initclass();
  t_object *model = zelwindow_global();
  if (!model) return Reached::unshown;
  zelwindow_poststring(reinterpret_cast<t_zelwindow *>(model), object, kind, flags, text);
  return zelwindow_canshow() ? Reached::shown : Reached::unshown;
}

}  // namespace

void zelwindow_poststring(t_zelwindow *x, t_object *object, long kind, long flags, const char *text) {
  ZelwindowState *s = x->state;
  t_atom_long badge = 0;
  if (kind == postkind_onbehalf)
    onBehalf(&object, &kind, &badge);
  else
    count(s, kind);
  Postrow *row = postrow_new(object, kind, flags, text ? text : "", badge, x->loop);
  if (!row) return;
  if (s->queue.enqueue(&row, 1)) {
    overflow(x, row);
    postrow_free(row);
  }
  // Until the drain runs, later posts need not set its triggers again.
  if (!s->triggered.load(std::memory_order_relaxed) && !s->triggered.exchange(true)) trigger(s);
}

void zelwindow_qfn(t_zelwindow *x) {
  static t_ptr_int zeros[2] = {0, 0};
  ZelwindowState *s = x->state;
  // Before the rows are read: a post from now on sets the triggers again.
  s->triggered.store(false);
  Postrow **rows = nullptr;
  const int n = s->queue.dequeue(&rows, (int)links::dequeuesize());
  if (n <= 0) return;
  const bool changed = zelwindow_addrows(x, rows, n);
  sysmem_freeptr(rows);
  if (changed) object_notify(x, ps_add, zeros);
  if (s->queue.hasRows()) trigger(s);
}

void zelwindow_notifyoverflow(t_zelwindow *x) {
  ZelwindowState *s = x->state;
  if (postingobjects_exists(s->overflowObject, s->overflowSerial))
    object_error_obtrusive(s->overflowObject, str_tr(kOverflowText), (long)s->queue.getCapacity());
  s->overflowObject = nullptr;
  s->overflowSerial = 0;
  s->overflowPending.store(false);
}

bool zelwindow_setqueuesize(t_zelwindow *x, long capacity) {
  static t_ptr_int zeros[2] = {0, 0};
  if (capacity < kLowestQueueSize) return false;
  juce::Array<Postrow *> waiting;
  if (capacity > INT32_MAX || !x->state->queue.resize((int)capacity, waiting)) return false;
  if (zelwindow_addrows(x, waiting.getRawDataPointer(), waiting.size())) object_notify(x, ps_add, zeros);
  return true;
}

}  // namespace zel::console

using namespace zel::console;

extern "C" {

void object_poststring(t_object *x, long kind, long flags, const char *text) {
  char buffer[kLineBytes];
  std::string spill;
  size_t length = 0;
  const char *line = cutText(text ? text : "", buffer, spill, length);
  t_symbol *name = valid(x) ? zel::console_postname(x) : nullptr;
  const Reached reached = postToModel(x, kind, flags, line);
  // A terminal shows what no console window can; the stand-in log before
  // the program's log exists writes there itself.
  const bool toStderr = reached != Reached::shown;
  if (toStderr) zel::console_writestderr(kind, name, line);
  if (!toStderr || !zel::logging::writesToStandardError())
    consolelog_write(zel::console_loglevel(kind), line, length);
  if (reached != Reached::closed) relay(x, name, kind, line);
}

void object_consolepurge(t_object *) {}

}  // extern "C"
