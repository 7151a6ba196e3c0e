// What the parameter windows share: their hidden patchers and the theme
// colours of their tables.
#pragma once

#include "dataview/jdataview.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::tools::parameters {

// The attributes of a window patcher: its place, title, background and
// toolbar, not presented and not editable. The caller frees it.
t_dictionary *param_windows_attributes(const t_rect &rect, t_symbol *title, const t_jrgba &background,
                                       t_symbol *toolbarid);
// A locked patcher window without scrolling or menu, made from a
// dictionary of its attributes (outside any patcher being built); null when
// it cannot be made.
t_object *param_windows_newpatcher(t_dictionary *attributes);
// Gives a table's data view the theme colours of the inspector.
void param_windows_linkcolours(t_object *dataview);

// The tables are boxes holding a data view: T has the box ("box"), the data
// view ("dv") and the row height ("rowheight").

// A table of the class made from its box dictionary (none without one):
// the box, the dictionary's attributes, then the data view by `init`.
template <class T>
void *param_windows_newtable(t_class *c, long argc, t_atom *argv, void (*init)(T *)) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<T *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 71, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  init(x);
  jbox_ready(&x->box.ob);
  return x;
}

template <class T>
void param_windows_freetable(T *x) {
  if (x->dv) {
    object_detach_byptr(x, x->dv);
    freeobject(x->dv);
    x->dv = nullptr;
  }
  jbox_free(&x->box.ob);
}

// The table's "newpatcherview" and "freepatcherview": its data view shown
// in a view and taken away.
template <class T>
void param_windows_addviewmethods(t_class *c) {
  class_addmethod(c, zel::asMethod(+[](T *x, t_object *pv) {
                    if (x->dv) jdataview_patchervis(x->dv, pv, &x->box.ob);
                  }),
                  "newpatcherview", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(+[](T *x, t_object *pv) {
                    if (x->dv) jdataview_patcherinvis(x->dv, pv);
                  }),
                  "freepatcherview", atomtype_cant, 0);
}

}  // namespace zel::tools::parameters
