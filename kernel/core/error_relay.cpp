// The console relay of error and post lines (zel/error_relay.h). Each
// listener list is a locked kernel list made by its first subscription and
// never freed; a relay walks it with the lock released, so a listener may
// post, subscribe or unsubscribe while it hears a line (removals wait for
// the walk's end). A post line posted while the same thread relays a post
// line is not relayed again: a listener whose answer posts would otherwise
// hear its own line without end. (An error loop through outlets is cut by
// the outlets' stack guard.)

#include "zel/error_relay.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>

#include "kernel/core/atom_internal.h"
#include "zel/atom.h"
#include "zel/linklist.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// The name atom's text is built in a buffer of this size.
constexpr size_t kNameAtomBytes = 512;
// Lines of up to this many atoms are parsed on the stack.
constexpr long kStackAtoms = 64;

// One list of listeners and the selector they hear lines with.
struct Listeners {
  std::atomic<t_linklist *> list{nullptr};
  const char *selector;
};

Listeners g_errorListeners{{nullptr}, "error"};
Listeners g_postListeners{{nullptr}, "postname"};
std::mutex g_makeLock;

// Set while this thread relays a post line.
thread_local bool t_relayingPost = false;

t_linklist *listeners_make(Listeners &l) {
  std::lock_guard<std::mutex> lock(g_makeLock);
  t_linklist *list = l.list.load(std::memory_order_acquire);
  if (!list) {
    list = linklist_new();
    if (list) linklist_flags(list, ownflag_reference);
    l.list.store(list, std::memory_order_release);
  }
  return list;
}

void subscribe(Listeners &l, t_object *x) {
  if (!x) return;
  t_linklist *list = l.list.load(std::memory_order_acquire);
  if (!list) list = listeners_make(l);
  if (list) linklist_append(list, x);
}

void unsubscribe(Listeners &l, t_object *x) {
  t_linklist *list = l.list.load(std::memory_order_acquire);
  if (list && x) linklist_chuckobject(list, x);
}

// The console name and a colon, cut to fit the buffer at a character start.
t_symbol *name_atom(t_symbol *name) {
  char text[kNameAtomBytes];
  size_t room = sizeof text - 2, length = 0;
  const char *s = name->s_name;
  while (s[length] && length < room) ++length;
  while (s[length] && length > 0 && (static_cast<unsigned char>(s[length]) & 0xC0) == 0x80) --length;
  std::snprintf(text, sizeof text, "%.*s:", static_cast<int>(length), s);
  return gensym(text);
}

struct Relay {
  t_symbol *selector;
  long count;
  t_atom *atoms;
};

// A typed message: a listener's answer never meets a method of the same
// name that takes other arguments (the console's "postname" question is an
// untyped method, which a typed message does not reach).
long tell_listener(t_object *listener, Relay *relay) {
  object_method_typed(listener, relay->selector, relay->count, relay->atoms, nullptr);
  return 0;
}

void relay_line(t_linklist *list, t_symbol *selector, t_object *x, t_symbol *name, const char *text) {
  long parsed = text_toatomcount(text);
  if (parsed > SHRT_MAX) parsed = SHRT_MAX;
  long named = x && name ? 1 : 0;
  t_atom stack[kStackAtoms];
  t_atom *atoms = stack;
  if (parsed + named > kStackAtoms) {
    atoms = static_cast<t_atom *>(sysmem_newptr((parsed + named) * static_cast<long>(sizeof(t_atom))));
    if (!atoms) return;
  }
  short count = 0;
  text_toatoms(text, &count, atoms + named);
  if (named) atom_setsym(atoms, name_atom(name));
  Relay relay{selector, count + named, atoms};
  linklist_funall(list, reinterpret_cast<method>(tell_listener), &relay);
  if (atoms != stack) sysmem_freeptr(atoms);
}

void dispatch(Listeners &l, t_object *x, t_symbol *name, const char *text) {
  t_linklist *list = l.list.load(std::memory_order_acquire);
  if (list && text) relay_line(list, gensym(l.selector), x, name, text);
}

}  // namespace

extern "C" {

void error_subscribe(t_object *x) { subscribe(g_errorListeners, x); }

void error_unsubscribe(t_object *x) { unsubscribe(g_errorListeners, x); }

void error_dispatch(t_object *x, t_symbol *name, const char *text) {
  dispatch(g_errorListeners, x, name, text);
}

void post_subscribe(t_object *x) { subscribe(g_postListeners, x); }

void post_unsubscribe(t_object *x) { unsubscribe(g_postListeners, x); }

void post_dispatch(t_object *x, t_symbol *name, const char *text) {
  if (t_relayingPost) return;
  t_relayingPost = true;
  dispatch(g_postListeners, x, name, text);
  t_relayingPost = false;
}

}  // extern "C"
