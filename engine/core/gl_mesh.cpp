// The mesh "rvx_gl_mesh": a 3D object that draws the vertex data a patch
// hands it, one matrix per attribute, one interleaved geometry matrix, or
// buffers of buffer wrappers. Messages only store copies and set flags;
// the geometry takes the changed inputs at the next draw, where grid
// indices, normals, tangents and colours are made as the switches ask.
// Automatic colours rewrite the mesh's own copy of the colour input, never
// the patch's matrix.
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_global.h"

using vek::glMethod;

namespace {

constexpr int kSlots = 10;
constexpr int kMaxVertexAttrs = 4;
// The values index kSlotInfo and the per-slot arrays of the mesh. Order matters:
// rvx_gl_mesh_update_attributes walks from kTexcoord to kVertexAttr, and kIndex stays last because
// rvx_gl_mesh_update_indices handles it separately.
enum : long {
  kVertex = 0,
  kTexcoord = 1,
  kNormal = 2,
  kColor = 3,
  kSpecular = 4,
  kEdgeflag = 5,
  kTangent = 6,
  kBitangent = 7,
  kVertexAttr = 8,
  kIndex = 9
};

struct t_rvx_gl_mesh {
  t_object ob;
  t_rvx_ob3d *ob3d;
  // The mesh's own copies of what the patch sent, one matrix per slot, made in meshNew and reused
  // for each new input.
  t_object *input[kSlots];
  // Holds the patch's normals or colours while the automatic ones are on. Only the kNormal and
  // kColor entries are ever filled.
  t_object *backup[kSlots];
  // Marks inputs still to be handed to the geometry; the next draw clears the flags.
  char changed[kSlots];
  // Marks slots that the geometry has already taken once, which is what markAllChanged relies on
  // to send them again.
  char has_data[kSlots];
  t_object *vertex_attr[kMaxVertexAttrs];
  char vertex_attr_changed[kMaxVertexAttrs];
  long vertex_attr_count;
  t_symbol *draw_mode;
  t_symbol *color_mode;
  // The slot chosen by the last named selector. A plain "rvx_matrix" and "rvx_gl_buffer" both go
  // to it.
  t_atom_long input_type;
  t_atom_long auto_normals;
  t_atom_long auto_colors;
  t_atom_long auto_tangents;
  t_atom_long smooth_tangents;
  // Owned by the mesh and null after the destination closes, so code that needs it goes through
  // rvx_gl_mesh_get_geometry, which makes a new one.
  t_rvx_gl_geometry *geometry;
  char needs_update;
  char color_input;
  char normal_input;
  // Set when the vertex matrix has more than 10 planes and so brings colours of its own.
  char vertex_colors;
  t_symbol *tf_name;
  t_symbol *ext_name[kSlots];
  long ext_count;
  // The wrappers found for this draw, by slot.
  t_object *ext_wrapper[kSlots];
};

void *g_class = nullptr;
bool named(t_symbol *s) { return s && s->s_name[0]; }

t_rvx_gl_mesh *meshOf(t_object *x) { return reinterpret_cast<t_rvx_gl_mesh *>(x); }

// Selector, colour-mode name and geometry tag (0: none) of each slot, and
// the tag an external buffer of the slot is bound with.
struct SlotInfo {
  t_symbol *const *selector;  // a table entry, filled when the engine loads
  const char *color_name;
  int32_t tag;
  long ext_tag;
};
// Rows stand in the order of the slot enum. A tag of 0 means the matrix is stored but not sent as
// an attribute: edge flags can still serve as a colour source, and the index slot has its own path
// and an external tag of 6.
const SlotInfo kSlotInfo[kSlots] = {
    {&vs_vertex_matrix, "vertex", 2, 2},       {&vs_texcoord_matrix, "texcoord", 3, 3},
    {&vs_normal_matrix, "normal", 4, 4},       {&vs_color_matrix, "color", 5, 5},
    {&vs_specular_matrix, nullptr, 0, 0},      {&vs_edgeflag_matrix, "edgeflag", 0, 0},
    {&vs_tangent_matrix, "tangent", 9, 9},     {&vs_bitangent_matrix, "bitangent", 0, 0},
    {&vs_vertex_attr_matrix, nullptr, 10, 10}, {&vs_index_matrix, nullptr, 0, 6}};

struct DrawMode {
  t_symbol *const *name;
  long primitive;
};
// The numbers are GL's own primitive values. The two grid modes draw as plain triangles (4) and
// quads (7); what sets them apart is that their indices are generated from the matrix size.
const DrawMode kDrawModes[] = {{&vs_tri_grid, 4},
                               {&vs_quad_grid, 7},
                               {&vs_points, 0},
                               {&vs_lines, 1},
                               {&vs_line_strip, 3},
                               {&vs_line_loop, 2},
                               {&vs_triangles, 4},
                               {&vs_tri_fan, 6},
                               {&vs_tri_strip, 5},
                               {&vs_quads, 7},
                               {&vs_quad_strip, 8},
                               {&vs_polygon, 9},
                               {&vs_lines_adjacency, 10},
                               {&vs_line_strip_adjacency, 11},
                               {&vs_triangles_adjacency, 12},
                               {&vs_triangle_strip_adjacency, 13}};

t_symbol *const *const kColorModes[] = {&vs_vertex,  &vs_position,  &vs_texcoord, &vs_normal,
                                        &vs_tangent, &vs_bitangent, &vs_edgeflag};

long primitiveFor(t_symbol *mode) {
  for (const DrawMode &d : kDrawModes)
    if (mode == *d.name) return d.primitive;
  // An unknown mode draws as triangles.
  return 4;
}

bool isDrawMode(t_symbol *s) {
  for (const DrawMode &d : kDrawModes)
    if (s == *d.name) return true;
  return false;
}

bool gridMode(const t_rvx_gl_mesh *x) { return x->draw_mode == vs_tri_grid || x->draw_mode == vs_quad_grid; }

long slotForSelector(t_symbol *s) {
  for (long i = 0; i < kSlots; ++i)
    if (s == *kSlotInfo[i].selector) return i;
  // A selector outside the table counts as the vertex slot.
  return kVertex;
}

// The colour source slot of the colour mode.
long sourceSlot(t_symbol *mode) {
  if (mode == vs_texcoord) return kTexcoord;
  if (mode == vs_normal) return kNormal;
  if (mode == vs_color) return kColor;
  if (mode == vs_edgeflag) return kEdgeflag;
  if (mode == vs_tangent) return kTangent;
  if (mode == vs_bitangent) return kBitangent;
  // Both "vertex" and "position" end here, as does any mode without a slot of its own.
  return kVertex;
}

t_rvx_matrix_info infoOf(t_object *matrix) {
  t_rvx_matrix_info info;
  object_method(matrix, _rvx_sym_getinfo, &info);
  return info;
}

bool isMatrix(t_object *o) { return o && rvx_object_classname(o) == vs_rvx_matrix; }

// Sets the destination to the layout and copies the source into it.
t_zel_err copyInto(t_object *dst, const t_rvx_matrix_info &layout, t_object *src, const long *planemap = nullptr) {
  t_rvx_matrix_info info = layout;
  // Rows are kept without padding, so the data can go to the geometry as one continuous block.
  info.flags |= RVX_MATRIX_FLAG_PACKED;
  // A refused layout returns before anything is copied, so the source never lands in a matrix of
  // the wrong shape.
  if ((t_zel_err)(t_ptr_int)object_method(dst, _rvx_sym_setinfo_ex, &info) != KERR_NONE) return kVekEror;
  object_method(dst, _rvx_sym_frommatrix, src, planemap);
  return kVekNone;
}

// Integer types move to a float type wide enough for them: char fits float32, while a 32-bit long
// needs float64 to stay exact. Float types pass unchanged.
t_symbol *floatFor(t_symbol *type) {
  if (type == _rvx_sym_char) return _rvx_sym_float32;
  if (type == _rvx_sym_long) return _rvx_sym_float64;
  return type;
}

t_symbol *longFor(t_symbol *type) {
  return type == _rvx_sym_float32 || type == _rvx_sym_float64 ? _rvx_sym_long : type;
}

// The layout a slot keeps of an incoming matrix.
t_rvx_matrix_info rvx_gl_mesh_minfo_for_input(const t_rvx_gl_mesh *x, long slot, const t_rvx_matrix_info &in) {
  // Dimensions are kept; only the type and plane count change. A char texcoord matrix with 4
  // planes becomes float32 with 3, and a normal matrix gets exactly 3 planes whatever it came
  // with.
  t_rvx_matrix_info info = in;
  switch (slot) {
    case kVertex: info.type = floatFor(in.type); break;
    case kTexcoord:
      info.type = floatFor(in.type);
      if (info.planecount > 3) info.planecount = 3;
      break;
    case kNormal:
    case kTangent:
    case kBitangent:
      info.type = floatFor(in.type);
      info.planecount = 3;
      break;
    // Four planes stay four only while auto_colors is off; a smaller matrix, or any matrix with
    // the switch on, is stored with three.
    case kColor: info.planecount = x->auto_colors || in.planecount < 4 ? 3 : 4; break;
    case kEdgeflag:
    case kIndex:
      info.type = longFor(in.type);
      info.planecount = 1;
      break;
    default: break;
  }
  info.flags |= RVX_MATRIX_FLAG_PACKED;
  return info;
}

t_zel_err doInput(t_rvx_gl_mesh *x, long slot, t_object *matrix) {
  const t_rvx_matrix_info in = infoOf(matrix);
  if (copyInto(x->input[slot], rvx_gl_mesh_minfo_for_input(x, slot, in), matrix) != kVekNone) return kVekEror;
  // The flags are set only after the copy has succeeded, so a refused matrix does not cause an
  // update.
  x->changed[slot] = 1;
  x->needs_update = 1;
  // A matrix that arrives while the automatic normals are on is not counted as patch input. This
  // flag later decides whether switching them off restores the backup or clears the attribute.
  if (slot == kNormal && !x->auto_normals) x->normal_input = 1;
  if (slot == kColor && !x->auto_colors) x->color_input = 1;
  // Planes 3 and 4 hold texture coordinates and 5 to 7 normals, so at least 11 planes are needed
  // before three colour planes follow.
  if (slot == kVertex) x->vertex_colors = in.planecount > 10 ? 1 : 0;
  return kVekNone;
}

// Up to four matrices, one per argument ("rvx_matrix" names the next);
// further arguments are ignored.
t_zel_err doMultiVertexAttr(t_rvx_gl_mesh *x, long count, t_atom *atoms) {
  long taken = 0;
  // Counts accepted matrices, not arguments, so one that is missing or refused leaves no gap. The
  // four atoms "rvx_matrix a rvx_matrix b" fill entries 0 and 1.
  for (long i = 0; i < count && taken < kMaxVertexAttrs; ++i) {
    if (atom_gettype(atoms + i) == atomtype_sym && atom_getsym(atoms + i) == vs_rvx_matrix) {
      // A keyword at the very end has no name after it and ends the list.
      if (++i >= count) break;
    }
    t_object *matrix = rvx_atom_getnamed_obj(atoms + i);
    if (!isMatrix(matrix)) continue;
    // Made on first use and kept for later messages; meshFree releases it.
    if (!x->vertex_attr[taken]) x->vertex_attr[taken] = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, nullptr));
    if (!x->vertex_attr[taken] || copyInto(x->vertex_attr[taken], infoOf(matrix), matrix) != kVekNone) continue;
    x->vertex_attr_changed[taken] = 1;
    ++taken;
  }
  x->vertex_attr_count = taken;
  // The list replaces the single-matrix form, so that slot is switched off. rvx_gl_mesh_rvx_matrix
  // does the reverse when one matrix arrives.
  x->changed[kVertexAttr] = 0;
  x->has_data[kVertexAttr] = 0;
  x->needs_update = 1;
  return taken > 0 ? kVekNone : kVekEror;
}

