// Extruded glyphs of the font source: the chain of front, back and side
// chunks with their depths and side normals, the box's depth, glyphs that
// build nothing, and the chain handed to the target while it lays out.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/objects/text/FTExtrudeFont.h"
#include "engine/objects/text/FTExtrudeGlyph.h"
#include "engine/objects/text/gl_text_collect.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/text/font_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/test_console.h"

namespace {

using vek::FTExtrudeGlyph;

// A text object as far as the glyphs use it: the attributes its face reads,
// "boundcalc" and "matrixoutput", and the collection's messages.
struct SolidTarget {
  // Has to stay the first member: the object allocated for the class is used both as a SolidTarget
  // and, through the object header in here, as a plain object, so both must share one address.
  t_rvx_gl_text text;
  t_symbol *mode;
  t_atom_long slant, weight, fontsize;
  float precision, tracking;
  t_atom_long boundcalc, matrixoutput;
};

void *solidAddGeometryData(SolidTarget *x, float *v, t_ptr_int vb, int *i, t_ptr_int ib, t_ptr_int nz) {
  return rvx_gl_text_addgeometrydata(&x->text, v, vb, i, ib, nz);
}
// Object methods answer with a pointer, so the integer result is widened to pointer size and
// carried in one.
void *solidAddGeometry(SolidTarget *x, t_object *g) {
  return (void *)(t_ptr_int)rvx_gl_text_addgeometry(&x->text, g);
}
// Called directly, as the glyphs call it: the floats are not promoted.
void solidAddChunks(SolidTarget *x, t_rvx_glchunk *chain, float px, float py) {
  rvx_gl_text_addchunks(&x->text, chain, px, py);
}
// The state the target draws with, as its "get_state" answers.
t_rvx_gl_state *g_drawState = nullptr;
// Answers null except in the test that sets g_drawState, which is the one that really draws.
void *solidGetState(SolidTarget *) { return g_drawState; }

// Releases what the collection holds; the memory of the object itself is left to object_free,
// which calls this.
void *solidFree(SolidTarget *x) {
  rvx_gl_text_collect_free(&x->text);
  return nullptr;
}

template <typename F>
method asMethod(F f) {
  // Goes through void (*)() because GCC accepts that type as a match for any function type and so
  // gives no warning about the cast. The pointer is unchanged, and a caller still has to use the
  // function's real signature.
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *solidClass() {
  // A function-local static, so the class is built and registered once in the process and the
  // tests that follow share it.
  static t_class *c = [] {
    t_class *k = class_new("extrudetest_target", (method) nullptr, asMethod(solidFree),
                           sizeof(SolidTarget), 0L, 0);
    struct A {
      const char *name, *type;
      long offset;
    };
    // The attributes are read and written straight at these offsets, so a declared type must have
    // the width of its field: "long" for t_atom_long, "float32" for float. A mismatch would read
    // into the neighbouring field.
    const A attrs[] = {{"mode", "symbol", offsetof(SolidTarget, mode)},
                       {"slant", "long", offsetof(SolidTarget, slant)},
                       {"weight", "long", offsetof(SolidTarget, weight)},
                       {"fontsize", "long", offsetof(SolidTarget, fontsize)},
                       {"precision", "float32", offsetof(SolidTarget, precision)},
                       {"tracking", "float32", offsetof(SolidTarget, tracking)},
                       {"boundcalc", "long", offsetof(SolidTarget, boundcalc)},
                       {"matrixoutput", "long", offsetof(SolidTarget, matrixoutput)}};
    for (const A &a : attrs)
      class_addattr(k, attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, a.offset));
    class_addmethod(k, asMethod(solidAddGeometryData), "addgeometrydata", atomtype_cant, 0);
    class_addmethod(k, asMethod(solidAddGeometry), "addgeometry", atomtype_cant, 0);
    class_addmethod(k, asMethod(solidAddChunks), "addchunks", atomtype_cant, 0);
    class_addmethod(k, asMethod(solidGetState), "get_state", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Vertex {
  // Position in 0 to 2, texture coordinates in 3 and 4, normal in 5 to 7; on the strips the
  // texture coordinates equal x and y.
  float v[8];
};

// Copies the vertices out of the chunk's matrix, so the result stays usable after the chunk is
// gone. The vertices are stepped by the matrix's own stride and not by the size of Vertex, since
// the matrix decides how far apart they lie.
std::vector<Vertex> verticesOf(t_rvx_glchunk *c) {
  std::vector<Vertex> out;
  char *data = nullptr;
  object_method(c->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  for (long i = 0; i < info.dim[0]; ++i) {
    Vertex v;
    for (int p = 0; p < 8; ++p) v.v[p] = reinterpret_cast<const float *>(data + i * info.dimstride[0])[p];
    out.push_back(v);
  }
  return out;
}

// Follows the chain until null, so it needs one that ends; the failed-allocation test, which can't
// presume that, walks the chain with a limit instead.
std::vector<t_rvx_glchunk *> links(t_rvx_glchunk *c) {
  std::vector<t_rvx_glchunk *> out;
  for (; c; c = c->next_chunk) out.push_back(c);
  return out;
}

class Extruded : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    vek::test::startGl();
  vek::test::startGl();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    target_ = static_cast<SolidTarget *>(object_alloc(solidClass()));
    // The class has no new method, so the fields are filled by hand. The collection takes null
    // here to mean that nothing has been gathered yet.
    target_->text.chunk_chain = nullptr;
    target_->text.geometry_list = nullptr;
    // The attributes are set before the face is made, because the face reads them from the target.
    target_->mode = gensym("3d");
    target_->slant = target_->weight = 0;
    target_->fontsize = 9;
    target_->precision = target_->tracking = 1.0f;
    target_->boundcalc = 1;
    target_->matrixoutput = 1;
    vek::setFontTarget(&target_->text.ob);
    ASSERT_EQ(vek::FT_New_Face(nullptr, "Liberation Sans", 0, &face_, &target_->text.ob), 0);
    vek::FT_Set_Char_Size(face_, 0, 1, 72, 72);
  }
  // Glyphs made in a test body are gone by now. The face is released while its target still
  // exists, and the font target is cleared before that object is freed.
  void TearDown() override {
    vek::FT_Done_Face(face_);
    vek::setFontTarget(nullptr);
    object_free(target_);
  }
  // The slot belongs to the face, and a further load may overwrite it, so the tests build a glyph
  // from it before loading another character.
  vek::FT_GlyphSlot load(char c) {
    vek::FT_Load_Glyph(face_, (unsigned long)c, 0);
    return face_->glyph;
  }
  SolidTarget *target_ = nullptr;
  vek::FT_Face face_ = nullptr;
};

TEST_F(Extruded, AnOIsAChainOfFrontBackAndOneStripAContour) {
  struct Case {
    float depth;
    float lowerZ, upperZ;
  };
  // The front lies at z = 0 and the back at -depth, so the box spans the two in whichever order
  // they fall: 0.2 gives -0.2 to 0, and -0.5 gives 0 to 0.5.
  const Case cases[] = {{0.2f, -0.2f, 0}, {0.0f, 0, 0}, {-0.5f, 0, 0.5f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    FTExtrudeGlyph glyph(load('O'), c.depth, 0, 0, true);
    const vek::FTExtrudeGlyphImpl *g = glyph.Impl();
    EXPECT_EQ(g->Vectoriser(), nullptr) << "dropped once built";
    EXPECT_EQ(g->ContourCount(), 2u);
    EXPECT_FLOAT_EQ((float)glyph.BBox().Lower().Z(), c.lowerZ);
    EXPECT_FLOAT_EQ((float)glyph.BBox().Upper().Z(), c.upperZ);
    EXPECT_NE(g->FrontGeometry(), nullptr);
    EXPECT_NE(g->BackGeometry(), nullptr);
    const std::vector<t_rvx_glchunk *> chain = links(g->Chunks());
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0]->prim, gensym("triangles"));
    EXPECT_EQ(chain[1]->prim, gensym("triangles"));
    for (const Vertex &v : verticesOf(chain[0])) EXPECT_EQ(v.v[2], 0.0f);
    for (const Vertex &v : verticesOf(chain[0])) EXPECT_EQ(v.v[7], 1.0f);
    for (const Vertex &v : verticesOf(chain[1])) EXPECT_EQ(v.v[2], -c.depth);
    // The back's normal does not follow the sign of the depth: at -0.5 the back lies at z = 0.5
    // and its normal still points to -1.
    for (const Vertex &v : verticesOf(chain[1])) EXPECT_EQ(v.v[7], -1.0f);
    for (size_t s = 2; s < 4; ++s) {
      SCOPED_TRACE("strip " + std::to_string(s - 2));
      EXPECT_EQ(chain[s]->prim, gensym("tri_strip"));
      const std::vector<Vertex> strip = verticesOf(chain[s]);
      ASSERT_GE(strip.size(), 6u);
      ASSERT_EQ(strip.size() % 2, 0u);
      // A wall round n points has a pair for each and repeats the first, 2(n + 1) vertices in all.
      // Six vertices, the fewest allowed here, therefore mean n = 2.
      const size_t n = strip.size() / 2 - 1;
      // The last pair closes the wall at the first point.
      EXPECT_EQ(strip[2 * n].v[0], strip[0].v[0]);
      EXPECT_EQ(strip[2 * n + 1].v[1], strip[1].v[1]);
      for (size_t j = 0; j <= n; ++j) {
        // Even vertices lie on the front edge at z = 0, odd ones on the back edge at -depth.
        const Vertex &b = strip[2 * j], &f = strip[2 * j + 1];
        EXPECT_EQ(b.v[2], 0.0f);
        EXPECT_EQ(f.v[2], -c.depth);
        EXPECT_EQ(b.v[3], b.v[0]);
        EXPECT_EQ(b.v[4], b.v[1]);
        EXPECT_EQ(f.v[7], 0.0f);
        // The point before this one on the contour, wrapping at the start. With n = 4, j = 0 gives
        // 3, and so does the closing pair j = 4, as 7 % 4 = 3; that pair must carry the same
        // normal as the first.
        const float *prev = strip[2 * ((j + n - 1) % n) + 1].v;
        const double dx = prev[0] - f.v[0], dy = prev[1] - f.v[1], d = std::sqrt(dx * dx + dy * dy);
        // A doubled point makes an edge without length, which has no direction; dividing by it
        // would give no number to compare with.
        if (d == 0) continue;
        // The normal is that of the edge arriving at this point, turned to the right of the way
        // round. An edge from (0,0) to (2,0) has dx = -2, dy = 0 and d = 2, which gives the normal
        // (0,-1).
        EXPECT_NEAR(f.v[5], -dy / d, 1e-5);
        EXPECT_NEAR(f.v[6], dx / d, 1e-5);
        EXPECT_NEAR(std::hypot(f.v[5], f.v[6]), 1.0, 1e-5);
      }
    }
  }
}

TEST_F(Extruded, GlyphsThatBuildNothing) {
  zel::test::TestConsole console;
  {
    SCOPED_TRACE("a space");
    FTExtrudeGlyph glyph(load(' '), 0.2f, 0, 0, true);
    EXPECT_GT(glyph.Advance(), 0.0f);
    EXPECT_EQ(glyph.Impl()->Chunks(), nullptr);
    EXPECT_EQ(glyph.Impl()->FrontGeometry(), nullptr);
    EXPECT_EQ(glyph.Error(), 0);
    // A glyph's Render returns its advance and not the new pen position: the 3 of the pen is not
    // part of the result.
    EXPECT_FLOAT_EQ((float)glyph.Render(vek::FTPoint(3, 4, 0), vek::RENDER_ALL).X(), glyph.Advance());
    EXPECT_EQ(target_->text.chunk_chain, nullptr);
  }
  {
    SCOPED_TRACE("without display lists");
    // The last argument asks for the display lists. Without it nothing is built ahead, so the
    // outline is kept, whereas a glyph that has built its chunks drops it.
    FTExtrudeGlyph glyph(load('O'), 0.2f, 0, 0, false);
    EXPECT_NE(glyph.Impl()->Vectoriser(), nullptr);
    EXPECT_EQ(glyph.Impl()->Chunks(), nullptr);
    EXPECT_EQ(target_->text.geometry_list, nullptr);
  }
  {
    SCOPED_TRACE("a slot that is no outline");
    vek::FT_GlyphSlot slot = load('O');
    // Changes the face's own slot, so this block comes last, with no glyph made from the slot
    // after it.
    slot->format = 0;
    FTExtrudeGlyph glyph(slot, 0.2f, 0, 0, true);
    EXPECT_EQ(glyph.Error(), 20);
    EXPECT_EQ(glyph.Impl()->Chunks(), nullptr);
    EXPECT_EQ(glyph.Impl()->Vectoriser(), nullptr);
  }
}

// Outside a draw no state is bound: the glyph keeps its faces and chunks,
// has no side walls and says so once.
TEST_F(Extruded, WithoutABoundStateTheSidesAreMissingAndSaidOnce) {
  zel::test::TestConsole console;
  FTExtrudeGlyph glyph(load('O'), 0.2f, 0, 0, true);
  const std::vector<t_rvx_gl_geometry *> &sides = glyph.Impl()->SideGeometries();
  // The list still has an entry per contour, null where the wall could not be made, so its indices
  // keep matching the contours.
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0], nullptr);
  EXPECT_EQ(sides[1], nullptr);
  EXPECT_EQ(links(glyph.Impl()->Chunks()).size(), 4u);
  long said = 0, lines = 0;
  for (const auto &l : console.lines()) {
    ++lines;
    said += l.text == "rvx.gl.text3d: state not bound, no side walls";
  }
  EXPECT_EQ(said, 1);
  // Two walls are missing but one line is printed, and nothing else with it.
  EXPECT_EQ(lines, 1);
  // The front and back meshes are the target's.
  ASSERT_NE(target_->text.geometry_list, nullptr);
  EXPECT_EQ(linklist_getsize(target_->text.geometry_list), 2);
}

