// Obtrusive errors: messages kept in a list of the patcher whose window
// shows them, until the user dismisses them. The window frame reads the
// list through these functions and reports clicks and dismissals back.
//
// Entries hold the object and the owner by reference; each reference has a
// deletion watcher beside it, so a freed object is never handed out or told
// anything (its memory may already be reused).

#include <cstring>

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

constexpr long kDontBringForward = 1;
constexpr int kMaxClimb = 256;

t_dictionary *entryAt(Patcher *x, long index) {
  if (!x || !x->obtrusiveerrors || index < 0) return nullptr;
  return static_cast<t_dictionary *>(linklist_getindex(x->obtrusiveerrors, index));
}

// The object under key, when its watcher says it still lives. The watcher
// is asked first: reading the object's entry looks at the object itself.
t_object *liveReference(t_dictionary *entry, const char *key, const char *watcherKey) {
  t_object *object = nullptr, *watcher = nullptr;
  if (dictionary_getobject(entry, sym(watcherKey), &watcher) != 0 || !watcher) return nullptr;
  if (objectdeletionwatcher_wasobjectdeleted(watcher)) return nullptr;
  if (dictionary_getobject(entry, sym(key), &object) != 0) return nullptr;
  return object;
}

void appendReference(t_dictionary *entry, const char *key, const char *watcherKey, t_object *object) {
  if (!object) return;  // an absent key reads as null
  if (dictionary_appendobject_flags(entry, sym(key), object, 1) != 0) return;  // 1: a reference, never freed
  if (t_object *watcher = objectdeletionwatcher_new(object)) dictionary_appendobject(entry, sym(watcherKey), watcher);
}

const char *stringOf(t_dictionary *entry, const char *key) {
  const char *text = nullptr;
  return dictionary_getstring(entry, sym(key), &text) == 0 ? text : nullptr;
}

// The patcher whose window shows the error: the nearest one, climbing from
// the given patcher, with a visible framed view; the given one when none is.
Patcher *showingPatcher(Patcher *x, t_object **view) {
  *view = nullptr;
  Patcher *p = x;
  for (int depth = 0; p && depth < kMaxClimb; ++depth) {
    if (t_object *v = jpatcher_getview(&p->ob, 1 | 2)) {
      *view = v;
      return p;
    }
    p = asPatcher(parentOf(p));
  }
  return x;
}

// Takes the patcher record itself: while the patcher is freed it no longer
// answers as a live object.
void dismissAt(Patcher *x, long index) {
  t_dictionary *entry = entryAt(x, index);
  if (!entry) return;
  if (t_object *owner = liveReference(entry, "owner", "ownerwatcher")) {
    t_atom_long param = 0;
    dictionary_getlong(entry, ps_param, &param);
    object_method(owner, ps_errordismissed, (void *)(intptr_t)param);
  }
  // The owner may have dismissed entries itself: look the entry up again.
  t_atom_long at = linklist_objptr2index(x->obtrusiveerrors, entry);
  if (at >= 0) linklist_deleteindex(x->obtrusiveerrors, (long)at);
  jpatcher_patchernotify(&x->ob, ps_obtrusiveerror);
}

}  // namespace

