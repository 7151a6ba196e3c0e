// Transform feedback: a shader output captured into a buffer wrapper and
// read back through its "map"; ping-pong over frames, the first count,
// the query switched off, disabling on errors, rebuilding on a new size
// and the GL version gate.
#include "engine/core/glversion_testing.h"
#include "tests/engine/core/gl_geometry_testing.h"

namespace {

using vek::test::floatCell;
using vek::test::floatMatrix;

// The captured output is the previous value plus 1 in x, so a point's x counts the frames it has
// passed through. A point starting at 0.5 reads 1.5 after one frame and 3.5 after three, provided
// each capture feeds the next. The position input only places the vertex and is not captured.
const char kStep[] = R"(<ruvexshader name="tf_step">
<param name="position" type="vec3" state="POSITION"/>
<param name="prev" type="vec3" state="VERTEX_ATTR"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position;
in vec3 prev;
out vec3 moved;
void main() {
  moved = prev + vec3(1.0, 0.0, 0.0);
  gl_Position = vec4(position, 1.0);
}]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(1.0); }]]></program>
</language></ruvexshader>)";

// Each test gets an input wrapper of type position, an output wrapper that receives the shader's
// moved and maps it to map_, and a feedback object joining the two. A frame is bind, draw, then
// the swap notification; the values read through mappedX depend on that order.
class GlTf : public vek::test::GeometryTest {
 protected:
  void SetUp() override {
    vek::test::GeometryTest::SetUp();
    rvx_gl_scenegraph_set_current(rvx_gl_scenegraph_getscenegraph(gensym(name_.c_str())));
    shader_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr));
    ASSERT_NE(shader_, nullptr);
    object_method(shader_, gensym("readbuffer"), kStep);
    const std::string shaderName = name_ + "_shader";
    rvx_object_register(shader_, gensym(shaderName.c_str()));
    input_ = rvx_gl_buffer_wrapper_new();
    output_ = rvx_gl_buffer_wrapper_new();
    object_attr_setsym(input_, gensym("type"), gensym("position"));
    object_attr_setsym(output_, gensym("outname"), gensym("moved"));
    // The map attribute takes a symbol, so the matrix is registered under a name of its own before
    // the output is told that name.
    mapName_ = name_ + "_map";
    map_ = static_cast<t_object *>(rvx_object_register(rvx_object_new(gensym("rvx_matrix"), nullptr),
                                                       gensym(mapName_.c_str())));
    object_attr_setsym(output_, gensym("map"), gensym(mapName_.c_str()));
    give(100, 0.01f);
    tf_ = rvx_gl_tf_new();
    ASSERT_NE(tf_, nullptr);
    object_attr_setsym(tf_, gensym("shader"), gensym(shaderName.c_str()));
    // Slot 0 is the inlet the capture reads from and slot 1 holds the output. They are written
    // directly here; the addbuffer message fills a slot by index in the last test.
    tf_->bufnames[0] = input_->name;
    tf_->bufnames[1] = output_->name;
    tf_->numbuffers = 2;
    // Enabled last, when the shader and both buffer slots are in place.
    object_attr_setlong(tf_, gensym("enable"), 1);
  }
  // A failed ASSERT in SetUp skips the test body but still runs TearDown, with the later members
  // still null; hence the checks. The feedback object goes before the wrappers it names, and the
  // base is torn down last because it was set up first.
  void TearDown() override {
    if (tf_) rvx_gl_tf_free(tf_);
    if (input_) rvx_gl_buffer_wrapper_free(input_);
    if (output_) rvx_gl_buffer_wrapper_free(output_);
    if (map_) object_free(map_);
    if (shader_) object_free(shader_);
    vek::test::GeometryTest::TearDown();
  }
  // Both wrappers get n points with x = i * step.
  void give(long n, float step) {
    // Only plane 0 varies: with step 0.01, cell 50 is (0.5, 0, 0).
    t_object *m = floatMatrix(3, n, 0, [step](long c, long p) { return p == 0 ? c * step : 0.0f; });
    t_atom a;
    atom_setobj(&a, m);
    // The output gets the same points as the input, so a cell the capture does not reach still
    // shows its given value.
    rvx_gl_buffer_wrapper_rvx_matrix(input_, nullptr, 1, &a);
    rvx_gl_buffer_wrapper_rvx_matrix(output_, nullptr, 1, &a);
    object_free(m);
  }
  // One frame: capture, draw (which maps the output), swap.
  t_zel_err frame() {
    // A failed bind skips the draw, but the swap is still announced and the error handed back. A
    // failed draw is recorded as a test failure and does not change the result.
    const t_zel_err err = rvx_gl_tf_bind(tf_, geometry_, state_);
    if (err == KERR_NONE) EXPECT_EQ(draw(), KERR_NONE);
    // The context name is an empty symbol while the output is attached to no context; there is no
    // swap to tell it of then.
    if (output_->context_name->s_name[0])
      object_method(output_, gensym("notify"), output_->context_name, gensym("swap"), nullptr, nullptr);
    return err;
  }
  // x of the mapped cell.
  float mappedX(long cell) { return floatCell(map_, cell)[0]; }
  t_object *shader_ = nullptr;
  t_rvx_gl_buffer_wrapper *input_ = nullptr, *output_ = nullptr;
  t_rvx_gl_tf *tf_ = nullptr;
  std::string mapName_;
  t_object *map_ = nullptr;
};

