// The geometry builder: vertices, texture coordinates, normals and colours
// given one call at a time go into caches kept across primitives, and are
// handed to a new geometry object at the end. Strip mode turns triangle
// strips and tessellated pieces into one indexed triangle list.
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

// Collects vertex streams in float caches and wraps them as buffer records for a new geometry.
// Between begin and end each vertex enters a cache, the other streams in use are filled up to the
// same count with their last value, and strip-like primitives also get an index. getgeometry
// passes the filled caches on, and their blocks stay allocated for the next primitive. The
// tristrip functions are a second path: they only count vertices and build a list of triangle
// indices, which tristrip_set_index_data gives to the geometry passed in.
void *g_class = nullptr;
constexpr long kFirstCapacity = 40;
// Counts index entries, not triangles: 64 entries take 21 triangles before the list grows.
constexpr int64_t kFirstTriangles = 64;
// GL's fixed restart index for 32-bit indices, so no vertex number is lost
// to it.
constexpr uint32_t kRestart = 0xFFFFFFFFu;

// Primitives that join neighbouring vertices get an index list, since a restart index is what
// breaks them into pieces. Separate points, lines, triangles and quads need none.
bool isIndexed(long primitive) {
  switch (primitive) {
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case 8:  // quad strip
    case 9:  // polygon
    case GL_LINE_STRIP_ADJACENCY:
    case GL_TRIANGLE_STRIP_ADJACENCY:
      return true;
    default:
      return false;
  }
}

// Doubles the cache when the slot at count is past its end; false (cache
// untouched) when the doubled block cannot be had.
bool roomAt(t_rvx_gl_cache *c, int64_t count) {
  if (count < c->vertcount) return true;
  int64_t doubled = 0;
  // One doubling is enough because entries are added one at a time: a cache of 40 grows to 80 when
  // the 41st comes, and an empty one to 2.
  if (__builtin_mul_overflow(c->vertcount > 0 ? c->vertcount : 1, (int64_t)2, &doubled)) return false;
  if (doubled > 0x7fffffffL) return false;
  return rvx_gl_cache_resize(c, (long)doubled, (long)c->planecount, c->datatype, 1) == kVekNone;
}

t_zel_err appendIndex(t_rvx_gl_geometry_builder *x, uint32_t index) {
  if (!x->index_cache) {
    x->index_cache = rvx_gl_cache_new(kFirstCapacity, 1, GL_UNSIGNED_INT);
    if (!x->index_cache) return kVekOmem;
  }
  if (!roomAt(x->index_cache, x->index_count)) return kVekOmem;
  static_cast<uint32_t *>(x->index_cache->data)[x->index_count++] = index;
  return kVekNone;
}

// The widened cache takes over once it holds copies of the earlier vertices; the bit in given
// tells which one is current.
t_rvx_gl_cache *activeVertexCache(t_rvx_gl_geometry_builder *x) {
  return (x->given & RVX_GL_BUILDER_WIDENED) ? x->vertex4_cache : x->vertex_cache;
}

t_zel_err appendColor(t_rvx_gl_geometry_builder *x, long n, const float *values) {
  return rvx_gl_geometry_builder_append_cachef(&x->color_cache, n, values, &x->color_count);
}

