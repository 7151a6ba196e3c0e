/*
 * Checks the collective file format in both directions: the exact bytes the writer makes, and what
 * the reader accepts, skips or refuses. A file is a 16-byte header, the data of the entries, and a
 * "dlst" chunk with one "dire" chunk of tagged fields per entry. Small helpers build chunks by
 * hand, so malformed files can be made without the writer, and the reader mostly runs on files
 * held in memory. Writing must go through beginWriting, addEntry for each entry and endWriting,
 * because addEntry stores the offsets and sizes that the directory then lists. The last tests
 * compare the debugging trace line by line and read from a real disk file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/files/collective_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "tests/kernel/sys/sysfile_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/symbol.h"
#include "zel/systime.h"

using zel::collective::Entry;
using zel::collective::fourcc;
using zel::collective::readDirectory;
using zel::test::MemoryFile;
using zel::test::TempFolder;

namespace {

// The length is passed because the literals contain zero bytes, and a string built from the bare
// pointer would end at the first of them.
std::string bytes(const char *text, size_t n) { return std::string(text, n); }

// A collective of no entries, as the format gives it: the header with the
// directory at 16, then an empty "dlst".
const std::string kEmpty = bytes(
    "zl@c\x00\x00\x00\x10"
    "\x00\x00\x00\x00\x00\x00\x00\x10"
    "dlst\x00\x00\x00\x08",
    24);

// One entry "abc" of type "TEXT" holding "hello", opened as a document,
// modified at 0xD0000000 seconds after 1904.
const std::string kOneEntry = bytes(
    "zl@c\x00\x00\x00\x10"
    "\x00\x00\x00\x00\x00\x00\x00\x15"
    "hello"
    "dlst\x00\x00\x00\x64"
    "dire\x00\x00\x00\x5C"
    "type\x00\x00\x00\x0C" "TEXT"
    "fnam\x00\x00\x00\x0C" "abc\x00"
    "sz32\x00\x00\x00\x0C\x00\x00\x00\x05"
    "of32\x00\x00\x00\x0C\x00\x00\x00\x10"
    "vers\x00\x00\x00\x0C\x00\x00\x00\x00"
    "flag\x00\x00\x00\x0C\x00\x00\x00\x01"
    "mdat\x00\x00\x00\x0C\xD0\x00\x00\x00",
    121);

// Numbers are stored with the high byte first: be32(16) gives 00 00 00 10.
std::string be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

// Chunks for the reader's edge cases (the writer's bytes are checked
// against literal bytes above).
std::string chunk(const char *tag, const std::string &content) {
  // A chunk's size includes its own 8 bytes of tag and size, so a content of "abcd" gives 12. The
  // tag must have at least four characters.
  return std::string(tag, 4) + be32((uint32_t)(8 + content.size())) + content;
}
std::string number(const char *tag, uint32_t v) { return chunk(tag, be32(v)); }
std::string text(const char *tag, const std::string &s) {
  // Adds one to four zero bytes, never none: "abc" gets one and "abcd" gets four. The text is thus
  // always terminated and the chunk stays a multiple of four.
  return chunk(tag, s + std::string(4 - s.size() % 4, '\0'));
}

// A whole collective around a directory content, with no entry data.
std::string collectiveOf(const std::string &dlstContent) {
  // The fields are the tag, the header size 16, and the 64-bit directory offset as two halves, 0
  // and 16. The directory therefore starts right behind the header.
  return std::string("zl@c") + be32(16) + be32(0) + be32(16) + chunk("dlst", dlstContent);
}

// Returns the entries even when reading failed, so a caller has to look at the result as well.
std::vector<Entry> read(const std::string &file, long *result) {
  MemoryFile memory(file);
  std::vector<Entry> entries;
  *result = readDirectory(memory.f, &entries, nullptr);
  return entries;
}

std::vector<Entry> readOk(const std::string &file) {
  // Neither 0 nor -1, so a result that was never set cannot pass for a real one.
  long result = -7;
  std::vector<Entry> entries = read(file, &result);
  EXPECT_EQ(result, 0);
  return entries;
}

// A writable disk file in a fresh folder.
struct DiskFile {
  // The old text is 40 bytes long, more than the 24 of an empty collective. If beginWriting did
  // not shorten the file, the leftover bytes would show up in the comparison.
  DiskFile() {
    folder.write("c.zlf", "old bytes that writing must remove first");
    f = zel::sysfile::newDiskFile(open(folder.file("c.zlf").c_str(), O_RDWR), 0);
  }
  // The body of a destructor runs before the members are destroyed, so the file is closed before
  // its folder goes away.
  ~DiskFile() { sysfile_close(f); }
  std::string contents() const { return folder.read("c.zlf"); }
  TempFolder folder;
  t_filehandle f = nullptr;
};

// Runs the three writing steps in their required order. The entries come in by pointer because
// addEntry fills in each one's offset and size, which the tests check afterwards. There must be
// one data string for each entry.
std::string write(std::vector<Entry> *entries, const std::vector<std::string> &data) {
  DiskFile disk;
  EXPECT_EQ(zel::collective::beginWriting(disk.f), 0);
  for (size_t i = 0; i < entries->size(); ++i)
    EXPECT_EQ(zel::collective::addEntry(disk.f, data[i].data(), data[i].size(), &(*entries)[i]), 0);
  EXPECT_EQ(zel::collective::endWriting(disk.f, *entries), 0);
  return disk.contents();
}

}  // namespace

// ---- the bytes the writer makes ----

TEST(CollectiveWrite, EmptyCollectiveIsTwentyFourBytes) {
  std::vector<Entry> none;
  // 16 bytes of header and an 8-byte "dlst" without content make 24.
  EXPECT_EQ(write(&none, {}), kEmpty);
  EXPECT_TRUE(readOk(kEmpty).empty());
}

TEST(CollectiveWrite, OneEntryByteForByte) {
  std::vector<Entry> entries(1);
  entries[0].name = gensym("abc");
  entries[0].type = fourcc("TEXT");
  entries[0].flags = zel::collective::kFlagOpenAsDocument;
  entries[0].modified = 0xD0000000u;
  // The sizes add up from the inside: seven fields of 12 bytes plus 8 make a "dire" of 92 (0x5C),
  // 8 more a "dlst" of 100 (0x64). It starts at 16 + 5 = 21 (0x15), so the file has 121 bytes.
  EXPECT_EQ(write(&entries, {"hello"}), kOneEntry);
  EXPECT_EQ(entries[0].offset, 16u);
  EXPECT_EQ(entries[0].size, 5u);
}

// The "fnam" chunk: 8 bytes, the text, a zero byte and padding to four.
TEST(CollectiveWrite, NameChunksArePadded) {
  // The size is 8 plus the text and its zero byte rounded up to four. "abc" needs 4 and gives 12,
  // while "abcd" needs 5, takes 8 and gives 16.
  struct Row {
    const char *name;
    std::string fnam;
  };
  const Row rows[] = {
      {"", bytes("fnam\x00\x00\x00\x0C\x00\x00\x00\x00", 12)},
      {"abc", bytes("fnam\x00\x00\x00\x0C" "abc\x00", 12)},
      {"abcd", bytes("fnam\x00\x00\x00\x10" "abcd\x00\x00\x00\x00", 16)},
      {"abcdefg", bytes("fnam\x00\x00\x00\x10" "abcdefg\x00", 16)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Entry> entries(1);
    entries[0].name = gensym(row.name);
    std::string file = write(&entries, {""});
    // The header, no data, "dlst", "dire", then "type" and "fnam".
    EXPECT_EQ(file.substr(16 + 8 + 8 + 12, row.fnam.size()), row.fnam);
    std::vector<Entry> back = readOk(file);
    ASSERT_EQ(back.size(), 1u);
    // An empty name is still a name: it is written, and it reads back as the empty symbol. Null is
    // kept for an entry that had no name at all.
    EXPECT_EQ(back[0].name, gensym(row.name));
  }
  // An entry without a name has no "fnam".
  std::vector<Entry> unnamed(1);
  std::string file = write(&unnamed, {"x"});
  // The one byte of data moves everything by one, so this offset lies right behind the "type"
  // field, where "fnam" would otherwise be.
  EXPECT_EQ(file.substr(16 + 1 + 8 + 8 + 12, 4), "sz32");
  EXPECT_EQ(readOk(file)[0].name, nullptr);
}

// Every field in its place: "type", "fnam", "sz32", "of32", "vers", the
// resource fields, "auth", "crea", "cvrs", "comp", "flag", "mdat".
TEST(CollectiveWrite, ResourceEntryCarriesEveryField) {
  std::vector<Entry> entries(2);
  Entry &r = entries[0];
  r.name = gensym("Icon");
  r.type = fourcc("rsrc");
  r.resourceType = fourcc("ICN#");
  // The file keeps the low half, so 0x1FFFF is stored and read back as 0xFFFF.
  r.resourceId = 0x1FFFF;  // 16 bits are kept
  r.resourceName = "app icon";
  r.author = "me";
  r.creator = fourcc("TRVO");
  r.creatorVersion = 3;
  r.compression = 0xABCD;
  // The 0x80 must pass through unchanged next to the hidden flag; together they are stored as
  // 0x82.
  r.flags = zel::collective::kFlagHidden | 0x80;
  r.modified = 1;
  entries[1].name = gensym("plain");
  entries[1].type = fourcc("JSON");
  std::string file = write(&entries, {"RES", "{}"});
  // The size 0xBC is 188: 8 for the chunk itself, twelve fields of 12 bytes, 16 for "fnam" and 20
  // for "rnam".
  const std::string dire = bytes(
      "dire\x00\x00\x00\xBC"
      "type\x00\x00\x00\x0C" "rsrc"
      "fnam\x00\x00\x00\x10" "Icon\x00\x00\x00\x00"
      "sz32\x00\x00\x00\x0C\x00\x00\x00\x03"
      "of32\x00\x00\x00\x0C\x00\x00\x00\x10"
      "vers\x00\x00\x00\x0C\x00\x00\x00\x00"
      "rsrc\x00\x00\x00\x0C" "ICN#"
      "rsid\x00\x00\x00\x0C\x00\x00\xFF\xFF"
      "rnam\x00\x00\x00\x14" "app icon\x00\x00\x00\x00"
      "auth\x00\x00\x00\x0C" "me\x00\x00"
      "crea\x00\x00\x00\x0C" "TRVO"
      "cvrs\x00\x00\x00\x0C\x00\x00\x00\x03"
      "comp\x00\x00\x00\x0C\x00\x00\xAB\xCD"
      "flag\x00\x00\x00\x0C\x00\x00\x00\x82"
      "mdat\x00\x00\x00\x0C\x00\x00\x00\x01",
      188);
  // Header, "RES{}", then "dlst" and its first entry.
  ASSERT_EQ(file.substr(16, 5), "RES{}");
  EXPECT_EQ(file.substr(8, 8), bytes("\x00\x00\x00\x00\x00\x00\x00\x15", 8));
  // The directory begins at 16 + 5 = 21, and another 8 bytes skip the "dlst" tag and size.
  EXPECT_EQ(file.substr(21 + 8, dire.size()), dire);
  std::vector<Entry> back = readOk(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].type, fourcc("rsrc"));
  EXPECT_EQ(back[0].resourceType, fourcc("ICN#"));
  EXPECT_EQ(back[0].resourceId, 0xFFFFu);
  EXPECT_EQ(back[0].resourceName, "app icon");
  EXPECT_EQ(back[0].author, "me");
  EXPECT_EQ(back[0].creator, fourcc("TRVO"));
  EXPECT_EQ(back[0].creatorVersion, 3u);
  EXPECT_EQ(back[0].compression, 0xABCDu);
  EXPECT_EQ(back[0].flags, 0x82u);
  EXPECT_EQ(back[0].modified, 1u);
  EXPECT_EQ(back[1].name, gensym("plain"));
  // The second entry's data follows the first without padding: 16 + 3 = 19.
  EXPECT_EQ(back[1].offset, 19u);
  EXPECT_EQ(back[1].size, 2u);
  EXPECT_EQ(back[1].resourceType, 0u);
}

// Offsets and sizes are 32-bit: data that would pass 4 GiB is refused
// before anything is written.
TEST(CollectiveWrite, DataPastFourGigabytesIsRefused) {
  char big[16] = {};
  MemoryFile memory(std::string(16, 'x'), SYSFILE_WRITABLE);
  // A file that looks as long as 4 GiB less 8 bytes.
  memory.f->length = 0xFFFFFFF8u;
  Entry e;
  // 0xFFFFFFF8 + 16 is 0x100000008, which no longer fits in 32 bits. Length and entry must both be
  // unchanged after the refusal.
  EXPECT_EQ(zel::collective::addEntry(memory.f, big, 16, &e), -1);
  EXPECT_EQ(memory.f->length, 0xFFFFFFF8u);
  EXPECT_EQ(e.size, 0u);
  // A length that fits again, so the next two calls can fail only because of their null arguments.
  memory.f->length = 16;
  EXPECT_EQ(zel::collective::addEntry(nullptr, big, 1, &e), -1);
  EXPECT_EQ(zel::collective::addEntry(memory.f, nullptr, 1, &e), -1);
}

// ---- reading ----

TEST(CollectiveRead, OneEntryFromHandWrittenBytes) {
  std::vector<Entry> entries = readOk(kOneEntry);
  ASSERT_EQ(entries.size(), 1u);
  const Entry &e = entries[0];
  EXPECT_EQ(e.name, gensym("abc"));
  EXPECT_EQ(e.key, gensym("abc"));
  EXPECT_EQ(e.type, fourcc("TEXT"));
  EXPECT_EQ(e.offset, 16u);
  EXPECT_EQ(e.size, 5u);
  EXPECT_EQ(e.flags, 1u);
  EXPECT_EQ(e.version, 0u);
  EXPECT_EQ(e.modified, 0xD0000000u);
  // The file has no "cksm" field, so this is the default of a new entry; the merge action below is
  // not read from the file either.
  EXPECT_EQ(e.checksum, 0u);
  EXPECT_EQ(e.merge, zel::collective::Merge::UseCollective);
  EXPECT_EQ(kOneEntry.substr(e.offset, e.size), "hello");
}

TEST(CollectiveRead, FieldsTheReaderMeetsOrSkips) {
  std::string dire = chunk("dire", number("type", fourcc("xcfm")) + number("zzzz", 99) + text("fnam", "ReadMe") +
                                       number("cksm", 77) + text("what", "skipped") + number("sz32", 4));
  // The second name differs from the first only in case. Both entries are kept, so the reader does
  // not drop duplicates even though their keys are equal.
  std::string other = chunk("dire", text("fnam", "readme") + number("sz32", 5));
  std::vector<Entry> entries = readOk(collectiveOf(dire + chunk("note", "abcd") + other));
  ASSERT_EQ(entries.size(), 2u);  // "note" gives no entry
  // The stored type "xcfm" comes back as "iLaF", so the reader replaces this one on the way in.
  // The unknown fields "zzzz" and "what" are passed over by their size.
  EXPECT_EQ(entries[0].type, fourcc("iLaF"));
  EXPECT_EQ(entries[0].checksum, 77u);
  EXPECT_EQ(entries[0].size, 4u);
  EXPECT_EQ(entries[0].name, gensym("ReadMe"));
  // Names that differ in case share a look-up key.
  EXPECT_EQ(entries[0].key, gensym("readme"));
  EXPECT_EQ(entries[1].key, entries[0].key);
  EXPECT_EQ(entries[1].size, 5u);
}

TEST(CollectiveRead, TheHeaderTagIsNotChecked) {
  std::string file = kOneEntry;
  file.replace(0, 4, "abcd");
  EXPECT_EQ(readOk(file).size(), 1u);
}

TEST(CollectiveRead, TextsAreComposedAndCut) {
  std::string decomposed = "Cafe\xCC\x81";  // e and a combining acute accent
  std::string longName(600, 'n');
  // 510 + 2 = 512 bytes, one more than the 511 that are kept. The é is dropped whole, leaving 510
  // bytes instead of 511 with half a character.
  std::string accentAtTheCut = std::string(510, 'a') + "\xC3\xA9";  // é would end at byte 512
  std::string dires = chunk("dire", text("fnam", decomposed) + text("auth", longName)) +
                      chunk("dire", text("fnam", accentAtTheCut) + text("rnam", "r"));
  std::vector<Entry> entries = readOk(collectiveOf(dires));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, gensym("Caf\xC3\xA9"));
  EXPECT_EQ(entries[0].author, std::string(511, 'n'));
  EXPECT_EQ(entries[1].name, gensym(std::string(510, 'a').c_str()));
  EXPECT_EQ(entries[1].resourceName, "r");
}

// Sizes and offsets the file gives that do not fit: the reader fails or
// stops, never reading outside what it holds.
TEST(CollectiveRead, BadHeadersAndDirectoriesFail) {
  std::string valid = kOneEntry;
  // Overwrites bytes in place, so the file keeps its 121 bytes and just one value is wrong. The
  // header size is at 4, the directory offset at 8, the "dlst" tag at 21 and its size at 25.
  auto with = [&](size_t at, const std::string &b) {
    std::string f = valid;
    f.replace(at, b.size(), b);
    return f;
  };
  struct Row {
    const char *what;
    std::string file;
  };
  // The offsets 121 and 122 test both sides of the end of the 121-byte file, and 16 points at
  // "hello" instead of a "dlst". A header size of 12 covers only half of the 64-bit offset.
  const Row rows[] = {
      {"empty file", ""},
      {"a part of a header", "zl@c\x00\x00"},
      {"header size below 8", with(4, be32(4))},
      {"header too short for the offset", with(4, be32(12))},
      {"header size past the end", with(4, be32(0x7FFFFFF0))},
      {"directory past the end", with(8, be32(0) + be32(122))},
      {"directory offset beyond 64 bits of sense", with(8, be32(0xFFFFFFFF) + be32(0xFFFFFFFF))},
      {"directory at the end", with(8, be32(0) + be32(121))},
      {"no dlst at the offset", with(8, be32(0) + be32(16))},
      {"dlst larger than the file", with(21 + 4, be32(0xFFFFFF00))},
      {"dlst size below 8", with(21 + 4, be32(3))},
      {"file cut inside the dlst", valid.substr(0, 100)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Starts as success, so a reader that left the result unset would fail the check.
    long result = 0;
    read(row.file, &result);
    EXPECT_EQ(result, -1);
  }
}

TEST(CollectiveRead, MalformedChunksInsideTheDirectoryStopOrAreSkipped) {
  // A valid entry stands before each bad chunk, to show that what was read so far is kept. In the
  // first two rows another follows, which must not appear: with an unusable size the reader cannot
  // know where the next chunk starts.
  std::string good = chunk("dire", text("fnam", "good") + number("sz32", 1));
  struct Row {
    const char *what;
    std::string dlst;
    size_t entries;
  };
  const Row rows[] = {
      // An entry chunk that does not fit ends the directory.
      {"dire of size 0", good + "dire" + be32(0) + good, 1},
      {"dire of size 7", good + "dire" + be32(7) + good, 1},
      {"dire past the dlst", good + "dire" + be32(64) + "abcd", 1},
      {"a few bytes left over", good + "dir", 1},
      // A field that does not fit ends its entry, which is kept.
      {"field of size 0", good + chunk("dire", text("fnam", "x") + "sz32" + be32(0) + number("flag", 1)), 2},
      {"field past its dire", good + chunk("dire", text("fnam", "x") + "sz32" + be32(200)), 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Entry> entries = readOk(collectiveOf(row.dlst));
    ASSERT_EQ(entries.size(), row.entries);
    EXPECT_EQ(entries[0].name, gensym("good"));
    if (row.entries > 1) {
      EXPECT_EQ(entries[1].name, gensym("x"));
      // In the row with the field of size 0 a valid "flag" follows, and 0 here shows that it was
      // not read.
      EXPECT_EQ(entries[1].flags, 0u);
    }
  }
  // A number without its value or a text without its zero byte is skipped;
  // the fields around it are read.
  std::string dire = chunk("dire", "sz32" + be32(8) + chunk("fnam", "abcd") + chunk("flag", "\x01") +
                                       text("auth", "a") + number("vers", 2));
  // Each of the bad fields has a usable size, so the reader can step over it and go on. The "flag"
  // field is 9 bytes long, and "auth" is still found behind it, so the step is the exact size and
  // not one rounded up to four.
  std::vector<Entry> entries = readOk(collectiveOf(dire));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 0u);
  EXPECT_EQ(entries[0].name, nullptr);
  EXPECT_EQ(entries[0].flags, 0u);
  EXPECT_EQ(entries[0].author, "a");
  EXPECT_EQ(entries[0].version, 2u);
}

// The collective can be a range of a larger file, as when it is carried
// inside another: the directory offset counts from the range's start.
TEST(CollectiveRead, InsideASubFile) {
  std::string outer = std::string("prefix--") + kOneEntry + "trailer";
  MemoryFile memory(outer);
  // The range starts behind the 8 bytes of "prefix--" and ends before "trailer". The stored offset
  // 21 then means byte 29 of the outer file.
  sysfile_subfile(memory.f, 8, kOneEntry.size());
  std::vector<Entry> entries;
  EXPECT_EQ(readDirectory(memory.f, &entries, nullptr), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, gensym("abc"));
}

// ---- the debugging trace ----

TEST(CollectiveRead, TraceNamesEveryField) {
  std::string dire = chunk("dire", number("type", 0) + text("fnam", "abc") + number("sz32", 5) +
                                       number("of32", 16) + number("vers", 0) + number("rsrc", fourcc("STR ")) +
                                       number("rsid", 128) + text("rnam", "names") + text("auth", "who") +
                                       number("crea", fourcc("TRVO")) + number("cvrs", 2) + number("comp", 255) +
                                       number("flag", 0) + number("mdat", 0) + number("cksm", 9));
  // Zero values are traced differently by field: in the first entry "vers" and "flag" give no
  // line, while a zero type and date are named as such. This second entry has them set, so their
  // lines appear. Flags are printed in hexadecimal, 0x11 as 11.
  std::string second = chunk("dire", number("type", fourcc("TEXT")) + number("vers", 4) + number("flag", 0x11) +
                                         number("mdat", 0xD0000000u));
  std::string file = collectiveOf(dire + chunk("pad ", "") + second);
  zel::test::TestConsole console;
  MemoryFile memory(file);
  std::vector<Entry> entries;
  // Only its address matters: the trace prints it to identify the collective.
  int marker = 0;
  zel::collective::Trace trace{&marker, "My.zlf"};
  ASSERT_EQ(readDirectory(memory.f, &entries, &trace), 0);
  t_datetime d;
  // The expected date is made with the same conversion the library offers, so the test does not
  // fix a calendar date of its own.
  systime_secondstodate(0xD0000000u, &d);
  char date[128];
  snprintf(date, sizeof date, "  file mod date: %d/%d/%d, %d:%d:%d\n", d.month, d.day, d.year, d.hour, d.minute,
           d.second);
  char self[32];
  snprintf(self, sizeof self, "%lx", (unsigned long)(uintptr_t)&marker);
  const std::vector<std::string> expected = {
      std::string("xpcoll ") + self + " (My.zlf) reading directory: starts at offset 16\n",
      "--- chunk type dire:\n",
      "  filetype: <zero>\n",
      "  filename: abc\n",
      "  size: 5\n",
      "  offset: 16\n",
      "  resource type: STR \n",
      "  resource id: 128\n",
      "  resource name: names\n",
      "  author info: who\n",
      "  creator type: TRVO\n",
      "  creator version: 2\n",
      "  compression data: ff\n",
      "  file mod date is zero\n",
      "  checksum: 9\n",
      "-------\n",
      "--- chunk type pad :\n",
      "--- chunk type dire:\n",
      "  filetype: TEXT\n",
      "  version: 4\n",
      "  item flags: 11\n",
      date,
      "-------\n",
      std::string("---- end of directory for ") + self + " (My.zlf)\n",
  };
  std::vector<std::string> got;
  for (const auto &line : console.lines()) got.push_back(line.text);
  // Comparing the whole list also checks the order and that nothing extra is printed. The "pad "
  // chunk gets its name line but no closing rule, since it is not an entry.
  EXPECT_EQ(got, expected);
}

TEST(CollectiveRead, TraceOfFailures) {
  int marker = 0;
  zel::collective::Trace trace{&marker, "Bad"};
  char self[32];
  snprintf(self, sizeof self, "%lx", (unsigned long)(uintptr_t)&marker);
  struct Row {
    std::string file;
    std::vector<std::string> lines;
  };
  std::string wrongTag = kEmpty;
  // In an empty collective the directory tag is at 16. The offset's low half is at 12, so the
  // other file points to 500 although it has just 24 bytes.
  wrongTag.replace(16, 4, "dirx");
  std::string far = kEmpty;
  far.replace(12, 4, be32(500));
  const Row rows[] = {
      {"", {std::string("xpcoll ") + self + " (Bad) error -39 getting header\n"}},
      {wrongTag,
       {std::string("xpcoll ") + self + " (Bad) reading directory: starts at offset 16\n",
        "the first chunk is dirx, not dlst, bailing\n"}},
      {far,
       {std::string("xpcoll ") + self + " (Bad) reading directory: starts at offset 500\n",
        std::string("xpcoll ") + self + " (Bad) error -39 seeking to 500\n"}},
  };
  for (const Row &row : rows) {
    // A new console for each row keeps the lines of one failure out of the next comparison.
    zel::test::TestConsole console;
    MemoryFile memory(row.file);
    std::vector<Entry> entries;
    // The error -39 appears in the trace, while the caller gets -1 whatever the cause.
    EXPECT_EQ(readDirectory(memory.f, &entries, &trace), -1);
    std::vector<std::string> got;
    for (const auto &line : console.lines()) got.push_back(line.text);
    EXPECT_EQ(got, row.lines);
  }
}

TEST(CollectiveRead, FromAFileOnDisk) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("c.zlf", kOneEntry));
  t_filehandle f = zel::sysfile::newDiskFile(open(folder.file("c.zlf").c_str(), O_RDONLY), 0);
  std::vector<Entry> entries;
  EXPECT_EQ(readDirectory(f, &entries, nullptr), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, gensym("abc"));
  sysfile_close(f);
  // Cut inside the directory, the file gives a read error.
  ASSERT_TRUE(folder.write("cut.zlf", kOneEntry.substr(0, 60)));
  // The 60 bytes hold the full header and the start of the "dlst" at 21, but the directory claims
  // to run to 121.
  f = zel::sysfile::newDiskFile(open(folder.file("cut.zlf").c_str(), O_RDONLY), 0);
  // Removes the entry left from the first read, so the failing read starts with an empty list.
  entries.clear();
  EXPECT_EQ(readDirectory(f, &entries, nullptr), -1);
  sysfile_close(f);
}
