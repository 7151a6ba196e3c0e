// Geometry objects: filling from matrices, grids, chunk chains and index
// matrices; drawing into a 64 x 48 read-back (plain, strips row by row,
// two-pass culling, instanced, patches); GL errors; GL names made again
// after "destroy"; vertex arrays.
#include <cstdlib>
#include <cstring>

#include "engine/core/attribpointers_testing.h"
#include "engine/core/drawcalls_testing.h"
#include "engine/core/glversion_testing.h"
#include "tests/engine/core/gl_geometry_testing.h"

namespace {

using vek::geometry::DrawCall;
using vek::test::floatCell;
using vek::test::floatMatrix;
using GlGeometry = vek::test::GeometryTest;

// Goes through the message and not the C function, so the method's registration is tested too.
// object_method answers a pointer, hence the cast by way of an integer of pointer size.
t_zel_err sendMatrix(t_rvx_gl_geometry *g, t_object *m, long share = 0) {
  return (t_zel_err)(t_ptr_int)object_method(g, gensym("rvx_matrix"), m, (void *)share);
}

t_rvx_gl_buffer *positionBuffer(t_rvx_gl_geometry *g) {
  return rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(g->list, 0));
}

// Reads the geometry's own copy of the index data, not GL's. The values are taken as 32-bit, so a
// byte index buffer must not be read through here. Without an index view or data the answer is
// empty.
std::vector<uint32_t> indices(t_rvx_gl_geometry *g) {
  t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(g->list, 17));
  if (!b || !b->data.data) return {};
  const auto *v = static_cast<const uint32_t *>(b->data.data);
  return std::vector<uint32_t>(v, v + b->element_count);
}

TEST_F(GlGeometry, MatricesFillOneInterleavedBuffer) {
  // offsets and stride are in bytes. repacked means that row padding was squeezed out; referenced
  // means that the buffer points at the matrix's own data and holds no copy.
  struct Case {
    const char *what;
    long planes, width, height;
    bool packed;
    long share;
    t_zel_err result;
    long count;
    std::vector<long> offsets;
    long stride;
    bool repacked, referenced;
  };
  const Case cases[] = {
      {"12 planes, 10 x 10", 12, 10, 10, false, 0, KERR_NONE, 100, {0, 12, 20, 32}, 48, false, false},
      {"rows padded past whole cells", 3, 10, 10, false, 1, KERR_NONE, 100, {0}, 12, true, false},
      {"13 planes", 13, 4, 1, true, 0, KERR_NONE, 4, {0, 12, 20, 32, 48}, 52, false, false},
      {"shared, rows back to back", 12, 4, 4, false, 1, KERR_NONE, 16, {0, 12, 20, 32}, 48, false, true},
      {"14 planes", 14, 4, 4, false, 0, kVekEror, 2, {0}, 12, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_rvx_gl_geometry *g = keep(rvx_gl_geometry_new());
    // Data from before: a refused matrix leaves it.
    t_object *before = keep(floatMatrix(3, 2, 0, [](long, long) { return 7.0f; }));
    // Two cells of 3 planes. The refused case below expects just this state: count 2, one view at
    // offset 0, stride 12 and a first value of 7.
    ASSERT_EQ(sendMatrix(g, before), KERR_NONE);
    t_object *m = keep(floatMatrix(c.planes, c.width, c.height, [](long cell, long p) { return cell * 100.0f + p; },
                                   c.packed));
    EXPECT_EQ(sendMatrix(g, m, c.share), c.result);
    EXPECT_EQ(g->count, c.count);
    t_rvx_gl_buffer *b = positionBuffer(g);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->data.view_count, (int64_t)c.offsets.size());
    // Offsets follow from the planes: position takes 3 floats, so texture coordinates start at 12,
    // normals at 12 + 8 = 20 and colour at 20 + 12 = 32. A cell of 12 planes is 48 bytes; a 13th
    // plane starts at 48 and makes it 52.
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(b->data.views[i]->offset, c.offsets[i]) << i;
      EXPECT_EQ(b->data.views[i]->stride, c.stride) << i;
    }
    if (c.result != KERR_NONE) {
      EXPECT_EQ(static_cast<float *>(b->data.data)[0], 7.0f);
      continue;
    }
    // Views over one buffer, one per attribute slot.
    for (long slot = 0; slot < (long)std::min<size_t>(c.offsets.size(), 4); ++slot)
      EXPECT_EQ(rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(g->list, slot)), b) << slot;
    char *data = nullptr;
    object_method(m, _rvx_sym_getdata, &data);
    // Asking to share is not enough. The padded case asks too, but its rows do not lie back to
    // back, so it gets a packed copy.
    EXPECT_EQ(b->data.data == data, c.referenced);
    if (c.repacked) {
      // 100 cells of 12 bytes make 1200. Cell 10 starts at float 30 and was filled with 10 * 100 +
      // 0 = 1000.
      EXPECT_EQ(b->data.size, c.count * c.stride);
      // Cell 10 (second row) follows cell 9 without the row padding.
      EXPECT_EQ(static_cast<float *>(b->data.data)[10 * 3], 1000.0f);
    }
    EXPECT_EQ(g->dirty, 1);
    EXPECT_EQ(g->has_minfo, 1);
  }
}