// Room for three more entries of the triangle list (made on first use).
bool triangleRoom(t_rvx_gl_geometry_builder *x, int64_t more) {
  if (x->tri_capacity < 1) x->tri_capacity = kFirstTriangles;
  int64_t need = 0;
  if (__builtin_add_overflow(x->tri_count, more, &need)) return false;
  int64_t capacity = x->tri_capacity;
  if (x->tri_list && need < capacity) return true;
  if (x->tri_list && need >= capacity) {
    int64_t grown = 0;
    // A single triangle doubles the list, 64 to 128. A larger request grows it by its own size:
    // with 60 of 64 entries used and 300 more wanted, need is 360 and the new capacity 364.
    if (more <= 3) {
      if (__builtin_mul_overflow(capacity, (int64_t)2, &grown)) return false;
    } else if (__builtin_add_overflow(capacity, more, &grown)) {
      return false;
    }
    capacity = grown < need + 1 ? need + 1 : grown;
  }
  // A first list can need more than the starting capacity: 90 entries give a block of 91, as the
  // test above wants need below capacity.
  if (!x->tri_list && capacity <= need) capacity = need + 1;
  int64_t bytes = 0;
  if (__builtin_mul_overflow(capacity, (int64_t)sizeof(uint64_t), &bytes) || bytes > 0x7fffffffL) return false;
  // The new block is made before the old one is freed, so a failure leaves the list and its count
  // as they were.
  auto *list = static_cast<uint64_t *>(sysmem_newptr((long)bytes));
  if (!list) return false;
  if (x->tri_list) {
    std::memcpy(list, x->tri_list, (size_t)x->tri_count * sizeof(uint64_t));
    sysmem_freeptr(x->tri_list);
  }
  x->tri_list = list;
  x->tri_capacity = capacity;
  return true;
}

// tri_capacity is kept, so the next list starts at the size the last one reached.
void dropTriangles(t_rvx_gl_geometry_builder *x) {
  if (x->tri_list) sysmem_freeptr(x->tri_list);
  x->tri_list = nullptr;
  x->tri_count = 0;
  if (x->tri_capacity == 0) x->tri_capacity = kFirstTriangles;
}

// Keeps the cache blocks for reuse. Clearing given also sends the next vertices back to
// vertex_cache. The last texture coordinate, normal and colour stay stored, but are not repeated
// until a new call or a flag function sets their bit again.
void clearCounts(t_rvx_gl_geometry_builder *x) {
  x->vertex_count = x->texcoord_count = x->normal_count = x->color_count = x->index_count = 0;
  x->color_planes = 0;
  x->indexed = x->quad_strip = x->repeat_index = 0;
  x->given = 0;
  x->strip_fresh = 1;
  x->strip_base = x->strip_vertex_count = 0;
  dropTriangles(x);
}

// One buffer-data record over a cache: count entries, components of its
// planes, the constant flag for a single value.
struct Record {
  t_rvx_gl_buffer_data data{};
  bool made = false;
  // stride follows the cache, components the caller: a texture coordinate cache of three planes
  // has 12 bytes from entry to entry, of which two floats are used. When no view comes back, made
  // stays false and the record is left out.
  void make(int32_t tag, int32_t valueType, int64_t count, const t_rvx_gl_cache *c, int32_t components) {
    const int32_t tags[] = {tag, valueType, 0};
    rvx_gl_buffer_data_create_tagged(&data, tags, count * c->planecount * c->elsize, c->data);
    if (!data.views) return;
    data.views[0]->stride = (int32_t)(c->planecount * c->elsize);
    data.views[0]->components = components;
    data.constant = count == 1 ? 1 : 0;
    made = true;
  }
  ~Record() {
    if (made) rvx_gl_buffer_data_destroy_tagged(&data);
  }
};

// For streams whose width is known only at run time. Texture coordinates and normals pass 21 and
// 22 directly, the values for 2 and 3 here.
int32_t floatType(int64_t components) {
  switch (components) {
    case 1: return 19;
    case 2: return 21;
    case 3: return 22;
    default: return 23;
  }
}

