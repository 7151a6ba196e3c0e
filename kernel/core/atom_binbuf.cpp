// A message list's atoms as an atom array: the tags from its type bytes,
// the values from its value words.

#include "kernel/core/atom_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "zel/sysmem.h"

extern "C" t_zel_err atom_setbinbuf(long *count, t_atom **atoms, struct binbuf *list) {
  if (!count || !atoms) return KERR_NONE;
  const long n = list ? (long)binbuf_countatoms(list) : 0;
  if (n == 0) {
    *count = 0;
    return KERR_NONE;
  }
  const bool callers = *count && *atoms;
  if (callers && *count < n) return KERR_GENERIC;
  t_atom *out = callers ? *atoms : static_cast<t_atom *>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(t_atom)));
  if (!out) {
    *atoms = nullptr;
    *count = 0;
    return KERR_GENERIC;
  }
  zel::binbuf::Reader r(list);
  long i = 0;
  while (i < n && r.next(out[i])) ++i;
  *atoms = out;
  *count = i;
  return KERR_NONE;
}
