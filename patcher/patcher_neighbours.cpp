// Least forms of the parts the patcher calls that are not built yet (see
// patcher_neighbours_internal.h): snapshots and views as records of calls,
// a controller without undo, the patcher lists and tables kept plainly,
// error bars as error lines, and the box-by-box document reader.

#include "patcher/patcher_neighbours_internal.h"
#include "patcher/jpatcher_names_internal.h"
#include "zel/jpatcher_document.h"
#include "patcher/jpatcher_load_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zel/atom.h"
#include "zel/fontinfo.h"
#include "zel/atomarray.h"
#include "zel/atom_text.h"
#include "zel/host/atom.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/console.h"
#include "zel/host/symbols.h"
#include "zel/loadbang.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/userhistory.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/parameter.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/style.h"
#include "zel/sysmem.h"
#include "zel/eventcontext.h"
#include "zel/snapshot.h"
#include "zel/zel_core.h"

namespace zel::patcher::neighbours {
namespace {

using zel::asMethod;


void record(const char *what) { calls().push_back(what); }







// ---- the controller ----
struct Controller {
  t_object ob;
  t_object *patcher;
};

t_class *g_controllerClass = nullptr;

void noTransaction(Controller *) {}

}  // namespace

std::vector<std::string> &calls() {
  static std::vector<std::string> log;
  return log;
}

// ---- parameters and snapshots ----
t_object *snapshotlist_init(t_object *patcher, t_dictionary *d) {
  record("snapshotlist_init");
  t_symbol *types[] = {gensym("patcher"), gensym("list")};
  char autosave = (zel_target_flags_get() & ZEL_TARGET_HOSTEDITION) ? 1 : 0;
  return ::snapshotlist_setup(patcher, nullptr, nullptr, 2, types, d, autosave);
}

void snapshotlist_free(t_object *list) {
  if (!list) return;
  record("snapshotlist_free");
  ::snapshotlist_free(list);
}

void snapshotlist_deleteallsnapshots(t_object *list) {
  if (!list) return;
  record("snapshotlist_deleteallsnapshots");
  ::snapshotlist_deleteallsnapshots(list);
}

void snapshotlist_devalidate(t_object *list) {
  if (!list) return;
  record("snapshotlist_devalidate");
  ::snapshotlist_devalidate_snapshot(list);
}

t_object *hubholder(t_object *patcher) { return jpatcher_get_hubholder(patcher); }

// ---- UI toolkit ----
const char *untitledPrefix() { return "Untitled"; }

// ---- patcher view ----
void view_set_locked(t_object *view, long locked) { object_attr_setlong(view, ps_locked, locked); }
long view_get_locked(t_object *view) { return (long)object_attr_getlong(view, ps_locked); }
void view_set_presentation(t_object *view, long on) { object_attr_setlong(view, ps_presentation, on); }
long view_get_presentation(t_object *view) { return (long)object_attr_getlong(view, ps_presentation); }

bool view_get_rect(t_object *view, double rect[4]) {
  return object_attr_getdouble_array(view, ps_rect, 4, rect) == 4;
}

void view_set_rect(t_object *view, const double rect[4]) { object_attr_setdouble_array(view, ps_rect, 4, rect); }
double view_get_zoomfactor(t_object *view) { return object_attr_getfloat(view, ps_zoomfactor); }
void view_set_zoomfactor(t_object *view, double zoom) { object_attr_setfloat(view, ps_zoomfactor, zoom); }

bool view_ownswindow(t_object *view) {
  if (!view || object_isnogood(view)) return false;
  // The patcher view answers through its attribute; a view of another
  // class may answer the message instead.
  if (object_attr_get(view, ps_viewownswindow)) return object_attr_getlong(view, ps_viewownswindow) != 0;
  return zgetfn(view, ps_viewownswindow) && object_method(view, ps_viewownswindow) != nullptr;
}

// ---- patcher editing ----
t_object *controller_new(t_object *patcher) {
  // The editing layer registers the real class at start-up.
  t_class *real = class_findbyname(ps_nobox, ps_jpatchercontroller);
  if (real && real != g_controllerClass) {
    t_atom a;
    atom_setobj(&a, patcher);
    return static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatchercontroller, 1, &a));
  }
  if (!g_controllerClass) {
    g_controllerClass = class_new("jpatchercontroller", nullptr, nullptr, sizeof(Controller), nullptr, 0);
    for (const char *name : {"begintransaction", "canceltransaction", "endtransaction"})
      class_addmethod(g_controllerClass, asMethod(noTransaction), name, atomtype_cant, 0);
    class_register(ps_nobox, g_controllerClass);
  }
  auto *c = static_cast<Controller *>(object_alloc(g_controllerClass));
  if (c) c->patcher = patcher;
  return c ? &c->ob : nullptr;
}