// Methods as the framework calls them.
void *mReset(t_rvx_gl_geometry_builder *x) { return (void *)(t_ptr_int)rvx_gl_geometry_builder_reset(x); }
void *mBegin(t_rvx_gl_geometry_builder *x, long p) { return (void *)(t_ptr_int)rvx_gl_geometry_builder_begin(x, p); }
void *mEnd(t_rvx_gl_geometry_builder *x) { return (void *)(t_ptr_int)rvx_gl_geometry_builder_end(x); }
void *mGetgeometry(t_rvx_gl_geometry_builder *x, long owns) { return rvx_gl_geometry_builder_getgeometry(x, owns); }
void *mVertexf(t_rvx_gl_geometry_builder *x, long n, const float *v) {
  return (void *)(t_ptr_int)rvx_gl_geometry_builder_vertexf(x, n, v);
}
void *mTexcoordf(t_rvx_gl_geometry_builder *x, long n, const float *v) {
  return (void *)(t_ptr_int)rvx_gl_geometry_builder_texcoordf(x, n, v);
}
void *mNormalf(t_rvx_gl_geometry_builder *x, long n, const float *v) {
  return (void *)(t_ptr_int)rvx_gl_geometry_builder_normalf(x, n, v);
}
void *mColorf(t_rvx_gl_geometry_builder *x, long n, const float *v) {
  return (void *)(t_ptr_int)rvx_gl_geometry_builder_colorf(x, n, v);
}

void *builderNew() {
  auto *x = static_cast<t_rvx_gl_geometry_builder *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  char *fields = reinterpret_cast<char *>(x) + sizeof(t_object);
  // Zeroes the fields behind the object header, which belongs to the framework. The append
  // functions take a null cache as the sign to create one.
  std::memset(fields, 0, sizeof(t_rvx_gl_geometry_builder) - sizeof(t_object));
  x->primitive = GL_TRIANGLES;
  x->strip_fresh = 1;
  x->tri_capacity = kFirstTriangles;
  return x;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_geometry_builder_init(void) {
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_geometry_builder, glMethod(builderNew),
                          glMethod(rvx_gl_geometry_builder_destroy_cache), sizeof(t_rvx_gl_geometry_builder), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(mReset), "reset", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mBegin), "begin", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mEnd), "end", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetgeometry), "getgeometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mVertexf), "vertexf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mTexcoordf), "texcoordf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNormalf), "normalf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mColorf), "colorf", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

t_rvx_gl_geometry_builder *rvx_gl_geometry_builder_new(void) {
  if (!g_class && rvx_gl_geometry_builder_init() != kVekNone) return nullptr;
  return static_cast<t_rvx_gl_geometry_builder *>(rvx_object_new(vs_rvx_gl_geometry_builder));
}

void rvx_gl_geometry_builder_free(t_rvx_gl_geometry_builder *x) {
  if (x) object_free(x);
}

// Registered as the class's free function, so object_free on a builder ends here. It also frees
// the kept geometry, so one obtained without ownership does not outlive the builder.
void rvx_gl_geometry_builder_destroy_cache(t_rvx_gl_geometry_builder *x) {
  if (!x) return;
  rvx_gl_cache_destroy(&x->vertex_cache);
  rvx_gl_cache_destroy(&x->vertex4_cache);
  rvx_gl_cache_destroy(&x->texcoord_cache);
  rvx_gl_cache_destroy(&x->normal_cache);
  rvx_gl_cache_destroy(&x->color_cache);
  rvx_gl_cache_destroy(&x->index_cache);
  if (x->kept) rvx_gl_geometry_free(x->kept);
  x->kept = nullptr;
  if (x->tri_list) sysmem_freeptr(x->tri_list);
  x->tri_list = nullptr;
  x->tri_count = 0;
}

t_zel_err rvx_gl_geometry_builder_reset(t_rvx_gl_geometry_builder *x) {
  if (!x) return kVekInvp;
  clearCounts(x);
  x->open = 0;
  x->primitive = GL_TRIANGLES;
  return kVekNone;
}

t_zel_err rvx_gl_geometry_builder_begin(t_rvx_gl_geometry_builder *x, long primitive) {
  if (!x) return kVekInvp;
  // Refused before anything is cleared, so the open primitive keeps its vertices.
  if (x->open) {
    rvx_object_error(x, "previous begin called without end");
    return kVekEror;
  }
  clearCounts(x);
  x->primitive = (int32_t)primitive;
  x->indexed = isIndexed(primitive) ? 1 : 0;
  x->quad_strip = primitive == 8 ? 1 : 0;
  x->open = 1;
  return kVekNone;
}