// A glyph made while "boundcalc" is off keeps its chain; rendered while it
// is on, the chain goes to the target moved to the pen.
TEST_F(Extruded, TheChainGoesToTheTargetWhileBoundsAreCalculated) {
  target_->boundcalc = 0;
  FTExtrudeGlyph glyph(load('O'), 0.2f, 0, 0, true);
  ASSERT_NE(glyph.Impl()->Chunks(), nullptr);
  glyph.Render(vek::FTPoint(0, 0, 0), vek::RENDER_FRONT);
  EXPECT_EQ(target_->text.chunk_chain, nullptr);
  target_->boundcalc = 1;
  long expected = 0;
  for (t_rvx_glchunk *c : links(glyph.Impl()->Chunks())) {
    const long n = (long)verticesOf(c).size();
    // The target gathers plain triangles, so a strip of n vertices arrives as n - 2 separate
    // triangles: 10 vertices become 8 triangles, or 24 vertices. The faces are triangles already
    // and keep their count.
    expected += c->prim == gensym("tri_strip") ? 3 * (n - 2) : n;
  }
  EXPECT_FLOAT_EQ((float)glyph.Render(vek::FTPoint(10, 20, 0), vek::RENDER_ALL).X(), glyph.Advance());
  ASSERT_NE(target_->text.chunk_chain, nullptr);
  // The four chunks of the glyph are merged into a single one at the target.
  EXPECT_EQ(target_->text.chunk_chain->next_chunk, nullptr);
  const std::vector<Vertex> all = verticesOf(target_->text.chunk_chain);
  EXPECT_EQ((long)all.size(), expected);
  // Read from the glyph after rendering: its own vertices have not moved, and just the target's
  // copy carries the pen's offset.
  const std::vector<Vertex> front = verticesOf(glyph.Impl()->Chunks());
  EXPECT_FLOAT_EQ(all[0].v[0], front[0].v[0] + 10);
  EXPECT_FLOAT_EQ(all[0].v[1], front[0].v[1] + 20);
}

