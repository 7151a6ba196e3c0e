// The patcher's small queries and setters, its error-bar messages, the
// exported accessors (each reads or writes the attribute of the same name)
// and the class factory that creates objects of a name space.

#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/jpatcher_names_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/path.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/interface.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Joins atoms into one string. An empty list or a failed conversion gives "", so callers can use
// c_str() without a check.
std::string atomsText(long argc, t_atom *argv) {
  char *text = nullptr;
  long size = 0;
  if (argc <= 0 || atom_gettext(argc, argv, &size, &text, 0) != 0 || !text) return "";
  // atom_gettext allocated the text, so it is copied into the string before being freed here.
  std::string out(text);
  sysmem_freeptr(text);
  return out;
}

// ---- error bars ----
void errorMessage(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  jpatcher_error_obtrusive(&x->ob, nullptr, atomsText(argc, argv).c_str(), nullptr, nullptr, nullptr);
}

void errorHideable(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  // The last atom is the key and the rest are the text: "disk full diskkey" shows "disk full" with
  // the key diskkey. At least one atom is needed, since argv[argc - 1] is read next.
  if (argc < 1) return;
  // A last atom that is not a symbol gives no key, yet it is still left out of the text.
  t_symbol *key = argv[argc - 1].a_type == atomtype_sym ? atom_getsym(&argv[argc - 1]) : nullptr;
  jpatcher_error_obtrusive(&x->ob, nullptr, atomsText(argc - 1, argv).c_str(), nullptr, nullptr, key);
}

void errorWithLink(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  // The last atom serves twice, as the button's label and as its address. It is held in a local
  // string so that the c_str() pointers stay valid through the call.
  const std::string link = atomsText(1, &argv[argc - 1]);
  jpatcher_error_obtrusive(&x->ob, nullptr, atomsText(argc - 1, argv).c_str(), link.c_str(),
                           gensym(link.c_str()), nullptr);
}

// ---- the table of queries ----
void hidden(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  // The first atom is the selector to run on this patcher and the rest are its arguments.
  if (argc < 1 || argv[0].a_type != atomtype_sym) return;
  // The former value is put back rather than 0, so a "hidden" message nested in another leaves the
  // flag set until the outer one ends.
  const t_atom_long was = x->hiddencreation;
  x->hiddencreation = 1;
  object_method_typed(x, atom_getsym(&argv[0]), argc - 1, argv + 1, nullptr);
  x->hiddencreation = was;
}

void pop(Patcher *x, t_atom_long show) {
  // Ends the making of this patcher: #P and #B go back to the patcher and box that were current
  // for its creator. Without this, whatever reads those symbols next would still find the bindings
  // of the patcher just finished.
  ps_pound_P->s_thing = x->creatorpatcher;
  ps_pound_B->s_thing = x->creatorbox;
  x->creatorbox = nullptr;
  // All four conditions must hold before the patcher is shown: the caller asks for it, the target
  // flags lack ZEL_TARGET_NOTBUNDLE, dontShowSubpatchers() is false and nothing is bound to the
  // inhibit symbol.
  if (show && !(zel_target_flags_get() & ZEL_TARGET_NOTBUNDLE) && !dontShowSubpatchers() &&
      !ps_inhibit_subpatcher_vis->s_thing)
    visPatcher(x, 1);
  // The loading state is closed before the loadbang is queued, so code run by the loadbang finds
  // importing already 0.
  x->importing = 0;
  if (x->loadrecord) x->loadrecord->state = -1;
  loadbang_queueobject(&x->ob);
}

// Integers travel back in the pointer-sized return value; the caller casts them back.
void *getlinecount(Patcher *x) { return (void *)(t_ptr_int)x->linecount; }
void origin(Patcher *, t_atom_long, t_atom_long) {}

void setbglock(Patcher *x, t_atom_long on) {
  // Any nonzero value is stored as 1. The notification goes out even when the value has not
  // changed.
  x->bglocked = on ? 1 : 0;
  jpatcher_patchernotify(&x->ob, ps_bglocked);
}

