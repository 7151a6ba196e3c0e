/*
 * Checks reading and writing of whole text files: line-break conversion, removal of a byte order
 * mark, change of the character set to UTF-8, and the added ending zero. The helpers open a source
 * from given bytes, read it into an empty handle and return the code with everything the handle
 * holds. Flags combine freely, so the tables also fix which flag wins and which steps a flag turns
 * off. Writing is tested on disk files, on growing handles and on memory too small for the text.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/sys/sysfile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/sys/sysfile_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

using zel::test::handleOf;
using zel::test::MemoryFile;
using zel::test::TempFolder;
using zel::test::textOf;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// The text is the handle's full contents, so an added ending zero counts as one of its bytes.
struct TextRead {
  t_zel_err code;
  std::string text;
};

// Reads bytes through a memory file with the flags.
TextRead readMemory(const std::string &bytes, long flags, t_ptr_size max = 0) {
  MemoryFile source(bytes);
  t_handle out = sysmem_newhandle(0);
  TextRead result{sysfile_readtextfile(source.f, out, max, flags), ""};
  // Taken whatever the code was, so that a refused read can be checked for the bytes it left
  // behind.
  result.text = textOf(out);
  sysmem_freehandle(out);
  return result;
}

// Reads bytes through a disk file with the flags.
TextRead readDisk(const std::string &bytes, long flags) {
  TempFolder folder;
  folder.write("t.txt", bytes);
  t_filehandle f = zel::sysfile::newDiskFile(open(folder.file("t.txt").c_str(), O_RDONLY), 0);
  t_handle out = sysmem_newhandle(0);
  TextRead result{sysfile_readtextfile(f, out, 0, flags), ""};
  result.text = textOf(out);
  sysfile_close(f);
  sysmem_freehandle(out);
  return result;
}

}  // namespace

TEST(SysfileText, LineBreaksAreConvertedOnReading) {
  struct Row {
    std::string in;
    long flags;
    std::string out;
  };
  const std::string mixed = "a\r\nb\rc\nd";
  // A carriage return followed by a line feed is one break and the reverse order is two, so
  // "\r\r\n\n" holds three and "\n\r" two. With several bits set, native beats PC and Mac beats
  // PC.
  const Row rows[] = {
      {mixed, TEXT_LB_UNIX, "a\nb\nc\nd"},
      {mixed, TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
      {mixed, TEXT_LB_MAC, "a\rb\rc\rd"},
      {mixed, TEXT_LB_NATIVE, "a\nb\nc\nd"},
      {mixed, TEXT_LB_MAC | TEXT_LB_PC, "a\rb\rc\rd"},  // the first set bit wins
      {mixed, TEXT_LB_NATIVE | TEXT_LB_PC, "a\nb\nc\nd"},
      {mixed, 0, mixed},
      {"\r\r\n\n", TEXT_LB_PC, "\r\n\r\n\r\n"},
      {"\n\r", TEXT_LB_UNIX, "\n\n"},
      {"\r", TEXT_LB_PC, "\r\n"},
      {"", TEXT_LB_PC, ""},
  };
  for (const Row &row : rows) {
    for (bool disk : {false, true}) {
      SCOPED_TRACE(testing::Message() << (disk ? "disk " : "memory ") << testing::PrintToString(row.in)
                                      << " flags " << row.flags);
      TextRead got = disk ? readDisk(row.in, row.flags) : readMemory(row.in, row.flags);
      EXPECT_EQ(got.code, 0);
      EXPECT_EQ(got.text, row.out);
    }
  }
}

TEST(SysfileText, PairSplitAcrossPiecesIsOneLineBreak) {
  // The carriage return is byte 4096 and the line feed byte 4097, so the pair lies across a
  // 4096-byte border. Converting both sides separately would give two breaks.
  std::string text(4095, 'x');
  text += "\r\ny";
  TextRead got = readDisk(text, TEXT_LB_UNIX);
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.text, std::string(4095, 'x') + "\ny");
}

TEST(SysfileText, ByteOrderMarkIsRemovedAndZeroAdded) {
  struct Row {
    std::string in;
    long flags;
    std::string out;
  };
  // Expected texts with a zero are built with an explicit length, since the plain constructor
  // stops at the first zero. TEXT_ENCODING_USE_FILE takes the bytes as they are, which also keeps
  // the mark.
  const Row rows[] = {
      {kBom + "caf\xC3\xA9", 0, "caf\xC3\xA9"},
      {kBom + "x\r\ny", TEXT_LB_UNIX | TEXT_NULL_TERMINATE, std::string("x\ny\0", 4)},
      {kBom, 0, ""},
      {"plain", TEXT_NULL_TERMINATE, std::string("plain\0", 6)},
      {kBom + "kept", TEXT_ENCODING_USE_FILE, kBom + "kept"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.in));
    TextRead got = readMemory(row.in, row.flags);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.text, row.out);
  }
}

TEST(SysfileText, OtherCharacterSetsBecomeUtf8) {
  struct Row {
    const char *name;
    std::string in;
    long flags;
    std::string out;
  };
  // Without a mark, 0x8E is not valid UTF-8 and is read as Mac Roman. In the first UTF-16 row the
  // bytes E9 00 are U+00E9, which becomes C3 A9. Literals are split after FE where a letter
  // follows that the hex escape would take in.
  const Row rows[] = {
      {"mac roman", "caf\x8E", 0, "caf\xC3\xA9"},
      {"utf-16le with a mark", std::string("\xFF\xFE" "a\0\xE9\0", 6), 0, "a\xC3\xA9"},
      {"utf-16be with a mark", std::string("\xFE\xFF\0a\0b", 6), 0, "ab"},
      // Line breaks of UTF-16 text are converted after the character set, so
      // the pairs of bytes stay whole.
      {"utf-16le, pc breaks", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\n\0", 12), TEXT_LB_PC, "a\r\nb\r\n"},
      {"utf-16le, unix breaks", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), TEXT_LB_UNIX, "a\nb"},
      {"mac roman, zero", "\x8E\r", TEXT_LB_UNIX | TEXT_NULL_TERMINATE, std::string("\xC3\xA9\n\0", 4)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    TextRead got = readMemory(row.in, row.flags);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.text, row.out);
  }
}

TEST(SysfileText, BinaryIsRefusedAndKeptAsRead) {
  const std::string binary("ab\0\0\0cd\x01\x02", 9);
  TextRead got = readMemory(binary, 0);
  // A refusal does not empty the handle, so callers must go by the code and not by the presence of
  // text.
  EXPECT_EQ(got.code, -1);
  EXPECT_EQ(got.text, binary);
  // Without conversion the same bytes are fine.
  got = readMemory(binary, TEXT_ENCODING_USE_FILE);
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.text, binary);
}

TEST(SysfileText, MaximumLimitsOnlyAPlainRead) {
  // The maximum of 4 holds for the plain read. With a line-break flag it is ignored and all 10
  // bytes arrive; with the ending zero it still holds and the zero comes on top, giving 5 bytes.
  EXPECT_EQ(readMemory("0123456789", 0, 4).text, "0123");
  EXPECT_EQ(readMemory("0123456789", TEXT_LB_UNIX, 4).text, "0123456789");
  EXPECT_EQ(readMemory("0123456789", TEXT_NULL_TERMINATE, 4).text, std::string("0123\0", 5));
}

TEST(SysfileText, ReadingStartsAtThePosition) {
  MemoryFile source("skip:rest\r\n");
  sysfile_setpos(source.f, SYSFILE_FROMSTART, 5);
  t_handle out = sysmem_newhandle(0);
  EXPECT_EQ(sysfile_readtextfile(source.f, out, 0, TEXT_LB_UNIX), 0);
  EXPECT_EQ(textOf(out), "rest\n");
  sysmem_freehandle(out);
}

TEST(SysfileText, LockStateIsKeptAndNullIsQuiet) {
  MemoryFile source("a\n");
  t_handle out = sysmem_newhandle(0);
  sysmem_lockhandle(out, 1);
  EXPECT_EQ(sysfile_readtextfile(source.f, out, 0, TEXT_LB_PC), 0);
  // The lock call returns the earlier state, and 0x80 means it was locked. The read had to resize
  // the handle from 0 to 3 bytes and still left the lock in place.
  EXPECT_EQ(sysmem_lockhandle(out, 1), 0x80);
  // Null files and handles count as nothing to do and give 0, whereas sysfile_read and
  // sysfile_write answer -1 to a null file.
  EXPECT_EQ(sysfile_readtextfile(nullptr, out, 0, 0), 0);
  EXPECT_EQ(sysfile_readtextfile(source.f, nullptr, 0, 0), 0);
  EXPECT_EQ(sysfile_writetextfile(nullptr, out, 0), 0);
  sysmem_freehandle(out);
}

TEST(SysfileText, FailedGrowthGivesMinusOne) {
  MemoryFile source("a\nb\nc\n");
  t_handle out = sysmem_newhandle(0);
  // Armed after both handles exist, so the failure hits the growth of the empty output handle.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(sysfile_readtextfile(source.f, out, 0, TEXT_LB_PC), -1);
  zel::sysmem::failNextAllocations(0);
  sysmem_freehandle(out);
}

TEST(SysfileText, WritingConvertsLineBreaksAndCutsTheFile) {
  struct Row {
    std::string text;
    long flags;
    std::string written;
  };
  const std::string xy("x\ny\0", 4);
  // The text ends at its zero, which is not written itself, so a lone zero gives an empty file.
  // With the Unix and PC bits both set, PC wins.
  const Row rows[] = {
      {xy, TEXT_LB_PC, "x\r\ny"},
      {xy, 0, "x\ny"},
      {"a\r\nb\rc\nd", TEXT_LB_MAC, "a\rb\rc\rd"},
      {"a\r\nb\rc\nd", TEXT_ENCODING_USE_FILE, "a\nb\nc\nd"},  // no line-break bit: native
      {"a\r\nb\rc\nd", TEXT_LB_UNIX | TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
      {std::string("\0", 1), TEXT_LB_PC, ""},
      {"", 0, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(row.text) << " flags " << row.flags);
    TempFolder folder;
    // Longer than every expected result, so a file that was not cut after writing would show
    // leftovers.
    folder.write("out", "old contents that are longer");
    t_filehandle f = zel::sysfile::newDiskFile(open(folder.file("out").c_str(), O_RDWR), 0);
    t_handle h = handleOf(row.text);
    EXPECT_EQ(sysfile_writetextfile(f, h, row.flags), 0);
    sysfile_close(f);
    EXPECT_EQ(folder.read("out"), row.written);
    // The handle itself is unchanged and unlocked again.
    EXPECT_EQ(textOf(h), row.text);
    // The call returns the state before it, so 0 means that writing left the handle unlocked.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_freehandle(h);
  }
}

TEST(SysfileText, WritingManyChunks) {
  std::string text;
  // 15000 bytes become 18000 on writing. Lines of 5 bytes do not line up with blocks of a power of
  // two, so breaks fall at changing places in such blocks.
  for (int i = 0; i < 3000; ++i) text += "line\n";
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "line\r\n";
  t_handle out = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f);
  t_handle h = handleOf(text);
  EXPECT_EQ(sysfile_writetextfile(f, h, TEXT_LB_PC), 0);
  // Must come before the comparison: closing trims the grown handle to the written length, and
  // textOf takes the whole handle.
  sysfile_close(f);
  EXPECT_EQ(textOf(out), expected);
  sysmem_freehandle(h);
  sysmem_freehandle(out);
}

// A text that does not fit where it is written is a failure, not a quiet cut.
TEST(SysfileText, WritingThatDoesNotFitFails) {
  // Half the size of the 8-byte text below, so the write is cut short and must be reported.
  char room[4];
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openptrsize(room, 4, SYSFILE_WRITABLE, &f), 0);
  t_handle h = handleOf("too long");
  EXPECT_EQ(sysfile_writetextfile(f, h, 0), -1);
  t_filehandle ro = nullptr;
  // The same memory opened without the writable flag, so here the failure comes from the refused
  // write and not from the lack of room.
  ASSERT_EQ(sysfile_openptrsize(room, 4, 0, &ro), 0);
  EXPECT_EQ(sysfile_writetextfile(ro, h, TEXT_LB_UNIX), -1);
  sysfile_close(f);
  sysfile_close(ro);
  sysmem_freehandle(h);
}
