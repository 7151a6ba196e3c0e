// The message stack of each tracing thread and the message debugger that
// pauses inside a message chain. Outlets push a node per call, name the
// receiver of each connection and pop the node after their walk; observers
// registered with "addclient" hear "modified" at every change. A stack is
// reached through a thread_local pointer: each thread finds its own stack
// without reading a table that other threads extend.

#include "kernel/core/msg_stack_internal.h"

#include <cstring>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systime.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::asMethod;
using zel::msgdebug::state;
using zel::msgdebug::State;

// Records the chain of messages in progress on a thread as a doubly linked stack, and lets a
// debugger stop inside it. msg_stack_current makes the thread's stack on demand, msg_stack_push
// adds a node, message_debug_outlet_target names its receiver and may enter msg_stack_traceloop,
// and message_debug_pop_outlet removes the node. The trace loop runs the application until one of
// the msg_debug functions sends it "quit". Each stack's mutex guards changes to its links, while
// the debugger's flags are atomics shared by all threads.
constexpr t_atom_long kMaxArguments = 256;
// The link monitor flag of a watchpoint that breaks (the watchpoint sets it).
constexpr t_atom_ulong kBreakFlag = 2;

t_class *g_stackClass = nullptr;
t_class *g_nodeClass = nullptr;
std::once_flag g_initOnce;
// Set by msg_stack_current and cleared by msg_stack_free; code that only asks about the stack
// reads it directly, so a question never creates one.
thread_local t_msg_stack *t_stack = nullptr;
t_sysqelem *g_pollElement = nullptr;  // s_autostep_poll_sysqelem

t_symbol *symStack() {
  return ps_stack;
}

// Called with the stack's mutex released, because a client may answer by calling functions that
// take it.
void notifyModified(t_msg_stack *x) {
  if (x->clients > 0) object_notify(x, ps_modified, nullptr);
}

t_object *patcherOf(t_object *x) {
  if (!x) return nullptr;
  t_object *p = nullptr;
  // The look-up can succeed with a null value when the object has a store but no patcher in it, so
  // p is tested as well before falling back to the attribute.
  if (object_obex_lookup(x, ps_pound_P, &p) == KERR_NONE && p) return p;
  return static_cast<t_object *>(object_attr_getobj(x, ps_patcher));
}

void sendToApplication(const char *bound, const char *message) {
  t_object *app = gensym(bound)->s_thing;
  if (app) object_method(app, gensym(message));
}

// Ends the "run" sent by msg_stack_traceloop. Callers test inTraceLoop first, so "quit" goes out
// only while a trace loop is running.
void leaveLoop() { sendToApplication("zelapplication", "quit"); }

void *stackNew() { return msg_stack_new(); }

// Node attribute getters: given no storage they allocate it.
bool room(long *count, t_atom **atoms, long need) {
  // Storage given by the caller is used as it is. Otherwise at least one atom is allocated, so a
  // need of 0 still yields a valid pointer, with a count of 0.
  if (*count > 0 && *atoms) return true;
  *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(need > 0 ? need : 1) * (t_ptr_size)sizeof(t_atom)));
  *count = *atoms ? need : 0;
  return *atoms != nullptr;
}

t_zel_err getSym(long *count, t_atom **atoms, t_symbol *value) {
  if (!room(count, atoms, 1)) return KERR_OUTOFMEM;
  atom_setsym(*atoms, value);
  *count = 1;
  return KERR_NONE;
}

t_symbol *classSym(t_object *x) { return x ? object_classname(x) : ps_; }

t_zel_err getClass(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  return getSym(count, atoms, x->receiver ? classSym(x->receiver) : ps_bracket_none);
}
t_zel_err getMessage(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  return getSym(count, atoms, x->message ? x->message : ps_);
}
t_zel_err getSenderClass(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  return getSym(count, atoms, classSym(x->sender));
}
t_zel_err getPatcher(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  t_object *p = patcherOf(x->receiver);
  t_symbol *name = p ? object_attr_getsym(p, ps_name) : nullptr;
  return getSym(count, atoms, name ? name : ps_bracket_none);
}

