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
// Texts longer than this (with their terminator) get blocks of their own.
constexpr size_t kOwnBlockAbove = kTextPoolBytes / 4;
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
  size_t mask;   // slots - 1, slots a power of two
  size_t shift;  // 64 - log2(slots): a tag's top bits pick its home slot
  size_t used;   // changed only under g_symtab_critical
  // The index this one replaced: a reader may still be probing it, so it is
  // kept for the life of the process, reachable from the live index.
  Index *replaced;
  Slot slots[2];  // the least index; a larger one is allocated longer
};

// The slots of an index through a plain pointer: a larger index runs past
// the declared two, which a bounds check of the array would refuse.
[[gnu::always_inline]] inline Slot *slotsOf(Index *ix) { return ix->slots; }
[[gnu::always_inline]] inline const Slot *slotsOf(const Index *ix) { return ix->slots; }

// The index until the first one is made: two free slots, so every look-up
// misses (and makes the tables) without a test of its own.
Index g_noIndex{1, 63, 0, nullptr, {}};
std::atomic<Index *> g_index{&g_noIndex};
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

// Sanitizers see a word read past a text's terminator as an overrun (it
// never leaves the page, so it cannot fault): there the words are read a
// byte at a time, to the same effect.
#ifdef ZEL_SANITIZED
#define ZEL_SYMBOL_BYTEWISE 1
#endif
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the symbol index reads texts as little-endian words"
#endif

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

constexpr uint64_t kByteOnes = 0x0101010101010101ull;
constexpr uint64_t kByteHighs = 0x8080808080808080ull;
// The smallest page: a word that stays within one is readable when any of
// its bytes is.
constexpr uintptr_t kPageBytes = 4096;

ZEL_SYMBOL_INLINE bool inOnePage(const char *p) {
#ifdef ZEL_SYMBOL_BYTEWISE
  (void)p;
  return true;
#else
  return ((uintptr_t)p & (kPageBytes - 1)) <= kPageBytes - 8;
#endif
}

// The eight bytes at p (inOnePage) of a terminated text that has not ended
// before p; the bytes past its terminator mean nothing.
ZEL_SYMBOL_INLINE uint64_t textWord(const char *p) {
#ifdef ZEL_SYMBOL_BYTEWISE
  uint64_t w = 0;
  for (unsigned i = 0; i < 8 && p[i]; ++i) w |= (uint64_t)(unsigned char)p[i] << (8 * i);
  return w;
#else
  return load64(p);
#endif
}

// Bit 7 of each zero byte of w, and maybe of bytes above the first zero:
// the lowest bit set marks the first zero.
ZEL_SYMBOL_INLINE uint64_t zeroBytes(uint64_t w) { return (w - kByteOnes) & ~w & kByteHighs; }

// The mask of the bytes before the first zero that z (zeroBytes, not 0) marks.
ZEL_SYMBOL_INLINE uint64_t beforeZero(uint64_t z) { return (z ^ (z - 1)) >> 8; }

// The hash runs over the text's eight-byte words, the last one (of 0 to 7
// bytes) padded with zeros; each product is turned so its best (top) bits
// reach the whole next one. The tag and the home slot take the top bits of
// the last product. The tag holds the length, so the hash need not.
constexpr uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;

ZEL_SYMBOL_INLINE uint64_t absorb(uint64_t h, uint64_t w) { return (h ^ w) * kHashFactor; }
ZEL_SYMBOL_INLINE uint64_t turn(uint64_t h) { return h << 29 | h >> 35; }

// A text of under eight bytes is a word below 2^56, and its product h by the
// odd factor keeps it whole in its low 56 bits. Its tag holds those bits
// (bits 8 to 55 on top, 0 to 7 in the low byte), bit 14 set and bit 15
// clear: equal tags are equal texts, so a hit needs no comparison. A longer
// text's tag has bit 15 set and its kept length in the low 15 bits.
ZEL_SYMBOL_INLINE uint64_t shortTag(uint64_t h) { return (h << 8 & ~0xFFFFull) | (h & 0xFF) | 0x4000; }
ZEL_SYMBOL_INLINE uint64_t longTag(uint64_t h, size_t kept) { return (h & ~0xFFFFull) | 0x8000 | kept; }
ZEL_SYMBOL_INLINE uint64_t tagOf(uint64_t h, size_t kept) { return kept < 8 ? shortTag(h) : longTag(h, kept); }