// Freeing a patcher dismisses every entry from the front, so each owner hears
// of its error once, then frees the list.
void clearObtrusiveErrors(Patcher *x) {
  if (!x->obtrusiveerrors) return;
  for (t_atom_long n = linklist_getsize(x->obtrusiveerrors); n > 0;) {
    dismissAt(x, 0);
    const t_atom_long left = linklist_getsize(x->obtrusiveerrors);
    if (left >= n) break;  // a running walk holds the list; freeing it frees the rest
    n = left;
  }
  freeobject(reinterpret_cast<t_object *>(x->obtrusiveerrors));
  x->obtrusiveerrors = nullptr;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

long jpatcher_match_msg_obstrusive_cb(void *entry, void *text) {
  const char *message = stringOf(static_cast<t_dictionary *>(entry), "message");
  return message && text && std::strcmp(message, static_cast<const char *>(text)) == 0 ? 1 : 0;
}

long jpatcher_match_dontshowid_obstrusive_cb(void *entry, void *symbol) {
  t_symbol *id = nullptr;
  if (dictionary_getsym(static_cast<t_dictionary *>(entry), ps_dontshowid, &id) != 0) return 0;
  return id && id == symbol ? 1 : 0;
}

void jpatcher_error_obtrusive_owner_options(t_object *patcher, t_object *object, const char *message,
                                            t_object *owner, long param, const char *linktext,
                                            const char *hyperlink, t_symbol *dontshowid, long options) {
  Patcher *given = asPatcher(patcher);
  if (!given || !message) return;
  t_object *view = nullptr;
  Patcher *x = showingPatcher(given, &view);
  if (x != given) options = 0;
  if (!x->obtrusiveerrors) x->obtrusiveerrors = linklist_new();
  if (!x->obtrusiveerrors) return;
  void *found = nullptr;
  if (linklist_findfirst(x->obtrusiveerrors, &found, jpatcher_match_msg_obstrusive_cb,
                         const_cast<char *>(message)) >= 0)
    return;

  t_dictionary *entry = dictionary_new();
  if (!entry) return;
  appendReference(entry, "object", "objectwatcher", object);
  if (owner) appendReference(entry, "owner", "ownerwatcher", owner);
  dictionary_appendlong(entry, ps_param, param);
  dictionary_appendstring(entry, ps_message, message);
  if (linktext) dictionary_appendstring(entry, ps_linktext, linktext);
  if (hyperlink) dictionary_appendstring(entry, ps_hyperlink, hyperlink);
  if (dontshowid) dictionary_appendsym(entry, ps_dontshowid, dontshowid);
  if (linklist_append(x->obtrusiveerrors, entry) < 0) {
    freeobject(reinterpret_cast<t_object *>(entry));
    return;
  }
  jpatcher_patchernotify(&x->ob, ps_obtrusiveerror);
  if (view && !(options & kDontBringForward)) object_method(view, ps_vis);
}

void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                    long param, const char *linktext, const char *hyperlink,
                                    t_symbol *dontshowid) {
  jpatcher_error_obtrusive_owner_options(patcher, object, message, owner, param, linktext, hyperlink, dontshowid,
                                         0);
}

void jpatcher_clear_obtrusiveerror(t_object *patcher, long index) { dismissAt(asPatcher(patcher), index); }

long jpatcher_clear_obtrusiveerror_matching_dontshowid(t_object *patcher, t_symbol *dontshowid) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->obtrusiveerrors) return -1;
  void *found = nullptr;
  t_atom_long index = linklist_findfirst(x->obtrusiveerrors, &found, jpatcher_match_dontshowid_obstrusive_cb,
                                         dontshowid);
  if (index < 0) return -1;
  jpatcher_clear_obtrusiveerror(patcher, (long)index);
  return 0;
}

long jpatcher_obtrusiveerror_count(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && x->obtrusiveerrors ? (long)linklist_getsize(x->obtrusiveerrors) : 0;
}

long jpatcher_get_obtrusiveerror(t_object *patcher, long index, t_object **object, const char **message,
                                 t_object **owner, long *param, const char **linktext, const char **hyperlink,
                                 t_symbol **dontshowid) {
  if (object) *object = nullptr;
  if (message) *message = nullptr;
  t_dictionary *entry = entryAt(asPatcher(patcher), index);
  if (!entry) return -1;
  if (object) {
    *object = liveReference(entry, "object", "objectwatcher");
    if (owner) *owner = liveReference(entry, "owner", "ownerwatcher");
    if (param) {
      t_atom_long p = 0;
      dictionary_getlong(entry, ps_param, &p);
      *param = (long)p;
    }
  }
  if (message) *message = stringOf(entry, "message");
  if (linktext) *linktext = stringOf(entry, "linktext");
  if (hyperlink) *hyperlink = stringOf(entry, "hyperlink");
  if (dontshowid) {
    *dontshowid = nullptr;
    dictionary_getsym(entry, ps_dontshowid, dontshowid);
  }
  return 0;
}

void jpatcher_obtrusiveerror_linkclicked(t_object *, const char *, const char *hyperlink) {
  if (!hyperlink || std::strncmp(hyperlink, "zel:", 4) != 0) return;
  long count = 0;
  t_atom *atoms = nullptr;
  if (atom_setparse(&count, &atoms, hyperlink + 4) != 0) return;
  t_object *app = ps_zel->s_thing;
  if (count > 0 && atom_gettype(&atoms[0]) == atomtype_sym && app && !object_isnogood(app))
    object_method_typed(app, atom_getsym(&atoms[0]), count - 1, atoms + 1, nullptr);
  sysmem_freeptr(atoms);
}

}  // extern "C"