void markAllChanged(t_rvx_gl_mesh *x) {
  // Flags that are already set stay set, so an input still waiting for its first draw is not lost.
  for (int i = 0; i < kSlots; ++i)
    if (x->has_data[i]) x->changed[i] = 1;
  for (long i = 0; i < x->vertex_attr_count; ++i)
    if (x->vertex_attr[i]) x->vertex_attr_changed[i] = 1;
  x->needs_update = 1;
}

// The matrix handed to the geometry as one attribute (a vertex-attribute
// number of -1 for the slot's own tag).
t_zel_err rvx_gl_mesh_update_geometry_attribute(t_rvx_gl_mesh *x, long slot, t_object *matrix, long number) {
  int32_t tag = kSlotInfo[slot].tag;
  if (!tag) return kVekNone;  // kept for colours only
  const t_rvx_matrix_info info = infoOf(matrix);
  const int32_t type = (int32_t)rvx_gl_view_tag_for_minfo(&info);
  // A GL vertex attribute has at most four components, and an element type without a tag cannot be
  // described to the geometry.
  if (!type || info.planecount > 4) return kVekEror;
  // Numbers 0 to 3 give the tags 11 to 14, for example 11 + 2 = 13; -1 keeps the slot's own tag,
  // which is 10 for a single vertex attribute.
  if (number >= 0) tag = number >= 1 && number <= 3 ? (int32_t)(11 + number) : 11;
  char *data = nullptr;
  object_method(matrix, _rvx_sym_getdata, &data);
  if (!data) return kVekEror;
  // Pairs of tag and type, closed by a zero.
  const int32_t tags[] = {tag, type, 0};
  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, tags, info.size, data);
  t_rvx_gl_buffer_data *records[1] = {&record};
  const auto err = (t_zel_err)(t_ptr_int)object_method(x->geometry, vs_setdata, (void *)1L, records);
  object_method(x->geometry, vs_setminfo, &info);
  // The record is local, so it is torn down right after the geometry has been given the data.
  rvx_gl_buffer_data_destroy_tagged(&record);
  return err;
}

