// Atoms as display text: atom_gettext with its flags, the quick one-atom
// renderers and their quoting helpers. The quick renderers return per-thread
// buffers, so threads never see each other's text.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/core/atom_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr long kMaxPrecision = 256;
constexpr long kDefaultPrecision = 6;
constexpr long kPrecisePrecision = 12;
constexpr long kTwoDecimalsPrecision = 2;
// Floats above this are written in exponent form.
constexpr double kExponentAbove = 1e15;

// A precision of 0 or more beats the flags, and a negative one leaves the choice to them: -1 with
// both flags gives 12, with neither 6. A request for 300 becomes 256.
long effectivePrecision(long precision, long flags) {
  if (precision > kMaxPrecision) return kMaxPrecision;
  if (precision >= 0) return precision;
  if (flags & atomtext_precise) return kPrecisePrecision;
  if (flags & atomtext_twodecimals) return kTwoDecimalsPrecision;
  return kDefaultPrecision;
}

void appendFloat(std::string &out, double v, long precision, long flags) {
  const bool exponent = v > kExponentAbove;
  const char *fmt = exponent ? "%.*e" : "%.*f";
  // The first call measures the text. The string then grows by one more than that for the
  // terminator snprintf writes, which the second resize takes off again.
  int n = std::snprintf(nullptr, 0, fmt, (int)precision, v);
  if (n <= 0) return;
  size_t start = out.size();
  out.resize(start + (size_t)n + 1);
  std::snprintf(&out[start], (size_t)n + 1, fmt, (int)precision, v);
  out.resize(start + (size_t)n);
  // Without a point the zeros belong to the number: at precision 0, 100 would shrink to 1. The
  // search begins at start so that a point in earlier atoms does not count. Otherwise 0.500000
  // becomes 0.5 and 2.000000 becomes "2.", keeping its point.
  if (exponent || (flags & atomtext_keepzeros) || out.find('.', start) == std::string::npos) return;
  while (out.back() == '0') out.pop_back();
}

void appendLong(std::string &out, const char *prefix, t_atom_long v) {
  // Holds the longest case: a one-character prefix, the 20 characters of the smallest 64-bit value
  // and the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld", prefix, (long long)v);
  out += buf;
}

void appendObject(std::string &out, t_object *x) {
  if (!atom_objectisliving(x)) {
    out += "<nogood_object>";
    return;
  }
  long count = 0;
  char *text = nullptr;
  if (auto get = atom_objecthooks().getvaluetext) get(x, &count, &text);
  // count is an upper bound for strnlen, so the text need not be terminated. Without a hook or an
  // answer from it, the class name is written.
  if (count && text)
    out.append(text, strnlen(text, (size_t)count));
  else
    out += atom_classnametext(x);
  sysmem_freeptr(text);
}

bool isEscapedChar(char c, bool quoted) {
  if (c == '"' || c == '\\') return true;
  // Outside quotes these three would read as message syntax. The symbol a,b is written a\,b, while
  // "a, b" gets quotes for its space and keeps the comma bare.
  return !quoted && (c == ',' || c == ';' || c == '$');
}

void appendSymbol(std::string &out, const t_symbol *s, bool dollar, long flags) {
  if (!s || !s->s_name) {
    out += "<unknown>";
    return;
  }
  const char *t = s->s_name;
  bool quote = false, escape = false;
  if (flags & atomtext_quotesymbols) {
    quote = escape = true;
  } else if (!(flags & atomtext_rawsymbols)) {
    escape = true;
    quote = std::strchr(t, ' ') != nullptr;
  }
  // Comes last because it adds to the choices above, raw symbols included: the symbol 12 gets
  // quotes, so it does not read as a number.
  if ((flags & atomtext_quotenumbers) && text_is_numeric(t)) quote = escape = true;
  if (quote) out += '"';
  // Written apart from the symbol's text, so that the loop below does not escape it.
  if (dollar) out += '$';
  size_t len = std::strlen(t);
  if (escape && !(flags & atomtext_noescapes)) {
    for (const char *p = t; *p; ++p) {
      if (isEscapedChar(*p, quote)) out += '\\';
      out += *p;
    }
  } else if (escape && (flags & atomtext_quotenumbers) && len >= 2 && t[0] == '"' && t[len - 1] == '"') {
    // Reached when escaping is switched off but the text has quotes at both ends. The 7 extra
    // bytes cover the longest form quotestring_copy writes, and c_str() drops the unused rest.
    std::string copy(len + 7, '\0');
    quotestring_copy(t, &copy[0], false, true);
    out += copy.c_str();
  } else {
    out += t;
  }
  if (quote) out += '"';
}

