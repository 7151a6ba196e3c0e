// Placeholder boxes. "jbogus" is the object an object box holds when its
// text names nothing that can be made; "juibogus" is a box standing in for
// a box whose class is missing, keeping the whole saved dictionary as
// per-instance attributes so that saving loses nothing. Both grow inlets and
// outlets on demand so every saved cord connects again.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/inlet.h"
#include "zel/nametab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Keeps a patcher whole when an object or box cannot be made, by putting a placeholder where it
// would have been. For a missing box class, jpatcher_makejuibogus packs the saved data into a
// dictionary and juibogus_new turns its keys into attributes. When cords are restored,
// jbogus_makeinlet and jbogus_makeoutlet add inlets and outlets up to the index asked for. Both
// kinds of placeholder share this growing code, and heldOf tells them apart by class.
constexpr t_atom_ulong kUiBogusFlags = 75;

struct Bogus {
  t_object ob;
  // Its offset is given to class_obexoffset_set, which lets object_obex_lookup work on this
  // object; bogusName finds the enclosing box that way.
  void *obex;
  // Every proxy made for this object is given the address of this field, where it writes the
  // number of the inlet that received a message.
  t_atom_long inletnum;
};

struct UiBogus {
  // Must stay the first member, because the code casts freely between the object pointer, the box
  // and this struct.
  Box box;
  t_symbol *realclass;
  t_dictionary *saved;
  t_atom_long inletnum;
};

t_class *g_bogus = nullptr;
t_class *g_uibogus = nullptr;

void doNothing(t_object *) {}

// Posts (once) what the creation object noted about the failed constructor.
void postArgumentFault(t_object *x, t_object *creator, const char *key, const char *text) {
  t_object *set = nullptr;
  if (!creator || object_obex_lookup(creator, gensym(key), &set) != 0 || !set) return;
  object_error(x, "%s", text);
  // Removing the note is what limits the message to one: the next placeholder made by the same
  // creator finds no key.
  if (t_hashtab *store = object_obex_get(creator)) hashtab_chuckkey(store, gensym(key));
}

void *jbogus_new() {
  auto *x = static_cast<Bogus *>(object_alloc(g_bogus));
  if (!x) return nullptr;
  t_object *creator = ps_pound_N->s_thing;
  postArgumentFault(&x->ob, creator, "badarguments", "bad arguments creating object");
  postArgumentFault(&x->ob, creator, "missingarguments", "missing required arguments creating object");
  return x;
}

// The name is the first word of the box text, or "jbogus" when there is no box or the text is
// blank.
std::string bogusName(Bogus *x) {
  t_object *box = nullptr;
  if (object_obex_lookup(&x->ob, ps_pound_B, &box) == 0 && box && asBox(box)) {
    std::string text = boxText(asBox(box));
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos) {
      const size_t end = text.find_first_of(" \t\r\n", start);
      // For "  foo~ 3 4" start is 2 and end is 6, which gives "foo~". When nothing follows the
      // word, end is npos and the rest of the text is taken.
      std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      return word.substr(0, 255);
    }
  }
  return "jbogus";
}

// The caller's buffer must hold 256 bytes. A name without a help name of its own is written
// unchanged.
void writeHelpName(const std::string &name, char *out) {
  if (!out) return;
  char help[256] = {0};
  if (nametab_helpname(help, gensym(name.c_str())) && help[0])
    std::snprintf(out, 256, "%s", help);
  else
    std::snprintf(out, 256, "%s", name.c_str());
}

// The console asks for the name as the answer, with no out argument, and
// calls the method as a function of an object.
t_symbol *jbogus_postname(t_object *x) { return gensym(bogusName(reinterpret_cast<Bogus *>(x)).c_str()); }
void jbogus_helpname(Bogus *x, char *out) { writeHelpName(bogusName(x), out); }

t_symbol *juibogus_postname(t_object *o) {
  auto *x = reinterpret_cast<UiBogus *>(o);
  return x->realclass ? x->realclass : empty();
}
void juibogus_helpname(UiBogus *x, char *out) { writeHelpName(x->realclass ? x->realclass->s_name : "", out); }

}  // namespace

