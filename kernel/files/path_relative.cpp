// Predicates on path texts and the texts relative to a base folder that
// projects store ("./sub/file", "../sibling/file").

#include <cstring>
#include <string>
#include <vector>

#include "kernel/files/path_internal.h"

using namespace zel::files;

namespace {

// The boot form of an absolute text, else its absolute form; empty when
// neither can be made.
std::string bootOrAbsolute(const char *text) {
  char out[MAX_PATH_CHARS];
  if (path_nameconform(text, out, PATH_STYLE_ZEL, PATH_TYPE_BOOT) == 0 && out[0]) return out;
  if (path_nameconform(text, out, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) == 0 && out[0]) return out;
  return {};
}

bool namesFolder(const std::string &text) {
  FileRef ref;
  return fileref_fromstring_impl(ref, text.c_str(), true) == 0 && (ref.flags & FILEREF_FOLDER);
}

std::string volumePart(const std::string &text) { return text.substr(0, text.find('/')); }

// Where the run of whole leading components shared by a and b ends (just
// after its last "/").
size_t sharedRun(const std::string &a, const std::string &b) {
  size_t run = 0;
  for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
    if (a[i] == '/') run = i + 1;
  return run;
}

// Makes each "/"-separated part of rest a folder in the one before, from
// folder on, up to the first that fails.
void createParts(short folder, const std::string &rest) {
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(pos, end - pos);
    if (!part.empty() && path_createfolder(folder, part.c_str(), &folder) != 0) return;
    pos = end + 1;
  }
}

}  // namespace

extern "C" {

short path_namehasseparators(const char *name, short *full) {
  if (full) *full = 0;
  if (!name) return 0;
  const bool relstart = name[0] == ':' || (name[0] == '.' && (name[1] == '/' || name[1] == '\\'));
  const bool any = std::strpbrk(name, "/:\\") != nullptr;
  if (full)
    *full = relstart || name[0] == '/' || std::strpbrk(name, ":\\") != nullptr ? 1 : 0;
  return relstart || any ? 1 : 0;
}

short path_nameisrelative(const char *name, short *kind) {
  short k = 0;
  if (name && name[0] == ':')
    k = 1;
  else if (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
    k = 2;
  if (kind) *kind = k;
  return k != 0;
}

void path_finalseparator(char *text, long style) {
  if (!text || !*text) return;
  const size_t n = std::strlen(text);
  if (path_issep(text[n - 1]) || n >= MAX_PATH_CHARS - 1) return;
  text[n] = style == PATH_STYLE_BACKSLASH ? '\\' : style == PATH_STYLE_COLON ? ':' : '/';
  text[n + 1] = 0;
}

short path_torelativepath(short base, const char *target, char *out) {
  if (!out) return -1;
  out[0] = 0;
  char basetext[MAX_PATH_CHARS];
  if (!target || path_topathname(base, "", basetext) != 0) return -1;
  std::string b = bootOrAbsolute(basetext), t = bootOrAbsolute(target);
  if (b.empty() || t.empty()) return -1;
  if (!(b[0] == '/' && t[0] == '/') && volumePart(b) != volumePart(t)) {
    path_copycut(out, target);
    return -1;
  }
  for (std::string *s : {&b, &t})
    if (s->back() != '/' && namesFolder(*s)) *s += '/';
  std::string rel;
  if (b == t) {
    rel = ".";
  } else {
    const size_t run = sharedRun(b, t);
    const std::string baseRest = b.substr(run), targetRest = t.substr(run);
    if (baseRest.empty()) {
      rel = "./" + targetRest;
    } else {
      for (char c : baseRest)
        if (c == '/') rel += "../";
      rel += targetRest;
    }
  }
  if (rel.size() > 1 && rel.back() == '/') rel.pop_back();
  path_copycut(out, rel);
  return 0;
}

short path_fromrelativepath(short base, const char *relative, char *name, short *path,
                            short create) {
  if (!relative || !*relative) return -1;
  const std::string text = relative;
  const size_t first = text.find_first_of("/\\:");
  char sep = first == std::string::npos ? 0 : text[first];
  if (sep == ':' && first + 1 < text.size() && text[first + 1] == '/') sep = '/';
  if (sep == ':') return -1;

  long levels = 0;
  std::string rest;
  if (text == "..") {
    levels = 1;
  } else if (text != ".") {
    rest = text;
    if (sep) {
      const std::string here = std::string(".") + sep, up = std::string("..") + sep;
      if (rest.compare(0, here.size(), here) == 0) rest = rest.substr(here.size());
      size_t after = 0;
      for (size_t at = rest.find(up); at != std::string::npos; at = rest.find(up, at + up.size())) {
        ++levels;
        after = at + up.size();
      }
      rest = rest.substr(after);
    }
  }

  short folder = base;
  for (long i = 0; i < levels; ++i) {
    short parent = 0;
    char own[MAX_PATH_CHARS];
    if (path_getname(folder, own, &parent) != 0) return -1;
    if (parent == folder) {
      // A volume's root: on the last level the boot root stands for its
      // parent; with levels still to go there is nowhere to go.
      char ignored[MAX_PATH_CHARS];
      if (i + 1 < levels || path_frompathname("/", &parent, ignored) != 0) return -1;
    }
    folder = parent;
  }

  char foldertext[MAX_PATH_CHARS];
  if (path_topathname(folder, "", foldertext) != 0) return -1;
  std::string joined = foldertext;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += rest;
  char own[MAX_PATH_CHARS];
  short id = 0;
  if (path_frompathname(joined.c_str(), &id, own) != 0) {
    if (!create) return -1;
    createParts(folder, rest);
    if (path_frompathname(joined.c_str(), &id, own) != 0) return -1;
  }
  if (path) *path = id;
  if (name) std::strcpy(name, own);
  return 0;
}

}  // extern "C"