void renderAtom(std::string &out, const t_atom &a, long precision, long flags) {
  switch (a.a_type) {
    case atomtype_long: appendLong(out, "", a.a_w.w_long); break;
    case atomtype_float: appendFloat(out, a.a_w.w_float, precision, flags); break;
    case atomtype_sym: appendSymbol(out, a.a_w.w_sym, false, flags); break;
    case atomtype_obj: appendObject(out, a.a_w.w_obj); break;
    case atomtype_semi: out += ';'; break;
    case atomtype_comma: out += ','; break;
    case atomtype_dollar: appendLong(out, "$", a.a_w.w_long); break;
    case atomtype_dollsym: appendSymbol(out, a.a_w.w_sym, true, flags); break;
    default: out += "<unknown>"; break;
  }
}

bool symbolTextIs(const t_atom &a, bool (*test)(const char *text, size_t len)) {
  return a.a_type == atomtype_sym && a.a_w.w_sym && a.a_w.w_sym->s_name &&
         test(a.a_w.w_sym->s_name, std::strlen(a.a_w.w_sym->s_name));
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

bool wantsSeparator(const t_atom &cur, const t_atom &next, long flags) {
  if (next.a_type == atomtype_comma) return false;
  if (!(flags & atomtext_newlines)) return true;
  // With the newlines flag a line break stands in for the separator, whether it ends this symbol
  // or is the whole of the next. Testing n first keeps an empty text from being indexed at -1.
  if (symbolTextIs(cur, [](const char *t, size_t n) { return n && isLineEnd(t[n - 1]); })) return false;
  return !symbolTextIs(next, [](const char *t, size_t n) { return n == 1 && isLineEnd(t[0]); });
}

std::string render(long count, const t_atom *atoms, long precision, long flags) {
  std::string out;
  const char *separator = (flags & atomtext_commaseparated) ? ", " : " ";
  for (long i = 0; i < count; ++i) {
    renderAtom(out, atoms[i], precision, flags);
    if (i + 1 < count && wantsSeparator(atoms[i], atoms[i + 1], flags)) out += separator;
  }
  return out;
}

// The caller's buffer when given, else a new block (null when memory runs out).
void deliver(const std::string &text, long *size, char **dst, bool emptyBlockSizeZero) {
  if (*dst && *size) {
    if (*size < 1) return;
    // One byte is kept for the terminator: "hello" in a buffer of 5 becomes "hell". *size keeps
    // the buffer's size and is not set to the text's length.
    size_t n = text.size() < (size_t)(*size - 1) ? text.size() : (size_t)(*size - 1);
    std::memcpy(*dst, text.data(), n);
    (*dst)[n] = '\0';
    return;
  }
  auto *block = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  *dst = block;
  if (!block) {
    *size = 0;
    return;
  }
  // No atoms still give a block, holding just the terminator, which the caller must free although
  // *size is reported as 0.
  std::memcpy(block, text.c_str(), text.size() + 1);
  *size = emptyBlockSizeZero ? 0 : (long)text.size() + 1;
}

// The quick renderers' buffers, each a block of kAtomTextBytes made on its
// first use in a thread: as thread_local arrays they made every thread's
// static TLS 96 KB larger, cleared at each thread's start. A thread's blocks
// are freed when it ends, after its C++ thread_local destructors, so those
// may still use them; the main thread's last until the process ends.
enum TextBuffer { kAttostrBuffer, kAtomStringBuffer, kMayquoteBuffer, kTextBufferCount };
// Used when a block cannot be had: the text is cut to this size.
constexpr size_t kSpareBytes = 64;

struct TextBuffers {
  char *blocks[kTextBufferCount];
  char spare[kTextBufferCount][kSpareBytes];
};
thread_local TextBuffers t_buffers;

void freeTextBuffers(void *buffers) {
  auto *b = static_cast<TextBuffers *>(buffers);
  for (char *&block : b->blocks) {
    std::free(block);
    // Cleared because other thread-end code may still ask for a buffer; textBuffer then makes and
    // registers a new block instead of returning freed memory.
    block = nullptr;
  }
}

// Frees a thread's blocks at its end; null when no key could be made.
pthread_key_t *textBuffersKey() {
  static pthread_key_t key;
  // The initialiser runs once for the whole process, even when threads arrive together, so they
  // share one key. A failure is remembered and not tried again.
  static const bool made = pthread_key_create(&key, freeTextBuffers) == 0;
  return made ? &key : nullptr;
}

struct Buffer {
  char *text;
  size_t size;
};

// The thread's buffer `which`, made on its first use.
Buffer textBuffer(TextBuffer which) {
  TextBuffers &b = t_buffers;
  if (char *block = b.blocks[which]) return {block, kAtomTextBytes};
  pthread_key_t *key = textBuffersKey();
  // Without the key the block would outlive its thread: the spare is used.
  auto *block = key ? static_cast<char *>(std::malloc(kAtomTextBytes)) : nullptr;
  // The key's destructor runs for a thread whose value is not null, so &b must be registered
  // before the block is kept. Registering it again for another buffer changes nothing.
  if (block && pthread_setspecific(*key, &b) != 0) {
    std::free(block);
    block = nullptr;
  }
  if (!block) return {b.spare[which], kSpareBytes};
  b.blocks[which] = block;
  return {block, kAtomTextBytes};
}

const char *copyInto(char *buf, size_t size, const char *text) {
  std::snprintf(buf, size, "%s", text);
  return buf;
}

// One atom's quick text into buf; floats as "%.2f", or "?" for the
// bare-word form.
const char *formatWord(Buffer buf, long tag, const t_word *w, bool floats) {
  // The result lives in buf, so it lasts until the same thread next uses that buffer.
  const size_t size = buf.size;
  switch (tag) {
    case atomtype_nothing: return copyInto(buf.text, size, "(end)");
    case atomtype_long: std::snprintf(buf.text, size, "%lld", (long long)w->w_long); return buf.text;
    case atomtype_float:
      if (!floats) return copyInto(buf.text, size, "?");
      std::snprintf(buf.text, size, "%.2f", w->w_float);
      return buf.text;
    case atomtype_sym: return copyInto(buf.text, size, w->w_sym ? w->w_sym->s_name : "");
    case atomtype_obj: return copyInto(buf.text, size, w->w_obj ? atom_classnametext(w->w_obj) : "NULL");
    case atomtype_semi: return copyInto(buf.text, size, ";");
    case atomtype_comma: return copyInto(buf.text, size, ",");
    case atomtype_dollar: std::snprintf(buf.text, size, "$%lld", (long long)w->w_long); return buf.text;
    case atomtype_dollsym:
      std::snprintf(buf.text, size, "$%s", w->w_sym ? w->w_sym->s_name : "");
      return buf.text;
    default: return copyInto(buf.text, size, "?");
  }
}

}  // namespace

