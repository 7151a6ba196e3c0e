// The least patcher: what the loaders, the loadbang queue and pvar need of
// a patcher. A "jpatcher" is made from its "patcher" dictionary: it keeps
// the file name, folder, name space and arguments, and makes one box per
// entry of "boxes". A box ("newobj") holds the object made from its text by
// class name (placeholders "#N" take the patcher's arguments), the object
// of its "zelclass" or, when its dictionary has a "patcher" entry, a
// sub-patcher. A box whose class cannot be made stays as a placeholder that
// keeps a copy of its saved dictionary, so nothing of the document is lost. While boxes are made "#P"
// is bound to the patcher and "#B" to the box, so objects know where they
// live. A patcher keeps (and references) the collective it came from
// ("setcoll"). Views, cords, styles and saving belong to the full patcher.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;

struct t_jbox;

struct t_jpatcher {
  t_object ob;
  std::vector<t_jbox *> *boxes;  // in the order they were made
  t_object *parent;
  t_object *box;
  t_object *toppatcher;
  t_object *nextloadbang;
  t_symbol *filename;
  t_atom_long vol;
  t_symbol *classnamespace;
  t_symbol *filepath;
  t_atom_long ishelpfile;
  long argc;
  t_atom *argv;
  t_xpcoll *collective;
  char isclass;
  char visible;
};

struct t_jbox {
  t_object ob;
  t_object *patcher;
  t_object *object;
  t_symbol *varname;
  t_symbol *boxid;
  t_symbol *zelclass;
  t_dictionary *saved;  // a placeholder's own copy of its dictionary
  char bogus;
};

t_class *g_patcherClass = nullptr;
t_class *g_boxClass = nullptr;

t_symbol *sym(const char *text) { return gensym(text); }

t_jpatcher *asPatcher(t_object *x) {
  return x && g_patcherClass && !object_isnogood(x) && object_class(x) == g_patcherClass
             ? reinterpret_cast<t_jpatcher *>(x)
             : nullptr;
}

t_jbox *asBox(t_object *x) {
  return x && g_boxClass && !object_isnogood(x) && object_class(x) == g_boxClass ? reinterpret_cast<t_jbox *>(x)
                                                                                  : nullptr;
}

// Holds a symbol's binding for a scope and puts the old one back.
class Binding {
 public:
  Binding(const char *name, t_object *value) : s_(gensym(name)), was_(s_->s_thing) { s_->s_thing = value; }
  ~Binding() { s_->s_thing = was_; }
  Binding(const Binding &) = delete;
  Binding &operator=(const Binding &) = delete;

 private:
  t_symbol *s_;
  t_object *was_;
};

t_symbol *dictSym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, sym(key), &s) != 0 || !s) return gensym("");
  return s;
}

// The object made from a box text: its first word is the class name.
t_object *objectFromText(t_jpatcher *p, t_symbol *text) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!text || !text->s_name[0] || atom_setparse(&count, &atoms, text->s_name) != 0 || count <= 0) {
    sysmem_freeptr(atoms);
    return nullptr;
  }
  for (long i = 0; i < count; ++i) atom_replacearg(&atoms[i], p->argc, p->argv, '#', true, false);
  t_object *made = nullptr;
  if (atoms[0].a_type == atomtype_sym)
    made = static_cast<t_object *>(newload(atom_getsym(&atoms[0]), (short)(count - 1), atoms + 1));
  sysmem_freeptr(atoms);
  return made;
}

void makePlaceholder(t_jbox *b, t_dictionary *d) {
  b->bogus = 1;
  b->saved = dictionary_clone(d);
}

void makeBox(t_jpatcher *p, t_dictionary *d) {
  auto *b = static_cast<t_jbox *>(object_alloc(g_boxClass));
  if (!b) return;
  b->patcher = &p->ob;
  b->varname = dictSym(d, "varname");
  b->boxid = dictSym(d, "id");
  b->zelclass = dictSym(d, "zelclass");
  // Listed first, so objects made later in this patcher find it by name.
  try {
    p->boxes->push_back(b);
  } catch (const std::bad_alloc &) {
    freeobject(&b->ob);
    return;
  }
  Binding box("#B", &b->ob);
  Binding fresh("##fresh_#B##", &b->ob);
  t_object *sub = nullptr;
  if (dictionary_getdictionary(d, sym("patcher"), &sub) == 0 && sub && object_classname(sub) == sym("dictionary")) {
    t_atom a;
    atom_setobj(&a, sub);
    b->object = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 1, &a));
  } else if (b->zelclass == sym("newobj")) {
    b->object = objectFromText(p, dictSym(d, "text"));
  } else if (b->zelclass != gensym("")) {
    b->object = static_cast<t_object *>(newload(b->zelclass, 0, nullptr));
    // The loader has already said "no such object" on the box.
    if (!b->object) makePlaceholder(b, d);
  }
}

