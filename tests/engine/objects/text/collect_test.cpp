// What the text object gathers from the font engine: strips and fans turned
// into triangles, chains moved and joined into one triangle chunk, face
// meshes kept as geometries with normals and texture coordinates, and what
// a failed allocation leaves behind.
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/text/gl_text_collect.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/text/font_testing.h"
#include "tests/support/test_console.h"

namespace {

// A chunk of n vertices whose planes are (i, 10 + i, 20 + i, ...) for vertex i,
// so every copied vertex tells where it came from.
t_rvx_glchunk *numberedChunk(const char *prim, long n) {
  // Plane p of vertex i holds 10 * p + i, so vertex 3 is 3, 13, 23 and so on up to 73. Values stay
  // unique across the planes for up to ten vertices. The caller deletes the chunk.
  t_rvx_glchunk *c = rvx_glchunk_new(gensym(prim), 8, n, 0);
  char *data = nullptr;
  object_method(c->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  for (long i = 0; i < n; ++i) {
    // Vertices are stepped by the matrix's own stride and not by eight floats, so padding between
    // them would do no harm.
    auto *f = reinterpret_cast<float *>(data + i * info.dimstride[0]);
    for (int p = 0; p < 8; ++p) f[p] = (float)(10 * p + i);
  }
  return c;
}

// The first plane of every vertex, as the source vertex numbers.
std::vector<long> sources(t_rvx_glchunk *c) {
  // Works because plane 0 holds the vertex number itself. After a chunk has been moved along x the
  // numbers are shifted, so the tests that move chunks compare whole vertices instead.
  std::vector<long> out;
  char *data = nullptr;
  object_method(c->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  for (long i = 0; i < info.dim[0]; ++i) out.push_back((long)reinterpret_cast<float *>(data + i * info.dimstride[0])[0]);
  return out;
}

// Copies all eight planes of vertex i. The index is not checked, so callers have to keep it below
// the vertex count.
std::vector<float> vertex(t_rvx_glchunk *c, long i) {
  char *data = nullptr;
  object_method(c->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  const float *f = reinterpret_cast<const float *>(data + i * info.dimstride[0]);
  return std::vector<float>(f, f + 8);
}

// A chunk without a vertex matrix counts as empty, so that chains left behind by a failed
// allocation can be counted too.
long vertexCount(t_rvx_glchunk *c) {
  if (!c->m_vertex) return 0;
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  return info.dim[0];
}

// A null chain has length 0, which is how a text with nothing added is counted.
long chainLength(t_rvx_glchunk *c) {
  long n = 0;
  for (; c; c = c->next_chunk) ++n;
  return n;
}

// Compares whole lines, so a message with anything before or after the text is not counted.
long said(const zel::test::TestConsole &console, const std::string &text) {
  long n = 0;
  for (const auto &l : console.lines()) n += l.text == text;
  return n;
}

// A chain of a front and a back face (triangles) and two side strips.
t_rvx_glchunk *glyphChain() {
  // As triangles the chain has 42 vertices: 6 and 6 from the faces, (10 - 2) * 3 = 24 from the
  // first strip and (4 - 2) * 3 = 6 from the second. The tests below rely on this total.
  t_rvx_glchunk *front = numberedChunk("triangles", 6);
  front->next_chunk = numberedChunk("triangles", 6);
  front->next_chunk->next_chunk = numberedChunk("tri_strip", 10);
  front->next_chunk->next_chunk->next_chunk = numberedChunk("tri_strip", 4);
  return front;
}

TEST(TextChunks, StripsAndFansBecomeTrianglesKeepingTheirWinding) {
  fonttest::startFonts();
  vek::test::startGl();
  struct Case {
    const char *prim;
    long n;
    const char *after;
    std::vector<long> order;
  };
  // A strip's every second triangle has its first two corners swapped, so 1, 2, 3 becomes 2, 1, 3
  // and faces the same way as the others. A fan repeats vertex 0 in each triangle. A strip of two
  // points holds no triangle and is left as a strip, and other primitives are not touched.
  const Case cases[] = {
      {"tri_strip", 4, "triangles", {0, 1, 2, 2, 1, 3}},
      {"tri_strip", 5, "triangles", {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {"tri_fan", 5, "triangles", {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"tri_strip", 2, "tri_strip", {0, 1}},
      {"lines", 4, "lines", {0, 1, 2, 3}},
      {"triangles", 3, "triangles", {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.prim) + " of " + std::to_string(c.n));
    t_rvx_glchunk *chunk = numberedChunk(c.prim, c.n);
    glchunk_convert_to_triangles(chunk);
    EXPECT_EQ(chunk->prim, gensym(c.after));
    EXPECT_EQ(sources(chunk), c.order);
    // Every plane travels with its vertex.
    const std::vector<float> last = vertex(chunk, (long)c.order.size() - 1);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(last[p], (float)(10 * p + c.order.back()));
    rvx_glchunk_delete(chunk);
  }
}

TEST(TextChunks, AGlyphChainFlattensIntoOneTriangleChunkInOrder) {
  fonttest::startFonts();
  vek::test::startGl();
  t_rvx_glchunk *chain = glyphChain();
  // The result is kept in the head of the chain, so the caller's pointer stays good while the
  // chunks after it are gone.
  ASSERT_EQ(glchunk_flatten(chain), kVekNone);
  EXPECT_EQ(chainLength(chain), 1);
  EXPECT_EQ(chain->prim, gensym("triangles"));
  const std::vector<long> got = sources(chain);
  ASSERT_EQ(got.size(), 6u + 6u + 24u + 6u);
  const std::vector<long> faces = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(std::vector<long>(got.begin(), got.begin() + 6), faces);
  EXPECT_EQ(std::vector<long>(got.begin() + 6, got.begin() + 12), faces);
  const std::vector<long> firstStripStart = {0, 1, 2, 2, 1, 3};
  // The first strip starts at 12, after the two faces. The last six vertices are the second strip,
  // whose four points give just these two triangles.
  EXPECT_EQ(std::vector<long>(got.begin() + 12, got.begin() + 18), firstStripStart);
  EXPECT_EQ(std::vector<long>(got.end() - 6, got.end()), firstStripStart);
  rvx_glchunk_delete(chain);
}

TEST(TextChunks, AddChunksMovesACopyAndAppendsIt) {
  fonttest::startFonts();
  vek::test::startGl();
  ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  auto *text = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
  ASSERT_NE(text, nullptr);
  t_rvx_glchunk *chain = glyphChain();
  // The same chain is added twice with different offsets. Had the first call moved the glyph
  // itself, the second copy would be off by 5 and -2.
  rvx_gl_text_addchunks(text, chain, 5.0f, -2.0f);
  rvx_gl_text_addchunks(text, chain, 100.0f, 0.0f);
  // The glyph's own chain is left as it was.
  EXPECT_EQ(chainLength(chain), 4);
  EXPECT_EQ(vertex(chain, 0)[0], 0.0f);
  // Each call appends one flattened chunk of its own; chunks of different calls are not joined.
  ASSERT_EQ(chainLength(text->chunk_chain), 2);
  for (t_rvx_glchunk *c = text->chunk_chain; c; c = c->next_chunk) EXPECT_EQ(vertexCount(c), 42);
  // Vertex 1 starts as 1, 11, 21, 31. Only x and y move, to 6 and 9, while z and everything after
  // it are the same as in the glyph.
  const std::vector<float> first = vertex(text->chunk_chain, 1);
  EXPECT_EQ(first[0], 1.0f + 5.0f);
  EXPECT_EQ(first[1], 11.0f - 2.0f);
  EXPECT_EQ(first[2], 21.0f);
  EXPECT_EQ(first[3], 31.0f);  // texture coordinates stay
  EXPECT_EQ(vertex(text->chunk_chain->next_chunk, 1)[0], 101.0f);
  rvx_glchunk_delete(chain);
  object_free(text);
}

// Every float of what "addchunks" appends is what copying, moving and
// flattening the chain give, for chains of every primitive it meets.
TEST(TextChunks, AddChunksGivesWhatCopyMoveAndFlattenGive) {
  fonttest::startFonts();
  vek::test::startGl();
  ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  struct Case {
    const char *what;
    std::vector<std::pair<const char *, long>> chunks;
  };
  // The second case has a strip too short for a triangle and the third has primitives that are not
  // converted at all, so the joining of unlike chunks is compared as well.
  const Case cases[] = {
      {"a glyph", {{"triangles", 6}, {"triangles", 6}, {"tri_strip", 10}, {"tri_strip", 4}}},
      {"fans and short strips", {{"tri_fan", 5}, {"tri_strip", 2}, {"tri_strip", 3}, {"tri_fan", 3}}},
      {"other primitives", {{"lines", 4}, {"tri_strip", 5}, {"points", 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_rvx_glchunk *chain = nullptr;
    // Points at the link to fill next, first the head and then each chunk's own link, so the chain
    // keeps the order of the table.
    t_rvx_glchunk **tail = &chain;
    for (const auto &k : c.chunks) {
      *tail = numberedChunk(k.first, k.second);
      tail = &(*tail)->next_chunk;
    }
    t_rvx_glchunk *expected = nullptr;
    // The expected chain takes the long way, one step at a time, and the copy leaves the source
    // chain free for the call under test.
    ASSERT_EQ(rvx_glchunk_copy(&expected, chain), kVekNone);
    glchunk_translate(expected, 3.5f, -1.25f, 0);
    ASSERT_EQ(glchunk_flatten(expected), kVekNone);
    auto *text = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
    rvx_gl_text_addchunks(text, chain, 3.5f, -1.25f);
    ASSERT_EQ(chainLength(text->chunk_chain), 1);
    EXPECT_EQ(text->chunk_chain->prim, expected->prim);
    const long n = vertexCount(expected);
    ASSERT_EQ(vertexCount(text->chunk_chain), n);
    // Floats are compared exactly. The vertex numbers and the offsets 3.5 and -1.25 are exact in
    // binary, so adding them leaves no rounding, whatever the order of the steps.
    for (long i = 0; i < n; ++i) EXPECT_EQ(vertex(text->chunk_chain, i), vertex(expected, i)) << "vertex " << i;
    object_free(text);
    rvx_glchunk_delete(expected);
    rvx_glchunk_delete(chain);
  }
}

TEST(TextChunks, AFailedJoinSaysSoAndLeavesTheChunksApart) {
  fonttest::startFonts();
  vek::test::startGl();
  zel::test::TestConsole console;
  // Both chunks are triangles from the start, so nothing needs converting and the failed
  // allocation falls on the join.
  t_rvx_glchunk *chain = numberedChunk("triangles", 3);
  chain->next_chunk = numberedChunk("triangles", 6);
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(glchunk_flatten(chain), kVekOmem);
  // Switches the failure off again before the checks, which allocate memory themselves.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(said(console, "rvx.gl.text: out of memory!"), 1);
  // Both chunks must still be there with their own 3 and 6 vertices, so a failed join loses
  // nothing and the chain can still be drawn.
  ASSERT_EQ(chainLength(chain), 2);
  EXPECT_EQ(vertexCount(chain), 3);
  EXPECT_EQ(vertexCount(chain->next_chunk), 6);
  EXPECT_EQ(sources(chain->next_chunk), (std::vector<long>{0, 1, 2, 3, 4, 5}));
  rvx_glchunk_delete(chain);
}

// Each allocation of "addchunks" failed in turn: the text's chain stays
// well formed and holds the glyph's triangles whole or not at all, never a
// strip joined as if it were triangles.
TEST(TextChunks, EveryFailedAllocationOfAddChunksLeavesASoundChain) {
  fonttest::startFonts();
  vek::test::startGl();
  ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  t_rvx_glchunk *chain = glyphChain();
  bool sawApart = false, sawWhole = false;
  // Each round lets "skip" allocations succeed and fails the next one, so the failure moves one
  // step further through the call each time. The loop ends at the first round in which nothing
  // failed; the limit of 400 only keeps it from running on for ever.
  for (int skip = 0; skip < 400; ++skip) {
    SCOPED_TRACE(skip);
    // A fresh text for every round, made before the failure is set up, so that only allocations of
    // "addchunks" are counted.
    auto *text = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
    ASSERT_NE(text, nullptr);
    zel::test::TestConsole console;
    zel::sysmem::failAllocationAfter(skip);
    rvx_gl_text_addchunks(text, chain, 1.0f, 1.0f);
    // Turns the failure off and reads its earlier state in one step. A value of -1 means it had
    // already gone off; anything else means the call ended before reaching it.
    const bool failed = zel::sysmem::failAllocationAfter(-1) == -1;
    long triangleVertices = 0;
    for (t_rvx_glchunk *c = text->chunk_chain; c; c = c->next_chunk) {
      const long n = vertexCount(c);
      // A strip that was never converted counts as the triangles it stands for, so a strip of 10
      // gives 24. The glyph thus adds up to 42 whether or not its chunks were converted.
      triangleVertices += c->prim == gensym("tri_strip") ? 3 * (n - 2) : n;
    }
    const long chunks = chainLength(text->chunk_chain);
    EXPECT_TRUE(triangleVertices == 0 || triangleVertices == 42) << triangleVertices;
    // More than one chunk means that the join failed, which must be reported exactly once.
    if (chunks > 1) {
      EXPECT_EQ(said(console, "rvx.gl.text: out of memory!"), 1);
      sawApart = true;
    }
    // A single chunk has been joined, so it must be marked as triangles; if it were still marked
    // as a strip, the joined vertices would be drawn wrongly.
    if (chunks == 1) {
      EXPECT_EQ(text->chunk_chain->prim, gensym("triangles"));
    }
    object_free(text);
    if (!failed) {
      sawWhole = true;
      EXPECT_EQ(chunks, 1);
      break;
    }
  }
  // Guards the test itself: without a round that left the chunks apart, the checks for that case
  // would never have run.
  EXPECT_TRUE(sawApart);
  EXPECT_TRUE(sawWhole);
  rvx_glchunk_delete(chain);
}

// The geometry's own block of the named view, and its byte size.
const t_rvx_gl_buffer *bufferNamed(t_rvx_gl_geometry *g, const char *name) {
  // Looks only at the first view of each block and passes over blocks without views. Gives null
  // when no block has the name, which the callers check before reading.
  for (int64_t i = 0; i < g->list->own_count; ++i) {
    const t_rvx_gl_buffer *b = g->list->own[i];
    if (b->data.view_count > 0 && b->data.views[0]->name == gensym(name)) return b;
  }
  return nullptr;
}

TEST(TextGeometry, AMeshBecomesAGeometryWithNormalsAndTextureCoordinates) {
  fonttest::startFonts();
  vek::test::startGl();
  ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  auto *text = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
  // A rectangle of 4 by 5 at z 0, made of two triangles that share the corners 0 and 2.
  const float vertices[] = {0, 0, 0, 4, 0, 0, 4, 5, 0, 0, 5, 0};
  const int indices[] = {0, 1, 2, 0, 2, 3};
  // Pointers and byte sizes all travel as pointer-sized arguments of the message. The last one,
  // -1, becomes the z of every normal.
  auto *g = static_cast<t_rvx_gl_geometry *>(object_method(
      &text->ob, gensym("addgeometrydata"), (void *)vertices, (void *)(t_ptr_int)sizeof(vertices), (void *)indices,
      (void *)(t_ptr_int)sizeof(indices), (void *)(t_ptr_int)-1));
  ASSERT_NE(g, nullptr);
  ASSERT_NE(text->geometry_list, nullptr);
  EXPECT_EQ(linklist_getsize(text->geometry_list), 1);
  EXPECT_EQ(linklist_getindex(text->geometry_list, 0), (void *)g);
  struct View {
    const char *name;
    int64_t bytes;
    std::vector<float> floats;
  };
  // Four vertices of three floats take 48 bytes and four texture coordinates of two floats take
  // 32. The texture coordinates are the x and y of each vertex as they are, so corner (4, 5) gives
  // 4, 5 and is not scaled to the range 0 to 1.
  const View views[] = {
      {"POSITION", 48, {0, 0, 0, 4, 0, 0, 4, 5, 0, 0, 5, 0}},
      {"NORMAL", 48, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}},
      {"TEXCOORD", 32, {0, 0, 4, 0, 4, 5, 0, 5}},
  };
  for (const View &v : views) {
    SCOPED_TRACE(v.name);
    const t_rvx_gl_buffer *b = bufferNamed(g, v.name);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->data.size, v.bytes);
    const auto *f = static_cast<const float *>(b->data.data);
    EXPECT_EQ(std::vector<float>(f, f + v.floats.size()), v.floats);
  }
  const t_rvx_gl_buffer *index = bufferNamed(g, "INDEX");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->data.size, (int64_t)sizeof(indices));
  // The indices go in as int and are read back as 32-bit unsigned values of the same size, so the
  // byte count does not change.
  const auto *i = static_cast<const uint32_t *>(index->data.data);
  EXPECT_EQ(std::vector<uint32_t>(i, i + 6), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // Side walls are kept alongside.
  auto *side = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_geometry")));
  object_method(&text->ob, gensym("addgeometry"), side);
  EXPECT_EQ(linklist_getsize(text->geometry_list), 2);
  object_free(text);
}

// A vertex byte size that is not a whole number of vertices: the normals
// written for its last, partial vertex stay inside their block (shown under
// AddressSanitizer) and the geometry is still made.
TEST(TextGeometry, APartialLastVertexIsNotWrittenPastItsBlock) {
  fonttest::startFonts();
  vek::test::startGl();
  ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  auto *text = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
  // Ten floats are 40 bytes: three whole vertices of 12 bytes and one float of a fourth.
  const float vertices[10] = {1, 2, 0, 3, 4, 0, 5, 6, 0, 7};
  // Passing no indices and a size of 0 is allowed, and the geometry is still made.
  t_rvx_gl_geometry *g = rvx_gl_text_addgeometrydata(text, vertices, 40, nullptr, 0, 1);
  ASSERT_NE(g, nullptr);
  const t_rvx_gl_buffer *normals = bufferNamed(g, "NORMAL");
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(normals->data.size, 40);
  const auto *n = static_cast<const float *>(normals->data.data);
  // Float 8 is the z of the third normal, the last whole one. Its value is the 1 given in the
  // call.
  EXPECT_EQ(n[8], 1.0f);
  const t_rvx_gl_buffer *tc = bufferNamed(g, "TEXCOORD");
  ASSERT_NE(tc, nullptr);
  // Two thirds of 40 bytes, cut down from 26.67. That holds the six floats of three whole
  // vertices, 24 bytes, and two bytes over, so only those six are compared below.
  EXPECT_EQ(tc->data.size, 26);
  const auto *t = static_cast<const float *>(tc->data.data);
  EXPECT_EQ(std::vector<float>(t, t + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  object_free(text);
}

}  // namespace

namespace {

// A text object of the collection with a context current and a state bound,
// as while it draws.
class TextDrawing : public vek::test::CurrentContext {
 protected:
  // An ASSERT that fails here skips the test body but not TearDown, so the members start as null
  // and show how far the set-up came.
  void SetUp() override {
    fonttest::startFonts();
    vek::test::CurrentContext::SetUp();
    ASSERT_EQ(rvx_gl_text_init(), kVekNone);
    text_ = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym("")));
    ASSERT_NE(text_, nullptr);
    state_ = rvx_gl_state_create(nullptr);
    ASSERT_NE(state_, nullptr);
    rvx_gl_state_begin(state_);
  }
  // Undoes the set-up in reverse: the state is unbound before it is destroyed, and the text is
  // freed while the context is still there.
  void TearDown() override {
    rvx_gl_state_end();
    if (state_) rvx_gl_state_destroy(state_);
    if (text_) object_free(text_);
    vek::test::CurrentContext::TearDown();
  }
  // Sends the message the way the font engine's side does, with the id and the size passed by
  // value in pointer-sized arguments. The object that comes back is the wrapper made for that id.
  t_object *addTexid(t_atom_long glid, t_atom_long w, t_atom_long h) {
    return static_cast<t_object *>(object_method(&text_->ob, gensym("addtexid"), (void *)glid, (void *)w, (void *)h));
  }
  t_rvx_gl_text *text_ = nullptr;
  t_rvx_gl_state *state_ = nullptr;
};

TEST_F(TextDrawing, AnAtlasIsWrappedAndKept) {
  // The ids are plain numbers chosen by the test; no texture is created for them, and the wrapper
  // only has to record them.
  t_object *a = addTexid(7, 64, 32);
  t_object *b = addTexid(9, 16, 16);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(rvx_object_classname(a), gensym("rvx_gl_texture_ex"));
  const auto *t = reinterpret_cast<const t_rvx_gl_texture_ex *>(a);
  EXPECT_EQ(t->owner, &text_->ob);
  EXPECT_EQ(t->glid, 7u);
  EXPECT_EQ(t->target, 3553);
  EXPECT_EQ(t->dim[0], 64);
  EXPECT_EQ(t->dim[1], 32);
  EXPECT_EQ(t->dim[2], 1);
  EXPECT_EQ(t->rectangle, 0);
  ASSERT_NE(t->name, nullptr);
  // Two atlases of the same text must not share a name, or one could be taken for the other when
  // looked up by name.
  EXPECT_NE(t->name, reinterpret_cast<const t_rvx_gl_texture_ex *>(b)->name);
  EXPECT_EQ(linklist_getsize(text_->texture_list), 2);
  EXPECT_EQ(linklist_getindex(text_->texture_list, 1), (void *)b);
}

TEST_F(TextDrawing, OnlyAKeptAtlasIsBound) {
  t_object *a = addTexid(7, 64, 32);
  // No atlas with id 8 was added, so the request changes nothing and the first texture slot stays
  // empty. Id 7 is known and fills it.
  object_method(&text_->ob, gensym("bindtexid"), (void *)(t_ptr_int)8);
  EXPECT_EQ(state_->textures[0], nullptr);
  object_method(&text_->ob, gensym("bindtexid"), (void *)(t_ptr_int)7);
  EXPECT_EQ(state_->textures[0], a);
}

// Quads of atlases A B A: the atlas changes twice, so the draw's open
// primitive is ended and another begun twice (three primitives), and each
// change binds the atlas of the quads that follow.
TEST_F(TextDrawing, EachChangeOfAtlasStartsAPrimitive) {
  t_object *a = addTexid(7, 64, 32);
  t_object *b = addTexid(8, 64, 32);
  // Four corners of four floats each: a pair in the range 0 to 1 followed by a pair in the range 0
  // to 10.
  const float quad[16] = {0, 0, 0, 0, 1, 0, 10, 0, 1, 1, 10, 10, 0, 1, 0, 10};
  struct Step {
    t_atom_long glid;
    t_object *bound;
  };
  // The repeated 7 is the case without a change: it must neither bind again nor end the open
  // primitive.
  const Step steps[] = {{7, a}, {7, a}, {8, b}, {7, a}};
  // The caller opens the first primitive and closes the last. In between, a change of atlas ends
  // one and begins the next, so one is open after each step.
  rvx_gl_immediate_begin(9);
  for (const Step &s : steps) {
    object_method(&text_->ob, gensym("addglyphpoints"), (void *)s.glid, (void *)quad);
    EXPECT_EQ(state_->textures[0], s.bound);
    EXPECT_EQ(text_->bound_texid, s.glid);
    EXPECT_NE(rvx_gl_immediate_get_begin(), 0) << "a primitive is open";
  }
  rvx_gl_immediate_end();
  // Without a state every immediate call says so: the calls show.
  rvx_gl_state_end();
  // Forgets the atlas left from the first pass, so that the first step binds again as it did at
  // the start.
  text_->bound_texid = 0;
  // Made only now, so that it catches the messages of the second pass alone.
  zel::test::TestConsole console;
  for (const Step &s : steps) object_method(&text_->ob, gensym("addglyphpoints"), (void *)s.glid, (void *)quad);
  // The changes from 7 to 8 and from 8 to 7 each end a primitive and begin one. The very first
  // atlas is bound without doing so, which is why there are three binds but only two ends and two
  // begins.
  EXPECT_EQ(said(console, "rvx_gl_end: state not bound"), 2);
  EXPECT_EQ(said(console, "rvx_gl_begin: state not bound"), 2);
  EXPECT_EQ(said(console, "rvx_gl_bind_texture: state not bound"), 3);
  // Four quads of four corners each; no corner is lost or sent twice when the atlas changes.
  EXPECT_EQ(said(console, "rvx_gl_vertex2f: state not bound"), 16);
}

}  // namespace
