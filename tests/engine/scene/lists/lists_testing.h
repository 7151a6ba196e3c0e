// What the object-list tests share: one recording stand-in registered
// under the names of the classes that join a scene graph's lists (light,
// material, environment, pass, and a camera of a name of its own, as the
// engine has its camera class), with the attributes the scene graph reads
// and the messages it sends, and helpers for render and node scenes.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tests/engine/scene/scenegraph_testing.h"

namespace liststest {

using scenetest::events;
using scenetest::heardBy;

// Every stand-in is one of these, whatever its class name.
struct Standin {
  t_object ob;
  t_atom_long enable, layer, capture, shadows, rootcam, locklook, tripod, ortho;
  float lens_angle, near_clip, far_clip, shadowrange;
  float position[3], lookat[3], direction[3], up[3], ambient[4], diffuse[4], specular[4], viewproj_matrix[16];
  t_atom_long viewport[4];  // x, y, width, height: the points "within_viewport" holds
  t_symbol *type, *anim, *name, *context;
  t_object *anim_node;  // made and registered for a camera, under "anim"
  char label[48];
};

// Off while several threads reach stand-ins: the record is not shared then.
inline std::atomic<bool> g_recording{true};
inline void heard(Standin *x, const std::string &what) {
  if (g_recording) events().push_back(std::string(x->label) + " " + what);
}

inline std::string sceneLabel(void *sg) {
  auto *s = static_cast<t_rvx_gl_scenegraph *>(sg);
  return s && s->context_name ? s->context_name->s_name : "none";
}

inline void *standinSlot(Standin *x, const char *what, void *slot, void *sg) {
  heard(x, std::string(what) + " " + std::to_string((long)(t_ptr_int)slot) + " " + sceneLabel(sg));
  return nullptr;
}
inline void *setupLight(Standin *x, void *slot, void *sg) { return standinSlot(x, "setup_light", slot, sg); }
inline void *enableLight(Standin *x, void *slot, void *sg) { return standinSlot(x, "enable_light", slot, sg); }
inline void *disableLight(Standin *x, void *slot, void *sg) { return standinSlot(x, "disable_light", slot, sg); }
// A light draws the scene from where it is: it looks up the camera and the
// environment of the scene graph that asked, from within its walk.
inline void *captureShadowmap(Standin *x, void *sg) {
  heard(x, "capture_shadowmap " + sceneLabel(sg));
  auto *s = static_cast<t_rvx_gl_scenegraph *>(sg);
  heard(x, std::string("sees camera ") + (rvx_gl_scenegraph_first_active_camera_recurse(s) ? "yes" : "no") +
               ", environment " + (rvx_gl_scenegraph_get_environment(s) ? "yes" : "no"));
  return nullptr;
}
inline void *withinViewport(Standin *x, long px, long py) {
  const t_atom_long *v = x->viewport;
  return (void *)(t_ptr_int)(px >= v[0] && px < v[0] + v[2] && py >= v[1] && py < v[1] + v[3] ? 1 : 0);
}
inline void *calcViewport(Standin *x, double) {
  heard(x, "calc_viewport");
  return nullptr;
}
inline void *rebuild(Standin *x) {
  heard(x, "rebuild");
  return nullptr;
}
inline void *update(Standin *x, t_object *owner) {
  heard(x, std::string("update ") + (owner ? object_classname(owner)->s_name : "none"));
  return nullptr;
}
inline void *quiet(Standin *) { return nullptr; }

inline int &standinCount() {
  static int n = 0;
  return n;
}

inline void standinFree(Standin *x) {
  heard(x, "freed");
  if (x->anim_node) object_free(x->anim_node);
}

// Never destroyed: three stand-ins share a name with an engine class, so the
// kernel refuses to register them and this map is all that holds them.
inline std::map<std::string, void *> &standinClasses() {
  static std::map<std::string, void *> &c = *new std::map<std::string, void *>;
  return c;
}

inline void *standinNewOf(t_symbol *cls, t_symbol *context) {
  auto *x = static_cast<Standin *>(rvx_object_alloc(standinClasses()[cls->s_name]));
  if (!x) return nullptr;
  x->enable = 1;
  x->layer = x->capture = x->shadows = x->rootcam = x->locklook = x->tripod = x->ortho = 0;
  x->lens_angle = x->near_clip = x->far_clip = x->shadowrange = 0;
  for (float *f : {x->position, x->lookat, x->direction, x->up}) f[0] = f[1] = f[2] = 0;
  for (float *f : {x->ambient, x->diffuse, x->specular}) f[0] = f[1] = f[2] = f[3] = 0;
  for (float &f : x->viewproj_matrix) f = 0;
  x->viewport[0] = x->viewport[1] = 0;
  x->viewport[2] = x->viewport[3] = 1 << 20;
  x->type = x->anim = gensym("");
  x->context = context ? context : gensym("");
  x->anim_node = nullptr;
  const int n = ++standinCount();
  x->name = gensym((std::string("standin_") + std::to_string(n)).c_str());
  std::snprintf(x->label, sizeof x->label, "%s@%s", cls->s_name, x->context->s_name);
  if (cls == gensym("liststest_camera")) {
    // Its animation node, registered under a name of its own.
    auto *node = static_cast<Standin *>(standinNewOf(gensym("rvx_gl_material"), gensym("")));
    std::snprintf(node->label, sizeof node->label, "anim node");
    x->anim_node = &node->ob;
    x->anim = gensym((std::string("standin_anim_") + std::to_string(n)).c_str());
    rvx_object_register(x->anim_node, x->anim);
  }
  return x;
}

#define LISTSTEST_CTOR(NAME) \
  inline void *standinNew_##NAME(t_symbol *context) { return standinNewOf(gensym(#NAME), context); }
LISTSTEST_CTOR(liststest_camera)
LISTSTEST_CTOR(liststest_light)
LISTSTEST_CTOR(rvx_gl_material)
LISTSTEST_CTOR(rvx_gl_environment)
LISTSTEST_CTOR(rvx_gl_pass)
#undef LISTSTEST_CTOR

// Registers the five classes once.
inline void registerStandins() {
  if (!standinClasses().empty()) return;
  const struct {
    const char *name;
    method ctor;
  } kClasses[] = {{"liststest_camera", vek::glMethod(standinNew_liststest_camera)},
                  {"liststest_light", vek::glMethod(standinNew_liststest_light)},
                  {"rvx_gl_material", vek::glMethod(standinNew_rvx_gl_material)},
                  {"rvx_gl_environment", vek::glMethod(standinNew_rvx_gl_environment)},
                  {"rvx_gl_pass", vek::glMethod(standinNew_rvx_gl_pass)}};
  for (const auto &k : kClasses) {
    void *c = rvx_class_new(gensym(k.name), k.ctor, vek::glMethod(standinFree), sizeof(Standin),
                            (long)atomtype_defsym, 0L);
    auto addLong = [&](const char *n, long offset) {
      rvx_class_addattr(c, attr_offset_new(n, gensym("long"), 0, nullptr, nullptr, offset));
    };
    auto addFloat = [&](const char *n, long offset) {
      rvx_class_addattr(c, attr_offset_new(n, gensym("float32"), 0, nullptr, nullptr, offset));
    };
    auto addFloats = [&](const char *n, long size, long offset) {
      rvx_class_addattr(c, attr_offset_array_new(n, gensym("float32"), size, 0, nullptr, nullptr, 0, offset));
    };
    addLong("enable", offsetof(Standin, enable));
    addLong("layer", offsetof(Standin, layer));
    addLong("capture", offsetof(Standin, capture));
    addLong("shadows", offsetof(Standin, shadows));
    addLong("rootcam", offsetof(Standin, rootcam));
    addLong("locklook", offsetof(Standin, locklook));
    addLong("tripod", offsetof(Standin, tripod));
    addLong("ortho", offsetof(Standin, ortho));
    addFloat("lens_angle", offsetof(Standin, lens_angle));
    addFloat("near_clip", offsetof(Standin, near_clip));
    addFloat("far_clip", offsetof(Standin, far_clip));
    addFloat("shadowrange", offsetof(Standin, shadowrange));
    addFloats("position", 3, offsetof(Standin, position));
    addFloats("lookat", 3, offsetof(Standin, lookat));
    addFloats("direction", 3, offsetof(Standin, direction));
    addFloats("up", 3, offsetof(Standin, up));
    addFloats("ambient", 4, offsetof(Standin, ambient));
    addFloats("diffuse", 4, offsetof(Standin, diffuse));
    addFloats("specular", 4, offsetof(Standin, specular));
    addFloats("viewproj_matrix", 16, offsetof(Standin, viewproj_matrix));
    rvx_class_addattr(c, attr_offset_array_new("viewport", gensym("long"), 4, 0, nullptr, nullptr, 0,
                                               offsetof(Standin, viewport)));
    for (const char *n : {"type", "anim", "name"})
      rvx_class_addattr(c, attr_offset_new(n, gensym("symbol"), 0, nullptr, nullptr,
                                           n[0] == 't'   ? offsetof(Standin, type)
                                           : n[0] == 'a' ? offsetof(Standin, anim)
                                                         : offsetof(Standin, name)));
    rvx_class_addmethod(c, vek::glMethod(setupLight), "setup_light", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(enableLight), "enable_light", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(disableLight), "disable_light", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(captureShadowmap), "capture_shadowmap", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(withinViewport), "within_viewport", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(calcViewport), "calc_viewport", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(rebuild), "rebuild", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, vek::glMethod(update), "update", RVX_METHOD_CANT, 0L);
    for (const char *s : {"set_viewport", "do_erase"}) rvx_class_addmethod(c, vek::glMethod(quiet), s, RVX_METHOD_CANT, 0L);
    rvx_class_register(c);
    standinClasses()[k.name] = c;
  }
}

inline Standin *make(const char *cls, const char *context, const char *label) {
  // Made from the stand-in's own class: the engine registers a real
  // "rvx_gl_material" under the same name first.
  auto *x = static_cast<Standin *>(standinClasses().count(cls) ? standinNewOf(gensym(cls), gensym(context))
                                                               : rvx_object_new(gensym(cls), gensym(context)));
  if (x) std::snprintf(x->label, sizeof x->label, "%s", label);
  return x;
}

// The render scene of the test's name, with the stand-ins registered
// before its first set-up makes the root objects.
class Lists : public scenetest::Frame {
 protected:
  void SetUp() override {
    vek::test::startGl();
    registerStandins();
    scenetest::Frame::SetUp();
  }
  void TearDown() override {
    for (auto it = mine_.rbegin(); it != mine_.rend(); ++it) object_free(*it);
    scenetest::Frame::TearDown();
  }
  Standin *standin(const char *cls, const char *label, const char *context = nullptr) {
    Standin *x = make(cls, context ? context : name_.c_str(), label);
    mine_.push_back(&x->ob);
    return x;
  }
  // A node drawing into the context (or into the given one) and its scene
  // graph, owned by it.
  t_object *node(const char *into = nullptr) {
    auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(into ? into : name_.c_str())));
    owned_.push_back(n);
    t_rvx_gl_scenegraph *own = rvx_gl_scenegraph_getscenegraph(scenetest::rec(n)->name);
    rvx_gl_scenegraph_prepare(own, n, scenetest::rec(n)->name);
    return n;
  }
  t_rvx_gl_scenegraph *sceneOfNode(t_object *n) { return scenetest::sceneOf(scenetest::rec(n)->name->s_name); }
  std::vector<t_object *> mine_;
};

}  // namespace liststest
