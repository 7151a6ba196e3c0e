// The snapshot list of an object: its containers and current snapshot, the
// attributes and messages it gives its owner, taking and restoring
// snapshots, and saving the list with the owner's document.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zel/host/message_neighbours.h"
#include "parameters/snapshot_internal.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/clock.h"
#include "zel/defer.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/parameter.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::snapshots {
namespace {

// Filled by listClass on its first call and reused after that, so the class is registered once
// however many owners get a list.
t_class *g_listclass = nullptr;

t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }
void freeDict(t_dictionary *d) {
  if (d) object_free(d);
}
// One key serves for storing the list in the owner's obex (listNew) and finding it again
// (list_of); both have to agree or the list would be lost to its owner's methods.
t_symbol *storeKey() { return ps_snapshotlist; }

bool inRange(SnapshotList *x, t_atom_long index) { return index >= 0 && index < container_count(x); }

// Null stands for a missing container, a missing snapshot dictionary, or a lookup that failed, so
// callers test for null before they read the symbol.
t_symbol *nameIn(t_dictionary *container) {
  t_object *s = nullptr;
  if (!container || dictionary_getdictionary(container, ps_snapshot, &s) != KERR_NONE || !s) return nullptr;
  return snapshot_getname(reinterpret_cast<t_dictionary *>(s));
}

// "stem[n...]" as the proposals read it: the first "[" before a digit, in
// a name that ends with "]".
bool numbered(const char *name, std::string &stem, long long &n) {
  // "Lead[12]" gives the stem "Lead" and 12. "Lead[x][3]" steps over the first bracket and gives
  // "Lead[x]" and 3, while "Lead[1][2]" stops at the first and gives "Lead" and 1. trailingNumber
  // has to split names the same way, since both results meet in the hints table, which is keyed by
  // stem.
  const size_t length = std::strlen(name);
  if (length < 3 || name[length - 1] != ']') return false;
  const char *open = name;
  while ((open = std::strchr(open, '[')) && !std::isdigit((unsigned char)open[1])) ++open;
  if (!open) return false;
  errno = 0;
  n = std::strtoll(open + 1, nullptr, 10);
  // strtoll reports a number too large for long long with ERANGE; counting then starts from 1
  // instead of from the clamped maximum.
  if (errno == ERANGE) n = 1;
  stem.assign(name, (size_t)(open - name));
  return true;
}

// A name given up: proposals for its stem may need to count from it again.
void freeName(SnapshotList *x, t_symbol *name) {
  // This step can lower a hint but not raise one. With a hint of 5 for "Lead", giving up "Lead[3]"
  // moves it to 3, so the next proposal finds the gap; giving up "Lead[8]" leaves 5. A number
  // below 1, as in "Lead[0]", is stored as 1, the lowest number a hint may hold. A stem without a
  // hint needs nothing, as its search starts at 1 anyway.
  std::string stem;
  long long n = 0;
  if (!x->hints || !numbered(name->s_name, stem, n)) return;
  auto hint = x->hints->find(stem);
  if (hint != x->hints->end() && n < hint->second) hint->second = n < 1 ? 1 : n;
}

// An entry holds its data in one of two forms: a flat record, or a live dictionary when flat is
// null. The flat form is asked first here and in identity, so the two always speak of the same
// form.
t_symbol *nameOf(const ListEntry &e) { return e.flat ? flat_name(e.flat) : nameIn(e.live); }

void freeEntry(ListEntry &e) {
  freeDict(e.live);
  flat_free(e.flat);
  e.live = nullptr;
  e.flat = nullptr;
}

// What an entry is while it is in the list, whatever its form.
const void *identity(const ListEntry &e) { return e.flat ? static_cast<const void *>(e.flat) : e.live; }

// Counts the entry's name in or out of the list's name index.
void countName(SnapshotList *x, const ListEntry &entry, long delta) {
  // The name is read from the entry itself, so an entry must be counted out before it is freed or
  // renamed, and counted in after its new name is in place. Entries without a name are not
  // counted.
  t_symbol *name = nameOf(entry);
  if (!name || !x->names) return;
  try {
    long &n = (*x->names)[name];
    n += delta;
    // Two entries may share a name. With two called "Lead" the count is 2; removing one leaves 1
    // and the name stays taken. When the second goes, the name is erased and freeName lets its
    // number be proposed again.
    if (n <= 0) {
      x->names->erase(name);
      freeName(x, name);
    }
  } catch (const std::bad_alloc &) {
    // Without memory the name goes uncounted: a proposed name may then
    // repeat one in use, nothing worse.
  }
}

// An adopted container as the list keeps it: flat when it can be.
ListEntry kept(t_dictionary *c) {
  // Ownership of c passes in here. If a flat form can be made, the dictionary is freed and the
  // record replaces it; if not, the entry keeps the dictionary as it is.
  ListEntry e{c, nullptr};
  if ((e.flat = flat_from(c))) {
    freeDict(c);
    e.live = nullptr;
  }
  return e;
}

// Puts a kept entry at index (the end when out of range); false, with the
// entry freed, without memory.
bool place(SnapshotList *x, ListEntry e, long index) {
  // The name is counted after the insert has succeeded. On failure the entry is freed without
  // having touched the name index, and the caller must not use it again.
  auto &all = *x->containers;
  try {
    all.insert(index < 0 || index >= (long)all.size() ? all.end() : all.begin() + index, e);
  } catch (const std::bad_alloc &) {
    freeEntry(e);
    return false;
  }
  countName(x, e, 1);
  return true;
}

// The hints go together with the names: with no names in use, every number is free again and an
// old hint would make proposals skip the low ones. The current index is left alone, so the caller
// sets it.
void clearContainers(SnapshotList *x) {
  for (ListEntry &e : *x->containers) freeEntry(e);
  x->containers->clear();
  if (x->names) x->names->clear();
  if (x->hints) x->hints->clear();
}

// Finds an entry again after positions have shifted. The pointer stands for the entry while it
// keeps its form; container_at turns a flat entry into a dictionary and so changes its identity,
// which means no such call may come between taking an identity and looking it up.
long indexOf(SnapshotList *x, const void *entry) {
  const auto &all = *x->containers;
  for (size_t i = 0; i < all.size(); ++i)
    if (identity(all[i]) == entry) return (long)i;
  return -1;
}

// ---- the owner's side ----

bool canSnapshot(SnapshotList *x) { return object_method(x->owner, ps_cansnapshot) != nullptr; }

// Goes through the owner's attribute and not straight to x->valid; validSet then stores the value
// in the list.
void setValid(SnapshotList *x, long on) { object_attr_setlong(x->owner, ps_snapshotvalid, on); }

// Walks from the innermost event context outwards, so the sidebar is recognised even when other
// contexts were opened inside it. The owner is compared too: a sidebar action on another object
// doesn't count as one on this list.
bool fromSidebar(SnapshotList *x) {
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
    if (c->ec_class == EVENTCONTEXT_CLASS_UI && c->ec_code == EVENTCONTEXT_CODE_SNAPSHOT && c->ec_object == x->owner)
      return true;
  return false;
}

// A patcher that owns a list is its own answer; any other owner is asked for the patcher stored in
// its obex. The result is null when there is none.
t_object *patcherOf(SnapshotList *x) {
  if (object_classname(x->owner) == ps_jpatcher) return x->owner;
  t_object *p = nullptr;
  object_obex_lookup(x->owner, ps_pound_P, &p);
  return p;
}

// The owner's patcher controller when the request comes from the sidebar.
t_object *sidebarController(SnapshotList *x) {
  if (!fromSidebar(x)) return nullptr;
  t_object *p = patcherOf(x);
  return p ? jpatcher_get_controller(p) : nullptr;
}

// Tells the holder of the surrounding patcher that its own snapshot no longer matches. It is
// skipped during a restore, when the payload being applied changes the owner; restore clears its
// flag before its closing call so that this one notice does get through. An owner that is itself
// the patcher has no parent to tell here.
void devalidateParent(SnapshotList *x) {
  if (x->restoring || !object_parameter_is_parameter(x->owner)) return;
  t_object *p = patcherOf(x);
  if (!p || p == x->owner) return;
  if (t_object *holder = jpatcher_get_hubholder(p)) object_method(holder, ps_devalidatesnapshot);
}