TEST_F(GlGeometry, GridsMakeTheirIndices) {
  // A 3 x 2 grid has two squares, each cut into two triangles: 0 3 1 and 1 3 4 for the first, so 2
  // * 2 * 3 = 12 indices. A quad lists its corners round the edge, four to a GL_LINES_ADJACENCY
  // primitive. A width of 1 has no squares: the call still succeeds, makes no indices and leaves
  // the geometry as plain triangles.
  struct Case {
    const char *message;
    long w, h;
    std::vector<uint32_t> indices;
    long mode;
    const char *primitive;
  };
  const Case cases[] = {
      {"make_triangle_grid", 3, 2, {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}, GL_TRIANGLES, "tri_grid"},
      {"make_quad_grid", 2, 2, {0, 2, 3, 1}, GL_LINES_ADJACENCY, "quad_grid"},
      {"make_triangle_grid", 1, 5, {}, GL_TRIANGLES, "triangles"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
    t_rvx_gl_geometry *g = keep(rvx_gl_geometry_new());
    EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(g, gensym(c.message), (void *)c.w, (void *)c.h), KERR_NONE);
    EXPECT_EQ(indices(g), c.indices);
    EXPECT_EQ(g->draw_mode, c.mode);
    EXPECT_EQ(static_cast<t_symbol *>(object_method(g, gensym("get_primitive_sym"))), gensym(c.primitive));
  }
}

TEST_F(GlGeometry, AGridTooLargeToCountIsRefusedAndTheOldIndicesStay) {
  ASSERT_EQ(rvx_gl_geometry_make_triangle_grid(geometry_, 3, 2), KERR_NONE);
  zel::test::TestConsole console;
  // About 2^40 squares with 6 indices each are far beyond a 32-bit count, and so are the 1.6e11
  // indices of the quad grid below. Each refusal posts one line and leaves the 12 indices of the 3
  // x 2 grid.
  EXPECT_EQ(rvx_gl_geometry_make_triangle_grid(geometry_, 1048576, 1048576), kVekEror);
  EXPECT_EQ(rvx_gl_geometry_make_quad_grid(geometry_, 200000, 200000), kVekEror);
  EXPECT_EQ(indices(geometry_).size(), 12u);
  EXPECT_EQ(console.lines().size(), 2u);
}

