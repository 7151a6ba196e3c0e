// Message lists: the "binbuf" class, its block of type bytes and value
// words, insertion, reading back, table extraction and deletion. The block
// invariant is stated in binbuf_internal.h; every change keeps it, and a
// block that cannot grow leaves the list as it was.

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "zel/object.h"
#include "zel/oldstyle.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::binbuf::hasValue;
using zel::binbuf::storable;

constexpr t_atom_long kWord = 8;
// Atoms binbuf_vinsert takes from its type letters.
constexpr int kMaxFormatAtoms = 32;
// binbuf_inshandle inserts its integers this many at a time.
constexpr t_atom_long kHandleBatch = 128;

std::atomic<bool> g_growthFailed{false};
t_messlist *g_binbufClass = nullptr;

char *bytes(const t_binbuf *x) { return *x->b_block; }

t_atom_long valueBytes(const t_binbuf *x) { return x->b_used - x->b_typesize; }

// Grows the block for `stored` more atoms with `values` value words; on
// success the type area has room for them and the value area sits after it.
bool makeRoom(t_binbuf *x, t_atom_long stored, t_atom_long values, bool extra) {
  const t_atom_long needed = ((x->b_count + stored) & ~(kWord - 1)) + kWord;
  t_atom_long growth = 0;
  if (x->b_typesize < needed) {
    growth = needed - x->b_typesize;
    if (extra) growth += (needed / 4) & ~(kWord - 1);
  }
  const t_atom_long used = x->b_used + values * kWord + growth;
  // The block grows by half again at least, so that adding messages one by
  // one costs no copy of the whole list each time.
  const t_atom_long have = sysmem_handlesize(x->b_block);
  if (have < used) {
    const t_atom_long room = used > have + have / 2 ? used : have + have / 2;
    if (sysmem_resizehandle(x->b_block, room) != KERR_NONE) {
      warn("couldn't grow binbuf to %ld", (long)used);
      g_growthFailed.store(true, std::memory_order_relaxed);
      return false;
    }
  }
  if (growth) {
    char *b = bytes(x);
    std::memmove(b + x->b_typesize + growth, b + x->b_typesize, (size_t)valueBytes(x));
    std::memset(b + x->b_typesize, 0, (size_t)growth);
    x->b_typesize += growth;
    x->b_used += growth;
  }
  return true;
}

// Appends the storable atoms, and a semicolon when asked, in one step.
// The block only ever grows when it must (by half again), so a request to
// grow only when needed is always met.
long insertAtoms(t_binbuf *x, long n, const t_atom *atoms, bool semi, bool extra, bool /*onlyNeeded*/) {
  if (!x || !x->b_block || n < 0 || (n > 0 && !atoms)) return -1;
  t_atom_long stored = semi ? 1 : 0, values = 0;
  for (long i = 0; i < n; ++i) {
    if (!storable(atoms[i].a_type)) continue;
    ++stored;
    values += hasValue(atoms[i].a_type);
  }
  if (stored == 0) return 0;
  if (!makeRoom(x, stored, values, extra)) return -1;
  char *b = bytes(x);
  char *types = b + x->b_count;
  char *words = b + x->b_used;
  for (long i = 0; i < n; ++i) {
    const t_atom &a = atoms[i];
    if (!storable(a.a_type)) continue;
    *types++ = (char)a.a_type;
    if (hasValue(a.a_type)) {
      std::memcpy(words, &a.a_w, kWord);
      words += kWord;
    }
  }
  if (semi) *types++ = (char)atomtype_semi;
  *types = 0;
  x->b_count += stored;
  x->b_used = words - b;
  return 0;
}

