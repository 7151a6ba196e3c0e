// The recent and favourite fonts: dictionaries whose keys are font names in
// the order they were entered, kept in two files of the settings folder.

#include <cstdio>

#include "tools/font/fontpanel.h"
#include "zel/host/symbols.h"
#include "zel/post.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/jfont.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::font {

namespace {

// Keeps the recent and favourite fonts as dictionaries whose key order is the order of entry, so
// the oldest name comes first. They are read when the panel is made, changed in memory and written
// back by fontpanel_shutdown. The recent list is limited in length, and targetschanged in the
// panel decides whether a new font is added to it or replaces the latest one. The fixed-width list
// is rebuilt from the recent one at each request.
constexpr long kMostRecent = 20;
const char *const kRecentFile = "recentfonts.zelfonts";
const char *const kFavoritesFile = "favoritefonts.zelfonts";

t_symbol *empty() { return ps_; }

// The value is only a filler; readers of these lists use the keys.
void append(t_dictionary *d, t_symbol *name) { dictionary_appendsym(d, name, empty()); }

void dropOldest(t_dictionary *d, long most) {
  std::vector<t_symbol *> names = fontpanel_listnames(d);
  // With 21 names and a limit of 20, the first pass deletes names[0] and the second stops, as 20
  // is not above 20.
  for (size_t i = 0; names.size() - i > (size_t)most; ++i) dictionary_deleteentry(d, names[i]);
}

// A list from a file: only the keys count, whatever the values are.
t_dictionary *readList(const char *file, short path, long most) {
  // A new list is returned even without a folder or file, and the caller owns it.
  t_dictionary *list = dictionary_new();
  if (!path) return list;
  t_dictionary *read = nullptr;
  if (path_exists(path, file) && dictionary_read(file, path, &read) == KERR_NONE && read) {
    for (t_symbol *name : fontpanel_listnames(read))
      if (name && name != empty()) append(list, name);
    object_free(read);
  }
  // A limit of 0 means no limit, as for the favourites.
  if (most > 0) dropOldest(list, most);
  return list;
}

short settingsFolder(short create) {
  short path = 0;
  // Failure becomes 0, which readList and fontpanel_writelists take as no folder.
  if (preferences_path(nullptr, create, &path) != 0) return 0;
  return path;
}

}  // namespace

std::vector<t_symbol *> fontpanel_listnames(t_dictionary *d) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_symbol **keys = nullptr;
  if (d && dictionary_getkeys_ordered(d, &n, &keys) == KERR_NONE)
    for (long i = 0; i < n; ++i) out.push_back(keys[i]);
  // Only the key array is freed; the returned vector holds the symbols.
  sysmem_freeptr(keys);
  return out;
}

void fontpanel_readlists(t_fontpanel *x) {
  const short path = settingsFolder(0);
  x->recent = readList(kRecentFile, path, kMostRecent);
  x->favorites = readList(kFavoritesFile, path, 0);
}

t_zel_err fontpanel_writelists(t_fontpanel *x) {
  const short path = settingsFolder(1);
  if (!path) return KERR_NONE;
  t_zel_err first = KERR_NONE;
  // The kernel writes beside the file and renames over it: a failed write
  // keeps the old list.
  const std::pair<t_dictionary *, const char *> lists[] = {{x->recent, kRecentFile}, {x->favorites, kFavoritesFile}};
  for (const auto &[d, file] : lists) {
    // A list that fails does not stop the other from being written; the first error is the one
    // returned.
    if (!d) continue;
    if (t_zel_err err = dictionary_write(d, file, path); err != KERR_NONE) {
      error("font list %s not written (error %d)", file, (int)err);
      if (first == KERR_NONE) first = err;
    }
  }
  return first;
}

void fontpanel_addrecent(t_fontpanel *x, t_symbol *name) {
  // A name already listed keeps its place and leaves targetschanged as it was.
  if (!name || name == empty() || !x->recent || dictionary_hasentry(x->recent, name)) return;
  // Fonts tried one after another on the same targets replace each other.
  if (!x->targetschanged) {
    // After new targets, Arial is appended and the flag cleared. Courier chosen next on the same
    // targets removes Arial and takes its place at the end.
    std::vector<t_symbol *> names = fontpanel_listnames(x->recent);
    if (!names.empty()) dictionary_deleteentry(x->recent, names.back());
  }
  append(x->recent, name);
  x->targetschanged = 0;
  dropOldest(x->recent, kMostRecent);
}

// A null name also gets the default fixed-width font.
t_symbol *fontpanel_enforce_fixedwidth(t_symbol *name) {
  if (name && jfont_isfixedwidth(name->s_name)) return name;
  const char *fallback = jfont_get_default_fixedwidth_name();
  return gensym(fallback ? fallback : "");
}

}  // namespace zel::font

using namespace zel::font;

extern "C" {

void fontpanel_shutdown(void) { fontpanel_writelists(fontpanel_getinstance()); }

t_dictionary *fontpanel_getrecent(long fixedwidthonly) {
  t_fontpanel *x = fontpanel_getinstance();
  if (!fixedwidthonly) return x->recent;
  // The previous copy dies here, so a pointer from an earlier fixed-width call is no longer valid.
  if (x->fixedrecent) object_free(x->fixedrecent);
  x->fixedrecent = dictionary_new();
  for (t_symbol *name : fontpanel_listnames(x->recent))
    if (jfont_isfixedwidth(name->s_name)) append(x->fixedrecent, name);
  return x->fixedrecent;
}

t_dictionary *fontpanel_getfavorites(void) { return fontpanel_getinstance()->favorites; }

void fontpanel_addfavorite(t_symbol *name) {
  t_fontpanel *x = fontpanel_getinstance();
  // Favourites have no limit, and a new one reaches the file only when the lists are next written.
  if (!name || name == empty() || !x->favorites || dictionary_hasentry(x->favorites, name)) return;
  append(x->favorites, name);
}

}  // extern "C"
