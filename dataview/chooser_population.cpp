// See chooser.h: filling the list from a folder, a collection or a file kind,
// the source and filter attributes, and preview playback through a linked
// player.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dataview/chooser_internal.h"
#include "dataview/chooserquery_testing.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "zel/host/jfont.h"
#include "zel/collection.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/post.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/filetypelist.h"
#include "zel/host/method.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/path_folder.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::dataview::chooser {
namespace {

using zel::asMethod;

// Packs four characters into one code, the first in the highest byte: "fold" becomes 0x666F6C64.
// The casts to unsigned char keep a character of 0x80 or above from being sign-extended over the
// bytes before it.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}
constexpr t_fourcc kFolder = fourcc("fold");
// Both are delays for clock_fdelay. pollTick picks one by playstate, so a playing preview is
// sampled six times as often as a stopped one.
constexpr double kPollPlaying = 33.333333333333336;
constexpr double kPollStopped = 200;
constexpr size_t kTextBuffer = MAX_PATH_CHARS;  // 2048 bytes with the terminator
// With a terminator the longest query takes 2048 bytes, the same as kTextBuffer.
constexpr size_t kQueryLimit = 2047;

// How many names were last published as the class's choices, shared by every chooser because the
// choices belong to the class. No list has -1 names, so the first refresh publishes.
long g_kindcount = -1;
long g_collectioncount = -1;

bool isEmpty(t_symbol *s) { return !s || !s->s_name[0]; }

// ---- filters ----

bool passesFilter(t_chooser *x, const char *name) {
  // A filter of one character must match the start of the name, a longer one may match anywhere,
  // and case counts in both. "a" passes "apple.wav" but not "banana.wav"; "an" passes
  // "banana.wav".
  if (isEmpty(x->filtertext)) return true;
  const char *f = x->filtertext->s_name;
  if (!f[1]) return name[0] == f[0];
  return std::strstr(name, f) != nullptr;
}

// ---- folder population ----

using Identity = std::pair<uint64_t, uint64_t>;

// Lists one folder and, while depth allows, the folders under it; returns the number of items
// added by the whole subtree. level is 0 for the prefix folder, so a depth of 0 lists that folder
// alone and a depth of 1 adds its direct subfolders.
long pathPopulate(t_chooser *x, const std::string &folderText, long level, short path, std::set<Identity> &seen) {
  if (x->depth < level) return 0;
  // A folder met again (a link back up the tree) is not listed twice.
  // A folder gone from disk lists as empty: it counts as one that cannot
  // be opened.
  t_fsref ref;
  t_ptr_uint modified = 0;
  const bool exists = path_getmoddate(path, &modified) == 0 && path_tofsref(path, nullptr, &ref) == 0;
  // Folders are told apart by device and inode, not by path text, so one reached through two
  // different paths is still recognised. Without this a link to a parent would be followed until
  // depth ran out.
  if (exists && !seen.insert({ref.fsr_dev, ref.fsr_ino}).second) return 0;
  t_folderstate *fs = exists ? path_openfolder(path) : nullptr;
  if (!fs) {
    // A folder that fails here adds nothing, but the caller's loop goes on with its other entries.
    object_error(&x->box.ob, "no folder");
    return 0;
  }
  long count = 0;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(fs, &type, name, 0)) {
    const bool listed = x->showdotfiles || name[0] != '.';
    if (listed) {
      bool pass = true;
      if (x->types.count > 0) {
        t_fourcc t = type;
        // The iterator may give no type for an entry. The extra file lookup is made only then, and
        // only when there are types to compare with.
        if (t == 0) {
          t_fileinfo info{};
          if (path_extendedfileinfo(name, path, &info, nullptr, 0, 0) == 0) t = info.type;
        }
        pass = filetypelist_file_matches(&x->types, name, t, nullptr) != 0;
      }
      if (pass && passesFilter(x, name)) {
        {
          // The lock is held for one append at a time, not for the walk over the disk, so other
          // threads can get at the list in between. The item keeps this folder's own path, since
          // rows from different subfolders end up in one list.
          Lock l(x);
          appendItemLocked(x, name, path);
        }
        ++count;
      }
    }
    // Going down does not depend on the filters above: a folder whose own name was not listed is
    // still searched for items.
    if (type == kFolder && x->depth != 0) {
      // The prefix ends in a slash already, so one is added only where needed: "/a/" and "b" give
      // "/a/b/".
      const bool ends = !folderText.empty() && folderText.back() == '/';
      const std::string sub = folderText + (ends ? "" : "/") + name + "/";
      // The terminator needs a byte too, so 2047 is the longest text accepted. Skipping affects
      // only the descent; the folder's own row, if it passed the filters, has been added and
      // counted by now.
      if (sub.size() >= kTextBuffer) {
        object_error(&x->box.ob, "folder path too long, skipped: %s", name);
        continue;
      }
      short subpath = 0;
      char rest[MAX_FILENAME_CHARS] = "";
      // An empty rest means that the whole text was resolved as a folder. If a name is left over,
      // the entry is not entered.
      if (path_frompathname(sub.c_str(), &subpath, rest) == 0 && !rest[0])
        count += pathPopulate(x, sub, level + 1, subpath, seen);
    }
  }
  path_closefolder(fs);
  queueUpdate(x);
  return count;
}