// A container without an ID answers with the empty symbol, not null, so results can be compared
// directly. position_of refuses that symbol, otherwise it would match the first container lacking
// an ID.
t_symbol *idOf(t_dictionary *container) {
  t_symbol *id = nullptr;
  if (container && dictionary_getsym(container, ps_ID, &id) == KERR_NONE && id) return id;
  return ps_;
}

// The table serves as a set: the file id is the key and the stored value is null. delete_container
// takes the id out again.
void registerId(SnapshotList *x, t_dictionary *snapshot) {
  t_symbol *id = snapshot_getfileid(snapshot);
  if (id != ps_) hashtab_storeflags(x->fileids, id, nullptr, 2);
}

// Dictionaries of this size or less are kept in one hash slot.
constexpr t_atom_long kCompactKeys = 16;

// A list keeps many entries for long, each a container, its snapshot and
// the snapshot's payload: a few keys each. A table of one slot holds them in
// a third less memory than the default table, and finding a key among so
// few is as quick. Larger dictionaries, and those stored by reference, are
// copied as they are.
t_dictionary *compactClone(t_dictionary *source, int depth) {
  if (!source) return nullptr;
  // The limit counts keys at this level: 16 are still copied into the one-slot table, 17 go to a
  // plain clone, and nothing below such a dictionary is compacted either.
  if (dictionary_getentrycount(source) > kCompactKeys) return dictionary_clone(source);
  t_dictionary *c = dictionary_new_hashsize(1);
  if (!c) return nullptr;
  if (dictionary_copy_to_existing(source, c) != KERR_NONE) {
    freeDict(c);
    return nullptr;
  }
  long n = 0;
  t_symbol **keys = nullptr;
  // Depth counts the levels still to be rebuilt. Starting at 3, the container has 3, its snapshot
  // 2, the payload 1 and the payload's first level 0, where the recursion ends and deeper
  // dictionaries stay as the copy made them. Failing to list the keys is no loss: the copy is
  // complete already, merely less compact.
  if (depth <= 0 || dictionary_getkeys_ordered(c, &n, &keys) != KERR_NONE) return c;
  for (long i = 0; i < n; ++i) {
    t_object *from = nullptr, *copied = nullptr;
    if (dictionary_getdictionary(source, keys[i], &from) != KERR_NONE || !from ||
        object_classname(from) != ps_dictionary)
      continue;
    // A reference stays the same object in the copy; an owned one was cloned.
    if (dictionary_getdictionary(c, keys[i], &copied) != KERR_NONE || copied == from) continue;
    // The small copy is built from the source's dictionary and then stored under the same key in
    // c. Once stored it belongs to c; if storing fails it has no owner and is freed on the spot.
    t_dictionary *small = compactClone(reinterpret_cast<t_dictionary *>(from), depth - 1);
    if (small && dictionary_appenddictionary(c, keys[i], asObject(small)) != KERR_NONE) freeDict(small);
  }
  dictionary_freekeys(c, n, keys);
  return c;
}

// A copy of the container with its file id known and "embed" in normal form.
t_dictionary *adopted(SnapshotList *x, t_dictionary *container) {
  // The container, its snapshot, the payload and the payload's first level.
  t_dictionary *c = compactClone(container, 3);
  // The caller's container is copied, not taken, which is why take and parseReader free their own
  // after handing it over. Null covers both a missing container and a lack of memory.
  if (!c) return nullptr;
  t_object *snap = nullptr;
  if (dictionary_getdictionary(c, ps_snapshot, &snap) == KERR_NONE && snap) {
    auto *d = reinterpret_cast<t_dictionary *>(snap);
    registerId(x, d);
    // Any non-zero embed state becomes 1 and zero stays 0, but only where files can be written;
    // elsewhere the value is kept as it came.
    if (files_writable()) dictionary_appendlong(d, ps_embed, snapshot_getembed(d) ? 1 : 0);
  }
  return c;
}

// ---- payloads ----

t_dictionary *payloadAt(SnapshotList *x, t_atom_long index) {
  // A returned payload belongs to the caller, who frees it or hands it on. The reader is used
  // while temp is still alive, since for a flat entry temp holds the dictionary it reads. Null
  // means that there is no such entry, that its type does not suit this owner, or that no payload
  // could be had.
  Peek temp;
  t_snapshotreader *r = snapshotreader_from_dictionary(snapshot_peek(x, index, temp));
  if (!r) return nullptr;
  t_dictionary *payload = nullptr;
  if (snapshotreader_fitstype(r, x->ntypes, x->types, 0)) snapshotreader_getpayload(r, &payload);
  object_free(r);
  return payload;
}

void applyPayload(SnapshotList *x, t_dictionary *payload) { object_method(x->owner, ps_applysnapshotpayload, payload); }

// ---- taking snapshots ----

void take(SnapshotList *x, t_atom_long index, t_symbol *name, bool replace, char embed, t_symbol *filepath) {
  // The path is split at its last slash: "sounds/Lead.x" gives the folder "sounds" and the file
  // "Lead.x", and a path without a slash is all file name. An empty path is turned into null, so
  // the tests of filepath further down mean that a file was really named.
  t_symbol *folder = ps_, *file = ps_;
  if (filepath && *filepath->s_name) {
    std::string p = filepath->s_name;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
      file = filepath;
    } else {
      folder = gensym(p.substr(0, slash).c_str());
      file = gensym(p.substr(slash + 1).c_str());
    }
  } else {
    filepath = nullptr;
  }
  if (!canSnapshot(x)) return;
  // A name is looked for in this order: the one given, the chosen file's name without its
  // extension, the name already held at this index, and last the owner's own suggestion. Retaking
  // a snapshot therefore keeps its name.
  if (!name || name == ps_) {
    if (file != ps_) {
      std::string stem = file->s_name;
      size_t dot = stem.rfind('.');
      // Only the last extension goes: "Lead.v2.x" becomes "Lead.v2". A dot in first place is part
      // of the name, so ".x" stays whole instead of becoming empty.
      if (dot != std::string::npos && dot > 0) stem.resize(dot);
      name = gensym(stem.c_str());
    } else if (t_symbol *held = snapshot_name_at(x, index)) {
      name = held;
    } else {
      name = static_cast<t_symbol *>(object_method(x->owner, ps_snapshotname));
    }
  }
  if (!name) name = ps_;
  t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
  t_dictionary *payload = nullptr;
  // The owner fills in the type, subtype, origin and payload. The payload is then this function's
  // to free, on the early return as well as after the writer has been given it.
  object_method(x->owner, ps_createsnapshotpayload, &type, &subtype, &origin, &payload);
  t_snapshotwriter *w =
      snapshotwriter_new(name, origin, type ? type->s_name : nullptr, subtype ? subtype->s_name : nullptr, embed, 0);
  if (!w) {
    freeDict(payload);
    return;
  }
  snapshotwriter_addpayload(w, payload);
  freeDict(payload);
  if (filepath) {
    snapshotwriter_addfileref(w, file, folder, -1);
    w->userchosen = 1;
    // A snapshot with a chosen file is added as a new entry, even when the index points at an
    // existing one.
    replace = false;
  }
  // With a controller the change goes through it, so that an edit from the sidebar is the
  // patcher's edit; without one the list is changed directly. The container is freed here on both
  // routes.
  t_object *controller = sidebarController(x);
  // A negative index asks for the end. With three entries it becomes 3, which is outside the
  // range, so the branch that adds is taken.
  if (index < 0) index = container_count(x);
  if (inRange(x, index) && replace) {
    // The entry is named by its ID because that is what the controller takes. The replacement
    // comes from new_container with an ID of its own, so after this step the old ID no longer
    // finds the entry.
    t_symbol *oldid = container_id(x, index);
    Peek temp;
    if (t_dictionary *s = snapshot_peek(x, index, temp)) {
      // The new content inherits the old snapshot's file reference and embed setting, in place of
      // the embed argument. This has to come before the file is written, as both decide whether
      // and where that happens.
      snapshotwriter_copyfileref(w, s);
      snapshotwriter_setembed(w, snapshot_getembed(s));
    }
    if (files_writable() && !w->embed) snapshotwriter_writefilesnapshot(w);
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    t_dictionary *container = new_container(built);
    if (controller) {
      interface_jpatchercontroller_replacesnapshot(controller, x->owner, oldid, asObject(container));
    } else {
      replace_container_at(x, position_of(x, oldid), container);
    }
    freeDict(container);
  } else {
    if (files_writable() && !w->embed) snapshotwriter_writefilesnapshot(w);
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    t_dictionary *container = new_container(built);
    // The index is brought within the list before it is used, because it becomes the current index
    // below: 7 in a list of three turns into 3, the place where the new entry ends up.
    if (index > container_count(x)) index = container_count(x);
    if (controller) {
      interface_jpatchercontroller_addsnapshot(controller, x->owner, asObject(container), (long)index);
    } else {
      insert_container(x, container, (long)index, false);
    }
    freeDict(container);
    x->current = index;
  }
  object_free(w);
  // Adding has already made the new entry current. Replacing leaves the current index as it was,
  // except that a list without a current entry takes this one.
  if (x->current < 0) x->current = index;
  setValid(x, 1);
  if (filepath) {
    x->uptodate = 0;
    queue_refresh(x);
    list_notify(x);
  }
}