TEST_F(GlGeometry, UseIndexOffDrawsTheGridUnindexed) {
  std::vector<DrawCall> calls;
  // The hook holds a pointer to this local vector, so no draw may find it still set once the
  // vector is gone.
  vek::geometry::draw_calls = &calls;
  t_object *m = keep(floatMatrix(3, 3, 2, [](long c, long p) { return p == 0 ? (c % 3) * 0.5f - 0.5f : p == 1 ? (c / 3) - 0.5f : 0; }));
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  ASSERT_EQ(rvx_gl_geometry_make_triangle_grid(geometry_, 3, 2), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  object_method(geometry_, gensym("set_use_index"), (void *)0);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].indexed);
  // 12 is the number of indices; the second draw counts the 6 vertices instead, because the index
  // buffer is still there but not used.
  EXPECT_EQ(calls[0].count, 12);
  EXPECT_FALSE(calls[1].indexed);
  EXPECT_EQ(calls[1].count, 6);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlGeometry, IndicesPastTheVerticesAreRefusedOnceAndTheDrawIsUnindexed) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  t_object *v = keep(floatMatrix(3, 4, 0, [](long, long) { return 0.0f; }));
  ASSERT_EQ(sendMatrix(geometry_, v), KERR_NONE);
  t_object *index = keep(floatMatrix(1, 3, 0, [](long c, long) { return c == 2 ? 10.0f : (float)c; }, false, _rvx_sym_long));
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("index_matrix"), index), KERR_NONE);
  // index_matrix stores the bad index without complaint. It is checked against the vertex count
  // when drawing, since vertices may be given after the indices.
  EXPECT_EQ(indices(geometry_), (std::vector<uint32_t>{0, 1, 10}));
  zel::test::TestConsole console;
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].indexed);
  // The draw is not dropped: it falls back to all 4 vertices in order.
  EXPECT_EQ(calls[0].count, 4);
  const auto lines = vek::test::texts(console);
  // Two draws were refused their indices but only the first said so.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("index 10 is past the 4 vertices"), std::string::npos) << lines[0];
  // Indices within the vertices draw indexed, 32-bit or bytes.
  t_object *fine = keep(floatMatrix(1, 3, 0, [](long c, long) { return (float)c; }, false, _rvx_sym_long));
  object_method(geometry_, gensym("index_matrix"), fine);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 3u);
  // The refusal does not stick: a new index matrix within range is drawn indexed.
  EXPECT_TRUE(calls[2].indexed);
  // The two rows are read one after the other, so 3 - c gives 3, 2, 1, 0. char cells stay bytes in
  // the buffer, which is why the data is read as unsigned char here and not through indices().
  t_object *bytes = keep(floatMatrix(1, 2, 2, [](long c, long) { return (float)(3 - c); }, false, _rvx_sym_char));
  object_method(geometry_, gensym("index_matrix"), bytes);
  t_rvx_gl_buffer_view *iv = rvx_gl_buffer_list_get_view(geometry_->list, 17);
  ASSERT_NE(iv, nullptr);
  EXPECT_EQ(iv->type, GL_UNSIGNED_BYTE);
  const auto *b = static_cast<const unsigned char *>(rvx_gl_buffer_from_view(iv)->data.data);
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[3].indexed);
  EXPECT_EQ(calls[3].count, 4);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlGeometry, AChunkChainIsOneBufferInChainOrder) {
  // tail points at the link to fill next, so chunks are appended in the order of the widths and
  // chain stays the head.
  t_rvx_glchunk *chain = nullptr, **tail = &chain;
  const long widths[] = {2, 3, 4};
  float next = 0;
  for (long w : widths) {
    t_rvx_glchunk *c = rvx_glchunk_new(gensym("line_strip"), 3, w, 0);
    ASSERT_NE(c, nullptr);
    float *data = nullptr;
    object_method(c->m_vertex, _rvx_sym_getdata, &data);
    // The numbering runs on from chunk to chunk: 2 + 3 + 4 = 9 vertices hold the floats 0 to 26,
    // and any chunk out of order or any gap breaks block[i] == i.
    for (long i = 0; i < w * 3; ++i) data[i] = next++;
    *tail = c;
    tail = &c->next_chunk;
  }
  // The answer is one block for the whole chain. The caller owns it and frees it with
  // sysmem_freeptr.
  auto *block = static_cast<float *>(object_method(geometry_, gensym("set_chunk"), chain));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(geometry_->count, 9);
  for (long i = 0; i < 27; ++i) ASSERT_EQ(block[i], (float)i) << i;
  // The geometry's buffer points into the caller's block and has no copy, so the block must live
  // as long as the geometry draws from it.
  EXPECT_EQ(positionBuffer(geometry_)->data.data, block);

  // A copy of the chain is the same data in new matrices.
  t_rvx_glchunk *copy = nullptr;
  ASSERT_EQ(rvx_glchunk_copy(&copy, chain), KERR_NONE);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->next_chunk, nullptr);
  EXPECT_NE(copy->m_vertex, chain->m_vertex);
  // The third chunk of the copy keeps its 4 cells, so the copy follows the links to the end and
  // not just the head.
  EXPECT_EQ(vek::test::infoOf(copy->next_chunk->next_chunk->m_vertex).dim[0], 4);
  EXPECT_EQ(copy->next_chunk->next_chunk->next_chunk, nullptr);

  // The caller frees its block before the next chain, as the protocol
  // says; the geometry no longer reads it.
  sysmem_freeptr(block);
  // The first block is already freed, and the buffer still pointed at it. The call has to replace
  // that pointer without reading through it.
  auto *second = static_cast<float *>(object_method(geometry_, gensym("set_chunk"), copy));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(positionBuffer(geometry_)->data.data, second);
  EXPECT_EQ(draw(), KERR_NONE);
  sysmem_freeptr(second);

  // An empty chain: count 0 and nothing drawn.
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  // A null chain is a valid request to empty the geometry, so the draw that follows succeeds and
  // makes no GL draw call.
  void *none = object_method(geometry_, gensym("set_chunk"), nullptr);
  EXPECT_EQ(geometry_->count, 0);
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_TRUE(calls.empty());
  sysmem_freeptr(none);
  // One call for the head of each chain. The copy has matrices of its own, so the two are deleted
  // separately.
  rvx_glchunk_delete(chain);
  rvx_glchunk_delete(copy);
}

