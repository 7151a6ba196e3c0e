// The path object: its attributes, point and auxiliary messages, contours,
// matrix input, the line strip it caches, its handles, bounds and
// construction, with frames of 64 x 48 drawn by a render of the test's name.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/path_internal.h"
#include "engine/objects/path/path_links_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"
#include "tests/support/test_console.h"

namespace {

using gridtest::consoleTexts;
using gridtest::geometryOf;
using gridtest::getText;
using gridtest::send;
using gridtest::viewsOf;
using scenetest::setText;

// A null pointer and zero count let atom_setparse allocate the array itself, so it has to go back
// through sysmem_freeptr once the vector holds its own copy. Text without atoms gives an empty
// vector.
std::vector<t_atom> atomsOf(const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text);
  std::vector<t_atom> out(a, a + n);
  if (a) sysmem_freeptr(a);
  return out;
}

// The message with its atoms from the text, as a patcher sends it.
t_zel_err msg(void *x, const char *selector, const char *text = "") {
  std::vector<t_atom> a = atomsOf(text);
  t_symbol *s = gensym(selector);
  // The symbol goes in twice, first to choose the method and then as the selector argument the
  // method receives. Count and result travel as pointer-sized values, hence the casts through
  // t_ptr_int. An empty vector is passed as a null pointer with count 0.
  return (t_zel_err)(t_ptr_int)object_method(x, s, s, (void *)(t_ptr_int)a.size(), a.empty() ? nullptr : a.data());
}

// The atoms "getpoint" or "gethandle" answers, as doubles; empty for none.
std::vector<double> answer(void *x, const char *selector, long index) {
  t_atom in, rv;
  atom_setlong(&in, index);
  // Presetting a plain number means a method that reports success without writing an answer fails
  // the object test below, instead of leaving an uninitialised atom to be read.
  atom_setlong(&rv, 0);
  std::vector<double> out;
  if (object_method_typed(x, gensym(selector), 1, &in, &rv) != KERR_NONE) return out;
  if (atom_gettype(&rv) != atomtype_obj) return out;
  auto *o = static_cast<t_object *>(atom_getobj(&rv));
  long n = 0;
  t_atom *a = nullptr;
  // The values come back in an array allocated for the caller, and the answering object belongs to
  // the caller too, so both are freed after the numbers are copied out.
  object_getvalueof(o, &n, &a);
  for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
  if (a) sysmem_freeptr(a);
  object_free(o);
  return out;
}

std::vector<double> pointOf(void *x, long index) { return answer(x, "getpoint", index); }

class Path : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    // This runs before each test, so the class initialisation has to report success when it is
    // called again in the same process.
    ASSERT_EQ(rvx_gl_path_init(), KERR_NONE);
  }
  t_rvx_gl_path *path() {
    // The path is created in the drawing context called name_, which is what lets frame() draw it.
    // A failed construction returns null and is not added to owned_.
    auto *x = static_cast<t_rvx_gl_path *>(rvx_object_new(gensym("rvx_gl_path"), gensym(name_.c_str())));
    if (x) owned_.push_back(&x->ob);
    return x;
  }
  // A path from (0, 0, 0) to (1, 0, 0), unlit and in front of the camera.
  t_rvx_gl_path *twoPoints() {
    // EXPECT is used here because ASSERT returns without a value and so cannot stand in a function
    // that returns a pointer.
    t_rvx_gl_path *x = path();
    EXPECT_EQ(msg(x, "append", "0 0 0"), KERR_NONE);
    EXPECT_EQ(msg(x, "append", "1 0 0"), KERR_NONE);
    return x;
  }
};

constexpr t_zel_err kEror = vekCode("EROR");

