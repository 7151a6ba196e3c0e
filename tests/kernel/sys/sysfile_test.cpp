/*
 * Runs the same file calls over memory handles, caller-owned pointers, disk descriptors and
 * sub-file ranges, and pins down where these kinds differ in position limits, end-of-file codes
 * and growth. The fixtures open a file on construction and close it on destruction, while tests
 * about closing open their own files to control that moment. Counts are passed by pointer: the
 * request goes in and the number of bytes moved comes out, so they are set again before each call.
 * Further tests cover copying between files, telling an owner object about closing, and turning
 * errno values into file codes.
 */
#include "zel/sysfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "kernel/core/obex_internal.h"
#include "kernel/sys/fileerr_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/sys/sysfile_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::test::handleOf;
using zel::test::MemoryFile;
using zel::test::TempFolder;
using zel::test::textOf;

namespace {

// Disk files and ranges on disk answer with this code at the end of their data; memory files
// answer 0 there.
constexpr t_zel_err kEof = -39;

// A disk file in a temporary folder, opened read-write (or read-only).
struct DiskFile {
  explicit DiskFile(const std::string &bytes, int mode = O_RDWR) {
    // The data must be on disk before the open, since the mode has no create flag.
    folder.write("data", bytes);
    fd = open(folder.file("data").c_str(), mode);
    // With flags 0 the file takes over the descriptor, so closing f also closes fd and the
    // destructor needs no close of its own.
    f = zel::sysfile::newDiskFile(fd, 0);
  }
  ~DiskFile() {
    // The destructor body runs before the members are destroyed, so the file is closed while the
    // folder object still exists.
    if (f) sysfile_close(f);
  }
  std::string contents() const { return folder.read("data"); }
  TempFolder folder;
  int fd = -1;
  t_filehandle f = nullptr;
};

// Adds a failed expectation when the call fails and then gives 0, so a 0 counts only if no failure
// was noted.
uint64_t posOf(t_filehandle f) {
  uint64_t pos = 0;
  EXPECT_EQ(sysfile_getpos_64(f, &pos), 0);
  return pos;
}

// For a sub-file this is the length of the range, not that of the file it lies in.
uint64_t eofOf(t_filehandle f) {
  uint64_t length = 0;
  EXPECT_EQ(sysfile_geteof_64(f, &length), 0);
  return length;
}

}  // namespace

// Positions of a 10-byte memory file and of a 10-byte sub-file on disk must
// move the same way.
TEST(Sysfile, RangePositionsClampToTheRange) {
  struct Row {
    uint64_t from;
    t_sysfile_pos_mode mode;
    int64_t offset;
    uint64_t expected;
  };
  // Out-of-range targets are moved to the nearest end and still answer 0: from 10, a mark offset
  // of -4 gives 6, while 5 - 20 gives 0. SYSFILE_ATMARK ignores its offset. The rows with
  // INT64_MIN and INT64_MAX need the limits applied without overflow, also where the start of the
  // range is added.
  const Row rows[] = {
      {0, SYSFILE_FROMSTART, 50, 10}, {0, SYSFILE_FROMSTART, -5, 0},  {0, SYSFILE_FROMSTART, 4, 4},
      {0, SYSFILE_FROMLEOF, -3, 7},   {0, SYSFILE_FROMLEOF, 5, 10},   {0, SYSFILE_FROMLEOF, -30, 0},
      {5, SYSFILE_FROMMARK, -20, 0},  {10, SYSFILE_FROMMARK, -4, 6},  {5, SYSFILE_FROMMARK, 3, 8},
      {5, SYSFILE_FROMMARK, 99, 10},  {5, SYSFILE_ATMARK, 3, 5},      {2, SYSFILE_FROMMARK, INT64_MIN, 0},
      {2, SYSFILE_FROMSTART, INT64_MAX, 10},
  };
  MemoryFile memory("0123456789");
  DiskFile disk("xxxxx0123456789yyyyy");
  // The range covers the ten digits, so both files have the length 10 and can share one table of
  // expected positions.
  sysfile_subfile(disk.f, 5, 10);
  for (t_filehandle f : {memory.f, disk.f}) {
    for (const Row &row : rows) {
      SCOPED_TRACE(testing::Message() << (f == memory.f ? "memory" : "sub-file") << " from " << row.from
                                      << " mode " << row.mode << " offset " << row.offset);
      // The mark modes depend on the current position, so every row first sets its own starting
      // point.
      ASSERT_EQ(sysfile_setpos_64(f, SYSFILE_FROMSTART, (int64_t)row.from), 0);
      EXPECT_EQ(sysfile_setpos_64(f, row.mode, row.offset), 0);
      EXPECT_EQ(posOf(f), row.expected);
    }
  }
  EXPECT_EQ(sysfile_setpos(memory.f, (t_sysfile_pos_mode)7, 1), -1);
}

