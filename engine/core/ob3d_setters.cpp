// The 3D-object attributes whose setting does more than store: camera and
// light attributes that drive the scene's default camera and light, colour
// and blend naming, textures and their generation planes, shader and
// material choice, the registered name and the bounds.
#include <cmath>
#include <cstring>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }
bool noValues(long count, t_atom *atoms) { return count < 1 || !atoms; }
t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : vs_empty; }

// The named blends and their index pairs.
struct NamedBlend {
  const char *name;
  t_atom_long src, dst;
};
constexpr NamedBlend kBlends[] = {{"add", 1, 1},          {"multiply", 2, 0},   {"screen", 4, 1},
                                  {"exclusion", 4, 5},    {"colorblend", 3, 4}, {"alphablend", 6, 7},
                                  {"coloradd", 3, 1},     {"alphaadd", 6, 1}};

void touch(t_object *x, const char *name) { object_attr_touch(x, gensym(name)); }

// Stored floats from the atoms, the rest left as they are.
void storeFloats(float *dst, long size, long count, t_atom *atoms) {
  for (long i = 0; i < size && i < count; ++i) dst[i] = (float)atom_getfloat(atoms + i);
}

}  // namespace

namespace vek::ob3d {

// The scene graph the camera and light attributes address.
t_rvx_gl_scenegraph *settersScene(t_rvx_ob3d *r) {
  if (!r) return nullptr;
  if (r->drawto_count > 1)
    if (t_rvx_gl_scenegraph *current = rvx_gl_scenegraph_getscenegraph(nullptr)) return current;
  if (named(r->drawto[0])) return rvx_gl_scenegraph_getscenegraph(r->drawto[0]);
  return r->owner ? rvx_gl_scenegraph_getscenegraph_fromptr(r->owner) : nullptr;
}

void texgenPlanes(t_rvx_ob3d *r) {
  const float c = std::cos(r->texrotate), s = std::sin(r->texrotate);
  const float zx = r->texzoom[0], zy = r->texzoom[1];
  r->tex_plane_s[0] = 0.5f * c / zx;
  r->tex_plane_s[1] = -0.5f * s / zx;
  r->tex_plane_s[3] = r->texanchor[0];
  r->tex_plane_t[0] = 0.5f * s / zy;
  r->tex_plane_t[1] = 0.5f * c / zy;
  r->tex_plane_t[3] = r->texanchor[1];
}

}  // namespace vek::ob3d

extern "C" {

t_zel_err rvx_ob3d_layer_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  const t_atom_long layer = atom_getlong(atoms);
  if (layer == r->layer) return kVekNone;
  r->layer = layer;
  // The next pass sorts the clients again.
  if (named(r->binding)) {
    t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]);
    rvx_gl_scenegraph_dirty(&sg);
  }
  (void)attr;
  return kVekNone;
}

t_zel_err rvx_ob3d_filterclass_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  t_symbol *s = count > 0 && atoms ? atom_getsym(atoms) : nullptr;
  r->filterclass = named(s) ? s : vs_default;
  return kVekNone;
}

t_zel_err rvx_ob3d_camera_attr_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_symbol *name = attrName(attr);
  t_rvx_gl_scenegraph *sg = vek::ob3d::settersScene(r);
  if (t_object *camera = sg ? sg->root_camera : nullptr) {
    if (name == vs_up) {
      t_symbol *anim = object_attr_getsym(camera, vs_anim);
      if (auto *node = static_cast<t_object *>(rvx_object_findregistered(anim)))
        object_method_typed(node, name, count, atoms, nullptr);
    } else {
      object_method_typed(camera, name == vs_camera ? vs_position : name, count, atoms, nullptr);
    }
  }
  return vek::ob3d::arraySet(x, attr, count, atoms);
}

t_zel_err rvx_ob3d_rotatexyz_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_object *node = vek::ob3d::nodeInUse(r);
  if (r->render_ptr) {
    t_object *renderer = object_classname(r->render_ptr) == vs_rvx_gl_render
                             ? r->render_ptr
                             : rvx_gl_scenegraph_get_root_owner(rvx_gl_scenegraph_get_root_fromptr(r->render_ptr));
    if (renderer && node) object_attr_setsym(node, vs_rotate_order, object_attr_getsym(renderer, vs_rotate_order));
  } else {
    r->rotation_pending = 1;
  }
  if (!node) return kVekEror;
  object_method_typed(node, attrName(attr), count, atoms, nullptr);
  return kVekNone;
}

t_zel_err rvx_ob3d_attr_color_get(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  return vek::ob3d::arrayGet(x, attr, count, atoms);
}

