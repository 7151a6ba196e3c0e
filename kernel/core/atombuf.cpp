// Box text buffers: making, replacing, reading and classifying them, and the
// conversion of freshly typed symbols into message atoms that message lists
// share. A buffer is one kernel block {count, atoms}; operations that change
// the count build the new block first and free the old one last, so a
// failure leaves the owner's pointer on a valid buffer.

#include <cstdint>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr t_atom_long kMaxAtoms = (INT64_MAX - (t_atom_long)sizeof(t_atombuf)) / (t_atom_long)sizeof(t_atom);

bool isDigit1to9(char c) { return c >= '1' && c <= '9'; }

// The symbol of the text with each backslash dropped and the character after
// it kept; the text's own symbol when no memory is left for a long text.
t_symbol *unescapedSym(const char *text) {
  const size_t len = std::strlen(text);
  char fixed[kAtomTextBytes];
  zel::sysmem::Block<char> heap;
  char *out = fixed;
  if (len >= sizeof fixed) {
    heap.reset(static_cast<char *>(sysmem_newptr((t_ptr_size)len + 1)));
    if (!heap) return gensym(text);
    out = heap.get();
  }
  size_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '\\' && !*++p) break;
    out[n++] = *p;
  }
  out[n] = 0;
  return gensym(out);
}

// The dollar rule: "$N" a placeholder, "$N" then no digit 1-9 a dollar
// symbol; anything else stays a symbol.
void dollarprocess(t_atom &a, const char *t) {
  if (isDigit1to9(t[1]) && t[2] == 0) {
    a.a_type = atomtype_dollar;
    a.a_w.w_long = t[1] - '0';
  } else if (isDigit1to9(t[1]) && !isDigit1to9(t[2])) {
    a.a_type = atomtype_dollsym;
    a.a_w.w_sym = std::strchr(t + 1, '\\') ? unescapedSym(t + 1) : gensym(t + 1);
  } else if (std::strchr(t, '\\')) {
    a.a_w.w_sym = unescapedSym(t);
  }
}

void convertOne(t_atom &a) {
  if (a.a_type != atomtype_sym || !a.a_w.w_sym) return;
  const char *t = a.a_w.w_sym->s_name;
  switch (t[0]) {
    case '$':
      dollarprocess(a, t);
      break;
    case ',':
      a.a_type = atomtype_comma;
      a.a_w.w_long = 0;
      break;
    case ';':
      a.a_type = atomtype_semi;
      a.a_w.w_long = 0;
      break;
    default:
      if (std::strchr(t, '\\')) a.a_w.w_sym = unescapedSym(t);
      break;
  }
}

t_atombuf *newBuffer(t_atom_long count) {
  if (count < 0) count = 0;
  if (count > kMaxAtoms) return nullptr;
  const t_atom_long room = count > 0 ? count : 1;
  auto *x = static_cast<t_atombuf *>(
      sysmem_newptrclear((t_ptr_size)(offsetof(t_atombuf, a_argv) + room * (t_atom_long)sizeof(t_atom))));
  if (x) x->a_argc = count;
  return x;
}

// Puts a new buffer in the owner's place, freeing the old one.
t_zel_err replaceWith(t_atombuf **owner, t_atombuf *fresh) {
  if (!fresh) return KERR_OUTOFMEM;
  atombuf_free(*owner);
  *owner = fresh;
  return KERR_NONE;
}

// A new buffer of `head` atoms then `tail` atoms; the ones marked convert
// are converted.
t_atombuf *joined(long headcount, const t_atom *head, bool convertHead, long tailcount, const t_atom *tail,
                  bool convertTail) {
  if (headcount < 0) headcount = 0;
  if (tailcount < 0) tailcount = 0;
  if (!head) headcount = 0;
  if (!tail) tailcount = 0;
  t_atombuf *x = newBuffer((t_atom_long)headcount + tailcount);
  if (!x) return nullptr;
  if (headcount) atom_copy(headcount, head, x->a_argv);
  if (tailcount) atom_copy(tailcount, tail, x->a_argv + headcount);
  if (convertHead) messageatoms_convert(headcount, x->a_argv);
  if (convertTail) messageatoms_convert(tailcount, x->a_argv + headcount);
  return x;
}

