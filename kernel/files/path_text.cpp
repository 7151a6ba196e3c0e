// Path texts: splitting, last names, styles and separators, escaping plug-in
// names, normalising "." and "..", file URLs and absolute system texts.
// These work on texts only, except where a file is located first.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/filetypelist.h"
#include "zel/locatefile.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::files::path_copycut;
using zel::files::path_issep;

namespace {

// Copies each text into std::string, works on the copy and writes the result to the caller's
// buffer through path_copycut. Splitting, style and separator queries, plug-in name escaping and
// normalising look at characters alone. The conversions to a URL or an absolute path build on the
// path functions, and some also locate files or register folders, so their results depend on what
// exists. They clear the output before the first lookup.
constexpr size_t kMaxSystemText = 511;  // the absolute system path's buffer

std::string withoutFinalSep(std::string text) {
  if (!text.empty() && path_issep(text.back())) text.pop_back();
  return text;
}

// Empty parts are dropped, so leading, doubled and final separators vanish: "a//b/" gives "a" and
// "b", and an empty text gives no parts.
std::vector<std::string> splitAt(const std::string &text, char sep) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(sep, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::string joinWith(const std::vector<std::string> &parts, char sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// A text that starts at a root or relative prefix: ".." pops what it can;
// at the top a relative text keeps it (it climbs out of its base) and a
// rooted text drops it (the parent of the root is the root).
std::string normaliseFromPrefix(const std::string &prefix, const std::string &body, char sep,
                                bool keepLeadingUp) {
  // With '/', the body "a/../../b" pops "a" at the first "..". The second finds nothing to pop:
  // after the prefix "./" it is kept, giving "./../b", and after "/" it is dropped, giving "/b". A
  // kept ".." is never popped by a later one, so "../.." stays two levels up.
  std::vector<std::string> kept;
  for (const std::string &c : splitAt(body, sep)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (keepLeadingUp)
        kept.push_back(c);
      continue;
    }
    kept.push_back(c);
  }
  return prefix + joinWith(kept, sep);
}

// The first component names the volume and is never removed; a ".." that
// would remove it ends the text there.
std::string normaliseOnVolume(const std::string &text, char sep) {
  std::vector<std::string> kept;
  for (const std::string &c : splitAt(text, sep)) {
    if (c == ".") continue;
    if (c == "..") {
      // "Vol:/a/../../b" pops "a", then stops at the second ".."; "b" is never reached and the
      // result is "Vol:/".
      if (kept.size() <= 1) break;
      kept.pop_back();
      continue;
    }
    kept.push_back(c);
  }
  std::string out = joinWith(kept, sep);
  // joinWith puts nothing after the last part, so a volume standing alone needs its separator
  // added back.
  if (kept.size() == 1) out += sep;
  return out;
}

}  // namespace

extern "C" {

// Splits at the last separator that is not the final character. Either output may be null, and a
// null text counts as empty.
void path_splitnames(const char *text, char *folder, char *name) {
  const std::string t = text ? text : "";
  std::string f, n;
  size_t split = std::string::npos;
  // The first index tested is the last but one, so a final separator never splits: "a/b/" splits
  // at index 1 into "a" and "b". Texts shorter than two characters skip the loop.
  for (size_t i = t.size() >= 2 ? t.size() - 1 : 0; i-- > 0;)
    if (path_issep(t[i])) {
      split = i;
      break;
    }
  if (split == std::string::npos) {
    // Without a split the whole text is the folder and the name stays empty, whereas path_lastname
    // returns such a text as the name.
    f = withoutFinalSep(t);
  } else {
    f = t.substr(0, split);
    n = withoutFinalSep(t.substr(split + 1));
  }
  if (folder) path_copycut(folder, f);
  if (name) path_copycut(name, n);
}

void path_lastname(const char *text, char *name) {
  const std::string t = text ? text : "";
  size_t split = std::string::npos;
  for (size_t i = t.size() >= 2 ? t.size() - 1 : 0; i-- > 0;)
    if (path_issep(t[i])) {
      split = i;
      break;
    }
  path_copycut(name, withoutFinalSep(split == std::string::npos ? t : t.substr(split + 1)));
}

// The first '/' or ':' decides, so "Vol:/a" gives 3 and "Vol:a" gives 2. A backslash counts only
// straight after that colon; "a\b" gives -1. Reading p[1] is fine at the end of the text, where it
// is the terminating zero.
short path_getstyle(const char *text) {
  if (!text) return -1;
  for (const char *p = text; *p; ++p) {
    if (*p == '/') return 3;
    if (*p == ':') {
      if (p[1] == '/') return 3;
      if (p[1] == '\\') return 4;
      return 2;
    }
  }
  return -1;
}

// A colon followed by '/' only ends the volume name, so "Vol:/a" gives '/' while "Vol:a" gives
// ':'. The 0 for a text without separators makes path_normalize return at once.
char path_getseparator(const char *text) {
  if (!text) return 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '/' || *p == '\\') return *p;
    if (*p == ':') return p[1] == '/' ? '/' : ':';
  }
  return 0;
}

