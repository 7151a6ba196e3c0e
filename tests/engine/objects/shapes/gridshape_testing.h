// What the grid-shape tests share: the engine started with its classes,
// grid shapes made by class name, their vertex matrix read cell by cell,
// and a geometry's views read back into plain arrays.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/objects/shapes/gridshape_internal.h"
#include "rvx/rvx_global.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"
#include "tests/support/test_console.h"

namespace gridtest {

inline t_rvx_gl_gridshape *newShape(const char *context = "") {
  return static_cast<t_rvx_gl_gridshape *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(context)));
}

using scenetest::setText;

// The attribute's value as text, numbers as "%g".
inline std::string getText(void *x, const char *name) {
  long n = 0;
  t_atom *a = nullptr;
  object_attr_getvalueof(x, gensym(name), &n, &a);
  std::string out;
  for (long i = 0; i < n; ++i) {
    if (i) out += " ";
    char buf[64];
    if (atom_gettype(a + i) == atomtype_sym)
      out += atom_getsym(a + i)->s_name;
    else
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a + i)), out += buf;
  }
  if (a) sysmem_freeptr(a);
  return out;
}

inline void *send(void *x, const char *message) { return object_method(x, gensym(message)); }
inline t_rvx_gl_geometry *geometryOf(void *x) { return static_cast<t_rvx_gl_geometry *>(send(x, "get_geometry")); }

// One vertex of the grid: 15 planes.
struct Vertex {
  float v[kGridshapePlanes];
  float p(int k) const { return v[k]; }
  float s() const { return v[3]; }
  float t() const { return v[4]; }
  float n(int k) const { return v[5 + k]; }
  float c(int k) const { return v[8 + k]; }
  float tan(int k) const { return v[12 + k]; }
};

// The grid as the vertex matrix holds it, rows of columns.
struct GridCopy {
  long columns = 0, rows = 0;
  std::vector<Vertex> cells;
  const Vertex &at(long i, long j) const { return cells[(size_t)(i * columns + j)]; }
};

inline GridCopy gridOf(t_rvx_gl_gridshape *x) {
  GridCopy g;
  t_rvx_matrix_info info;
  object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
  g.columns = info.dim[0];
  g.rows = info.dimcount > 1 ? info.dim[1] : 1;
  for (long i = 0; i < g.rows; ++i)
    for (long j = 0; j < g.columns; ++j) {
      Vertex v;
      std::memcpy(v.v, data + i * info.dimstride[1] + j * info.dimstride[0], sizeof v.v);
      g.cells.push_back(v);
    }
  return g;
}

// A geometry's data as plain arrays: components per vertex for each
// attribute (empty when the geometry has no such view) and its indices.
struct Views {
  std::vector<float> position, texcoord, normal, color, tangent;
  std::vector<uint32_t> index;
  long primitive = 0;
  long vertices() const { return (long)position.size() / 3; }
};

inline std::vector<float> viewOf(t_rvx_gl_geometry *g, const char *name, int components) {
  std::vector<float> out;
  vek::geometry::FloatView view;
  if (!vek::geometry::floatView(g, rvx_gl_buffer_list_index_for_symbol(gensym(name)), components, &view)) return out;
  for (int64_t k = 0; k < view.count; ++k)
    for (int c = 0; c < components; ++c) out.push_back(view.at(k)[c]);
  return out;
}

inline Views viewsOf(t_rvx_gl_geometry *g) {
  Views v;
  if (!g) return v;
  v.position = viewOf(g, "POSITION", 3);
  v.texcoord = viewOf(g, "TEXCOORD", 2);
  v.normal = viewOf(g, "NORMAL", 3);
  v.color = viewOf(g, "COLOR", 4);
  v.tangent = viewOf(g, "TANGENT", 3);
  vek::geometry::indexValues(g, &v.index);
  v.primitive = (long)g->primitive;
  return v;
}

// Every plane of every vertex is a finite number.
inline ::testing::AssertionResult allFinite(const GridCopy &g) {
  for (size_t k = 0; k < g.cells.size(); ++k)
    for (int p = 0; p < kGridshapePlanes; ++p)
      if (!std::isfinite(g.cells[k].v[p]))
        return ::testing::AssertionFailure() << "vertex " << k << " plane " << p << " is " << g.cells[k].v[p];
  return ::testing::AssertionSuccess();
}

// A fixture whose objects, made by class name, are freed newest first after
// each test; owned_ may also take objects made otherwise.
template <class T>
class OwningTest : public testing::Test {
 protected:
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
  }
  T *make(const char *className, const char *context) {
    auto *x = static_cast<T *>(rvx_object_new(gensym(className), gensym(context)));
    if (x) owned_.push_back(&x->ob);
    return x;
  }
  std::vector<t_object *> owned_;
};

// Grid shapes made by the test and freed at its end.
class Shapes : public OwningTest<t_rvx_gl_gridshape> {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_gridshape_init(), KERR_NONE);
  }
  t_rvx_gl_gridshape *shape(const char *context = "") { return make("rvx_gl_gridshape", context); }
  // Set shape and dim, then rebuild as the multiple object asks for it.
  GridCopy built(t_rvx_gl_gridshape *x, const char *shapeName, long columns, long rows) {
    setText(x, "shape", shapeName);
    setText(x, "dim", (std::to_string(columns) + " " + std::to_string(rows)).c_str());
    send(x, "multiple_draw_begin");
    return gridOf(x);
  }
};

// The texts of the console's lines so far.
inline std::vector<std::string> consoleTexts(const zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (const auto &line : console.lines()) out.push_back(line.text);
  return out;
}


}  // namespace gridtest