TEST_F(Extruded, TheFontHandsItsDepthAndOutsetsToItsGlyphs) {
  vek::FTExtrudeFont font("Liberation Sans");
  // Depth and outsets are set before the glyph is made, since they are handed over at its making.
  font.Depth(0.3f);
  font.Outset(0.0f, 0.0f);
  vek::FTGlyph *made = font.MakeGlyph(load('I'));
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ((float)made->BBox().Lower().Z(), -0.3f);
  auto *glyph = static_cast<FTExtrudeGlyph *>(made);
  const std::vector<t_rvx_glchunk *> chain = links(glyph->Impl()->Chunks());
  ASSERT_EQ(chain.size(), 3u);
  for (const Vertex &v : verticesOf(chain[1])) EXPECT_FLOAT_EQ(v.v[2], -0.3f);
  // MakeGlyph leaves the glyph with its caller, so it is deleted here, before the face goes.
  delete made;
}

// Each allocation of a glyph's building failed in turn: its chain ends,
// keeps the order faces then strips, and the glyph frees cleanly.
TEST_F(Extruded, EveryFailedAllocationLeavesAWellFormedChain) {
  // Loaded before any failure is armed, so the failures hit the building of the glyph and not the
  // loading of its outline.
  vek::FT_GlyphSlot slot = load('O');
  bool completed = false;
  // Lets one more allocation succeed on each round until a build gets through without a failure.
  // The limit ends the loop if that never happens, and the check after it then fails.
  for (int skip = 0; skip < 5000 && !completed; ++skip) {
    SCOPED_TRACE(skip);
    zel::test::TestConsole console;
    zel::sysmem::failAllocationAfter(skip);
    auto *glyph = new FTExtrudeGlyph(slot, 0.2f, 0, 0, true);
    // Disarms the failure and asks whether it was still pending. An answer of -1 means it was used
    // up during the build; anything else means the build needed fewer allocations and is complete.
    completed = zel::sysmem::failAllocationAfter(-1) != -1;
    std::vector<t_rvx_glchunk *> chain;
    // Stops at five links, one more than a whole chain has, so a chain that runs in a circle fails
    // the check below instead of hanging the test.
    for (t_rvx_glchunk *c = glyph->Impl()->Chunks(); c && chain.size() < 5; c = c->next_chunk) chain.push_back(c);
    EXPECT_LE(chain.size(), 4u);
    bool strips = false;
    for (t_rvx_glchunk *c : chain) {
      if (c->prim == gensym("tri_strip")) strips = true;
      else
        EXPECT_FALSE(strips) << "a face after a strip";
    }
    if (completed) {
      EXPECT_EQ(chain.size(), 4u);
    }
    delete glyph;
  }
  EXPECT_TRUE(completed);
}

