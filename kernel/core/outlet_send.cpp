// Outlet delivery: the frame every delivery runs around its walk (cache,
// proxy bookkeeping, depth, debugger, stack guard, overflow unwinding) and
// the walks of "bang", "int", "float", "list" and other selectors. Nothing
// here locks or allocates after a thread's first delivery (the debugger's
// nodes aside). The outlet itself is not read once its walk began, so a
// receiver may free it; removed links stay readable until the walk ends.

#include "kernel/core/outlet_internal.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/msg_stack_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_send_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::invoke;
using zel::dispatch::isLive;
using zel::dispatch::syms;
using zel::outlet::firstLink;
using zel::outlet::insideOverflow;
using zel::outlet::nextLink;
using zel::outlet::ThreadRecord;


const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Made once at load (gensym works before start-up), so no delivery asks
// for a selector through a function.
t_symbol *const s_bang = gensym("bang");
t_symbol *const s_int = gensym("int");
t_symbol *const s_float = gensym("float");
t_symbol *const s_list = gensym("list");
t_symbol *const s_array = gensym("array");
t_symbol *const s_string = gensym("string");

// Untyped "bang", "int" or "float": the receiver's exact method, or null
// after the report.
__attribute__((noinline)) method exactMethod(t_object *r, t_symbol *s) {
  if (!s) {
    error("bad message");
    return nullptr;
  }
  if (!isLive(r)) {
    error("bad receiver");
    return nullptr;
  }
  t_messlist *m = object_mess(r, s);
  if (m && m->selector == s && m->function) return m->function;
  object_error(r, "doesn't understand \"%s\"", text(s));
  return nullptr;
}

}  // namespace

