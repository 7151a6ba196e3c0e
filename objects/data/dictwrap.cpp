// "dictwrap": a dict without a box, the object form of a dictionary value
// for code that calls methods with atoms and takes an atom back. Its methods
// mirror the dict messages and answer in the result atom (0, or -1 when the
// wrapper holds no dictionary or the answer does not exist).

#include <cstring>
#include <string>
#include <vector>

#include "objects/data/dictobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Stays null until dictwrap_initclass has registered the class, so a call to dictwrapClass before
// that answers null.
t_class *g_wrapClass = nullptr;

// The cast goes through intptr_t so that -1 is widened with its sign and reads as -1 again when
// the caller turns the pointer back into an integer.
void *result(long r) { return reinterpret_cast<void *>(static_cast<intptr_t>(r)); }

// ---- results of "get"

t_object *newWrapperOf(t_dictionary *d) {
  // The wrapper is made without arguments and then filled from d, so later edits made through it
  // leave the source dictionary as it was.
  auto *w = static_cast<t_dictobj *>(dictobj_new(ps_dictwrap, 0, nullptr));
  if (w && d) dictionary_clone_to_existing(d, w->dict);
  return w ? &w->ob : nullptr;
}

bool holdsObject(long count, const t_atom *atoms) {
  for (long i = 0; i < count; ++i)
    if (objectOf(&atoms[i])) return true;
  return false;
}

// The result atom for a value: a list as a new atom array, a dictionary as
// a new wrapper of a copy, an array with objects as a new arraywrap of a
// copy, anything else as it is.
void valueResult(long count, t_atom *atoms, t_atom *rv) {
  // Callers must pass at least one atom, because past this test atoms[0] is read whatever count
  // says. wrapGet ensures this by turning away a count of 0.
  if (count > 1) {
    atom_setobj(rv, atomarray_new(count, atoms));
    return;
  }
  t_object *o = objectOf(atoms);
  if (isDictionaryValue(o)) {
    atom_setobj(rv, newWrapperOf(reinterpret_cast<t_dictionary *>(o)));
    return;
  }
  if (isArrayValue(o)) {
    long n = 0;
    t_atom *inner = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &inner);
    // Only an array with an object among its elements gets a wrapper. A plain one such as 1 2 3
    // falls through to the last line, and its own atom is the answer.
    if (holdsObject(n, inner)) {
      auto *wrap = static_cast<t_object *>(object_new(ps_nobox, ps_arraywrap));
      if (wrap) arrayobj_setatoms(wrap, nullptr, n, inner, ARRAYOBJ_KIND_LIST);
      atom_setobj(rv, wrap);
      return;
    }
  }
  *rv = *atoms;
}

void *wrapGet(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // Unlike the other methods, this one refuses a null rv: the value is all it has to give.
  if (argc < 1 || !x->dict || !rv) return result(-1);
  QuietScope quiet(x->quiet);
  // Lives until the return, so it spans both the lookup and the copying in valueResult, which
  // still reads atoms obtained from the dictionary.
  Transaction hold(x->dict);
  t_dictionary *d = nullptr;
  t_symbol *key = nullptr;
  long index = -1;
  // The parse settles which dictionary the key belongs to, so the reads below go to d and not to
  // x->dict. An index still at -1 afterwards means the whole entry is wanted.
  if (dictobj_key_parse(&x->ob, x->dict, argv, 0, &d, &key, &index) != 0) return result(-1);
  long count = 0;
  t_atom *values = nullptr;
  if (dictionary_getatoms_ext(d, key, 0, &count, &values) != KERR_NONE || count <= 0 || !values) return result(-1);
  bool array = dictionary_entryisatomarray(d, key) != 0;
  // With three values, index 2 answers the third one and index 3 fails with -1. A single element
  // also passes through valueResult, so a dictionary inside a list comes back wrapped.
  if (index >= 0) {
    if (index >= count) return result(-1);
    valueResult(1, values + index, rv);
    return result(0);
  }
  // An array entry is fetched as its array object, so an array holding just the atom 5 is answered
  // as an array and not as the number 5.
  if (array) {
    t_object *a = nullptr;
    dictionary_getatomarray(d, key, &a);
    t_atom whole;
    atom_setobj(&whole, a);
    valueResult(1, &whole, rv);
  } else {
    valueResult(count, values, rv);
  }
  return result(0);
}

// ---- the dict messages as methods

using Edit = void (*)(t_dictobj *, long, t_atom *);
// Turns a dict message into a method that answers with a status. The edit is a template argument,
// so each one yields a function of its own that the method table can point to. The 0 says only
// that there was a dictionary to work on; an edit that ignored its arguments also ends in 0.
template <Edit E>
void *edit(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (!x->dict) return result(-1);
  QuietScope quiet(x->quiet);
  E(x, argc, argv);
  return result(0);
}

