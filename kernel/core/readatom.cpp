// The tokenizer: typed text to atoms, one atom per call. Two readers share
// the separator, placeholder and number rules: the current one (flags,
// quoted tokens stay symbols) and the old one kept for old-format text (its
// quotes survive around words without spaces). Neither reads past the given
// length nor writes past the caller's token buffer.

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/symbol_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr size_t kTokenLimit = kAtomTextBytes - 1;
// First size of the block a cmdlex_strings token grows into once it no
// longer fits the caller's buffer; doubled whenever it fills.
constexpr size_t kStringBlockFirst = 2 * kAtomTextBytes;

// The reader switch. Set and restored on the main thread around a parse;
// atomic only so other threads may read it without a data race.
std::atomic<long> g_oldReader{0};

bool isWhite(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A token's characters: the caller's buffer and, for a cmdlex_strings token
// that outgrows it, a kernel block holding the whole token.
class TokenSink {
 public:
  TokenSink(char *buf, bool unlimited) : buf_(buf), unlimited_(unlimited) {}
  ~TokenSink() { sysmem_freeptr(block_); }
  TokenSink(const TokenSink &) = delete;
  TokenSink &operator=(const TokenSink &) = delete;

  // Whether one more character fits; a block that cannot grow ends the token.
  bool hasRoom() {
    if (len_ < kTokenLimit) return true;
    return unlimited_ && reserve(len_ + 2);
  }
  // As hasRoom, for a character of the token: one that does not fit is a
  // cut, which the reader of the file reports.
  bool room() {
    if (hasRoom()) return true;
    symbol_notecut();
    return false;
  }
  void put(char c) {
    if (len_ < kTokenLimit) buf_[len_] = c;
    if (block_) block_[len_] = c;
    ++len_;
  }
  size_t size() const { return len_; }
  // The whole token, terminated; the caller's buffer is terminated as well.
  const char *text() {
    buf_[len_ < kTokenLimit ? len_ : kTokenLimit] = '\0';
    if (!block_) return buf_;
    block_[len_] = '\0';
    return block_;
  }

 private:
  bool reserve(size_t need) {
    if (need <= cap_) return true;
    size_t cap = cap_ ? cap_ * 2 : kStringBlockFirst;
    while (cap < need) cap *= 2;
    auto *grown = static_cast<char *>(sysmem_resizeptr(block_, cap));
    if (!grown) return false;
    if (!block_) std::memcpy(grown, buf_, len_);
    block_ = grown;
    cap_ = cap;
    return true;
  }

  char *buf_;
  bool unlimited_;
  char *block_ = nullptr;
  size_t cap_ = 0;
  size_t len_ = 0;
};

struct Cursor {
  const char *text;
  t_atom_long pos;
  t_atom_long length;
  bool atEnd() const { return pos >= length; }
  char peek() const { return text[pos]; }
};

void skipWhite(Cursor &in) {
  while (!in.atEnd() && isWhite((unsigned char)in.peek())) ++in.pos;
}

// A semicolon or comma at the cursor as a separator atom.
bool readSeparator(Cursor &in, bool semis, bool commas, t_atom *atom) {
  char c = in.peek();
  if ((c == ';' && semis) || (c == ',' && commas)) {
    atom->a_type = c == ';' ? atomtype_semi : atomtype_comma;
    ++in.pos;
    return true;
  }
  return false;
}

// Placeholders: $N, or $N... (the symbol of what follows the dollar) unless
// the digit after N is 1-9. False when the token is neither.
bool setPlaceholder(const char *t, size_t n, t_atom *atom) {
  if (n < 2 || !isDigit(t[1])) return false;
  if (n == 2) {
    atom->a_type = atomtype_dollar;
    atom->a_w.w_long = t[1] - '0';
    return true;
  }
  if (t[2] >= '1' && t[2] <= '9') return false;
  atom->a_type = atomtype_dollsym;
  atom->a_w.w_sym = gensym(t + 1);
  return true;
}

// Integer forms saturate at the 64-bit limits; "-." and other forms the
// conversion cannot read give 0.0.
bool setNumber(const char *t, size_t n, t_atom *atom) {
  switch (token_numberform(t, n)) {
    case t_tokennumber::integer:
      atom->a_type = atomtype_long;
      atom->a_w.w_long = std::strtoll(t, nullptr, 10);
      return true;
    case t_tokennumber::hexinteger:
      atom->a_type = atomtype_long;
      atom->a_w.w_long = (t_atom_long)std::strtoull(t, nullptr, 16);
      return true;
    case t_tokennumber::real:
      atom->a_type = atomtype_float;
      atom->a_w.w_float = std::strtod(t, nullptr);
      return true;
    case t_tokennumber::none:
      break;
  }
  return false;
}

void setWord(const char *t, bool asString, t_atom *atom) {
  if (asString) {
    if (auto make = atom_objecthooks().string_new) {
      if (t_object *s = make(t)) {
        atom->a_type = atomtype_obj;
        atom->a_w.w_obj = s;
        return;
      }
    }
  }
  atom->a_type = atomtype_sym;
  atom->a_w.w_sym = gensym(t);
}

// Steps after collection: placeholders, numbers, then a word.
void classify(const char *t, size_t n, bool dollar, bool quoted, bool asString, t_atom *atom) {
  if (!quoted) {
    if (dollar && setPlaceholder(t, n, atom)) return;
    if (setNumber(t, n, atom)) return;
  }
  setWord(t, asString, atom);
}

long readNew(char *buf, Cursor &in, t_atom *atom, long flags) {
  const bool semis = !(flags & cmdlex_nosemi), commas = !(flags & cmdlex_nocomma);
  const bool newlines = flags & cmdlex_newlines, keepQuotes = flags & cmdlex_keepquotes;
  skipWhite(in);
  if (in.atEnd()) return 0;
  if (readSeparator(in, semis, commas, atom)) return 1;
  const bool dollar = in.peek() == '$';
  TokenSink tok(buf, flags & cmdlex_strings);
  bool inQuote = false, quoted = false, escaped = false;
  for (; !in.atEnd(); ++in.pos) {
    char c = in.peek();
    if (newlines && (c == '\n' || c == '\r')) {
      if (tok.hasRoom()) {
        tok.put(c);
        ++in.pos;
      }
      break;
    }
    if (escaped) {
      if (!tok.room()) break;
      tok.put(c);
      escaped = false;
      continue;
    }
    // A backslash is only taken when the character it escapes can be stored.
    if (c == '\\') {
      if (!tok.room()) break;
      escaped = true;
      continue;
    }
    if (c == '"') {
      if (keepQuotes) {
        if (!tok.room()) break;
        tok.put(c);
      }
      inQuote = !inQuote;
      if (!inQuote) quoted = true;
      continue;
    }
    if (!inQuote && ((c == ';' && semis) || (c == ',' && commas) || isWhite((unsigned char)c)))
      break;
    if (!tok.room()) break;
    tok.put(c);
  }
  if (tok.size() == 0 && !quoted) return 0;
  classify(tok.text(), tok.size(), dollar, quoted, flags & cmdlex_strings, atom);
  return 1;
}

// The old reader's token in the caller's buffer.
class OldToken {
 public:
  explicit OldToken(char *buf) : buf_(buf) {}
  bool full() const { return n_ >= kTokenLimit; }
  void put(char c, bool inQuote) {
    if (inQuote && isWhite((unsigned char)c)) sectionWhite_ = true;
    buf_[n_++] = c;
    justOpened_ = false;
  }
  void open() {
    openAt_ = n_;
    sectionWhite_ = false;
    justOpened_ = true;
  }
  // A closed section without white space keeps its quotes when they fit.
  void close() {
    justOpened_ = false;
    if (sectionWhite_ || n_ + 2 > kTokenLimit) return;
    std::memmove(buf_ + openAt_ + 1, buf_ + openAt_, n_ - openAt_);
    buf_[openAt_] = '"';
    n_ += 1;
    buf_[n_++] = '"';
    keptQuotes_ = true;
  }
  // Ended at a separator or the limit right after an opening quote.
  void endAfterOpening() {
    if (justOpened_ && !keptQuotes_ && n_ < kTokenLimit) buf_[n_++] = ' ';
  }
  size_t size() const { return n_; }
  const char *text() {
    buf_[n_] = '\0';
    return buf_;
  }

 private:
  char *buf_;
  size_t n_ = 0;
  size_t openAt_ = 0;
  bool sectionWhite_ = false;
  bool justOpened_ = false;
  bool keptQuotes_ = false;
};

long readOld(char *buf, Cursor &in, t_atom *atom) {
  skipWhite(in);
  if (in.atEnd()) return 0;
  if (readSeparator(in, true, true, atom)) return 1;
  const bool dollar = in.peek() == '$';
  OldToken tok(buf);
  bool inQuote = false, cut = false;
  while (!in.atEnd()) {
    char c = in.peek();
    if (c == '\\') {
      if (in.pos + 1 >= in.length) {
        ++in.pos;
        break;
      }
      if (tok.full()) {
        symbol_notecut();
        cut = true;
        break;
      }
      tok.put(in.text[in.pos + 1], inQuote);
      in.pos += 2;
      continue;
    }
    if (c == ',' || c == ';') {
      cut = true;
      break;
    }
    if (c == '"') {
      if (inQuote)
        tok.close();
      else
        tok.open();
      inQuote = !inQuote;
      ++in.pos;
      continue;
    }
    if (!inQuote && isWhite((unsigned char)c)) break;
    if (tok.full()) {
      symbol_notecut();
      cut = true;
      break;
    }
    tok.put(c, inQuote);
    ++in.pos;
  }
  if (cut && inQuote) tok.endAfterOpening();
  if (tok.size() == 0) return 0;
  classify(tok.text(), tok.size(), dollar, false, false, atom);
  return 1;
}

long readAny(char *buf, char **text, t_atom_long *pos, t_atom_long length, t_atom *atom,
             long flags) {
  if (!buf || !text || !*text || !pos || !atom || *pos < 0) return 0;
  Cursor in{*text, *pos, length};
  long got = g_oldReader.load(std::memory_order_relaxed) ? readOld(buf, in, atom)
                                                         : readNew(buf, in, atom, flags);
  *pos = in.pos;
  return got;
}

}  // namespace

