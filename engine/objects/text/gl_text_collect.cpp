/*
 * Turns the chunks, meshes and atlas textures handed to a text object into data that object keeps.
 * Incoming chunk chains are moved, triangulated and joined, in one pass when their layout allows
 * it and otherwise through a copy that is translated and flattened, then hung on the end of the
 * object's chain. Meshes become geometries with derived normals and texture coordinates, and atlas
 * textures get wrappers that are looked up by GL name when glyph quads are emitted. Both kinds go
 * into lists made on first use. The collect-free call releases the chain and both lists and resets
 * their pointers.
 */
#include "engine/objects/text/gl_text_collect.h"

#include <cmath>
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx.h"

namespace {

constexpr long kPlanes = 8;

struct Symbols {
  t_symbol *triangles, *tri_strip, *tri_fan, *geometry, *setdata;
};

const Symbols &symbols() {
  static const Symbols s = {vs_triangles, vs_tri_strip, vs_tri_fan, vs_rvx_gl_geometry, vs_setdata};
  return s;
}

const int32_t text_vbuffer_tags[] = {2, 22, 0};
const int32_t text_ibuffer_tags[] = {6, 18, 0};
const int32_t text_nbuffer_tags[] = {4, 22, 0};
const int32_t text_tcbuffer_tags[] = {3, 21, 0};

struct Vertices {
  char *data = nullptr;
  t_rvx_matrix_info info{};
  long count = 0;
};

// A null matrix or one without dimensions gives a count of 0; otherwise the count is the product
// of all dimensions, so 4 by 3 gives 12. Callers test `data` as well, because a count alone does
// not prove there is memory to read. The pointer belongs to the matrix and is valid only as long
// as the matrix lives.
Vertices verticesOf(t_object *matrix) {
  Vertices v;
  if (!matrix) return v;
  object_method(matrix, _rvx_sym_getdata, &v.data);
  object_method(matrix, _rvx_sym_getinfo, &v.info);
  if (v.info.dimcount < 1) return v;
  v.count = v.info.dim[0];
  for (long d = 1; d < v.info.dimcount; ++d) v.count *= v.info.dim[d];
  return v;
}

// A packed one-row matrix like `like` of `count` vertices.
t_object *matrixLike(const t_rvx_matrix_info &like, long count) {
  // Type and plane count are kept from `like`; shape and flags are replaced before the size is
  // calculated, so a padded or multi-dimensional source does not pass its layout on.
  t_rvx_matrix_info info = like;
  info.dimcount = 1;
  info.dim[0] = count;
  info.dim[1] = 1;
  info.flags = RVX_MATRIX_FLAG_PACKED;
  if (rvx_matrix_info_calcsize(&info) != KERR_NONE) return nullptr;
  return static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
}

// Takes over `m` and frees the old matrix. Pointers obtained from the old one through verticesOf
// dangle afterwards, so copying has to be finished before this call.
void replaceVertices(t_rvx_glchunk *c, t_object *m) {
  if (c->m_vertex) object_free(c->m_vertex);
  c->m_vertex = m;
}

// Gives the geometry one block described by the tags; the geometry copies it.
void setBlock(t_object *g, const int32_t *tags, int64_t bytes, void *data) {
  t_rvx_gl_buffer_data r{};
  rvx_gl_buffer_data_create_tagged(&r, tags, bytes, data);
  t_rvx_gl_buffer_data *records[] = {&r};
  object_method(g, symbols().setdata, (void *)1, records);
  // The record lives on this stack frame, so it may be torn down here only because setdata has
  // already taken its copy.
  rvx_gl_buffer_data_destroy_tagged(&r);
}

}  // namespace

extern "C" {

void glchunk_translate(t_rvx_glchunk *chain, float x, float y, float z) {
  const float offset[3] = {x, y, z};
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    Vertices v = verticesOf(c->m_vertex);
    if (!v.data || v.info.planecount < 3 || v.info.dimcount != 1) continue;
    for (long i = 0; i < v.count; ++i) {
      // Stepping by the row stride rather than by plane count times float size keeps this right
      // for rows with padding between vertices.
      auto *f = reinterpret_cast<float *>(v.data + i * v.info.dimstride[0]);
      for (int p = 0; p < 3; ++p) f[p] += offset[p];
    }
  }
}

