// The saved form of a table (in the top patcher and in mapping files), the
// whole-table undo step, mapping files, and the `mappings` box.

#include <cstring>
#include <string>

#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_api_internal.h"
#include "zel/defer.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"

namespace zel::mapping {

namespace {

// Used by the save dialog, the open dialog and the file search alike, so the three agree on one
// file type. The code starts at 0 in case the conversion writes nothing.
t_fourcc mapType() {
  t_fourcc t = 0;
  fileformat_cstrtofiletype("mMap", &t);
  return t;
}

// True for a patcher that is its own top patcher, false for null and for subpatchers. The exported
// dictionary functions test this first, so the table is saved and restored with the top patcher
// and not once more for each subpatcher.
bool isTop(t_object *patcher) { return patcher && jpatcher_get_toppatcher(patcher) == patcher; }

// The file name with the mapping files' extension.
std::string withExtension(const char *name) {
  // Works on the last dot: "set" becomes "set.zelmap", "set.json" becomes "set.zelmap", "take.1"
  // becomes "take.zelmap", and "set.zelmap" stays as it is.
  std::string n = name;
  size_t dot = n.rfind('.');
  if (dot == std::string::npos) return n + ".zelmap";
  if (n.compare(dot, std::string::npos, ".zelmap") == 0) return n;
  return n.substr(0, dot) + ".zelmap";
}

// The caller holds the table's lock for the whole walk. The result nests three levels:
// ps_parameter_map, then the source type, then the parameter name with its record. An empty table
// adds no key at all, which a later load sees as nothing to restore.
void appendLocked(t_parameter_map *x, t_dictionary *d) {
  if (!x->maps || x->maps->empty()) return;
  t_dictionary *all = dictionary_new();
  if (!all) return;
  for (const auto &t : *x->maps) {
    t_dictionary *type = dictionary_new();
    // A type whose dictionary cannot be made is left out and the other types are still saved.
    if (!type) continue;
    for (const auto &p : t->params)
      if (t_dictionary *one = parameter_mapinfo_todictionary(p.second, false))
        dictionary_appenddictionary(type, p.first, reinterpret_cast<t_object *>(one));
    dictionary_appenddictionary(all, t->srctype, reinterpret_cast<t_object *>(type));
  }
  dictionary_appenddictionary(d, ps_parameter_map, reinterpret_cast<t_object *>(all));
}

}  // namespace

// Takes the read lock that appendLocked relies on. The result is 0 for an empty table too, though
// d is then unchanged; -1 means a missing argument.
t_zel_err parameter_map_doappendtodictionary(t_parameter_map *x, t_dictionary *d) {
  if (!x || !d) return -1;
  ReadLock l(*x->lock);
  appendLocked(x, d);
  return 0;
}

// Does not touch the table itself. It wraps the saved mappings in a new dictionary and hands that
// to the controller of the table's owner, so the change goes through the controller as one step.
// Without saved mappings, an owner or a controller it returns -1 and changes nothing.
// parameter_map_fromdictionary_direct is the route that fills the table at once.
long parameter_map_dofromdictionary(t_parameter_map *x, t_dictionary *d) {
  t_object *saved = nullptr;
  if (!x || !d || dictionary_getdictionary(d, ps_parameter_map, &saved) != KERR_NONE || !saved) return -1;
  t_object *c = x->owner ? jpatcher_get_controller(x->owner) : nullptr;
  if (!c) return -1;
  t_dictionary *step = dictionary_new();
  if (!step) return -1;
  // The step gets a clone because the saved dictionary still belongs to d, which
  // parameter_map_doloadmappings frees as soon as this function returns.
  dictionary_appenddictionary(step, ps_parameter_map,
                              reinterpret_cast<t_object *>(dictionary_clone(reinterpret_cast<t_dictionary *>(saved))));
  interface_jpatchercontroller_mapping_state(c, reinterpret_cast<t_object *>(step));
  // The step is released here, so nothing may count on it once the controller call has returned.
  object_free(step);
  return 0;
}

// Finds the target in one of three ways: a name that resolves to a path is written there, a bare
// unknown name goes to the default folder, and everything else asks the user. A null name or ps_
// goes straight to the dialog.
void parameter_map_dosavemappings(t_parameter_map *x, t_symbol *name) {
  if (!x) return;
  char file[MAX_PATH_CHARS] = "";
  short path = 0;
  bool dialog = !name || name == ps_;
  if (!dialog) {
    if (path_frompotentialpathname(name->s_name, &path, file) != 0) {
      // A name without a separator can be a new file, so a failed look-up is no error. With a
      // separator the folder itself could not be resolved, and the user has to choose one.
      if (path_getseparator(name->s_name) == 0) {
        // The array starts zeroed and the copy stops one short of its end, so the last byte is
        // left as terminator.
        std::strncpy(file, name->s_name, sizeof file - 1);
        path = path_getdefault();
        // A default path of 0 is taken as no folder to write to, so the dialog decides after all.
        dialog = path == 0;
      } else {
        dialog = true;
      }
    }
  }
  if (!dialog) {
    std::string n = withExtension(file);
    // The extension can add up to seven characters, so a name that fitted before may not fit now.
    // Such a name ends the save without writing, and the strcpy below stays inside the buffer.
    if (n.size() >= sizeof file) return;
    std::strcpy(file, n.c_str());
  } else {
    t_fourcc types[1] = {mapType()};
    t_fourcc chosen = 0;
    // This is the name the dialog offers. Whatever name it leaves in the buffer is used as it
    // stands, without withExtension. A nonzero result ends the save before anything is written.
    std::strcpy(file, "Untitled.zelmap");
    if (interface_saveasdialog_extended(file, &path, &chosen, types, 1) != 0) return;
  }
  t_dictionary *d = dictionary_new();
  if (!d) return;
  // An empty table still produces a file, but one without the mapping key. Loading that file later
  // leaves the current table alone, since parameter_map_dofromdictionary finds nothing in it.
  parameter_map_doappendtodictionary(x, d);
  dictionary_write(d, file, path);
  object_free(d);
}

// Asks for the table with false where loading passes true. If no table comes back, no dialog opens
// and no file is written.
void parameter_map_savemappings(t_object *patcher, t_symbol *name) {
  if (t_parameter_map *x = parameter_map_get(patcher, false)) parameter_map_dosavemappings(x, name);
}

// Looks for the named file first and falls back to the dialog when there is no usable name or no
// match. The contents then go through parameter_map_dofromdictionary, so loading a file is one
// controller step as well.
void parameter_map_doloadmappings(t_parameter_map *x, t_symbol *name) {
  if (!x) return;
  char file[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc types[1] = {mapType()};
  t_fourcc type = 0;
  bool found = false;
  // The length is tested before the copy. A name too long for the buffer is not cut short, which
  // could match another file, but treated as not found.
  if (name && name != ps_ && std::strlen(name->s_name) < sizeof file) {
    std::strcpy(file, name->s_name);
    found = locatefile_extended(file, &path, &type, types, 1) == 0;
  }
  if (!found) {
    // Clears the name that failed, so it is not handed to the dialog.
    file[0] = 0;
    if (interface_open_dialog(file, &path, &type, types, 1) != 0) return;
  }
  t_dictionary *d = nullptr;
  // A file that cannot be read leaves the table as it was.
  if (dictionary_read(file, path, &d) != KERR_NONE || !d) return;
  parameter_map_dofromdictionary(x, d);
  object_free(d);
}

void parameter_map_loadmappings(t_object *patcher, t_symbol *name) {
  if (t_parameter_map *x = parameter_map_get(patcher, true)) parameter_map_doloadmappings(x, name);
}

// ---- the Mappings window ----

// The window's class registers with the application: without it there is
// no window (null).
t_object *showWindow(t_parameter_map *m) {
  if (!m || !m->owner) return nullptr;
  auto *window = static_cast<t_object *>(object_new(ps_nobox, ps_parameter_map_window, &m->ob));
  if (!window) return nullptr;
  // The table is the listener and the window the sender, so the window's notifications reach the
  // table. The window is filled after this and returned without being stored here; dblclick does
  // its own storing.
  object_attach_byptr_register(&m->ob, window, ps_nobox);
  parameter_map_updatewindow(m, window);
  return window;
}

// ---- the mappings box ----

namespace {

// The box holds no mappings of its own. Its messages look up the table of its patcher tree through
// mapOf and act on that.
struct t_parameter_mapobj {
  t_object ob;
  void *store;
  // Null until mapOf first needs it.
  t_object *toppatcher;
  t_symbol *file;
};

t_class *g_boxClass = nullptr;

// Finds the top patcher on first use, not in mapobjNew, and remembers it. It returns null while
// the box has no patcher; doread and dowrite may pass that null on, because the load and save
// functions return at once for a null table.
t_parameter_map *mapOf(t_parameter_mapobj *x) {
  if (!x->toppatcher) {
    t_object *p = nullptr;
    if (object_obex_lookup(x, ps_pound_P, &p) != KERR_NONE || !p) return nullptr;
    x->toppatcher = parameter_map_toppatcher(p);
  }
  return parameter_map_get(x->toppatcher, true);
}

void doread(t_parameter_mapobj *x, t_symbol *s, short argc, t_atom *argv) {
  (void)s;
  // Just the first atom counts. A number or an absent argument gives a null name, which brings up
  // the dialog.
  t_symbol *name = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  parameter_map_doloadmappings(mapOf(x), name);
}

void dowrite(t_parameter_mapobj *x, t_symbol *s, short argc, t_atom *argv) {
  (void)s;
  t_symbol *name = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  parameter_map_dosavemappings(mapOf(x), name);
}

void readMessage(t_parameter_mapobj *x, t_symbol *s, long argc, t_atom *argv) {
  // Deferred because doread may open a dialog and reads a file. The count is reduced to 0 or 1,
  // which is all doread looks at and fits the short parameter for a list of any length.
  defer(x, asMethod(doread), s, (short)(argc > 0 ? 1 : 0), argv);
}

void writeMessage(t_parameter_mapobj *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, asMethod(dowrite), s, (short)(argc > 0 ? 1 : 0), argv);
}

// Serves both "midi" and "key": the message name itself is passed on to say which source is meant.
// "midi 0" switches MIDI mapping off and "key 1" switches key mapping on; an argument that is no
// number is ignored.
void enableMessage(t_parameter_mapobj *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1 || (atom_gettype(argv) != atomtype_long && atom_gettype(argv) != atomtype_float)) return;
  t_parameter_map *m = mapOf(x);
  if (m) parameter_map_enablemapping(m, s, atom_getlong(argv) != 0);
}

void dblclick(t_parameter_mapobj *x) {
  t_parameter_map *m = mapOf(x);
  if (!m) return;
  t_object *window = nullptr;
  // The window is kept in the table's store, not in the box, so several boxes on the same table
  // bring up the same window.
  if (object_obex_lookup(m, ps_hashmappingswindow, &window) != KERR_NONE || !window) {
    window = showWindow(m);
    if (!window) return;
    object_obex_store(m, ps_hashmappingswindow, window);
  }
  if (!object_attr_getobj(window, ps_patcherview)) {
    // A window of its own (the sidebar's view is the other kind).
    object_method(window, ps_makepatcherview, (void *)0);
    // Filled again because the view did not exist yet at the earlier update.
    parameter_map_updatewindow(m, window);
  }
  // Read again, since the view may have been made just above. If there still is none, nothing is
  // shown.
  if (t_object *view = static_cast<t_object *>(object_attr_getobj(window, ps_patcherview))) object_method(view, ps_vis);
}

void open(t_parameter_mapobj *x) { defer(x, asMethod(dblclick), nullptr, 0, nullptr); }

void dofile(t_parameter_mapobj *x, t_symbol *, short argc, t_atom *argv) {
  // The guard keeps an empty call from reaching doread, where a missing name would open a dialog.
  if (argc > 0) doread(x, nullptr, argc, argv);
}

// Setter of the "file" attribute: a symbol is stored and, unless it is ps_, its mappings are
// loaded; any other value resets the attribute to ps_.
t_zel_err setFile(t_parameter_mapobj *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv && atom_gettype(argv) == atomtype_sym) {
    x->file = atom_getsym(argv);
    if (x->file != ps_) {
      t_atom a;
      atom_setsym(&a, x->file);
      // Deferred because attr_args_process in mapobjNew can call this setter while the box is
      // still being made, when mapOf may not find a patcher yet.
      defer(x, asMethod(dofile), nullptr, 1, &a);
    }
  } else {
    x->file = ps_;
  }
  return KERR_NONE;
}

