/*
 * Checks a byte stream that works on a file or on a memory handle. The file tests compare what the
 * stream answers with what is on disk, since its 512-byte buffer lets the two differ until it is
 * written out by filling up, by a seek or by object_free. A type of 0 opens a file for reading and
 * kText opens it for writing; a stream on a handle only reads. The remaining tests cover short
 * reads, failed opens and writes, and who owns the memory.
 */
#include "zel/toolfile.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/sys/toolfile_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/file_size_limit.h"
#include "kernel/core/obex_internal.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

constexpr t_fourcc kText = 0x54455854;  // "TEXT"

// Runs through all 256 byte values, as 7 and 256 share no factor. Byte 36 is 36 * 7 + 3 = 255,
// which would look like the end answer -1 if the stream returned it as a signed char.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)(i * 7 + 3);
  return s;
}

class Toolfile : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
    mkdirs("files");
    folder_ = id("files");
    ASSERT_NE(folder_, 0);
  }

  // Reads through a stream of its own, so it sees what has reached the disk and not what still
  // waits in the toolfile's buffer.
  std::string contents(const std::string &name) const {
    std::ifstream in(real("files/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are written out on return.
  void put(const std::string &name, const std::string &bytes) const {
    std::ofstream(real("files/" + name), std::ios::binary) << bytes;
  }

  short folder_ = 0;
};

TEST_F(Toolfile, ReadsAFileThroughTwoRefillsThenStaysAtTheEndUntilSeek) {
  const std::string bytes = pattern(600);
  put("six", bytes);
  t_toolfile *x = toolfile_new("six", folder_, 0);
  ASSERT_NE(x, nullptr);
  std::string got;
  // c is a long, so that -1 stays apart from byte 255. The 600 bytes arrive as one refill of 512
  // and one of 88.
  for (long c; (c = toolfile_getc(x)) >= 0;) got += (char)c;
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(toolfile_getc(x), -1);
  EXPECT_EQ(toolfile_getc(x), -1);
  toolfile_seek(x, 598);
  EXPECT_EQ(toolfile_getc(x), (unsigned char)bytes[598]);
  EXPECT_EQ(toolfile_getc(x), (unsigned char)bytes[599]);
  EXPECT_EQ(toolfile_getc(x), -1);
  object_free(x);
}

TEST_F(Toolfile, ReadsAheadInBlocksOf512Bytes) {
  put("blocks", std::string(600, 'a'));
  t_toolfile *x = toolfile_new("blocks", folder_, 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(toolfile_getc(x), 'a');
  // Changed on disk after the first refill: only bytes past 512 show it.
  put("blocks", std::string(600, 'b'));
  char buf[600];
  // toolfile_getc took one byte, so 511 of the first block are left, still 'a'. The other 88 come
  // from a second read of the file, which was rewritten in place, and are 'b'.
  ASSERT_EQ(toolfile_fread(x, buf, 599), 599);
  EXPECT_EQ(std::string(buf, 511), std::string(511, 'a'));
  EXPECT_EQ(std::string(buf + 511, 88), std::string(88, 'b'));
  object_free(x);
}

TEST_F(Toolfile, FreadReturnsOnlyWhatIsLeft) {
  put("four", "abcdefgh");
  t_toolfile *x = toolfile_new("four", folder_, 0);
  ASSERT_NE(x, nullptr);
  char buf[10];
  EXPECT_EQ(toolfile_fread(x, buf, 4), 4);
  EXPECT_EQ(toolfile_fread(x, buf, 10), 4);
  EXPECT_EQ(std::string(buf, 4), "efgh");
  EXPECT_EQ(toolfile_fread(x, buf, 10), 0);
  object_free(x);
}

TEST_F(Toolfile, WritesThroughTheBufferAndFlushesTheRestWhenFreed) {
  const std::string bytes = pattern(1030);
  put("out", "old contents that are longer than nothing");
  t_toolfile *x = toolfile_new("out", folder_, kText);
  ASSERT_NE(x, nullptr);
  // Success is 0 here, not the byte written.
  for (char c : bytes) ASSERT_EQ(toolfile_putc(x, (unsigned char)c), 0);
  // Two full buffers are on disk already; six bytes wait for freeing.
  EXPECT_EQ(contents("out"), bytes.substr(0, 1024));
  EXPECT_EQ(toolfile_error(x), 0);
  object_free(x);
  EXPECT_EQ(contents("out"), bytes);
}

TEST_F(Toolfile, FwriteAnswersTheCountAndSeekWritesPendingBytesFirst) {
  t_toolfile *x = toolfile_new("w", folder_, kText);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(toolfile_fwrite(x, "hello world", 11), 11);
  EXPECT_EQ(toolfile_fwrite(x, "ignored", 0), 0);
  // A count of zero or less writes nothing and is answered unchanged; the contents checked below
  // show no trace of "ignored".
  EXPECT_EQ(toolfile_fwrite(x, "ignored", -3), -3);
  toolfile_seek(x, 0);
  EXPECT_EQ(contents("w"), "hello world");
  // Overwrites the first byte at the new position and leaves the rest of the file as it was.
  EXPECT_EQ(toolfile_fwrite(x, "J", 1), 1);
  object_free(x);
  EXPECT_EQ(contents("w"), "Jello world");
}

TEST_F(Toolfile, AFailedWriteIsRememberedAndStopsFwrite) {
  const std::string bytes = pattern(1030);
  t_toolfile *x = toolfile_new("full", folder_, kText);
  ASSERT_NE(x, nullptr);
  {
    zel::test::FileSizeLimit limit(600);
    // The second buffer cannot be written whole.
    EXPECT_EQ(toolfile_fwrite(x, bytes.data(), (long)bytes.size()), 1024);
    EXPECT_EQ(toolfile_error(x), -1);
    EXPECT_EQ(toolfile_putc(x, 'x'), 0);  // the buffer was emptied
  }
  object_free(x);
}

TEST_F(Toolfile, NewFailsForAMissingFileOrFolder) {
  EXPECT_EQ(toolfile_new("missing", folder_, 0), nullptr);
  EXPECT_EQ(toolfile_new("no/such/folder/file", folder_, kText), nullptr);
  EXPECT_EQ(toolfile_new(nullptr, folder_, 0), nullptr);
}

TEST_F(Toolfile, BurpReadsTheRestIntoMemoryAndSeekRereadsIt) {
  put("b", "0123456789");
  t_toolfile *x = toolfile_new("b", folder_, 0);
  ASSERT_NE(x, nullptr);
  toolfile_burp(x);
  EXPECT_EQ(toolfile_length(x), 10);
  char buf[16];
  EXPECT_EQ(toolfile_fread(x, buf, 16), 10);
  EXPECT_EQ(toolfile_getc(x), -1);
  toolfile_seek(x, 0);
  EXPECT_EQ(toolfile_fread(x, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Seeking past the 10 bytes is allowed: reads then answer -1, and a later seek back into range
  // reads again.
  toolfile_seek(x, 99);
  EXPECT_EQ(toolfile_getc(x), -1);
  // The file is closed: it can go while the stream still reads.
  std::filesystem::remove(real("files/b"));
  toolfile_seek(x, 9);
  EXPECT_EQ(toolfile_getc(x), '9');
  // Drops the memory but not the stream, which from then on reads as if at its end and still has
  // to be freed.
  toolfile_freedata(x);
  EXPECT_EQ(toolfile_getc(x), -1);
  object_free(x);
}

TEST_F(Toolfile, FreeingABurpedStreamWithoutFreedataReleasesItsMemory) {
  put("leak", "bytes");
  t_toolfile *x = toolfile_new("leak", folder_, 0);
  ASSERT_NE(x, nullptr);
  toolfile_burp(x);
  EXPECT_EQ(toolfile_getc(x), 'b');
  object_free(x);  // the sanitizer build reports the handle if it stays
}

class ToolfileMemory : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};

TEST_F(ToolfileMemory, GivesTheHandleBackInItsLockedState) {
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    t_handle h = sysmem_newhandle(6);
    std::memcpy(*h, "abcdef", 6);
    sysmem_lockhandle(h, locked);
    t_toolfile *x = toolfile_fromhandle(h, 4);
    ASSERT_NE(x, nullptr);
    // The length is that of the whole handle, 6, although reading stops after the 4 bytes asked
    // for.
    EXPECT_EQ(toolfile_length(x), 6);
    char buf[8];
    EXPECT_EQ(toolfile_fread(x, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    // A memory stream only reads.
    EXPECT_EQ(toolfile_putc(x, 'z'), -1);
    object_free(x);
    // sysmem_lockhandle answers the state it replaces, so this both checks the lock and clears it.
    // The handle outlives the stream and remains the caller's to free.
    EXPECT_EQ(sysmem_lockhandle(h, 0) != 0, locked);
    EXPECT_EQ(std::string(*h, 6), "abcdef");
    sysmem_freehandle(h);
  }
}

TEST_F(ToolfileMemory, SizeBeyondTheHandleReadsOnlyTheHandle) {
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "xyz", 3);
  // The size is cut to the handle's 3 bytes; otherwise the read below would run past its memory.
  t_toolfile *x = toolfile_fromhandle(h, 1000);
  ASSERT_NE(x, nullptr);
  char buf[8];
  EXPECT_EQ(toolfile_fread(x, buf, 8), 3);
  object_free(x);
  sysmem_freehandle(h);
  EXPECT_EQ(toolfile_fromhandle(nullptr, 3), nullptr);
}

TEST(ToolfileCheck, AcceptsVersionsTwoAndThreeOnly) {
  struct Row {
    t_atom_long header;
    short expected;
  };
  // 0 means accepted. 1 and 4 are the nearest versions on either side that are refused.
  for (const Row &row : {Row{0, 1}, Row{1, 1}, Row{2, 0}, Row{3, 0}, Row{4, 1}, Row{5, 1}, Row{6, 1}}) {
    SCOPED_TRACE(row.header);
    EXPECT_EQ(toolfile_check(nullptr, row.header), row.expected);
  }
}

}  // namespace