bool text_is_numeric(const char *text) {
  if (!text) return false;
  char *end = nullptr;
  // Numeric means that a conversion consumes the text to its end: 12 passes here, 1.5 passes with
  // strtod, 12ab fails both. An empty text passes too, so atomtext_quotenumbers writes it as a
  // pair of quotes.
  std::strtol(text, &end, 10);
  if (*end == '\0') return true;
  std::strtod(text, &end);
  return *end == '\0';
}

// dst must not overlap src and needs strlen(src) + 7 bytes: the longest form, white space with
// quote set, adds six characters and the terminator.
void quotestring_copy(const char *src, char *dst, bool quote, bool escapequoted) {
  size_t len = std::strlen(src);
  if (escapequoted && len >= 2 && src[0] == '"' && src[len - 1] == '"') {
    // Puts a backslash before both outer quotes: "ab" becomes \"ab\". The precision of len - 1
    // leaves out the closing quote, which the format adds back escaped.
    std::sprintf(dst, "\\%.*s\\\"", (int)(len - 1), src);
    return;
  }
  bool white = false;
  for (const char *p = src; *p && !white; ++p) white = *p == ' ' || (*p >= 9 && *p <= 13);
  if (white && quote)
    std::sprintf(dst, "\"\\\"%s\\\"\"", src);
  else if (white || quote)
    std::sprintf(dst, "\"%s\"", src);
  else
    std::memmove(dst, src, len + 1);
}

const char *attostr(long tag, const t_word *w) { return formatWord(textBuffer(kAttostrBuffer), tag, w, false); }

extern "C" {

t_zel_err atom_gettext_precision(long count, const t_atom *atoms, long *size, char **text, long flags,
                                 long precision) {
  if (!size || !text || count < 0 || (count > 0 && !atoms)) return KERR_GENERIC;
  // render's strings can throw, and an exception must not pass through an extern "C" function into
  // C callers. deliver has not run by then, so *size and *text are unchanged.
  try {
    std::string out = render(count, atoms, effectivePrecision(precision, flags), flags);
    deliver(out, size, text, count == 0);
  } catch (const std::bad_alloc &) {
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err atom_gettext(long count, const t_atom *atoms, long *size, char **text, long flags) {
  return atom_gettext_precision(count, atoms, size, text, flags, -1);
}

const char *atom_string(const t_atom *a) {
  Buffer buf = textBuffer(kAtomStringBuffer);
  if (!a) return copyInto(buf.text, buf.size, "(end)");
  return formatWord(buf, a->a_type, &a->a_w, true);
}

// The result is either text itself or this thread's buffer, so it must not be freed, and the next
// call that adds quotes overwrites the buffer.
const char *mayquote(const char *text) {
  if (!text) return text;
  size_t len = std::strlen(text);
  bool quoted = len && text[0] == '"' && text[len - 1] == '"';
  if (quoted || !std::strchr(text, ' ')) return text;
  // Long texts are cut so that both quotes fit.
  Buffer buf = textBuffer(kMayquoteBuffer);
  // The 3 is two quotes and the terminator, so the 64-byte spare takes 61 characters of text.
  std::snprintf(buf.text, buf.size, "\"%.*s\"", (int)(buf.size - 3), text);
  return buf.text;
}

}  // extern "C"