// The atoms [file path] [index] [name].
void parseTake(short ac, t_atom *av, t_symbol **path, t_atom_long *index, bool *hasIndex, t_symbol **name) {
  // Each part is optional but the order is fixed, and whatever is absent leaves the caller's
  // default in place. "3 Lead" sets index 3 and the name; "Lead" alone is taken as a file path,
  // because a symbol in first place is a path and not a name.
  short i = 0;
  if (i < ac && av[i].a_type == atomtype_sym) {
    *path = atom_getsym(&av[i]);
    ++i;
  }
  if (i < ac && (av[i].a_type == atomtype_long || av[i].a_type == atomtype_float)) {
    *index = atom_getlong(&av[i]);
    *hasIndex = true;
    ++i;
  }
  if (i < ac && av[i].a_type == atomtype_sym) *name = atom_getsym(&av[i]);
}

// ---- reading into the list ----

t_atom_long parseReader(SnapshotList *x, t_snapshotreader *r, t_atom_long index, t_dictionary **momentary) {
  // The result is the index that should become current, or -1 when the reader holds neither a list
  // nor a payload. Setting x->current is left to the caller.
  if (momentary) *momentary = nullptr;
  if (snapshotreader_haslist(r)) {
    // A saved list replaces the present entries; it is not merged with them.
    clearContainers(x);
    long count = 0;
    t_atom *entries = nullptr;
    if (dictionary_getatoms(r->list, ps_entries, &count, &entries) == KERR_NONE) {
      for (long i = 0; i < count; ++i) {
        if (entries[i].a_type != atomtype_obj || object_classname(entries[i].a_w.w_obj) != ps_dictionary) continue;
        t_dictionary *c = new_container(dictionary_clone(reinterpret_cast<t_dictionary *>(entries[i].a_w.w_obj)));
        // Entries are added without notice, and one notification follows after the whole list has
        // been read.
        append_container(x, c, false);
        freeDict(c);
      }
    }
    t_atom_long current = 0;
    if (dictionary_getlong(r->list, ps_current_snapshot, &current) != KERR_NONE) current = 0;
    // The momentary snapshot is cloned for the caller, who must free it. Callers that pass null
    // don't get one.
    if (momentary) {
      t_object *m = nullptr;
      if (dictionary_getdictionary(r->list, ps_momentary_snapshot, &m) == KERR_NONE && m)
        *momentary = dictionary_clone(reinterpret_cast<t_dictionary *>(m));
    }
    list_notify(x);
    return current;
  }
  if (snapshotreader_haspayload(r)) {
    t_dictionary *c = new_container(dictionary_clone(r->dict));
    // The count is taken before the append, so it is the new entry's position: with three entries
    // the snapshot lands at 3 and 3 is returned. An index within the list replaces that entry
    // instead.
    long count = container_count(x);
    if (index < 0 || index >= count) {
      append_container(x, c, true);
      index = count;
    } else {
      replace_container_at(x, (long)index, c);
    }
    freeDict(c);
    return index;
  }
  return -1;
}

// Returns the entry's index, or -1 when the file can't be read or its type does not suit the
// owner.
t_atom_long readFromUserpath(SnapshotList *x, t_symbol *path, t_atom_long index, bool ensure) {
  t_snapshotreader *r = snapshotreader_from_userpath(path, ensure);
  if (!r) return -1;
  if (!snapshotreader_fitstype(r, x->ntypes, x->types, 1)) {
    object_free(r);
    return -1;
  }
  t_symbol *id = snapshotreader_getfileid(r);
  // Without an explicit index, a file whose id is already in the list replaces that entry, so
  // reading the same file twice does not add it twice. An index given by the caller is used as it
  // is.
  if (index == -1 && id != ps_) {
    for (long i = 0; i < container_count(x); ++i)
      if (snapshot_fileid_at(x, i) == id) {
        index = i;
        break;
      }
  }
  t_atom_long result = parseReader(x, r, index, nullptr);
  object_free(r);
  return result;
}

// ---- restoring ----

void restore(SnapshotList *x, short ac, t_atom *av) {
  // Applying a payload runs the owner's code, which may ask for another restore; the flag cancels
  // that one. Each way out after it is set must clear it again, or later restores would all be
  // refused.
  if (x->restoring) {
    object_warn(x->owner, "recursive snapshot restore - cancelled");
    return;
  }
  x->restoring = 1;
  t_atom_long index = x->current;
  t_symbol *path = nullptr;
  // Number and path may come in either order, and the last of each kind counts. With no atoms the
  // current entry is restored.
  for (short i = 0; i < ac; ++i) {
    if (av[i].a_type == atomtype_sym)
      path = atom_getsym(&av[i]);
    else
      index = atom_getlong(&av[i]);
  }
  if (path && *path->s_name) {
    // The number is used as the position for the file when it is the first atom. When the path
    // comes first, -1 is passed, so that readFromUserpath looks for an entry with the same file
    // id.
    t_atom_long at = readFromUserpath(x, path, ac && av[0].a_type != atomtype_sym ? index : -1, false);
    if (at < 0) {
      object_error(x->owner, "could not read snapshot: %s", path->s_name);
      x->restoring = 0;
      return;
    }
    x->current = index = at;
  }
  if (index == -1) index = x->current;
  // The current index moves only once a payload was found, so asking for an entry that does not
  // exist leaves the valid flag alone and sends no notice.
  if (t_dictionary *payload = payloadAt(x, index)) {
    applyPayload(x, payload);
    freeDict(payload);
    x->current = index;
    setValid(x, 1);
    list_notify(x);
  }
  x->restoring = 0;
  devalidateParent(x);
}

void deleteFileAt(SnapshotList *x, t_atom_long index) {
  Peek temp;
  snapshot_deletefile(snapshot_peek(x, index, temp));
}

// From the sidebar the deletion is left to the controller, which gets both the container's ID and
// its index. Otherwise the file goes first: the entry holds the reference needed to find it, and
// delete_container frees the entry.
void deleteSnapshotAt(SnapshotList *x, t_atom_long index) {
  if (!inRange(x, index)) return;
  t_object *controller = sidebarController(x);
  if (controller) {
    snapshot_setembed(snapshot_at(x, index), 2);
    interface_jpatchercontroller_deletesnapshot(controller, x->owner, container_id(x, index), (long)index);
  } else {
    deleteFileAt(x, index);
    delete_container(x, (long)index);
  }
}

// The target counts positions after the entry has been taken out. In A B C D, moving A to 2 first
// leaves B C D and then gives B C A D. A target past the end means the end. The current index
// follows its entry by identity, so the same snapshot stays current wherever the move puts it.
void moveContainer(SnapshotList *x, t_symbol *id, t_atom_long to) {
  long from = position_of(x, id);
  if (from < 0) return;
  auto &all = *x->containers;
  const void *current = inRange(x, x->current) ? identity(all[(size_t)x->current]) : nullptr;
  ListEntry c = all[(size_t)from];
  all.erase(all.begin() + from);
  if (to < 0) to = 0;
  // The erase made room: the insert below cannot allocate.
  all.insert(to >= (t_atom_long)all.size() ? all.end() : all.begin() + to, c);
  if (current) x->current = indexOf(x, current);
  list_notify(x);
}

