// The model's draw: the rebuild of the groups' GPU data when something
// changed, the choice per group of material and textures, skinning, one
// draw of each mesh per node that uses it, the shadow-caster pass, matrix
// output, and the skeleton and node axes for inspection.
#include <assimp/scene.h>

#include <cmath>
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/model/model_internal.h"
#include "rvx/rvx_math.h"

namespace {

// Bits of drawflags, which steer the draw from one frame to the next. setupTextures picks one of
// kIgnore, kDiffuse, kAll and kMaterialObject from the material mode and adds the texture bits;
// the loader may then replace the whole value. That happens only on a rebuild, so the result stays
// in force between rebuilds. kShadow and kPrevious belong to a single draw: rvx_gl_model_draw sets
// or clears them itself after the rebuild step. For example, mode 2 with an object texture and one
// group with its own texture gives 0x10 | 0x80 | 0x100 = 0x190 before the loader is asked.
enum : long {
  kIgnore = 0x4,
  kDiffuse = 0x8,
  kAll = 0x10,
  kMaterialObject = 0x20,
  kNoTexture = 0x40,
  kObjectTexture = 0x80,
  kGroupTextures = 0x100,
  kShadow = 0x200,
  kPrevious = 0x400,
};

// Null, the shared empty symbol and a symbol with no characters all count as no name.
bool named(t_symbol *s) { return s && s != vs_empty && s->s_name[0]; }

// Resolves an instance's node name through the scene's node table. A null name, a table that is
// not there and an unknown name all give null, so callers have to test the result.
t_rvx_gl_model_node *nodeNamed(t_rvx_gl_model *x, t_symbol *name) {
  t_object *n = nullptr;
  if (!name || !x->scene.nodetable || hashtab_lookup(x->scene.nodetable, name, &n) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_rvx_gl_model_node *>(n);
}

t_rvx_mat4 mat(const float *m) {
  t_rvx_mat4 out;
  std::memcpy(out.m, m, sizeof out.m);
  return out;
}

t_object *textureNamed(t_symbol *name) { return named(name) ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr; }

// drawgroup counts from 1 and 0 means all groups: 3 selects index 2. A value beyond the last group
// selects nothing, so nothing is drawn.
bool selected(const t_rvx_gl_model *x, long group) { return x->drawgroup == 0 || x->drawgroup == group + 1; }

// Decides where each group's texture comes from and leaves the answer in texmode: 0 none, 1 the
// object's texture, 2 the texture named on the group, 3 the textures listed in the model file. The
// group's own name wins over the object's texture, and the file's textures count only when the
// object has none. With an object texture and three groups, of which only the second names its
// own, the modes become 1, 2, 1.
t_zel_err setupTextures(t_rvx_gl_model *x, t_symbol *texture) {
  t_rvx_gl_drawinfo info;
  if (rvx_gl_drawinfo_setup(&x->ob, &info) != kVekNone) return kVekEror;
  if (!x->ob3d || !x->built) return kVekNone;
  const long groups = (long)x->scene.numgroups;
  long flags = 0;
  if (groups < 1 || !x->meshes) {
    flags = named(texture) ? kObjectTexture : kNoTexture;
  } else {
    flags = named(texture) ? kObjectTexture : kNoTexture;
    for (long g = 0; g < groups; ++g)
      if (x->meshes[g]) x->meshes[g]->texmode = named(texture) ? 1 : 0;
    // This second pass overrides the defaults set just above, so it has to run after them.
    for (long g = 0; g < groups; ++g) {
      t_rvx_gl_model_mesh *m = x->meshes[g];
      if (!m) continue;
      if (named(m->texture)) {
        m->texmode = 2;
        flags |= kGroupTextures;
      } else if (!(flags & kObjectTexture) && m->filetextures && linklist_getsize(m->texturenames) > 0) {
        m->texmode = 3;
        flags |= kGroupTextures;
      }
    }
  }
  switch (x->material_mode) {
    case 0: flags |= kIgnore; break;
    case 1: flags |= kDiffuse; break;
    case 3: flags |= kMaterialObject; break;
    // Any mode other than 0, 1 or 3 is treated as 2 and written back, so the stored mode is always
    // one of the four afterwards.
    default:
      flags |= kAll;
      x->material_mode = 2;
      break;
  }
  // With a loader, its answer replaces the proposed flags entirely; nothing computed here is
  // merged back in.
  x->drawflags = x->loader ? (long)(t_ptr_int)rvx_object_method(x->loader, vs_getmtlmode, (void *)flags) : flags;
  return kVekNone;
}

// Sends one group's colours to the GL state for an ordinary draw; matrix output goes through
// rvx_gl_model_mat_apply instead. With kIgnore no branch matches and the state's material stays as
// it was.
void applyMaterial(t_rvx_gl_model_mat *mat, t_rvx_gl_state *state, long flags) {
  t_rvx_ob3d *c = rvx_gl_model_mat_getob3d(mat);
  if (!c || !state) return;
  if (flags & (kAll | kMaterialObject)) {
    rvx_gl_state_materialfv(state, RVX_GL_FRONT_AND_BACK, RVX_GL_AMBIENT, c->mat_ambient);
    rvx_gl_state_materialfv(state, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE, c->mat_diffuse);
    rvx_gl_state_materialfv(state, RVX_GL_FRONT_AND_BACK, RVX_GL_SPECULAR, c->mat_specular);
    rvx_gl_state_materialfv(state, RVX_GL_FRONT_AND_BACK, RVX_GL_EMISSION, c->mat_emission);
    float shininess = c->shininess;
    // The tests are negated so that a NaN, for which every comparison is false, ends up as 0.
    // Other values are clamped to 0..128, so 200 becomes 128.
    if (!(shininess > 0.f)) shininess = 0.f;
    if (!(shininess < 128.f)) shininess = 128.f;
    rvx_gl_state_materialf(state, RVX_GL_FRONT_AND_BACK, RVX_GL_SHININESS, shininess);
  } else if (flags & kDiffuse) {
    // Only the diffuse colour is sent here. GL_COLOR_MATERIAL itself is switched on and off by
    // rvx_gl_model_draw around the whole scene.
    rvx_gl_state_color_material(state, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE);
    rvx_gl_state_materialfv(state, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE, c->mat_diffuse);
  }
}

// The transform of one instance: for a skinned mesh (whose vertices carry
// the model transform already) the node's place under its parent, else the
// inverse transform times the node's world matrix. A parent whose world
// matrix cannot be inverted (scaled by 0) leaves the node's world matrix.
t_rvx_mat4 instanceTransform(const t_rvx_gl_model *x, const t_rvx_gl_model_mesh *m, const t_rvx_gl_model_node *node) {
  t_rvx_mat4 world = mat(node->worldmatrix), out;
  // The skinned case yields inverse(parent world) * world, which is the node's transform relative
  // to its parent. A root node has no parent to take out, so its world matrix is used as it is.
  if (m->aimesh && m->aimesh->mNumBones > 0) {
    if (!node->parent) return world;
    t_rvx_mat4 parent = mat(node->parent->worldmatrix), inverse;
    if (rvx_mat4_invert(&inverse, &parent) != KERR_NONE) return world;
    rvx_mat4_mult(&out, &inverse, &world);
    return out;
  }
  t_rvx_mat4 inv = mat(x->invxform);
  rvx_mat4_mult(&out, &inv, &world);
  return out;
}

// Through the base, which records the draw when a draw thread plays the
// frame and draws a shadow caster in a shadow pass. The bounds come from
// the chunks at the rebuild, not from one mesh's geometry.
void drawGeometry(t_rvx_gl_model *x, t_rvx_gl_model_mesh *m, t_rvx_gl_state *state) {
  t_rvx_ob3d *r = x->ob3d;
  if (!m->geometry) return;
  // The observer runs before the draw and is told 's' for a shadow pass and 'd' otherwise.
  if (rvx_gl_model_draw_observer) rvx_gl_model_draw_observer(x, m, state, (x->drawflags & kShadow) ? 's' : 'd');
  if (!r) {
    object_method(m->geometry, (x->drawflags & kShadow) ? vs_drawshadow : vs_draw, state);
    return;
  }
  // The flag is off only for the length of the call and then restored, so the user's setting
  // survives for the next rebuild, which reads it.
  const t_atom_long boundcalc = r->boundcalc;
  r->boundcalc = 0;
  rvx_ob3d_draw_geometry(r, &m->geometry->ob);
  r->boundcalc = boundcalc;
}

// Draws the mesh once per instance name. A name without a node is skipped, so three names of which
// one is unknown give two draws. The instance transform goes both on the matrix stack and into
// params.world, and both are undone before the next instance; otherwise the transforms would pile
// up.
void renderMesh(t_rvx_gl_model *x, t_rvx_gl_model_mesh *m, t_rvx_gl_state *state) {
  if (!m->geometry) return;
  const long n = (long)linklist_getsize(m->instances);
  for (long i = 0; i < n; ++i) {
    t_rvx_gl_model_node *node = nodeNamed(x, static_cast<t_symbol *>(linklist_getindex(m->instances, i)));
    if (!node) continue;
    const t_rvx_mat4 M = instanceTransform(x, m, node);
    t_rvx_mat4 keptWorld;
    if (state) {
      rvx_gl_state_push_matrix(state);
      rvx_gl_state_mult_matrix(state, &M);
      keptWorld = state->params.world;
      rvx_mat4_mult(&state->params.world, &keptWorld, &M);
    }
    if ((x->drawflags & kPrevious) && x->ob3d)
      std::memcpy(x->ob3d->saved_modelview, m->prevmodelview, sizeof m->prevmodelview);
    drawGeometry(x, m, state);
    if (state) {
      // The modelview is read while the instance matrix is still pushed; after the pop it would
      // lack the instance's transform.
      if (x->drawflags & kPrevious)
        std::memcpy(m->prevmodelview, rvx_gl_state_modelview_matrix(state)->m, sizeof m->prevmodelview);
      state->params.world = keptWorld;
      rvx_gl_state_pop_matrix(state);
    }
  }
}

// Handles each selected group in a fixed order: material, textures, skinning, draw, then undoing
// the texture changes so that the next group starts from the object's own bindings. A shadow pass
// skips materials and textures but still skins, since the caster's shape depends on it.
void renderScene(t_rvx_gl_model *x, t_rvx_gl_state *state, bool matrixOutput) {
  const long groups = (long)x->scene.numgroups;
  t_rvx_ob3d *r = x->ob3d;
  for (long g = 0; g < groups && x->meshes; ++g) {
    t_rvx_gl_model_mesh *m = x->meshes[g];
    if (!m || !selected(x, g)) continue;
    x->drawing = g;
    const long flags = x->drawflags;
    const bool shadow = (flags & kShadow) != 0;
    // Taken before anything is bound, because a group with file textures overwrites the record's
    // texture_count further down.
    t_symbol *objectTexture = r && r->texture_count > 0 ? r->texture[0] : nullptr;
    const long objectCount = r ? (long)r->texture_count : 0;
    bool swapped = false;
    long bound = 0;
    if (!shadow) {
      if (matrixOutput)
        rvx_gl_model_mat_apply(m->material, r, flags, 1);
      else
        applyMaterial(m->material, state, flags);
      // True when the object's texture must leave unit 0 for this group, as with a group in
      // texmode 2. It is bound again once the group is drawn.
      swapped = !(flags & kMaterialObject) && m->texmode != 1 && objectCount != 0 && named(objectTexture);
      if (state) {
        if (swapped) rvx_gl_state_unbind_texture(state, 0);
        // A material object takes the place of the group's textures, so the texture branch is not
        // reached in that mode.
        if (flags & kMaterialObject) {
          if (m->material && m->material->material) rvx_gl_state_set_active_shader(state, m->material->material);
        } else if (flags & kGroupTextures) {
          if (m->texmode == 2) {
            rvx_gl_state_bind_texture(state, 0, textureNamed(m->texture));
          } else if (m->texmode == 3) {
            const long names = (long)linklist_getsize(m->texturenames);
            for (long t = 0; t < names; ++t)
              rvx_gl_state_bind_texture(state, t, textureNamed(static_cast<t_symbol *>(linklist_getindex(m->texturenames, t))));
            bound = names;
            // The record has to show the number of textures bound for this group during the draw;
            // the object's own count is put back afterwards.
            if (r) r->texture_count = names;
          }
        }
      }
    }
    if (m->aimesh && m->aimesh->mNumBones > 0) {
      // For normalized matrix output the loader's unit node is turned off (0) while the bones are
      // applied and on again (1) after the buffers are resubmitted. The two calls must stay
      // paired.
      const bool unit = matrixOutput && x->normalize;
      if (unit && x->loader) rvx_object_method(x->loader, vs_updateunitnode, (void *)0);
      // Skinning reads the nodes' world matrices, so they must be up to date by now;
      // rvx_gl_model_draw sees to that through vs_getinvxform. The buffers are resubmitted next,
      // before the draw that uses them.
      rvx_gl_model_mesh_doskinning(m, x->scene.nodetable, x->invxform);
      rvx_gl_model_resubmit_buffers(m);
      if (unit && x->loader) rvx_object_method(x->loader, vs_updateunitnode, (void *)1);
    }
    // Matrix output sends the group's chunk. With multiple_draw the geometry is drawn once,
    // without the per-node transforms that renderMesh applies.
    if (matrixOutput)
      rvx_gl_model_mesh_drawchunk(m);
    else if (x->multiple_draw)
      drawGeometry(x, m, state);
    else
      renderMesh(x, m, state);
    if (state && !shadow) {
      if ((flags & kGroupTextures) && !(flags & kMaterialObject)) {
        if (m->texmode == 2) {
          rvx_gl_state_unbind_texture(state, 0);
        } else if (m->texmode == 3) {
          // Uses the count saved when binding, so exactly the units taken by this group are
          // released.
          for (long t = 0; t < bound; ++t) rvx_gl_state_unbind_texture(state, t);
          if (r) r->texture_count = objectCount;
        }
      }
      if (swapped) rvx_gl_state_bind_texture(state, 0, textureNamed(objectTexture));
    }
  }
}

// The output path without a GL state: the chunks go out without materials, textures or skinning.
void drawSelectedChunks(t_rvx_gl_model *x) {
  for (long g = 0; g < (long)x->scene.numgroups && x->meshes; ++g) {
    if (!selected(x, g) || !x->meshes[g]) continue;
    x->drawing = g;
    rvx_gl_model_mesh_drawchunk(x->meshes[g]);
  }
}

// Wraps renderScene for matrix output. The group colours pass through the object itself, so
// whatever they overwrite is saved first and restored last, according to the material mode.
void matrixOutput(t_rvx_gl_model *x, t_rvx_gl_state *state) {
  if (!state) {
    drawSelectedChunks(x);
    return;
  }
  t_rvx_ob3d *r = x->ob3d;
  const long flags = x->drawflags;
  t_atom_long autoMaterial = 0;
  float color[4] = {0, 0, 0, 0};
  long colors = 0;
  t_atom *atoms = nullptr;
  if (flags & (kAll | kMaterialObject)) {
    // auto_material is held at 0 while the group colours are on the object, and its former value
    // returns only after the object's own colours are back.
    autoMaterial = object_attr_getlong(x, vs_auto_material);
    object_attr_setlong(x, vs_auto_material, 0);
  } else if (flags & kDiffuse) {
    if (object_attr_getvalueof(x, vs_color, &colors, &atoms) == KERR_NONE && atoms)
      for (long i = 0; i < colors && i < 4; ++i) color[i] = (float)atom_getfloat(atoms + i);
    // The attribute getter hands over an allocated atom array, which has to be freed here.
    if (atoms) sysmem_freeptr(atoms);
  }
  // The group colours are set on the object while it goes out; its own
  // colours are put back after.
  float kept[4][4], shininess = r ? r->shininess : 0.f;
  if (r) {
    std::memcpy(kept[0], r->mat_ambient, sizeof kept[0]);
    std::memcpy(kept[1], r->mat_diffuse, sizeof kept[1]);
    std::memcpy(kept[2], r->mat_specular, sizeof kept[2]);
    std::memcpy(kept[3], r->mat_emission, sizeof kept[3]);
  }
  renderScene(x, state, true);
  if (flags & (kAll | kMaterialObject)) {
    if (r) {
      std::memcpy(r->mat_ambient, kept[0], sizeof kept[0]);
      std::memcpy(r->mat_diffuse, kept[1], sizeof kept[1]);
      std::memcpy(r->mat_specular, kept[2], sizeof kept[2]);
      std::memcpy(r->mat_emission, kept[3], sizeof kept[3]);
      r->shininess = shininess;
    }
    object_attr_setlong(x, vs_auto_material, autoMaterial);
  } else if (flags & kDiffuse) {
    t_atom a[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, color[i]);
    object_attr_setvalueof(x, vs_color, 4, a);
  }
}

// Walks the node tree depth first, drawing a small ball at each bone and a line to it from its
// parent. Nodes that are not bones draw nothing but are still walked, and their position is passed
// down as the line's start. The top call passes a null parent, so the first bone gets no line.
void drawBones(t_rvx_gl_model_node *node, const float *parent) {
  if (!node) return;
  const float *p = node->worldpos;
  if (node->isbone) {
    if (parent && node->parent) {
      rvx_gl_immediate_begin(3);
      rvx_gl_immediate_color3f(4, 0, 0);
      rvx_gl_immediate_vertex3f(parent[0], parent[1], parent[2]);
      rvx_gl_immediate_vertex3f(p[0], p[1], p[2]);
      rvx_gl_immediate_end();
    }
    const double radius = 0.05f;
    rvx_gl_immediate_begin(7);
    rvx_gl_immediate_color3f(4, 4, 4);
    // Angle a runs from 0 to pi and b from 0 to 2 pi, both in ten steps. At i = 0 sin(a) is 0, so
    // all points of that ring fall on the pole, 0.05 above the node along z.
    for (int i = 0; i <= 10; ++i) {
      const double a = i * 0.3141592653589793;
      for (int k = 0; k <= 10; ++k) {
        const double b = k * 2 * 3.141592653589793 / 10;
        rvx_gl_immediate_vertex3f(p[0] + std::cos(b) * std::sin(a) * radius, p[1] + std::sin(b) * std::sin(a) * radius,
                                  p[2] + std::cos(a) * radius);
      }
    }
    rvx_gl_immediate_end();
  }
  const long n = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long c = 0; c < n; ++c) drawBones(static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, c)), p);
}

