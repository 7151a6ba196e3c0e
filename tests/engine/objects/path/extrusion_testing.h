// What the extrusion tests share: a current GL state to emit into, the
// strip geometry read back, and a recorder of the context's callbacks that
// writes each call as a word ("b3" begin of segment 3, "n30" a normal whose
// x is 30, "F1" / "B1" a front / back vertex of contour point 1, "X" a
// fillet vertex) together with the point and normal it was handed.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/extrusion_strips_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"

namespace extrusiontesting {

using V3 = std::array<double, 3>;

struct Call {
  std::string word;
  V3 value{};
  int32_t index = 0, end = 0;
  double length = 0;
  const double *address = nullptr;
  int32_t flags = 0;  // the join flags when the call came
};

inline std::vector<Call> &calls() {
  static std::vector<Call> c;
  return c;
}

inline void onBegin(int32_t segment, double length) {
  Call c;
  c.word = "b" + std::to_string(segment);
  c.index = segment, c.length = length, c.flags = gleGetJoinStyle();
  calls().push_back(c);
}

inline void onNormal(double *n) {
  Call c;
  c.word = "n" + std::to_string((int)std::lround(n[0]));
  c.value = {n[0], n[1], n[2]};
  c.address = n, c.flags = gleGetJoinStyle();
  calls().push_back(c);
}

inline void onVertex(double *p, int32_t j, int32_t end) {
  Call c;
  c.word = end == 1 ? "F" + std::to_string(j) : end == 2 ? "B" + std::to_string(j) : "X";
  c.value = {p[0], p[1], p[2]};
  c.index = j, c.end = end, c.address = p, c.flags = gleGetJoinStyle();
  calls().push_back(c);
}

// The recorded words, space separated.
inline std::string words() {
  std::string out;
  for (const Call &c : calls()) out += (out.empty() ? "" : " ") + c.word;
  return out;
}

// The vertex calls alone, in order.
inline std::vector<Call> vertexCalls() {
  std::vector<Call> out;
  for (const Call &c : calls())
    if (c.word[0] == 'F' || c.word[0] == 'B' || c.word[0] == 'X') out.push_back(c);
  return out;
}

class Extrusion : public vek::test::CurrentContext {
 protected:
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    state_ = rvx_gl_state_create(nullptr);
    ASSERT_NE(state_, nullptr);
    rvx_gl_state_begin(state_);
    ASSERT_NE(gleContext(), nullptr);
    savedStyle_ = gleGetJoinStyle();
    calls().clear();
  }
  void TearDown() override {
    record(false);
    gleSetJoinStyle(savedStyle_);
    for (t_rvx_gl_geometry *g : taken_) rvx_gl_geometry_free(g);
    rvx_gl_state_end();
    rvx_gl_state_destroy(state_);
    vek::test::CurrentContext::TearDown();
  }
  void record(bool on) {
    _gle_gc->begin = on ? onBegin : nullptr;
    _gle_gc->normal = on ? onNormal : nullptr;
    _gle_gc->vertex = on ? onVertex : nullptr;
  }
  gridtest::Views take() {
    t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
    if (g) taken_.push_back(g);
    return gridtest::viewsOf(g);
  }
  long modelviewDepth() const { return (long)linklist_getsize(state_->modelview_stack); }
  t_rvx_gl_state *state_ = nullptr;
  std::vector<t_rvx_gl_geometry *> taken_;
  int32_t savedStyle_ = 0;
};

inline V3 at(const std::vector<float> &plane, long k) {
  return {plane[3 * k], plane[3 * k + 1], plane[3 * k + 2]};
}

inline ::testing::AssertionResult near3(const V3 &got, const V3 &want, double tolerance = 1e-5) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(got[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

inline double triangleArea(const gridtest::Views &v, size_t t) {
  const V3 a = at(v.position, v.index[t]), b = at(v.position, v.index[t + 1]), c = at(v.position, v.index[t + 2]);
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
  return std::sqrt(x * x + y * y + z * z) / 2;
}

}  // namespace extrusiontesting
