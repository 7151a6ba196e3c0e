// Reading XML property lists, such as a bundle's "Contents/Info.plist".
// Not part of the host API.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace zel::plist {

// An information list is a few kilobytes; anything far larger is no list.
constexpr size_t kMaxListBytes = 1 << 20;

using Strings = std::map<std::string, std::string>;

// What is read of a list: the string values of its top-level dictionary, and
// for each dictionary held there (by its key) that dictionary's string values.
// Anything deeper, and values of other kinds, are skipped.
struct List {
  Strings strings;
  std::map<std::string, Strings> dictionaries;
};

// False when the text is no readable property list; what was read before the
// fault stays in out.
bool read(const std::string &xml, List &out);
// The same for a file of at most kMaxListBytes.
bool readFile(const std::string &path, List &out);

// Only the top-level string values.
bool readTopLevelStrings(const std::string &xml, Strings &out);
bool readFile(const std::string &path, Strings &out);

}  // namespace zel::plist
