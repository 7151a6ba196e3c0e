// The hidden class "remotezelpathsync": keeps the search path in step with
// a peer process. The peer makes it through the remote-object server and
// names its counterpart; top-level folders added to or about to leave our
// search path are reported to that counterpart, and the peer's own changes
// (made while `applying` is set) are not reported back, so the two sides
// never echo each other. Only the newest instance is current; a freed one
// unbinds its name, so a later request to it finds nothing.

#include "app/remotezelpathsync_internal.h"

#include <vector>

#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

struct t_remotezelpathsync {
  t_object ob;
  t_symbol *localobjid;
  t_symbol *remoteobjid;
  t_object *remote;
  t_atom_long applying;
};

t_class *g_class = nullptr;
t_remotezelpathsync *g_current = nullptr;

t_symbol *instanceSymbol() { return ps_hashremotezelpathsync_instance; }

constexpr long kSearchPath = 1;

void report(t_remotezelpathsync *x, t_symbol *selector, short path, long flag) {
  if (x->applying) return;
  if (!x->remote) {
    if (!x->remoteobjid) return;
    t_symbol *address = zelserver_getremoteurl();
    if (!address) return;
    x->remote = remote_object_get(address->s_name, x->remoteobjid, 0, nullptr);
    if (!x->remote) return;
  }
  char text[MAX_PATH_CHARS] = "";
  if (path_topathname(path, "", text) != 0) return;
  t_atom args[2];
  atom_setsym(args, gensym(text));
  atom_setlong(args + 1, flag);
  remote_object_method_typed(x->remote, selector, 2, args, nullptr, 0, nullptr);
}

void notifyAdded(t_remotezelpathsync *x, t_ptr_int path, t_ptr_int subfolders) {
  report(x, ps_addpath, (short)path, (long)(short)subfolders);
}

void notifyWillBeRemoved(t_remotezelpathsync *x, t_ptr_int path) { report(x, ps_removepath, (short)path, 0); }

void addOne(t_remotezelpathsync *x, t_symbol *folder, t_atom_long flag) {
  x->applying = 1;
  path_addnamed(kSearchPath, folder->s_name, flag ? 1 : 0);
  x->applying = 0;
}

t_zel_err answer(t_atom *rv, t_zel_err err) {
  if (rv) atom_setlong(rv, err);
  return err;
}

t_zel_err addPath(t_remotezelpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return answer(rv, -1);
  addOne(x, atom_getsym(argv), argc > 1 ? atom_getlong(argv + 1) : 0);
  return answer(rv, 0);
}

t_zel_err removePath(t_remotezelpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return answer(rv, -1);
  x->applying = 1;
  path_removenamed(kSearchPath, atom_getsym(argv)->s_name);
  x->applying = 0;
  return answer(rv, 0);
}

t_zel_err addPaths(t_remotezelpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  for (long i = 0; i + 1 < argc; i += 2)
    if (atom_gettype(argv + i) == atomtype_sym) addOne(x, atom_getsym(argv + i), atom_getlong(argv + i + 1));
  return answer(rv, 0);
}

void collect(short path, short subfolders, void *arg) {
  char text[MAX_PATH_CHARS] = "";
  if (path_topathname(path, "", text) != 0) return;
  auto *atoms = static_cast<std::vector<t_atom> *>(arg);
  t_atom a[2];
  atom_setsym(a, gensym(text));
  atom_setlong(a + 1, subfolders);
  atoms->push_back(a[0]);
  atoms->push_back(a[1]);
}

t_zel_err getAllPaths(t_remotezelpathsync *, t_symbol *, long, t_atom *, t_atom *rv) {
  std::vector<t_atom> atoms;
  zel::files::searchpath_eachtoplevel(collect, &atoms);
  if (!atoms.empty() && rv) {
    t_atomarray *list = atomarray_new((long)atoms.size(), atoms.data());
    if (list) atom_setobj(rv, list);
  }
  return KERR_NONE;
}

void *syncNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_remotezelpathsync *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->remote = nullptr;
  x->applying = 0;
  x->remoteobjid = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  x->localobjid = symbol_unique();
  if (x->localobjid) x->localobjid->s_thing = &x->ob;
  g_current = x;
  instanceSymbol()->s_thing = &x->ob;
  return x;
}

void syncFree(t_remotezelpathsync *x) {
  if (x->localobjid && x->localobjid->s_thing == &x->ob) x->localobjid->s_thing = nullptr;
  if (g_current == x) {
    g_current = nullptr;
    instanceSymbol()->s_thing = nullptr;
  }
  if (x->remote) object_free(x->remote);
  x->remote = nullptr;
}

}  // namespace

extern "C" {

void remotezelpathsync_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("remotezelpathsync", asMethod(syncNew), asMethod(syncFree), sizeof(t_remotezelpathsync),
                         nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(addPath), "addpath", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(removePath), "removepath", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(addPaths), "addpaths", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(getAllPaths), "getallpaths", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(notifyAdded), "notifypathadded", atomtype_cant, 0);
  class_addmethod(c, asMethod(notifyWillBeRemoved), "notifypathwillberemoved", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("localobjid", ps_symbol, 0, nullptr, nullptr,
                                   (long)offsetof(t_remotezelpathsync, localobjid)));
  class_addattr(c, attr_offset_new("remoteobjid", ps_symbol, 0, nullptr, nullptr,
                                   (long)offsetof(t_remotezelpathsync, remoteobjid)));
  class_register(ps_nobox, c);
  g_class = c;
  instanceSymbol();
}

}  // extern "C"
