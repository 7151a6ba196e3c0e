// The legacy box colours, the fixed palette and the legacy font numbers as
// exported: table look-ups, refused indices, the number and name tables,
// and the conversion of old encodings.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/patcher/patcher_testing.h"
#include "tests/support/test_console.h"
#include "zel/boxcolor.h"
#include "zel/fontinfo.h"
#include "zel/sysmem.h"

namespace zel::test {
namespace {

// Initialising this variable registers the environment before the tests run. GoogleTest owns and
// deletes it, so nothing here may.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

bool same(const t_qd_rgbcolor &a, const t_qd_rgbcolor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Equality is exact. Clearing the low bytes of entry 1's colour gives -1, and so does a blue one
// below that of entry 15.
TEST(BoxColour, IndexOfAColourIsTheLowestEntryEqualInAllThreeComponents) {
  struct Row {
    t_qd_rgbcolor colour;
    long index;
  } rows[] = {{{0xcccc, 0x9c28, 0x6147}, 1},
              {{0xcc00, 0x9c00, 0x6100}, -1},
              {{0xaaaa, 0xaaaa, 0xaaaa}, 0},
              {{0xffff, 0x8a3c, 0xd709}, 15},
              {{0xffff, 0x8a3c, 0xd708}, -1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(boxcolor_rgb2index(&r.colour), r.index);
  }
  // A null colour is answered like one that is not in the table.
  EXPECT_EQ(boxcolor_rgb2index(nullptr), -1);
}

// Box colours run from 0 to 15 and the palette from 0 to 255, so the loops take the indices just
// outside both ends. The odd starting colour {1, 2, 3} reveals a write that should not happen.
TEST(BoxColour, IndicesOutsideTheTablesCopyNothingAndAnswerAnError) {
  const t_qd_rgbcolor untouched{1, 2, 3};
  for (long index : {-1L, 16L, 1000L}) {
    t_qd_rgbcolor c = untouched;
    EXPECT_NE(box_getcolor(nullptr, index, &c), KERR_NONE) << index;
    EXPECT_TRUE(same(c, untouched)) << index;
  }
  for (long index : {-1L, 256L}) {
    t_qd_rgbcolor c = untouched;
    EXPECT_NE(palette_getcolor(nullptr, index, &c), KERR_NONE) << index;
    EXPECT_TRUE(same(c, untouched)) << index;
  }
  // The last valid indices are the counterpart: here the same starting colour has to be
  // overwritten.
  t_qd_rgbcolor c = untouched;
  EXPECT_EQ(palette_getcolor(nullptr, 255, &c), KERR_NONE);
  EXPECT_FALSE(same(c, untouched));
  EXPECT_EQ(box_getcolor(nullptr, 15, &c), KERR_NONE);
  EXPECT_TRUE(same(c, (t_qd_rgbcolor{0xffff, 0x8a3c, 0xd709})));
}

TEST(BoxColour, PaletteBeginsWithItsTenFixedColours) {
  const t_qd_rgbcolor first[10] = {{0xffff, 0xffff, 0xffff}, {0, 0, 0},          {0xce00, 0x9c00, 0x6300},
                                   {0xffff, 0x6666, 0x3333}, {0x2900, 0xcc00, 0x8d00}, {0, 0xbbbb, 0},
                                   {0x3100, 0x9c00, 0x6300}, {0x3333, 0x6666, 0x6666}, {0x9999, 0xffff, 0xffff},
                                   {0, 0x9999, 0xffff}};
  for (long i = 0; i < 10; ++i) {
    t_qd_rgbcolor c{};
    ASSERT_EQ(palette_getcolor(nullptr, i, &c), KERR_NONE);
    EXPECT_TRUE(same(c, first[i])) << i;
  }
}

// Tries to write red to the fixed entry 0 and to 16, the first index past the table.
TEST(BoxColour, EntryZeroAndIndicesPastFifteenNeverChange) {
  const t_qd_rgbcolor red{0xff00, 0, 0};
  t_qd_rgbcolor before0{}, after0{};
  box_getcolor(nullptr, 0, &before0);
  boxcolor_setcolor(0, &red, 0);
  boxcolor_setcolor(16, &red, 0);
  box_getcolor(nullptr, 0, &after0);
  EXPECT_TRUE(same(before0, after0));
  // Looking red up covers the whole table: had either write landed in some entry, this would give
  // its index.
  EXPECT_EQ(boxcolor_rgb2index(&red), -1);
}

// Names are found whatever their case, and an unknown name gives -1. An unknown number such as
// 9999 or -5 gives "Arial" instead, so a name always comes back for these rows.
TEST(FontInfo, NumbersAndNamesFollowTheTablesWithTheLastRowWinning) {
  fontinfo_init();
  struct Number {
    const char *name;
    short number;
  } numbers[] = {{"ARIAL", 139},         {"Geneva", 3},       {"Arial Black", 12077}, {"times new roman", 140},
                 {"Courier New", 141},    {"Wingdings", 24},   {"MS Sans Serif", 133}, {"WST_Span", 315},
                 {"No Such Face 77", -1}};
  for (const Number &n : numbers) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(fontinfo_getnumber(n.name), n.number);
  }
  struct Name {
    short number;
    const char *name;
  } names[] = {{3, "Geneva"}, {12077, "Arial Black"}, {9999, "Arial"}, {142, "@Arial Unicode MS"},
               {23, "Symbol"}, {-5, "Arial"}};
  for (const Name &n : names) {
    SCOPED_TRACE(n.number);
    EXPECT_STREQ(fontinfo_getname(n.number)->s_name, n.name);
  }
  EXPECT_DOUBLE_EQ(fontinfo_getsize(12), 12.0);
}

// Adds number 400 twice, and look-ups in both directions must follow the second pair. The tables
// are not put back afterwards, so the test uses 400 and 401, which the other tests here leave
// alone.
TEST(FontInfo, AddReplacesThePairInBothTables) {
  fontinfo_add(nullptr, 400, gensym("Lato"));
  EXPECT_STREQ(fontinfo_getname(400)->s_name, "Lato");
  EXPECT_EQ(fontinfo_getnumber("lato"), 400);
  fontinfo_add(nullptr, 400, gensym("Liberation Sans"));
  EXPECT_STREQ(fontinfo_getname(400)->s_name, "Liberation Sans");
  EXPECT_EQ(fontinfo_getnumber("LIBERATION SANS"), 400);
  // An empty name leaves the number without one: the fallback answers.
  fontinfo_add(nullptr, 401, gensym(""));
  EXPECT_STREQ(fontinfo_getname(401)->s_name, "Arial");
}

// Each row goes from single bytes to UTF-8: byte 8e in Mac Roman and byte e9 in Windows Latin 1
// are the same letter and both become c3 a9. An empty text still yields a string, not null.
TEST(FontInfo, ConvertsOldEncodingsToUtf8) {
  struct Row {
    std::string bytes;
    long encoding;
    std::string utf8;
  } rows[] = {{"\x8e", 0, "\xc3\xa9"},                  // Mac Roman e acute
              {"caf\x8e", 0, "caf\xc3\xa9"},
              {"\xe9", 0x0500, "\xc3\xa9"},             // Windows Latin 1
              {"", 0, ""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.utf8);
    char *out = nullptr;
    // The length is passed along with the bytes, so the conversion does not depend on a terminator
    // in the source.
    ASSERT_EQ(fontinfo_convert(nullptr, r.bytes.data(), (long)r.bytes.size(), r.encoding, &out), KERR_NONE);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), r.utf8);
    // The converted text belongs to the caller.
    sysmem_freeptr(out);
  }
}

TEST(FontInfo, UnknownEncodingsAndHugeTextsAreRefusedWithTheError) {
  TestConsole console;
  // A non-null starting value, never read through, shows that a refused call sets the result to
  // null itself.
  char *out = reinterpret_cast<char *>(1);
  EXPECT_NE(fontinfo_convert(nullptr, "abc", 3, 9999, &out), KERR_NONE);
  EXPECT_EQ(out, nullptr);
  // Above 256 MiB nothing is read or allocated: the text pointer is never used.
  EXPECT_NE(fontinfo_convert(nullptr, "x", (256L << 20) + 1, 0, &out), KERR_NONE);
  EXPECT_EQ(out, nullptr);
  const auto lines = console.lines();
  // One line for each of the two refused calls.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "error -1 converting text");
}

// The text is taken back from UTF-8 to Mac Roman bytes, and these are read again in the given
// encoding. If either step is impossible, the handle keeps its text.
TEST(FontInfo, ReconvertingAHandleReReadsItsTextOrKeepsIt) {
  auto handleOf = [](const std::string &text) {
    // The extra byte holds the terminator, which the string comparisons below need.
    t_handle h = sysmem_newhandle((t_ptr_size)text.size() + 1);
    std::memcpy(*h, text.c_str(), text.size() + 1);
    return h;
  };
  // "Ä" is Mac Roman 0x80, which Windows Latin 1 reads as the euro sign.
  t_handle h = handleOf("\xc3\x84x");
  fontinfo_reconverthandle(nullptr, h, 0x0500);
  // The text grew from three bytes to four, so the content is reached through the handle again and
  // not through a pointer kept from before.
  EXPECT_STREQ(*h, "\xe2\x82\xac" "x");
  sysmem_freehandle(h);

  TestConsole console;
  // Encoding 9999 is unknown, so the same text that was converted above must now stay byte for
  // byte.
  h = handleOf("\xc3\x84x");
  fontinfo_reconverthandle(nullptr, h, 9999);
  EXPECT_STREQ(*h, "\xc3\x84x");
  sysmem_freehandle(h);
  // A text Mac Roman cannot hold stays as it was too.
  h = handleOf("\xe6\x97\xa5");
  fontinfo_reconverthandle(nullptr, h, 0);
  EXPECT_STREQ(*h, "\xe6\x97\xa5");
  sysmem_freehandle(h);
}

}  // namespace
}  // namespace zel::test
