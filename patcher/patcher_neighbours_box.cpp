// The least box ("newobj") and cord ("jpatchline") until the box base and
// the cord class are built. A box holds the object made from its text by
// class name (placeholders "#N" take the patcher's arguments) or, when its
// dictionary has a "patcher" entry, a subpatcher; it is in the patcher's
// list before its object is made, so objects made later find it by name.
// Freeing either tells the patcher ("boxnotify"/"linenotify" "free").

#include <cstring>

#include "kernel/core/atom_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary_access.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Both class pointers stay null until initBoxClasses() has registered both classes, so asBox() and
// asLine() answer null before that and the exported accessors fall back to their defaults.
t_class *g_boxClass = nullptr;
t_class *g_lineClass = nullptr;

// A missing key and a null symbol both come back as empty(), so callers compare with empty() and
// need no null test.
t_symbol *dictSym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, sym(key), &s) != 0 || !s) return empty();
  return s;
}

// Holds a symbol's binding for a scope and puts the old one back.
class Binding {
 public:
  // The old binding is read before the body overwrites it. Scopes can nest: a box made while
  // another is being made rebinds the symbol, and the outer box is back when the inner scope ends.
  Binding(const char *name, t_object *value) : s_(gensym(name)), was_(s_->s_thing) { s_->s_thing = value; }
  ~Binding() { s_->s_thing = was_; }
  Binding(const Binding &) = delete;
  Binding &operator=(const Binding &) = delete;

 private:
  t_symbol *s_;
  t_object *was_;
};

// Text such as "foo 1 2" parses to three atoms; "foo" becomes the class name and the other two its
// arguments. Text that is empty, does not parse or starts with a number gives null.
t_object *objectFromText(Patcher *p, t_symbol *text) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!text || !text->s_name[0] || atom_setparse(&count, &atoms, text->s_name) != 0 || count <= 0) {
    sysmem_freeptr(atoms);
    return nullptr;
  }
  // Placeholders are replaced before the first atom's type is tested, so one standing in first
  // place can supply the class name.
  for (long i = 0; i < count; ++i) atom_replacearg(&atoms[i], p->argc, p->argv, '#', true, false);
  t_object *made = nullptr;
  if (atoms[0].a_type == atomtype_sym)
    made = static_cast<t_object *>(newload(atom_getsym(&atoms[0]), (short)(count - 1), atoms + 1));
  // newload() is handed a pointer into this array, so the array is released only after it returns.
  sysmem_freeptr(atoms);
  return made;
}

// A "patcher" dictionary wins over the box's class and text. Otherwise "newobj" builds from its
// text, and another non-empty class is loaded by name without arguments. With neither, the box
// stays without an object.
void makeObject(Patcher *p, Box *b, t_dictionary *d) {
  // Both bindings last until this function returns, so code run while the object is being made can
  // reach its box through them.
  Binding box("#B", &b->ob);
  Binding fresh("##fresh_#B##", &b->ob);
  t_object *sub = nullptr;
  if (dictionary_getdictionary(d, sym("patcher"), &sub) == 0 && sub && object_classname(sub) == sym("dictionary")) {
    t_atom a;
    atom_setobj(&a, sub);
    b->object = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 1, &a));
    // The inner patcher learns its box only once its constructor has returned; until then the "#B"
    // binding is the way to find it.
    if (Patcher *inner = asPatcher(b->object)) inner->box = &b->ob;
  } else if (b->zelclass == sym("newobj")) {
    b->object = objectFromText(p, b->text);
  } else if (b->zelclass != empty()) {
    b->object = static_cast<t_object *>(newload(b->zelclass, 0, nullptr));
    // The loader has said "no such object" on the box; the placeholder
    // keeps the saved dictionary so nothing of the document is lost.
    if (!b->object) {
      b->bogus = 1;
      // The clone belongs to the box, independent of the caller's dictionary, and is freed in
      // jbox_free().
      b->saved = dictionary_clone(d);
    }
  }
}

// The patcher is told first, while the box is still linked and its object and name are intact;
// then the box is unlinked and what it owns is freed. A null patcher skips both steps, which
// box_new() relies on.
void jbox_free(Box *x) {
  if (Patcher *p = asPatcher(x->patcher)) {
    jpatcher_boxnotify(&p->ob, &x->ob, sym("free"));
    neighbours::unlinkbox(p, &x->ob);
  }
  if (x->object) freeobject(x->object);
  x->object = nullptr;
  if (x->saved) freeobject(reinterpret_cast<t_object *>(x->saved));
  x->saved = nullptr;
}

// Answers 1 only when the first argument is a symbol naming a method of the held object. A missing
// argument or object gives 0, not an error.
t_zel_err jbox_understands(Box *x, t_symbol *, long argc, t_atom *argv, t_atom *result) {
  t_symbol *selector = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(&argv[0]) : nullptr;
  atom_setlong(result, x->object && selector && zgetfn(x->object, selector) ? 1 : 0);
  return KERR_NONE;
}

// The cord does not own its two ends, so neither is freed here.
void jpatchline_free(Line *x) {
  if (Patcher *p = asPatcher(x->patcher)) {
    jpatcher_linenotify(&p->ob, &x->ob, sym("free"));
    neighbours::unlinkline(p, &x->ob);
  }
}

void addAttribute(t_class *c, const char *name, const char *type, long offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
}

}  // namespace