// Fills the mesh's colour matrix from the source slot if that slot has data, otherwise from
// matching planes of the vertex matrix, then rescales it for display. Without either source it
// changes nothing.
void rvx_gl_mesh_do_auto_colors(t_rvx_gl_mesh *x) {
  const long source = sourceSlot(x->color_mode);
  t_object *color = x->input[kColor];
  long mapped = 3;
  if (x->has_data[source]) {
    t_rvx_matrix_info info = infoOf(x->input[source]);
    info.planecount = info.planecount >= 4 && !x->auto_colors ? 4 : 3;
    if (source != kColor && copyInto(color, info, x->input[source]) != kVekNone) return;
  } else if (x->has_data[kVertex]) {
    t_rvx_matrix_info info = infoOf(x->input[kVertex]);
    const long planes = info.planecount;
    long map[4] = {0, 1, 2, 3};
    // Texture coordinates sit in planes 3 and 4, so at least 5 planes are needed; with fewer, the
    // map stays at the position planes 0 to 2. Only two planes carry values here, which mapped = 2
    // records for the loop below.
    if (x->color_mode == vs_texcoord && planes > 4) {
      map[0] = 3, map[1] = 4, map[2] = -1;
      mapped = 2;
    } else if (x->color_mode == vs_normal && planes > 7) {
      map[0] = 5, map[1] = 6, map[2] = 7;
    }
    info.planecount = planes >= 4 && !x->auto_colors ? 4 : 3;
    if (info.planecount == 4) map[3] = -1;
    if (copyInto(color, info, x->input[kVertex], map) != kVekNone) return;
  } else {
    return;
  }
  x->changed[kColor] = 1;
  x->needs_update = 1;
  if (!x->auto_colors) x->color_input = 1;
  const t_rvx_matrix_info info = infoOf(color);
  char *data = nullptr;
  object_method(color, _rvx_sym_getdata, &data);
  // The loop below works on float cells with three planes or more; anything else keeps the values
  // just copied.
  if (info.type != _rvx_sym_float32 || info.planecount < 3 || !data) return;
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
  for (long r = 0; r < h; ++r)
    for (long c = 0; c < w; ++c) {
      // Strides are in bytes, hence the arithmetic on char. A one-dimensional matrix has no row
      // stride to use, so its single row starts at offset 0.
      auto *cell = reinterpret_cast<float *>(data + r * (info.dimcount > 1 ? info.dimstride[1] : 0) +
                                             c * info.dimstride[0]);
      // Moves the range -1 to 1 into 0 to 1: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. Values
      // outside that range are not clamped.
      cell[0] = cell[0] * 0.5f + 0.5f;
      cell[1] = cell[1] * 0.5f + 0.5f;
      // With only two source planes, blue is the constant 0.5, the same value a coordinate of 0
      // would get.
      cell[2] = mapped == 3 ? cell[2] * 0.5f + 0.5f : 0.5f;
      if (info.planecount >= 4) cell[3] = 1.f;
    }
}