// The last 0 to 7 bytes of a text as a word, reading no byte past them.
ZEL_SYMBOL_INLINE uint64_t tailWord(const char *p, size_t n) {
  if (n >= 4) return load32(p) | load32(p + n - 4) << (8 * (n - 4));
  if (n == 0) return 0;
  return (uint64_t)(unsigned char)p[0] | (uint64_t)(unsigned char)p[n / 2] << (8 * (n / 2)) |
         (uint64_t)(unsigned char)p[n - 1] << (8 * (n - 1));
}

// The key of a text whose length is known (it need not be terminated).
ZEL_SYMBOL_INLINE Key keyOf(const char *text, size_t length) {
  size_t kept = length < kMaxTextLength ? length : kMaxTextLength;
  uint64_t h = 0;
  size_t i = 0;
  for (; kept - i >= 8; i += 8) h = turn(absorb(h, load64(text + i)));
  return {text, kept, tagOf(absorb(h, tailWord(text + i, kept - i)), kept)};
}

ZEL_SYMBOL_INLINE size_t home(const Index *ix, uint64_t tag) { return (size_t)(tag >> ix->shift); }

// Whether n (eight or more) bytes are equal; up to 16 by two overlapping loads.
ZEL_SYMBOL_INLINE bool sameBytes(const char *a, const char *b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
}

// Whether a record's text is the key's of eight bytes or more.
ZEL_SYMBOL_INLINE bool sameLongText(const t_symbol *s, const Key &k) {
  const char *name = s->s_name;
  // The same text pointer needs no comparison (gensym of a symbol's name).
  return name == k.text || sameBytes(name, k.text, k.length);
}

// A slot's record is written before its tag is published, so a slot whose
// tag matches holds its record; a short text's tag is the text itself.
ZEL_SYMBOL_INLINE t_symbol *find(const Index *ix, const Key &k, bool isShort) {
  for (size_t i = home(ix, k.tag);; i = (i + 1) & ix->mask) {
    uint64_t tag = slotsOf(ix)[i].tag.load(std::memory_order_acquire);
    if (tag == k.tag) {
      t_symbol *s = slotsOf(ix)[i].symbol.load(std::memory_order_acquire);
      if (isShort || sameLongText(s, k)) return s;
    } else if (tag == 0) {
      return nullptr;
    }
  }
}

ZEL_SYMBOL_INLINE t_symbol *lookup(const Key &k) {
  Index *ix = g_index.load(std::memory_order_acquire);
  return k.length < 8 ? find(ix, k, true) : find(ix, k, false);
}

// Fills a free slot; the tag is written before the record is published.
void place(Index *ix, uint64_t tag, t_symbol *s) {
  size_t i = home(ix, tag);
  while (slotsOf(ix)[i].tag.load(std::memory_order_relaxed)) i = (i + 1) & ix->mask;
  slotsOf(ix)[i].symbol.store(s, std::memory_order_relaxed);
  slotsOf(ix)[i].tag.store(tag, std::memory_order_release);
  ++ix->used;
}

