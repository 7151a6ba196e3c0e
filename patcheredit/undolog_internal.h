// The file operations of the crash-recovery log, by native path
// (undolog_posix.cpp). The log holds a user's unsaved edits, so it is made
// readable by the user only, and a rewrite goes to a new file beside it
// that is renamed over it: an interrupted write leaves the old log whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zel::patcheredit::undolog {

// Creates the file (owner-only) unless it exists; 0, or -1.
int createFile(const std::string &native);
// Replaces the file's contents by the bytes; 0, or -1 (the old file stays).
int replaceFile(const std::string &native, const char *bytes, size_t length);
// The whole file; false when it cannot be read.
bool readFile(const std::string &native, std::string &text);
// The native path of a log name: in the default folder, where logs live,
// or in the program's data folder when the default one takes no files.
bool nativePath(const char *name, std::string &native);
// The native path of a log name in the folder of that path id (0: as above).
bool nativePath(short folder, const char *name, std::string &native);
// The path id of the folder a new log is made in, fixed for the log's life:
// the default folder follows every file opened. 0 when there is none.
short homeFolder();
// The folders logs may be in: the one nativePath uses first.
std::vector<std::string> folders();
// Whether the folder exists and this process may make files in it.
bool writableFolder(const std::string &folder);
// Makes the folder, owner-only, unless it exists; false when it is not there.
bool makeFolder(const std::string &folder);
// The names of the folder's entries, and a file's modification time in
// seconds (0 when there is no such file).
std::vector<std::string> entries(const std::string &folder);
double modifiedTime(const std::string &native);
// This process as "<pid>:<start time>", which a later process with the same
// number does not repeat, and whether the process of such a mark still runs.
std::string processMark();
bool processRunning(const std::string &mark);

}  // namespace zel::patcheredit::undolog