// An unknown ID gives position -1 and so no snapshot, and nothing happens. The renaming goes
// through snapshot_rename to keep the name index right, and an existing file is written again when
// the writer has contents to put in it.
void nameContainer(SnapshotList *x, t_symbol *id, t_symbol *name) {
  long at = position_of(x, id);
  t_dictionary *s = snapshot_at(x, at);
  if (!s || !name) return;
  snapshot_rename(x, s, name);
  if (files_writable() && snapshot_fileexists(s)) {
    if (t_snapshotwriter *w = snapshotwriter_fromsnapshot(s)) {
      if (w->payload || w->list) snapshotwriter_writefilesnapshot(w);
      object_free(w);
    }
  }
  list_notify(x);
}

// Takes either a whole list or a single snapshot. A list replaces the entries, after which its
// momentary payload is applied if it has one, and otherwise that of its current entry. A momentary
// or single snapshot matches no entry, so current becomes -1.
void applySnapshot(SnapshotList *x, t_dictionary *d) {
  if (!d) return;
  t_snapshotreader *r = snapshotreader_from_dictionary(d);
  if (!r) return;
  if (snapshotreader_fitstype(r, x->ntypes, x->types, 1)) {
    t_dictionary *payload = nullptr;
    if (snapshotreader_haslist(r)) {
      t_dictionary *momentary = nullptr;
      x->current = parseReader(x, r, -1, &momentary);
      if (momentary) {
        if (t_snapshotreader *m = snapshotreader_from_dictionary(momentary)) {
          snapshotreader_getpayload(m, &payload);
          object_free(m);
        }
        freeDict(momentary);
        x->current = -1;
      } else {
        payload = payloadAt(x, x->current);
      }
    } else {
      snapshotreader_getpayload(r, &payload);
      x->current = -1;
    }
    if (payload) {
      applyPayload(x, payload);
      freeDict(payload);
    }
  }
  object_free(r);
  setValid(x, 1);
  list_notify(x);
}

// "proposename": a name no snapshot of the owner has.
bool nameTaken(SnapshotList *x, t_symbol *name) { return x->names && x->names->count(name) != 0; }

// The trailing "[n...]" of a name: the length of that part and the number
// to count from (1 when it is too large to count from).
bool trailingNumber(const char *text, size_t *length, long long *start) {
  // For "Lead[12]" the match is "[12]" and its group "12", giving a length of 4 and a start of 12.
  // In "Lead[1][2]" the match begins at the first bracket that a digit follows, so the length is 6
  // and the start 1, in agreement with numbered.
  zel::message::neighbours::zelpcre_initclass();
  auto *re = static_cast<t_object *>(object_new(ps_nobox, ps_zelpcre, (void *)"\\[(\\d.*)\\]$", nullptr));
  if (!re) return false;
  t_atomarray *result = nullptr;
  object_method(re, ps_execute, text, &result, nullptr);
  bool found = false;
  long n = 0;
  t_atom *all = nullptr;
  if (result && atomarray_getatoms(result, &n, &all) == 0 && n >= 2 && all[0].a_type == atomtype_sym &&
      all[1].a_type == atomtype_obj) {
    long gn = 0;
    t_atom *groups = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(all[1].a_w.w_obj), &gn, &groups);
    *length = std::strlen(atom_getsym(&all[0])->s_name);
    // proposeName subtracts this length from the size of the name, so a match longer than the text
    // must not get through.
    if (gn >= 1 && *length <= std::strlen(text)) {
      found = true;
      *start = 1;
      // The group reads as a number when it is one, else as a word.
      if (groups[0].a_type == atomtype_long) {
        *start = atom_getlong(&groups[0]);
      } else if (groups[0].a_type == atomtype_float) {
        double v = atom_getfloat(&groups[0]);
        // The range is tested before the cast, since converting a double that long long can't hold
        // is undefined. A value outside it leaves the start at 1.
        if (v >= 1 && v < 9.0e18) *start = (long long)v;
      } else {
        errno = 0;
        long long v = std::strtoll(atom_getsym(&groups[0])->s_name, nullptr, 10);
        if (errno != ERANGE) *start = v;
      }
      // Leaves room for the search to count upwards from the start without overflowing.
      if (*start >= LLONG_MAX - 1) *start = 1;
    }
  }
  if (result) object_free(result);
  object_free(re);
  return found;
}

// A negative index asks for a name for a new snapshot: the owner's suggestion is returned as it is
// while it is free. With an index, the name of that entry is the base and a number is always
// added. Without a base name the answer is the empty symbol. Nothing is reserved, so two calls in
// a row may return the same name.
t_symbol *proposeName(SnapshotList *x, t_atom_long index) {
  t_symbol *base = nullptr;
  if (index < 0) {
    base = static_cast<t_symbol *>(object_method(x->owner, ps_snapshotname));
    if (base && !nameTaken(x, base)) return base;
  } else {
    base = snapshot_name_at(x, index);
  }
  if (!base || !*base->s_name) return ps_;
  std::string stem = base->s_name;
  long long start = 1;
  size_t length = 0;
  if (trailingNumber(stem.c_str(), &length, &start)) stem.resize(stem.size() - length);
  // Below the hint every number is taken; a search that began at or under
  // it moves it to the number found.
  auto hint = x->hints->find(stem);
  const long long from = hint != x->hints->end() ? hint->second : 1;
  // With "Lead" and "Lead[1]" in use and no hint, a search from "Lead" begins at 1, finds 2 free
  // and stores 2 as the hint. Starting from "Lead[7]" with that hint, it tries 7 and upwards and
  // leaves the hint alone: moving it to 8 would hide the numbers 3 to 6, which were not looked at.
  const bool fromHint = start <= from;
  for (long long k = fromHint ? from : start;; ++k) {
    t_symbol *candidate = gensym((stem + "[" + std::to_string(k) + "]").c_str());
    if (nameTaken(x, candidate)) continue;
    if (fromHint) {
      try {
        (*x->hints)[stem] = k;
      } catch (const std::bad_alloc &) {
        // Without the hint the next proposal counts from the start again.
      }
    }
    return candidate;
  }
}

// ---- the owner's messages ----

void snapshotDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  // Defaults to the current entry and replaces it. An index beyond the end adds a new snapshot
  // instead, and so does a current index of -1, which take turns into the end of the list.
  SnapshotList *x = list_of(owner);
  if (!x) return;
  t_symbol *path = nullptr, *name = nullptr;
  t_atom_long index = x->current;
  bool has = false;
  parseTake(ac, av, &path, &index, &has, &name);
  bool replace = true;
  if (index >= container_count(x)) replace = false;
  take(x, index, name, replace, 0, path);
  list_notify(x);
}

void addSnapshotDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (!x) return;
  t_symbol *path = nullptr, *name = nullptr;
  t_atom_long index = container_count(x);
  bool has = false;
  parseTake(ac, av, &path, &index, &has, &name);
  // The index says where to insert, so the count itself is allowed and means the end; values
  // outside the list are brought to that same place.
  if (index > container_count(x) || index < 0) index = container_count(x);
  take(x, index, name, false, 0, path);
  list_notify(x);
}

void restoreDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  if (SnapshotList *x = list_of(owner)) restore(x, ac, av);
}

void deleteDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (!x || ac < 1 || (av[0].a_type != atomtype_long && av[0].a_type != atomtype_float)) return;
  deleteSnapshotAt(x, atom_getlong(&av[0]));
  if (ac > 1) {
    // The optional second number chooses the current entry and counts in the list as it is after
    // the deletion: with three entries left, 5 becomes 2. Zero or less keeps the choice that the
    // deletion made.
    t_atom_long next = atom_getlong(&av[1]);
    if (next > 0 && container_count(x) > 0) {
      if (next > container_count(x) - 1) next = container_count(x) - 1;
      x->current = next;
      list_notify(x);
    }
  }
}

void exportDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (!x) return;
  // A symbol in first place is not converted; it leaves -1, which the range test below turns into
  // the error message. The path is read only from the second atom.
  t_atom_long index = ac > 0 && av[0].a_type != atomtype_sym ? atom_getlong(&av[0]) : -1;
  t_symbol *path = ac > 1 && av[1].a_type == atomtype_sym ? atom_getsym(&av[1]) : nullptr;
  if (ac < 1 || av[0].a_type == atomtype_sym || !inRange(x, index)) {
    object_error(owner, "No valid snapshot position given.");
    return;
  }
  Peek temp;
  t_dictionary *s = snapshot_peek(x, index, temp);
  t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
  if (!w) return;
  char filename[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  if (!w->payload && !w->list) {
    // A file snapshot's payload lives in its file.
    if (t_snapshotreader *r = snapshotreader_from_dictionary(s)) {
      t_dictionary *p = nullptr;
      snapshotreader_getpayload(r, &p);
      if (p) snapshotwriter_addpayload(w, p);
      freeDict(p);
      object_free(r);
    }
  }
  if (snapshot_userpathtofilename(path, w->name, filename, &folder) == 0 && filename[0]) {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(folder, "", text);
    snapshotwriter_addfileref(w, gensym(filename), gensym(text), -1);
    w->userchosen = 1;
    if (snapshotwriter_saveto(w, w->filename->s_name, folder) != 0)
      object_error(owner, "could not write snapshot: %s", w->filename->s_name);
  }
  object_free(w);
}

