// The hidden status class "vekstatus": the "OpenGL Status" window with the
// GL implementation's report, and the link to the matrix framework's
// object functions that the report needs.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/core/gl_method.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/vek_internal.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/oldstyle.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"

using vek::glMethod;

namespace {

// Shows a window with a report on the GL implementation, built through functions looked up in the
// matrix framework. vekstatus_show makes the one shared object on first use; its constructor tries
// the framework link and fills the report dictionary, and its open message builds the patcher that
// displays it. Closing the window drops the patcher but keeps the object, its report and the last
// rectangle, so the next show builds a new window in the same place. The link is tried once per
// process and its outcome is kept in the globals below.
constexpr t_zel_err kEror = ('E' << 24) | ('R' << 16) | ('O' << 8) | 'R';
// Height of the strip above the dictionary view. The copy button starts at 7 and is 20 high, so it
// ends at 27 and stays clear of the view.
constexpr double kViewTop = 34;

// The header must stay the first field, because the code casts between t_object and this struct.
// The object frees patcher and dict itself; dictview and view belong to the patcher and are just
// cleared.
struct t_vekstatus {
  t_object ob;
  t_object *patcher;
  t_object *dictview;
  t_dictionary *dict;
  t_object *view;
};

t_class *g_class = nullptr;
t_vekstatus *g_instance = nullptr;
// Follows the window while it is moved or resized and is read again when it closes, so that it
// outlives each patcher.
t_rect g_defrect = {200, 200, 760, 580};

// The framework's object functions, looked up once.
using ObjectNew = void *(*)(t_symbol *, ...);
using ObjectFree = t_zel_err (*)(void *);
using ObjectMethod = void *(*)(void *, t_symbol *, ...);
bool g_framework_checked = false;
bool g_framework_present = false;
ObjectNew g_object_new = nullptr;
ObjectFree g_object_free = nullptr;
ObjectMethod g_object_method = nullptr;
bool g_externs_checked = false;

void checkFramework() {
  if (g_framework_checked) return;
  // Set before the attempt, so a missing class or a failed link is final for this process.
  g_framework_checked = true;
  if (!class_findbyname(vs_box, vs_rvx_matrix_dotted)) return;
  void *bundle = framework_load("RuvexAPI.framework");
  g_framework_present = bundle && rvx_link(bundle) == KERR_NONE;
}

// Fits the dictionary view under the button strip: a 760 by 580 window gives a view of 760 by 546
// at y 34.
void placeDictView(t_vekstatus *x) {
  if (!x->view || !x->dictview) return;
  t_rect r = {0, 0, 0, 0};
  if (patcherview_get_rect(x->view, &r) != KERR_NONE) return;
  t_rect place = {0, kViewTop, r.width, r.height - kViewTop};
  jbox_set_patching_rect(x->dictview, &place);
}

// Builds the report; the caller owns the result. Without the framework it returns a dictionary
// with an error entry instead of null, so the window still has something to show.
t_dictionary *statusDictionary() {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  if (!g_framework_present || !g_object_new || !g_object_free || !g_object_method) {
    dictionary_appendsym(d, vs_error, gensym("RuvexAPI is not loaded"));
    return d;
  }
  // The window and the info object get the same fresh context name, which ties the query to this
  // temporary window.
  t_symbol *context = symbol_unique();
  vekstatus_check_externs();
  // The zero is written as a long because the function is variadic and a plain 0 would be passed
  // as an int.
  void *window = g_object_new(vs_rvx_window, context, 0L);
  void *info = g_object_new(vs_rvx_gl_info, context);
  if (window) g_object_method(window, vs_make);
  if (info) g_object_method(info, vs_query_renderers, d);
  // The info object goes before the window whose context name it was made with.
  if (info) g_object_free(info);
  if (window) g_object_free(window);
  return d;
}

// A text as one atom of box text: quoted, with quotes and backslashes
// escaped, so that any translation stays one argument.
std::string quoted(const char *text) {
  std::string out = "\"";
  for (const char *c = text; *c; ++c) {
    // Example: a 6" disc becomes "a 6\" disc" with the outer quotes added.
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

void connectHidden(t_object *patcher, t_object *from, t_object *to) {
  t_atom a[5];
  atom_setobj(&a[0], from);
  atom_setlong(&a[1], 0);
  atom_setobj(&a[2], to);
  atom_setlong(&a[3], 0);
  atom_setlong(&a[4], -1);
  object_method_typed(patcher, vs_connect, 5, a, nullptr);
}

t_object *createPatcher(t_vekstatus *x) {
  t_dictionary *d = vek::statusPatcherDictionary(str_tr("OpenGL Status"), g_defrect);
  if (!d) return nullptr;
  t_atom arg;
  atom_setobj(&arg, d);
  auto *p = static_cast<t_object *>(object_new_typed(vs_nobox, vs_jpatcher, 1, &arg));
  // The atom holds a bare pointer to the dictionary, so it is freed after the patcher was made
  // from it, and also when that failed.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, vs_locked, 1);
  object_attr_setlong(p, vs_enablehscroll, 0);
  object_attr_setlong(p, vs_enablevscroll, 0);
  object_register(vs_nobox, symbol_unique(), p);
  // Attached so that vekstatus_notify hears of the patcher's end and can clear the pointers to it.
  object_attach_byptr(x, p);
  x->patcher = p;
  jcolor_linkcolor(p, vs_toolbar_background_active, vs_locked_bgcolor);
  std::string copy = quoted(str_tr("Copy to Clipboard"));
  t_object *button = newobject_sprintf(
      p, "@zelclass textbutton @text %s @patching_rect 5 7 119.5 20 @fontsize 12", copy.c_str());
  t_object *message = newobject_sprintf(
      p, "@zelclass message @text \";ruvex glstatus copy\" @patching_rect 5 5 119.5 40 @hidden 1");
  if (button && message) connectHidden(p, button, message);
  x->dictview = newobject_sprintf(p, "@zelclass dictionaryview @patching_rect %.6f %.6f %.6f %.6f", 0.0,
                                  kViewTop, g_defrect.width, g_defrect.height - kViewTop);
  if (x->dictview) {
    t_object *box = x->dictview;
    jcolor_linkcolor(box, vs_inspector_background, vs_bgcolor);
    jcolor_linkcolor(box, vs_refbar_stripe2, vs_stripecolor);
    // The report must exist by now; vekstatus_new fills it before any open.
    object_method(box, vs_setdictionary, x->dict);
  }
  return p;
}

void vekstatus_open(t_vekstatus *x) {
  // An existing patcher is reused; if a new one can't be made, the object stays as it was.
  if (!x->patcher && !createPatcher(x)) return;
  object_method(x->patcher, vs_ownervis, x);
  // The view is asked for after the patcher was told to show itself, and it may still be null;
  // placeDictView then does nothing.
  x->view = jpatcher_get_firstview(x->patcher);
  if (x->view) object_attach_byptr(x, x->view);
  placeDictView(x);
}

void vekstatus_copy(t_vekstatus *x) {
  if (!x->dict) x->dict = statusDictionary();
  // The dictionary view copies what it shows.
  if (x->dictview) object_method(x->dictview, vs_copytoclipboard);
}

t_zel_err vekstatus_notify(t_vekstatus *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The second test on x->patcher keeps a null sender from matching a null patcher.
  if (msg == vs_free && sender == x->patcher && x->patcher) {
    // The rectangle is read before the pointers are cleared, as the view is found through the
    // patcher.
    t_object *view = jpatcher_get_firstview(x->patcher);
    t_rect r;
    if (view && patcherview_get_rect(view, &r) == KERR_NONE) g_defrect = r;
    x->patcher = nullptr;
    x->view = nullptr;
    x->dictview = nullptr;
  } else if (msg == vs_attr_modified && sender == x->view && x->view && data) {
    // Other view attributes change too; the rectangle is the one that affects the layout.
    if (object_method(data, vs_getname) == vs_rect) {
      t_rect r;
      if (patcherview_get_rect(x->view, &r) == KERR_NONE) g_defrect = r;
      placeDictView(x);
    }
  }
  return KERR_NONE;
}

// Called with (command, handled flag), as every owner of a patcher view is.
long vekstatus_updatecommand(t_vekstatus *x, t_symbol *command, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, command);
}

// Removes the program's file name and its folder, then adds Frameworks: /opt/app/bin/prog gives
// /opt/app/Frameworks. A program such as /bin/prog has no second folder to remove and gives an
// empty string, which framework_load treats as failure.
std::string programFrameworksFolder() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  // readlink writes no terminator; the size passed above leaves room for it.
  exe[n] = 0;
  std::string path = exe;
  for (int up = 0; up < 2; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "";
    path.erase(slash);
  }
  return path + "/Frameworks";
}

}  // namespace

