// The sketch's deferred state commands acting on the GL state of the draw
// in their place, the drawing of matrices and other 3D objects, and the
// projection messages.
#include <algorithm>

#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::Frame;
using sketchtest::Item;
using sketchtest::sendText;
using sketchtest::setText;
using Names = std::vector<std::string>;

class SketchState : public Frame {};

TEST_F(SketchState, CullFaceFollowsItsWordsAndNumbers) {
  // The face is the value expected in the state after the command has been drawn.
  struct Case {
    const char *command;
    long face;
  };
  // Of the numbers, 2 and 3 pick front and both, while 7 falls back to the back face, as do an
  // unknown word and a missing argument.
  const Case cases[] = {
      {"glcullface 2", RVX_GL_FRONT},          {"glcullface 3", RVX_GL_FRONT_AND_BACK},
      {"glcullface 7", RVX_GL_BACK},           {"glcullface front", RVX_GL_FRONT},
      {"glcullface back", RVX_GL_BACK},        {"glcullface front_and_back", RVX_GL_FRONT_AND_BACK},
      {"glcullface sideways", RVX_GL_BACK},    {"glcullface", RVX_GL_BACK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<Item> items = drawn({c.command});
    ASSERT_EQ(items.size(), 1u);
    // A state command becomes an item without geometry that carries its name, and so keeps its
    // place among the shapes.
    EXPECT_FALSE(items[0].hasGeometry);
    EXPECT_EQ(items[0].command, "glcullface");
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->cull_face_enabled, 1);
    EXPECT_EQ(state()->cull_face, c.face);
    // Cleared after each case, because neighbouring cases can expect the same face and a leftover
    // value would pass for a new one.
    state()->cull_face_enabled = 0;
    state()->cull_face = 0;
  }
}

// The handler on a state of its own: the base object sets its own polygon
// mode around every draw, so the frame's state does not keep it.
TEST_F(SketchState, PolygonModeFollowsItsWordAndIntegerTables) {
  // The expected modes for the front and the back; -1 means the command must leave that side
  // alone.
  struct Case {
    const char *args;
    t_atom_long front, back;
  };
  // The words name the side first and then the mode. As numbers the sides read differently: 1 sets
  // only the back, 2 only the front, and 3 or an unlisted 7 both. An unlisted mode gives fill, a
  // side without a mode gives 0, and no arguments at all change nothing.
  const Case cases[] = {
      {"front line", RVX_GL_LINE, -1}, {"back point", -1, RVX_GL_POINT}, {"both fill", RVX_GL_FILL, RVX_GL_FILL},
      {"1 1", -1, RVX_GL_LINE},        {"2 2", RVX_GL_POINT, -1},        {"3 9", RVX_GL_FILL, RVX_GL_FILL},
      {"7 line", RVX_GL_LINE, RVX_GL_LINE}, {"front blobs", RVX_GL_FILL, -1}, {"front", 0, -1},
      {"", -1, -1},
  };
  t_rvx_gl_state *g = rvx_gl_state_create(nullptr);
  ASSERT_NE(g, nullptr);
  t_rvx_gl_cmd_state c{};
  c.state = g;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args);
    // Set before each case, so an untouched side still reads -1 and no result carries over.
    g->polygon_mode[0] = g->polygon_mode[1] = -1;
    long n = 0;
    t_atom *a = nullptr;
    // Skipped for the empty string, so the handler gets a count of 0 and a null pointer. Otherwise
    // the parser allocates the atoms, which are freed below.
    if (*k.args) atom_setparse(&n, &a, k.args);
    rvx_gl_cmd_state_command(&c, gensym("glpolygonmode"), n, a);
    if (a) sysmem_freeptr(a);
    EXPECT_EQ(g->polygon_mode[0], k.front);
    EXPECT_EQ(g->polygon_mode[1], k.back);
  }
  // This state was made here and belongs to no context, so the test has to destroy it.
  rvx_gl_state_destroy(g);
}