void rvx_gl_mesh_update_attributes(t_rvx_gl_mesh *x) {
  if (x->changed[kVertex]) {
    // More than three planes means an interleaved geometry matrix, which the geometry takes apart
    // itself; up to three planes are positions only and go in as a plain attribute.
    if (infoOf(x->input[kVertex]).planecount > 3) {
      const auto err = (t_zel_err)(t_ptr_int)object_method(x->geometry, vs_rvx_matrix, x->input[kVertex], (void *)0L);
      if (err != kVekNone) object_error(&x->ob, "unsupported number of planes in geometry matrix");
      x->has_data[kVertex] = 1;
    } else if (rvx_gl_mesh_update_geometry_attribute(x, kVertex, x->input[kVertex], -1) == kVekNone) {
      x->has_data[kVertex] = 1;
    }
  }
  // Runs after the vertex matrix, so a separate normal, colour or texcoord matrix sent for the
  // same draw replaces the part the geometry matrix carried.
  for (long slot = kTexcoord; slot <= kVertexAttr; ++slot)
    if (x->changed[slot] && rvx_gl_mesh_update_geometry_attribute(x, slot, x->input[slot], -1) == kVekNone)
      x->has_data[slot] = 1;
  for (long i = 0; i < x->vertex_attr_count; ++i) {
    if (!x->vertex_attr_changed[i] || !x->vertex_attr[i]) continue;
    rvx_gl_mesh_update_geometry_attribute(x, kVertexAttr, x->vertex_attr[i], i);
    x->vertex_attr_changed[i] = 0;
  }
}

void rvx_gl_mesh_update_indices(t_rvx_gl_mesh *x) {
  // Grid indices depend only on the size of the vertex matrix, so they are rebuilt only when that
  // matrix is marked changed. drawModeSet marks every input, which makes a switch to a grid mode
  // build them too. A one-dimensional matrix counts as a grid of height 1.
  if (gridMode(x) && x->changed[kVertex]) {
    const t_rvx_matrix_info info = infoOf(x->input[kVertex]);
    const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
    object_method(x->geometry, (x->draw_mode == vs_quad_grid ? vs_make_quad_grid : vs_make_triangle_grid), (void *)w,
                  (void *)h);
  } else {
    // Handed as a plain attribute, a vertex matrix leaves the grid an
    // earlier draw mode built: the geometry is no grid any more.
    if (!gridMode(x) && x->changed[kVertex]) x->geometry->grid_kind = RVX_GL_GRID_NONE;
    if (x->changed[kIndex]) {
      object_method(x->geometry, vs_index_matrix, x->input[kIndex]);
      x->has_data[kIndex] = 1;
    }
  }
  // Grid modes draw with the generated indices; other modes use an index only once an index matrix
  // has been taken.
  object_method(x->geometry, vs_set_use_index, (void *)(long)(x->has_data[kIndex] || gridMode(x) ? 1 : 0));
}

// Must come after the attributes and indices of the same draw, because normals are computed from
// them, and tangents come after normals. The changed flags must still be set at this point.
void rvx_gl_mesh_update_auto_attributes(t_rvx_gl_mesh *x) {
  if (x->changed[kVertex] && x->auto_normals) object_method(x->geometry, vs_calc_normals);
  if (x->auto_colors) {
    const long source = sourceSlot(x->color_mode);
    // The same fallback as in rvx_gl_mesh_do_auto_colors: without data in the source slot, a
    // change of the vertex matrix is what calls for new colours.
    const long watched = x->has_data[source] ? source : kVertex;
    if (x->changed[watched]) {
      rvx_gl_mesh_do_auto_colors(x);
      // Handed over at once, because the pass over the attributes has already finished for this
      // draw.
      if (rvx_gl_mesh_update_geometry_attribute(x, kColor, x->input[kColor], -1) == kVekNone)
        x->has_data[kColor] = 1;
    }
  }
  if (x->auto_tangents && (x->changed[kVertex] || x->changed[kTexcoord]))
    object_method(x->geometry, vs_calc_tangents, (void *)(long)x->smooth_tangents);
}

