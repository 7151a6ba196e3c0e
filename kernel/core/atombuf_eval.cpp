// Evaluating box texts: the walk of message lists over an atom array, with
// a frame whose slot 0 is never an argument, and table extraction from an
// atom array for the fast loader.

#include <cstring>

#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// Working copies of this many atoms or fewer live on the stack.
constexpr long kStackAtoms = 256;
// atombuf_eval passes at most this many arguments.
constexpr long kMaxArguments = 19;

}  // namespace

void *aeval(long count, const t_atom *atoms, long argc, const t_atom *frame, t_object *receiver) {
  if (count < 1 || !atoms) return nullptr;
  const long room = count + 1;
  t_atom fixed[kStackAtoms];
  zel::sysmem::Block<t_atom> heap;
  t_atom *stack = fixed;
  if (room > kStackAtoms) {
    heap.reset(static_cast<t_atom *>(sysmem_newptr((t_ptr_size)room * (t_ptr_size)sizeof(t_atom))));
    if (!heap) return nullptr;
    stack = heap.get();
  }
  zel::binbuf::ArraySource source(count, atoms);
  return zel::binbuf::evaluate(source, argc, frame, receiver, stack, room, zel::binbuf::EvalRules::box);
}

long atombuf_gethandle(long count, const t_atom *atoms, t_handle *h, t_atom_long *number, t_symbol *s) {
  if (count < 1 || !atoms || atoms[0].a_type != atomtype_sym || atoms[0].a_w.w_sym != s) return 1;
  long n = 0;
  while (1 + n < count && atoms[1 + n].a_type == atomtype_long) ++n;
  if (1 + n < count) warn("extra baggage after %s", s ? s->s_name : "");
  t_handle out = sysmem_newhandle((t_ptr_size)n * (t_ptr_size)sizeof(t_atom_long));
  if (!out) return -1;
  for (long i = 0; i < n; ++i)
    std::memcpy(*out + i * (long)sizeof(t_atom_long), &atoms[1 + i].a_w.w_long, sizeof(t_atom_long));
  if (h)
    *h = out;
  else
    sysmem_freehandle(out);
  if (number) *number = n;
  return 0;
}

extern "C" void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, t_object *receiver) {
  if (!x) return nullptr;
  if (argc <= 0 || !argv) return aeval((long)x->a_argc, x->a_argv, 0, nullptr, receiver);
  if (argc > kMaxArguments) argc = kMaxArguments;
  t_atom frame[kMaxArguments + 1];
  atom_setlong(&frame[0], 0);
  for (long i = 0; i < argc; ++i) frame[i + 1] = argv[i];
  return aeval((long)x->a_argc, x->a_argv, argc + 1, frame, receiver);
}
