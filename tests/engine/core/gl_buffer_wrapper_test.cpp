// Buffer wrappers lent to a geometry: positions replaced for one draw,
// instancing, texture buffers, mapping back into a matrix, double
// buffering and refused layouts.
#include <cstdlib>

#include "engine/core/drawcalls_testing.h"
#include "tests/engine/core/gl_geometry_testing.h"

namespace {

using vek::geometry::DrawCall;
using vek::test::floatCell;
using vek::test::floatMatrix;

// Fixture for a wrapper lent to the geometry of the base fixture. The usual order is a matrix for
// the geometry, a matrix for the wrapper through give, the attributes that choose its role, then
// bind and draw. A binding lasts for one draw, so tests that draw again bind again.
class GlBufferWrapper : public vek::test::GeometryTest {
 protected:
  void SetUp() override {
    vek::test::GeometryTest::SetUp();
    // The wrapper is made while this fixture's scene graph is current; the mapping test needs it
    // to have a context name.
    rvx_gl_scenegraph_set_current(rvx_gl_scenegraph_getscenegraph(gensym(name_.c_str())));
    wrapper_ = rvx_gl_buffer_wrapper_new();
    ASSERT_NE(wrapper_, nullptr);
  }
  void TearDown() override {
    // Null if SetUp stopped before the wrapper was made. It is freed ahead of the base fixture's
    // own teardown.
    if (wrapper_) rvx_gl_buffer_wrapper_free(wrapper_);
    vek::test::GeometryTest::TearDown();
  }
  // Sends the matrix as a message with one atom, the way a caller by name would. The result comes
  // back pointer-sized and is narrowed to an error code.
  t_zel_err give(t_object *m) {
    t_atom a;
    atom_setobj(&a, m);
    return (t_zel_err)(t_ptr_int)object_method(wrapper_, gensym("rvx_matrix"), gensym("rvx_matrix"), 1L, &a);
  }
  t_zel_err bind(long tag = 0) {
    return (t_zel_err)(t_ptr_int)object_method(wrapper_, gensym("bind"), geometry_, (void *)tag);
  }
  t_rvx_gl_buffer_wrapper *wrapper_ = nullptr;
};

// 100 vertices: triangles over the left half of the frame, the rest
// degenerate at the far left.
float leftHalf(long cell, long plane) {
  // Two triangles covering x from -1 to 0 and the full height, repeated 16 times for cells 0 to
  // 95. Cells 96 to 99 all sit at (-1, -1), so the triangle they form has no area.
  static const float k[6][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}};
  if (plane == 2) return 0;
  return cell < 96 ? k[cell % 6][plane] : -1;
}