// Looks up the buffer names again at each draw and recounts them, so a buffer that was freed or
// renamed since the last draw is noticed before anything is bound.
void rvx_gl_mesh_test_ext_buffers(t_rvx_gl_mesh *x) {
  x->ext_count = 0;
  for (long slot = 0; slot < kSlots; ++slot) {
    x->ext_wrapper[slot] = nullptr;
    if (!named(x->ext_name[slot])) continue;
    auto *o = static_cast<t_object *>(rvx_object_findregistered(x->ext_name[slot]));
    if (o && rvx_object_classname(o) == vs_rvx_gl_buffer_wrapper) {
      // The buffer takes the place of the slot's matrix, so the stored copy is not sent.
      x->changed[slot] = 0;
      x->ext_count += 1;
      x->ext_wrapper[slot] = o;
      continue;
    }
    object_error(&x->ob, "%s does not exist or is not a rvx.gl.buffer object", x->ext_name[slot]->s_name);
    // Dropping the name makes the error appear once instead of at every draw. If the slot had
    // taken a matrix before, that matrix is marked again to fill the place of the buffer.
    x->ext_name[slot] = vs_empty;
    x->changed[slot] = x->has_data[slot];
    if (x->changed[slot]) x->needs_update = 1;
  }
}

// Uses the wrappers found by rvx_gl_mesh_test_ext_buffers in the same draw; they are not meant to
// be kept from one draw to the next.
void rvx_gl_mesh_bind_ext_buffers(t_rvx_gl_mesh *x) {
  for (long slot = 0; slot < kSlots; ++slot)
    if (x->ext_wrapper[slot])
      object_method(x->ext_wrapper[slot], vs_bind, x->geometry, (void *)kSlotInfo[slot].ext_tag);
}

// ---- attribute setters

bool valueOf(long count, t_atom *atoms, t_atom_long *out) {
  // False without an argument, which the setters turn into "INVP". Any non-zero number reads as 1,
  // so 5 and -1 both switch on.
  if (count < 1 || !atoms) return false;
  *out = atom_getlong(atoms) ? 1 : 0;
  return true;
}

t_zel_err drawModeSet(t_rvx_gl_mesh *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return kVekNone;
  t_symbol *mode = atom_getsym(atoms);
  // An unknown name is ignored without an error, and repeating the present mode costs no update.
  if (!isDrawMode(mode) || mode == x->draw_mode) return kVekNone;
  x->draw_mode = mode;
  if (x->geometry) object_attr_setlong(x->geometry, vs_primitive, primitiveFor(mode));
  // Grid and other modes treat vertices and indices differently, so all inputs have to pass
  // through the next draw again.
  markAllChanged(x);
  return kVekNone;
}

t_zel_err autoNormalsSet(t_rvx_gl_mesh *x, t_object *, long count, t_atom *atoms) {
  t_atom_long on = 0;
  if (!valueOf(count, atoms, &on)) return kVekInvp;
  x->auto_normals = on;
  t_rvx_gl_geometry *g = rvx_gl_mesh_get_geometry(&x->ob);
  if (x->normal_input) {
    if (on) {
      // The patch's own normals are set aside here and copied back when the switch goes off.
      copyInto(x->backup[kNormal], infoOf(x->input[kNormal]), x->input[kNormal]);
    } else {
      copyInto(x->input[kNormal], infoOf(x->backup[kNormal]), x->backup[kNormal]);
      x->changed[kNormal] = 1;
    }
  } else if (!on && g) {
    // 4 is the normal tag from kSlotInfo. Without normals from the patch there is nothing to
    // restore, so the computed ones are removed.
    object_method(g, vs_clear_attribute, (void *)4L);
    // A geometry matrix carries its own normals: handing it over again
    // brings them back.
    if (x->has_data[kVertex]) x->changed[kVertex] = 1;
  }
  // Needed at once, because the draw recomputes normals only when the vertex matrix has changed.
  if (on && g) object_method(g, vs_calc_normals);
  x->needs_update = 1;
  return kVekNone;
}

t_zel_err autoColorsSet(t_rvx_gl_mesh *x, t_object *, long count, t_atom *atoms) {
  t_atom_long on = 0;
  if (!valueOf(count, atoms, &on)) return kVekInvp;
  x->auto_colors = on;
  t_rvx_gl_geometry *g = rvx_gl_mesh_get_geometry(&x->ob);
  if (x->color_input) {
    if (on) {
      // Must precede rvx_gl_mesh_do_auto_colors below, which overwrites this same colour matrix;
      // without the backup the patch's colours would be lost.
      copyInto(x->backup[kColor], infoOf(x->input[kColor]), x->input[kColor]);
    } else {
      copyInto(x->input[kColor], infoOf(x->backup[kColor]), x->backup[kColor]);
      x->changed[kColor] = 1;
    }
  } else if (!on && g) {
    object_method(g, vs_clear_attribute, (void *)5L);
    // Only a vertex matrix with colour planes has something to bring back, so others are not sent
    // again.
    if (x->has_data[kVertex] && x->vertex_colors) x->changed[kVertex] = 1;
  }
  if (on) rvx_gl_mesh_do_auto_colors(x);
  x->needs_update = 1;
  return kVekNone;
}

