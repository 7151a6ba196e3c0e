// Compressed patcher text. The JSON is deflated with zlib at level 9 in zlib
// format (the settings of JUCE's GZIPCompressorOutputStream, so the bytes are
// the same), then written in the base-64 text form of JUCE's MemoryBlock: the
// decimal byte count, ".", and six-bit groups taken from the bytes least
// significant bit first. Readers keep only alphabet characters, so line ends,
// blanks and tags around the body do not matter. Every failure leaves the
// caller's handle as it was; a damaged or cut body is a failure, not a
// shorter text.

#include "zel/compression.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kernel/sys/compression_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr char kPreOpen[] = "<pre><code>";
constexpr char kPreClose[] = "</code></pre>";
constexpr char kBeginMarker[] = "----------begin_zel5_patcher----------";
constexpr char kEndMarker[] = "-----------end_zel5_patcher-----------";
constexpr t_ptr_size kMarkerLength = sizeof kBeginMarker - 1;
static_assert(sizeof kEndMarker == sizeof kBeginMarker, "both markers are 38 characters");
constexpr size_t kLineChars = 60;
// GZIPCompressorOutputStream at level 9 with its default window and memory
// level: the zlib format.
constexpr int kLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// Inflating grows its buffer by 32768 bytes whenever less than 1024 are free.
constexpr size_t kMinFree = 1024;
constexpr size_t kGrowBy = 32768;
// No JSON text we read back is larger; a forged stream (deflate packs up to
// 1032 bytes into one) stops here instead of taking all memory.
constexpr size_t kInflateLimit = (size_t)1 << 30;
// JUCE's base-64 alphabet, in value order.
constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

using Block = zel::sysmem::Block<char>;
using zel::sysmem::HandleFree;
using Handle = std::unique_ptr<char *, HandleFree>;

// A kernel block and how many of its bytes are in use.
struct Bytes {
  Block data;
  size_t length = 0;
};

uInt chunk(size_t n) { return n > UINT_MAX ? UINT_MAX : (uInt)n; }

int alphabetValue(char c) {
  if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 27 + (c - 'a');
  if (c >= '0' && c <= '9') return 53 + (c - '0');
  if (c == '.') return 0;
  if (c == '+') return 63;
  return -1;
}

bool deflateBytes(const char *in, size_t n, Bytes &out) {
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  size_t bound = deflateBound(&zs, n);
  out.data.reset(static_cast<char *>(sysmem_newptr((t_ptr_size)bound)));
  out.length = 0;
  int ret = out.data ? Z_OK : Z_MEM_ERROR;
  size_t done = 0;
  while (ret == Z_OK) {
    zs.next_in = (Bytef *)(in + done);
    zs.avail_in = chunk(n - done);
    zs.next_out = (Bytef *)out.data.get() + out.length;
    zs.avail_out = chunk(bound - out.length);
    uInt inGiven = zs.avail_in, outGiven = zs.avail_out;
    ret = deflate(&zs, inGiven == n - done ? Z_FINISH : Z_NO_FLUSH);
    done += inGiven - zs.avail_in;
    out.length += outGiven - zs.avail_out;
  }
  deflateEnd(&zs);
  return ret == Z_STREAM_END;
}

size_t g_inflateLimit = kInflateLimit;

// Inflates zlib data into the handle from its start; true only when the
// stream ends complete within the limit. Damaged or cut data, or an output
// that would pass the limit, gives false.
bool inflateBytes(const char *in, size_t n, t_handle out, size_t &length) {
  z_stream zs{};
  if (inflateInit2(&zs, kWindowBits) != Z_OK) return false;
  size_t capacity = (size_t)sysmem_handlesize(out), done = 0;
  int ret = Z_OK;
  length = 0;
  for (;;) {
    if (capacity - length < kMinFree) {
      size_t grown = capacity + kGrowBy;
      if (grown > g_inflateLimit + kMinFree || sysmem_resizehandle(out, (t_ptr_size)grown)) break;
      capacity = grown;
    }
    zs.next_in = (Bytef *)(in + done);
    zs.avail_in = chunk(n - done);
    zs.next_out = (Bytef *)*out + length;
    zs.avail_out = chunk(capacity - length);
    uInt inGiven = zs.avail_in, outGiven = zs.avail_out;
    ret = inflate(&zs, Z_PARTIAL_FLUSH);
    done += inGiven - zs.avail_in;
    length += outGiven - zs.avail_out;
    // Anything but progress ends the read: the stream's end, damaged data, or
    // no input left (Z_BUF_ERROR).
    if (ret != Z_OK) break;
  }
  inflateEnd(&zs);
  return ret == Z_STREAM_END && length <= g_inflateLimit;
}

