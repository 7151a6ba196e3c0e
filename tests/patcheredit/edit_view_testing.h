// A stand-in patcher view for the editing tests: it holds "presentation",
// "locked", "gridsnap", "selectedboxes" and "selectedlines", answers
// "getvisiblecanvasrect", and writes "scrollviewtoshow" and "begineditbox"
// to its log.
#pragma once

#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

// Capacity of both selection arrays. The "selectbox" method stops adding at this count, and the
// two array attributes are declared with it as their maximum.
constexpr long kEditViewSelection = 64;

// The t_object comes first, so a pointer to the view and a pointer to its ob are interchangeable.
// The attributes reach the other fields by their offset.
struct EditView {
  t_object ob;
  long presentation;
  long locked;
  long gridsnap;
  // The count and the array after it form one attribute, so only the first selectedboxcount atoms
  // belong to the selection. The lines below work the same way.
  long selectedboxcount;
  t_atom selectedboxes[kEditViewSelection];
  long selectedlinecount;
  t_atom selectedlines[kEditViewSelection];
  double visible[4];
  double pointer[2];  // where "screen_to_canvas" puts any point
  t_jgraphics *g;     // what "getjgraphics" answers
  // Borrowed from the test; when it is null nothing is logged.
  std::vector<std::string> *log;
};

inline t_class *editViewClass() {
  // The lambda runs on the first call only, so the class is registered once however many views are
  // made.
  static t_class *c = [] {
    t_class *k = class_new("edittestview", nullptr, nullptr, sizeof(EditView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EditView *x, t_rect *r) {
                      *r = t_rect{x->visible[0], x->visible[1], x->visible[2], x->visible[3]};
                    }),
                    "getvisiblecanvasrect", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EditView *x, t_rect *r, void *) {
                      char line[128];
                      // %g drops trailing zeros, so a rectangle of 10, 20, 100, 50 is logged as
                      // "scrollviewtoshow 10 20 100 50".
                      std::snprintf(line, sizeof line, "scrollviewtoshow %g %g %g %g", r->x, r->y, r->width,
                                    r->height);
                      if (x->log) x->log->push_back(line);
                    }),
                    "scrollviewtoshow", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EditView *x, t_symbol *, long ac, t_atom *av) {
                      // Looks at the first atom only. With no argument, an argument that is not an
                      // object, or a box without an id, the log gets "begineditbox ?".
                      auto *box = ac > 0 && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av))
                                                                             : nullptr;
                      t_symbol *id = box ? jbox_get_id(box) : nullptr;
                      if (x->log) x->log->push_back(std::string("begineditbox ") + (id ? id->s_name : "?"));
                    }),
                    "begineditbox", atomtype_gimme, 0);
    // Adds to the selection without looking for duplicates; once the array is full, further boxes
    // are ignored.
    class_addmethod(k, zel::asMethod(+[](EditView *x, t_object *box) {
                      if (x->selectedboxcount < kEditViewSelection)
                        atom_setobj(x->selectedboxes + x->selectedboxcount++, box);
                    }),
                    "selectbox", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EditView *x) -> void * { return x->g; }), "getjgraphics", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EditView *x, double *px, double *py) {
                      *px = x->pointer[0];
                      *py = x->pointer[1];
                    }),
                    "screen_to_canvas", atomtype_cant, 0);
    // The field is picked by the first letter of the name: p, l, and anything else means gridsnap.
    // Another name in this list needs its own branch.
    for (const char *name : {"presentation", "locked", "gridsnap"})
      class_addattr(k, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr,
                                       name[0] == 'p'   ? offsetof(EditView, presentation)
                                       : name[0] == 'l' ? offsetof(EditView, locked)
                                                        : offsetof(EditView, gridsnap)));
    class_addattr(k, attr_offset_array_new("selectedboxes", gensym("atom"), kEditViewSelection, 0, nullptr, nullptr,
                                           offsetof(EditView, selectedboxcount), offsetof(EditView, selectedboxes)));
    class_addattr(k, attr_offset_array_new("selectedlines", gensym("atom"), kEditViewSelection, 0, nullptr, nullptr,
                                           offsetof(EditView, selectedlinecount), offsetof(EditView, selectedlines)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A new view showing (x, y, w, h) of the canvas; freed by the caller.
inline EditView *newEditView(double x = 0, double y = 0, double w = 1000, double h = 1000,
                             std::vector<std::string> *log = nullptr) {
  // Only the visible rectangle and the log are set here. A test that relies on "getjgraphics" or
  // "screen_to_canvas" sets g or pointer itself.
  auto *v = static_cast<EditView *>(object_alloc(editViewClass()));
  v->visible[0] = x;
  v->visible[1] = y;
  v->visible[2] = w;
  v->visible[3] = h;
  v->log = log;
  return v;
}

inline void selectBoxes(EditView *v, const std::vector<t_object *> &boxes) {
  // Replaces the selection, unlike "selectbox", which adds to it. An empty list just sets the
  // count to zero.
  v->selectedboxcount = (long)boxes.size();
  for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(v->selectedboxes + i, boxes[i]);
}

inline void selectLines(EditView *v, const std::vector<t_object *> &lines) {
  // Replaces the selected lines and leaves the selected boxes as they are.
  v->selectedlinecount = (long)lines.size();
  for (size_t i = 0; i < lines.size(); ++i) atom_setobj(v->selectedlines + i, lines[i]);
}

}  // namespace zel::test

namespace zel::test {

// Whether a console line with exactly this text arrived (taking none away).
inline bool consoleHas(const TestConsole &console, const std::string &text) {
  // Compares whole lines, whatever their kind.
  for (const ConsoleLine &l : console.lines())
    if (l.text == text) return true;
  return false;
}

}  // namespace zel::test