TEST_F(Path, AttributesStoreWhatTheirSettersAllow) {
  struct Case {
    const char *before, *beforeValue;  // set first, when given
    const char *name, *value, *expected;
  };
  // evalout is held between evalin and 1: after evalin 0.5 a value of 0.2 becomes 0.5, and 3
  // becomes 1. evalin is held between 0 and 1, and segments is at least 1. pointcount and closed
  // ignore what is written and still read 0 on an empty path.
  const Case cases[] = {
      {"evalin", "0.5", "evalout", "0.2", "0.5"}, {nullptr, nullptr, "evalin", "1.5", "1"},
      {nullptr, nullptr, "evalin", "-2", "0"},    {"evalin", "0.25", "evalout", "3", "1"},
      {nullptr, nullptr, "evalout", "0.75", "0.75"}, {nullptr, nullptr, "segments", "0", "1"},
      {nullptr, nullptr, "segments", "-7", "1"},  {nullptr, nullptr, "segments", "5", "5"},
      {nullptr, nullptr, "pointcount", "4", "0"}, {nullptr, nullptr, "closed", "1", "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    // Each case takes a new path, since an evalin left by an earlier case would move the lower
    // limit of evalout.
    t_rvx_gl_path *x = path();
    if (c.before) setText(x, c.before, c.beforeValue);
    setText(x, c.name, c.value);
    EXPECT_EQ(getText(x, c.name), c.expected);
  }
}

TEST_F(Path, ShapeAttributesRaiseTheDirtyFlagOnlyWithAValue) {
  const std::array<std::pair<const char *, const char *>, 6> attrs = {
      {{"joinstyle", "cut"}, {"pathstyle", "tube"}, {"normgen", "facet"}, {"extrudescale", "2 3"},
       {"texturemode", "3"}, {"endcap", "0"}}};
  t_rvx_gl_path *x = path();
  for (const auto &a : attrs) {
    SCOPED_TRACE(a.first);
    // The flag is lowered by hand because construction or the attribute before this one may have
    // raised it, which would hide what this setter does.
    x->dirty = 0;
    // Zero atoms with a null pointer is a legal call on a setter; it has to return before it reads
    // an atom or asks for a rebuild.
    object_attr_setvalueof(x, gensym(a.first), 0, nullptr);
    EXPECT_EQ(x->dirty, 0);
    setText(x, a.first, a.second);
    EXPECT_EQ(x->dirty, 1);
    EXPECT_EQ(getText(x, a.first), a.second);
  }
}

// Both attributes are read after each message, so they must reflect the current points and not a
// value stored earlier. Deleting one of three points gives 2, and clear drops the closed state
// together with the points.
TEST_F(Path, PointcountAndClosedFollowTheEvaluator) {
  t_rvx_gl_path *x = path();
  for (const char *p : {"0 0 0", "1 0 0", "1 1 0"}) ASSERT_EQ(msg(x, "append", p), KERR_NONE);
  EXPECT_EQ(getText(x, "pointcount"), "3");
  EXPECT_EQ(getText(x, "closed"), "0");
  EXPECT_EQ(msg(x, "closepath"), KERR_NONE);
  EXPECT_EQ(getText(x, "closed"), "1");
  EXPECT_EQ(msg(x, "delete", "0"), KERR_NONE);
  EXPECT_EQ(getText(x, "pointcount"), "2");
  EXPECT_EQ(msg(x, "clear"), KERR_NONE);
  EXPECT_EQ(getText(x, "pointcount"), "0");
  EXPECT_EQ(getText(x, "closed"), "0");
}

TEST_F(Path, AppendWithOneValueTakesTheDefaultsForTheOtherNine) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "2.5"), KERR_NONE);
  // The answer has eleven numbers: the index, then x, y, z, four colour values, two scales and the
  // orientation. Colour and scale default to 1, the rest to 0.
  EXPECT_EQ(pointOf(x, 0), (std::vector<double>{0, 2.5, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(Path, InsertPlacesThePointAndRefusesAnIndexPastTheEnd) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "1"), KERR_NONE);
  ASSERT_EQ(msg(x, "append", "2"), KERR_NONE);
  // The order builds up as 1 2, then 1 7 2 after inserting at index 1, then 9 1 7 2 after the
  // negative index. With four points, index 5 is refused and the count stays 4.
  ASSERT_EQ(msg(x, "insert", "1 7"), KERR_NONE);
  // A negative index is the front.
  ASSERT_EQ(msg(x, "insert", "-5 9"), KERR_NONE);
  std::vector<double> xs;
  // at() throws when getpoint gave nothing, so a missing point ends the test as a failure and does
  // not read past an empty vector.
  for (long i = 0; i < 4; ++i) xs.push_back(pointOf(x, i).at(1));
  EXPECT_EQ(xs, (std::vector<double>{9, 1, 7, 2}));
  zel::test::TestConsole console;
  EXPECT_EQ(msg(x, "insert", "5 3"), kEror);
  EXPECT_EQ(consoleTexts(console), std::vector<std::string>{"rvx.gl.path: index out of bounds"});
  EXPECT_EQ(getText(x, "pointcount"), "4");
}

