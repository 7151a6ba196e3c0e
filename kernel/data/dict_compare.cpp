// The box "dict.compare": keeps a copy of the last dictionary that reached
// each inlet and sends 1 from its outlet when the two are equivalent, 0 when
// they differ, on "bang" or when a dictionary reaches the left inlet. Both
// copies are registered under names of their own in the name space
// "dictionary", as named dictionaries are.

#include <cstddef>
#include <cstdio>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary_compare.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/value_registry.h"
#include "zel/outlet.h"
#include "zel/proxy.h"
#include "zel/symbol.h"

namespace {

using namespace zel::dictionary;

// The room an assist text may fill.
constexpr size_t kAssistBytes = 512;
constexpr long kAssistInlet = 1;

// The box owns both dictionaries and the proxy from creation until dictCompareFree. The two names
// are filled in by registration, and the dictionaries stay the same objects throughout: arriving
// contents are copied into them.
struct DictCompare {
  t_object ob;
  // The "unordered" attribute reaches this byte by its offset as a ps_char, so type and
  // declaration must change together.
  char unordered;
  void *proxy;
  t_dictionary *right;
  t_symbol *rightname;
  t_dictionary *left;
  t_symbol *leftname;
  void *outlet;
};

t_symbol *dictionarySpace() {
  return ps_dictionary;
}

// A new empty dictionary registered under a unique name.
t_dictionary *registered(t_symbol **name) {
  t_dictionary *d = dictionary_new_hashsize(0);
  if (!d) return nullptr;
  *name = nullptr;
  // Callers keep the pointer that registration returns, not d, and later give that one to release.
  return reinterpret_cast<t_dictionary *>(dictobj_register(reinterpret_cast<t_object *>(d), name));
}

void release(t_dictionary *d) {
  dictobj_release(reinterpret_cast<t_object *>(d));
}

t_dictionary *findRegistered(t_symbol *name) {
  t_atom a;
  atom_setobj(&a, object_findregistered(dictionarySpace(), name));
  // A name bound to nothing, or to an object of another class, yields null, and the message is
  // then ignored.
  return holdsClass(a, symDictionary()) ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj) : nullptr;
}

void *dictCompareBang(DictCompare *x) {
  // A comparison result of 0 means equivalent, so 0 is sent as 1 and anything else as 0.
  outlet_int(x->outlet, dictionary_compare(x->left, x->right, x->unordered) == 0 ? 1 : 0);
  return nullptr;
}

void *dictCompareDictionary(DictCompare *x, t_symbol *name) {
  t_dictionary *found = findRegistered(name);
  if (!found) return nullptr;
  // Inlet 1 is the right one: it only stores. If "a" arrives there and then "b" at the left inlet,
  // nothing is sent for "a", and "b" is compared with it.
  if (proxy_getinlet(&x->ob) == 1) {
    // Contents are copied, so later changes to the sender's dictionary do not count until it is
    // sent again.
    dictionary_clone_to_existing(found, x->right);
    return nullptr;
  }
  dictionary_clone_to_existing(found, x->left);
  return dictCompareBang(x);
}

void *dictCompareAssist(DictCompare *, void *, long message, long index, char *text) {
  if (!text) return nullptr;
  // Message 1 with index 0 gives the left inlet's text and with index 1 the right inlet's; any
  // other message gives the outlet's.
  const char *what = message != kAssistInlet ? "1 if equivalent, 0 if different"
                     : index == 0            ? "dictionary to compare with dictionary at right inlet"
                                             : "dictionary to compare with dictionary at left inlet";
  std::snprintf(text, kAssistBytes, "%s", what);
  return nullptr;
}

void *dictCompareFree(DictCompare *x) {
  release(x->right);
  release(x->left);
  x->right = x->left = nullptr;
  // dictCompareNew also frees a half-built box through here, so the proxy may be missing.
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
  return nullptr;
}

// Declared ahead because creation needs the class and the class needs the creation function.
t_class *dictCompareClass();

void *dictCompareNew(t_symbol *, long count, t_atom *atoms) {
  auto *x = static_cast<DictCompare *>(object_alloc(dictCompareClass()));
  if (!x) return nullptr;
  // The id 1 given here is what dictCompareDictionary tests for to recognise the right inlet.
  x->proxy = proxy_new(x, 1, nullptr);
  x->right = registered(&x->rightname);
  x->left = registered(&x->leftname);
  x->outlet = outlet_new(x, "int");
  if (!x->proxy || !x->right || !x->left || !x->outlet) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Attribute arguments are applied last, to a box that has all its parts.
  attr_args_process(x, count, atoms);
  return x;
}

t_class *dictCompareClass() {
  // Built on the first call, whether that comes from registration or from creating a box; later
  // calls get the same class.
  static t_class *const c = [] {
    t_class *k = class_new("dict.compare", zel::asMethod(dictCompareNew), zel::asMethod(dictCompareFree),
                           sizeof(DictCompare), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(dictCompareBang), "bang", 0);
    class_addmethod(k, zel::asMethod(dictCompareDictionary), "dictionary", atomtype_sym, 0);
    class_addmethod(k, zel::asMethod(dictCompareAssist), "assist", atomtype_cant, 0);
    class_addattr(k, attr_offset_new("unordered", ps_char, 0, nullptr, nullptr,
                                     (long)offsetof(DictCompare, unordered)));
    class_attr_addattr_parse(k, "unordered", "style", ps_symbol, 0, "onoff");
    t_atom label;
    atom_setsym(&label, gensym_tr("Ignore Order Of Arrays"));
    // Passed as a ready atom instead of text to parse, so the label with its spaces stays one
    // symbol.
    class_attr_addattr_atoms(k, "unordered", "label", ps_symbol, 0, 1, &label);
    class_attr_addattr_parse(k, "unordered", "default", ps_atom, 0, "0");
    return k;
  }();
  return c;
}

}  // namespace

namespace zel::dictionary {

void dictCompareInit() {
  // The static initialiser makes repeated calls harmless: the class is registered once.
  static const bool registeredClass = [] {
    class_register(ps_box, dictCompareClass());
    return true;
  }();
  (void)registeredClass;
}

}  // namespace zel::dictionary
