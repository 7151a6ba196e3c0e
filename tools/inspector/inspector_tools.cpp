// The tools of a row (back to the default, the named default or the frozen
// value, each one undoable change) and copying a row's value to the
// clipboard as copied attributes.
#include "dataview/jdataview.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/atom.h"
#include "zel/defaults.h"
#include "zel/dictionary.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

// Finds a value for a row from one of several sources and applies it as a single change, or packs
// the selected row's value for the clipboard. The three tools share a wrapper that opens the
// change, runs the set, and closes it only if the inspector survived. Values fetched as atoms sit
// in a small holder that frees them on every way out.
struct Value {
  long count = 0;
  t_atom *atoms = nullptr;
  // Tells the destructor whether to free the atoms. It starts as owned; a defaults lookup may
  // overwrite it when the atoms belong to someone else.
  char owned = 1;
  ~Value() {
    if (atoms && owned) sysmem_freeptr(atoms);
  }
};

// Runs a set as the value column does: one change, then the cell redrawn.
template <typename F>
void asOneChange(t_inspector *x, t_attreditor *r, F set) {
  // The flag is held by its own reference because the set can free the inspector and its peer;
  // after that x may only be touched if the flag is still true.
  std::shared_ptr<bool> alive = x->peer->alive;
  beginChange(x, r);
  const bool stillHere = set();
  if (!*alive) return;
  endChange(x);
  if (stillHere && x->dv && r->shown) jdataview_redrawcell(x->dv, ps_value, r);
}

t_object *controllerFor(t_object *o) {
  // A patcher is its own starting point; a box is asked for the patcher it sits in.
  t_object *patcher = isPatcher(o) ? o : jbox_get_patcher(o);
  return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

}  // namespace
}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

void jinspector_tool_default(t_inspector *x, t_attreditor *r) {
  if (!x || !r) return;
  const bool styled = objectlist_allhavestyle(r->list) != 0;
  // Without a prototype value or a style on all objects there is no default to go back to.
  if (!r->hasprototype && !styled) return;
  t_object *o = firstObject(r);
  asOneChange(x, r, [&]() -> bool {
    Value v;
    // The sources are tried in order: a dynamic colour's default, the inherited style, the named
    // defaults, then the class prototype. The first that answers ends the tool.
    if (rowEditorType(r) == ps_rgba &&
        object_attr_dynamiccolor_getdefaultatoms(o, r->name, &v.count, &v.atoms) == KERR_NONE && v.atoms && v.count > 0)
      return setRowValue(x, r, v.count, v.atoms);
    // Atoms left by a refused colour lookup are freed and cleared here, since the holder is used
    // again below and must not free them twice.
    if (v.atoms) sysmem_freeptr(v.atoms);
    v.atoms = nullptr;
    if (styled) {
      objectlist_setinherited(r->list, r->name, controllerFor(o), 1);
      return true;
    }
    if (defaults_attr_getvalueof(o, r->name, &v.count, &v.atoms, &v.owned) == KERR_NONE && v.atoms)
      return setRowValue(x, r, v.count, v.atoms);
    v.atoms = nullptr;
    t_dictionary *proto = dictionary_prototypefromclass(object_class(o));
    long n = 0;
    t_atom *a = nullptr;
    // True means that the inspector is still there, not that a value was set, so the cell is
    // redrawn either way.
    if (!proto || dictionary_getatoms(proto, r->name, &n, &a) != KERR_NONE || !a) return true;
    // The atoms belong to the prototype dictionary, so the set gets a copy.
    std::vector<t_atom> copy(a, a + n);
    return setRowValue(x, r, n, copy.data());
  });
}

void jinspector_tool_settonamedvalue(t_inspector *x, t_attreditor *r) {
  if (!x || !r) return;
  Value v;
  // The first object that has a named default supplies the value for the whole row; null members
  // are passed over.
  for (t_atom_long i = 0; i < r->list->count && !v.atoms; ++i)
    if (r->list->members[i] &&
        defaults_attr_getvalueof(r->list->members[i], r->name, &v.count, &v.atoms, &v.owned) != KERR_NONE)
      v.atoms = nullptr;
  if (!v.atoms) return;
  asOneChange(x, r, [&] { return setRowValue(x, r, v.count, v.atoms); });
}

void jinspector_tool_settofrozenvalue(t_inspector *x, t_attreditor *r) {
  if (!x || !r) return;
  Value v;
  // Objects whose attribute is not frozen are skipped, so the first frozen value found is the one
  // applied to the row.
  for (t_atom_long i = 0; i < r->list->count && !v.atoms; ++i)
    if (t_object *o = r->list->members[i]; o && object_attr_frozen(o, r->name) &&
                                           object_attr_getvalueof_frozen(o, r->name, 1, &v.count, &v.atoms) != KERR_NONE)
      v.atoms = nullptr;
  if (!v.atoms) return;
  asOneChange(x, r, [&] { return setRowValue(x, r, v.count, v.atoms); });
}

void jinspector_copy(t_inspector *x) {
  if (!x || !x->dv) return;
  void **rows = jdataview_getselectedrowsforview(x->dv, nullptr);
  auto *r = rows ? static_cast<t_attreditor *>(rows[0]) : nullptr;
  // Only the array is freed, not the rows in it. The first selected row is the one copied.
  if (rows) sysmem_freeptr(rows);
  if (!r) return;
  // Text selected inside the cell takes precedence over the row's value.
  if (jdataview_iscelltextselected(x->dv, 1)) {
    jdataview_cellcopy(x->dv);
    return;
  }
  t_object *o = firstObject(r);
  const bool fill = object_attr_getfill(o, r->name) != 0;
  // A colour row counts as themed when it is a plain colour, or a fill whose dynamic colour is on.
  // Such a row is read with the extended getter below; other fills are written out as a fill
  // dictionary.
  const bool themed = rowEditorType(r) == ps_rgba && (!fill || object_attr_dynamiccolor_geton(o, r->name));
  t_dictionary *attrs = dictionary_new();
  if (!attrs) return;
  t_fillspec fs{};
  if (fill && !themed && object_attr_getfillspec(o, r->name, &fs) == KERR_NONE) {
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&fs, d);
    fill_appendtodictionary(d, r->name, attrs);
    freeobject(reinterpret_cast<t_object *>(d));
  } else {
    Value v;
    const t_zel_err err = themed ? object_attr_getvalueof_ext(o, r->name, &v.count, &v.atoms)
                                 : object_attr_getvalueof(o, r->name, &v.count, &v.atoms);
    if (err != KERR_NONE || !v.atoms || v.count <= 0) {
      freeobject(reinterpret_cast<t_object *>(attrs));
      return;
    }
    // One atom is stored as a single value and several as an array, so the entry keeps the shape
    // of the attribute.
    if (v.count == 1)
      dictionary_appendatom(attrs, r->name, v.atoms);
    else
      dictionary_appendatoms(attrs, r->name, v.count, v.atoms);
  }
  t_dictionary *outer = dictionary_new();
  // From here attrs belongs to outer, so only outer is freed at the end; the early return above
  // still had to free attrs itself.
  dictionary_appenddictionary(outer, ps_attributes, reinterpret_cast<t_object *>(attrs));
  if (auto *clip = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard))) {
    object_method(clip, ps_fromdictionary, outer);
    freeobject(clip);
  }
  freeobject(reinterpret_cast<t_object *>(outer));
}

}  // extern "C"
