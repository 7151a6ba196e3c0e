// The video plane: its hidden grid shape, its texture filled from matrices,
// the settings it hands on, and what it shows in a frame.
#include <string>
#include <vector>

#include "tests/engine/objects/shapes/surfaces_testing.h"

namespace {

using surfacetest::getText;
using surfacetest::setText;
using surfacetest::typed;

class VideoPlane : public surfacetest::SurfaceFrame {
 protected:
  t_object *plane() { return make("rvx_gl_videoplane"); }
  // The texture is reached through the name the plane reports for it, as a patch would, and not
  // through the plane's fields.
  t_object *textureOf(t_object *x) {
    return static_cast<t_object *>(rvx_object_findregistered(object_attr_getsym(x, gensym("texturename"))));
  }
};

TEST_F(VideoPlane, ANewPlaneIsAWhiteSquareOfTwentyByTwentyVerticesShowingBlack) {
  t_object *x = plane();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "dim"), "20 20");
  EXPECT_EQ(getText(x, "color"), "1 1 1 1");
  frame();
  const gridtest::Views v = gridtest::viewsOf(gridtest::geometryOf(x));
  // 20 x 20 grid points, each stored once.
  ASSERT_EQ(v.vertices(), 400);
  // Both ends start far outside the plane, so the first vertex replaces them.
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (long k = 0; k < v.vertices(); ++k)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], v.position[(size_t)(3 * k + c)]);
      hi[c] = std::max(hi[c], v.position[(size_t)(3 * k + c)]);
    }
  EXPECT_FLOAT_EQ(lo[0], -1);
  EXPECT_FLOAT_EQ(lo[1], -1);
  EXPECT_FLOAT_EQ(hi[0], 1);
  EXPECT_FLOAT_EQ(hi[1], 1);
  // Filling the view, the black default image covers the blue erase colour.
  setText(x, "transform_reset", "2");
  frame();
  keep("new");
  // Cells read alpha first, so this is opaque black. An uncovered pixel would show the erase
  // colour, 255 0 0 255.
  EXPECT_EQ(vek::test::allCells(matrix_, "255 0 0 0"), "255 0 0 0");
}

TEST_F(VideoPlane, ATwoByTwoMatrixFillsTheFourQuadrants) {
  t_object *m = surfacetest::newMatrixOf((name_ + "_m").c_str(), 4, "char", {2, 2});
  ASSERT_NE(m, nullptr);
  owned_.push_back(m);
  const unsigned char colours[4][4] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {255, 255, 255, 0}};
  // k runs along the rows: k = 2 is column 0, row 1, the lower left quadrant.
  for (int k = 0; k < 4; ++k) surfacetest::setCell(m, k % 2, k / 2, colours[k]);
  for (const char *rect : {"1", "0"}) {
    t_object *x = plane();
    setText(x, "transform_reset", "2");
    // Without interpolation a pixel takes the colour of a single texel, which allows the exact
    // comparison below.
    setText(x, "interp", "0");
    setText(x, "rect_tex", rect);
    EXPECT_EQ(typed(x, "rvx_matrix", {name_ + "_m"}), KERR_NONE);
    frame();
    keep(std::string("quadrants") + rect);
    // Matrix row 0 is the upper row of the picture.
    const long at[4][2] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};
    // Each point is the centre of a 32 x 24 quadrant of the frame.
    for (int k = 0; k < 4; ++k) {
      const auto c = rgb(at[k][0], at[k][1]);
      EXPECT_EQ(c, (std::vector<int>{colours[k][1], colours[k][2], colours[k][3]})) << "quadrant " << k << " rect "
                                                                                    << rect;
    }
    EXPECT_EQ(getText(textureOf(x), "rectangle"), rect);
    // The plane was pushed last, after the matrix, so this removes the plane's entry and TearDown
    // will not free it twice. Freeing it now also leaves the next round's plane alone in the
    // frame.
    owned_.pop_back();
    object_free(x);
  }
}