// A quad in lines after "glpolygonmode": its middle stays erased while the
// filled quad before it covers its own.
TEST_F(SketchState, PolygonModeActsAtItsPlaceInTheDraw) {
  setText(sketch_, "color", "1 1 1 1");
  setText(sketch_, "position", "0 0 -2");
  // The first quad spans x from -1.5 to -0.5 and the second from 0.5 to 1.5, so their middles fall
  // near pixel columns 16 and 48.
  drawn({"quad -1.5 -0.5 0 -0.5 -0.5 0 -0.5 0.5 0 -1.5 0.5 0", "glpolygonmode front_and_back line",
         "quad 0.5 -0.5 0 1.5 -0.5 0 1.5 0.5 0 0.5 0.5 0"});
  EXPECT_EQ(rgb(16, 24), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(48, 24), (std::array<int, 3>{0, 0, 0}));
  long lit = 0;
  // Where the outline lands exactly depends on rasterising, so lit pixels are counted instead.
  // Starting at column 34 keeps the filled left quad out of the count.
  for (long px = 34; px < 64; ++px)
    for (long py = 0; py < 48; ++py) lit += rgb(px, py)[0] > 0;
  EXPECT_GT(lit, 20) << "the outline is drawn";
}

TEST_F(SketchState, ShadeModelPointSizeAndPolygonOffsetReachTheDraw) {
  drawn({"glshademodel smooth"});
  EXPECT_EQ(state()->shade_model, RVX_GL_SMOOTH);
  drawn({"glshademodel other"});
  // Any word other than smooth is expected to give flat.
  EXPECT_EQ(state()->shade_model, RVX_GL_FLAT);
  struct Case {
    const char *command;
    float size;
  };
  // GL rejects a point size of 0, so it is raised to 0.001; a missing size gives 1.
  for (const Case &c : {Case{"glpointsize 0", 0.001f}, Case{"glpointsize 4", 4.f}, Case{"glpointsize", 1.f}}) {
    SCOPED_TRACE(c.command);
    drawn({c.command});
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, c.size);
  }
  struct Offset {
    const char *command;
    float factor, units;
  };
  // Missing numbers count as 0, so "glpolygonoffset 5" gives factor 5 and units 0.
  for (const Offset &c : {Offset{"glpolygonoffset 2 3", 2, 3}, Offset{"glpolygonoffset 5", 5, 0},
                          Offset{"glpolygonoffset", 0, 0}}) {
    SCOPED_TRACE(c.command);
    drawn({c.command});
    // Starting at -1 makes sure that an expected 0 was really read from GL.
    GLfloat factor = -1, units = -1;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(units, c.units);
  }
}

TEST_F(SketchState, EnableFogChangesNothingAndLightingSwitchesTheState) {
  // Lighting starts from a known value, while fog is only remembered, since the test needs it
  // unchanged and not at a certain setting.
  state()->lighting = 0;
  const t_atom_long fog = state()->fog;
  drawn({"glenable fog"});
  EXPECT_EQ(state()->fog, fog);
  EXPECT_EQ(state()->lighting, 0);
  drawn({"glenable lighting"});
  EXPECT_EQ(state()->lighting, 1);
  drawn({"gldisable lighting"});
  EXPECT_EQ(state()->lighting, 0);
  drawn({"glenable blend"});
  // Blending is read from GL itself; lighting above is a field of the state object.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  drawn({"gldisable blend"});
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Two white quads: the left one drawn before "glenable lighting", the
// right one after it; with no light the lit one is darker.
TEST_F(SketchState, LightingActsAtItsPlaceInTheDraw) {
  setText(sketch_, "color", "1 1 1 1");
  setText(sketch_, "position", "0 0 -2");
  drawn({"quad -1.5 -0.5 0 -0.5 -0.5 0 -0.5 0.5 0 -1.5 0.5 0", "glenable lighting",
         "quad 0.5 -0.5 0 1.5 -0.5 0 1.5 0.5 0 0.5 0.5 0"});
  const std::array<int, 3> left = rgb(16, 24), right = rgb(48, 24), corner = rgb(2, 2);
  EXPECT_EQ(left, (std::array<int, 3>{255, 255, 255}));
  // The left quad is full white and the right one is not, so the command takes effect between them
  // and not for the whole list.
  EXPECT_LT(right[0], 200);
  EXPECT_EQ(corner, (std::array<int, 3>{0, 0, 0}));
  // The command leaves lighting on in the state after the draw, so it is switched off by hand.
  state()->lighting = 0;
}

// Items drawn: a red point cloud and a green quad show in the frame.
TEST_F(SketchState, DrawItemsReachTheScreen) {
  setText(sketch_, "color", "0 1 0 1");
  setText(sketch_, "position", "0 0 -2");
  drawn({"quad -0.5 -0.5 0 0.5 -0.5 0 0.5 0.5 0 -0.5 0.5 0"});
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
  // An unchanged sketch draws the same again without a replay.
  frame();
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{0, 255, 0}));
  // Two frames have been drawn, but only the first built the items.
  EXPECT_EQ(sketch_->replays, 1);
}