// "view" [number] [selector args...]: one view, every view, or the count.
t_zel_err view(Patcher *x, t_symbol *, long argc, t_atom *argv, t_atom *result) {
  long first = 0;
  // -1 stands for "no number given". "view 1 front" gives index 1 and first 1, so front goes to
  // the second view; "view front" leaves -1 and reaches all of them.
  long index = -1;
  if (argc > 0 && (argv[0].a_type == atomtype_long || argv[0].a_type == atomtype_float)) {
    index = (long)atom_getlong(&argv[0]);
    first = 1;
  }
  if (first >= argc || argv[first].a_type != atomtype_sym) {
    // Without a selector the answer is a number: the index that was given, or the count of views
    // when there was none. "view 2" answers 2 without checking that such a view exists.
    atom_setlong(result, index >= 0 ? index : (long)linklist_getsize(x->views));
    return KERR_NONE;
  }
  t_symbol *selector = atom_getsym(&argv[first]);
  if (index >= 0) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, index));
    // A selector sent to an index with no view is an error; otherwise that view's own error code
    // and result are handed back.
    if (!v) return KERR_GENERIC;
    return object_method_typed(v, selector, argc - first - 1, argv + first + 1, result);
  }
  // Sending to all views drops their results and errors. The list is asked again for each index,
  // and the first null ends the loop, so an empty list also succeeds.
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
    object_method_typed(v, selector, argc - first - 1, argv + first + 1, nullptr);
  return KERR_NONE;
}

void dumpboxes(Patcher *x) {
  eachBox(
      x,
      [](Box *b, void *) -> long {
        // Boxes without a "dump" method are skipped, since an untyped call needs the method to
        // exist.
        if (zgetfn(&b->ob, ps_dump)) object_method(&b->ob, ps_dump);
        return 0;
      },
      nullptr);
}

// The "get" queries answer with their value.
void *getparent(Patcher *) { return nullptr; }
void *getlocked(Patcher *) { return nullptr; }
void *getvnewobj(Patcher *x) { return x->box; }
// The patcher that holds the box this patcher lives in, or null for a patcher with no box.
void *getvnewobjparent(Patcher *x) {
  Box *b = asBox(x->box);
  return b ? b->patcher : nullptr;
}
void *getname(Patcher *x) { return x->name; }
void setname(Patcher *x, t_symbol *name) {
  // Null becomes the empty symbol, so readers such as inspector_title can use name->s_name
  // directly. The change is announced under "title", just as settitle does.
  x->name = name ? name : empty();
  jpatcher_patchernotify(&x->ob, ps_title);
}
void settitle(Patcher *x, t_symbol *title) {
  x->title = title ? title : empty();
  jpatcher_patchernotify(&x->ob, ps_title);
}
void *getcompiledflag(Patcher *x) { return (void *)(t_ptr_int)x->compiled; }
void setcompiledflag(Patcher *x, t_atom_long on) { x->compiled = on ? 1 : 0; }

// True while something is bound to either of the two symbols; dspchainOf then does not climb from
// a patcher without a box.
bool poolLoadInProgress() { return ps___poly_tilde__->s_thing || ps___pspecta_tilde__->s_thing; }

// Finds the nearest chain on the way up: the patcher's own if it has one, else that of the patcher
// above. A subpatcher two levels down with no chain of its own thus gets the top patcher's chain.
t_object *dspchainOf(Patcher *x, int depth) {
  // Null ends the climb at the top. The depth limit stops the recursion if the parent links ever
  // form a loop.
  if (!x || depth > 512) return nullptr;
  if (x->dspchain) return x->dspchain;
  Patcher *up = nullptr;
  // A patcher in a box climbs through the box. One without a box climbs through parentOf, but not
  // during a pool load or when its assoc says it owns its chain; then up stays null and the answer
  // is null.
  if (Box *b = asBox(x->box)) {
    up = asPatcher(b->patcher);
  } else if (!poolLoadInProgress() &&
             !(x->assoc && zgetfn(x->assoc, ps_ownsdspchain) && object_method(x->assoc, ps_ownsdspchain))) {
    up = asPatcher(parentOf(x));
  }
  return dspchainOf(up, depth + 1);
}

void *getdspchain(Patcher *x) { return dspchainOf(x, 0); }

