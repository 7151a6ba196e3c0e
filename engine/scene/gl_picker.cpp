// The picker ("rvx_gl_picker"): tells a patcher which drawable object lies
// under the mouse. Its animator hands it each mouse event with the world
// ray; the picker ray-tests its scene graph and, on every draw, sends
// "mouse" with the name under the mouse and the button state out of its
// box. "touch" and "touch_ray" answer the object under a point or along a
// ray. Each draw turns bounds calculation on, which ray tests need.
#include <cstddef>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

// Mouse events and drawing meet in these fields: mAnimMouse records the hit and the button, and
// updateClients reports them on the next draw.
struct t_rvx_gl_picker {
  t_object ob;
  t_rvx_ob3d *ob3d;
  float mouse_ray[6];
  t_atom_long hover;
  t_atom_long hit_found;
  t_atom_long button;
  // The object that is still owed one last "mouse" message with button 0, or the empty name.
  t_symbol *release_name;
  t_symbol *filters[vek::scene::kClassFilters];
  // Looked up on the first draw after a destination change. mDest clears it so that no pointer to
  // an old scene graph is kept.
  t_rvx_gl_scenegraph *cached_scenegraph;
  t_symbol *hit_name;
  t_object *animator;
};

void *g_class = nullptr;
t_symbol *s_empty;

t_symbol *drawtoOf(t_rvx_gl_picker *x) { return x->ob3d && named(x->ob3d->drawto[0]) ? x->ob3d->drawto[0] : s_empty; }

// The picker is still returned when its animator cannot be made. It then gets no mouse events from
// one, and the other methods test for a null animator.
void *pickerNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_picker *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->ob3d = nullptr;
  rvx_ob3d_new(&x->ob, context ? context : s_empty);
  for (float &v : x->mouse_ray) v = 0;
  x->hover = 1;
  x->button = x->hit_found = 0;
  x->cached_scenegraph = nullptr;
  x->hit_name = x->release_name = s_empty;
  vek::scene::resetClassFilters(x->filters);
  x->animator =
      static_cast<t_object *>(rvx_object_new(vs_rvx_anim_animator, &x->ob, object_attr_getsym(&x->ob, vs_name)));
  if (x->animator) {
    object_attr_setsym(x->animator, vs_drawto, context ? context : s_empty);
    // Before ordinary mouse clients in the UI order.
    object_attr_setlong(x->animator, vs_sendmouse, 1);
    object_attr_setlong(x->animator, vs_ui_priority, -1000);
  }
  return x;
}

// The animator was created with the picker as its argument, so it goes first. Clearing the pointer
// keeps drawtoFilter from using it if "drawto" changes during the rest of the teardown.
void pickerFree(t_rvx_gl_picker *x) {
  if (x->animator) object_free(x->animator);
  x->animator = nullptr;
  rvx_ob3d_free(&x->ob);
}

bool passes(t_rvx_gl_picker *x, t_object *o) { return vek::scene::passesClassFilter(x->filters, o); }

// Prefers the name in the object's 3D part, then its "name" attribute, and ends with the empty
// symbol, so the result is never null.
t_symbol *nameOf(t_object *o) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  t_symbol *n = r && named(r->name) ? r->name : object_attr_getsym(o, vs_name);
  return n ? n : s_empty;
}

void send(t_rvx_gl_picker *x, t_symbol *name, t_atom_long button) {
  void *out = ob3d_outlet_get(x->ob3d);
  if (!out) return;
  t_atom a[2];
  atom_setsym(a, name);
  atom_setlong(a + 1, button);
  outlet_anything(out, vs_mouse, 2, a);
}

// A current hit is sent again on every draw, not only when the mouse moves. With hover off,
// holding the button over "cube" repeats "mouse cube 1"; letting go makes the next draw send
// "mouse cube 0" once.
void updateClients(t_rvx_gl_picker *x) {
  if (x->hit_found == 1 && (x->button || x->hover)) {
    send(x, x->hit_name, x->button);
    return;
  }
  if (named(x->release_name)) {
    t_symbol *name = x->release_name;
    // Cleared before sending, so a draw triggered by the message itself would not send the release
    // twice.
    x->release_name = s_empty;
    send(x, name, 0);
  }
}

void *mDraw(t_rvx_gl_picker *x) {
  // Reporting comes before the scene graph lookup, so a pending release still goes out when no
  // scene graph is found.
  updateClients(x);
  if (!x->cached_scenegraph) x->cached_scenegraph = rvx_gl_getscenegraph(drawtoOf(x));
  if (!x->cached_scenegraph) return nullptr;
  rvx_gl_scenegraph_setboundcalc(x->cached_scenegraph);
  return nullptr;
}

