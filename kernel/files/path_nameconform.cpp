// The path-text converter: reads any accepted way of writing a path (an
// absolute text on a volume, relative to the application folder, relative to
// the boot volume, or on one of the named volumes) and writes it in the form
// and separators asked for. Every other path operation goes through it, so
// its output forms are part of every stored path.
//
// It keeps no state. A text is read once into its kind, head and remainder;
// forms that need a folder ask for that folder's absolute text, converted
// with type 0 in the requested style.
//
// A named volume stands for a folder and a text on it names something inside
// that folder: a remainder whose ".." components would climb above the folder
// ("TRV:/../../x", often from a document) is refused rather than followed.
//
// Folder names on Linux differ by case, so a text lies in a folder only when
// it begins with the folder's text byte for byte.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/core/interfaces.h"

namespace zel::files {

namespace {

constexpr size_t kMaxText = MAX_PATH_CHARS - 1;

struct Style {
  char sep;
  const char *rel;       // relative prefix
  const char *home;      // home prefix
  const char *volmark;   // after a volume name
  const char *bootroot;  // the boot volume's root
};

constexpr Style kColon{':', ":", "~:", ":", "^:"};
constexpr Style kBackslash{'\\', ".\\", "~\\", ":\\", "\\"};
constexpr Style kSlash{'/', "./", "~/", ":/", "/"};

const Style &styleFor(long style) {
  if (style == PATH_STYLE_COLON) return kColon;
  if (style == PATH_STYLE_BACKSLASH) return kBackslash;
  return kSlash;
}

struct NamedVolume {
  const char *name;
  int kind;
};

// In the order the first component is compared with them.
constexpr NamedVolume kNamedVolumes[] = {
    {"TRV", PATH_TYPE_SUPPORT},       {"Desktop", PATH_TYPE_DESKTOP},
    {"~", PATH_TYPE_TILDE},           {"Tempfolder", PATH_TYPE_TEMPFOLDER},
    {"Userzel", PATH_TYPE_USERZEL},   {"TRV_AU", PATH_TYPE_PLUGININFO},
    {"TRV_VST3", PATH_TYPE_PLUGININFO}, {"TRV_VST", PATH_TYPE_PLUGININFO},
    {"Package", PATH_TYPE_PACKAGE},   {"Project", PATH_TYPE_PROJECT},
    {"Patcher", PATH_TYPE_PATCHER},
};

struct PluginInfo {
  const char *volume;
  const char *folder;
  const char *suffix;
};

constexpr PluginInfo kPluginInfo[] = {
    {"TRV_AU", "AudioUnits", ".auinfo"},
    {"TRV_VST3", "VST3s", ".vst3info"},
    {"TRV_VST", "VSTs", ".vstinfo"},
};

// The first letter in either case, the others exactly.
bool volumeMatches(const std::string &component, const char *name) {
  if (component.size() != std::strlen(name) || component.empty()) return false;
  if (std::tolower(static_cast<unsigned char>(component[0])) !=
      std::tolower(static_cast<unsigned char>(name[0])))
    return false;
  return component.compare(1, std::string::npos, name + 1) == 0;
}

constexpr unsigned kindBit(int kind) { return 1u << kind; }

template <typename... K>
constexpr unsigned kinds(K... k) {
  return (0u | ... | kindBit(k));
}

// A text read once: its kind, the head of the output and the remainder.
struct Reading {
  int kind = PATH_TYPE_ABSOLUTE;
  std::string head;
  std::string rest;     // separators replaced by the style's
  std::string rawrest;  // as written
  std::string volume;   // the first component, for volume kinds
  short folder = 0;     // the project's or patcher's folder (kinds 13, 14)
};

// Step 3: a leading ".." and system "Volumes" texts.
std::string rewrite(const char *src, const Style &st) {
  std::string text = src;
  if (text.size() >= 3 && text[0] == '.' && text[1] == '.' && path_issep(text[2])) text = "./" + text;
  if (text.size() >= 9 && text.compare(1, 7, "Volumes") == 0) {
    size_t end = 9;
    while (end < text.size() && !path_issep(text[end])) ++end;
    const std::string name = text.substr(9, end - 9);
    if (!name.empty()) {
      while (end < text.size() && path_issep(text[end])) ++end;
      text = name + st.volmark + text.substr(end);
    }
  }
  return text;
}

// Steps 4 and 5. False when a named volume's folder cannot be had.
bool readText(const std::string &text, const Style &st, Reading &r) {
  size_t restpos = 0;
  const char c0 = text.empty() ? 0 : text[0];
  const char c1 = text.size() > 1 ? text[1] : 0;
  if (c0 == '.' && (c1 == '/' || c1 == '\\')) {
    r.kind = PATH_TYPE_RELATIVE;
    r.head = st.rel;
    restpos = 2;
  } else if (c0 == ':') {
    r.kind = PATH_TYPE_RELATIVE;
    r.head = st.rel;
    restpos = 1;
  } else if (c0 == '/' || c0 == '\\' || c0 == '^') {
    r.kind = PATH_TYPE_BOOT;
    r.head = st.bootroot;
    restpos = path_issep(c1) ? 2 : 1;
  } else if (c0 == '~' && (c1 == 0 || path_issep(c1))) {
    r.kind = PATH_TYPE_TILDE;
    r.head = st.home;
    restpos = c1 ? 2 : 1;
  } else if (text.empty()) {
    r.kind = PATH_TYPE_ABSOLUTE;
  } else {
    size_t end = 0;
    while (end < text.size() && end < kMaxText && !path_issep(text[end])) ++end;
    r.volume = text.substr(0, end);
    restpos = end;
    for (int skipped = 0; skipped < 2 && restpos < text.size() && path_issep(text[restpos]); ++skipped)
      ++restpos;
    r.kind = PATH_TYPE_ABSOLUTE;
    for (const NamedVolume &v : kNamedVolumes)
      if (volumeMatches(r.volume, v.name)) {
        r.kind = v.kind;
        break;
      }
    r.head = r.volume + st.volmark;
  }
  r.rawrest = restpos < text.size() ? text.substr(restpos) : std::string();
  r.rest = r.rawrest;
  for (char &c : r.rest)
    if (path_issep(c)) c = st.sep;
  if (r.kind == PATH_TYPE_PROJECT) {
    t_object *project = links::current_project();
    if (!project) return false;
    r.folder = links::project_folder(project);
  } else if (r.kind == PATH_TYPE_PATCHER) {
    r.folder = links::patcher_folder();
    if (r.folder >= 0) return false;
  }
  return true;
}

std::string withFinalSep(std::string text, char sep) {
  if (text.empty() || text.back() != sep) text += sep;
  return text;
}

// Y(folder): the folder's absolute text in the style.
bool folderText(short id, long style, std::string &out) {
  if (id == 0) return false;
  char abs[MAX_PATH_CHARS], conv[MAX_PATH_CHARS];
  if (path_topathname(id, "", abs) != 0) return false;
  if (path_nameconform(abs, conv, style, PATH_TYPE_IGNORE) != 0) return false;
  out = conv;
  return true;
}

short namedVolumeFolder(const Reading &r) {
  switch (r.kind) {
    case PATH_TYPE_SUPPORT: return path_getsupportpath();
    case PATH_TYPE_DESKTOP: return path_desktopfolder();
    case PATH_TYPE_TILDE: return path_userfolder();
    case PATH_TYPE_TEMPFOLDER: return path_tempfolder();
    case PATH_TYPE_USERZEL: return path_userzelfolder();
    case PATH_TYPE_PROJECT:
    case PATH_TYPE_PATCHER: return r.folder;
    default: return 0;
  }
}

const PluginInfo *pluginInfoOf(const std::string &volume) {
  for (const PluginInfo &p : kPluginInfo)
    if (volumeMatches(volume, p.volume)) return &p;
  return nullptr;
}

// The plug-in information sub-folder of the settings folder (made sure of).
bool pluginFolderText(const char *folder, long style, std::string &out) {
  short settings = 0, sub = 0;
  if (preferences_path(nullptr, 1, &settings) != 0) return false;
  if (path_getpath(settings, folder, &sub) != 0) return false;
  return folderText(sub, style, out);
}

bool toAbsolute(const Reading &r, long style, const Style &st, std::string &out) {
  switch (r.kind) {
    case PATH_TYPE_RELATIVE: {
      std::string y;
      if (!folderText(path_getapppath(), style, y)) return false;
      out = withFinalSep(y, st.sep) + r.rest;
      return true;
    }
    case PATH_TYPE_BOOT:
      out = std::string(path_getboot()) + st.volmark + r.rest;
      return true;
    case PATH_TYPE_PLUGININFO: {
      const PluginInfo *info = pluginInfoOf(r.volume);
      std::string y;
      if (!info || !pluginFolderText(info->folder, style, y)) return false;
      out = withFinalSep(y, st.sep);
      if (!r.rawrest.empty()) {
        char encoded[MAX_PATH_CHARS];
        path_sanitizeplugname(r.rawrest.c_str(), encoded);
        out += encoded;
        out += info->suffix;
      }
      return true;
    }
    case PATH_TYPE_PACKAGE: {
      size_t end = 0;
      while (end < r.rawrest.size() && !path_issep(r.rawrest[end])) ++end;
      const std::string name = r.rawrest.substr(0, end);
      const std::string after = r.rawrest.substr(end);
      if (name.empty() || path_text_climbsout(after)) return false;
      const short id = zel::zelcore_get_interface()->packages_getpackagepath_caseinsensitive(name.c_str());
      char abs[MAX_PATH_CHARS];
      if (id == 0 || path_topathname(id, "", abs) != 0) return false;
      out = std::string(abs) + after;
      return true;
    }
    case PATH_TYPE_SUPPORT:
    case PATH_TYPE_DESKTOP:
    case PATH_TYPE_TILDE:
    case PATH_TYPE_TEMPFOLDER:
    case PATH_TYPE_USERZEL:
    case PATH_TYPE_PROJECT:
    case PATH_TYPE_PATCHER: {
      std::string y;
      if (path_text_climbsout(r.rest) || !folderText(namedVolumeFolder(r), style, y)) return false;
      out = withFinalSep(y, st.sep) + r.rest;
      return true;
    }
    default:
      out = r.head + r.rest;
      return true;
  }
}

void normalise(std::string &text, char sep) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  char buf[MAX_PATH_CHARS];
  std::memcpy(buf, text.c_str(), text.size() + 1);
  path_normalize(buf, sep);
  text = buf;
}

// What each relative form accepts: kinds that fail at once, the kind that
// passes unchanged, kinds first made absolute. Other kinds are matched as
// they are read.
struct FormRule {
  int type;
  unsigned fail;
  int pass;
  unsigned convert;
};

constexpr FormRule kFormRules[] = {
    {PATH_TYPE_RELATIVE, kinds(4, 6, 7, 8, 9, 11, 12, 13, 14), PATH_TYPE_RELATIVE, kinds(3)},
    {PATH_TYPE_BOOT, 0, PATH_TYPE_BOOT, kinds(2, 4, 6, 7, 8, 9, 11, 12, 13, 14)},
    {PATH_TYPE_NATIVE, 0, PATH_TYPE_BOOT, kinds(2, 4, 6, 7, 8, 9, 11, 12, 13, 14)},
    {PATH_TYPE_SUPPORT, kinds(2), PATH_TYPE_SUPPORT, kinds(3, 6, 7, 8, 9, 11, 12, 13, 14)},
    {PATH_TYPE_DESKTOP, kinds(2, 4, 9, 11, 12, 13, 14), PATH_TYPE_DESKTOP, kinds(3)},
    {PATH_TYPE_TILDE, kinds(2, 4, 6, 8, 9, 11, 12, 13, 14), PATH_TYPE_TILDE, kinds(3)},
    {PATH_TYPE_TEMPFOLDER, kinds(2, 4, 6, 7, 9, 11, 12, 13, 14), PATH_TYPE_TEMPFOLDER, kinds(3)},
    {PATH_TYPE_USERZEL, kinds(2, 4, 6, 7, 8, 11, 13, 14), PATH_TYPE_USERZEL, kinds(3, 12)},
    {PATH_TYPE_PLUGININFO, kinds(2, 4, 6, 7, 8, 9, 12, 13, 14), PATH_TYPE_PLUGININFO, kinds(3)},
    {PATH_TYPE_PROJECT, kinds(2, 4, 6, 7, 8, 9, 11, 12, 14), PATH_TYPE_PROJECT, kinds(3)},
    {PATH_TYPE_PATCHER, kinds(2, 4, 6, 7, 8, 9, 11, 12, 13), PATH_TYPE_PATCHER, kinds(3)},
};

const FormRule *ruleFor(long type) {
  for (const FormRule &f : kFormRules)
    if (f.type == type) return &f;
  return nullptr;
}

enum class Start { Fail, Pass, Match };

// The text a relative form starts from: unchanged (Pass), or to be matched
// against the form's folder (Match).
Start startingText(const Reading &r, const FormRule &rule, long style, const Style &st,
                   std::string &text) {
  if (rule.fail & kindBit(r.kind)) return Start::Fail;
  if (r.kind == rule.pass) {
    text = r.head + r.rest;
    return Start::Pass;
  }
  if (rule.convert & kindBit(r.kind)) {
    if (!toAbsolute(r, style, st, text)) return Start::Fail;
    normalise(text, st.sep);
    return Start::Match;
  }
  text = r.head + r.rest;
  return Start::Match;
}

// The part of text after folder text y; false when text does not lie in y.
bool afterFolder(const std::string &text, const std::string &y, char sep, std::string &after) {
  if (y.empty() || text.compare(0, y.size(), y) != 0) {
    // A folder text ending in its separator also holds the text without it.
    if (!y.empty() && y.back() == sep && text + sep == y) {
      after.clear();
      return true;
    }
    return false;
  }
  if (y.back() == sep) {
    after = text.substr(y.size());
    return true;
  }
  if (text.size() == y.size()) {
    after.clear();
    return true;
  }
  if (text[y.size()] != sep) return false;
  after = text.substr(y.size() + 1);
  return true;
}

bool bootForm(const std::string &text, const Style &st, std::string &out) {
  const std::string bootprefix = std::string(path_getboot()) + st.volmark;
  if (text.compare(0, bootprefix.size(), bootprefix) == 0) {
    out = st.bootroot + text.substr(bootprefix.size());
    return true;
  }
  size_t end = 0;
  while (end < text.size() && !path_issep(text[end])) ++end;
  if (end == 0) return false;
  size_t restpos = end;
  while (restpos < text.size() && path_issep(text[restpos])) ++restpos;
  out = std::string(st.bootroot) + "Volumes" + st.sep + text.substr(0, end) + st.sep +
        text.substr(restpos);
  return true;
}

void stripPluginSuffix(std::string &text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return;
  const std::string suffix = text.substr(dot);
  for (const PluginInfo &p : kPluginInfo)
    if (suffix == p.suffix) {
      text.resize(dot);
      return;
    }
}

bool pluginInfoForm(const std::string &text, long style, const Style &st, std::string &out) {
  const PluginInfo *info = &kPluginInfo[2];
  if (text.find("/AudioUnits") != std::string::npos)
    info = &kPluginInfo[0];
  else if (text.find("/VST3s") != std::string::npos)
    info = &kPluginInfo[1];
  std::string y, after;
  if (!pluginFolderText(info->folder, style, y) || !afterFolder(text, y, st.sep, after)) return false;
  char decoded[MAX_PATH_CHARS];
  path_desanitizeplugname(after.c_str(), decoded);
  out = std::string(info->volume) + st.volmark + decoded;
  return true;
}

// The folder and output prefix of the forms matched against one folder.
bool folderForm(long type, const Style &st, short &folder, std::string &prefix) {
  switch (type) {
    case PATH_TYPE_RELATIVE: folder = path_getapppath(); prefix = st.rel; return true;
    case PATH_TYPE_SUPPORT: folder = path_getsupportpath(); prefix = std::string("TRV") + st.volmark; return true;
    case PATH_TYPE_DESKTOP: folder = path_desktopfolder(); prefix = std::string("Desktop") + st.volmark; return true;
    case PATH_TYPE_TILDE: folder = path_userfolder(); prefix = st.home; return true;
    case PATH_TYPE_TEMPFOLDER: folder = path_tempfolder(); prefix = std::string("Tempfolder") + st.volmark; return true;
    case PATH_TYPE_USERZEL: folder = path_userzelfolder(); prefix = std::string("Userzel") + st.volmark; return true;
    default: return false;
  }
}

bool relativeForm(const Reading &r, long type, long style, const Style &st, std::string &out) {
  const FormRule *rule = ruleFor(type);
  std::string text;
  const Start start = startingText(r, *rule, style, st, text);
  if (start == Start::Fail) return false;
  if (type == PATH_TYPE_BOOT || type == PATH_TYPE_NATIVE) {
    if (start == Start::Pass) {
      out = text;
      return true;
    }
    return bootForm(text, st, out);
  }
  if (type == PATH_TYPE_PLUGININFO) {
    if (start == Start::Pass)
      out = text;
    else if (!pluginInfoForm(text, style, st, out))
      return false;
    stripPluginSuffix(out);
    return true;
  }
  if (start == Start::Pass) {
    out = text;
    return true;
  }
  short folder = 0;
  std::string prefix, y, after;
  // The project and patcher forms hold only texts already of their kind.
  if (!folderForm(type, st, folder, prefix)) return false;
  if (!folderText(folder, style, y) || !afterFolder(text, y, st.sep, after)) return false;
  out = prefix + after;
  return true;
}

bool convert(const char *src, long style, long type, std::string &out) {
  const Style &st = styleFor(style);
  Reading r;
  if (!readText(rewrite(src, st), st, r)) return false;
  bool ok = true;
  if (type == PATH_TYPE_ABSOLUTE)
    ok = toAbsolute(r, style, st, out);
  else if (ruleFor(type))
    ok = relativeForm(r, type, style, st, out);
  else
    out = r.head + r.rest;
  if (!ok) return false;
  normalise(out, st.sep);
  return true;
}

bool containsAny(const char *text, std::initializer_list<const char *> needles) {
  for (const char *n : needles)
    if (std::strstr(text, n)) return true;
  return false;
}

// The portable form: the first conversion that gives a text.
void portableForm(const char *src, char *dst) {
  std::string out;
  if (containsAny(src, {"TRV_AU:/", "TRV_VST:/", "TRV_VST3:/", "/AudioUnits", "/VSTs", "/VST3s"}) &&
      convert(src, PATH_STYLE_ZEL, PATH_TYPE_PLUGININFO, out) && !out.empty()) {
    path_copycut(dst, out);
    return;
  }
  for (long type : {PATH_TYPE_SUPPORT, PATH_TYPE_TILDE, PATH_TYPE_RELATIVE, PATH_TYPE_BOOT,
                    PATH_TYPE_ABSOLUTE}) {
    if (convert(src, PATH_STYLE_ZEL, type, out) && !out.empty()) {
      path_copycut(dst, out);
      return;
    }
  }
  path_copycut(dst, src);
}

}  // namespace

bool path_isnamedvolume(const std::string &component) {
  for (const NamedVolume &v : kNamedVolumes)
    if (volumeMatches(component, v.name)) return true;
  return false;
}

bool path_text_climbsout(const std::string &rest) {
  long depth = 0;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !path_issep(rest[end])) ++end;
    const std::string part = rest.substr(pos, end - pos);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace zel::files

extern "C" short path_nameconform(const char *src, char *dst, long style, long type) {
  using namespace zel::files;
  if (!src || !dst) return -1;
  if (type == PATH_TYPE_NATIVE && style == PATH_STYLE_NATIVE && src[0] == '/') {
    if (src != dst) path_copycut(dst, src);
    return 0;
  }
  try {
    if (type == PATH_TYPE_PORTABLE) {
      const std::string copy = src;
      portableForm(copy.c_str(), dst);
      return 0;
    }
    std::string out;
    const bool ok = convert(src, style, type, out);
    path_copycut(dst, ok ? out : std::string());
    return ok ? 0 : -1;
  } catch (const std::bad_alloc &) {
    dst[0] = 0;
    return -1;
  }
}