void importDef(t_object *owner, t_symbol *, short ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (!x) return;
  // Without a number the index stays -1, so the file replaces the entry that has its id, or is
  // appended if there is none.
  t_atom_long index = -1;
  t_symbol *path = nullptr;
  for (short i = 0; i < ac; ++i) {
    if (av[i].a_type == atomtype_sym)
      path = atom_getsym(&av[i]);
    else
      index = atom_getlong(&av[i]);
  }
  if (readFromUserpath(x, path, index, true) < 0) {
    if (path && *path->s_name)
      object_error(owner, "could not read snapshot: %s", path->s_name);
    else
      object_error(owner, "could not read snapshot");
  }
}

// Makes a message method out of a handler: the arguments are passed to defer with F, so the
// handler does not have to be written for the caller's context. Each handler gets its own instance
// through the template argument, and the count is narrowed to the short that the handlers take.
template <void (*F)(t_object *, t_symbol *, short, t_atom *)>
void deferred(t_object *owner, t_symbol *s, long ac, t_atom *av) {
  defer(owner, asMethod(F), s, (short)ac, av);
}

// The sidebar route hands over the old name along with the new one, with the empty symbol standing
// in for a missing name; the direct route needs only the container's ID.
void setNameMethod(t_object *owner, t_atom_long index, t_symbol *name) {
  SnapshotList *x = list_of(owner);
  if (!x || !inRange(x, index) || !name) return;
  t_symbol *id = container_id(x, index);
  if (t_object *controller = sidebarController(x)) {
    t_symbol *was = snapshot_name_at(x, index);
    interface_jpatchercontroller_namesnapshot(controller, owner, id, was ? was : ps_, name);
  } else {
    nameContainer(x, id, name);
  }
}

// A target equal to the count is accepted and means the end, as moveContainer takes the entry out
// before it inserts it again.
void moveMethod(t_object *owner, t_atom_long from, t_atom_long to) {
  SnapshotList *x = list_of(owner);
  if (!x || !inRange(x, from) || to < 0 || to > container_count(x) || to == from) return;
  t_symbol *id = container_id(x, from);
  if (t_object *controller = sidebarController(x))
    interface_jpatchercontroller_movesnapshot(controller, owner, id, (long)to);
  else
    moveContainer(x, id, to);
}

// A non-zero flag stores embed as 0, and zero stores it as 1.
void setEmbedMethod(t_object *owner, t_atom_long index, t_atom_long flag) {
  SnapshotList *x = list_of(owner);
  if (!x || !inRange(x, index)) return;
  snapshot_setembed(snapshot_at(x, index), flag ? 0 : 1);
  list_notify(x);
}

// The number is stored unchecked, so x->current can lie outside the list. Code that uses it as a
// position has to test it with inRange or go through an accessor that does.
void setCurrentMethod(t_object *owner, t_atom_long index) {
  if (SnapshotList *x = list_of(owner)) x->current = index;
}

t_atom_long getCurrentMethod(t_object *owner) {
  SnapshotList *x = list_of(owner);
  if (!x) return -1;
  queue_refresh(x);
  return x->current;
}

t_atom_long getCountMethod(t_object *owner) {
  SnapshotList *x = list_of(owner);
  if (!x) return 0;
  queue_refresh(x);
  return container_count(x);
}

t_atom_long restoreEnabledMethod(t_object *owner) {
  SnapshotList *x = list_of(owner);
  if (!x) return 0;
  queue_refresh(x);
  return inRange(x, x->current) ? 1 : 0;
}

t_symbol *getNameMethod(t_object *owner, t_atom_long index) {
  SnapshotList *x = list_of(owner);
  if (!x) return nullptr;
  queue_refresh(x);
  return snapshot_name_at(x, index);
}

// Reads through a Peek, so asking for the setting does not turn a flat entry into a dictionary.
t_atom_long getEmbedMethod(t_object *owner, t_atom_long index) {
  SnapshotList *x = list_of(owner);
  Peek temp;
  return x ? snapshot_getembed(snapshot_peek(x, index, temp)) : 0;
}

t_atom_long getFileInfoMethod(t_object *owner, t_atom_long index, char *filename, short *path) {
  SnapshotList *x = list_of(owner);
  Peek temp;
  t_dictionary *s = x ? snapshot_peek(x, index, temp) : nullptr;
  if (!s) return -1;
  return snapshot_getfilenameandvol(s, filename, path) == 0 ? 0 : -1;
}

void applyMethod(t_object *owner, t_dictionary *d) {
  if (SnapshotList *x = list_of(owner)) applySnapshot(x, d);
}

t_object *listMethod(t_object *owner) { return reinterpret_cast<t_object *>(list_of(owner)); }

t_symbol *proposeMethod(t_object *owner, t_atom_long index) {
  SnapshotList *x = list_of(owner);
  return x ? proposeName(x, index) : ps_;
}

void updateFilesMethod(t_object *owner) {
  if (SnapshotList *x = list_of(owner)) queue_refresh(x);
}

void devalidateMethod(t_object *owner) {
  if (SnapshotList *x = list_of(owner)) snapshotlist_devalidate_snapshot(reinterpret_cast<t_object *>(x));
}

// The result is all or nothing: if one entry has no payload, the dictionaries built so far are
// freed and *out stays null. On success the caller receives one dictionary whose atoms hold a name
// and a payload for each entry, in list order.
t_atom_long serializeMethod(t_object *owner, t_dictionary **out) {
  SnapshotList *x = list_of(owner);
  if (!out) return KERR_GENERIC;
  *out = nullptr;
  if (!x) return KERR_GENERIC;
  queue_refresh(x);
  long count = container_count(x);
  std::vector<t_atom> entries(count);
  for (long i = 0; i < count; ++i) {
    t_dictionary *payload = payloadAt(x, i);
    if (!payload) {
      for (long j = 0; j < i; ++j) object_free(entries[j].a_w.w_obj);
      return KERR_GENERIC;
    }
    t_dictionary *e = dictionary_new();
    t_symbol *name = snapshot_name_at(x, i);
    dictionary_appendsym(e, ps_name, name ? name : ps_);
    // The payload is handed over to the entry dictionary here, so freeing the entry on a later
    // failure frees the payload with it.
    dictionary_appenddictionary(e, ps_payload, asObject(payload));
    atom_setobj(&entries[i], e);
  }
  t_dictionary *d = dictionary_new();
  dictionary_appendatoms(d, ps_snapshots, count, entries.data());
  *out = d;
  return KERR_NONE;
}

// ---- the attributes ----

