// The application object's file, document and link messages: patchers
// opened, shown, closed and exported by name, deep links, web links and
// reference pages, revealing files, device documents as test devices, and
// themes by message. Names are unbound when what they name is freed (zel
// attaches to everything it opens by name, patcher or not), so no name ever
// points at a freed object. Web links reach the browser only through the
// argument-vector launcher, and only as http or https.
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/app_neighbours_internal.h"
#include "app/dropload.h"
#include "uikit/launch.h"
#include "app/leastforms.h"
#include "browser/learning/lesson.h"
#include "app/zelobj_documents.h"
#include "app/zelurl.h"
#include "app/zelobj_internal.h"
#include "zel/devicedoc.h"
#include "zel/filedialog.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/patcherview_image.h"
#include "zel/style.h"

namespace zel::app {
namespace {

using zel::asMethod;

// Opens, names, shows and closes documents, and passes link, reveal and theme messages to the
// calls that do the work. A name lives in one of two places: openfile puts the object in the
// symbol's s_thing, openfilefront keeps it in the g_fronts table. Both load through openStep, and
// openedNames records the way back from object to name, which documentFreed uses to clear the name
// when the object goes. closefile and exportimage look in s_thing, while tinge looks in g_fronts.
constexpr size_t kNameBytes = 2048;

using zel::files::fourcc;

// openStep passes the length of this list as a literal 7, so a type added or removed here needs
// that number changed too.
const t_fourcc kOpenTypes[] = {fourcc("zelb"), fourcc("TEXT"), fourcc("JSON"), fourcc("mPrj"),
                               fourcc("mZip"), fourcc("mLsn"), fourcc("mPak")};

t_object *application() { return ps_zel->s_thing; }
// Owner of the deferred calls and attachments, null while there is no instance. application()
// instead gives whatever the ps_zel symbol is bound to.
t_object *self() { t_zelobj *z = instance(); return z ? &z->ob : nullptr; }

// Null and bad objects are ruled out before the class name is read, so callers may pass an s_thing
// untested.
bool isPatcher(t_object *x) { return x && !object_isnogood(x) && object_classname(x) == ps_jpatcher; }

// ---- the open-fronts table and the names of "openfile"

t_hashtab *g_fronts = nullptr;

// Made on first use. The reference flag marks the patchers as not owned by the table, so dropping
// an entry leaves the patcher alive.
t_hashtab *fronts() {
  if (!g_fronts) {
    g_fronts = hashtab_new(0);
    hashtab_flags(g_fronts, ownflag_reference);
  }
  return g_fronts;
}

t_object *frontOf(t_symbol *name) {
  t_object *p = nullptr;
  if (g_fronts) hashtab_lookup(g_fronts, name, &p);
  return p;
}

// The names "openfile" and "openfilefront" gave to what they made, kept
// here since not everything they make can hold a name as an attribute, and
// no name may outlive its object.
struct Names {
  // bound is the symbol whose s_thing points at the object; front is the object's key in g_fronts.
  // openFront moves an object from the first to the second.
  t_symbol *bound = nullptr;
  t_symbol *front = nullptr;
};
// Keyed by address, so an entry must be erased when its object is freed: a later object could get
// the same address and inherit the names.
std::unordered_map<t_object *, Names> &openedNames() {
  static std::unordered_map<t_object *, Names> names;
  return names;
}

// zel hears the patcher's "free" and forgets it.
void watch(t_object *patcher) {
  if (t_object *z = self()) object_attach_byptr_register(z, patcher, ps_nobox);
}

// Gives the patcher an object attribute holding the name (users can't set it).
void setNameAttribute(t_object *patcher, const char *attr, t_symbol *name) {
  if (object_attr_get(patcher, gensym(attr)))
    object_attr_setsym(patcher, gensym(attr), name);
  else
    object_addattr_parse(patcher, attr, ps_symbol, attrflag_user_set_closed, name->s_name);
}

// strncpy writes no terminator when the text fills all 2047 bytes, so the last byte is set by
// hand. A null text gives an empty string.
void copyName(char *out, const char *in) {
  std::strncpy(out, in ? in : "", kNameBytes - 1);
  out[kNameBytes - 1] = 0;
}

// The shared open step; the name is bound to what it opened.
void openStep(t_symbol *name, t_symbol *file, short path) {
  if (name->s_thing) {
    object_error(nullptr, "openfile: %s: symbol in use", name->s_name);
    return;
  }
  char filename[kNameBytes];
  copyName(filename, file->s_name);
  t_fourcc type = 0;
  // Path 0 means that the file must be searched for. With a folder given, both the search and the
  // type test are skipped and the file goes straight to fileload.
  if (path == 0) {
    if (locatefile_extended(filename, &path, &type, kOpenTypes, 7) != 0) {
      object_error(nullptr, "openfile: %s: file not found", filename);
      return;
    }
    // These four types go to dropload and leave the name unbound, as no object comes back to bind
    // it to.
    if (type == fourcc("mLsn") || type == fourcc("mPak") || type == fourcc("mPrj") || type == fourcc("mZip")) {
      dropload(filename, path);
      return;
    }
  }
  auto *made = static_cast<t_object *>(fileload(filename, path));
  if (!made) return;
  object_method(made, ps_front);
  name->s_thing = made;
  openedNames()[made].bound = name;
  if (isPatcher(made)) setNameAttribute(made, "openfilename", name);
  watch(made);
}

void deferredOpen(t_object *, t_symbol *name, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  openStep(name, atom_getsym(argv), argc > 1 ? (short)atom_getlong(argv + 1) : 0);
}

// Only checks and packs: the file and folder travel as two atoms through defer, and deferredOpen
// unpacks them and narrows the folder to a short.
void openNow(t_symbol *name, t_symbol *file, t_atom_long path) {
  if (!name || !file) return;
  t_atom a[2];
  atom_setsym(a, file);
  atom_setlong(a + 1, path);
  defer(self(), asMethod(deferredOpen), name, 2, a);
}

void openFront(t_symbol *name, t_symbol *file, short path) {
  if (t_object *p = frontOf(name)) {
    object_method(p, ps_vis);
    return;
  }
  // Creates the table if needed, since the store below uses g_fronts directly.
  fronts();
  openStep(name, file, path);
  t_object *made = name->s_thing;
  if (!made) return;
  hashtab_store(g_fronts, name, made);
  Names &names = openedNames()[made];
  // From here on documentFreed has to clear the table entry and not the symbol.
  names.bound = nullptr;
  names.front = name;
  setNameAttribute(made, "openfrontname", name);
  if (isPatcher(made)) setNameAttribute(made, "openfilename", ps_);
  watch(made);
  // Frees the symbol for other uses, such as an openfile with the same name; the table alone now
  // holds this object.
  name->s_thing = nullptr;
}

void deferredOpenFront(t_object *, t_symbol *name, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  openFront(name, atom_getsym(argv), argc > 1 ? (short)atom_getlong(argv + 1) : 0);
}

// ---- the messages

void zel_openfile(t_zelobj *, t_symbol *name, t_symbol *file, t_atom_long path) { openNow(name, file, path); }

void zel_openfilefront(t_zelobj *, t_symbol *name, t_symbol *file, t_atom_long path) {
  if (!name || !file) return;
  t_atom a[2];
  atom_setsym(a, file);
  atom_setlong(a + 1, path);
  defer(self(), asMethod(deferredOpenFront), name, 2, a);
}

// The first atom names a patcher opened with openfilefront, the rest name boxes in it. Given main,
// a, 3 and b, the number is skipped and boxes a and b are looked up in main. Names without a box
// are passed over, and if none is found nothing is shown.
void tinge(long argc, t_atom *argv, bool reveal) {
  if (argc < 2 || atom_gettype(argv) != atomtype_sym) return;
  t_object *patcher = frontOf(atom_getsym(argv));
  if (!patcher) return;
  std::vector<t_object *> boxes;
  for (long i = 1; i < argc; ++i) {
    if (atom_gettype(argv + i) != atomtype_sym) continue;
    if (auto *box = static_cast<t_object *>(object_method(patcher, ps_getnamedbox, atom_getsym(argv + i))))
      boxes.push_back(box);
  }
  if (boxes.empty()) return;
  if (reveal)
    object_show((long)boxes.size(), boxes.data(), nullptr);
  else
    object_show_ifvisible((long)boxes.size(), boxes.data(), nullptr);
}
void zel_tinge(t_zelobj *, t_symbol *, long argc, t_atom *argv) { tinge(argc, argv, false); }
void zel_showtinge(t_zelobj *, t_symbol *, long argc, t_atom *argv) { tinge(argc, argv, true); }

void zel_closefile(t_zelobj *, t_symbol *name) {
  t_object *x = name ? name->s_thing : nullptr;
  if (!isPatcher(x)) {
    object_error(nullptr, "closefile: no patcher associated with %s", name ? name->s_name : "(null)");
    return;
  }
  object_method(x, ps_clean);
  // The name is given up before the patcher is freed, so it can be used for another file at once.
  // The record is cleared with it, so documentFreed no longer sees a bound name.
  name->s_thing = nullptr;
  openedNames()[x].bound = nullptr;
  object_attr_setsym(x, ps_openfilename, ps_);
  // The free is left to defer_low, so this handler does not destroy the patcher itself. The plus
  // turns the lambda into a plain function pointer for asMethod.
  defer_low(x, asMethod(+[](t_object *p, t_symbol *, long, t_atom *) { freeobject(p); }), nullptr, 0, nullptr);
}

void zel_exportimage(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) {
    object_error(nullptr, "exportimage: missing arguments\n");
    return;
  }
  t_symbol *name = atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  t_object *patcher = name ? name->s_thing : nullptr;
  if (!isPatcher(patcher)) {
    object_error(nullptr, "exportimage: no patcher associated with %s", name ? name->s_name : "(null)");
    return;
  }
  auto *view = static_cast<t_object *>(object_attr_getobj(patcher, ps_firstview));
  if (!view) {
    object_error(nullptr, "exportimage: no patcherview for patcher");
    return;
  }
  t_symbol *file = nullptr;
  long dpi = 0;
  t_rect rect{};
  long i = 1;
  // The optional arguments come in the order file, dpi, rectangle, and i moves only past those
  // present. After the name, out.png 144 0 0 400 300 fills all three. A rectangle of whole numbers
  // needs the dpi before it: 0 0 400 300 alone gives its first number to dpi, and the three left
  // over are too few for a rectangle.
  if (i < argc && atom_gettype(argv + i) == atomtype_sym) file = atom_getsym(argv + i++);
  if (i < argc && atom_gettype(argv + i) == atomtype_long) dpi = (long)atom_getlong(argv + i++);
  if (argc - i >= 4) rect = {atom_getfloat(argv + i), atom_getfloat(argv + i + 1), atom_getfloat(argv + i + 2),
                             atom_getfloat(argv + i + 3)};
  patcherview_doexportimage(view, file, dpi, rect);
}

// ---- deep links

void showDoc(t_symbol *what) {
  t_atom a;
  atom_setsym(&a, what);
  if (t_object *z = application()) object_method_typed(z, ps_showdoc, 1, &a, nullptr);
}

// Domains are compared as pointers, which works because equal texts share one symbol. The first
// two domains only pass the path on; a patcher has to be located first.
void zel_deeplink(t_zelobj *, t_symbol *domain, t_symbol *path) {
  if (!domain || !path) return;
  if (domain == ps_packagemanager) {
    neighbours::packagemanager_show(path);
  } else if (domain == ps_reference) {
    showDoc(path);
  } else if (domain == ps_patcher) {
    char name[kNameBytes];
    copyName(name, path->s_name);
    short folder = 0;
    t_fourcc type = 0;
    char full[MAX_PATH_CHARS] = "";
    char file[MAX_FILENAME_CHARS] = "";
    // Each step feeds the next: the search gives a folder, folder and name give a full path, and
    // splitting that gives the folder that directly holds the file. A file found as sub/a thus
    // becomes a in folder sub. The chain stops at the first failure, so no step uses an unset
    // result.
    if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0 || path_topathname(folder, name, full) != 0 ||
        path_frompathname(full, &folder, file) != 0) {
      object_warn(self(), "couldn't handle URL, couldn't find file \"%s\"", path->s_name);
      return;
    }
    // Keyed by the file, so a link to another file is not served by the first.
    openFront(gensym(full), gensym(file), folder);
  } else {
    object_warn(self(), "couldn't handle URL, unrecognized domain \"%s\"", domain->s_name);
  }
}