TEST_F(GlBufferWrapper, APositionWrapperReplacesThePositionsForOneDraw) {
  // The geometry's own positions fill the whole frame. Without the replacement, column 50 would be
  // covered just like column 10, so the two pixels below tell the cases apart.
  t_object *own = keep(vek::test::fullViewportPair());
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), own, (void *)0), KERR_NONE);
  ASSERT_EQ(give(keep(floatMatrix(3, 100, 0, leftHalf))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("position"));
  ASSERT_EQ(bind(), KERR_NONE);
  t_rvx_gl_buffer *b = wrapper_->buffer;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->element_count, 100);
  ASSERT_EQ(b->data.view_count, 1);
  // Three float planes make a tightly packed view, 3 * 4 = 12 bytes apart.
  EXPECT_EQ(b->data.views[0]->stride, 12);
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, 0), b->data.views[0]);
  // The count to draw follows the lent positions, 100 vertices, and not the geometry's own pair of
  // triangles.
  EXPECT_EQ(geometry_->count, 100);
  EXPECT_EQ(draw(), KERR_NONE);
  swap();
  EXPECT_EQ(vek::test::cell(frame_, 10, 24), "255 255 0 0");
  EXPECT_EQ(vek::test::cell(frame_, 50, 24), "255 0 0 0");
  if (const char *dir = std::getenv("ZEL_GEOMETRY_FRAMES")) saveFrame(std::string(dir) + "/left_half.ppm");
  // Forgotten after the draw.
  EXPECT_EQ(geometry_->list->ext_count, 0);
  // With the external view gone, the lookup falls back to the geometry's own positions.
  EXPECT_NE(rvx_gl_buffer_list_get_view(geometry_->list, 0), b->data.views[0]);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlBufferWrapper, InstancedWithDivisionZeroHasDivisorOne) {
  std::vector<DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), keep(vek::test::fullViewportPair()),
                                                 (void *)0),
            KERR_NONE);
  ASSERT_EQ(give(keep(floatMatrix(3, 100, 0, [](long, long) { return 0.0f; }))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("vertex_attr0"));
  object_attr_setlong(wrapper_, gensym("instanced"), 1);
  // In GL a divisor of 0 advances an attribute per vertex, which would undo the instancing. The
  // wrapper raises it to 1, so 100 elements give 100 instances.
  object_attr_setlong(wrapper_, gensym("instance_div"), 0);
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(wrapper_->buffer->data.divisor, 1);
  EXPECT_EQ(draw(), KERR_NONE);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].instances, 100);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlBufferWrapper, ATextureBufferOfFourFloatPlanesIsRgba32f) {
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), keep(vek::test::fullViewportPair()),
                                                 (void *)0),
            KERR_NONE);
  ASSERT_EQ(give(keep(floatMatrix(4, 16, 0, [](long c, long) { return (float)c; }))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("vertex_attr1"));
  object_attr_setlong(wrapper_, gensym("texbuf"), 1);
  // The first draw uploads; the second finds a GL name and binds it.
  for (int i = 0; i < 2; ++i) {
    // Bound inside the loop because the first draw forgets the attachment.
    ASSERT_EQ(bind(), KERR_NONE);
    EXPECT_EQ(draw(), KERR_NONE);
  }
  EXPECT_EQ(wrapper_->texture_format, GL_RGBA32F);
  ASSERT_NE(wrapper_->textures[0], 0u);
  // Asks GL itself, so the format and the buffer behind the texture are checked and not only the
  // wrapper's fields.
  glBindTexture(GL_TEXTURE_BUFFER, wrapper_->textures[0]);
  GLint format = 0, buffer = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexLevelParameteriv(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_BUFFER_DATA_STORE_BINDING, &buffer);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  EXPECT_EQ(format, GL_RGBA32F);
  EXPECT_EQ((GLuint)buffer, wrapper_->buffer->names[0]);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlBufferWrapper, MapReshapesTheMatrixAndFillsItAfterADrawThatFollowsASwap) {
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), keep(vek::test::fullViewportPair()),
                                                 (void *)0),
            KERR_NONE);
  const std::string mapName = name_ + "_map";
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  // Deliberately the wrong shape, 2 planes by 5 cells, so that the mapping has to change it to the
  // wrapper's 3 planes by 100 cells of float32.
  info.planecount = 2;
  info.dimcount = 1;
  info.dim[0] = 5;
  t_object *map = keep(static_cast<t_object *>(rvx_object_register(
      rvx_object_new(gensym("rvx_matrix"), &info), gensym(mapName.c_str()))));
  // Each value names its place: cell 7, plane 2 holds 7 + 2 * 0.25 = 7.5. Quarters are exact in
  // float, so the comparisons need no tolerance.
  ASSERT_EQ(give(keep(floatMatrix(3, 100, 0, [](long c, long p) { return c + p * 0.25f; }))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("vertex_attr0"));
  object_attr_setsym(wrapper_, gensym("map"), gensym(mapName.c_str()));
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  info = vek::test::infoOf(map);
  EXPECT_EQ(info.type, _rvx_sym_float32);
  EXPECT_EQ(info.planecount, 3);
  EXPECT_EQ(info.dimcount, 1);
  EXPECT_EQ(info.dim[0], 100);
  EXPECT_EQ(floatCell(map, 99)[0], 99.0f);
  EXPECT_EQ(floatCell(map, 7)[2], 7.5f);
  // Not again before the next swap.
  object_method(map, _rvx_sym_clear);
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  // The matrix was cleared before this draw and is still zero, so the draw did not map a second
  // time.
  EXPECT_EQ(floatCell(map, 99)[0], 0.0f);
  ASSERT_FALSE(wrapper_->context_name->s_name[0] == 0) << "attached to no context";
  // The swap is announced by hand with the context's name as sender. It only allows another
  // mapping; the copy happens in the next draw.
  object_method(wrapper_, gensym("notify"), wrapper_->context_name, gensym("swap"), nullptr, nullptr);
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(floatCell(map, 99)[0], 99.0f);
  // A swap from anyone else counts for nothing.
  object_method(map, _rvx_sym_clear);
  object_method(wrapper_, gensym("notify"), gensym("someone_else"), gensym("swap"), nullptr, nullptr);
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(floatCell(map, 99)[0], 0.0f);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlBufferWrapper, MapNamingSomethingElsePostsAnError) {
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), keep(vek::test::fullViewportPair()),
                                                 (void *)0),
            KERR_NONE);
  const std::string other = name_ + "_notamatrix";
  // An object of another class registered under the name, so the lookup finds something that is
  // not a matrix instead of finding nothing.
  t_rvx_gl_buffer_wrapper *notMatrix = keep(rvx_gl_buffer_wrapper_new());
  rvx_object_unregister(notMatrix);
  rvx_object_register(notMatrix, gensym(other.c_str()));
  ASSERT_EQ(give(keep(floatMatrix(3, 10, 0, [](long, long) { return 1.0f; }))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("vertex_attr0"));
  object_attr_setsym(wrapper_, gensym("map"), gensym(other.c_str()));
  zel::test::TestConsole console;
  ASSERT_EQ(bind(), KERR_NONE);
  // A failed mapping costs one console line; the draw itself still succeeds.
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_EQ(vek::test::texts(console),
            (std::vector<std::string>{"error retrieving matrix " + other + " for mapping"}));
}