// Serves both a changed and a closing destination. The next mDraw looks the scene graph up again,
// and the animator is pointed at the picker's present context.
void *mDest(t_rvx_gl_picker *x) {
  x->cached_scenegraph = nullptr;
  if (x->animator) object_attr_setsym(x->animator, vs_drawto, drawtoOf(x));
  return nullptr;
}

void *mRegister(t_rvx_gl_picker *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mSetMaxobj(t_rvx_gl_picker *x, t_object *box) {
  if (x->animator) object_method(x->animator, vs_setmaxobj, box);
  return nullptr;
}

void *mAnimMouse(t_rvx_gl_picker *x, const float *ray, const t_rvx_gl_mouse_record *mouse) {
  if (!x->ob3d || !x->ob3d->enable || !ray) return nullptr;
  // The third atom is the button. An event with fewer atoms counts as button up.
  x->button = mouse && mouse->count > 2 ? atom_getlong(mouse->atoms + 2) : 0;
  for (int i = 0; i < 6; ++i) x->mouse_ray[i] = ray[i];
  x->hit_found = 0;
  // With hover off and no button down, no ray test is needed. A name still held from the press
  // moves to release_name, and clearing hit_name stops later moves from queuing the release again.
  if (!x->button && !x->hover) {
    if (named(x->hit_name)) x->release_name = x->hit_name;
    x->hit_name = s_empty;
    return nullptr;
  }
  t_object *h = rvx_gl_scenegraph_raytest_closest(x->cached_scenegraph, x->mouse_ray);
  // Only the closest object is considered. If the class filter rejects it, the result is no hit,
  // and objects behind it are not tried.
  if (h && passes(x, h)) {
    x->hit_found = 1;
    x->hit_name = nameOf(h);
    float p[3] = {0, 0, 0};
    // The picker takes on the hit object's own position, not the point where the ray struck it,
    // and only when all three values could be read.
    if (object_attr_getfloat_array(h, vs_position, 3, p) == 3) object_attr_setfloat_array(&x->ob, vs_position, 3, p);
  } else {
    x->hit_name = s_empty;
  }
  return nullptr;
}

// Scene graphs followed up the owners before a chain counts as a loop.
constexpr int kMaxParents = 64;

// The camera under the point, searched from the picker's scene graph up
// through the owners' contexts; a render's root camera ends the search.
t_object *touchCamera(t_rvx_gl_picker *x, long px, long py) {
  t_rvx_gl_scenegraph *s = x->cached_scenegraph;
  if (!s || !s->owner) return nullptr;
  // Owners can draw into each other's contexts in a circle, so the climb stops with an error after
  // 64 steps.
  for (int step = 0; step < kMaxParents; ++step) {
    if (t_object *c = rvx_gl_scenegraph_get_camera_with_coord(s, px, py)) return c;
    if (s->owner_kind == SCENEGRAPH_OWNER_RENDER) {
      t_object *root = s->root_camera;
      // The root camera is pointed at this scene graph's context before it is handed back, so the
      // call can change its first destination.
      if (t_rvx_ob3d *r = root ? rvx_ob3d_get_ob3d(root) : nullptr) r->drawto[0] = s->context_name;
      return root;
    }
    t_rvx_ob3d *owner = rvx_ob3d_get_ob3d(s->owner);
    t_symbol *up = owner ? owner->drawto[0] : object_attr_getsym(s->owner, vs_drawto);
    // Climbs one level by the owner's destination name. Only an existing scene graph will do, so a
    // missing one ends the search without a camera.
    s = named(up) ? rvx_gl_scenegraph_getscenegraph_if_exists(up) : nullptr;
    if (!s || !s->owner) return nullptr;
  }
  rvx_object_error(&x->ob, "the drawing contexts above %s loop: no camera", drawtoOf(x)->s_name);
  return nullptr;
}

t_zel_err mTouch(t_rvx_gl_picker *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  // The answer goes only into rv, so without it there is nothing to do. The stored hit is left
  // alone, and a touch never changes what the next draw reports.
  if (!rv || !x->ob3d || !x->ob3d->enable || !x->cached_scenegraph) return KERR_NONE;
  float ray[6];
  // "touch" takes a point and needs a camera to turn it into a ray, while "touch_ray" brings the
  // six numbers itself. A "touch" with fewer than two arguments falls into the other branch and
  // ends at its argument check.
  if (s == vs_touch && argc >= 2 && argv) {
    t_object *c = touchCamera(x, (long)atom_getlong(argv), (long)atom_getlong(argv + 1));
    if (!c) return KERR_NONE;
    t_rvx_gl_mouse_record mouse = {};
    // Only the two coordinates are given, but the remaining atoms are set to 0 so that none is
    // left without a valid value.
    for (t_atom &a : mouse.atoms) atom_setlong(&a, 0);
    atom_setlong(mouse.atoms, atom_getlong(argv));
    atom_setlong(mouse.atoms + 1, atom_getlong(argv + 1));
    mouse.count = 2;
    mouse.message = s_empty;
    mouse.scalefactor = 0;
    // The camera works out the ray from the point and keeps it in its own attribute, where it is
    // read back. Anything other than six values ends the query unanswered.
    object_method(c, vs_set_ui_ray, x->cached_scenegraph, &mouse);
    if (object_attr_getfloat_array(c, vs_ui_ray, 6, ray) != 6) return KERR_NONE;
  } else {
    if (argc < 6 || !argv) return KERR_NONE;
    for (int i = 0; i < 6; ++i) ray[i] = (float)atom_getfloat(argv + i);
  }
  t_object *h = rvx_gl_scenegraph_raytest_closest(x->cached_scenegraph, ray);
  // On a miss or a filtered object rv stays as the caller left it.
  if (h && passes(x, h)) atom_setsym(rv, nameOf(h));
  return KERR_NONE;
}

t_zel_err filtersSet(t_rvx_gl_picker *x, t_object *, long argc, t_atom *argv) {
  vek::scene::setClassFilters(x->filters, argc, argv);
  return KERR_NONE;
}

t_zel_err filtersGet(t_rvx_gl_picker *x, t_object *, long *argc, t_atom **argv) {
  return vek::scene::getClassFilters(x->filters, argc, argv);
}

// The animator's "drawto" follows the picker's.
t_zel_err drawtoFilter(t_rvx_gl_picker *x, t_object *, long argc, t_atom *argv) {
  // Anything but a symbol counts as the empty name, which the animator then receives too.
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : s_empty;
  if (x->animator) object_attr_setsym(x->animator, vs_drawto, name);
  return KERR_NONE;
}

#define OFF(f) ((long)offsetof(t_rvx_gl_picker, f))

}  // namespace

