// The symbol table: one open-addressed index over every record, the static
// ones and the interned ones, keyed by a hash of the whole text; records
// are carved from blocks and texts from pools that are never freed.
//
// Invariant: a record is completely written (text copied, fields set)
// before a release store publishes it in an index slot, and slots, records
// and index blocks never change meaning or go away afterwards: a grown index
// is filled completely before it is published, and the old one stays for
// readers still probing it. So look-ups read without a lock and see the
// record or a miss; a miss is repeated under g_symtab_critical, which alone
// makes records, so two threads interning one text get one record.

#include "zel/symbol.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// The static slot count that symtab_total reports with the records.
constexpr size_t kStaticSlots = 1973;
// The first index: 16384 slots of 16 bytes, the size of the chain heads it
// replaces; it doubles whenever it would be more than half full, so a probe
// stays about one slot long.
constexpr size_t kFirstIndexSlots = 16384;
// Records are carved from blocks of 160, texts from pools of 32 KiB.
constexpr size_t kRecordsPerBlock = 160;
constexpr size_t kRecordBlockBytes = 3840;
constexpr size_t kTextPoolBytes = 32768;
// The longest text kept: one that fills a whole pool with its terminator.
constexpr size_t kMaxTextLength = kTextPoolBytes - 1;
// Hashing stops after this many characters.
constexpr size_t kHashedChars = 16;
// The rewritten name of a "---" text: three digits and the rest.
constexpr size_t kContextDigits = 3;
// Rewritten names up to this size are built on the stack.
constexpr size_t kRewriteStackBytes = 256;

static_assert(sizeof(t_symbol) * kRecordsPerBlock == kRecordBlockBytes, "160 records per block");
static_assert(kMaxTextLength < 0x8000, "a kept length fits the low 15 bits of a tag");

// A slot names its record by the tag of its text: the upper 48 bits of the
// hash, a set bit 15 (so no used slot reads 0) and the length kept.
struct Slot {
  std::atomic<uint64_t> tag;
  std::atomic<t_symbol *> symbol;
};

struct Index {
  size_t mask;  // slots - 1, slots a power of two
  size_t used;  // changed only under g_symtab_critical
  // The index this one replaced: a reader may still be probing it, so it is
  // kept for the life of the process, reachable from the live index.
  Index *replaced;
  Slot slots[1];
};

std::atomic<Index *> g_index{nullptr};
// Where the next record and text go; only touched under g_symtab_critical.
t_symbol *g_record_pos = nullptr;
t_symbol *g_record_end = nullptr;
char *g_text_pos = nullptr;
char *g_text_end = nullptr;
t_atom_long g_interned = 0;  // records made by gensym
std::mutex g_symtab_critical;

std::atomic<uint32_t> g_context_rewrite{0};
std::atomic<int> g_context_number{0};

// A text as the index sees it: its tag, from one pass over the kept bytes.
struct Key {
  const char *text;
  size_t length;  // bytes kept: a longer text matches its stored prefix
  uint64_t tag;
};

// The hit path is one pass of inline steps; these are forced inline so a
// look-up costs what its instructions cost.
#define ZEL_SYMBOL_INLINE [[gnu::always_inline]] inline

