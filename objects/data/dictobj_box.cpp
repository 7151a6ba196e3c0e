// The messages of the "dict" box and the registration of "dict" and
// "dictwrap". Each message sets the thread's quiet flag to the box's own
// for its duration. Values are read and sent under the dictionary's lock,
// so that no other thread frees them meanwhile.

#include <cstring>
#include <vector>

#include "objects/data/dictobj_internal.h"
#include "zel/host/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Only the name travels, as the single argument after the word dictionary, so a receiver looks the
// contents up by that name.
void sendName(t_dictobj *x) {
  t_atom a;
  atom_setsym(&a, x->name);
  outlet_anything(x->dictOutlet, ps_dictionary, 1, &a);
}

// Sends a list of names as one message: the first becomes the selector and the rest its arguments.
// Three names a b c go out as selector a with the 2 arguments b c, and a single name goes out with
// none.
void sendSymbols(void *outlet, long count, t_symbol **names) {
  // Must come before the vector is sized: a count of 0 would make (size_t)count - 1 wrap round to
  // a huge size.
  if (count <= 0 || !names) return;
  std::vector<t_atom> rest((size_t)count - 1);
  for (long i = 1; i < count; ++i) atom_setsym(&rest[(size_t)i - 1], names[i]);
  outlet_anything(outlet, names[0], (short)(count - 1), rest.data());
}

void dictBang(t_dictobj *x) { sendName(x); }

// Looks the key up, copies the stored atoms and sends them from the value outlet with the key as
// prefix. A failed lookup sends nothing, and posts an error unless the quiet flag is on.
void dictGet(t_dictobj *x, t_symbol *, long argc, t_atom *argv) {
  QuietScope quiet(x->quiet);
  std::string text;
  if (argc < 1 || !keyText(argv, &text)) return;
  t_symbol *key = gensym(text.c_str());
  Transaction hold(x->dict);
  long count = 0;
  t_atom *values = nullptr;
  char err[DICTIONARY_KEYPATH_ERRORSIZE];
  // Cleared first, so that the test after a failed lookup can tell a message written by the lookup
  // from an untouched buffer.
  err[0] = '\0';
  void *expand = x->legacy ? reinterpret_cast<void *>(1) : nullptr;
  if (dictionary_get_ext2(x->dict, key, &count, &values, err, expand) != KERR_NONE) {
    if (threadQuiet()) return;
    if (err[0])
      object_error(&x->ob, "%s", err);
    else
      object_error(&x->ob, "could not retrieve key %s", text.c_str());
    return;
  }
  // A private copy, because the next step rewrites atoms and must not change what the dictionary
  // stores. The copy is shallow: objects in it are still the stored ones, so the lock has to stay
  // held through the send. A null values pointer gives an empty list.
  std::vector<t_atom> out(values, values + (values ? count : 0));
  for (t_atom &a : out)
    if (a.a_type == atomtype_nothing) atom_setlong(&a, 0);
  dictobj_outlet_atoms_prefix_ext(x->valueOutlet, key, (long)out.size(), out.data(), x->legacy);
}

// Serves both "set" and "replace", so the selector decides: only "replace" passes create as true,
// which dictSet hands on to the key parser.
void dictSetMsg(t_dictobj *x, t_symbol *s, long argc, t_atom *argv) {
  QuietScope quiet(x->quiet);
  dictSet(x, argc, argv, s == ps_replace);
}

// Fits a shared edit function to the signature of a gimme message and runs it under the box's
// quiet setting. F is a template parameter, so each instance has its own address to register, and
// the edit functions can simply ask threadQuiet().
template <void (*F)(t_dictobj *, long, t_atom *)>
void quietly(t_dictobj *x, t_symbol *, long argc, t_atom *argv) {
  QuietScope quiet(x->quiet);
  F(x, argc, argv);
}

void dictClearMsg(t_dictobj *x) { dictClear(x); }

// Sends 1 or 0, and nothing when no key is given. No quiet scope is needed here because
// dictContains sets its own.
void dictContainsMsg(t_dictobj *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  zel::outlet::sendInt(x->keysOutlet, dictContains(x, argv) ? 1 : 0);
}

// Sends the keys in the dictionary's order, or sorted when the argument is not 0. The lock covers
// only the collecting, as the key array belongs to this call until dictionary_freekeys.
void dictGetkeys(t_dictobj *x, t_atom_long sorted) {
  long count = 0;
  t_symbol **keys = nullptr;
  {
    Transaction hold(x->dict);
    dictionary_getkeys_ordered(x->dict, &count, &keys);
  }
  if (!keys) return;
  if (sorted) symbolarray_sort(count, keys);
  sendSymbols(x->keysOutlet, count, keys);
  dictionary_freekeys(x->dict, count, keys);
}

// A withUnique other than 0 keeps the generated names in the list, which dictNames otherwise
// drops.
void dictGetnames(t_dictobj *x, t_atom_long withUnique) {
  t_symbol **names = nullptr;
  long count = dictNames(withUnique != 0, &names);
  sendSymbols(x->namesOutlet, count, names);
  // Tests the pointer and not the count: when every name was filtered out the count is 0, but the
  // array still has to be freed.
  if (names) sysmem_freeptr(names);
}

