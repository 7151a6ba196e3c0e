// The pixel image: creation, single pixels, whole-image operations, reading
// files and surfaces, and exchanging pixels with named matrices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "tests/graphics/pixels_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/attribute.h"
#include "zel/object_attr.h"

namespace {

using zel::test::Arg;
using zel::test::ask;
using zel::test::numbers;
using zel::test::send;

// Drives the scripted pixel image through messages, then compares the answers with its size
// fields, its surface and its raw bytes. Pixels lie in memory as blue, green, red, alpha, so pure
// red at half alpha reads {0, 0, 255, 127}. The tests that exchange pixels with matrices need a
// framework object, so a second fixture supplies a fake one that finds its matrices in the global
// map g_matrices. A matrix message can succeed only after bind() has put that object on the symbol
// "ruvex"; tear-down restores the earlier binding and empties the map.
class SketchImage : public zel::test::Pixels {};

// The answer is red, green, blue, alpha as fractions of 1, so its colours run in the opposite
// order to the raw bytes.
std::vector<double> pixelOf(t_sketch_image *im, int x, int y) { return numbers(ask(im, "getpixel", {x, y})); }

bool hasText(const std::vector<zel::test::ConsoleLine> &lines, const std::string &text) {
  for (const auto &l : lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(SketchImage, NewImageIsOpaqueBlackOfItsSize) {
  // No argument gives 32 x 32 and a single one serves for both sides. Sizes below 1 become 1, and
  // fractions are cut, so {2.9, 4.2} gives 2 x 4.
  struct Case {
    std::initializer_list<Arg> args;
    long w, h;
  } cases[] = {{{}, 32, 32}, {{5}, 5, 5}, {{3, 7}, 3, 7}, {{0, -3}, 1, 1}, {{-8}, 1, 1}, {{2.9, 4.2}, 2, 4}};
  for (const Case &c : cases) {
    t_sketch_image *im = image(c.args);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->width, c.w);
    EXPECT_EQ(im->height, c.h);
    ASSERT_NE(im->surface, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(im->surface), c.w);
    EXPECT_EQ(jgraphics_image_surface_get_height(im->surface), c.h);
    // Two opposite corners, then one point left of the image and one just past its right edge.
    // Points outside also answer opaque black, so this answer does not prove that a pixel exists.
    for (auto [x, y] : {std::pair{0, 0}, {(int)c.w - 1, (int)c.h - 1}, {-1, 0}, {(int)c.w, 0}})
      EXPECT_EQ(pixelOf(im, x, y), (std::vector<double>{0, 0, 0, 1})) << x << "," << y;
  }
}

TEST_F(SketchImage, SetPixelStoresComponentsWithoutPremultiplying) {
  t_sketch_image *im = image({4, 4});
  EXPECT_EQ(send(im, "setpixel", {0, 0, 1.0, 0.0, 0.0, 0.5}), 0);
  auto p = pixelOf(im, 0, 0);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  // 0.5 * 255 is 127.5 and is cut to 127, so the alpha read back is slightly below the one that
  // was set.
  EXPECT_DOUBLE_EQ(p[3], 127 / 255.0);
  // Red stays 255 beside alpha 127; a premultiplied store would have lowered it to about 127.
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{0, 0, 255, 127}));
  EXPECT_EQ(send(im, "setpixel", {1, 1, 0.999, 2.0, -1.0}), 0);
  // 0.999 * 255 is 254.745, stored as 254; 2.0 is limited to 255 and -1.0 to 0.
  EXPECT_EQ(bytes(im, 1, 1), (std::vector<int>{0, 255, 254, 255})) << "clamped, truncated, alpha 1 by default";
  // Columns run from 0 to 3, so 4 is the first one outside. Unlike getpixel, setpixel reports a
  // point outside the image.
  EXPECT_EQ(send(im, "setpixel", {4, 0, 1.0}), -1);
  EXPECT_EQ(send(im, "setpixel", {0, -1, 1.0}), -1);
}