// A missing argument is reported through the return code alone, unlike an index out of bounds,
// which also posts to the console.
TEST_F(Path, AppendAndInsertWithoutArgumentsRefuseSilently) {
  t_rvx_gl_path *x = path();
  zel::test::TestConsole console;
  EXPECT_EQ(msg(x, "append"), kEror);
  EXPECT_EQ(msg(x, "insert"), kEror);
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(getText(x, "pointcount"), "0");
}

// On an empty path these messages succeed without effect, and above all leave dirty at 0 so that
// no rebuild is asked for. A wrong index on a path that has points is an error instead, as
// EditAndEdithandleChangeOnePoint shows.
TEST_F(Path, EditingMessagesAreIgnoredWhileThePathIsEmpty) {
  t_rvx_gl_path *x = path();
  struct Case {
    const char *selector, *args;
  };
  const Case cases[] = {{"delete", "0"}, {"edit", "0 1 2 3"}, {"edithandle", "0 1 1 1"}, {"calchandles", ""},
                        {"closepath", ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selector);
    x->dirty = 0;
    EXPECT_EQ(msg(x, c.selector, c.args), KERR_NONE);
    EXPECT_EQ(x->dirty, 0);
    EXPECT_EQ(getText(x, "pointcount"), "0");
    EXPECT_EQ(getText(x, "closed"), "0");
  }
  EXPECT_TRUE(pointOf(x, 0).empty());
}

TEST_F(Path, EditAndEdithandleChangeOnePoint) {
  t_rvx_gl_path *x = twoPoints();
  ASSERT_EQ(msg(x, "edit", "1 4 5 6"), KERR_NONE);
  EXPECT_EQ(pointOf(x, 1), (std::vector<double>{1, 4, 5, 6, 1, 1, 1, 1, 1, 1, 0}));
  ASSERT_EQ(msg(x, "edithandle", "0 0.5 0.25 0"), KERR_NONE);
  // A handle is answered in the same eleven-number layout as a point, so its position is in
  // numbers 1 to 3.
  const std::vector<double> h = answer(x, "gethandle", 0);
  ASSERT_EQ(h.size(), 11u);
  EXPECT_EQ(h[1], 0.5);
  EXPECT_EQ(h[2], 0.25);
  EXPECT_EQ(h[3], 0);
  // An index the evaluator does not have comes back as its error.
  EXPECT_NE(msg(x, "edit", "9 1 1 1"), KERR_NONE);
}

TEST_F(Path, AuxiliaryValuesNeedAPath) {
  t_rvx_gl_path *x = path();
  zel::test::TestConsole console;
  EXPECT_EQ(msg(x, "addcolor", "1 0 0 1"), kEror);
  EXPECT_EQ(consoleTexts(console),
            std::vector<std::string>{"rvx.gl.path: adding or setting values requires a valid path"});
  // The auxiliary bit must not be raised by a refused message, or a later path would count as
  // coloured without any colour having been given.
  EXPECT_EQ(x->aux, 0);
}

TEST_F(Path, SetcolorWithoutValuesMarksColoursAndKeepsThePoint) {
  t_rvx_gl_path *x = path();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(msg(x, "append", (std::to_string(i) + " 1 2").c_str()), KERR_NONE);
  const std::vector<double> before = pointOf(x, 3);
  x->dirty = 0;
  // With an index and no values, the message still sets the colour bit and requests a rebuild,
  // because the strip now has to carry colours, while the stored point is unchanged.
  EXPECT_EQ(msg(x, "setcolor", "3"), KERR_NONE);
  EXPECT_EQ(x->aux & PATH_AUX_COLOR, PATH_AUX_COLOR);
  EXPECT_EQ(x->dirty, 1);
  EXPECT_EQ(pointOf(x, 3), before);
}