// Gives a placeholder box one per-instance attribute for a saved key.
extern "C" void object_addattrs_fromdictionary_cb(t_dictionary_entry *entry, void *context) {
  auto *box = static_cast<t_object *>(context);
  t_symbol *key = dictionary_entry_getkey(entry);
  // Skips the creation arguments, the patcher entry and keys the box already has as attributes.
  // The last test covers realclass, which the class itself defines.
  if (!key || key == ps_arguments || key == ps_pound_P || object_attr_get(box, key)) return;
  t_object *attr = attribute_new(key->s_name, ps_atom, 0, nullptr, nullptr);
  if (!attr) return;
  if (object_addattr(box, attr) != KERR_NONE) {
    // The attribute was not taken over by the box, so it is still ours to free.
    freeobject(attr);
    return;
  }
  long n = 0;
  t_atom *av = nullptr;
  dictionary_entry_getvalues(entry, &n, &av);
  object_attr_setvalueof(box, key, n, av);
  // The "save" mark has the value written out again with the patcher, and "bogus" marks the
  // attribute as one added here.
  object_attr_addattr_parse(box, key->s_name, "save", ps_long, 0, "1");
  object_attr_addattr_parse(box, key->s_name, "bogus", ps_long, 0, "1");
}

namespace {

void *juibogus_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<UiBogus *>(object_alloc(g_uibogus));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, kUiBogusFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  // This box is its own object, so heldOf can treat it like an object box that holds a jbogus.
  x->box.object = &x->box.ob;
  x->box.bogus = 1;
  t_dictionary *d = argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(argv)) : nullptr;
  // The argument may be an object of another class, so the class name is checked before it is read
  // as a dictionary.
  if (d && object_classname(d) == ps_dictionary) {
    t_symbol *real = nullptr;
    if (dictionary_getsym(d, ps_realclass, &real) == 0) x->realclass = real;
    // A copy is needed because jpatcher_makejuibogus frees its dictionary as soon as the box
    // exists.
    x->saved = dictionary_clone(d);
    if (x->saved) {
      // The copy is freed with the box, and a dictionary frees the objects it holds, so the
      // patcher must not stay in it.
      dictionary_chuckentry(x->saved, ps_pound_P);
      dictionary_funall(x->saved, reinterpret_cast<method>(object_addattrs_fromdictionary_cb), &x->box.ob);
    }
  }
  if (!x->realclass) x->realclass = empty();
  // Called last, when the attributes and the class name are in place.
  jbox_ready(&x->box.ob);
  return x;
}

// The proxies grown for saved cords belong to the placeholder.
void freeProxies(t_object *held) {
  std::vector<t_object *> proxies;
  // The proxies are collected first and freed afterwards, since freeing one would change the inlet
  // list during the walk.
  for (t_atom_long n = 1; auto *in = static_cast<t_inlet *>(inlet_nth(held, n)); ++n)
    if (in->target && in->target != held) proxies.push_back(in->target);
  for (t_object *p : proxies) freeobject(p);
}

void jbogus_free(Bogus *x) { freeProxies(&x->ob); }

void juibogus_free(UiBogus *x) {
  // The proxies go first, while the box's inlet list still exists.
  freeProxies(&x->box.ob);
  jbox_free(&x->box.ob);
  if (x->saved) freeobject(reinterpret_cast<t_object *>(x->saved));
  x->saved = nullptr;
}

// Placeholders take the ordinary messages silently, so a patcher that sends to one does not fill
// the console with errors.
void addDoNothing(t_class *c) {
  for (const char *name : {"int", "float", "bang", "list", "anything"})
    class_addmethod(c, asMethod(doNothing), name, atomtype_gimme, 0);
}

// The held object, and where its proxy numbers are kept.
t_object *heldOf(Box *b, t_atom_long **location) {
  t_object *held = b->object;
  if (!held) return nullptr;
  if (object_class(held) == g_bogus) *location = &reinterpret_cast<Bogus *>(held)->inletnum;
  else if (object_class(held) == g_uibogus) *location = &reinterpret_cast<UiBogus *>(held)->inletnum;
  else return nullptr;
  return held;
}

long proxyCount(t_object *held) {
  long n = 0;
  // inlet_nth counts from 1 here and the walk ends at the first null: with three proxies it asks
  // for 1, 2, 3 and 4 and returns 3.
  for (void *i = inlet_nth(held, 1); i; i = inlet_nth(held, n + 1)) ++n;
  return n;
}

}  // namespace

