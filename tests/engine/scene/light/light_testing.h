// What the light tests share: a 64 x 48 frame with light objects and grid
// shapes made in its context, attribute values as vectors, a material
// stand-in that counts its rebuilds, an observer that records which
// attributes changed, and a texture's content read back as floats.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/shapes/gridshape_internal.h"
#include "engine/scene/gl_light_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace lighttest {

using scenetest::setText;

inline std::vector<float> floats(void *o, const char *attr, long n) {
  std::vector<float> v((size_t)n, -99.f);
  object_attr_getfloat_array(o, gensym(attr), n, v.data());
  return v;
}
inline t_symbol *symOf(void *o, const char *attr) { return object_attr_getsym(o, gensym(attr)); }
inline t_object *named(t_symbol *name) { return static_cast<t_object *>(rvx_object_findregistered(name)); }

// The animation node that turns the object.
inline t_object *nodeOf(void *o) { return named(symOf(o, "anim")); }

// A material stand-in: the scene graph sends its materials "rebuild".
struct Counter {
  t_object ob;
  long rebuilds;
};
inline void *counterRebuild(Counter *x) {
  ++x->rebuilds;
  return nullptr;
}
inline Counter *newCounter() {
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("lighttest_material", vek::glMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(Counter),
                  0L, 0);
    class_addmethod(c, vek::glMethod(counterRebuild), "rebuild", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
  }
  auto *x = static_cast<Counter *>(object_alloc(c));
  x->rebuilds = 0;
  return x;
}

// An observer recording the names of the attributes it hears changed.
struct Watcher {
  t_object ob;
  std::vector<std::string> *changed;
};
inline t_zel_err watcherNotify(Watcher *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == gensym("attr_modified") && data)
    if (auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")))) x->changed->push_back(name->s_name);
  return KERR_NONE;
}
inline void watcherFree(Watcher *x) { delete x->changed; }
inline Watcher *newWatcher() {
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("lighttest_watcher", vek::glMethod(+[]() -> void * { return nullptr; }), vek::glMethod(watcherFree),
                  sizeof(Watcher), 0L, 0);
    class_addmethod(c, vek::glMethod(watcherNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
  }
  auto *x = static_cast<Watcher *>(object_alloc(c));
  x->changed = new std::vector<std::string>();
  return x;
}

// RGBA floats of a texture's level 0, rows from the bottom.
struct Texels {
  long width = 0, height = 0;
  std::vector<float> data;
  const float *at(long x, long y) const { return &data[(size_t)((y * width + x) * 4)]; }
};
inline Texels readTexture(t_object *texture) {
  Texels t;
  const GLuint id = rvx_gl_texture_get_glid(texture);
  if (!id) return t;
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  t.width = w, t.height = h;
  t.data.assign((size_t)(w * h * 4), -1.f);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, t.data.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// Where a world point falls in a map seen through the matrix (column-major
// projection times view): its texel, or -1 -1 outside.
inline std::pair<long, long> texelOf(const std::vector<float> &vp, const float p[3], long size) {
  float c[4];
  for (int r = 0; r < 4; ++r) c[r] = vp[r] * p[0] + vp[4 + r] * p[1] + vp[8 + r] * p[2] + vp[12 + r];
  const float x = (c[0] / c[3] * 0.5f + 0.5f) * (float)size, y = (c[1] / c[3] * 0.5f + 0.5f) * (float)size;
  if (x < 0 || y < 0 || x >= (float)size || y >= (float)size) return {-1, -1};
  return {(long)x, (long)y};
}

// The frame of scenegraph_testing.h with lights and grid shapes of its
// context, freed at the end.
class Lights : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    ASSERT_EQ(rvx_gl_gridshape_init(), KERR_NONE);
  }
  t_object *light(const char *context = nullptr) {
    auto *x = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_light"), gensym(context ? context : name_.c_str())));
    if (x) owned_.push_back(x);
    return x;
  }
  t_object *shape(const char *kind, const char *context = nullptr) {
    auto *x = static_cast<t_object *>(
        rvx_object_new(gensym("rvx_gl_gridshape"), gensym(context ? context : name_.c_str())));
    if (!x) return nullptr;
    owned_.push_back(x);
    setText(x, "shape", kind);
    return x;
  }
  // The light's shadow camera and final map, found by the names it
  // publishes.
  t_object *shadowCamera(t_object *l) { return named(symOf(l, "shadowcamoutname")); }
  t_object *shadowMap(t_object *l) { return named(symOf(l, "shadowtexoutname")); }
  t_rvx_gl_state *state() { return rvx_gl_scenegraph_get_state(scene()); }
};

}  // namespace lighttest