t_zel_err getChar(char v, long *ac, t_atom **av) {
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setlong(*av, v);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err autosaveGet(t_object *owner, t_object *, long *ac, t_atom **av) {
  SnapshotList *x = list_of(owner);
  return getChar(x ? x->autosave : 0, ac, av);
}

t_zel_err autosaveSet(t_object *owner, t_object *, long ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (x && ac > 0 && av) x->autosave = atom_getlong(av) ? 1 : 0;
  return KERR_NONE;
}

// An owner without a list counts as valid, whereas autosaveGet answers 0 in that case.
t_zel_err validGet(t_object *owner, t_object *, long *ac, t_atom **av) {
  SnapshotList *x = list_of(owner);
  return getChar(x ? x->valid : 1, ac, av);
}

t_zel_err validSet(t_object *owner, t_object *, long ac, t_atom *av) {
  SnapshotList *x = list_of(owner);
  if (x && ac > 0 && av) x->valid = atom_getlong(av) ? 1 : 0;
  return KERR_NONE;
}

// The owner takes the attribute; one it refused (out of memory) is freed here.
bool adopted(t_object *owner, t_object *attr) {
  if (!attr) return false;
  if (object_addattr(owner, attr) == KERR_NONE) return true;
  object_free(attr);
  return false;
}

// The descriptions of an attribute are added only after the owner has accepted it, because they
// are looked up by the attribute's name on the owner.
void addAttributes(t_object *owner) {
  t_object *autosave = attribute_new("autosave", ps_char, 0, asMethod(autosaveGet), asMethod(autosaveSet));
  if (adopted(owner, autosave)) {
    object_attr_addattr_parse(owner, "autosave", "snapshot", ps_long, 0, "1");
    object_attr_addattr_parse(owner, "autosave", "category", ps_symbol, 0, "Snapshot");
    object_attr_addattr_parse(owner, "autosave", "style", ps_symbol, 0, "onoff");
    object_attr_addattr_parse(owner, "autosave", "label", ps_symbol, 0, "\"Autosave snapshot\"");
    object_attr_addattr_parse(owner, "autosave", "documented", ps_long, 0, "1");
    object_attr_addattr_parse(owner, "autosave", "default", ps_symbol, 0, "1");
    object_attr_addattr_parse(owner, "autosave", "save", ps_long, 0, "1");
  }
  t_object *valid = attribute_new("snapshotvalid", ps_char, 0, asMethod(validGet), asMethod(validSet));
  if (adopted(owner, valid)) {
    object_attr_addattr_parse(owner, "snapshotvalid", "snapshot", ps_long, 0, "1");
    object_attr_addattr_parse(owner, "snapshotvalid", "default", ps_symbol, 0, "1");
    object_attr_addattr_parse(owner, "snapshotvalid", "invisible", ps_long, 0, "1");
  }
}

// The messages that take free-form atoms are deferred, as they take, restore, delete, read or
// write snapshots. Those typed atomtype_cant are for calls from code: their arguments are not
// checked against a type list, so the signatures here must match what callers pass.
void addMessages(t_object *owner) {
  object_addmethod(owner, asMethod(deferred<snapshotDef>), "snapshot", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(deferred<restoreDef>), "restore", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(deferred<addSnapshotDef>), "addsnapshot", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(deferred<deleteDef>), "deletesnapshot", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(setNameMethod), "setsnapshotname", atomtype_long, atomtype_sym, 0);
  object_addmethod(owner, asMethod(moveMethod), "movesnapshot", atomtype_long, atomtype_long, 0);
  object_addmethod(owner, asMethod(setEmbedMethod), "setembedsnapshot", atomtype_long, atomtype_long, 0);
  object_addmethod(owner, asMethod(deferred<exportDef>), "exportsnapshot", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(deferred<importDef>), "importsnapshot", atomtype_gimme, 0);
  object_addmethod(owner, asMethod(setCurrentMethod), "setcurrentsnapshot", atomtype_cant, 0);
  object_addmethod(owner, asMethod(getCurrentMethod), "getcurrentsnapshot", atomtype_cant, 0);
  object_addmethod(owner, asMethod(getCountMethod), "getnumsnapshots", atomtype_cant, 0);
  object_addmethod(owner, asMethod(restoreEnabledMethod), "restoreenabled", atomtype_cant, 0);
  object_addmethod(owner, asMethod(getNameMethod), "getsnapshotname", atomtype_cant, 0);
  object_addmethod(owner, asMethod(getEmbedMethod), "getembedsnapshot", atomtype_cant, 0);
  object_addmethod(owner, asMethod(getFileInfoMethod), "getfileinfo", atomtype_cant, 0);
  object_addmethod(owner, asMethod(applyMethod), "applysnapshot", atomtype_cant, 0);
  object_addmethod(owner, asMethod(listMethod), "snapshotlist", atomtype_cant, 0);
  object_addmethod(owner, asMethod(proposeMethod), "proposename", atomtype_cant, 0);
  object_addmethod(owner, asMethod(updateFilesMethod), "updatefilesnapshots", atomtype_cant, 0);
  object_addmethod(owner, asMethod(devalidateMethod), "devalidatesnapshot", atomtype_cant, 0);
  object_addmethod(owner, asMethod(serializeMethod), "snapshotserialize", atomtype_cant, 0);
}

// ---- the list object's own methods (the controller's edits) ----

void insertMethod(SnapshotList *x, t_dictionary *c, t_atom_long index, t_atom_long ensure) {
  // The edits from here to replaceListMethod change the list directly and do not ask
  // sidebarController, so an edit coming from the controller is not sent back to it.
  insert_container(x, c, (long)index, ensure != 0);
}
void appendMethod(SnapshotList *x, t_dictionary *c, t_atom_long notify) { append_container(x, c, notify != 0); }
void deleteAndFileMethod(SnapshotList *x, t_atom_long index) {
  if (!inRange(x, index)) return;
  deleteFileAt(x, index);
  delete_container(x, (long)index);
}
void moveListMethod(SnapshotList *x, t_symbol *id, t_atom_long to) { moveContainer(x, id, to); }
void nameListMethod(SnapshotList *x, t_symbol *id, t_symbol *name) { nameContainer(x, id, name); }
void replaceListMethod(SnapshotList *x, t_symbol *id, t_dictionary *c) { replace_container_at(x, position_of(x, id), c); }
t_dictionary *byIdMethod(SnapshotList *x, t_symbol *id) { return container_at(x, position_of(x, id)); }
t_symbol *idMethod(SnapshotList *x, t_atom_long index) { return container_id(x, index); }
t_atom_long positionMethod(SnapshotList *x, t_symbol *id) { return position_of(x, id); }
void notifyMethod(SnapshotList *x, t_symbol *, t_symbol *msg, void *, void *) { listener_notify(x, msg); }
void rewriteMethod(SnapshotList *x, t_symbol *origin) { snapshotlist_rewriteorigin(&x->ob, origin); }

// Also runs for a list that listNew gave up half built, hence the tests for null. The clock goes
// before the containers, so no tick can reach entries that are being freed, and the containers are
// cleared while the name and hint tables still exist.
void listFree(SnapshotList *x) {
  if (x->listener) object_detach_byptr(x, x->listener);
  x->listener = nullptr;
  if (x->clock) object_free(x->clock);
  x->clock = nullptr;
  if (x->containers) clearContainers(x);
  delete x->containers;
  x->containers = nullptr;
  delete x->names;
  x->names = nullptr;
  delete x->hints;
  x->hints = nullptr;
  freeDict(x->momentary);
  x->momentary = nullptr;
  if (x->types) sysmem_freeptr(x->types);
  x->types = nullptr;
  if (x->fileids) object_free(x->fileids);
  x->fileids = nullptr;
}

t_class *listClass() {
  if (g_listclass) return g_listclass;
  t_class *c = class_new("snapshotlist", nullptr, asMethod(listFree), sizeof(SnapshotList), nullptr, 0);
  class_addmethod(c, asMethod(insertMethod), "insertcontainer", atomtype_cant, 0);
  class_addmethod(c, asMethod(appendMethod), "appendcontainer", atomtype_cant, 0);
  class_addmethod(c, asMethod(deleteAndFileMethod), "deletecontainerandfile", atomtype_cant, 0);
  class_addmethod(c, asMethod(moveListMethod), "movecontainer", atomtype_cant, 0);
  class_addmethod(c, asMethod(nameListMethod), "namecontainer", atomtype_cant, 0);
  class_addmethod(c, asMethod(replaceListMethod), "replacecontainer", atomtype_cant, 0);
  class_addmethod(c, asMethod(byIdMethod), "getcontainerbyid", atomtype_cant, 0);
  class_addmethod(c, asMethod(idMethod), "getcontainerid", atomtype_cant, 0);
  class_addmethod(c, asMethod(positionMethod), "getcontainerposition", atomtype_cant, 0);
  class_addmethod(c, asMethod(notifyMethod), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(rewriteMethod), "rewriteorigin", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_listclass = c;
  return c;
}

SnapshotList *listNew(t_object *owner, long count, t_symbol **types) {
  auto *x = static_cast<SnapshotList *>(object_alloc(listClass()));
  if (!x) return nullptr;
  x->owner = owner;
  x->listname = storeKey();
  x->ownerclass = object_classname(owner);
  x->containers = new (std::nothrow) std::vector<ListEntry>();
  x->names = new (std::nothrow) std::unordered_map<t_symbol *, long>();
  x->hints = new (std::nothrow) std::unordered_map<std::string, long long>();
  // Freeing the object runs listFree, which releases whichever of the three tables was made.
  if (!x->containers || !x->names || !x->hints) {
    object_free(x);
    return nullptr;
  }
  x->fileids = hashtab_new(0);
  x->current = -1;
  x->valid = 1;
  x->uptodate = 0;
  x->types = count > 0 ? static_cast<t_symbol **>(sysmem_newptrclear(count * (long)sizeof(t_symbol *))) : nullptr;
  // Null types and ps_list are left out, so ntypes can be smaller than count: null, ps_list and
  // one real type give 1. If the array could not be allocated, the loop does not run and ntypes
  // stays 0.
  for (long i = 0; i < count && x->types; ++i)
    if (types[i] && types[i] != ps_list) x->types[x->ntypes++] = types[i];
  // From here on list_of finds the list through its owner. The attribute and message functions
  // depend on that, so the list is stored before snapshotlist_setup adds them.
  object_obex_storeflags(owner, storeKey(), &x->ob, 0);
  if ((x->listener = interface_zeldb_getlistener())) object_attach_byptr(x, x->listener);
  x->clock = reinterpret_cast<t_object *>(clock_new(x, asMethod(refresh_tick)));
  if (x->clock) clock_set_mainthread(reinterpret_cast<t_clock *>(x->clock), 1);
  return x;
}

}  // namespace

// ---- shared with the file snapshots ----

SnapshotList *list_of(t_object *owner) {
  // The class is checked as well as the key, so another object stored under that name is not
  // mistaken for a list.
  t_object *x = nullptr;
  if (!owner || object_obex_lookup(owner, storeKey(), &x) != KERR_NONE || !x) return nullptr;
  return object_classname(x) == ps_snapshotlist ? reinterpret_cast<SnapshotList *>(x) : nullptr;
}

// Silent while x->updating is set, so a run of changes made under that flag does not send a notice
// for each one.
void list_notify(SnapshotList *x) {
  if (x && !x->updating) object_notify(x->owner, ps_snapshotlistchanged, nullptr);
}

long container_count(SnapshotList *x) { return x && x->containers ? (long)x->containers->size() : 0; }

// Turns a flat entry into a dictionary for good, so that changes made to the result stay in the
// list. The new form is built before the old one is freed, which leaves the entry whole on
// failure. Code that only reads should use snapshot_peek and keep the entry flat.
t_dictionary *container_at(SnapshotList *x, t_atom_long index) {
  if (!x || index < 0 || index >= container_count(x)) return nullptr;
  ListEntry &e = (*x->containers)[(size_t)index];
  if (e.flat) {
    // Without memory the entry stays flat and reads as absent.
    t_dictionary *c = flat_container(e.flat);
    if (!c) return nullptr;
    flat_free(e.flat);
    e.flat = nullptr;
    e.live = c;
  }
  return e.live;
}

// For a flat entry the dictionary is made on the spot and held by temp, and using the same temp
// again frees the earlier one. The pointer is therefore good only as long as temp is, and edits
// belong on the result of snapshot_at.
t_dictionary *snapshot_peek(SnapshotList *x, t_atom_long index, Peek &temp) {
  if (!x || index < 0 || index >= container_count(x)) return nullptr;
  const ListEntry &e = (*x->containers)[(size_t)index];
  if (!e.flat) return snapshot_at(x, index);
  if (temp.made_) object_free(temp.made_);
  temp.made_ = flat_snapshot(e.flat, true);
  return temp.made_;
}

t_symbol *container_id(SnapshotList *x, t_atom_long index) {
  if (!x || index < 0 || index >= container_count(x)) return ps_;
  const ListEntry &e = (*x->containers)[(size_t)index];
  return e.flat ? flat_id(e.flat) : idOf(e.live);
}

t_symbol *snapshot_name_at(SnapshotList *x, t_atom_long index) {
  if (!x || index < 0 || index >= container_count(x)) return nullptr;
  return nameOf((*x->containers)[(size_t)index]);
}

t_symbol *snapshot_fileid_at(SnapshotList *x, t_atom_long index) {
  if (!x || index < 0 || index >= container_count(x)) return ps_;
  const ListEntry &e = (*x->containers)[(size_t)index];
  return e.flat ? flat_fileid(e.flat) : snapshot_getfileid(snapshot_at(x, index));
}

t_dictionary *snapshot_at(SnapshotList *x, t_atom_long index) {
  t_object *s = nullptr;
  t_dictionary *c = container_at(x, index);
  if (!c || dictionary_getdictionary(c, ps_snapshot, &s) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(s);
}

long position_of(SnapshotList *x, t_symbol *id) {
  if (!id || id == ps_) return -1;
  for (long i = 0; i < container_count(x); ++i)
    if (container_id(x, i) == id) return i;
  return -1;
}

// Takes over the snapshot, even on failure, when it is freed; callers must not free it themselves.
// A null snapshot gives a container with nothing but its new ID.
t_dictionary *new_container(t_dictionary *snapshot) {
  t_dictionary *c = dictionary_new();
  if (!c) {
    freeDict(snapshot);
    return nullptr;
  }
  dictionary_appendsym(c, ps_ID, symbol_unique());
  if (snapshot) dictionary_appenddictionary(c, ps_snapshot, asObject(snapshot));
  return c;
}

// Copies the container, so the caller still owns the one passed in. Without memory the list is
// unchanged and no notice is sent.
void append_container(SnapshotList *x, t_dictionary *container, bool notify) {
  t_dictionary *c = adopted(x, container);
  if (!c || !place(x, kept(c), -1)) return;
  if (notify) list_notify(x);
}

void insert_container(SnapshotList *x, t_dictionary *container, long index, bool ensure) {
  t_dictionary *c = adopted(x, container);
  if (!c) return;
  // Works on the adopted copy while it is still a dictionary; after kept it may have become a flat
  // record, and the caller's container is not touched.
  if (ensure) {
    t_object *s = nullptr;
    if (dictionary_getdictionary(c, ps_snapshot, &s) == KERR_NONE && s)
      snapshot_ensurefilesnapshot(reinterpret_cast<t_dictionary *>(s), nullptr, nullptr);
  }
  if (!place(x, kept(c), index)) return;
  list_notify(x);
}

// An index outside the list, such as the -1 that position_of returns for an unknown ID, appends
// the container instead. In the slot itself the old name is counted out before the entry is freed,
// and the new one counted in once it is there.
void replace_container_at(SnapshotList *x, long index, t_dictionary *container) {
  t_dictionary *c = adopted(x, container);
  if (!c) return;
  if (index >= 0 && index < container_count(x)) {
    ListEntry &slot = (*x->containers)[(size_t)index];
    countName(x, slot, -1);
    freeEntry(slot);
    slot = kept(c);
    countName(x, slot, 1);
  } else if (!place(x, kept(c), -1)) {
    return;
  }
  list_notify(x);
}

void delete_container(SnapshotList *x, long index) {
  if (index < 0 || index >= container_count(x)) return;
  // The current entry is remembered by identity because positions shift. In A B C with C current
  // at 2, deleting A leaves C current at 1. Deleting the current entry itself makes the first one
  // current, and an emptied list also ends at 0, which inRange then rejects.
  const void *current =
      x->current == index || !inRange(x, x->current) ? nullptr : identity((*x->containers)[(size_t)x->current]);
  t_symbol *id = snapshot_fileid_at(x, index);
  if (id != ps_) hashtab_delete(x->fileids, id);
  // The copy keeps the entry's pointers, so that the slot can be erased first and the data freed
  // afterwards. The name is counted out while it can still be read.
  ListEntry gone = (*x->containers)[(size_t)index];
  countName(x, gone, -1);
  x->containers->erase(x->containers->begin() + index);
  freeEntry(gone);
  if (current)
    x->current = indexOf(x, current);
  else
    x->current = 0;
  if (x->current < 0) x->current = 0;
  list_notify(x);
}

// Keeps the name index in step: the entry is counted out under the old name and in under the new
// one, with the change in between. A snapshot that no live entry holds is just renamed.
void snapshot_rename(SnapshotList *x, t_dictionary *snapshot, t_symbol *name) {
  if (!snapshot || !name) return;
  const t_symbol *was = snapshot_getname(snapshot);
  if (was == name) return;
  // The snapshot came from snapshot_at: its entry is a dictionary.
  const ListEntry *holder = nullptr;
  for (const ListEntry &e : *x->containers) {
    t_object *s = nullptr;
    if (e.live && dictionary_getdictionary(e.live, ps_snapshot, &s) == KERR_NONE && s == asObject(snapshot))
      holder = &e;
  }
  if (holder) countName(x, *holder, -1);
  snapshot_setname(snapshot, name);
  if (holder) countName(x, *holder, 1);
}

}  // namespace zel::snapshots

using namespace zel::snapshots;

extern "C" {

t_object *snapshotlist_setup(t_object *owner, t_symbol *, t_symbol *, long count, t_symbol **types, t_dictionary *d,
                             char autosave) {
  if (!owner) return nullptr;
  // An owner has one list; calling this again returns the existing one and ignores the other
  // arguments.
  if (SnapshotList *old = list_of(owner)) return &old->ob;
  SnapshotList *x = listNew(owner, count, types);
  if (!x) return nullptr;
  addAttributes(owner);
  addMessages(owner);
  if (d) {
    t_atom a;
    if (dictionary_getatom(d, ps_embedsnapshot, &a) == KERR_NONE)
      object_attr_setlong(owner, ps_embedsnapshot, atom_getlong(&a));
    else
      x->autosave = autosave;
    t_atom_long v = 0;
    // A saved autosave value wins over the argument, and any non-zero number is stored as 1.
    x->autosave = dictionary_getlong(d, ps_autosave, &v) == KERR_NONE ? (v != 0) : autosave;
    t_object *saved = nullptr;
    if (dictionary_getdictionary(d, ps_snapshot, &saved) == KERR_NONE && saved) {
      t_snapshotreader *r = snapshotreader_from_dictionary(reinterpret_cast<t_dictionary *>(saved));
      // Only fills the list and sets the current index. The owner's state is not changed until
      // snapshotlist_initial_restore is called.
      if (r && snapshotreader_fitstype(r, x->ntypes, x->types, 1)) x->current = parseReader(x, r, -1, nullptr);
      if (r) object_free(r);
    }
  }
  return &x->ob;
}

void snapshotlist_free(t_object *list) {
  if (!list || object_classname(list) != ps_snapshotlist) return;
  auto *x = reinterpret_cast<SnapshotList *>(list);
  // The owner's store would free it again.
  if (list_of(x->owner) == x) hashtab_chuckkey(object_obex_get(x->owner), ps_snapshotlist);
  object_free(list);
}

long snapshotlist_will_restore(t_object *list) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x) return 0;
  queue_refresh(x);
  return inRange(x, x->current) ? 1 : 0;
}