// "#N" becomes a placeholder and "#N..." a dollar symbol (N a digit).
void rewritePounds(long count, t_atom *atoms) {
  for (long i = 0; i < count; ++i) {
    t_atom &a = atoms[i];
    if (a.a_type != atomtype_sym || !a.a_w.w_sym) continue;
    const char *t = a.a_w.w_sym->s_name;
    if (t[0] != '#' || t[1] < '0' || t[1] > '9') continue;
    if (t[2] == 0) {
      a.a_type = atomtype_dollar;
      a.a_w.w_long = t[1] - '0';
    } else if (t[2] < '0' || t[2] > '9') {
      a.a_type = atomtype_dollsym;
      a.a_w.w_sym = gensym(t + 1);
    }
  }
}

// The value-area offset of the atom at a type index.
t_atom_long valueOffsetOf(const t_binbuf *x, t_atom_long typeindex) {
  const char *types = bytes(x);
  t_atom_long offset = 0;
  for (t_atom_long i = 0; i < typeindex; ++i) offset += hasValue(types[i]) ? kWord : 0;
  return offset;
}

// A position that names an atom of the list.
bool validPosition(const t_binbuf *x, t_atom_long typeindex, t_atom_long valueoffset) {
  return typeindex >= 0 && typeindex < x->b_count && valueoffset >= 0 && valueoffset <= valueBytes(x) &&
         (!hasValue(bytes(x)[typeindex]) || valueoffset + kWord <= valueBytes(x));
}

void readAt(const t_binbuf *x, t_atom_long typeindex, t_atom_long valueoffset, t_atom *a) {
  const char *b = bytes(x);
  a->a_type = (short)b[typeindex];
  a->a_w.w_long = 0;
  if (hasValue(a->a_type)) std::memcpy(&a->a_w, b + x->b_typesize + valueoffset, kWord);
}

}  // namespace

namespace zel::binbuf {

bool growthFailed() { return g_growthFailed.load(std::memory_order_relaxed); }

void clearGrowthFailed() { g_growthFailed.store(false, std::memory_order_relaxed); }

bool Reader::next(t_atom &a) {
  if (!x_ || !validPosition(x_, type_, value_)) return false;
  readAt(x_, type_, value_, &a);
  ++type_;
  if (hasValue(a.a_type)) value_ += kWord;
  return true;
}

}  // namespace zel::binbuf

void *obj_new(t_messlist **location, method define) {
  if (!location) return nullptr;
  if (!__atomic_load_n(location, __ATOMIC_ACQUIRE)) {
    // A class is built once even when its first instances are made on two
    // threads at the same moment.
    static std::mutex building;
    std::lock_guard<std::mutex> guard(building);
    if (!*location) {
      t_messlist *handle = nullptr;
      c_setup(nullptr, nullptr, 0, nullptr);
      if (define) zel::invoke(define, 0L);
      c_install(&handle);
      __atomic_store_n(location, handle, __ATOMIC_RELEASE);
    }
  }
  t_messlist *handle = __atomic_load_n(location, __ATOMIC_ACQUIRE);
  return handle ? c_newobject(handle) : nullptr;
}

void c_binbuf() {
  c_new(ps_binbuf, zel::asMethod(binbuf_free), sizeof(t_binbuf), 1, 0);
  c_addmess(zel::asMethod(binbuf_set), ps_set, atomtype_gimme, 0);
  c_addmess(zel::asMethod(binbuf_append), ps_append, atomtype_gimme, 0);
}

void binbuf_free(t_binbuf *x) {
  if (!x || !x->b_block) return;
  sysmem_freehandle(x->b_block);
  x->b_block = nullptr;
}

void binbuf_clear(t_binbuf *x) {
  if (!x || !x->b_block) return;
  // Shrinking keeps the block when it fails; it is then merely larger.
  sysmem_resizehandle(x->b_block, kBinbufEmptyBytes);
  std::memset(bytes(x), 0, kBinbufEmptyBytes);
  x->b_typesize = kBinbufEmptyBytes;
  x->b_count = 0;
  x->b_used = kBinbufEmptyBytes;
}

t_atom_long binbuf_countatoms(t_binbuf *x) { return x ? x->b_count : 0; }