t_class *boxClass() { return g_boxClass; }
t_class *lineClass() { return g_lineClass; }

Box *asBox(t_object *x) {
  return x && g_boxClass && !object_isnogood(x) && object_class(x) == g_boxClass ? reinterpret_cast<Box *>(x)
                                                                                  : nullptr;
}

Line *asLine(t_object *x) {
  return x && g_lineClass && !object_isnogood(x) && object_class(x) == g_lineClass ? reinterpret_cast<Line *>(x)
                                                                                    : nullptr;
}

namespace neighbours {

// The order matters: fields are filled, the box is linked, its name is announced, and only then is
// its object made. The box is returned even when no object came of it.
t_object *box_new(Patcher *x, t_dictionary *d) {
  auto *b = static_cast<Box *>(object_alloc(g_boxClass));
  if (!b) return nullptr;
  b->patcher = &x->ob;
  b->varname = dictSym(d, "varname");
  b->boxid = dictSym(d, "id");
  if (b->boxid == empty()) b->boxid = newobjid(x);
  b->zelclass = dictSym(d, "zelclass");
  b->text = dictSym(d, "text");
  t_atom_long flag = 0;
  // Any non-zero value is stored as 1; a missing key leaves the field as allocated.
  if (dictionary_getlong(d, sym("background"), &flag) == 0) b->background = flag ? 1 : 0;
  if (dictionary_getlong(d, sym("hidden"), &flag) == 0) b->hidden = flag ? 1 : 0;
  t_rect r{0, 0, 0, 0};
  if (dictionary_gettrect(d, sym("patching_rect"), &r) == 0) {
    // The order x, y, width, height is also the element order of the "patching_rect" attribute.
    const double values[4] = {r.x, r.y, r.width, r.height};
    std::memcpy(b->patching_rect, values, sizeof values);
  }
  if (!linkbox(x, &b->ob)) {
    b->patcher = nullptr;  // never linked: nothing to tell or unlink
    freeobject(&b->ob);
    return nullptr;
  }
  if (b->varname != empty()) jpatcher_boxnotify(&x->ob, &b->ob, sym("varname_set"));
  makeObject(x, b, d);
  return &b->ob;
}

t_object *line_new(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet) {
  auto *l = static_cast<Line *>(object_alloc(g_lineClass));
  if (!l) return nullptr;
  l->patcher = &x->ob;
  l->source = source;
  l->outlet = outlet;
  l->destination = destination;
  l->inlet = inlet;
  if (!linkline(x, &l->ob)) {
    // Clearing the patcher makes jpatchline_free() skip the notification and the unlinking for a
    // cord that never got into the list.
    l->patcher = nullptr;
    freeobject(&l->ob);
    return nullptr;
  }
  return &l->ob;
}

void initBoxClasses() {
  if (g_boxClass) return;
  t_class *b = class_new("newobj", nullptr, asMethod(jbox_free), sizeof(Box), nullptr, 0);
  t_class *l = class_new("jpatchline", nullptr, asMethod(jpatchline_free), sizeof(Line), nullptr, 0);
  if (!b || !l) return;
  class_addmethod(b, asMethod(jbox_understands), "understands", atomtype_gimmeback, 0);
  addAttribute(b, "varname", "symbol", offsetof(Box, varname));
  addAttribute(b, "id", "symbol", offsetof(Box, boxid));
  addAttribute(b, "zelclass", "symbol", offsetof(Box, zelclass));
  addAttribute(b, "text", "symbol", offsetof(Box, text));
  addAttribute(b, "patcher", "object", offsetof(Box, patcher));
  class_addattr(b, attr_offset_array_new("patching_rect", sym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(Box, patching_rect)));
  class_register(sym("nobox"), b);
  addAttribute(l, "patcher", "object", offsetof(Line, patcher));
  class_register(sym("nobox"), l);
  // The globals are set last, so a non-null g_boxClass means both classes are complete and a
  // repeated call can return at once.
  g_boxClass = b;
  g_lineClass = l;
}

}  // namespace neighbours
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *jbox_get_object(t_object *box) {
  Box *b = asBox(box);
  return b ? b->object : nullptr;
}

long jbox_get_bogus(t_object *box) {
  Box *b = asBox(box);
  return b ? b->bogus : 0;
}

// The dictionary stays the box's property and dies with it; callers must not free it. It is null
// unless loading the box's class by name failed.
t_dictionary *jbox_get_saveddictionary(t_object *box) {
  Box *b = asBox(box);
  return b ? b->saved : nullptr;
}

t_symbol *jbox_get_varname(t_object *box) {
  Box *b = asBox(box);
  return b ? b->varname : nullptr;
}

// Renaming "a" to "b" sends "varname_unset" while the field still holds "a", then "varname_set"
// once it holds "b". An unchanged name sends nothing, and null clears the name.
void jbox_set_varname(t_object *box, t_symbol *name) {
  Box *b = asBox(box);
  if (!b) return;
  if (!name) name = empty();
  if (name == b->varname) return;
  if (b->varname != empty()) jpatcher_boxnotify(b->patcher, box, sym("varname_unset"));
  b->varname = name;
  if (name != empty()) jpatcher_boxnotify(b->patcher, box, sym("varname_set"));
}

t_symbol *jbox_get_id(t_object *box) {
  Box *b = asBox(box);
  return b ? b->boxid : nullptr;
}

}  // extern "C"
