// Partial documents of a patcher for copying: the boxes a set of monikers or
// ids names, written as "boxes"; cords named by monikers, each as its own
// {"patchline": ...} dictionary; and a whole patcher copied into another
// through one document, so ids that clash are renamed and the copied cords
// follow them.

#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

// The cord a moniker (or a cord itself) names in the patcher, else null.
t_object *cordNamed(t_object *patcher, const t_atom &a) {
  if (a.a_type != atomtype_obj || !atom_getobj(&a)) return nullptr;
  t_object *o = jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(&a)));
  return o && !object_isnogood(o) && asPatchline(o) ? o : nullptr;
}

t_dictionary *entryOf(const t_atom &a) {
  return a.a_type == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(&a)) : nullptr;
}

// "lines" of every cord of the source, in the order of its cord list; a
// cord that writes nothing is left out.
void appendAllLines(Patcher *source, t_dictionary *d) {
  std::vector<t_atom> cords;
  cords.reserve(source->lines ? (size_t)linklist_getsize(source->lines) : 0);
  linklist_funall(source->lines, zel::asMethod(+[](t_object *cord, std::vector<t_atom> *out) -> long {
                    t_atom a;
                    atom_setobj(&a, cord);
                    out->push_back(a);
                    return 0;
                  }),
                  &cords);
  std::vector<t_atom> kept;
  t_atom *entries = nullptr;
  if (!cords.empty() &&
      jpatcher_linestodictionaries(&source->ob, (long)cords.size(), cords.data(), &entries) == 0) {
    for (size_t i = 0; i < cords.size(); ++i) {
      t_dictionary *entry = entryOf(entries[i]);
      if (!entry) continue;
      t_object *line = nullptr;
      if (dictionary_getdictionary(entry, ps_patchline, &line) == KERR_NONE && line &&
          dictionary_getentrycount(reinterpret_cast<t_dictionary *>(line)) > 0)
        kept.push_back(entries[i]);
      else
        freeobject(reinterpret_cast<t_object *>(entry));
    }
    sysmem_freeptr(entries);
  }
  if (dictionary_appendatoms(d, ps_lines, (long)kept.size(), kept.data()) != KERR_NONE)
    for (const t_atom &a : kept) freeobject(reinterpret_cast<t_object *>(entryOf(a)));
}

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

long jpatcher_pastefrompatcher(t_object *patcher, t_object *source) {
  Patcher *from = asPatcher(source);
  if (!asPatcher(patcher) || !from) return 0;
  t_dictionary *d = dictionary_new();
  if (!d) return 0;
  jpatcher_doappendboxestodictionary(source, d, 0);
  appendAllLines(from, d);
  jpatcher_pastefromdictionary(patcher, d);
  freeobject(reinterpret_cast<t_object *>(d));
  return 0;
}

long jpatcher_appendboxestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *atoms) {
  if (!asPatcher(patcher) || !d) return KERR_GENERIC;
  jpatcher_box_pushtemp(patcher);
  jpatcher_box_cleartemp(patcher);
  if (count > 0 && atoms) jpatcher_box_marktemp(patcher, count, atoms);
  const long err = jpatcher_doappendboxestodictionary(patcher, d, 1);
  jpatcher_box_poptemp(patcher);
  return err;
}

long jpatcher_linestodictionaries(t_object *patcher, long count, t_atom *atoms, t_atom **out) {
  if (out) *out = nullptr;
  if (!patcher || count <= 0 || !atoms || !out) return -1;
  // Cleared, so a slot for an atom that names no cord reads as nothing.
  auto *result = static_cast<t_atom *>(sysmem_newptrclear((long)sizeof(t_atom) * count));
  if (!result) return -1;
  for (long i = 0; i < count; ++i) {
    t_object *cord = cordNamed(patcher, atoms[i]);
    if (!cord) continue;
    t_dictionary *entry = dictionary_new();
    t_dictionary *line = entry ? dictionary_new() : nullptr;
    if (!line) {
      if (entry) freeobject(reinterpret_cast<t_object *>(entry));
      continue;
    }
    dictionary_readonly(entry, 1);
    dictionary_readonly(line, 1);
    dictionary_appenddictionary(entry, ps_patchline, reinterpret_cast<t_object *>(line));
    object_method(cord, ps_appendtodictionary, line);
    atom_setobj(result + i, entry);
  }
  *out = result;
  return 0;
}

}  // extern "C"
