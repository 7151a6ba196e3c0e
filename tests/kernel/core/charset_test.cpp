/*
 * Checks conversion between character encodings, the guess at a buffer's encoding, and the helpers
 * that walk over UTF-8 bytes. Conversions go through a converter that can be used again, through
 * charset_convert for a single call, or through shared Mac Roman converters that many threads may
 * use. A result is a block the caller frees with sysmem_freeptr; a failed conversion gives no
 * block and posts an error, which the tests collect before going on.
 */
#include "zel/charset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

const std::string kBadName = "charset: could not create new converter (bad or no character set supplied)";

using Lines = std::vector<std::string>;

// The lines that reached the console since the last call; each must be an
// error without an object.
Lines errors(zel::test::TestConsole &console) {
  Lines out;
  for (const zel::test::ConsoleLine &line : console.take()) {
    EXPECT_EQ(line.kind, postkind_error) << line.text;
    EXPECT_EQ(line.source, nullptr) << line.text;
    out.push_back(line.text);
  }
  return out;
}

// The length is given because UTF-16 results hold zeros, where a C string would end.
std::string bytes(const char *p, t_ptr_size n) { return std::string(p, (size_t)n); }

// The result of charset_convert as bytes, or "<error n>".
std::string convert(const char *from, const std::string &in, const char *to) {
  char *out = nullptr;
  // Starts at -1 so that a failed call has to store the 0 expected below.
  t_ptr_size length = -1;
  t_zel_err err = charset_convert(gensym(from), in.data(), (t_ptr_size)in.size(), gensym(to), &out, &length);
  if (err) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    return "<error " + std::to_string(err) + ">";
  }
  // The block is exactly as long as the length reported, with no spare bytes at its end.
  EXPECT_EQ(sysmem_ptrsize(out), length);
  std::string s = bytes(out, length);
  sysmem_freeptr(out);
  return s;
}

// Takes the closing zero along, to match the one charset_convert appends. It would stop at an
// inner zero, so the UTF-16 rows give their length by hand.
std::string z(const char *s) { return std::string(s, std::strlen(s) + 1); }

}  // namespace

TEST(Charset, ConvertsBetweenUtf8AndTheNamedEncodings) {
  charset_init();
  struct Row {
    const char *from;
    std::string in;
    const char *to;
    std::string expected;  // with the zero that charset_convert appends
  };
  // Plain utf-16 comes out like utf-16be, high byte first and without a byte order mark. What is
  // appended is a single zero byte, not a two-byte unit: two characters make 5 bytes. The
  // big-endian literals are split after \x00 because the A would otherwise count as a hex digit.
  // D83D DE00 is a surrogate pair that has to become one four-byte character, not two of three
  // bytes.
  const Row rows[] = {
      {"macroman", "\x8E", "utf-8", z("\xC3\xA9")},
      {"macroman", "caf\x8E \xDB", "utf-8", z("caf\xC3\xA9 \xE2\x82\xAC")},
      {"utf-8", "\xC3\xA9", "macroman", z("\x8E")},
      {"utf-8", "\xC3\xA9", "iso-8859-1", z("\xE9")},
      {"iso-8859-1", "\xE9", "utf-8", z("\xC3\xA9")},
      {"utf-8", "\xE2\x82\xAC", "ms-ansi", z("\x80")},
      {"ms-ansi", "\x80", "utf-8", z("\xE2\x82\xAC")},
      {"utf-8", "\xE3\x81\x82", "shift_jis", z("\x82\xA0")},
      {"shift_jis", "\x82\xA0", "utf-8", z("\xE3\x81\x82")},
      {"utf-8", "abc", "us-ascii", z("abc")},
      {"utf-8", "A\xC3\xA9", "utf-16be", std::string("\x00" "A\x00\xE9\x00", 5)},
      {"utf-8", "A\xC3\xA9", "utf-16", std::string("\x00" "A\x00\xE9\x00", 5)},
      // The last byte is already zero, so nothing is appended.
      {"utf-8", "A\xC3\xA9", "utf-16le", std::string("A\x00\xE9\x00", 4)},
      {"utf-16le", std::string("A\x00\xE9\x00", 4), "utf-8", z("A\xC3\xA9")},
      {"utf-16be", std::string("\xD8\x3D\xDE\x00", 4), "utf-8", z("\xF0\x9F\x98\x80")},
      {"utf-8", std::string("a\0", 2), "macroman", std::string("a\0", 2)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.from) + " -> " + r.to + ": " + r.in);
    EXPECT_EQ(convert(r.from, r.in, r.to), r.expected);
  }
}