void setEdit(t_dictobj *x, long argc, t_atom *argv) { dictSet(x, argc, argv, false); }
void replaceEdit(t_dictobj *x, long argc, t_atom *argv) { dictSet(x, argc, argv, true); }
void clearEdit(t_dictobj *x, long, t_atom *) { dictClear(x); }
// Takes its source by name. Without a symbol as first argument the dictionary stays unchanged, as
// with pullEdit and pushEdit below.
void cloneEdit(t_dictobj *x, long argc, t_atom *argv) {
  if (argc > 0 && argv[0].a_type == atomtype_sym) dictClone(x, argv[0].a_w.w_sym);
}
void pullEdit(t_dictobj *x, long argc, t_atom *argv) {
  if (argc > 0 && argv[0].a_type == atomtype_sym) dictobj_pullcoll(x, argv[0].a_w.w_sym);
}
void pushEdit(t_dictobj *x, long argc, t_atom *argv) {
  if (argc > 0 && argv[0].a_type == atomtype_sym) dictobj_pushcoll(x, argv[0].a_w.w_sym);
}
void writeagainEdit(t_dictobj *x, long, t_atom *) { dictobj_writeagain(x); }

// Serves import_json, import_yaml and readany: the selector s is passed on, as it is the one thing
// that tells the three calls apart. wrapExport does the same for its two names.
void *wrapImport(t_dictobj *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  if (!x->dict) return result(-1);
  dictobj_doimport(&x->ob, s, argc, argv);
  return result(0);
}
void *wrapExport(t_dictobj *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  if (!x->dict) return result(-1);
  dictobj_doexport(&x->ob, s, argc, argv);
  return result(0);
}

// The count must not be negative, since it is cast to an unsigned size for the vector.
t_atomarray *symbolArray(long count, t_symbol **names) {
  std::vector<t_atom> atoms((size_t)count);
  for (long i = 0; i < count; ++i) atom_setsym(&atoms[(size_t)i], names[i]);
  return atomarray_new(count, atoms.data());
}

// Only a nonzero integer atom counts as true; a float 1.0 or a symbol reads as false.
bool firstFlag(long argc, t_atom *argv) { return argc > 0 && argv[0].a_type == atomtype_long && argv[0].a_w.w_long; }

// An empty dictionary answers -1 and leaves rv untouched. The keys are sorted in place, so the
// sort has to come before symbolArray reads them, and they go back to the dictionary only after
// that.
void *wrapGetkeys(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->dict) return result(-1);
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(x->dict, &count, &keys);
  if (!keys || count <= 0) return result(-1);
  if (firstFlag(argc, argv)) symbolarray_sort(count, keys);
  if (rv) atom_setobj(rv, symbolArray(count, keys));
  dictionary_freekeys(x->dict, count, keys);
  return result(0);
}

// The names come from dictNames and not from this wrapper's dictionary, which is tested only for
// the common -1 rule. Hence the list is freed as a plain memory block, not through
// dictionary_freekeys.
void *wrapGetnames(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->dict) return result(-1);
  t_symbol **names = nullptr;
  long count = dictNames(firstFlag(argc, argv), &names);
  if (rv) atom_setobj(rv, symbolArray(count, names));
  if (names) sysmem_freeptr(names);
  return result(0);
}

// The return value tells whether the wrapper has a dictionary; the yes or no is in rv. Without a
// key the answer is 0.
void *wrapContains(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->dict) return result(-1);
  if (rv) atom_setlong(rv, argc > 0 && dictContains(x, argv) ? 1 : 0);
  return result(0);
}

void *wrapGetsize(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->dict) return result(-1);
  QuietScope quiet(x->quiet);
  long size = 0;
  // A missing key or a failed lookup is answered as size 0 with a success status, so a caller
  // can't tell it from an entry of size 0.
  if (argc < 1 || !dictSize(x, argv, &size)) size = 0;
  if (rv) atom_setlong(rv, size);
  return result(0);
}

void *wrapGettype(t_dictobj *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->dict) return result(-1);
  QuietScope quiet(x->quiet);
  t_symbol *type = argc > 0 ? dictType(x, argv) : nullptr;
  // The answer changes its atom type: a symbol when a type was found, the integer 0 when there is
  // none.
  if (rv) {
    if (type && type != ps_)
      atom_setsym(rv, type);
    else
      atom_setlong(rv, 0);
  }
  return result(0);
}

// ---- text

