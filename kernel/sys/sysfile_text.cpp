// Whole text files through a filehandle: reading the rest of a file into a
// handle with line-break and character-set conversion, and writing a
// handle's text with a chosen line break.
//
// Reading takes the raw bytes first, converts the character set, and only
// then the line breaks: done the other way round, the line-break pass would
// split the two-byte units of UTF-16 text. For every other encoding the two
// steps commute (CR and LF are the same bytes before and after), so the
// result is the same as converting line breaks while reading.

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/fileerr_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/charset.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Pieces read when the length to expect is unknown, and the size past which
// a chunk of converted text is written out.
constexpr t_ptr_size kPiece = 4096;
constexpr size_t kWriteChunk = 4096;

constexpr char kCR = 0x0D;
constexpr char kLF = 0x0A;
constexpr long kLineBreakFlags = TEXT_LB_NATIVE | TEXT_LB_MAC | TEXT_LB_PC | TEXT_LB_UNIX;

struct LineBreak {
  char bytes[2];
  size_t size;
};

// The first of native, mac, pc, unix whose bit is set; native when none is.
LineBreak lineBreakFor(long flags) {
  if (flags & TEXT_LB_NATIVE) return {{kLF, 0}, 1};
  if (flags & TEXT_LB_MAC) return {{kCR, 0}, 1};
  if (flags & TEXT_LB_PC) return {{kCR, kLF}, 2};
  return {{kLF, 0}, 1};
}

// Keeps a handle's lock state for a scope and puts it back after.
class HandleLockState {
 public:
  HandleLockState(t_handle h, long lock) : h_(h), was_(sysmem_lockhandle(h, lock)) {}
  ~HandleLockState() { sysmem_lockhandle(h_, was_); }
  HandleLockState(const HandleLockState &) = delete;
  HandleLockState &operator=(const HandleLockState &) = delete;

 private:
  t_handle h_;
  long was_;
};

// Bytes from the position to the end, or 0 when that cannot be told.
t_ptr_size remainingBytes(t_filehandle f) {
  t_ptr_size length = 0, position = 0;
  if (sysfile_geteof(f, &length) || sysfile_getpos(f, &position)) return 0;
  return length > position ? length - position : 0;
}

// Reads from the position to the end (at most max bytes when max > 0) into
// h, which then holds exactly the bytes read. 0 or -1.
t_zel_err readRaw(t_filehandle f, t_handle h, t_ptr_size max, t_ptr_size *used) {
  t_ptr_size capacity = remainingBytes(f);
  if (max > 0 && capacity > max) capacity = max;
  *used = 0;
  for (;;) {
    if (max > 0 && *used >= max) break;
    if (*used == capacity) {
      // The size reported may be short (a file still growing); read on.
      capacity = capacity < kPiece ? capacity + kPiece : capacity * 2;
      if (max > 0 && capacity > max) capacity = max;
    }
    if (sysmem_handlesize(h) < capacity && sysmem_resizehandle(h, capacity)) return -1;
    t_ptr_size n = capacity - *used;
    t_zel_err err = sysfile_read(f, &n, *h + *used);
    *used += n;
    if (err && err != zel::fileerr::kEof) return -1;
    if (n == 0) break;
  }
  return sysmem_resizehandle(h, *used) ? -1 : 0;
}

// Hands the text to put() with every CR LF pair, lone CR and lone LF made
// one line break: put(bytes, n) gets one byte or one break at a time and
// answers false to stop the walk.
template <typename Put>
bool eachConverted(const char *text, size_t size, const LineBreak &lb, Put put) {
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == kCR || c == kLF) {
      if (c == kCR && i + 1 < size && text[i + 1] == kLF) ++i;
      if (!put(lb.bytes, lb.size)) return false;
    } else if (!put(text + i, 1)) {
      return false;
    }
  }
  return true;
}

size_t convertedSize(const char *text, size_t size, const LineBreak &lb) {
  size_t out = 0;
  eachConverted(text, size, lb, [&](const char *, size_t n) {
    out += n;
    return true;
  });
  return out;
}

// Converts the line breaks of the handle's text in place; the handle ends
// holding the converted text. 0, or -1 when it cannot grow.
t_zel_err convertLineBreaksInPlace(t_handle h, const LineBreak &lb) {
  size_t size = (size_t)sysmem_handlesize(h);
  size_t out = convertedSize(*h, size, lb);
  if (out > size) {
    if (sysmem_resizehandle(h, (t_ptr_size)out)) return -1;
    // Growing: walk backwards; every unit writes at least what it reads,
    // so the writer never overtakes the reader.
    char *text = *h;
    size_t r = size, w = out;
    while (r > 0) {
      char c = text[--r];
      if (c == kLF && r > 0 && text[r - 1] == kCR) --r;
      if (c == kCR || c == kLF) {
        w -= lb.size;
        std::memcpy(text + w, lb.bytes, lb.size);
      } else {
        text[--w] = c;
      }
    }
    return 0;
  }
  // Shrinking or equal: walk forwards; the writer never passes the reader.
  char *text = *h;
  size_t w = 0;
  eachConverted(text, size, lb, [&](const char *bytes, size_t n) {
    std::memmove(text + w, bytes, n);
    w += n;
    return true;
  });
  return sysmem_resizehandle(h, (t_ptr_size)out) ? -1 : 0;
}

