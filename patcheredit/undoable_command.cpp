// Invocations (a target, a selector and a private copy of its atoms) and
// the commands that collect them. An invocation owns every object its atoms
// point to; a command owns both of its lists. Merging keeps the oldest undo
// state and the newest do state of one thing, found through a match table
// so that a long gesture costs one look-up per step.

#include <algorithm>
#include <cstring>
#include <utility>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// The match tables' first slot count (hashtab_new's default).
constexpr long kMatchSlots = 59;

t_class *g_invocationClass = nullptr;
t_class *g_commandClass = nullptr;

void freeAtomObjects(long count, t_atom *atoms) {
  for (long i = 0; i < count; ++i)
    if (atoms[i].a_type == atomtype_obj && atom_getobj(&atoms[i])) freeobject(static_cast<t_object *>(atom_getobj(&atoms[i])));
}

void invocationFree(Invocation *x) {
  if (!x->arguments) return;
  freeAtomObjects(x->argcount, x->arguments);
  sysmem_freeptr(x->arguments);
  x->arguments = nullptr;
  x->argcount = 0;
}

Invocation *invocationAlloc() {
  if (!g_invocationClass) jpatchercontroller_initclass();
  return static_cast<Invocation *>(object_alloc(g_invocationClass));
}

void dropTable(t_hashtab *&t, long &slots, long &keys) {
  if (t) hashtab_chuck(t);
  t = nullptr;
  slots = keys = 0;
}

// One more key: the table grows with its keys, so a look-up stays a few
// steps however long the gesture.
void grow(t_hashtab *table, long &slots, long &keys) {
  // With the first 59 slots, the 119th key is the first above 118, so the table goes to 239 slots;
  // the next step comes at key 479. When the resize fails, slots keeps its old value and the next
  // key tries again.
  if (++keys > 2 * slots && hashtab_setslotcount(table, 2 * keys + 1) == 0) slots = 2 * keys + 1;
}

}  // namespace

// The tables hold references only, so they are chucked without freeing what they point to: the
// invocations belong to the command's lists.
void dropMatchTables(Command *c) {
  dropTable(c->domatchtable, c->domatchslots, c->domatchkeys);
  dropTable(c->undomatchtable, c->undomatchslots, c->undomatchkeys);
}

namespace {

// Also runs from undoable_command_new when an allocation failed, so either list may still be null
// here.
void commandFree(Command *x) {
  if (x->do_invocations) freeobject(reinterpret_cast<t_object *>(x->do_invocations));
  if (x->undo_invocations) freeobject(reinterpret_cast<t_object *>(x->undo_invocations));
  dropMatchTables(x);
  dropJson(x);
  sysmem_freeptr(x->name);
  x->do_invocations = x->undo_invocations = nullptr;
  x->name = nullptr;
}

// The key of an invocation as a table key: the address, never read as text.
t_symbol *asKey(void *key) { return static_cast<t_symbol *>(key); }

struct MatchArg {
  Invocation *incoming;
  t_invocation_match match;
};

long matches(void *existing, void *arg) {
  auto *m = static_cast<MatchArg *>(arg);
  // Match functions take their own record types.
  return zel::invoke<long>(m->match, static_cast<Invocation *>(existing), m->incoming) ? 1 : 0;
}

Invocation *findMatch(t_linklist *list, Invocation *incoming, t_invocation_match match) {
  Invocation *found = nullptr;
  MatchArg arg{incoming, match};
  linklist_findfirst(list, reinterpret_cast<void **>(&found), matches, &arg);
  return found;
}

// Takes over the incoming invocation's contents in place; the incoming one
// is left holding the old contents, for the caller to free.
void takeOver(Invocation *old, Invocation *incoming) {
  // Swapping the contents keeps the old invocation's address, which the list and the match table
  // may both hold, and leaves the old atoms in the incoming invocation, so freeing that one frees
  // them too.
  std::swap(old->target, incoming->target);
  std::swap(old->message, incoming->message);
  std::swap(old->argcount, incoming->argcount);
  std::swap(old->arguments, incoming->arguments);
}

}  // namespace