// ---- web links and reference pages

void launchNow(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  const std::string url = atom_getsym(argv)->s_name;
  if (!zel::uikit::isWebUrl(url)) {
    object_error(nullptr, "launchbrowser: %s: only http and https addresses are opened", url.c_str());
    return;
  }
  if (int err = zel::uikit::launchWebUrl(url)) object_error(nullptr, "Zel could not launch URL. err = %d", err);
}
void zel_launchbrowser(t_zelobj *, t_symbol *s, long argc, t_atom *argv) {
  defer_medium(self(), asMethod(launchNow), s, (short)argc, argv);
}

// Turns an object name into the name of its reference file, cycle into cycle.zelref.xml, and
// searches for it without a type filter. showDoc then gets the absolute path as a symbol.
void htmlrefNow(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  const char *object = atom_getsym(argv)->s_name;
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s.zelref.xml", object);
  short path = 0;
  t_fourcc type = 0;
  char full[MAX_PATH_CHARS] = "";
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || path_toabsolutesystempath(path, name, full) != 0) {
    object_error(nullptr, "Zel could not locate %s.zelref.xml", object);
    object_error(nullptr, "Please make sure that the xml object ");
    object_error(nullptr, "reference is in the Zel search path.");
    return;
  }
  showDoc(gensym(full));
}
void zel_htmlref(t_zelobj *, t_symbol *s, long argc, t_atom *argv) {
  defer_medium(self(), asMethod(htmlrefNow), s, (short)argc, argv);
}

