// Search-path slots: the numbered folders the user and the application add
// to the search path, each with a label and flags, and the help path name;
// the application object's messages that set them; and the search-path file
// that keeps them between runs of an editor edition (the runtime keeps
// nothing: its slots start empty at every launch).

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/searchpath_internal.h"
#include "kernel/files/textpreferences_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/textpreferences.h"
#include "zel/zel_core.h"

namespace zel::files {

namespace {

// The text of a list; false when it cannot be made.
bool listText(t_binbuf *list, std::string &out) {
  // The list is compared through its text form. The handle frees itself on each return, so the
  // early false leaves nothing behind.
  zel::sysmem::Handle text(sysmem_newhandle(0));
  t_ptr_size size = 0;
  if (!list || !text || binbuf_totext(list, text.get(), &size) != 0) return false;
  out.assign(size ? *text : "", size);
  return true;
}

// True when the settings file already holds exactly this list: the file is
// then left alone, so quitting neither rewrites nor flushes it.
bool storedAlready(t_binbuf *list) {
  t_binbuf *stored = textpreferences_load(kSearchPathFile, nullptr);
  if (!stored) return false;
  std::string was, now;
  // If either list cannot be turned into text, the answer is false and the file is written again.
  // A needless write is the worst outcome.
  const bool same = listText(stored, was) && listText(list, now) && was == now;
  freeobject(reinterpret_cast<t_object *>(stored));
  return same;
}

// The first use makes 16 slots, or more when a higher number is asked for. Later, a search for a
// free slot in a full table adds 10.
constexpr long kInitialSlots = 16;
constexpr long kFreeSlotGrowth = 10;

// Slot n lies at element n - 1. Outside the test reset the table only grows, so a slot keeps its
// number once it exists.
std::vector<SearchSlot> s_path_searchpath;
t_symbol *s_path_helpname = nullptr;

t_symbol *none() { return ps_bracket_none; }

t_symbol *helpname() { return s_path_helpname ? s_path_helpname : none(); }

void growTo(long count) {
  while (static_cast<long>(s_path_searchpath.size()) < count) s_path_searchpath.push_back({none(), none(), 0});
}

long slotCount() { return static_cast<long>(s_path_searchpath.size()); }

// Needs at least one slot. With 16 slots, 0 gives 1 and 40 gives 16, but with none, 5 would give 0
// and the caller's index - 1 would leave the vector. The getters therefore test for an empty table
// first.
long clamp(long index) {
  if (index < 1) return 1;
  return index > slotCount() ? slotCount() : index;
}

// The canonical text of a path text (type 0), or false.
bool canonical(const char *text, char *out) {
  return path_nameconform(text, out, PATH_STYLE_ZEL, PATH_TYPE_IGNORE) == 0;
}

// The id of the existing folder a path text names, or 0.
short folderId(const char *text) {
  char native[MAX_PATH_CHARS], name[MAX_PATH_CHARS];
  short id = 0;
  if (path_nameconform(text, native, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) != 0) return 0;
  // A name left over means that the text ends at something other than a folder, which counts as no
  // folder here.
  if (path_frompathname(native, &id, name) != 0 || name[0]) return 0;
  return id;
}

// Arguments of the search-path messages: [index] folder [label].
struct SlotArgs {
  // A message without a number keeps -1, which makes path_expandsearchnames look for a free slot.
  long index = -1;
  t_symbol *folder = nullptr;
  t_symbol *label = nullptr;
};

// Each argument is optional but the order is fixed: "3 /a Tools" fills all three, while "/a"
// leaves the index at -1 and the label at none. An argument of the wrong type is not stepped over,
// so it and everything behind it are ignored.
SlotArgs readArgs(long argc, const t_atom *argv) {
  SlotArgs a;
  a.folder = a.label = none();
  long i = 0;
  if (i < argc && argv[i].a_type == atomtype_long) a.index = static_cast<long>(argv[i++].a_w.w_long);
  if (i < argc && argv[i].a_type == atomtype_sym && argv[i].a_w.w_sym) a.folder = argv[i++].a_w.w_sym;
  if (i < argc && argv[i].a_type == atomtype_sym && argv[i].a_w.w_sym) a.label = argv[i++].a_w.w_sym;
  return a;
}

t_symbol *nonrecursive() { return ps_setsearchpath_nonrecursive; }

}  // namespace

t_symbol *searchpath_none() { return none(); }

bool searchpath_stored() { return (zel::core::targetFlags() & (ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2)) != 0; }

const std::vector<SearchSlot> &searchpath_slots() { return s_path_searchpath; }

void searchpath_reset_for_tests() {
  s_path_searchpath.clear();
  s_path_helpname = nullptr;
}

void searchpath_fromlist(t_binbuf *list, const char *filename) {
  t_symbol *zel = ps_zel, *recursive = ps_setsearchpath;
  textpreferences_each(list, filename, [&](t_symbol *receiver, t_symbol *selector, long argc, t_atom *argv) {
    if (receiver != zel || (selector != recursive && selector != nonrecursive())) return false;
    // Runs the same code as the live message, which also builds the folder into the search list.
    // It passes no save request, so reading the file does not write it back halfway through.
    path_setsearchpath(nullptr, selector, argc, argv);
    return true;
  });
}

t_binbuf *searchpath_tolist() {
  t_binbuf *list = textpreferences_open();
  if (!list) return nullptr;
  for (long i = 1; i <= slotCount(); ++i) {
    const SearchSlot &slot = s_path_searchpath[static_cast<size_t>(i - 1)];
    // Gaps survive a save because each line carries its slot number: with slots 1 and 3 filled,
    // the lines say 1 and 3, and slot 2 is empty again after loading.
    if (slot.folder == none()) continue;
    t_symbol *selector = (slot.flags & PATH_SLOT_SUBFOLDERS) ? ps_setsearchpath : nonrecursive();
    textpreferences_add(list, "slss", selector, static_cast<int>(i), slot.folder, slot.label);
  }
  return list;
}

}  // namespace zel::files

