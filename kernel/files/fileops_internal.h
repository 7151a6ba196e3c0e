// The system calls under the path layer's file operations: opening and
// creating files by native path, deleting and renaming single items,
// building a replacement beside a file, and the temporary folder's advisory
// lock files. Platform code (fileops_posix.cpp); every function returns 0 or
// a negative file code.
#pragma once

#include <string>

namespace zel::files::fileops {

// Permissions of path_opensysfile: 1 read, 2 write, 3 both.
short openFile(const std::string &native, short perm, int *fd);
// Opens native for reading and writing, creating it when missing; *created
// tells which.
short openOrCreate(const std::string &native, int *fd, bool *created);
// Gives an open file the access and modification times of another file.
void copyTimes(int fd, const std::string &from);
// True when the file can be opened for writing (nothing is changed).
short checkWritable(const std::string &native);
// Deletes a file or link (never what it points to) or an empty folder.
short deleteItem(const std::string &native);
// Renames within the file system; -48 when to exists.
short renameNoReplace(const std::string &from, const std::string &to);

// A new empty file beside target, with target's mode when target exists.
short createBeside(const std::string &target, int *fd, std::string *path);
// Writes the file at path (open as fd) to disk and renames it over target;
// on failure the file at path is removed and target stays as it was. fd is
// closed in every case.
short commitOver(int fd, const std::string &path, const std::string &target);
// True when the file open as fd holds the same bytes as the regular file
// target (false when target is missing or cannot be read).
bool sameContents(int fd, const std::string &target);
// Closes fd and removes the file at path.
void discard(int fd, const std::string &path);

enum class LockState { Held, Stale, Missing };
// Tries an exclusive advisory lock on an existing lock file without
// waiting: Held when someone holds it, else Stale (the file is removed).
LockState clearStaleLock(const std::string &native);
// Creates a lock file "<folder>/<prefix>XXXXXX" holding an exclusive lock,
// never visible under that name unlocked. *fd stays open until releaseLock.
short createLock(const std::string &folder, const char *prefix, int *fd, std::string *path);
void releaseLock(int fd, const std::string &path);

}  // namespace zel::files::fileops