t_zel_err getBreakpoint(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  // A watchpoint of 0 means none and is answered with a symbol, so a reader must check the atom's
  // type before taking a number.
  if (!x->watchpoint) return getSym(count, atoms, ps_);
  if (!room(count, atoms, 1)) return KERR_OUTOFMEM;
  atom_setlong(*atoms, x->watchpoint);
  *count = 1;
  return KERR_NONE;
}
t_zel_err getArguments(t_msg_stack_node *x, void *, long *count, t_atom **atoms) {
  if (*count > 0 && *atoms) {
    // The caller's room limits the copy: with 3 arguments, room for 10 reports 3, and room for 2
    // copies the first 2.
    if (*count > x->argc) *count = (long)x->argc;
  } else if (!room(count, atoms, (long)x->argc)) {
    return KERR_OUTOFMEM;
  }
  if (x->argc > 0) std::memcpy(*atoms, x->argv, (size_t)*count * sizeof(t_atom));
  return KERR_NONE;
}

void addNodeAttr(t_class *c, const char *name, method getter, const char *label) {
  const long flags = attrflag_set_closed | attrflag_user_set_closed;
  // strcmp gives 0 on a match, so "arguments" alone gets the type "atom". The null setter and the
  // closed flags make the attributes read-only.
  t_object *a = attribute_new(name, gensym(std::strcmp(name, "arguments") ? "symbol" : "atom"), flags, getter,
                              nullptr);
  if (!a || class_addattr(c, a) != KERR_NONE) return;
  t_atom text;
  atom_setsym(&text, gensym_tr(label));
  class_attr_addattr_atoms(c, name, "label", ps_symbol, 0, 1, &text);
}

void *statsNew(t_object *source, t_atom_long value, long count, t_atom *atoms) {
  auto *x = static_cast<t_msg_stack_stats *>(object_alloc(class_findbyname(ps_nobox, ps_msg_stack_stats)));
  if (!x) return nullptr;
  // Keeps the class, not the source object, so the record does not depend on the source staying
  // alive.
  x->objectclass = source ? object_class(source) : nullptr;
  x->value = value;
  x->count = count;
  // At most four atoms are kept, although x->count holds the caller's number: a count of 6 copies
  // 4, so count is no measure of what atoms holds.
  const long n = atoms && count > 0 ? (count < 4 ? count : 4) : 0;
  if (n) std::memcpy(x->atoms, atoms, (size_t)n * sizeof(t_atom));
  x->held = nullptr;
  return x;
}

void statsFree(t_msg_stack_stats *x) {
  if (x->held) object_free(x->held);
}

void initClasses() {
  t_class *s = class_new("msg_stack", asMethod(stackNew), asMethod(msg_stack_free), sizeof(t_msg_stack),
                         nullptr, 0);
  if (s) {
    class_addmethod(s, asMethod(msg_stack_getstackbase), "getstackbase", atomtype_cant, 0);
    class_addmethod(s, asMethod(msg_stack_getstacktop), "getstacktop", atomtype_cant, 0);
    class_addmethod(s, asMethod(msg_stack_addclient), "addclient", atomtype_cant, 0);
    class_addmethod(s, asMethod(msg_stack_removeclient), "removeclient", atomtype_cant, 0);
    class_register(ps_nobox, s);
  }
  t_class *n = class_new("msg_stack_node", asMethod(msg_stack_node_new), asMethod(msg_stack_node_free),
                         sizeof(t_msg_stack_node), nullptr, atomtype_cant, 0);
  if (n) {
    class_addmethod(n, asMethod(msg_stack_node_getsize), "getsize", atomtype_cant, 0);
    class_addmethod(n, asMethod(msg_stack_node_getindex), "getindex", atomtype_cant, 0);
    class_addmethod(n, asMethod(msg_stack_node_getsrc), "getsrc", atomtype_cant, 0);
    class_addmethod(n, asMethod(msg_stack_node_getdst), "getdst", atomtype_cant, 0);
    addNodeAttr(n, "classsym", asMethod(getClass), "Target Class");
    addNodeAttr(n, "messagesym", asMethod(getMessage), "Message Name");
    addNodeAttr(n, "arguments", asMethod(getArguments), "Message Arguments");
    addNodeAttr(n, "patchersym", asMethod(getPatcher), "Patcher Name");
    addNodeAttr(n, "breakpoint", asMethod(getBreakpoint), "Watchpoint Number");
    addNodeAttr(n, "senderclasssym", asMethod(getSenderClass), "Sender Class");
    class_register(ps_nobox, n);
  }
  if (t_class *stats = class_new("msg_stack_stats", asMethod(statsNew), asMethod(statsFree),
                                 sizeof(t_msg_stack_stats), nullptr, atomtype_cant, 0))
    class_register(ps_nobox, stats);
  // A class that could not be made leaves null here, and msg_stack_new or msg_stack_node_new then
  // returns null.
  g_stackClass = s;
  g_nodeClass = n;
  // This s_thing holds the address of a function, not an object: it must be cast back and called,
  // never sent a message.
  ps___MSG_STACK_CURRENT__->s_thing = reinterpret_cast<t_object *>(asMethod(msg_stack_current));
}

