// The "string" box and its wrapper class "stringwrap": one text shared by
// every box of the same name through the "string" registry, set from any
// message and sent by name. The box has no mutex of its own: its only lock
// is the text's read-write lock, and nothing is sent while it is held.
// Invariant: value is the text registered under name, and the box holds one
// reference to it.

#include <cstring>

#include "objects/data/stringobj_internal.h"
#include "objects/data/value_framework_internal.h"
#include "zel/host/method.h"
#include "zel/host/string.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace {

// Used for both the box and the wrapper. ob has to stay the first field, because asBox and the
// &x->ob arguments treat the two addresses as the same.
struct t_stringobj {
  t_object ob;
  // Shared with every box of the same name, so a write here shows in all of them. It changes
  // together with name, in stringobj_setattr_name.
  t_string *value;
  t_symbol *name;
  void *atomsOutlet;
  void *stringOutlet;
  void *proxy;
  t_atom_long inletnum;
};

t_class *g_stringClass = nullptr;
t_class *g_wrapClass = nullptr;

// Size of the scratch buffer in stringAtoms, which is allocated once per call and reused for each
// atom.
constexpr size_t kReadBuffer = 32768;

t_stringobj *asBox(t_object *x) { return reinterpret_cast<t_stringobj *>(x); }

// The length is computed from the text and not stored, so it has to be touched by hand whenever
// the text changes. Call this after the write, with no lock on the text held.
void textChanged(t_object *x) {
  object_attr_touch(x, ps_length);
  object_notify(x, ps_modified, nullptr);
}

// Sends the name and not the text; a receiver finds the text through the registry.
void stringBang(t_stringobj *x) {
  if (x->stringOutlet) outlet_string(x->stringOutlet, x->name);
}

// Changes the text without sending anything from the outlet, as do append and prepend.
void stringClear(t_stringobj *x) {
  if (!x->value) return;
  string_clear(x->value);
  textChanged(&x->ob);
}

void stringAppend(t_stringobj *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->value || argc <= 0) return;
  // The atoms are rendered before the shared text is touched. If they give no characters, the text
  // stays as it is and no change is announced.
  std::string text = render(argc, argv);
  if (text.empty()) return;
  string_append(x->value, text.c_str());
  textChanged(&x->ob);
}

void stringPrepend(t_stringobj *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->value || argc <= 0) return;
  std::string text = render(argc, argv);
  if (text.empty()) return;
  // The new text is built in a separate string and then put in place in one replace: with "cd"
  // stored and "ab" given, joined becomes "abcd". If either allocation fails, the stored text is
  // kept.
  char *current = string_copycstr(x->value);
  t_string *joined = string_new(text.c_str());
  if (joined && current) {
    string_append(joined, current);
    string_replace(x->value, string_getptr(joined));
  }
  if (joined) freeobject(reinterpret_cast<t_object *>(joined));
  if (current) sysmem_freeptr(current);
  textChanged(&x->ob);
}

// The text read atom by atom; commas and semicolons stay in their symbols.
void stringAtoms(t_stringobj *x) {
  if (!x->value || !x->atomsOutlet) return;
  // Works on a private copy, so the shared text isn't locked while it is parsed or while the atoms
  // are sent.
  char *copy = string_copycstr(x->value);
  if (!copy) return;
  t_atomarray *read = atomarray_new(0, nullptr);
  if (read) {
    // The reader writes each atom's characters here and moves cursor and pos on through the copy
    // until nothing is left. An empty text gives a count of 0, and then nothing is sent.
    std::string buffer(kReadBuffer, '\0');
    char *cursor = copy;
    t_atom_long pos = 0, length = (t_atom_long)std::strlen(copy);
    t_atom a;
    while (readatom_flags(&buffer[0], &cursor, &pos, length, &a, 3)) atomarray_appendatom(read, &a);
    long count = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(read, &count, &atoms);
    if (count > 0) dictobj_outlet_atoms_prefix_ext(x->atomsOutlet, nullptr, count, atoms, 0);
    freeobject(reinterpret_cast<t_object *>(read));
  }
  sysmem_freeptr(copy);
}

t_zel_err stringGetvalueof(t_stringobj *x, long *count, t_atom **atoms) {
  return value::getValueOf(x, count, atoms);
}

