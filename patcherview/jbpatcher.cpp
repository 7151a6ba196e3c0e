// See jbpatcher.h. While the box holds no patcher it is its own object and
// draws as a placeholder; while it holds one, the patcher is its object. A
// file-backed patcher carries its class and path; an embedded one is saved
// inside the parent through "jsave" and "patcherdictionary".
#include "patcherview/jbpatcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel/host/jbox.h"
#include "zel/host/patcher_access.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jboxview.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/patcher_links.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jdrag.h"
#include "zel/jgraphics.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchercontroller.h"
#include "zel/jpatchline.h"
#include "zel/linklist.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/recent.h"
#include "zel/searchpath.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zeldb.h"
#include "zel/zelworkspace.h"

namespace zel::patcherview {
namespace {

using zel::asMethod;

// Room for the arguments kept inside the box itself. setArgs cuts a longer list to this many
// atoms, and bpStdargs passes on no more than this.
constexpr long kMaxArgs = 256;
constexpr t_fourcc kJSON = 0x4A534F4E;  // "JSON"
constexpr t_fourcc kTzdv = 0x747A6476;  // "tzdv"

// The box's own state. The t_jbox must stay the first field, because asBpatcher and the class
// methods treat the same pointer as a t_object, a t_jbox and a Bpatcher.
struct Bpatcher {
  t_jbox box;
  // The patcher file's name, or ps_bracket_none when no file is set. The attribute writes this
  // field directly, and bpNotify does the loading that follows from a change.
  t_symbol *name;
  // The patcher on show. Read it together with holds: the two are set and cleared side by side,
  // and most readers test both.
  t_object *held;
  long argc;
  t_atom args[kMaxArgs];
  t_object *next;  // the previous head of the "#BP" chain
  // 0 while bpNew applies the saved attributes, 1 afterwards. It keeps setEmbed and bpNotify from
  // loading a file before the whole saved state is in place.
  long ready;
  t_jrgba bgcolor;
  // 1 when the held patcher comes from a file, 0 when it is embedded. setpatcher derives it from
  // embed, and setEmbed clears it when file content becomes embedded.
  short filebacked;
  short path;
  char embed;
  char holds;
  t_fourcc type;
  // The outer patcher a file gave when extractFrom shows a patcher from inside it; null otherwise.
  // When set, this is the object to free in place of held.
  t_object *extracted;
  char extract;
  t_dictionary *handedout;  // the last "patcherdictionary" read: the box's until the next read
};

// Set once at the end of jbpatcher_initclass. Until then asBpatcher answers null for any object.
t_class *g_class = nullptr;


// A checked cast: null for a null object, for one of another class, and while the class is not
// registered. Callers can therefore pass any box they meet while walking a patcher or the "#BP"
// chain.
Bpatcher *asBpatcher(t_object *o) {
  return o && g_class && object_class(o) == g_class ? reinterpret_cast<Bpatcher *>(o) : nullptr;
}

bool named(const Bpatcher *x) { return x->name && x->name != ps_bracket_none && x->name->s_name[0]; }

t_object *parentOf(Bpatcher *x) { return jbox_get_patcher(&x->box.ob); }

// Null when the box has no parent patcher, so callers test the result before they open a
// transaction.
t_object *controllerOf(Bpatcher *x) {
  t_object *p = parentOf(x);
  return p ? jpatcher_get_controller(p) : nullptr;
}

bool isPatcher(t_object *o) { return o && object_classname(o) == ps_jpatcher; }

void notifySelf(Bpatcher *x, t_symbol *msg) { object_notify(&x->box.ob, msg, nullptr); }

// ---- the files being loaded

// Every file a bpatcher is loading, innermost last: a file that names
// itself, directly or through other files, is refused instead of loading
// without end.
std::vector<std::string> &loading() {
  static std::vector<std::string> files;
  return files;
}

// The full path identifies a file, so the same file reached under two search folders' names
// compares equal. If no full path can be made, the folder number and name stand in, as in
// "3:drum.zelpat" for folder 3.
std::string fileKey(const char *name, short path) {
  char full[MAX_PATH_CHARS];
  if (path_topathname(path, name, full) == 0) return full;
  return std::to_string(path) + ":" + name;
}

// Puts a file on the loading list for the length of a scope. If a.zelpat holds a bpatcher of
// b.zelpat and that one names a.zelpat again, the third entry finds its key in the list and gets
// ok = false, and load gives up there.
struct LoadingEntry {
  std::string key;
  bool ok;
  LoadingEntry(const char *name, short path) : key(fileKey(name, path)) {
    ok = true;
    for (const std::string &k : loading())
      if (k == key) ok = false;
    if (ok) loading().push_back(key);
  }
  // An entry that was refused pushed nothing, so it must not pop: the last key belongs to an outer
  // load still running. Popping the last element is right because entries are scoped and end in
  // reverse order.
  ~LoadingEntry() {
    if (ok && !loading().empty()) loading().pop_back();
  }
};

// ---- holding

void holdNothing(Bpatcher *x) {
  // The views are told first, while the patcher they show still exists. The fields are then
  // cleared before freeobject, so whatever the freeing calls back into finds an empty box and not
  // a half-freed patcher.
  if (x->holds) {
    notifySelf(x, ps_freecontainedview);
    // After an extraction the outer patcher of the file is the one to free; without one, held is.
    t_object *gone = x->extracted ? x->extracted : x->held;
    x->held = nullptr;
    x->extracted = nullptr;
    x->holds = 0;
    x->box.object = &x->box.ob;
    // With no patcher held, the box is its own object again and must not keep pointing at inlets
    // and outlets that belonged to the freed one.
    x->box.ob.o_inlet = x->box.ob.o_outlet = nullptr;
    if (gone) freeobject(gone);
  }
  x->held = nullptr;
  x->holds = 0;
  x->box.object = &x->box.ob;
  x->box.bogus = 1;
  jbox_redraw(&x->box.ob);
}

// Forgets the held patcher without freeing it (it moves to another box).
void letGo(Bpatcher *x) {
  if (!x->holds) return;
  // The patcher lives on in another box, so its link back to this one is cut before the fields are
  // cleared.
  if (zel::patcher::isPatcher(x->held)) zel::patcher::setHoldingBox(x->held, nullptr);
  x->held = nullptr;
  x->holds = 0;
  x->box.object = &x->box.ob;
  x->box.ob.o_inlet = x->box.ob.o_outlet = nullptr;
  x->box.bogus = 1;
}

// The first embedded bpatcher of the loaded patcher gives the patcher to
// show; this box takes its size.
t_object *extractFrom(Bpatcher *x, t_object *loaded) {
  for (t_object *b = jpatcher_get_firstobject(loaded); b; b = jbox_get_nextobject(b)) {
    Bpatcher *inner = asBpatcher(b);
    // Skips boxes that are not bpatchers and those that are file-backed or empty.
    if (!inner || !inner->embed || !inner->holds || !inner->held) continue;
    t_object *shown = inner->held;
    // The inner box must let go before this one takes the patcher; otherwise both would count it
    // as theirs, and freeing the outer patcher would take it away from here.
    letGo(inner);
    t_rect mine{0, 0, 0, 0}, theirs{0, 0, 0, 0};
    jbox_get_rect_for_sym(&x->box.ob, ps_patching_rect, &mine);
    jbox_get_rect_for_sym(b, ps_patching_rect, &theirs);
    // Only the size is copied and the position stays. A box at 20, 30 sized 128 by 128 that shows
    // one sized 300 by 200 ends at 20, 30 sized 300 by 200.
    mine.width = theirs.width;
    mine.height = theirs.height;
    jbox_set_rect_for_sym(&x->box.ob, ps_patching_rect, &mine);
    // The presentation size follows only if the inner box is itself in the presentation.
    if (object_attr_getlong(b, ps_presentation)) {
      jbox_get_rect_for_sym(&x->box.ob, ps_presentation_rect, &mine);
      jbox_get_rect_for_sym(b, ps_presentation_rect, &theirs);
      mine.width = theirs.width;
      mine.height = theirs.height;
      jbox_set_rect_for_sym(&x->box.ob, ps_presentation_rect, &mine);
    }
    // Kept so that holdNothing or the next setpatcher can free the outer patcher. If no embedded
    // bpatcher is found, this stays null and the loaded patcher itself is shown.
    x->extracted = loaded;
    return shown;
  }
  return loaded;
}

// Frees the cords of the parent that touch the box.
void freeCordsOf(t_object *parent, t_object *box) {
  // The cords are gathered first and freed afterwards, because freeing one during the walk would
  // pull the next link out from under the loop.
  std::vector<t_object *> touching;
  for (t_object *l = jpatcher_get_firstline(parent); l; l = jpatchline_get_nextline(l))
    if (jpatchline_get_box1(l) == box || jpatchline_get_box2(l) == box) touching.push_back(l);
  for (t_object *l : touching) freeobject(l);
}

// The one place where a new patcher enters the box; loads, dictionaries, "setpatcher" and "pop"
// all end here. It bags the parent's cords, frees the old patcher, installs the new one, then
// restores the cords. The caller sets name, path and embed beforehand, since they decide how the
// patcher is marked.
void setpatcher(Bpatcher *x, t_object *p) {
  // Setting the patcher already held must do nothing, or the code below would free the very object
  // it is about to install.
  if (x->holds && p == x->held) return;
  // Null is a quiet way to empty the box, as after a failed load; an object of another class also
  // empties it but posts an error.
  if (!isPatcher(p)) {
    holdNothing(x);
    if (p) object_error(&x->box.ob, "what was loaded is not a patcher!");
    return;
  }
  long cordCount = 0;
  t_object **cords = nullptr;
  t_object *parent = parentOf(x);
  if (x->holds) {
    if (parent) jpatcher_baglines(parent, &x->box.ob, &cordCount, &cords);
    // The bagged cords go while the inlets and outlets they join still
    // stand: those of the held patcher go with it.
    if (parent && cords) freeCordsOf(parent, &x->box.ob);
    notifySelf(x, ps_freecontainedview);
    // Comparing with p guards against freeing the patcher that is just being installed, whether it
    // is the outer or the shown one.
    t_object *gone = x->extracted && x->extracted != p ? x->extracted : x->held;
    x->extracted = nullptr;
    x->held = nullptr;
    x->holds = 0;
    x->box.object = &x->box.ob;
    x->box.ob.o_inlet = x->box.ob.o_outlet = nullptr;
    if (gone && gone != p) freeobject(gone);
  }
  // Runs after the old content is gone, because the freeing above uses x->extracted and
  // extractFrom sets it anew for the file just loaded.
  if (x->extract) p = extractFrom(x, p);
  x->held = p;
  x->holds = 1;
  x->box.bogus = 0;
  // From here the patcher stands as the box's object, so its inlets and outlets are the ones the
  // restored cords will join.
  jbox_setinlet(&x->box.ob, p);
  if (x->embed) object_attr_setsym(p, ps_name, ps_bpatcher);
  notifySelf(x, ps_rebuildcontainedview);
  // An embedded patcher belongs to the parent's document; one from a file is told to take on its
  // class through "setclass".
  if (x->embed) {
    x->filebacked = 0;
  } else {
    x->filebacked = 1;
    object_method(p, ps_setclass);
  }
  // An embedded patcher gets folder 0 with its name, so it is not tied to a file on disk. The cast
  // widens the short to a pointer-sized argument, which an untyped method call expects.
  if (named(x)) object_method(p, ps_filename, x->name, (void *)(t_ptr_int)(x->embed ? 0 : x->path));
  // The cords come back only now that the new inlets and outlets exist. The bagged copies are this
  // function's to free, and so is the array that carried them.
  if (parent && cords) {
    jpatcher_restorelines(parent, cordCount, cords);
    for (long i = 0; i < cordCount; ++i) freeobject(cords[i]);
  }
  if (cords) sysmem_freeptr(cords);
  jbox_redraw(&x->box.ob);
}

// The arguments handed to the held patcher: none for one empty atom.
void argsFor(Bpatcher *x, short *count, t_atom *frame) {
  long n = x->argc;
  if (n == 1 && atom_gettype(x->args) == atomtype_sym && atom_getsym(x->args) == ps_) n = 0;
  argpad(n, x->args, count, frame);
}

// Loads a file as a patcher belonging to this box, and returns null if the file is already being
// loaded further out or the loader fails. It does not install the result; callers pass it to
// setpatcher.
t_object *load(Bpatcher *x, const char *name, short path, t_fourcc type) {
  std::string bare = name;
  t_fourcc types[16];
  short ntypes = 0;
  typelist_make(types, 1 | 8, &ntypes);
  {
    std::vector<char> buffer(bare.begin(), bare.end());
    buffer.push_back(0);
    fileformat_stripsuffix(buffer.data(), types, ntypes);
    bare = buffer.data();
  }
  // Each name, without its suffix, is tagged in the database once per run; the static list
  // remembers which ones are done.
  static std::vector<std::string> tagged;
  bool seen = false;
  for (const std::string &t : tagged) seen = seen || t == bare;
  if (!seen) {
    tagged.push_back(bare);
    zeldb_tag(bare.c_str(), ps_patcher);
    zeldb_tag(bare.c_str(), ps_bpatcher);
  }
  LoadingEntry entry(name, path);
  if (!entry.ok) return nullptr;
  short count = 0;
  t_atom frame[10];
  argsFor(x, &count, frame);
  // Loading must not open a window for the subpatcher. The earlier setting is read and put back,
  // since loads nest when the file holds bpatchers of its own.
  const char wasHidden = jpatcher_get_dontshowsubpatcher();
  jpatcher_set_dontshowsubpatcher(nullptr, 1);
  t_object *parent = ps_pound_P->s_thing, *box = ps_pound_B->s_thing;
  // "#P" and "#B" are global bindings through which objects made during the load find their parent
  // patcher and box. The old values are restored after the call, so a nested load leaves the outer
  // one's bindings intact.
  ps_pound_P->s_thing = parentOf(x);
  ps_pound_B->s_thing = &x->box.ob;
  auto *made = static_cast<t_object *>(lowload_type(name, path, type, count, frame, 0));
  ps_pound_P->s_thing = parent;
  ps_pound_B->s_thing = box;
  jpatcher_set_dontshowsubpatcher(nullptr, wasHidden);
  return made;
}

void reportLoadError(Bpatcher *x, const char *name) {
  char text[MAX_PATH_CHARS + 64];
  sprintf_tr(text, "bpatcher: error loading patcher %s", name);
  // The finished text goes through "%s", so a percent sign in a file name is printed and not read
  // as a format.
  object_error(&x->box.ob, "%s", text);
}

// Files are found beside the parent's document first, as while the box
// is made; a load from a later edit (a new name, new arguments) searches
// the same way.
struct ParentFolder {
  short was;
  explicit ParentFolder(Bpatcher *x) : was(path_getdefault()) {
    short folder = 0;
    // Climbs from the parent to the first patcher that has a folder, so a box inside an embedded
    // or unsaved subpatcher still searches beside the saved document above it. If none has one,
    // the default folder is left alone.
    for (t_object *p = parentOf(x); p && !folder; p = jpatcher_get_parentpatcher(p))
      folder = zel::patcher::pathOf(p);
    if (folder) path_setdefault(folder, 0);
  }
  // Restoring in the destructor covers the early returns of the functions that use this.
  ~ParentFolder() { path_setdefault(was, 0); }
};

void setName(Bpatcher *x, t_symbol *s) {
  // Set without the notification that would load it again.
  x->name = s ? s : ps_bracket_none;
}

void doreplace(Bpatcher *x, t_symbol *s, bool undo) {
  if (x->holds) {
    notifySelf(x, ps_freecontainedview);
    t_object *controller = controllerOf(x);
    // Reading "patcherdictionary" for the undo record captures the held patcher, so this must come
    // before anything below frees it.
    if (undo && controller && jpatchercontroller_insidetransaction(controller)) {
      t_atom a;
      atom_setobj(&a, &x->box.ob);
      jpatchercontroller_saveattr(controller, 0, 1, &a, ps_patcherdictionary);
    }
  }
  if (!s || !s->s_name[0] || s == ps_bracket_none) {
    if (x->name != ps_bracket_none) setName(x, ps_bracket_none);
    holdNothing(x);
    return;
  }
  ParentFolder folder(x);
  t_fourcc types[16];
  short ntypes = 0;
  typelist_make(types, 1 | 8, &ntypes);
  char name[MAX_PATH_CHARS];
  strncpy_zero(name, s->s_name, sizeof name);
  short path = 0;
  t_fourcc type = 0;
  // A nonzero result means not found. The name is tried as given and then without its suffix; it
  // is copied afresh in between because the search may rewrite its buffer.
  if (locatefile_extended(name, &path, &type, types, ntypes)) {
    strncpy_zero(name, s->s_name, sizeof name);
    fileformat_stripsuffix(name, types, ntypes);
    if (locatefile_extended(name, &path, &type, types, ntypes)) {
      reportLoadError(x, s->s_name);
      holdNothing(x);
      return;
    }
  }
  // For a file of another type, a .zelpat of the same base name in the same folder is preferred.
  // With "drum.v2.txt" found, the last dot is cut and "drum.v2.zelpat" is tried; if that does not
  // exist, the file found is loaded as it is.
  if (type != kJSON && type != kTzdv) {
    std::string other = name;
    const size_t dot = other.rfind('.');
    other = (dot == std::string::npos ? other : other.substr(0, dot)) + ".zelpat";
    t_fileinfo info;
    if (path_fileinfo(other.c_str(), path, &info) == 0) {
      strncpy_zero(name, other.c_str(), sizeof name);
      type = kJSON;
    }
  }
  // Loadbangs wait until the new patcher is held and its cords are joined, so what they send can
  // reach the parent. Each way out below this line must resume them.
  loadbang_suspend();
  t_object *made = load(x, name, path, type);
  if (!made) {
    reportLoadError(x, name);
    holdNothing(x);
    loadbang_resume();
    return;
  }
  // Name, path and type are stored before setpatcher, which hands the name and path on to the
  // patcher. They keep their old values if the load failed.
  setName(x, gensym(name));
  x->path = path;
  x->type = type;
  setpatcher(x, made);
  t_object *parent = parentOf(x);
  const short parentPath = zel::patcher::pathOf(parent);
  // A file beside the parent's document will be found again when that is reopened. For one
  // elsewhere, or when the parent has no folder, a second search by name alone decides whether to
  // warn; the patcher stays loaded either way.
  if (!parentPath || parentPath != path) {
    char again[MAX_PATH_CHARS];
    strncpy_zero(again, name, sizeof again);
    short p2 = 0;
    t_fourcc t2 = 0;
    if (locatefile_extended(again, &p2, &t2, types, ntypes)) {
      char text[MAX_PATH_CHARS + 64];
      sprintf_tr(text, "%s: patcher is not in the search path", name);
      object_warn(&x->box.ob, "%s", text);
    }
  }
  loadbang_resume();
}

// Builds the held patcher from saved data. The dictionary may be a box entry with a "patcher"
// inside or the patcher's own dictionary, and both forms are taken. A null dictionary gives an
// empty patcher.
void fromdictionary(Bpatcher *x, t_dictionary *d) {
  t_object *was = ps_pound_P->s_thing;
  ps_pound_P->s_thing = parentOf(x);
  t_dictionary *doc = nullptr;
  if (d) {
    t_object *inner = nullptr;
    if (dictionary_getdictionary(d, ps_patcher, &inner) == KERR_NONE && inner &&
        object_classname(inner) == ps_dictionary)
      doc = reinterpret_cast<t_dictionary *>(inner);
    else
      doc = d;
  }
  t_object *made = nullptr;
  if (doc) {
    short count = 0;
    t_atom frame[10];
    argsFor(x, &count, frame);
    // The arguments ride in the dictionary just for the construction. The dictionary belongs to
    // the caller, so they are taken out again afterwards and don't end up in its data.
    dictionary_deleteentry(doc, ps_arguments);
    dictionary_appendatoms(doc, ps_arguments, count, frame);
    t_atom a;
    atom_setobj(&a, doc);
    made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
    dictionary_deleteentry(doc, ps_arguments);
  } else {
    made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  }
  ps_pound_P->s_thing = was;
  setpatcher(x, made);
}

// ---- attributes

t_zel_err setEmbed(Bpatcher *x, t_object *, long ac, t_atom *av) {
  const char v = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  if (v == x->embed) return KERR_NONE;
  x->embed = v;
  // While the content is embedded no file backs it, so the name can't be edited.
  object_attr_setdisabled(&x->box.ob, ps_name, v);
  if (v) {
    if (!x->holds) {
      t_object *was = ps_pound_P->s_thing;
      ps_pound_P->s_thing = parentOf(x);
      auto *fresh = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
      ps_pound_P->s_thing = was;
      setpatcher(x, fresh);
    }
    char mark = 0;
    // During a workspace restore, the subpatchers now inside the box are told to set themselves
    // up. The index is advanced by object_subpatcher, and a null result ends the walk.
    if (zelworkspace_inside_restore(zelworkspace_getglobal(), &mark)) {
      long index = 0;
      for (t_object *sub; (sub = static_cast<t_object *>(object_subpatcher(x->box.object, &index, nullptr)));)
        object_method(sub, ps_restorefromzelworkspace_initsubpatcher);
    }
    x->filebacked = 0;
    if (x->holds && x->held) {
      // The patcher drops the class and folder it had as a file, so that it is saved inside the
      // parent from now on.
      object_method(x->held, ps_clearclass);
      zel::patcher::setPath(x->held, 0);
    }
  } else if (x->ready) {
    doreplace(x, x->name, true);
  }
  return KERR_NONE;
}

// Stores the atoms and loads nothing; bpNotify reacts to the change and reloads, or says that a
// reload is needed. A negative count or null list clears the arguments.
t_zel_err setArgs(Bpatcher *x, t_object *, long ac, t_atom *av) {
  // At most the array's room: a longer list is cut.
  const long n = ac < 0 || !av ? 0 : (ac > kMaxArgs ? kMaxArgs : ac);
  for (long i = 0; i < n; ++i) x->args[i] = av[i];
  x->argc = n;
  return KERR_NONE;
}

t_zel_err getArgs(Bpatcher *x, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  char alloc = 0;
  // Room for at least one atom is asked for even with no arguments; the count handed back is still
  // the real one, which may be 0.
  if (atom_alloc_array(x->argc > 0 ? x->argc : 1, ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < x->argc; ++i) (*av)[i] = x->args[i];
  *ac = x->argc;
  return KERR_NONE;
}

// Returns a new dictionary that the caller must free. With nothing held it is empty, not null.
t_dictionary *patcherDictionary(Bpatcher *x) {
  t_dictionary *d = dictionary_new();
  if (d && x->holds && x->held) object_method(x->held, ps_appendtodictionary, d);
  return d;
}

t_zel_err getPatcherdictionary(Bpatcher *x, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  // A reader borrows the value, as of any attribute (the undo record keeps a
  // clone): the box frees it at the next read or at its end.
  if (x->handedout) freeobject(reinterpret_cast<t_object *>(x->handedout));
  x->handedout = patcherDictionary(x);
  atom_setobj(*av, x->handedout);
  *ac = 1;
  return KERR_NONE;
}

// Undo comes back this way: the content doreplace recorded is rebuilt by fromdictionary. Anything
// but a dictionary is refused and leaves the box as it was.
t_zel_err setPatcherdictionary(Bpatcher *x, t_object *, long ac, t_atom *av) {
  t_object *d = ac > 0 && av && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  if (!d || object_classname(d) != ps_dictionary) return KERR_GENERIC;
  fromdictionary(x, reinterpret_cast<t_dictionary *>(d));
  return KERR_NONE;
}

// ---- construction

std::string fileFromText(t_dictionary *d) {
  t_symbol *text = nullptr;
  if (dictionary_getsym(d, ps_boxtext, &text) != KERR_NONE || !text) return "";
  long n = 0;
  t_atom *atoms = nullptr;
  std::string file;
  if (atom_setparse(&n, &atoms, text->s_name) == KERR_NONE && n >= 2 && atom_gettype(atoms + 1) == atomtype_sym) {
    const char *second = atom_getsym(atoms + 1)->s_name;
    if (second[0] != '@') file = second;
  }
  if (atoms) sysmem_freeptr(atoms);
  return file;
}

// Builds the box from its dictionary in a fixed order: plain fields, jbox part, view attributes,
// saved attributes, then content. Without a dictionary or a parent patcher in it, no box is made.
void *bpNew(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  t_object *parent = nullptr;
  if (!d || dictionary_getobject(d, ps_pound_P, &parent) != KERR_NONE || !parent) return nullptr;
  auto *x = static_cast<Bpatcher *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->argc = 0;
  x->path = zel::patcher::pathOf(parent);
  x->next = nullptr;
  x->filebacked = 0;
  x->name = ps_bracket_none;
  const std::string fromText = fileFromText(d);
  x->box.object = &x->box.ob;
  x->box.bogus = 1;
  x->holds = 0;
  x->extracted = nullptr;
  x->handedout = nullptr;
  if (jbox_new(&x->box.ob, 0x20042, argc, argv) != KERR_NONE) return x;
  // The contained-view attributes exist before the saved values are applied.
  jboxview_can_display_containingview(&x->box.ob);
  object_attr_setlong(&x->box.ob, ps_viewvisibility, 1);
  jboxview_enable_containedviewattrs(&x->box.ob, 1);
  object_attr_setlong(&x->box.ob, ps_useimagebuffer, 0);
  t_atom_long extract = 0;
  // Read ahead of the other attributes, so that it is known before any content is installed.
  dictionary_getdeflong(d, ps_extract, &extract, 0);
  x->extract = extract ? 1 : 0;
  x->ready = 0;
  attr_dictionary_process(x, d);
  // A saved name attribute wins over the one typed in the box text. The field is set directly,
  // since the load follows below.
  if (!fromText.empty() && x->name == ps_bracket_none) x->name = gensym(fromText.c_str());
  x->ready = 1;
  // Patchers made for the content, from the dictionary or a file, find this box through "#B".
  t_object *wasBox = ps_pound_B->s_thing;
  ps_pound_B->s_thing = &x->box.ob;
  t_object *saved = nullptr;
  // Saved content comes first and the named file second. A box with embed on and a name but no
  // saved patcher, such as replaceClipping makes, loads the file here, and setpatcher then keeps
  // it as embedded.
  if (dictionary_getdictionary(d, ps_patcher, &saved) == KERR_NONE && saved &&
      object_classname(saved) == ps_dictionary)
    fromdictionary(x, d);
  else if (named(x))
    doreplace(x, x->name, false);
  ps_pound_B->s_thing = wasBox;
  jbox_ready(&x->box.ob);
  // An embedded box becomes the head of the "#BP" chain, with the previous head kept in next; a
  // later "pop" takes it off and gives it its patcher.
  if (x->embed) {
    x->next = ps_pound_BP->s_thing;
    ps_pound_BP->s_thing = &x->box.ob;
    x->filebacked = 0;
  }
  return x;
}

void unlinkChain(Bpatcher *x) {
  // Take the box out of the chain wherever it sits.
  t_object **link = &ps_pound_BP->s_thing;
  // The walk holds the address of each link rather than the box, so the head and the middle are
  // unlinked by the same assignment. It stops at the first object that is not a bpatcher.
  while (*link) {
    Bpatcher *b = asBpatcher(*link);
    if (!b) break;
    if (b == x) {
      *link = x->next;
      break;
    }
    link = &b->next;
  }
  x->next = nullptr;
}

// The chain is left first, so nothing can reach the box through "#BP" while it goes. holdNothing
// must run before jbox_free, because it still notifies and redraws the box.
void bpFree(Bpatcher *x) {
  unlinkChain(x);
  holdNothing(x);
  jbox_free(&x->box.ob);
  if (x->handedout) freeobject(reinterpret_cast<t_object *>(x->handedout));
  x->handedout = nullptr;
}

// ---- messages

void bpReplace(Bpatcher *x, t_symbol *s) { doreplace(x, s, false); }

// Reloads the same file from the stored name, path and type. An embedded or unnamed box has no
// file to read again and is left alone.
void bpPupdate(Bpatcher *x, t_object *box, t_object *parent) {
  if (x->embed || !named(x)) return;
  loadbang_suspend();
  t_object *wasP = ps_pound_P->s_thing, *wasB = ps_pound_B->s_thing;
  ps_pound_P->s_thing = parent;
  ps_pound_B->s_thing = box;
  if (x->holds) object_method(x->extracted ? x->extracted : x->held, ps_preparetofree);
  // The new patcher is made while the old one is still held. If the load fails, the null passed to
  // setpatcher empties the box.
  t_object *made = load(x, x->name->s_name, x->path, x->type);
  if (!made) reportLoadError(x, x->name->s_name);
  if (x->holds) notifySelf(x, ps_freecontainedview);
  setpatcher(x, made);
  ps_pound_P->s_thing = wasP;
  ps_pound_B->s_thing = wasB;
  loadbang_resume();
}

void bpSetpatcher(Bpatcher *x, t_object *p) { setpatcher(x, p); }

// Takes the box off the chain, if it is the head, and installs the patcher that the "newest"
// symbol is bound to at that moment.
void bpPop(Bpatcher *x, long) {
  if (ps_pound_BP->s_thing == &x->box.ob) ps_pound_BP->s_thing = x->next;
  x->next = nullptr;
  setpatcher(x, ps_g_zel_newest->s_thing);
}

// Writes the content into the parent's document for an embedded box alone; a file-backed one is
// saved through its name and other attributes.
void bpJsave(Bpatcher *x, t_dictionary *d) {
  if (d && x->embed && x->holds && x->held) object_method(x->held, ps_appendtodictionary, d);
}

t_symbol *bpPname(Bpatcher *x) { return named(x) ? x->name : ps_bpatcher; }

// Turns a list of plain arguments into dictionary keys: four numbers for the rectangle, two for
// the offset, then optionally a name, a flags number and the arguments. Fewer than six atoms add
// nothing.
t_zel_err bpStdargs(t_dictionary *d, t_symbol *, long n, t_atom *a) {
  if (!d || n < 6 || !a) return KERR_NONE;
  t_atom rect[4], offset[2];
  for (int i = 0; i < 4; ++i) atom_setlong(rect + i, atom_getlong(a + i));
  atom_setlong(offset, atom_getlong(a + 4));
  atom_setlong(offset + 1, atom_getlong(a + 5));
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  dictionary_appendatoms(d, ps_offset, 2, offset);
  if (n <= 6) return KERR_NONE;
  long i = 6;
  if (atom_gettype(a + i) == atomtype_sym) dictionary_appendsym(d, ps_name, atom_getsym(a + i++));
  if (i < n && atom_gettype(a + i) == atomtype_long) {
    // One bit for each switch: 5 is 1 + 4, so border and noscroll are on and embed is off.
    const t_atom_long flags = atom_getlong(a + i++);
    dictionary_appendlong(d, ps_border, flags & 1 ? 1 : 0);
    dictionary_appendlong(d, ps_embed, flags & 2 ? 1 : 0);
    dictionary_appendlong(d, ps_noscroll, flags & 4 ? 1 : 0);
  }
  if (i < n) {
    const long count = n - i > kMaxArgs ? kMaxArgs : n - i;
    dictionary_appendatoms(d, ps_args, count, a + i);
  }
  return KERR_NONE;
}

void openView(t_object *patcher) {
  t_atom a;
  atom_setobj(&a, patcher);
  if (auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 1, &a)))
    object_method(view, ps_vis);
}

// Reacts to changes of the box's own attributes and to a patcher view turning dirty, then passes
// the notice on to the jbox. Nothing is handled before the box is ready, so the attributes applied
// in bpNew don't start loads.
t_zel_err bpNotify(Bpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (x->ready && msg == ps_attr_modified && data) {
    auto *attrName = static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname));
    if (sender == &x->box.ob) {
      const bool edited = zel::patcher::editedAbstraction(x->held);
      if (attrName == ps_name) {
        // The new name is already in x->name. An undo record is asked for when the content could
        // not be had back from a file: it is embedded, or it is an abstraction with edits.
        doreplace(x, x->name, x->embed || edited);
      } else if (attrName == ps_args) {
        // Reloading would throw away embedded content or unsaved edits, so the user is told that
        // the new arguments wait for the next load.
        if (x->embed || edited) {
          char text[256];
          sprintf_tr(text, "args will be updated when patcher is reloaded");
          zel::patcher::links::object_error_obtrusive(&x->box.ob, text);
        } else {
          doreplace(x, x->name, false);
        }
      } else if (attrName == ps_viewvisibility) {
        // Ends here on purpose: unlike the other cases, this change is not passed on to
        // jbox_notify.
        return KERR_NONE;
      } else if (attrName == ps_bgcolor) {
        object_attr_touch(&x->box.ob, ps_bgmode);
      }
    } else if (attrName == ps_dirty && sender && object_classname(static_cast<t_object *>(sender)) == ps_patcherview) {
      // While the view has unsaved edits, the two attributes whose change would reload the file
      // are locked; they open again when the view is no longer dirty.
      const long dirty = object_attr_getlong(static_cast<t_object *>(sender), ps_dirty) ? 1 : 0;
      object_attr_setdisabled(&x->box.ob, ps_args, dirty);
      object_attr_setdisabled(&x->box.ob, ps_name, dirty);
    }
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

const char *fileLabel(Bpatcher *x) { return named(x) ? x->name->s_name : ""; }

// Called in two ways. With *item at 0 it fills two labels and sets *item to their number, or
// leaves 0 if nothing is held. With 1 or 2 it carries out that entry.
void bpContextmenu(Bpatcher *x, long *item, t_symbol **labels) {
  if (!item) return;
  if (*item == 0) {
    if (!labels) return;
    if (!x->holds) {
      *item = 0;
      return;
    }
    char text[MAX_PATH_CHARS + 128];
    const char *embedded = str_tr("Embedded Patcher");
    if (x->embed)
      sprintf_tr(text, "New Patcher With Contents of %s", embedded);
    else if (x->filebacked)
      sprintf_tr(text, "Open Original %s", fileLabel(x));
    else
      sprintf_tr(text, "New Patcher With Contents of %s", fileLabel(x));
    labels[0] = gensym(text);
    sprintf_tr(text, "New View of %s", x->embed ? embedded : fileLabel(x));
    labels[1] = gensym(text);
    *item = 2;
    return;
  }
  if (!x->holds || !x->held) return;
  if (*item == 1) {
    // A file-backed patcher is opened from its file and added to the recent list. Any other is
    // copied: its dictionary is pasted into a new default patcher, so edits there don't touch the
    // box.
    if (x->filebacked) {
      if (auto *opened = static_cast<t_object *>(fileload(x->name->s_name, x->path))) {
        object_method(opened, ps_vis);
        recent_add(x->name->s_name, x->path, x->type, 0);
      }
    } else if (t_object *fresh = jpatcher_newdefault()) {
      t_dictionary *d = patcherDictionary(x);
      if (t_object *controller = jpatcher_get_controller(fresh)) jpatchercontroller_pastefromdictionary(controller, d, 0);
      if (d) freeobject(reinterpret_cast<t_object *>(d));
    }
  } else if (*item == 2) {
    openView(x->held);
  }
}

long bpAcceptsdrag(Bpatcher *x, _jdrag *drag, t_object *) {
  for (const char *role : {"patcher", "helpfile", "clipping"}) {
    if (jdrag_matchdragrole(drag, gensym(role), 0)) {
      char text[64];
      sprintf_tr(text, "Set Patcher");
      jdrag_add(drag, &x->box.ob, ps_drag_replace, text, nullptr);
      return 1;
    }
  }
  return 0;
}

void *bpDragtarget(Bpatcher *x, long flag) { return flag ? (void *)x->held : (void *)&x->box.ob; }

// A clipping's name is kept as a symbol: the drag's item buffer is
// overwritten by the next drag before the deferred call runs.
void replaceClipping(Bpatcher *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *name = argc > 0 && argv ? atom_getsym(argv) : nullptr;
  if (!name || !name->s_name[0]) return;
  char file[MAX_PATH_CHARS];
  strncpy_zero(file, name->s_name, sizeof file);
  // Runs deferred, and reads the file to build one bpatcher box entry that then replaces this box.
  // The first bpatcher found in the clipping is used; without one, an embedded bpatcher naming the
  // file is made.
  short path = 0;
  t_fourcc type = 0;
  ParentFolder folder(x);
  if (locatefile_extended(file, &path, &type, nullptr, 0)) {
    object_error(&x->box.ob, "can't locate file %s", name->s_name);
    return;
  }
  t_dictionary *read = nullptr;
  t_dictionary *made = nullptr;
  if (dictionary_read(file, path, &read) == KERR_NONE && read) {
    t_object *patcher = nullptr, *boxes = nullptr;
    if (dictionary_getdictionary(read, ps_patcher, &patcher) == KERR_NONE && patcher &&
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(patcher), ps_boxes, &boxes) == KERR_NONE && boxes) {
      long n = 0;
      t_atom *entries = nullptr;
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &entries);
      for (long i = 0; i < n && !made; ++i) {
        auto *entry = atom_gettype(entries + i) == atomtype_obj ? static_cast<t_object *>(atom_getobj(entries + i))
                                                                  : nullptr;
        t_object *box = nullptr;
        t_symbol *cls = nullptr;
        if (!entry || object_classname(entry) != ps_dictionary ||
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), ps_box, &box) != KERR_NONE || !box ||
            dictionary_getsym(reinterpret_cast<t_dictionary *>(box), ps_zelclass, &cls) != KERR_NONE ||
            cls != ps_bpatcher)
          continue;
        made = dictionary_new();
        t_atomarray *list = atomarray_new(0, nullptr);
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);  // the entry goes with the document, as do its clones'
        t_atom one;
        // A clone is needed because the document it comes from is freed before the replacement
        // happens.
        atom_setobj(&one, dictionary_clone(reinterpret_cast<t_dictionary *>(entry)));
        atomarray_appendatom(list, &one);
        dictionary_appendatomarray(made, ps_boxes, reinterpret_cast<t_object *>(list));
        jpatcher_appendappversiontodictionary(made);
      }
    }
  }
  if (read) freeobject(reinterpret_cast<t_object *>(read));
  if (!made) {
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, ps_zelclass, ps_bpatcher);
    dictionary_appendlong(box, ps_embed, 1);
    dictionary_appendsym(box, ps_name, gensym(file));
    // Same shape as in a saved document: a "boxes" array whose entries each wrap the box's keys
    // under "box".
    t_dictionary *entry = dictionary_new();
    dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(box));
    t_atomarray *list = atomarray_new(0, nullptr);
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    t_atom one;
    atom_setobj(&one, entry);
    atomarray_appendatom(list, &one);
    made = dictionary_new();
    dictionary_appendatomarray(made, ps_boxes, reinterpret_cast<t_object *>(list));
  }
  if (t_object *controller = controllerOf(x)) {
    t_atom a;
    atom_setobj(&a, &x->box.ob);
    // The transaction makes the replacement one undo step. This box may be gone once replaceboxes
    // returns, so nothing below touches x.
    jpatchercontroller_begintransaction_localized(controller, ps_dragpatcher);
    jpatchercontroller_replaceboxes(controller, made, 1, &a, 0);
    jpatchercontroller_endtransaction(controller);
  }
  freeobject(reinterpret_cast<t_object *>(made));
}