t_zel_err colorModeSet(t_rvx_gl_mesh *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return kVekNone;
  t_symbol *mode = atom_getsym(atoms);
  bool known = false;
  for (t_symbol *const *name : kColorModes) known = known || mode == *name;
  if (!known) return kVekNone;
  const bool changed = mode != x->color_mode;
  x->color_mode = mode;
  // The new colours are written to the mesh's copy now and reach the geometry at the next draw
  // through the changed flag.
  if (changed && x->auto_colors) rvx_gl_mesh_do_auto_colors(x);
  return kVekNone;
}

t_zel_err autoTangentsSet(t_rvx_gl_mesh *x, t_object *, long count, t_atom *atoms) {
  t_atom_long on = 0;
  if (!valueOf(count, atoms, &on)) return kVekInvp;
  if (on == x->auto_tangents) return kVekNone;
  x->auto_tangents = on;
  // Switching off stops further calculation but leaves tangents already in the geometry where they
  // are.
  if (on)
    if (t_rvx_gl_geometry *g = rvx_gl_mesh_get_geometry(&x->ob))
      object_method(g, vs_calc_tangents, (void *)(long)x->smooth_tangents);
  return kVekNone;
}

// ---- class

void *meshNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_mesh *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->ob3d = nullptr;
  // All pointers and names are set before rvx_ob3d_new is called, because its failure path frees
  // the object through meshFree, which reads them.
  for (int i = 0; i < kSlots; ++i) {
    x->input[i] = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, nullptr));
    x->backup[i] = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, nullptr));
    x->changed[i] = x->has_data[i] = 0;
    x->ext_name[i] = vs_empty;
    x->ext_wrapper[i] = nullptr;
  }
  for (int i = 0; i < kMaxVertexAttrs; ++i) {
    x->vertex_attr[i] = nullptr;
    x->vertex_attr_changed[i] = 0;
  }
  x->vertex_attr_count = 0;
  x->draw_mode = vs_tri_grid;
  x->color_mode = vs_position;
  x->input_type = 0;
  x->auto_normals = x->auto_colors = x->auto_tangents = x->smooth_tangents = 0;
  x->geometry = nullptr;
  x->needs_update = 0;
  x->color_input = x->normal_input = x->vertex_colors = 0;
  x->tf_name = vs_empty;
  x->ext_count = 0;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  // The result is not checked: if no geometry could be made, the next draw asks for it again.
  rvx_gl_mesh_get_geometry(&x->ob);
  return x;
}

void meshFree(t_rvx_gl_mesh *x) {
  for (int i = 0; i < kSlots; ++i) {
    if (x->input[i]) object_free(x->input[i]);
    if (x->backup[i]) object_free(x->backup[i]);
    x->input[i] = x->backup[i] = nullptr;
  }
  for (t_object *&v : x->vertex_attr) {
    if (v) object_free(v);
    v = nullptr;
  }
  if (x->geometry) {
    t_rvx_gl_geometry *g = x->geometry;
    // The pointer is cleared first, so nothing reaches the geometry through the mesh during the
    // free. The free itself runs with the context of the drawing destination, since GL objects
    // belong to a context.
    x->geometry = nullptr;
    vek::geometry::withContextOf(x->ob3d ? x->ob3d->drawto[0] : nullptr, [g] { rvx_gl_geometry_free(g); });
  }
  // Comes last, because the step above still reads the destination from ob3d.
  rvx_ob3d_free(&x->ob);
}

void *mRegister(t_rvx_gl_mesh *x, t_symbol *name) { return rvx_object_register(x, name); }
void *mDraw(t_rvx_gl_mesh *x) { return (void *)(t_ptr_int)rvx_gl_mesh_draw(&x->ob); }
void *mDestChanged(t_rvx_gl_mesh *x) { return (void *)(t_ptr_int)rvx_gl_mesh_dest_changed(&x->ob); }
void *mDestClosing(t_rvx_gl_mesh *x) { return (void *)(t_ptr_int)rvx_gl_mesh_dest_closing(&x->ob); }
void *mMatrix(t_rvx_gl_mesh *x, t_symbol *s, long count, t_atom *atoms) {
  return (void *)(t_ptr_int)rvx_gl_mesh_rvx_matrix(&x->ob, s, count, atoms);
}
void *mBuffer(t_rvx_gl_mesh *x, t_symbol *s, long count, t_atom *atoms) {
  return (void *)(t_ptr_int)rvx_gl_mesh_rvx_gl_buffer(&x->ob, s, count, atoms);
}
void *mGetGeometry(t_rvx_gl_mesh *x) { return rvx_gl_mesh_get_geometry(&x->ob); }

// Any part passed as null is left out. The label is wrapped in quotes so that a text with a space,
// such as Draw Mode, is parsed as one symbol and not two.
void declare(t_class *c, const char *name, const char *label, const char *style, const char *enumvals) {
  if (label) class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + label + "\"").c_str());
  if (style) class_attr_addattr_parse(c, name, "style", vs_symbol, 0, style);
  if (enumvals) class_attr_addattr_parse(c, name, "enumvals", vs_atom, 0, enumvals);
}

void mark(t_class *c, const char *name, const char *what) { class_attr_addattr_parse(c, name, what, vs_long, 0, "1"); }

}  // namespace