void zel_openprojecturl(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  const char *first = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv)->s_name : "";
  if (!std::strstr(first, "http")) {
    object_error(nullptr, "openprojecturl: malformed URL");
    return;
  }
  std::string url = std::string(first).substr(0, kNameBytes - 1), archive;
  if (const char *slash = std::strrchr(first, '/')) {
    archive = std::string(slash + 1).substr(0, 511);
  } else {
    for (long i = 1; i < argc; ++i) {
      if (atom_gettype(argv + i) != atomtype_sym) continue;
      const char *piece = atom_getsym(argv + i)->s_name;
      url += "/";
      url += piece;
      if (std::strstr(piece, ".zelzip")) archive = piece;
    }
  }
  zel_openurl(url.c_str(), archive.c_str(), zel_urlcompletion_project);
}

// ---- revealing files

void revealIn(short path, const char *name) {
  // The workspace object exists for this one call only. The folder number is widened before it is
  // cast to a pointer, as the untyped call takes it in that form.
  t_object *workspace = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!workspace) return;
  object_method(workspace, ps_revealinfinder, (void *)(t_atom_long)path, (void *)name);
  freeobject(workspace);
}

void zel_reveal(t_zelobj *, t_symbol *file) {
  if (!file) return;
  char name[MAX_PATH_CHARS];
  std::strncpy(name, file->s_name, sizeof name - 1);
  name[sizeof name - 1] = 0;
  short path = 0;
  t_fourcc type = 0;
  char full[MAX_PATH_CHARS] = "";
  char leaf[MAX_FILENAME_CHARS] = "";
  // The same round trip as in zel_deeplink, so that revealIn gets the folder directly holding the
  // file even if the message gave a partial path.
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || path_topathname(path, name, full) != 0 ||
      path_frompathname(full, &path, leaf) != 0) {
    object_warn(self(), "Could not locate file at path %s", file->s_name);
    return;
  }
  revealIn(path, leaf);
}

