// The symbol history: a list of symbols, newest first, at most `limit` long.
// Removals take elements out without freeing anything: symbols live forever.

#include "zel/fifo.h"

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/class.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

// Keeps recently added symbols in a linked list whose index 0 is the newest, and moves that list
// in and out of atom arrays. Every insertion goes in at index 0 and is followed by a trim at the
// other end, so the count is back within the limit before the call ends. The limit is set once, at
// creation, and the exported functions that take a history accept a null one or one without a
// list.
struct _fifo {
  t_object ob;
  t_linklist *list;
  t_atom_long limit;
};

namespace {

t_class *fifoClass() {
  static t_class *c = [] {
    t_class *k = class_new("fifo", zel::asMethod(fifo_new), zel::asMethod(fifo_free), sizeof(t_fifo), nullptr,
                           atomtype_cant, 0);
    if (k) class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

t_symbol *symbolOf(const t_atom &a) { return a.a_type == atomtype_sym && a.a_w.w_sym ? a.a_w.w_sym : ps_; }

// Drops the oldest symbol while the history is over its limit; the last dropped.
t_symbol *trim(t_fifo *x) {
  t_symbol *dropped = nullptr;
  // With a limit of 0 the symbol just inserted is itself dropped, and fifo_add_unique hands it
  // back.
  while (linklist_getsize(x->list) > x->limit) {
    t_atom_long last = linklist_getsize(x->list) - 1;
    dropped = static_cast<t_symbol *>(linklist_getindex(x->list, (long)last));
    linklist_chuckindex(x->list, (long)last);
  }
  return dropped;
}

}  // namespace

extern "C" {

t_fifo *fifo_new(t_atom_long limit) {
  auto *x = static_cast<t_fifo *>(object_alloc(fifoClass()));
  if (!x) return nullptr;
  x->limit = limit;
  x->list = linklist_new();
  if (!x->list) {
    freeobject(&x->ob);
    return nullptr;
  }
  linklist_flags(x->list, ownflag_data);
  return x;
}

void fifo_free(t_fifo *x) {
  if (x && x->list) linklist_chuck(x->list);
  if (x) x->list = nullptr;
}

t_symbol *fifo_add_unique(t_fifo *x, t_symbol *s) {
  if (!x || !x->list) return nullptr;
  t_atom_long at = linklist_objptr2index(x->list, s);
  // Already the newest, so neither order nor count changes. A symbol further down is taken out
  // before it goes in front, so it is not listed twice.
  if (at == 0) return nullptr;
  if (at > 0) linklist_chuckindex(x->list, (long)at);
  linklist_insertindex(x->list, s, 0);
  return trim(x);
}

long fifo_contains(t_fifo *x, t_symbol *s) {
  return x && x->list && linklist_objptr2index(x->list, s) >= 0 ? 1 : 0;
}

t_atom_long fifo_getitemcount(t_fifo *x) { return x && x->list ? linklist_getsize(x->list) : 0; }

t_zel_err fifo_symbols_toatoms_newestfirst(t_fifo *x, long *count, t_atom **atoms) {
  t_atom_long n = fifo_getitemcount(x);
  // An empty history succeeds without touching count or atoms, so the caller must set both
  // beforehand.
  if (n == 0 || !count || !atoms) return KERR_NONE;
  auto *block = static_cast<t_atom *>(sysmem_newptrclear(n * (t_ptr_size)sizeof(t_atom)));
  if (!block) return KERR_OUTOFMEM;
  for (t_atom_long i = 0; i < n; ++i) {
    block[i].a_type = atomtype_sym;
    block[i].a_w.w_sym = static_cast<t_symbol *>(linklist_getindex(x->list, (long)i));
  }
  *count = (long)n;
  *atoms = block;
  return KERR_NONE;
}

void fifo_symbols_fromatoms(t_fifo *x, long count, t_atom *atoms, long flags) {
  if (!x || !x->list || count <= 0 || !atoms) return;
  bool forward = flags & 4;
  for (long k = 0; k < count; ++k) {
    // Each insertion goes to the front, so walking A B C backwards leaves A newest, the order
    // fifo_symbols_toatoms_newestfirst writes; walking forward leaves C newest. With a limit of 2
    // the backward walk drops C.
    t_symbol *s = symbolOf(atoms[forward ? k : count - 1 - k]);
    if (flags & 2) {
      fifo_add_unique(x, s);
    } else {
      linklist_insertindex(x->list, s, 0);
      trim(x);
    }
  }
}

}  // extern "C"
