// The geometry builder, vertex caches, the state-bound legacy calls,
// immediate mode and indexed strips, at their C interfaces.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "rvx/rvx_global.h"

namespace {

using Floats = std::vector<float>;

// The float values of a cache's first count entries.
Floats values(const t_rvx_gl_cache *c, int64_t count) {
  // A missing cache gives an empty list, which makes a comparison fail instead of following null.
  // The cache must hold floats and at least count entries.
  if (!c) return {};
  const float *f = static_cast<const float *>(c->data);
  return Floats(f, f + count * c->planecount);
}

// The buffer of the geometry's view in a slot (0 position, 1 texture
// coordinates, 2 normals, 3 colours, 17 indices), or null.
t_rvx_gl_buffer *bufferAt(t_rvx_gl_geometry *g, long slot) {
  return rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(g->list, slot));
}

// Reads the client copy as 32-bit indices, so it is meant for a geometry that has not been
// uploaded. No index view or no data gives an empty list.
std::vector<uint32_t> indices(t_rvx_gl_geometry *g) {
  t_rvx_gl_buffer *b = bufferAt(g, 17);
  if (!b || !b->data.data) return {};
  const auto *u = static_cast<const uint32_t *>(b->data.data);
  return std::vector<uint32_t>(u, u + b->data.size / 4);
}

// Fixture with one builder on a current context. Data goes from begin through attribute and vertex
// calls into the builder's caches, end closes the primitive, and getgeometry turns the caches into
// buffers. The builder keeps its caches from one primitive to the next.
class GlBuilder : public vek::test::CurrentContext {
 protected:
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    b_ = rvx_gl_geometry_builder_new();
    ASSERT_NE(b_, nullptr);
  }
  void TearDown() override {
    rvx_gl_geometry_builder_free(b_);
    vek::test::CurrentContext::TearDown();
  }
  void vertex3(float x, float y, float z) {
    const float v[3] = {x, y, z};
    rvx_gl_geometry_builder_vertexf(b_, 3, v);
  }
  // The number of values is passed on as the component count, so three and four values take
  // different paths in the builder.
  void color(std::initializer_list<float> c) {
    const Floats v(c);
    rvx_gl_geometry_builder_colorf(b_, (long)v.size(), v.data());
  }
  t_rvx_gl_geometry_builder *b_ = nullptr;
};

TEST_F(GlBuilder, BeginTwiceWithoutEndIsRefusedAndTheFirstPrimitiveGoesOn) {
  ASSERT_EQ(rvx_gl_geometry_builder_begin(b_, GL_LINES), KERR_NONE);
  vertex3(0, 0, 0);
  zel::test::TestConsole console;
  // The refused begin must leave the open primitive alone. The mode stays GL_LINES, and the
  // vertices on either side of the call add up to 2. The indexed flag stays 0 although a strip,
  // the refused mode, is indexed.
  EXPECT_EQ(rvx_gl_geometry_builder_begin(b_, GL_TRIANGLE_STRIP), kVekEror);
  EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{"previous begin called without end"});
  vertex3(1, 0, 0);
  EXPECT_EQ(b_->primitive, GL_LINES);
  EXPECT_EQ(b_->vertex_count, 2);
  EXPECT_EQ(b_->indexed, 0);
  rvx_gl_geometry_builder_end(b_);
  // Closed, vertices are ignored.
  vertex3(2, 0, 0);
  EXPECT_EQ(b_->vertex_count, 2);
}