TEST_F(SketchState, DrawmatrixDrawsAGridMatrixAsQuadsAndAsksForNormals) {
  // A grid of 3 by 2 cells with three float planes, which serve as x, y and z.
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym("float32");
  info.planecount = 3;
  info.dimcount = 2;
  info.dim[0] = 3;
  info.dim[1] = 2;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  ASSERT_NE(m, nullptr);
  rvx_object_register(m, gensym("sketchgrid"));
  keep(m);
  float *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  ASSERT_NE(data, nullptr);
  // The strides are read back from the matrix once it exists, because rows can be padded.
  t_rvx_matrix_info got;
  object_method(m, _rvx_sym_getinfo, &got);
  for (long i = 0; i < 2; ++i)
    for (long j = 0; j < 3; ++j) {
      // Strides are in bytes, so the offset is added to a char pointer before the cast back to
      // float.
      float *p = reinterpret_cast<float *>(reinterpret_cast<char *>(data) + i * got.dimstride[1] + j * got.dimstride[0]);
      p[0] = (float)j, p[1] = (float)i, p[2] = 0;
    }
  std::vector<Item> items = drawn({"drawmatrix sketchgrid quad_grid 0 0"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.primitive, 7);
  // Two quads of the 3 x 2 grid: every vertex is used, none past the grid.
  ASSERT_EQ(items[0].geometry.index.size(), 8u);
  for (uint32_t v = 0; v < 6; ++v)
    EXPECT_NE(std::find(items[0].geometry.index.begin(), items[0].geometry.index.end(), v), items[0].geometry.index.end());
  for (uint32_t v : items[0].geometry.index) EXPECT_LT(v, 6u);
  EXPECT_TRUE(items[0].geometry.normal.empty() || items[0].geometry.normal[2] == 0);
  // Only the last argument changes, from 0 to 2, and with it normals appear: six vertices of three
  // floats make 18.
  items = drawn({"drawmatrix sketchgrid quad_grid 0 2"});
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].geometry.normal.size(), 18u);
  // The grid lies flat in z, so its normal runs along z; the sign depends on the winding and is
  // left open.
  EXPECT_NEAR(std::fabs(items[0].geometry.normal[2]), 1.0, 1e-5);
}

TEST_F(SketchState, OtherObjectsThatAreNotWhatTheCommandNeedsPostAndDrawNothing) {
  // Each registered name belongs to an object of the wrong kind: a sketch where a matrix is wanted
  // and a matrix where a 3D object is wanted.
  t_rvx_gl_sketch *other = make(name_.c_str());
  rvx_object_register(other, gensym("sketchnotamatrix"));
  t_object *m = vek::test::newMatrix("sketchnotanob3d", 2, 2);
  keep(m);
  zel::test::TestConsole console;
  EXPECT_TRUE(drawn({"drawmatrix sketchnotamatrix", "drawobject sketchnotanob3d", "drawmatrix nosuchname",
                     "drawobject nosuchname"})
                  .empty());
  const Names lines = sketchtest::consoleTexts(console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sketchnotamatrix exists and is not a matrix"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sketchnotanob3d exists and is not an ob3d"), 1);
  // Only the two wrong kinds post. The names that belong to nothing are passed over in silence, so
  // a third line would be a failure.
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SketchState, DrawobjectMovesAShapeIntoTheSketchContextAndDrawsIt) {
  // Made for another context, so that the change of drawto below can only come from the sketch's
  // command.
  auto *shape = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym("sketch_elsewhere")));
  ASSERT_NE(shape, nullptr);
  keep(shape);
  rvx_object_register(shape, gensym("sketchshape"));
  setText(shape, "shape", "plane");
  setText(shape, "color", "1 0 0 1");
  // Without this the shape could also draw itself, and the red pixel would prove nothing about the
  // sketch.
  setText(shape, "automatic", "0");
  setText(sketch_, "color", "1 0 0 1");
  setText(sketch_, "position", "0 0 -2");
  std::vector<Item> items = drawn({"drawobject sketchshape"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0].hasGeometry);
  EXPECT_EQ(items[0].object, "sketchshape");
  EXPECT_EQ(items[0].raw, 0);
  // Drawing the object rewrote its drawto from sketch_elsewhere to the sketch's own context.
  EXPECT_EQ(std::string(rvx_attr_getsym(shape, gensym("drawto"))->s_name), name_);
  // The shape joins the context's scene at its next frame and is drawn
  // only by the sketch (it is not drawn automatically).
  frame();
  EXPECT_EQ(rgb(32, 24)[0], 255);
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
  items = drawn({"drawobject sketchshape 257"});
  ASSERT_EQ(items.size(), 1u);
  // The number is kept as a flag: 257 is stored as 1, and leaving it out gave 0.
  EXPECT_EQ(items[0].raw, 1);
}

