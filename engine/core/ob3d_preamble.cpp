// The preamble of a draw: the passes that turn an object's attributes into
// the emulated GL state of its scene and a few direct GL switches, then its
// transformation, bounds, lighting and shader.
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace vek::ob3d {
namespace {
// Turns an object's attributes into the state of one draw. preamble fills a Pass with the scene
// graph, its state and the records that may override the object, then runs the passes over it in a
// fixed order, leaving out those the object inherits. The passes take values through from and
// fromMaterial, and write to the shared state or, for blending, depth, points and line smoothing,
// to GL through the glCalls table. The transformation has to precede the bounds, which use its
// matrix, and the shader choice comes last.
bool named(t_symbol *s) { return s && s->s_name[0]; }

void glEnableOn(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }
void glBlend(GLenum src, GLenum dst) { glBlendFunc(src, dst); }
void glDepthMaskOn(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }
void glPointSizeOf(float size) { glPointSize(size); }
void glClearBits(GLbitfield bits) { glClear(bits); }
void glHintOf(GLenum target, GLenum mode) { glHint(target, mode); }

enum : long {
  kColor = 0x1, kSmooth = 0x2, kPolyMode = 0x4, kCullFace = 0x8, kPointSize = 0x10, kLineWidth = 0x20,
  kDepthEnable = 0x40, kDepthClear = 0x80, kBlendMode = 0x100, kBlendEnable = 0x200, kAntialias = 0x400,
  kFogParams = 0x100000, kFogColor = 0x200000, kFogDensity = 0x400000, kFogRange = 0x800000,
  kDepthWrite = 0x1000000
};

t_rvx_ob3d *recordOf(t_object *o) { return o ? rvx_ob3d_get_ob3d(o) : nullptr; }

// A PBR object stands for the material it returns. In either case the record counts only while
// that material's override attribute is on; otherwise the result is null and the material has no
// say in the passes.
t_rvx_ob3d *materialRecord(const t_rvx_ob3d *r) {
  if (!named(r->material)) return nullptr;
  auto *o = static_cast<t_object *>(rvx_object_findregistered(r->material));
  if (!o) return nullptr;
  t_symbol *cls = object_classname(o);
  if (cls == vs_rvx_gl_pbr) {
    o = static_cast<t_object *>(object_method(o, vs_get_material));
    cls = o ? object_classname(o) : nullptr;
  } else if (cls != vs_rvx_gl_material) {
    return nullptr;
  }
  if (!o || !object_attr_getlong(o, vs_override)) return nullptr;
  return recordOf(o);
}

// Tells whether the owner is a grid shape of one of the listed kinds; polygonPass hands the answer
// on as linewidth_optimize.
bool lineOptimisable(const t_rvx_ob3d *r) {
  if (!r->owner || object_classname(r->owner) != vs_rvx_gl_gridshape) return false;
  t_symbol *shape = object_attr_getsym(r->owner, vs_shape);
  return shape == vs_sphere || shape == vs_torus || shape == vs_cylinder || shape == vs_cube || shape == vs_capsule ||
         shape == vs_cone;
}

void report(const char *step) { rvx_gl_report_error(step); }

void polygonPass(const Pass &p) {
  t_rvx_gl_state *s = p.state;
  const t_rvx_ob3d *src = from(p, kPolyMode);
  static const long kModes[] = {RVX_GL_FILL, RVX_GL_LINE, RVX_GL_POINT};
  // A mode outside 0 to 2 falls back to fill, so 7 draws filled and the table is not read past its
  // end.
  auto mode = [](t_atom_long m) { return kModes[m >= 0 && m <= 2 ? m : 0]; };
  rvx_gl_state_polygon_mode(s, RVX_GL_FRONT, mode(src->poly_mode[0]));
  rvx_gl_state_polygon_mode(s, RVX_GL_BACK, mode(src->poly_mode[1]));
  report("ob3d_draw_preamble poly_mode");
  const t_atom_long cull = from(p, kCullFace)->cull_face;
  // 1 culls back faces, 2 front faces and 3 both; any other value turns culling off.
  if (cull >= 1 && cull <= 3) {
    rvx_gl_state_enable(s, RVX_GL_CULL_FACE);
    rvx_gl_state_cull_face(s, cull == 1 ? RVX_GL_BACK : cull == 2 ? RVX_GL_FRONT : RVX_GL_CULL_BOTH);
  } else {
    rvx_gl_state_disable(s, RVX_GL_CULL_FACE);
  }
  report("ob3d_draw_preamble cull_face");
  const float width = from(p, kLineWidth)->line_width;
  s->params.line_width = width > 0 ? width : 0;
  s->params.linewidth_optimize = lineOptimisable(p.r) ? 1 : 0;
  const float size = from(p, kPointSize)->point_size;
  // GL requires a point size above zero, so anything smaller is raised to 0.001.
  s->params.point_size = size < 0.001f ? 0.001f : size;
  s->params.point_mode = p.r->point_mode;
  static t_symbol *circleDepth = vs_circle_depth, *squareDepth = vs_square_depth, *user = vs_user_shader;
  t_symbol *pm = p.r->point_mode;
  const bool programmed = pm == circleDepth || pm == squareDepth || pm == user;
  // While GL_PROGRAM_POINT_SIZE is on, GL takes the size from the vertex shader and ignores
  // glPointSize, so the fixed size is set just for the other point modes.
  glCalls().enable(GL_PROGRAM_POINT_SIZE, programmed);
  if (!programmed) glCalls().pointSize(s->params.point_size);
  report("ob3d_draw_preamble point+line");
  if (!(p.flags & OB3D_SKIP_ANTIALIAS)) {
    if (from(p, kAntialias)->antialias) {
      glCalls().hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
      glCalls().enable(GL_LINE_SMOOTH, true);
    } else {
      glCalls().enable(GL_LINE_SMOOTH, false);
    }
    report("ob3d_draw_preamble antialias");
  }
}

void fogPass(const Pass &p) {
  t_rvx_gl_state *s = p.state;
  // The switch is read from the object itself: an overriding source can change the fog's values
  // but not turn it on.
  if ((p.flags & OB3D_SKIP_FOG) || !p.r->fog) {
    rvx_gl_state_disable(s, RVX_GL_FOG);
    return;
  }
  // Colour, density and range can be overridden separately. With just kFogColor in the mask, the
  // colour comes from the source, while density and range are looked up under kFogParams.
  auto part = [&](long bit) {
    if (p.source && (p.mask & bit)) return static_cast<const t_rvx_ob3d *>(p.source);
    return fromMaterial(p, kFogParams);
  };
  // fog_params holds the colour in 0 to 3, the density in 4, and start and end in 5 and 6.
  const float *color = part(kFogColor)->fog_params;
  const float density = part(kFogDensity)->fog_params[4];
  const float *range = part(kFogRange)->fog_params + 5;
  rvx_gl_state_enable(s, RVX_GL_FOG);
  rvx_gl_state_fogi(s, RVX_GL_FOG_MODE, 131);
  // Negative values become 0, and so does a NaN, because std::fmax returns its other argument
  // then.
  const float c[4] = {std::fmax(color[0], 0.f), std::fmax(color[1], 0.f), std::fmax(color[2], 0.f),
                      std::fmax(color[3], 0.f)};
  rvx_gl_state_fogfv(s, RVX_GL_FOG_COLOR, c);
  rvx_gl_state_fogf(s, RVX_GL_FOG_DENSITY, std::fmax(density, 0.f));
  rvx_gl_state_fogf(s, RVX_GL_FOG_START, std::fmax(range[0], 0.f));
  rvx_gl_state_fogf(s, RVX_GL_FOG_END, std::fmax(range[1], 0.f));
}

void colorPass(const Pass &p) {
  t_rvx_gl_state *s = p.state;
  if (!(p.flags & OB3D_SKIP_COLOR)) {
    rvx_gl_state_colorf(s, fromMaterial(p, kColor)->color);
    rvx_gl_state_shade_model(s, from(p, kSmooth)->smooth_shading ? RVX_GL_SMOOTH : RVX_GL_FLAT);
  }
  if (p.flags & OB3D_SKIP_BLEND) return;
  if (from(p, kBlendEnable)->blend_enable) {
    const t_rvx_ob3d *b = from(p, kBlendMode);
    // Destination modes above 9 are cut to 9, so 12 is looked up as 9.
    const long dst = b->blend_mode[1] > 9 ? 9 : (long)b->blend_mode[1];
    glCalls().enable(GL_BLEND, true);
    glCalls().blendFunc((GLenum)rvx_gl_get_blend_mode((long)b->blend_mode[0]), (GLenum)rvx_gl_get_blend_mode(dst));
  } else {
    glCalls().enable(GL_BLEND, false);
  }
  report("ob3d_draw_preamble blend");
}

void depthPass(const Pass &p) {
  if (p.flags & OB3D_SKIP_DEPTH) return;
  glCalls().enable(GL_DEPTH_TEST, from(p, kDepthEnable)->depth_enable != 0);
  glCalls().depthMask(from(p, kDepthWrite)->depth_write != 0);
  report("ob3d_draw_preamble depth");
  // glClear obeys the depth mask set above, so the buffer is emptied only when depth_write is on.
  if (from(p, kDepthClear)->depth_clear) {
    glCalls().clear(GL_DEPTH_BUFFER_BIT);
    report("ob3d_draw_preamble depth_clear");
  }
}

void texturePass(const Pass &p) {
  t_rvx_gl_state *s = p.state;
  const t_rvx_ob3d *r = p.r;
  // An object without a first texture takes the scene's environment map on unit 0. The pass ends
  // here even if the scene has none.
  if ((p.flags & OB3D_ENV_MAP_DEFAULT) && !(r->texture_count > 0 && named(r->texture[0]))) {
    if (t_object *env = rvx_gl_scenegraph_get_environment(p.sg))
      if (auto *map = static_cast<t_object *>(object_method(env, vs_get_env_map))) rvx_gl_state_bind_texture(s, 0, map);
    return;
  }
  // With a material in use (bits 2 or 4), the object's own textures are not bound.
  if ((p.flags & OB3D_SKIP_TEXTURE) || (r->shader_source & 6)) return;
  const t_rvx_ob3d *source = r;
  // In a node's scene graph the node may hand over another record for the textures; the texture
  // mapping further down still comes from the object.
  if (p.sg->owner_kind == SCENEGRAPH_OWNER_NODE)
    if (const t_rvx_ob3d *handed = nodeTextureSource(p.sg->owner)) source = handed;
  // The list index is also the texture unit, so an empty name leaves its unit untouched and does
  // not shift the later ones.
  for (long i = 0; i < source->texture_count && i < kOb3dMaxNames; ++i)
    if (named(source->texture[i]))
      rvx_gl_state_bind_texture(s, i, static_cast<t_object *>(rvx_object_findregistered(source->texture[i])));
  s->tex_map = r->tex_map;
  if (r->tex_map == 1 || r->tex_map == 3) {
    std::memcpy(s->params.tex_plane_s, r->tex_plane_s, sizeof r->tex_plane_s);
    std::memcpy(s->params.tex_plane_t, r->tex_plane_t, sizeof r->tex_plane_t);
  }
}

void boundsPass(const Pass &p) {
  t_rvx_ob3d *r = p.r;
  if ((p.flags & OB3D_SKIP_BOUNDS) || !r->boundcalc) return;
  // The box is moved as centre and half size, and absolute matrix values keep it enclosing under
  // rotation or mirroring. For x from -1 to 1, scale 2 and translation 5, the centre is 5 and the
  // half size 2, giving 3 to 7.
  const float *m = r->model_matrix;  // column-major
  float c[3], h[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = (r->bounds[i] + r->bounds[i + 3]) * 0.5f;
    h[i] = (r->bounds[i + 3] - r->bounds[i]) * 0.5f;
  }
  for (int i = 0; i < 3; ++i) {
    const float wc = m[i] * c[0] + m[4 + i] * c[1] + m[8 + i] * c[2] + m[12 + i];
    const float wh = std::fabs(m[i]) * h[0] + std::fabs(m[4 + i]) * h[1] + std::fabs(m[8 + i]) * h[2];
    r->aabb[i] = wc - wh;
    r->aabb[i + 3] = wc + wh;
  }
  r->bounds_valid = 0;
}

// A registered shader, material or PBR object that is enabled, or none.
t_object *shaderNamed(t_symbol *name) {
  if (!named(name)) return nullptr;
  auto *o = static_cast<t_object *>(rvx_object_findregistered(name));
  if (!o) return nullptr;
  t_symbol *cls = object_classname(o);
  if (cls != vs_rvx_gl_shader && cls != vs_rvx_gl_material && cls != vs_rvx_gl_pbr) return nullptr;
  return object_attr_getlong(o, vs_enable) ? o : nullptr;
}

// A shader handed down by a node wins, and if its name leads to no enabled shader the result is
// null without trying the object's own. After that bit 4 beats 2 and 2 beats 1: a shader_source of
// 5 gives internal_material.
t_object *shaderOf(const Pass &p) {
  const t_rvx_ob3d *r = p.r;
  if (p.sg->owner_kind == SCENEGRAPH_OWNER_NODE && p.sg->owner) {
    t_symbol *handed = nodeHandedShader(p.sg->owner);
    if (named(handed)) return shaderNamed(handed);
  }
  if (r->shader_source & 4) return r->internal_material;
  if (r->shader_source & 2) return shaderNamed(r->material);
  if (r->shader_source & 1) return shaderNamed(r->shader);
  return nullptr;
}

}  // namespace

// The table is returned by reference and shared, so replacing an entry redirects the GL calls of
// later passes.
GlCalls &glCalls() {
  static GlCalls calls = {glEnableOn, glBlend, glDepthMaskOn, glPointSizeOf, glClearBits, glHintOf};
  return calls;
}

void fillPass(Pass *p, t_rvx_ob3d *r, long flags, t_rvx_gl_scenegraph *sg) {
  p->r = r;
  p->flags = flags;
  p->sg = sg;
  p->state = rvx_gl_scenegraph_get_state(sg);
  p->material = materialRecord(r);
  p->source = nullptr;
  p->mask = 0;
  p->camera = sg ? sg->current_camera : nullptr;
  // A current camera is the first choice of source. Without one, an object with at least two
  // drawto names in a node's scene graph takes the node as source.
  if (p->camera) {
    p->source = recordOf(p->camera);
    p->mask = p->source ? (long)object_attr_getlong(p->camera, vs_override) : 0;
  } else if (r->drawto_count >= 2 && sg && sg->owner_kind == SCENEGRAPH_OWNER_NODE && sg->owner) {
    p->source = recordOf(sg->owner);
    long mask = (long)object_attr_getlong(sg->owner, vs_override);
    t_rvx_gl_scenegraph *first = rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]);
    // The override bits of the node behind the first drawto name are added: 0x40 and 0x100 give
    // 0x140. The values still come from the owner of sg.
    if (first && first->owner_kind == SCENEGRAPH_OWNER_NODE && first->owner)
      mask |= (long)object_attr_getlong(first->owner, vs_override);
    // The mask is 0 whenever there is no source, so a set bit implies a record to read.
    p->mask = p->source ? mask : 0;
  }
}