// Two routes: a string object has its text copied into this box's registered string, which keeps
// its identity for the other boxes of that name. Anything else is left to stringobj_setatoms. Bad
// input is ignored and still reported as KERR_NONE.
t_zel_err stringSetvalueof(t_stringobj *x, long count, t_atom *atoms) {
  if (!x->value || count <= 0 || !atoms) return KERR_NONE;
  if (atomisstring(atoms) && isTextValue(objectOf(atoms))) {
    auto *source = reinterpret_cast<t_string *>(objectOf(atoms));
    // A string set to itself needs no copy, but the change is still announced and sent.
    if (source != x->value) string_clone_to_existing(source, x->value);
    textChanged(&x->ob);
    stringBang(x);
    return KERR_NONE;
  }
  stringobj_setatoms(&x->ob, nullptr, count, atoms, STRINGOBJ_KIND_LIST);
  return KERR_NONE;
}

void stringAssist(t_stringobj *, void *, long msg, long arg, char *dst) {
  value::boxAssist(msg, arg, dst, "set string value, messages in", "string out");
}

// ---- the wrapper's methods (result atom last)

void *wrapGet(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *rv) {
  // Answers with a new string made from a copy, so a caller that edits it doesn't alter the shared
  // text. Without rv nobody would own that string, so it is freed here.
  if (!x->value) return (void *)(intptr_t)-1;
  char *copy = string_copycstr(x->value);
  t_string *s = copy ? string_new(copy) : nullptr;
  if (copy) sysmem_freeptr(copy);
  if (!s) return (void *)(intptr_t)-1;
  if (rv) atom_setobj(rv, s);
  else freeobject(reinterpret_cast<t_object *>(s));
  return nullptr;
}

void *wrapSet(t_stringobj *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (!x->value || argc <= 0) return (void *)(intptr_t)-1;
  t_atom_long r = stringobj_setatoms(&x->ob, nullptr, argc, argv, STRINGOBJ_KIND_LIST);
  textChanged(&x->ob);
  return (void *)(intptr_t)r;
}

// Returns 0 even without a value, since stringClear then does nothing; prepend and append below
// behave alike.
void *wrapClear(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *) {
  stringClear(x);
  return nullptr;
}

void *wrapPrepend(t_stringobj *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  stringPrepend(x, s, argc, argv);
  return nullptr;
}

void *wrapAppend(t_stringobj *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  stringAppend(x, s, argc, argv);
  return nullptr;
}

// Gives the text as it would stand inside a JSON string, without the quotes around it: a"b is
// written as "a\"b" and answered as a\"b.
void *wrapStringify(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->value) return (void *)(intptr_t)-1;
  t_string *text = nullptr;
  if (t_jsonwriter *w = jsonwriter_new()) {
    // Keeps a reference to the shared text for as long as the writer works on it.
    object_retain(reinterpret_cast<t_object *>(x->value));
    t_atom a;
    atom_setobj(&a, x->value);
    t_handle out = nullptr;
    jsonwriter_writeatom(w, &a);
    object_release(reinterpret_cast<t_object *>(x->value));
    if (jsonwriter_getoutput(w, &out) == KERR_NONE && out && *out) {
      std::string json = *out;
      // The size test makes sure that the first and last quote are two different characters before
      // both are cut off.
      if (json.size() >= 2 && json.front() == '"' && json.back() == '"') json = json.substr(1, json.size() - 2);
      text = string_new(json.c_str());
    }
    freeobject(reinterpret_cast<t_object *>(w));
  }
  // If the writer fails, the answer is still a string object, though an empty one.
  if (!text) text = string_new("");
  if (rv && text) atom_setobj(rv, text);
  else if (text) freeobject(reinterpret_cast<t_object *>(text));
  return nullptr;
}