// A key whose path does not resolve sends nothing, while one that resolves but holds no values
// sends a size of 0, because dictSize returns true for it.
void dictGetsize(t_dictobj *x, t_symbol *key) {
  QuietScope quiet(x->quiet);
  t_atom k, n;
  atom_setsym(&k, key);
  long size = 0;
  if (!dictSize(x, &k, &size)) return;
  atom_setlong(&n, size);
  outlet_anything(x->valueOutlet, key, 1, &n);
}

void dictGettype(t_dictobj *x, t_symbol *key) {
  QuietScope quiet(x->quiet);
  t_atom k, t;
  atom_setsym(&k, key);
  t_symbol *type = dictType(x, &k);
  // Null means a missing key or an element index out of range, and ps_ means an atom without a
  // known type. Both end without output.
  if (!type || type == ps_) return;
  atom_setsym(&t, type);
  outlet_anything(x->valueOutlet, key, 1, &t);
}

void dictCloneMsg(t_dictobj *x, t_symbol *name) { dictClone(x, name); }

// Clones the named dictionary into this one, then sends only for the left inlet, number 0. The
// result of dictClone is not looked at, so a box given its own name warns and still sends that
// name.
void dictDictionary(t_dictobj *x, t_symbol *name) {
  dictClone(x, name);
  if (proxy_getinlet(&x->ob) != 0) return;
  sendName(x);
  dictobj_modify(&x->ob, nullptr);
}

bool isUnique(t_symbol *s) { return s && symbol_is_unique(s); }

void dictRetype(t_dictobj *x, t_symbol *, long argc, t_atom *argv) {
  long leading = attr_args_offset(argc, argv);
  if (argc > leading) attr_args_process(x, argc, argv);
  t_symbol *name = leading >= 1 && argv[0].a_type == atomtype_sym ? argv[0].a_w.w_sym : nullptr;
  if (name) {
    // Renaming comes before reading, so the file is read by an object that already has its new
    // name.
    dictobj_setname(&x->ob, nullptr, 1, argv);
    if (leading >= 2 && argv[1].a_type == atomtype_sym) dictobj_readnamed(x, argv[1].a_w.w_sym);
  } else if (!isUnique(x->name)) {
    // Without a name argument, an object whose name is already a generated one keeps it. One with
    // a chosen name, or with none, goes through the setter with no arguments.
    dictobj_setname(&x->ob, nullptr, 0, nullptr);
  }
}

// Adds the contents to d under ps_data, only when embed is on. A clone is stored and not the live
// dictionary, so later messages to the box do not alter what d holds.
void dictAppendtodictionary(t_dictobj *x, t_dictionary *d) {
  if (!x->embed || !d) return;
  Transaction hold(x->dict);
  if (t_dictionary *copy = dictionary_clone(x->dict))
    dictionary_appenddictionary(d, ps_data, reinterpret_cast<t_object *>(copy));
}

t_zel_err dictGetvalueof(t_dictobj *x, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  // Atoms are allocated only when the caller brought none. A caller with a buffer of its own gets
  // the first atom filled and the count set to 1.
  if ((!*count || !*atoms) && atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  *count = 1;
  // This is the live dictionary and not a copy, which is why dictSetvalueof has to expect its own
  // pointer back.
  atom_setobj(*atoms, x->dict);
  return KERR_NONE;
}

t_zel_err dictSetvalueof(t_dictobj *x, long count, t_atom *atoms) {
  t_object *d = count > 0 && atoms ? objectOf(atoms) : nullptr;
  // A value that is no dictionary is ignored: the call still reports success, but nothing is
  // copied or sent.
  if (!isDictionaryValue(d)) return KERR_NONE;
  // Copying a dictionary onto itself is skipped, and the name is still sent.
  if (d != reinterpret_cast<t_object *>(x->dict)) {
    Transaction hold(x->dict);
    dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(d), x->dict);
  }
  sendName(x);
  return KERR_NONE;
}

void dictAssist(t_dictobj *, void *, long io, long index, char *text) {
  static const char *const inlets[] = {"dictionary input clones and sends, bang sends",
                                       "dictionary input clones but does not send"};
  static const char *const outlets[] = {"dictionary", "value for an invidual key in response to the 'get' message",
                                        "list of keys in response to 'getkeys' message",
                                        "list of dictionaries in response to 'getnames' message",
                                        "file operation success/failure notifications"};
  // io is 1 for inlets and 2 for outlets. The bounds 2 and 5 are the lengths of the tables above
  // and must change together with them.
  if (io == 1 && index >= 0 && index < 2) assistf(text, "%s", inlets[index]);
  if (io == 2 && index >= 0 && index < 5) assistf(text, "%s", outlets[index]);
}