TEST_F(GlGeometry, ATwoDimensionalChunkChainIsRefusedWithOneError) {
  t_rvx_glchunk *grid = rvx_glchunk_grid_new(gensym("tri_grid"), 3, 4, 3);
  ASSERT_NE(grid, nullptr);
  zel::test::TestConsole console;
  // The grid chunk is 4 x 3 cells. It is refused with null, so there is no block to free, but the
  // chunk itself still belongs to the test.
  EXPECT_EQ(object_method(geometry_, gensym("set_chunk"), grid), nullptr);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(geometry_->count, 0);
  rvx_glchunk_delete(grid);
}

TEST_F(GlGeometry, ARedTrianglePairFillsTheReadBack) {
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  swap();
  // Cells are written alpha first: 255 255 0 0 is opaque red. The green and blue shaders further
  // down read 255 0 255 0 and 255 0 0 255.
  EXPECT_EQ(vek::test::allCells(frame_, "255 255 0 0"), "255 255 0 0");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  // With no active shader in the state, the draw picks the state's default one and remembers it.
  EXPECT_EQ(geometry_->last_shader, rvx_gl_state_get_default_shader(state_, 6));
  // If the environment variable names a directory, the frame is also saved there to be looked at;
  // the checks do not depend on it.
  if (const char *dir = std::getenv("ZEL_GEOMETRY_FRAMES")) saveFrame(std::string(dir) + "/red_pair.ppm");
}

TEST_F(GlGeometry, QuadsDrawThroughAdjacencyAndKeepTheirName) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  static const float k[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  t_object *m = keep(floatMatrix(3, 4, 0, [](long c, long p) { return k[c][p]; }));
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  object_attr_setlong(geometry_, gensym("primitive"), GL_QUADS);
  // The mode given to GL and the primitive the user asked for are kept apart. Both kinds take four
  // vertices each, and the attribute and the name below still answer quads.
  EXPECT_EQ(geometry_->draw_mode, GL_LINES_ADJACENCY);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, (GLenum)GL_LINES_ADJACENCY);
  EXPECT_EQ(static_cast<t_symbol *>(object_method(geometry_, gensym("get_primitive_sym"))), gensym("quads"));
  EXPECT_EQ(object_attr_getlong(geometry_, gensym("primitive")), GL_QUADS);
}

TEST_F(GlGeometry, AStripMatrixIsDrawnRowByRow) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  t_object *m = keep(floatMatrix(3, 5, 4, [](long c, long p) { return p == 0 ? (c % 5) * 0.4f - 1 : p == 1 ? (c / 5) * 0.5f - 1 : 0; }));
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  rvx_gl_geometry_set_primitive(geometry_, GL_TRIANGLE_STRIP);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 4u);
  // Each row of 5 becomes a strip of its own, starting at 0, 5, 10 and 15. One draw of all 20
  // would join the end of each row to the start of the next with stray triangles.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].mode, (GLenum)GL_TRIANGLE_STRIP);
    EXPECT_EQ(calls[i].first, i * 5);
    EXPECT_EQ(calls[i].count, 5);
  }
}

TEST_F(GlGeometry, TwoPassModesDrawBothFacesInOrder) {
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  // As the rows show, 19 culls the front, 20 the back and 21 both. Different polygon modes need
  // one pass per face: culling the back draws the front first, then the other way round. That case
  // leaves cull_face at 19 from its last pass, while the case that starts at 21 gets 21 back.
  // cull_face_enabled ends as it began in every row.
  struct Case {
    const char *what;
    long enabled, cull, front, back;
    std::vector<long> culled;  // cull_face while each draw ran
    long cullAfter, enabledAfter;
  };
  const Case cases[] = {
      {"polygon modes differ", 0, 20, RVX_GL_FILL, RVX_GL_LINE, {20, 19}, 19, 0},
      {"both faces culled in turn", 1, 21, RVX_GL_FILL, RVX_GL_FILL, {19, 20}, 21, 1},
      {"front culled", 1, 19, RVX_GL_FILL, RVX_GL_FILL, {19}, 19, 1},
      {"one pass", 0, 20, RVX_GL_FILL, RVX_GL_FILL, {20}, 20, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DrawCall> calls;
    vek::geometry::draw_calls = &calls;
    // All four fields are set anew in each pass, because a two-pass draw can change cull_face.
    state_->cull_face_enabled = c.enabled;
    state_->cull_face = c.cull;
    state_->polygon_mode[0] = c.front;
    state_->polygon_mode[1] = c.back;
    EXPECT_EQ(draw(), KERR_NONE);
    std::vector<long> culled;
    for (const DrawCall &d : calls) culled.push_back(d.cull_face);
    EXPECT_EQ(culled, c.culled);
    EXPECT_EQ(state_->cull_face, c.cullAfter);
    EXPECT_EQ(state_->cull_face_enabled, c.enabledAfter);
  }
}

TEST_F(GlGeometry, AttributePointersAreGivenAgainOnlyForANewProgram) {
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  // The counter is global and runs on from earlier tests, so only differences count.
  const long start = vek::buffer::attrib_pointer_calls;
  EXPECT_EQ(draw(), KERR_NONE);
  const long first = vek::buffer::attrib_pointer_calls;
  EXPECT_GT(first, start);
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  // Two more draws with the same program add no calls: the pointers are kept in the vertex array
  // and need not be given again.
  EXPECT_EQ(vek::buffer::attrib_pointer_calls, first);
  // Another program: the pointers are given again, once.
  auto *other = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr)));
  // A least program that passes positions through and paints green, so the colour at the end tells
  // which program drew.
  const char *desc = R"(<ruvexshader name="green">