TEST_F(SketchImage, ClearFillsAndClearChannelRefusesUnknownNames) {
  t_sketch_image *im = image({3, 2});
  EXPECT_EQ(send(im, "clear", {0.2, 0.4, 0.6, 0.8}), 0);
  // The arguments come as red, green, blue, alpha: 0.2, 0.4 and 0.6 become 51, 102 and 153, which
  // appear here in reverse.
  EXPECT_EQ(bytes(im, 2, 1), (std::vector<int>{153, 102, 51, 204}));
  EXPECT_EQ(send(im, "clearchannel", {"purple", 0.0}), -1);
  // An unknown channel name must be refused before a byte is written, so the fill is still intact.
  EXPECT_EQ(bytes(im, 2, 1), (std::vector<int>{153, 102, 51, 204}));
  EXPECT_EQ(send(im, "clearchannel", {"green", 0.0}), 0);
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{153, 0, 51, 204}));
  EXPECT_EQ(send(im, "clearchannel"), 0) << "red, 1.0 by default";
  EXPECT_EQ(bytes(im, 1, 0), (std::vector<int>{153, 0, 255, 204}));
}

TEST_F(SketchImage, ScaleResizesWithAFloorOfFour) {
  t_sketch_image *im = image({6, 3});
  // Both sides are below the minimum and are raised to 4 separately, so the 6 x 3 proportions are
  // not kept.
  EXPECT_EQ(send(im, "scale", {2, 3}), 0);
  EXPECT_EQ(im->width, 4);
  EXPECT_EQ(im->height, 4);
  EXPECT_EQ(send(im, "scale", {10}), 0);
  EXPECT_EQ(im->width, 10);
  EXPECT_EQ(im->height, 4);
  EXPECT_EQ(jgraphics_image_surface_get_width(im->surface), 10);
  EXPECT_EQ(bytes(im, 9, 3), (std::vector<int>{0, 0, 0, 255})) << "opaque black stays opaque black";
  // Without arguments the width stays at 10 instead of falling to the minimum of 4.
  EXPECT_EQ(send(im, "scale"), 0);
  EXPECT_EQ(im->width, 10);
}

TEST_F(SketchImage, ScaleKeepsAColourRamp) {
  t_sketch_image *im = image({4, 4});
  // Only the first byte varies, by 60 a column, and the rows are equal, so widening is the only
  // thing that can change it.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) setBytes(im, x, y, {x * 60, 0, 0, 255});
  EXPECT_EQ(send(im, "scale", {7, 4}), 0);
  // Mitchell's filter smooths a little: near the ramp, rising, columns 0, 2 and 6 on 0, 60 and 180.
  int last = -1;
  // With the end columns aligned, new column x falls on old column x * 3 / 6, which is the value x
  // * 30. The tolerance of 8 leaves room for the filter.
  for (int x = 0; x < 7; ++x) {
    const int v = bytes(im, x, 2)[0];
    EXPECT_GT(v, last) << x;
    EXPECT_NEAR(v, x * 30, 8) << x;
    EXPECT_EQ(bytes(im, x, 2)[3], 255);
    last = v;
  }
}