// ---- database population ----

// Cuts the text to at most limit bytes without splitting a UTF-8 character.
void cutAtCharacter(std::string &s, size_t limit) {
  if (s.size() <= limit) return;
  // s[n] is the first byte to be dropped. If it is a continuation byte, the cut would fall inside
  // a character, so n moves back to that character's lead byte. For "aé" (61 C3 A9) and a limit of
  // 2, n goes from 2 to 1 and "a" remains.
  size_t n = limit;
  while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
  s.resize(n);
}

// Fills the list from the search answer for the collection or file kind. Returns the number of
// rows kept, or 0 when the search fails.
long dbPopulate(t_chooser *x) {
  const std::string text = chooser_query(x);
  if (text.empty()) {
    clearItems(x);
    return 0;
  }
  t_dictionary *answer = dictionary_new();
  const bool answered = answer && links::unibrowser_search_dosearch(text.c_str(), answer) == 0 &&
                        dictionary_hasentry(answer, ps_sqlresult);
  // The old rows are dropped only after the search has returned, so they stay in the list while it
  // runs. A failed search leaves the list empty rather than stale.
  clearItems(x);
  if (!answered) {
    if (answer) object_free(answer);
    return 0;
  }
  long argc = 0;
  t_atom *argv = nullptr;
  dictionary_getatoms(answer, ps_sqlresult, &argc, &argv);
  long count = 0;
  for (long i = 0; i < argc && argv; ++i) {
    if (atom_gettype(argv + i) != atomtype_obj) continue;
    auto *d = static_cast<t_dictionary *>(atom_getobj(argv + i));
    // Each result row should be a dictionary; entries of another type or class are passed over.
    if (!d || object_classname(d) != ps_dictionary) continue;
    const char *file = nullptr, *where = nullptr, *kind = nullptr;
    // A row must have all three fields to count. The folder is only required to be there: the item
    // is stored below with path 0, meaning no folder of its own.
    if (dictionary_getstring(d, ps__filename, &file) != KERR_NONE || !file ||
        dictionary_getstring(d, ps__path, &where) != KERR_NONE || !where ||
        dictionary_getstring(d, ps__type, &kind) != KERR_NONE || !kind)
      continue;
    if (!x->showdotfiles && file[0] == '.') continue;
    t_fourcc type = 0;
    fileformat_cstrtofiletype(kind, &type);
    if (x->types.count > 0 && !filetypelist_file_matches(&x->types, file, type, nullptr)) continue;
    if (!passesFilter(x, file)) continue;
    {
      Lock l(x);
      appendItemLocked(x, file, 0);
    }
    ++count;
  }
  // The rows are read out of answer, so it can be freed only after the loop.
  object_free(answer);
  queueUpdate(x);
  return count;
}

// The setters end here, so a changed source or filter refills the list only with autopopulate on.
// While constructing is set nothing runs, which lets several attributes be set in a row without a
// population for each.
void repopulate(t_chooser *x) {
  if (x->autopopulate && !x->constructing) chooser_dopopulate(x, true);
}

// ---- choice lists ----