TEST(Sysfile, DiskPositionsStopAtTheEndAndRefuseNegative) {
  DiskFile disk("0123456789");
  EXPECT_EQ(sysfile_setpos(disk.f, SYSFILE_FROMSTART, 4), 0);
  EXPECT_EQ(posOf(disk.f), 4u);
  // 4 - 10 is negative, which a whole disk file refuses without moving; a range would go to 0
  // instead.
  EXPECT_EQ(sysfile_setpos(disk.f, SYSFILE_FROMMARK, -10), -40);
  EXPECT_EQ(posOf(disk.f), 4u);
  EXPECT_EQ(sysfile_setpos(disk.f, SYSFILE_FROMLEOF, -2), 0);
  EXPECT_EQ(posOf(disk.f), 8u);
  // Going past the end does move, but just to the end, and tells so by the code. The file does not
  // become longer.
  EXPECT_EQ(sysfile_setpos(disk.f, SYSFILE_FROMSTART, 25), kEof);
  EXPECT_EQ(posOf(disk.f), 10u);
  EXPECT_EQ(eofOf(disk.f), 10u);
}

TEST(Sysfile, MemoryReadsGiveShortCountsWithCodeZero) {
  struct Row {
    uint64_t pos;
    t_ptr_size count;
    std::string expected;
  };
  // At position 8 two bytes are left, so a request for 5 gives "89" and a count of 2.
  const Row rows[] = {
      {8, 5, "89"}, {10, 5, ""}, {0, 3, "012"}, {0, 0, ""}, {0, 20, "0123456789"},
  };
  MemoryFile memory("0123456789");
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << "pos " << row.pos << " count " << row.count);
    sysfile_setpos(memory.f, SYSFILE_FROMSTART, (t_ptr_int)row.pos);
    char buffer[32] = {};
    t_ptr_size count = row.count;
    EXPECT_EQ(sysfile_read(memory.f, &count, buffer), 0);
    EXPECT_EQ(std::string(buffer, (size_t)count), row.expected);
    // The position moves by the bytes delivered, not by the bytes asked for.
    EXPECT_EQ(posOf(memory.f), row.pos + row.expected.size());
  }
  // A second read at the end still answers 0.
  t_ptr_size count = 4;
  char buffer[4];
  EXPECT_EQ(sysfile_read(memory.f, &count, buffer), 0);
  EXPECT_EQ(count, 0);
}

TEST(Sysfile, DiskAndSubFileReadsEndWithEof) {
  struct Row {
    bool sub;
    uint64_t pos;  // from the start of the range
    t_ptr_size count;
    std::string expected;
    t_zel_err code;
  };
  // A whole disk file gives the end code as soon as a read comes up short, along with the bytes it
  // did get. A range gives 0 for a short read, as at position 7 with 3 of 5 bytes, and the end
  // code when nothing is left. A read that ends exactly at the end of the range is not short.
  const Row rows[] = {
      {false, 0, 4, "xxxx", 0},   {false, 18, 5, "yy", kEof}, {false, 20, 5, "", kEof},
      {true, 0, 4, "0123", 0},    {true, 7, 5, "789", 0},     {true, 10, 5, "", kEof},
      {true, 0, 10, "0123456789", 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << (row.sub ? "sub-file" : "disk") << " pos " << row.pos << " count "
                                    << row.count);
    DiskFile disk("xxxxx0123456789yyyyy");
    if (row.sub) {
      sysfile_subfile(disk.f, 5, 10);
      // Positions count from the start of the range, so it begins at 0 although the data lies at
      // byte 5 of the file.
      EXPECT_EQ(posOf(disk.f), 0u);
    }
    sysfile_setpos(disk.f, SYSFILE_FROMSTART, (t_ptr_int)row.pos);
    char buffer[32] = {};
    t_ptr_size count = row.count;
    // The last argument is 1 for the range rows and 0 for the whole-file rows, so both values are
    // used, though not for the same kind of file.
    EXPECT_EQ(sysfile_read_possibly_unbuffered(disk.f, &count, buffer, row.sub ? 1 : 0), row.code);
    EXPECT_EQ(std::string(buffer, (size_t)count), row.expected);
  }
}

