// The volume: its clipped settings, the bounding box and the instanced
// slice draw as the GL sees them, the volume texture from a 3-D matrix,
// and what a frame shows.
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/objects/shapes/volumedraws_testing.h"
#include "tests/engine/objects/shapes/surfaces_testing.h"
#include "zel/path.h"
#include "zel/pathcache.h"

namespace {

using surfacetest::getText;
using surfacetest::setText;

// Fixture that hangs log_ and calls_ on two global hooks for the length of one test. The volume's
// slice draws land in log_, the geometry draw calls in calls_, and since draw() empties both
// before its frame, a test reads the GL work of its last frame alone.
class Volume : public surfacetest::SurfaceFrame {
 protected:
  void SetUp() override {
    surfacetest::SurfaceFrame::SetUp();
    // The search path belongs to the whole process, so the folder is added once for all tests. The
    // flag is set only after both asserts have passed, which lets the next test try again after a
    // failure.
    static bool added = false;
    if (!added) {
      // The bundles' folder, where the program's search path finds it.
      short folder = 0;
      char name[MAX_FILENAME_CHARS];
      ASSERT_EQ(path_frompathname(ZEL_RVX_BOXES_DIR, &folder, name), 0);
      ASSERT_EQ(path_addpath(folder, 0, 0), 0);
      path_buildcache();
      added = true;
    }
    // Black makes an untouched pixel read exactly 0 0 0, which the frame tests compare against.
    setText(render_, "erase_color", "0 0 0 1");
    vek::surfaces::volumeDraws() = &log_;
    vek::geometry::draw_calls = &calls_;
  }
  // The hooks point into this fixture, so they are cleared before it goes away; a later draw would
  // otherwise write through a dangling pointer.
  void TearDown() override {
    vek::surfaces::volumeDraws() = nullptr;
    vek::geometry::draw_calls = nullptr;
    // One test swaps in a class name that cannot be found. Restoring it here works even when an
    // ASSERT leaves that test early.
    vek::surfaces::geometryClass() = gensym("rvx_gl_geometry");
    surfacetest::SurfaceFrame::TearDown();
  }
  t_object *volume() { return make("rvx_gl_volume"); }
  // A registered 1-plane char volume with every cell at the value.
  t_object *field(const char *suffix, unsigned char value, long n = 8) {
    // The name starts with the fixture's own name_, and give() builds the same string again, so
    // both must be called with the same suffix.
    t_object *m = surfacetest::newMatrixOf((name_ + suffix).c_str(), 1, "char", {n, n, n});
    if (m) {
      owned_.insert(owned_.begin(), m);
      surfacetest::fillBytes(m, value);
    }
    return m;
  }
  void give(t_object *x, const char *suffix) {
    t_atom a;
    atom_setsym(&a, gensym((name_ + suffix).c_str()));
    object_method_typed(x, gensym("rvx_matrix"), 1, &a, nullptr);
  }
  void draw() {
    log_.calls.clear();
    calls_.clear();
    frame();
  }
  // One entry per slice draw, with the uniforms and clip distances in force at the call.
  vek::surfaces::VolumeDraw log_;
  // Every draw call made through the geometry code, in order, bounding box included.
  std::vector<vek::geometry::DrawCall> calls_;
};

TEST_F(Volume, SettingsAreClippedAndAnUnchangedValueIsKept) {
  t_object *x = volume();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "slices"), "100");
  EXPECT_EQ(getText(x, "density"), "0.5");
  EXPECT_EQ(getText(x, "layer"), "999");
  EXPECT_EQ(getText(x, "blend_enable"), "1");
  // The slices stay within 0 to 750, so 1000 is stored as 750 and -5 as 0. Density 1.5 becomes 1
  // and -0.25 becomes 0, while distance 3 passes through unclipped.
  const struct {
    const char *name, *value, *stored;
  } cases[] = {{"slices", "0", "0"},         {"slices", "1000", "750"},  {"slices", "-5", "0"},
               {"slices", "20", "20"},       {"density", "1.5", "1"},    {"density", "1", "1"},
               {"density", "-0.25", "0"},    {"intensity", "2", "1"},    {"intensity", "0.25", "0.25"},
               {"bounds", "0", "0"},         {"distance", "3", "3"}};
  // The cases share one object, so their order counts: density 1.5 is stored as 1, and the 1 sent
  // next meets an equal value.
  for (const auto &c : cases) {
    setText(x, c.name, c.value);
    EXPECT_EQ(getText(x, c.name), c.stored) << c.name << " " << c.value;
  }
}