void zel_reveal_resources(t_zelobj *, t_symbol *, long, t_atom *) {
  const short support = path_getsupportpath();
  char name[MAX_FILENAME_CHARS] = "";
  short parent = 0;
  // The support folder is shown as an item of its parent, which is why both its name and its
  // parent are needed; if either is missing, nothing happens.
  if (support && path_getname(support, name, &parent) == 0 && name[0] && parent) revealIn(parent, name);
}

// ---- device documents

void zel_opentzdv(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  char name[kNameBytes] = "";
  short path = 0;
  t_fourcc type = fourcc("tzdv");
  bool found = false;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym && atom_getsym(argv)->s_name[0]) {
    copyName(name, atom_getsym(argv)->s_name);
    found = locatefile_extended(name, &path, &type, &type, 1) == 0;
  }
  // The dialog appears when no name was given or the search failed; a nonzero result from it ends
  // the message quietly.
  if (!found && open_dialog(name, &path, &type, &type, 1) != 0) return;
  t_handle data = nullptr;
  if (loader_loadtzdv_tohandle(name, path, &data) != 0 || !data) return;
  // The bytes behind the handle must stay valid while the patcher is built, so the handle is freed
  // only afterwards, whether or not a patcher came back.
  if (t_object *p = lowload_jpatcher_fromtzdv_data(ps_testdevice, *data, (long)sysmem_handlesize(data), nullptr))
    object_method(p, ps_vis);
  sysmem_freehandle(data);
}

