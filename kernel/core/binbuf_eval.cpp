// Evaluating messages: the walk that message lists and box texts share, and
// the list's entry points with their argument frames. The walk names a
// receiver (the symbol's bound object), collects one message at a time into
// the caller's stack with placeholders filled from the frame, and sends it
// through typed dispatch; an error skips one message and the walk goes on.

#include <atomic>
#include <cstdio>

#include "kernel/core/atom_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::binbuf::AtomSource;
using zel::binbuf::EvalRules;

// A dollar symbol's expansion holds at most this many bytes.
constexpr size_t kDollsymText = 1024;
// Message stacks of binbuf_eval_dynamic up to this size live on the stack.
constexpr long kStackAtomsOnStack = 256;
// The first number $0 gives.
constexpr t_atom_long kFirstDollarZero = 1000;

std::atomic<t_atom_long> g_zel_dollzerocount{kFirstDollarZero};

struct Frame {
  long count;
  const t_atom *atoms;
};

bool isSeparator(const t_atom &a) { return a.a_type == atomtype_comma || a.a_type == atomtype_semi; }

// The slot a dollar placeholder names in message position, or null.
const t_atom *placeholderSlot(t_atom_long n, const Frame &f, EvalRules rules) {
  const t_atom_long lowest = rules == EvalRules::list ? 0 : 1;
  return n >= lowest && n < f.count ? &f.atoms[n] : nullptr;
}

// The symbol a dollar symbol becomes, or null when its digit names no slot.
t_symbol *expandDollsym(const t_symbol *s, const Frame &f, EvalRules rules) {
  const char *t = s ? s->s_name : "";
  if (t[0] < '0' || t[0] > '9') return nullptr;
  const long d = t[0] - '0';
  if (d >= f.count || (rules == EvalRules::list && f.count == 0)) return nullptr;
  char text[kDollsymText];
  std::snprintf(text, sizeof text, "%s%s", atom_string(&f.atoms[d]), t + 1);
  return gensym(text);
}

// One atom of a message into the stack; false (reported) skips the message.
bool collect(const t_atom &a, const Frame &f, EvalRules rules, t_atom &out) {
  switch (a.a_type) {
    case atomtype_long:
    case atomtype_float:
      out = a;
      return true;
    case atomtype_sym: {
      const char *t = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
      // The old typed-argument forms #i1 and #f1 of box texts read as zeros.
      if (rules == EvalRules::box && t[0] == '#' && (t[1] == 'i' || t[1] == 'f') && t[2] >= '1' && t[2] <= '9' &&
          t[3] == 0) {
        if (t[1] == 'i')
          atom_setlong(&out, 0);
        else
          atom_setfloat(&out, 0);
        return true;
      }
      out = a;
      return true;
    }
    case atomtype_dollar: {
      if (const t_atom *slot = placeholderSlot(a.a_w.w_long, f, rules)) {
        out = *slot;
        return true;
      }
      char text[32];
      std::snprintf(text, sizeof text, "$%lld", (long long)a.a_w.w_long);
      if (rules == EvalRules::list)
        object_error(nullptr, "\"$\" variable out of range");
      else
        object_error(nullptr, "\"$\" variable out of range (%ld)", (long)a.a_w.w_long);
      atom_setsym(&out, gensym(text));
      return true;
    }
    case atomtype_dollsym: {
      if (t_symbol *s = expandDollsym(a.a_w.w_sym, f, rules)) {
        atom_setsym(&out, s);
        return true;
      }
      object_error(nullptr, rules == EvalRules::list ? "\"$\" variable out of range"
                                                     : "\"$\" symbol variable out of range");
      atom_setsym(&out, a.a_w.w_sym);
      return true;
    }
    default:
      if (rules == EvalRules::list)
        object_error(nullptr, "%s: bad argument", attostr(a.a_type, &a.a_w));
      else
        object_error(nullptr, "bad argument (%d)", (int)a.a_type);
      return false;
  }
}

t_object *boundObject(t_symbol *s) {
  t_object *x = s ? s->s_thing : nullptr;
  if (!x) object_error(nullptr, "%s: no such object", s ? s->s_name : "");
  return x;
}

