// The JSON text forms of atom arrays, through the kernel's JSON classes. A
// parsed array hands its storage over whole; its texts become symbols, as
// lists carry them.

#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

using zel::atomarray::lockOf;
using zel::atomarray::RwHold;

// The text of an array nothing could write.
constexpr char kEmptyText[] = "[ ]";

// A new kernel block holding the handle's text; its length goes to *length.
char *copyText(t_handle h, long *length) {
  const char *text = h && *h ? *h : kEmptyText;
  size_t n = std::strlen(text);
  auto *block = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
  *length = block ? (long)n : 0;
  if (block) std::memcpy(block, text, n + 1);
  return block;
}

// Takes over the parsed array's storage; the caller holds x's write lock.
void adopt(t_atomarray *x, t_atomarray *parsed) {
  atomarray_dispose_nolock_free(x);
  // Atoms in the parsed record's own block cannot be handed over: they are copied.
  if (zel::atomarray::atomsInline(parsed)) {
    auto *block = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)((size_t)parsed->count * sizeof(t_atom))));
    if (!block) return;
    std::memcpy(block, parsed->atoms, (size_t)parsed->count * sizeof(t_atom));
    parsed->atoms = block;
    parsed->capacity = (t_atom_ulong)parsed->count;
  }
  x->count = parsed->count;
  x->atoms = parsed->atoms;
  x->capacity = parsed->capacity;
  parsed->count = 0;
  parsed->atoms = nullptr;
  parsed->capacity = 0;
  bool holdsObjects = false;
  for (t_atom_long i = 0; i < x->count; ++i) {
    string_toatom(x->atoms + i);
    holdsObjects |= x->atoms[i].a_type == atomtype_obj;
  }
  // Nested arrays and dictionaries belong to nobody else: the array owns
  // them from now on, or they would never be freed.
  if (holdsObjects) x->flags |= zel::atomarray::kOwns;
}

}  // namespace

extern "C" {

t_zel_err atomarray_serializeblob(t_atomarray *x, t_handle *text) {
  if (!x || !text) return KERR_GENERIC;
  return zel::json::write(ps_writeatomarray, x, text);
}

t_zel_err atomarray_deserializeblob(t_atomarray *x, long, const char *text) {
  if (!x || !text) return KERR_GENERIC;
  t_object *parsed = nullptr;
  t_zel_err err = zel::json::parse(text, &parsed);
  if (!parsed) return err;
  if (object_class(parsed) == zel::atomarray::arrayClass()) {
    RwHold writing(lockOf(x), RwHold::Write);
    adopt(x, reinterpret_cast<t_atomarray *>(parsed));
  }
  freeobject(parsed);
  return err;
}

t_zel_err atomarray_getvaluetext(t_atomarray *x, long *length, char **text) {
  if (!x || !length || !text) return KERR_GENERIC;
  // Kept alive and unchanged while the writer reads it.
  bool retained = object_retain(&x->ob) == KERR_NONE;
  t_handle written = nullptr;
  {
    RwHold reading(lockOf(x), RwHold::Read);
    t_atom a;
    atom_setobj(&a, x);
    zel::json::write(ps_writeatom, &a, &written);
  }
  *text = copyText(written, length);
  sysmem_freehandle(written);
  if (retained) freeobject(&x->ob);
  return *text ? KERR_NONE : KERR_OUTOFMEM;
}

}  // extern "C"
