// What the handle's tests share: a recorder of what the handle's outlet
// sends, parsed into numbers, and the handle's pieces as they draw.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/gl_handle_internal.h"
#include "tests/engine/scene/mouse_testing.h"

namespace handletest {

struct Line {
  std::string selector;
  std::vector<double> values;
};

struct Heard {
  t_object ob;
  std::vector<Line> *lines;
};

inline t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("handletest_heard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    auto anything = +[](Heard *x, t_symbol *s, long n, t_atom *a) {
      Line l;
      l.selector = s->s_name;
      for (long i = 0; i < n; ++i) l.values.push_back(atom_getfloat(a + i));
      x->lines->push_back(l);
    };
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(anything)), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A box with an outlet corded to a recorder, attached to the handle.
struct Box {
  scenetest::Prop *box = nullptr;
  Heard *heard = nullptr;
  std::vector<Line> lines;
  void attach(t_object *handle) {
    box = scenetest::newProp("box");
    void *outlet = outlet_new(box, nullptr);
    heard = static_cast<Heard *>(object_alloc(heardClass()));
    heard->lines = &lines;
    outlet_add(outlet, heard);
    object_method(handle, gensym("ob3d_attach"), box, outlet);
  }
  void release() {
    if (heard) freeobject(&heard->ob);
    if (box) freeobject(&box->ob);
    heard = nullptr;
    box = nullptr;
  }
  // The values of the last message of the selector, or none.
  std::vector<double> last(const std::string &selector) const {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->selector == selector) return it->values;
    return {};
  }
  long count(const std::string &selector) const {
    long n = 0;
    for (const Line &l : lines) n += l.selector == selector;
    return n;
  }
};

// A "rotate" message (degrees and axis) as a unit quaternion x y z w.
inline std::vector<double> quatOf(const std::vector<double> &rotate) {
  if (rotate.size() != 4) return {};
  const double h = rotate[0] * M_PI / 360.0;
  double ax = rotate[1], ay = rotate[2], az = rotate[3];
  const double l = std::sqrt(ax * ax + ay * ay + az * az);
  if (l > 0) ax /= l, ay /= l, az /= l;
  return {ax * std::sin(h), ay * std::sin(h), az * std::sin(h), std::cos(h)};
}

// The two quaternions turn alike (q and -q are the same turn).
inline ::testing::AssertionResult sameTurn(const std::vector<double> &a, const std::vector<double> &b,
                                           double tolerance = 1e-3) {
  if (a.size() != 4 || b.size() != 4) return ::testing::AssertionFailure() << "not quaternions";
  double d = 0;
  for (int i = 0; i < 4; ++i) d += a[i] * b[i];
  if (std::fabs(std::fabs(d) - 1) < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "turns differ: " << ::testing::PrintToString(a) << " vs "
                                       << ::testing::PrintToString(b);
}

inline t_rvx_gl_handle *rec(t_object *handle) { return reinterpret_cast<t_rvx_gl_handle *>(handle); }

// Pieces as they draw, "<piece> <colour>".
inline std::vector<std::string> &drawn() {
  static std::vector<std::string> d;
  return d;
}
inline const char *pieceName(int piece) {
  static const char *const names[] = {"ringx", "ringy", "ringz", "axisx", "axisy", "axisz", "conex", "coney", "conez"};
  return piece >= 0 && piece < 9 ? names[piece] : "?";
}
inline std::string colourName(const float *c) {
  if (c[0] == 1 && c[1] == 0 && c[2] == 0) return "red";
  if (c[0] == 0 && c[1] == 1 && c[2] == 0) return "green";
  if (c[0] == 0 && c[1] == 0 && c[2] == 1) return "blue";
  if (c[0] == 0.5f && c[1] == 0.5f && c[2] == 0.5f) return "grey";
  char t[64];
  std::snprintf(t, sizeof t, "%g %g %g", c[0], c[1], c[2]);
  return t;
}
// The length of the modelview's x column at the last piece drawn.
inline double &drawnScale() {
  static double s = 0;
  return s;
}
inline void hearPieces(t_object *handle, int piece, const float *rgba) {
  drawn().push_back(std::string(pieceName(piece)) + " " + colourName(rgba));
  if (t_rvx_gl_state *state = rvx_ob3d_state_get(handle)) {
    const float *m = rvx_gl_state_modelview_matrix(state)->m;
    drawnScale() = std::sqrt((double)m[0] * m[0] + (double)m[1] * m[1] + (double)m[2] * m[2]);
  }
}

// A mouse record with command, shift and option as given.
inline t_rvx_gl_mouse_record mouseWith(long x, long y, long button, bool command, bool shift, bool option) {
  t_rvx_gl_mouse_record m = mousetest::mouseAt(x, y, button);
  atom_setlong(m.atoms + 3, command ? 1 : 0);
  atom_setlong(m.atoms + 4, shift ? 1 : 0);
  atom_setlong(m.atoms + 6, option ? 1 : 0);
  return m;
}

}  // namespace handletest