// Each triangle gets three vertices of its own, so n vertices become 3 * (n - 2). A strip of 5
// gives 9 vertices, as corners (0,1,2), (2,1,3), (2,3,4); a fan of 5 gives (0,1,2), (0,2,3),
// (0,3,4). Converted chunks change their primitive, so a second call passes over them.
void glchunk_convert_to_triangles(t_rvx_glchunk *chain) {
  const Symbols &s = symbols();
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    const bool fan = c->prim == s.tri_fan;
    if (!fan && c->prim != s.tri_strip) continue;
    Vertices v = verticesOf(c->m_vertex);
    if (!v.data || v.count <= 2 || v.info.dimcount != 1) continue;
    const long triangles = v.count - 2;
    t_object *m = matrixLike(v.info, triangles * 3);
    // Leaves this chunk and the later ones as they were; glchunk_flatten looks for such leftovers
    // before it joins anything.
    if (!m) return;
    Vertices out = verticesOf(m);
    if (!out.data) {
      object_free(m);
      return;
    }
    const long stride = v.info.dimstride[0];
    // The smaller of the vertex's own size and its stride, so neither padding nor bytes of the
    // next vertex are copied. Source and target strides may differ and are stepped separately.
    const long bytes = v.info.planecount * (long)sizeof(float) < stride ? v.info.planecount * (long)sizeof(float) : stride;
    char *to = out.data;
    for (long t = 0; t < triangles; ++t) {
      long corner[3];
      if (fan) {
        corner[0] = 0, corner[1] = t + 1, corner[2] = t + 2;
      } else if (t % 2 == 0) {
        corner[0] = t, corner[1] = t + 1, corner[2] = t + 2;
      } else {
        // Odd strip triangles run the other way round, so their first two corners are swapped to
        // keep the same facing as the even ones.
        corner[0] = t + 1, corner[1] = t, corner[2] = t + 2;
      }
      for (long k : corner) {
        std::memcpy(to, v.data + k * stride, (size_t)bytes);
        to += out.info.dimstride[0];
      }
    }
    replaceVertices(c, m);
    c->prim = s.triangles;
  }
}

// Works in passes: convert, count the vertices and find the last chunk, allocate, copy, and only
// then drop the other chunks. A failure before the copy therefore leaves the chain's vertices in
// place.
t_zel_err glchunk_flatten(t_rvx_glchunk *chain) {
  if (!chain) return kVekInvp;
  glchunk_convert_to_triangles(chain);
  long total = 0;
  t_rvx_glchunk *last = chain;
  bool unconverted = false;
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    const Vertices v = verticesOf(c->m_vertex);
    total += v.count;
    unconverted = unconverted || ((c->prim == symbols().tri_strip || c->prim == symbols().tri_fan) && v.data && v.count > 2);
    last = c;
  }
  // A strip left unconverted would be read as triangles once joined.
  if (unconverted) {
    error("rvx.gl.text: out of memory!");
    return kVekOmem;
  }
  // The last chunk's layout is the pattern for the joined matrix; chunks are compared with it by
  // stride when they are copied.
  const Vertices lastVertices = verticesOf(last->m_vertex);
  t_object *m = total > 0 && last->m_vertex ? matrixLike(lastVertices.info, total) : nullptr;
  Vertices out = verticesOf(m);
  if (!out.data) {
    if (m) object_free(m);
    error("rvx.gl.text: out of memory!");
    return kVekOmem;
  }
  char *to = out.data;
  // The end of the allocation bounds each copy below, so a chunk that would run past it is
  // skipped.
  const char *end = out.data + out.info.size;
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    Vertices v = verticesOf(c->m_vertex);
    if (!v.data) continue;
    // Chunks of another vertex layout would not fit the joined matrix.
    const size_t bytes = (size_t)v.count * (size_t)v.info.dimstride[0];
    if (v.info.dimstride[0] != out.info.dimstride[0] || to + bytes > end) continue;
    std::memcpy(to, v.data, bytes);
    to += bytes;
  }
  // The first chunk survives as the holder of the joined matrix, so the caller's pointer to the
  // chain stays valid.
  rvx_glchunk_delete(chain->next_chunk);
  chain->next_chunk = nullptr;
  replaceVertices(chain, m);
  chain->prim = symbols().triangles;
  return kVekNone;
}

}  // extern "C"

namespace {

// The vertices a chunk has once triangulated.
long triangulatedCount(const t_rvx_glchunk *c, long n) {
  const bool strip = c->prim == symbols().tri_strip, fan = c->prim == symbols().tri_fan;
  return (strip || fan) && n > 2 ? 3 * (n - 2) : n;
}

// Whether every chunk is a packed row of the same float layout without
// indices, which the chain can be gathered from in one pass.
bool gatherable(t_rvx_glchunk *chain, long *total, long *planes) {
  *total = 0;
  *planes = 0;
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    const Vertices v = verticesOf(c->m_vertex);
    // These conditions let gatherInto treat the data as a plain float array in which vertex k
    // starts at k * planes.
    if (!v.data || c->m_index || v.info.dimcount != 1 || v.info.type != _rvx_sym_float32 || v.info.planecount < 3 ||
        v.info.dimstride[0] != v.info.planecount * (long)sizeof(float))
      return false;
    // Zero means no chunk has been seen yet; it cannot be a real plane count, as fewer than 3
    // planes were refused above.
    if (*planes && v.info.planecount != *planes) return false;
    *planes = v.info.planecount;
    *total += triangulatedCount(c, v.count);
  }
  return *total > 0;
}

