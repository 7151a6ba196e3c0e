// The multiple object's instanced path: one transform (and colour,
// previous transform, texture key) per cell computed on the CPU into flat
// arrays, lent to the target's geometry as per-instance buffer records, and
// one instanced draw per group of instances that share their textures.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_multiple_internal.h"
#include "zel/external.h"

namespace {

using vek::multiple::kRecordColors;
using vek::multiple::kRecordPrev;
using vek::multiple::kRecordTransforms;
bool named(t_symbol *s) { return s && s->s_name[0]; }

constexpr float kDegreesToRadians = 0.0174533f;

// ---- records

// A record over count instances of floats per instance from data, with the
// views named as given (four of 4 floats, or one).
void makeRecord(t_rvx_gl_buffer_data *r, int kind, float *data, int64_t count) {
  static const int32_t kMatrixTags[] = {1, 23, 1, 23, 1, 23, 1, 23, 0};
  static const int32_t kColorTags[] = {5, 23, 0};
  std::memset(r, 0, sizeof *r);
  const bool color = kind == kRecordColors;
  // A colour takes 4 floats and a matrix 16, so three instances need 48 bytes of colours or 192
  // bytes of transforms.
  const int64_t bytes = count * (color ? 16 : 64);
  rvx_gl_buffer_data_create_tagged(r, color ? kColorTags : kMatrixTags, bytes, data);
  if (!color) {
    const char *const first[] = {"IDATA1", "IDATA2", "IDATA3", "IDATA4"};
    const char *const second[] = {"IDATA5", "IDATA6", "IDATA7", "IDATA8"};
    // The view count comes from the create call, so the loop checks it as well as the four names.
    // A record left without views is later skipped through its has flag.
    for (int64_t v = 0; v < r->view_count && v < 4; ++v)
      r->views[v]->name = gensym(kind == kRecordPrev ? second[v] : first[v]);
  }
  // The floats belong to the multiple's arrays, so destroying the record must leave them alone.
  // prepareArrays and freeArrays free them.
  r->flags |= RVX_GL_BUFFER_DATA_NOT_OWNED;
  // A divisor of 1 moves the attributes on once per instance instead of once per vertex.
  r->divisor = 1;
}

// Clearing the record and its flag makes a second drop harmless and leaves the slot ready for
// makeRecords.
void dropRecord(t_rvx_gl_buffer_data *r, char *has) {
  if (*has) rvx_gl_buffer_data_destroy_tagged(r);
  std::memset(r, 0, sizeof *r);
  *has = 0;
}

// Clearing the vector alone would not destroy the records inside the groups, so each one is
// dropped first.
void dropGroups(t_rvx_gl_multiple *x) {
  if (!x->lists) return;
  for (auto &g : x->lists->groups)
    for (int k = 0; k < 3; ++k) dropRecord(&g.records[k], &g.has[k]);
  x->lists->groups.clear();
}

// The three arrays of an instance range, for records.
float *arrayOf(t_rvx_gl_multiple *x, int kind) {
  return kind == kRecordTransforms ? x->transforms : kind == kRecordColors ? x->colors : x->prev;
}
int64_t floatsOf(int kind) { return kind == kRecordColors ? 4 : 16; }

// Builds a record for each array that exists and leaves the other flags as they were, so the
// caller must pass flags already cleared. The start is in instances: start 5 begins 80 floats into
// the transforms but 20 floats into the colours.
void makeRecords(t_rvx_gl_buffer_data *records, char *has, t_rvx_gl_multiple *x, int64_t start, int64_t count) {
  for (int k = 0; k < 3; ++k) {
    float *a = arrayOf(x, k);
    if (!a) continue;
    makeRecord(&records[k], k, a + start * floatsOf(k), count);
    has[k] = records[k].view_count > 0;
  }
}

// ---- arrays

float *newFloats(int64_t instances, int64_t per) {
  // At least one instance is allocated even for a count of 0, so a null result means the memory
  // ran out and not that the set is empty.
  const int64_t n = std::max<int64_t>(instances, 1) * per;
  return static_cast<float *>(sysmem_newptrclear((t_ptr_size)n * sizeof(float)));
}

// (Re)allocates the arrays for the count; every record over the old ones
// goes first. False (the arrays as they were) when memory is short.
bool prepareArrays(t_rvx_gl_multiple *x, bool motion) {
  // Motion switched on at an unchanged count allocates only the previous transforms and keeps the
  // current ones, which computeCell needs as the last frame's values.
  const bool changed = x->count_changed || x->capacity != x->count;
  const bool needTransforms = changed || !x->transforms;
  const bool needPrev = motion && (changed || !x->prev);
  if (!needTransforms && !needPrev && !changed) return true;
  float *transforms = needTransforms ? newFloats(x->count, 16) : nullptr;
  float *prev = needPrev ? newFloats(x->count, 16) : nullptr;
  // Nothing in the object has changed up to here, so freeing whichever new block did succeed is
  // enough to back out.
  if ((needTransforms && !transforms) || (needPrev && !prev)) {
    if (transforms) sysmem_freeptr(transforms);
    if (prev) sysmem_freeptr(prev);
    return false;
  }
  // Every record points into the arrays, so all of them go before any array is freed or replaced.
  vek::multiple::dropRecords(x);
  if (needTransforms) {
    if (x->transforms) sysmem_freeptr(x->transforms);
    x->transforms = transforms;
  }
  if (needPrev) {
    if (x->prev) sysmem_freeptr(x->prev);
    x->prev = prev;
  }
  // Colours are not reallocated here. computeCell makes them at the new capacity when a colour
  // input first delivers a cell.
  if (changed && x->colors) {
    sysmem_freeptr(x->colors);
    x->colors = nullptr;
  }
  x->capacity = x->count;
  return true;
}

// ---- the cells

enum Op { kNone, kTranslate, kScale, kRotate, kRotateXyz, kColor };

Op opOf(t_symbol *name) {
  // The table is filled on the first call, so the shared symbols must be initialised before then.
  // Names are matched by symbol pointer, and any other name, "texture" included, gives kNone.
  static t_symbol *const names[] = {vs_position, vs_scale, vs_rotate, vs_rotatexyz, vs_color};
  static const Op ops[] = {kTranslate, kScale, kRotate, kRotateXyz, kColor};
  for (int k = 0; k < 5; ++k)
    if (names[k] == name) return ops[k];
  return kNone;
}

// What one pass over the grid carries from cell to cell. walkCells moves the addresses in at,
// while the operations are looked up once per draw so that no cell has to compare names.
struct Walk {
  t_rvx_gl_multiple *x;
  t_rvx_gl_state *state;
  const char *at[kMultipleSlots];
  Op op[kMultipleSlots];
  t_symbol *texture;
  bool keys;
  bool model;
  float meshxform[16];
};

// T x M for the operations of the state's matrices: translations and
// scales touch only columns, so they skip the full product.
void translateBy(t_rvx_mat4 &t, const float v[3]) {
  // Columns are stored one after another, so elements 12 to 15 are the translation. The offset
  // passes through the existing columns: after a scale of 2, translating by (1, 0, 0) adds 2 to
  // m[12].
  for (int r = 0; r < 4; ++r) t.m[12 + r] += t.m[r] * v[0] + t.m[4 + r] * v[1] + t.m[8 + r] * v[2];
}
// The translation column stays as it is, so translating by (1, 0, 0) and then scaling by 2 leaves
// m[12] at 1. This is why the order of the inputs matters.
void scaleBy(t_rvx_mat4 &t, const float v[3]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) t.m[c * 4 + r] *= v[c];
}
// The value is an angle in degrees followed by the axis, which is brought to unit length before
// the matrix is built.
void rotateBy(t_rvx_mat4 &t, const float v[4]) {
  t_rvx_vec3 axis = {v[1], v[2], v[3]};
  rvx_vec3_normalize(&axis, &axis);
  t_rvx_mat4 m;
  rvx_mat4_axisangle(&m, v[0] * kDegreesToRadians, axis.x, axis.y, axis.z);
  rvx_mat4_mult(&t, &t, &m);
}
void rotatexyzBy(t_rvx_mat4 &t, const float v[3]) {
  t_rvx_quat q;
  rvx_quat_from_xyz(&q, v[0] * kDegreesToRadians, v[1] * kDegreesToRadians, v[2] * kDegreesToRadians);
  t_rvx_mat4 m;
  rvx_quat_to_mat4(&m, &q);
  rvx_mat4_mult(&t, &t, &m);
}

