// Addresses of the jweb box: the short "file://" form that travels with the
// patcher, relative file addresses found in the search path, and "readfile".
#include <cstring>

#include "web/CefComponent.h"
#include "web/jweb.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::web {
namespace {

constexpr char kFile[] = "file://";
// sizeof counts the terminator, so this is 8 - 1 = 7.
constexpr size_t kFileLength = sizeof kFile - 1;

// Returns 0 to 15, or -1 for a character that is no hex digit; 'B' gives 'B' - 'A' + 10 = 11.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The match is case-sensitive and must be at the start; a text shorter than the prefix simply does
// not match.
bool isFileAddress(const std::string &url) { return url.compare(0, kFileLength, kFile) == 0; }

// The folder the top patcher was read from, 0 for none.
short topPatcherFolder(t_cweb *x) {
  t_object *patcher = jbox_get_patcher(&x->box.ob);
  t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
  return top ? static_cast<short>(object_attr_getlong(top, ps_vol)) : 0;
}

// The bare name finds this very file again.
bool foundByName(const char *name, short folder) {
  char found[MAX_PATH_CHARS];
  std::snprintf(found, sizeof found, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  // The lookup gets a writable copy of the name. Finding some file is not enough: its folder must
  // be the one asked about, or a namesake elsewhere would be accepted.
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return false;
  if (path == folder) return true;
  // The same folder may have two ids.
  char a[MAX_PATH_CHARS] = "", b[MAX_PATH_CHARS] = "";
  return path_topathname(path, "", a) == 0 && path_topathname(folder, "", b) == 0 && std::strcmp(a, b) == 0;
}

// The file part and the query or fragment after it.
void splitTail(const std::string &rest, std::string &file, std::string &tail) {
  // Runs on the still encoded text, so an escaped "%3F" stays part of the file name.
  // "a.html?x=1#top" splits into "a.html" and "?x=1#top".
  const size_t cut = rest.find_first_of("?#");
  file = rest.substr(0, cut);
  tail = cut == std::string::npos ? "" : rest.substr(cut);
}

}  // namespace

bool percentDecode(const std::string &in, std::string &out, bool plusIsBlank) {
  std::string decoded;
  decoded.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    // Only a percent sign with two hex digits after it is decoded: "%41" gives 4 * 16 + 1 = 65,
    // the letter A. Incomplete or invalid escapes such as "%4" or "%zz" are copied as they stand.
    if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
      const char byte = static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
      // A NUL would end the text early and name another file.
      if (byte == '\0') return false;
      decoded += byte;
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      decoded += ' ';
    } else {
      decoded += c;
    }
  }
  out = std::move(decoded);
  return true;
}

std::string shortenAddress(t_cweb *x, const std::string &url) {
  if (!isFileAddress(url)) return url;
  std::string encoded, tail, file;
  splitTail(url.substr(kFileLength), encoded, tail);
  if (encoded.empty() || encoded[0] != '/') return url;
  if (!percentDecode(encoded, file) || file.size() >= MAX_PATH_CHARS) return url;
  short path = 0;
  char name[MAX_PATH_CHARS] = "";
  if (path_frompathname(file.c_str(), &path, name) != 0 || !name[0]) return url;
  const short top = topPatcherFolder(x);
  // The test on top keeps 0, meaning no folder, from matching. The file lookup comes last and runs
  // only when the two simpler tests fail.
  if ((top && path == top) || path_insearchpath(path) || foundByName(name, path))
    return std::string(kFile) + name + tail;
  return url;
}

// False comes back only for an overlong relative file address, and out then still holds the url,
// so callers must test the result. Other failures return true with the url unchanged.
bool addressToLoad(t_cweb *, const std::string &url, std::string &out) {
  out = url;
  if (!isFileAddress(url) || url.size() == kFileLength || url[kFileLength] == '/') return true;
  const std::string rest = url.substr(kFileLength);
  // A cut name would load another file.
  if (rest.size() > kMaxAddress) {
    object_error(nullptr, "jweb: file address longer than %d bytes is not loaded", static_cast<int>(kMaxAddress));
    return false;
  }
  std::string encoded, tail, name;
  splitTail(rest, encoded, tail);
  // The length limit also protects the fixed buffer that the name is copied into below.
  if (!percentDecode(encoded, name) || name.empty() || name.size() >= MAX_FILENAME_CHARS) return true;
  char found[MAX_PATH_CHARS];
  std::strcpy(found, name.c_str());
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return true;
  char full[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
  if (path_topathname(path, found, full) != 0) return true;
  if (path_nameconform(full, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) return true;
  out = std::string(kFile) + conformed + tail;
  return true;
}

// The component may be null, because callers pass on what a SafePointer holds. An empty url loads
// nothing and leaves the current page in place.
void cwebLoadInto(t_cweb *x, CefComponent *c) {
  if (!c || !x->url || !*x->url->s_name) return;
  std::string address;
  if (addressToLoad(x, x->url->s_name, address)) c->loadUrl(juce::String::fromUTF8(address.c_str()));
}

void cwebSetUrl(t_cweb *x, t_symbol *url) {
  const std::string text = url ? url->s_name : "";
  // The field is stored before the loop because cwebLoadInto reads the address from it, and turns
  // the short form back into a full path for each component.
  x->url = gensym(shortenAddress(x, text).c_str());
  for (const t_cweb_view &v : *x->components) cwebLoadInto(x, v.component.getComponent());
  jbox_redraw(&x->box.ob);
}

void cwebDoRead(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  cwebSetUrl(x, argc > 0 && argv ? atom_getsym(argv) : ps_);
}

// Without an argument the empty symbol is passed on, which clears the stored url.
void cwebRead(t_cweb *x, t_symbol *, long argc, t_atom *argv) {
  t_atom a;
  atom_setsym(&a, argc > 0 && argv ? atom_getsym(argv) : ps_);
  defer(x, zel::asMethod(cwebDoRead), nullptr, 1, &a);
}

namespace {

void doReadfile(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  char text[MAX_PATH_CHARS] = "";
  t_symbol *given = argc > 0 && argv ? atom_getsym(argv) : ps_;
  if (given && *given->s_name) {
    std::snprintf(text, sizeof text, "%s", given->s_name);
  } else {
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    // A non-zero result means no file was chosen, and the page stays as it is.
    if (open_dialog(name, &path, &type, nullptr, 0) != 0) return;
    if (path_topathname(path, name, text) != 0) return;
  }
  char url[MAX_PATH_CHARS] = "";
  if (path_tourl(text, url) != 0 || !url[0]) return;
  // Goes through the url attribute, so the file takes the same path as a typed address: urlSet,
  // then cwebDoRead and cwebSetUrl.
  object_attr_setsym(x, ps_url, gensym(url));
}

}  // namespace

// Only packs the argument; the file dialog opens in the deferred doReadfile.
void cwebReadfile(t_cweb *x, t_symbol *, long argc, t_atom *argv) {
  t_atom a;
  atom_setsym(&a, argc > 0 && argv ? atom_getsym(argv) : ps_);
  defer(x, zel::asMethod(doReadfile), nullptr, 1, &a);
}

}  // namespace zel::web