Command *asCommand(void *x) {
  auto *o = static_cast<t_object *>(x);
  // Gives null before the class is registered, and for a null pointer, an object marked no good or
  // one of another class, so callers test the result instead of the argument.
  return o && g_commandClass && !object_isnogood(o) && object_class(o) == g_commandClass ? static_cast<Command *>(x)
                                                                                         : nullptr;
}


void dropJson(Command *c) {
  sysmem_freeptr(c->jsontext);
  c->jsontext = nullptr;
}

// The text stays with the command until dropJson, so repeated log rewrites don't serialize it
// again. The command owns the returned string. A failure returns null and keeps nothing, so the
// next call tries again.
const char *commandJson(Command *c) {
  if (c->jsontext) return c->jsontext;
  t_dictionary *d = commandDictionary(c);
  t_handle blob = nullptr;
  if (d && dictionary_serializeblob(d, &blob) == 0 && blob && *blob) {
    const size_t n = std::strlen(*blob);
    c->jsontext = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
    if (c->jsontext) std::memcpy(c->jsontext, *blob, n + 1);
  }
  if (blob) sysmem_freehandle(blob);
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  return c->jsontext;
}

std::vector<Command *> stackCommands(t_linklist *stack) {
  std::vector<Command *> out((size_t)linklist_getsize(stack));
  // Index 0 comes first, so the top command leads. The vector is cut to the number really copied,
  // and a negative result counts as none. The pointers are borrowed from the stack.
  if (!out.empty()) out.resize((size_t)std::max<t_atom_long>(0, linklist_makearray(stack, reinterpret_cast<void **>(out.data()), (long)out.size())));
  return out;
}

void initCommandClasses() {
  if (g_invocationClass) return;
  t_class *inv = class_new("invocation", nullptr, asMethod(invocationFree), sizeof(Invocation), nullptr, 0);
  class_addmethod(inv, asMethod(invocation_invoke), "invoke", atomtype_cant, 0);
  class_addmethod(inv, asMethod(invocation_clone), "object_clone", atomtype_cant, 0);
  class_register(ps_nobox, inv);
  g_invocationClass = inv;
  t_class *cmd = class_new("undoable_command", nullptr, asMethod(commandFree), sizeof(Command), nullptr, 0);
  class_register(ps_nobox, cmd);
  g_commandClass = cmd;
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// On success the invocation owns the objects in the atoms, while the array itself is copied and
// stays with the caller. On failure the objects stay with the caller too: arguments is still null,
// so invocationFree touches none of them.
t_object *invocation_new(t_object *target, t_symbol *message, long argcount, t_atom *atoms) {
  Invocation *x = invocationAlloc();
  if (!x) return nullptr;
  x->target = target;
  x->message = message;
  if (argcount > 0 && atoms) {
    x->arguments = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * argcount));
    if (!x->arguments) {
      freeobject(&x->ob);
      return nullptr;
    }
    std::memcpy(x->arguments, atoms, sizeof(t_atom) * argcount);
    x->argcount = argcount;
  }
  return &x->ob;
}

t_object *invocation_clone(t_object *invocation) {
  auto *src = reinterpret_cast<Invocation *>(invocation);
  if (!src) return nullptr;
  long n = 0;
  t_atom *copy = nullptr;
  if (src->argcount > 0 && cloneatoms(src->argcount, src->arguments, &n, &copy) != 0) return nullptr;
  t_object *made = invocation_new(src->target, src->message, n, copy);
  // Without a new invocation nobody owns the cloned objects, so they are freed here; otherwise
  // they now belong to it and only the array goes.
  if (!made) freeAtomObjects(n, copy);
  sysmem_freeptr(copy);
  return made;
}