void refreshCollections() {
  t_atomarray *names = nullptr;
  collection_getallnames(&names, COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES);
  long n = 0;
  t_atom *av = nullptr;
  if (names) atomarray_getatoms(names, &n, &av);
  // The choices are rebuilt when the number of names differs from the last one published. Before
  // the class exists the count is not stored, so a later call still publishes.
  if (n != g_collectioncount && g_class) {
    g_collectioncount = n;
    // The empty symbol is offered as well, so that a user can choose to have no collection.
    std::vector<t_symbol *> syms{ps_};
    for (long i = 0; i < n; ++i) syms.push_back(atom_getsym(av + i));
    symbolarray_sort((long)syms.size(), syms.data());
    std::vector<t_atom> atoms(syms.size());
    for (size_t i = 0; i < syms.size(); ++i) atom_setsym(&atoms[i], syms[i]);
    class_attr_addattr_atoms(g_class, "collection", "enumvals", ps_atom, 0, (long)atoms.size(), atoms.data());
  }
  if (names) freeobject(reinterpret_cast<t_object *>(names));
}

void refreshFileKinds() {
  long n = 0;
  t_symbol **names = nullptr;
  filekind_getnames(&n, &names);
  if (n != g_kindcount && g_class) {
    g_kindcount = n;
    std::vector<t_atom> atoms((size_t)n + 1);
    atom_setsym(&atoms[0], ps_);
    // Shifted by one because slot 0 holds the empty choice.
    for (long i = 0; i < n; ++i) atom_setsym(&atoms[(size_t)i + 1], names[i]);
    class_attr_addattr_atoms(g_class, "filekind", "enumvals", ps_atom, 0, (long)atoms.size(), atoms.data());
  }
  if (names) sysmem_freeptr(names);
}

// ---- source attributes ----

t_symbol *joined(long ac, t_atom *av) {
  if (ac <= 0 || !av) return ps_;
  long size = 0;
  char *text = nullptr;
  t_symbol *s = ps_;
  if (atom_gettext(ac, av, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) s = gensym(text);
  if (text) sysmem_freeptr(text);
  return s;
}

t_zel_err setAutopopulate(t_chooser *x, t_object *, long ac, t_atom *av) {
  // Stored before repopulate reads it, so switching it on fills the list at once. Switching it off
  // leaves the present rows alone.
  x->autopopulate = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  repopulate(x);
  return KERR_NONE;
}

t_zel_err setCollection(t_chooser *x, t_object *, long ac, t_atom *av);
t_zel_err setFilekind(t_chooser *x, t_object *, long ac, t_atom *av);

// Resolves the given text to a folder and keeps both its text, ending in a slash, and its path id.
// The fields are emptied first, so each early return leaves no prefix.
t_zel_err setPrefix(t_chooser *x, t_object *, long ac, t_atom *av) {
  x->prefix = ps_;
  x->prefixpath = 0;
  if (ac < 1 || !av || atom_gettype(av) != atomtype_sym || isEmpty(atom_getsym(av))) return KERR_NONE;
  const char *given = atom_getsym(av)->s_name;
  // Accepts at most 2046 bytes, which leaves room in a 2048-byte buffer for the slash added below
  // and the terminator.
  if (std::strlen(given) >= kTextBuffer - 1) {
    object_error(&x->box.ob, "folder path too long: %s", given);
    return KERR_NONE;
  }
  char name[MAX_PATH_CHARS];
  // The lookup gets a copy in a local buffer, because the text of a symbol is shared by everyone
  // who uses that symbol and must not be written to.
  std::snprintf(name, sizeof name, "%s", given);
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc fold = kFolder;
  std::string text = given;
  // Only folders are looked for. If nothing is found the text stays as given and is tried directly
  // as a path below.
  if (locatefile_extended(name, &path, &type, &fold, 1) == 0) {
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, full) == 0) text = full;
  }
  short folder = 0;
  char rest[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(text.c_str(), &folder, rest) != 0 || rest[0]) folder = 0;
  if (text.empty() || text.back() != '/') text += '/';
  // The text is kept even when no folder was found. prefixpath is then 0, the other sources stay
  // as they are, and chooser_dopopulate treats the prefix as absent.
  x->prefix = gensym(text.c_str());
  x->prefixpath = folder;
  if (!folder) return KERR_NONE;
  // The other sources go quietly: one population follows, not three.
  const char was = x->constructing;
  x->constructing = 1;
  // Setting these two to empty does not undo the new prefix: setFilekind and setCollection call
  // clearPrefix only for a name that is not empty.
  object_attr_setsym(x, ps_filekind, ps_);
  object_attr_setsym(x, ps_collection, ps_);
  // Put back to its former value, not to 0, so that a prefix set during construction does not
  // start a population.
  x->constructing = was;
  repopulate(x);
  return KERR_NONE;
}