t_zel_err rvx_ob3d_attr_color_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  float c[4] = {0, 0, 0, 0};
  storeFloats(c, 4, count, atoms);
  for (int i = 0; i < 4; ++i) r->color[i] = r->mat_diffuse[i] = c[i];
  touch(x, "mat_diffuse");
  touch(x, "color");
  touch(x, "gl_color");
  return kVekNone;
}

t_zel_err rvx_ob3d_attr_gl_color_set(t_object *x, t_object *, long count, t_atom *atoms) {
  return rvx_ob3d_attr_color_set(x, nullptr, count, atoms);
}

t_zel_err rvx_ob3d_blend_mode_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  r->blend_mode[0] = atom_getlong(atoms);
  if (count > 1) r->blend_mode[1] = atom_getlong(atoms + 1);
  t_symbol *match = vs_empty;
  for (const NamedBlend &b : kBlends)
    if (b.src == r->blend_mode[0] && b.dst == r->blend_mode[1]) match = gensym(b.name);
  if (match != r->blend) {
    t_atom a;
    atom_setsym(&a, match);
    object_attr_setvalueof(x, vs_blend, 1, &a);
  }
  return kVekNone;
}

t_zel_err rvx_ob3d_blend_set(t_object *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_symbol *s = atom_getsym(atoms);
  for (const NamedBlend &b : kBlends) {
    if (s != gensym(b.name)) continue;
    r->blend = s;
    if (b.src != r->blend_mode[0] || b.dst != r->blend_mode[1]) {
      t_atom pair[2];
      atom_setlong(pair, b.src);
      atom_setlong(pair + 1, b.dst);
      object_attr_setvalueof(x, vs_blend_mode, 2, pair);
    }
    return kVekNone;
  }
  r->blend = vs_empty;
  return kVekNone;
}

// The fog parts are views of "fog_params": colour 0-3, density 4, range 5-6.
static t_zel_err fogGet(t_object *x, long from, long size, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (!(*count > 0 && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(size * (long)sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
    *count = size;
  }
  const long n = *count < size ? *count : size;
  for (long i = 0; i < n; ++i) atom_setfloat(*atoms + i, r->fog_params[from + i]);
  *count = n;
  return kVekNone;
}
static t_zel_err fogSet(t_object *x, long from, long size, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  storeFloats(r->fog_params + from, size, count, atoms);
  return kVekNone;
}
t_zel_err rvx_ob3d_attr_fog_color_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  return fogGet(x, 0, 4, count, atoms);
}
t_zel_err rvx_ob3d_attr_fog_color_set(t_object *x, t_object *, long count, t_atom *atoms) {
  return fogSet(x, 0, 4, count, atoms);
}
t_zel_err rvx_ob3d_attr_fog_density_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  return fogGet(x, 4, 1, count, atoms);
}
t_zel_err rvx_ob3d_attr_fog_density_set(t_object *x, t_object *, long count, t_atom *atoms) {
  return fogSet(x, 4, 1, count, atoms);
}
t_zel_err rvx_ob3d_attr_fog_range_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  return fogGet(x, 5, 2, count, atoms);
}
t_zel_err rvx_ob3d_attr_fog_range_set(t_object *x, t_object *, long count, t_atom *atoms) {
  return fogSet(x, 5, 2, count, atoms);
}

t_zel_err rvx_ob3d_light_attr_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_symbol *name = attrName(attr);
  t_rvx_gl_scenegraph *sg = vek::ob3d::settersScene(r);
  t_object *light = sg ? sg->default_light : nullptr;
  if (light && std::strncmp(name->s_name, "light_", 6) == 0) {
    t_symbol *part = gensym(name->s_name + 6);
    if (part == vs_position) {
      const bool point = count > 3 && atom_getfloat(atoms + 3) > 0;
      t_symbol *type = (point ? vs_point : vs_directional);
      if (object_attr_getsym(light, vs_type) != type) object_attr_setsym(light, vs_type, type);
      float v[3] = {0, 0, 0};
      storeFloats(v, 3, count, atoms);
      if (!point)
        for (float &f : v) f = -f;
      object_attr_setfloat_array(light, (point ? vs_position : vs_direction), 3, v);
      if (auto *node = static_cast<t_object *>(rvx_object_findregistered(object_attr_getsym(light, vs_anim))))
        object_method(node, vs_update);
    } else if (part == vs_ambient || part == vs_diffuse || part == vs_specular) {
      object_attr_setvalueof(light, part, count, atoms);
    }
  }
  return vek::ob3d::arraySet(x, attr, count, atoms);
}

// The object counts as untextured without a first texture name.
static bool untextured(const t_rvx_ob3d *r) {
  t_symbol *first = r->texture_count > 0 ? r->texture[0] : nullptr;
  return !named(first) || first == _rvx_sym_notexture;
}