// State shared by the whole walk. last is the position of the node visited just before, which for
// a second sibling is the end of the previous branch and not the parent.
struct AxesWalk {
  t_rvx_gl_state *state;
  float last[3];
  bool first;
};

// Draws red, green and blue axes for x, y and z at each node. The first node gets length 0.75,
// later ones 0.75 times the distance from the node visited before: from (0,0,0) to (0,4,0) gives
// 3. The depth limit of 512 bounds the recursion.
void drawAxes(AxesWalk &w, t_rvx_gl_model_node *node, int depth) {
  if (!node || depth > 512) return;
  t_rvx_mat4 m = mat(node->worldmatrix);
  // The scale is taken out so that the axes keep the computed length whatever the node's scaling.
  rvx_mat4_set_scale(&m, 1, 1, 1);
  const float *p = node->worldpos;
  float length = 0.75f;
  if (!w.first) {
    const float d[3] = {p[0] - w.last[0], p[1] - w.last[1], p[2] - w.last[2]};
    length = 0.75f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }
  w.first = false;
  std::memcpy(w.last, p, sizeof w.last);
  rvx_gl_state_push_matrix(w.state);
  rvx_gl_state_mult_matrix(w.state, &m);
  rvx_gl_immediate_begin(3);
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto &a : axes) {
    rvx_gl_immediate_color3f(a[0], a[1], a[2]);
    rvx_gl_immediate_vertex3f(0, 0, 0);
    rvx_gl_immediate_vertex3f(a[0] * length, a[1] * length, a[2] * length);
  }
  rvx_gl_immediate_end();
  rvx_gl_state_pop_matrix(w.state);
  const long n = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long c = 0; c < n; ++c)
    drawAxes(w, static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, c)), depth + 1);
}