TEST_F(SketchState, ASketchThatDrawsItselfIsRefusedWithAnError) {
  rvx_object_register(sketch_, gensym("sketchself"));
  t_rvx_gl_sketch *b = make("sketch_nowhere");
  rvx_object_register(b, gensym("sketchother"));
  send({"point 0 0 0"}, b);
  // This closes a loop: sketchself draws sketchother, which draws sketchself again. Without a stop
  // the two would recurse without end.
  sendText(b, "drawobject sketchself");
  zel::test::TestConsole console;
  drawn({"drawobject sketchself", "drawobject sketchother", "point 1 0 0"});
  // The render draws both sketches, each reaching the other: every path
  // back to a sketch already drawing ends at it with the error.
  const Names lines = sketchtest::consoleTexts(console);
  // At least one, not exactly one, because the number of messages depends on how often and from
  // which sketch the loop is entered.
  EXPECT_GE(std::count(lines.begin(), lines.end(), "rvx.gl.sketch: sketchself is already drawing"), 1);
  for (const std::string &line : lines)
    EXPECT_TRUE(line == "rvx.gl.sketch: sketchself is already drawing" ||
                line == "rvx.gl.sketch: sketchother is already drawing")
        << line;
  // The rest of the list still draws.
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 3u);
}

TEST_F(SketchState, ProjectionAnswersThreeFloatsThroughAReadyRender) {
  setText(sketch_, "position", "0 0 0");
  // A frame is drawn first so that the render is ready to answer.
  frame();
  // Sends a message with its arguments given as text and returns the floats of the answer. The
  // reply comes as an atom array that the caller owns, so its values are copied out before it is
  // freed. No array gives an empty vector, which the size checks catch.
  auto ask = [](void *x, const char *message, const std::string &args) {
    long n = 0;
    t_atom *a = nullptr;
    if (!args.empty()) atom_setparse(&n, &a, args.c_str());
    t_atom rv;
    // Set to a plain number, so a message that returns nothing does not leave an uninitialised
    // atom to be read as an object.
    atom_setlong(&rv, 0);
    object_method_typed(x, gensym(message), n, a, &rv);
    if (a) sysmem_freeptr(a);
    std::vector<float> out;
    auto *array = reinterpret_cast<t_atomarray *>(atom_getobj(&rv));
    if (!array) return out;
    long count = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(array, &count, &atoms);
    for (long i = 0; i < count; ++i) out.push_back((float)atom_getfloat(atoms + i));
    object_free(array);
    return out;
  };
  const std::vector<float> screen = ask(sketch_, "worldtoscreen", "0 0 -4");
  ASSERT_EQ(screen.size(), 3u);
  // A point on the view axis projects to the middle of the frame, whatever its depth.
  EXPECT_NEAR(screen[0], 32, 0.5);
  EXPECT_NEAR(screen[1], 24, 0.5);
  // The depth from the first answer is fed back in, so the round trip must end at z = -4 again.
  // The wider tolerance allows for depth being non-linear and for the six decimals of the text.
  const std::vector<float> world = ask(sketch_, "screentoworld", "32 24 " + std::to_string(screen[2]));
  ASSERT_EQ(world.size(), 3u);
  EXPECT_NEAR(world[2], -4, 1e-2);
  t_rvx_gl_sketch *lonely = make("sketch_without_render");
  // Without a render the answer is still three floats, all 0, rather than no answer.
  EXPECT_EQ(ask(lonely, "worldtoscreen", "1 2 3"), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(ask(lonely, "screentoworld", "1 2 3"), (std::vector<float>{0, 0, 0}));
}

}  // namespace