TEST_F(SketchImage, HugeSizesAnswerWithoutASurface) {
  zel::test::TestConsole console;
  // 100000 x 100000 pixels at four bytes each would take 40 GB. The object is still created, only
  // without a surface, so each message has to cope with a null one.
  t_sketch_image *big = image({100000, 100000});
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->surface, nullptr);
  EXPECT_TRUE(hasText(console.lines(), "sketch_image: could not create image"));
  EXPECT_EQ(send(big, "clear"), -1);
  EXPECT_EQ(pixelOf(big, 0, 0), (std::vector<double>{0, 0, 0, 1}));

  t_sketch_image *im = image({4, 4});
  setBytes(im, 1, 1, {1, 2, 3, 4});
  // The new surface has to exist before the old one is given up, or a failed scale would lose the
  // picture.
  EXPECT_EQ(send(im, "scale", {100000, 100000}), -1) << "no room: the image stays";
  EXPECT_EQ(im->width, 4);
  EXPECT_EQ(bytes(im, 1, 1), (std::vector<int>{1, 2, 3, 4}));
  t_atom size[2];
  atom_setlong(size, 100000);
  atom_setlong(size + 1, 100000);
  // The size attribute behaves differently from scale: when it cannot get a surface the image is
  // left with none. A later usable size, 5 x 6 below, creates one again.
  object_attr_setvalueof(im, gensym("size"), 2, size);
  EXPECT_EQ(im->surface, nullptr);
  atom_setlong(size, 5);
  atom_setlong(size + 1, 6);
  object_attr_setvalueof(im, gensym("size"), 2, size);
  ASSERT_NE(im->surface, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_height(im->surface), 6);
}

TEST_F(SketchImage, SizeBelowOneFollowsTheConstructorsRule) {
  t_sketch_image *im = image({4, 4});
  t_atom size[2];
  // -5 and 0 are both raised to 1, as with constructor arguments, and the surface must agree with
  // the size fields.
  atom_setlong(size, -5);
  atom_setlong(size + 1, 0);
  object_attr_setvalueof(im, gensym("size"), 2, size);
  EXPECT_EQ(im->width, 1);
  EXPECT_EQ(im->height, 1);
  ASSERT_NE(im->surface, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(im->surface), 1);
  // A zero count and a null pointer make the call allocate the atoms, which the test then has to
  // free.
  long n = 0;
  t_atom *back = nullptr;
  object_attr_getvalueof(im, gensym("size"), &n, &back);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(back), 1);
  sysmem_freeptr(back);
}

TEST_F(SketchImage, FlipAndSwapxyMoveWholePixels) {
  t_sketch_image *im = image({2, 3});
  // Each pixel carries its own coordinates in its first two bytes, so the bytes tell where it came
  // from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) setBytes(im, x, y, {x, y, 9, 255});
  // The second argument flips top to bottom: pixel (0, 0) now comes from row 2, and the middle one
  // of the three rows stays in place.
  EXPECT_EQ(send(im, "flip", {0, 1}), 0);
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{0, 2, 9, 255}));
  EXPECT_EQ(bytes(im, 1, 1), (std::vector<int>{1, 1, 9, 255}));
  EXPECT_EQ(bytes(im, 1, 2), (std::vector<int>{1, 0, 9, 255}));
  // This flip works on the result of the last one, so (0, 0) now holds the pixel that began at (1,
  // 2).
  EXPECT_EQ(send(im, "flip", {1, 0}), 0);
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{1, 2, 9, 255}));

  t_sketch_image *t = image({3, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) setBytes(t, x, y, {x, y, 0, 255});
  // Swapping turns 3 x 2 into 2 x 3, and the pixel at (x, y) is the one that was at (y, x).
  EXPECT_EQ(send(t, "swapxy"), 0);
  EXPECT_EQ(t->width, 2);
  EXPECT_EQ(t->height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(bytes(t, x, y), (std::vector<int>{y, x, 0, 255})) << x << "," << y;
}

TEST_F(SketchImage, PremultiplyThenUnpremultiply) {
  t_sketch_image *im = image({3, 1});
  // One pixel for each case: opaque, fully transparent and half transparent.
  setBytes(im, 0, 0, {10, 200, 255, 255});
  setBytes(im, 1, 0, {10, 200, 255, 0});
  setBytes(im, 2, 0, {100, 200, 255, 128});
  EXPECT_EQ(send(im, "premultiply"), 0);
  // 100 at alpha 128 gives (12800 + 127) >> 8 = 50; the alpha itself is not scaled.
  EXPECT_EQ(bytes(im, 2, 0), (std::vector<int>{(100 * 128 + 127) >> 8, (200 * 128 + 127) >> 8, (255 * 128 + 127) >> 8, 128}));
  EXPECT_EQ(send(im, "unpremultiply"), 0);
  // The formula would turn 200 at alpha 255 into 199, so the round trip is exact only if opaque
  // pixels are passed over.
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{10, 200, 255, 255}));
  // Premultiplying by alpha 0 wipes the colour, and the reverse step cannot bring it back.
  EXPECT_EQ(bytes(im, 1, 0), (std::vector<int>{0, 0, 0, 0}));
  // The way back multiplies by a 16-bit fixed-point reciprocal of the alpha: 65536 / 128 is 512,
  // and (50 * 512) >> 8 is 100 again.
  const int f = 65536 / 128;
  EXPECT_EQ(bytes(im, 2, 0)[0], std::min(255, (50 * f) >> 8));
}

