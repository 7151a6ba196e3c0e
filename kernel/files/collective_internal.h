// The collective file format: one file carrying many entries' bytes and a
// directory describing them. All integers are big-endian; the header and
// the directory are chunks (tag, size of the whole chunk, content):
//
//   0   "zl@c", 16, directory offset (64-bit)
//   16  the bytes of every entry, in the order they were added
//   ... "dlst" chunk of one "dire" chunk per entry, each holding field
//       chunks: numbers (12 bytes) and zero-ended texts padded to 4 bytes
//
// Opening collectives as volumes and packing them are built on this; here
// are only the bytes. Not part of the host API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/files/pathobject_internal.h"
#include "zel/sysfile.h"
#include "zel/zel_types.h"

namespace zel::collective {

using zel::files::fourcc;

// Entry flags.
enum : uint32_t {
  kFlagOpenAsDocument = 1,
  kFlagHidden = 2,
  kFlagExtract = 8,
  kFlagMainPatcher = 16,
  kFlagLowPriority = 32,
  kFlagNeverMerge = 64,
};

// What merging does with an entry (XPCENTRY_MERGE_*); a new entry uses the
// collective's bytes.
enum class Merge : long { Unknown = 0, Nothing = 1, UseCollective = 2, UseDisk = 3 };

// One entry of a directory. A null name means none (no "fnam"); the empty
// symbol is a name of no characters.
struct Entry {
  t_symbol *name = nullptr;  // case kept
  t_symbol *key = nullptr;   // the name in lower case, for look-up
  t_fourcc type = 0;
  uint32_t offset = 0;       // absolute file offset of the bytes
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t version = 0;
  t_fourcc resourceType = 0;  // entries of type "rsrc" only
  uint32_t resourceId = 0;
  std::string resourceName;
  std::string author;
  t_fourcc creator = 0;
  uint32_t creatorVersion = 0;
  uint32_t compression = 0;   // kept, not interpreted
  uint32_t checksum = 0;      // read and kept, never checked or written
  uint32_t modified = 0;      // seconds since 1904; 0 is unknown
  Merge merge = Merge::UseCollective;
};

// Where the debugging trace of a reading names the collective; null turns
// the trace off.
struct Trace {
  const void *collective;
  const char *name;
};

// Texts read from a directory are kept to this many bytes.
constexpr size_t kMaxText = 511;
constexpr size_t kHeaderSize = 16;

// Reads the directory of the collective open in f, appending its entries
// in file order. 0, or -1 when the header, the position of the directory
// or the "dlst" chunk cannot be read; entries appended before then stay.
// A malformed chunk inside the directory ends the reading of the chunk
// holding it; a malformed field is skipped.
long readDirectory(t_filehandle f, std::vector<Entry> *entries, const Trace *trace);

// Writing, in this order: begin, add each entry, end.
// Empties the file and writes a header with no directory yet. 0 or a code.
long beginWriting(t_filehandle f);
// Appends count bytes as the entry's data and sets its offset and size.
// -1 (nothing written) when they would start or end past 4 GiB, which the
// directory cannot describe; else 0 or the write's code.
long addEntry(t_filehandle f, const void *bytes, uint64_t count, Entry *entry);
// Writes the directory of the entries after the data and its offset into
// the header. 0 or a code.
long endWriting(t_filehandle f, const std::vector<Entry> &entries);

// --- chunk bytes, shared by the reader and the writer ---
namespace chunk {

constexpr uint32_t kHeaderBytes = 8;  // tag and size

inline uint32_t load32(const unsigned char *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

inline void store32(unsigned char *p, uint32_t v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

}  // namespace chunk

}  // namespace zel::collective