extern "C" {

t_zel_err rvx_gl_mesh_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  // The geometry class has to exist first, as each new mesh makes a geometry.
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_mesh, glMethod(meshNew), glMethod(meshFree), sizeof(t_rvx_gl_mesh),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  // The offset tells the 3D object framework where in the record to store its pointer.
  rvx_ob3d_setup(c, offsetof(t_rvx_gl_mesh, ob3d), 0);
  rvx_class_addmethod(c, glMethod(mRegister), "register", atomtype_sym, 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  // All slot selectors share one handler, which tells them apart by the selector it receives.
  // Reading the names here relies on symbolsInit having run above.
  for (const SlotInfo &s : kSlotInfo)
    rvx_class_addmethod(c, glMethod(mMatrix), (*s.selector)->s_name, RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mBuffer), "rvx_gl_buffer", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);

  const long flags = RVX_ATTR_FLAGS;
  auto offset = [](size_t o) { return (long)o; };
  class_addattr(cls, attr_offset_new("draw_mode", vs_symbol, flags, nullptr, glMethod(drawModeSet),
                                     offset(offsetof(t_rvx_gl_mesh, draw_mode))));
  declare(cls, "draw_mode", "Draw Mode", "enum",
          "tri_grid quad_grid points lines line_strip line_loop triangles tri_fan tri_strip quads quad_strip polygon "
          "lines_adjacency line_strip_adjacency triangles_adjacency triangle_strip_adjacency");
  mark(cls, "draw_mode", "basic");
  class_addattr(cls, attr_offset_new("auto_normals", vs_long, flags, nullptr, glMethod(autoNormalsSet),
                                     offset(offsetof(t_rvx_gl_mesh, auto_normals))));
  declare(cls, "auto_normals", "Auto Normals", "onoff", nullptr);
  class_addattr(cls, attr_offset_new("auto_colors", vs_long, flags, nullptr, glMethod(autoColorsSet),
                                     offset(offsetof(t_rvx_gl_mesh, auto_colors))));
  declare(cls, "auto_colors", "Auto Colors", "onoff", nullptr);
  class_addattr(cls, attr_offset_new("color_mode", vs_symbol, flags, nullptr, glMethod(colorModeSet),
                                     offset(offsetof(t_rvx_gl_mesh, color_mode))));
  declare(cls, "color_mode", "Color Mode", "enum", "vertex position texcoord normal tangent bitangent edgeflag");
  class_addattr(cls, attr_offset_new("auto_tangents", vs_long, flags, nullptr, glMethod(autoTangentsSet),
                                     offset(offsetof(t_rvx_gl_mesh, auto_tangents))));
  declare(cls, "auto_tangents", "Auto Tangents", "onoff", nullptr);
  // No setter, so a new value does nothing by itself; it is used the next time tangents are
  // calculated.
  class_addattr(cls, attr_offset_new("smooth_tangents", vs_long, flags, nullptr, nullptr,
                                     offset(offsetof(t_rvx_gl_mesh, smooth_tangents))));
  declare(cls, "smooth_tangents", "Smooth Tangents", "onoff", nullptr);
  class_addattr(
      cls, attr_offset_new("tf_name", vs_symbol, flags, nullptr, nullptr, offset(offsetof(t_rvx_gl_mesh, tf_name))));
  declare(cls, "tf_name", "Transform Feedback Object Name", nullptr, nullptr);
  // No setter limits the value, which is why the matrix and buffer handlers check the range before
  // using it as an index.
  class_addattr(cls, attr_offset_new("input_type", vs_long, RVX_ATTR_HIDDEN, nullptr, nullptr,
                                     offset(offsetof(t_rvx_gl_mesh, input_type))));
  for (const char *name : {"cache_mode", "matrixoutput", "auto_bitangents"}) {
    class_addattr(
        cls, attribute_new(name, vs_long, flags, glMethod(object_attr_obsolete_getter), glMethod(rvx_gl_unsupported)));
    mark(cls, name, "obsolete");
    mark(cls, name, "invisible");
  }
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

t_object *rvx_gl_mesh_new(t_symbol *context) {
  // Registers the class on demand, so callers need not run the init first.
  if (!g_class && rvx_gl_mesh_init() != kVekNone) return nullptr;
  return static_cast<t_object *>(rvx_object_new(vs_rvx_gl_mesh, context ? context : vs_empty));
}

void rvx_gl_mesh_free(t_object *x) {
  if (x) object_free(x);
}

t_rvx_gl_geometry *rvx_gl_mesh_get_geometry(t_object *o) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x) return nullptr;
  // Reached for a new mesh and again after the destination has closed, so a mesh can go on drawing
  // in a new context.
  if (!x->geometry) {
    x->geometry = rvx_gl_geometry_new();
    if (!x->geometry) return nullptr;
    object_attr_setlong(x->geometry, vs_primitive, primitiveFor(x->draw_mode));
    // A new geometry holds nothing yet: every input is handed over again.
    markAllChanged(x);
  }
  return x->geometry;
}