// The object an atom in receiver position names, or null (reported).
t_object *findReceiver(const t_atom &a, const Frame &f, EvalRules rules) {
  switch (a.a_type) {
    case atomtype_sym:
      return boundObject(a.a_w.w_sym);
    case atomtype_dollar: {
      const t_atom_long n = a.a_w.w_long;
      if (n < 1 || n >= f.count) {
        char text[32];
        std::snprintf(text, sizeof text, "$%lld", (long long)n);
        object_error(nullptr, "%s: argument out of range", text);
        return nullptr;
      }
      const t_atom &slot = f.atoms[n];
      if (slot.a_type != atomtype_sym) {
        object_error(nullptr, "%s: not a symbol", atom_string(&slot));
        return nullptr;
      }
      return boundObject(slot.a_w.w_sym);
    }
    case atomtype_dollsym: {
      if (t_symbol *s = expandDollsym(a.a_w.w_sym, f, rules)) return boundObject(s);
      object_error(nullptr, "$%s: argument out of range", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
      return nullptr;
    }
    default:
      object_error(nullptr, "%s: not a symbol",
                   rules == EvalRules::list ? attostr(a.a_type, &a.a_w) : atom_string(&a));
      return nullptr;
  }
}

// Sends one collected message; sent is false when it was badly formed.
void *send(t_object *receiver, long n, t_atom *stack, bool &sent) {
  t_symbol *selector;
  long argc = n;
  t_atom *argv = stack;
  switch (stack[0].a_type) {
    case atomtype_long:
      selector = n == 1 ? ps_int : ps_list;
      break;
    case atomtype_float:
      selector = n == 1 ? ps_float : ps_list;
      break;
    case atomtype_sym:
      selector = stack[0].a_w.w_sym;
      argc = n - 1;
      argv = stack + 1;
      break;
    default:
      object_error(nullptr, "badly formed message");
      sent = false;
      return nullptr;
  }
  sent = true;
  t_messlist *m = typedmess_lookup(receiver, selector, 0);
  return m ? typedmess_fun(receiver, m, selector, argc, argv) : nullptr;
}

// Reads on to the next separator or the end; false at the end.
bool skipMessage(AtomSource &source, t_atom &a) {
  while (source.next(a))
    if (isSeparator(a)) return true;
  return false;
}

// Frame slot 0 is a fresh number; slots without an argument hold 0.
void buildFrame(long argc, const t_atom *argv, t_atom *frame) {
  atom_setlong(&frame[0], g_zel_dollzerocount.fetch_add(1, std::memory_order_relaxed));
  for (short i = 1; i < kBinbufFrameSlots; ++i) {
    if (argv && i <= argc)
      frame[i] = argv[i - 1];
    else
      atom_setlong(&frame[i], 0);
  }
}

// Whether a list is a table: its handle is consumed by the table maker.
bool tableResult(t_binbuf *x, void *&result) {
  t_handle h = nullptr;
  t_atom_long n = 0;
  if (binbuf_gethandle(x, &h, &n, ps_table) != 0) return false;
  // Legacy table objects do not exist in this system.
  sysmem_freehandle(h);
  result = nullptr;
  return true;
}

}  // namespace

namespace zel::binbuf {

bool ArraySource::next(t_atom &a) {
  if (index_ >= count_) return false;
  a = atoms_[index_++];
  return true;
}

void *evaluate(AtomSource &source, long argc, const t_atom *frame, t_object *receiver, t_atom *stack, long room,
               EvalRules rules) {
  const Frame f{frame ? argc : 0, frame};
  void *result = nullptr;
  t_atom a;
  bool more = source.next(a);
  while (more) {
    if (a.a_type == atomtype_comma) {
      more = source.next(a);
    } else if (a.a_type == atomtype_semi) {
      receiver = nullptr;
      more = source.next(a);
    } else if (!receiver) {
      receiver = findReceiver(a, f, rules);
      more = receiver ? source.next(a) : skipMessage(source, a);
    } else {
      long n = 0;
      bool ok = true;
      for (;;) {
        if (ok && n >= room) {
          object_error(nullptr, "Message stack overflow");
          ok = false;
        } else if (ok) {
          ok = collect(a, f, rules, stack[n++]);
        }
        more = source.next(a);
        if (!more || isSeparator(a)) break;
      }
      bool sent = false;
      if (ok && n > 0) {
        void *r = send(receiver, n, stack, sent);
        if (sent) result = r;
      }
    }
  }
  return result;
}

}  // namespace zel::binbuf

void *binbuf_eval_dynamic(t_binbuf *x, long argc, t_atom *argv, t_object *receiver, long stacksize) {
  if (!x) return nullptr;
  if (stacksize <= 0) stacksize = (long)x->b_used + 20;
  t_atom fixed[kStackAtomsOnStack];
  zel::sysmem::Block<t_atom> heap;
  t_atom *stack = fixed;
  if (stacksize > kStackAtomsOnStack) {
    heap.reset(static_cast<t_atom *>(sysmem_newptr((t_ptr_size)stacksize * (t_ptr_size)sizeof(t_atom))));
    if (!heap) return nullptr;
    stack = heap.get();
  }
  t_atom frame[kBinbufFrameSlots];
  buildFrame(argc, argv, frame);
  zel::binbuf::ListSource source(x);
  return zel::binbuf::evaluate(source, kBinbufFrameSlots, frame, receiver, stack, stacksize, EvalRules::list);
}

void *binbuf_loadeval(t_binbuf *x, short count, t_atom *frame, t_object *receiver) {
  if (!x) return nullptr;
  void *table = nullptr;
  if (tableResult(x, table)) return table;
  void *result = binbuf_make(x, count, frame, receiver);
  return result && result == zel::dispatch::newest() ? result : nullptr;
}

extern "C" {

void argpad(long argc, t_atom *argv, short *count, t_atom *frame) {
  if (frame) buildFrame(argc, argv, frame);
  if (count) *count = kBinbufFrameSlots;
}

void *binbuf_eval(t_binbuf *x, long argc, t_atom *argv, t_object *receiver) {
  if (!x) return nullptr;
  t_atom frame[kBinbufFrameSlots];
  buildFrame(argc, argv, frame);
  t_atom stack[kBinbufStackAtoms];
  zel::binbuf::ListSource source(x);
  return zel::binbuf::evaluate(source, kBinbufFrameSlots, frame, receiver, stack, kBinbufStackAtoms,
                               EvalRules::list);
}

void *binbuf_make(t_binbuf *x, long count, t_atom *frame, t_object *receiver) {
  if (!x) return nullptr;
  t_atom stack[kBinbufStackAtoms];
  zel::binbuf::ListSource source(x);
  return zel::binbuf::evaluate(source, count, frame, receiver, stack, kBinbufStackAtoms, EvalRules::list);
}

}  // extern "C"