void copyPrototype(t_jpatcher *p) {
  t_symbol *next = sym("##nextobexprototype##");
  auto *table = reinterpret_cast<t_hashtab *>(next->s_thing);
  if (!table) return;
  // One patcher takes it: those it contains are not "the next patcher".
  next->s_thing = nullptr;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *value = nullptr;
    if (hashtab_lookup(table, keys[i], &value) == 0) object_obex_storeflags(p, keys[i], value, 2);
  }
  sysmem_freeptr(keys);
}

void *jpatcher_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = nullptr;
  if (argc > 0 && argv[0].a_type == atomtype_obj) {
    auto *o = static_cast<t_object *>(atom_getobj(&argv[0]));
    if (o && object_classname(o) == sym("dictionary")) d = reinterpret_cast<t_dictionary *>(o);
  }
  auto *x = static_cast<t_jpatcher *>(object_alloc(g_patcherClass));
  if (!x) return nullptr;
  x->boxes = new (std::nothrow) std::vector<t_jbox *>();
  if (!x->boxes) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->filename = gensym("");
  x->filepath = gensym("");
  x->classnamespace = sym("box");
  if (t_jpatcher *parent = asPatcher(sym("#P")->s_thing)) {
    x->parent = &parent->ob;
    x->toppatcher = parent->toppatcher;
    x->box = asBox(sym("#B")->s_thing) ? sym("#B")->s_thing : nullptr;
  } else {
    x->toppatcher = &x->ob;
  }
  copyPrototype(x);
  if (d) {
    x->filename = dictSym(d, "filename");
    t_atom_long vol = 0;
    if (dictionary_getlong(d, sym("vol"), &vol) == 0) x->vol = vol;
    t_symbol *space = dictSym(d, "classnamespace");
    if (space != gensym("")) x->classnamespace = space;
    long count = 0;
    t_atom *args = nullptr;
    if (dictionary_getatoms(d, sym("arguments"), &count, &args) == 0 && count > 0) {
      x->argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * count));
      if (x->argv) {
        std::memcpy(x->argv, args, sizeof(t_atom) * count);
        x->argc = count;
      }
    }
    t_object *boxes = nullptr;
    if (dictionary_getatomarray(d, sym("boxes"), &boxes) == 0 && boxes) {
      long n = 0;
      t_atom *entries = nullptr;
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &entries);
      Binding building("#P", &x->ob);
      for (long i = 0; i < n; ++i) {
        auto *entry = entries[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&entries[i])) : nullptr;
        t_object *box = nullptr;
        if (!entry || object_classname(entry) != sym("dictionary")) continue;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), sym("box"), &box) != 0 || !box ||
            object_classname(box) != sym("dictionary"))
          continue;
        makeBox(x, reinterpret_cast<t_dictionary *>(box));
      }
    }
  }
  loadbang_queueobject(&x->ob);
  return x;
}

void jpatcher_free(t_jpatcher *x) {
  loadbang_deleteobject(&x->ob);
  if (x->boxes) {
    // Newest first, so objects go before what they were made after.
    std::vector<t_jbox *> *boxes = x->boxes;
    x->boxes = nullptr;
    for (auto b = boxes->rbegin(); b != boxes->rend(); ++b) freeobject(&(*b)->ob);
    delete boxes;
  }
  sysmem_freeptr(x->argv);
  x->argv = nullptr;
  if (x->collective) xpcoll_dereference(x->collective);
  x->collective = nullptr;
}

// Keeps (and references) the collective the patcher came from.
void jpatcher_setcoll(t_jpatcher *x, t_xpcoll *collective) {
  if (collective) xpcoll_reference(collective);
  if (x->collective) xpcoll_dereference(x->collective);
  x->collective = collective;
}

void jpatcher_getnextloadbang(t_jpatcher *x, t_object **out) {
  if (out) *out = x->nextloadbang;
}

void jpatcher_setnextloadbang(t_jpatcher *x, t_object *next) { x->nextloadbang = next; }

void jpatcher_loadbang(t_jpatcher *x) {
  for (size_t i = 0, n = x->boxes ? x->boxes->size() : 0; i < n && i < x->boxes->size(); ++i) {
    t_jbox *b = (*x->boxes)[i];
    t_object *o = b ? b->object : nullptr;
    // Sub-patchers hear loadbang in their own turn of the dispatch.
    if (!o || ispatcher(o) || !zgetfn(o, sym("loadbang"))) continue;
    object_method(o, sym("loadbang"));
  }
}

void jpatcher_filename(t_jpatcher *x, t_symbol *name, t_atom_long path, t_atom_long) {
  x->filename = name ? name : gensym("");
  x->vol = path;
  char full[MAX_PATH_CHARS];
  x->filepath = name && path_topathname((short)path, name->s_name, full) == 0 ? gensym(full) : gensym("");
}

