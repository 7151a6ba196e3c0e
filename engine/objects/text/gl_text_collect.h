// What the font engine hands back to the text object while it builds and
// draws glyphs: face meshes and side walls kept as geometries, and the
// glyphs' chunks gathered into one triangle chain for bounds and matrix
// output. The text object's class registers these as private messages.
#pragma once

#include "engine/core/gl_geometry_internal.h"
#include "zel/linklist.h"

struct FTGLfont;
struct FTGLlayout;
struct t_rvx_ob3d;

// The text object "rvx_gl_text" (gl_text.cpp).
struct t_rvx_gl_text {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_symbol *mode;
  t_atom_long screenmode;
  t_symbol *fontname;
  t_atom_long use_display_lists;
  float depth, leadscale, tracking;
  t_atom_long layout_dirty, font_dirty;
  char *message_text;
  char *matrix_text;
  char *current_text;
  int32_t text_length, row_count;
  int32_t cell_stride, row_stride;
  float precision;
  t_atom_long align, plane, floatchomp, floatplaces;
  float line_length;
  t_atom_long fontsize;
  t_object *matrix_copy;
  char *matrix_data;
  char from_matrix;
  t_rvx_matrix_info matrix_info;
  t_rvx_glchunk *chunk_chain;
  FTGLfont *font;
  FTGLlayout *layout;
  t_atom_long slant, weight;
  t_linklist *geometry_list;
  t_atom_long multiple_draw;
  t_object *output_geometry;
  void *output_geometry_data;
  t_atom_long bound_texid;   // the atlas of the quads being emitted; 0 after a draw
  t_linklist *texture_list;  // "rvx_gl_texture_ex" wrappers of the glyph atlases
  t_object *text_shader;
};

extern "C" {

// Adds (x, y, z) to the first three planes of every vertex of every chunk.
void glchunk_translate(t_rvx_glchunk *chain, float x, float y, float z);
// Every strip and fan chunk with more than two vertices becomes a triangle
// chunk that keeps each triangle's winding; stops at the first chunk whose
// new matrix cannot be made.
void glchunk_convert_to_triangles(t_rvx_glchunk *chain);
// Converts, then joins the whole chain into its first chunk. When the joined
// matrix cannot be made, says so and leaves the chain converted but apart.
t_zel_err glchunk_flatten(t_rvx_glchunk *chain);

// Copies the chain, moves the copy by (x, y, 0), flattens it and appends it
// to the object's chain. The font engine calls it directly.
void rvx_gl_text_addchunks(t_rvx_gl_text *x, t_rvx_glchunk *chain, float px, float py);
// A geometry of the mesh (3 floats a vertex, 3 indices a triangle) with
// normals (0, 0, nz) and texture coordinates (x, y); kept in the geometry
// list, null when it cannot be made.
t_rvx_gl_geometry *rvx_gl_text_addgeometrydata(t_rvx_gl_text *x, const float *vertices, t_ptr_int vertexBytes,
                                               const int *indices, t_ptr_int indexBytes, t_ptr_int nz);
// Keeps the geometry in the list, which then owns it: 1, or 0 when memory
// runs out and the geometry stays the caller's.
long rvx_gl_text_addgeometry(t_rvx_gl_text *x, t_object *geometry);
// Wraps a glyph atlas texture (GL_TEXTURE_2D, w x h) and keeps the wrapper.
t_object *rvx_gl_text_addtexid(t_rvx_gl_text *x, t_atom_long glid, t_atom_long width, t_atom_long height);
// Binds the kept wrapper of that name on unit 0; nothing for another name.
void rvx_gl_text_bindtexid(t_rvx_gl_text *x, t_atom_long glid);
// One glyph quad of 4 corners (s, t, x, y) in the open immediate-mode
// primitive; a change of atlas ends it and begins the next.
void rvx_gl_text_addglyphpoints(t_rvx_gl_text *x, t_atom_long glid, const float *points);
// Frees the geometry and texture lists and the chunk chain.
void rvx_gl_text_collect_free(t_rvx_gl_text *x);

// Registers "rvx_gl_text" (gl_text.cpp).
t_zel_err rvx_gl_text_init(void);
// The object's "ob3d_draw": 0, or "EROR" when no font or layout can be had.
t_zel_err rvx_gl_text_draw(t_rvx_gl_text *x);

}  // extern "C"
