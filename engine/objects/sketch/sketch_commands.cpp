// The sketch's command vocabulary: the table from command names to
// handlers, the immediate-mode, transform, pen and primitive commands, the
// state commands deferred to draw time and the drawing of other objects.
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/sketch/sketch_internal.h"
#include "rvx/rvx_attr.h"
#include "rvx/rvx_global.h"
#include "rvx/rvx_matrix.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"

namespace {

// Radians per degree: an angle of 90 becomes about 1.5708.
constexpr float kDegrees = 0.017453292f;

// Yields null for an absent atom and for one of another type, so callers can treat both as "no
// word given". The type test comes first because atom_getsym is meant for symbol atoms only.
t_symbol *argSym(long index, long argc, const t_atom *argv) {
  if (index >= argc || !argv || atom_gettype(argv + index) != atomtype_sym) return nullptr;
  return atom_getsym(argv + index);
}

bool isNumber(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

// Missing or non-numeric coordinates become 0, so the atoms "1 2" read as (1, 2, 0). Always writes
// three floats to p.
void readPoint(long first, long argc, const t_atom *argv, float *p) {
  for (int i = 0; i < 3; ++i) p[i] = rvx_gl_cmd_argf(first + i, argc, argv, 0);
}

// Copies as many bytes as the pen field holds, so p must point to a full point.
void setPen(t_rvx_gl_cmd_state *c, const float *p) { std::memcpy(c->pen, p, sizeof c->pen); }

// Primitive number of a word: the glbegin column, or the shapeprim one.
long primitiveOf(t_symbol *w, bool shape) {
  struct Word {
    const char *name;
    long begin, shape;
  };
  // The two columns differ only for point_sprite, which is 0 for glbegin and 8 for shapeprim. The
  // grid words share the number of their strip (5 or 8); what makes them a grid is the extra step
  // in cmdDrawmatrix.
  static const Word words[] = {{"points", 0, 0},     {"point_sprite", 0, 8}, {"lines", 1, 1},     {"line_loop", 2, 2},
                               {"line_strip", 3, 3}, {"triangles", 4, 4},    {"tri_strip", 5, 5}, {"tri_grid", 5, 5},
                               {"tri_fan", 6, 6},    {"quads", 7, 7},        {"quad_strip", 8, 8}, {"quad_grid", 8, 8},
                               {"polygon", 9, 9}};
  // gensym gives one symbol per spelling, so comparing pointers is enough. A null word skips the
  // search and takes the default.
  if (w)
    for (const Word &k : words)
      if (w == gensym(k.name)) return shape ? k.shape : k.begin;
  // Missing and unknown words fall back to 8 for a shape and to 1, lines, for glbegin.
  return shape ? 8 : 1;
}

// Null while there is no current item or it has no builder; callers test for that and then drop
// the data.
t_rvx_gl_geometry_builder *currentBuilder(t_rvx_gl_cmd_state *c) { return c->current ? c->current->builder : nullptr; }

// Frames one primitive of GL number p with the given points.
void framePrimitive(t_rvx_gl_cmd_state *c, long p, const float (*points)[3], int n, const float *normal = nullptr) {
  // Begin closes a primitive left open by glbegin, and the end below leaves none open. After a
  // drawing command, further glvertex calls therefore only move the pen until the next glbegin.
  rvx_gl_cmd_state_begin(c, p);
  for (int i = 0; i < n; ++i) {
    // The normal is sent ahead of each vertex, since it is an attribute of the vertex that
    // follows.
    if (normal) rvx_gl_cmd_normal3fv(c, normal);
    rvx_gl_cmd_state_vertexf(c, nullptr, points[i][0], points[i][1], points[i][2]);
  }
  rvx_gl_cmd_state_end(c);
}

// ---- immediate mode

void *cmdGlbegin(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  rvx_gl_cmd_end_open(c);
  rvx_gl_cmd_state_begin(c, primitiveOf(argSym(0, argc, argv), false));
  return nullptr;
}

// Outside an open primitive no vertex is added, but the pen still moves, so a later line or shape
// starts from this point.
void *cmdGlvertex(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float p[3];
  readPoint(0, argc, argv, p);
  if (c->open_primitive) rvx_gl_cmd_state_vertexf(c, nullptr, p[0], p[1], p[2]);
  setPen(c, p);
  return nullptr;
}

// A normal given while no primitive is open is dropped rather than kept for the next one, unlike a
// colour.
void *cmdGlnormal(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float n[3];
  readPoint(0, argc, argv, n);
  if (c->open_primitive) rvx_gl_cmd_normal3fv(c, n);
  return nullptr;
}

void *cmdGltexcoord(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  if (c->open_primitive) rvx_gl_cmd_texcoord2f(c, rvx_gl_cmd_argf(0, argc, argv, 0), rvx_gl_cmd_argf(1, argc, argv, 0));
  return nullptr;
}

// The colour is stored even when no primitive is open, and rvx_gl_cmd_state_begin feeds it to the
// builder of each later primitive. Missing red, green and blue read as 0, missing alpha as 1.
void *cmdGlcolor(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  const float rgba[4] = {rvx_gl_cmd_argf(0, argc, argv, 0), rvx_gl_cmd_argf(1, argc, argv, 0),
                         rvx_gl_cmd_argf(2, argc, argv, 0), rvx_gl_cmd_argf(3, argc, argv, 1)};
  if (c->open_primitive) rvx_gl_cmd_color4f(c, rgba[0], rgba[1], rgba[2], rgba[3]);
  std::memcpy(c->color, rgba, sizeof rgba);
  return nullptr;
}

void *cmdGlrect(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float v[4];
  for (int i = 0; i < 4; ++i) v[i] = rvx_gl_cmd_argf(i, argc, argv, 0);
  // The atoms are two opposite corners in the z = 0 plane: "0 0 2 1" gives (0,0), (2,0), (2,1),
  // (0,1). Going around the edge in this order is what lets the fan, primitive 6, fill the
  // rectangle. The pen stays where it was, unlike after quad.
  const float points[4][3] = {{v[0], v[1], 0}, {v[2], v[1], 0}, {v[2], v[3], 0}, {v[0], v[3], 0}};
  const float normal[3] = {0, 0, -1};
  framePrimitive(c, 6, points, 4, normal);
  return nullptr;
}

// ---- transform

void multTransform(t_rvx_gl_cmd_state *c, const t_rvx_mat4 &m) {
  // The new matrix is the right-hand operand, so the order in which transform commands arrive
  // matters: translate then rotate is not rotate then translate.
  rvx_mat4_mult(&c->transform, &c->transform, &m);
  // appendPlaced multiplies the transform in only when this flag is set. glpopmatrix leaves it
  // alone, so a transform restored to its starting value is still multiplied in.
  c->transform_flag = 1;
}

void *cmdGltranslate(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float p[3];
  readPoint(0, argc, argv, p);
  t_rvx_mat4 m;
  rvx_mat4_identity(&m);
  rvx_mat4_set_translation(&m, p[0], p[1], p[2]);
  multTransform(c, m);
  return nullptr;
}

// Takes the angle in degrees first, then the axis: "90 0 0 1" is a quarter turn about z. The axis
// is normalised, so its length has no effect on the angle.
void *cmdGlrotate(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  const float angle = rvx_gl_cmd_argf(0, argc, argv, 0) * kDegrees;
  t_rvx_vec3 axis{rvx_gl_cmd_argf(1, argc, argv, 0), rvx_gl_cmd_argf(2, argc, argv, 0),
                  rvx_gl_cmd_argf(3, argc, argv, 0)};
  rvx_vec3_normalize(&axis, &axis);
  t_rvx_mat4 m;
  rvx_mat4_from_axisangle(&m, angle, axis.x, axis.y, axis.z);
  multTransform(c, m);
  return nullptr;
}

void *cmdGlscale(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float p[3];
  // Missing factors read as 0, not 1, so a uniform scale has to be given as three numbers.
  readPoint(0, argc, argv, p);
  t_rvx_mat4 m;
  rvx_mat4_identity(&m);
  rvx_mat4_set_scale(&m, p[0], p[1], p[2]);
  multTransform(c, m);
  return nullptr;
}

void *cmdGlpushmatrix(t_rvx_gl_cmd_state *c, t_symbol *, long, t_atom *) {
  // The stack holds raw copies of the matrix, not objects. Each is released in cmdGlpopmatrix by
  // rvx_freebytes with this same size, so the two must change together.
  auto *m = static_cast<t_rvx_mat4 *>(rvx_getbytes(sizeof(t_rvx_mat4)));
  if (!m) return nullptr;
  *m = c->transform;
  linklist_append(c->matrix_stack, m);
  return nullptr;
}

void *cmdGlpopmatrix(t_rvx_gl_cmd_state *c, t_symbol *, long, t_atom *) {
  const t_atom_long n = linklist_getsize(c->matrix_stack);
  // A pop without a matching push is ignored and the current transform stays.
  if (n < 1) return nullptr;
  auto *m = static_cast<t_rvx_mat4 *>(linklist_getindex(c->matrix_stack, (long)n - 1));
  // Takes the last entry off the list without releasing it; its contents are still needed below
  // and are freed there by hand.
  linklist_chuckindex(c->matrix_stack, (long)n - 1);
  if (m) {
    c->transform = *m;
    rvx_freebytes(m, sizeof(t_rvx_mat4));
  }
  return nullptr;
}

void *cmdLinewidth(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  if (!c->state) return nullptr;
  // Without arguments the width goes back to 1. The flag below is not touched on this path.
  if (argc < 1 || !argv) {
    c->state->params.line_width = 1;
    return nullptr;
  }
  const float w = rvx_gl_cmd_argf(0, argc, argv, 1);
  c->state->params.line_width = w;
  // This only ever sets the top bit of vertex_flags; going back to width 1 does not clear it here.
  if (w != 1.0f) c->vertex_flags |= (char)0x80;
  return nullptr;
}

// ---- pen and primitives

void *cmdMoveto(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float p[3];
  readPoint(0, argc, argv, p);
  setPen(c, p);
  return nullptr;
}

// Relative form of moveto: with the pen at (1, 1, 0), "move 2 0 0" leaves it at (3, 1, 0), while
// "moveto 2 0 0" puts it at (2, 0, 0).
void *cmdMove(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float d[3];
  readPoint(0, argc, argv, d);
  t_rvx_vec3 pen{c->pen[0], c->pen[1], c->pen[2]};
  const t_rvx_vec3 by{d[0], d[1], d[2]};
  rvx_vec3_accum_add(&pen, &by);
  c->pen[0] = pen.x, c->pen[1] = pen.y, c->pen[2] = pen.z;
  return nullptr;
}

void *cmdPoint(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float p[1][3];
  readPoint(0, argc, argv, p[0]);
  framePrimitive(c, 0, p, 1);
  setPen(c, p[0]);
  return nullptr;
}

void *cmdLine(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  float d[3];
  readPoint(0, argc, argv, d);
  // The arguments are an offset from the pen, where lineto takes an absolute end point. Both ends
  // are computed before setPen runs, so the start is still the old pen.
  const float p[2][3] = {{c->pen[0], c->pen[1], c->pen[2]}, {c->pen[0] + d[0], c->pen[1] + d[1], c->pen[2] + d[2]}};
  framePrimitive(c, 1, p, 2);
  setPen(c, p[1]);
  return nullptr;
}

void *cmdLineto(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  // The first row saves the pen as the start of the line; the second is filled from the atoms just
  // below.
  float p[2][3] = {{c->pen[0], c->pen[1], c->pen[2]}, {0, 0, 0}};
  readPoint(0, argc, argv, p[1]);
  framePrimitive(c, 1, p, 2);
  setPen(c, p[1]);
  return nullptr;
}

// n points read from the atoms, framed as primitive p; the pen ends at the last.
void pointsCommand(t_rvx_gl_cmd_state *c, long argc, t_atom *argv, int n, long p) {
  // Room for four points, so n must lie between 1 and 4; the last line reads points[n - 1].
  float points[4][3];
  // Point i starts at atom 3 * i, so a quad reads atoms 0 to 11. Points absent from a short list
  // land at the origin.
  for (int i = 0; i < n; ++i) readPoint(i * 3, argc, argv, points[i]);
  framePrimitive(c, p, points, n);
  setPen(c, points[n - 1]);
}

void *cmdLinesegment(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  pointsCommand(c, argc, argv, 2, 1);
  return nullptr;
}
void *cmdQuad(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  pointsCommand(c, argc, argv, 4, 7);
  return nullptr;
}
void *cmdFramequad(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  // Primitive 2 is a line loop, which joins the last corner back to the first; four points are
  // enough for a closed outline.
  pointsCommand(c, argc, argv, 4, 2);
  return nullptr;
}
void *cmdTri(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  pointsCommand(c, argc, argv, 3, 4);
  return nullptr;
}
void *cmdFrametri(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  pointsCommand(c, argc, argv, 3, 2);
  return nullptr;
}

// ---- shape settings

void *cmdShapeorient(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  // Degrees about x, y and z, turned into rotations by rvx_gl_cmd_shape_placement. Omitted axes
  // are reset to 0 rather than left as they were.
  readPoint(0, argc, argv, c->orient);
  return nullptr;
}

void *cmdShapeslice(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  int64_t v[4] = {0, 0, 0, 0};
  for (long i = 0; i < 4 && i < argc && argv; ++i) v[i] = (int64_t)atom_getlong(argv + i);
  // An omitted count repeats the first one: "20 10" stores 20, 10, 20, 20. With no arguments all
  // four become 0.
  c->slices[0] = v[0];
  c->slices[1] = argc >= 2 ? v[1] : v[0];
  c->slices[2] = argc >= 3 ? v[2] : v[0];
  c->slices[3] = argc >= 4 ? v[3] : v[0];
  return nullptr;
}

void *cmdShapeprim(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  c->shape_prim = primitiveOf(argSym(0, argc, argv), true);
  return nullptr;
}

// ---- other objects

void appendPlaced(t_rvx_gl_cmd_state *c, t_rvx_gl_geometry *g, t_symbol *name, char raw) {
  // Works on a local copy, so the sketch transform is not folded into shape_matrix itself. Callers
  // pass either a geometry or a name, and null for the other.
  t_rvx_mat4 m = c->shape_matrix;
  if (c->transform_flag) rvx_mat4_mult(&m, &c->shape_matrix, &c->transform);
  rvx_gl_sketch_append_item(c, g, &m, nullptr, name, raw);
}

void *cmdDrawmatrix(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argSym(0, argc, argv);
  if (!name) name = vs_empty;
  t_symbol *word = argSym(1, argc, argv);
  if (!word) word = vs_quad_grid;
  const t_atom_long normals = argc > 3 && argv ? atom_getlong(argv + 3) : 0;
  // Closing the open primitive and finalizing come before the lookup, so they take effect even
  // when the name turns out to be unusable.
  rvx_gl_cmd_end_open(c);
  rvx_gl_cmd_state_finalize(c);
  void *m = rvx_object_findregistered(name);
  if (!m) return nullptr;
  // A zero answer to this message is taken to mean that the registered object is not a matrix.
  if (!object_method(m, vs_class_rvx_matrix)) {
    error("%s exists and is not a matrix", name->s_name);
    return nullptr;
  }
  // Placement multiplies into shape_matrix, so it runs only after the object has been found and
  // checked.
  rvx_gl_cmd_shape_placement(c);
  auto *g = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (!g) return nullptr;
  t_rvx_matrix_info info;
  // Cleared first so that fields getinfo does not fill in read as 0.
  std::memset(&info, 0, sizeof info);
  object_method(m, _rvx_sym_getinfo, &info);
  const long columns = info.dim[0];
  // A matrix with one dimension counts as a single row.
  const long rows = info.dimcount >= 2 ? info.dim[1] : 1;
  rvx_gl_geometry_set_primitive(g, primitiveOf(word, false));
  object_method(g, vs_rvx_matrix, m, (void *)0);
  // The primitive set above is only a strip number for the grid words, so these two also need the
  // matrix's columns and rows to build the grid. Other words skip this step.
  if (word == vs_quad_grid)
    object_method(g, vs_make_quad_grid, (void *)(t_ptr_int)columns, (void *)(t_ptr_int)rows);
  else if (word == vs_tri_grid)
    object_method(g, vs_make_triangle_grid, (void *)(t_ptr_int)columns, (void *)(t_ptr_int)rows);
  // Normals are computed only for the value 2 in the fourth atom, and only after the grid has been
  // made.
  if (normals == 2) object_method(g, vs_calc_normals);
  appendPlaced(c, g, nullptr, 0);
  rvx_gl_cmd_state_finalize(c);
  return nullptr;
}

void *cmdDrawobject(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argSym(0, argc, argv);
  if (!name) name = vs_empty;
  // Only the low byte of the second atom is kept, so 257 arrives as 1.
  const char raw = (char)((argc > 1 && argv ? atom_getlong(argv + 1) : 0) & 0xff);
  t_symbol *drawto = rvx_attr_getsym(c->owner, vs_drawto);
  rvx_gl_cmd_end_open(c);
  rvx_gl_cmd_state_finalize(c);
  void *o = rvx_object_findregistered(name);
  if (!o) return nullptr;
  // The class test compares method pointers: an object that answers this message with
  // rvx_method_false is refused.
  if (rvx_object_getmethod(o, vs_this_is_the_rvx_class3d) == vek::glMethod(rvx_method_false)) {
    rvx_object_error(c->owner, "%s exists and is not an ob3d", name->s_name);
    return nullptr;
  }
  // The object is made to draw to the same destination as the sketch's owner; the attribute is
  // written only when it differs, which avoids a needless change.
  if (rvx_attr_getsym(o, vs_drawto) != drawto) rvx_attr_setsym(o, vs_drawto, drawto);
  rvx_gl_cmd_shape_placement(c);
  // The item records the object's name, not the pointer found above.
  appendPlaced(c, nullptr, name, raw);
  rvx_gl_cmd_state_finalize(c);
  return nullptr;
}

// ---- strokes

void endStroke(t_rvx_gl_cmd_state *c) {
  // Order matters: the open primitive is closed, the stroke is told to finish, and only then is it
  // freed. Clearing the pointer makes a second call do nothing and lets the other stroke commands
  // see that none is active.
  if (!c->stroke) return;
  rvx_gl_cmd_end_open(c);
  object_method(c->stroke, vs_endstroke);
  object_free(c->stroke);
  c->stroke = nullptr;
}

void *cmdBeginstroke(t_rvx_gl_cmd_state *c, t_symbol *, long argc, t_atom *argv) {
  // Finishes a stroke still in progress, so at most one exists at a time.
  endStroke(c);
  t_symbol *style = argSym(0, argc, argv);
  // Any style other than basic2d or basic3d, and a missing one, selects the line stroke.
  const char *cls = style == vs_basic2d   ? "rvx_gl_stroke_basic2d"
                    : style == vs_basic3d ? "rvx_gl_stroke_basic3d"
                                          : "rvx_gl_stroke_line";
  c->stroke = static_cast<t_object *>(rvx_object_new(gensym(cls), c));
  return nullptr;
}

void *cmdEndstroke(t_rvx_gl_cmd_state *c, t_symbol *, long, t_atom *) {
  endStroke(c);
  return nullptr;
}

void *cmdStrokeForward(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv) {
  // Serves both strokepoint and strokeparam by passing on the symbol it was called with. argc is
  // widened to pointer size because object_method takes pointer-sized arguments. Without a stroke
  // the command is ignored.
  if (c->stroke) object_method(c->stroke, s, (void *)(t_ptr_int)argc, argv);
  return nullptr;
}

// ---- deferred state commands

GLenum capabilityOf(t_symbol *w) {
  struct Cap {
    const char *name;
    GLenum cap;
  };
  static const Cap caps[] = {{"cull_face", 0x0B44},        {"blend", 0x0BE2},
                             {"color_logic_op", 0x0BF2},   {"dither", 0x0BD0},
                             {"stencil_test", 0x0B90},     {"depth_test", 0x0B71},
                             {"line_smooth", 0x0B20},      {"polygon_smooth", 0x0B41},
                             {"scissor_test", 0x0C11},     {"polygon_offset_point", 0x2A01},
                             {"polygon_offset_line", 0x2A02}, {"polygon_offset_fill", 0x8037}};
  for (const Cap &k : caps)
    if (w == gensym(k.name)) return k.cap;
  // 0 means the word is not in the table; the glenable branch uses it as a false condition.
  return 0;
}

void cullFace(t_rvx_gl_state *g, long argc, t_atom *argv) {
  // Back faces are the default for no argument, unknown words and unlisted numbers; 2 is front and
  // 3 is both.
  long face = RVX_GL_BACK;
  if (argc > 0 && argv) {
    if (atom_gettype(argv) == atomtype_sym) {
      t_symbol *w = atom_getsym(argv);
      face = w == vs_front ? RVX_GL_FRONT : w == vs_front_and_back ? RVX_GL_FRONT_AND_BACK : RVX_GL_BACK;
    } else {
      const t_atom_long n = atom_getlong(argv);
      face = n == 3 ? RVX_GL_FRONT_AND_BACK : n == 2 ? RVX_GL_FRONT : RVX_GL_BACK;
    }
  }
  // Choosing a face also turns culling on, even when the command came without arguments.
  rvx_gl_state_enable(g, RVX_GL_CULL_FACE);
  rvx_gl_state_cull_face(g, face);
}

void polygonMode(t_rvx_gl_state *g, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  // Here an unknown word or number means both faces, where cullFace falls back to the back face.
  // As numbers, 1 is back and 2 is front.
  long face = RVX_GL_FRONT_AND_BACK;
  if (atom_gettype(argv) == atomtype_sym) {
    t_symbol *w = atom_getsym(argv);
    face = w == vs_front ? RVX_GL_FRONT : w == vs_back ? RVX_GL_BACK : RVX_GL_FRONT_AND_BACK;
  } else {
    const t_atom_long n = atom_getlong(argv);
    face = n == 1 ? RVX_GL_BACK : n == 2 ? RVX_GL_FRONT : RVX_GL_FRONT_AND_BACK;
  }
  long mode = 0;
  if (argc > 1) {
    if (atom_gettype(argv + 1) == atomtype_sym) {
      t_symbol *w = atom_getsym(argv + 1);
      mode = w == vs_line ? RVX_GL_LINE : w == vs_point ? RVX_GL_POINT : RVX_GL_FILL;
    } else {
      const t_atom_long n = atom_getlong(argv + 1);
      // For example "1 1" draws back faces as lines and "2 2" front faces as points; other numbers
      // fill.
      mode = n == 2 ? RVX_GL_POINT : n == 1 ? RVX_GL_LINE : RVX_GL_FILL;
    }
  }
  rvx_gl_state_polygon_mode(g, face, mode);
}

std::once_flag g_table_once;
t_hashtab *g_table = nullptr;

struct Command {
  const char *name;
  t_rvx_gl_cmd_fn fn;
};

// One list feeds the lookup table, the list of names and the symbol setup. Entries that share a
// handler, such as the state commands, reach it with the same function pointer, so the handler
// must tell them apart by the symbol it receives.
const Command kCommands[] = {
    {"glbegin", cmdGlbegin},
    {"glend", rvx_gl_cmd_glend},
    {"glvertex", cmdGlvertex},
    {"glnormal", cmdGlnormal},
    {"gltexcoord", cmdGltexcoord},
    {"glcolor", cmdGlcolor},
    {"glrect", cmdGlrect},
    {"gltranslate", cmdGltranslate},
    {"glrotate", cmdGlrotate},
    {"glscale", cmdGlscale},
    {"glpushmatrix", cmdGlpushmatrix},
    {"glpopmatrix", cmdGlpopmatrix},
    {"gllinewidth", cmdLinewidth},
    {"glcullface", rvx_gl_cmd_state_command},
    {"glpointsize", rvx_gl_cmd_state_command},
    {"glpolygonmode", rvx_gl_cmd_state_command},
    {"glshademodel", rvx_gl_cmd_state_command},
    {"glpolygonoffset", rvx_gl_cmd_state_command},
    {"glenable", rvx_gl_cmd_state_command},
    {"gldisable", rvx_gl_cmd_state_command},
    {"moveto", cmdMoveto},
    {"move", cmdMove},
    {"point", cmdPoint},
    {"line", cmdLine},
    {"lineto", cmdLineto},
    {"linesegment", cmdLinesegment},
    {"quad", cmdQuad},
    {"framequad", cmdFramequad},
    {"tri", cmdTri},
    {"frametri", cmdFrametri},
    {"shapeorient", cmdShapeorient},
    {"shapeslice", cmdShapeslice},
    {"shapeprim", cmdShapeprim},
    {"circle", rvx_gl_cmd_circle},
    {"framecircle", rvx_gl_cmd_circle},
    {"ellipse", rvx_gl_cmd_ellipse},
    {"frameellipse", rvx_gl_cmd_ellipse},
    {"sphere", rvx_gl_cmd_sphere},
    {"cylinder", rvx_gl_cmd_cylinder},
    {"torus", rvx_gl_cmd_torus},
    {"cube", rvx_gl_cmd_cube},
    {"plane", rvx_gl_cmd_plane},
    {"roundedplane", rvx_gl_cmd_roundedplane},
    {"drawmatrix", cmdDrawmatrix},
    {"drawobject", cmdDrawobject},
    {"beginstroke", cmdBeginstroke},
    {"endstroke", cmdEndstroke},
    {"strokepoint", cmdStrokeForward},
    {"strokeparam", cmdStrokeForward},
};
// Stops the build when an entry is added or removed without updating the count. The literals in
// namesList have to change with it: 49 names and an array of 50.
static_assert(sizeof kCommands / sizeof kCommands[0] == 49, "the command vocabulary");

const char *const *namesList() {
  // One slot more than there are commands; it stays null and ends the list.
  static const char *names[50] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < 49; ++i) names[i] = kCommands[i].name;
  });
  return names;
}

}  // namespace