std::string jsonText(t_dictobj *x, bool formatted) {
  // The format attribute has to be set before the dictionary is written. The transaction covers
  // just the writing, and the text is copied out before the writer is freed. A failure gives an
  // empty string.
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return std::string();
  if (!formatted) object_attr_setlong(w, ps_format, 0);
  std::string text;
  {
    Transaction hold(x->dict);
    jsonwriter_writedictionary(w, x->dict);
  }
  t_handle h = nullptr;
  if (jsonwriter_getoutput(w, &h) == KERR_NONE && h && *h) text = *h;
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

// Compression is optional for the caller: when the handle can't be made or the compressor fails,
// the JSON comes back unchanged.
std::string compressed(const std::string &json) {
  t_handle h = sysmem_newhandle(0);
  if (!h) return json;
  std::string out = json;
  if (compression_compressjson_headless(json.c_str(), (t_ptr_size)json.size(), h) == KERR_NONE && *h) out = *h;
  sysmem_freehandle(h);
  return out;
}

// The selector picks the form: only stringify_unformatted turns formatting off, and
// stringify_compressed compresses the formatted text. One string object is kept in textCache and
// reused, so the next call replaces the text in the object that an earlier call answered with.
void *wrapStringify(t_dictobj *x, t_symbol *s, long, t_atom *, t_atom *rv) {
  if (!x->dict) return result(-1);
  std::string text = jsonText(x, s != ps_stringify_unformatted);
  if (s == ps_stringify_compressed) text = compressed(text);
  if (x->textCache)
    string_replace(x->textCache, text.c_str());
  else
    x->textCache = string_new(text.c_str());
  if (rv) atom_setobj(rv, x->textCache);
  return result(0);
}

// On success the caller receives a block from sysmem_newptr. length leaves out the terminator: a
// text of 2 characters gives length 2 in a block of 3 bytes. On an error neither output is
// written.
t_zel_err wrapGetvaluetext(t_dictobj *x, long *length, char **text) {
  if (!x->dict || !length || !text) return KERR_GENERIC;
  std::string s = jsonText(x, false);
  char *block = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (!block) return KERR_OUTOFMEM;
  std::memcpy(block, s.c_str(), s.size() + 1);
  *length = (long)s.size();
  *text = block;
  return KERR_NONE;
}

}  // namespace

namespace zel::data {

t_class *dictwrapClass() { return g_wrapClass; }

void dictwrap_initclass() {
  t_class *c = class_new("dictwrap", asMethod(dictobj_new), asMethod(dictobj_free), sizeof(t_dictobj), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // One row per message name. Rows that share a function, such as the three for wrapStringify,
  // differ only in the selector that reaches it.
  struct Row {
    method m;
    const char *name;
    bool atomex;
  } rows[] = {
      {asMethod(edit<clearEdit>), "clear", false},
      {asMethod(edit<dictRemove>), "remove", false},
      {asMethod(edit<cloneEdit>), "clone", false},
      {asMethod(wrapGet), "get", false},
      {asMethod(edit<setEdit>), "set", true},
      {asMethod(edit<replaceEdit>), "replace", true},
      {asMethod(edit<dictAppend>), "append", true},
      {asMethod(edit<dictParse>), "parse", true},
      {asMethod(edit<dictSetparse>), "setparse", true},
      {asMethod(wrapGetkeys), "getkeys", false},
      {asMethod(wrapContains), "contains", false},
      {asMethod(wrapGetnames), "getnames", false},
      {asMethod(wrapGetsize), "getsize", false},
      {asMethod(wrapGettype), "gettype", false},
      {asMethod(wrapStringify), "stringify", false},
      {asMethod(wrapStringify), "stringify_compressed", false},
      {asMethod(wrapStringify), "stringify_unformatted", false},
      {asMethod(wrapImport), "import_json", false},
      {asMethod(wrapImport), "import_yaml", false},
      {asMethod(wrapImport), "readany", false},
      {asMethod(wrapExport), "export_json", false},
      {asMethod(wrapExport), "export_yaml", false},
      {asMethod(edit<writeagainEdit>), "writeagain", false},
      {asMethod(edit<pullEdit>), "pull_from_coll", false},
      {asMethod(edit<pushEdit>), "push_to_coll", false},
  };
  // The name is compared through std::string because r.name is a plain pointer, and == on two
  // pointers would compare addresses.
  for (const Row &r : rows) {
    class_addmethod(c, r.m, r.name, atomtype_gimmeback, 0);
    if (r.name == std::string("stringify_unformatted"))
      class_addmethod(c, asMethod(wrapGetvaluetext), "getvaluetext", atomtype_cant, 0);
  }
  // A separate pass, as the method object can be looked up by name only once the method has been
  // added.
  for (const Row &r : rows)
    if (r.atomex)
      if (t_object *m = class_getmethod_object(c, gensym(r.name)))
        object_addattr(m, attribute_new_long("atomex", ps_long, 0, 1));
  dictobj_fileclass(c, true);
  // The name has a setter of its own because a new name also concerns the dictionary behind it;
  // quiet is stored straight into its field.
  class_addattr(c,
                attr_offset_new("name", ps_symbol, 0, nullptr, asMethod(dictobj_setname), offsetof(t_dictobj, name)));
  class_addattr(c, attr_offset_new("quiet", ps_char, 0, nullptr, nullptr, offsetof(t_dictobj, quiet)));
  c->flags |= 2 | CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_nobox, c);
  // Set last, so dictwrapClass never hands out a class that is still being built.
  g_wrapClass = c;
}

}  // namespace zel::data