TEST_F(GlBuilder, AColourAppliesToTheVerticesAroundItAsGiven) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  color({1, 0, 0, 1});
  for (int i = 0; i < 3; ++i) vertex3((float)i, 0, 0);
  // A colour given once is repeated for each vertex that follows until another replaces it, so one
  // call fills three entries.
  EXPECT_EQ(values(b_->color_cache, 3), (Floats{1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
  rvx_gl_geometry_builder_end(b_);

  // A first colour after three vertices goes to them too, and one ahead.
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  for (int i = 0; i < 3; ++i) vertex3((float)i, 0, 0);
  EXPECT_EQ(b_->color_count, 0);
  color({0, 1, 0, 1});
  // Three entries are filled backwards for the vertices already there, and a fourth is written
  // ahead for the next one.
  EXPECT_EQ(b_->color_count, 4);
  EXPECT_EQ(values(b_->color_cache, 3), (Floats{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
  vertex3(3, 0, 0);
  color({0, 0, 1, 1});
  vertex3(4, 0, 0);
  // The last colour went to the vertex after it; none is ahead now.
  EXPECT_EQ(b_->color_count, 5);
  // Vertex 3 used the green written ahead. Blue came after it and was taken by vertex 4, so the
  // count equals the five vertices with nothing left over.
  EXPECT_EQ(values(b_->color_cache, 5), (Floats{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}));
  rvx_gl_geometry_builder_end(b_);
}

TEST_F(GlBuilder, ColoursFitThePlanesOfTheirCache) {
  struct Case {
    std::vector<Floats> given;  // first colour makes the cache
    Floats stored;              // the last one as stored
  } cases[] = {
      {{{1, 1, 1, 1}, {0.5f, 0.25f, 0.125f}}, {0.5f, 0.25f, 0.125f, 1}},
      {{{1, 1, 1}, {0.5f, 0.25f, 0.125f, 0.0625f}}, {0.5f, 0.25f, 0.125f}},
  };
  for (const Case &c : cases) {
    // A new builder for each case, because the first colour fixes the planes of the cache and that
    // cache outlives the primitive.
    t_rvx_gl_geometry_builder *b = rvx_gl_geometry_builder_new();
    for (const Floats &v : c.given) {
      rvx_gl_geometry_builder_begin(b, GL_POINTS);
      rvx_gl_geometry_builder_colorf(b, (long)v.size(), v.data());
      rvx_gl_geometry_builder_end(b);
    }
    ASSERT_NE(b->color_cache, nullptr);
    // Every begin starts again at entry 0, so the last colour given is found there. A four-plane
    // cache fills the missing alpha with 1; a three-plane cache drops the fourth value.
    EXPECT_EQ(values(b->color_cache, 1), c.stored);
    rvx_gl_geometry_builder_free(b);
  }
}

TEST_F(GlBuilder, AFourComponentVertexWidensTheOnesBefore) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  vertex3(1, 2, 3);
  vertex3(4, 5, 6);
  vertex3(7, 8, 9);
  const float w[4] = {10, 11, 12, 2};
  rvx_gl_geometry_builder_vertexf(b_, 4, w);
  // The flag records that the positions have moved to vertex4_cache. Earlier vertices get w = 1,
  // which leaves their place unchanged, and the view becomes four floats, 16 bytes apart.
  EXPECT_TRUE(b_->given & RVX_GL_BUILDER_WIDENED);
  EXPECT_EQ(values(b_->vertex4_cache, 4), (Floats{1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1, 10, 11, 12, 2}));
  rvx_gl_geometry_builder_end(b_);
  // The second argument says who owns the result. With 1 the caller must free it; with 0 the
  // builder keeps it until it makes the next one.
  t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b_, 1);
  t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(g->list, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->components, 4);
  EXPECT_EQ(v->stride, 16);
  EXPECT_EQ(g->count, 4);
  rvx_gl_geometry_free(g);
}

TEST_F(GlBuilder, RestartMarkersSplitIndexedPrimitives) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLE_STRIP);
  for (int i = 0; i < 3; ++i) vertex3((float)i, 0, 0);
  // Writes the marker 0xFFFFFFFF into the index list without using up a vertex, so the second run
  // goes on at 3.
  rvx_gl_geometry_builder_prim_restart(b_);
  for (int i = 0; i < 3; ++i) vertex3((float)i, 1, 0);
  rvx_gl_geometry_builder_end(b_);
  t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b_, 1);
  EXPECT_EQ(indices(g), (std::vector<uint32_t>{0, 1, 2, 0xFFFFFFFFu, 3, 4, 5}));
  rvx_gl_geometry_free(g);

  rvx_gl_geometry_builder_begin(b_, 8);  // quad strip
  for (int i = 0; i < 4; ++i) vertex3((float)i, 0, 0);
  rvx_gl_geometry_builder_prim_restart(b_);
  for (int i = 0; i < 2; ++i) vertex3((float)i, 1, 0);
  rvx_gl_geometry_builder_end(b_);
  g = rvx_gl_geometry_builder_getgeometry(b_, 1);
  // In a quad strip the run after the marker starts with its first index twice: vertices 4 and 5
  // give 4, 4, 5.
  EXPECT_EQ(indices(g), (std::vector<uint32_t>{0, 1, 2, 3, 0xFFFFFFFFu, 4, 4, 5}));
  rvx_gl_geometry_free(g);
  // Not indexed: a restart adds nothing.
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  vertex3(0, 0, 0);
  rvx_gl_geometry_builder_prim_restart(b_);
  EXPECT_EQ(b_->index_count, 0);
}