bool isSeparator(const t_atom &a) { return a.a_type == atomtype_comma || a.a_type == atomtype_semi; }

}  // namespace

void messageatoms_convert(long count, t_atom *atoms) {
  if (!atoms) return;
  for (long i = 0; i < count; ++i) convertOne(atoms[i]);
}

t_atombuf *atombuf_frombinbuf(t_binbuf *b, t_atom_long typeindex, t_atom_long valueoffset, t_atom_long atomindex) {
  const t_atom_long wanted = binbuf_countatoms(b) - atomindex;
  t_atombuf *x = newBuffer(wanted);
  if (!x) return nullptr;
  t_atom_long n = 0;
  t_atom a;
  while (n < x->a_argc && binbuf_getatom(b, &typeindex, &valueoffset, &a) == 0) x->a_argv[n++] = a;
  // A position past the atoms the index promised leaves fewer to copy.
  x->a_argc = n;
  return x;
}

long atombuf_replaceargs(t_atombuf *x, long count, t_atom *args, char prefix, long keep) {
  if (!x) return 0;
  long changed = 0;
  for (t_atom_long i = 0; i < x->a_argc; ++i)
    changed |= atom_replacearg(&x->a_argv[i], count, args, prefix, keep != 0, false) ? 1 : 0;
  return changed;
}

extern "C" {

t_atombuf *atombuf_new(long count, const t_atom *atoms) {
  t_atombuf *x = newBuffer(count);
  if (x && atoms && x->a_argc) atom_copy((long)x->a_argc, atoms, x->a_argv);
  return x;
}

void atombuf_free(t_atombuf *x) { sysmem_freeptr(x); }

t_atom_long atombuf_count(t_atombuf *x) { return x ? x->a_argc : 0; }

t_zel_err atombuf_replace(t_atombuf **x, t_symbol *, long count, const t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  return replaceWith(x, joined(count, atoms, true, 0, nullptr, false));
}

t_zel_err atombuf_prepend(t_atombuf **x, t_symbol *, long count, const t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  const t_atombuf *old = *x;
  return replaceWith(x, joined(count, atoms, true, old ? (long)old->a_argc : 0, old ? old->a_argv : nullptr, false));
}

t_zel_err atombuf_append(t_atombuf **x, t_symbol *, long count, const t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  const t_atombuf *old = *x;
  return replaceWith(x, joined(old ? (long)old->a_argc : 0, old ? old->a_argv : nullptr, false, count, atoms, true));
}

void atombuf_set(t_atombuf *x, long first, long count) {
  if (!x) return;
  if (first == 0 && count == 0) count = (long)x->a_argc;
  if (count <= 0 || first < 0 || first >= x->a_argc) return;
  if (count > x->a_argc - first) count = (long)(x->a_argc - first);
  messageatoms_convert(count, x->a_argv + first);
}

long atombuf_next(t_atombuf *x, t_atom_long *index, t_atom *a) {
  if (!x || !index || *index < 0 || *index >= x->a_argc) return 1;
  if (a) *a = x->a_argv[*index];
  ++*index;
  return 0;
}

long atombuf_firstatom(t_atombuf *x, t_atom *a) {
  if (!x || x->a_argc < 1) return 1;
  if (a) *a = x->a_argv[0];
  return 0;
}

void atombuf_subst(t_atombuf *x, const t_atom *a, t_atom_long index) {
  if (x && a && index >= 0 && index < x->a_argc) x->a_argv[index] = *a;
}

long atombuf_misc(t_atombuf *x) {
  if (!x || x->a_argc < 1) return 0;
  long bits = 0;
  const t_atom &head = x->a_argv[0];
  if (head.a_type == atomtype_sym && (head.a_w.w_sym == ps_patcher || head.a_w.w_sym == ps_p)) bits |= 0x1;
  for (t_atom_long i = 0; i + 1 < x->a_argc; ++i) {
    if (isSeparator(x->a_argv[i])) {
      bits |= 0x2;
      break;
    }
  }
  return bits;
}

long atombuf_replacepoundargs(t_atombuf *x, long count, t_atom *args) {
  return atombuf_replaceargs(x, count, args, '#', 0);
}

}  // extern "C"
