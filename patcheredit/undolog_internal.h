// The file operations of the crash-recovery log, by native path
// (undolog_posix.cpp). The log holds a user's unsaved edits, so it is made
// readable by the user only, and a rewrite goes to a new file beside it
// that is renamed over it: an interrupted write leaves the old log whole.
#pragma once

#include <cstddef>
#include <string>

namespace zel::patcheredit::undolog {

// Creates the file (owner-only) unless it exists; 0, or -1.
int createFile(const std::string &native);
// Replaces the file's contents by the bytes; 0, or -1 (the old file stays).
int replaceFile(const std::string &native, const char *bytes, size_t length);
// The whole file; false when it cannot be read.
bool readFile(const std::string &native, std::string &text);
// The native path of a log name in the default folder, where logs live.
bool nativePath(const char *name, std::string &native);

}  // namespace zel::patcheredit::undolog