Index *newIndex(size_t slots) {
  size_t bytes = sizeof(Index) + (slots - 2) * sizeof(Slot);
  auto *ix = static_cast<Index *>(sysmem_newptrclear((t_ptr_size)bytes));
  if (!ix) return nullptr;
  // A large cleared block is fresh zero pages; filling probes (reads) each
  // page before writing it, which would fault twice per page: they are
  // mapped writable at once instead.
  zel::sysmem::mapPages(ix, bytes);
  ix->mask = slots - 1;
  ix->shift = (size_t)__builtin_clzll(slots) + 1;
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
      if (uint64_t tag = slotsOf(ix)[i].tag.load(std::memory_order_relaxed))
        place(grown, tag, slotsOf(ix)[i].symbol.load(std::memory_order_relaxed));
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

// Room for a text of `bytes`: a long one gets a block of its own, so it
// neither takes a fresh pool nor leaves the rest of the current one unused.
char *takeTextNolock(size_t bytes) {
  if (bytes > kOwnBlockAbove) return static_cast<char *>(sysmem_newptr((t_ptr_size)bytes));
  if ((size_t)(g_text_end - g_text_pos) < bytes && !takeTextPoolNolock()) return nullptr;
  char *text = g_text_pos;
  g_text_pos += bytes;
  return text;
}

// The first index, holding every static and fixed record, so gensym of a
// fixed text gives the record its constant points at.
bool makeIndexNolock() {
  zel::sysmem::OutsideRegion kept;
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
bool ensureTablesNolock() { return g_index.load(std::memory_order_relaxed) != &g_noIndex || makeIndexNolock(); }

t_symbol *makeNolock(const Key &k) {
  // The table's memory is kept for good, never carved from a region.
  zel::sysmem::OutsideRegion kept;
  if (!roomNolock()) {
    cpost("no space for new symbol\n");
    return nullptr;
  }
  if (g_record_pos == g_record_end && !takeRecordBlockNolock()) {
    cpost("no space for new symbol\n");
    return nullptr;
  }
  char *name = takeTextNolock(k.length + 1);
  if (!name) {
    cpost("no space for new string\n");
    return nullptr;
  }
  std::memcpy(name, k.text, k.length);
  name[k.length] = '\0';
  t_symbol *s = g_record_pos++;
  s->s_name = name;
  s->s_thing = nullptr;
  s->s_next = nullptr;
  place(g_index.load(std::memory_order_relaxed), k.tag, s);
  ++g_interned;
  return s;
}

thread_local unsigned long t_textsCut = 0;

// A miss: the look-up again under the lock, then a new record. The key is
// made again from the text and its kept length, so the hit path keeps no
// more of it than it needs.
__attribute__((noinline)) t_symbol *internMissed(const char *text, size_t length) {
  Key k = keyOf(text, length);
  std::lock_guard<std::mutex> guard(g_symtab_critical);
  if (!ensureTablesNolock()) return nullptr;
  if (t_symbol *s = lookup(k)) return s;
  return makeNolock(k);
}

ZEL_SYMBOL_INLINE t_symbol *internKey(const Key &k) {
  if (t_symbol *s = lookup(k)) return s;
  return internMissed(k.text, k.length);
}

ZEL_SYMBOL_INLINE t_symbol *intern(const char *text, size_t length) {
  Key k = keyOf(text, length);
  if (__builtin_expect(k.length < length, 0)) ++t_textsCut;
  return internKey(k);
}

// A text of eight bytes or more, out of line: its byte comparison may call
// memcmp, and the short texts' hit path then saves no registers.
__attribute__((noinline)) t_symbol *internLong(const char *text, size_t length, uint64_t tag) {
  if (t_symbol *s = find(g_index.load(std::memory_order_acquire), {text, length, tag}, false)) return s;
  return internMissed(text, length);
}

// A text of under eight bytes, inline.
ZEL_SYMBOL_INLINE t_symbol *internShort(const Key &k) {
  if (t_symbol *s = find(g_index.load(std::memory_order_acquire), k, true)) return s;
  return internMissed(k.text, k.length);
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

thread_local int t_cutHolds = 0;

void symbol_holdcutwarnings(bool on) { t_cutHolds += on ? 1 : (t_cutHolds > 0 ? -1 : 0); }

void symbol_forgetcuts(unsigned long before) {
  if (t_textsCut > before) t_textsCut = before;
}

void symbol_warnifcut(unsigned long before, const char *name) {
  if (t_textsCut == before || t_cutHolds > 0) return;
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

// gensym of any text, by its length: the path of texts the word scan leaves
// (near a page's end, too long, or to be rewritten).
namespace {
__attribute__((noinline)) t_symbol *gensymMeasured(const char *text) { return gensym_span(text, std::strlen(text)); }
}  // namespace

// The text's length and hash come from one pass of words, the first of them
// unrolled: most names are shorter than eight bytes.
extern "C" t_symbol *gensym(const char *text) {
  if (!text) text = "";
  if (!inOnePage(text)) return gensymMeasured(text);
  uint64_t w = textWord(text);
  if (uint64_t z = zeroBytes(w)) {
    Key k;
    k.text = text;
    k.length = (unsigned)__builtin_ctzll(z) >> 3;
    k.tag = shortTag(absorb(0, w & beforeZero(z)));
    if ((char)w == '-' && rewriteApplies(text, k.length)) return gensymMeasured(text);
    return internShort(k);
  }
  uint64_t h = turn(absorb(0, w));
  const char *p = text + 8;
  uint64_t z;
  for (;; p += 8) {
    if (!inOnePage(p)) return gensymMeasured(text);
    w = textWord(p);
    if ((z = zeroBytes(w))) break;
    h = turn(absorb(h, w));
  }
  size_t length = (size_t)(p - text) + ((unsigned)__builtin_ctzll(z) >> 3);
  if (length > kMaxTextLength || (*text == '-' && rewriteApplies(text, length))) return gensymMeasured(text);
  return internLong(text, length, longTag(absorb(h, w & beforeZero(z)), length));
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