// Drops the prefix when another source takes over. The fields are written directly, and the touch
// announces the change.
void clearPrefix(t_chooser *x) {
  x->prefix = ps_;
  x->prefixpath = 0;
  object_attr_touch(x, ps_prefix);
}

t_zel_err setCollection(t_chooser *x, t_object *, long ac, t_atom *av) {
  t_symbol *s = joined(ac, av);
  // Equal names are the same symbol, so comparing pointers is enough. Setting the present
  // collection again does no work.
  if (s == x->collection) return KERR_NONE;
  // Only one source is in force at a time, so a real name displaces the prefix and the file kind.
  // An empty name merely clears the collection.
  if (!isEmpty(s)) {
    if (x->prefixpath) clearPrefix(x);
    if (!isEmpty(x->filekind)) {
      x->filekind = ps_;
      object_attr_touch(x, ps_filekind);
    }
  }
  x->collection = s;
  repopulate(x);
  return KERR_NONE;
}

t_zel_err getCollection(t_chooser *x, t_object *, long *ac, t_atom **av) {
  // Reading the value also brings the choices up to date, so collections made since the last read
  // can be offered.
  refreshCollections();
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_GENERIC;
  atom_setsym(*av, x->collection ? x->collection : ps_);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err setFilekind(t_chooser *x, t_object *, long ac, t_atom *av) {
  refreshFileKinds();
  // Unlike setCollection there is no test for an unchanged value, so naming the same kind again
  // runs the population again. An empty or missing name only clears the field.
  x->filekind = ps_;
  if (ac < 1 || !av || atom_gettype(av) != atomtype_sym || isEmpty(atom_getsym(av))) return KERR_NONE;
  x->filekind = atom_getsym(av);
  if (!isEmpty(x->collection)) {
    x->collection = ps_;
    object_attr_touch(x, ps_collection);
  }
  if (x->prefixpath) clearPrefix(x);
  repopulate(x);
  return KERR_NONE;
}

t_zel_err setTypes(t_chooser *x, t_object *, long ac, t_atom *av) {
  std::vector<t_atom> kept;
  for (long i = 0; i < ac && av && kept.size() < (size_t)FILETYPELIST_MAX; ++i) {
    if (atom_gettype(av + i) != atomtype_sym) continue;
    const char *t = atom_getsym(av + i)->s_name;
    // Keeps suffixes such as ".wav" and codes of exactly four characters such as "WAVE"; "aif" is
    // neither and is dropped. At most FILETYPELIST_MAX entries are kept.
    if (t[0] == '.' || std::strlen(t) == 4) kept.push_back(av[i]);
  }
  // Forgets the old entries. If no new one is valid the count stays 0, which the population code
  // takes as no type filter at all.
  x->types.count = 0;
  if (!kept.empty()) filetypelist_addtypes(&x->types, (long)kept.size(), kept.data(), 1);
  repopulate(x);
  return KERR_NONE;
}

t_zel_err getTypes(t_chooser *x, t_object *, long *ac, t_atom **av) {
  const long n = (long)x->types.count;
  char alloc = 0;
  if (!ac || !av) return KERR_GENERIC;
  if (n == 0) {
    *ac = 0;
    return KERR_NONE;
  }
  if (atom_alloc_array(n, ac, av, &alloc) != KERR_NONE) return KERR_GENERIC;
  for (long i = 0; i < n; ++i) {
    const t_filetypelist_entry &e = x->types.entries[i];
    if (e.kind == FILETYPELIST_SUFFIX) {
      atom_setsym(*av + i, e.value.suffix);
    } else {
      // Undoes fourcc, highest byte first: 0x57415645 gives "WAVE".
      const t_fourcc t = e.value.type;
      const char c[5] = {(char)(t >> 24), (char)(t >> 16), (char)(t >> 8), (char)t, 0};
      atom_setsym(*av + i, gensym(c));
    }
  }
  *ac = n;
  return KERR_NONE;
}

t_zel_err setDepth(t_chooser *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  const t_atom_long d = atom_getlong(av);
  // A negative depth is ignored, and an unchanged one does not cause a new population.
  if (d < 0 || d == x->depth) return KERR_NONE;
  x->depth = d;
  repopulate(x);
  return KERR_NONE;
}

t_zel_err setFlag(t_chooser *x, char *field, long ac, t_atom *av) {
  // Reduced to 0 or 1 before comparing, so 5 sent to a flag that is already 1 counts as no change.
  const char v = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  if (v == *field) return KERR_NONE;
  *field = v;
  repopulate(x);
  return KERR_NONE;
}
t_zel_err setShowDotFiles(t_chooser *x, t_object *, long ac, t_atom *av) { return setFlag(x, &x->showdotfiles, ac, av); }
t_zel_err setFactoryContent(t_chooser *x, t_object *, long ac, t_atom *av) {
  return setFlag(x, &x->factorycontent, ac, av);
}

t_zel_err setFilterText(t_chooser *x, t_object *, long ac, t_atom *av) {
  // Anything but a symbol, including no argument, clears the filter.
  t_symbol *s = ac > 0 && av && atom_gettype(av) == atomtype_sym ? atom_getsym(av) : ps_;
  if (s == x->filtertext) return KERR_NONE;
  x->filtertext = s;
  repopulate(x);
  return KERR_NONE;
}

// ---- preview ----

void redraw(t_chooser *x) {
  if (x->dataview) qelem_set(view(x->dataview)->redrawqelem);
}

void send0(t_object *player, const char *msg) { object_method_typed(player, gensym(msg), 0, nullptr, nullptr); }

bool isPlayerClass(t_symbol *c) {
  return c == ps_sfplay_tilde || c == ps_movie || c == ps_imovie || c == ps_rvx_movie || c == ps_rvx_movie_tilde;
}

// Forgets the player and resets the playback state. Without stopPolling the clock and queue
// element are left alone; a later poll then finds no player and does nothing. playingindex is
// kept.
void unlink(t_chooser *x, bool stopPolling) {
  if (stopPolling) {
    if (x->pollclock) clock_unset(x->pollclock);
    if (x->pollqelem) qelem_unset(x->pollqelem);
  }
  // Detached while the pointer is still known, so that its notifications no longer come here.
  if (x->player) object_detach_byptr(x, x->player);
  x->player = nullptr;
  x->progress = 0;
  x->playstate = 0;
}

// Starts or stops the preview of one row. The player gets "toggleplay" in both cases, so callers
// must pass the change they want relative to what the player is doing now.
void doPlay(t_chooser *x, t_atom_long index, bool play) {
  if (!x->player) return;
  if (play) x->playingindex = index;
  x->playstate = play ? 1 : 0;
  std::string text;
  {
    Lock l(x);
    // The list may have shrunk since the row was chosen. The state set above is then withdrawn and
    // the player gets no message.
    if (index < 0 || index >= (t_atom_long)x->items->size()) {
      x->playingindex = -1;
      x->playstate = 0;
      return;
    }
    // Copied under the lock, since the item may be freed once the lock is released. The player is
    // messaged after that, so the item lock is not held while its code runs.
    text = string_getptr((*x->items)[(size_t)index]->text);
  }
  if (play) {
    x->progress = 0;
    t_atom a;
    atom_setsym(&a, gensym(text.c_str()));
    object_method_typed(x->player, x->loadmsg, 1, &a, nullptr);
    // Looping is switched off, so a previewed file plays once.
    atom_setlong(&a, 0);
    object_method_typed(x->player, ps_loop, 1, &a, nullptr);
  }
  send0(x->player, "toggleplay");
  requestRedraw(x);
}

// Asks the player where it is; true when it plays.
void track(t_chooser *x) {
  if (!x->player) return;
  t_atom_long state = 0, unused = 0;
  double position = 0;
  // The player writes its state and position into the variables passed by address; they stay 0 if
  // it does not answer.
  object_method(x->player, ps_getplaystate, &state, &position, &unused);
  const char st = state ? 1 : 0;
  // With the state unchanged, only a moved position is worth a redraw; the clock is left as it is.
  if (st == x->playstate) {
    if (position != x->progress) {
      x->progress = position;
      redraw(x);
    }
    return;
  }
  x->playstate = st;
  if (!st) {
    // The clock is started and stopped here only for players of kind 1. Other kinds are followed
    // through their update notifications, which reach track by way of playerNotify.
    if (x->playerkind == 1 && x->pollclock) clock_unset(x->pollclock);
    if (x->pollqelem) qelem_unset(x->pollqelem);
  } else if (x->playerkind == 1 && x->pollclock) {
    clock_fdelay(x->pollclock, kPollPlaying);
  }
  if (position != x->progress) x->progress = position;
  redraw(x);
}

void pollQfn(t_chooser *x) {
  // track comes first because it may change playstate, which decides whether the player is still
  // to be banged. A player with automatic on is not banged.
  track(x);
  if (x->player && x->playstate && object_attr_getlong(x->player, ps_automatic) == 0) send0(x->player, "bang");
}

// On the scheduler's thread: it only hands over to the main thread.
void pollTick(t_chooser *x) {
  if (x->pollqelem) qelem_set(x->pollqelem);
  // Each tick sets up the next one, so polling goes on until the clock is unset or freed.
  clock_fdelay(x->pollclock, x->playstate ? kPollPlaying : kPollStopped);
}

}  // namespace

