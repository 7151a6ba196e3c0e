// Filling a geometry: from matrices (standard plane layouts or a tag list),
// chunk chains, raw arrays, index matrices and grids, and the attribute
// switches that go with them.
#include <cstring>
#include <limits>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "rvx/rvx_global.h"

namespace {

// Turns vertex and index input of several shapes into buffer records and hands them to the
// geometry's buffer list, marking the geometry dirty for its next draw. Matrices and chunk chains
// pass through takeRecord, which drops the old per-vertex views and the index view before it
// stores the new record. Indices and grids therefore have to be set after the vertices they refer
// to. The 32-bit index paths get their storage from indexBuffer, fill it, then call noteMaxIndex
// so the recorded maxima match the data. The repack matrix is shared scratch space, so data read
// from it is never marked as borrowed.
constexpr long kSlotPosition = 0, kSlotIndex = 17;

// The product of all dimensions, with 0 rather than 1 for a matrix without dimensions, so byte
// sizes built on it come out empty.
long cellsOf(const t_rvx_matrix_info &info) {
  long cells = info.dimcount > 0 ? 1 : 0;
  for (long d = 0; d < info.dimcount; ++d) cells *= info.dim[d];
  return cells;
}

long heightOf(const t_rvx_matrix_info &info) { return info.dimcount > 1 ? info.dim[1] : 1; }

// Without a position view or a buffer behind it, the previous count stays as it was.
void countFromPositions(t_rvx_gl_geometry *x) {
  t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, kSlotPosition);
  if (t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(v)) x->count = b->element_count;
}

// Hands one record to the list, as every matrix-like input does.
void takeRecord(t_rvx_gl_geometry *x, t_rvx_gl_buffer_data *record, const t_rvx_matrix_info &info) {
  // Clearing comes first so that attributes the new record lacks, such as normals from an earlier
  // matrix, do not survive beside the new positions. It also removes the old index view and the
  // grid kind.
  rvx_gl_geometry_clear_non_instanced(x);
  rvx_gl_buffer_list_setdata(x->list, 1, &record);
  x->dirty = 1;
  // Counts the first two dimensions only: a 10 x 5 matrix gives 50 vertices, a one-dimensional one
  // of 10 gives 10.
  x->count = info.dim[0] * heightOf(info);
  x->minfo = info;
  x->has_minfo = 1;
}

// The INDEX view sized for count 32-bit indices; null when it cannot be had.
t_rvx_gl_buffer *indexBuffer(t_rvx_gl_geometry *x, int64_t count) {
  t_rvx_gl_buffer *b = nullptr;
  t_rvx_gl_buffer_view *v = nullptr;
  if (rvx_gl_buffer_list_get_or_create_buffer_view(x->list, kSlotIndex, &b, &v) != kVekNone || !b || !v) return nullptr;
  const int64_t bytes = count * 4;
  // Decided before the view is turned into an index view. The stride matters as well as the size:
  // 8 one-byte indices fill as many bytes as 2 of 32 bits.
  const bool resized = b->data.size != bytes || v->stride != 4;
  rvx_gl_buffer_view_as_index(v);
  v->buffer = &b->data;
  v->attached = 1;
  // A block of the right size that the buffer owns is reused and only uploaded again. Borrowed
  // memory is always replaced, because the callers write their indices straight into this block
  // and would otherwise overwrite someone else's data.
  if (resized || !b->data.data || (b->data.flags & RVX_GL_BUFFER_DATA_NOT_OWNED)) {
    rvx_gl_buffer_data_allocate(&b->data, bytes);
    // Zero indices are valid and may leave the data pointer null, so only a non-empty request can
    // fail here.
    if (bytes > 0 && !b->data.data) return nullptr;
    b->needs_allocation = 1;
  }
  b->target = GL_ELEMENT_ARRAY_BUFFER;
  b->usage = GL_STREAM_DRAW;
  b->element_count = count;
  b->needs_upload = 1;
  x->dirty = 1;
  return b;
}