long binbuf_insq(t_binbuf *x, short count, const t_atom *atoms, long growextra, long growonlyneeded) {
  if (count <= 0) return 0;
  return insertAtoms(x, count, atoms, false, growextra != 0, growonlyneeded != 0);
}

void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list args) {
  if (!fmt) return;
  t_atom atoms[kMaxFormatAtoms];
  long n = 0;
  for (const char *f = fmt; *f && n < kMaxFormatAtoms; ++f) {
    switch (*f) {
      case 'f':
        atom_setfloat(&atoms[n++], (float)va_arg(args, double));
        break;
      case 'l':
        atom_setlong(&atoms[n++], va_arg(args, int));
        break;
      case 's':
        atom_setsym(&atoms[n++], va_arg(args, t_symbol *));
        break;
      case 'o':
        atom_setobj(&atoms[n++], va_arg(args, void *));
        break;
      default:
        break;
    }
  }
  binbuf_insert(x, nullptr, n, atoms);
}

long binbuf_getint32(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, int32_t *value) {
  t_atom a;
  if (binbuf_getatom(x, typeindex, valueoffset, &a) != 0 || a.a_type != atomtype_long) return 1;
  if (value) *value = (int32_t)(uint32_t)(t_atom_ulong)a.a_w.w_long;
  return 0;
}

long binbuf_getsemi(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset) {
  t_atom a;
  if (binbuf_getatom(x, typeindex, valueoffset, &a) != 0) return 1;
  return a.a_type == atomtype_semi ? 0 : 1;
}

bool ispound(const t_atom *a) {
  if (!a || a->a_type != atomtype_sym || !a->a_w.w_sym) return false;
  const char *t = a->a_w.w_sym->s_name;
  return t[0] == '#' && t[1] >= '0' && t[1] <= '9';
}

bool binbuf_chkload(t_binbuf *x) {
  if (!x || x->b_count < 1 || bytes(x)[0] != atomtype_sym) return false;
  t_atom first;
  readAt(x, 0, 0, &first);
  static t_symbol *const heads[] = {ps_zel, ps_new, ps_pound_N, ps_table};
  for (t_symbol *h : heads)
    if (first.a_w.w_sym == h) return true;
  return false;
}