TEST(Charset, BadNamesPostTheirErrorAndMakeNoConverter) {
  zel::test::TestConsole console;
  // Names must match exactly, so UTF-8 in capitals is refused. "binary" is an answer
  // charset_whichencoding can give, but no encoding to convert from or to.
  const char *names[] = {"binary", "klingon", "UTF-8", ""};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(charset_converter_new(gensym(name), gensym("utf-8")), nullptr);
    EXPECT_EQ(errors(console), Lines{kBadName});
    // The bad name is tried on the other side as well, since a converter needs both to be known.
    EXPECT_EQ(charset_converter_new(gensym("utf-8"), gensym(name)), nullptr);
    EXPECT_EQ(errors(console), Lines{kBadName});
  }
  EXPECT_EQ(charset_converter_new(nullptr, gensym("utf-8")), nullptr);
  EXPECT_EQ(errors(console), Lines{kBadName});
  // The one-call form passes the failure on: a single line is posted and the result is -1.
  EXPECT_EQ(convert("binary", "abc", "utf-8"), "<error -1>");
  EXPECT_EQ(errors(console), Lines{kBadName});
}

TEST(Charset, ConversionFailuresAreReportedAndGiveNothing) {
  zel::test::TestConsole console;
  const Lines failed{"charset: error -1 converting character encodings"};
  EXPECT_EQ(convert("utf-8", "\xE2\x82\xAC", "iso-8859-1"), "<error -1>");  // no euro in Latin-1
  EXPECT_EQ(errors(console), failed);
  EXPECT_EQ(convert("utf-8", "caf\xC3", "macroman"), "<error -1>");  // cut character
  EXPECT_EQ(errors(console), failed);
  EXPECT_EQ(convert("us-ascii", "\xC3\xA9", "utf-8"), "<error -1>");
  EXPECT_EQ(errors(console), failed);
  // The converter recovers: the next conversion works.
  t_charset_converter *x = charset_converter_new(gensym("utf-8"), gensym("iso-8859-1"));
  ASSERT_NE(x, nullptr);
  char *out = nullptr;
  t_ptr_size length = 0;
  // The euro sign has no place in Latin-1. The same converter is then used again, so nothing of
  // the failed text may stay behind in it.
  EXPECT_EQ(charset_converter_convert(x, "\xE2\x82\xAC", 3, &out, &length), KERR_GENERIC);
  ASSERT_EQ(charset_converter_convert(x, "\xC3\xA9", 2, &out, &length), KERR_NONE);
  EXPECT_EQ(bytes(out, length), "\xE9") << "no terminator of its own";
  sysmem_freeptr(out);
  charset_converter_free(x);
  // One line for two conversions: the failed one posted it, the good one nothing.
  EXPECT_EQ(errors(console), failed);
}

// Each call leaves out one thing, and a length of 0 counts as missing too. Freeing a null
// converter is allowed.
TEST(Charset, MissingArgumentsGiveMinusOne) {
  t_charset_converter *x = charset_converter_new(gensym("utf-8"), gensym("macroman"));
  ASSERT_NE(x, nullptr);
  char *out = nullptr;
  t_ptr_size length = 0;
  EXPECT_EQ(charset_converter_convert(nullptr, "a", 1, &out, &length), KERR_GENERIC);
  EXPECT_EQ(charset_converter_convert(x, nullptr, 1, &out, &length), KERR_GENERIC);
  EXPECT_EQ(charset_converter_convert(x, "a", 0, &out, &length), KERR_GENERIC);
  EXPECT_EQ(charset_converter_convert(x, "a", 1, nullptr, &length), KERR_GENERIC);
  EXPECT_EQ(charset_converter_convert(x, "a", 1, &out, nullptr), KERR_GENERIC);
  charset_converter_free(x);
  charset_converter_free(nullptr);
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 1, gensym("macroman"), &out, nullptr), KERR_GENERIC);
  EXPECT_EQ(charset_convert(nullptr, "a", 1, gensym("macroman"), &out, &length), KERR_GENERIC);
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 1, nullptr, &out, &length), KERR_GENERIC);
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 1, gensym("macroman"), nullptr, &length), KERR_GENERIC);
  // The pointer was null from the start, so this shows that none of the refused calls stored a
  // block.
  EXPECT_EQ(out, nullptr);
}

