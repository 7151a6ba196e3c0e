// Geometry chunks: a primitive name, a vertex matrix and an optional index
// matrix, linked into chains that text and sketch objects hand to a
// geometry's "set_chunk". A chunk owns its matrices; copies copy them.
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

t_object *newMatrix(t_symbol *type, long planes, long dimcount, long width, long height) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = type;
  info.planecount = planes;
  info.dimcount = dimcount;
  info.dim[0] = width;
  info.dim[1] = height;
  info.flags = RVX_MATRIX_FLAG_PACKED;
  if (rvx_matrix_info_calcsize(&info) != KERR_NONE) return nullptr;
  return static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
}

// Makes a matrix of the same layout first, then has it take over the data. A null source also
// gives null, so callers test the source as well to tell an absent matrix from a failed copy.
t_object *copyMatrix(t_object *source) {
  if (!source) return nullptr;
  t_rvx_matrix_info info;
  object_method(source, _rvx_sym_getinfo, &info);
  auto *m = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
  if (m) object_method(m, _rvx_sym_frommatrix, source, nullptr);
  return m;
}

t_symbol *empty() { return vs_empty; }

// The cleared record has null matrices and no next chunk, so freeOne can take a chunk at any stage
// of building.
t_rvx_glchunk *newChunk(t_symbol *prim) {
  auto *c = static_cast<t_rvx_glchunk *>(sysmem_newptrclear(sizeof(t_rvx_glchunk)));
  if (!c) return nullptr;
  c->prim = prim ? prim : vs_tri_strip;
  c->m_vertex_name = empty();
  c->m_index_name = empty();
  return c;
}

// Leaves next_chunk alone; walking the chain is left to rvx_glchunk_delete.
void freeOne(t_rvx_glchunk *c) {
  if (c->m_vertex) object_free(c->m_vertex);
  if (c->m_index) object_free(c->m_index);
  sysmem_freeptr(c);
}

}  // namespace

extern "C" {

t_rvx_glchunk *rvx_glchunk_new(t_symbol *prim, long planes, long vertices, long indices) {
  if (planes < 1 || vertices < 1) return nullptr;
  t_rvx_glchunk *c = newChunk(prim);
  if (!c) return nullptr;
  c->m_vertex = newMatrix(_rvx_sym_float32, planes, 1, vertices, 1);
  // With indices at 0 or below m_index stays null, and the check below must not count that as a
  // failure.
  if (indices > 0) c->m_index = newMatrix(_rvx_sym_long, 1, 1, indices, 1);
  if (!c->m_vertex || (indices > 0 && !c->m_index)) {
    freeOne(c);
    return nullptr;
  }
  return c;
}

t_rvx_glchunk *rvx_glchunk_grid_new(t_symbol *prim, long planes, long width, long height) {
  if (planes < 1 || width < 1 || height < 1) return nullptr;
  t_rvx_glchunk *c = newChunk(prim);
  if (!c) return nullptr;
  c->m_vertex = newMatrix(_rvx_sym_float32, planes, 2, width, height);
  if (!c->m_vertex) {
    freeOne(c);
    return nullptr;
  }
  return c;
}

t_rvx_glchunk *rvx_glchunk_new_frommatrix(t_symbol *prim, t_object *vertex, t_object *index) {
  if (!vertex) return nullptr;
  t_rvx_glchunk *c = newChunk(prim);
  if (!c) return nullptr;
  // Both matrices are copied, so the caller keeps the ones it passed in, and later changes to them
  // do not reach the chunk.
  c->m_vertex = copyMatrix(vertex);
  if (index) c->m_index = copyMatrix(index);
  if (!c->m_vertex || (index && !c->m_index)) {
    freeOne(c);
    return nullptr;
  }
  return c;
}

// Copies the whole chain in order, or nothing. A null chunk gives a null destination and kVekNone,
// so a null result alone does not mean an error.
t_zel_err rvx_glchunk_copy(t_rvx_glchunk **destination, t_rvx_glchunk *chunk) {
  if (!destination) return kVekInvp;
  *destination = nullptr;
  // Tail points at the slot the next copy goes into: destination itself at first, then the
  // next_chunk of the last copy, so the head needs no special case.
  t_rvx_glchunk **tail = destination;
  for (t_rvx_glchunk *c = chunk; c; c = c->next_chunk) {
    t_rvx_glchunk *copy = newChunk(c->prim);
    if (copy) {
      copy->m_vertex = copyMatrix(c->m_vertex);
      copy->m_index = copyMatrix(c->m_index);
    }
    // A copy missing a matrix is no copy: it would hand on fewer vertices.
    if (!copy || (c->m_vertex && !copy->m_vertex) || (c->m_index && !copy->m_index)) {
      // This copy is not linked in yet, so deleting the chain would miss it.
      if (copy) freeOne(copy);
      rvx_glchunk_delete(*destination);
      *destination = nullptr;
      return kVekOmem;
    }
    copy->m_vertex_name = c->m_vertex_name ? c->m_vertex_name : empty();
    copy->m_index_name = c->m_index_name ? c->m_index_name : empty();
    copy->m_flags = c->m_flags;
    *tail = copy;
    tail = &copy->next_chunk;
  }
  return kVekNone;
}

void rvx_glchunk_delete(t_rvx_glchunk *chunk) {
  while (chunk) {
    // Read before freeOne, which releases the record that holds it.
    t_rvx_glchunk *next = chunk->next_chunk;
    freeOne(chunk);
    chunk = next;
  }
}

}  // extern "C"