TEST_F(SketchImage, ReadFindsFilesAndReportsMissingOnes) {
  zel::test::TestConsole console;
  t_sketch_image *im = image({2, 2});
  EXPECT_EQ(send(im, "read", {"no-such-picture.png"}), -1);
  EXPECT_TRUE(hasText(console.lines(), "sketch_image: can't find file no-such-picture.png"));
  // A failed read leaves the present picture and its size alone.
  EXPECT_EQ(im->width, 2);
  EXPECT_EQ(send(im, "read"), -1);

  zel::test::TempFolder folder;
  t_jsurface *s = surface(5, 3);
  // The red pixel sits in the last column and row, so a wrong size or a flipped picture would
  // show.
  jgraphics_image_surface_set_pixel(s, 4, 2, t_jrgba{1, 0, 0, 1});
  const std::string file = folder.path() + "/red.png";
  zel::test::savePicture(s, "sketch_image_read.png");
  // The copy gives the file a full path in a temporary folder, so it is found without any search
  // path.
  juce::File(zel::test::outputFolder() + "/sketch_image_read.png").copyFileTo(juce::File(file));
  EXPECT_EQ(send(im, "read", {file.c_str()}), 0);
  EXPECT_EQ(im->width, 5);
  EXPECT_EQ(im->height, 3);
  EXPECT_EQ(bytes(im, 4, 2), (std::vector<int>{0, 0, 255, 255}));
  // A file name as constructor argument reads the picture at once and takes its size.
  t_sketch_image *made = image({file.c_str()});
  EXPECT_EQ(made->width, 5);
}

TEST_F(SketchImage, ObjectSourcesCopyTheirSurfaces) {
  t_sketch_image *a = image({3, 2});
  setBytes(a, 2, 1, {1, 2, 3, 4});
  t_sketch_image *b = image({a});
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(bytes(b, 2, 1), (std::vector<int>{1, 2, 3, 4}));
  // The new image has a surface of its own, so later changes to one do not show in the other.
  EXPECT_NE(b->surface, a->surface);

  // A drawing object is a source too: its painted surface is copied together with its size.
  t_object *mg = make("mgraphics", {6, 5});
  ASSERT_NE(mg, nullptr);
  send(mg, "set_source_rgba", {0.0, 1.0, 0.0, 1.0});
  send(mg, "paint");
  t_sketch_image *c = image({mg});
  EXPECT_EQ(c->width, 6);
  EXPECT_EQ(c->height, 5);
  EXPECT_EQ(bytes(c, 5, 4), (std::vector<int>{0, 255, 0, 255}));

  t_object *pattern = nullptr;
  {
    // The new pattern comes back as an object inside the atom, and the test frees it after the
    // image has been made from it.
    t_atom rv = ask(mg, "pattern_create_for_surface", {a});
    ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
    pattern = static_cast<t_object *>(atom_getobj(&rv));
  }
  t_sketch_image *d = image({pattern});
  EXPECT_EQ(bytes(d, 2, 1), (std::vector<int>{1, 2, 3, 4}));
  freeobject(pattern);
}

