/*
 * Writes message lists to files in a scratch folder and reads them back, pinning down both the
 * binary records and the text form. A typical case builds a list, calls binbuf_write or
 * binbuf_read with the folder's id, then compares file bytes, atoms and captured console lines.
 * Raw bytes put straight on disk serve as damaged files, and a file size limit forces writes to
 * fail, so that the old file can be checked afterwards. The last two cases evaluate binary data
 * directly and look at the recorded messages instead of a list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/kernel/core/binbuf_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/file_size_limit.h"
#include "zel/binbuf.h"

namespace {

using zel::test::atomsShown;
using zel::test::errorLine;
using zel::test::F;
using zel::test::L;
using zel::test::List;
using zel::test::listAtoms;
using zel::test::listFromText;
using zel::test::S;
using zel::test::T;
using Lines = std::vector<zel::test::ConsoleLine>;

// Going through unsigned char makes 0xFF one byte whatever the sign of char. Zeros are kept, since
// the string grows by characters and is not taken from a C string.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (char)(unsigned char)v;
  return out;
}

// The world starts with "work" holding just the empty folder "sub", which is why the folder
// listings below expect "sub" beside the files written.
class BinbufFile : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
    mkdirs("work/sub");
    folder_ = id("work");
    // Reads and writes below go through this id. A fatal failure in SetUp keeps the test body from
    // running without a folder.
    ASSERT_NE(folder_, 0);
  }

  // Binary mode hands back line breaks as stored, which the check of the text form depends on. A
  // file that can't be opened gives an empty string, the same as an empty file.
  std::string contents(const std::string &rel) const {
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The unnamed stream is closed at the end of the statement, so the bytes are in the file before
  // the next call reads it. A file already there is replaced, which the loops over table rows rely
  // on.
  void put(const std::string &name, const std::string &data) const {
    std::ofstream(real("work/" + name), std::ios::binary) << data;
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared. A
  // temporary file left behind by a write shows up here as one name too many.
  std::vector<std::string> folderEntries(const std::string &rel) const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(real(rel))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Atoms go in one by one as they are, with no text parsing, so a table can hold separators and
  // placeholders by their type.
  List listOf(std::vector<t_atom> atoms) {
    List x(binbuf_new());
    for (const t_atom &a : atoms) binbuf_insq(x.get(), 1, &a, 0, 0);
    return x;
  }

  short folder_ = 0;
  // take() empties what it returns, so a loop that calls it in each round compares just that
  // round's lines.
  zel::test::TestConsole console_;
};

// The symbol a is met twice: the first 0x70 is followed by its text and a zero, the second stands
// alone because symbol number 0 is then known. 300 is 0x012C and is stored low byte first as 2C
// 01; 0.5 takes four bytes as a 32-bit float.
TEST_F(BinbufFile, BinaryFormWritesTheDocumentedBytes) {
  const t_atom semi = T(atomtype_semi);
  List x = listOf({S("a"), L(3), semi, S("a"), L(300), F(0.5)});
  ASSERT_EQ(binbuf_write(x.get(), "list.zelb", folder_, 1), 0);
  EXPECT_EQ(contents("work/list.zelb"), bytes({0x02, 0, 0, 0, 0x70, 'a', 0, 0x53, 0xA0, 0x70, 0x12, 0x2C, 0x01, 0x24,
                                              0x00, 0x00, 0x00, 0x3F}));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(folderEntries("work"), (std::vector<std::string>{"list.zelb", "sub"}));
  EXPECT_TRUE(console_.lines().empty());
}

// The number rows walk through the sizes: 7 sits in the record byte itself (0x57), 20 takes one
// byte more, -1 takes two, and 40000 takes four, since a signed two-byte number ends at 32767.
// Reading the file back shows that the sign and type survive the narrowing.
TEST_F(BinbufFile, NumbersPlaceholdersAndSymbolsTakeTheirNarrowestRecords) {
  struct Row {
    std::vector<t_atom> atoms;
    std::string record;
  };
  // Symbols are numbered in order of first appearance. Numbers 0 to 15 fit in the low half of the
  // record byte, so s5 gives 0x75. The seventeenth symbol has number 16 and needs the longer
  // record, 0x31 followed by 0x10, before its text.
  std::vector<t_atom> seventeen;
  std::string seventeenBytes;
  for (int i = 0; i < 17; ++i) {
    const std::string name = "s" + std::to_string(i);
    seventeen.push_back(S(name));
    seventeenBytes += (char)(i < 16 ? 0x70 | i : 0x31);
    if (i == 16) seventeenBytes += (char)0x10;
    // The one-character string is needed for the zero: appending the literal "\0" would add
    // nothing.
    seventeenBytes += name + std::string(1, '\0');
  }
  const std::vector<Row> rows = {
      {{L(20)}, bytes({0x11, 0x14})},
      {{L(-1)}, bytes({0x12, 0xFF, 0xFF})},
      {{L(40000)}, bytes({0x14, 0x40, 0x9C, 0x00, 0x00})},
      {{L(7)}, bytes({0x57})},
      {{zel::test::D(3)}, bytes({0xC3})},
      {{zel::test::DS("1-vol"), zel::test::DS("1-vol")}, bytes({0x90}) + "1-vol" + bytes({0, 0x90})},
      {{T(atomtype_comma)}, bytes({0xB0})},
      {seventeen, seventeenBytes},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(atomsShown(row.atoms));
    List x = listOf(row.atoms);
    ASSERT_EQ(binbuf_write(x.get(), "n.zelb", folder_, 1), 0);
    EXPECT_EQ(contents("work/n.zelb"), bytes({2, 0, 0, 0}) + row.record);
    List back(binbuf_new());
    ASSERT_EQ(binbuf_read(back.get(), "n.zelb", folder_, 1), 0);
    EXPECT_EQ(atomsShown(listAtoms(back.get())), atomsShown(row.atoms));
  }
}

// Going through a file costs precision in floats alone: they are stored in 32 bits, while integers
// such as -70000, both separators and both kinds of placeholder come back unchanged.
TEST_F(BinbufFile, BinaryRoundTripKeepsAtomsAndNarrowsFloats) {
  auto x = listFromText("; a set 5 -70000, bang 0.1; b $1 $2-x \"two words\" a");
  ASSERT_EQ(binbuf_write(x.get(), "round", folder_, 1), 0);
  List back(binbuf_new());
  ASSERT_EQ(binbuf_read(back.get(), "round", folder_, 1), 0);
  std::vector<t_atom> got = listAtoms(back.get()), want = listAtoms(x.get());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(atomsShown(got), atomsShown(want));
  // Index 7 is the 0.1, after ; a set 5 -70000 , and bang. The shown text is the same for 0.1 and
  // the narrowed value, so the number itself has to be compared.
  EXPECT_EQ(got[7].a_w.w_float, (double)0.1f);
}

// The cut comes before the record size is chosen: the low 32 bits of 0x100000005 are 5, so the
// file holds the one-byte record 0x55. The write still returns 0, and the warning is the only sign
// of the loss.
TEST_F(BinbufFile, TooBigIntegersAreWarnedAndCutToTheirLow32Bits) {
  List x = listOf({L(0x100000005LL)});
  ASSERT_EQ(binbuf_write(x.get(), "big", folder_, 1), 0);
  EXPECT_EQ(contents("work/big"), bytes({2, 0, 0, 0, 0x55}));
  EXPECT_EQ(console_.lines(),
            (Lines{zel::test::warnLine(nullptr, "bf_putatom: atom contains value too big for binbuf!")}));
}

// The result tells the failures apart: wrong leading bytes give -1, while the old format, a file
// shorter than the four header bytes and a missing file give 1.
TEST_F(BinbufFile, BadFilesAreRefusedWithTheirMessages) {
  struct Row {
    std::string data;
    short result;
    std::string message;
  };
  const std::vector<Row> rows = {
      {bytes({4, 0, 0, 0, 0x51}), -1, "bad: bad magic number"},
      {bytes({3, 0, 0, 0}), -1, "bad: bad magic number"},
      {bytes({0, 0, 0, 1, 0x51}), 1, "bad: can't read old format files"},
      {bytes({2, 0}), 1, "bad: error -39 reading file"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    put("bad", row.data);
    // The list starts with two atoms so that the count of 0 below shows that a refused file
    // empties it and doesn't leave the old contents standing.
    List x = listFromText("kept atoms");
    EXPECT_EQ(binbuf_read(x.get(), "bad", folder_, 1), row.result);
    EXPECT_EQ(binbuf_countatoms(x.get()), 0);
    EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, row.message)}));
  }
  List x(binbuf_new());
  EXPECT_EQ(binbuf_read(x.get(), "absent", folder_, 1), 1);
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "absent: error -1 opening file")}));
}

// 0x40 is the 64 in the message. The atoms before it are kept, the 0x53 after it is not read, and
// the result is still 0, so a caller can't tell from the result that the list was cut.
TEST_F(BinbufFile, AnInvalidRecordEndsTheListThere) {
  put("cut", bytes({2, 0, 0, 0, 0x51, 0x52, 0x40, 0x53}));
  List x(binbuf_new());
  EXPECT_EQ(binbuf_read(x.get(), "cut", folder_, 1), 0);
  EXPECT_EQ(atomsShown(listAtoms(x.get())), "1 2");
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "bad file byte 64")}));
}

// Damaged records still give a result of 0. In the row with four x symbols, they come from number
// 0 with its text, number 15 in the record byte, a four-byte 0x7FFFFFFF, and a size of 12 that is
// reported and reads as 0; the numbers past the table fall back to the first symbol.
TEST_F(BinbufFile, LengthsAndSymbolNumbersAreCheckedBeforeUse) {
  struct Row {
    std::string records;
    std::string atoms;
    Lines lines;
  };
  const std::vector<Row> rows = {
      // A number whose bytes the file does not hold ends the list.
      {bytes({0x51, 0x14, 0x40}), "1", {}},
      {bytes({0x51, 0x24, 0x00, 0x00}), "1", {}},
      // Sizes other than 1, 2 and 4 read as 0 and take no bytes.
      {bytes({0x13, 0x52}), "0 2", {errorLine(nullptr, "bf_getlong: data size error 3")}},
      // A symbol number past the symbols met so far names the first one.
      {bytes({0x70, 'x', 0, 0x7F, 0x34, 0xFF, 0xFF, 0xFF, 0x7F, 0x3C}), "'x 'x 'x 'x", {errorLine(nullptr, "bf_getlong: data size error 12")}},
      // So does a negative one.
      {bytes({0x70, 'x', 0, 0x32, 0xFE, 0xFF}), "'x 'x", {}},
      // A symbol text cut short by the end of the file still counts.
      {bytes({0x70, 'a', 'b'}), "'ab", {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.atoms);
    put("checked", bytes({2, 0, 0, 0}) + row.records);
    List x(binbuf_new());
    EXPECT_EQ(binbuf_read(x.get(), "checked", folder_, 1), 0);
    EXPECT_EQ(atomsShown(listAtoms(x.get())), row.atoms);
    // Rows with no expected lines matter too: they show that the list was cut, or the first symbol
    // used, without a message.
    EXPECT_EQ(console_.take(), row.lines);
  }
}

// The second record names symbol 0 again without a text. It is found only if the reader has gone
// past all 5000 bytes and their zero, not just the 4095 it keeps.
TEST_F(BinbufFile, LongSymbolTextsKeep4095Bytes) {
  const std::string name(5000, 'q');
  put("long", bytes({2, 0, 0, 0, 0x70}) + name + bytes({0, 0x70}));
  List x(binbuf_new());
  ASSERT_EQ(binbuf_read(x.get(), "long", folder_, 1), 0);
  std::vector<t_atom> got = listAtoms(x.get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::string(got[0].a_w.w_sym->s_name), name.substr(0, 4095));
  EXPECT_EQ(got[1].a_w.w_sym, got[0].a_w.w_sym);
}

// In memory a rendered semicolon is followed by a carriage return; in the file it is a newline.
// The quotes around c d are written as well, or the symbol would read back as two.
TEST_F(BinbufFile, TextFormWritesNativeLineBreaksAndReadsBack) {
  auto x = listFromText("a 1; b \"c d\", 2.5");
  ASSERT_EQ(binbuf_write(x.get(), "msgs.txt", folder_, 0), 0);
  EXPECT_EQ(contents("work/msgs.txt"), "a 1;\nb \"c d\", 2.5");
  List back(binbuf_new());
  ASSERT_EQ(binbuf_read(back.get(), "msgs.txt", folder_, 0), 0);
  EXPECT_EQ(atomsShown(listAtoms(back.get())), atomsShown(listAtoms(x.get())));
  EXPECT_EQ(folderEntries("work"), (std::vector<std::string>{"msgs.txt", "sub"}));
  List none(binbuf_new());
  // The text form answers -1 for a missing file, where the binary form answers 1.
  EXPECT_EQ(binbuf_read(none.get(), "absent.txt", folder_, 0), -1);
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "absent.txt: can't load, error -1")}));
}

// The second name first enters an existing folder and then climbs out, so looking at the start of
// the name alone would not catch it. A separator as such is allowed: sub/inside is written.
TEST_F(BinbufFile, NamesWithSeparatorsStayInsideTheFolder) {
  auto x = listFromText("a 1");
  for (short binary : {0, 1}) {
    SCOPED_TRACE(binary);
    EXPECT_EQ(binbuf_write(x.get(), "../escape", folder_, binary), 1);
    EXPECT_EQ(binbuf_write(x.get(), "sub/../../escape", folder_, binary), 1);
    EXPECT_EQ(binbuf_write(x.get(), "sub/inside", folder_, binary), 0);
    EXPECT_TRUE(exists("work/sub/inside"));
    EXPECT_FALSE(exists("escape"));
    // In the second round the file is already there, so a single name also shows that replacing it
    // leaves nothing beside it.
    EXPECT_EQ(folderEntries("work/sub"), (std::vector<std::string>{"inside"}));
  }
  std::vector<zel::test::ConsoleLine> lines = console_.take();
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(lines.empty());
  for (const auto &line : lines) EXPECT_NE(line.text.find("escape: error -1 creating file"), std::string::npos);
}

// The 2000 messages are far over the limit in both forms. In binary a message takes at least three
// bytes, for its symbol, its number and the semicolon, so the file would need over 6000 bytes
// against the 1000 allowed.
TEST_F(BinbufFile, AFailedWriteLeavesTheOldFileAsItWas) {
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "message " + std::to_string(i) + "; ";
  auto x = listFromText(big);
  for (short binary : {0, 1}) {
    SCOPED_TRACE(binary);
    put("keep", "the old contents");
    {
      // The block ends the limit before the old file is checked and before put() writes again in
      // the next round.
      zel::test::FileSizeLimit limit(1000);
      EXPECT_EQ(binbuf_write(x.get(), "keep", folder_, binary), 1);
    }
    EXPECT_EQ(contents("work/keep"), "the old contents");
    EXPECT_EQ(folderEntries("work"), (std::vector<std::string>{"keep", "sub"}));
    std::vector<zel::test::ConsoleLine> lines = console_.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().kind, postkind_error);
  }
  // Without the limit the same write replaces the file.
  ASSERT_EQ(binbuf_write(x.get(), "keep", folder_, 1), 0);
  List back(binbuf_new());
  ASSERT_EQ(binbuf_read(back.get(), "keep", folder_, 1), 0);
  EXPECT_EQ(binbuf_countatoms(back.get()), binbuf_countatoms(x.get()));
}

// File names commonly end at 255 bytes. A name of 254 is valid by itself, as put() shows by
// creating it, but leaves no room for a longer temporary name beside it; 240 does. The write has
// to fail then, because writing in place could destroy the old contents halfway.
TEST_F(BinbufFile, ANameTooLongForATemporaryBesideItIsNotWrittenInPlace) {
  auto x = listFromText("a 1");
  for (short binary : {0, 1}) {
    SCOPED_TRACE(binary);
    const std::string fits(240, 'f'), full(254, 'n');
    ASSERT_EQ(binbuf_write(x.get(), fits.c_str(), folder_, binary), 0);
    List back(binbuf_new());
    ASSERT_EQ(binbuf_read(back.get(), fits.c_str(), folder_, binary), 0);
    EXPECT_EQ(atomsShown(listAtoms(back.get())), "'a 1");
    put(full, "old");
    EXPECT_EQ(binbuf_write(x.get(), full.c_str(), folder_, binary), 1);
    EXPECT_EQ(contents("work/" + full), "old");
    EXPECT_EQ(folderEntries("work"), (std::vector<std::string>{fits, full, "sub"}));
    std::vector<zel::test::ConsoleLine> lines = console_.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, full + ": error -1 creating file");
  }
}

// The list needs eight bytes: four of header, three for the symbol with its zero, and one for the
// number. That is over the limit of 4, and the message speaks of writing, not creating, since the
// file could be opened.
TEST_F(BinbufFile, AFailureToWriteTheLastBufferedBytesIsAFailure) {
  auto x = listFromText("a 1");
  put("small", "old");
  {
    // The whole file fits in the stream's buffer: only the last write fails.
    zel::test::FileSizeLimit limit(4);
    EXPECT_EQ(binbuf_write(x.get(), "small", folder_, 1), 1);
  }
  EXPECT_EQ(contents("work/small"), "old");
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "small: error -1 writing file")}));
}

// The frame is indexed by the placeholder's number, so $1 takes frame[1], the 42, and frame[0] is
// passed over. The result is what the last message returned, here the receiver itself.
TEST_F(BinbufFile, TheFastLoaderEvaluatesAFileWithoutAList) {
  zel::test::BoundReceiver r("r");
  zel::test::events().clear();
  auto x = listFromText("r set 1; r $1");
  ASSERT_EQ(binbuf_write(x.get(), "fast", folder_, 1), 0);
  t_atom frame[] = {L(0), L(42)};
  EXPECT_EQ(bf_fastload("fast", folder_, 1, 2, frame), r.object());
  EXPECT_EQ(zel::test::events(), (std::vector<std::string>{"r: set 1", "r: int 42"}));
  // Plain text put on disk has no binary header, so the loader refuses it with a null result.
  put("notbinary", "r set 1;");
  EXPECT_EQ(bf_fastload("notbinary", folder_, 1, 2, frame), nullptr);
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "notbinary: can't open, bad header.")}));
}

TEST_F(BinbufFile, SinglefastReadsBinaryDataInMemory) {
  zel::test::BoundReceiver r("r");
  zel::test::events().clear();
  const std::string data = bytes({2, 0, 0, 0, 0x70, 'r', 0, 0x51, 0xA0});
  // The same handle is passed twice and freed here at the end, so bf_singlefast leaves it with the
  // caller.
  t_handle h = sysmem_newhandle((t_ptr_size)data.size());
  std::memcpy(*h, data.data(), data.size());
  EXPECT_EQ(bf_singlefast(h, (t_atom_long)data.size(), 0, nullptr), r.object());
  EXPECT_EQ(zel::test::events(), (std::vector<std::string>{"r: int 1"}));
  (*h)[0] = 9;
  // The first byte is now 9 where the header has 2, and the other bytes are as before, so the
  // header alone decides the refusal.
  EXPECT_EQ(bf_singlefast(h, (t_atom_long)data.size(), 0, nullptr), nullptr);
  EXPECT_EQ(console_.take(), (Lines{errorLine(nullptr, "bf_singlefast: bad header")}));
  sysmem_freehandle(h);
}

}  // namespace