<param name="position" type="vec3" state="POSITION"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position; void main() { gl_Position = vec4(position, 1.0); }]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(0.0, 1.0, 0.0, 1.0); }]]></program>
</language></ruvexshader>)";
  object_method(other, gensym("readbuffer"), desc);
  state_->active_shader = other;
  // The same triangles again: only once the depth of the first is gone.
  glClear(GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(draw(), KERR_NONE);
  const long second = vek::buffer::attrib_pointer_calls;
  EXPECT_GT(second, first);
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(vek::buffer::attrib_pointer_calls, second);
  swap();
  // The middle of the 64 x 48 frame.
  EXPECT_EQ(vek::test::cell(frame_, 32, 24), "255 0 255 0");
  // The state must not go on pointing at the shader once the test's objects are released.
  state_->active_shader = nullptr;
}

// A lent buffer of 100 per-instance entries.
struct InstanceBuffer {
  // The buffer only borrows these floats, so they are declared before b and must stay unchanged in
  // size while it exists. 300 floats are 100 entries of three, 1200 bytes.
  std::vector<float> values = std::vector<float>(300, 0.0f);
  t_rvx_gl_buffer *b = rvx_gl_buffer_new();
  InstanceBuffer() {
    // An attribute, the type for three components that giveColors also uses, and the closing 0.
    const int32_t tags[] = {11, 22, 0};
    rvx_gl_buffer_data_create_tagged(&b->data, tags, 1200, values.data());
    // Freeing the buffer must not free memory that belongs to the vector.
    b->data.flags = RVX_GL_BUFFER_DATA_NOT_OWNED;
    b->data.views[0]->buffer = &b->data;
    // The attribute moves on once per instance and not once per vertex. This is what makes the
    // draw instanced.
    b->data.divisor = 1;
    b->element_count = 100;
    b->needs_upload = 1;
  }
  // The body runs before the members are destroyed, so the buffer goes while the floats it points
  // at still exist.
  ~InstanceBuffer() { rvx_gl_buffer_free(b); }
};

TEST_F(GlGeometry, ALentInstancedBufferMakesTheDrawInstanced) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  InstanceBuffer lent;
  ASSERT_EQ(rvx_gl_geometry_add_ext_buffer(geometry_, lent.b), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 1u);
  // One instance for each of the 100 entries; the geometry itself has no instance count set here.
  EXPECT_EQ(calls[0].instances, 100);
  // Lent for one draw: the next is not instanced.
  EXPECT_EQ(geometry_->list->ext_count, 0);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 2u);
  // 0 records a plain draw call, not an instanced draw of nothing.
  EXPECT_EQ(calls[1].instances, 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlGeometry, InstancingOnAnOlderGlPostsOnceAndRefusesEveryDraw) {
  // Makes the code believe in OpenGL 3.2, whatever the machine running the test has. Divisors per
  // instance became core in 3.3.
  vek::geometry::setVersionForTests(3, 2);
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  InstanceBuffer lent;
  zel::test::TestConsole console;
  for (int i = 0; i < 3; ++i) {
    // Lent again each time, because a lent buffer counts for one draw only.
    ASSERT_EQ(rvx_gl_geometry_add_ext_buffer(geometry_, lent.b), KERR_NONE);
    // Every draw is refused, though only the first posts the message.
    EXPECT_EQ(draw(), kVekEror);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(vek::test::texts(console),
            (std::vector<std::string>{"instanced rendering requires a minimum OpenGL Version of 3.3"}));
}

TEST_F(GlGeometry, APolylineTessellatedIsOnePatchPerSegment) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  vek::geometry::skip_gl = true;
  t_object *m = keep(floatMatrix(3, 5, 0, [](long c, long p) { return p == 0 ? c * 0.2f : 0; }));
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  rvx_gl_geometry_set_primitive(geometry_, GL_LINE_STRIP);
  EXPECT_EQ(rvx_gl_geometry_draw_buffers(geometry_, 1), KERR_NONE);
  // Five points make four segments, and patch i takes points i and i + 1. A single draw of all
  // five with patches of 2 would pair 0 with 1 and 2 with 3, leaving out every second segment.
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].mode, (GLenum)GL_PATCHES);
    EXPECT_EQ(calls[i].first, i);
    EXPECT_EQ(calls[i].count, 2);
  }
  GLint size = 0;
  glGetIntegerv(GL_PATCH_VERTICES, &size);
  EXPECT_EQ(size, 2);
}