void jpatcher_setclass(t_jpatcher *x) { x->isclass = 1; }
void jpatcher_vis(t_jpatcher *x) { x->visible = 1; }

template <typename Visit>
long eachSubpatcher(t_jpatcher *x, Visit visit) {
  for (size_t i = 0, n = x->boxes ? x->boxes->size() : 0; i < n && i < x->boxes->size(); ++i) {
    t_jbox *b = (*x->boxes)[i];
    if (b && asPatcher(b->object) && visit(b->object)) return 1;
  }
  return 0;
}

long traverseFirst(t_object *patcher, t_jpatcher_visit_fn fn, void *arg, t_object **result) {
  if (fn(patcher, arg)) {
    if (result) *result = patcher;
    return 1;
  }
  return eachSubpatcher(asPatcher(patcher), [&](t_object *sub) { return traverseFirst(sub, fn, arg, result); });
}

long traverseLast(t_object *patcher, t_jpatcher_visit_fn fn, void *arg, t_object **result) {
  if (eachSubpatcher(asPatcher(patcher), [&](t_object *sub) { return traverseLast(sub, fn, arg, result); }))
    return 1;
  if (fn(patcher, arg)) {
    if (result) *result = patcher;
    return 1;
  }
  return 0;
}

struct Unique {
  method fn;
  void *arg;
  t_hashtab *visited;
};

t_symbol *keyOf(t_object *patcher) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void *>(patcher));
  return gensym(text);
}

long visitUnique(t_object *patcher, void *context) {
  auto *u = static_cast<Unique *>(context);
  t_symbol *key = keyOf(patcher);
  t_object *seen = nullptr;
  if (hashtab_lookup(u->visited, key, &seen) == 0 && seen) return 0;
  hashtab_storeflags(u->visited, key, patcher, ownflag_reference);
  return zel::invoke<long>(u->fn, patcher, u->arg);
}

void jpatcher_traverseunique(t_jpatcher *x, method fn, void *arg, t_hashtab *visited, long *stop) {
  if (!fn || !visited) return;
  Unique u{fn, arg, visited};
  t_object *stopped = nullptr;
  const long stoppedAny = traverseFirst(&x->ob, visitUnique, &u, &stopped);
  if (stop) *stop = stoppedAny;
}

void *jpatcher_subpatcher(t_jpatcher *x, t_atom_long index, void *) { return index == 0 ? x : nullptr; }
void *jpatcher_getvnewobj(t_jpatcher *x) { return x->box; }
void *jpatcher_getparent(t_jpatcher *x) { return x->parent; }

// The box: its object goes with it.
void jbox_free(t_jbox *x) {
  if (x->object) freeobject(x->object);
  x->object = nullptr;
  if (x->saved) freeobject(reinterpret_cast<t_object *>(x->saved));
  x->saved = nullptr;
}

t_zel_err jbox_understands(t_jbox *x, t_symbol *, long argc, t_atom *argv, t_atom *result) {
  t_symbol *selector = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(&argv[0]) : nullptr;
  atom_setlong(result, x->object && selector && zgetfn(x->object, selector) ? 1 : 0);
  return KERR_NONE;
}

void addAttribute(t_class *c, const char *name, const char *type, long offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
}

const zel::files::loader::PatcherServices kServices = {
    jpatcher_getnamedbox,
    jbox_get_object,
    jpatcher_traverse_flags,
    jpatcher_loadbang_parameter,
    [](t_object *patcher, const char *text, const char *button, t_symbol *key) {
      jpatcher_error_obtrusive(patcher, nullptr, text, button, nullptr, key);
    },
    jpatcher_setnextobexprototype,
    jpatcher_dictionary_modernui,
};

}  // namespace

