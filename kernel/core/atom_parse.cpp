// Text parsed into an atom block with the current reader (flags 0). Without
// a caller's block the text is read twice: once to count, once to fill a
// block of exactly that many atoms.

#include <cstring>

#include "kernel/core/atom_internal.h"
#include "zel/sysmem.h"

namespace {

// Bounds the block a single text can ask for (16 MiB of atoms).
constexpr long kMaxParsedAtoms = 1048576;

long readInto(const char *text, t_atom *atoms, long limit) {
  char buf[kAtomTextBytes];
  char *cursor = const_cast<char *>(text);
  t_atom_long pos = 0, length = (t_atom_long)std::strlen(text);
  long n = 0;
  t_atom scratch;
  while (n < limit && readatom(buf, &cursor, &pos, length, atoms ? atoms + n : &scratch)) ++n;
  return n;
}

}  // namespace

extern "C" t_zel_err atom_setparse(long *count, t_atom **atoms, const char *text) {
  if (!count || !atoms) return KERR_NONE;
  if (!text || !*text) {
    *count = 0;
    return KERR_NONE;
  }
  if (*count && *atoms) {
    *count = readInto(text, *atoms, *count);
    return KERR_NONE;
  }
  long needed = readInto(text, nullptr, kMaxParsedAtoms);
  *count = 0;
  *atoms = nullptr;
  if (needed == 0) return KERR_NONE;
  auto *block = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)needed * (t_ptr_size)sizeof(t_atom)));
  if (!block) return KERR_NONE;
  *atoms = block;
  *count = readInto(text, block, needed);
  return KERR_NONE;
}