// ---- inspector ----
void object_show(long count, t_object **objects) {
  if (count > 0 && objects && objects[0]) ::object_show(count, objects, nullptr);
}

// ---- patcher model, other share ----
bool linkline(Patcher *x, t_object *line) { return linelist::insertFirst(x, line); }

void unlinkline(Patcher *x, t_object *line) {
  if (!x->freeing) linelist::chuck(x, line);
}

void linkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_objptr2index(x->views, view) >= 0) return;
  linklist_append(x->views, view);
  object_notify(x, ps_linkview, view);
}

void unlinkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_objptr2index(x->views, view) < 0) return;
  // Told while the view is still in place: closebang asks whether the
  // view going is the patcher's first.
  object_notify(x, ps_unlinkview, view);
  linklist_chuckobject(x->views, view);
}

t_symbol *uniqueglobalpatchername(Patcher *x, t_symbol *name) {
  if (!globalNames()) return name;
  return uniqueName(
      name,
      [](t_symbol *s, void *self) {
        t_object *held = nullptr;
        return hashtab_lookup(globalNames(), s, &held) == 0 && held && held != self;
      },
      &x->ob);
}

bool &safemode() {
  static bool on = false;
  return on;
}

bool &imprint_setdefaults() {
  static bool on = false;
  return on;
}


void dictionary_replaceargs(t_dictionary *d, long argc, t_atom *argv, char placeholder) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (!d || dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, keys[i], &n, &atoms) != KERR_NONE || n <= 0) continue;
    // The entry's own atoms, changed in place.
    for (long k = 0; k < n; ++k)
      if (atoms[k].a_type == atomtype_sym) atom_replacearg(&atoms[k], argc, argv, placeholder, true, false);
  }
  dictionary_freekeys(d, count, keys);
}

t_object *&preset_capture() {
  static t_symbol *s = gensym("_preset");
  return s->s_thing;
}

void jnewobj_stdargs(t_dictionary *d, t_symbol *classname, long argc, t_atom *argv) {
  if (!d) return;
  // The old line: x y width font, then the text.
  if (classname == ps_newobj) dictionary_appendlong(d, ps_donewobj, 1);
  t_atom r[4];
  for (long i = 0; i < 3; ++i) atom_setfloat(r + i, i < argc ? atom_getfloat(argv + i) : 0);
  atom_setfloat(r + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, r);
  if (argc > 3) {
    const auto font = (t_atom_long)atom_getlong(argv + 3);
    const auto size = (short)(font & 0xffff);
    const auto number = (short)((font >> 16) & 0xffff);
    dictionary_appendsym(d, ps_fontname, fontinfo_getname(number));
    dictionary_appendfloat(d, ps_fontsize, fontinfo_getsize(size));
  }
  if (Patcher *p = asPatcher(ps_pound_P->s_thing); p && p->linecount > 0)
    dictionary_appendlong(d, ps_linecount, p->linecount);
  char *text = nullptr;
  long size = 0;
  if (argc > 4 && atom_gettext(argc - 4, argv + 4, &size, &text, 0) == 0 && text)
    dictionary_appendstring(d, ps_text, text);
  sysmem_freeptr(text);
  dictionary_appendsym(d, ps_zelclass, ps_newobj);
}

}  // namespace zel::patcher::neighbours

namespace zel::patcher::neighbours {

// The snapshot list's calls, recorded as the patcher's tests read them.
void snapshotlist_setorigin(t_object *list, t_symbol *name) {
  if (!list) return;
  record("snapshotlist_setorigin");
  ::snapshotlist_rewriteorigin(list, name);
}
long snapshotlist_restoreinitial(t_object *list) {
  if (!list) return 0;
  record("snapshotlist_restoreinitial");
  return ::snapshotlist_initial_restore(list);
}

// least form until the kernel keeps a load serial
t_atom_long loadserial() {
  static t_atom_long outside = 0;
  t_atom_long id = 0;
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING) id = ec->ec_id;
  return id ? id : -(++outside);
}

}  // namespace zel::patcher::neighbours