// ---- themes

// A theme name without a folder may not reach outside the themes folder.
bool plainName(const char *name) {
  // Two dots are refused anywhere in the text, so my..theme fails as well as ../theme.
  return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

short systemThemes() {
  short interfaces = 0, themes = 0;
  if (path_sysnameinpath("interfaces", &interfaces) != 0 || !interfaces) return 0;
  return path_getpath(interfaces, "themes", &themes) == 0 ? themes : 0;
}

// A full path is split into its folder and name; any other text is a name
// in the themes folder and may not name a folder.
bool themeTarget(const char *text, char *name, short *path) {
  if (text[0] != '/') {
    if (!plainName(text)) {
      object_error(nullptr, "savetheme: %s: a theme name may not name a folder", text);
      return false;
    }
    // For a text that reaches the limit strncpy writes no terminator. The caller's array supplies
    // it, being zero after its short default name. The path of 0 set next tells zel_savetheme to
    // use the themes folder.
    std::strncpy(name, text, MAX_FILENAME_CHARS - 1);
    *path = 0;
    return true;
  }
  char folder[MAX_PATH_CHARS] = "", ignored[MAX_FILENAME_CHARS] = "";
  // For /sets/dark.zeltheme the name becomes dark.zeltheme, and the folder part is resolved to a
  // path number.
  path_splitnames(text, folder, name);
  if (!name[0] || path_frompathname(folder, path, ignored) != 0) {
    object_error(nullptr, "savetheme: %s: folder not found", text);
    return false;
  }
  return true;
}

void zel_savetheme(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  char name[MAX_PATH_CHARS] = "default.zeltheme";
  short path = 0;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) {
    if (!themeTarget(atom_getsym(argv)->s_name, name, &path)) return;
  } else {
    t_fourcc type = fourcc("zlCT");
    if (saveasdialog_extended(name, &path, &type, &type, 1) != 0) return;
  }
  if (path == 0) path = systemThemes();
  jcolor_savetheme(name, path, 0);
}

void redrawAll(t_object *, t_symbol *, long, t_atom *) {
  const long count = jwind_getcount();
  for (long i = 0; i < count; ++i)
    if (t_object *w = jwind_getat(i)) object_method(w, ps_redraw);
}

void zel_loadtheme(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  const char *name = argc > 0 && atom_gettype(argv) == atomtype_sym && atom_getsym(argv)->s_name[0]
                         ? atom_getsym(argv)->s_name
                         : "default.zeltheme";
  if (!plainName(name)) {
    object_error(nullptr, "loadtheme: %s: a theme name may not name a folder", name);
    return;
  }
  bool loaded = false;
  // The system folder goes first; the packages are searched only if it did not load the theme, in
  // list order until one does.
  if (short themes = systemThemes()) loaded = jcolor_loadtheme(name, themes, 0) == KERR_NONE;
  if (!loaded) {
    t_linklist *packages = packages_createsubpathlist("interfaces", 0);
    for (long i = 0; packages && !loaded && i < linklist_getsize(packages); ++i) {
      short themes = 0;
      // The list holds folder numbers stored as pointers, not objects. That is also why it is
      // dropped with linklist_chuck below, which leaves the items alone.
      const short interfaces = (short)reinterpret_cast<t_ptr_int>(linklist_getindex(packages, i));
      if (path_getpath(interfaces, "themes", &themes) != 0 || !path_exists(themes, name)) continue;
      loaded = jcolor_loadtheme(name, themes, 0) == KERR_NONE;
    }
    if (packages) linklist_chuck(packages);
  }
  // Queued whether or not a theme was loaded.
  defer(self(), asMethod(redrawAll), nullptr, 0, nullptr);
}