// Writes the chain moved by (px, py, 0) and triangulated into `out`: what
// copying, moving and flattening give, without the copies between.
void gatherInto(float *out, t_rvx_glchunk *chain, long planes, float px, float py) {
  const size_t bytes = (size_t)planes * sizeof(float);
  for (t_rvx_glchunk *c = chain; c; c = c->next_chunk) {
    const Vertices v = verticesOf(c->m_vertex);
    const auto *in = reinterpret_cast<const float *>(v.data);
    const bool fan = c->prim == symbols().tri_fan;
    const bool converted = (fan || c->prim == symbols().tri_strip) && v.count > 2;
    // Appends vertex k, moved, and advances `out`, so the order of the put calls is the order of
    // the output.
    auto put = [&](long k) {
      std::memcpy(out, in + k * planes, bytes);
      out[0] += px;
      out[1] += py;
      out += planes;
    };
    // Plain triangles, and strips or fans too short to hold a triangle, go through unchanged, as
    // triangulatedCount assumes.
    if (!converted) {
      for (long k = 0; k < v.count; ++k) put(k);
      continue;
    }
    for (long t = 0; t + 2 < v.count; ++t) {
      if (fan) {
        put(0), put(t + 1), put(t + 2);
      } else if (t % 2 == 0) {
        put(t), put(t + 1), put(t + 2);
      } else {
        put(t + 1), put(t), put(t + 2);
      }
    }
  }
}

}  // namespace