void invocation_invoke(t_object *invocation) {
  auto *x = reinterpret_cast<Invocation *>(invocation);
  if (!x || !x->target || !x->message) return;
  t_atom rv;
  object_method_typed(x->target, x->message, x->argcount, x->arguments, &rv);
}

t_object *undoable_command_new(const char *name) {
  if (!g_commandClass) jpatchercontroller_initclass();
  auto *x = static_cast<Command *>(object_alloc(g_commandClass));
  if (!x) return nullptr;
  const char *text = name ? name : "";
  x->name = static_cast<char *>(sysmem_newptr((t_ptr_size)std::strlen(text) + 1));
  x->do_invocations = linklist_new();
  x->undo_invocations = linklist_new();
  if (!x->name || !x->do_invocations || !x->undo_invocations) {
    freeobject(&x->ob);
    return nullptr;
  }
  std::strcpy(x->name, text);
  x->category = ps_;
  return &x->ob;
}

void undoable_command_free(t_object *command) {
  if (asCommand(command)) freeobject(command);
}

// Takes the invocation over on every path: it is stored, freed after a merge, or freed at once
// when the command or the list is missing.
void undoable_command_add_invocation(t_object *command, t_linklist *list, long flags, t_object *invocation,
                                     long (*match)(t_object *, t_object *), void *(*key)(t_object *)) {
  Command *x = asCommand(command);
  auto *incoming = reinterpret_cast<Invocation *>(invocation);
  if (!incoming) return;
  if (!x || !list) {
    freeobject(invocation);
    return;
  }
  const bool isDo = list == x->do_invocations;
  auto matchFn = reinterpret_cast<t_invocation_match>(match);
  t_hashtab *table = nullptr;
  void *k = nullptr;
  if (key) {
    // A reference to the command's own field, so a table made here stays with the command. Each
    // list has its own table because one key can stand for an invocation in both.
    t_hashtab *&slot = isDo ? x->domatchtable : x->undomatchtable;
    if (!slot) {
      slot = hashtab_new(kMatchSlots);
      // Silent: the keys are addresses, never symbols a listener could read.
      if (slot) hashtab_flags(slot, ownflag_reference | ownflag_silent);
      (isDo ? x->domatchslots : x->undomatchslots) = kMatchSlots;
    }
    table = slot;
    k = key(invocation);
  }
  // Flag 2 lets the newest win in either list, flag 1 in the do list only. With flag 1, a value
  // dragged from 10 to 20 to 30 brings undo values 10, 20 and do values 20, 30; the lists keep
  // undo 10 and do 30.
  const bool newestWins = (flags & 2) || ((flags & 1) && isDo);
  Invocation *found = nullptr;
  t_object *stored = nullptr;
  const bool keyed = key && matchFn && k && table;
  // A key that isn't in the table means nothing to merge with, so the list isn't walked. A key
  // that is there but whose invocation doesn't match may be shared with another one, so then the
  // list is searched after all.
  if (keyed && hashtab_lookup(table, asKey(k), &stored) == 0 && stored) {
    auto *s = reinterpret_cast<Invocation *>(stored);
    found = zel::invoke<long>(matchFn, s, incoming) ? s : findMatch(list, incoming, matchFn);
  } else if (!keyed && matchFn) {
    found = findMatch(list, incoming, matchFn);
  }
  if (found) {
    if (newestWins) takeOver(found, incoming);
    freeobject(invocation);
    return;
  }
  // Both lists run from index 0, so undo steps go in front: after steps A and B the do list is A,
  // B and the undo list is B, A.
  if (isDo)
    linklist_append(list, invocation);
  else
    linklist_insertindex(list, invocation, 0);
  if (k && table) {
    hashtab_storeflags(table, asKey(k), invocation, ownflag_reference);
    // Only a key that wasn't found counts as a new one; for a known key the entry just moves on to
    // the newest invocation.
    if (!stored) grow(table, isDo ? x->domatchslots : x->undomatchslots, isDo ? x->domatchkeys : x->undomatchkeys);
  }
}

}  // extern "C"