// ---- shared with chooser.cpp ----

double effectiveMargin(t_chooser *x, t_jfont *font) {
  // A margin of 0 means automatic: 0.8 of the font height, cut to a whole number. A height of 14
  // gives 11.2, so 11.
  if (x->margin != 0) return (double)x->margin;
  return std::trunc(0.8 * jfont_get_juce_font(font).getHeight());
}

void recomputeMetrics(t_chooser *x, bool rowHeightToo) {
  t_jfont *font = jbox_createfont(&x->box.ob);
  if (!font) return;
  // The row height is 1.6 times the font height, cut to a whole number: 14 gives 22.4, so 22.
  // Without a font neither measure changes.
  if (rowHeightToo && x->dataview)
    jdataview_setheight(x->dataview, (t_atom_long)(1.6 * jfont_get_juce_font(font).getHeight()));
  x->effmargin = effectiveMargin(x, font);
  jfont_destroy(font);
}

void initPreview(t_chooser *x) {
  x->pollclock = clock_new(x, asMethod(pollTick));
  x->pollqelem = qelem_new(x, asMethod(pollQfn));
}

// Called when the preview parts are to go. The pointers are set to null as they are freed, so code
// that tests them first skips them afterwards.
void freePreview(t_chooser *x) {
  // The clock first, so that no tick sets the element while it goes.
  if (x->pollclock) freeobject(reinterpret_cast<t_object *>(x->pollclock));
  x->pollclock = nullptr;
  if (x->pollqelem) qelem_free(x->pollqelem);
  x->pollqelem = nullptr;
  unlink(x, false);
}

