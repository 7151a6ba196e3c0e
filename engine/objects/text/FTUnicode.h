// Character decoding for the font engine. UTF-8 by lead byte (0x00-0xBF
// one byte, 0xC0-0xDF two, ..., 0xFC-0xFF six), code = bytes accumulated
// six bits at a time less the sequence's offset. Reading never passes the
// terminating 0: a sequence that the terminator cuts short, or whose
// following byte is no continuation byte, decodes as nothing. Wide strings
// hold one code point per unit. A length below 0 reads to the terminator,
// otherwise that many characters (never past the terminator).
#pragma once

#include <cstdint>

namespace vek {

class FTUnicodeReader {
 public:
  FTUnicodeReader(const char *s, int length) : utf8_(reinterpret_cast<const unsigned char *>(s)), left_(length) {}
  FTUnicodeReader(const wchar_t *s, int length) : wide_(s), left_(length) {}

  /** The next code point; 0 at the end. */
  uint32_t next() {
    if (left_ == 0) return 0;
    const uint32_t c = utf8_ ? nextUtf8() : nextWide();
    if (c && left_ > 0) --left_;
    return c;
  }

 private:
  uint32_t nextWide() {
    if (!wide_ || !*wide_) return 0;
    return (uint32_t)*wide_++;
  }
  static int sequenceLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
  }
  uint32_t nextUtf8() {
    static constexpr uint32_t kOffsets[6] = {0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080u, 0x82082080u};
    for (;;) {
      if (!*utf8_) return 0;
      const int n = sequenceLength(*utf8_);
      uint32_t code = *utf8_++;
      int i = 1;
      for (; i < n && (*utf8_ & 0xC0) == 0x80; ++i) code = code * 64 + *utf8_++;
      if (i == n) return code - kOffsets[n - 1];
      // Broken: skip what was read and go on at the byte that broke it.
    }
  }

  const unsigned char *utf8_ = nullptr;
  const wchar_t *wide_ = nullptr;
  int left_;
};

}  // namespace vek