// A context current and a state bound, as while the text object draws.
struct BoundState {
  // The context has to be current before the state is created, and the state exists before it is
  // begun. Each step depends on the one before, so a failure leaves the state null, which the
  // tests assert against.
  BoundState() {
    context = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
    if (context) rvx_gl_set_context(context);
    state = context ? rvx_gl_state_create(nullptr) : nullptr;
    if (state) rvx_gl_state_begin(state);
  }
  // Undoes the constructor in reverse: the state is ended and destroyed while its context is still
  // current, and the context is released before it is destroyed.
  ~BoundState() {
    rvx_gl_state_end();
    if (state) rvx_gl_state_destroy(state);
    rvx_gl_set_context(nullptr);
    if (context) rvx_gl_destroy_context(context);
  }
  t_rvx_gl_context *context;
  t_rvx_gl_state *state;
};

// Element count of the first own buffer whose first view is named POSITION. Without such a buffer
// the answer is -1, which can't equal a number of vertices.
int64_t positionsOf(t_rvx_gl_geometry *g) {
  for (int64_t i = 0; i < g->list->own_count; ++i) {
    const t_rvx_gl_buffer *b = g->list->own[i];
    if (b->data.view_count > 0 && b->data.views[0]->name == gensym("POSITION")) return b->element_count;
  }
  return -1;
}