TEST_F(VideoPlane, DimReachesTheInnerPlaneAndIsClippedToTwo) {
  t_object *x = plane();
  setText(x, "dim", "4 4");
  EXPECT_EQ(getText(x, "dim"), "4 4");
  frame();
  EXPECT_EQ(gridtest::viewsOf(gridtest::geometryOf(x)).vertices(), 16);
  // Each dimension is raised on its own, so both 1 and 0 become 2.
  setText(x, "dim", "1 0");
  EXPECT_EQ(getText(x, "dim"), "2 2");
}

TEST_F(VideoPlane, PreserveAspectSwitchesTheTransformResetAndBack) {
  const struct {
    std::vector<const char *> values;
    // Switching on gives 5 and switching off gives back the value held before. After a repeated 1
    // that value is 5 itself, so "1 1 0" ends at 5 and not at 2. A lone 0 has nothing to undo and
    // leaves 2.
    const char *after;
  } cases[] = {{{"1"}, "5"}, {{"1", "0"}, "2"}, {{"1", "1", "0"}, "5"}, {{"0"}, "2"}};
  for (const auto &c : cases) {
    t_object *x = plane();
    setText(x, "transform_reset", "2");
    std::string seq;
    for (const char *v : c.values) {
      setText(x, "preserve_aspect", v);
      seq += std::string(v) + " ";
    }
    EXPECT_EQ(getText(x, "transform_reset"), c.after) << seq;
  }
}

TEST_F(VideoPlane, SendtextureForwardsTheMessageWithTheRemainingAtoms) {
  t_object *x = plane();
  t_object *tex = textureOf(x);
  ASSERT_NE(tex, nullptr);
  // The first word becomes the message to the texture and the rest its arguments, so the texture
  // receives wrap with the one atom clampedge.
  EXPECT_EQ(typed(x, "sendtexture", {"wrap", "clampedge"}), KERR_NONE);
  EXPECT_EQ(getText(tex, "wrap"), "clampedge");
  // "filter" alone arrives without arguments, which sets nothing.
  setText(tex, "filter", "nearest");
  EXPECT_EQ(typed(x, "sendtexture", {"filter"}), KERR_NONE);
  EXPECT_EQ(getText(tex, "filter"), "nearest");
  // The filter stands at nearest here, so both directions of interp are visible as changes.
  setText(x, "interp", "1");
  EXPECT_EQ(getText(tex, "filter"), "linear");
  setText(x, "interp", "0");
  EXPECT_EQ(getText(tex, "filter"), "nearest");
}

TEST_F(VideoPlane, MatrixNamesAreCheckedBeforeTheTextureHearsThem) {
  t_object *x = plane();
  t_object *tex = textureOf(x);
  {
    zel::test::TestConsole console;
    // The call still returns no error for an unknown name; the failure shows only in the console.
    EXPECT_EQ(typed(x, "rvx_matrix", {"no_such_matrix_here"}), KERR_NONE);
    EXPECT_TRUE(surfacetest::saw(console, "rvx.gl.videoplane: couldn't get matrix object!"));
  }
  // The empty name goes on to the texture, which finds no matrix under it
  // and keeps its size.
  zel::test::TestConsole console;
  EXPECT_EQ(typed(x, "rvx_matrix", {""}), KERR_NONE);
  EXPECT_FALSE(surfacetest::saw(console, "couldn't get matrix object"));
  EXPECT_EQ(getText(tex, "dim"), "1 1");
  EXPECT_EQ(getText(x, "texture"), getText(x, "texturename"));
}

