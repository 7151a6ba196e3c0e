// The project as a dictionary: written key by key in a fixed order, read
// back with every missing key keeping its default.

#include <cstring>

#include "content/projects/project_internal.h"
#include "zel/host/symbols.h"

namespace zel::projects {

namespace {

// The default comes back for a missing key and for a value that can't be read as a number, so a
// caller can't tell the two apart.
t_atom_long longOr(t_dictionary *d, const char *key, t_atom_long def) {
  t_atom_long v = def;
  if (dictionary_getlong(d, gensym(key), &v) != KERR_NONE) return def;
  return v;
}

// Sets the flag only when the key is there (nonzero -> 1).
void flagIfPresent(t_dictionary *d, const char *key, char *flag) {
  // The flag is written only after both the lookup and the read succeed, so a missing or
  // unreadable key leaves the caller's value alone. A stored 5 becomes 1.
  t_atom_long v = 0;
  if (dictionary_hasentry(d, gensym(key)) && dictionary_getlong(d, gensym(key), &v) == KERR_NONE) *flag = v ? 1 : 0;
}

// Accepts a null dictionary, so an unresolved slot's entry or the result of sub() can be passed
// unchecked. Null means "no text", and callers use it to fall through to the next key.
const char *stringOf(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  if (!d || dictionary_getstring(d, gensym(key), &text) != KERR_NONE) return nullptr;
  return text;
}

// Gives null for a null parent, a missing key or a value that isn't a dictionary.
// project_deserialize passes the result straight on and relies on the readers returning early on
// null.
t_dictionary *sub(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  if (!d || dictionary_getdictionary(d, gensym(key), &o) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

// Compares the first five characters without regard to case: "trv:/a" matches, "TRV:a" does not.
// Paths that match are stored without a relative form.
bool appTree(const char *stored) { return strncasecmp(stored, "TRV:/", 5) == 0; }

// "bootpath" and, when it can be made, "projectrelativepath" of a folder.
bool appendLocation(Project *x, t_dictionary *d, short folder) {
  // Both ways to fail come before the first append, so false means d is untouched and the caller
  // may discard it.
  char absolute[MAX_PATH_CHARS], stored[MAX_PATH_CHARS];
  if (path_topathname(folder, "", absolute) != 0) return false;
  if (path_nameconform(absolute, stored, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0) return false;
  dictionary_appendstring(d, ps_bootpath, stored);
  // A base of 0 stands for a project without a usable folder; then only the bootpath is written.
  // The relative form is worked out from the absolute text, while the prefix test looks at the
  // portable one.
  short base = hasPath(x, "project_serialize()") ? projectFolder(x) : 0;
  char relative[MAX_PATH_CHARS];
  if (base && !appTree(stored) && path_torelativepath(base, absolute, relative) == 0)
    dictionary_appendstring(d, ps_projectrelativepath, relative);
  return true;
}

// Turns stored text into a folder id, with 0 for empty text or any failure. When the path call
// leaves a name over, that name is looked up inside the folder found so far, and the inner id is
// the answer.
short folderFromText(const char *text) {
  if (!text || !*text) return 0;
  short id = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(text, &id, name) != 0) return 0;
  if (name[0]) {
    short inner = 0;
    if (path_getpath(id, name, &inner) != 0) return 0;
    return inner;
  }
  return id;
}

// Same contract as folderFromText, but resolved from the project's folder. A base of 0 gives 0 at
// once, which sends callers on to their other stored form.
short folderFromRelative(short base, const char *relative) {
  if (!base || !relative || !*relative) return 0;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  if (path_fromrelativepath(base, relative, name, &path, 0) != 0) return 0;
  if (name[0]) {
    short inner = 0;
    if (path_getpath(path, name, &inner) != 0) return 0;
    return inner;
  }
  return path;
}

}  // namespace

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// The caller owns the result and must release it with sysmem_freeptr. Null means the key is
// missing, isn't a string, or memory ran out.
char *project_dictionary_getconformedstring(t_dictionary *d, t_symbol *key) {
  const char *text = nullptr;
  if (!d || !key || dictionary_getstring(d, key, &text) != KERR_NONE || !text) return nullptr;
  char *copy = nullptr;
  t_ptr_size size = 0;
  if (zelstring_conform(text, std::strlen(text), &copy, &size)) return copy;
  // Text that needed no conformed copy is still duplicated, terminator included, so the caller can
  // free the result the same way in both cases.
  size_t n = std::strlen(text) + 1;
  copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

t_dictionary *project_serialize_contents(t_object *o, long exporting) {
  Project *x = P(o);
  t_dictionary *contents = dictionary_new();
  if (!contents || !x->items) return contents;
  const auto &table = catrefs();
  // The index c ties a category's items to its name in catrefs(), so both must keep the same
  // order. The loop stops at the shorter of the two.
  for (size_t c = 0; c < x->items->size() && c < table.size(); ++c) {
    const auto &items = (*x->items)[c].items;
    if (items.empty()) continue;
    t_dictionary *cat = dictionary_new();
    for (ItemRecord *s : items) {
      // Left out are items not marked explicit, items whose folder is kNoFolder and, when
      // exporting, toplevel items. project_serialize passes 0 for exporting, so a normal save
      // keeps the toplevel ones.
      if (!s->explicit_ || s->folder == kNoFolder || (exporting && s->toplevel)) continue;
      t_dictionary *item = dictionary_new();
      dictionary_appendsym(item, ps_kind, gensym(s->kind.c_str()));
      // The two flags are written only when set; the reader takes a missing one as 0.
      if (s->local) dictionary_appendlong(item, ps_local, 1);
      if (s->toplevel) dictionary_appendlong(item, ps_toplevel, 1);
      // A folder of 0 writes no singleton. If the location can't be made, the new dictionary was
      // never attached to the item, so it is freed here.
      if (s->folder) {
        t_dictionary *single = dictionary_new();
        if (appendLocation(x, single, s->folder))
          dictionary_appenddictionary(item, ps_singleton, reinterpret_cast<t_object *>(single));
        else
          object_free(single);
      }
      dictionary_appenddictionary(cat, s->name, reinterpret_cast<t_object *>(item));
    }
    dictionary_appenddictionary(contents, table[c].name, reinterpret_cast<t_object *>(cat));
  }
  return contents;
}

t_dictionary *project_serialize_searchpath(t_object *o) {
  Project *x = P(o);
  t_dictionary *d = dictionary_new();
  if (!d || !x->slots) return d;
  long n = 0;
  for (const Pathslot &slot : *x->slots) {
    // Own slots are not stored: project_deserialize calls searchpathAddself after reading the
    // list. Slots without a usable path are dropped too.
    if (slot.own || !slot.path || slot.path == ps_ || slot.path == ps_bracket_none) continue;
    t_dictionary *e = dictionary_new();
    // A slot counts as resolved when it has a folder and no stored entry; only then is its text
    // made afresh from the folder.
    if (slot.folder && !slot.entry) {
      // Slots keep the path system's own absolute text.
      char absolute[MAX_PATH_CHARS], relative[MAX_PATH_CHARS];
      short base = hasPath(x, "project_serialize()") ? projectFolder(x) : 0;
      if (path_topathname(slot.folder, "", absolute) == 0) {
        dictionary_appendstring(e, ps_bootpath, absolute);
        if (base && !appTree(absolute) && path_torelativepath(base, absolute, relative) == 0)
          dictionary_appendstring(e, ps_projectrelativepath, relative);
      } else {
        dictionary_appendstring(e, ps_bootpath, slot.path->s_name);
      }
    } else {
      // An unresolved slot goes back with its stored texts.
      const char *boot = stringOf(slot.entry, "path");
      if (!boot) boot = stringOf(slot.entry, "bootpath");
      if (!boot) boot = slot.path->s_name;
      // Texts are tried in the order "path", "bootpath", slot path, the first two as the reader
      // does. An empty result writes no key.
      if (*boot) dictionary_appendstring(e, ps_bootpath, boot);
      if (const char *rel = stringOf(slot.entry, "projectrelativepath"))
        dictionary_appendstring(e, ps_projectrelativepath, rel);
    }
    dictionary_appendsym(e, ps_label, slot.label ? slot.label : ps_);
    dictionary_appendlong(e, ps_recursive, slot.recursive ? 1 : 0);
    dictionary_appendlong(e, ps_enabled, slot.enabled ? 1 : 0);
    dictionary_appendlong(e, ps_includeincollective, slot.includeincollective ? 1 : 0);
    char key[32];
    // n advances only for slots that are written, so skipped ones leave no gap: an own slot
    // followed by two stored ones gives the keys "0" and "1".
    std::snprintf(key, sizeof(key), "%ld", n++);
    dictionary_appenddictionary(d, gensym(key), reinterpret_cast<t_object *>(e));
  }
  return d;
}

t_dictionary *project_serialize(t_object *o) {
  Project *x = P(o);
  if (!x) return nullptr;
  // While the window is open, the rectangle is first taken from the view box, so the save holds
  // its current place. With fewer than four values the old viewrect stays.
  if (x->windowPatcher && x->viewBox) {
    long n = 0;
    t_atom *rect = nullptr;
    if (object_attr_getvalueof(x->viewBox, ps_rect, &n, &rect) == KERR_NONE && n >= 4)
      for (int i = 0; i < 4; ++i) x->viewrect[i] = atom_getfloat(rect + i);
    // The array is released even when it was too short to use.
    if (rect) sysmem_freeptr(rect);
  }
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  // A device's name is not stored; on reading it is taken from the owning patcher.
  if (!isDevice(x)) dictionary_appendsym(d, ps_name, x->name);
  // The reader warns for versions of 2 and up, so raising this number makes it warn about new
  // files unless its limit is raised too.
  dictionary_appendlong(d, ps_version, 1);
  dictionary_appendlong(d, ps_creationdate, static_cast<t_atom_long>(x->creationDate));
  dictionary_appendlong(d, ps_modificationdate, static_cast<t_atom_long>(x->modificationDate));
  t_atom rect[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, x->viewrect[i]);
  dictionary_appendatoms(d, ps_viewrect, 4, rect);
  dictionary_appendlong(d, ps_autoorganize, x->autoorganize);
  dictionary_appendlong(d, ps_hideprojectwindow, x->hideprojectwindow);
  dictionary_appendlong(d, ps_showdependencies, x->showdependencies);
  dictionary_appendlong(d, ps_autolocalize, x->autolocalize);
  if (x->browsertext && x->browsertext->s_name[0]) dictionary_appendsym(d, ps_browsertext, x->browsertext);
  dictionary_appenddictionary(d, ps_contents, reinterpret_cast<t_object *>(project_serialize_contents(o, 0)));
  dictionary_appenddictionary(d, ps_layout, reinterpret_cast<t_object *>(dictionary_new()));
  dictionary_appenddictionary(d, ps_searchpath, reinterpret_cast<t_object *>(project_serialize_searchpath(o)));
  dictionary_appendlong(d, ps_detailsvisible, x->detailsVisible);
  dictionary_appendlong(d, ps_tzdvtype, x->tzdvtype);
  dictionary_appendlong(d, ps_readonly, x->readonly);
  dictionary_appendlong(d, ps_devpathtype, x->devpathtype);
  // A null devpath is written as the same symbol the reader uses as its default.
  dictionary_appendsym(d, ps_devpath, x->devpath ? x->devpath : ps_sign_dot);
  dictionary_appendlong(d, ps_sortmode, x->sortmode);
  dictionary_appendlong(d, ps_viewmode, x->viewmode);
  dictionary_appendlong(d, ps_includepackages, x->includepackages);
  if (x->openActions && !x->openActions->empty())
    dictionary_appendstring(d, ps_openactions_internal, x->openActions->c_str());
  return d;
}

void project_deserialize_searchpath(t_object *o, t_dictionary *d) {
  Project *x = P(o);
  if (!d || !x->slots) return;
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &n, &keys) != KERR_NONE) return;
  // Stays 0 when the project has no path; the relative form then can't resolve and the stored text
  // decides.
  short base = hasPath(x, "project_deserialize()") ? projectFolder(x) : 0;
  // With Command and Shift held the slots are kept without folders.
  const bool noFolders = interface_CmdKeyDown() && interface_ShiftKeyDown();
  for (long i = 0; i < n; ++i) {
    // Keys serve only to fetch entries in order; their text isn't parsed as a number. An entry
    // that isn't a dictionary is skipped.
    t_dictionary *e = sub(d, keys[i]->s_name);
    if (!e) continue;
    const char *text = stringOf(e, "path");
    if (!text) text = stringOf(e, "bootpath");
    const char *rel = stringOf(e, "projectrelativepath");
    // The relative form first: a project moved with its neighbours.
    short folder = folderFromRelative(base, rel);
    if (!folder) folder = folderFromText(text);
    char full[MAX_PATH_CHARS];
    // A resolved slot gets its folder's present path, which may differ from the stored text. An
    // unresolved one keeps the stored text, else the relative one, else an empty symbol.
    t_symbol *path = nullptr;
    if (folder && path_topathname(folder, "", full) == 0) path = gensym(full);
    else path = gensym(text && *text ? text : (rel ? rel : ""));
    t_symbol *label = nullptr;
    dictionary_getdefsym(e, ps_label, &label, ps_);
    // The argument after includeincollective tells whether a relative path was stored, not whether
    // it resolved. The entry goes along because project_serialize_searchpath reads slot.entry for
    // unresolved slots.
    searchpathDoadd(x, path, longOr(e, "recursive", 0), -1, longOr(e, "enabled", 0),
                    longOr(e, "includeincollective", 0), rel && *rel ? 1 : 0, label, e, noFolders);
  }
  dictionary_freekeys(d, n, keys);
}

void project_deserialize_contents(t_object *o, t_dictionary *d) {
  Project *x = P(o);
  if (!d) return;
  project_setup_itemdict(o);
  // Suspend and resume must stay paired. The null check comes before this call, and from here on
  // every path reaches the resume at the end, so don't add a return in between.
  loadbang_suspend();
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &n, &keys) == KERR_NONE) {
    short base = hasPath(x, "project_deserialize()") ? projectFolder(x) : 0;
    for (long i = 0; i < n; ++i) {
      // An unknown category only brings a warning; its items are still read, and the category's
      // name plays no part in making their records.
      if (categoryNamed(keys[i]->s_name) < 0)
        object_warn(o, "invalid category %s in project %s", keys[i]->s_name, x->name->s_name);
      t_dictionary *cat = sub(d, keys[i]->s_name);
      if (!cat) continue;
      long m = 0;
      t_symbol **names = nullptr;
      if (dictionary_getkeys_ordered(cat, &m, &names) != KERR_NONE) continue;
      for (long j = 0; j < m; ++j) {
        // May be null when the value isn't a dictionary. The item is then still added by name,
        // with both flags 0, no kind and no folder.
        t_dictionary *item = sub(cat, names[j]->s_name);
        t_symbol *name = names[j];
        // The name is conformed before the lookup, so records are found and created under one
        // spelling.
        char *conformed = nullptr;
        if (zelstring_conform(name->s_name, std::strlen(name->s_name), &conformed, nullptr)) {
          name = gensym(conformed);
          sysmem_freeptr(conformed);
        }
        long local = item ? longOr(item, "local", 0) : 0;
        long toplevel = item ? longOr(item, "toplevel", 0) : 0;
        t_symbol *kind = nullptr;
        if (item) dictionary_getdefsym(item, ps_kind, &kind, ps_);
        t_dictionary *single = item ? sub(item, "singleton") : nullptr;
        short folder = 0;
        // Here the absolute path is tried first and the relative one second, the reverse of the
        // search path reader.
        if (single) {
          folder = folderFromText(stringOf(single, "bootpath"));
          if (!folder) folder = folderFromRelative(base, stringOf(single, "projectrelativepath"));
        }
        if (ItemRecord *existing = findItemRecord(x, -1, name, true)) {
          // A resolved record is kept and only its flags are updated; the stored kind and folder
          // are ignored. A second key that conforms to the same name ends here too.
          if (!existing->unresolved) {
            existing->explicit_ = 1;
            existing->local = local;
            existing->toplevel = toplevel;
            continue;
          }
          // An unresolved record is replaced by one built from the stored data; existing must not
          // be used after this.
          deleteItemRecord(x, existing, true);
        }
        ItemRecord *record = createItemRecord(x, name, kind ? kind->s_name : nullptr, 1, local, toplevel, folder);
        if (!record) continue;
        // A nonzero result means the record was not taken in, so it is deleted here.
        if (addItemRecord(x, record) != 0) {
          object_error(o, "project: error adding dataspec for %s (invalid data type)", name->s_name);
          delete record;
        }
      }
      dictionary_freekeys(cat, m, names);
    }
    dictionary_freekeys(d, n, keys);
  }
  loadbang_resume();
}