void bpDragReplace(Bpatcher *x, _jdrag *drag, long index, t_object *) {
  const char *item = jdrag_getitemstring(drag, index, 0, MAX_PATH_CHARS);
  t_object *controller = controllerOf(x);
  if (!controller) return;
  t_symbol *name = item ? gensym(item) : ps_;
  // A clipping is deferred, as it replaces the box itself while the drop is still being handled on
  // it. A patcher or help file just sets the name.
  if (jdrag_matchdragrole(drag, ps_clipping, 0)) {
    t_atom a;
    atom_setsym(&a, name);
    defer_low(x, asMethod(replaceClipping), nullptr, 1, &a);
    return;
  }
  t_atom box, value;
  atom_setobj(&box, &x->box.ob);
  atom_setsym(&value, name);
  jpatchercontroller_begintransaction_localized(controller, ps_dragpatcher);
  // Set through the controller and not with doreplace, so the change belongs to the transaction;
  // the file is then loaded when bpNotify hears of the new name.
  jpatchercontroller_setattr(controller, 1, &box, ps_name, 0, 1, &value);
  jpatchercontroller_endtransaction(controller);
}

void bpUpdatepath(Bpatcher *x) {
  if (!x->filebacked || !named(x)) return;
  // A zero answer means there is no new folder to take, and the stored one stays.
  const short now = updatepath_pathhaschanged(x->name->s_name, x->path);
  if (now) x->path = now;
}