void zel_setcolor(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  // Takes exactly a colour name and four components, red, green, blue and alpha; a shorter or
  // longer list is ignored.
  if (argc != 5 || atom_gettype(argv) != atomtype_sym) return;
  t_jrgba c;
  jrgba_set(&c, atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3), atom_getfloat(argv + 4));
  jcolor_setcolor(atom_getsym(argv), &c, nullptr);
}

void zel_setdefaultstylecolor(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  style_setdefaultvalue(atom_getsym(argv), argc - 1, argv + 1);
}

void zel_resetdefaultstyle(t_zelobj *, t_symbol *, long, t_atom *) { style_resetdefault(); }

}  // namespace

// An object that was never recorded leaves names empty and is only detached. For the others the
// names are copied out first, since erasing the entry invalidates found.
void documentFreed(t_object *patcher) {
  Names names;
  auto &opened = openedNames();
  auto found = opened.find(patcher);
  if (found != opened.end()) {
    names = found->second;
    opened.erase(found);
  }
  // The name may have been bound to something else since, so it is cleared only if it still points
  // at this object. The table entry gets the same test.
  if (names.bound && names.bound->s_thing == patcher) names.bound->s_thing = nullptr;
  if (names.front && g_fronts && frontOf(names.front) == patcher) hashtab_chuckkey(g_fronts, names.front);
  if (t_object *z = self()) object_detach_byptr(z, patcher);
}

// Removes only the table entry; the patcher stays open and keeps its record, which documentFreed
// checks against the table again later. The next openfilefront with this name loads the file anew.
// A hit from frontOf also proves that g_fronts exists.
bool openfronts_remove(t_symbol *name) {
  if (!name || !frontOf(name)) return false;
  hashtab_chuckkey(g_fronts, name);
  return true;
}

void addDocumentMessages(t_class *c) {
  constexpr int L = atomtype_gimme, S = atomtype_sym, DL = atomtype_deflong, C = atomtype_cant;
  // launchbrowser and launch_browser share one handler, as do htmlref and html_ref, so a change to
  // either handler affects both of its names.
  const MessageRow rows[] = {
      {"openfile", asMethod(zel_openfile), Listed::yes, {S, S, DL}},
      {"openfilefront", asMethod(zel_openfilefront), Listed::no, {S, S, DL}},
      {"tinge", asMethod(zel_tinge), Listed::no, {L}},
      {"showtinge", asMethod(zel_showtinge), Listed::no, {L}},
      {"closefile", asMethod(zel_closefile), Listed::yes, {S}},
      {"exportimage", asMethod(zel_exportimage), Listed::no, {L}},
      {"deeplink", asMethod(zel_deeplink), Listed::no, {C}},
      {"launchbrowser", asMethod(zel_launchbrowser), Listed::yes, {L}},
      {"launch_browser", asMethod(zel_launchbrowser), Listed::no, {L}},
      {"htmlref", asMethod(zel_htmlref), Listed::yes, {L}},
      {"html_ref", asMethod(zel_htmlref), Listed::no, {L}},
      {"reveal", asMethod(zel_reveal), Listed::no, {S}},
      {"reveal_resources", asMethod(zel_reveal_resources), Listed::no, {L}},
      {"opentzdv", asMethod(zel_opentzdv), Listed::no, {L}},
      {"maketzdv", asMethod(zel_maketzdv), Listed::no, {L}},
      {"openlesson", asMethod(zel_openlesson), Listed::yes, {L}},
  };
  addMessages(c, rows);
}

void addLateDocumentMessages(t_class *c) {
  constexpr int L = atomtype_gimme;
  // These rows are all declared as lists, so checking the number and types of the atoms is left to
  // the handlers.
  const MessageRow rows[] = {
      {"zelpat_to_zelsnip", asMethod(zel_zelpat_to_zelsnip), Listed::no, {L}},
      {"setcolor", asMethod(zel_setcolor), Listed::no, {L}},
      {"setdefaultstylecolor", asMethod(zel_setdefaultstylecolor), Listed::no, {L}},
      {"resetdefaultstyle", asMethod(zel_resetdefaultstyle), Listed::no, {L}},
      {"savetheme", asMethod(zel_savetheme), Listed::no, {L}},
      {"loadtheme", asMethod(zel_loadtheme), Listed::no, {L}},
      {"openprojecturl", asMethod(zel_openprojecturl), Listed::no, {L}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app