TEST_F(GlBuilder, OneVertexGivesConstantRecordsAndMoreGiveArrays) {
  const float n[3] = {0, 0, 1}, t[2] = {0.5f, 0.5f};
  // With one vertex the attributes become constant records; with three they are repeated to three
  // elements each. All are given before the vertices, so the same calls serve both counts.
  for (long count : {1L, 3L}) {
    SCOPED_TRACE(count);
    rvx_gl_geometry_builder_begin(b_, GL_POINTS);
    rvx_gl_geometry_builder_normalf(b_, 3, n);
    rvx_gl_geometry_builder_texcoordf(b_, 2, t);
    color({1, 0, 0, 1});
    for (long i = 0; i < count; ++i) vertex3((float)i, 0, 0);
    rvx_gl_geometry_builder_end(b_);
    t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b_, 1);
    for (long slot : {0L, 1L, 2L}) {
      t_rvx_gl_buffer *buffer = bufferAt(g, slot);
      ASSERT_NE(buffer, nullptr) << slot;
      EXPECT_EQ(buffer->data.constant, count == 1 ? 1 : 0) << slot;
      EXPECT_EQ(buffer->element_count, count) << slot;
    }
    ASSERT_NE(bufferAt(g, 3), nullptr);
    EXPECT_EQ(bufferAt(g, 3)->data.constant, count == 1 ? 1 : 0);
    EXPECT_EQ(bufferAt(g, 3)->element_count, count);
    rvx_gl_geometry_free(g);
  }
}

TEST_F(GlBuilder, AStripOfFiveVerticesKeepsItsWinding) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  // Strip mode works inside GL_TRIANGLES: the strip is written out as a plain triangle list, so no
  // restart marker is needed.
  rvx_gl_geometry_builder_tristrip_begin(b_);
  for (int i = 0; i < 5; ++i) {
    vertex3((float)i, (float)(i & 1), 0);
    // Called after each vertex to join the newest one to the strip. The first two only start it;
    // each later one adds a triangle.
    rvx_gl_geometry_builder_tristrip_vertex(b_);
  }
  // Five vertices make 5 - 2 = 3 triangles, or 9 indices. The odd triangle swaps its last two, (1,
  // 3, 2) instead of (1, 2, 3), so all three face the same way.
  ASSERT_EQ(b_->tri_count, 9);
  EXPECT_EQ(std::vector<uint64_t>(b_->tri_list, b_->tri_list + 9),
            (std::vector<uint64_t>{0, 1, 2, 1, 3, 2, 2, 3, 4}));
}

TEST_F(GlBuilder, TheTriangleListGrowsByDoublingAndKeepsItsEntries) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  rvx_gl_geometry_builder_tristrip_begin(b_);
  for (int i = 0; i < 40; ++i) {
    vertex3((float)i, 0, 0);
    rvx_gl_geometry_builder_tristrip_vertex(b_);
  }
  // 40 vertices give 38 triangles and 114 indices. Doubling passes 64, which is too small, and
  // stops at 128.
  EXPECT_EQ(b_->tri_count, 38 * 3);
  EXPECT_EQ(b_->tri_capacity, 128);
  // An entry written before the list grew, so it also checks that growing copied the old contents.
  EXPECT_EQ(b_->tri_list[0], 0u);
  // The last triangle (37, 39, 38): an odd one keeps the winding.
  EXPECT_EQ(std::vector<uint64_t>(b_->tri_list + 37 * 3, b_->tri_list + 38 * 3), (std::vector<uint64_t>{37, 39, 38}));
}

TEST_F(GlBuilder, KeptGeometriesAreFreedWhenTheNextIsMade) {
  rvx_gl_geometry_builder_begin(b_, GL_POINTS);
  vertex3(0, 0, 0);
  rvx_gl_geometry_builder_end(b_);
  t_rvx_gl_geometry *first = rvx_gl_geometry_builder_getgeometry(b_, 0);
  ASSERT_NE(first, nullptr);
  t_symbol *name = gensym("glbuilder_kept_first");
  // Registered under a name so that its end can be seen by a lookup, without touching the freed
  // object.
  ASSERT_EQ(rvx_object_register(first, name), first);
  EXPECT_EQ(rvx_object_findregistered(name), first);
  t_rvx_gl_geometry *second = rvx_gl_geometry_builder_getgeometry(b_, 0);
  // Only the address of first is used from here on. The two are sure to differ only when the new
  // geometry is made before the old one is released.
  EXPECT_NE(second, first);
  EXPECT_EQ(b_->kept, second);
  EXPECT_EQ(rvx_object_findregistered(name), nullptr);
}

TEST_F(GlBuilder, NoVerticesGiveAnEmptyGeometry) {
  rvx_gl_geometry_builder_begin(b_, GL_TRIANGLES);
  rvx_gl_geometry_builder_end(b_);
  // An empty primitive still gives a geometry object, with a count of 0 and no buffers, so callers
  // need not handle null for it.
  t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b_, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->list->own_count, 0);
  rvx_gl_geometry_free(g);
}

