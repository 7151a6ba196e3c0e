// What the mouse tests share: a mouse client (a test drawable whose class
// handles "ob3d_ui" and records the event with the camera whose ray it
// got), an animator's target that records what its animator tells it, and
// mouse records made as a context view makes them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/gl_internal.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace mousetest {

using scenetest::Rect;

struct UiEvent {
  std::string label;
  long x, y;
  t_object *camera;
  float ray[6];
  std::string message;
  long button;
  std::vector<long> modifiers;
};

inline std::vector<UiEvent> &uiEvents() {
  static std::vector<UiEvent> e;
  return e;
}

// When set, a client hearing the event frees this object first.
inline t_object *g_free_on_ui = nullptr;

inline void *clientUi(Rect *x, float *ray, t_rvx_gl_mouse_record *mouse) {
  if (t_object *victim = g_free_on_ui) {
    g_free_on_ui = nullptr;
    object_free(victim);
  }
  UiEvent e;
  e.label = x->label;
  e.x = mouse ? (long)atom_getlong(mouse->atoms) : -1;
  e.y = mouse ? (long)atom_getlong(mouse->atoms + 1) : -1;
  t_rvx_ob3d *r = scenetest::rec(x);
  t_rvx_gl_scenegraph *sg = r ? rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]) : nullptr;
  e.camera = sg ? rvx_gl_scenegraph_get_uicam(sg) : nullptr;
  for (int i = 0; i < 6; ++i) e.ray[i] = ray ? ray[i] : 0;
  e.message = mouse && mouse->message ? mouse->message->s_name : "";
  e.button = mouse ? (long)atom_getlong(mouse->atoms + 2) : -1;
  for (int i = 3; mouse && i < 8; ++i) e.modifiers.push_back((long)atom_getlong(mouse->atoms + i));
  uiEvents().push_back(e);
  scenetest::heard(x, "ui");
  return nullptr;
}

// The class of mouse clients: test drawables that handle "ob3d_ui".
inline void *clientClass() {
  static void *c = [] {
    void *k = rvx_class_new(gensym("mousetest_client"), vek::glMethod(scenetest::rectNew),
                            vek::glMethod(scenetest::rectFree), sizeof(Rect), (long)atomtype_defsym, 0L);
    rvx_ob3d_setup(k, offsetof(Rect, ob3d), 0);
    rvx_class_addmethod(k, vek::glMethod(scenetest::rectDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, vek::glMethod(scenetest::rectDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, vek::glMethod(scenetest::rectDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, vek::glMethod(clientUi), "ob3d_ui", RVX_METHOD_CANT, 0L);
    rvx_class_register(k);
    return k;
  }();
  return c;
}

inline Rect *newClient(const char *context, const char *label) {
  scenetest::g_making = clientClass();
  auto *x = static_cast<Rect *>(rvx_object_new(gensym("mousetest_client"), gensym(context)));
  if (x) std::snprintf(x->label, sizeof x->label, "%s", label);
  return x;
}

// A mouse record as a context view fills it.
inline t_rvx_gl_mouse_record mouseAt(long x, long y, long button = 0, const char *message = "mouse") {
  t_rvx_gl_mouse_record m{};
  for (t_atom &a : m.atoms) atom_setlong(&a, 0);
  atom_setlong(m.atoms, x);
  atom_setlong(m.atoms + 1, y);
  atom_setlong(m.atoms + 2, button);
  m.count = 8;
  m.message = gensym(message);
  m.scalefactor = 1;
  return m;
}

// An animator's target: records "update_anim", "anim_mouse", "ui_key",
// "ui_keyup" and "set_name" as "<label> <message> <value>" in the shared
// events; "anim_mouse" may set the animator's "mousedown".
struct Target {
  t_object ob;
  t_object *animator;
  t_atom_long mousedown_after;
  t_symbol *drawto;  // told when the animator's context changes
  t_object *watch;   // an object whose x position each update records
  char label[32];
};

inline void targetHeard(Target *x, const std::string &what) {
  scenetest::events().push_back(std::string(x->label) + " " + what);
}

inline t_class *targetClass() {
  static t_class *c = [] {
    t_class *k = class_new("mousetest_target", vek::glMethod(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Target), 0L, 0);
    auto update = +[](Target *x, t_symbol *, long argc, t_atom *argv) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", argc > 0 ? atom_getfloat(argv) : -1.0);
      targetHeard(x, std::string("update_anim ") + text);
      if (t_rvx_ob3d *r = x->watch ? scenetest::rec(x->watch) : nullptr)
        targetHeard(x, "sees x " + std::to_string((int)r->model_matrix[12]));
    };
    auto mouse = +[](Target *x, float *, t_rvx_gl_mouse_record *m) -> void * {
      targetHeard(x, "anim_mouse " + std::to_string(m ? (long)atom_getlong(m->atoms) : -1));
      if (x->animator) object_attr_setlong(x->animator, gensym("mousedown"), x->mousedown_after);
      return nullptr;
    };
    auto key = +[](Target *x, t_symbol *s, long argc, t_atom *argv) {
      targetHeard(x, std::string(s->s_name) + " [" + (argc > 0 ? atom_getsym(argv)->s_name : "?") + "]");
    };
    auto name = +[](Target *x, t_symbol *s) -> void * {
      targetHeard(x, std::string("set_name ") + (s ? s->s_name : "?"));
      return nullptr;
    };
    class_addattr(k, attr_offset_new("drawto", gensym("symbol"), 0, nullptr, nullptr, offsetof(Target, drawto)));
    class_addmethod(k, reinterpret_cast<method>(update), "update_anim", atomtype_gimme, 0);
    class_addmethod(k, reinterpret_cast<method>(mouse), "anim_mouse", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(key), "ui_key", atomtype_gimme, 0);
    class_addmethod(k, reinterpret_cast<method>(key), "ui_keyup", atomtype_gimme, 0);
    class_addmethod(k, reinterpret_cast<method>(name), "set_name", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline Target *newTarget(const char *label) {
  auto *x = static_cast<Target *>(object_alloc(targetClass()));
  x->animator = nullptr;
  x->mousedown_after = 0;
  x->drawto = gensym("");
  x->watch = nullptr;
  std::snprintf(x->label, sizeof x->label, "%s", label);
  return x;
}

// An animator driving a new target; the name may be null (a unique one).
inline t_object *newAnimator(Target *target, const char *name = nullptr) {
  auto *a = static_cast<t_object *>(
      rvx_object_new(gensym("rvx_anim_animator"), target ? &target->ob : nullptr, gensym(name ? name : "")));
  if (target) target->animator = a;
  return a;
}

}  // namespace mousetest
