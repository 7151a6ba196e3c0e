// Copying and moving single items between native paths, and finding the
// bundle folder that holds running code.

#include "zel/fileutil.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "kernel/sys/fileutil_internal.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// This application's bundle identifier.
constexpr const char *kApplicationIdentifier = "com.tarvo.zel";
// Image paths are looked at up to this many bytes, as the platform's were.
constexpr size_t kMaxImagePath = 2047;

// Removes "." segments, doubled and trailing separators, so two texts of one
// path compare equal.
std::string tidy(const char *path) {
  std::string out;
  const char *p = path;
  while (*p) {
    while (*p == '/') ++p;
    const char *end = std::strchr(p, '/');
    size_t n = end ? (size_t)(end - p) : std::strlen(p);
    if (n && !(n == 1 && p[0] == '.')) {
      out += '/';
      out.append(p, n);
    }
    p += n;
  }
  if (path[0] != '/' && !out.empty()) out.erase(0, 1);
  return out.empty() ? (path[0] == '/' ? "/" : ".") : out;
}

// The common steps of a copy or a move onto a native path: the same item is
// nothing to do; a folder is never overwritten.
short transfer(const char *src, const char *dst, bool move) {
  if (!src || !dst) return -1;
  if (tidy(src) == tidy(dst) || zel::fileutil::sameItem(src, dst)) return 0;
  if (zel::fileutil::kindOf(dst) == zel::fileutil::Kind::Folder) {
    error("path: refusing to overwrite folder in %s: %s\n", move ? "move" : "copy", dst);
    return -1;
  }
  return move ? zel::fileutil::moveReplacing(src, dst) : zel::fileutil::copyReplacing(src, dst, {});
}

char *newText(const std::string &text) {
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

namespace zel::fileutil {

std::string enclosingBundle(const std::string &imagePath) {
  std::string path = imagePath.substr(0, kMaxImagePath);
  std::string first;
  for (size_t at = path.rfind("Contents"); at != std::string::npos; at = path.rfind("Contents")) {
    // The bundle folder ends before the separator in front of "Contents".
    path.erase(at > 0 ? at - 1 : 0);
    if (path.empty()) break;
    if (first.empty()) first = path;
    if (strcasecmp(bundleIdentifier(path).c_str(), kApplicationIdentifier) == 0) return path;
  }
  return first;
}

}  // namespace zel::fileutil

extern "C" {

short cocoa_utils_copyfile(const char *src, const char *dst) { return transfer(src, dst, false); }

short cocoa_utils_movefile(const char *src, const char *dst) { return transfer(src, dst, true); }

char *GetCurrentlyExecutingBundleOfFunction(const void *function) {
  std::string bundle = zel::fileutil::enclosingBundle(zel::fileutil::imagePathOf(function));
  return bundle.empty() ? nullptr : newText(bundle);
}

char *GetCurrentlyExecutingBundle(void) {
  return GetCurrentlyExecutingBundleOfFunction(reinterpret_cast<const void *>(&GetCurrentlyExecutingBundle));
}

}  // extern "C"