// One cell: its texture key, then its transform (the model-view matrix the
// state's operations would leave on an identity, in "glparams" order) and
// colour.
void computeCell(Walk &w) {
  t_rvx_gl_multiple *x = w.x;
  const int64_t i = x->running;
  // Cells past the capacity are ignored, since every array write below is indexed by this number.
  if (i >= x->capacity) return;
  auto &keys = x->lists->keys;
  // When keys are not being rebuilt, the entries keep the sorted order of the last regroup, and
  // each one's instance still tells which cell it came from.
  if (w.keys) {
    for (long k = 0; k < x->numattribs; ++k) {
      const t_rvx_gl_multiple_slot &slot = x->slots[k];
      if (x->glparams[k] != w.texture || slot.info.type != _rvx_sym_char || !w.at[k]) continue;
      // Entry i is written for cell i, replacing whatever an earlier sort had left at that
      // position.
      if ((size_t)i >= keys.size()) keys.resize((size_t)i + 1);
      t_rvx_gl_multiple_key &e = keys[(size_t)i];
      const long length = std::min<long>(slot.info.planecount, kMultipleKeyBytes);
      // The unused bytes are zeroed because keyLess compares up to the longer of two lengths.
      std::memset(e.key, 0, sizeof e.key);
      std::memcpy(e.key, w.at[k], (size_t)length);
      e.length = length;
      e.instance = (long)i;
      e.has_color = e.has_prev = 0;
      x->lists->has_keys = true;
    }
  }
  t_rvx_mat4 t;
  rvx_mat4_identity(&t);
  for (long k = 0; k < x->numattribs; ++k) {
    const t_rvx_gl_multiple_slot &slot = x->slots[k];
    // Only float32 inputs are operations. The char texture input was handled above, and a slot
    // without data contributes nothing.
    if (slot.info.type != _rvx_sym_float32 || !w.at[k]) continue;
    float v[4];
    vek::multiple::cellVector(slot, w.at[k], v);
    switch (w.op[k]) {
      case kTranslate: translateBy(t, v); break;
      case kScale: scaleBy(t, v); break;
      case kRotate: rotateBy(t, v); break;
      case kRotateXyz: rotatexyzBy(t, v); break;
      case kColor:
        // If this allocation fails, the cell simply goes without colour, and drawing continues
        // with no colour record.
        if (!x->colors) x->colors = newFloats(x->capacity, 4);
        if (x->colors) {
          float *c = x->colors + i * 4;
          c[0] = v[0], c[1] = v[1], c[2] = v[2];
          // cellVector fills missing planes with 0, which would make a three-plane colour fully
          // transparent, so alpha becomes 1 here.
          c[3] = slot.info.planecount < 4 ? 1.f : v[3];
        }
        break;
      default: break;
    }
  }
  // The mesh transform is multiplied on the right, so it acts on the vertices before the
  // instance's own operations do.
  if (w.model) {
    t_rvx_mat4 m;
    std::memcpy(m.m, w.meshxform, sizeof m.m);
    rvx_mat4_mult(&t, &t, &m);
  }
  float *out = x->transforms + i * 16;
  // The array still holds the transform written earlier at this position. It has to be read and
  // combined with prev_pv before the new transform overwrites it below.
  if (x->prev) {
    t_rvx_mat4 pv, old, p;
    std::memcpy(pv.m, x->prev_pv, sizeof pv.m);
    std::memcpy(old.m, out, sizeof old.m);
    rvx_mat4_mult(&p, &pv, &old);
    std::memcpy(x->prev + i * 16, p.m, sizeof p.m);
  }
  std::memcpy(out, t.m, sizeof t.m);
  x->running = i + 1;
}