t_zel_err rvx_ob3d_texture_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  const bool was = untextured(r);
  const t_atom_long before = r->texture_count;
  t_zel_err err = vek::ob3d::arraySet(x, attr, count, atoms);
  if (err != kVekNone) return err;
  if (was != untextured(r) || before != r->texture_count) object_method(x, vs_rebuild_geometry);
  return kVekNone;
}

t_zel_err rvx_ob3d_rvx_gl_texture(t_object *x, t_symbol *, long count, t_atom *atoms) {
  object_attr_setvalueof(x, vs_texture, count, atoms);
  return kVekNone;
}

t_zel_err rvx_ob3d_capture_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_zel_err err = vek::ob3d::arraySet(x, attr, count, atoms);
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (err != kVekNone || !r || !named(r->binding)) return err;
  // A capturing object is listed with the capturing clients: it enters again.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]);
  if (!sg) return err;
  rvx_gl_scenegraph_enter(r, &sg);
  return err;
}

t_zel_err rvx_ob3d_texgenparam_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  if (!x || !attr) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_symbol *name = attrName(attr);
  if (name == vs_texrotate) {
    r->texrotate = (float)atom_getfloat(atoms);
  } else if (name == vs_texzoom) {
    // A zoom of 0 would fill the planes with infinities: it is refused.
    for (long i = 0; i < 2 && i < count; ++i) {
      const float z = (float)atom_getfloat(atoms + i);
      if (z != 0 && std::isfinite(z)) r->texzoom[i] = z;
    }
  } else if (name == vs_texanchor) {
    storeFloats(r->texanchor, 2, count, atoms);
  } else {
    return kVekInvp;
  }
  vek::ob3d::texgenPlanes(r);
  return kVekNone;
}

t_zel_err rvx_ob3d_shader_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  t_symbol *s = noValues(count, atoms) ? vs_empty : atom_getsym(atoms);
  r->shader = s ? s : vs_empty;
  if (named(r->shader)) r->shader_source = (r->shader_source | 1) & ~4L;
  return kVekNone;
}

t_zel_err rvx_ob3d_material_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  t_symbol *s = noValues(count, atoms) ? vs_empty : atom_getsym(atoms);
  if (!s) s = vs_empty;
  r->material = s;
  if (!named(s)) {
    r->shader_source &= ~2L;
    return kVekNone;
  }
  r->shader_source = (r->shader_source | 2) & ~4L;
  object_attr_setlong(x, vs_lighting_enable, 1);
  object_attr_setlong(x, vs_auto_material, 0);
  object_attr_setlong(x, vs_fog, 1);
  return kVekNone;
}

// The new name is taken before the old one is let go: a refused name
// leaves the object as it was.
t_zel_err rvx_ob3d_name_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  t_symbol *s = atom_getsym(atoms);
  if (!named(s) || s == r->name) return kVekNone;
  void *holder = rvx_object_findregistered(s);
  if (holder && holder != x) {
    object_error(nullptr, "name %s already in use. ob3d does not allow multiple bindings", s->s_name);
    return kVekEror;
  }
  t_symbol *old = r->name;
  const bool wasRegistered = named(old) && rvx_object_findregistered(old) == x;
  method own = object_getmethod(x, vs_register);
  void *result =
      own && own != vek::glMethod(method_false) ? object_method(x, vs_register, s) : rvx_object_register(x, s);
  if (result != x) {
    // The registry may have let the old name go on the way: it is taken back.
    if (wasRegistered && rvx_object_findregistered(old) != x) rvx_object_register(x, old);
    return kVekEror;
  }
  if (r->box && named(old)) rvx_object_detach(old, r->box);
  r->name = s;
  if (r->box) {
    rvx_object_attach(s, r->box);
    zel_rvx_obex_rvxob_set(r->box, x);
  }
  if (t_object *node = vek::ob3d::nodeInUse(r)) {
    object_attr_setsym(node, vs_target, vs_empty);
    object_attr_setsym(node, vs_target, s);
  }
  return kVekNone;
}

t_zel_err rvx_ob3d_boundcalc_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  if (atom_getlong(atoms) < 1 && atom_getfloat(atoms) < 1) {
    r->boundcalc = 0;
    return kVekNone;
  }
  r->boundcalc = 1;
  void *cache = object_method(x, vs_get_cache, vs_vertex);
  if (cache && !(r->class_record && (r->class_record->flags & OB3D_SKIP_BOUNDS))) {
    rvx_ob3d_calcbounds(r, nullptr, cache);
  }
  return kVekNone;
}

t_zel_err rvx_ob3d_bounds_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (noValues(count, atoms)) return kVekNone;
  for (long i = 0; i < 6; ++i) r->bounds[i] = i < count ? (float)atom_getfloat(atoms + i) : 0.f;
  r->bounds_valid = 1;
  return kVekNone;
}

}  // extern "C"