void drawPreview(t_chooser *x, t_jgraphics *g, bool current, double x0, double w, double h) {
  t_jrgba c = x->textcolor;
  // Drawn at half strength while no player is linked, to show that the button has no effect.
  if (!x->player) c.alpha = 0.5;
  jgraphics_set_source_jrgba(g, &c);
  // The inset is 0.35 of the width on every side. For x0 = 0 and w = h = 20 it is 7, leaving a 6
  // by 6 symbol; the pause bars then run from 7 to 9.4 and from 10.6 to 13.
  const double l = 0.35 * w, xs = x0 + l, iw = w - 2 * l, ih = h - 2 * l;
  if (current && x->playstate) {
    jgraphics_rectangle(g, xs, l, 0.4 * iw, ih);
    jgraphics_rectangle(g, xs + 0.6 * iw, l, 0.4 * iw, ih);
  } else {
    jgraphics_move_to(g, xs + 0.1 * iw, l);
    jgraphics_line_to(g, xs + iw, l + 0.5 * ih);
    jgraphics_line_to(g, xs + 0.1 * iw, l + ih);
    jgraphics_close_path(g);
  }
  jgraphics_fill(g);
  jgraphics_set_line_width(g, 0.12 * w);
  // The ring is inset by 0.1 of the width. With the same numbers t is 2, r is 8 and the centre is
  // (10, 10).
  const double t = 0.1 * w, r = (w - 2 * t) / 2, cx = x0 + t + r, cy = (h - 2 * t) / 2 + t;
  const double twoPi = 2 * 3.14159265358979323846;
  // For the current row the ring is a progress gauge: a faint full circle with a solid arc over
  // it. A progress of 0.25 draws a quarter turn, and values above 1 are held to a full one.
  if (current && x->player) {
    t_jrgba half = x->textcolor;
    half.alpha = 0.5;
    jgraphics_set_source_jrgba(g, &half);
    jgraphics_arc(g, cx, cy, r, 0, twoPi);
    jgraphics_stroke(g);
    if (x->progress > 0) {
      t_jrgba full = x->textcolor;
      full.alpha = 1;
      jgraphics_set_source_jrgba(g, &full);
      jgraphics_arc(g, cx, cy, r, 0, twoPi * std::min(1.0, x->progress));
      jgraphics_stroke(g);
    }
  } else {
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_arc(g, cx, cy, r, 0, twoPi);
    jgraphics_stroke(g);
  }
}

