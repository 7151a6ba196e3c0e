// What the scene-graph tests share: a test drawable (a 3D-object class that
// draws a rectangle of its "color") recording the messages it hears, small
// stand-ins for the classes the scene graph only knows by name, and a
// frame of 64 x 48 read back into a named matrix.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/core/gl_testing.h"

namespace scenetest {

// Every message a test object heard, in order, as "<label> <message>".
inline std::vector<std::string> &events() {
  static std::vector<std::string> e;
  return e;
}

struct Rect {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_gl_geometry *geometry;
  long draws;
  t_object *parent;  // what "getparentrvxob" answers
  char label[32];
};

inline std::map<std::string, void *> &rectClasses() {
  static std::map<std::string, void *> c;
  return c;
}
inline thread_local void *g_making = nullptr;

// Locked: frames drawn on a thread of their own are heard too.
inline void heard(Rect *x, const char *what) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  events().push_back(std::string(x->label) + " " + what);
}

inline void *rectNew(t_symbol *context) {
  auto *x = static_cast<Rect *>(rvx_object_alloc(g_making));
  if (!x) return nullptr;
  x->ob3d = nullptr;
  x->draws = 0;
  x->parent = nullptr;
  x->label[0] = 0;
  x->geometry = rvx_gl_geometry_new();
  float p[18] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
  float n[18];
  for (int i = 0; i < 6; ++i) n[i * 3] = 0, n[i * 3 + 1] = 0, n[i * 3 + 2] = 1;
  rvx_gl_geometry_build_from_data(x->geometry, 6, p, nullptr, n);
  rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
inline void rectFree(Rect *x) {
  rvx_ob3d_free(&x->ob);
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
}
// While set, the killer frees the victim when it draws.
inline Rect *g_killer = nullptr;
inline t_object *g_victim = nullptr;

inline void *rectDraw(Rect *x) {
  ++x->draws;
  heard(x, "draw");
  if (x == g_killer && g_victim) {
    t_object *v = g_victim;
    g_victim = nullptr;
    object_free(v);
  }
  return (void *)(t_ptr_int)rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
}
inline void *rectDestChanged(Rect *x) {
  heard(x, "dest_changed");
  return nullptr;
}
inline void *rectDestClosing(Rect *x) {
  heard(x, "dest_closing");
  return nullptr;
}
inline void *rectReleaseImplicit(Rect *x) {
  heard(x, "release_implicit");
  return nullptr;
}
inline void *rectRenderPtr(Rect *x, t_object *render) {
  heard(x, render ? "render_ptr set" : "render_ptr none");
  if (x->ob3d) x->ob3d->render_ptr = render;
  return nullptr;
}
inline void *rectParent(Rect *x) { return x->parent; }

// The class of that name (made once): every test drawable is one, some under
// the names of classes the scene graph treats apart.
inline void *rectClass(const std::string &name, long flags = 0) {
  auto &classes = rectClasses();
  if (classes.count(name)) return classes[name];
  void *c = rvx_class_new(gensym(name.c_str()), vek::glMethod(rectNew), vek::glMethod(rectFree), sizeof(Rect),
                          (long)atomtype_defsym, 0L);
  rvx_ob3d_setup(c, offsetof(Rect, ob3d), flags);
  rvx_class_addmethod(c, vek::glMethod(rectDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(rectDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(rectDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(rectReleaseImplicit), "release_implicit", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(rectRenderPtr), "render_ptr", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, vek::glMethod(rectParent), "getparentrvxob", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  classes[name] = c;
  return c;
}

inline Rect *newRect(const char *context, const char *label, const char *cls = "scenetest_rect") {
  g_making = rectClass(cls);
  auto *x = static_cast<Rect *>(rvx_object_new(gensym(cls), gensym(context)));
  if (x) std::snprintf(x->label, sizeof x->label, "%s", label);
  return x;
}

inline t_rvx_ob3d *rec(void *x) { return rvx_ob3d_get_ob3d(static_cast<t_object *>(x)); }

inline t_zel_err setText(void *x, const char *name, const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text);
  const t_zel_err err = object_attr_setvalueof(x, gensym(name), n, a);
  if (a) sysmem_freeptr(a);
  return err;
}

inline t_rvx_gl_scenegraph *sceneOf(const char *name) {
  return rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name));
}

inline t_object *newRender(const char *name) {
  return static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
}

// A plain kernel object with integer, float-array and object attributes
// of any name, and methods that record what they hear: the stand-in for the
// classes the scene graph knows only by name (cameras, lights, animators,
// patchers, implicit parents, boxes).
struct Prop {
  t_object ob;
  t_atom_long ints[8];
  float floats[8][16];
  t_object *objects[2];
  t_symbol *name;
  char label[32];
};

inline void *g_prop_class = nullptr;
inline const char *const kPropInts[] = {"enable",    "layer",       "automatic", "automatic_implicit",
                                         "capture",   "hide",        "priority",  "spare"};
inline const char *const kPropFloats[] = {"position",    "direction",   "far_corner",   "view_matrix",
                                           "proj_matrix", "viewproj_matrix", "near_far", "shadowrange"};
inline void propHeard(Prop *x, const std::string &what) { events().push_back(std::string(x->label) + " " + what); }
inline void *propClosing(Prop *x) {
  propHeard(x, "scenegraph_closing");
  return nullptr;
}
inline void *propImplicitAutomatic(Prop *x, void *v) {
  propHeard(x, "implicit_automatic " + std::to_string((long)(t_ptr_int)v));
  return nullptr;
}
inline void *propOutputmatrix(Prop *x) {
  propHeard(x, "outputmatrix");
  return nullptr;
}
inline void *propBox(Prop *x) { return x->objects[1]; }
inline t_zel_err propNotify(Prop *x, t_symbol *, t_symbol *msg, void *, void *) {
  propHeard(x, std::string("notified ") + msg->s_name);
  return KERR_NONE;
}
inline void *propFreed(Prop *x) {
  propHeard(x, "freed");
  return nullptr;
}

inline t_class *propClass(const char *name) {
  static std::map<std::string, t_class *> classes;
  if (classes.count(name)) return classes[name];
  t_class *c = class_new(name, vek::glMethod(+[]() -> void * { return nullptr; }), vek::glMethod(propFreed),
                         sizeof(Prop), 0L, 0);
  for (int i = 0; i < 8; ++i)
    class_addattr(c, attr_offset_new(kPropInts[i], gensym("long"), 0, nullptr, nullptr,
                                     (long)(offsetof(Prop, ints) + i * sizeof(t_atom_long))));
  for (int i = 0; i < 8; ++i)
    class_addattr(c, attr_offset_array_new(kPropFloats[i], gensym("float32"), 16, 0, nullptr, nullptr, 0,
                                           (long)(offsetof(Prop, floats) + i * sizeof(float) * 16)));
  class_addattr(c, attr_offset_new("parentpatcher", gensym("object"), 0, nullptr, nullptr, offsetof(Prop, objects)));
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Prop, name)));
  class_addmethod(c, vek::glMethod(propClosing), "scenegraph_closing", atomtype_cant, 0);
  class_addmethod(c, vek::glMethod(propImplicitAutomatic), "implicit_automatic", atomtype_cant, 0);
  class_addmethod(c, vek::glMethod(propOutputmatrix), "outputmatrix", atomtype_gimme, 0);
  class_addmethod(c, vek::glMethod(propBox), "get_zel_ob", atomtype_cant, 0);
  class_addmethod(c, vek::glMethod(propNotify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  classes[name] = c;
  return c;
}

inline Prop *newProp(const char *label, const char *cls = "scenetest_prop") {
  auto *x = static_cast<Prop *>(object_alloc(propClass(cls)));
  x->name = gensym("");
  std::snprintf(x->label, sizeof x->label, "%s", label);
  return x;
}

inline void setFloats(Prop *x, const char *name, std::vector<float> v) {
  object_attr_setfloat_array(x, gensym(name), (long)v.size(), v.data());
}

// The events heard with the label, in order.
inline std::vector<std::string> heardBy(const std::string &label) {
  std::vector<std::string> out;
  for (const auto &e : events())
    if (e.compare(0, label.size() + 1, label + " ") == 0) out.push_back(e.substr(label.size() + 1));
  return out;
}

// A frame of 64 x 48 read back into the matrix of the test's name, drawn
// by a render object of that name.
class Frame : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    events().clear();
    name_ = std::string("scenetest_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    matrix_ = vek::test::newMatrix(name_.c_str(), 64, 48);
    render_ = newRender(name_.c_str());
    ASSERT_NE(render_, nullptr);
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  }
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    if (render_) object_free(render_);
    if (matrix_) object_free(matrix_);
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  Rect *rect(const char *label, const char *cls = "scenetest_rect", const char *context = nullptr) {
    Rect *x = newRect(context ? context : name_.c_str(), label, cls);
    owned_.push_back(&x->ob);
    // Each rectangle covers what it is given; later ones paint over.
    setText(x, "depth_enable", "0");
    return x;
  }
  t_rvx_gl_scenegraph *scene() { return rvx_gl_scenegraph_getscenegraph(gensym(name_.c_str())); }
  // Erase, draw and swap: the frame lands in the matrix.
  void frame(const char *draw = "draw") {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, draw), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // The read-back as a PPM for a person to look at, in the test temp folder.
  void keep(const std::string &what) {
    const std::string path = std::string(::testing::TempDir()) + name_ + "_" + what + ".ppm";
    t_rvx_matrix_info info = vek::test::infoOf(matrix_);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%ld %ld\n255\n", info.dim[0], info.dim[1]);
    char *data = nullptr;
    object_method(matrix_, _rvx_sym_getdata, &data);
    for (long y = 0; y < info.dim[1]; ++y)
      for (long x = 0; x < info.dim[0]; ++x) std::fwrite(data + y * info.dimstride[1] + x * 4 + 1, 1, 3, f);
    std::fclose(f);
  }
  // The pixel at x, y (row 0 at the top) is within 2 in 255 of the ARGB text.
  ::testing::AssertionResult near(long x, long y, int a, int r, int g, int b) {
    std::string c = vek::test::cell(matrix_, x, y);
    int v[4] = {0, 0, 0, 0};
    if (std::sscanf(c.c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3) != 4) return ::testing::AssertionFailure() << c;
    const int want[4] = {a, r, g, b};
    for (int i = 0; i < 4; ++i)
      if (std::abs(v[i] - want[i]) > 2) return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << c;
    return ::testing::AssertionSuccess();
  }
  std::string name_;
  t_object *matrix_ = nullptr;
  t_object *render_ = nullptr;
  std::vector<t_object *> owned_;
};

}  // namespace scenetest