t_zel_err preamble(t_rvx_ob3d *r, long flags) {
  if (!r) return kVekInvp;
  if (r->inherit[kInheritAll]) return kVekNone;
  Pass p;
  fillPass(&p, r, flags, ob3d_get_scenegraph(r));
  if (!p.sg || !p.state) return kVekEror;
  if (!(flags & OB3D_SKIP_POLY) && !r->inherit[kInheritPoly]) polygonPass(p);
  if (!r->inherit[kInheritFog]) fogPass(p);
  if (!r->inherit[kInheritColor]) colorPass(p);
  if (!r->inherit[kInheritDepth]) depthPass(p);
  if (!r->inherit[kInheritTexture]) texturePass(p);
  // The world parameter and the bounds below both read model_matrix, so they have to follow the
  // transformation.
  ob3d_preamble_transformation(r, flags, p.sg, p.camera);
  std::memcpy(&p.state->params.world, r->model_matrix, sizeof r->model_matrix);
  boundsPass(p);
  if (!r->inherit[kInheritMaterial]) ob3d_preamble_lighting(r, flags, p.sg, p.source, p.mask, p.material);
  // The choice is left in the state's active_shader, which recordGeometry falls back on when no
  // shader is bound; null means the object has none.
  rvx_gl_state_set_active_shader(p.state, shaderOf(p));
  return kVekNone;
}

}  // namespace vek::ob3d