bool inPreviewButton(t_chooser *x, double px, double py) {
  // The button is a square inset by a fifth of the row height, placed after the margin. A row
  // height of 20 gives an inset of 4 and a side of 12. px and py count from the row's corner; the
  // right and bottom edges are outside.
  const double h = x->lastrowheight, f = 0.2 * h, side = h - 2 * f, left = x->effmargin + f;
  return px >= left && px < left + side && py >= f && py < f + side;
}

void previewToggle(t_chooser *x, t_atom_long index) {
  if (x->playingindex != -1) {
    // The same row, already under way, is toggled without loading the file again, so it carries on
    // from its position. playstate is not changed here; track picks it up from the player.
    if (index == x->playingindex && x->progress != 0) {
      send0(x->player, "toggleplay");
      requestRedraw(x);
      return;
    }
    // Another row is playing, so it is stopped first. That leaves playstate at 0, which makes the
    // call below a start: with row 2 playing, a press on row 5 stops 2 and then plays 5.
    if (index != x->playingindex && x->playstate) doPlay(x, x->playingindex, false);
  }
  doPlay(x, index, x->playstate == 0);
}

void playerNotify(t_chooser *x, t_symbol *msg, void *sender) {
  if (!x->player || sender != x->player) return;
  if (msg == ps_update) {
    track(x);
  } else if (msg == ps_free || msg == ps_willfree) {
    // The player goes: nothing may reach it afterwards.
    unlink(x, false);
    redraw(x);
  }
}

void patchlineUpdate(t_chooser *x, t_object *, long type, t_object *src, long outletnum, t_object *dst, long) {
  // Only a cord from this box's outlet 4 to one of the known player classes matters. Type 1 makes
  // the link and type 0 ends it.
  if (src != &x->box.ob || outletnum != 4 || !dst || !isPlayerClass(object_classname(dst))) return;
  t_symbol *cls = object_classname(dst);
  if (type == 1) {
    t_symbol *controller = ps___controller__;
    // Bound only for the player's answer, then given back.
    t_object *before = controller->s_thing;
    controller->s_thing = &x->box.ob;
    send0(dst, "__controller__");
    controller->s_thing = before;
    // Asks for a first poll, so that the state of a player already running is noticed soon after
    // the cord is made.
    if ((cls == ps_rvx_movie || cls == ps_rvx_movie_tilde) && x->pollqelem) qelem_set(x->pollqelem);
  } else if (type == 0 && dst == x->player) {
    unlink(x, true);
  }
}

void linkPlayer(t_chooser *x, t_object *player) {
  if (!player || player == x->player) return;
  // One player at a time: the old one is detached, or its notifications would keep arriving.
  if (x->player) object_detach_byptr(x, x->player);
  x->player = player;
  t_symbol *cls = object_classname(player);
  if (cls == ps_rvx_movie || cls == ps_rvx_movie_tilde) {
    x->playerkind = 1;
    // The message doPlay sends with the file text. Movie players take "read"; the remaining kind
    // takes "open".
    x->loadmsg = ps_read;
  } else if (cls == ps_movie || cls == ps_imovie) {
    x->playerkind = 2;
    x->loadmsg = ps_read;
  } else {
    x->playerkind = 3;
    x->loadmsg = ps_open;
  }
  t_symbol *space = nullptr, *name = nullptr;
  // Attaching works through the registry, so a player not yet registered gets a unique name first.
  if (object_findregisteredbyptr(&space, &name, player) != KERR_NONE) object_register(ps_box, symbol_unique(), player);
  object_attach_byptr(x, player);
}

void chooserPlay(t_chooser *x, t_atom_long index) { doPlay(x, index, true); }

void chooserStop(t_chooser *x) {
  // Does nothing unless a row is playing, because the toggle would otherwise start the player.
  if (x->playstate && x->playingindex != -1) doPlay(x, x->playingindex, false);
}

void chooserProgress(t_chooser *x, double value) {
  // Taken as a fraction of the whole, as drawPreview turns it into an arc; it is stored without
  // clamping.
  x->progress = value;
  redraw(x);
}