extern "C" {

// Accepts integer and float atoms; an absent atom, or one of another type such as a symbol, yields
// def. There is no check for a negative index, so callers must pass 0 or more.
float rvx_gl_cmd_argf(long index, long argc, const t_atom *argv, float def) {
  if (index >= argc || !argv || !isNumber(argv + index)) return def;
  float v = def;
  rvx_atom_arg_getfloat(&v, index, argc, argv);
  return v;
}

// The array and its strings are static: callers may keep the pointer but must not free it.
const char *const *rvx_gl_cmd_names(void) { return namesList(); }

void rvx_gl_cmd_sym_init(void) {
  for (const Command &k : kCommands) gensym(k.name);
  for (const char *w : {"points", "point_sprite", "lines", "line_loop", "line_strip", "triangles", "tri_strip",
                        "tri_grid", "tri_fan", "quads", "quad_strip", "quad_grid", "polygon", "front", "back",
                        "front_and_back", "fill", "line", "point", "smooth", "lighting", "basic2d", "basic3d",
                        "exec", "class_rvx_matrix", "this_is_the_rvx_class3d", "drawto", "endstroke"})
    gensym(w);
  // The result is unused; the call is made so that the table is built during setup rather than at
  // the first command.
  rvx_gl_cmd_lookup_func(vs_glbegin);
}

t_rvx_gl_cmd_fn rvx_gl_cmd_lookup_func(t_symbol *name) {
  // Built once even if several threads ask first. If the table cannot be created it is not tried
  // again, and lookups keep returning null.
  std::call_once(g_table_once, [] {
    g_table = hashtab_new(0);
    if (!g_table) return;
    // The values are functions, not objects: the table must not free them.
    hashtab_flags(g_table, ownflag_reference);
    // The table stores object pointers, so each function goes in through void * and is cast back
    // the same way at the return below.
    for (const Command &k : kCommands)
      hashtab_store(g_table, gensym(k.name), reinterpret_cast<t_object *>(reinterpret_cast<void *>(k.fn)));
    // Locked only after the loop, since storing has to be finished by then.
    object_method(g_table, vs_readonly, (void *)1);
  });
  if (!g_table || !name) return nullptr;
  t_object *v = nullptr;
  if (hashtab_lookup(g_table, name, &v) != KERR_NONE || !v) return nullptr;
  return reinterpret_cast<t_rvx_gl_cmd_fn>(reinterpret_cast<void *>(v));
}

// Clears the flag as well as restarting the primitive, so calling it twice in a row restarts the
// builder only once. Commands can call it without checking whether anything is open.
void rvx_gl_cmd_end_open(t_rvx_gl_cmd_state *c) {
  if (c->open_primitive && currentBuilder(c)) rvx_gl_geometry_builder_prim_restart(currentBuilder(c));
  c->open_primitive = 0;
}

void *rvx_gl_cmd_glend(t_rvx_gl_cmd_state *c, t_symbol *, long, t_atom *) {
  rvx_gl_cmd_end_open(c);
  return nullptr;
}

void rvx_gl_cmd_state_begin(t_rvx_gl_cmd_state *c, long p) {
  rvx_gl_cmd_end_open(c);
  c->open_primitive = 1;
  // The builder numbers primitives two higher than the word table: lines, 1, is passed as 3 and
  // quads, 7, as 9.
  rvx_gl_cmd_state_builder_begin(c, p + 2);
  if (c->state) rvx_gl_state_enable(c->state, RVX_GL_COLOR_VAO);
  // The builder is looked up again after builder_begin and starts with the remembered colour, so a
  // primitive needs no glcolor of its own.
  if (t_rvx_gl_geometry_builder *b = currentBuilder(c)) rvx_gl_geometry_builder_colorf(b, 4, c->color);
}

void rvx_gl_cmd_state_end(t_rvx_gl_cmd_state *c) {
  // Restarts without looking at open_primitive, unlike rvx_gl_cmd_end_open, so it should be paired
  // with a begin.
  if (t_rvx_gl_geometry_builder *b = currentBuilder(c)) rvx_gl_geometry_builder_prim_restart(b);
  c->open_primitive = 0;
}

// Does not update the remembered colour; only cmdGlcolor does. The next primitive therefore starts
// again from c->color.
void rvx_gl_cmd_color4f(t_rvx_gl_cmd_state *c, float r, float g, float b, float a) {
  if (c->state) rvx_gl_state_enable(c->state, RVX_GL_COLOR_VAO);
  const float v[4] = {r, g, b, a};
  if (t_rvx_gl_geometry_builder *k = currentBuilder(c)) rvx_gl_geometry_builder_colorf(k, 4, v);
}

void rvx_gl_cmd_texcoord2f(t_rvx_gl_cmd_state *c, float s, float t) {
  const float v[2] = {s, t};
  if (t_rvx_gl_geometry_builder *b = currentBuilder(c)) rvx_gl_geometry_builder_texcoordf(b, 2, v);
}

void rvx_gl_cmd_normal3fv(t_rvx_gl_cmd_state *c, const float *n) {
  if (t_rvx_gl_geometry_builder *b = currentBuilder(c)) rvx_gl_geometry_builder_normalf(b, 3, n);
}

void rvx_gl_cmd_vertexf(t_rvx_gl_cmd_state *c, float x, float y, float z) { rvx_gl_cmd_state_vertexf(c, nullptr, x, y, z); }

// Multiplies the pen translation and then the x, y and z rotations into shape_matrix, in that
// order, so the shape turns about the pen position. It adds to what the matrix already holds: two
// calls without a reset place the shape twice.
void rvx_gl_cmd_shape_placement(t_rvx_gl_cmd_state *c) {
  t_rvx_mat4 t;
  rvx_mat4_identity(&t);
  rvx_mat4_set_translation(&t, c->pen[0], c->pen[1], c->pen[2]);
  rvx_mat4_mult(&c->shape_matrix, &c->shape_matrix, &t);
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    t_rvx_mat4 r;
    rvx_mat4_from_axisangle(&r, c->orient[i] * kDegrees, axes[i][0], axes[i][1], axes[i][2]);
    rvx_mat4_mult(&c->shape_matrix, &c->shape_matrix, &r);
  }
}