t_zel_err rvx_gl_mesh_rvx_matrix(t_object *o, t_symbol *s, long count, t_atom *atoms) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x || count < 1 || !atoms) return kVekEror;
  const t_atom *at = atoms;
  // Accepts both "rvx_matrix name" and the bare name; the keyword without a name is an error.
  if (atom_gettype(atoms) == atomtype_sym && atom_getsym(atoms) == vs_rvx_matrix) {
    if (count < 2) return kVekEror;
    at = atoms + 1;
  }
  t_object *matrix = rvx_atom_getnamed_obj(at);
  if (!isMatrix(matrix)) return kVekEror;
  long slot;
  // A plain "rvx_matrix" goes to the slot last selected: after "normal_matrix" it replaces the
  // normals.
  if (s == vs_rvx_matrix) {
    slot = (long)x->input_type;
    // Right after a vertex attribute, a plain matrix is taken as the index matrix, and later plain
    // matrices go there too.
    if (slot == kVertexAttr) {
      slot = kIndex;
      x->input_type = kIndex;
    }
    if (slot < 0 || slot >= kSlots) return kVekEror;
  } else {
    slot = slotForSelector(s);
    // Remembered only after the matrix has been found, so a mistyped name does not move the slot.
    x->input_type = slot;
  }
  if (s == vs_vertex_attr_matrix) {
    // One atom fills the slot and goes out under tag 10; longer messages take the list form with
    // tags from 11.
    if (count > 1) return doMultiVertexAttr(x, count, atoms);
    x->vertex_attr_count = 0;
  }
  return doInput(x, slot, matrix);
}

t_zel_err rvx_gl_mesh_rvx_gl_buffer(t_object *o, t_symbol *, long count, t_atom *atoms) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x || count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return kVekEror;
  t_symbol *name = atom_getsym(atoms);
  // Only the name's existence is checked here; whether it belongs to a buffer wrapper is tested at
  // each draw.
  if (!named(name) || !rvx_object_findregistered(name)) return kVekEror;
  const long slot = (long)x->input_type;
  if (slot < 0 || slot >= kSlots) return kVekEror;
  // Replacing a name in the same slot must not count twice. The count only has to be non-zero for
  // the draw to look at the buffers, and it is recounted there.
  if (!named(x->ext_name[slot])) x->ext_count += 1;
  x->ext_name[slot] = name;
  x->needs_update = 1;
  return kVekNone;
}

t_zel_err rvx_gl_mesh_draw(t_object *o) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x || !x->ob3d) return kVekInvp;
  auto *state = static_cast<t_rvx_gl_state *>(rvx_gl_scenegraph_get_state(ob3d_get_scenegraph(x->ob3d)));
  if (!rvx_gl_mesh_get_geometry(o)) return kVekOmem;
  // Has to come before the needs_update test, since a buffer that has gone sets that flag to bring
  // the slot's matrix back.
  if (x->ext_count) rvx_gl_mesh_test_ext_buffers(x);
  if (x->needs_update) {
    // The three passes run in this order: attributes, then indices, then values calculated from
    // both. They share the changed flags, which are therefore cleared only after the last one.
    rvx_gl_mesh_update_attributes(x);
    rvx_gl_mesh_update_indices(x);
    rvx_gl_mesh_update_auto_attributes(x);
    std::memset(x->changed, 0, sizeof x->changed);
    x->needs_update = 0;
  }
  bool colorVao = false;
  // Per-vertex colours are enabled only if some source supplies them: the vertex matrix, a colour
  // input or the automatic colours.
  if (state && (x->vertex_colors || x->color_input || x->auto_colors)) {
    rvx_gl_state_enable(state, RVX_GL_COLOR_VAO);
    colorVao = true;
  }
  auto *tf = named(x->tf_name) ? static_cast<t_object *>(rvx_object_findregistered(x->tf_name)) : nullptr;
  if (tf && state) {
    // The transform feedback object gets geometry and state before the draw, and the textures it
    // may read are bound here by their position in the list.
    object_method(tf, vs_bind, x->geometry, state);
    for (long i = 0; i < x->ob3d->texture_count && i < kOb3dMaxNames; ++i)
      if (auto *t = named(x->ob3d->texture[i]) ? static_cast<t_object *>(rvx_object_findregistered(x->ob3d->texture[i]))
                                               : nullptr)
        rvx_gl_state_bind_texture(state, i, t);
    rvx_gl_state_enable(state, RVX_GL_COLOR_VAO);
    colorVao = true;
  }
  // After the matrix updates, so that the external buffers are what the geometry holds when it is
  // drawn.
  if (x->ext_count) rvx_gl_mesh_bind_ext_buffers(x);
  const t_zel_err err = rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
  // Switched off again whether or not the draw succeeded, so the setting does not reach the next
  // object. colorVao is true only when there is a state.
  if (colorVao) rvx_gl_state_disable(state, RVX_GL_COLOR_VAO);
  return err;
}

t_zel_err rvx_gl_mesh_dest_changed(t_object *o) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x) return kVekInvp;
  if (auto *tf = named(x->tf_name) ? static_cast<t_object *>(rvx_object_findregistered(x->tf_name)) : nullptr)
    object_method(tf, vs_dest_changed);
  // The geometry object is kept, but all its inputs are sent again at the next draw in the new
  // destination.
  markAllChanged(x);
  return kVekNone;
}

t_zel_err rvx_gl_mesh_dest_closing(t_object *o) {
  t_rvx_gl_mesh *x = meshOf(o);
  if (!x) return kVekInvp;
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
  // With the pointer null, the next request makes a new geometry and marks the stored inputs, so
  // the patch need not send its matrices again.
  x->geometry = nullptr;
  return kVekNone;
}

}  // extern "C"
