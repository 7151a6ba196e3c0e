// What the sketch tests share: a sketch drawn by a render object into a
// 64 x 48 off-screen frame, commands sent as text, and the draw items of
// the last replay read back as plain values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/sketch/sketch_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/support/test_console.h"
#include "zel/linklist.h"

namespace sketchtest {

using gridtest::setText;

// Sends "selector atoms..." to the object; the dispatch's answer.
inline t_zel_err sendText(void *x, const std::string &text) {
  const size_t space = text.find(' ');
  const std::string selector = text.substr(0, space);
  long n = 0;
  t_atom *a = nullptr;
  if (space != std::string::npos) atom_setparse(&n, &a, text.c_str() + space + 1);
  const t_zel_err err = object_method_typed(x, gensym(selector.c_str()), n, a, nullptr);
  if (a) sysmem_freeptr(a);
  return err;
}

// One geometry's arrays; position components as the geometry holds them.
struct Geometry {
  long primitive = -1;
  int components = 0;
  std::vector<float> position, normal, texcoord, color;
  std::vector<uint32_t> index;
  long vertices() const { return components ? (long)position.size() / components : 0; }
  std::array<float, 3> at(long k) const {
    return {position[(size_t)(k * components)], position[(size_t)(k * components + 1)],
            position[(size_t)(k * components + 2)]};
  }
};

struct Item {
  bool hasGeometry = false;
  Geometry geometry;
  std::array<float, 16> matrix{};
  std::array<float, 4> color{};
  std::string command, object;
  int raw = 0;
};

inline Geometry geometryOf(t_rvx_gl_geometry *g) {
  Geometry out;
  out.primitive = (long)g->primitive;
  vek::geometry::FloatView view;
  const long slot = rvx_gl_buffer_list_index_for_symbol(gensym("POSITION"));
  if (vek::geometry::floatView(g, slot, 3, &view)) {
    out.components = view.components >= 4 ? 4 : 3;
    out.position = gridtest::viewOf(g, "POSITION", out.components);
  }
  out.normal = gridtest::viewOf(g, "NORMAL", 3);
  out.texcoord = gridtest::viewOf(g, "TEXCOORD", 2);
  out.color = gridtest::viewOf(g, "COLOR", 4);
  vek::geometry::indexValues(g, &out.index);
  return out;
}

inline std::vector<Item> itemsOf(t_rvx_gl_sketch *x) {
  std::vector<Item> out;
  t_linklist *list = x->state.geometry_list;
  for (long i = 0; auto *d = static_cast<t_rvx_gl_sketch_drawitem *>(linklist_getindex(list, i)); ++i) {
    Item it;
    if (d->geometry) {
      it.hasGeometry = true;
      it.geometry = geometryOf(d->geometry);
    }
    for (int k = 0; k < 16; ++k) it.matrix[(size_t)k] = d->matrix.m[k];
    for (int k = 0; k < 4; ++k) it.color[(size_t)k] = d->color[k];
    if (d->command) it.command = d->command->name->s_name;
    if (d->object_name) it.object = d->object_name->s_name;
    it.raw = d->raw;
    out.push_back(it);
  }
  return out;
}

// The names of the command list's elements, in order, with their enabled
// values as "name" or "name-off".
inline std::vector<std::string> commandsOf(t_rvx_gl_sketch *x) {
  std::vector<std::string> out;
  auto *list = static_cast<t_linklist *>(object_method(x, gensym("getcmdlist")));
  for (long i = 0; auto *e = static_cast<t_rvx_gl_cmd_elem *>(linklist_getindex(list, i)); ++i)
    out.push_back(std::string(e->name->s_name) + (e->enabled ? "" : "-off"));
  return out;
}

inline std::vector<std::string> consoleTexts(const zel::test::TestConsole &console) {
  return gridtest::consoleTexts(console);
}

// A sketch in a context drawn by a render into a 64 x 48 matrix.
class Frame : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_vek_sketch_init(), KERR_NONE);
    name_ = std::string("sketchframe_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    matrix_ = vek::test::newMatrix(name_.c_str(), 64, 48);
    ASSERT_NE(matrix_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name_.c_str())));
    ASSERT_NE(render_, nullptr);
    setText(render_, "erase_color", "0 0 0 1");
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
    sketch_ = make(name_.c_str());
    ASSERT_NE(sketch_, nullptr);
  }
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    owned_.clear();
    if (render_) object_free(render_);
    if (matrix_) object_free(matrix_);
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  t_rvx_gl_sketch *make(const char *context) {
    auto *x = static_cast<t_rvx_gl_sketch *>(rvx_object_new(gensym("rvx_gl_sketch"), gensym(context)));
    if (x) owned_.push_back(&x->ob);
    return x;
  }
  void keep(t_object *o) { owned_.push_back(o); }
  void send(const std::vector<std::string> &commands, t_rvx_gl_sketch *x = nullptr) {
    for (const std::string &c : commands) sendText(x ? x : sketch_, c);
  }
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // The items after the commands were sent to a fresh list and drawn.
  std::vector<Item> drawn(const std::vector<std::string> &commands) {
    sendText(sketch_, "reset");
    send(commands);
    frame();
    return itemsOf(sketch_);
  }
  t_rvx_gl_state *state() { return rvx_gl_scenegraph_getstate(rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()))); }
  // Red, green and blue of the pixel at x, y (row 0 at the top).
  std::array<int, 3> rgb(long px, long py) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix_, px, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return {v[1], v[2], v[3]};
  }
  std::string name_;
  t_object *matrix_ = nullptr;
  t_object *render_ = nullptr;
  t_rvx_gl_sketch *sketch_ = nullptr;
  std::vector<t_object *> owned_;
};

}  // namespace sketchtest
