// Reading XML property lists, such as a bundle's "Contents/Info.plist".
// Not part of the host API.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace zel::plist {

// An information list is a few kilobytes; anything far larger is no list.
constexpr size_t kMaxListBytes = 1 << 20;

// The top-level string values of the list's dictionary. False when the text
// is no readable property list; what was read before the fault stays in out.
bool readTopLevelStrings(const std::string &xml, std::map<std::string, std::string> &out);
// The same for a file of at most kMaxListBytes.
bool readFile(const std::string &path, std::map<std::string, std::string> &out);

}  // namespace zel::plist