TEST_F(GlBuilder, CachesDoubleAndKeepTheirValues) {
  rvx_gl_geometry_builder_begin(b_, GL_POINTS);
  for (int i = 0; i < 100; ++i) vertex3((float)i, 0, 0);
  // With doubling, 160 is the first size past the 80 that could not hold 100 vertices.
  EXPECT_EQ(b_->vertex_cache->vertcount, 160);
  EXPECT_EQ(static_cast<float *>(b_->vertex_cache->data)[99 * 3], 99.0f);
  // A second primitive of the same size asks for no new block.
  rvx_gl_geometry_builder_end(b_);
  // The block is remembered to show that begin resets the count but not the capacity; a primitive
  // of equal size reuses the memory.
  void *block = b_->vertex_cache->data;
  rvx_gl_geometry_builder_begin(b_, GL_POINTS);
  for (int i = 0; i < 100; ++i) vertex3((float)i, 0, 0);
  EXPECT_EQ(b_->vertex_cache->data, block);
}

TEST(GlCache, OperationsKeepTheCacheWhenABlockCannotBeHad) {
  // No engine is loaded here: its symbols, as its load makes them.
  vek::symbolsInit();
  // Room for two entries of three floats, so the third append below has to grow the cache.
  t_rvx_gl_cache *c = rvx_gl_cache_new(2, 3, GL_FLOAT);
  ASSERT_NE(c, nullptr);
  const float a[3] = {1, 2, 3}, b[2] = {4, 5};
  EXPECT_EQ(rvx_gl_cache_append(c, a, 3), KERR_NONE);
  // A short entry is padded with zeros to the cache's three planes and stored as 4, 5, 0.
  EXPECT_EQ(rvx_gl_cache_append(c, b, 2), KERR_NONE);
  EXPECT_EQ(rvx_gl_cache_append(c, a, 3), KERR_NONE);  // grows to 4
  EXPECT_EQ(c->vertcount, 4);
  EXPECT_EQ(values(c, 3), (Floats{1, 2, 3, 4, 5, 0, 1, 2, 3}));
  void *block = c->data;
  // Sizes past what a block can be refuse and leave everything.
  EXPECT_EQ(rvx_gl_cache_grow(c, 0x7fffffffL), kVekOmem);
  EXPECT_EQ(rvx_gl_cache_resize(c, 0x7fffffffL, 1000, GL_DOUBLE, 1), kVekOmem);
  EXPECT_EQ(c->data, block);
  EXPECT_EQ(c->vertcount, 4);
  EXPECT_EQ(values(c, 3), (Floats{1, 2, 3, 4, 5, 0, 1, 2, 3}));
  // The two counts multiply to almost 2^62, and four bytes each takes that past the signed 64-bit
  // range. The answer has to be null and not a small block from a wrapped product.
  EXPECT_EQ(rvx_gl_cache_new(0x7fffffffL, 0x7fffffffL, GL_FLOAT), nullptr);

  // Made with another plane count and type on purpose: compare answers 1 for a difference, and
  // replace must take over the layout of c as well as its values for it to answer 0.
  t_rvx_gl_cache *d = rvx_gl_cache_new(1, 1, GL_UNSIGNED_BYTE);
  EXPECT_EQ(rvx_gl_cache_compare(c, d), 1);
  EXPECT_EQ(rvx_gl_cache_replace(d, c), KERR_NONE);
  EXPECT_EQ(rvx_gl_cache_compare(c, d), 0);
  long remap[3] = {};
  // Entries 0 and 2 are equal, so two remain, moved to the front in order of first appearance. The
  // remap table gives the new place of each old entry: 0, 1, 0.
  EXPECT_EQ(rvx_gl_cache_weld(d, remap), 2);
  EXPECT_EQ(std::vector<long>(remap, remap + 3), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(values(d, 2), (Floats{1, 2, 3, 4, 5, 0}));
  rvx_gl_cache_reset(d);
  EXPECT_EQ(d->count, 0);
  // Destroy takes the address of the pointer and sets it to null; free takes the pointer itself
  // and leaves the caller's variable as it was.
  rvx_gl_cache_destroy(&d);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(rvx_gl_cache_datasize_from_datatype(GL_DOUBLE), 8);
  EXPECT_EQ(rvx_gl_cache_datasize_from_datatype(GL_UNSIGNED_BYTE), 1);
  EXPECT_EQ(rvx_gl_cache_datatype_from_symbol(gensym("char")), GL_UNSIGNED_BYTE);
  EXPECT_EQ(rvx_gl_cache_datatype_from_symbol(gensym("float32")), GL_FLOAT);
  rvx_gl_cache_free(c);
}

// ---- the calls on the current state

class GlCalls : public vek::test::CurrentContext {
 protected:
  // Creates the state but does not begin it, so each test decides whether the calls find one
  // bound.
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    state_ = rvx_gl_state_create(nullptr);
    ASSERT_NE(state_, nullptr);
  }
  void TearDown() override {
    // The state is unbound before it is destroyed, so the calls cannot reach a freed one. This
    // also runs after tests that already ended it or never began it.
    rvx_gl_state_end();
    rvx_gl_state_destroy(state_);
    vek::test::CurrentContext::TearDown();
  }
  t_rvx_gl_geometry_builder *builder() { return reinterpret_cast<t_rvx_gl_geometry_builder *>(state_->geometry_builder); }
  t_rvx_gl_state *state_ = nullptr;
};