namespace zel::outlet {

bool Frame::stopped() const {
  return record_->overflow || (owner_ && object_patcher_outletsdisabled(owner_));
}

bool Frame::debugEnter(t_outlet *x, t_symbol *s, long count, t_atom *atoms) {
  if (!zel::msgdebug::servesMainThread()) return true;
  zel::msgdebug::State &st = zel::msgdebug::state();
  t_msg_stack *stack = msg_stack_current();
  if (!stack) return true;
  if (st.wantAbort.load() || st.inTraceLoop.load()) {
    exit();
    if (st.wantAbort.load() == 1) {
      if (record_->depth == 0) st.wantAbort.store(0);
      t_msg_stack_node *top = msg_stack_getstacktop(stack);
      if (top && top->sender == owner_) message_debug_pop_outlet(stack, x);
    }
    return false;
  }
  t_msg_stack_node *node = msg_stack_push(stack, nullptr, s, count, atoms);
  if (node) {
    node->sender = owner_;
    node->outletIndex = outlet_ordinal(x);
  }
  stack_ = stack;
  outlet_ = x;
  return true;
}

bool Frame::debugTarget(t_dll *l) {
  message_debug_outlet_target(stack_, nullptr, l);
  return zel::msgdebug::state().wantAbort.load() == 0;
}

void Frame::overflow() {
  if (stack_) msg_stack_obliterate(stack_);
  stack_ = nullptr;
  record_->overflowOwner = owner_;
  record_->overflow = 1;
  insideOverflow().fetch_add(1);
  exit();
}

void Frame::lastExit() {
  leaveWalk(record_);
  if (record_->overflow) {
    object_patcher_disableoutlets(record_->overflowOwner);
    record_->overflow = 0;
    record_->overflowOwner = nullptr;
    insideOverflow().fetch_sub(1);
  }
}

void Frame::popNode() { message_debug_pop_outlet(stack_, outlet_); }

void *Frame::proxyEnter() { return proxy_enteroutlet_formaster(owner_); }

void Frame::proxyExit() { proxy_exitoutlet_formaster(owner_, proxyValue_); }

void monitor(t_dll *l, t_symbol *s, long count, t_atom *atoms) {
  t_object *m = nullptr;
  static t_symbol *const key = gensym("monitor");
  if (object_obex_lookup(l, key, &m) != KERR_NONE || !m) return;
  object_method_imp(m, key, s, (void *)(t_ptr_int)count, atoms, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zel::outlet

namespace {

using zel::outlet::Frame;

// One walk of a single-value message. Typed outlets of the message's own
// type call the method cached at connection time.
template <typename... V>
void *sendValue(t_outlet *x, t_symbol *s, t_atom *atom, V... value) {
  Frame f;
  if (!f.enter(x, s, atom ? 1 : 0, atom, true)) return nullptr;
  bool cached = x->type == s;
  for (t_dll *l = firstLink(x), *next; l; l = zel::outlet::live(next)) {
    next = nextLink(l);
    method fn = cached ? l->fn : exactMethod(l->receiver, s);
    if (!fn) continue;
    if (l->monitorflags & 1) zel::outlet::monitor(l, s, atom ? 1 : 0, atom);
    if (f.traced() && !f.debugTarget(l)) break;
    invoke(fn, l->receiver, value...);
    if (f.unwinding()) break;
  }
  return f.leave();
}

}  // namespace

void *outlet_anything_exact(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *o = static_cast<t_outlet *>(x);
  Frame f;
  if (!f.enter(o, s, count, atoms, false)) return nullptr;
  for (t_dll *l = firstLink(o), *next; l; l = zel::outlet::live(next)) {
    next = nextLink(l);
    t_messlist *m = typedmess_lookup(l->receiver, s, 1);
    if (!m) continue;
    if (l->monitorflags & 1) zel::outlet::monitor(l, s, count, atoms);
    if (f.traced() && !f.debugTarget(l)) break;
    typedmess_fun(l->receiver, m, s, count, atoms);
    if (f.unwinding()) break;
  }
  return f.leave();
}

extern "C" {

void *outlet_bang(void *x) { return sendValue(static_cast<t_outlet *>(x), s_bang, nullptr); }

void *outlet_int(void *x, t_atom_long value) {
  t_atom a;
  a.a_type = atomtype_long;
  a.a_w.w_long = value;
  return sendValue(static_cast<t_outlet *>(x), s_int, &a, value);
}

void *outlet_float(void *x, double value) {
  t_atom a;
  a.a_type = atomtype_float;
  a.a_w.w_float = value;
  return sendValue(static_cast<t_outlet *>(x), s_float, &a, value);
}

void *outlet_list(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *o = static_cast<t_outlet *>(x);
  t_symbol *list = s_list;
  Frame f;
  if (!f.enter(o, s, count, atoms, true, list)) return nullptr;
  for (t_dll *l = firstLink(o), *next; l; l = zel::outlet::live(next)) {
    next = nextLink(l);
    if (l->monitorflags & 1) zel::outlet::monitor(l, list, count, atoms);
    if (f.traced() && !f.debugTarget(l)) break;
    stdlist(l->receiver, list, count, atoms);
    if (f.unwinding()) break;
  }
  return f.leave();
}

void *outlet_anything(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *o = static_cast<t_outlet *>(x);
  if (s == s_list) return outlet_list(x, s, count, atoms);
  if ((s == s_array || s == s_string) && count == 1 && atoms && atoms[0].a_type == atomtype_sym && o &&
      o->owner && (zel::classes::fromObject(o->owner)->flags & CLASS_FLAG_VALUEREFERENCE))
    return outlet_object(x, s, atoms[0].a_w.w_sym);
  Frame f;
  if (!f.enter(o, s, count, atoms, true)) return nullptr;
  for (t_dll *l = firstLink(o), *next; l; l = zel::outlet::live(next)) {
    next = nextLink(l);
    t_messlist *m = typedmess_lookup(l->receiver, s, 0);
    if (!m) continue;
    if (l->monitorflags & 1) zel::outlet::monitor(l, s, count, atoms);
    if (f.traced() && !f.debugTarget(l)) break;
    typedmess_fun(l->receiver, m, s, count, atoms);
    if (f.unwinding()) break;
  }
  return f.leave();
}

}  // extern "C"