TEST_F(GlTf, TheCapturedOutputReachesTheMapAndFeedsTheNextFrame) {
  zel::test::TestConsole console;
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{});
  // With the query on, the geometry's draw count is taken from the number of points captured.
  EXPECT_EQ(geometry_->draw_count_override, 100);
  EXPECT_EQ(tf_->primitives_written, 100u);
  ASSERT_EQ(vek::test::infoOf(map_).dim[0], 100);
  for (long i : {0L, 1L, 50L, 99L}) EXPECT_FLOAT_EQ(mappedX(i), i * 0.01f + 1) << i;
  ASSERT_FALSE(output_->context_name->s_name[0] == 0) << "attached to no context";
  // Two more captures on top of the first, without new input: cell 50 goes from 1.5 to 3.5 only if
  // each one reads what the last one wrote.
  ASSERT_EQ(frame(), KERR_NONE);
  ASSERT_EQ(frame(), KERR_NONE);
  for (long i : {0L, 1L, 50L, 99L}) EXPECT_FLOAT_EQ(mappedX(i), i * 0.01f + 3) << i;
  EXPECT_EQ(geometry_->draw_count_override, 100);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTf, AnInitialCountCapturesThatManyFirst) {
  // Limits the first capture to cells 0 to 9: cell 9 moves from 0.09 to 1.09, while cell 10 keeps
  // its given 0.10.
  object_attr_setlong(tf_, gensym("initcount"), 10);
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_EQ(tf_->primitives_written, 10u);
  EXPECT_EQ(geometry_->draw_count_override, 10);
  EXPECT_FLOAT_EQ(mappedX(9), 9 * 0.01f + 1);
  EXPECT_FLOAT_EQ(mappedX(10), 10 * 0.01f);  // not captured
}