// While a state is bound every contour gets its wall, a strip of the same
// vertices as its chunk, kept in the target's geometry list.
TEST_F(Extruded, WhileAStateIsBoundEveryContourHasItsWall) {
  BoundState bound;
  ASSERT_NE(bound.state, nullptr);
  zel::test::TestConsole console;
  FTExtrudeGlyph glyph(load('O'), 0.2f, 0, 0, true);
  const std::vector<t_rvx_gl_geometry *> &sides = glyph.Impl()->SideGeometries();
  const std::vector<t_rvx_glchunk *> chain = links(glyph.Impl()->Chunks());
  ASSERT_EQ(sides.size(), 2u);
  ASSERT_EQ(chain.size(), 4u);
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    ASSERT_NE(sides[c], nullptr);
    // The strips follow the two faces in the chain, in the order of the contours, so wall 0
    // belongs to chunk 2 and wall 1 to chunk 3.
    EXPECT_EQ(positionsOf(sides[c]), (int64_t)verticesOf(chain[2 + c]).size());
  }
  ASSERT_NE(target_->text.geometry_list, nullptr);
  EXPECT_EQ(linklist_getsize(target_->text.geometry_list), 4);
  // The list holds front and back at 0 and 1, so the first wall is at 2.
  EXPECT_EQ(linklist_getindex(target_->text.geometry_list, 2), (void *)sides[0]);
  EXPECT_TRUE(console.lines().empty());
}