// ---- texture groups

bool hasTextureSlot(const t_rvx_gl_multiple *x) {
  for (long k = 0; k < x->numattribs && k < kMultipleSlots; ++k)
    if (x->glparams[k] == vs_texture) return true;
  return false;
}

// Sorting brings equal keys together for regroup. Ties fall back to the instance number, so cells
// with the same textures stay in grid order.
bool keyLess(const t_rvx_gl_multiple_key &a, const t_rvx_gl_multiple_key &b) {
  const long n = std::max(a.length, b.length);
  for (long k = 0; k < n; ++k)
    if (a.key[k] != b.key[k]) return a.key[k] < b.key[k];
  return a.instance < b.instance;
}
bool sameKey(const t_rvx_gl_multiple_key &a, const t_rvx_gl_multiple_key &b) {
  return a.length == b.length && std::memcmp(a.key, b.key, (size_t)a.length) == 0;
}

// Copies each instance's values out of the grid-ordered arrays into its key entry. The detour is
// needed because writeBack reorders the same arrays and would otherwise overwrite values not yet
// read.
void takeFromArrays(t_rvx_gl_multiple *x) {
  for (auto &e : x->lists->keys) {
    if (e.instance < 0 || e.instance >= x->capacity) continue;
    std::memcpy(e.transform, x->transforms + e.instance * 16, sizeof e.transform);
    e.has_color = x->colors != nullptr;
    if (e.has_color) std::memcpy(e.color, x->colors + e.instance * 4, sizeof e.color);
    e.has_prev = x->prev != nullptr;
    if (e.has_prev) std::memcpy(e.prev, x->prev + e.instance * 16, sizeof e.prev);
  }
}