size_t encodedLength(size_t n) {
  char digits[24];
  return (size_t)std::snprintf(digits, sizeof digits, "%zu", n) + 1 + (n * 8 + 5) / 6;
}

// Writes the base-64 text of the bytes: encodedLength(n) characters, no zero.
void encodeText(const unsigned char *in, size_t n, char *out) {
  char digits[24];
  int d = std::snprintf(digits, sizeof digits, "%zu", n);
  std::memcpy(out, digits, (size_t)d);
  out += d;
  *out++ = '.';
  size_t chars = (n * 8 + 5) / 6;
  for (size_t at = 0, c = 0; c < chars; at += 3) {
    uint32_t v = 0;
    for (size_t k = 0; k < 3 && at + k < n; ++k) v |= (uint32_t)in[at + k] << (8 * k);
    for (size_t k = 0; k < 4 && c < chars; ++k) out[c++] = kAlphabet[(v >> (6 * k)) & 63];
  }
}

// The byte count before the first ".", digits only (as JUCE reads it),
// saturating instead of wrapping.
size_t leadingCount(const char *text, const char *end) {
  size_t count = 0;
  for (; text < end && *text >= '0' && *text <= '9'; ++text) {
    size_t digit = (size_t)(*text - '0');
    if (count > (SIZE_MAX - digit) / 10) return SIZE_MAX;
    count = count * 10 + digit;
  }
  return count;
}

// Decodes base-64 text made of alphabet characters only. Without a "." there
// are no bytes. The block holds the stated count, cut to what the characters
// carry, so a forged count cannot make us allocate beyond the text.
bool decodeText(const char *chars, size_t n, Bytes &out) {
  out.length = 0;
  auto *dot = static_cast<const char *>(std::memchr(chars, '.', n));
  if (!dot) return true;
  size_t groups = n - (size_t)(dot + 1 - chars);
  size_t carried = (groups * 6 + 7) / 8;
  size_t size = leadingCount(chars, dot);
  if (size > carried) size = carried;
  if (size == 0) return true;
  out.data.reset(static_cast<char *>(sysmem_newptrclear((t_ptr_size)size)));
  if (!out.data) return false;
  auto *bytes = reinterpret_cast<unsigned char *>(out.data.get());
  for (size_t g = 0; g < groups; ++g) {
    unsigned v = (unsigned)alphabetValue(dot[1 + g]);
    size_t bit = g * 6, byte = bit / 8, shift = bit % 8;
    if (byte >= size) break;
    bytes[byte] |= (unsigned char)(v << shift);
    if (shift > 2 && byte + 1 < size) bytes[byte + 1] |= (unsigned char)(v >> (8 - shift));
  }
  out.length = size;
  return true;
}

// Base-64 characters to JSON in the handle, zero-terminated (one byte is
// added unless the JSON already ends with a zero). A damaged, cut or
// oversized stream leaves the handle as it was.
t_zel_err inflateText(const char *chars, size_t n, t_handle handle) {
  Bytes packed;
  if (!decodeText(chars, n, packed)) return KERR_GENERIC;
  Handle json(sysmem_newhandle(0));
  size_t length = 0;
  if (!json || !inflateBytes(packed.data.get(), packed.length, json.get(), length))
    return KERR_GENERIC;
  const char *bytes = *json;
  bool terminated = length > 0 && bytes[length - 1] == 0;
  if (sysmem_resizehandle(handle, (t_ptr_size)(terminated ? length : length + 1)))
    return KERR_GENERIC;
  if (length) std::memcpy(*handle, bytes, length);
  if (!terminated) (*handle)[length] = 0;
  return KERR_NONE;
}

// Where the begin marker starts before position length - 38, or -1.
t_ptr_size findBeginMarker(const char *text, t_ptr_size length) {
  for (t_ptr_size i = 0; i < length - kMarkerLength && text[i]; ++i)
    if (text[i] == '-' && std::strncmp(text + i, kBeginMarker, (size_t)kMarkerLength) == 0)
      return i;
  return -1;
}