void project_deserialize(t_object *o, t_dictionary *d) {
  Project *x = P(o);
  if (!x || !d) return;
  // The earlier value is put back at the end, so a call made while loading is already on doesn't
  // switch it off.
  char wasLoading = x->loading;
  x->loading = 1;
  // 1. name
  char *stored = project_dictionary_getconformedstring(d, ps_name);
  // The stored name never replaces the current one. A device takes its name from the owning
  // patcher; for other projects a difference is only reported as a rename.
  if (isDevice(x)) {
    t_symbol *dn = nullptr;
    if (x->ownerPatcher) object_obex_lookupsym(x->ownerPatcher, ps_hashdevicename, &dn);
    if (!dn || !dn->s_name[0]) object_warn(o, "missing device name");
    else x->name = dn;
  } else if (!x->name || !x->name->s_name[0]) {
    object_warn(o, "project has invalid name (project_deserialize()): what went wrong?");
  } else if (stored && std::strcmp(stored, x->name->s_name) != 0) {
    object_warn(o, "project '%s' has been renamed to '%s'", stored, x->name->s_name);
  }
  // 2. version
  if (longOr(d, "version", 1) >= 2)
    object_warn(o, "project %s created with a newer version of Zel", stored ? stored : x->name->s_name);
  // Freed only now because the version warning still prints it.
  if (stored) sysmem_freeptr(stored);
  // 3. dates and rect
  t_atom_long v = 0;
  if (dictionary_getlong(d, ps_creationdate, &v) == KERR_NONE) x->creationDate = static_cast<uint64_t>(v);
  if (dictionary_getlong(d, ps_modificationdate, &v) == KERR_NONE) x->modificationDate = static_cast<uint64_t>(v);
  // A list of fewer than four numbers leaves the rectangle as it was.
  long count = 0;
  t_atom *rect = nullptr;
  if (dictionary_getatoms(d, ps_viewrect, &count, &rect) == KERR_NONE && count >= 4)
    for (int i = 0; i < 4; ++i) x->viewrect[i] = atom_getfloat(rect + i);
  // 4. flags
  flagIfPresent(d, "preferlocal", &x->preferLocal);
  flagIfPresent(d, "hideprojectwindow", &x->hideprojectwindow);
  flagIfPresent(d, "showdependencies", &x->showdependencies);
  flagIfPresent(d, "autolocalize", &x->autolocalize);
  flagIfPresent(d, "detailsvisible", &x->detailsVisible);
  // 5. to 7.
  t_symbol *text = nullptr;
  dictionary_getdefsym(d, ps_browsertext, &text, ps_);
  // Unlike the flags above, this is overwritten even when the key is missing, with ps_.
  x->browsertext = text;
  // A type that is already nonzero wins over the stored one.
  if (x->tzdvtype == 0) x->tzdvtype = longOr(d, "tzdvtype", 0);
  // Only a readable stored 0 makes the project writable; a missing or unreadable key gives 1.
  x->readonly = (!dictionary_hasentry(d, ps_readonly) || longOr(d, "readonly", 1)) ? 1 : 0;
  // 8. development path
  t_atom_long devtype = longOr(d, "devpathtype", 0);
  t_symbol *devpath = nullptr;
  dictionary_getdefsym(d, ps_devpath, &devpath, ps_sign_dot);
  // After the next line the result is 0, 1 or 2. For a device, 5 fails the upper test and -1
  // passes it but is then raised to 0; for other projects it is 0 whatever is stored.
  x->devpathtype = (isDevice(x) && devtype < 3) ? devtype : 0;
  if (x->devpathtype < 0) x->devpathtype = 0;
  if (x->devpathtype != 0) {
    // Keeps the setting so that a later read with type 0 can restore it. A stored autoorganize,
    // read further down, overwrites both fields.
    x->savedAutoorganize = x->autoorganize;
    x->autoorganize = 0;
  } else {
    x->autoorganize = x->savedAutoorganize;
  }
  x->devpath = devpath;
  // 9. to 11. folder and slots
  if (x->folder != kNoFolder) {
    // A result of 0 keeps the folder already known.
    if (short f = projectFolder(x)) x->folder = f;
  }
  t_atom_long ao = 0;
  if (dictionary_hasentry(d, ps_autoorganize) && dictionary_getlong(d, ps_autoorganize, &ao) == KERR_NONE)
    x->autoorganize = x->savedAutoorganize = ao ? 1 : 0;
  if (x->slots) {
    // The old slots go first, or the stored ones would be added to them. The cache is rebuilt
    // last, once the list is complete, and all of this happens before the contents are read.
    freeSlots(x);
    project_deserialize_searchpath(o, sub(d, "searchpath"));
    searchpathAddself(x);
    pathcacheRebuild(x);
  }
  // 12. contents
  project_deserialize_contents(o, sub(d, "contents"));
  // 13.
  if (dictionary_getlong(d, ps_sortmode, &v) == KERR_NONE) x->sortmode = v;
  // These two are reduced to 0 or 1, while sortmode is kept as stored. Missing keys change
  // nothing.
  if (dictionary_getlong(d, ps_viewmode, &v) == KERR_NONE) x->viewmode = v ? 1 : 0;
  if (dictionary_getlong(d, ps_includepackages, &v) == KERR_NONE) x->includepackages = v ? 1 : 0;
  // 14. open actions, unless Ctrl+Shift are held
  if (!(interface_CmdKeyDown() && interface_ShiftKeyDown())) {
    const char *actions = stringOf(d, "openactions_internal");
    if (actions && *actions) {
      // The project owns this string, so the old one is deleted before it is replaced. Missing or
      // empty stored text keeps the present actions.
      delete x->openActions;
      x->openActions = new std::string(actions);
    }
  }
  x->loading = wasLoading;
}

}  // extern "C"
