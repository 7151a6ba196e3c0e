// Atom blocks: the caller's array when it holds what is needed, otherwise a
// kernel block the caller frees with sysmem_freeptr. Failures leave the
// caller's pointer null and its count 0, never half-set.

#include <cstdint>

#include "kernel/core/atom_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr long kMaxAtoms = INT64_MAX / (long)sizeof(t_atom);

t_atom *newAtoms(long count) {
  if (count <= 0 || count > kMaxAtoms) return nullptr;
  return static_cast<t_atom *>(sysmem_newptrclear((t_ptr_size)count * (t_ptr_size)sizeof(t_atom)));
}

void setFlag(char *allocated, char value) {
  if (allocated) *allocated = value;
}

}  // namespace

extern "C" {

t_zel_err atom_alloc(long *count, t_atom **atoms, char *allocated) {
  if (!count || !atoms) return KERR_BADPTR;
  if (*count && *atoms) {
    setFlag(allocated, 0);
    return KERR_NONE;
  }
  *atoms = newAtoms(1);
  if (!*atoms) {
    *count = 0;
    return KERR_OUTOFMEM;
  }
  *count = 1;
  setFlag(allocated, 1);
  return KERR_NONE;
}

t_zel_err atom_alloc_array(long needed, long *count, t_atom **atoms, char *allocated) {
  if (!count || !atoms) return KERR_BADPTR;
  if (*count && *atoms) {
    setFlag(allocated, 0);
    if (*count < needed) return KERR_GENERIC;
    *count = needed;
    return KERR_NONE;
  }
  *count = 0;
  *atoms = newAtoms(needed);
  if (!*atoms) return KERR_OUTOFMEM;
  setFlag(allocated, 1);
  *count = needed;
  return KERR_NONE;
}

t_atom *atom_dynamic_start(t_atom *fixed, long fixedcount, long needed) {
  if (needed <= 0 || needed <= fixedcount) return fixed;
  return newAtoms(needed);
}

void atom_dynamic_end(const t_atom *fixed, t_atom *dynamic) {
  if (dynamic && dynamic != fixed) sysmem_freeptr(dynamic);
}

}  // extern "C"