// The answer is 1 when there was a current entry to restore and 0 otherwise. Clearing uptodate at
// the end marks the list as due for another look at its files in either case.
long snapshotlist_initial_restore(t_object *list) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x) return 0;
  long done = 0;
  if (inRange(x, x->current)) {
    queue_refresh(x);
    restore(x, 0, nullptr);
    done = 1;
  }
  x->uptodate = 0;
  return done;
}

// Builds a snapshot of the owner's present state without adding it to the list. The caller owns
// *out, which is null whenever the call fails.
t_zel_err snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (out) *out = nullptr;
  if (!x || !out || !canSnapshot(x)) return -1;
  t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
  t_dictionary *payload = nullptr;
  object_method(x->owner, ps_createsnapshotpayload, &type, &subtype, &origin, &payload);
  auto *name = static_cast<t_symbol *>(object_method(x->owner, ps_snapshotname));
  t_snapshotwriter *w =
      snapshotwriter_new(name, origin, type ? type->s_name : nullptr, subtype ? subtype->s_name : nullptr, 1, 1);
  if (!w) {
    freeDict(payload);
    return -1;
  }
  snapshotwriter_addpayload(w, payload);
  *out = snapshotwriter_extractdictionary(w);
  object_free(w);
  return *out ? KERR_NONE : -1;
}