TEST_F(Volume, TheBoundsDrawFirstAsTwelveEdgesThenTheSlices) {
  t_object *x = volume();
  setText(x, "slices", "40");
  draw();
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].mode, (GLenum)GL_LINES);
  // Twelve edges with two ends each give 24 vertices.
  EXPECT_EQ(calls_[0].count, 24);
  EXPECT_EQ(calls_[1].mode, (GLenum)GL_TRIANGLES);
  // Two triangles form one slice, and the instance count repeats it 40 times.
  EXPECT_EQ(calls_[1].count, 6);
  EXPECT_EQ(calls_[1].instances, 40);
  // With the box off, the slices move up to index 0 of the record.
  setText(x, "bounds", "0");
  draw();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].mode, (GLenum)GL_TRIANGLES);
  // The edges are the cube's from -0.5 to 0.5, each along one axis.
  setText(x, "slices", "0");
  draw();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].instances, 0) << "no slice, still one call";
}

TEST_F(Volume, TheSliceDrawHasItsUniformsAndClipDistances) {
  t_object *x = volume();
  setText(x, "slices", "64");
  setText(x, "density", "0.75");
  setText(x, "intensity", "0.25");
  setText(x, "color", "1 0.5 0.25 1");
  draw();
  ASSERT_EQ(log_.calls.size(), 1u);
  // The reference holds only until the next draw() clears the log.
  const auto &c = log_.calls[0];
  EXPECT_EQ(c.instances, 64);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(c.clip[i]) << "clip distance " << i;
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(c.found[k]) << "uniform " << k;
  EXPECT_FLOAT_EQ(c.instance_count, 64);
  EXPECT_FLOAT_EQ(c.density, 0.75f);
  EXPECT_FLOAT_EQ(c.intensity, 0.25f);
  EXPECT_FLOAT_EQ(c.volume_color[0], 1);
  EXPECT_FLOAT_EQ(c.volume_color[1], 0.5f);
  EXPECT_FLOAT_EQ(c.volume_color[2], 0.25f);
  EXPECT_EQ(c.volume_texture, 0u) << "before any matrix no volume texture is bound";
  // An enabled clip distance outlasts the draw call in GL, and clipping is undefined for a later
  // shader that does not write it. Distance 0 is queried as the sample of the six.
  GLboolean after = GL_TRUE;
  after = glIsEnabled(GL_CLIP_DISTANCE0);
  EXPECT_EQ(after, GL_FALSE) << "the clip distances are off again";
}

TEST_F(Volume, ABrightVolumeLightsTheCentreOfTheFrame) {
  t_object *x = volume();
  // The box's lines are left out, so any light in the frame comes from the slices.
  setText(x, "bounds", "0");
  draw();
  EXPECT_EQ(rgb(32, 24), (std::vector<int>{0, 0, 0})) << "without a texture the slices add nothing bright";
  ASSERT_NE(field("_bright", 255), nullptr);
  give(x, "_bright");
  draw();
  keep("bright");
  ASSERT_EQ(log_.calls.size(), 1u);
  EXPECT_NE(log_.calls[0].volume_texture, 0u);
  const auto centre = rgb(32, 24), corner = rgb(1, 1);
  // The three channels sum to at most 765, so 150 asks for about a fifth of full white and leaves
  // room for differences in blending.
  EXPECT_GT(centre[0] + centre[1] + centre[2], 150);
  EXPECT_EQ(corner, (std::vector<int>{0, 0, 0})) << "outside the cube stays erased";
}

// The slices sample the volume where they cross it: a ball of density
// inside the cube lights the centre and leaves the cube's corners dark.
TEST_F(Volume, ABallInsideTheCubeShowsRound) {
  t_object *x = volume();
  setText(x, "bounds", "0");
  const long n = 16;
  t_object *m = field("_ball", 0, n);
  ASSERT_NE(m, nullptr);
  // Cells are found through the matrix's own strides, because rows can be padded and the byte
  // offset need not be i + n * j.
  t_rvx_matrix_info info = vek::test::infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (long k = 0; k < n; ++k)
    for (long j = 0; j < n; ++j)
      for (long i = 0; i < n; ++i) {
        // The half step takes the cell's centre: with n = 16, i = 0 gives -0.46875 and i = 15
        // gives 0.46875, so the ball sits evenly about the origin.
        const double dx = (i + 0.5) / n - 0.5, dy = (j + 0.5) / n - 0.5, dz = (k + 0.5) / n - 0.5;
        if (dx * dx + dy * dy + dz * dz < 0.3 * 0.3)
          data[k * info.dimstride[2] + j * info.dimstride[1] + i * info.dimstride[0]] = (char)255;
      }
  give(x, "_ball");
  draw();
  keep("ball");
  // Brightness as one number from 0 to 765; the ball's centre must pass 150 and the cube's corners
  // must stay under 30.
  auto sum = [&](long px, long py) {
    const auto c = rgb(px, py);
    return c[0] + c[1] + c[2];
  };
  EXPECT_GT(sum(32, 24), 150) << "the ball's centre";
  // The cube's face spans about x 13 to 51 and y 5 to 43; its corners lie
  // outside the ball.
  for (const auto &p : {std::pair<long, long>{16, 8}, {48, 8}, {16, 40}, {48, 40}})
    EXPECT_LT(sum(p.first, p.second), 30) << p.first << "," << p.second;
}

