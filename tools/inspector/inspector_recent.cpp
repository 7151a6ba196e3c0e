// The recently changed attributes: at most 4 box attributes and 10 per
// class, newest first, kept for the run and in "inspector_recent.zelpref"
// of the settings folder. The file is outside input: a key whose value is
// no array of names is skipped and each list is cut to its limit.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "tools/inspector/inspector_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/fifo.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

// Keeps one fifo of attribute names for box attributes and one per class, and moves them to and
// from a dictionary file. Adding, asking and listing all pick their fifo by class symbol, where a
// null class means the box list. Loading clears the lists first, then checks and trims each key's
// names before they fill a fifo; saving writes the lists back under the same keys. The preferences
// reach both through one client registered at start-up.
constexpr t_atom_long kBoxLimit = 4;
constexpr t_atom_long kClassLimit = 10;
constexpr const char *kFile = "inspector_recent.zelpref";

t_fifo *g_box = nullptr;
std::unordered_map<t_symbol *, t_fifo *> &byClass() {
  // Never destroyed: a static destructor would drop the lists unfreed at exit.
  static std::unordered_map<t_symbol *, t_fifo *> &lists = *new std::unordered_map<t_symbol *, t_fifo *>;
  return lists;
}

t_fifo *boxList() {
  if (!g_box) g_box = fifo_new(kBoxLimit);
  return g_box;
}

// With make false an unknown class gives null, so a mere question adds no empty list. A fifo that
// could not be made is not stored, and a later call tries again.
t_fifo *classList(t_symbol *cls, bool make) {
  auto it = byClass().find(cls);
  if (it != byClass().end()) return it->second;
  if (!make) return nullptr;
  t_fifo *f = fifo_new(kClassLimit);
  if (f) byClass()[cls] = f;
  return f;
}

// The make flag matters to class lists only; the box list is made on first use either way.
t_fifo *listFor(t_symbol *cls, bool make) { return cls ? classList(cls, make) : boxList(); }

// The array's names, or false when any element is no name.
bool names(t_dictionary *d, t_symbol *key, std::vector<t_atom> &out) {
  // On false, out may already hold the names read before the bad element, so the caller must drop
  // it.
  if (dictionary_entryisstring(d, key) || dictionary_entryisdictionary(d, key)) return false;
  long n = 0;
  t_atom *a = nullptr;
  if (dictionary_getatoms(d, key, &n, &a) != KERR_NONE || !a) return false;
  for (long i = 0; i < n; ++i) {
    const bool isString = atom_gettype(a + i) == atomtype_obj && atom_getobj(a + i) &&
                          object_classname(static_cast<t_object *>(atom_getobj(a + i))) == ps_string;
    if (atom_gettype(a + i) != atomtype_sym && !isString) return false;
    t_atom s;
    atom_setsym(&s, atom_getsym(a + i));
    out.push_back(s);
  }
  return true;
}

// The first of duplicates stays (the first element is the newest).
void fill(t_fifo *f, const std::vector<t_atom> &given, t_atom_long limit) {
  if (!f) return;
  std::vector<t_atom> atoms;
  for (const t_atom &a : given) {
    // The limit counts distinct names: with a limit of 4, a b a c d e gives a b c d.
    if ((t_atom_long)atoms.size() >= limit) break;
    const bool seen = std::any_of(atoms.begin(), atoms.end(), [&](const t_atom &b) { return atom_getsym(&b) == atom_getsym(&a); });
    if (!seen) atoms.push_back(a);
  }
  fifo_symbols_fromatoms(f, (long)atoms.size(), atoms.data(), 2);
}

void appendList(t_dictionary *d, t_symbol *key, t_fifo *f) {
  long n = 0;
  t_atom *a = nullptr;
  // A missing or empty list writes no key at all. The atoms come newest first, the order that
  // loading expects, and are freed here once appended.
  if (!f || fifo_symbols_toatoms_newestfirst(f, &n, &a) != KERR_NONE || !a || n <= 0) return;
  dictionary_appendatoms(d, key, n, a);
  sysmem_freeptr(a);
}

void preferencesClient(long event, short path) {
  if (event == 1) jinspector_loadrecent(path);
  else if (event == 2) jinspector_saverecent(path);
}

}  // namespace

void recent_init() {
  boxList();
  preferences_addclient(preferencesClient);
}

}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

void jinspector_addrecent(t_object *object, t_symbol *name, long isboxattr) {
  if (!object || !name) return;
  // A box attribute goes to the shared box list whatever the object's class is.
  if (t_fifo *f = listFor(isboxattr ? nullptr : object_classname(object), true)) fifo_add_unique(f, name);
}

long jinspector_isrecent(t_symbol *classname, t_symbol *name) {
  t_fifo *f = listFor(classname, false);
  return f && name && fifo_contains(f, name) ? 1 : 0;
}

t_zel_err jinspector_getrecent(t_symbol *classname, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  *count = 0;
  *atoms = nullptr;
  // With no list for the class the call still succeeds, with a count of 0 and null atoms.
  // Otherwise the caller frees the atoms.
  if (t_fifo *f = listFor(classname, false)) fifo_symbols_toatoms_newestfirst(f, count, atoms);
  return KERR_NONE;
}

void jinspector_clearrecent(void) {
  if (g_box) freeobject(reinterpret_cast<t_object *>(g_box));
  // Set to null so that the next use makes a new box list instead of touching the freed one.
  g_box = nullptr;
  for (auto &e : byClass()) freeobject(reinterpret_cast<t_object *>(e.second));
  byClass().clear();
}

t_zel_err jinspector_loadrecent(short path) {
  // The lists are emptied before the read, so a missing or unreadable file leaves them empty and
  // still counts as success.
  jinspector_clearrecent();
  t_dictionary *d = nullptr;
  if (dictionary_read(kFile, path, &d) != KERR_NONE || !d) return KERR_NONE;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  for (long i = 0; i < n; ++i) {
    std::vector<t_atom> atoms;
    if (!keys[i] || !keys[i]->s_name[0] || !names(d, keys[i], atoms)) continue;
    // The one key that is no class name: its names go to the box list with the smaller limit.
    const bool box = keys[i] == ps_jboxattr;
    fill(listFor(box ? nullptr : keys[i], true), atoms, box ? kBoxLimit : kClassLimit);
  }
  if (keys) dictionary_freekeys(d, n, keys);
  freeobject(reinterpret_cast<t_object *>(d));
  return KERR_NONE;
}

t_zel_err jinspector_saverecent(short path) {
  t_dictionary *d = dictionary_new();
  if (!d) return KERR_GENERIC;
  appendList(d, ps_jboxattr, g_box);
  for (auto &e : byClass()) appendList(d, e.first, e.second);
  const t_zel_err err = dictionary_write(d, kFile, path);
  freeobject(reinterpret_cast<t_object *>(d));
  return err;
}

}  // extern "C"