extern "C" {

void jpatcher_initclass(void) {
  if (g_patcherClass) return;
  t_class *b = class_new("newobj", nullptr, asMethod(jbox_free), sizeof(t_jbox), nullptr, 0);
  t_class *c = class_new("jpatcher", asMethod(jpatcher_new), asMethod(jpatcher_free), sizeof(t_jpatcher), nullptr,
                         atomtype_gimme, 0);
  if (!b || !c) return;
  class_addmethod(b, asMethod(jbox_understands), "understands", atomtype_gimmeback, 0);
  addAttribute(b, "varname", "symbol", offsetof(t_jbox, varname));
  addAttribute(b, "id", "symbol", offsetof(t_jbox, boxid));
  addAttribute(b, "zelclass", "symbol", offsetof(t_jbox, zelclass));
  addAttribute(b, "patcher", "object", offsetof(t_jbox, patcher));
  class_register(sym("nobox"), b);

  class_addmethod(c, asMethod(jpatcher_getnextloadbang), "getnextloadbang", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_setnextloadbang), "setnextloadbang", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_loadbang), "loadbang", 0);
  class_addmethod(c, asMethod(jpatcher_filename), "filename", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_setclass), "setclass", 0);
  class_addmethod(c, asMethod(jpatcher_setcoll), "setcoll", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_vis), "vis", 0);
  class_addmethod(c, asMethod(jpatcher_vis), "front", 0);
  class_addmethod(c, asMethod(jpatcher_traverseunique), "traverseunique", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_subpatcher), "subpatcher", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_getvnewobj), "getvnewobj", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_getparent), "getparent", atomtype_cant, 0);
  addAttribute(c, "toppatcher", "object", offsetof(t_jpatcher, toppatcher));
  addAttribute(c, "patcher", "object", offsetof(t_jpatcher, parent));
  addAttribute(c, "filename", "symbol", offsetof(t_jpatcher, filename));
  addAttribute(c, "filepath", "symbol", offsetof(t_jpatcher, filepath));
  addAttribute(c, "classnamespace", "symbol", offsetof(t_jpatcher, classnamespace));
  addAttribute(c, "vol", "long", offsetof(t_jpatcher, vol));
  addAttribute(c, "ishelpfile", "long", offsetof(t_jpatcher, ishelpfile));
  class_register(sym("nobox"), c);
  g_boxClass = b;
  g_patcherClass = c;
  zel::files::loader::setPatcherServices(&kServices);
}

t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name) {
  t_jpatcher *p = asPatcher(patcher);
  if (!p || !name || name == gensym("")) return nullptr;
  if (!p->boxes) return nullptr;  // being freed
  for (t_jbox *b : *p->boxes)
    if (b && b->varname == name) return &b->ob;
  return nullptr;
}

t_zel_err jpatcher_traverse_flags(t_object *patcher, t_jpatcher_visit_fn fn, void *arg, t_object **result,
                                  long flags) {
  if (result) *result = nullptr;
  if (!asPatcher(patcher) || !fn) return KERR_GENERIC;
  if (flags & 2)
    traverseLast(patcher, fn, arg, result);
  else
    traverseFirst(patcher, fn, arg, result);
  return KERR_NONE;
}

void jpatcher_loadbang_parameter(t_object *) {}

void jpatcher_error_obtrusive(t_object *patcher, t_object *owner, const char *text, const char *button,
                              t_symbol *address, t_symbol *noshowkey) {
  interface_jpatcher_error_obtrusive_owner(patcher, owner, text, nullptr, 0, button,
                                           address ? address->s_name : nullptr, noshowkey);
}

t_object *jpatcher_setnextobexprototype(t_object *table) {
  t_symbol *next = sym("##nextobexprototype##");
  t_object *previous = next->s_thing;
  next->s_thing = table;
  return previous;
}

long jpatcher_dictionary_modernui(t_object *dictionary) {
  t_object *version = nullptr;
  if (dictionary) {
    if (object_classname(dictionary) != sym("dictionary") ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(dictionary), sym("appversion"), &version) != 0)
      return 0;
  } else {
    // The loader binds the document's "appversion" while its patcher is made.
    version = sym("##loader_appversion##")->s_thing;
    if (!version) return 1;
  }
  t_atom_long modern = 0;
  if (!version || object_classname(version) != sym("dictionary") ||
      dictionary_getlong(reinterpret_cast<t_dictionary *>(version), sym("modernui"), &modern) != 0)
    return 0;
  return (long)modern;
}

long jpatcher_getboxcount(t_object *patcher) {
  t_jpatcher *p = asPatcher(patcher);
  return p && p->boxes ? (long)p->boxes->size() : 0;
}

t_object *jpatcher_getbox(t_object *patcher, long index) {
  t_jpatcher *p = asPatcher(patcher);
  return p && p->boxes && index >= 0 && (size_t)index < p->boxes->size() ? &(*p->boxes)[(size_t)index]->ob : nullptr;
}

t_object *jbox_get_object(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? b->object : nullptr;
}

long jbox_get_bogus(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? b->bogus : 0;
}

t_dictionary *jbox_get_saveddictionary(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? b->saved : nullptr;
}

t_symbol *jbox_get_varname(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? b->varname : nullptr;
}

void jbox_set_varname(t_object *box, t_symbol *name) {
  t_jbox *b = asBox(box);
  if (!b) return;
  if (!name) name = gensym("");
  if (name == b->varname) return;
  if (b->varname != gensym("")) object_notify(b->patcher, sym("varname_unset"), b);
  b->varname = name;
  if (name != gensym("")) object_notify(b->patcher, sym("varname_set"), b);
}

}  // extern "C"