void setdspchain(Patcher *x, t_object *chain) {
  // Setting the same chain again does nothing, so each "refpatcher" sent from here is matched by
  // at most one "derefpatcher".
  if (chain == x->dspchain) return;
  // The old chain is told before the field changes and the new one after, so each finds itself in
  // x->dspchain while it is called. A null chain just detaches the patcher.
  if (x->dspchain && zgetfn(x->dspchain, ps_derefpatcher)) object_method(x->dspchain, ps_derefpatcher, x);
  x->dspchain = chain;
  if (chain && zgetfn(chain, ps_refpatcher)) object_method(chain, ps_refpatcher, x);
}

void *getfreed(Patcher *x) { return (void *)(t_ptr_int)x->freed; }
void *getassoc(Patcher *x) { return x->assoc; }
// Stored as a bare pointer: nothing is retained, released or notified here.
void setassoc(Patcher *x, t_object *assoc) { x->assoc = assoc; }
// Index 0 is the patcher itself and other indexes give null, so a caller counting up from 0 stops
// after one.
void *subpatcher(Patcher *x, t_atom_long index, void *) { return index == 0 ? x : nullptr; }

void extension(Patcher *, char *buffer, t_atom_long size) {
  if (!buffer || size <= 0) return;
  // ".zelpat" takes seven characters and a terminator, hence 8. A smaller buffer gets an empty
  // string rather than a cut-off extension.
  if (size >= 8)
    std::snprintf(buffer, (size_t)size, "%s", ".zelpat");
  else
    buffer[0] = 0;
}

// Sends "enable" to one object; null objects and those without the method are passed over.
void setrockOne(t_object *o, t_atom_long enable) {
  if (o && zgetfn(o, ps_enable)) object_method(o, ps_enable, (void *)(t_ptr_int)enable);
}

void setrock(Patcher *x, t_atom_long enable, t_atom_long deep) {
  // eachBox takes a plain function pointer, whose lambda cannot capture, so both arguments travel
  // in this struct. It lives on the stack, which is enough because the walk ends before setrock
  // returns.
  struct Ctx {
    t_atom_long enable, deep;
  } ctx{enable, deep};
  eachBox(
      x,
      [](Box *b, void *c) -> long {
        auto &k = *static_cast<Ctx *>(c);
        setrockOne(b->object, k.enable);
        // With deep set, the call repeats for the subpatchers of each box's object and passes deep
        // on, so the whole tree below is reached; with 0 only this patcher's own boxes are.
        if (k.deep)
          eachSubpatcherOf(b->object, [&](t_object *sub) -> long {
            setrock(asPatcher(sub), k.enable, k.deep);
            return 0;
          });
        return 0;
      },
      &ctx);
}

void inspector_rect(Patcher *, double *x, double *y, double *w, double *h) {
  // Each output pointer may be null, so a caller can ask for part of the rectangle;
  // inspector_color below works the same way.
  if (x) *x = 100;
  if (y) *y = 100;
  if (w) *w = 560;
  if (h) *h = 500;
}

void inspector_color(Patcher *, double *r, double *g, double *b, double *a) {
  if (r) *r = 243 / 255.0;
  if (g) *g = 237 / 255.0;
  if (b) *b = 235 / 255.0;
  if (a) *a = 1;
}

void *inspector_title(Patcher *x) {
  char text[MAX_PATH_CHARS + 32];
  // snprintf cuts a name that is too long for the buffer. The title is returned as a symbol
  // because the buffer ends with this call.
  std::snprintf(text, sizeof text, str_tr("%s inspector"), x->name->s_name);
  return gensym(text);
}

void inspector_customize(Patcher *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, ps_name_width, 260);
}

void inspector_fontattr(Patcher *, t_symbol **name, t_symbol **size, t_symbol **face) {
  if (name) *name = ps_default_fontname;
  if (size) *size = ps_default_fontsize;
  if (face) *face = ps_default_fontface;
}

void *inspector_toolbarid(Patcher *) { return ps_patcherinspector; }

// ---- the class factory ----
using CreateFn = t_object *(*)(t_symbol *space, t_symbol *classname, long argc, t_atom *argv);

// An object that makes other objects in one name space. The t_object header must stay first, since
// object_alloc's result is used both as a t_object and as this struct.
struct ClassFactory {
  t_object ob;
  t_symbol *space;
  CreateFn create;
};

t_class *g_factoryClass = nullptr;
// The last result of any factory, shared by all of them and read through
// jpatcher_classfactory_newest. It is a bare pointer that does not keep the object alive.
t_object *g_newest = nullptr;