// ---- stand-ins for the matrix framework and its drawing object

struct Matrix {
  // The object header has to come first, because the framework sees a Matrix only as a t_object
  // pointer.
  t_object ob;
  t_matrix_info info;
  // A pointer, because class_new is told only the size of the struct and so cannot run a C++
  // constructor; matrix() allocates the vector and whoever frees the object deletes it first.
  std::vector<unsigned char> *data;
  long locked;
};

// Keyed by symbol pointer, which works because gensym gives the same pointer for the same name.
std::map<t_symbol *, Matrix *> g_matrices;

// Hands the old lock value back in the pointer itself, so a caller can restore it when it has
// finished.
void *matrixLock(Matrix *m, long v) {
  const long old = m->locked;
  m->locked = v;
  return (void *)old;
}
void *matrixGetinfo(Matrix *m, t_matrix_info *info) {
  *info = m->info;
  return nullptr;
}
// Takes the type and the dimensions but keeps the matrix's own plane count, so a request for four
// planes cannot widen a one-plane matrix. The data is sized anew and zeroed.
void *matrixSetinfo(Matrix *m, t_matrix_info *info) {
  m->info.type = info->type;
  m->info.dimcount = info->dimcount;
  m->info.dim[0] = info->dim[0];
  m->info.dim[1] = info->dim[1];
  m->info.dimstride[0] = m->info.planecount;
  // Eight spare bytes a row make the stride differ from width * planes: 3 cells of 4 planes take
  // 20 bytes, not 12. Code that ignores the stride reads the wrong cells from row 1 on.
  m->info.dimstride[1] = info->dim[0] * m->info.planecount + 8;  // padded rows
  m->data->assign((size_t)(m->info.dimstride[1] * info->dim[1]), 0);
  return nullptr;
}
void *matrixGetdata(Matrix *m, unsigned char **out) {
  *out = m->data->empty() ? nullptr : m->data->data();
  return nullptr;
}
void *findRegistered(t_symbol *name) {
  auto it = g_matrices.find(name);
  return it == g_matrices.end() ? nullptr : it->second;
}
// Fills the entry points that these tests need to exist but not to do anything.
void *entryStub() { return nullptr; }

const char *const kEntryPoints[] = {
    "exp_rvx_object_getmethod",         "exp_rvx_object_findregistered",      "exp_zel_rvx_obex_rvxob_get",
    "exp_zel_rvx_method_is_attr",       "exp_zel_rvx_method_is_undocumented", "exp_zel_rvx_method_is_groupreference",
    "exp_zel_rvx_obex_attrlist_get",    "exp_rvx_mop_ioproc_tosym",           "exp_zel_rvx_classex_get",
    "exp_zel_defer_method",             "exp_zel_rvx_usurp_method"};