// Stores the entries in sorted order. If the sorted entries came from instances 2, 0 and 1, the
// transform at floats 32 to 47 moves to floats 0 to 15. Each group then covers one unbroken range
// that a single record can describe.
void writeBack(t_rvx_gl_multiple *x) {
  int64_t at = 0;
  for (auto &e : x->lists->keys) {
    if (at >= x->capacity) break;
    std::memcpy(x->transforms + at * 16, e.transform, sizeof e.transform);
    if (x->colors && e.has_color) std::memcpy(x->colors + at * 4, e.color, sizeof e.color);
    if (x->prev && e.has_prev) std::memcpy(x->prev + at * 16, e.prev, sizeof e.prev);
    ++at;
  }
}

bool regroup(t_rvx_gl_multiple *x) {
  auto &keys = x->lists->keys;
  // Entries marked free by freeKeys have no cell behind them and would otherwise take up positions
  // in the sorted arrays.
  if (x->count_changed)
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const t_rvx_gl_multiple_key &e) { return e.instance < 0; }),
               keys.end());
  std::stable_sort(keys.begin(), keys.end(), keyLess);
  takeFromArrays(x);
  dropGroups(x);
  writeBack(x);
  const long n = (long)std::min<int64_t>((int64_t)keys.size(), x->capacity);
  // Each run of equal keys becomes one group. Keys A, A, B, B, B give a group at 0 with 2
  // instances and one at 2 with 3.
  for (long at = 0; at < n;) {
    long end = at + 1;
    while (end < n && sameKey(keys[(size_t)end], keys[(size_t)at])) ++end;
    t_rvx_gl_multiple_group g;
    std::memset(&g, 0, sizeof g);
    g.first = at;
    g.count = end - at;
    g.start = at;
    x->lists->groups.push_back(g);
    t_rvx_gl_multiple_group &made = x->lists->groups.back();
    makeRecords(made.records, made.has, x, made.start, made.count);
    at = end;
  }
  // Only a regroup clears the flag, so a shadow pass, which never gets here, leaves the work to
  // the next ordinary pass.
  x->texture_changed = 0;
  return true;
}

