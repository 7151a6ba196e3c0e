// The class "yaml" (name space "nobox") that dictionaries reach by name for
// YAML files, over yaml-cpp. A mapping is a dictionary (keys in order), a
// sequence an atom array that owns its objects, null the nothing atom;
// plain scalars read as integers, floats, true (1) and false (0) where they
// parse so, every other scalar as a t_string. Texts and symbols are written
// double-quoted, so they read back as texts whatever they look like.
// yaml-cpp throws; nothing leaves this file but result codes.

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/files/path_file_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/sysfile.h"
#include "zel/zelstring.h"

namespace {

using namespace zel::dictionary;

// ---- reading

// Objects made while reading are freed unless handed on.
struct Made {
  t_object *ob = nullptr;
  ~Made() {
    if (ob) freeobject(ob);
  }
  t_object *release() {
    t_object *o = ob;
    ob = nullptr;
    return o;
  }
};

// What one document may make. An alias stands for its node again wherever
// it is used, so a short text can name more values than memory holds: the
// values made are counted and the read stops past the budget, which a
// document without aliases never reaches (each value takes at least a byte).
struct Budget {
  long long left;
  bool exceeded = false;
  bool tooDeep = false;
  bool spend() {
    if (left-- > 0) return true;
    exceeded = true;
    return false;
  }
};

constexpr long long kMinValues = 1000000;

t_dictionary *toDictionary(const YAML::Node &map, Budget &budget);

bool plainNumber(const std::string &text, t_atom *a) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    long long n = std::stoll(text, &used, 10);
    if (used == text.size()) {
      atom_setlong(a, n);
      return true;
    }
    double x = std::stod(text, &used);
    if (used == text.size()) {
      atom_setfloat(a, x);
      return true;
    }
  } catch (const std::exception &) {
  }
  return false;
}

// A scalar's atom; a text comes as a new t_string the caller owns.
void scalarAtom(const YAML::Node &node, t_atom *a) {
  const std::string &text = node.Scalar();
  if (node.Tag() != "!") {
    if (plainNumber(text, a)) return;
    if (text == "true" || text == "false") {
      atom_setlong(a, text == "true" ? 1 : 0);
      return;
    }
  }
  atom_setobj(a, string_new(text.c_str()));
}

void freeAtoms(std::vector<t_atom> &atoms) {
  for (t_atom &a : atoms)
    if (a.a_type == atomtype_obj && a.a_w.w_obj) freeobject(a.a_w.w_obj);
}

bool toAtom(const YAML::Node &node, t_atom *a, Budget &budget);

// A sequence as an atom array that owns the objects among its atoms.
bool toArray(const YAML::Node &node, t_atom *a, Budget &budget) {
  std::vector<t_atom> atoms;
  for (const YAML::Node &item : node) {
    t_atom element;
    if (!toAtom(item, &element, budget)) {
      freeAtoms(atoms);
      return false;
    }
    atoms.push_back(element);
  }
  t_atomarray *array = atomarray_new((long)atoms.size(), atoms.data());
  if (!array || atomarray_getsize(array) != (t_atom_long)atoms.size()) {
    if (array) freeobject(reinterpret_cast<t_object *>(array));
    freeAtoms(atoms);
    return false;
  }
  atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
  atom_setobj(a, array);
  return true;
}

// Any node as one atom; objects belong to the caller. False when a part
// cannot be made or the document goes past its budget or depth.
bool toAtom(const YAML::Node &node, t_atom *a, Budget &budget) {
  if (!budget.spend()) return false;
  zel::nesting::Level level;
  if (!level.ok()) {
    budget.tooDeep = true;
    return false;
  }
  switch (node.Type()) {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      a->a_type = atomtype_nothing;
      a->a_w.w_long = 0;
      return true;
    case YAML::NodeType::Scalar:
      scalarAtom(node, a);
      return a->a_type != atomtype_obj || a->a_w.w_obj;
    case YAML::NodeType::Map: {
      t_dictionary *d = toDictionary(node, budget);
      atom_setobj(a, d);
      return d != nullptr;
    }
    case YAML::NodeType::Sequence:
      return toArray(node, a, budget);
  }
  return false;
}

t_dictionary *toDictionary(const YAML::Node &map, Budget &budget) {
  Made d;
  d.ob = reinterpret_cast<t_object *>(dictionary_new());
  if (!d.ob) return nullptr;
  for (const auto &pair : map) {
    if (!pair.first.IsScalar()) return nullptr;
    t_atom value;
    if (!toAtom(pair.second, &value, budget)) return nullptr;
    t_symbol *key = gensym(pair.first.Scalar().c_str());
    if (dictionary_appendatom(reinterpret_cast<t_dictionary *>(d.ob), key, &value) != KERR_NONE) {
      if (value.a_type == atomtype_obj && value.a_w.w_obj) freeobject(value.a_w.w_obj);
      return nullptr;
    }
  }
  return reinterpret_cast<t_dictionary *>(d.release());
}