TEST_F(Path, AuxiliaryMessagesReplaceTheirAtoms) {
  struct Case {
    const char *selector, *args;
    long index;
    std::vector<double> expected;
    t_atom_long bit;
  };
  // The add messages work on the last point, index 2 of three, and the set messages take an index
  // first. Values left out keep what the point had: addcolor 0.5 0.25 leaves blue and alpha at 1.
  // Values beyond the fourth colour are dropped, so the 9 is ignored, and index -3 means point 0.
  const Case cases[] = {
      {"addcolor", "0.5 0.25", 2, {2, 2, 0, 0, 0.5, 0.25, 1, 1, 1, 1, 0}, PATH_AUX_COLOR},
      {"setcolor", "0 0 1 0 0.5 9", 0, {0, 0, 0, 0, 0, 1, 0, 0.5, 1, 1, 0}, PATH_AUX_COLOR},
      {"addscale", "2 3", 2, {2, 2, 0, 0, 1, 1, 1, 1, 2, 3, 0}, PATH_AUX_SCALE},
      {"setscale", "1 4", 1, {1, 1, 0, 0, 1, 1, 1, 1, 4, 1, 0}, PATH_AUX_SCALE},
      {"addorient", "45", 2, {2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 45}, PATH_AUX_ORIENT},
      {"setorient", "1 90", 1, {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 90}, PATH_AUX_ORIENT},
      {"setorient", "-3 30", 0, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 30}, PATH_AUX_ORIENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.selector) + " " + c.args);
    t_rvx_gl_path *x = path();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(msg(x, "append", std::to_string(i).c_str()), KERR_NONE);
    EXPECT_EQ(msg(x, c.selector, c.args), KERR_NONE);
    EXPECT_EQ(pointOf(x, c.index), c.expected);
    // The whole mask is compared, so a message that raised another kind's bit as well would fail.
    EXPECT_EQ(x->aux, c.bit);
  }
}

TEST_F(Path, ContoursStoreTheirPointsClosedFlagAndEdgeNormals) {
  struct Case {
    const char *numbers;
    t_atom_long points, closed, edges;
    std::vector<double> normals;
  };
  const double h = std::sqrt(0.5);
  // An edge (dx, dy) has the normal (dy, -dx) divided by its length. In the first case the last
  // point repeats the first, so it is dropped and the contour counts as closed with three points.
  // Its closing edge from (1, 1) to (0, 0) is (-1, -1), which gives (-h, h). An open contour has
  // one edge fewer than points.
  const Case cases[] = {
      {"0 0 1 0 1 1 0 0", 3, 1, 3, {0, -1, 1, 0, -h, h}},
      {"0 0 1 0 1 1", 3, 0, 2, {0, -1, 1, 0}},
      // An odd last number is stored but not used.
      {"0 0 1 0 1 1 7", 3, 0, 2, {0, -1, 1, 0}},
      // A zero-length edge takes the normal before it, the first one (0, 1).
      {"0 0 1 0 1 0 1 1", 4, 0, 3, {0, -1, 0, -1, 1, 0}},
      {"2 2 2 2 3 2", 3, 0, 2, {0, 1, 0, -1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.numbers);
    t_rvx_gl_path *x = path();
    x->dirty = 0;
    EXPECT_EQ(msg(x, "addcontour", c.numbers), KERR_NONE);
    EXPECT_EQ(x->contour_points, c.points);
    EXPECT_EQ(x->contour_closed, c.closed);
    EXPECT_EQ(x->contour_edges, c.edges);
    ASSERT_NE(x->contour_normals, nullptr);
    for (size_t i = 0; i < c.normals.size(); ++i) EXPECT_NEAR(x->contour_normals[i], c.normals[i], 1e-12) << i;
    // Adding a contour switches pathstyle by itself; the test never sets that attribute.
    EXPECT_EQ(getText(x, "pathstyle"), "contour");
    EXPECT_EQ(x->dirty, 1);
  }
}

TEST_F(Path, AContourOfFewerThanTwoPointsIsRefused) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "addcontour", "0 0 1 0"), KERR_NONE);
  zel::test::TestConsole console;
  // Three numbers make one whole point, too few for an edge. The refusal has to come before the
  // stored contour is touched. The message without arguments further down is accepted and changes
  // nothing.
  EXPECT_EQ(msg(x, "addcontour", "0 0 1"), kEror);
  EXPECT_EQ(consoleTexts(console), std::vector<std::string>{"rvx.gl.path: need at least two points to define a contour"});
  EXPECT_EQ(x->contour_points, 2) << "the old contour stays";
  EXPECT_EQ(msg(x, "addcontour"), KERR_NONE);
  EXPECT_EQ(x->contour_points, 2);
}

