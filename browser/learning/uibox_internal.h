// The plain drawing boxes of the learning windows (bubbles, panels, masks,
// buttons): made from their box dictionary, and where they are in a view.
#pragma once

#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/jbox.h"
#include "zel/object.h"

namespace zel::learning::uibox {

// A box of class c (a struct whose first member is a t_jbox named box) made
// from the dictionary among the arguments; null without one.
template <class T>
T *make(t_class *c, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<T *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, boxflag_nodrawbox, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// The box's rectangle in the view, else its patching rectangle.
inline t_rect rectIn(t_object *box, t_object *view) {
  t_rect r{0, 0, 0, 0};
  if (!view || jbox_get_rect_for_view(box, view, &r) != KERR_NONE) jbox_get_patching_rect(box, &r);
  return r;
}

}  // namespace zel::learning::uibox