// The list and the pair in it are new, and pass to the caller through out.
void bpGetfilesquery(Bpatcher *, t_linklist **out) {
  if (!out) return;
  t_linklist *list = linklist_new();
  t_atom pair[2];
  atom_setsym(pair, ps_bpatchers);
  atom_setsym(pair + 1, ps_replace);
  linklist_append(list, atomarray_new(2, pair));
  *out = list;
}

void bpEditobject(Bpatcher *x) {
  if (x->holds && x->held) openView(x->held);
}

long bpYes(Bpatcher *) { return 1; }

// Makes a new view on the held patcher for the box to contain; an empty box has none.
t_object *bpGetboxview(Bpatcher *x, t_object *) {
  if (!x->holds || !x->held) return nullptr;
  t_atom a[2];
  atom_setobj(a, x->held);
  atom_setsym(a + 1, ps_);
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
}

void bpGetmenuclassname(Bpatcher *, t_symbol **out) {
  if (out) *out = ps_bpatcher;
}

void bpDoubleclick(Bpatcher *x, t_object *view, t_pt pt, long) {
  if (!x->holds || !x->held) return;
  double offset[2] = {0, 0};
  object_attr_getdouble_array(&x->box.ob, ps_offset, 2, offset);
  t_object *inner = jboxview_find_containedview(&x->box.ob, view);
  long area = 0, index = 0;
  t_object *hit = nullptr;
  // The point is moved into the inner patcher's coordinates: with offset 10, 5 a click at 50, 40
  // is tested at 40, 35. If this view contains no inner view, area and hit stay empty and the
  // patcher opens.
  if (inner) jpatcher_hittest(x->held, inner, &area, &hit, &index, pt.x - offset[0], pt.y - offset[1]);
  if (!hit && area == 0) openView(x->held);
}