// Catches any message: its selector is the class to create and its arguments are the new object's.
// "foo 1 2" makes a foo with 1 2 in the factory's name space, through the creation function if
// there is one.
void *factoryAnything(ClassFactory *x, t_symbol *s, long argc, t_atom *argv) {
  t_object *made = x->create ? x->create(x->space, s, argc, argv)
                             : static_cast<t_object *>(object_new_typed(x->space, s, argc, argv));
  // Stored even when null, so a failed creation does not leave the previous object as the newest.
  g_newest = made;
  return made;
}

// A factory with a creation function (a plug-in's patcher kind).
void *factoryNew(t_symbol *space, CreateFn create) {
  // Gives null until initClassFactory has created the class.
  auto *x = g_factoryClass ? static_cast<ClassFactory *>(object_alloc(g_factoryClass)) : nullptr;
  if (!x) return nullptr;
  x->space = space;
  x->create = create;
  return x;
}

}  // namespace

void addQueryMethods(t_class *c) {
  class_addmethod(c, asMethod(hidden), "hidden", atomtype_gimme, 0);
  class_addmethod(c, asMethod(pop), "pop", atomtype_deflong, 0);
  class_addmethod(c, asMethod(getlinecount), "getlinecount", atomtype_cant, 0);
  class_addmethod(c, asMethod(origin), "origin", atomtype_long, atomtype_long, 0);
  class_addmethod(c, asMethod(setbglock), "setbglock", atomtype_long, 0);
  class_addmethod(c, asMethod(errorMessage), "error", atomtype_gimme, 0);
  class_addmethod(c, asMethod(errorHideable), "errorhideable", atomtype_gimme, 0);
  class_addmethod(c, asMethod(errorWithLink), "errorwithlink", atomtype_gimme, 0);
  class_addmethod(c, asMethod(view), "view", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(dumpboxes), "dumpboxes", 0);
  // The table holds the methods that C code calls directly. Registered as atomtype_cant they have
  // no typed arguments, so the caller's argument list must match the function's parameters
  // exactly; changing a signature here means changing its callers too.
  struct Row {
    method m;
    const char *name;
  };
  const Row cant[] = {
      {asMethod(getparent), "getparent"},
      {asMethod(getvnewobj), "getvnewobj"},
      {asMethod(getname), "getname"},
      {asMethod(setname), "setname"},
      {asMethod(settitle), "settitle"},
      {asMethod(getcompiledflag), "getcompiledflag"},
      {asMethod(setcompiledflag), "setcompiledflag"},
      {asMethod(getdspchain), "getdspchain"},
      {asMethod(setdspchain), "setdspchain"},
      {asMethod(getfreed), "getfreed"},
      {asMethod(getlocked), "getlocked"},
      {asMethod(getvnewobjparent), "getvnewobjparent"},
      {asMethod(getassoc), "getassoc"},
      {asMethod(setassoc), "setassoc"},
      {asMethod(subpatcher), "subpatcher"},
      {asMethod(extension), "extension"},
      {asMethod(inspector_rect), "inspector_rect"},
      {asMethod(inspector_color), "inspector_color"},
      {asMethod(inspector_title), "inspector_title"},
      {asMethod(inspector_customize), "inspector_customize"},
      {asMethod(inspector_fontattr), "inspector_fontattr"},
      {asMethod(inspector_toolbarid), "inspector_toolbarid"},
      {asMethod(setrock), "setrock"},
  };
  for (const Row &r : cant) class_addmethod(c, r.m, r.name, atomtype_cant, 0);
}

void initClassFactory() {
  // Repeated calls are harmless once the class exists. If class_new failed, the pointer is still
  // null and a later call tries again.
  if (g_factoryClass) return;
  g_factoryClass =
      class_new("jpatcher_classfactory", asMethod(factoryNew), nullptr, sizeof(ClassFactory), nullptr, atomtype_cant, 0);
  if (!g_factoryClass) return;
  class_addmethod(g_factoryClass, asMethod(factoryAnything), "anything", atomtype_gimme, 0);
  class_register(ps_nobox, g_factoryClass);
}