// Only closes the primitive; its counts stay for getgeometry until the next begin or reset.
t_zel_err rvx_gl_geometry_builder_end(t_rvx_gl_geometry_builder *x) {
  if (!x) return kVekInvp;
  x->open = 0;
  return kVekNone;
}

// The first entry fixes the plane count, which lasts as long as the cache, across primitives too.
// Later entries are padded or cut to it: with 4 planes the values 5, 6 are stored as 5, 6, 0, 1;
// with 2 planes the values 5, 6, 7 lose the 7. count moves only after an entry is stored, so an
// error leaves it unchanged.
t_zel_err rvx_gl_geometry_builder_append_cachef(t_rvx_gl_cache **cache, long n, const float *values,
                                                int64_t *count) {
  if (!cache || !count || n < 1 || !values) return kVekInvp;
  if (*cache && (*cache)->datatype != GL_FLOAT) rvx_gl_cache_destroy(cache);
  if (!*cache) {
    *cache = rvx_gl_cache_new(kFirstCapacity, n, GL_FLOAT);
    if (!*cache) return kVekOmem;
  }
  t_rvx_gl_cache *c = *cache;
  if (!roomAt(c, *count)) return kVekOmem;
  static const float kDefault[4] = {0, 0, 0, 1};
  float *slot = static_cast<float *>(c->data) + *count * c->planecount;
  const int64_t p = c->planecount;
  for (int64_t i = 0; i < p; ++i) slot[i] = i < n ? values[i] : (i < 4 ? kDefault[i] : 0.0f);
  *count += 1;
  return kVekNone;
}

// Copies the vertices so far into a four-plane cache when the first four-component vertex comes:
// 5, 6 becomes 5, 6, 0, 1. The bit in given is set only after the copy, so a cache that could not
// be made or grown is not taken for the current one.
void conform_vertex_cache(t_rvx_gl_geometry_builder *x) {
  if (!x || (x->given & RVX_GL_BUILDER_WIDENED)) return;
  const int64_t capacity = x->vertex_cache && x->vertex_cache->vertcount > kFirstCapacity
                               ? x->vertex_cache->vertcount
                               : kFirstCapacity;
  if (x->vertex4_cache && (x->vertex4_cache->planecount != 4 || x->vertex4_cache->datatype != GL_FLOAT))
    rvx_gl_cache_destroy(&x->vertex4_cache);
  if (!x->vertex4_cache) x->vertex4_cache = rvx_gl_cache_new((long)capacity, 4, GL_FLOAT);
  else if (x->vertex4_cache->vertcount < capacity) rvx_gl_cache_grow(x->vertex4_cache, (long)capacity);
  if (!x->vertex4_cache || x->vertex4_cache->vertcount < x->vertex_count) return;  // stays narrow
  auto *out = static_cast<float *>(x->vertex4_cache->data);
  const float *in = x->vertex_cache ? static_cast<const float *>(x->vertex_cache->data) : nullptr;
  const int64_t p = x->vertex_cache ? x->vertex_cache->planecount : 0;
  for (int64_t v = 0; v < x->vertex_count; ++v)
    for (int64_t i = 0; i < 4; ++i) out[v * 4 + i] = i == 3 ? 1.0f : (i < p ? in[v * p + i] : 0.0f);
  x->given |= RVX_GL_BUILDER_WIDENED;
}