// Reads its argument as one JSON value and stores that value as text. A result of -1 has two
// meanings: either the source wasn't JSON and was stored as it stands, or it was a value that
// can't become a text and nothing changed.
void *wrapParse(t_stringobj *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (!x->value) return (void *)(intptr_t)-1;
  std::string src = "\"\"";
  if (argc > 0 && argv->a_type == atomtype_sym) {
    src = argv->a_w.w_sym->s_name;
  } else if (argc > 0 && isTextValue(objectOf(argv))) {
    char *copy = string_copycstr(reinterpret_cast<t_string *>(objectOf(argv)));
    if (copy) {
      src = copy;
      sysmem_freeptr(copy);
    }
  }
  // The kernel's reader takes only containers at the top, so the text is
  // read as the one element of an array.
  std::string wrapped = "[" + src + "]";
  // Cleared first, so the holder test below also works when there is no reader or the parse wrote
  // nothing.
  t_atom parsed;
  parsed.a_type = atomtype_nothing;
  parsed.a_w.w_obj = nullptr;
  t_jsonreader *reader = jsonreader_new();
  t_zel_err err = reader ? jsonreader_parse(reader, wrapped.c_str(), &parsed) : KERR_GENERIC;
  if (reader) freeobject(reinterpret_cast<t_object *>(reader));
  // Owns the elements, so it is freed only after one has been used, on both ways out of the
  // method.
  t_object *holder = parsed.a_type == atomtype_obj ? objectOf(&parsed) : nullptr;
  long count = 0;
  t_atom *elements = nullptr;
  if (err == KERR_NONE && isArrayValue(holder))
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(holder), &count, &elements);
  else
    err = KERR_GENERIC;
  // More than one value is not one JSON value either.
  if (count > 1) err = KERR_GENERIC;
  t_atom one;
  one.a_type = atomtype_nothing;
  // A source of blanks alone parses as an empty array. one then stays atomtype_nothing and ends in
  // the last branch, which reports an error and leaves the text unchanged.
  if (count == 1) one = elements[0];
  intptr_t result = 0;
  if (err != KERR_NONE) {
    // Not JSON: the text itself.
    string_replace(x->value, src.c_str());
    result = -1;
  } else if (one.a_type == atomtype_long || one.a_type == atomtype_float || one.a_type == atomtype_sym) {
    long kind = one.a_type == atomtype_long ? STRINGOBJ_KIND_INT
                : one.a_type == atomtype_float ? STRINGOBJ_KIND_FLOAT
                                               : STRINGOBJ_KIND_ANYTHING;
    stringobj_setatoms(&x->ob, nullptr, 1, &one, kind);
  } else if (one.a_type == atomtype_obj && isTextValue(objectOf(&one))) {
    string_clone_to_existing(reinterpret_cast<t_string *>(objectOf(&one)), x->value);
  } else {
    // Reached by dictionaries, arrays and the empty case. It returns before textChanged because
    // nothing was written.
    if (holder) freeobject(holder);
    object_error(nullptr, "could not parse text to stringobj");
    return (void *)(intptr_t)-1;
  }
  if (holder) freeobject(holder);
  textChanged(&x->ob);
  return (void *)result;
}

// Shared by both classes. A name has to go through its setter, since writing the field alone would
// leave value pointing at the text of the old name. length has only a getter.
void addNameAndLength(t_class *c) {
  class_addattr(
      c, attr_offset_new("name", ps_symbol, 0, nullptr, asMethod(stringobj_setattr_name), offsetof(t_stringobj, name)));
  class_addattr(c, attribute_new("length", ps_long, 514, asMethod(stringobj_getattr_length), nullptr));
}

// Called at the end of stringobj_initclass. g_wrapClass is what stringobj_new uses to make
// wrappers, so none can be made before this has run.
void stringwrap_initclass() {
  const value::WrapperMethod methods[] = {
      {asMethod(wrapGet), "get", true},       {asMethod(wrapSet), "set", true},
      {asMethod(wrapClear), "clear", false},  {asMethod(wrapPrepend), "prepend", true},
      {asMethod(wrapAppend), "append", true}, {asMethod(wrapStringify), "stringify", false},
      {asMethod(wrapParse), "parse", true}};
  t_class *c = value::wrapperClass("stringwrap", asMethod(stringobj_new), asMethod(stringobj_free), sizeof(t_stringobj),
                                   methods, (long)(sizeof methods / sizeof methods[0]));
  if (!c) return;
  class_addmethod(c, asMethod(stringobj_stringproc), "stringproc", atomtype_cant, 0);
  addNameAndLength(c);
  value::registerWrapper(c);
  g_wrapClass = c;
}

}  // namespace