TEST(Sysfile, MemoryWritesFollowTheFlags) {
  struct Row {
    const char *name;
    long flags;
    uint64_t pos;
    std::string bytes;
    t_zel_err code;
    t_ptr_size written;
    std::string contents;  // the file's bytes (its length) after the write
    t_ptr_size handleSize;
  };
  // Growth reserves twice the length needed: writing 10 bytes at 4 ends at 14, so the handle
  // becomes 28. A write that stays inside leaves the handle at 4. A fixed file writes what fits,
  // answers 0 and tells of the cut by the count alone, so callers have to compare it.
  const Row rows[] = {
      {"read-only", 0, 0, "ab", -1, 2, "wxyz", 4},
      {"fixed, inside", SYSFILE_WRITABLE, 1, "ab", 0, 2, "wabz", 4},
      {"fixed, cut at the end", SYSFILE_WRITABLE, 2, "abcdef", 0, 2, "wxab", 4},
      {"growable, doubles", SYSFILE_WRITABLE | SYSFILE_GROWABLE, 4, "0123456789", 0, 10, "wxyz0123456789", 28},
      {"growable, inside", SYSFILE_WRITABLE | SYSFILE_GROWABLE, 0, "ab", 0, 2, "abyz", 4},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFile memory("wxyz", row.flags);
    sysfile_setpos(memory.f, SYSFILE_FROMSTART, (t_ptr_int)row.pos);
    t_ptr_size count = (t_ptr_size)row.bytes.size();
    EXPECT_EQ(sysfile_write(memory.f, &count, row.bytes.data()), row.code);
    // After a refused write the count is not looked at; the row's number for it has no meaning.
    if (row.code == 0) {
      EXPECT_EQ(count, row.written);
    }
    uint64_t length = eofOf(memory.f);
    // Reads up to the file's length instead of the whole handle, because a grown handle has spare
    // bytes at its end.
    EXPECT_EQ(std::string(*memory.h, (size_t)length), row.contents);
    EXPECT_EQ(sysmem_handlesize(memory.h), row.handleSize);
  }
}

TEST(Sysfile, GrowthThatFailsChangesNothing) {
  MemoryFile memory("wxyz", SYSFILE_WRITABLE | SYSFILE_GROWABLE);
  sysfile_setpos(memory.f, SYSFILE_FROMLEOF, 0);
  t_ptr_size count = 6;
  // Armed after the fixture is built, so the failure hits the growth from 4 to 10 bytes and not
  // the allocations of the set-up.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(sysfile_write(memory.f, &count, "abcdef"), -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(eofOf(memory.f), 4u);
  EXPECT_EQ(posOf(memory.f), 4u);
  EXPECT_EQ(textOf(memory.h), "wxyz");
}

TEST(Sysfile, ClosingAGrowableFileTrimsItsHandle) {
  t_handle h = handleOf("wxyz");
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f), 0);
  sysfile_setpos(f, SYSFILE_FROMLEOF, 0);
  t_ptr_size count = 10;
  ASSERT_EQ(sysfile_write(f, &count, "0123456789"), 0);
  // While the file is open the handle keeps its spare room, twice the 14 bytes in use.
  EXPECT_EQ(sysmem_handlesize(h), 28);
  EXPECT_EQ(sysfile_close(f), 0);
  // textOf takes the whole handle, so this also proves that closing cut it from 28 to 14 bytes.
  EXPECT_EQ(textOf(h), "wxyz0123456789");
  sysmem_freehandle(h);
}