t_tokennumber token_numberform(const char *t, size_t n) {
  size_t i = 0, points = 0, digits = 0;
  bool hex = false;
  if (n && t[0] == '-') i = 1;
  for (; i < n; ++i) {
    char c = t[i];
    if (isDigit(c) || (hex && std::isxdigit((unsigned char)c)))
      ++digits;
    else if (c == '.')
      ++points;
    else if (c == 'x' && i == 1 && t[0] == '0')
      hex = true;
    else
      return t_tokennumber::none;
  }
  if ((hex && n == 2) || (n == 1 && t[0] == '-') || n == 0) return t_tokennumber::none;
  if (points == 0) return hex ? t_tokennumber::hexinteger : t_tokennumber::integer;
  if (points == 1 && !(n == 1 && digits == 0)) return t_tokennumber::real;
  return t_tokennumber::none;
}

long cmdlex_setoldreadatom(long oldreader) { return g_oldReader.exchange(oldreader); }

void text_toatoms(const char *text, short *count, t_atom *atoms) {
  if (!count) return;
  *count = 0;
  if (!text || !atoms) return;
  char buf[kAtomTextBytes];
  char *cursor = const_cast<char *>(text);
  t_atom_long pos = 0, length = (t_atom_long)std::strlen(text);
  short n = 0;
  while (n < SHRT_MAX && readatom(buf, &cursor, &pos, length, atoms + n)) ++n;
  *count = n;
}

long text_toatomcount(const char *text) {
  if (!text) return 0;
  char buf[kAtomTextBytes];
  char *cursor = const_cast<char *>(text);
  t_atom_long pos = 0, length = (t_atom_long)std::strlen(text);
  long n = 0;
  t_atom scratch;
  while (readatom(buf, &cursor, &pos, length, &scratch)) ++n;
  return n;
}

extern "C" {

long readatom(char *buf, char **text, t_atom_long *pos, t_atom_long length, t_atom *atom) {
  return readAny(buf, text, pos, length, atom, 0);
}

long readatom_flags(char *buf, char **text, t_atom_long *pos, t_atom_long length, t_atom *atom,
                    long flags) {
  return readAny(buf, text, pos, length, atom, flags);
}

}  // extern "C"