TEST_F(GlCalls, WithoutAStateEachCallPostsItsOwnLineAndChangesNothing) {
  // An identity matrix for the matrix call; the calls that want a colour or vector read its first
  // values.
  const float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    // The name expected in the posted line. It is listed apart from the call because some differ:
    // rvx_gl_immediate_begin posts as rvx_gl_begin, and two strip calls share the line of their
    // immediate counterpart.
    const char *line;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"rvx_gl_materialf", [] { rvx_gl_materialf(18, 27, 3); }},
      {"rvx_gl_materialfv", [&] { rvx_gl_materialfv(18, 25, v); }},
      {"rvx_gl_lightf", [] { rvx_gl_lightf(100, 109, 45); }},
      {"rvx_gl_lightfv", [&] { rvx_gl_lightfv(100, 25, v); }},
      {"rvx_gl_light_modeli", [] { rvx_gl_light_modeli(116, 1); }},
      {"rvx_gl_light_modelfv", [&] { rvx_gl_light_modelfv(115, v); }},
      {"rvx_gl_enable", [] { rvx_gl_enable(117); }},
      {"rvx_gl_disable", [] { rvx_gl_disable(117); }},
      {"rvx_gl_polygon_mode", [] { rvx_gl_polygon_mode(18, 121); }},
      {"rvx_gl_cull_face", [] { rvx_gl_cull_face(19); }},
      {"rvx_gl_shade_model", [] { rvx_gl_shade_model(124); }},
      {"rvx_gl_colorfv", [&] { rvx_gl_colorfv(v); }},
      {"rvx_gl_color", [&] { rvx_gl_color(v); }},
      {"rvx_gl_colorf", [] { rvx_gl_colorf(1, 0, 0, 1); }},
      {"rvx_gl_color_material", [] { rvx_gl_color_material(18, 25); }},
      {"rvx_gl_fogi", [] { rvx_gl_fogi(126, 133); }},
      {"rvx_gl_fogf", [] { rvx_gl_fogf(127, 2); }},
      {"rvx_gl_fogfv", [&] { rvx_gl_fogfv(130, v); }},
      {"rvx_gl_matrix_mode", [] { rvx_gl_matrix_mode(17); }},
      {"rvx_gl_push_matrix", [] { rvx_gl_push_matrix(); }},
      {"rvx_gl_pop_matrix", [] { rvx_gl_pop_matrix(); }},
      {"rvx_gl_load_identity", [] { rvx_gl_load_identity(); }},
      {"rvx_gl_load_matrix", [&] { rvx_gl_load_matrix(v); }},
      {"rvx_gl_translate", [] { rvx_gl_translate(1, 2, 3); }},
      {"rvx_gl_rotate", [] { rvx_gl_rotate(90, 0, 0, 1); }},
      {"rvx_gl_scale", [] { rvx_gl_scale(2, 2, 2); }},
      {"rvx_gl_ortho", [] { rvx_gl_ortho(-1, 1, -1, 1, -1, 1); }},
      {"rvx_gl_perspective", [] { rvx_gl_perspective(45, 1, 0.1, 10); }},
      {"rvx_gl_look_at", [] { rvx_gl_look_at(0, 0, 1, 0, 0, 0, 0, 1, 0); }},
      {"rvx_gl_scale_texture_matrix", [] { rvx_gl_scale_texture_matrix(0, 2, 2, 1); }},
      {"rvx_gl_line_width", [] { rvx_gl_line_width(3); }},
      {"rvx_gl_set_shader", [] { rvx_gl_set_shader(nullptr); }},
      {"rvx_gl_bind_texture", [] { rvx_gl_bind_texture(0, nullptr); }},
      {"rvx_gl_unbind_texture", [] { rvx_gl_unbind_texture(0, nullptr); }},
      {"rvx_gl_begin", [] { rvx_gl_immediate_begin(6); }},
      {"rvx_gl_vertex2f", [] { rvx_gl_immediate_vertex2f(1, 2); }},
      {"rvx_gl_vertex3f", [] { rvx_gl_immediate_vertex3f(1, 2, 3); }},
      {"rvx_gl_texcoord2f", [] { rvx_gl_immediate_texcoord2f(1, 2); }},
      {"rvx_gl_texcoord3f", [] { rvx_gl_immediate_texcoord3f(1, 2, 3); }},
      {"rvx_gl_immediate_normal3f", [] { rvx_gl_immediate_normal3f(0, 0, 1); }},
      {"rvx_gl_immediate_color3f", [] { rvx_gl_immediate_color3f(1, 0, 0); }},
      {"rvx_gl_immediate_color4f", [] { rvx_gl_immediate_color4f(1, 0, 0, 1); }},
      {"rvx_gl_end", [] { rvx_gl_immediate_end(); }},
      {"rvx_gl_texcoord2f", [] { rvx_gl_indexed_tristrip_texcoord2f(1, 2); }},
      {"rvx_gl_immediate_color4f", [] { rvx_gl_indexed_tristrip_color4f(1, 0, 0, 1); }},
  };
  rvx_gl_state_end();
  t_rvx_gl_state before;
  // A byte copy of the state, compared after all the calls. It covers the state's own fields but
  // not the contents of objects it points to.
  std::memcpy(&before, state_, sizeof before);
  for (const Case &c : cases) {
    // A new console for each case, so exactly one line has to come from exactly that call.
    zel::test::TestConsole console;
    c.call();
    EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{std::string(c.line) + ": state not bound"});
  }
  EXPECT_EQ(std::memcmp(&before, state_, sizeof before), 0);
  // The queries answer nothing, silently.
  zel::test::TestConsole console;
  float out[16] = {};
  EXPECT_EQ(rvx_gl_get_matrix(), nullptr);
  EXPECT_EQ(rvx_gl_get_modelview_matrix(out), nullptr);
  EXPECT_EQ(rvx_gl_get_projection_matrix(out), nullptr);
  EXPECT_EQ(rvx_gl_immediate_getgeometry(), nullptr);
  EXPECT_EQ(rvx_gl_immediate_get_begin(), 0);
  EXPECT_EQ(rvx_gl_indexed_tristrip_getgeometry(), nullptr);
  rvx_gl_indexed_tristrip_begin();
  rvx_gl_indexed_tristrip_vertex3_transform(1, 2, 3);
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(GlCalls, WithAStateEachCallChangesIt) {
  rvx_gl_state_begin(state_);
  // A reference into the live state, so every check below sees the effect of the call just made.
  const t_rvx_gl_state_parameters &p = state_->params;
  // Face 18 sets front and back together, while 19 and 20 used below set front and back alone.
  rvx_gl_materialf(18, 27, 50);
  EXPECT_EQ(p.front_material.shininess, 50.0f);
  EXPECT_EQ(p.back_material.shininess, 50.0f);
  // The single-value call accepts only shininess, so a colour parameter leaves the diffuse value
  // at its 0.8 default.
  rvx_gl_materialf(19, 25, 7);  // only shininess
  EXPECT_EQ(p.front_material.diffuse[0], 0.8f);
  const float yellow[4] = {1, 1, 0, 1};
  rvx_gl_materialfv(20, 25, yellow);
  EXPECT_EQ(p.back_material.diffuse[2], 0.0f);
  EXPECT_EQ(p.front_material.diffuse[2], 0.8f);
  // Lights are numbered from 100, so 102 is lights[2]. Setting the cutoff also updates its stored
  // cosine; that of 90 degrees is zero only to within rounding, hence the tolerance.
  rvx_gl_lightf(102, 109, 90);
  EXPECT_EQ(p.lighting.lights[2].spot_cutoff, 90.0f);
  EXPECT_NEAR(p.lighting.lights[2].spot_cos_cutoff, 0.0f, 1e-6);
  rvx_gl_light_modeli(116, 1);
  EXPECT_EQ(state_->two_side, 1);
  rvx_gl_light_modelfv(115, yellow);
  EXPECT_EQ(p.lighting.light_model_ambient[2], 0.0f);
  rvx_gl_enable(117);
  rvx_gl_enable(101);
  EXPECT_EQ(state_->lighting, 1);
  EXPECT_EQ(state_->light_enabled[1], 1);
  rvx_gl_disable(117);
  EXPECT_EQ(state_->lighting, 0);
  // Only the front entry changes; the back one stays at 122.
  rvx_gl_polygon_mode(19, 121);
  EXPECT_EQ(state_->polygon_mode[0], 121);
  EXPECT_EQ(state_->polygon_mode[1], 122);
  rvx_gl_cull_face(19);
  EXPECT_EQ(state_->cull_face, 19);
  rvx_gl_shade_model(124);
  EXPECT_EQ(state_->shade_model, 124);
  rvx_gl_colorf(0.5, 0.25, 0, 1);
  EXPECT_EQ(p.color[1], 0.25f);
  rvx_gl_colorfv(yellow);
  EXPECT_EQ(p.color[1], 1.0f);
  rvx_gl_color_material(19, 25);
  EXPECT_EQ(state_->color_material_face, 19);
  EXPECT_EQ(state_->color_material_mode, 25);
  rvx_gl_fogi(126, 133);
  EXPECT_EQ(state_->fog_mode, 133);
  rvx_gl_fogf(128, 10);
  // The scale is derived as 1 / (end - start), here 1 / (20 - 10) = 0.1, so it has to follow
  // changes to the two distances.
  rvx_gl_fogf(129, 20);
  EXPECT_FLOAT_EQ(p.fog.scale, 0.1f);
  rvx_gl_fogfv(130, yellow);
  EXPECT_EQ(p.fog.color[0], 1.0f);
  // A negative width is stored as 0.
  rvx_gl_line_width(-3);
  EXPECT_EQ(p.line_width, 0.0f);
  rvx_gl_line_width(2.5);
  EXPECT_EQ(p.line_width, 2.5f);
  t_object *shader = reinterpret_cast<t_object *>(state_);  // any object reference
  rvx_gl_set_shader(shader);
  EXPECT_EQ(state_->active_shader, shader);
  // Cleared before anything could draw with it, since the object set above is not a shader.
  rvx_gl_set_shader(nullptr);

  ASSERT_EQ(rvx_gl_texture_init(), KERR_NONE);
  t_object *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  rvx_gl_bind_texture(1, tex);
  EXPECT_EQ(state_->textures[1], tex);
  // The count is one past the highest unit in use, so a texture on unit 1 alone makes it 2.
  // Unbinding that unit takes it to 0 and not 1, because unit 0 is empty too.
  EXPECT_EQ(state_->texture_count, 2);
  rvx_gl_unbind_texture(1, nullptr);
  EXPECT_EQ(state_->textures[1], nullptr);
  EXPECT_EQ(state_->texture_count, 0);
  object_free(tex);

  rvx_gl_translate(0, 2, 0);
  float out[16] = {};
  // Returns the state's own top matrix and also copies its 16 floats to out. The pointer shows
  // later changes; the copy does not.
  t_rvx_mat4 *top = rvx_gl_get_modelview_matrix(out);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top, rvx_gl_state_modelview_matrix(state_));
  EXPECT_EQ(std::memcmp(out, top->m, sizeof out), 0);
  // Matrices are stored by columns, so the y translation is element 13.
  EXPECT_EQ(out[13], 2.0f);
  EXPECT_EQ(rvx_gl_get_matrix(), top);
  rvx_gl_push_matrix();
  // Affects only the pushed copy; the pop brings back the matrix with the translation of 2.
  rvx_gl_load_identity();
  EXPECT_EQ(rvx_gl_get_matrix()->m[13], 0.0f);
  rvx_gl_pop_matrix();
  EXPECT_EQ(rvx_gl_get_matrix()->m[13], 2.0f);
  // Selects the projection matrix. From here get_matrix and the transform calls work on it, and
  // the modelview matrix is left alone.
  rvx_gl_matrix_mode(17);
  rvx_gl_scale(2, 3, 4);
  EXPECT_EQ(rvx_gl_get_projection_matrix(out)->m[5], 3.0f);
  EXPECT_EQ(out[10], 4.0f);
  EXPECT_EQ(rvx_gl_get_matrix(), rvx_gl_state_projection_matrix(state_));
  rvx_gl_scale_texture_matrix(1, 2, 2, 1);
  EXPECT_EQ(p.texture_matrix[1].m[0], 2.0f);
}