// Keeps two maxima, because 0xFFFFFFFF may be a restart marker or a real index. For 0, 1, 2,
// 0xFFFFFFFF, max_index is 2 and max_index_restart is 4294967295. Both are -1 for an empty list.
// Run it after every change of the index values, or draws are checked against stale limits.
void noteMaxIndex(t_rvx_gl_geometry *x, const uint32_t *values, int64_t count) {
  int64_t max = -1, maxRestart = -1;
  for (int64_t i = 0; i < count; ++i) {
    // Widened to 64 bits so that 0xFFFFFFFF compares as a large number and not as -1.
    const int64_t v = values[i];
    if (v > maxRestart) maxRestart = v;
    if (v != 0xFFFFFFFFll && v > max) max = v;
  }
  x->max_index = max;
  x->max_index_restart = maxRestart;
  x->index_error_posted = 0;
}

// (w - 1)(h - 1) x per indices, refused when the product or the largest
// index does not fit.
bool gridSize(long w, long h, long per, int64_t *count) {
  // For w = 4, h = 3 and per = 6 there are 3 x 2 = 6 cells, so 36 indices over 12 vertices.
  int64_t cells = 0, n = 0, vertices = 0;
  if (__builtin_mul_overflow((int64_t)(w - 1), (int64_t)(h - 1), &cells)) return false;
  if (__builtin_mul_overflow(cells, (int64_t)per, &n)) return false;
  if (__builtin_mul_overflow((int64_t)w, (int64_t)h, &vertices)) return false;
  if (vertices > (int64_t)std::numeric_limits<uint32_t>::max()) return false;
  // Dividing by 4, the size of one index, keeps the byte size within GLsizei too, not just the
  // count.
  if (n > (int64_t)std::numeric_limits<GLsizei>::max() / 4) return false;
  *count = n;
  return true;
}

t_zel_err makeGrid(t_rvx_gl_geometry *x, long w, long h, bool quads) {
  if (!x) return kVekInvp;
  // Fewer than two points a side makes no cell; this counts as success and leaves the geometry
  // unchanged.
  if (w < 2 || h < 2) return kVekNone;
  int64_t n = 0;
  if (!gridSize(w, h, quads ? 4 : 6, &n)) {
    rvx_gl_object_error(&x->ob, "rvx_gl_geometry: a grid of %ld x %ld is too large", w, h);
    return kVekEror;
  }
  t_rvx_gl_buffer *b = indexBuffer(x, n);
  if (!b) return kVekEror;
  auto *out = static_cast<uint32_t *>(b->data.data);
  for (long i = 0; i + 1 < h; ++i)
    for (long j = 0; j + 1 < w; ++j) {
      // g is the cell's corner in row i and g2 the one below it in row i + 1. With w = 4 the first
      // cell has g = 0 and g2 = 4: the quad is 0, 4, 5, 1, and the triangles are 0, 4, 1 and 1, 4,
      // 5, sharing the edge 1-4 and winding the same way.
      const uint32_t g = (uint32_t)(i * w + j), g2 = (uint32_t)((i + 1) * w + j);
      if (quads) {
        *out++ = g, *out++ = g2, *out++ = g2 + 1, *out++ = g + 1;
      } else {
        *out++ = g, *out++ = g2, *out++ = g + 1;
        *out++ = g + 1, *out++ = g2, *out++ = g2 + 1;
      }
    }
  noteMaxIndex(x, static_cast<uint32_t *>(b->data.data), n);
  rvx_gl_geometry_set_primitive(x, quads ? GL_QUADS : GL_TRIANGLES);
  x->grid_kind = quads ? RVX_GL_GRID_QUAD : RVX_GL_GRID_TRIANGLE;
  x->grid_width = w;
  x->grid_height = h;
  x->dirty = 1;
  return kVekNone;
}

// Whether the cells lie back to back: rows without padding and float32
// values, the layout the plane tags describe.
bool packedFloat(const t_rvx_matrix_info &info) {
  if (info.type != _rvx_sym_float32) return false;
  // Three float32 planes by 5 cells need a row stride of 60 bytes; a stride of 64 means padding.
  // One-dimensional matrices have no second row to check.
  return info.dimcount < 2 || info.dimstride[1] == info.dim[0] * info.dimstride[0];
}

}  // namespace