// Dispatches on the command symbol, which the table entries sharing this handler rely on. Several
// branches call GL directly, so a GL context must be current.
void *rvx_gl_cmd_state_command(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv) {
  t_rvx_gl_state *g = c->state;
  if (!g || !s) return (void *)(t_ptr_int)vekCode("EROR");
  if (s == vs_glcullface) {
    cullFace(g, argc, argv);
  } else if (s == vs_glpointsize) {
    const float size = argc < 1 ? 1.0f : rvx_gl_cmd_argf(0, argc, argv, 0);
    // Keeps the size above zero, which glPointSize rejects: "glpointsize 0" and a non-numeric
    // argument both end up as 0.001. With no argument the size is 1.
    glPointSize(size > 0.001f ? size : 0.001f);
  } else if (s == vs_glpolygonmode) {
    polygonMode(g, argc, argv);
  } else if (s == vs_glpolygonoffset) {
    glPolygonOffset(argc > 0 ? rvx_gl_cmd_argf(0, argc, argv, 0) : 0, argc > 1 ? rvx_gl_cmd_argf(1, argc, argv, 0) : 0);
  } else if (s == vs_glshademodel) {
    // Any word but smooth selects flat shading; without a word the model is left alone.
    if (t_symbol *w = argSym(0, argc, argv)) rvx_gl_state_shade_model(g, w == vs_smooth ? RVX_GL_SMOOTH : RVX_GL_FLAT);
  } else if (s == vs_glenable || s == vs_gldisable) {
    const bool on = s == vs_glenable;
    t_symbol *w = argSym(0, argc, argv);
    if (!w) return nullptr;
    // Lighting goes through the state object, while the words known to capabilityOf are switched
    // directly in GL. An unknown word changes nothing and is not reported as an error.
    if (w == vs_lighting) {
      on ? rvx_gl_state_enable(g, RVX_GL_LIGHTING) : rvx_gl_state_disable(g, RVX_GL_LIGHTING);
    } else if (const GLenum cap = capabilityOf(w)) {
      on ? glEnable(cap) : glDisable(cap);
    }
  } else {
    return (void *)(t_ptr_int)vekCode("EROR");
  }
  return nullptr;
}

}  // extern "C"
