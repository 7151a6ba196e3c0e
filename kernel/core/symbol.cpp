// The symbol table: a static open-addressed table of the pre-made records,
// probed first, and 32749 hash chains of interned records, newest first.
//
// Invariant: a record is completely written (text copied, fields set) before
// a release store makes it the head of its chain, and records are never
// changed or freed afterwards; the table pointers are published the same way.
// So look-ups read without a lock and see either the old chain or the new
// one. Only making a record takes g_symtab_critical, and the look-up is
// repeated under it so two threads interning one text get one record.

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

// The open-addressed table of static records: 1973 slots for 536 records
// keeps probes short and always leaves a free slot to end a probe.
constexpr size_t kStaticSlots = 1973;
// Chain heads: 32768 allocated, the hash taken modulo the prime 32749.
constexpr size_t kChainHeads = 32768;
constexpr size_t kChainModulus = 32749;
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

using ChainHead = std::atomic<t_symbol *>;
static_assert(sizeof(ChainHead) == sizeof(t_symbol *) && ChainHead::is_always_lock_free,
              "chain heads are plain lock-free pointers");

std::atomic<t_symbol **> g_static_table{nullptr};
std::atomic<ChainHead *> g_chains{nullptr};
// Where the next record and text go; only touched under g_symtab_critical.
t_symbol *g_record_pos = nullptr;
t_symbol *g_record_end = nullptr;
char *g_text_pos = nullptr;
char *g_text_end = nullptr;
std::mutex g_symtab_critical;

std::atomic<uint32_t> g_context_rewrite{0};
std::atomic<int> g_context_number{0};

// Equal as stored: a text longer than the limit matches its stored prefix.
bool sameText(const char *stored, const char *text) {
  return std::strncmp(stored, text, kMaxTextLength) == 0;
}

t_symbol *findStatic(t_symbol **slots, uint64_t hash, const char *text) {
  for (size_t i = hash % kStaticSlots; slots[i]; i = i + 1 == kStaticSlots ? 0 : i + 1)
    if (sameText(slots[i]->s_name, text)) return slots[i];
  return nullptr;
}

t_symbol *findChained(ChainHead *chains, uint64_t hash, const char *text) {
  for (t_symbol *s = chains[hash % kChainModulus].load(std::memory_order_acquire); s; s = s->s_next)
    if (sameText(s->s_name, text)) return s;
  return nullptr;
}

t_symbol *lookup(uint64_t hash, const char *text) {
  if (t_symbol **slots = g_static_table.load(std::memory_order_acquire))
    if (t_symbol *s = findStatic(slots, hash, text)) return s;
  if (ChainHead *chains = g_chains.load(std::memory_order_acquire))
    return findChained(chains, hash, text);
  return nullptr;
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

bool makeChainsNolock() {
  void *block = sysmem_newptrclear((t_ptr_size)(kChainHeads * sizeof(ChainHead)));
  if (!block) {
    cpost("no space for symtab 3\n");
    return false;
  }
  auto *heads = static_cast<ChainHead *>(block);
  for (size_t i = 0; i < kChainHeads; ++i) new (heads + i) ChainHead(nullptr);
  g_chains.store(heads, std::memory_order_release);
  return true;
}

// Each static record goes to the first free slot from its hash on.
bool makeStaticTableNolock() {
  auto *slots = static_cast<t_symbol **>(sysmem_newptrclear((t_ptr_size)(kStaticSlots * sizeof(t_symbol *))));
  if (!slots) return false;
  for (t_symbol &record : g_symbol_static) {
    size_t i = rawhash(record.s_name) % kStaticSlots;
    while (slots[i]) i = i + 1 == kStaticSlots ? 0 : i + 1;
    slots[i] = &record;
  }
  g_static_table.store(slots, std::memory_order_release);
  return true;
}

// The tables a look-up needs; a missing one is tried again on the next call.
bool ensureTablesNolock() {
  if (!g_chains.load(std::memory_order_relaxed) && !makeChainsNolock()) return false;
  if (!g_static_table.load(std::memory_order_relaxed)) {
    symbols_init();
    if (!makeStaticTableNolock()) return false;
  }
  return true;
}

t_symbol *makeNolock(uint64_t hash, const char *text) {
  if (g_record_pos == g_record_end && !takeRecordBlockNolock()) {
    cpost("no space for new symbol\n");
    return nullptr;
  }
  size_t length = strnlen(text, kMaxTextLength);
  if ((size_t)(g_text_end - g_text_pos) < length + 1 && !takeTextPoolNolock()) {
    cpost("no space for new string\n");
    return nullptr;
  }
  char *name = g_text_pos;
  std::memcpy(name, text, length);
  name[length] = '\0';
  g_text_pos += length + 1;
  ChainHead &head = g_chains.load(std::memory_order_relaxed)[hash % kChainModulus];
  t_symbol *s = g_record_pos++;
  s->s_name = name;
  s->s_thing = nullptr;
  s->s_next = head.load(std::memory_order_relaxed);
  head.store(s, std::memory_order_release);
  return s;
}

thread_local unsigned long t_textsCut = 0;

// Short texts are told apart by the first characters the hash reads anyway.
void noteIfCut(const char *text, size_t limit) {
  if (strnlen(text, kHashedChars) == kHashedChars && strnlen(text, limit + 1) > limit) ++t_textsCut;
}

t_symbol *intern(const char *text) {
  noteIfCut(text, kMaxTextLength);
  uint64_t hash = rawhash(text);
  if (t_symbol *s = lookup(hash, text)) return s;
  std::lock_guard<std::mutex> guard(g_symtab_critical);
  if (!ensureTablesNolock()) return nullptr;
  if (t_symbol *s = lookup(hash, text)) return s;
  return makeNolock(hash, text);
}

bool rewriteApplies(const char *text) {
  return g_context_rewrite.load(std::memory_order_relaxed) && text[0] == '-' && text[1] == '-' &&
         text[2] == '-' && text[3] != '-';
}

// "---name" becomes the context number and "name", in storage private to the
// call; the rest is cut so the whole stays within the text length limit.
t_symbol *internRewritten(const char *text) {
  const char *rest = text + kContextDigits;
  noteIfCut(rest, kMaxTextLength - kContextDigits);
  size_t length = strnlen(rest, kMaxTextLength - kContextDigits);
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
  return intern(buffer);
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
  if (rewriteApplies(text)) return internRewritten(text);
  return intern(text);
}

extern "C" t_atom_long symtab_total(void) {
  t_atom_long total = (t_atom_long)kStaticSlots;
  {
    std::lock_guard<std::mutex> guard(g_symtab_critical);
    if (ChainHead *chains = g_chains.load(std::memory_order_relaxed))
      for (size_t i = 0; i < kChainHeads; ++i)
        for (t_symbol *s = chains[i].load(std::memory_order_relaxed); s; s = s->s_next) ++total;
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