// The result holds no separator, so a plug-in name can stand as one component of a path;
// path_desanitizeplugname turns the codes back.
void path_sanitizeplugname(const char *text, char *out) {
  std::string s;
  for (const char *p = text ? text : ""; *p; ++p) {
    if (*p == '/')
      s += "&#47;";
    else if (*p == ':')
      s += "&#58;";
    else if (*p == '\\')
      s += "&#92;";
    else
      s += *p;
  }
  path_copycut(out, s);
}

void path_desanitizeplugname(const char *text, char *out) {
  const std::string t = text ? text : "";
  std::string s;
  size_t i = 0;
  while (i < t.size()) {
    // Only "&#" followed by a digit is a code; any other '&' is copied as it stands. In "a&#47;b"
    // the digits add up to 4 * 10 + 7 = 47, a '/', and reading goes on after the semicolon.
    if (t[i] == '&' && i + 2 < t.size() && t[i + 1] == '#' && t[i + 2] >= '0' && t[i + 2] <= '9') {
      unsigned code = 0;
      for (size_t j = i + 2; j < t.size() && t[j] >= '0' && t[j] <= '9'; ++j)
        code = code * 10 + static_cast<unsigned>(t[j] - '0');
      // Only the low eight bits count, so 303 gives the same character as 47.
      s += static_cast<char>(code & 0xff);
      const size_t semi = t.find(';', i + 2);
      i = semi == std::string::npos ? t.size() : semi + 1;
      continue;
    }
    s += t[i++];
  }
  path_copycut(out, s);
}

void path_normalize(char *text, char sep) {
  if (!text || !sep) return;
  const std::string t = text;
  if (t.find(sep) == std::string::npos) return;
  const std::string up = std::string(1, sep) + ".." + sep;
  const std::string here = std::string(1, sep) + "." + sep;
  // A "." or ".." at the very end has no separator after it and needs the test of the tail. Texts
  // that return here keep doubled and final separators, which a rebuilt text loses.
  if (t.find(up) == std::string::npos && t.find(here) == std::string::npos) {
    const size_t last = t.rfind(sep);
    const std::string tail = last + 1 < t.size() ? t.substr(last + 1) : std::string();
    if (tail != "." && tail != "..") return;
  }
  std::string out;
  if (t[0] == sep && sep != ':')
    out = normaliseFromPrefix(std::string(1, sep), t.substr(1), sep, false);
  else if (t[0] == sep)  // the colon style's relative prefix
    out = normaliseFromPrefix(":", t.substr(1), sep, true);
  else if (t.size() >= 2 && t[0] == '.' && t[1] == sep)
    out = normaliseFromPrefix(std::string(".") + sep, t.substr(2), sep, true);
  else
    out = normaliseOnVolume(t, sep);
  path_copycut(text, out);
}

