// What the textured-surface tests share: frames drawn by a render object
// into a 64 x 48 matrix, read back pixel by pixel, named ARGB matrices
// filled cell by cell, and the console's lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/shapes/surfaces_internal.h"
#include "engine/objects/shapes/surfaceclasses_testing.h"
#include "zel/qelem.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"

namespace surfacetest {

using scenetest::setText;
using gridtest::getText;

// A registered matrix of the given planes, type and dimensions.
inline t_object *newMatrixOf(const char *name, long planes, const char *type, std::vector<long> dims) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.planecount = planes;
  info.type = gensym(type);
  info.dimcount = (long)dims.size();
  for (size_t i = 0; i < dims.size(); ++i) info.dim[i] = dims[i];
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  return m ? static_cast<t_object *>(rvx_object_register(m, gensym(name))) : nullptr;
}

// Sets the char ARGB cell at x, y of a 2-D matrix.
inline void setCell(t_object *m, long x, long y, const unsigned char argb[4]) {
  t_rvx_matrix_info info = vek::test::infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  std::memcpy(data + y * info.dimstride[1] + x * info.dimstride[0], argb, 4);
}

// Fills every byte of a char matrix.
inline void fillBytes(t_object *m, unsigned char value) {
  t_rvx_matrix_info info = vek::test::infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  std::memset(data, value, (size_t)info.size);
}

inline std::vector<std::string> texts(const zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (const auto &line : console.lines()) out.push_back(line.text);
  return out;
}

inline bool saw(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &t : texts(console))
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// Typed message with symbol atoms parsed from text ("" for none).
inline t_zel_err typed(void *x, const char *selector, const std::vector<std::string> &words) {
  std::vector<t_atom> a(words.size());
  for (size_t i = 0; i < words.size(); ++i) atom_setsym(&a[i], gensym(words[i].c_str()));
  t_atom rv;
  atom_setlong(&rv, 0);
  const t_zel_err err = object_method_typed(x, gensym(selector), (long)a.size(), a.empty() ? nullptr : a.data(), &rv);
  // Messages deferred to the low queue run now.
  sched_dequeue();
  return err;
}

// Frames of a render into the 64 x 48 matrix; objects in owned_ are freed
// newest first.
class SurfaceFrame : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    setText(render_, "erase_color", "0 0 1 1");
  }
  void TearDown() override {
    vek::surfaces::textureClass() = gensym("rvx_gl_texture");
    scenetest::Frame::TearDown();
  }
  t_object *make(const char *className) {
    auto *x = static_cast<t_object *>(rvx_object_new(gensym(className), gensym(name_.c_str())));
    if (x) owned_.push_back(x);
    return x;
  }
  // Red, green and blue of the pixel at x, y (row 0 at the top).
  std::vector<int> rgb(long x, long y) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix_, x, y).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return {v[1], v[2], v[3]};
  }
};

}  // namespace surfacetest