// Fills each flagged stream up to vertex_count with its last value. If a texture coordinate first
// comes after two vertices, texcoordf stores one entry and the third vertex adds two more, so all
// three have it. A failed append has to end the loop, as the count would not move.
void rvx_gl_geometry_builder_conform_attributes(t_rvx_gl_geometry_builder *x) {
  if (!x) return;
  if (!x->open) x->texcoord_count = x->normal_count = 0;
  if (x->given & RVX_GL_BUILDER_TEXCOORDS)
    while (x->texcoord_count < x->vertex_count)
      if (rvx_gl_geometry_builder_append_cachef(&x->texcoord_cache, 2, x->texcoord, &x->texcoord_count) != kVekNone)
        break;
  if (x->given & RVX_GL_BUILDER_NORMALS)
    while (x->normal_count < x->vertex_count)
      if (rvx_gl_geometry_builder_append_cachef(&x->normal_cache, 3, x->normal, &x->normal_count) != kVekNone) break;
  if (x->given & RVX_GL_BUILDER_COLORS)
    while (x->color_count < x->vertex_count)
      if (appendColor(x, x->color_planes > 0 ? x->color_planes : 4, x->color) != kVekNone) break;
}

// Outside begin and end a vertex is ignored without an error.
t_zel_err rvx_gl_geometry_builder_vertexf(t_rvx_gl_geometry_builder *x, long count, const float *values) {
  if (!x) return kVekInvp;
  if (!x->open) return kVekNone;
  if (count < 1 || !values) return kVekInvp;
  // Must come before the append, which picks its cache by the same bit. From then on shorter
  // vertices are padded to four components too.
  if (count == 4 && !(x->given & RVX_GL_BUILDER_WIDENED)) conform_vertex_cache(x);
  t_rvx_gl_cache **cache = (x->given & RVX_GL_BUILDER_WIDENED) ? &x->vertex4_cache : &x->vertex_cache;
  const t_zel_err err = rvx_gl_geometry_builder_append_cachef(cache, count, values, &x->vertex_count);
  if (err != kVekNone) return err;
  rvx_gl_geometry_builder_conform_attributes(x);
  if (x->indexed) {
    // Each vertex is indexed by its own number. After a restart in a quad strip the first one is
    // entered twice: four vertices, a restart and two more give 0, 1, 2, 3, restart, 4, 4, 5.
    appendIndex(x, (uint32_t)(x->vertex_count - 1));
    if (x->repeat_index) {
      appendIndex(x, (uint32_t)(x->vertex_count - 1));
      x->repeat_index = 0;
    }
  }
  return kVekNone;
}

// While open, this adds an entry to the stream. While closed, the stream starts over with one
// entry: given between end and getgeometry, it becomes a constant for the whole geometry, as make
// marks a count of 1.
t_zel_err rvx_gl_geometry_builder_texcoordf(t_rvx_gl_geometry_builder *x, long count, const float *values) {
  if (!x) return kVekInvp;
  if (count < 1 || !values) return kVekInvp;
  if (!x->open) x->texcoord_count = 0;
  const t_zel_err err = rvx_gl_geometry_builder_append_cachef(&x->texcoord_cache, count, values, &x->texcoord_count);
  x->texcoord[0] = values[0];
  x->texcoord[1] = count > 1 ? values[1] : 0.0f;
  x->given |= RVX_GL_BUILDER_TEXCOORDS;
  return err;
}

t_zel_err rvx_gl_geometry_builder_normalf(t_rvx_gl_geometry_builder *x, long count, const float *values) {
  if (!x) return kVekInvp;
  if (count < 1 || !values) return kVekInvp;
  if (!x->open) x->normal_count = 0;
  const t_zel_err err = rvx_gl_geometry_builder_append_cachef(&x->normal_cache, count, values, &x->normal_count);
  for (long i = 0; i < 3; ++i) x->normal[i] = i < count ? values[i] : 0.0f;
  x->given |= RVX_GL_BUILDER_NORMALS;
  return err;
}

