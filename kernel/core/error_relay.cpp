// The console relay of error lines (zel/error_relay.h). The listener list is
// a locked kernel list made by the first subscription and never freed; a
// relay walks it with the lock released, so a listener may post, subscribe
// or unsubscribe while it hears a line (removals wait for the walk's end).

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

std::atomic<t_linklist *> g_errorListeners{nullptr};
std::mutex g_makeLock;

t_linklist *listeners_make() {
  std::lock_guard<std::mutex> lock(g_makeLock);
  t_linklist *list = g_errorListeners.load(std::memory_order_acquire);
  if (!list) {
    list = linklist_new();
    if (list) linklist_flags(list, ownflag_reference);
    g_errorListeners.store(list, std::memory_order_release);
  }
  return list;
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
  long count;
  t_atom *atoms;
};

long tell_listener(t_object *listener, Relay *relay) {
  static t_symbol *const error = gensym("error");
  object_method_typed(listener, error, relay->count, relay->atoms, nullptr);
  return 0;
}

void relay_line(t_linklist *list, t_object *x, t_symbol *name, const char *text) {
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
  Relay relay{count + named, atoms};
  linklist_funall(list, reinterpret_cast<method>(tell_listener), &relay);
  if (atoms != stack) sysmem_freeptr(atoms);
}

}  // namespace

extern "C" {

void error_subscribe(t_object *x) {
  if (!x) return;
  t_linklist *list = g_errorListeners.load(std::memory_order_acquire);
  if (!list) list = listeners_make();
  linklist_append(list, x);
}

void error_unsubscribe(t_object *x) {
  t_linklist *list = g_errorListeners.load(std::memory_order_acquire);
  if (list && x) linklist_chuckobject(list, x);
}

void error_dispatch(t_object *x, t_symbol *name, const char *text) {
  t_linklist *list = g_errorListeners.load(std::memory_order_acquire);
  if (!list || !text) return;
  relay_line(list, x, name, text);
}

void post_dispatch(t_object *, t_symbol *, const char *) {}

}  // extern "C"
