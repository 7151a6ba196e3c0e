// Element names: class -> id -> label, read once from the element file.
// Labels are translated as they are read, so a look-up is a plain find.

#include "zel/localize.h"

#include <map>

#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"

namespace {

// Null id -> label entry: an element without "label".
using Elements = std::map<t_symbol *, t_symbol *>;

// Null until an "interfaces" folder was found: every look-up gives the id.
std::map<t_symbol *, Elements> *g_classes = nullptr;

t_dictionary *asDictionary(const t_atom *a) {
  return atomisdictionary(a) ? reinterpret_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
}

}  // namespace

extern "C" {

// May be run again: the table is emptied and refilled. Without the folder it is deleted, and
// look-ups fall back to ids. A file that can't be read leaves the table empty, as the result of
// the read is not passed on.
void localize_init(void) {
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) {
    delete g_classes;
    g_classes = nullptr;
    return;
  }
  if (!g_classes)
    g_classes = new std::map<t_symbol *, Elements>();
  else
    g_classes->clear();
  localize_interface_fromjsonfile("zelelements.json", folder);
}

t_zel_err localize_interface_fromjsonfile(const char *filename, short path) {
  t_dictionary *d = nullptr;
  const t_zel_err err = dictionary_read(filename, path, &d);
  // A read that reports success but delivers no dictionary is turned into a generic error.
  if (err != KERR_NONE || !d) return err != KERR_NONE ? err : KERR_GENERIC;
  long n = 0;
  t_atom *entries = nullptr;
  if (dictionary_getatoms(d, ps_zelelements, &n, &entries) == KERR_NONE)
    for (long i = 0; i < n; ++i)
      if (t_dictionary *entry = asDictionary(entries + i)) localize_class_fromdictionary(entry);
  // Freed after the loop, because the entries are read while the dictionary is still alive.
  freeobject(reinterpret_cast<t_object *>(d));
  return KERR_NONE;
}

// Fills the table of one class. A dictionary without a class name is skipped and still counts as
// success, so one bad entry does not stop the rest.
t_zel_err localize_class_fromdictionary(t_dictionary *d) {
  t_symbol *cls = nullptr;
  if (!d || dictionary_getsym(d, ps_class, &cls) != KERR_NONE || !cls) return KERR_NONE;
  if (!g_classes) g_classes = new std::map<t_symbol *, Elements>();
  Elements &table = (*g_classes)[cls];
  // A later entry for the same class replaces the earlier one whole; the two are not merged.
  table.clear();
  long n = 0;
  t_atom *elements = nullptr;
  if (dictionary_getatoms(d, ps_elements, &n, &elements) != KERR_NONE) return KERR_NONE;
  for (long i = 0; i < n; ++i) {
    t_dictionary *e = asDictionary(elements + i);
    t_symbol *id = nullptr;
    if (!e || dictionary_getsym(e, ps_id, &id) != KERR_NONE || !id) continue;
    t_symbol *label = nullptr;
    if (dictionary_getsym(e, ps_label, &label) == KERR_NONE && label) {
      t_symbol *tr = symbol_tr(label);
      // Without a translation the label is kept as written. If an id occurs twice, the later
      // element wins.
      table[id] = tr ? tr : label;
    } else {
      table[id] = nullptr;
    }
  }
  return KERR_NONE;
}

// Presets text to the id's own name, or "" for a null id, so a caller may show it even when the
// result is -1. The result 0 means a label was found; an element stored without one counts as not
// found.
long localize_lookupstring(t_symbol *classname, t_symbol *id, const char **text) {
  if (!text) return -1;
  *text = id ? id->s_name : "";
  if (!g_classes || !classname || !id) return -1;
  auto c = g_classes->find(classname);
  if (c == g_classes->end()) return -1;
  auto e = c->second.find(id);
  if (e == c->second.end() || !e->second) return -1;
  *text = e->second->s_name;
  return 0;
}

}  // extern "C"