t_zel_err rvx_gl_geometry_builder_colorf(t_rvx_gl_geometry_builder *x, long count, const float *values) {
  if (!x) return kVekInvp;
  if (count < 1 || !values) return kVekInvp;
  const long n = count > 4 ? 4 : count;
  t_zel_err err = kVekNone;
  if (x->open) {
    // Colours run one past the vertices, to the slot of the coming vertex. With 2 vertices, a
    // color_count of 3 means that slot is taken: the count is cut to 2 and the loop writes slot 2
    // again, so the last colour before a vertex wins. A first colour after 3 vertices fills slots
    // 0 to 3.
    if (x->color_count > x->vertex_count) x->color_count = x->vertex_count;
    while (x->color_count <= x->vertex_count && err == kVekNone) err = appendColor(x, n, values);
  } else {
    x->color_count = 0;
    err = appendColor(x, n, values);
  }
  x->color_planes = (int8_t)n;
  x->color[0] = values[0];
  x->color[1] = n > 1 ? values[1] : 0.0f;
  x->color[2] = n > 2 ? values[2] : 0.0f;
  x->color[3] = n > 3 ? values[3] : 1.0f;
  x->given |= RVX_GL_BUILDER_COLORS;
  return err;
}

// Does nothing for primitives without indices. In a quad strip, repeat_index makes the next
// vertexf enter its vertex twice.
void rvx_gl_geometry_builder_prim_restart(t_rvx_gl_geometry_builder *x) {
  if (!x || !x->indexed) return;
  if (x->quad_strip) x->repeat_index = 1;
  appendIndex(x, kRestart);
}

// Turns the stored value on without adding an entry. Called after begin, which clears the bits, it
// gives later vertices the texture coordinate set earlier. The next two functions do the same for
// their streams.
void rvx_gl_geometry_builder_flag_texcoord(t_rvx_gl_geometry_builder *x) {
  if (x) x->given |= RVX_GL_BUILDER_TEXCOORDS;
}
void rvx_gl_geometry_builder_flag_normal(t_rvx_gl_geometry_builder *x) {
  if (x) x->given |= RVX_GL_BUILDER_NORMALS;
}
void rvx_gl_geometry_builder_flag_color(t_rvx_gl_geometry_builder *x) {
  if (x) x->given |= RVX_GL_BUILDER_COLORS;
}

t_rvx_gl_geometry *rvx_gl_geometry_builder_getgeometry(t_rvx_gl_geometry_builder *x, long caller_owns) {
  if (!x) return nullptr;
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  if (!g) return nullptr;
  // Without ownership the builder frees the geometry on the next such call, so the caller's
  // pointer holds only until then.
  if (!caller_owns) {
    if (x->kept) rvx_gl_geometry_free(x->kept);
    x->kept = g;
  }
  const t_rvx_gl_cache *positions = activeVertexCache(x);
  // Nothing was given: the caller still gets a geometry, empty and with the default triangles.
  if (x->vertex_count < 1 || !positions) return g;
  Record records[5];
  t_rvx_gl_buffer_data *list[5];
  long n = 0;
  records[0].make(2, floatType(positions->planecount), x->vertex_count, positions, (int32_t)positions->planecount);
  if (x->texcoord_count >= 1 && x->texcoord_cache)
    records[1].make(3, 21, x->texcoord_count, x->texcoord_cache, 2);
  if (x->normal_count >= 1 && x->normal_cache) records[2].make(4, 22, x->normal_count, x->normal_cache, 3);
  if (x->color_count >= 1 && x->color_cache)
    records[3].make(5, floatType(x->color_cache->planecount), x->color_count, x->color_cache,
                    (int32_t)x->color_cache->planecount);
  if (x->indexed && x->index_count > 0 && x->index_cache) {
    records[4].make(6, 18, x->index_count, x->index_cache, 1);
    // A single index is still an index list, though make marks a count of 1 as constant.
    records[4].data.constant = 0;
  }
  for (Record &r : records)
    if (r.made) list[n++] = &r.data;
  rvx_gl_geometry_setdata(g, n, list);
  g->count = x->vertex_count;
  rvx_gl_geometry_set_primitive(g, x->primitive);
  return g;
}