// A texture stand-in that records the typed messages it hears as
// "<selector> <atom count> <first atom>".
std::vector<std::string> g_heard;
// The object header is all the state it needs, since what it hears goes into g_heard.
struct Recorder {
  t_object ob;
};
// The class is looked up by name, so recorderClass() must have run before an object is made.
void *recorderNew(t_symbol *) { return rvx_object_alloc(rvx_class_findbyname(gensym("surfacetest_recorder"))); }
// The brackets tell an empty symbol from no symbol: one atom holding the empty name gives "[]",
// while no atoms, or a first atom of another type, give "[-]".
void recorderHeard(Recorder *, t_symbol *s, long argc, t_atom *argv) {
  std::string first = argc > 0 && atom_gettype(argv) == atomtype_sym ? std::string(atom_getsym(argv)->s_name) : "-";
  g_heard.push_back(std::string(s->s_name) + " " + std::to_string(argc) + " [" + first + "]");
}
void recorderClass() {
  // The static's initialiser runs once per process, so repeated calls do not register the class
  // again.
  static bool made = [] {
    void *c = rvx_class_new(gensym("surfacetest_recorder"), vek::glMethod(recorderNew), nullptr, sizeof(Recorder),
                            (long)atomtype_defsym, 0L);
    for (const char *m : {"rvx_matrix", "filter", "wrap"})
      rvx_class_addmethod(c, vek::glMethod(recorderHeard), m, RVX_METHOD_GIMME, 0L);
    rvx_class_register(c);
    return true;
  }();
  (void)made;
}

TEST_F(VideoPlane, TheTextureHearsMessagesAsTheyWereSent) {
  recorderClass();
  // The class name must be replaced before the plane is made, because the plane creates its
  // texture at that point. SurfaceFrame's TearDown puts the usual class back.
  vek::surfaces::textureClass() = gensym("surfacetest_recorder");
  t_object *x = plane();
  ASSERT_NE(x, nullptr);
  // Drops whatever the plane sent to its texture while being created.
  g_heard.clear();
  const struct {
    const char *selector;
    std::vector<std::string> words;
    const char *heard;
  } cases[] = {{"sendtexture", {"filter"}, "filter 0 [-]"},
               {"sendtexture", {"wrap", "clamp"}, "wrap 1 [clamp]"},
               {"rvx_matrix", {""}, "rvx_matrix 1 []"}};
  for (const auto &c : cases) {
    g_heard.clear();
    EXPECT_EQ(typed(x, c.selector, c.words), KERR_NONE);
    EXPECT_EQ(g_heard, std::vector<std::string>{c.heard}) << c.selector;
  }
}

TEST_F(VideoPlane, MakeLayerBlendsWithoutDepthAndKeepsTheAspect) {
  t_object *x = plane();
  object_method(x, gensym("make_layer"));
  EXPECT_EQ(getText(x, "preserve_aspect"), "1");
  EXPECT_EQ(getText(x, "blend_enable"), "1");
  EXPECT_EQ(getText(x, "depth_enable"), "0");
  // Not a separate setting of the layer: 5 is the value that switching preserve_aspect on gives.
  EXPECT_EQ(getText(x, "transform_reset"), "5");
}

TEST_F(VideoPlane, WithoutATextureCreationSaysSoAndTheSettersOnlyStore) {
  // No class is registered under this name, so creating the texture fails while the plane itself
  // is still made.
  vek::surfaces::textureClass() = gensym("surfacetest_no_texture_class");
  zel::test::TestConsole console;
  t_object *x = plane();
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(surfacetest::saw(console, "rvx.gl.videoplane: could not create texture"));
  EXPECT_EQ(getText(x, "texturename"), "");
  for (const char *name : {"interp", "rect_tex"}) {
    setText(x, name, "0");
    EXPECT_EQ(getText(x, name), "0") << name;
  }
  setText(x, "colormode", "uyvy");
  EXPECT_EQ(getText(x, "colormode"), "uyvy");
  t_object *m = surfacetest::newMatrixOf((name_ + "_m").c_str(), 4, "char", {2, 2});
  owned_.push_back(m);
  // A valid matrix and a well-formed message both return no error although there is no texture to
  // receive them.
  EXPECT_EQ(typed(x, "rvx_matrix", {name_ + "_m"}), KERR_NONE);
  EXPECT_EQ(typed(x, "sendtexture", {"filter", "nearest"}), KERR_NONE);
  // It still draws its plane, white without a texture.
  setText(x, "transform_reset", "2");
  frame();
  // With no texture the plane shows its own colour, 1 1 1 1, where a new plane with its default
  // image shows black.
  EXPECT_EQ(vek::test::allCells(matrix_, "255 255 255 255"), "255 255 255 255");
}

}  // namespace