extern "C" {

// Finds data that can be read as packed float32 and leaves the matching info in *info. The return
// value replaces the caller's share flag: it is passed through when the matrix is read directly,
// and is 0 when the data lies in the repack matrix, whose contents the next conversion overwrites.
// A null *data means failure.
long rvx_gl_geometry_rvx_matrix_begin(t_rvx_gl_geometry *x, t_object *m, long share, t_rvx_matrix_info *info,
                                      char **data) {
  object_method(m, _rvx_sym_getinfo, info);
  *data = nullptr;
  object_method(m, _rvx_sym_getdata, data);
  if (packedFloat(*info)) return share;
  // Padded rows (or another cell type) go through the repack matrix, rows
  // back to back and float32.
  t_rvx_matrix_info packed = *info;
  packed.type = _rvx_sym_float32;
  packed.flags |= RVX_MATRIX_FLAG_PACKED;
  if ((t_zel_err)(t_ptr_int)object_method(x->repack, _rvx_sym_setinfo_ex, &packed) != KERR_NONE) {
    *data = nullptr;
    return 0;
  }
  object_method(x->repack, _rvx_sym_frommatrix, m, nullptr);
  object_method(x->repack, _rvx_sym_getinfo, info);
  object_method(x->repack, _rvx_sym_getdata, data);
  return 0;
}

t_zel_err rvx_gl_geometry_rvx_matrix(t_rvx_gl_geometry *x, t_object *m, long share) {
  if (!x || !m) return kVekInvp;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  // Checked before anything is converted or cleared, so an unsupported plane count leaves the
  // geometry as it was.
  if (!rvx_gl_buffer_data_tags_for_planes(info.planecount)) return kVekEror;
  char *data = nullptr;
  share = rvx_gl_geometry_rvx_matrix_begin(x, m, share, &info, &data);
  if (!data) return kVekEror;
  t_rvx_gl_buffer_data r{};
  if (!rvx_gl_buffer_data_create_from_matrix_data(&r, &info, data)) return kVekEror;
  if (share) r.flags |= RVX_GL_BUFFER_DATA_NOT_OWNED;
  takeRecord(x, &r, info);
  rvx_gl_buffer_data_destroy_tagged(&r);
  return kVekNone;
}

t_zel_err rvx_gl_geometry_rvx_matrix_typed(t_rvx_gl_geometry *x, t_object *m, long share, const int32_t *tags) {
  if (!x || !m || !tags) return kVekInvp;
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  object_method(m, _rvx_sym_getdata, &data);
  // A tag list describes the cells as they lie; padded rows are packed
  // first, keeping the type.
  if (info.dimcount > 1 && info.dimstride[1] != info.dim[0] * info.dimstride[0]) {
    t_rvx_matrix_info packed = info;
    packed.flags |= RVX_MATRIX_FLAG_PACKED;
    if ((t_zel_err)(t_ptr_int)object_method(x->repack, _rvx_sym_setinfo_ex, &packed) != KERR_NONE) return kVekEror;
    object_method(x->repack, _rvx_sym_frommatrix, m, nullptr);
    object_method(x->repack, _rvx_sym_getinfo, &info);
    object_method(x->repack, _rvx_sym_getdata, &data);
    // The data now lies in the repack matrix, not in the caller's, so it must not be borrowed.
    share = 0;
  }
  if (!data) return kVekEror;
  t_rvx_gl_buffer_data r{};
  // The size is cells times cell stride: 4 x 3 cells of 12 bytes make 144 bytes.
  rvx_gl_buffer_data_create_tagged(&r, tags, (int64_t)cellsOf(info) * info.dimstride[0], data);
  // A tag list that yields no view is refused here, before takeRecord would clear the current
  // attributes.
  if (r.view_count < 1) return kVekEror;
  if (share) r.flags |= RVX_GL_BUFFER_DATA_NOT_OWNED;
  takeRecord(x, &r, info);
  rvx_gl_buffer_data_destroy_tagged(&r);
  return kVekNone;
}

t_zel_err rvx_gl_geometry_setdata(t_rvx_gl_geometry *x, long count, t_rvx_gl_buffer_data **records) {
  if (!x) return kVekInvp;
  // Does not clear other attributes as takeRecord does, so several calls can build up a geometry
  // one attribute at a time. The dirty flag and count are refreshed even when the list reports an
  // error.
  const t_zel_err err = rvx_gl_buffer_list_setdata(x->list, count, records);
  x->dirty = 1;
  countFromPositions(x);
  return err;
}

t_zel_err rvx_gl_geometry_setminfo(t_rvx_gl_geometry *x, const t_rvx_matrix_info *info) {
  if (!x) return kVekInvp;
  // With a null info the old values stay in minfo, so read them only while has_minfo is set.
  if (info) x->minfo = *info;
  x->has_minfo = info ? 1 : 0;
  return kVekNone;
}

// Joins the vertex matrices of a chain into one block, which the caller owns and the geometry only
// borrows. The block must stay alive until the next call here, which detaches it even if the new
// chain is then refused. A first pass validates and measures, a second copies; both must skip the
// same chunks or the copy would not fit the block. Only m_vertex is read: the chunks' primitives
// and indices are not applied.
void *rvx_gl_geometry_set_chunk(t_rvx_gl_geometry *x, t_rvx_glchunk *chunk) {
  if (!x) return nullptr;
  // The previous block is the caller's and may be gone already: no buffer
  // may read it from here on.
  if (x->chunk_block) {
    for (int64_t i = 0; i < x->list->own_count; ++i) {
      t_rvx_gl_buffer *b = x->list->own[i];
      if (b->data.data == x->chunk_block && (b->data.flags & RVX_GL_BUFFER_DATA_NOT_OWNED)) {
        b->data.data = nullptr;
        // A pending upload would read the pointer just cleared.
        b->needs_upload = 0;
      }
    }
    x->chunk_block = nullptr;
  }
  int64_t bytes = 0, width = 0;
  t_rvx_matrix_info last;
  rvx_matrix_info_default(&last);
  for (t_rvx_glchunk *c = chunk; c; c = c->next_chunk) {
    if (!c->m_vertex) continue;
    t_rvx_matrix_info info;
    object_method(c->m_vertex, _rvx_sym_getinfo, &info);
    if (info.dimcount > 1 && info.dim[1] > 1) {
      rvx_gl_object_error(&x->ob, "rvx_gl_geometry: a chunk chain of two-dimensional matrices cannot be drawn");
      return nullptr;
    }
    // A width of 0 means no vertices have been seen yet, so there is nothing to compare with.
    if (width > 0 && (info.planecount != last.planecount || info.type != last.type)) {
      rvx_gl_object_error(&x->ob, "rvx_gl_geometry: the chunks of a chain differ in their planes");
      return nullptr;
    }
    if (info.type != _rvx_sym_float32 || !rvx_gl_buffer_data_tags_for_planes(info.planecount)) {
      rvx_gl_object_error(&x->ob, "rvx_gl_geometry: a chunk's vertex matrix must be float32 of 1 to 13 planes");
      return nullptr;
    }
    // Two chunks of 100 and 50 vertices at 12 bytes each give a width of 150 and 1800 bytes.
    bytes += (int64_t)info.dim[0] * info.dimstride[0];
    width += info.dim[0];
    last = info;
  }
  // At least one byte is requested, so an empty chain still returns a block and null is left to
  // mean failure.
  char *block = static_cast<char *>(sysmem_newptr((t_ptr_size)(bytes > 0 ? bytes : 1)));
  if (!block) return nullptr;
  // No buffer refers to the block of an empty chain, so chunk_block stays null.
  if (width == 0) {
    rvx_gl_geometry_clear_non_instanced(x);
    x->count = 0;
    x->dirty = 1;
    return block;
  }
  char *at = block;
  for (t_rvx_glchunk *c = chunk; c; c = c->next_chunk) {
    if (!c->m_vertex) continue;
    t_rvx_matrix_info info;
    char *data = nullptr;
    object_method(c->m_vertex, _rvx_sym_getinfo, &info);
    object_method(c->m_vertex, _rvx_sym_getdata, &data);
    const size_t n = (size_t)info.dim[0] * (size_t)info.dimstride[0];
    if (data) std::memcpy(at, data, n);
    at += n;
  }
  // The last chunk's info, which shares type and plane count with the others, is reshaped to
  // describe the whole run as one row.
  last.dimcount = 1;
  last.dim[0] = (long)width;
  last.dim[1] = 1;
  last.size = (long)bytes;
  t_rvx_gl_buffer_data r{};
  rvx_gl_buffer_data_create_from_matrix_data(&r, &last, block);
  r.flags |= RVX_GL_BUFFER_DATA_NOT_OWNED;
  takeRecord(x, &r, last);
  rvx_gl_buffer_data_destroy_tagged(&r);
  x->chunk_block = block;
  return block;
}

// Takes n vertices of 3 position floats, 2 texture coordinate floats and 3 normal floats, hence
// 12, 8 and 12 bytes each. Only positions are required; a null array is skipped.
t_zel_err rvx_gl_geometry_build_from_data(t_rvx_gl_geometry *x, long n, float *positions, float *texcoords,
                                          float *normals) {
  if (!x || n < 0 || !positions) return kVekInvp;
  struct Part {
    int32_t tags[3];
    float *data;
    int64_t bytes;
  } parts[] = {{{2, 22, 0}, positions, (int64_t)n * 12},
               {{3, 21, 0}, texcoords, (int64_t)n * 8},
               {{4, 22, 0}, normals, (int64_t)n * 12}};
  for (Part &p : parts) {
    if (!p.data) continue;
    t_rvx_gl_buffer_data r{};
    rvx_gl_buffer_data_create_tagged(&r, p.tags, p.bytes, p.data);
    t_rvx_gl_buffer_data *rp = &r;
    // Each array is its own record and goes through setdata, since takeRecord would remove the
    // positions again when the next array arrived.
    rvx_gl_geometry_setdata(x, 1, &rp);
    rvx_gl_buffer_data_destroy_tagged(&r);
  }
  return kVekNone;
}

// Char matrices stay one byte per index; other types are converted to 32 bits. The vertex count is
// not touched.
t_zel_err rvx_gl_geometry_index_matrix(t_rvx_gl_geometry *x, t_object *m) {
  if (!x || !m) return kVekInvp;
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return kVekEror;
  if (info.type == _rvx_sym_char) {
    // One byte a value: rows with padding are copied apart first.
    const int64_t n = cellsOf(info);
    const long w = info.dim[0] > 0 ? info.dim[0] : 1;
    const long rowStride = info.dimcount > 1 ? info.dimstride[1] : 0;
    std::vector<unsigned char> bytes((size_t)n);
    // Cell i lies in row i / w, column i % w. With w = 3, cell 4 is row 1, column 1, read at
    // rowStride + dimstride[0]; only its first plane counts.
    for (int64_t i = 0; i < n; ++i)
      bytes[(size_t)i] = (unsigned char)data[(i / w) * rowStride + (i % w) * info.dimstride[0]];
    t_rvx_gl_buffer_data r{};
    const int32_t tags[] = {6, 16, 0};
    rvx_gl_buffer_data_create_tagged(&r, tags, n, bytes.data());
    t_rvx_gl_buffer_data *rp = &r;
    rvx_gl_buffer_list_setdata(x->list, 1, &rp);
    rvx_gl_buffer_data_destroy_tagged(&r);
    x->dirty = 1;
    // Widened only so that noteMaxIndex can read them; the buffer was filled from the bytes.
    const std::vector<uint32_t> values(bytes.begin(), bytes.end());
    noteMaxIndex(x, values.data(), (int64_t)values.size());
  } else if (rvx_gl_geometry_indices_from_signed_int(x, &info, data) != kVekNone) {
    return kVekEror;
  }
  // Switches indexed drawing back on if rvx_gl_geometry_set_use_index had turned it off.
  if (t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, kSlotIndex)) v->attached = 1;
  return kVekNone;
}

