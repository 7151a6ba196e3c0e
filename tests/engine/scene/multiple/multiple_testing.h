// What the multiple object's tests share: the 64 x 48 frame of the scene
// tests with multiples made in its context, float32 and char input matrices
// of known cells, and a target class that records what each of its draws
// saw (the geometry's instance count, the bound texture units, the
// model-view matrix and a watched object's position).
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/glversion_testing.h"
#include "engine/objects/shapes/gridshape_internal.h"
#include "engine/scene/gl_multiple_internal.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace multipletest {

using scenetest::setText;

// One entry is pushed per draw, with the numbers copied out, because the list, the state and the
// watched object can change again before the test looks at them. The texture pointers are only
// borrowed for comparison.
struct Seen {
  int64_t instances;
  t_object *textures[2];
  float modelview[16];
  float watched[3];
  bool shadow;
};

// The object header comes first, so one address serves both as the Target that the class functions
// get and as the t_object that the fixture keeps in owned_.
struct Target {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_gl_geometry *geometry;
  // Borrowed: a test points it at the object whose position it wants recorded, and targetFree
  // leaves it alone.
  t_object *watch;
  std::vector<Seen> *seen;
};

inline void *g_target_class = nullptr;

inline void *targetNew(t_symbol *context) {
  auto *x = static_cast<Target *>(rvx_object_alloc(g_target_class));
  if (!x) return nullptr;
  x->ob3d = nullptr;
  x->watch = nullptr;
  // Held by pointer because rvx_object_alloc knows only the class's size and runs no C++
  // constructor; targetFree deletes it.
  x->seen = new std::vector<Seen>();
  x->geometry = rvx_gl_geometry_new();
  // Two counter-clockwise triangles, six vertices of three floats, that cover the square from -1
  // to 1 in the plane z = 0. The loop below gives each vertex the normal 0 0 1.
  float p[18] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
  float n[18];
  for (int i = 0; i < 6; ++i) n[i * 3] = 0, n[i * 3 + 1] = 0, n[i * 3 + 2] = 1;
  rvx_gl_geometry_build_from_data(x->geometry, 6, p, nullptr, n);
  rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
// The ob3d part goes first, while the geometry and the record that targetDraw uses are still
// there.
inline void targetFree(Target *x) {
  rvx_ob3d_free(&x->ob);
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
  delete x->seen;
}
// Takes its snapshot before it draws, so an entry holds what the caller had set up for this draw.
// The draw's error code travels back inside the pointer result.
inline void *targetDraw(Target *x) {
  // Zeroed, so without a state the textures stay null and the matrix all zeros, and without a
  // watched object the position reads 0 0 0.
  Seen s{};
  s.instances = x->geometry->list->instance_count;
  // In a shadow pass the state to look at is the one stored in shadow_state, not the one
  // rvx_ob3d_state_get answers.
  t_rvx_gl_state *state = x->ob3d->shadow_pass ? static_cast<t_rvx_gl_state *>(x->ob3d->shadow_state)
                                               : rvx_ob3d_state_get(&x->ob);
  if (state) {
    s.textures[0] = state->textures[0];
    s.textures[1] = state->textures[1];
    std::memcpy(s.modelview, rvx_gl_state_modelview_matrix(state)->m, sizeof s.modelview);
  }
  if (x->watch) object_attr_getfloat_array(x->watch, gensym("position"), 3, s.watched);
  s.shadow = x->ob3d->shadow_pass != 0;
  x->seen->push_back(s);
  return (void *)(t_ptr_int)rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
}
// Lends the geometry out: the target still owns it and frees it in targetFree.
inline void *targetGeometry(Target *x) { return x->geometry; }
inline void *targetRegister(Target *x, t_symbol *name) { return rvx_object_register(x, name); }

// Safe to repeat: SetUp calls it for each test, and only the first call builds and registers the
// class. It must have run before an object is made by the class's name.
inline void *targetClass() {
  if (g_target_class) return g_target_class;
  void *c = rvx_class_new(gensym("multipletest_target"), vek::glMethod(targetNew), vek::glMethod(targetFree),
                          sizeof(Target), (long)atomtype_defsym, 0L);
  // The offset tells the ob3d code where in a Target its ob3d pointer lies.
  rvx_ob3d_setup(c, offsetof(Target, ob3d), 0);
  rvx_class_addmethod(c, vek::glMethod(targetDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(targetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(targetRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_register(c);
  g_target_class = c;
  return c;
}

// A registered matrix of the type, planes and dimensions whose value at
// (cell index, plane) comes from f; cells are numbered first dimension
// fastest.
inline t_object *matrixOf(const std::string &name, t_symbol *type, long planes, std::vector<long> dims,
                          const std::function<double(long, long)> &f) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = type;
  info.planecount = planes;
  info.dimcount = (long)dims.size();
  for (size_t d = 0; d < dims.size(); ++d) info.dim[d] = dims[d];
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  // Asks the finished matrix for its info again, since the loop below steps by the strides the
  // matrix really has.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  long cells = 1;
  for (long d : dims) cells *= d;
  for (long c = 0; c < cells; ++c) {
    // Splits the cell index into one coordinate per dimension. With dims {4, 3}, cell 6 gives 6 %
    // 4 = 2 and rest 1, then 1 % 3 = 1: column 2, row 1, at 2 * dimstride[0] + 1 * dimstride[1]
    // bytes.
    long rest = c;
    char *at = data;
    for (long d = 0; d < info.dimcount; ++d) {
      at += (rest % info.dim[d]) * info.dimstride[d];
      rest /= info.dim[d];
    }
    for (long p = 0; p < planes; ++p) {
      const double v = f(c, p);
      // Char planes take values from 0 to 255 and lose any fraction; every other type is written
      // as 32-bit floats, so the type must be char or float32.
      if (type == _rvx_sym_char)
        reinterpret_cast<unsigned char *>(at)[p] = (unsigned char)v;
      else
        reinterpret_cast<float *>(at)[p] = (float)v;
    }
  }
  return static_cast<t_object *>(rvx_object_register(m, gensym(name.c_str())));
}

// Calls the multiple's matrix handler directly, with the message as its selector and the
// registered name as its one atom.
inline t_zel_err send(void *x, const char *message, const std::string &name) {
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  return rvx_gl_multiple_rvx_matrix(static_cast<t_rvx_gl_multiple *>(x), gensym(message), 1, &a);
}

inline std::vector<std::string> symbols(void *x, const char *attr) {
  // Count and array start empty so that the getter allocates the array, which is then freed here.
  long n = 0;
  t_atom *a = nullptr;
  object_attr_getvalueof(x, gensym(attr), &n, &a);
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(a + i)->s_name);
  if (a) sysmem_freeptr(a);
  return out;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
inline long countOf(const zel::test::TestConsole &console, const std::string &text) {
  long n = 0;
  for (const auto &l : console.lines()) n += l.text.find(text) != std::string::npos;
  return n;
}

// The frame of the scene tests with multiples and targets of its context.
class Multiples : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    ASSERT_EQ(rvx_gl_gridshape_init(), KERR_NONE);
    ASSERT_EQ(rvx_gl_multiple_init(), KERR_NONE);
    targetClass();
    vek::geometry::draw_calls = &calls_;
  }
  void TearDown() override {
    // Unhooked before anything is freed, because the pointer leads into this fixture, which is
    // gone after the test.
    vek::geometry::draw_calls = nullptr;
    vek::geometry::setVersionForTests(0, 0);
    scenetest::Frame::TearDown();
    // The matrices go last, after the base's tear-down, so scene objects that refer to them by
    // name are dealt with first.
    for (t_object *m : matrices_) object_free(m);
  }
  t_rvx_gl_multiple *multiple() {
    auto *x = static_cast<t_rvx_gl_multiple *>(
        rvx_object_new(gensym("rvx_gl_multiple"), gensym(name_.c_str())));
    if (x) owned_.push_back(&x->ob);
    return x;
  }
  // A target the scene does not draw by itself, registered under the name.
  Target *target(const std::string &name) {
    auto *x = static_cast<Target *>(rvx_object_new(gensym("multipletest_target"), gensym(name_.c_str())));
    if (!x) return nullptr;
    owned_.push_back(&x->ob);
    setText(x, "automatic", "0");
    // The name is registered exactly as given, whereas matrix() puts the test's name in front;
    // pass nameOf("x") here to get the same kind of name.
    rvx_object_register(x, gensym(name.c_str()));
    return x;
  }
  t_object *matrix(const std::string &name, t_symbol *type, long planes, std::vector<long> dims,
                   const std::function<double(long, long)> &f) {
    t_object *m = matrixOf(name_ + "_" + name, type, planes, std::move(dims), f);
    if (m) matrices_.push_back(m);
    return m;
  }
  std::string nameOf(const std::string &name) { return name_ + "_" + name; }
  // The instanced draw calls of the last frames, their instance counts.
  std::vector<long> instancedCalls() {
    // The log is not cleared here, so a test that wants a single frame empties calls_ before
    // drawing it.
    std::vector<long> out;
    for (const auto &c : calls_)
      if (c.instances > 0) out.push_back(c.instances);
    return out;
  }
  std::vector<vek::geometry::DrawCall> calls_;
  std::vector<t_object *> matrices_;
};

inline ::testing::AssertionResult nearFloats(const float *got, std::vector<float> want, float tol = 1e-4f) {
  // Reads as many floats from got as want holds. The comparison is negated so that a NaN, which is
  // not <= tol, counts as a failure.
  for (size_t i = 0; i < want.size(); ++i)
    if (!(std::fabs(got[i] - want[i]) <= tol)) {
      auto f = ::testing::AssertionFailure();
      for (size_t j = 0; j < want.size(); ++j) f << got[j] << " ";
      return f;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace multipletest
