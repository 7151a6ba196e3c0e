// Writes zip archives for tests with minizip's writer, hostile ones too:
// any entry name, links and other file types by their stored Unix mode, and
// entries whose stored sizes lie about what they inflate to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel::test {

struct ZipEntry {
  std::string name;   // stored as given ("a/", "../x", "/abs", ...)
  std::string data;   // the bytes, or a link's target
  uint32_t mode = 0;  // a Unix mode with its type bits; 0 for a plain entry
  // When set, the entry's data is stored deflated as is while the archive
  // claims this uncompressed size.
  int64_t claimedSize = -1;
};

// A regular file, a folder and a symbolic link entry.
ZipEntry fileEntry(const std::string &name, const std::string &data, uint32_t mode = 0100644);
ZipEntry folderEntry(const std::string &name);
ZipEntry linkEntry(const std::string &name, const std::string &target);

// Writes the archive; false when minizip refused anything.
bool writeZip(const std::string &path, const std::vector<ZipEntry> &entries);

}  // namespace zel::test