// Which handles survive closing; a disposed one is caught by the leak
// checker of the sanitizer build when it is not freed.
TEST(Sysfile, ClosingReleasesMemoryAsTheFlagsSay) {
  {
    t_handle h = handleOf("abcd");
    t_filehandle f = nullptr;
    // Without flags the handle stays with the caller, who frees it after the file is closed.
    ASSERT_EQ(sysfile_openhandle(h, 0, &f), 0);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(textOf(h), "abcd");
    sysmem_freehandle(h);
  }
  {
    t_handle h = handleOf("abcd");
    t_filehandle f = nullptr;
    // With this flag the file owns the handle, and freeing it here as well would be a double free.
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_DISPOSEHANDLE, &f), 0);
    EXPECT_EQ(sysfile_close(f), 0);  // h is gone with it
  }
  {
    // Growth and "leave alone": neither trimmed nor disposed of.
    t_handle h = handleOf("abcd");
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_LEAVEMEMORY, &f), 0);
    sysfile_setpos(f, SYSFILE_FROMLEOF, 0);
    t_ptr_size count = 2;
    sysfile_write(f, &count, "ef");
    // The length is 6 after the write, so the handle was grown to 12, and it must still have that
    // size once the file is closed.
    EXPECT_EQ(sysmem_handlesize(h), 12);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(sysmem_handlesize(h), 12);
    // Just the first 6 bytes are text; the rest is spare room with unspecified contents.
    EXPECT_EQ(std::string(*h, 6), "abcdef");
    sysmem_freehandle(h);
  }
}

TEST(Sysfile, PointerFilesReadTheCallersBytesAndNeverGrow) {
  char data[] = "0123456789";
  t_filehandle f = nullptr;
  // A caller's pointer cannot be moved to a larger block, so asking for growth already fails at
  // opening and f stays null.
  EXPECT_EQ(sysfile_openptrsize(data, 10, SYSFILE_GROWABLE, &f), -1);
  EXPECT_EQ(f, nullptr);
  // The size 10 leaves out the array's ending zero, which therefore survives the writes and lets
  // the last check compare a C string.
  ASSERT_EQ(sysfile_openptrsize(data, 10, SYSFILE_WRITABLE, &f), 0);
  sysfile_setpos(f, SYSFILE_FROMSTART, 3);
  char buffer[4] = {};
  t_ptr_size count = 4;
  EXPECT_EQ(sysfile_read(f, &count, buffer), 0);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // The read moved the position from 3 to 7, which leaves room for 3 of these 5 bytes.
  count = 5;
  EXPECT_EQ(sysfile_write(f, &count, "ABCDE"), 0);
  EXPECT_EQ(count, 3);
  // The length may shrink and come back, never pass the caller's size.
  EXPECT_EQ(sysfile_seteof(f, 4), 0);
  // The position was at 10 after the write and is pulled back, as it may not lie past the new end.
  EXPECT_EQ(posOf(f), 4u);
  EXPECT_EQ(sysfile_seteof(f, 10), 0);
  EXPECT_EQ(sysfile_seteof(f, 11), -1);
  EXPECT_EQ(sysfile_close(f), 0);
  // The write went straight into the caller's array, and shortening the length to 4 changed none
  // of its bytes.
  EXPECT_STREQ(data, "0123456ABC");
}

TEST(Sysfile, MemorySetEofNeedsTheBytes) {
  MemoryFile memory("0123456789");
  sysfile_setpos(memory.f, SYSFILE_FROMLEOF, 0);
  // An eleventh byte does not exist in the handle, and setting the length does not allocate one.
  // Shortening works even though the file was opened without the writable flag.
  EXPECT_EQ(sysfile_seteof(memory.f, 11), -1);
  EXPECT_EQ(eofOf(memory.f), 10u);
  EXPECT_EQ(sysfile_seteof(memory.f, 6), 0);
  EXPECT_EQ(eofOf(memory.f), 6u);
  // The position was set to 10 above so that the move back to the new end can be seen.
  EXPECT_EQ(posOf(memory.f), 6u);
}