class Matrices : public SketchImage {
 protected:
  void SetUp() override {
    SketchImage::SetUp();
    // Classes stay registered for the whole process, so both are made once, while the framework
    // object is new for each test.
    static t_class *fw = [] {
      t_class *c = class_new("sketch_test_ruvex", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      for (const char *name : kEntryPoints)
        class_addmethod(c, std::strcmp(name, "exp_rvx_object_findregistered") ? (method)entryStub : (method)findRegistered,
                        name, atomtype_cant, 0);
      class_register(gensym("nobox"), c);
      return c;
    }();
    static t_class *mc = [] {
      t_class *c = class_new("sketch_test_matrix", nullptr, nullptr, sizeof(Matrix), nullptr, 0);
      class_addmethod(c, (method)matrixLock, "lock", atomtype_cant, 0);
      class_addmethod(c, (method)matrixGetinfo, "getinfo", atomtype_cant, 0);
      class_addmethod(c, (method)matrixSetinfo, "setinfo", atomtype_cant, 0);
      class_addmethod(c, (method)matrixGetdata, "getdata", atomtype_cant, 0);
      class_register(gensym("nobox"), c);
      return c;
    }();
    matrixClass_ = mc;
    // The symbol is shared by the whole process, so its value is kept here and put back in
    // TearDown.
    saved_ = gensym("ruvex")->s_thing;
    framework_ = static_cast<t_object *>(object_alloc(fw));
  }
  void TearDown() override {
    // The binding goes back before the framework object is freed, so the symbol never points to a
    // dead object.
    gensym("ruvex")->s_thing = saved_;
    for (auto &[name, m] : g_matrices) {
      delete m->data;
      freeobject(&m->ob);
    }
    g_matrices.clear();
    freeobject(framework_);
    SketchImage::TearDown();
  }
  void bind() { gensym("ruvex")->s_thing = framework_; }
  Matrix *matrix(const char *name, long planes, long w, long h) {
    // A name used before is replaced: the vector goes first, then the object, then the map entry.
    if (auto it = g_matrices.find(gensym(name)); it != g_matrices.end()) {
      delete it->second->data;
      freeobject(&it->second->ob);
      g_matrices.erase(it);
    }
    auto *m = static_cast<Matrix *>(object_alloc(matrixClass_));
    m->info = t_matrix_info{};
    m->info.type = gensym("char");
    m->info.planecount = planes;
    m->info.dimcount = 2;
    m->data = new std::vector<unsigned char>;
    // An unusual value, so that a lock restored to 0 or 1 by mistake would be noticed.
    m->locked = 7;
    t_matrix_info want = m->info;
    want.dim[0] = w, want.dim[1] = h;
    // Going through setinfo gives the strides and the zeroed data the same layout as a later
    // resize.
    matrixSetinfo(m, &want);
    g_matrices[gensym(name)] = m;
    return m;
  }
  // Meant for four-plane matrices, as the step between cells is fixed at 4. In a matrix 3 wide,
  // cell (2, 1) starts at 20 + 8 = 28.
  unsigned char *cell(Matrix *m, int x, int y) {
    return m->data->data() + (size_t)y * m->info.dimstride[1] + (size_t)x * 4;
  }

  t_class *matrixClass_ = nullptr;
  t_object *saved_ = nullptr;
  t_object *framework_ = nullptr;
};

TEST_F(Matrices, WithoutTheFrameworkBothAnswerMinusOne) {
  gensym("ruvex")->s_thing = nullptr;
  matrix("m4", 4, 2, 2);
  t_sketch_image *im = image({2, 2});
  EXPECT_EQ(send(im, "fromnamedmatrix", {"m4"}), -1);
  EXPECT_EQ(send(im, "tonamedmatrix", {"m4"}), -1);
  bind();
  EXPECT_EQ(send(im, "fromnamedmatrix", {"nobody"}), -1);
  EXPECT_EQ(send(im, "fromnamedmatrix"), -1);
}

TEST_F(Matrices, FourPlaneCharRoundTripsAlphaFirst) {
  bind();
  Matrix *m = matrix("m4", 4, 3, 2);
  // Matrix cells hold alpha, red, green, blue, which is exactly the reverse of the image's byte
  // order.
  const unsigned char opaque[4] = {255, 10, 20, 30}, half[4] = {128, 200, 100, 50};
  std::memcpy(cell(m, 0, 0), opaque, 4);
  std::memcpy(cell(m, 2, 1), half, 4);
  t_sketch_image *im = image({8, 8});
  EXPECT_EQ(send(im, "fromnamedmatrix", {"m4"}), 0);
  EXPECT_EQ(im->width, 3);
  EXPECT_EQ(im->height, 2);
  EXPECT_EQ(m->locked, 7) << "lock state restored";
  EXPECT_EQ(bytes(im, 0, 0), (std::vector<int>{30, 20, 10, 255}));
  // The matrix colours are not premultiplied and the image's are: 50, 100 and 200 at alpha 128
  // become 25, 50 and 100.
  EXPECT_EQ(bytes(im, 2, 1), (std::vector<int>{(50 * 128 + 127) >> 8, (100 * 128 + 127) >> 8, (200 * 128 + 127) >> 8, 128}))
      << "premultiplied";

  Matrix *out = matrix("out", 4, 1, 1);
  EXPECT_EQ(send(im, "tonamedmatrix", {"out"}), 0);
  EXPECT_EQ(out->info.dim[0], 3);
  EXPECT_EQ(out->info.dim[1], 2);
  EXPECT_EQ(std::vector<int>(cell(out, 0, 0), cell(out, 0, 0) + 4), (std::vector<int>{255, 10, 20, 30}));
  const unsigned char *c = cell(out, 2, 1);
  EXPECT_EQ(c[0], 128);
  // Undoing the premultiplication of rounded values need not return them exactly, so a difference
  // of 2 is allowed; the alpha has to match.
  EXPECT_NEAR(c[1], 200, 2);
  EXPECT_NEAR(c[2], 100, 2);
  EXPECT_NEAR(c[3], 50, 2);
  EXPECT_EQ(out->locked, 7);
}

TEST_F(Matrices, OnePlaneMatricesAreRefused) {
  bind();
  Matrix *one = matrix("m1", 1, 3, 3);
  t_sketch_image *im = image({2, 5});
  setBytes(im, 1, 4, {1, 2, 3, 4});
  // The same surface pointer afterwards shows that the refusal came before the image was touched.
  t_jsurface *before = im->surface;
  EXPECT_EQ(send(im, "fromnamedmatrix", {"m1"}), -1);
  EXPECT_EQ(im->surface, before);
  EXPECT_EQ(im->width, 2);
  EXPECT_EQ(bytes(im, 1, 4), (std::vector<int>{1, 2, 3, 4}));
  // Here the matrix is resized first and its plane count is looked at afterwards, so a refused
  // call still changes its dimensions.
  EXPECT_EQ(send(im, "tonamedmatrix", {"m1"}), -1);
  EXPECT_EQ(one->info.dim[0], 2) << "resized all the same";
  EXPECT_EQ(one->info.dim[1], 5);
}

TEST_F(Matrices, DimensionsAndRowStridesAreCheckedBeforeCopying) {
  bind();
  // Width 0, height -1, and a stride of 12 where four cells of four bytes need 16. The first two
  // have a sufficient stride, so only the dimension can cause the refusal.
  struct Case {
    long w, h, stride;
  } cases[] = {{0, 4, 16}, {4, -1, 16}, {4, 4, 12}};
  for (const Case &c : cases) {
    Matrix *m = matrix("bad", 4, 4, 4);
    m->info.dim[0] = c.w;
    m->info.dim[1] = c.h;
    m->info.dimstride[1] = c.stride;
    t_sketch_image *im = image({2, 2});
    EXPECT_EQ(send(im, "fromnamedmatrix", {"bad"}), -1) << c.w << " " << c.h << " " << c.stride;
    EXPECT_EQ(im->width, 2);
  }
}

TEST_F(SketchImage, SketchSourceWithFsaaGivesHalfItsSize) {
  t_jsurface *s = surface(7, 5);
  auto *sk = static_cast<zel::test::Sketch *>(object_alloc(zel::test::sketchClass()));
  sk->surface = s;
  sk->fsaa = 1;
  t_sketch_image *im = image({sk});
  // With fsaa on, each side is halved and rounded down: 7 x 5 gives 3 x 2.
  EXPECT_EQ(im->width, 3);
  EXPECT_EQ(im->height, 2);
  sk->fsaa = 0;
  t_sketch_image *full = image({sk});
  EXPECT_EQ(full->width, 7);
  EXPECT_EQ(full->height, 5);
  freeobject(&sk->ob);
}

}  // namespace