// A registered float32 (or other) matrix of n cells, cell i plane k = i + k / 10.
t_object *inputMatrix(const char *name, t_symbol *type, long planes, long n) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = type;
  info.dimcount = 1;
  info.dim[0] = n;
  info.planecount = planes;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  // The info is read back from the matrix because the fill below steps by dimstride, which is the
  // matrix's own layout and was not set here.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (type == _rvx_sym_float32)
    for (long i = 0; i < n; ++i)
      for (long k = 0; k < planes; ++k)
        reinterpret_cast<float *>(data + i * info.dimstride[0])[k] = (float)i + (float)k / 10.f;
  // The registered pointer is the one handed out, and the caller frees it. The name is how the
  // path's rvx_matrix message finds the matrix.
  return static_cast<t_object *>(rvx_object_register(m, gensym(name)));
}

TEST_F(Path, AOnePlaneMatrixFillsTheOtherPlanesWithDefaults) {
  t_object *m = inputMatrix("pathtest_one", _rvx_sym_float32, 1, 3);
  ASSERT_NE(m, nullptr);
  t_rvx_gl_path *x = path();
  EXPECT_EQ(msg(x, "rvx_matrix", "pathtest_one"), KERR_NONE);
  EXPECT_EQ(getText(x, "pointcount"), "3");
  // Cell 2 holds the single value 2, which becomes x. No plane supplies colour, scale or
  // orientation, so those take the append defaults and no auxiliary bit is set.
  EXPECT_EQ(pointOf(x, 2), (std::vector<double>{2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(x->aux, 0);
  object_free(m);
}

TEST_F(Path, AMatrixOfTwelvePlanesFillsNothingAndSetsEveryAuxiliaryBit) {
  t_object *m = inputMatrix("pathtest_twelve", _rvx_sym_float32, 12, 2);
  ASSERT_NE(m, nullptr);
  t_rvx_gl_path *x = path();
  EXPECT_EQ(msg(x, "rvx_matrix", "pathtest_twelve"), KERR_NONE);
  const std::vector<double> p = pointOf(x, 1);
  ASSERT_EQ(p.size(), 11u);
  // Ten planes are used, in the order of a point's values, and planes 10 and 11 are ignored. Cell
  // 1 plane k holds 1 + k / 10, so x is 1 and the orientation is 1.9. The tolerance allows for
  // float storage.
  for (long k = 0; k < 10; ++k) EXPECT_NEAR(p[1 + k], 1 + k / 10.0, 1e-6) << k;
  EXPECT_EQ(x->aux, PATH_AUX_COLOR | PATH_AUX_SCALE | PATH_AUX_ORIENT);
  // The flag takes x, y and z alone; the bits already set stay.
  t_object *four = inputMatrix("pathtest_four", _rvx_sym_float32, 4, 1);
  // Cell 0 holds 0, 0.1, 0.2 and 0.3. With the flag set, the 0.3 does not become red, which
  // returns to its default of 1; the previous point 0 had red 0.3, so the new matrix has replaced
  // it.
  EXPECT_EQ(msg(x, "rvx_matrix", "pathtest_four 1"), KERR_NONE);
  const std::vector<double> want = {0, 0, 0.1, 0.2, 1, 1, 1, 1, 1, 1, 0};
  const std::vector<double> got = pointOf(x, 0);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << k;
  EXPECT_EQ(x->aux, PATH_AUX_COLOR | PATH_AUX_SCALE | PATH_AUX_ORIENT);
  object_free(four);
  object_free(m);
}

TEST_F(Path, MatrixInputRefusesOtherTypesAndUnknownNames) {
  t_object *m = inputMatrix("pathtest_char", gensym("char"), 4, 2);
  ASSERT_NE(m, nullptr);
  t_rvx_gl_path *x = path();
  {
    // Each refusal has a console of its own, so that its single message can be compared exactly.
    zel::test::TestConsole console;
    EXPECT_EQ(msg(x, "rvx_matrix", "pathtest_char"), kEror);
    EXPECT_EQ(consoleTexts(console), std::vector<std::string>{"rvx.gl.path: please give me matrices of type float32."});
  }
  {
    zel::test::TestConsole console;
    EXPECT_EQ(msg(x, "rvx_matrix", "pathtest_nosuch"), kEror);
    EXPECT_EQ(consoleTexts(console), std::vector<std::string>{"rvx.gl.path: couldn't get matrix object pathtest_nosuch."});
  }
  EXPECT_EQ(getText(x, "pointcount"), "0");
  object_free(m);
}

// The default of 20 segments for the one span gives 20 + 1 = 21 vertices. The path runs from x = 0
// to 1, so vertex k lies at k / 20.
TEST_F(Path, TwoPointsGiveALineStripOfSegmentsPlusOneVertices) {
  t_rvx_gl_path *x = twoPoints();
  frame();
  const gridtest::Views v = viewsOf(geometryOf(x));
  ASSERT_EQ(v.vertices(), 21);
  EXPECT_EQ(v.primitive, GL_LINE_STRIP);
  for (long k = 0; k < 21; ++k) EXPECT_NEAR(v.position[(size_t)k * 3], k / 20.0, 1e-6) << k;
  EXPECT_TRUE(v.color.empty() || v.color.size() == 21u * 4);
}

TEST_F(Path, EvalInAndOutDrawTheMiddleHalf) {
  t_rvx_gl_path *x = twoPoints();
  setText(x, "evalin", "0.25");
  setText(x, "evalout", "0.75");
  frame();
  const gridtest::Views v = viewsOf(geometryOf(x));
  // The vertex count is checked only as a range, but its lower limit has to hold before the first
  // and last positions are read. On this path x equals the evaluation position, so the ends must
  // be 0.25 and 0.75.
  ASSERT_GE(v.vertices(), 2);
  ASSERT_LE(v.vertices(), 21);
  EXPECT_NEAR(v.position[0], 0.25, 1e-6);
  EXPECT_NEAR(v.position[(size_t)(v.vertices() - 1) * 3], 0.75, 1e-6);
  for (long k = 0; k < v.vertices(); ++k) {
    EXPECT_GE(v.position[(size_t)k * 3], 0.25f - 1e-6f);
    EXPECT_LE(v.position[(size_t)k * 3], 0.75f + 1e-6f);
  }
}

TEST_F(Path, ColouredPointsColourTheStrip) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "0 0 0 1 0 0 1"), KERR_NONE);
  ASSERT_EQ(msg(x, "append", "1 0 0 0 0 1 1"), KERR_NONE);
  // Point 0 is already red; the message makes sure the colour bit is set, so that the strip is
  // built with colours.
  ASSERT_EQ(msg(x, "setcolor", "0 1 0 0 1"), KERR_NONE);
  setText(x, "segments", "4");
  frame();
  const gridtest::Views v = viewsOf(geometryOf(x));
  ASSERT_EQ(v.vertices(), 5);
  ASSERT_EQ(v.color.size(), 5u * 4);
  for (long k = 0; k < 5; ++k) {
    // Colour is interpolated linearly over the four segments: vertex 1 has red 0.75 and blue 0.25,
    // vertex 4 is fully blue.
    EXPECT_NEAR(v.color[(size_t)k * 4], 1 - k / 4.0, 1e-6) << k;
    EXPECT_NEAR(v.color[(size_t)k * 4 + 1], 0, 1e-6) << k;
    EXPECT_NEAR(v.color[(size_t)k * 4 + 2], k / 4.0, 1e-6) << k;
  }
}

