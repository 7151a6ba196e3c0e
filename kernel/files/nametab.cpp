// The object name table. Entries are kernel blocks: the object names table
// points at the current entry of each name without owning it; the entry
// lists of the file names table own them (a name moved to another file
// stays listed under the old one too, as it always has).

#include "kernel/files/nametab_internal.h"

#include <cstring>
#include <initializer_list>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "zel/atom_text.h"
#include "zel/class.h"
#include "zel/fileformat.h"
#include "zel/object.h"
#include "zel/oldstyle.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// A plain memory block, not an object. It is cast to t_object only to be stored, which is why the
// tables and lists holding it need ownership flags that fit.
struct Entry {
  t_symbol *objectname;
  t_symbol *filename;
  // Falls back to the file name when no help name is given, so it is not null in a stored entry.
  t_symbol *helpname;
  t_symbol *helptab;
  char startup;
};

// The tables exist all together or not at all, so testing objects is enough to know about the
// other two.
struct Tables {
  t_hashtab *objects = nullptr;
  t_hashtab *files = nullptr;
  t_hashtab *helps = nullptr;
};

Tables g_tables;

bool makeTables() {
  if (g_tables.objects) return true;
  t_hashtab *objects = hashtab_new(59), *files = hashtab_new(59), *helps = hashtab_new(59);
  // If one table cannot be made, the others are freed and g_tables stays empty, so a later call
  // can try again.
  if (!objects || !files || !helps) {
    for (t_hashtab *t : {objects, files, helps})
      if (t) object_free(t);
    return false;
  }
  g_tables = {objects, files, helps};
  return true;
}

// Answers null before the first entry is added as well as for an unknown name.
Entry *entryOf(t_symbol *objectname) {
  t_object *found = nullptr;
  if (!g_tables.objects || !objectname || hashtab_lookup(g_tables.objects, objectname, &found) != 0) return nullptr;
  return reinterpret_cast<Entry *>(found);
}

t_linklist *entriesOf(t_symbol *filename) {
  t_object *found = nullptr;
  if (!g_tables.files || !filename || hashtab_lookup(g_tables.files, filename, &found) != 0) return nullptr;
  return reinterpret_cast<t_linklist *>(found);
}

// Needs the tables to exist already; nametab_add makes sure of that before calling.
t_linklist *entriesMade(t_symbol *filename) {
  if (t_linklist *list = entriesOf(filename)) return list;
  t_linklist *list = linklist_new();
  if (!list) return nullptr;
  // The list owns its entries as raw memory, so deleting one from the list frees its block.
  linklist_flags(list, ownflag_memory);
  if (hashtab_store(g_tables.files, filename, reinterpret_cast<t_object *>(list)) != 0) {
    object_free(list);
    return nullptr;
  }
  return list;
}

// Compares pointers, which works because a symbol is unique for its text.
long sameObjectName(void *entry, void *name) { return static_cast<Entry *>(entry)->objectname == name; }

void addHelpFile(t_symbol *helpname, t_symbol *filename) {
  t_nametab_helpfiles *files = nametab_filenames_for_helpname(helpname);
  if (!files) {
    files = static_cast<t_nametab_helpfiles *>(sysmem_newptrclear(sizeof(t_nametab_helpfiles)));
    if (!files) return;
    // From here the table owns the block and frees it as plain memory. If storing fails, it is
    // still ours to free.
    if (hashtab_storeflags(g_tables.helps, helpname, reinterpret_cast<t_object *>(files), ownflag_memory) != 0) {
      sysmem_freeptr(files);
      return;
    }
  }
  for (t_atom_long i = 0; i < files->count; ++i)
    if (files->names[i] == filename) return;
  // The block has room for so many; later files of the name go unrecorded.
  if (files->count < NAMETAB_MAX_HELPFILES) files->names[files->count++] = filename;
}

// The file name without a suffix of the types whose files define objects.
t_symbol *strippedName(const char *filename) {
  using zel::files::fourcc;
  static const t_fourcc kTypes[] = {fourcc("????"), fourcc("iLaF"), fourcc("zelb"), fourcc("TEXT"), fourcc("iLaX"),
                                    fourcc("zl64"), fourcc("ELFI"), fourcc("ELFX"), fourcc("ELFA")};
  // Names longer than 255 characters are cut before the suffix is removed.
  char name[256];
  strncpy_zero(name, filename ? filename : "", sizeof name);
  fileformat_stripsuffixnosub(name, kTypes, sizeof kTypes / sizeof kTypes[0], 1);
  return gensym(name);
}

// Whether a name may be handed out as a file name: one that names a folder
// or climbs out of the one it is looked for in would reach other files.
bool safeFileName(const char *name) {
  return !path_namehasseparators(name, nullptr) && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Mode 0 accepts the text anywhere, mode 1 only at the start, other modes anywhere but the start.
// With "osc", "oscbank" passes modes 0 and 1, and "myosc" passes mode 0 and the others.
bool matches(const char *name, const char *text, long mode) {
  const char *at = std::strstr(name, text);
  if (mode == 0) return at != nullptr;
  if (mode == 1) return at == name;
  // A name that begins with the text is refused even if the text occurs again further on.
  return at && std::strncmp(name, text, std::strlen(text)) != 0;
}

}  // namespace