TEST_F(GlGeometry, AGlErrorAfterADrawIsReportedOnceUntilACleanDraw) {
  vek::geometry::skip_gl = true;
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  zel::test::TestConsole console;
  // The first failure is posted, the second kept quiet, the clean draw arms the report again and
  // the fourth is posted: two lines for three errors. The draw itself answers KERR_NONE each time.
  const bool failing[] = {true, true, false, true};
  for (bool fail : failing) {
    if (fail) glEnable(0xFFFF);  // leaves GL_INVALID_ENUM
    EXPECT_EQ(rvx_gl_geometry_draw_buffers(geometry_, 0), KERR_NONE);
  }
  const auto lines = vek::test::texts(console);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "rvx_gl_geometry_draw_buffers: GL Error: Invalid enumeration");
  // 0 after a reported error, so the next one stays quiet; the clean draw below brings it back to
  // 1.
  EXPECT_EQ(geometry_->no_error_pending, 0);
  EXPECT_EQ(rvx_gl_geometry_draw_buffers(geometry_, 0), KERR_NONE);
  EXPECT_EQ(geometry_->no_error_pending, 1);
}

TEST_F(GlGeometry, DestroyDropsTheGlNamesAndTheNextBindMakesNewOnes) {
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  // This pointer is used on both sides of "destroy", which clears the GL names but keeps the
  // buffer object and its data.
  t_rvx_gl_buffer *b = positionBuffer(geometry_);
  ASSERT_NE(b->names[0], 0u);
  ASSERT_NE(geometry_->vao->names[0], 0u);
  // Saved because the field is zeroed, while GL still has to be asked whether the old name was
  // deleted.
  const GLuint oldBuffer = b->names[0];
  EXPECT_EQ(vek::test::call(geometry_, "destroy"), KERR_NONE);
  EXPECT_EQ(b->names[0], 0u);
  EXPECT_EQ(geometry_->vao->names[0], 0u);
  EXPECT_FALSE(glIsBuffer(oldBuffer));
  ASSERT_NE(b->data.data, nullptr);  // the data stays
  // Clears the red of the first draw, so the red read at the end proves that the data was uploaded
  // again to the new buffer.
  erase();
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_NE(b->names[0], 0u);
  EXPECT_NE(geometry_->vao->names[0], 0u);
  swap();
  EXPECT_EQ(vek::test::allCells(frame_, "255 255 0 0"), "255 255 0 0");
}

TEST_F(GlGeometry, DrawWithoutAStateIsInvalid) {
  // The null state must be caught before it is read, on the plain and the shadow route alike.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("draw"), nullptr), kVekInvp);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("drawshadow"), nullptr), kVekInvp);
}