t_symbol *uniqueglobalpatchername(Patcher *x, t_symbol *name) {
  // Without a table of global names nothing can clash, so the name is returned unchanged.
  if (!globalNames()) return name;
  return uniqueName(
      name,
      [](t_symbol *s, void *self) {
        t_object *held = nullptr;
        // A name counts as taken when another patcher holds it. The patcher's own entry is no
        // clash, so asking again for the name it already has does not rename it.
        return hashtab_lookup(globalNames(), s, &held) == 0 && held && held != self;
      },
      &x->ob);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *jpatcher_getclassfactory_namespace(t_symbol *space) {
  // The box name space has its standing factory bound to #N. Other name spaces get one on first
  // request, registered under the name so that later requests find the same object.
  if (!space || space == ps_box) return ps_pound_N->s_thing;
  if (auto *f = static_cast<t_object *>(object_findregistered(ps_jpatcher_classfactory, space))) return f;
  auto *f = g_factoryClass ? static_cast<ClassFactory *>(object_alloc(g_factoryClass)) : nullptr;
  if (!f) return nullptr;
  f->space = space;
  return static_cast<t_object *>(object_register(ps_jpatcher_classfactory, space, f));
}

t_object *jpatcher_getclassfactory(t_object *patcher) {
  Patcher *x = patcher ? asPatcher(patcher) : nullptr;
  // A null or non-patcher argument gives a null name space, and so the box factory.
  return jpatcher_getclassfactory_namespace(x ? x->classnamespace : nullptr);
}

t_object *jpatcher_classfactory_newest(void) { return g_newest; }

// Declares x and returns the value when the argument is not a patcher. It expands to two
// statements, so it belongs at the start of a function body and not under an unbraced if.
#define PATCHER_OR(value)        \
  Patcher *x = asPatcher(patcher); \
  if (!x) return value

t_object *jpatcher_get_firstobject(t_object *patcher) { return static_cast<t_object *>(object_attr_getobj(patcher, ps_firstobject)); }
t_object *jpatcher_get_lastobject(t_object *patcher) { return static_cast<t_object *>(object_attr_getobj(patcher, ps_lastobject)); }
t_object *jpatcher_get_firstline(t_object *patcher) { return static_cast<t_object *>(object_attr_getobj(patcher, ps_firstline)); }

t_object *jpatcher_get_firstview(t_object *patcher) {
  PATCHER_OR(nullptr);
  // Null when the patcher has no views.
  return static_cast<t_object *>(linklist_getindex(x->views, 0));
}

t_atom_long jpatcher_get_count(t_object *patcher) {
  PATCHER_OR(0);
  return object_attr_getlong(patcher, ps_count);
}

char jpatcher_get_locked(t_object *patcher) {
  PATCHER_OR(0);
  return object_attr_getchar(patcher, ps_locked);
}

t_zel_err jpatcher_set_locked(t_object *patcher, char locked) {
  PATCHER_OR(KERR_GENERIC);
  // Written through the attribute rather than the field, so that whatever setter the attribute has
  // takes part; the other setters in this group do the same.
  return object_attr_setchar(patcher, ps_locked, locked);
}

char jpatcher_get_presentation(t_object *patcher) {
  PATCHER_OR(0);
  return object_attr_getchar(patcher, ps_presentation);
}

t_zel_err jpatcher_set_presentation(t_object *patcher, char on) {
  PATCHER_OR(KERR_GENERIC);
  return object_attr_setchar(patcher, ps_presentation, on);
}

t_symbol *jpatcher_get_title(t_object *patcher) {
  PATCHER_OR(nullptr);
  return x->title;
}

t_zel_err jpatcher_set_title(t_object *patcher, t_symbol *title) {
  PATCHER_OR(KERR_GENERIC);
  // Null is turned into the empty symbol, which clears the title.
  return object_attr_setsym(patcher, ps_title, title ? title : empty());
}

t_symbol *jpatcher_get_name(t_object *patcher) {
  PATCHER_OR(nullptr);
  return x->name;
}

t_symbol *jpatcher_get_filename(t_object *patcher) {
  // The file name and path give the empty symbol for something that is not a patcher, while the
  // title and name give null; callers have to test for the right one.
  PATCHER_OR(empty());
  return object_attr_getsym(patcher, ps_filename);
}

t_symbol *jpatcher_get_filepath(t_object *patcher) {
  PATCHER_OR(empty());
  return object_attr_getsym(patcher, ps_filepath);
}

t_zel_err jpatcher_get_rect(t_object *patcher, double rect[4]) {
  PATCHER_OR(KERR_GENERIC);
  // Success means all four values were read; a null rect or a shorter answer is an error.
  return rect && object_attr_getdouble_array(patcher, ps_rect, 4, rect) == 4 ? KERR_NONE : KERR_GENERIC;
}

t_zel_err jpatcher_set_rect(t_object *patcher, const double rect[4]) {
  PATCHER_OR(KERR_GENERIC);
  return rect ? object_attr_setdouble_array(patcher, ps_rect, 4, rect) : KERR_GENERIC;
}

t_zel_err jpatcher_get_gridsize(t_object *patcher, double *width, double *height) {
  PATCHER_OR(KERR_GENERIC);
  // Either pointer may be null when the caller wants one dimension.
  if (width) *width = x->gridsize[0];
  if (height) *height = x->gridsize[1];
  return KERR_NONE;
}

t_zel_err jpatcher_set_gridsize(t_object *patcher, double width, double height) {
  PATCHER_OR(KERR_GENERIC);
  const double g[2] = {width, height};
  return object_attr_setdouble_array(patcher, ps_gridsize, 2, g);
}

t_object *jpatcher_get_controller(t_object *patcher) {
  PATCHER_OR(nullptr);
  return x->controller;
}

t_object *jpatcher_get_box(t_object *patcher) {
  PATCHER_OR(nullptr);
  return x->box;
}

t_object *jpatcher_newline(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet) {
  PATCHER_OR(nullptr);
  Box *s = asBox(source), *d = asBox(destination);
  // Both ends must be boxes of this very patcher; a box of a subpatcher is refused. The outlet and
  // inlet numbers are handed to newCord as they are.
  if (!s || !d || s->patcher != patcher || d->patcher != patcher) return nullptr;
  return newCord(&x->ob, source, outlet, destination, inlet);
}

t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name) {
  PATCHER_OR(nullptr);
  t_object *box = nullptr;
  // The table of box names may not exist yet, which reads as "no such box", as do a null and an
  // empty name.
  if (!name || name == empty() || !x->boxnames) return nullptr;
  return hashtab_lookup(x->boxnames, name, &box) == 0 ? box : nullptr;
}