TEST_F(Path, DrawsBetweenChangesReuseTheCachedGeometry) {
  t_rvx_gl_path *x = twoPoints();
  frame();
  frame();
  frame();
  // builds counts rebuilds of the geometry. Three frames with no change in between cost one build,
  // and each later step in this test adds exactly one.
  EXPECT_EQ(x->builds, 1);
  const t_rvx_gl_geometry *first = geometryOf(x);
  ASSERT_NE(first, nullptr);
  send(x, "dest_changed");
  frame();
  EXPECT_EQ(x->builds, 2) << "a changed destination rebuilds";
  ASSERT_EQ(msg(x, "append", "2 0 0"), KERR_NONE);
  frame();
  EXPECT_EQ(x->builds, 3);
  // Three points make two spans of 20 segments, so 2 * 20 + 1 = 41 vertices.
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 41);
  // A closing destination drops the geometry at once, not at the next draw, so the pointer must
  // read null before the following frame builds a new one.
  send(x, "dest_closing");
  EXPECT_EQ(geometryOf(x), nullptr);
  frame();
  EXPECT_EQ(x->builds, 4);
  EXPECT_NE(geometryOf(x), nullptr);
}

TEST_F(Path, OnePointDrawsNothingAndAnUnknownStyleAnEmptyStrip) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "0 0 0"), KERR_NONE);
  frame();
  EXPECT_EQ(geometryOf(x), nullptr);
  frame();
  // A draw with too few points does not count as a build, however many frames pass.
  EXPECT_EQ(x->builds, 0);
  t_rvx_gl_path *y = twoPoints();
  setText(y, "pathstyle", "tube");
  frame();
  EXPECT_GT(viewsOf(geometryOf(y)).vertices(), 0);
  // The field is written directly, past the attribute's setter, so dirty has to be raised by hand
  // or the tube would stay cached.
  y->pathstyle = gensym("spiral");
  y->dirty = 1;
  frame();
  ASSERT_NE(geometryOf(y), nullptr);
  EXPECT_EQ(viewsOf(geometryOf(y)).vertices(), 0) << "an unknown style takes a fresh, empty strip";
}