t_zel_err snapshotlist_devalidate_snapshot(t_object *list) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x) return KERR_NONE;
  if (x->valid) {
    queue_refresh(x);
    // With a current entry the flag is cleared through the owner's attribute; without one there is
    // no snapshot to differ from, and the field is simply written.
    if (inRange(x, x->current))
      setValid(x, 0);
    else
      x->valid = 0;
  }
  devalidateParent(x);
  // Makes the next snapshotlist_getvalueof build a fresh snapshot instead of returning a copy of
  // the kept one.
  x->momentaryvalid = 0;
  return KERR_NONE;
}

void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x || !d) return;
  dictionary_appendlong(d, ps_autosave, x->autosave);
  // The snapshot is retaken only during a real save, so filling a dictionary for another purpose
  // does not alter the entries.
  if (x->autosave && eventcontext_insideclass(EVENTCONTEXT_CLASS_SAVE)) {
    queue_refresh(x);
    bool has = inRange(x, x->current);
    // The current entry is refreshed if there is one, otherwise the first. An empty list passes
    // -1, and take then adds an entry, embedded because the last argument but one is 1.
    t_atom_long index = has ? x->current : (container_count(x) > 0 ? 0 : -1);
    take(x, index, nullptr, true, has ? 0 : 1, nullptr);
  }
  long count = container_count(x);
  if (count < 1) return;
  t_snapshotwriter *w = snapshotwriter_new(x->listname, x->ownerclass, "list", "Undefined", 1, 0);
  if (!w) return;
  if (t_dictionary *payload = payloadAt(x, x->current)) {
    snapshotwriter_addpayload(w, payload);
    freeDict(payload);
  }
  t_dictionary *listd = dictionary_new();
  dictionary_appendlong(listd, ps_current_snapshot, inRange(x, x->current) ? x->current : -1);
  std::vector<t_atom> entries(count);
  for (long i = 0; i < count; ++i) {
    const ListEntry &e = (*x->containers)[(size_t)i];
    // Flat entries are written out from their record, so saving does not turn the list into
    // dictionaries.
    t_dictionary *copy = e.flat ? flat_snapshot(e.flat, false) : nullptr;
    if (!copy && !e.flat) {
      t_dictionary *s = snapshot_at(x, i);
      copy = s ? dictionary_clone(s) : nullptr;
    }
    // An entry that can't be copied is saved as an empty dictionary instead of being left out, so
    // the positions still agree with the current index saved above.
    atom_setobj(&entries[i], copy ? copy : dictionary_new());
  }
  dictionary_appendatoms(listd, ps_entries, count, entries.data());
  snapshotwriter_addlist(w, listd);
  freeDict(listd);
  t_dictionary *built = nullptr;
  snapshotwriter_buildtodictionary(w, &built);
  object_free(w);
  if (built) dictionary_appenddictionary(d, ps_snapshot, asObject(built));
}

t_zel_err snapshotlist_getvalueof(t_object *list, long *ac, t_atom **av) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x || !ac || !av) return KERR_GENERIC;
  t_dictionary *d = nullptr;
  // The kept snapshot is used until a change clears momentaryvalid. A clone is handed out, so
  // whatever the caller does with it leaves the kept one alone.
  if (x->momentaryvalid && x->momentary) {
    d = dictionary_clone(x->momentary);
  } else if (snapshotlist_momentary_snapshot(list, &d) == KERR_NONE && d) {
    freeDict(x->momentary);
    x->momentary = dictionary_clone(d);
    x->momentaryvalid = 1;
  }
  if (!d) return KERR_GENERIC;
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) {
    freeDict(d);
    return KERR_GENERIC;
  }
  atom_setobj(*av, d);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err snapshotlist_setvalueof(t_object *list, long ac, t_atom *av) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x || ac < 1 || !av || av[0].a_type != atomtype_obj || !av[0].a_w.w_obj ||
      object_classname(av[0].a_w.w_obj) != ps_dictionary)
    return KERR_NONE;
  auto *d = reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj);
  // Applying comes before the kept copy is renewed: the owner may report changes while it takes
  // the payload, and that clears momentaryvalid. Set afterwards, the flag holds, and the next read
  // returns the value just given. The caller's dictionary is cloned and stays the caller's.
  applySnapshot(x, d);
  freeDict(x->momentary);
  x->momentary = dictionary_clone(d);
  x->momentaryvalid = 1;
  return KERR_NONE;
}

void snapshotlist_deleteallsnapshots(t_object *list) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x) return;
  // Takes the first entry each time, since deleting moves the rest down, and removes its file
  // while the entry still holds the reference.
  while (container_count(x) > 0) {
    deleteFileAt(x, 0);
    delete_container(x, 0);
  }
}

}  // extern "C"
