// Whole-item file operations on native paths, under the file utilities and
// the path layer's folder operations. The bodies are platform code
// (fileutil_posix.cpp). Every operation returns 0 or a negative file code
// (fileerr_internal.h).
#pragma once

#include <string>
#include <vector>

namespace zel::fileutil {

enum class Kind { None, File, Folder, Other };

// What is at the path, following a final symbolic link.
Kind kindOf(const std::string &path);
// True when both paths name the same file (device and inode).
bool sameItem(const std::string &a, const std::string &b);

// Removes a file, link or whole folder tree; links are never followed.
short removeItem(const std::string &path);

// Copies a file, link or folder tree to dst, which must not exist. An item
// whose path below dst contains one of the skip texts is left out (a folder
// with everything in it). Modes and modification times are kept.
short copyItem(const std::string &src, const std::string &dst, const std::vector<std::string> &skip);
// Moves src to dst, which must not exist; across volumes by copying.
short moveItem(const std::string &src, const std::string &dst);
// As copyItem and moveItem, replacing what is at dst. A copy is built beside
// dst and renamed into place, so dst stays as it was when the copy fails; a
// move puts the old item aside and back when the move fails.
short copyReplacing(const std::string &src, const std::string &dst, const std::vector<std::string> &skip);
short moveReplacing(const std::string &src, const std::string &dst);
// Puts what make() writes at a temporary path in dst's folder in place of dst,
// so that a make() that fails leaves dst as it was. make() gets the
// temporary path, which does not exist yet.
template <typename Make>
short replaceItem(const std::string &dst, Make make);

// Removes an extended attribute from the item (not following a link) and,
// with recurse, from every item below it. Failures are ignored.
void removeXattr(const std::string &path, const char *attribute, bool recurse);

// The file of the loaded image that holds the address ("" when unknown).
std::string imagePathOf(const void *address);
// The running program's file ("" when unknown).
std::string programPath();
// The value of "CFBundleIdentifier" in <bundle>/Contents/Info.plist, or "".
std::string bundleIdentifier(const std::string &bundle);
// The string under a top-level key of <bundle>/Contents/Info.plist, or "".
std::string bundleString(const std::string &bundle, const char *key);

// The bundle folder holding the image at imagePath: the nearest enclosing
// folder before a "Contents" whose bundle identifier is this
// application's, else the innermost one; "" when there is none.
std::string enclosingBundle(const std::string &imagePath);

// --- template bodies -------------------------------------------------------

// A fresh empty folder beside path, for building a replacement ("" on
// failure, with *err set).
std::string reserveBeside(const std::string &path, short *err);
// Swaps the item built at tmp into dst (dst may exist), then removes the
// reserve folder and the old item.
short commitReplacement(const std::string &reserve, const std::string &tmp, const std::string &dst);

template <typename Make>
short replaceItem(const std::string &dst, Make make) {
  short err = 0;
  std::string reserve = reserveBeside(dst, &err);
  if (reserve.empty()) return err;
  std::string tmp = reserve + "/item";
  err = make(tmp);
  if (err) {
    removeItem(reserve);
    return err;
  }
  return commitReplacement(reserve, tmp, dst);
}

}  // namespace zel::fileutil