long bpHittest(Bpatcher *x, t_object *, t_pt) {
  // A box holding a patcher takes the hit regardless of clickthrough; that attribute lets clicks
  // pass only through an empty box.
  return x->holds || !object_attr_getlong(&x->box.ob, ps_clickthrough) ? 1 : 0;
}

std::string argsText(Bpatcher *x) {
  if (x->argc <= 0) return "";
  long size = 0;
  char *text = nullptr;
  atom_gettext(x->argc, x->args, &size, &text, 0);
  std::string s = text ? text : "";
  if (text) sysmem_freeptr(text);
  return s;
}

// The keys go in one by one: arguments holding quotes or "@word" stay
// arguments.
void bpTransformTopatcher(Bpatcher *x, t_symbol *, t_dictionary **out) {
  if (!out) return;
  t_dictionary *d = dictionary_new();
  *out = d;
  if (!d) return;
  // Three results: an empty box becomes an empty "patcher" box, embedded content becomes "patcher"
  // plus its arguments with the content added, and a file becomes an object box such as
  // "drum.zelpat 1 2". The dictionary is the caller's to free.
  if (!x->holds) {
    dictionary_appendsym(d, ps_zelclass, ps_patcher);
    return;
  }
  dictionary_appendsym(d, ps_zelclass, ps_newobj);
  const std::string args = argsText(x);
  if (!x->filebacked) {
    dictionary_appendsym(d, ps_text, gensym(args.empty() ? "patcher" : ("patcher " + args).c_str()));
    if (x->held) object_method(x->held, ps_appendtodictionary, d);
  } else {
    const std::string name = fileLabel(x);
    dictionary_appendsym(d, ps_text, gensym(args.empty() ? name.c_str() : (name + " " + args).c_str()));
  }
}