TEST_F(GlTf, WithoutTheQueryLaterFramesDrawTheCapturedCount) {
  tf_->query_enabled = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(frame(), KERR_NONE);
    // Without a query no count is read back, so the override stays 0. The points still advance:
    // cell 99 goes from 0.99 to 3.99 in three frames.
    EXPECT_EQ(geometry_->draw_count_override, 0) << i;
  }
  EXPECT_EQ(tf_->query, 0u);
  for (long i : {0L, 99L}) EXPECT_FLOAT_EQ(mappedX(i), i * 0.01f + 3) << i;
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTf, AnEmptyBufferNameWhileEnabledDisables) {
  tf_->bufnames[0] = gensym("");
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), kVekEror);
  EXPECT_EQ(vek::test::texts(console), (std::vector<std::string>{"no rvx.gl.buffer bound to inlet 0, disabling"}));
  EXPECT_EQ(object_attr_getlong(tf_, gensym("enable")), 0);
  // Disabled, it answers "EROR" without a word.
  EXPECT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), kVekEror);
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(GlTf, ANewInputSizeRebuildsAndRestartsFromTheInput) {
  ASSERT_EQ(frame(), KERR_NONE);
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_FLOAT_EQ(mappedX(40), 40 * 0.01f + 2);
  // Half the points at twice the spacing. Cell 40 stood at 2.4 after two frames; restarted from
  // the new input it reads 0.8 + 1 = 1.8, so nothing of the old capture carries over.
  give(50, 0.02f);
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_EQ(geometry_->draw_count_override, 50);
  ASSERT_EQ(vek::test::infoOf(map_).dim[0], 50);
  for (long i : {0L, 40L, 49L}) EXPECT_FLOAT_EQ(mappedX(i), i * 0.02f + 1) << i;
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_FLOAT_EQ(mappedX(49), 49 * 0.02f + 2);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTf, DisablingOrRelinkingLetsTheGeometryDrawAgain) {
  ASSERT_EQ(frame(), KERR_NONE);
  // As after a capture error.
  geometry_->draw_count_override = -1;
  // An override of -1 makes the geometry refuse to draw. Setting relink lets the next bind capture
  // again and replace it with a real count.
  EXPECT_EQ(rvx_gl_geometry_draw_buffers(geometry_, 0), kVekEror);
  tf_->relink = 1;
  ASSERT_EQ(frame(), KERR_NONE);
  EXPECT_EQ(geometry_->draw_count_override, 100);
  geometry_->draw_count_override = -1;
  object_attr_setlong(tf_, gensym("enable"), 0);
  // After switching off, one more bind answers KERR_NONE. By then the override is back to 0, the
  // feedback name is gone and the geometry is no longer double buffered.
  EXPECT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), KERR_NONE);
  EXPECT_EQ(geometry_->draw_count_override, 0);
  EXPECT_EQ(tf_->tf_names[0], 0u);
  EXPECT_EQ(geometry_->vao->double_buffered, 0);
}

TEST_F(GlTf, NewGlNamesInTheGeometryPrimeTheCaptureAgain) {
  ASSERT_EQ(frame(), KERR_NONE);
  ASSERT_EQ(tf_->primed, 1);
  const GLuint before = tf_->tf_names[0];
  rvx_gl_geometry_destroy(geometry_);
  ASSERT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), KERR_NONE);
  EXPECT_NE(tf_->tf_names[0], 0u);
  EXPECT_TRUE(glIsTransformFeedback(tf_->tf_names[0]));
  // GL may hand a deleted name out again, so the old name must be dead only if the new one differs
  // from it.
  EXPECT_FALSE(before != tf_->tf_names[0] && glIsTransformFeedback(before));
  EXPECT_EQ(tf_->geometry_epoch, geometry_->names_epoch);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTf, AnOlderGlPostsTheVersionOnceAndCapturesNothing) {
  vek::geometry::setVersionForTests(3, 3);
  zel::test::TestConsole console;
  // Bound twice to show that each call fails while the message is posted once.
  EXPECT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), kVekEror);
  EXPECT_EQ(rvx_gl_tf_bind(tf_, geometry_, state_), kVekEror);
  EXPECT_EQ(vek::test::texts(console),
            (std::vector<std::string>{"transform feedback requires a minimum OpenGL Version of 4.0"}));
  EXPECT_EQ(tf_->tf_names[0], 0u);
  EXPECT_EQ(geometry_->draw_count_override, 0);
  EXPECT_EQ(vek::test::infoOf(map_).dim[0], 4);  // never mapped
}

TEST_F(GlTf, AddAndRemoveBufferNameTheWrapper) {
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tf_, gensym("addbuffer"), output_, (void *)3), KERR_NONE);
  EXPECT_EQ(tf_->bufnames[3], output_->name);
  // Removal compares names: the input is not the wrapper in slot 3, so the slot keeps the output.
  // Only removing the output empties it.
  object_method(tf_, gensym("removebuffer"), input_, (void *)3);
  EXPECT_EQ(tf_->bufnames[3], output_->name);
  object_method(tf_, gensym("removebuffer"), output_, (void *)3);
  EXPECT_EQ(tf_->bufnames[3], gensym(""));
}

}  // namespace