using zel::sys::MutexHold;

// The top node unlinked under the lock; null when empty.
t_msg_stack_node *unlinkTop(t_msg_stack *x) {
  // The lock covers only the unlinking. The caller then owns the node and frees it with the mutex
  // released.
  MutexHold hold(x->mutex);
  t_msg_stack_node *n = x->top;
  if (!n) return nullptr;
  x->top = n->prev;
  if (x->top)
    x->top->next = nullptr;
  else
    x->base = nullptr;
  return n;
}

}  // namespace

namespace zel::msgdebug {

State g_state;

bool servesMainThread() {
  if (systhread_ismainthread()) return true;
  // True when all schedulers but one are chained: 3 schedulers with 2 chained pass, 3 with 1 do
  // not.
  return !zel::sched::overdrive() && zel::sched::schedulerCount() - 1 == zel::sched::chainedCount();
}

}  // namespace zel::msgdebug

extern "C" {

void msg_stack_init(void) { std::call_once(g_initOnce, initClasses); }

t_msg_stack *msg_stack_current(void) {
  if (t_stack) return t_stack;
  msg_stack_init();
  t_msg_stack *x = msg_stack_new();
  // A failure is not remembered, so the thread's next call tries again.
  if (!x) return nullptr;
  x->thread = systhread_self();
  object_register(symStack(), symbol_unique(), x);
  t_stack = x;
  return x;
}

t_msg_stack *msg_stack_new(void) {
  msg_stack_init();
  auto *x = g_stackClass ? static_cast<t_msg_stack *>(object_alloc(g_stackClass)) : nullptr;
  if (!x) return nullptr;
  if (systhread_mutex_new(&x->mutex, 0) != 0) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void msg_stack_free(t_msg_stack *x) {
  while (t_msg_stack_node *n = unlinkTop(x)) freeobject(&n->ob);
  // Comes after the nodes are gone, since unlinkTop locks this mutex for each of them.
  if (x->mutex) systhread_mutex_free(x->mutex);
  x->mutex = nullptr;
  if (t_stack == x) t_stack = nullptr;
}

t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *message, long count,
                                 t_atom *atoms) {
  if (!x) return nullptr;
  MutexHold hold(x->mutex);
  t_msg_stack_node *n = msg_stack_node_new(receiver, message, count, atoms);
  if (!n) return nullptr;
  // Nodes get a registered name only while someone observes the stack, which spares unobserved
  // messages the cost.
  if (x->clients > 0) object_register(symStack(), symbol_unique(), n);
  // The first node is both base and top. The old top must be linked to the new node before x->top
  // is overwritten.
  if (!x->base) x->base = n;
  if (x->top) x->top->next = n;
  n->prev = x->top;
  x->top = n;
  return n;
}

long message_debug_outlet_target(t_msg_stack *x, void *, void *connection) {
  if (!x) return 0;
  auto *l = static_cast<t_dll *>(connection);
  {
    MutexHold hold(x->mutex);
    // One node serves all the connections of an outlet's walk, so each delivery overwrites the
    // receiver of the one before.
    if (x->top && l) x->top->receiver = zel::outlet::receiverOwner(l->receiver);
  }
  notifyModified(x);
  State &st = state();
  // A flagged connection stops the message unless breaks are being ignored: monitorflags 3 has bit
  // 2 set and breaks, 1 does not. Stepping stops at every delivery, flagged or not.
  bool brk = l && (l->monitorflags & kBreakFlag) && !st.ignoreBreaks.load();
  if (brk || st.stepping.load()) msg_stack_traceloop(x);
  notifyModified(x);
  return 0;
}

long message_debug_pop_outlet(t_msg_stack *x, void *) {
  if (!x) return 0;
  t_msg_stack_node *n = unlinkTop(x);
  if (n) freeobject(&n->ob);
  notifyModified(x);
  // The rest runs only when the outermost message has finished: stepping and abort requests last
  // for one whole chain and must survive the inner pops.
  if (x->base) return 0;
  State &st = state();
  st.stepping.store(0);
  st.wantAbort.store(0);
  // Ends what msg_debug_autocontinue began: with the chain finished, breaks count again and
  // tracing is switched off.
  if (st.ignoreBreaks.load() && st.trace.load()) {
    st.trace.store(0);
    st.ignoreBreaks.store(0);
    zelcore_wiretap_redraw();
    zelcore_zel_unlockoverdrive(nullptr, 0);
  }
  return 0;
}

// Empties the stack without telling clients or resetting the debugger's flags, unlike popping node
// by node.
long msg_stack_obliterate(t_msg_stack *x) {
  if (!x) return 0;
  while (t_msg_stack_node *n = unlinkTop(x)) freeobject(&n->ob);
  return 0;
}

// The node still belongs to the stack and is freed by its pop, so the pointer must not be kept
// beyond that.
t_msg_stack_node *msg_stack_getstackbase(t_msg_stack *x) { return x ? x->base : nullptr; }
t_msg_stack_node *msg_stack_getstacktop(t_msg_stack *x) { return x ? x->top : nullptr; }

// A count above zero turns on both the notifications and the registering of new nodes.
long msg_stack_addclient(t_msg_stack *x) {
  if (x) ++x->clients;
  return 0;
}

long msg_stack_removeclient(t_msg_stack *x) {
  if (x) --x->clients;
  return 0;
}

t_msg_stack_node *msg_stack_node_new(t_object *receiver, t_symbol *message, long count, t_atom *atoms) {
  msg_stack_init();
  auto *n = g_nodeClass ? static_cast<t_msg_stack_node *>(object_alloc(g_nodeClass)) : nullptr;
  if (!n) return nullptr;
  n->receiver = zel::outlet::receiverOwner(receiver);
  n->message = message;
  // Limits the copy to 0 through 256 atoms: 300 becomes 256 and -5 becomes 0. If the copy cannot
  // be allocated, the node is still returned, without arguments.
  t_atom_long keep = count < 0 ? 0 : count > kMaxArguments ? kMaxArguments : count;
  if (keep > 0 && atoms) {
    n->argv = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(keep * (t_atom_long)sizeof(t_atom))));
    if (n->argv) {
      std::memcpy(n->argv, atoms, (size_t)keep * sizeof(t_atom));
      n->argc = keep;
    }
  }
  return n;
}