short path_tourl(const char *text, char *url) {
  if (!text || !url) return -1;
  url[0] = 0;
  std::string name = text, tail;
  size_t cut = name.find('#');
  if (cut == std::string::npos) cut = name.find('?');
  // The locator must see the file name alone: "a.html#top" is looked up as "a.html", and "#top" is
  // added back unescaped at the end.
  if (cut != std::string::npos) {
    tail = name.substr(cut);
    name.resize(cut);
  }
  short path = 0;
  t_fourcc type = 0;
  char found[MAX_PATH_CHARS], abs[MAX_PATH_CHARS], slash[MAX_PATH_CHARS];
  path_copycut(found, name);
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return -1;
  if (path_topathname(path, found, abs) != 0) return -1;
  if (path_nameconform(abs, slash, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) return -1;
  std::string out = "file://";
  for (const char *p = slash; *p; ++p) {
    if (*p == ' ')
      out += "%20";
    else
      out += *p;
  }
  path_copycut(url, out + tail);
  return 0;
}

short path_toabsolutesystempath(short path, const char *name, char *out) {
  if (!out) return -1;
  out[0] = 0;
  char text[MAX_PATH_CHARS];
  const short err = path_topotentialname(path, name, text, 0);
  if (err) return err;
  // "Vol:/a/b" becomes "/Volumes/Vol/a/b": the colon is dropped and the slash after it does the
  // joining. A text without a colon is copied as it is.
  const char *colon = std::strchr(text, ':');
  if (colon)
    path_copycut(out, "/Volumes/" + std::string(text, static_cast<size_t>(colon - text)) + (colon + 1), kMaxSystemText);
  else
    path_copycut(out, text, kMaxSystemText);
  return 0;
}

short path_toabsoluteplatformpath(short path, const char *name, char *out, short potential) {
  if (!out) return -1;
  out[0] = 0;
  char text[MAX_PATH_CHARS];
  const short err = potential ? path_topotentialname(path, name, text, 0)
                              : path_topathname(path, name, text);
  if (err) return err;
  return path_nameconform(text, out, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
}

// Tries the locator with the type list first, then the search for the name in a path, and last
// reads the name as a path text of its own. Returns 1 when that text cannot be parsed, registered
// or conformed, and -1 for the other failures.
short path_absolutepath_filetypelist(char *out, const char *name, const t_filetypelist *list) {
  if (!out) return -1;
  out[0] = 0;
  if (!name || !*name) return -1;
  char found[MAX_PATH_CHARS];
  path_copycut(found, name);
  short path = 0;
  t_filetypelist_entry entry{};
  if (path_locatefile_filetypelist(found, &path, &entry, list) == 0)
    return path_topathname(path, found, out) == 0 ? 0 : -1;
  if (path_nameinpath(name, 0, &path) == 0) return path_topathname(path, name, out) == 0 ? 0 : -1;
  zel::files::PathObject folder;
  char file[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
  if (zel::files::pathobject_parse(name, folder, file, 0) != 0) return 1;
  // Registering is lasting: the table does not give slots back, so a new folder keeps its id even
  // if the file is then not found.
  if (!zel::files::pathobject_genpath_pack(folder)) return 1;
  if (path_nameconform(name, conformed, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) != 0) return 1;
  zel::files::PathObject again;
  if (zel::files::pathobject_parse(conformed, again, file, 0) != 0) return -1;
  const short id = zel::files::pathobject_genpath_pack(again);
  t_fileinfo info{};
  // The id is tested first because 0 stands for the default path in the table, and the file would
  // be looked for in the wrong folder.
  if (!id || path_fileinfo(file, id, &info) != 0 || !filetypelist_file_matches(list, file, info.type, nullptr))
    return -1;
  path_copycut(out, conformed);
  return 0;
}

short path_absolutepath(t_symbol **out, const char *name, const t_fourcc *types, short count) {
  if (out) *out = nullptr;
  t_filetypelist *list = filetypelist_from_types(types, count > 0 ? count : 0);
  if (!list) return -1;
  char text[MAX_PATH_CHARS];
  const short err = path_absolutepath_filetypelist(text, name, list);
  // Freed before err is looked at, so success and failure both release the list. The symbol is
  // made from text, which does not depend on it.
  sysmem_freeptr(list);
  if (err == 0 && out) *out = gensym(text);
  return err;
}

void path_test(const char *name) {
  char text[MAX_PATH_CHARS];
  const short err = path_topathname(0, name, text);
  post("result is %d", err);
  if (err == 0) post("filename is %s and vol is %d", text, 0);
}

}  // extern "C"