namespace zel::nametab {

void aliasListedNames(t_symbol *file) {
  if (!file) return;
  // Entries are filed under names without a plugin suffix, so the suffix has to go before the
  // lookup.
  if (t_symbol *stripped = zel::classes::stripPluginSuffix(file)) file = stripped;
  t_linklist *list = entriesOf(file);
  for (long i = 0; i < (long)linklist_getsize(list); ++i) {
    auto *e = static_cast<Entry *>(linklist_getindex(list, i));
    nametab_makealias(&e->objectname);
  }
}

}  // namespace zel::nametab

extern "C" {

void nametab_makealias(t_symbol **name) {
  if (!name || !*name) return;
  // A name that already has a loaded box class, whatever its case, gets no alias.
  if (class_getifloaded_casefree(ps_box, *name)) return;
  alias((*name)->s_name);
}

// Adds an entry or replaces the current one. The list is obtained before the object table is
// touched, so running out of memory leaves the earlier entry in force.
void nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab) {
  if (!objectname || !filename || !makeTables()) return;
  // Must be read before the new entry is stored, because afterwards the lookup would always
  // succeed.
  bool listed = entryOf(objectname) != nullptr;
  bool namedHelp = helpname && helpname->s_name[0];
  auto *e = static_cast<Entry *>(sysmem_newptrclear(sizeof(Entry)));
  if (!e) return;
  *e = {objectname, filename, namedHelp ? helpname : filename, helptab, 0};
  t_linklist *list = entriesMade(filename);
  if (!list) {
    sysmem_freeptr(e);
    return;
  }
  // Points the table at the new entry before the old one is freed, so it does not refer to
  // released memory. The table does not own the entry; the file's list does.
  hashtab_storeflags(g_tables.objects, objectname, reinterpret_cast<t_object *>(e), ownflag_data);
  void *old = nullptr;
  // Only this file's list is searched. If the name came from another file, no old entry turns up
  // here and the new one is appended.
  if (listed && linklist_findfirst(list, &old, sameObjectName, objectname) >= 0 && old) {
    // The new entry takes the old one's place. Order matters, since nametab_objectname answers
    // with the first entry of a file.
    linklist_insertbeforeobjptr(list, e, old);
    linklist_deleteobject(list, old);
  } else {
    linklist_append(list, e);
  }
  if (namedHelp) addHelpFile(helpname, filename);
}

// Returns 1 for a known object. For an unknown one it returns 0 but still offers the object's own
// name as file name. The buffer must hold 512 bytes.
long nametab_filename(char *buffer, t_symbol *objectname) {
  if (!buffer) return 0;
  const Entry *e = entryOf(objectname);
  const char *name = e ? e->filename->s_name : objectname ? objectname->s_name : "";
  // Applies to both cases, a registered file name and an unknown object's name. A refused name
  // gives an empty buffer and 0.
  if (!safeFileName(name)) {
    buffer[0] = 0;
    return 0;
  }
  if (name[0]) strncpy_zero(buffer, name, 512);
  return e ? 1 : 0;
}

// The buffer must hold 256 bytes. An unknown object or a refused name leaves it empty.
long nametab_helpname(char *buffer, t_symbol *objectname) {
  if (!buffer) return 0;
  buffer[0] = 0;
  const Entry *e = entryOf(objectname);
  if (!e || !safeFileName(e->helpname->s_name)) return 0;
  strncpy_zero(buffer, e->helpname->s_name, 256);
  return 1;
}

// Null can mean an unknown object as well as one registered without a tab.
t_symbol *nametab_helptab(t_symbol *objectname) {
  const Entry *e = entryOf(objectname);
  return e ? e->helptab : nullptr;
}

// Returns 1 with the first object listed for the file, or 0 with the stripped file name itself as
// the likely object name.
long nametab_objectname(const char *filename, t_symbol **name) {
  t_symbol *stripped = strippedName(filename);
  auto *first = static_cast<Entry *>(linklist_getindex(entriesOf(stripped), 0));
  if (name) *name = first ? first->objectname : stripped;
  return first ? 1 : 0;
}

// Hands out the table's own list, not a copy, so the caller must not free or change it.
t_linklist *nametab_oblist(const char *filename, t_symbol **stripped) {
  t_symbol *s = strippedName(filename);
  if (stripped) *stripped = s;
  return entriesOf(s);
}

// One more than the number listed: a file with three entries gives 4.
long nametab_objectcount(t_symbol *filename) { return (long)linklist_getsize(entriesOf(filename)) + 1; }

// The block returned is the one in the table; addHelpFile adds names to it in place.
t_nametab_helpfiles *nametab_filenames_for_helpname(t_symbol *helpname) {
  t_object *found = nullptr;
  if (!g_tables.helps || !helpname || hashtab_lookup(g_tables.helps, helpname, &found) != 0) return nullptr;
  return reinterpret_cast<t_nametab_helpfiles *>(found);
}

void nametab_getmatches(const char *text, long *count, t_symbol ***names, long mode) {
  // With a text of fewer than two characters the outputs are not touched, so the caller should set
  // them beforehand.
  if (!text || std::strlen(text) < 2 || !count || !names) return;
  *count = 0;
  *names = nullptr;
  long n = 0;
  t_symbol **keys = nullptr;
  if (!g_tables.objects || hashtab_getkeys(g_tables.objects, &n, &keys) != 0 || !keys) return;
  long kept = 0;
  for (long i = 0; i < n; ++i)
    if (matches(keys[i]->s_name, text, mode)) keys[kept++] = keys[i];
  // On a match the key array passes to the caller, to be released with sysmem_freeptr; otherwise
  // it is freed here and the outputs stay 0 and null.
  if (kept) {
    *count = kept;
    *names = keys;
  } else {
    sysmem_freeptr(keys);
  }
}

}  // extern "C"