TEST_F(GlBufferWrapper, ChangingDoublebufferDiscardsTheBufferAndUploadsAgain) {
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(geometry_, gensym("rvx_matrix"), keep(vek::test::fullViewportPair()),
                                                 (void *)0),
            KERR_NONE);
  ASSERT_EQ(give(keep(floatMatrix(3, 100, 0, leftHalf))), KERR_NONE);
  object_attr_setsym(wrapper_, gensym("type"), gensym("position"));
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(draw(), KERR_NONE);
  t_rvx_gl_buffer *first = wrapper_->buffer;
  EXPECT_EQ(first->data.data, nullptr);  // uploaded, the reference dropped
  // Changing the attribute replaces the buffer, so the pointer in first must not be followed any
  // more. The new buffer has no GL names or data yet, and matrix_changed makes the next bind take
  // the matrix again.
  object_attr_setlong(wrapper_, gensym("doublebuffer"), 1);
  EXPECT_EQ(wrapper_->matrix_changed, 1);
  ASSERT_NE(wrapper_->buffer, nullptr);
  EXPECT_EQ(wrapper_->buffer->double_buffered, 1);
  EXPECT_EQ(wrapper_->buffer->names[0], 0u);
  ASSERT_EQ(bind(), KERR_NONE);
  EXPECT_EQ(wrapper_->buffer->needs_upload, 1);
  // Removes the left half drawn earlier; otherwise the pixels below could come from the first
  // draw.
  erase();
  EXPECT_EQ(draw(), KERR_NONE);
  EXPECT_NE(wrapper_->buffer->names[0], 0u);
  EXPECT_NE(wrapper_->buffer->names[1], 0u);
  swap();
  EXPECT_EQ(vek::test::cell(frame_, 10, 24), "255 255 0 0");
  EXPECT_EQ(vek::test::cell(frame_, 50, 24), "255 0 0 0");
}

TEST_F(GlBufferWrapper, LayoutsWithoutAValueTypeAreIgnored) {
  // Five float planes and two char planes match no value type; one long and four doubles do.
  struct Case {
    long planes;
    t_symbol *type;
    bool taken;
  } cases[] = {{5, _rvx_sym_float32, false}, {2, _rvx_sym_char, false}, {1, _rvx_sym_long, true},
               {4, _rvx_sym_float64, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.planes) + " " + c.type->s_name);
    wrapper_->matrix_changed = 0;
    // An ignored matrix also returns KERR_NONE, so matrix_changed, reset before each case, is the
    // only sign that it was taken.
    EXPECT_EQ(give(keep(floatMatrix(c.planes, 8, 0, [](long, long) { return 1.0f; }, false, c.type))), KERR_NONE);
    EXPECT_EQ(wrapper_->matrix_changed, c.taken ? 1 : 0);
  }
  // Without a matrix or a geometry.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(wrapper_, gensym("rvx_matrix"), gensym("rvx_matrix"), 0L, nullptr),
            KERR_NONE);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(wrapper_, gensym("bind"), nullptr, (void *)0), kVekEror);
}

}  // namespace