TEST(Sysfile, SubFilesRefuseWritesAndLengthChanges) {
  DiskFile disk("xxxxx0123456789yyyyy");
  sysfile_subfile(disk.f, 5, 10);
  t_ptr_size count = 2;
  EXPECT_EQ(sysfile_write(disk.f, &count, "ab"), -1);
  // Setting the size would cut the file the range lies in.
  EXPECT_EQ(sysfile_seteof(disk.f, 3), -1);
  EXPECT_EQ(eofOf(disk.f), 10u);
  EXPECT_EQ(disk.contents(), "xxxxx0123456789yyyyy");

  // A writable memory file turned into a range is read-only too.
  MemoryFile memory("0123456789", SYSFILE_WRITABLE | SYSFILE_GROWABLE);
  sysfile_subfile(memory.f, 8, 2);
  count = 5;
  // Five bytes do not fit the two-byte range, and neither the writable nor the growable flag helps
  // once the file is a range.
  EXPECT_EQ(sysfile_write(memory.f, &count, "abcde"), -1);
  EXPECT_EQ(textOf(memory.h), "0123456789");
}

TEST(Sysfile, MemorySubFileRangeStaysInsideTheMemory) {
  MemoryFile memory("0123456789");
  // From 6 there are 10 - 6 = 4 bytes left, so the length of 100 is cut to 4. The start of 50
  // further down lies past the end and gives an empty range.
  sysfile_subfile(memory.f, 6, 100);
  EXPECT_EQ(eofOf(memory.f), 4u);
  char buffer[16] = {};
  t_ptr_size count = 16;
  EXPECT_EQ(sysfile_read(memory.f, &count, buffer), 0);
  EXPECT_EQ(std::string(buffer, (size_t)count), "6789");
  sysfile_subfile(memory.f, 50, 5);
  EXPECT_EQ(eofOf(memory.f), 0u);
}