t_zel_err rvx_gl_geometry_indices_from_signed_int(t_rvx_gl_geometry *x, const t_rvx_matrix_info *info,
                                                  const char *data) {
  if (!x || !info || !data) return kVekInvp;
  int64_t n = 1;
  for (long d = 0; d < info->dimcount; ++d)
    if (__builtin_mul_overflow(n, (int64_t)info->dim[d], &n)) return kVekEror;
  // Also bounds the byte size, at 4 bytes an index, to what GLsizei holds.
  if (n > (int64_t)std::numeric_limits<GLsizei>::max() / 4) return kVekEror;
  t_rvx_gl_buffer *b = indexBuffer(x, n);
  if (!b) return kVekEror;
  auto *out = static_cast<uint32_t *>(b->data.data);
  // Values are read as they lie, 32 bits per cell's first plane, rows apart.
  const long w = info->dim[0];
  // An empty row length would divide by zero.
  const int64_t rows = w > 0 ? n / w : 0;
  const long rowStride = info->dimcount > 1 ? info->dimstride[1] : 0;
  for (int64_t y = 0; y < rows; ++y)
    for (long i = 0; i < w; ++i) {
      const char *cell = data + y * rowStride + i * info->dimstride[0];
      int64_t v = 0;
      // Fractions are cut off toward zero, so 2.9 becomes 2. Going through a signed 64-bit value
      // lets -1 end as 0xFFFFFFFF, the value noteMaxIndex leaves out of max_index.
      if (info->type == _rvx_sym_float32) v = (int64_t) * reinterpret_cast<const float *>(cell);
      else if (info->type == _rvx_sym_float64) v = (int64_t) * reinterpret_cast<const double *>(cell);
      else v = *reinterpret_cast<const int32_t *>(cell);
      *out++ = (uint32_t)v;
    }
  noteMaxIndex(x, static_cast<uint32_t *>(b->data.data), n);
  return kVekNone;
}