extern "C" {

t_binbuf *binbuf_new(void) {
  auto *x = static_cast<t_binbuf *>(obj_new(&g_binbufClass, zel::asMethod(c_binbuf)));
  if (!x) return nullptr;
  x->b_block = sysmem_newhandleclear(kBinbufEmptyBytes);
  if (!x->b_block) {
    freeobject(reinterpret_cast<t_object *>(x));
    return nullptr;
  }
  x->b_typesize = kBinbufEmptyBytes;
  x->b_count = 0;
  x->b_used = kBinbufEmptyBytes;
  return x;
}

void binbuf_insert(t_binbuf *x, t_symbol *, long count, t_atom *atoms) {
  if (!x || count <= 0 || !atoms) return;
  if (count > kBinbufStackAtoms) {
    warn("message too long");
    count = kBinbufStackAtoms;
  }
  rewritePounds(count, atoms);
  insertAtoms(x, count, atoms, true, true, false);
}

void binbuf_append(t_binbuf *x, t_symbol *, long count, t_atom *atoms) {
  if (!x || count <= 0 || !atoms) return;
  messageatoms_convert(count, atoms);
  insertAtoms(x, count, atoms, false, true, false);
}

void binbuf_set(t_binbuf *x, t_symbol *, long count, t_atom *atoms) {
  if (!x) return;
  if (count > 0 && atoms) messageatoms_convert(count, atoms);
  binbuf_clear(x);
  if (count > 0 && atoms) insertAtoms(x, count, atoms, false, false, false);
}

void binbuf_vinsert(t_binbuf *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  binbuf_valistinsert(x, fmt, args);
  va_end(args);
}

void binbuf_inshandle(t_binbuf *x, t_handle h, t_atom_long count) {
  if (!x || !h || count <= 0) return;
  const t_atom_long held = sysmem_handlesize(h) / (t_atom_long)sizeof(t_atom_long);
  if (count > held) count = held;
  t_atom batch[kHandleBatch];
  for (t_atom_long done = 0; done < count;) {
    t_atom_long n = count - done < kHandleBatch ? count - done : kHandleBatch;
    for (t_atom_long i = 0; i < n; ++i) {
      t_atom_long v;
      std::memcpy(&v, *h + (done + i) * (t_atom_long)sizeof v, sizeof v);
      atom_setlong(&batch[i], v);
    }
    if (insertAtoms(x, (long)n, batch, false, true, false) != 0) return;
    done += n;
  }
}

long binbuf_getatom(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, t_atom *a) {
  if (!x || !x->b_block || !typeindex || !valueoffset || !validPosition(x, *typeindex, *valueoffset)) {
    if (a) {
      a->a_type = atomtype_nothing;
      a->a_w.w_long = 0;
    }
    return 1;
  }
  t_atom got;
  readAt(x, *typeindex, *valueoffset, &got);
  ++*typeindex;
  if (hasValue(got.a_type)) *valueoffset += kWord;
  if (a) *a = got;
  return 0;
}

long binbuf_gethandle(t_binbuf *x, t_handle *h, t_atom_long *count, t_symbol *s) {
  if (!x || !x->b_block || x->b_count < 1) return 1;
  t_atom first;
  readAt(x, 0, 0, &first);
  if (first.a_type != atomtype_sym || first.a_w.w_sym != s) return 1;
  // Count the integers after the head, then copy them.
  zel::binbuf::Reader r(x);
  t_atom a;
  r.next(a);
  t_atom_long n = 0;
  bool baggage = false;
  while (r.next(a)) {
    if (a.a_type != atomtype_long) {
      baggage = true;
      break;
    }
    ++n;
  }
  if (baggage) warn("extra baggage after table");
  t_handle out = sysmem_newhandle(n * (t_atom_long)sizeof(t_atom_long));
  if (!out) {
    error("no space for table");
    return 1;
  }
  zel::binbuf::Reader copy(x);
  copy.next(a);
  for (t_atom_long i = 0; i < n && copy.next(a); ++i) std::memcpy(*out + i * (t_atom_long)sizeof(t_atom_long), &a.a_w.w_long, sizeof(t_atom_long));
  if (h)
    *h = out;
  else
    sysmem_freehandle(out);
  if (count) *count = n;
  return 0;
}

void binbuf_delete(t_binbuf *x, t_atom_long typestart, t_atom_long typeend, t_atom_long valuestart,
                   t_atom_long valueend) {
  if (!x || !x->b_block) return;
  // Ranges that name other atoms than each other would tear the block.
  if (typestart < 0 || typestart > typeend || typeend > x->b_count) return;
  if (valueOffsetOf(x, typestart) != valuestart || valueOffsetOf(x, typeend) != valueend) return;
  const t_atom_long removed = typeend - typestart;
  if (removed == 0) return;
  char *b = bytes(x);
  // Type bytes from the end of the range on, with the terminator.
  std::memmove(b + typestart, b + typeend, (size_t)(x->b_count - typeend + 1));
  // Whole words only, so the type area stays a multiple of 8 above the count.
  const t_atom_long shrink = removed & ~(kWord - 1);
  const t_atom_long oldTypes = x->b_typesize, newTypes = oldTypes - shrink;
  char *oldValues = b + oldTypes, *newValues = b + newTypes;
  std::memmove(newValues, oldValues, (size_t)valuestart);
  std::memmove(newValues + valuestart, oldValues + valueend, (size_t)(x->b_used - oldTypes - valueend));
  x->b_count -= removed;
  std::memset(b + x->b_count + 1, 0, (size_t)(newTypes - x->b_count - 1));
  x->b_typesize = newTypes;
  x->b_used -= shrink + (valueend - valuestart);
  sysmem_resizehandle(x->b_block, x->b_used);
  if (x->b_count == 0) bytes(x)[0] = 0;
}

}  // extern "C"