// The mode's callbacks are in place while a texture mode is on; mode 0
// takes them away.
TEST_F(Path, TheTextureModeIsHandedOnAtEveryDraw) {
  t_rvx_gl_path *x = twoPoints();
  setText(x, "texturemode", "3");
  frame();
  ASSERT_NE(_gle_gc, nullptr);
  // The callback sits in the global _gle_gc, which is checked after a draw has set it. It is kept
  // here to show that mode 1 installs a different function from mode 3.
  const t_gle_vertex_callback cylinder = _gle_gc->vertex;
  EXPECT_NE(cylinder, nullptr);
  setText(x, "texturemode", "0");
  frame();
  EXPECT_EQ(_gle_gc->vertex, nullptr);
  setText(x, "texturemode", "1");
  frame();
  EXPECT_NE(_gle_gc->vertex, nullptr);
  EXPECT_NE(_gle_gc->vertex, cylinder);
  // The texture mode is global and outlives the path, so it is switched off here to keep its
  // callbacks out of later tests.
  gleTextureMode(0);
}

std::vector<float> boundsOf(void *x) {
  // The six values are the minimum x, y, z followed by the maximum x, y, z.
  std::vector<float> b(6, 0.f);
  object_attr_getfloat_array(x, gensym("bounds"), 6, b.data());
  return b;
}

TEST_F(Path, AFlatPathGetsBoundsOfTheExtrudeScaleAcrossItsPlane) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "-1 0 0"), KERR_NONE);
  ASSERT_EQ(msg(x, "append", "1 2 0"), KERR_NONE);
  setText(x, "extrudescale", "0.5 0.5");
  setText(x, "boundcalc", "1");
  EXPECT_EQ(x->bounds_pending, 1);
  frame();
  // The points span x from -1 to 1 and y from 0 to 2 but have no depth, so z takes the extrude
  // scale of 0.5 to either side. Turning boundcalc on only marks the bounds as pending; the draw
  // computes them and clears the mark.
  EXPECT_EQ(boundsOf(x), (std::vector<float>{-1, 0, -0.5f, 1, 2, 0.5f}));
  EXPECT_EQ(x->bounds_pending, 0);
}

TEST_F(Path, ASampleBufferThatCannotBeHadLeavesTheChangePending) {
  t_rvx_gl_path *x = twoPoints();
  frame();
  ASSERT_NE(geometryOf(x), nullptr);
  // Fail each allocation of a rebuilding draw in turn until the draw that
  // failed leaves the change pending: that is the sample buffer's.
  bool seen = false;
  for (int skip = 0; skip < 200 && !seen; ++skip) {
    // The attribute is set again on every turn because a draw that succeeds clears dirty, and
    // without a change the next draw would reuse its cache and allocate no sample buffer.
    setText(x, "segments", "10");
    zel::sysmem::failAllocationAfter(skip);
    // The draw message is sent directly, so the countdown covers the path's own allocations and
    // not those of a whole frame. The failure is switched off right afterwards, before the checks
    // or the next setText can run into it.
    send(x, "ob3d_draw");
    zel::sysmem::failAllocationAfter(-1);
    seen = x->dirty == 1;
    if (seen) EXPECT_EQ(geometryOf(x), nullptr);
  }
  ASSERT_TRUE(seen);
  // With allocation working again, the pending change is picked up without another message: 10
  // segments give 11 vertices.
  frame();
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 11);
  EXPECT_EQ(x->dirty, 0);
}