TEST(Charset, FailedAllocationsAreReported) {
  t_charset_converter *x = charset_converter_new(gensym("macroman"), gensym("utf-8"));
  ASSERT_NE(x, nullptr);
  char *out = nullptr;
  t_ptr_size length = 0;
  zel::test::TestConsole console;
  zel::test::LogCapture log;
  // Set after the converter is made, so that the failure hits the conversion's own buffer and not
  // the converter.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(charset_converter_convert(x, "\x8E", 1, &out, &length), KERR_OUTOFMEM);
  // Sets the count back to 0, so that a failure not used up here can't hit a later allocation.
  zel::sysmem::failNextAllocations(0);
  // The failure is told twice: the allocator writes to the log, and the conversion posts its own
  // line to the console.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 4!\n");
  EXPECT_EQ(errors(console), Lines{"charset: memory error allocating temporary character buffer"});
  EXPECT_EQ(out, nullptr);
  charset_converter_free(x);
}

// A negative length means up to and including the zero, so caf and the accented letter come back
// as 5 bytes. With a length of 2 the x is left out and no zero is added, so that result can be
// read only by its length.
TEST(Charset, SharedMacRomanConverters) {
  t_ptr_size length = -1;
  char *mac = charset_utf8tomacroman("caf\xC3\xA9", -1, &length);
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(bytes(mac, length), z("caf\x8E")) << "a negative length takes the zero along";
  sysmem_freeptr(mac);
  mac = charset_utf8tomacroman("\xC3\xA9x", 2, &length);
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(bytes(mac, length), "\x8E");
  sysmem_freeptr(mac);
  {
    zel::test::TestConsole console;
    EXPECT_EQ(charset_utf8tomacroman("\xE2\x98\x83", -1, &length), nullptr) << "no snowman in Mac Roman";
    EXPECT_EQ(errors(console), Lines{"charset: error -1 converting character encodings"});
  }

  t_symbol *plain = gensym("plain");
  // A name that needs no change gives back the same symbol. Symbols can be compared by pointer
  // here, because gensym gives one symbol for one name.
  EXPECT_EQ(charset_macromantoutf8_sym(plain), plain);
  t_symbol *empty = gensym("");
  EXPECT_EQ(charset_macromantoutf8_sym(empty), empty);
  EXPECT_EQ(charset_macromantoutf8_sym(gensym("caf\x8E")), gensym("caf\xC3\xA9"));
  EXPECT_EQ(charset_macromantoutf8_sym(nullptr), nullptr);
}