extern "C" {

// Makes either class, chosen by classname. The arguments before the first attribute become the
// initial text: for foo bar @name x, leading is 2 and foo bar is set. That happens after newBox
// because the text must exist first.
void *stringobj_new(t_symbol *classname, long argc, t_atom *argv) {
  if (argc < 0 || !argv) argc = 0;
  t_symbol *unique = symbol_unique();
  long leading = attr_args_offset(argc, argv);
  bool wrapper = classname == ps_stringwrap;
  t_class *c = wrapper ? g_wrapClass : g_stringClass;
  auto *x = value::newBox<t_stringobj>(c, argc, argv, unique, stringobj_setattr_name);
  if (!x) return nullptr;
  if (leading > 0) stringobj_setatoms(&x->ob, nullptr, leading, argv, STRINGOBJ_KIND_LIST);
  // A wrapper has no outlets, so it leaves here.
  if (wrapper) return x;
  value::addBoxOutlets(x, &t_stringobj::stringOutlet);
  return x;
}

void stringobj_free(t_object *ob) {
  value::freeBoxValue(asBox(ob), stringobj_release);
}

// Keeps name and value in step. Without a usable symbol the box gets a fresh unique name and so a
// text that no other box shares. Setting the present name again changes nothing.
t_zel_err stringobj_setattr_name(t_object *ob, void *, long argc, t_atom *argv) {
  t_stringobj *x = asBox(ob);
  t_symbol *name = argc > 0 && argv && argv->a_type == atomtype_sym ? argv->a_w.w_sym : nullptr;
  if (!name || name == ps_) name = symbol_unique();
  if (name == x->name) return KERR_NONE;
  t_systhread_mutex m = objectMutex(ob);
  if (m) systhread_mutex_lock(m);
  t_string *old = x->value;
  // A text found under the name comes with a reference for this box. Otherwise an empty one is
  // made and registered.
  t_object *found = stringobj_findregistered_retain(name);
  if (!found) {
    // Made with a lock because the text may be shared, and the length getter takes that lock to
    // read it.
    t_string *fresh = string_new_lock("");
    if (fresh) {
      // The name goes in by address, so x->name is assigned from it only after this call. If the
      // registration fails, the new string is freed and the box keeps its old name and text.
      found = stringobj_register(reinterpret_cast<t_object *>(fresh), &name);
      if (!found) freeobject(reinterpret_cast<t_object *>(fresh));
    }
  }
  if (!found) {
    if (m) systhread_mutex_unlock(m);
    return KERR_GENERIC;
  }
  x->value = reinterpret_cast<t_string *>(found);
  x->name = name;
  if (m) systhread_mutex_unlock(m);
  // The old text is let go only after the new one is in place and the mutex is released, so the
  // box never points at a text it has given up.
  if (old) stringobj_release(reinterpret_cast<t_object *>(old));
  textChanged(ob);
  return KERR_NONE;
}

t_zel_err stringobj_getattr_length(t_object *ob, void *, long *count, t_atom **atoms) {
  if (t_zel_err err = value::oneAtom(count, atoms)) return err;
  t_stringobj *x = asBox(ob);
  t_atom_long n = 0;
  if (x->value) {
    // The read lock spans the whole count, so another box can't replace the text meanwhile.
    // Characters are counted, not bytes: né takes 3 bytes in UTF-8 and has length 2.
    zel::sys::RwHold read(zel::string::lockOf(x->value), zel::sys::RwHold::Read);
    const char *text = x->value->text;
    n = text ? (t_atom_long)charset_utf8_count(text, nullptr) : 0;
  }
  atom_setlong(*atoms, n);
  return KERR_NONE;
}

t_atom_long stringobj_stringproc(t_object *ob, const char *text) {
  t_stringobj *x = asBox(ob);
  if (!x->value) return 0;
  string_replace(x->value, text);
  textChanged(ob);
  // Only text that arrives in the left inlet of the box is sent on; other inlets just store it.
  // The class is tested first, so the inlet is never asked for on a wrapper.
  if (isClass(ob, ps_string) && proxy_getinlet(ob) == 0) stringBang(x);
  return 0;
}

void stringobj_initclass(void) {
  static bool done = false;
  if (done) return;
  // Set before the class is made, so a failed first attempt isn't repeated.
  done = true;
  t_class *c = class_new("string", asMethod(stringobj_new), asMethod(stringobj_free), sizeof(t_stringobj), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  stringobj_setupclass(c, 0, 0, STRINGOBJ_REFUSE_DICTIONARY | STRINGOBJ_REFUSE_ARRAY);
  class_addmethod(c, asMethod(stringBang), "bang", 0);
  class_addmethod(c, asMethod(stringAtoms), "atoms", 0);
  class_addmethod(c, asMethod(stringClear), "clear", 0);
  class_addmethod(c, asMethod(stringPrepend), "prepend", atomtype_gimme, 0);
  class_addmethod(c, asMethod(stringAppend), "append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(stringGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(stringSetvalueof), "setvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(stringobj_stringproc), "stringproc", atomtype_cant, 0);
  class_addmethod(c, asMethod(object_obex_dumpout), "dumpout", atomtype_cant, 0);
  class_addmethod(c, asMethod(stringAssist), "assist", atomtype_cant, 0);
  addNameAndLength(c);
  class_register(ps_box, c);
  // Stored once the class is registered; the wrapper class follows and builds its objects with the
  // same stringobj_new.
  g_stringClass = c;
  stringwrap_initclass();
  string_internals_init();
}

}  // extern "C"