TEST_F(GlGeometry, DoubleBufferedVertexArraysHaveTwoNamesAndBindTheCurrentOne) {
  t_rvx_gl_vao *vao = rvx_gl_vao_new();
  ASSERT_NE(vao, nullptr);
  // Has to be set before the first bind, which is where the names are made; both are made at once.
  vao->double_buffered = 1;
  rvx_gl_vao_bind(vao);
  ASSERT_NE(vao->names[0], 0u);
  ASSERT_NE(vao->names[1], 0u);
  EXPECT_NE(vao->names[0], vao->names[1]);
  GLint bound = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
  EXPECT_EQ((GLuint)bound, vao->names[0]);
  // Switching buffers is only a change of index: the next bind picks the other name and makes no
  // new one.
  vao->current_index = 1;
  rvx_gl_vao_bind(vao);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
  EXPECT_EQ((GLuint)bound, vao->names[1]);
  GLint max = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max);
  // Enabling acts on the bound vertex array, here the second. Every third attribute is switched
  // on, and the loop below checks all of them, so clearing only the first few would be noticed.
  for (GLint i = 0; i < max; i += 3) glEnableVertexAttribArray((GLuint)i);
  rvx_gl_vao_clear_attribs(vao);
  for (GLint i = 0; i < max; ++i) {
    // Starts at 1, so a query that writes nothing fails the check.
    GLint on = 1;
    glGetVertexAttribiv((GLuint)i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(on, 0) << i;
  }
  rvx_gl_vao_unbind(vao);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  // Copied out because vao is gone after the free.
  const GLuint names[2] = {vao->names[0], vao->names[1]};
  rvx_gl_vao_free(vao);
  EXPECT_FALSE(glIsVertexArray(names[0]));
  EXPECT_FALSE(glIsVertexArray(names[1]));
}

}  // namespace

namespace {

// A stand-in material: loaded and enabled, it transforms into a least
// shader and counts the messages the geometry sends it.
struct t_testmaterial {
  // The object header comes first, so a pointer to the struct and a pointer to ob are the same
  // address. That lets the material stand in the state as a plain object.
  t_object ob;
  t_object *result;
  long vsm, unbinds;
  t_atom_long enable;
};

// The static local registers the class once, however often the function is called. It takes the
// name rvx_gl_material, and the methods are the ones the geometry sends while drawing.
void *materialClass() {
  static void *c = [] {
    using vek::glMethod;
    // The unary plus on the lambdas below turns each into a plain function pointer, which glMethod
    // takes. They can do so because none captures anything.
    void *k = rvx_class_new(gensym("rvx_gl_material"), nullptr, nullptr, sizeof(t_testmaterial), 0L);
    rvx_class_addmethod(k, glMethod(+[](t_testmaterial *) -> long { return 1; }), "rxs_loaded", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, glMethod(+[](t_testmaterial *x, long, t_object *) -> void * { return x->result; }),
                        "transform", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, glMethod(+[](t_testmaterial *x, t_object *s) -> void * {
                          // Counts only a call that names the shader transform gave out, so
                          // parameters sent to any other shader leave the count at 0.
                          if (s == x->result) ++x->vsm;
                          return nullptr;
                        }),
                        "vsmparamstoshader", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(k, glMethod(+[](t_testmaterial *x) -> void * {
                          ++x->unbinds;
                          return nullptr;
                        }),
                        "unbind_textures", RVX_METHOD_CANT, 0L);
    rvx_class_addattr(k, vek::offsetAttr("enable", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_testmaterial, enable)));
    rvx_class_register(k);
    return k;
  }();
  return c;
}

TEST_F(GlGeometry, AMaterialIsAlwaysTransformedAndItsResultDraws) {
  ASSERT_NE(materialClass(), nullptr);
  auto *material = static_cast<t_testmaterial *>(rvx_object_alloc(materialClass()));
  ASSERT_NE(material, nullptr);
  keep(material);
  auto *result = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr)));
  object_method(result, gensym("readbuffer"), R"(<ruvexshader name="blue">
<param name="position" type="vec3" state="POSITION"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position; void main() { gl_Position = vec4(position, 1.0); }]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(0.0, 0.0, 1.0, 1.0); }]]></program>
</language></ruvexshader>)");
  material->result = result;
  material->enable = 1;
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  // The state gets the material, not the shader; the geometry has to ask the material for the
  // shader itself.
  state_->active_shader = &material->ob;
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(material->vsm, 1);
  EXPECT_EQ(material->unbinds, 0);  // the transformed shader unbinds its textures
  // What is remembered is the transformed shader, while the state still shows the material.
  EXPECT_EQ(geometry_->last_shader, result);
  EXPECT_EQ(state_->active_shader, &material->ob);  // restored after the draw
  swap();
  EXPECT_EQ(vek::test::allCells(frame_, "255 0 0 255"), "255 0 0 255");
  // Switched off, it is not asked: the default shader draws in red.
  material->enable = 0;
  erase();
  EXPECT_EQ(draw(), KERR_NONE);
  // Still 1 from the first draw: a disabled material gets no parameters message.
  EXPECT_EQ(material->vsm, 1);
  swap();
  EXPECT_EQ(vek::test::cell(frame_, 32, 24), "255 255 0 0");
  state_->active_shader = nullptr;
}

}  // namespace