t_zel_err rvx_gl_geometry_make_triangle_grid(t_rvx_gl_geometry *x, long w, long h) { return makeGrid(x, w, h, false); }

t_zel_err rvx_gl_geometry_make_quad_grid(t_rvx_gl_geometry *x, long w, long h) { return makeGrid(x, w, h, true); }

t_zel_err rvx_gl_geometry_set_use_index(t_rvx_gl_geometry *x, long flag) {
  if (!x) return kVekInvp;
  // Only the attached flag changes; the indices stay in their buffer and can be switched on again
  // without being supplied anew.
  if (t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, kSlotIndex)) v->attached = flag ? 1 : 0;
  return kVekNone;
}

t_zel_err rvx_gl_geometry_clear_attribute(t_rvx_gl_geometry *x, long tag) {
  if (!x) return kVekInvp;
  long slot = -1;
  // Maps public attribute tags to list slots, which follow a different order: tag 6 is the index
  // slot 17, and tags 11 to 14 run on to slots 13 to 16, so 12 gives 14. An unknown tag is ignored
  // without an error.
  switch (tag) {
    case 2: slot = 0; break;
    case 3: slot = 1; break;
    case 4: slot = 2; break;
    case 5: slot = 3; break;
    case 6: slot = 17; break;
    case 9: slot = 4; break;
    case 10: slot = 18; break;
    case 11: case 12: case 13: case 14: slot = 13 + (tag - 11); break;
    default: return kVekNone;
  }
  rvx_gl_buffer_list_remove_view(x->list, slot);
  x->dirty = 1;
  x->clear_attribs = 1;
  return kVekNone;
}