// ---- immediate mode and strips

TEST_F(GlCalls, ImmediateModeDrawsOneTriangleWithTheStatesShader) {
  rvx_gl_state_begin(state_);
  std::vector<vek::geometry::DrawCall> calls;
  // While this pointer is set, draws are recorded in the local vector. It is set back to null
  // before the vector goes out of scope.
  vek::geometry::draw_calls = &calls;
  rvx_gl_immediate_begin(6);
  EXPECT_EQ(rvx_gl_immediate_get_begin(), (long)GL_TRIANGLES);
  rvx_gl_immediate_vertex3f(-1, -1, 0);
  rvx_gl_immediate_vertex3f(1, -1, 0);
  rvx_gl_immediate_vertex3f(0, 1, 0);
  rvx_gl_immediate_end();
  vek::geometry::draw_calls = nullptr;
  EXPECT_EQ(rvx_gl_immediate_get_begin(), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, (GLenum)GL_TRIANGLES);
  EXPECT_EQ(calls[0].count, 3);
  // The generated shader is used for this draw only and is not left behind as the state's active
  // one.
  EXPECT_EQ(state_->active_shader, nullptr);
  // The geometry drew with the state's generated shader.
  ASSERT_NE(builder()->kept, nullptr);
  t_object *used = builder()->kept->last_shader;
  ASSERT_NE(used, nullptr);
  // Asking again for the same primitive must give the same object, so the shader is kept by the
  // state and not generated for each draw.
  EXPECT_EQ(used, rvx_gl_state_get_default_shader(state_, 6));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlCalls, ImmediateVerticesAndTheCallersGeometry) {
  rvx_gl_state_begin(state_);
  rvx_gl_immediate_begin(99);  // unknown: points
  EXPECT_EQ(rvx_gl_immediate_get_begin(), (long)GL_POINTS);
  rvx_gl_immediate_vertex2f(1, 2);
  // The two-component call stores a third component of 0.
  EXPECT_EQ(values(builder()->vertex_cache, 1), (Floats{1, 2, 0}));
  rvx_gl_immediate_color3f(1, 0, 0);
  EXPECT_EQ(state_->color_vao, 1);
  std::vector<vek::geometry::DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  // Closes the open primitive and hands its geometry over without drawing, which is why no call is
  // recorded and why the test frees it.
  t_rvx_gl_geometry *g = rvx_gl_immediate_getgeometry();
  vek::geometry::draw_calls = nullptr;
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(builder()->kept, g);  // the caller's
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(rvx_gl_immediate_get_begin(), 0);
  rvx_gl_geometry_free(g);
}