// Later calls return at once after a success. g_class is set only at the very end, so a failed
// call leaves it null and a later call tries again.
extern "C" t_zel_err rvx_gl_picker_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  // Set before the class exists, because creating a picker fills several fields with this symbol.
  s_empty = vs_empty;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_picker, glMethod(pickerNew), glMethod(pickerFree), sizeof(t_rvx_gl_picker),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, OFF(ob3d), 0x947FF)) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  auto *hover = static_cast<t_object *>(rvx_object_new(
      vs_rvx_attr_offset, vs_hover, vs_long, (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr, (void *)OFF(hover)));
  if (hover && class_addattr(cls, hover) == KERR_NONE) {
    class_attr_addattr_parse(cls, "hover", "label", vs_symbol, 0, "\"Hover\"");
    class_attr_addattr_parse(cls, "hover", "style", vs_symbol, 0, "onoff");
  }
  if (t_object *filters =
          attribute_new("filters", vs_symbol, RVX_ATTR_FLAGS, glMethod(filtersGet), glMethod(filtersSet))) {
    if (class_addattr(cls, filters) == KERR_NONE)
      class_attr_addattr_parse(cls, "filters", "label", vs_symbol, 0, "\"Filters\"");
  }
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDest), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDest), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mAnimMouse), "anim_mouse", RVX_METHOD_CANT, 0L);
  // Both messages share one method, which tells them apart by the message name it receives.
  rvx_class_addmethod(c, glMethod(mTouch), "touch", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mTouch), "touch_ray", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mSetMaxobj), "setmaxobj", RVX_METHOD_CANT, 0L);
  if (rvx_class_addinterface(c, vs_rvx_anim_animator, OFF(animator), 0) != KERR_NONE) return kVekEror;
  // The base's "filterclass" stays for code, out of sight.
  vek::scene::hideBorrowedAttributes(cls);
  if (t_object *drawto = class_attr_get(cls, vs_drawto)) attr_addfilterset_proc(drawto, glMethod(drawtoFilter));
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}