// The threads use the two shared converters, one for each direction, at the same time. Errors are
// counted in an atomic and checked once after the threads are joined.
TEST(Charset, SharedConvertersServeManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied, since the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        // The word differs by thread and round, as in w3_17 with the accented letter, so text that
        // slipped over from another thread's conversion would not match.
        std::string word = "w" + std::to_string(t) + "_" + std::to_string(i) + "\x8E";
        if (charset_macromantoutf8_sym(gensym(word.c_str()))->s_name !=
            word.substr(0, word.size() - 1) + "\xC3\xA9")
          ++wrong;
        t_ptr_size n = 0;
        char *mac = charset_utf8tomacroman("\xC3\xA9\xC3\xBC", 4, &n);
        if (!mac || bytes(mac, n) != "\x8E\x9F") ++wrong;
        sysmem_freeptr(mac);
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The text is an e followed by a combining accent, two units in UTF-16. It comes back as one
// composed letter of two bytes, so a trip there and back does not always keep the bytes.
TEST(Charset, Utf16FormsForwardToTheTextConversions) {
  t_ptr_size units = -1;
  uint16_t *u = charset_utf8tounicode("e\xCC\x81", &units);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(units, 2);
  t_ptr_size n = -1;
  char *back = charset_unicodetoutf8(u, units, &n);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(bytes(back, n), "\xC3\xA9") << "composed on the way back";
  sysmem_freeptr(back);
  sysmem_freeptr(u);
}

// The ASCII flag is separate from the encoding: it says that no high byte was met, so even
// "binary" rows can have it set. A zero inside the text rules out utf-8, which is why a, zero, b
// is called macroman with the flag still 1. Without a mark at the front, UTF-16 text is not
// recognized and counts as binary.
TEST(Charset, WhichEncoding) {
  struct Row {
    std::string bytes;
    t_ptr_size length;  // -2: the bytes' size
    const char *expected;
    long ascii;
  };
  std::string utf16le, utf16be, mixedColumns(60, 'x');
  for (const char *p = "hello world, this is text"; *p; ++p) {
    utf16le += *p, utf16le += '\0';
    utf16be += '\0', utf16be += *p;
  }
  // One zero is at an even index and the other at an odd one, so they fit neither byte order of
  // UTF-16.
  mixedColumns[4] = '\0';  // high then zero
  mixedColumns[7] = '\0';  // zero then high
  // The short row further down is binary because of a pair of zeros at 2 and 3. The same pair at
  // 50 and 51 has no such effect.
  std::string latePair(60, '\x8E');
  latePair[50] = latePair[51] = '\0';
  const Row rows[] = {
      {"abc", -1, "utf-8", 1},
      {"caf\xC3\xA9", -2, "utf-8", 0},
      {std::string("ab\0", 3), -2, "utf-8", 1},  // a zero as the last byte
      {"\xFF\xFE" "a\0b\0", -2, "utf-16le", 0},
      {"\xFE\xFF\0a\0b", -2, "utf-16be", 0},
      {"caf\x8E", -2, "macroman", 0},
      {"caf\x8E", -1, "macroman", 0},
      {"\x8E", -2, "macroman", 0},
      {std::string("\x8E\x8E\0\0\x8E\x8E", 6), -2, "binary", 0},       // a pair of zeros
      {mixedColumns, -2, "binary", 1},                                  // zeros in both columns
      {utf16le, -2, "binary", 1},                                       // no mark: zeros in the first bytes
      {utf16be, -2, "binary", 1},
      {latePair, -2, "macroman", 0},  // past the scan, and no zero in the first bytes
      {std::string("a\0b", 3), -2, "macroman", 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.bytes + " / " + std::to_string(r.length));
    long ascii = -1;
    // -2 is the table's own sign and never reaches the function; -1 does, and means up to the
    // zero.
    t_ptr_size length = r.length == -2 ? (t_ptr_size)r.bytes.size() : r.length;
    EXPECT_EQ(charset_whichencoding(r.bytes.data(), length, &ascii), gensym(r.expected));
    EXPECT_EQ(ascii, r.ascii);
  }
  // The flag may be left out by passing null.
  EXPECT_EQ(charset_whichencoding("abc", -1, nullptr), gensym("utf-8"));
}

TEST(Charset, Utf8Validation) {
  struct Row {
    std::string bytes;
    t_ptr_size length;  // -2: the bytes' size
    long valid, ascii;
  };
  // The check looks at the form of the bytes. C0 and C1 could only begin characters written longer
  // than needed, and F5 one beyond the last code point, so they are refused as lead bytes. In E2
  // 28 A1 the second byte is no continuation. The last two rows are the same bytes: with their
  // size given the inner zero makes them invalid, while -1 stops there and sees only the a.
  const Row rows[] = {
      {"abc", -1, 1, 1},
      {"", 0, 1, 1},
      {"\xC3\xA9", -2, 1, 0},
      {"\xE2\x82\xAC", -2, 1, 0},
      {"\xF0\x9F\x98\x80", -2, 1, 0},
      {"\xED\xA0\x80", -2, 1, 0},  // surrogates are not examined
      {"\xC3\xA9", 1, 0, 0},       // cut by the length
      {"\xC3", -1, 0, 0},          // cut by the zero
      {"\xC0\x80", -2, 0, 0},
      {"\xC1\xBF", -2, 0, 0},
      {"\xF5\x80\x80\x80", -2, 0, 0},
      {"\x80", -2, 0, 0},
      {"\xE2\x28\xA1", -2, 0, 0},
      {std::string("ab\0", 3), -2, 1, 1},
      {std::string("a\0b", 3), -2, 0, 1},
      {std::string("a\0b", 3), -1, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.bytes);
    // Starts at a value the function never gives in these rows, so a flag left unset would fail.
    long ascii = -1;
    t_ptr_size length = r.length == -2 ? (t_ptr_size)r.bytes.size() : r.length;
    EXPECT_EQ(charset_isvalidutf8(r.bytes.data(), length, &ascii), r.valid);
    EXPECT_EQ(ascii, r.ascii);
  }
}

TEST(Charset, CharacterLengthsCountsAndOffsets) {
  // The length is read from the lead byte alone: E2 gives 3 although nothing follows it.
  // Continuation bytes give 0, as the empty string does, while F8 and FF, which begin no UTF-8
  // character, give 1.
  const std::pair<const char *, long> lengths[] = {
      {"", 0}, {"a", 1}, {"\x80", 0}, {"\xBF", 0}, {"\xC3", 2}, {"\xE2", 3}, {"\xF0", 4}, {"\xF8", 1}, {"\xFF", 1},
  };
  for (const auto &r : lengths) EXPECT_EQ(charset_utf8_char_bytelength(r.first), r.second) << r.first;
  EXPECT_EQ(charset_utf8_char_bytelength(nullptr), 0);

  struct Count {
    const char *text;
    t_ptr_size chars, bytes;
  };
  // The second row has characters of 1, 2, 3 and 4 bytes, 10 in all. In the row with the cut
  // character, F0 announces four bytes but only one is there, and it counts as one character of
  // one byte. The literal with \x80 is split because b and c are hex digits.
  const Count counts[] = {
      {"\xC3\xA9", 1, 2},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4, 10},
      {"a\x80" "bc", 1, 1},  // stops at a continuation byte in lead position
      {"ab\xF0", 3, 3},      // a cut character never walks past the zero
      {"", 0, 0},
  };
  for (const Count &c : counts) {
    SCOPED_TRACE(c.text);
    t_ptr_size n = -1;
    EXPECT_EQ(charset_utf8_count(c.text, &n), c.chars);
    EXPECT_EQ(n, c.bytes);
  }
  EXPECT_EQ(charset_utf8_count(nullptr, nullptr), 0);

  // The characters begin at bytes 0, 2 and 5, and the zero is at 6. Distances are asked for in
  // characters but reported in bytes, negative when going back.
  const char *text = "\xC3\xA9\xE2\x82\xAC" "z";
  t_ptr_size moved = 0;
  EXPECT_EQ(charset_utf8_offset(text, 1, &moved), text + 2);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(charset_utf8_offset(text, 2, &moved), text + 5);
  EXPECT_EQ(charset_utf8_offset(text, 9, &moved), text + 6) << "stops at the zero";
  EXPECT_EQ(moved, 6);
  EXPECT_EQ(charset_utf8_offset(text + 2, -1, &moved), text);
  EXPECT_EQ(moved, -2);
  // Two characters back from the end are the z with 1 byte and the euro with 3, which makes -4.
  EXPECT_EQ(charset_utf8_offset(text + 6, -2, &moved), text + 2);
  EXPECT_EQ(moved, -4);
  EXPECT_EQ(charset_utf8_offset(text, 0, &moved), text);
  EXPECT_EQ(moved, 0);
  // A start in the middle of a character is refused with null and a distance of 0, not moved to
  // the nearest character.
  EXPECT_EQ(charset_utf8_offset(text + 1, 1, &moved), nullptr) << "continuation byte in lead position";
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(charset_utf8_offset(nullptr, 1, &moved), nullptr);
}