TEST(Sysfile, DiskWritesLandAtThePositionAndSetEofCuts) {
  DiskFile disk("0123456789");
  sysfile_setpos(disk.f, SYSFILE_FROMSTART, 8);
  t_ptr_size count = 4;
  // Unlike a range or a fixed memory file, a disk file gets longer: 4 bytes written at 8 end at
  // 12.
  EXPECT_EQ(sysfile_write_possibly_unbuffered(disk.f, &count, "abcd", 0), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(posOf(disk.f), 12u);
  EXPECT_EQ(disk.contents(), "01234567abcd");
  EXPECT_EQ(sysfile_seteof(disk.f, 3), 0);
  // The position was 12 and follows the cut down to 3.
  EXPECT_EQ(posOf(disk.f), 3u);
  EXPECT_EQ(disk.contents(), "012");
}

TEST(Sysfile, WritingAReadOnlyDescriptorGivesThePlatformCode) {
  DiskFile disk("0123", O_RDONLY);
  t_ptr_size count = 2;
  t_zel_err err = sysfile_write(disk.f, &count, "ab");
  // The value depends on the platform's error, so the test just tells it from success and from the
  // plain -1 that a read-only memory file gives.
  EXPECT_LT(err, -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(disk.contents(), "0123");
}

TEST(Sysfile, ReadToHandleAndPointer) {
  MemoryFile memory("hello");
  char **h = nullptr;
  EXPECT_EQ(sysfile_readtohandle(memory.f, &h), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(textOf(h), "hello");
  sysmem_freehandle(h);

  // Puts the pointer read at the first byte, wherever the handle read left the position.
  sysfile_setpos(memory.f, SYSFILE_FROMSTART, 0);
  char *p = nullptr;
  EXPECT_EQ(sysfile_readtoptr(memory.f, &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 5), "hello");
  // The block has exactly the five bytes and no ending zero, hence the explicit length in the
  // comparison above.
  EXPECT_EQ(sysmem_ptrsize(p), 5);
  sysmem_freeptr(p);

  MemoryFile empty("");
  // A non-null start value, which is not dereferenced, proves that the call itself stores null
  // when there is nothing to read.
  p = reinterpret_cast<char *>(1);
  EXPECT_EQ(sysfile_readtoptr(empty.f, &p), -1);
  EXPECT_EQ(p, nullptr);

  zel::test::LogCapture log;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(sysfile_readtoptr(memory.f, &p), -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(p, nullptr);
  // The file was not rewound after the last read, yet a block of 5 is requested: the size comes
  // from the file's length, not from the bytes left after the position.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 5!\n");
}

TEST(Sysfile, SpoolCopyCopiesFromThePositionAndCutsTheDestination) {
  DiskFile source("0123456789");
  DiskFile target("a much longer old content");
  sysfile_setpos(source.f, SYSFILE_FROMSTART, 0);
  // A count of 0 means everything up to the end of the source. The longer old text proves that the
  // destination is cut where the copy ends.
  EXPECT_EQ(sysfile_spoolcopy(source.f, target.f, 0), 0);
  EXPECT_EQ(target.contents(), "0123456789");

  // Memory to memory, a counted part from the middle.
  MemoryFile from("abcdefghij");
  MemoryFile to("zzzzzzzzzzzzzzzz", SYSFILE_WRITABLE);
  sysfile_setpos(from.f, SYSFILE_FROMSTART, 2);
  // Five bytes from position 2 are "cdefg". The destination's handle keeps its 16 bytes, so the
  // checks go by the file's length.
  EXPECT_EQ(sysfile_spoolcopy_64(from.f, to.f, 5), 0);
  EXPECT_EQ(eofOf(to.f), 5u);
  EXPECT_EQ(std::string(*to.h, 5), "cdefg");
}

TEST(Sysfile, SpoolCopyLargerThanItsBuffer) {
  std::string big;
  // The pattern repeats every 26 bytes, and no power of two is a multiple of 26, so a lost or
  // doubled block of such a size would shift the letters and be noticed.
  for (int i = 0; i < 10000; ++i) big += (char)('a' + i % 26);
  MemoryFile from(big);
  MemoryFile to("", SYSFILE_WRITABLE | SYSFILE_GROWABLE);
  EXPECT_EQ(sysfile_spoolcopy(from.f, to.f, 0), 0);
  ASSERT_EQ(eofOf(to.f), big.size());
  EXPECT_EQ(std::string(*to.h, big.size()), big);
}

// A copy that could not write everything says so.
TEST(Sysfile, SpoolCopyReportsALostWrite) {
  MemoryFile from("0123456789");
  MemoryFile readOnly("zzzzzzzzzzzz");
  EXPECT_EQ(sysfile_spoolcopy(from.f, readOnly.f, 0), -1);
  EXPECT_EQ(textOf(readOnly.h), "zzzzzzzzzzzz");

  // The failed copy may have moved the source, so it starts again from the first byte.
  sysfile_setpos(from.f, SYSFILE_FROMSTART, 0);
  MemoryFile small("zzzz", SYSFILE_WRITABLE);
  // A fixed memory file answers 0 to a cut write, so the copy has to compare counts to notice that
  // 4 of 10 bytes were stored. Those 4 bytes stay in the destination.
  EXPECT_NE(sysfile_spoolcopy(from.f, small.f, 0), 0);
  EXPECT_EQ(textOf(small.h), "0123");
}

TEST(Sysfile, NullArgumentsAreRefused) {
  t_ptr_size n = 1;
  char c;
  EXPECT_EQ(sysfile_read(nullptr, &n, &c), -1);
  EXPECT_EQ(sysfile_write(nullptr, &n, &c), -1);
  EXPECT_EQ(sysfile_close(nullptr), -1);
  EXPECT_EQ(sysfile_getpos(nullptr, &n), -1);
  EXPECT_EQ(sysfile_setpos(nullptr, SYSFILE_FROMSTART, 0), -1);
  EXPECT_EQ(sysfile_geteof(nullptr, &n), -1);
  EXPECT_EQ(sysfile_seteof(nullptr, 0), -1);
  EXPECT_EQ(sysfile_spoolcopy(nullptr, nullptr, 0), -1);
  t_filehandle f = nullptr;
  EXPECT_EQ(sysfile_openhandle(nullptr, 0, &f), -1);
  EXPECT_EQ(sysfile_openptrsize(nullptr, 4, 0, &f), -1);
  // No result is compared for these two calls; the test needs them to return with null files.
  sysfile_subfile(nullptr, 0, 0);
  sysfile_setobject(nullptr, nullptr);
}

TEST(Sysfile, ClosingADiskFileClosesItsDescriptorUnlessKeptOpen) {
  TempFolder folder;
  folder.write("a", "x");
  int fd = open(folder.file("a").c_str(), O_RDONLY);
  t_filehandle f = zel::sysfile::newDiskFile(fd, SYSFILE_KEEPOPEN);
  EXPECT_EQ(sysfile_close(f), 0);
  // F_GETFD gives 0 for an open descriptor without the close-on-exec flag and -1 for a closed one.
  // Since the descriptor survived, it can be wrapped a second time below.
  EXPECT_EQ(fcntl(fd, F_GETFD), 0);
  f = zel::sysfile::newDiskFile(fd, 0);
  EXPECT_EQ(sysfile_close(f), 0);
  // Holds as long as nothing opens another file in between, because the system would hand out the
  // same number again.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

namespace {

// The t_object must come first: object calls and the casts here use the same address for both
// types.
struct Owner {
  t_object ob;
  int closed;
};

void *ownerClosed(t_object *x) {
  ++reinterpret_cast<Owner *>(x)->closed;
  return nullptr;
}

// Both classes are made on the first call, whichever is asked for, and the statics keep them from
// being registered again on later calls.
t_class *ownerClass(bool withMethod) {
  auto make = [](const char *name, bool method) {
    // The size passed in has to be that of Owner, so that an allocated object has room for the
    // counter behind its header.
    t_class *c = class_new(name, nullptr, nullptr, sizeof(Owner), nullptr, 0);
    if (method) class_addmethod(c, reinterpret_cast<::method>(&ownerClosed), "fclose", 0);
    class_register(gensym("nobox"), c);
    return c;
  };
  static t_class *with = make("sysfile_owner", true);
  static t_class *without = make("sysfile_silent_owner", false);
  return withMethod ? with : without;
}

}  // namespace

TEST(Sysfile, ClosingTellsTheOwner) {
  // Has to come before ownerClass, which makes and registers the classes on its first call.
  ASSERT_EQ(obex_init(), KERR_NONE);
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass(true)));
  ASSERT_NE(owner, nullptr);
  MemoryFile memory("abc");
  t_filehandle f = nullptr;
  // The fixture's handle is opened again here and twice below. This works because a file with
  // flags 0 leaves the handle alone when it is closed.
  ASSERT_EQ(sysfile_openhandle(memory.h, 0, &f), 0);
  sysfile_setobject(f, &owner->ob);
  EXPECT_EQ(sysfile_close(f), 0);
  // The test does not set the counter itself, so it relies on object_alloc giving zeroed memory.
  EXPECT_EQ(owner->closed, 1);
  object_free(owner);

  // An owner without the method and one that is no object are reported.
  zel::test::TestConsole console;
  auto *silent = static_cast<Owner *>(object_alloc(ownerClass(false)));
  ASSERT_EQ(sysfile_openhandle(memory.h, 0, &f), 0);
  sysfile_setobject(f, &silent->ob);
  // An owner that cannot be told does not make closing fail; the trouble is seen on the console
  // instead.
  EXPECT_EQ(sysfile_close(f), 0);
  // All zero and not made by object_alloc, so it has none of the marks of a live object.
  t_object bogus{};
  ASSERT_EQ(sysfile_openhandle(memory.h, 0, &f), 0);
  sysfile_setobject(f, &bogus);
  EXPECT_EQ(sysfile_close(f), 0);
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "doesn't understand \"fclose\"");
  EXPECT_EQ(lines[0].source, &silent->ob);
  EXPECT_EQ(lines[1].text, "getfn (fclose): corrupt object");
  object_free(silent);
}

TEST(FileErr, ErrnoValuesMapToFileCodes) {
  // Several errno values share a code, such as the three for missing permission and read-only
  // volumes at -5000, so the mapping cannot be turned back into an errno.
  const std::pair<int, short> rows[] = {
      {0, 0},        {ENOENT, -43},   {EEXIST, -48},   {EACCES, -5000}, {EPERM, -5000},
      {EROFS, -5000}, {ENOSPC, -34},  {ENOTEMPTY, -47}, {ENOTDIR, -120}, {EISDIR, -1302},
      {EXDEV, -1303}, {EBADF, -51},   {EINVAL, -50},   {EMFILE, -42},   {ELOOP, -43},
      {EIO, -36},     {EHOSTDOWN, -36},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.first);
    EXPECT_EQ(zel::fileerr::fromErrno(row.first), row.second);
  }
}