// Drawn without matrix output, the mode's bits choose the geometries: a
// geometry is uploaded (no longer dirty) at its first draw.
TEST_F(Extruded, TheRenderModeChoosesTheFacesAndWallsDrawn) {
  BoundState bound;
  ASSERT_NE(bound.state, nullptr);
  g_drawState = bound.state;
  target_->matrixoutput = 0;
  target_->boundcalc = 0;
  FTExtrudeGlyph glyph(load('O'), 0.2f, 0, 0, true);
  const vek::FTExtrudeGlyphImpl *g = glyph.Impl();
  ASSERT_NE(g->FrontGeometry(), nullptr);
  ASSERT_NE(g->BackGeometry(), nullptr);
  ASSERT_NE(g->SideGeometries()[0], nullptr);
  // Reads the flags afresh at each call, in the order front, back, first wall, second wall.
  auto dirty = [&] {
    return std::vector<long>{(long)g->FrontGeometry()->dirty, (long)g->BackGeometry()->dirty,
                             (long)g->SideGeometries()[0]->dirty, (long)g->SideGeometries()[1]->dirty};
  };
  EXPECT_EQ(dirty(), (std::vector<long>{1, 1, 1, 1}));
  // The narrow mode goes first: a flag stays cleared after its upload, so once everything was
  // drawn the choice could no longer be seen.
  glyph.Render(vek::FTPoint(0, 0, 0), vek::RENDER_FRONT);
  EXPECT_EQ(dirty(), (std::vector<long>{0, 1, 1, 1}));
  glyph.Render(vek::FTPoint(0, 0, 0), vek::RENDER_ALL);
  EXPECT_EQ(dirty(), (std::vector<long>{0, 0, 0, 0}));
  // The state is destroyed when this test ends, so the pointer must not stay behind for the
  // targets of later tests.
  g_drawState = nullptr;
}

}  // namespace