TEST_F(GlCalls, StripVerticesAndNormalsFollowTheSelectedMatrix) {
  rvx_gl_state_begin(state_);
  // Applied before the strip starts. The vertex (1, 0, 0) is stored as (1, 2, 0), already
  // transformed, while the normal keeps its value because a translation does not affect
  // directions.
  rvx_gl_translate(0, 2, 0);
  rvx_gl_indexed_tristrip_begin();
  EXPECT_EQ(rvx_gl_immediate_get_begin(), (long)GL_TRIANGLES);
  rvx_gl_indexed_tristrip_normal3_transform(1, 0, 0);
  rvx_gl_indexed_tristrip_vertex3_transform(1, 0, 0);
  EXPECT_EQ(values(builder()->vertex_cache, 1), (Floats{1, 2, 0}));
  EXPECT_EQ(values(builder()->normal_cache, 1), (Floats{1, 0, 0}));
  EXPECT_TRUE(builder()->given & RVX_GL_BUILDER_NORMALS);
}

TEST_F(GlCalls, TessellatedPiecesJoinTheStripAndReachTheGeometry) {
  rvx_gl_state_begin(state_);
  rvx_gl_indexed_tristrip_begin();
  for (int i = 0; i < 3; ++i) rvx_gl_indexed_tristrip_vertex3_transform(i, i & 1, 0);
  const float piece[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
  // Indices count from the start of the piece. Three vertices are already in the builder, so 0, 2,
  // 1 become 3, 5, 4 in the list.
  const long tris[3] = {0, 2, 1};
  EXPECT_EQ(rvx_gl_indexed_tristrip_add_tess(3, 1, piece, tris, 0), KERR_NONE);
  EXPECT_EQ(builder()->vertex_count, 6);
  // An index outside the piece is refused whole, before any vertex.
  const long bad[3] = {0, 1, 3};
  zel::test::TestConsole console;
  // Index 3 is one past the piece's last vertex. The vertex count of 6 below shows that the
  // indices are checked before anything is added.
  EXPECT_EQ(rvx_gl_indexed_tristrip_add_tess(3, 1, piece, bad, 0), kVekEror);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(builder()->vertex_count, 6);
  t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(indices(g), (std::vector<uint32_t>{0, 1, 2, 3, 5, 4}));
  // The highest vertex used is 5, while count is the number of indices, 6.
  EXPECT_EQ(g->max_index, 5);
  EXPECT_EQ(g->count, 6);
  // The list went to the geometry; strip mode is left.
  EXPECT_EQ(builder()->tri_list, nullptr);
  // Ownership of the list has passed to the geometry, so the builder drops its pointer and the
  // list is freed once, with the geometry.
  EXPECT_EQ(builder()->strip_fresh, 0);
  rvx_gl_geometry_free(g);
}

}  // namespace