void bindTextures(t_rvx_gl_multiple *x, t_rvx_gl_state *state, const t_rvx_gl_multiple_key &key, bool *bound) {
  auto *material = named(x->ob3d->material) ? static_cast<t_object *>(rvx_object_findregistered(x->ob3d->material))
                                            : nullptr;
  // The byte's position is the texture unit and its value is an index into the texture list: key
  // {3, 0} puts texture[3] on unit 0 and texture[0] on unit 1. An index past the list gives the
  // empty name, and that unit stays unbound.
  for (long u = 0; u < key.length; ++u) {
    const long k = key.key[u];
    t_symbol *name = k < x->texture_count && k < kMultipleTextures ? x->texture[k] : vs_empty;
    auto *texture = named(name) ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr;
    // Names are looked up in the general registry, so the class is checked before the object is
    // bound as a texture.
    bound[u] = texture && rvx_object_classname(texture) == vs_rvx_gl_texture;
    if (bound[u]) rvx_gl_state_bind_texture(state, u, texture);
  }
  if (!material) return;
  // The material hears about every unit, including those left unbound. The active input is sent
  // first because the texture name that follows carries no unit number.
  for (long u = 0; u < key.length; ++u) {
    const long k = key.key[u];
    t_symbol *name = k < x->texture_count && k < kMultipleTextures ? x->texture[k] : vs_empty;
    t_atom a;
    atom_setlong(&a, u);
    object_method_typed(material, vs_activeinput, 1, &a, nullptr);
    atom_setsym(&a, name);
    object_method_typed(material, vs_rvx_gl_texture, 1, &a, nullptr);
  }
}

// Hands the records to the target's geometry and draws it.
void drawWith(t_object *target, t_rvx_gl_buffer_data *records, const char *has) {
  auto *geometry = static_cast<t_rvx_gl_geometry *>(object_method(target, vs_get_geometry));
  if (!geometry) return;
  t_rvx_gl_buffer_data *list[3];
  long n = 0;
  for (int k = 0; k < 3; ++k)
    if (has[k]) list[n++] = &records[k];
  // The list holds pointers to the caller's records, not copies. It contains only those whose flag
  // is set.
  rvx_gl_geometry_setdata(geometry, n, list);
  object_method(target, vs_drawraw);
}

// Draws the whole set at once when textures play no part, and otherwise once per texture group.
// The arrays must already hold this cycle's values in grid order.
void dodraw(t_rvx_gl_multiple *x, t_object *target, t_rvx_gl_state *state) {
  auto *lists = x->lists;
  // Without a texture input the keys have no say: the whole set is one group.
  if (lists->has_keys && !hasTextureSlot(x)) vek::multiple::freeKeys(x), lists->keys.clear(), lists->has_keys = false;
  if (x->ob3d->shadow_pass || !lists->has_keys) {
    // Records can be kept while the count stands, because the arrays keep their addresses and only
    // their contents change.
    if (x->count_changed || !x->has_record[kRecordTransforms]) {
      for (int k = 0; k < 3; ++k) dropRecord(&x->records[k], &x->has_record[k]);
      makeRecords(x->records, x->has_record, x, 0, x->capacity);
    }
    drawWith(target, x->records, x->has_record);
    return;
  }
  if (x->texture_changed || x->count_changed || lists->groups.empty()) {
    regroup(x);
  } else {
    // The cells have just been rewritten in grid order, so they must be put back into group order
    // even though the groups and their records still hold.
    takeFromArrays(x);
    writeBack(x);
  }
  for (auto &g : lists->groups) {
    bool bound[kMultipleKeyBytes] = {};
    // All members of a group share one key, so its first entry speaks for the group.
    const t_rvx_gl_multiple_key &key = lists->keys[(size_t)g.first];
    bindTextures(x, state, key, bound);
    drawWith(target, g.records, g.has);
    for (long u = 0; u < key.length; ++u)
      if (bound[u]) rvx_gl_state_unbind_texture(state, u);
  }
}

}  // namespace