bool startsWithBom(const char *text, t_ptr_size size) {
  return size >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
         (unsigned char)text[2] == 0xBF;
}

// Replaces the handle's text by the text less a leading byte-order mark.
t_zel_err replaceText(t_handle h, const char *text, t_ptr_size size) {
  if (startsWithBom(text, size)) {
    text += 3;
    size -= 3;
  }
  if (text == *h) return 0;
  t_ptr_size old = sysmem_handlesize(h);
  if (size > old && sysmem_resizehandle(h, size)) return -1;
  std::memmove(*h, text, (size_t)size);
  if (size < old) sysmem_resizehandle(h, size);
  return 0;
}

// Guesses the encoding of the handle's text and makes it UTF-8 without a
// byte-order mark. 0; -1 for binary text or a failed conversion (the
// handle keeps its text).
t_zel_err convertToUtf8(t_handle h) {
  t_ptr_size size = sysmem_handlesize(h);
  if (size == 0) return 0;
  t_symbol *encoding = charset_whichencoding(*h, size, nullptr);
  if (encoding == ps_binary) return -1;
  if (encoding == ps_utf_8) {
    if (startsWithBom(*h, size)) {
      std::memmove(*h, *h + 3, (size_t)size - 3);
      sysmem_resizehandle(h, size - 3);
    }
    return 0;
  }
  t_charset_converter *converter = charset_converter_new(encoding, ps_utf_8);
  if (!converter) return -1;
  char *out = nullptr;
  t_ptr_size outsize = 0;
  t_zel_err err = charset_converter_convert(converter, *h, size, &out, &outsize);
  charset_converter_free(converter);
  if (err) return -1;
  err = replaceText(h, out, outsize);
  sysmem_freeptr(out);
  return err;
}

t_zel_err appendZero(t_handle h) {
  t_ptr_size size = sysmem_handlesize(h);
  if (sysmem_resizehandle(h, size + 1)) return -1;
  (*h)[size] = 0;
  return 0;
}

// Writes count bytes; a short write counts as a failure.
bool writeAll(t_filehandle f, const char *bytes, size_t count) {
  if (count == 0) return true;
  t_ptr_size n = (t_ptr_size)count;
  return sysfile_write(f, &n, bytes) == 0 && n == (t_ptr_size)count;
}

bool writeConverted(t_filehandle f, const char *text, size_t size, const LineBreak &lb) {
  char chunk[kWriteChunk + 2];
  size_t used = 0;
  bool written = eachConverted(text, size, lb, [&](const char *bytes, size_t n) {
    std::memcpy(chunk + used, bytes, n);
    used += n;
    if (used < kWriteChunk) return true;
    bool ok = writeAll(f, chunk, used);
    used = 0;
    return ok;
  });
  return written && writeAll(f, chunk, used);
}

}  // namespace

extern "C" {

t_zel_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_size max, long flags) {
  if (!f || !h) return 0;
  HandleLockState unlocked(h, 0);
  bool convertBreaks = (flags & kLineBreakFlags) != 0;
  t_ptr_size used = 0;
  // With line-break conversion the whole rest is read; max only limits a
  // plain read.
  if (readRaw(f, h, convertBreaks ? 0 : max, &used)) return -1;
  t_zel_err charsetErr = (flags & TEXT_ENCODING_USE_FILE) ? 0 : convertToUtf8(h);
  if (convertBreaks && convertLineBreaksInPlace(h, lineBreakFor(flags))) return -1;
  if (charsetErr) return -1;
  if ((flags & TEXT_NULL_TERMINATE) && appendZero(h)) return -1;
  return 0;
}

t_zel_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags) {
  if (!f || !h) return 0;
  HandleLockState locked(h, 1);
  size_t size = (size_t)sysmem_handlesize(h);
  if (size > 0 && (*h)[size - 1] == 0) --size;
  bool written = (flags == 0) ? writeAll(f, *h, size) : writeConverted(f, *h, size, lineBreakFor(flags));
  if (!written) return -1;
  zel::sysfile::cutAtPosition(f);
  return 0;
}

}  // extern "C"