namespace {

TEST_F(GlGeometry, RawArraysTypedMatricesAndClearedAttributes) {
  // One triangle covers the whole viewport: its long side runs from (3,-1) to (-1,3) along x + y =
  // 2, through the corner (1,1). So every cell has to be red.
  std::vector<float> positions = {-1, -1, 0, 3, -1, 0, -1, 3, 0}, normals(9, 0.5f);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("build_from_data"), (void *)3L, positions.data(),
                                                 nullptr, normals.data()),
            KERR_NONE);
  EXPECT_EQ(geometry_->count, 3);
  t_rvx_gl_buffer *p = positionBuffer(geometry_);
  t_rvx_gl_buffer *n = rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(geometry_->list, 2));
  ASSERT_NE(n, nullptr);
  // Separate arrays get a buffer each, unlike a matrix, whose attributes share one.
  EXPECT_NE(p, n);
  // The null given for texture coordinates leaves slot 1 empty.
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, 1), nullptr);
  EXPECT_EQ(draw(), KERR_NONE);
  swap();
  EXPECT_EQ(vek::test::allCells(frame_, "255 255 0 0"), "255 255 0 0");
  // Takes the attribute's tag, not its slot: tag 4 empties slot 2, the normals.
  object_method(geometry_, gensym("clear_attribute"), (void *)4L);
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, 2), nullptr);
  EXPECT_EQ(geometry_->dirty, 1);
  EXPECT_EQ(geometry_->clear_attribs, 1);
  object_method(geometry_, gensym("clear_attribute"), (void *)99L);  // no slot: nothing
  EXPECT_NE(rvx_gl_buffer_list_get_view(geometry_->list, 0), nullptr);

  // A caller's tag list over a matrix: colours in a float32 matrix of 4
  // planes.
  t_object *m = keep(floatMatrix(4, 5, 0, [](long c, long p) { return c + p * 0.1f; }));
  // The planes are read by this list and not in the fixed order of a geometry matrix, so plane 0
  // is colour here and not position.
  const int32_t tags[] = {5, 23, 0};
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix_typed"), m, (void *)0L, tags),
            KERR_NONE);
  t_rvx_gl_buffer *c = rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(geometry_->list, 3));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->element_count, 5);
  // The count follows the newest matrix, 5 cells, though the positions given before were 3.
  EXPECT_EQ(geometry_->count, 5);
  object_method(geometry_, gensym("setminfo"), nullptr);
  EXPECT_EQ(geometry_->has_minfo, 0);

  // A chunk made from matrices holds copies of them.
  t_rvx_glchunk *chunk = rvx_glchunk_new_frommatrix(gensym("triangles"), m, nullptr);
  ASSERT_NE(chunk, nullptr);
  EXPECT_NE(chunk->m_vertex, m);
  EXPECT_EQ(vek::test::infoOf(chunk->m_vertex).dim[0], 5);
  // Cell 4, plane 1 was made as 4 + 0.1.
  EXPECT_FLOAT_EQ(floatCell(chunk->m_vertex, 4)[1], 4.1f);
  // The null index matrix stays null in the chunk.
  EXPECT_EQ(chunk->m_index, nullptr);
  rvx_glchunk_delete(chunk);
}

}  // namespace

namespace {

TEST_F(GlGeometry, ShadowAndDrawThreadDrawsUseTheirShader) {
  t_object *m = keep(vek::test::fullViewportPair());
  ASSERT_EQ(sendMatrix(geometry_, m), KERR_NONE);
  // The message is sent straight to the geometry and not through the fixture's draw(), so the
  // state's parameters are set here first.
  rvx_gl_state_setparams(state_);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("drawshadow"), state_), KERR_NONE);
  swap();
  EXPECT_EQ(vek::test::allCells(frame_, "255 255 0 0"), "255 255 0 0");
  EXPECT_EQ(geometry_->last_shader, rvx_gl_state_get_default_shader(state_, 6));
  // The draw thread's call with a shader of its own.
  auto *green = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr)));
  object_method(green, gensym("readbuffer"), R"(<ruvexshader name="green">
<param name="position" type="vec3" state="POSITION"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position; void main() { gl_Position = vec4(position, 1.0); }]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(0.0, 1.0, 0.0, 1.0); }]]></program>
</language></ruvexshader>)");
  // Removes the red pair, so green can only come from the next draw.
  erase();
  // This route takes the shader as an argument, so the state passed may be null and no default
  // shader steps in.
  EXPECT_EQ(rvx_gl_geometry_thread_draw(geometry_, nullptr, green), KERR_NONE);
  swap();
  EXPECT_EQ(vek::test::allCells(frame_, "255 0 255 0"), "255 0 255 0");
  EXPECT_EQ(geometry_->last_shader, green);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