TEST(Charset, UrlEncode) {
  // charset_urlencode is not told the size of the buffer, so the caller must leave three bytes for
  // each byte of input and one for the zero. The longest input here has 15 bytes and could need
  // 46.
  char out[64];
  ASSERT_EQ(charset_urlencode("a b/c~", out), KERR_NONE);
  EXPECT_STREQ(out, "a%20b/c%7E");
  ASSERT_EQ(charset_urlencode("caf\xC3\xA9?q=1&x=\"y\"", out), KERR_NONE);
  EXPECT_STREQ(out, "caf%C3%A9?q=1&x=%22y%22");
  // Every byte: the encoded set, as listed byte by byte.
  const std::string encodedSet = "\"#%'():<>[\\]^{|}~";
  // Starts at 1, because a zero would end the input string.
  for (int c = 1; c < 256; ++c) {
    char in[2] = {(char)c, 0};
    ASSERT_EQ(charset_urlencode(in, out), KERR_NONE);
    // The space and control characters, DEL and the bytes above it are encoded along with the set.
    // Characters such as / ? & and = are not, so an address keeps its structure. For example, ~ is
    // 0x7E and becomes %7E.
    bool encoded = c <= 0x20 || c >= 0x7F || encodedSet.find((char)c) != std::string::npos;
    char expected[4];
    if (encoded)
      std::snprintf(expected, sizeof expected, "%%%02X", c);
    else
      std::snprintf(expected, sizeof expected, "%c", c);
    EXPECT_STREQ(out, expected) << c;
  }
  EXPECT_EQ(charset_urlencode(nullptr, out), KERR_GENERIC);
  EXPECT_EQ(charset_urlencode("a", nullptr), KERR_GENERIC);
}

TEST(Charset, IsSpace) {
  // Going past 255 shows that the value is not cut to one byte: 288 is 256 + 32 and would then
  // count as a space.
  for (unsigned long c = 0; c < 300; ++c) {
    long expected = c == 32 || (c >= 9 && c <= 13);
    EXPECT_EQ(charset_isspace(c), expected) << c;
  }
  // The no-break space and the ideographic space of Unicode don't count either.
  EXPECT_EQ(charset_isspace(0xA0), 0);
  EXPECT_EQ(charset_isspace(0x3000), 0);
}