ZEL_SYMBOL_INLINE uint64_t load64(const char *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

ZEL_SYMBOL_INLINE uint64_t load32(const char *p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

ZEL_SYMBOL_INLINE uint64_t mix(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// Eight bytes at a time, the last word ending at the text's end; shorter
// texts as two overlapping halves or three bytes. The length seeds the
// hash, so for a given length every byte counts.
ZEL_SYMBOL_INLINE uint64_t textHash(const char *p, size_t n) {
  uint64_t h = (n + 1) * 0x243F6A8885A308D3ull;
  uint64_t w;
  if (n >= 8) {
    const char *last = p + n - 8;
    for (; p < last; p += 8) h = mix(h, load64(p));
    w = load64(last);
  } else if (n >= 4) {
    w = load32(p) | load32(p + n - 4) << 32;
  } else {
    w = n ? (uint64_t)(unsigned char)p[0] | (uint64_t)(unsigned char)p[n / 2] << 8 |
                (uint64_t)(unsigned char)p[n - 1] << 16
          : 0;
  }
  h = mix(h, w);
  return (h ^ (h >> 32)) * 0xD6E8FEB86659FD93ull;
}

ZEL_SYMBOL_INLINE Key keyOf(const char *text, size_t length) {
  size_t kept = length < kMaxTextLength ? length : kMaxTextLength;
  uint64_t h = textHash(text, kept);
  return {text, kept, (h & ~0xFFFFull) | 0x8000 | kept};
}

ZEL_SYMBOL_INLINE size_t home(const Index *ix, uint64_t tag) { return (size_t)(tag >> 16) & ix->mask; }

// Whether n bytes are equal; up to 16 bytes by two overlapping loads.
ZEL_SYMBOL_INLINE bool sameBytes(const char *a, const char *b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
  if (n >= 4) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

ZEL_SYMBOL_INLINE t_symbol *find(const Index *ix, const Key &k) {
  for (size_t i = home(ix, k.tag);; i = (i + 1) & ix->mask) {
    uint64_t tag = ix->slots[i].tag.load(std::memory_order_acquire);
    if (tag == 0) return nullptr;
    if (tag != k.tag) continue;
    t_symbol *s = ix->slots[i].symbol.load(std::memory_order_acquire);
    // The same text pointer needs no comparison (gensym of a symbol's name).
    if (s && (s->s_name == k.text || sameBytes(s->s_name, k.text, k.length))) return s;
  }
}

ZEL_SYMBOL_INLINE t_symbol *lookup(const Key &k) {
  Index *ix = g_index.load(std::memory_order_acquire);
  return ix ? find(ix, k) : nullptr;
}

// Fills a free slot; the tag is written before the record is published.
void place(Index *ix, uint64_t tag, t_symbol *s) {
  size_t i = home(ix, tag);
  while (ix->slots[i].tag.load(std::memory_order_relaxed)) i = (i + 1) & ix->mask;
  ix->slots[i].symbol.store(s, std::memory_order_relaxed);
  ix->slots[i].tag.store(tag, std::memory_order_release);
  ++ix->used;
}

Index *newIndex(size_t slots) {
  size_t bytes = sizeof(Index) + (slots - 1) * sizeof(Slot);
  auto *ix = static_cast<Index *>(sysmem_newptrclear((t_ptr_size)bytes));
  if (!ix) return nullptr;
  ix->mask = slots - 1;
  ix->used = 0;
  ix->replaced = nullptr;
  return ix;
}

// Room for one more record: past half full the index doubles. A failed
// growth keeps the old index, which takes records while a slot stays free.
bool roomNolock() {
  Index *ix = g_index.load(std::memory_order_relaxed);
  size_t slots = ix->mask + 1;
  if ((ix->used + 1) * 2 <= slots) return true;
  if (Index *grown = newIndex(slots * 2)) {
    for (size_t i = 0; i < slots; ++i)
      if (uint64_t tag = ix->slots[i].tag.load(std::memory_order_relaxed))
        place(grown, tag, ix->slots[i].symbol.load(std::memory_order_relaxed));
    grown->replaced = ix;
    g_index.store(grown, std::memory_order_release);
    return true;
  }
  return ix->used + 1 < slots;
}

bool takeTextPoolNolock() {
  auto *pool = static_cast<char *>(sysmem_newptrclear((t_ptr_size)kTextPoolBytes));
  if (!pool) return false;
  g_text_pos = pool;
  g_text_end = pool + kTextPoolBytes;
  return true;
}

bool takeRecordBlockNolock() {
  auto *block = static_cast<t_symbol *>(sysmem_newptrclear((t_ptr_size)kRecordBlockBytes));
  g_record_pos = block;
  g_record_end = block ? block + kRecordsPerBlock : nullptr;
  return block != nullptr;
}

// The first index, holding every static and fixed record, so gensym of a
// fixed text gives the record its constant points at.
bool makeIndexNolock() {
  Index *ix = newIndex(kFirstIndexSlots);
  if (!ix) {
    cpost("no space for symtab 3\n");
    return false;
  }
  symbols_init();
  for (t_symbol &record : g_symbol_static)
    place(ix, keyOf(record.s_name, std::strlen(record.s_name)).tag, &record);
  for (t_symbol &record : g_symbol_fixed)
    place(ix, keyOf(record.s_name, std::strlen(record.s_name)).tag, &record);
  g_index.store(ix, std::memory_order_release);
  return true;
}

// The index a look-up needs; a missing one is tried again on the next call.
bool ensureTablesNolock() { return g_index.load(std::memory_order_relaxed) || makeIndexNolock(); }

t_symbol *makeNolock(const Key &k) {
  if (!roomNolock()) {
    cpost("no space for new symbol\n");
    return nullptr;
  }
  if (g_record_pos == g_record_end && !takeRecordBlockNolock()) {
    cpost("no space for new symbol\n");
    return nullptr;
  }
  if ((size_t)(g_text_end - g_text_pos) < k.length + 1 && !takeTextPoolNolock()) {
    cpost("no space for new string\n");
    return nullptr;
  }
  char *name = g_text_pos;
  std::memcpy(name, k.text, k.length);
  name[k.length] = '\0';
  g_text_pos += k.length + 1;
  t_symbol *s = g_record_pos++;
  s->s_name = name;
  s->s_thing = nullptr;
  s->s_next = nullptr;
  place(g_index.load(std::memory_order_relaxed), k.tag, s);
  ++g_interned;
  return s;
}

thread_local unsigned long t_textsCut = 0;

// A miss: the look-up again under the lock, then a new record.
__attribute__((noinline)) t_symbol *internMissed(const Key &k) {
  std::lock_guard<std::mutex> guard(g_symtab_critical);
  if (!ensureTablesNolock()) return nullptr;
  if (t_symbol *s = lookup(k)) return s;
  return makeNolock(k);
}

ZEL_SYMBOL_INLINE t_symbol *intern(const char *text, size_t length) {
  Key k = keyOf(text, length);
  if (__builtin_expect(k.length < length, 0)) ++t_textsCut;
  if (t_symbol *s = lookup(k)) return s;
  return internMissed(k);
}

// Three dashes and then no dash (the end counts as none).
ZEL_SYMBOL_INLINE bool rewriteApplies(const char *text, size_t length) {
  return length >= 3 && g_context_rewrite.load(std::memory_order_relaxed) && text[0] == '-' &&
         text[1] == '-' && text[2] == '-' && (length == 3 || text[3] != '-');
}

// "---name" becomes the context number and "name", in storage private to the
// call; the rest is cut so the whole stays within the text length limit.
t_symbol *internRewritten(const char *rest, size_t length) {
  if (length > kMaxTextLength - kContextDigits) {
    ++t_textsCut;
    length = kMaxTextLength - kContextDigits;
  }
  size_t bytes = kContextDigits + length + 1;
  char onStack[kRewriteStackBytes];
  std::unique_ptr<char, zel::sysmem::BlockFree> onHeap;
  char *buffer = onStack;
  if (bytes > sizeof onStack) {
    onHeap.reset(static_cast<char *>(sysmem_newptr((t_ptr_size)bytes)));
    if (!onHeap) return nullptr;
    buffer = onHeap.get();
  }
  int number = g_context_number.load(std::memory_order_relaxed);
  buffer[0] = (char)('0' + number / 100);
  buffer[1] = (char)('0' + number / 10 % 10);
  buffer[2] = (char)('0' + number % 10);
  std::memcpy(buffer + kContextDigits, rest, length);
  buffer[kContextDigits + length] = '\0';
  return intern(buffer, kContextDigits + length);
}

}  // namespace

unsigned long symbol_cutcount() { return t_textsCut; }

void symbol_notecut() { ++t_textsCut; }

void symbol_warnifcut(unsigned long before, const char *name) {
  if (t_textsCut == before) return;
  // Reported: a reader around this one (a patcher around its abstraction)
  // says nothing more of the same cuts.
  t_textsCut = before;
  object_warn(nullptr, "%s: texts longer than %zu bytes were cut", name ? name : "", kMaxTextLength);
}

extern "C" t_atom_ulong rawhash(const char *text) {
  if (!text[0]) return 1;
  if (std::strncmp(text, "obj:", 4) == 0) {
    size_t length = std::strlen(text);
    if (length > kHashedChars) text += length - kHashedChars;
  }
  // Characters count as signed bytes; the arithmetic wraps at 64 bits.
  uint64_t c = (uint64_t)(int64_t)(signed char)text[0];
  uint64_t h = c * (c + 1);
  for (size_t i = 1; i < kHashedChars && text[i]; ++i) {
    c = (uint64_t)(int64_t)(signed char)text[i];
    h = (h + c) * c;
  }
  return h;
}

extern "C" t_symbol *gensym(const char *text) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  if (rewriteApplies(text, length)) return internRewritten(text + kContextDigits, length - kContextDigits);
  return intern(text, length);
}

t_symbol *gensym_span(const char *text, size_t length) {
  if (rewriteApplies(text, length)) return internRewritten(text + kContextDigits, length - kContextDigits);
  return intern(text, length);
}

extern "C" t_atom_long symtab_total(void) {
  // The fixed records count with the interned ones: they too are records.
  t_atom_long total = (t_atom_long)(kStaticSlots + kFixedSymbolCount);
  {
    std::lock_guard<std::mutex> guard(g_symtab_critical);
    total += g_interned;
  }
  // Posted outside the lock: the console may intern names of its own.
  object_post(nullptr, "%lld static symbols", (long long)kStaticSlots);
  return total;
}

void mess_init() {
  {
    std::lock_guard<std::mutex> guard(g_symtab_critical);
    if (!g_text_pos && !takeTextPoolNolock()) cpost("no space for symtab\n");
    if (!g_record_pos && !takeRecordBlockNolock()) cpost("no space for symtab 2\n");
    ensureTablesNolock();
  }
  common_symbols_init();
}

long symbol_setcontextrewrite(bool on) {
  return (long)g_context_rewrite.exchange(on ? 1 : 0, std::memory_order_relaxed);
}

void symbol_setcontextnumber(long number) {
  long n = number % 1000;
  g_context_number.store((int)(n < 0 ? n + 1000 : n), std::memory_order_relaxed);
}

long symbol_getcontextrewrite() { return (long)g_context_rewrite.load(std::memory_order_relaxed); }

long symbol_getcontextnumber() { return g_context_number.load(std::memory_order_relaxed); }
