// Box text buffers as text: parsing a box's typed text into atoms,
// rendering the atoms as message-list text, and the atoms a box saves.

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "kernel/core/atom_internal.h"
#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom_text.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Atoms read onto the stack before a growing block takes over.
constexpr long kStackAtoms = 4096;

// Collects parsed atoms: the stack array first, then a block doubled
// whenever it fills. False when the block cannot grow.
class AtomCollector {
 public:
  bool add(const t_atom &a) {
    // Once heap_ is set this branch stays closed, so fixed_ is not written again.
    if (count_ < kStackAtoms && !heap_) {
      fixed_[count_++] = a;
      return true;
    }
    if (!heap_ || count_ == capacity_) {
      // The first 4096 atoms sit in fixed_, so the first block has room for 8192 and the next for
      // 16384.
      const long capacity = capacity_ ? capacity_ * 2 : kStackAtoms * 2;
      auto *grown = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)capacity * (t_ptr_size)sizeof(t_atom)));
      if (!grown) return false;
      // atoms() still names the old storage here; resetting heap_ before the copy would make it
      // name the new, unfilled block.
      std::memcpy(grown, atoms(), (size_t)count_ * sizeof(t_atom));
      heap_.reset(grown);
      capacity_ = capacity;
    }
    heap_.get()[count_++] = a;
    return true;
  }
  const t_atom *atoms() const { return heap_ ? heap_.get() : fixed_; }
  long count() const { return count_; }

 private:
  t_atom fixed_[kStackAtoms];
  zel::sysmem::Block<t_atom> heap_;
  long count_ = 0, capacity_ = 0;
};

// A symbol's text escaped for saving (flags 0); the text itself when it
// needs no escape.
t_symbol *savedSymbol(t_symbol *s, const char *prefix) {
  char escaped[kAtomTextBytes];
  const char *t = s ? s->s_name : "";
  const bool changed = slash_flags(escaped, t, 0);
  // Without a prefix an unchanged symbol comes back as the same pointer, null included; a prefix
  // needs a new symbol in either case.
  if (!*prefix) return changed ? gensym(escaped) : s;
  // One byte more than escaped, so a one-character prefix fits before an escaped text of full
  // length.
  char text[kAtomTextBytes + 1];
  std::snprintf(text, sizeof text, "%s%s", prefix, changed ? escaped : t);
  return gensym(text);
}

}  // namespace

t_zel_err atombuf_text_flags(t_atombuf **x, char **text, t_atom_long length, long flags) {
  if (!x) return KERR_BADPTR;
  // The collector carries 4096 atoms inside itself, so it is allocated instead of living on the
  // call stack.
  auto collector = std::unique_ptr<AtomCollector>(new (std::nothrow) AtomCollector);
  if (!collector) return KERR_OUTOFMEM;
  if (text && *text && length > 0) {
    char token[ZEL_READATOM_BUFSIZE];
    char *p = *text;
    t_atom_long pos = 0;
    t_atom a;
    // The reader moves p and pos, not the caller's *text. Running out of memory in this loop
    // returns with *x still the old buffer.
    while (readatom_flags(token, &p, &pos, length, &a, flags))
      if (!collector->add(a)) return KERR_OUTOFMEM;
  }
  // Null or empty text leaves the collector at zero atoms, and the owner then gets a valid buffer
  // with count 0.
  t_atombuf *fresh = atombuf_new(collector->count(), collector->atoms());
  if (!fresh) return KERR_OUTOFMEM;
  atombuf_free(*x);
  *x = fresh;
  return KERR_NONE;
}

long atombuf_totext_flags(t_atombuf *x, t_handle h, t_ptr_size *size, long flags) {
  if (!x || !h) return 1;
  // A std::bad_alloc from building the text becomes a result here, so it does not pass through
  // atombuf_totext to C callers.
  try {
    zel::binbuf::TextWriter w(flags);
    for (t_atom_long i = 0; i < x->a_argc; ++i) w.add(x->a_argv[i]);
    return zel::binbuf::textToHandle(w.text(), h, size);
  } catch (const std::bad_alloc &) {
    return zel::binbuf::textFailed(h, size);
  }
}

extern "C" {

t_zel_err atombuf_text(t_atombuf **x, char **text, t_atom_long length) {
  return atombuf_text_flags(x, text, length, 0);
}

long atombuf_totext(t_atombuf *x, t_handle h, t_ptr_size *size) { return atombuf_totext_flags(x, h, size, 0); }

// dst needs room for the smaller of count and the buffer's own count. The caller is not told of a
// shortened count, and an atom of a type not listed below leaves its slot as it was.
void atombuf_save(t_atombuf *x, t_atom *dst, long count) {
  if (!x || !dst) return;
  if (count > x->a_argc) count = (long)x->a_argc;
  for (long i = 0; i < count; ++i) {
    const t_atom &a = x->a_argv[i];
    char text[32];
    switch (a.a_type) {
      case atomtype_long:
      case atomtype_float:
        dst[i] = a;
        break;
      case atomtype_sym:
        atom_setsym(&dst[i], savedSymbol(a.a_w.w_sym, ""));
        break;
      case atomtype_semi:
        atom_setsym(&dst[i], ps_semicolon);
        break;
      case atomtype_comma:
        atom_setsym(&dst[i], ps_comma);
        break;
      case atomtype_dollar:
        std::snprintf(text, sizeof text, "$%lld", (long long)a.a_w.w_long);
        atom_setsym(&dst[i], gensym(text));
        break;
      case atomtype_dollsym:
        // The dollar sign is not part of the stored symbol: 1foo is saved as $1foo.
        atom_setsym(&dst[i], savedSymbol(a.a_w.w_sym, "$"));
        break;
      default:
        break;
    }
  }
}

}  // extern "C"