void rvx_gl_geometry_builder_tristrip_begin(t_rvx_gl_geometry_builder *x) {
  if (!x) return;
  // Strips add to one list until it is handed over. After that strip_fresh is 0, and the next
  // strip numbers its vertices from 0 again.
  if (!x->strip_fresh) {
    x->strip_fresh = 1;
    x->strip_base = 0;
    dropTriangles(x);
  }
  x->strip_vertex_count = 0;
}

// From the third vertex on, each one adds a triangle, with the last two corners swapped on odd
// steps to keep the winding: vertices 0, 1, 2, 3 give 0, 1, 2 and then 1, 3, 2.
void rvx_gl_geometry_builder_tristrip_vertex(t_rvx_gl_geometry_builder *x) {
  if (!x) return;
  const int64_t k = x->strip_vertex_count, b = x->strip_base;
  x->strip_vertex_count += 1;
  x->strip_base += 1;
  rvx_gl_geometry_builder_conform_attributes(x);
  if (k < 2) return;
  if (!triangleRoom(x, 3)) {
    error("rvx_gl_geometry_builder: no memory for the triangle list");
    return;
  }
  uint64_t *t = x->tri_list + x->tri_count;
  t[0] = (uint64_t)(b - 2);
  t[1] = (uint64_t)((k & 1) ? b : b - 1);
  t[2] = (uint64_t)((k & 1) ? b - 1 : b);
  x->tri_count += 3;
}

// The indices are local to a piece of n vertices: with strip_base 10, the triangle 0, 2, 4 is
// stored as 10, 12, 14. Returns n when the piece is accepted.
long rvx_gl_geometry_builder_tristrip_add_indices(t_rvx_gl_geometry_builder *x, long n, long t,
                                                  const long *triangles) {
  if (!x || n < 0 || t < 0 || (t > 0 && !triangles)) return kVekInvp;
  int64_t entries = 0;
  if (__builtin_mul_overflow((int64_t)t, (int64_t)3, &entries)) return kVekEror;
  // All entries are tested before one is stored, so a bad piece adds no triangles. strip_base
  // still moves on, because the vertices of the piece take up their numbers.
  for (int64_t i = 0; i < entries; ++i)
    if (triangles[i] < 0 || triangles[i] >= n) {
      // The tessellator's indices name vertices it did not give: the GPU
      // would read past them.
      error("rvx_gl_geometry_builder: triangle index %ld outside the %ld vertices of the piece", triangles[i], n);
      x->strip_base += n;
      return kVekEror;
    }
  if (entries > 0) {
    if (!triangleRoom(x, entries)) {
      error("rvx_gl_geometry_builder: no memory for the triangle list");
      x->strip_base += n;
      return kVekOmem;
    }
    for (int64_t i = 0; i < entries; ++i) x->tri_list[x->tri_count + i] = (uint64_t)(x->strip_base + triangles[i]);
    x->tri_count += entries;
  }
  rvx_gl_geometry_builder_conform_attributes(x);
  x->strip_base += n;
  return n;
}

// The list is freed right after rvx_gl_geometry_set_indices, which must be done with the pointer
// by then. Clearing strip_fresh makes a second call do nothing and tells tristrip_begin to start
// over.
void rvx_gl_geometry_builder_tristrip_set_index_data(t_rvx_gl_geometry_builder *x, t_rvx_gl_geometry *g) {
  if (!x || !x->strip_fresh || !g || !x->tri_list) return;
  rvx_gl_geometry_set_indices(g, x->tri_list, x->tri_count);
  sysmem_freeptr(x->tri_list);
  x->tri_list = nullptr;
  x->tri_count = 0;
  x->strip_fresh = 0;
  x->given = 0;
}

}  // extern "C"