t_object *jpatcher_getfromid(t_symbol *id) {
  t_object *p = nullptr;
  // The table is shared by all patchers, so no patcher argument is needed. hashtab_lookup returns
  // 0 when the key is found.
  return id && idTable() && hashtab_lookup(idTable(), id, &p) == 0 ? p : nullptr;
}

t_symbol *jpatcher_uniqueglobalpatchername(t_object *patcher, t_symbol *name) {
  PATCHER_OR(name);
  return name ? uniqueglobalpatchername(x, name) : nullptr;
}

void jpatcher_error_obtrusive(t_object *patcher, t_object *owner, const char *text, const char *button,
                              t_symbol *address, t_symbol *noshowkey) {
  // Through the service table: the application keeps the error in the patcher's
  // list; a kernel without it shows the text in the console.
  interface_jpatcher_error_obtrusive_owner(patcher, owner, text, nullptr, 0, button,
                                           address ? address->s_name : nullptr, noshowkey);
}

// Reads "modernui" from an "appversion" dictionary, either the given document's or the one the
// loader has bound. A document with appversion {modernui: 1} gives 1, and one with no "appversion"
// gives 0.
long jpatcher_dictionary_modernui(t_object *dictionary) {
  t_object *version = nullptr;
  if (dictionary) {
    if (object_classname(dictionary) != ps_dictionary ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(dictionary), ps_appversion, &version) != 0)
      return 0;
  } else {
    // The loader binds the document's "appversion" while its patcher is made.
    version = ps_hashloader_appversion->s_thing;
    // With no document given and none being loaded the answer is 1, unlike a document that lacks
    // the entry.
    if (!version) return 1;
  }
  t_atom_long modern = 0;
  if (!version || object_classname(version) != ps_dictionary ||
      dictionary_getlong(reinterpret_cast<t_dictionary *>(version), ps_modernui, &modern) != 0)
    return 0;
  // The stored number is returned as it is, not reduced to 0 or 1.
  return (long)modern;
}

}  // extern "C"