namespace zel::files::links {

void searchpath_slot_store(short slot, const char *text) {
  // The slot takes the recursion its folder was built with.
  short id = 0;
  char name[MAX_PATH_CHARS];
  // Stays 0, meaning without subfolders, when the text names no folder or the folder is not in the
  // search list.
  long flags = 0;
  if (path_frompathname(text, &id, name) == 0 && !name[0])
    if (t_pathlink *link = pathlink_find(g_path_pathlist_search, id))
      flags = link->pl_subfolders ? PATH_SLOT_SUBFOLDERS : 0;
  path_setprefstring(PATH_PREF_SEARCH, slot, gensym(text), flags, nullptr, 0);
}

}  // namespace zel::files::links

using namespace zel::files;

extern "C" {

// Turns a requested index into a slot number that exists, growing the table when needed. Callers
// may index the vector with the result minus 1 straight away, which path_setprefstring relies on.
long path_expandsearchnames(long index, long, long) {
  if (s_path_searchpath.empty()) {
    // On an empty table, index 5 makes 16 slots and index 20 makes 20, so the number returned
    // below is always within the table.
    growTo(index >= kInitialSlots + 1 ? index : kInitialSlots);
    return index <= 0 ? 1 : index;
  }
  if (index >= 1 && index <= slotCount()) return index;
  if (index < 0) {
    // Only the folder decides whether a slot is free. One that has a label but no folder is handed
    // out again, and its label is then replaced.
    for (long i = 1; i <= slotCount(); ++i)
      if (s_path_searchpath[static_cast<size_t>(i - 1)].folder == none()) return i;
    growTo(slotCount() + kFreeSlotGrowth);
    return slotCount();
  }
  // Slot 0 names no slot: it means the first, as it does for a new table.
  if (index == 0) return 1;
  growTo(index);
  return index;
}

void path_setprefstring(long kind, long index, t_symbol *folder, long flags, t_symbol *label, long save) {
  if (!folder) folder = none();
  if (kind == PATH_PREF_SEARCH) {
    // The slot can differ from the index: a negative index becomes a free slot's number. Use slot,
    // not index, from here on.
    const long slot = path_expandsearchnames(index, 0, flags);
    char text[MAX_PATH_CHARS];
    // Text that cannot be converted is stored as it came, so the folder is not lost.
    if (folder != none() && canonical(folder->s_name, text)) folder = gensym(text);
    // The whole slot is replaced. Passing no label clears the old one.
    s_path_searchpath[static_cast<size_t>(slot - 1)] = {folder, label ? label : none(), flags};
    if (slot > 1) zel::zelcore_get_interface()->filepreferences_update();
  } else if (kind == PATH_PREF_HELP) {
    s_path_helpname = folder;
  } else {
    // Other kinds, the start-up folder among them, can be read but not set, and a save request is
    // ignored with them.
    return;
  }
  if (save) path_saveprefpaths();
}

// Returns 1 when there is no folder, which includes unknown kinds, and 0 otherwise. Text that
// cannot be converted also gives 0: an error is posted and ps_ is handed out.
short path_getprefstring(long kind, long index, t_symbol **folder) {
  t_symbol *answer = none();
  if (kind == PATH_PREF_SEARCH) {
    if (!s_path_searchpath.empty()) answer = s_path_searchpath[static_cast<size_t>(clamp(index) - 1)].folder;
  } else if (kind == PATH_PREF_HELP) {
    answer = helpname();
  } else if (kind == PATH_PREF_STARTUP) {
    answer = ps_zel_startup;
  }
  if (answer == none()) {
    if (folder) *folder = answer;
    return 1;
  }
  char text[MAX_PATH_CHARS];
  if (canonical(answer->s_name, text)) {
    answer = gensym(text);
  } else {
    object_error(nullptr, "path_getprefstring: path_nameconform");
    answer = ps_;
  }
  if (folder) *folder = answer;
  return 0;
}

// The kind is ignored here and in path_getprefflags: the index always means a search slot and is
// clamped to the table.
void path_getpreflabel(long, long index, t_symbol **label) {
  if (!label) return;
  *label = s_path_searchpath.empty() ? none() : s_path_searchpath[static_cast<size_t>(clamp(index) - 1)].label;
}

void path_getprefflags(long, long index, long *flags) {
  if (!flags) return;
  *flags = s_path_searchpath.empty() ? 0 : s_path_searchpath[static_cast<size_t>(clamp(index) - 1)].flags;
}

// Gives the highest slot in use, not the number of used slots: with only 1 and 5 filled it is 5. A
// label alone counts as use. The loop stops above slot 1 because the answer is at least 1 anyway.
long path_getprefsize(long kind) {
  if (kind != PATH_PREF_SEARCH) return 1;
  for (long i = slotCount(); i > 1; --i) {
    const SearchSlot &slot = s_path_searchpath[static_cast<size_t>(i - 1)];
    if (slot.folder != none() || slot.label != none()) return i;
  }
  return 1;
}

void path_initprefs(void) {
  if (searchpath_stored()) {
    if (t_binbuf *list = textpreferences_load(kSearchPathFile, nullptr)) {
      searchpath_fromlist(list, kSearchPathFile);
      freeobject(reinterpret_cast<t_object *>(list));
    }
  }
  // Runs in every edition, and after the stored slots are in place.
  zel::zelcore_get_interface()->packages_path_build();
}

void path_saveprefpaths(void) {
  if (!searchpath_stored()) return;
  short settings = 0;
  if (preferences_path(nullptr, 1, &settings) != 0 || !settings) return;
  t_binbuf *list = searchpath_tolist();
  if (!list) return;
  if (storedAlready(list)) {
    freeobject(reinterpret_cast<t_object *>(list));
    return;
  }
  // Closing writes the list and frees it, even when writing fails. Only the return above has to
  // free it itself.
  textpreferences_close(list, kSearchPathFile, settings);
}

void path_setsearchpath(t_object *, t_symbol *s, long argc, t_atom *argv) {
  const SlotArgs a = readArgs(argc, argv);
  const bool recursive = s != nonrecursive();
  // A folder that does not exist right now is not built into the search list, but it still gets
  // its slot below and so stays in the stored file.
  if (a.folder != none())
    if (const short id = folderId(a.folder->s_name)) path_build(&g_path_pathlist_search, id, recursive ? 1 : 0);
  path_setprefstring(PATH_PREF_SEARCH, a.index, a.folder, recursive ? PATH_SLOT_SUBFOLDERS : 0, a.label, 0);
}

void path_sethelppath(t_object *, t_symbol *, long argc, t_atom *argv) {
  t_symbol *folder = argc > 0 && argv[0].a_type == atomtype_sym && argv[0].a_w.w_sym ? argv[0].a_w.w_sym : none();
  if (folder != none()) {
    if (const short id = folderId(folder->s_name)) path_build(&g_path_pathlist_help, id, 1);
    char text[MAX_PATH_CHARS];
    // Done here because path_setprefstring converts search folders only and stores the help name
    // as given.
    if (canonical(folder->s_name, text)) folder = gensym(text);
  }
  path_setprefstring(PATH_PREF_HELP, 0, folder, 0, nullptr, 0);
}

void path_setactionpath(t_object *, t_symbol *, long, t_atom *) {}

}  // extern "C"