TEST_F(Volume, AMatrixMessageWithANumberKeepsTheTexture) {
  t_object *x = volume();
  ASSERT_NE(field("_keep", 200), nullptr);
  give(x, "_keep");
  draw();
  ASSERT_EQ(log_.calls.size(), 1u);
  // Copied by value, since the next draw() empties the log it comes from.
  const unsigned before = log_.calls[0].volume_texture;
  ASSERT_NE(before, 0u);
  t_atom a;
  atom_setlong(&a, 3);
  // Neither a number nor an empty message names a matrix, so both must leave the texture alone.
  object_method_typed(x, gensym("rvx_matrix"), 1, &a, nullptr);
  object_method_typed(x, gensym("rvx_matrix"), 0, nullptr, nullptr);
  draw();
  ASSERT_EQ(log_.calls.size(), 1u);
  EXPECT_EQ(log_.calls[0].volume_texture, before);
}

TEST_F(Volume, DestClosingFreesTheGlObjectsAndTheNextDrawMakesThemAgain) {
  t_object *x = volume();
  ASSERT_NE(field("_closing", 200), nullptr);
  give(x, "_closing");
  draw();
  ASSERT_EQ(log_.calls.size(), 1u);
  // The matrix message is not sent again afterwards, so the slices come back with texture 0
  // although the shader and the box are rebuilt.
  object_method(x, gensym("dest_closing"));
  draw();
  ASSERT_EQ(log_.calls.size(), 1u) << "the slices draw again";
  EXPECT_EQ(log_.calls[0].volume_texture, 0u) << "a new matrix is needed for the texture";
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(log_.calls[0].found[k]) << "the shader was made again";
  ASSERT_EQ(calls_.size(), 2u) << "and the bounding box";
}

TEST_F(Volume, AFailedBoundingBoxSaysSoAndAnswersInob) {
  t_object *x = volume();
  // This drops any box already made; a box still standing could be drawn without looking up the
  // class.
  object_method(x, gensym("dest_closing"));
  vek::surfaces::geometryClass() = gensym("surfacetest_no_geometry_class");
  zel::test::TestConsole console;
  // The draw method is called directly because frame() does not hand back its result.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(x, gensym("ob3d_draw")), vekCode("INOB"));
  EXPECT_TRUE(surfacetest::saw(console, "Unable to instantiate rvx.gl.geometry for bounding box."));
  // The next draw tries again.
  vek::surfaces::geometryClass() = gensym("rvx_gl_geometry");
  draw();
  EXPECT_EQ(calls_.size(), 2u);
}

// Objects answering "color" with fewer values than a colour, or none.
struct ShortColour {
  // The object header must be the first member, since the pointer to the struct is used as a
  // pointer to the object.
  t_object ob;
  float color[2];
  // Registered as the attribute's length, so changing it alters how many values "color" answers
  // with.
  t_atom_long count;
};

TEST(VolumeColour, AShortOrMissingColourLeavesWhite) {
  vek::test::startGl();
  // The static runs the registration once in the process, even if the test is repeated.
  static t_class *c = [] {
    t_class *k = class_new("volumetest_shortcolour", nullptr, nullptr, sizeof(ShortColour), nullptr, 0);
    class_addattr(k, attr_offset_array_new("color", gensym("float32"), 2, 0, nullptr, nullptr,
                                           offsetof(ShortColour, count), offsetof(ShortColour, color)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<ShortColour *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  // Neither value is 1, so a partly copied colour would show up in the comparison with white.
  x->color[0] = 0.25f;
  x->color[1] = 0.5f;
  const struct {
    t_atom_long count;
    t_object *object;
  } cases[] = {{2, &x->ob}, {0, &x->ob}};
  for (const auto &k : cases) {
    x->count = k.count;
    // Starting from 0 proves that colourOf writes the white itself.
    float rgb[3] = {0, 0, 0};
    vek::surfaces::colourOf(k.object, rgb);
    EXPECT_EQ(std::vector<float>(rgb, rgb + 3), (std::vector<float>{1, 1, 1})) << k.count;
  }
  float rgb[3] = {0, 0, 0};
  vek::surfaces::colourOf(nullptr, rgb);
  EXPECT_EQ(std::vector<float>(rgb, rgb + 3), (std::vector<float>{1, 1, 1}));
  object_free(x);
}

}  // namespace