// Picks the mesh that the geometry and transform queries answer for. Unlike selected, 0 or a value
// out of range falls back to the first group: with three groups, drawgroup 5 gives index 0. The
// entry itself may be null.
t_rvx_gl_model_mesh *chosenMesh(t_rvx_gl_model *x) {
  if (!x->built || !x->meshes || x->scene.numgroups < 1) return nullptr;
  const long g = x->drawgroup >= 1 && x->drawgroup <= x->scene.numgroups ? (long)x->drawgroup - 1 : 0;
  return x->meshes[g];
}

}  // namespace

extern "C" {

void (*rvx_gl_model_draw_observer)(t_rvx_gl_model *, t_rvx_gl_model_mesh *, t_rvx_gl_state *, char) = nullptr;

// Returns the mesh's own pointer, not a copy, or null when the model is not built or the chosen
// group has no mesh.
t_rvx_gl_geometry *rvx_gl_model_get_geometry(t_rvx_gl_model *x) {
  t_rvx_gl_model_mesh *m = x ? chosenMesh(x) : nullptr;
  return m ? m->geometry : nullptr;
}

// Writes 16 floats to out. Only the first instance is reported, even when several nodes use the
// mesh.
void rvx_gl_model_get_meshxform(t_rvx_gl_model *x, float *out) {
  if (!out) return;
  // Identity comes first (indices 0, 5, 10 and 15 are 1), so every early return below leaves a
  // usable matrix.
  for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.f : 0.f;
  t_rvx_gl_model_mesh *m = x ? chosenMesh(x) : nullptr;
  if (!m || linklist_getsize(m->instances) < 1) return;
  t_rvx_gl_model_node *node = nodeNamed(x, static_cast<t_symbol *>(linklist_getindex(m->instances, 0)));
  if (!node) return;
  t_rvx_mat4 inv = mat(x->invxform), world = mat(node->worldmatrix), result;
  rvx_mat4_mult(&result, &inv, &world);
  std::memcpy(out, result.m, sizeof result.m);
}

// Runs one draw in a fixed order: build the scene if needed, update transforms, obtain a state,
// rebuild what changed, then take one of three routes: matrix output, shadow pass or normal draw.
// A model that has not been read yet, or cannot be built, draws nothing and still reports success.
t_zel_err rvx_gl_model_draw(t_rvx_gl_model *x) {
  if (!x) return kVekInvp;
  t_rvx_ob3d *r = x->ob3d;
  const bool shadowPass = r && r->shadow_pass;
  const bool keepPrevious = r && r->keep_matrices;
  if (!x->read) return kVekNone;
  // A shadow pass does not go on with a rebuild pending; the rebuild is left to a later draw that
  // is not a shadow pass.
  if (shadowPass && x->rebuild) return kVekNone;
  if (!x->built) model_load_scene(x);
  if (!x->built) return kVekNone;
  // Also brings the animation and the nodes' world matrices up to date,
  // which the chunks of a draw without a state need too.
  if (x->loader) rvx_object_method(x->loader, vs_getinvxform, x->invxform);
  t_rvx_gl_state *state =
      shadowPass ? static_cast<t_rvx_gl_state *>(r->shadow_state) : rvx_ob3d_state_get(&x->ob);
  const bool matrixout = r && r->matrixoutput;
  // Without a state only matrix output can proceed; any other draw is an error.
  if (!state) {
    if (!matrixout) return kVekEror;
    drawSelectedChunks(x);
    return kVekNone;
  }
  t_symbol *texture = r->texture_count > 0 && r->texture[0] ? r->texture[0] : vs_empty;
  // The texture choice per group depends on the object's texture, so a changed texture or mapping
  // forces a rebuild. Symbols are compared by pointer, which is why a missing texture is turned
  // into vs_empty first.
  if (texture != x->lasttexture || (long)r->tex_map != x->lasttexturemap) {
    x->lasttexture = texture;
    x->lasttexturemap = (long)r->tex_map;
    x->rebuild = 1;
  }
  if (x->rebuild) {
    if (x->verbose) object_post(&x->ob, "rebuilding");
    for (long g = 0; g < (long)x->scene.numgroups && x->meshes; ++g) {
      t_rvx_gl_model_mesh *m = x->meshes[g];
      if (!m) continue;
      m->normalize = (long)x->normalize;
      rvx_gl_model_mesh_rebuild_buffers(m);
      for (t_object *v : m->vbo)
        if (v) object_method(v, vs_destroy);
    }
    setupTextures(x, texture);
    x->rebuild = 0;
    if (r->boundcalc && x->meshes && x->scene.numgroups > 0 && x->meshes[0] && x->meshes[0]->chunk)
      rvx_ob3d_calcbounds(r, x->meshes[0]->chunk, nullptr);
  }
  if (matrixout) {
    matrixOutput(x, state);
    return kVekNone;
  }
  // drawflags outlives the frame, so the bit has to be cleared as well as set; otherwise it would
  // linger after keep_matrices is turned off.
  if ((x->drawflags & kMaterialObject) && keepPrevious)
    x->drawflags |= kPrevious;
  else
    x->drawflags &= ~kPrevious;
  if (shadowPass) {
    x->drawflags |= kShadow;
    renderScene(x, state, false);
    // If the bit stayed set, the next normal draw would skip its materials and textures.
    x->drawflags &= ~kShadow;
    return kVekNone;
  }
  const bool named0 = named(texture);
  // The object's texture is taken off unit 0 while material objects draw, and bound again after
  // the scene.
  if ((x->drawflags & kMaterialObject) && named0) rvx_gl_state_unbind_texture(state, 0);
  if (x->drawflags & kDiffuse)
    rvx_gl_state_enable(state, RVX_GL_COLOR_MATERIAL);
  else
    rvx_gl_state_disable(state, RVX_GL_COLOR_MATERIAL);
  rvx_gl_state_update_materials(state);
  renderScene(x, state, false);
  if (x->drawflags & kDiffuse) rvx_gl_state_disable(state, RVX_GL_COLOR_MATERIAL);
  if ((x->drawflags & kMaterialObject) && named0) rvx_gl_state_bind_texture(state, 0, textureNamed(texture));
  const bool skeleton = x->scene.hasbones && x->drawskeleton && x->skeleton;
  if (skeleton || x->nodeaxes) {
    rvx_ob3d_state_begin(&x->ob);
    // Immediate-mode colours switch the state to vertex colours; the
    // objects drawn after this one must not inherit that.
    const char colorVao = state->color_vao;
    const t_atom_long lighting = state->lighting;
    rvx_gl_disable(RVX_GL_LIGHTING);
    rvx_gl_state_push_matrix(state);
    // Node positions and matrices are in world space, so the inverse transform is applied first,
    // as instanceTransform does for meshes that are not skinned. This lays the bones and axes over
    // the drawn model.
    const t_rvx_mat4 inv = mat(x->invxform);
    rvx_gl_state_mult_matrix(state, &inv);
    if (skeleton)
      for (long i = 0; i < (long)linklist_getsize(x->skeleton); ++i)
        drawBones(static_cast<t_rvx_gl_model_node *>(linklist_getindex(x->skeleton, i)), nullptr);
    if (x->nodeaxes) {
      AxesWalk w{state, {0, 0, 0}, true};
      drawAxes(w, x->scene.root, 0);
    }
    rvx_gl_state_pop_matrix(state);
    state->color_vao = colorVao;
    state->lighting = lighting;
  }
  return kVekNone;
}

}  // extern "C"
