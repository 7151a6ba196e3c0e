// Links of a page in a jweb box: "zelmessage:" paths go out of the outlet,
// "zel:" paths of local pages go to the application object, and the
// reference search reloads the page with its results file and query.
#include <cstdlib>
#include <cstring>

#include "web/ZelCefClient.h"
#include "web/bridge_values.h"
#include "web/cef_startup.h"
#include "web/jweb.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::web {
namespace {

constexpr char kFile[] = "file://";

// What a URL may hold unescaped: unreserved and reserved characters.
bool urlMayHold(unsigned char c) {
  // The ranges are spelled out for ASCII, so bytes of 128 and above fail all three and end up
  // escaped.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the string's terminator, so a zero byte would pass without the second test.
  return std::strchr("-_.!~*'();/?:@&=+$,#", c) != nullptr && c != '\0';
}

// Works byte by byte: a space leaves as %20 and the UTF-8 pair C3 A9 as %C3%A9. The unsigned char
// keeps c >> 4 within 0 to 15; a negative char would index outside kHex.
std::string urlEscape(const std::string &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (urlMayHold(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The main frame's page came from a local file.
bool trusted(t_cweb *x) {
  if (!x->client || !x->client->browser()) return false;
  char *uri = engine().view_uri(x->client->browser());
  // sizeof counts the terminator, so the comparison covers the 7 characters of the prefix. The URI
  // is freed only after it, and a null one gives false.
  const bool local = uri && std::strncmp(uri, kFile, sizeof kFile - 1) == 0;
  std::free(uri);
  return local;
}

// Runs deferred from cwebUrlCallback, with the scheme and the path as two symbols. The search is
// tested first because it takes the path whole, while the other links go on as atoms. A path that
// linkAtoms refuses sends nothing, whatever the scheme.
void doUrlCallback(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 2 || !argv) return;
  const std::string scheme = atom_getsym(argv)->s_name, path = atom_getsym(argv + 1)->s_name;
  if (scheme == "zel" && path.find("db.refwindowsearch") != std::string::npos) {
    std::string address;
    if (searchAddress(x, path, address)) {
      t_atom a;
      atom_setsym(&a, gensym(address.c_str()));
      object_method_typed(x, ps_read, 1, &a, nullptr);
    }
    return;
  }
  std::vector<t_atom> atoms;
  if (!linkAtoms(x, path, atoms)) return;
  if (scheme == "zelmessage") {
    outlet_anything(x->outlet, ps_zelmessage, static_cast<short>(atoms.size()), atoms.data());
    return;
  }
  // The first segment is the message name and the rest are its arguments, so it has to come out as
  // a symbol: open/a/b sends open with two arguments.
  if (scheme != "zel" || atoms.empty() || atom_gettype(&atoms[0]) != atomtype_sym) return;
  if (!trusted(x)) return;
  // s_thing is null while no object is bound to the symbol, and the link is then dropped.
  t_object *zel = static_cast<t_object *>(ps_zel->s_thing);
  if (zel)
    object_method_typed(zel, atom_getsym(&atoms[0]), static_cast<long>(atoms.size() - 1), atoms.data() + 1, nullptr);
}

}  // namespace

// Splits first and decodes afterwards, so an encoded slash (%2F) does not divide a segment. out is
// replaced only on success; after a refusal it keeps what it held.
bool linkAtoms(t_cweb *x, const std::string &path, std::vector<t_atom> &out) {
  std::vector<std::string> segments;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A slash at the very start or after a backslash stays in the text, as does the backslash. So
    // /a/b gives "/a" and "b", and a//b gives "a", an empty segment and "b".
    if (c == '/' && i > 0 && path[i - 1] != '\\') {
      segments.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
    if (current.size() > kMaxSegmentBytes) {
      object_error(&x->box.ob, "jweb: a link segment holds at most %d bytes: link ignored",
                   static_cast<int>(kMaxSegmentBytes));
      return false;
    }
    if (segments.size() > kMaxSegments) break;
  }
  // A trailing slash adds no empty segment: a/ gives just "a". This push can be the one that
  // passes the limit, so the count is tested after it.
  if (!current.empty()) segments.push_back(std::move(current));
  if (segments.size() > kMaxSegments) {
    object_error(&x->box.ob, "jweb: a link holds at most %d segments: link ignored", static_cast<int>(kMaxSegments));
    return false;
  }
  out.clear();
  for (const std::string &s : segments) {
    std::string text;
    // A segment that does not decode goes on as written instead of failing the link.
    if (!percentDecode(s, text, true)) text = s;
    t_atom a;
    make_atom(&a, text.c_str());
    out.push_back(a);
  }
  return true;
}

// out is assigned before the final length check, so it is meaningful only when the result is true.
bool searchAddress(t_cweb *x, const std::string &path, std::string &out) {
  std::string url = x->url ? x->url->s_name : "";
  // After one search the address already carries a query; cutting it keeps repeated searches from
  // piling up.
  const size_t cut = url.find("?search_results");
  if (cut != std::string::npos) url.resize(cut);
  const size_t at = url.find(kFile);
  if (at == std::string::npos) return false;
  url = url.substr(at);
  std::string page;
  if (!addressToLoad(x, url, page)) return false;
  std::string file;
  if (!percentDecode(page.substr(sizeof kFile - 1), file)) file = page.substr(sizeof kFile - 1);
  short folder = 0;
  char name[MAX_PATH_CHARS] = "";
  // The length is tested first, so a path too long for a MAX_PATH_CHARS buffer never reaches the
  // call. The folder it fills in is the base for the relative path below.
  if (file.size() >= MAX_PATH_CHARS || path_frompathname(file.c_str(), &folder, name) != 0) {
    object_error(&x->box.ob, "could not rewrite URL for search");
    return false;
  }
  char temp[MAX_PATH_CHARS] = "", tempText[MAX_PATH_CHARS] = "";
  const short tempFolder = path_tempfolder();
  if (!tempFolder || path_topathname(tempFolder, "", tempText) != 0 ||
      path_nameconform(tempText, temp, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) {
    object_error(&x->box.ob, "could not rewrite URL for search");
    return false;
  }
  std::string unique = symbol_unique()->s_name;
  // Digits become letters, 0 to a through 9 to j: u042 turns into uaec.
  for (char &c : unique)
    if (c >= '0' && c <= '9') c = static_cast<char>('a' + (c - '0'));
  std::string results = temp;
  if (!results.empty() && results.back() == '/') results.pop_back();
  results += "/" + unique + ".json";
  char relative[MAX_PATH_CHARS] = "";
  if (path_torelativepath(folder, results.c_str(), relative) != 0) {
    object_error(&x->box.ob, "could not rewrite URL for search");
    return false;
  }
  // The query is what follows the last slash, so db.refwindowsearch/pan searches for pan. Without
  // a slash the whole path is used.
  const size_t slash = path.rfind('/');
  const std::string query = slash == std::string::npos ? path : path.substr(slash + 1);
  out = page + "?search_results=" + urlEscape(relative) + "&query=" + urlEscape(query);
  // A cut address would load another page.
  if (out.size() > kMaxAddress) {
    object_error(&x->box.ob, "jweb: a search address holds at most %d bytes", static_cast<int>(kMaxAddress));
    return false;
  }
  return true;
}

// May come from an engine thread: two symbols, and the rest on the main
// thread.
void cwebUrlCallback(t_cweb *x, const char *scheme, const char *path) {
  t_atom a[2];
  atom_setsym(a, gensym(scheme ? scheme : ""));
  atom_setsym(a + 1, gensym(path ? path : ""));
  defer(x, zel::asMethod(doUrlCallback), nullptr, 2, a);
}

}  // namespace zel::web