// Copies the alphabet characters of text[from, limit) into out, stopping at
// a zero byte and, for framed text, at the first "-" (the end marker).
size_t collectBody(const char *text, t_ptr_size from, t_ptr_size limit, bool framed, char *out) {
  size_t n = 0;
  for (t_ptr_size i = from; i < limit && text[i]; ++i) {
    if (framed && text[i] == '-') break;
    if (alphabetValue(text[i]) >= 0) out[n++] = text[i];
  }
  return n;
}

// The deflated JSON as base-64 text in a new block.
bool encodeJson(const char *json, t_ptr_size length, Bytes &text) {
  if (length < 0 || (!json && length > 0)) return false;
  Bytes packed;
  if (!deflateBytes(json, (size_t)length, packed)) return false;
  text.length = encodedLength(packed.length);
  text.data.reset(static_cast<char *>(sysmem_newptr((t_ptr_size)text.length)));
  if (!text.data) return false;
  encodeText(reinterpret_cast<const unsigned char *>(packed.data.get()), packed.length,
             text.data.get());
  return true;
}

char *putLine(char *p, const char *s, size_t n) {
  std::memcpy(p, s, n);
  p[n] = '\r';
  return p + n + 1;
}

t_zel_err decompressBody(const char *text, t_ptr_size from, t_ptr_size limit, bool framed,
                         t_handle handle) {
  t_ptr_size room = limit > from ? limit - from : 0;
  Block work(static_cast<char *>(sysmem_newptr(room + 1)));
  if (!work) return KERR_GENERIC;
  size_t n = collectBody(text, from, limit, framed, work.get());
  return inflateText(work.get(), n, handle);
}

}  // namespace

namespace zel::compression {
void setInflateLimit(size_t bytes) { g_inflateLimit = bytes ? bytes : kInflateLimit; }
}  // namespace zel::compression

extern "C" {

long compression_istextcompressedjson(const char *text, t_ptr_size length) {
  return text && findBeginMarker(text, length) >= 0 ? 1 : 0;
}

t_zel_err compression_compressjson(const char *json, t_ptr_size length, t_handle handle) {
  Bytes text;
  if (!handle || !encodeJson(json, length, text)) return KERR_GENERIC;
  size_t e = text.length;
  size_t size = e + (e + 12) / kLineChars + 115;
  if (sysmem_resizehandle(handle, (t_ptr_size)size)) return KERR_GENERIC;
  char *p = *handle;
  p = putLine(p, kPreOpen, sizeof kPreOpen - 1);
  p = putLine(p, kBeginMarker, (size_t)kMarkerLength);
  for (size_t at = 0; at < e; at += kLineChars)
    p = putLine(p, text.data.get() + at, e - at < kLineChars ? e - at : kLineChars);
  p = putLine(p, kEndMarker, (size_t)kMarkerLength);
  p = putLine(p, kPreClose, sizeof kPreClose - 1);
  std::memset(p, 0, (size_t)(*handle + size - p));
  return KERR_NONE;
}

t_zel_err compression_compressjson_headless(const char *json, t_ptr_size length, t_handle handle) {
  Bytes text;
  if (!handle || !encodeJson(json, length, text)) return KERR_GENERIC;
  size_t e = text.length;
  size_t size = e + e / kLineChars + 11;
  if (sysmem_resizehandle(handle, (t_ptr_size)size)) return KERR_GENERIC;
  std::memcpy(*handle, text.data.get(), e);
  std::memset(*handle + e, 0, size - e);
  return KERR_NONE;
}

t_zel_err compression_decompressjson(const char *text, t_ptr_size length, t_handle handle) {
  if (!text || !handle) return KERR_GENERIC;
  t_ptr_size at = findBeginMarker(text, length);
  if (at < 0) return KERR_GENERIC;
  return decompressBody(text, at + kMarkerLength, length - kMarkerLength, true, handle);
}

t_zel_err compression_decompressjson_headless(const char *text, t_ptr_size length,
                                              t_handle handle) {
  if (!text || !handle || length < 0) return KERR_GENERIC;
  return decompressBody(text, 0, length, false, handle);
}

}  // extern "C"
