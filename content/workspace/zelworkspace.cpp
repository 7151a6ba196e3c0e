/*
 * Keeps dictionaries under prefixed keys in one global object, made on the first call of
 * zelworkspace_getglobal and freed by a quit task. That first call also registers the class, and
 * the new object is stored on the zel object under the workspace symbol when there is one. Freeing
 * the object undoes both links, so a later call can build another. Adding, getting and removing
 * data form their key in the same helper and so agree on it. The restore count and quit flag are
 * plain fields, and the client calls other than the lookup do nothing.
 */
#include "content/workspace/zelworkspace.h"

#include <cstdio>

#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/zel_core.h"

namespace {

using zel::asMethod;

// The longest data key, in bytes.
constexpr size_t kMaxKey = 127;

t_class *g_class = nullptr;
t_zelworkspace *g_global = nullptr;

// The prefix takes 17 of the 127 bytes, so 110 bytes of the name count. A null name gives the bare
// prefix as its key.
t_symbol *keyOf(t_symbol *name) {
  char key[kMaxKey + 1];
  std::snprintf(key, sizeof key, "zelworkspacedata-%s", name ? name->s_name : "");
  return gensym(key);
}

t_object *zelObject() { return ps_zel->s_thing; }

void *storeNew() {
  auto *x = static_cast<t_zelworkspace *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->data = dictionary_new();
  x->clients = linklist_new();
  return x;
}

void storeFree(t_zelworkspace *x) {
  if (x->data) freeobject(reinterpret_cast<t_object *>(x->data));
  if (x->clients) linklist_chuck(x->clients);
  x->data = nullptr;
  x->clients = nullptr;
  if (g_global != x) return;
  g_global = nullptr;
  if (t_object *zel = zelObject()) {
    // The entry goes only if it still holds this object; one stored there by someone else is left
    // alone.
    t_object *kept = nullptr;
    if (object_obex_lookup(zel, ps_workspace, &kept) == KERR_NONE && kept == &x->ob)
      if (t_hashtab *store = object_obex_get(zel)) hashtab_chuckkey(store, ps_workspace);
  }
}

void quitTask(void *) {
  // storeFree clears g_global, so an object freed earlier is not freed again here.
  if (g_global) freeobject(&g_global->ob);
}

}  // namespace

t_zelworkspace *zelworkspace_getglobal() {
  // Guarded apart from the object, so making the object anew neither registers the class nor
  // installs the quit task a second time.
  if (!g_class) {
    t_class *c = class_new("zelworkspace", asMethod(storeNew), asMethod(storeFree), sizeof(t_zelworkspace),
                           nullptr, 0);
    class_register(ps_nobox, c);
    g_class = c;
    quittask_install(asMethod(quitTask), nullptr);
  }
  if (!g_global) {
    g_global = static_cast<t_zelworkspace *>(object_new(ps_nobox, ps_zelworkspace));
    if (g_global && zelObject()) object_obex_storeflags(zelObject(), ps_workspace, &g_global->ob, 2);
  }
  return g_global;
}

char zelworkspace_inside_restore(t_zelworkspace *x, char *mark) {
  if (!x) return 0;
  if (mark) *mark = x->restoremark;
  return x->restorecount > 0 ? 1 : 0;
}

// Calls nest: after two with a flag and one without, the count is 1 and the restore still runs. A
// surplus call without a flag is ignored, which keeps the count from going below zero.
void zelworkspace_set_inside_restore(t_zelworkspace *x, long flag) {
  if (!x) return;
  if (flag)
    ++x->restorecount;
  else if (x->restorecount > 0)
    --x->restorecount;
}

t_zel_err zelworkspace_addclient(t_zelworkspace *, t_object *) { return KERR_NONE; }
void zelworkspace_notifychange(t_zelworkspace *, t_object *) {}
void zelworkspace_removeclient(t_zelworkspace *, t_object *) {}
void zelworkspace_removeclient_sync(t_zelworkspace *, t_object *) {}

long zelworkspace_hasclient(t_zelworkspace *x, t_object *object) {
  return x && x->clients && linklist_objptr2index(x->clients, object) >= 0 ? 1 : 0;
}

t_zel_err zelworkspace_adddata(t_zelworkspace *x, t_symbol *name, t_dictionary *d) {
  if (!x || !x->data) return KERR_GENERIC;
  t_symbol *key = keyOf(name);
  t_object *held = nullptr;
  // Storing the stored dictionary again must not free it.
  if (dictionary_getdictionary(x->data, key, &held) == KERR_NONE && held == reinterpret_cast<t_object *>(d))
    return KERR_NONE;
  return dictionary_appenddictionary(x->data, key, reinterpret_cast<t_object *>(d));
}

t_zel_err zelworkspace_getdata(t_zelworkspace *x, t_symbol *name, t_dictionary **d) {
  if (!d) return KERR_GENERIC;
  *d = nullptr;
  if (!x || !x->data) return KERR_GENERIC;
  t_object *held = nullptr;
  const t_zel_err err = dictionary_getdictionary(x->data, keyOf(name), &held);
  *d = err == KERR_NONE ? reinterpret_cast<t_dictionary *>(held) : nullptr;
  return err;
}

void zelworkspace_removedata(t_zelworkspace *x, t_symbol *name) {
  if (x && x->data) dictionary_deleteentry(x->data, keyOf(name));
}

void zelworkspace_notifymightquit(t_zelworkspace *x) {
  if (x) x->quitting = 1;
}
// quitting is 1 only from zelworkspace_notifymightquit until this call or the cancelled one.
void zelworkspace_notifywillquit(t_zelworkspace *x) {
  if (x) x->quitting = 0;
}
void zelworkspace_notifyquitcancelled(t_zelworkspace *x) {
  if (x) x->quitting = 0;
}