// Frees the copied arguments only. Sender and receiver are borrowed, and the neighbours' links are
// not mended, so a node has to be unlinked first.
void msg_stack_node_free(t_msg_stack_node *x) {
  sysmem_freeptr(x->argv);
  x->argv = nullptr;
  x->argc = 0;
}

// Counts from the given node towards the top: in a stack of three the base gives 3, the top 1, and
// null 0.
t_atom_long msg_stack_node_getsize(t_msg_stack_node *x) {
  t_atom_long n = 0;
  for (; x; x = x->next) ++n;
  return n;
}

t_msg_stack_node *msg_stack_node_getindex(t_msg_stack_node *x, t_atom_long index) {
  for (; x && index > 0; --index) x = x->next;
  // An index past the top has run x to null, and a negative one skipped the loop and fails this
  // test, so both give null.
  return index == 0 ? x : nullptr;
}

t_object *msg_stack_node_getsrc(t_msg_stack_node *x) { return x ? x->sender : nullptr; }
t_object *msg_stack_node_getdst(t_msg_stack_node *x) { return x ? x->receiver : nullptr; }

// Returns the pulsating cord so that the caller can stop it later, or null when no patcher or cord
// is found. It also fills in the node's watchpoint, which the "breakpoint" attribute reports.
t_object *msg_stack_node_hilite(t_msg_stack_node *x) {
  t_object *patcher = x ? patcherOf(x->receiver) : nullptr;
  if (!patcher) return nullptr;
  auto *cord = static_cast<t_object *>(object_method_imp(patcher, ps_linefromobjects, x->sender, x->receiver,
                                                         (void *)(t_ptr_int)x->outletIndex, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr));
  if (!cord) return nullptr;
  zelcore_object_reveal(x->sender, 1);
  object_method_imp(cord, ps_pulsate, (void *)1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
  if (t_object *wp = static_cast<t_object *>(object_attr_getobj(cord, ps_wiretap)))
    x->watchpoint = object_attr_getlong(wp, ps_id);
  return cord;
}

long msg_stack_contains_object(t_object *x) {
  t_msg_stack *s = t_stack;
  if (!s || !x) return 0;
  MutexHold hold(s->mutex);
  // A sender counts only in the base node; for the nodes above it only receivers are compared.
  if (s->base && (s->base->sender == x || s->base->receiver == x)) return 1;
  for (t_msg_stack_node *n = s->base; n; n = n->next)
    if (n->receiver == x) return 1;
  return 0;
}

t_atom_long msg_stack_objectcount(void) {
  t_msg_stack *s = t_stack;
  if (!s) return 0;
  MutexHold hold(s->mutex);
  // msg_stack_node_getsize takes no lock of its own, so the walk is covered by the one held here.
  return msg_stack_node_getsize(s->base);
}

void msg_stack_traceloop(t_msg_stack *x) {
  // Either bit is enough; with neither set the message goes on without a pause.
  if (!(zel::core::targetFlags() & (0x01 | 0x20))) return;
  State &st = state();
  g_pollElement = sysqelem_new(x, asMethod(msg_debug_pollautostep), nullptr, nullptr);
  if (g_pollElement) sysqelem_set(g_pollElement);
  if (t_object *app = ps_zel->s_thing) {
    t_atom a[2];
    atom_setlong(&a[0], 0);
    atom_setlong(&a[1], 1);
    object_method_typed(app, ps_showdebugger, 2, a, nullptr);
  }
  // Reaching a breakpoint turns stepping on, so the next delivery pauses too unless
  // msg_debug_continue, msg_debug_autocontinue or msg_debug_abort clears it.
  st.stepping.store(1);
  // Must be set before "run", because the functions that end the loop do nothing to it while this
  // is 0.
  st.inTraceLoop.store(1);
  notifyModified(x);
  sysqelem_dequeue();
  t_object *cord = x->top ? msg_stack_node_hilite(x->top) : nullptr;
  // The deadline counts from this pause: at 1000 ms with an interval of 500,
  // msg_debug_pollautostep leaves the loop at 1500 or later.
  if (st.autoStep.load()) st.nextStepTime.store((long)systime_ms() + st.autoStepInterval.load());
  sendToApplication("zelapplication", "run");
  // When the application is quitting, the pause becomes an abort, and the cord is not sent its
  // message to stop pulsating.
  if (st.quitting.load()) {
    st.stepping.store(0);
    st.wantAbort.store(1);
  } else if (cord) {
    object_method_imp(cord, ps_pulsate, (void *)0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
  }
  st.inTraceLoop.store(0);
  if (g_pollElement) freeobject(reinterpret_cast<t_object *>(g_pollElement));
  g_pollElement = nullptr;
  zel::sched::triggerDequeue();
}

// Leaves stepping on, so the loop ends here and starts again at the next delivery.
void msg_debug_step(void) {
  if (state().inTraceLoop.load()) leaveLoop();
}

void msg_debug_continue(void) {
  // Cleared before the loop is left, so that the resumed message runs on to the next flagged
  // connection.
  state().stepping.store(0);
  if (state().inTraceLoop.load()) leaveLoop();
}

void msg_debug_autocontinue(void) {
  State &st = state();
  if (!st.inTraceLoop.load() || !st.stepping.load()) return;
  st.stepping.store(0);
  // Flagged connections are passed over as well, until message_debug_pop_outlet sees the stack
  // empty.
  st.ignoreBreaks.store(1);
  leaveLoop();
}

void msg_debug_abort(void) {
  State &st = state();
  st.stepping.store(0);
  // Stays set after the loop is left, until the stack empties, so the rest of the chain can see
  // the request.
  st.wantAbort.store(1);
  if (st.inTraceLoop.load()) leaveLoop();
}

void msg_debug_pause(void) {
  State &st = state();
  if (!st.trace.load()) return;
  if (!zel::msgdebug::servesMainThread()) return;
  // Nothing stops at once: the pause comes at the next delivery that passes
  // message_debug_outlet_target.
  st.stepping.store(1);
}

void msg_debug_setautostep(long flag) { state().autoStep.store(flag ? 1 : 0); }

void msg_debug_pollautostep(void) {
  State &st = state();
  if (st.autoStep.load() && (long)systime_ms() >= st.nextStepTime.load() && st.inTraceLoop.load()) leaveLoop();
  // Arms itself again on every run, which keeps the polling alive until msg_stack_traceloop clears
  // the pointer.
  if (g_pollElement) sysqelem_set(g_pollElement);
}

long msg_debug_canstep(void) { return state().inTraceLoop.load() && state().stepping.load() ? 1 : 0; }

long msg_debug_canpause(void) {
  t_msg_stack *s = t_stack;
  // Pausing is offered only while tracing is on and the calling thread has a message in progress.
  return state().trace.load() && s && s->base ? 1 : 0;
}

void msg_debug_settrace(long on) { state().trace.store(on ? 1 : 0); }
long msg_debug_gettrace(void) { return state().trace.load(); }

}  // extern "C"