namespace vek::multiple {

void cellVector(const t_rvx_gl_multiple_slot &slot, const char *cell, float v[4]) {
  const float *f = reinterpret_cast<const float *>(cell);
  for (long p = 0; p < 4; ++p) v[p] = p < slot.info.planecount ? f[p] : 0.f;
}

void dropRecords(t_rvx_gl_multiple *x) {
  for (int k = 0; k < 3; ++k) dropRecord(&x->records[k], &x->has_record[k]);
  dropGroups(x);
}

// The entries stay in the vector with instance -1. takeFromArrays skips them, and regroup erases
// them when the count has changed.
void freeKeys(t_rvx_gl_multiple *x) {
  if (!x->lists) return;
  for (auto &e : x->lists->keys) e.instance = -1;
}

// The records go before the arrays they point into. The lists object itself survives, emptied, so
// the multiple can draw again.
void freeArrays(t_rvx_gl_multiple *x) {
  dropRecords(x);
  for (float **a : {&x->transforms, &x->colors, &x->prev}) {
    if (*a) sysmem_freeptr(*a);
    *a = nullptr;
  }
  x->capacity = 0;
  if (x->lists) {
    x->lists->keys.clear();
    x->lists->has_keys = false;
  }
}

// Runs one frame: arrays sized, state set up, every cell computed, then drawn. The caller must
// have filled the reference grid and the slots' info and data, and set running to the first
// instance, since this code only advances it.
t_zel_err drawCycle(t_rvx_gl_multiple *x, t_object *target, t_rvx_gl_state *state) {
  const bool motion = x->ob3d->keep_matrices != 0;
  if (!prepareArrays(x, motion)) {
    rvx_object_error(&x->ob, "rvx.gl.multiple: out of memory for %lld instances; the last frame's arrays are kept",
                     (long long)x->count);
    // The next frame tries again.
    x->count = x->capacity;
    return kVekOmem;
  }
  // The state that was current is remembered so that it can be made current again at the end.
  t_rvx_gl_state *before = rvx_gl_state_get_current();
  rvx_gl_state_begin(state);
  rvx_gl_state_enable(state, RVX_GL_INSTANCING);
  const bool color = x->color_flag != 0;
  if (color) rvx_gl_state_enable(state, RVX_GL_COLOR_VAO);
  rvx_gl_state_matrix_mode(state, RVX_GL_MODELVIEW);
  // A target that has no geometry yet is drawn once scaled to nothing, so the draw leaves no
  // visible shape. drawWith asks for the geometry again afterwards.
  if (!object_method(target, vs_get_geometry)) {
    rvx_gl_state_push_matrix(state);
    const float zero[3] = {0, 0, 0};
    rvx_gl_state_scale(state, zero);
    object_method(target, vs_drawraw);
    rvx_gl_state_pop_matrix(state);
  }
  Walk w{};
  w.x = x;
  w.state = state;
  // A shadow pass draws the whole set without textures, so it neither reads the keys nor disturbs
  // their order.
  w.keys = (x->count_changed || x->texture_changed) && !x->ob3d->shadow_pass;
  w.model = x->target_kind == MULTIPLE_TARGET_MODEL &&
            rvx_object_getmethod(target, vs_get_meshxform) != vek::glMethod(rvx_method_false);
  if (w.model) {
    // Starting from the identity means a target that leaves the matrix untouched adds no
    // transform.
    t_rvx_mat4 id;
    rvx_mat4_identity(&id);
    std::memcpy(w.meshxform, id.m, sizeof w.meshxform);
    object_method(target, vs_get_meshxform, w.meshxform);
  }
  w.texture = vs_texture;
  for (long k = 0; k < x->numattribs; ++k) {
    w.at[k] = x->slots[k].data;
    w.op[k] = opOf(x->glparams[k]);
  }
  try {
    // The walk starts at the last dimension and recurses down to the first. A grid of 3 by 2
    // numbers its first row 0 to 2 and its second row 3 to 5.
    if (x->ref.dimcount > 0 && x->capacity > 0)
      walkCells(x, x->ref.dimcount - 1, w.at, [&w] { computeCell(w); });
    dodraw(x, target, state);
  } catch (const std::bad_alloc &) {
    // Growing the keys or groups can throw. Catching it here lets the state be restored below, and
    // emptying both lists avoids drawing from half-built groups.
    rvx_object_error(&x->ob, "rvx.gl.multiple: out of memory for the texture groups");
    dropGroups(x);
    x->lists->keys.clear();
    x->lists->has_keys = false;
  }
  rvx_gl_state_disable(state, RVX_GL_INSTANCING);
  if (color) rvx_gl_state_disable(state, RVX_GL_COLOR_VAO);
  if (before)
    rvx_gl_state_begin(before);
  else
    rvx_gl_state_end();
  return kVekNone;
}

}  // namespace vek::multiple