TEST_F(Path, SampleBoundsOverflowingALongAreRefused) {
  struct Case {
    long points, segments, bound;
  };
  // The bound is (points - 1) * segments + 1, with segments taken as at least 1: 999 * 20 + 1 =
  // 19981, and 5 points with 0 segments give 5. No points give 0. The refusal is -1, and it also
  // meets LONG_MAX / 40 points with one segment, where the count itself would still fit a long.
  // The last case needs a 64-bit long.
  const Case cases[] = {{0, 20, 0},   {1, 20, 1},   {2, 20, 21},      {3, 1, 3},
                        {5, 0, 5},    {1000, 20, 19981}, {LONG_MAX / 2, 4, -1}, {LONG_MAX / 40, 1, -1},
                        {1L << 40, 1L << 30, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(rvx_gl_path_sample_bound(c.points, c.segments), c.bound) << c.points << " x " << c.segments;
}

// The unlit strip in red across the middle of the frame; the corners stay
// erased.
TEST_F(Path, ALineStripShowsInTheFrame) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "-1 0 0"), KERR_NONE);
  ASSERT_EQ(msg(x, "append", "1 0 0"), KERR_NONE);
  setText(x, "color", "1 0 0 1");
  setText(x, "position", "0 0 -2");
  setText(x, "line_width", "3");
  frame();
  keep("line");
  bool red = false;
  // The colour arguments run alpha, red, green, blue. The line lies near row 24, the middle of 48,
  // and a few rows are searched because the exact rows covered depend on rasterising.
  for (long py = 22; py <= 26 && !red; ++py) red = near(32, py, 255, 255, 0, 0);
  EXPECT_TRUE(red) << vek::test::cell(matrix_, 32, 24);
  EXPECT_TRUE(near(32, 4, 255, 0, 0, 0));
  EXPECT_TRUE(near(2, 2, 255, 0, 0, 0));
}

// A one-point path draws no strip, but its handle's sphere shows.
TEST_F(Path, TheHandleOfAOnePointPathIsDrawn) {
  t_rvx_gl_path *x = path();
  ASSERT_EQ(msg(x, "append", "0 0 0"), KERR_NONE);
  setText(x, "position", "0 0 -2");
  frame();
  // This first frame shows that the centre is black while handles are off, so the red found later
  // must come from drawhandles. The geometry stays null throughout, since handles are drawn apart
  // from the strip.
  EXPECT_TRUE(near(32, 24, 255, 0, 0, 0)) << "no handles asked for";
  setText(x, "drawhandles", "1");
  frame();
  keep("handle");
  EXPECT_TRUE(near(32, 24, 255, 255, 0, 0)) << "the handle's sphere is red";
  EXPECT_TRUE(near(2, 2, 255, 0, 0, 0));
  EXPECT_EQ(geometryOf(x), nullptr);
}

TEST_F(Path, WithoutTheBoxClassTheConstructorPostsAndGoesOn) {
  // The console has to exist before the path, as the line is posted during construction. The line
  // is searched for among all that were posted, so other messages do not matter.
  zel::test::TestConsole console;
  t_rvx_gl_path *x = path();
  ASSERT_NE(x, nullptr);
  const std::vector<std::string> lines = consoleTexts(console);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "rvx.gl.path: unable to instantiate rvx.path class"), lines.end());
  EXPECT_NE(x->evaluator, nullptr);
}

TEST_F(Path, WithoutTheEvaluatorClassThereIsNoObject) {
  rvx_gl_path_set_evaluator_class(gensym("pathtest_no_such_class"));
  zel::test::TestConsole console;
  void *x = rvx_object_new(gensym("rvx_gl_path"), gensym(name_.c_str()));
  // The evaluator class name is shared by all paths, so it is put back straight after the attempt
  // and before any check; otherwise later tests could not construct a path. Without an evaluator
  // the constructor returns null, whereas a missing box class is only posted.
  rvx_gl_path_set_evaluator_class(gensym("rvx_path"));
  EXPECT_EQ(x, nullptr);
  const std::vector<std::string> lines = consoleTexts(console);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "could not allocate internal rvx.path!"), lines.end());
}

}  // namespace