// Labels are shown to the user and so go through gensym_tr, while attrText stores its value
// untranslated.
void attrLabel(t_class *c, const char *attr, const char *label) {
  class_attr_addattr_format(c, attr, "label", ps_symbol, 0, "s", gensym_tr(label));
}
void attrFlag(t_class *c, const char *attr, const char *name) {
  class_attr_addattr_format(c, attr, name, ps_long, 0, "l", 1);
}
void attrText(t_class *c, const char *attr, const char *name, const char *value) {
  class_attr_addattr_format(c, attr, name, ps_symbol, 0, "s", gensym(value));
}

// Only name has a setter, dictobj_setname, so that a rename passes through the same code as the
// "dict" message. The other three are plain chars written straight to their offsets in t_dictobj.
// The save flag is set on embed and legacy, not on name or quiet.
void addAttributes(t_class *c) {
  class_addattr(c,
                attr_offset_new("name", ps_symbol, 0, nullptr, asMethod(dictobj_setname), offsetof(t_dictobj, name)));
  attrText(c, "name", "category", "Dictionary");
  attrLabel(c, "name", "Name");
  attrFlag(c, "name", "basic");
  class_addattr(c, attr_offset_new("embed", ps_char, 0, nullptr, nullptr, offsetof(t_dictobj, embed)));
  attrText(c, "embed", "category", "Storage");
  attrLabel(c, "embed", "Embed");
  attrText(c, "embed", "style", "onoff");
  attrFlag(c, "embed", "basic");
  attrFlag(c, "embed", "save");
  class_addattr(c, attr_offset_new("quiet", ps_char, 0, nullptr, nullptr, offsetof(t_dictobj, quiet)));
  attrLabel(c, "quiet", "Quiet");
  attrText(c, "quiet", "style", "onoff");
  attrFlag(c, "quiet", "basic");
  attrText(c, "quiet", "introduced", "7.0.0");
  class_addattr(c, attr_offset_new("legacy", ps_char, 0, nullptr, nullptr, offsetof(t_dictobj, legacy)));
  attrText(c, "legacy", "style", "onoff");
  attrLabel(c, "legacy", "Legacy output mode for arrays");
  attrFlag(c, "legacy", "save");
  attrText(c, "legacy", "introduced", "8.6.0");
}

// Attaches one attribute object to a registered method. make runs only when the method was found,
// so nothing is left over for an unknown name, and an attribute the method did not accept is freed
// here. Each method needs an attribute of its own, hence a maker function and not a shared object.
void markMethod(t_class *c, const char *name, t_object *(*make)()) {
  t_object *m = class_getmethod_object(c, gensym(name));
  t_object *attr = m ? make() : nullptr;
  if (attr && object_addattr(m, attr) != KERR_NONE) freeobject(attr);
}
t_object *undocumented() { return attribute_new_long("undocumented", ps_long, 0, 1); }
t_object *introduced7() { return attribute_new_sym("introduced", ps_symbol, 0, ps_7_0_0); }

void addMessages(t_class *c) {
  class_addmethod(c, asMethod(dictBang), "bang", 0);
  class_addmethod(c, asMethod(dictDictionary), "dictionary", atomtype_sym, 0);
  class_addmethod(c, asMethod(dictCloneMsg), "clone", atomtype_sym, 0);
  class_addmethod(c, asMethod(dictClearMsg), "clear", 0);
  class_addmethod(c, asMethod(dictGet), "get", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dictSetMsg), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dictSetMsg), "replace", atomtype_gimme, 0);
  class_addmethod(c, asMethod(quietly<dictAppend>), "append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(quietly<dictParse>), "parse", atomtype_gimme, 0);
  class_addmethod(c, asMethod(quietly<dictSetparse>), "setparse", atomtype_gimme, 0);
  class_addmethod(c, asMethod(quietly<dictRemove>), "remove", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dictContainsMsg), "contains", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dictGetkeys), "getkeys", atomtype_deflong, 0);
  class_addmethod(c, asMethod(dictGetnames), "getnames", atomtype_deflong, 0);
  class_addmethod(c, asMethod(dictGetsize), "getsize", atomtype_sym, 0);
  class_addmethod(c, asMethod(dictGettype), "gettype", atomtype_sym, 0);
  dictobj_fileclass(c, false);
  class_addmethod(c, asMethod(dictRetype), "dict", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dictAppendtodictionary), "appendtodictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictSetvalueof), "setvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  // Has to follow the registrations above, since markMethod finds methods by name and skips a name
  // it does not find.
  markMethod(c, "dict", undocumented);
  for (const char *m : {"gettype", "parse", "readany", "setparse"}) markMethod(c, m, introduced7);
}

}  // namespace

extern "C" {

void dictobj_initclass(void) {
  static bool done = false;
  if (done) return;
  // Set before the class is made, so a second call returns at once whatever became of the first.
  done = true;
  for (const char *s : {"<other-object>", "dictwrap"}) gensym(s);
  t_class *c =
      class_new("dict", asMethod(dictobj_new), asMethod(dictobj_free), sizeof(t_dictobj), nullptr, atomtype_gimme, 0);
  if (!c) return;
  addMessages(c);
  addAttributes(c);
  run_class_registration(c);
  class_register(ps_box, c);
  setDictClass(c);
  dictwrap_initclass();
}

}  // extern "C"