t_class *bogusClass() { return g_bogus; }
t_class *uiBogusClass() { return g_uibogus; }
// The dictionary still belongs to the box, which frees it in juibogus_free; callers must not free
// it.
t_dictionary *uiBogusSaved(t_object *box) {
  return box && g_uibogus && object_class(box) == g_uibogus ? reinterpret_cast<UiBogus *>(box)->saved : nullptr;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jbogus_initclass(void) {
  if (g_bogus) return;
  t_class *c = class_new("jbogus", zel::asMethod(jbogus_new), zel::asMethod(jbogus_free), sizeof(Bogus), nullptr, 0);
  class_obexoffset_set(c, offsetof(Bogus, obex));
  // Without a default inlet, each inlet is a proxy, so the saved inlet index 0 matches proxy
  // number 1.
  c->no_inlet = 1;
  addDoNothing(c);
  class_addmethod(c, zel::asMethod(jbogus_helpname), "helpname", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jbogus_postname), "postname", atomtype_cant, 0);
  class_register(ps_box, c);
  g_bogus = c;

  t_class *u = class_new("juibogus", zel::asMethod(juibogus_new), zel::asMethod(juibogus_free), sizeof(UiBogus),
                         nullptr, atomtype_gimme, 0);
  // Has the box created from a dictionary, which is the form juibogus_new reads.
  u->flags |= CLASS_FLAG_NEWDICTIONARY;
  u->no_inlet = 1;
  jbox_initclass(u, 0);
  addDoNothing(u);
  class_addmethod(u, zel::asMethod(doNothing), "mousedown", atomtype_cant, 0);
  class_addmethod(u, zel::asMethod(juibogus_postname), "postname", atomtype_cant, 0);
  class_addmethod(u, zel::asMethod(juibogus_helpname), "helpname", atomtype_cant, 0);
  class_addmethod(u, zel::asMethod(juibogusPaint), "paint", atomtype_cant, 0);
  class_addattr(u, attr_offset_new("realclass", ps_symbol, 0, nullptr, nullptr, offsetof(UiBogus, realclass)));
  run_class_registration_with_name(u, "juibogus");
  class_register(ps_box, u);
  g_uibogus = u;
}

void *jbogus_makeinlet(t_object *box, long index) {
  Box *b = asBox(box);
  t_atom_long *location = nullptr;
  t_object *held = b ? heldOf(b, &location) : nullptr;
  if (!held || index < 0) return nullptr;
  // Indexes count from 0 and proxy numbers from 1. With one proxy present and index 3 wanted, n
  // runs from 1 to 3 and adds proxies 2, 3 and 4; an index already covered adds none.
  for (long n = proxyCount(held); n <= index; ++n) proxy_new(held, n + 1, location);
  // The box must take in the new inlets before one of them can be asked for.
  jbox_io(box);
  return jbox_getinlet(box, index);
}

void *jbogus_makeoutlet(t_object *box, long index) {
  Box *b = asBox(box);
  t_atom_long *location = nullptr;
  t_object *held = b ? heldOf(b, &location) : nullptr;
  if (!held || index < 0) return nullptr;
  // The count is read from the object itself, so repeated calls for the same index add nothing.
  // With two outlets and index 2, one is added.
  for (long n = (long)outlet_count(held); n <= index; ++n) outlet_append(held, nullptr, nullptr);
  jbox_io(box);
  return outlet_nth(held, index);
}

t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *realclass, t_dictionary *d) {
  // Works on a copy, so the entries added below never reach the caller's dictionary. Without one,
  // the box starts from an empty dictionary.
  t_dictionary *copy = d ? dictionary_clone(d) : dictionary_new();
  if (!copy) return nullptr;
  dictionary_appendobject(copy, ps_pound_P, patcher);
  dictionary_appendsym(copy, ps_realclass, realclass ? realclass : empty());
  t_atom a;
  atom_setobj(&a, copy);
  auto *box = static_cast<t_object *>(object_new_typed(ps_box, ps_juibogus, 1, &a));
  // The dictionary owns its objects: take the patcher out before freeing it.
  dictionary_chuckentry(copy, ps_pound_P);
  // Done even when no box was made, as the copy is needed only during creation.
  freeobject(reinterpret_cast<t_object *>(copy));
  if (box) {
    asBox(box)->bogus = 1;
    object_error(box, "%s: no such object", realclass ? realclass->s_name : "");
  }
  return box;
}

}  // extern "C"