extern "C" {

void rvx_gl_text_addchunks(t_rvx_gl_text *x, t_rvx_glchunk *chain, float px, float py) {
  if (!x || !chain) return;
  t_rvx_glchunk *result = nullptr;
  long total = 0, planes = 0;
  if (gatherable(chain, &total, &planes)) {
    result = rvx_glchunk_new(symbols().triangles, planes, total, 0);
    Vertices out = verticesOf(result ? result->m_vertex : nullptr);
    // gatherInto writes without gaps, so the new chunk is used only if its rows are packed too.
    if (out.data && out.info.dimstride[0] == planes * (long)sizeof(float)) {
      gatherInto(reinterpret_cast<float *>(out.data), chain, planes, px, py);
      // Name and flags are taken from the head chunk, as the result is a single chunk.
      result->m_vertex_name = chain->m_vertex_name ? chain->m_vertex_name : vs_empty;
      result->m_flags = chain->m_flags;
    } else {
      rvx_glchunk_delete(result);
      result = nullptr;
      // As a failed join: the chunks apart, each triangulated.
      if (rvx_glchunk_copy(&result, chain) != kVekNone || !result) return;
      glchunk_translate(result, px, py, 0);
      glchunk_convert_to_triangles(result);
      error("rvx.gl.text: out of memory!");
    }
  } else {
    if (rvx_glchunk_copy(&result, chain) != kVekNone || !result) return;
    glchunk_translate(result, px, py, 0);
    // The result is appended whether or not the join succeeded: a failed one still leaves drawable
    // chunks, just more of them.
    glchunk_flatten(result);
  }
  // Walking the address of the link handles an empty chain and a filled one alike. `result` may
  // itself be several chunks.
  t_rvx_glchunk **tail = &x->chunk_chain;
  while (*tail) tail = &(*tail)->next_chunk;
  *tail = result;
}

t_rvx_gl_geometry *rvx_gl_text_addgeometrydata(t_rvx_gl_text *x, const float *vertices, t_ptr_int vertexBytes,
                                               const int *indices, t_ptr_int indexBytes, t_ptr_int nz) {
  if (!x || !vertices || vertexBytes <= 0) return nullptr;
  auto *g = static_cast<t_object *>(rvx_object_new(symbols().geometry));
  if (!g) return nullptr;
  setBlock(g, text_vbuffer_tags, vertexBytes, const_cast<float *>(vertices));
  if (indices && indexBytes > 0) setBlock(g, text_ibuffer_tags, indexBytes, const_cast<int *>(indices));
  // Whole vertices only: a byte size short of one is not read past.
  const size_t count = ((size_t)vertexBytes + 11) / 12;
  const size_t readable = (size_t)vertexBytes / 12;
  auto *normals = static_cast<float *>(sysmem_newptrclear((t_ptr_size)(count * 12)));
  auto *texcoords = static_cast<float *>(sysmem_newptrclear((t_ptr_size)(count * 8)));
  // If either allocation fails, the geometry is still kept, but without normals and texture
  // coordinates.
  if (normals && texcoords) {
    for (size_t i = 0; i < count; ++i) {
      normals[3 * i + 2] = (float)nz;
      if (i < readable) {
        texcoords[2 * i] = vertices[3 * i];
        texcoords[2 * i + 1] = vertices[3 * i + 1];
      }
    }
    setBlock(g, text_nbuffer_tags, vertexBytes, normals);
    // Two floats for each three of the mesh: 36 bytes of vertices need 24 bytes here.
    setBlock(g, text_tcbuffer_tags, vertexBytes / 3 * 2, texcoords);
  }
  if (normals) sysmem_freeptr(normals);
  if (texcoords) sysmem_freeptr(texcoords);
  if (!rvx_gl_text_addgeometry(x, g)) {
    // The list did not take the geometry, so it is still ours to free.
    object_free(g);
    return nullptr;
  }
  return reinterpret_cast<t_rvx_gl_geometry *>(g);
}

long rvx_gl_text_addgeometry(t_rvx_gl_text *x, t_object *geometry) {
  if (!x || !geometry) return 0;
  if (!x->geometry_list) x->geometry_list = linklist_new();
  // Append returns an index, and 0 is a valid one for the first entry, hence the test against
  // negative values.
  return x->geometry_list && linklist_append(x->geometry_list, geometry) >= 0 ? 1 : 0;
}

namespace {

// Compares in GLuint width, the width in which addtexid stores the name.
long isTexid(void *texture, void *glid) {
  return static_cast<t_rvx_gl_texture_ex *>(texture)->glid == (GLuint)(t_ptr_int)glid;
}

t_object *find_texid(t_rvx_gl_text *x, t_atom_long glid) {
  void *found = nullptr;
  if (x->texture_list) linklist_findfirst(x->texture_list, &found, isTexid, (void *)(t_ptr_int)glid);
  return static_cast<t_object *>(found);
}

constexpr long kQuads = 9;

}  // namespace

t_object *rvx_gl_text_addtexid(t_rvx_gl_text *x, t_atom_long glid, t_atom_long width, t_atom_long height) {
  if (!x) return nullptr;
  auto *t = static_cast<t_rvx_gl_texture_ex *>(rvx_object_new(vs_rvx_gl_texture_ex));
  if (!t) return nullptr;
  t->owner = &x->ob;
  t->glid = (GLuint)glid;
  t->target = GL_TEXTURE_2D;
  t->dim[0] = width;
  t->dim[1] = height;
  t->dim[2] = 1;
  t->rectangle = 0;
  t->reserved = 0;
  t->name = rvx_symbol_unique();
  if (!x->texture_list) x->texture_list = linklist_new();
  if (!x->texture_list) {
    // Nothing owns the wrapper yet, so it is freed here.
    object_free(&t->ob);
    return nullptr;
  }
  linklist_append(x->texture_list, t);
  return &t->ob;
}

void rvx_gl_text_bindtexid(t_rvx_gl_text *x, t_atom_long glid) {
  if (!x) return;
  if (t_object *t = find_texid(x, glid)) rvx_gl_bind_texture(0, t);
}

// `bound_texid` carries the state between calls, with 0 for no atlas yet. For atlases 5, 5, 7 the
// first quad binds 5 in the primitive already open, the second just adds corners, and the third
// ends the batch, begins another and binds 7.
void rvx_gl_text_addglyphpoints(t_rvx_gl_text *x, t_atom_long glid, const float *points) {
  if (!x || !points) return;
  if (x->bound_texid && x->bound_texid != glid) {
    rvx_gl_immediate_end();
    rvx_gl_immediate_begin(kQuads);
  }
  if (!x->bound_texid || x->bound_texid != glid) rvx_gl_text_bindtexid(x, glid);
  x->bound_texid = glid;
  for (int corner = 0; corner < 4; ++corner) {
    const float *p = points + 4 * corner;
    // As in GL immediate mode, the vertex call emits the corner with the current texture
    // coordinate, so the coordinate goes first.
    rvx_gl_immediate_texcoord2f(p[0], p[1]);
    rvx_gl_immediate_vertex2f(p[2], p[3]);
  }
}

// Clearing each pointer makes a second call harmless and lets later additions start with new
// lists.
void rvx_gl_text_collect_free(t_rvx_gl_text *x) {
  if (!x) return;
  if (x->texture_list) object_free(x->texture_list);
  x->texture_list = nullptr;
  if (x->geometry_list) object_free(x->geometry_list);
  x->geometry_list = nullptr;
  rvx_glchunk_delete(x->chunk_chain);
  x->chunk_chain = nullptr;
}

}  // extern "C"