void addPopulationAttributes(t_class *c) {
  auto add = [c](const char *name, const char *type, size_t offset, method setter, const char *label,
                 const char *style) {
    // There is no custom getter, so the value is read straight from the field at this offset. Each
    // setter must therefore leave its result in that same field.
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, (long)offset));
    class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
    class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
    class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", gensym_tr("Files"));
    if (style) class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", gensym(style));
  };
  add("autopopulate", "char", offsetof(t_chooser, autopopulate), asMethod(setAutopopulate), " Auto-Populate", "onoff");
  add("prefix", "symbol", offsetof(t_chooser, prefix), asMethod(setPrefix), "Prefix or Folder", "filefolder");
  // Made without a field offset because reading it must run getCollection, which refreshes the
  // choices. "types" below needs its own getter too, as its list has to be turned back into
  // symbols.
  class_addattr(c, attribute_new("collection", ps_symbol, 0, asMethod(getCollection), asMethod(setCollection)));
  class_attr_addattr_parse(c, "collection", "save", ps_long, 0, "1");
  class_attr_addattr_format(c, "collection", "label", ps_symbol, 0, "s", gensym_tr("Collection Name"));
  class_attr_addattr_format(c, "collection", "category", ps_symbol, 0, "s", gensym_tr("Files"));
  class_attr_addattr_format(c, "collection", "style", ps_symbol, 0, "s", ps_enum);
  class_addattr(c, attribute_new("types", ps_atom, 0, asMethod(getTypes), asMethod(setTypes)));
  class_attr_addattr_parse(c, "types", "save", ps_long, 0, "1");
  class_attr_addattr_format(c, "types", "label", ps_symbol, 0, "s", gensym_tr("File Types"));
  class_attr_addattr_format(c, "types", "category", ps_symbol, 0, "s", gensym_tr("Files"));
  class_attr_addattr_format(c, "types", "style", ps_symbol, 0, "s", ps_text_large);
  add("filekind", "symbol", offsetof(t_chooser, filekind), asMethod(setFilekind), "File Kind", "enum");
  add("depth", "long", offsetof(t_chooser, depth), asMethod(setDepth), "Folder Depth", nullptr);
  add("showdotfiles", "char", offsetof(t_chooser, showdotfiles), asMethod(setShowDotFiles), "Show Dot Files", "onoff");
  add("factorycontent", "char", offsetof(t_chooser, factorycontent), asMethod(setFactoryContent),
      "Include Factory Content", "onoff");
  add("filtertext", "symbol", offsetof(t_chooser, filtertext), asMethod(setFilterText), "Filter Text",
      "text_onesymbol");
}

}  // namespace zel::dataview::chooser

using namespace zel::dataview::chooser;

void chooser_setqueryfunction(ChooserQueryFn f) { zel::dataview::links::setSearchStandIn(f); }

// Builds the search text; a collection takes precedence over a file kind. Collection My Sounds
// with factorycontent on gives: collection:"My Sounds" factory:true. A value without spaces is not
// quoted.
std::string chooser_query(t_chooser *x) {
  std::string key, value;
  if (!isEmpty(x->collection)) {
    key = "collection";
    value = x->collection->s_name;
  } else if (!isEmpty(x->filekind)) {
    key = "kind";
    value = x->filekind->s_name;
  } else {
    return "";
  }
  std::string text = key + ":" + (value.find(' ') != std::string::npos ? "\"" + value + "\"" : value);
  if (x->factorycontent) text += " factory:true";
  cutAtCharacter(text, kQueryLimit);
  return text;
}

long chooser_dopopulate(t_chooser *x, bool report) {
  long count = 0;
  // The prefix folder is used only when neither database source is set.
  if (isEmpty(x->collection) && isEmpty(x->filekind)) {
    clearItems(x);
    // Queued even if no folder follows, so that the emptied list is shown. Without a folder the
    // function then returns before the report, and outlet 5 sends nothing.
    queueUpdate(x);
    if (!x->prefixpath) return 0;
    // Made anew for each run, so folders visited by an earlier population are listed again.
    std::set<Identity> seen;
    count = pathPopulate(x, x->prefix->s_name, 0, x->prefixpath, seen);
  } else {
    count = dbPopulate(x);
  }
  if (report) {
    t_atom a;
    atom_setlong(&a, count);
    outlet_anything(x->outlets[5], ps_populate, 1, &a);
  }
  return count;
}