void rvx_gl_geometry_clear_non_instanced(t_rvx_gl_geometry *x) {
  if (!x) return;
  for (long slot : {0L, 1L, 2L, 3L, 17L}) {
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, slot);
    if (!v) continue;
    t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(v);
    // Buffers with a divisor advance per instance, not per vertex, so they stay valid when the
    // vertices are replaced.
    if (b && b->data.divisor) continue;
    rvx_gl_buffer_list_remove_view(x->list, slot);
    x->dirty = 1;
    x->clear_attribs = 1;
  }
  // The grid kind described the vertices and indices just removed.
  x->grid_kind = RVX_GL_GRID_NONE;
}

t_zel_err rvx_gl_geometry_add_ext_buffer(t_rvx_gl_geometry *x, t_rvx_gl_buffer *b) {
  if (!x || !b) return kVekInvp;
  // The buffer has to be accepted by the list before its views are added; on failure the geometry
  // is neither marked dirty nor recounted.
  const t_zel_err err = rvx_gl_buffer_list_add_ext_bufer(x->list, b);
  if (err != kVekNone) return err;
  rvx_gl_buffer_list_add_views(x->list, b);
  x->dirty = 1;
  countFromPositions(x);
  return kVekNone;
}

}  // extern "C"

extern "C" t_zel_err rvx_gl_geometry_set_indices(t_rvx_gl_geometry *x, const uint64_t *values, int64_t count) {
  // A null pointer is accepted with a count of 0, which leaves an empty index buffer.
  if (!x || (count > 0 && !values) || count < 0) return kVekInvp;
  if (count > (int64_t)std::numeric_limits<GLsizei>::max() / 4) return kVekEror;
  t_rvx_gl_buffer *b = indexBuffer(x, count);
  if (!b) return kVekOmem;
  auto *out = static_cast<uint32_t *>(b->data.data);
  // Keeps the low 32 bits, so a -1 stored as 64 bits becomes the restart value 0xFFFFFFFF.
  for (int64_t i = 0; i < count; ++i) out[i] = (uint32_t)(values[i] & 0xffffffffu);
  noteMaxIndex(x, out, count);
  return kVekNone;
}