// ---- writing

void emitDictionary(YAML::Emitter &out, t_dictionary *d);

void emitAtom(YAML::Emitter &out, const t_atom &a) {
  zel::nesting::Level level;
  if (!level.ok()) {
    out << YAML::Null;
    return;
  }
  switch (a.a_type) {
    case atomtype_long:
      out << (long long)a.a_w.w_long;
      return;
    case atomtype_float:
      out << a.a_w.w_float;
      return;
    case atomtype_sym:
      out << YAML::DoubleQuoted << (a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
      return;
    case atomtype_semi:
    case atomtype_comma:
    case atomtype_dollar:
    case atomtype_dollsym:
      out << YAML::DoubleQuoted << atom_string(&a);
      return;
    case atomtype_obj:
      break;
    default:
      out << YAML::Null;
      return;
  }
  if (holdsClass(a, symString())) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    out << YAML::DoubleQuoted << (text ? text : "");
  } else if (holdsClass(a, symDictionary())) {
    emitDictionary(out, reinterpret_cast<t_dictionary *>(a.a_w.w_obj));
  } else if (holdsClass(a, symAtomarray())) {
    long count = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &count, &atoms);
    out << YAML::Flow << YAML::BeginSeq;
    for (long i = 0; i < count; ++i) emitAtom(out, atoms[i]);
    out << YAML::EndSeq;
  } else {
    // Other objects have no text form.
    out << YAML::Null;
  }
}

void *emitEntry(t_dictionary_entry *e, YAML::Emitter *out) {
  *out << YAML::Key << YAML::DoubleQuoted << (e->key ? e->key->s_name : "") << YAML::Value;
  emitAtom(*out, e->value);
  return nullptr;
}

void emitDictionary(YAML::Emitter &out, t_dictionary *d) {
  out << YAML::BeginMap;
  dictionary_funall(d, zel::asMethod(emitEntry), &out);
  out << YAML::EndMap;
}

// ---- the class

t_zel_err yamlRead(t_object *, const char *filename, t_atom_long path, t_dictionary **d) {
  if (!d) return KERR_GENERIC;
  *d = nullptr;
  if (!filename) return KERR_GENERIC;
  zel::sysmem::Handle text;
  if (t_zel_err err = readTextFile(filename, (short)path, text)) return err;
  const auto size = (long long)sysmem_handlesize(text.get());
  Budget budget{std::max(kMinValues, 2 * size)};
  try {
    YAML::Node root = YAML::Load(*text.get());
    if (!root.IsMap()) return KERR_GENERIC;
    *d = toDictionary(root, budget);
  } catch (const std::exception &e) {
    cpost("dictionary_yamlread error in %s: %s\n", filename, e.what());
    return KERR_GENERIC;
  }
  if (budget.exceeded)
    error("%s: YAML document makes more than %lld values (aliases repeat their node), not read", filename,
          std::max(kMinValues, 2 * size));
  else if (budget.tooDeep)
    error("%s: YAML document nested deeper than %ld levels, not read", filename, zel::nesting::kMaxDepth);
  return *d ? KERR_NONE : KERR_GENERIC;
}

t_zel_err yamlWrite(t_object *, t_dictionary *d, const char *filename, t_atom_long path) {
  if (!d || !filename) return KERR_GENERIC;
  std::string text;
  try {
    YAML::Emitter out;
    zel::nesting::Level outer;
    emitDictionary(out, d);
    if (outer.refused()) {
      error("%s: dictionary nested deeper than %ld levels, not written", filename, zel::nesting::kMaxDepth);
      return KERR_GENERIC;
    }
    if (!out.good()) return KERR_GENERIC;
    text = std::string(out.c_str()) + "\n";
  } catch (const std::exception &) {
    return KERR_GENERIC;
  }
  zel::files::Replacement file;
  if (short err = file.open(filename, (short)path)) {
    error("error %d writing %s", err, filename);
    return err;
  }
  auto count = (t_ptr_size)text.size();
  if (t_zel_err err = sysfile_write(file.file(), &count, text.data())) return err;
  return file.commit();
}

void *yamlNew() {
  t_class *c = class_findbyname(ps_nobox, ps_yaml);
  return c ? object_alloc(c) : nullptr;
}

}  // namespace

namespace zel::dictionary {

void yamlInitClass() {
  static t_class *const c = [] {
    t_class *k = class_new("yaml", zel::asMethod(yamlNew), nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(yamlRead), "dictionary_yamlread", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(yamlWrite), "dictionary_yamlwrite", atomtype_cant, 0);
    class_register(ps_nobox, k);
    return k;
  }();
  (void)c;
}

}  // namespace zel::dictionary