void addAttrs(t_class *c) {
  // No setter is given, so the value goes straight into the field and the load depends on the
  // notification bpNotify receives. args and embed below have setters because storing the value is
  // not enough for them.
  class_addattr(c, attr_offset_new("name", ps_symbol, 0, nullptr, nullptr, offsetof(Bpatcher, name)));
  class_attr_addattr_parse(c, "name", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "name", "order", ps_long, 0, "1");
  class_attr_addattr_parse(c, "name", "style", ps_symbol, 0, "patcher");
  class_attr_addattr_parse(c, "name", "label", ps_symbol, 0, "\"Patcher File\"");
  class_attr_addattr_parse(c, "name", "basic", ps_long, 0, "1");
  class_attr_addattr_parse(c, "name", "category", ps_symbol, 0, "Patcher");
  class_attr_addattr_parse(c, "name", "default", ps_atom, 0, "<none>");

  class_addattr(c, attribute_new("args", ps_atom, 0, asMethod(getArgs), asMethod(setArgs)));
  class_attr_addattr_parse(c, "args", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "args", "order", ps_long, 0, "2");
  class_attr_addattr_parse(c, "args", "style", ps_symbol, 0, "text_large");
  class_attr_addattr_parse(c, "args", "label", ps_symbol, 0, "Argument(s)");
  class_attr_addattr_parse(c, "args", "category", ps_symbol, 0, "Patcher");

  class_addattr(c, attr_offset_new("embed", ps_char, 0, nullptr, asMethod(setEmbed), offsetof(Bpatcher, embed)));
  class_attr_addattr_parse(c, "embed", "default", ps_atom, 0, "0");
  class_attr_addattr_parse(c, "embed", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "embed", "order", ps_long, 0, "3");
  class_attr_addattr_parse(c, "embed", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "embed", "label", ps_symbol, 0, "\"Embed Patcher in Parent\"");
  class_attr_addattr_parse(c, "embed", "basic", ps_long, 0, "1");
  class_attr_addattr_parse(c, "embed", "category", ps_symbol, 0, "Patcher");

  class_addattr(c, attr_offset_array_new("bgcolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         offsetof(Bpatcher, bgcolor)));
  class_attr_addattr_parse(c, "bgcolor", "default", ps_atom, 0, "1. 1. 1. 1.");
  class_attr_addattr_parse(c, "bgcolor", "paint", ps_long, 0, "1");
  class_attr_addattr_parse(c, "bgcolor", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "bgcolor", "style", ps_symbol, 0, "rgba");
  class_attr_addattr_parse(c, "bgcolor", "label", ps_symbol, 0, "\"Background Color\"");
  class_attr_addattr_parse(c, "bgcolor", "category", ps_symbol, 0, "Color");

  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 128. 128.");

  // Hidden from the inspector, yet needed: doreplace names this attribute to record content for
  // undo, and its setter brings the content back.
  class_addattr(c, attribute_new("patcherdictionary", ps_object, 0, asMethod(getPatcherdictionary),
                                 asMethod(setPatcherdictionary)));
  class_attr_addattr_parse(c, "patcherdictionary", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("extract", ps_char, 0, nullptr, nullptr, offsetof(Bpatcher, extract)));
  class_attr_addattr_parse(c, "extract", "default", ps_atom, 0, "0");
  class_attr_addattr_parse(c, "extract", "invisible", ps_long, 0, "1");
  class_attr_addattr_parse(c, "extract", "save", ps_long, 0, "1");
}

}  // namespace

// Takes any object, null included, and answers null for one that is not a bpatcher or holds
// nothing.
t_object *jbpatcher_heldpatcher(t_object *box) {
  Bpatcher *x = asBpatcher(box);
  return x && x->holds ? x->held : nullptr;
}

bool jbpatcher_filebacked(t_object *box) {
  Bpatcher *x = asBpatcher(box);
  return x && x->holds && x->filebacked;
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

extern "C" {

void jbpatcher_initclass(void) {
  // Calling again is harmless, and a class already registered under this name is taken over rather
  // than registered twice.
  if (g_class) return;
  if (t_class *found = class_findbyname(ps_box, ps_bpatcher)) {
    g_class = found;
    return;
  }
  t_class *c = class_new("bpatcher", asMethod(bpNew), asMethod(bpFree), sizeof(Bpatcher), nullptr, atomtype_gimme, 0);
  if (!c) return;
  // bpNew reads its arguments as a dictionary, which this flag asks for.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  // Must come before addAttrs, which changes the default of "patching_rect", an attribute this
  // call supplies.
  jbox_initclass(c, boxflag_containedview);
  addAttrs(c);
  struct Row {
    const char *name;
    method fn;
  };
  // Registered as "cant", these are called from C with raw pointers and can't be sent as messages
  // in a patcher. Each function's parameters must match what its caller passes, as nothing checks
  // them.
  const Row cant[] = {
      {"stdargs", asMethod(bpStdargs)},
      {"notify", asMethod(bpNotify)},
      {"jsave", asMethod(bpJsave)},
      {"pupdate", asMethod(bpPupdate)},
      {"setpatcher", asMethod(bpSetpatcher)},
      {"pname", asMethod(bpPname)},
      {"contextmenu", asMethod(bpContextmenu)},
      {"acceptsdrag_unlocked", asMethod(bpAcceptsdrag)},
      {"dragtarget", asMethod(bpDragtarget)},
      {"drag_replace", asMethod(bpDragReplace)},
      {"updatepath", asMethod(bpUpdatepath)},
      {"getfilesquery", asMethod(bpGetfilesquery)},
      {"editobject", asMethod(bpEditobject)},
      {"candisplayview", asMethod(bpYes)},
      {"defaultvisibility", asMethod(bpYes)},
      {"hideobjecttransforms", asMethod(bpYes)},
      {"getboxview", asMethod(bpGetboxview)},
      {"getmenuclassname", asMethod(bpGetmenuclassname)},
      {"mousedoubleclick", asMethod(bpDoubleclick)},
      {"hittest", asMethod(bpHittest)},
      {"transform_topatcher", asMethod(bpTransformTopatcher)},
  };
  for (const Row &r : cant) class_addmethod(c, r.fn, r.name, atomtype_cant, 0);
  class_addmethod(c, asMethod(bpReplace), "replace", atomtype_sym, 0);
  class_addmethod(c, asMethod(bpPop), "pop", atomtype_long, 0);
  if (t_object *mo = class_getmethod_object(c, ps_pop)) object_addattr_parse(mo, "undocumented", ps_long, 0, "1");
  if (t_object *mo = class_getmethod_object(c, ps_transform_topatcher))
    object_addattr_parse(mo, "label", ps_symbol, 0, "\"Bpatcher to Patcher\"");
  class_register(ps_box, c);
  g_class = c;
}

}  // extern "C"