void *mapobjNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_parameter_mapobj *>(object_alloc(g_boxClass));
  if (!x) return nullptr;
  // Set before the attributes are processed; done afterwards it would wipe out a file name given
  // as an attribute argument.
  x->file = ps_;
  attr_args_process(x, argc, argv);
  return x;
}

void mapobjFree(t_parameter_mapobj *) {}

}  // namespace

void parameter_mapobj_initclass() {
  t_class *c = class_new("mappings", asMethod(mapobjNew), asMethod(mapobjFree), sizeof(t_parameter_mapobj), nullptr,
                         atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(t_parameter_mapobj, store));
  class_addmethod(c, asMethod(enableMessage), "midi", atomtype_gimme, 0);
  class_addmethod(c, asMethod(enableMessage), "key", atomtype_gimme, 0);
  class_addmethod(c, asMethod(open), "open", 0);
  class_addmethod(c, asMethod(dblclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(readMessage), "read", atomtype_gimme, 0);
  class_addmethod(c, asMethod(writeMessage), "write", atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("file", ps_symbol, 0, nullptr, asMethod(setFile),
                                   offsetof(t_parameter_mapobj, file)));
  class_attr_addattr_parse(c, "file", "style", ps_symbol, 0, "file");
  class_attr_addattr_parse(c, "file", "label", ps_symbol, 0, "\"Mappings File\"");
  // The file name is saved with the box, so restoring the box runs setFile and reads the mapping
  // file again.
  class_attr_addattr_parse(c, "file", "save", ps_long, 0, "1");
  class_register(ps_box, c);
  // mapobjNew allocates from this class, so it has to be set before the first box is made.
  g_boxClass = c;
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" {

t_object *parameter_map_showwindow(t_parameter_map *table) { return showWindow(table); }

t_object *parameter_map_showmappings(t_object *patcher) {
  return showWindow(parameter_map_get(patcher, true));
}

t_zel_err parameter_map_appendtodictionary(t_object *patcher, t_dictionary *d) {
  if (!isTop(patcher)) return -1;
  t_parameter_map *x = parameter_map_get(patcher, false);
  return x ? parameter_map_doappendtodictionary(x, d) : -1;
}

// Replaces the whole table without a controller step. Records are first built from the dictionary
// without the lock, then swapped in under the write lock. A saved dictionary without a usable
// entry still counts as valid and empties the table; a missing one returns -1 and leaves it alone.
t_zel_err parameter_map_fromdictionary_direct(t_object *patcher, t_dictionary *d, long checkboxes) {
  if (!isTop(patcher) || !d) return -1;
  t_parameter_map *x = parameter_map_get(patcher, true);
  t_object *saved = nullptr;
  if (!x || dictionary_getdictionary(d, ps_parameter_map, &saved) != KERR_NONE || !saved) return -1;
  auto *all = reinterpret_cast<t_dictionary *>(saved);
  // Read before the lock: a box look-up asks the hub, which may ask the
  // table.
  std::vector<t_parameter_mapinfo *> records;
  long ntypes = 0;
  t_symbol **types = nullptr;
  if (dictionary_getkeys_ordered(all, &ntypes, &types) == KERR_NONE) {
    for (long i = 0; i < ntypes; ++i) {
      t_object *sub = nullptr;
      if (dictionary_getdictionary(all, types[i], &sub) != KERR_NONE || !sub) continue;
      auto *type = reinterpret_cast<t_dictionary *>(sub);
      long n = 0;
      t_symbol **params = nullptr;
      // When this call fails there are no keys to release, so skipping the dictionary_freekeys
      // below is right.
      if (dictionary_getkeys_ordered(type, &n, &params) != KERR_NONE) continue;
      for (long k = 0; k < n; ++k) {
        t_object *entry = nullptr;
        if (!dictionary_entryisdictionary(type, params[k]) ||
            dictionary_getdictionary(type, params[k], &entry) != KERR_NONE)
          continue;
        // With checkboxes set, a mapping whose parameter has no box in the patcher is dropped. Of
        // three saved entries with one such name, two records remain.
        if (checkboxes && !zel::parameters::parameter_api_box_fromparamname(patcher, params[k])) continue;
        if (t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(patcher, types[i], params[k],
                                                                       reinterpret_cast<t_dictionary *>(entry)))
          records.push_back(r);
      }
      dictionary_freekeys(type, n, params);
    }
    dictionary_freekeys(all, ntypes, types);
  }
  if (!x->lock->wrlock()) {
    // The records are not in the table yet, so they still belong to this function and are freed
    // here. The old mappings stay in place.
    for (t_parameter_mapinfo *r : records) mapinfo_free(r);
    return -1;
  }
  // Clearing and refilling happen under one write lock, so a reader sees the old table or the new
  // one and not a half-filled one. The records pass to the table here and are not freed by this
  // function afterwards.
  parameter_map_clear_locked(x);
  for (t_parameter_mapinfo *r : records) parameter_map_docreate_direct_imp(x, r, false);
  x->lock->wrunlock();
  parameter_map_setrefresh(x);
  return 0;
}

}  // extern "C"