namespace vek {

void statusClassInit() {
  if (g_class) return;
  t_class *c = class_new("vekstatus", glMethod(vekstatus_new), glMethod(vekstatus_free), sizeof(t_vekstatus), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(c, glMethod(vekstatus_open), "open", 0);
  class_addmethod(c, glMethod(vekstatus_copy), "copy", 0);
  class_addmethod(c, glMethod(vekstatus_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, glMethod(vekstatus_updatecommand), "updatecommand", atomtype_cant, 0);
  class_register(vs_nobox, c);
  // Set last; vekstatus_new allocates from this class, so statusClassInit must have run before the
  // first show.
  g_class = c;
}

t_object *statusInstance() { return g_instance ? &g_instance->ob : nullptr; }

t_rect statusDefaultRect() { return g_defrect; }

t_object *statusPatcher() { return g_instance ? g_instance->patcher : nullptr; }
t_object *statusDictionaryView() { return g_instance ? g_instance->dictview : nullptr; }
t_dictionary *statusDictionaryOf() { return g_instance ? g_instance->dict : nullptr; }

t_dictionary *statusPatcherDictionary(const char *title, const t_rect &rect) {
  // Atoms, not formatted text: any title, however long or quoted, stays one.
  t_atom a[18];
  // Each @name is followed by its values. The five attributes take 5, 2, 2, 2 and 5 atoms, 16 of
  // the 18 places; enlarge the array when adding more.
  long n = 0;
  atom_setsym(&a[n++], vs_at_defrect);
  atom_setfloat(&a[n++], rect.x);
  atom_setfloat(&a[n++], rect.y);
  atom_setfloat(&a[n++], rect.width);
  atom_setfloat(&a[n++], rect.height);
  atom_setsym(&a[n++], vs_at_title);
  atom_setsym(&a[n++], gensym(title ? title : ""));
  atom_setsym(&a[n++], vs_at_presentation);
  atom_setlong(&a[n++], 0);
  atom_setsym(&a[n++], vs_at_toolbarid);
  atom_setlong(&a[n++], 0);
  atom_setsym(&a[n++], vs_at_bgcolor);
  atom_setfloat(&a[n++], 0.29411764705882);
  atom_setfloat(&a[n++], 0.31372549019608);
  atom_setfloat(&a[n++], 0.33333333333333);
  atom_setfloat(&a[n++], 1);
  t_dictionary *d = dictionary_new();
  if (d) attr_args_dictionary(d, n, a);
  return d;
}

}  // namespace vek

extern "C" {

void *vekstatus_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_vekstatus *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Must come before statusDictionary, which reads the link's outcome.
  checkFramework();
  x->patcher = nullptr;
  x->dictview = nullptr;
  x->view = nullptr;
  x->dict = statusDictionary();
  t_atom value;
  t_object *ruvex = vs_ruvex->s_thing;
  if (preferences_getatomforkey("rvx_glreadback", &value) == 0 && ruvex)
    object_method(ruvex, vs_glreadback, preferences_getsym("rvx_glreadback"));
  return x;
}

void vekstatus_free(t_object *ob) {
  auto *x = reinterpret_cast<t_vekstatus *>(ob);
  if (t_object *p = x->patcher) {
    // Cleared before the patcher is freed, so that a notification sent during the free no longer
    // matches in vekstatus_notify.
    x->patcher = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  x->view = nullptr;
  x->dictview = nullptr;
  if (x->dict) freeobject(reinterpret_cast<t_object *>(x->dict));
  x->dict = nullptr;
  if (g_instance == x) g_instance = nullptr;
}

t_object *vekstatus_show(long flag) {
  if (!g_instance) g_instance = static_cast<t_vekstatus *>(vekstatus_new(vs_vekstatus, 0, nullptr));
  if (!g_instance) return nullptr;
  // A nonzero flag leaves an existing window as it is. Without a patcher, as after the user closed
  // it, the window is opened whatever the flag.
  if (g_instance->patcher) {
    if (!flag) object_method(g_instance->patcher, vs_vis);
  } else {
    object_method(&g_instance->ob, vs_open);
  }
  return &g_instance->ob;
}

t_zel_err vekstatus_check_externs(void) {
  if (g_externs_checked) return KERR_NONE;
  t_atom args[2];
  atom_setsym(&args[0], vs_at_visible);
  atom_setlong(&args[1], 0);
  auto *box = static_cast<t_object *>(newinstance(vs_rvx_window_dotted, 2, args));
  // A failure is not recorded, so the next report tries again.
  if (!box) return kEror;
  (void)class_findbyname(vs_ruvex, vs_rvx_window);
  freeobject(box);
  g_externs_checked = true;
  return KERR_NONE;
}

void *framework_load(const char *name) {
  // Only the program's own frameworks folder: a folder outside it would
  // let a planted library run inside the program.
  if (!name || !*name || std::strchr(name, '/') || std::strcmp(name, "..") == 0) return nullptr;
  std::string file = name;
  const std::string suffix = ".framework";
  // The name must be longer than the suffix, so ".framework" alone is refused.
  if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return nullptr;
  std::string folder = programFrameworksFolder();
  if (folder.empty()) return nullptr;
  std::string stem = file.substr(0, file.size() - suffix.size());
  std::string path = folder + "/" + file + "/Contents/Linux/" + stem + ".so";
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
  // library's symbols out of later lookups, so rvx_link fetches them through the handle.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

t_zel_err rvx_link(void *bundle) {
  if (!bundle) return KERR_BADPTR;
  g_object_new = reinterpret_cast<ObjectNew>(dlsym(bundle, "rvx_object_new"));
  g_object_free = reinterpret_cast<ObjectFree>(dlsym(bundle, "rvx_object_free"));
  g_object_method = reinterpret_cast<ObjectMethod>(dlsym(bundle, "rvx_object_method"));
  // One missing function fails the link, though the pointers found stay set; statusDictionary
  // therefore tests the link's outcome too.
  return g_object_new && g_object_free && g_object_method ? KERR_NONE : KERR_GENERIC;
}

}  // extern "C"
