// The pixel image's compositing messages: one table of source and
// destination bytes, the message, and the bytes expected.

#include <gtest/gtest.h>

#include "tests/graphics/pixels_testing.h"

namespace {

using zel::test::Arg;
using zel::test::send;
using Bytes = std::vector<int>;

// Adds nothing to the fixture but a name for these tests.
class Compositing : public zel::test::Pixels {};

// The message goes to a 4 x 4 destination filled with dst; a 4 x 4 source
// filled with src is its first argument when the case says so. The pixel at
// (x, y) is checked.
struct Case {
  const char *name;
  // Bytes are in memory order: blue, green, red, alpha. src stays empty when the message takes no
  // source.
  Bytes dst, src;
  const char *selector;
  std::vector<double> numbers;  // after the source (or the whole list)
  // Tells whether a source image is made and sent ahead of the numbers.
  bool withSource;
  int x, y;
  Bytes expected;
  // 0 when the message was carried out, also if it changed no pixel; -1 when the placed source
  // misses the destination.
  t_atom_long result;
};

// Some rows traced: (128, 128, 128) is 384 from black; tolerance 1 takes off 256, and 128 * 255 /
// 256 gives alpha 127. (100, 100, 56) is exactly 256 away and still counts as inside. Near red is
// off by 1, so its alpha of 10 is replaced by 255. Inverting red takes 30 * -1 + 255 = 225. The
// blend of 201 and 100 gives 38528 >> 8 = 150. A copy at -4 with width 4 ends at column 0 and so
// touches nothing.
const Case kCases[] = {
    // alphachroma: key red, tolerance and fade 0.
    {"pure red keyed", {0, 0, 255, 255}, {}, "alphachroma", {1, 0, 0, 0, 0}, false, 0, 0, {0, 0, 255, 0}, 0},
    {"near red kept", {0, 0, 254, 10}, {}, "alphachroma", {1, 0, 0, 0, 0}, false, 0, 0, {0, 0, 254, 255}, 0},
    // Distance 384 from black with tolerance 1 and fade 1: (128 * 255) / 256.
    {"ramp at 384", {128, 128, 128, 255}, {}, "alphachroma", {0, 0, 0, 1, 1}, false, 0, 0, {128, 128, 128, 127}, 0},
    {"inside tolerance", {100, 100, 56, 255}, {}, "alphachroma", {0, 0, 0, 1, 1}, false, 0, 0, {100, 100, 56, 0}, 0},
    // copypixels: the whole source, alpha included.
    {"copy", {1, 1, 1, 1}, {10, 20, 30, 40}, "copypixels", {}, true, 3, 3, {10, 20, 30, 40}, 0},
    {"copy placed", {1, 1, 1, 1}, {10, 20, 30, 40}, "copypixels", {2, 2}, true, 1, 1, {1, 1, 1, 1}, 0},
    {"copy placed, inside", {1, 1, 1, 1}, {10, 20, 30, 40}, "copypixels", {2, 2}, true, 2, 3, {10, 20, 30, 40}, 0},
    {"copy off the right", {1, 1, 1, 1}, {10, 20, 30, 40}, "copypixels", {5, 0}, true, 0, 0, {1, 1, 1, 1}, -1},
    {"copy ending at the left",
     {1, 1, 1, 1},
     {10, 20, 30, 40},
     "copypixels",
     {-4, 0, 0, 0, 4, 4},
     true,
     0,
     0,
     {1, 1, 1, 1},
     -1},
    // blendpixels: amount 0 changes nothing; 1 over an opaque source takes it.
    {"blend nothing", {50, 60, 70, 80}, {200, 200, 200, 255}, "blendpixels", {0}, true, 1, 1, {50, 60, 70, 80}, 0},
    {"blend all", {50, 60, 70, 80}, {200, 210, 220, 255}, "blendpixels", {1}, true, 1, 1, {200, 210, 220, 80}, 0},
    // Source alpha 128 at amount 1: a = 128.
    {"blend by alpha", {0, 0, 0, 9}, {200, 100, 40, 128}, "blendpixels", {1}, true, 0, 0, {100, 50, 20, 9}, 0},
    {"blend amount clamped", {0, 0, 0, 9}, {200, 100, 40, 255}, "blendpixels", {7}, true, 0, 0, {200, 100, 40, 9}, 0},
    // copychannel: red into alpha, inverted or not.
    {"red to alpha", {1, 2, 3, 4}, {5, 6, 200, 8}, "copychannel", {}, true, 2, 2, {1, 2, 3, 200}, 0},
    {"red to alpha inverted", {1, 2, 3, 4}, {5, 6, 200, 8}, "copychannel", {1}, true, 2, 2, {1, 2, 3, 55}, 0},
    // blendchannel at 0.5: (128 s + 128 d) >> 8; amounts outside 0..1 are
    // clamped.
    {"blend red",
     {0, 0, 100, 0},
     {0, 0, 201, 0},
     "blendchannel",
     {0.5},
     true,
     0,
     0,
     {0, 0, (128 * 201 + 128 * 100) >> 8, 0},
     0},
    {"blend red over 1", {0, 0, 100, 0}, {0, 0, 201, 0}, "blendchannel", {3}, true, 0, 0, {0, 0, 201, 0}, 0},
    {"blend red below 0", {0, 0, 100, 0}, {0, 0, 201, 0}, "blendchannel", {-3}, true, 0, 0, {0, 0, 100, 0}, 0},
    // adjustchannel on red.
    {"invert red", {1, 2, 30, 4}, {}, "adjustchannel", {-1, 1}, false, 0, 0, {1, 2, 225, 4}, 0},
    {"double red", {1, 2, 200, 4}, {}, "adjustchannel", {2, 0}, false, 0, 0, {1, 2, 255, 4}, 0},
    {"huge scale", {1, 2, 3, 4}, {}, "adjustchannel", {1e300, -1e300}, false, 0, 0, {1, 2, 0, 4}, 0},
};

TEST_F(Compositing, Table) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    // Both images are new for every case, so no case sees the pixels of an earlier one; the
    // fixture frees them all at the end.
    t_sketch_image *dst = image({4, 4});
    fillBytes(dst, c.dst);
    t_sketch_image *src = nullptr;
    if (c.withSource) {
      src = image({4, 4});
      fillBytes(src, c.src);
    }
    std::vector<t_atom> args;
    t_atom a;
    // The source goes in before the numbers, because the messages expect it as their first
    // argument.
    if (src) {
      atom_setobj(&a, src);
      args.push_back(a);
    }
    if (std::string(c.selector) == "copychannel" || std::string(c.selector) == "blendchannel") {
      // Amount first for a blend, then channels red to alpha for a copy, red to
      // red for a blend.
      const bool blend = std::string(c.selector) == "blendchannel";
      size_t i = 0;
      // The comma keeps the push under the same condition: without it an atom would be added even
      // when there is no amount.
      if (blend && i < c.numbers.size()) atom_setfloat(&a, c.numbers[i++]), args.push_back(a);
      atom_setsym(&a, gensym("red")), args.push_back(a);
      atom_setsym(&a, gensym(blend ? "red" : "alpha")), args.push_back(a);
      // What remains is sent as integers, such as the invert flag of copychannel.
      for (; i < c.numbers.size(); ++i) atom_setlong(&a, (long)c.numbers[i]), args.push_back(a);
    } else if (std::string(c.selector) == "adjustchannel") {
      // The channel name leads, then scale and offset as floats, which also carry values as large
      // as 1e300.
      atom_setsym(&a, gensym("red")), args.push_back(a);
      for (double v : c.numbers) atom_setfloat(&a, v), args.push_back(a);
    } else {
      const bool blend = std::string(c.selector) == "blendpixels";
      for (size_t i = 0; i < c.numbers.size(); ++i) {
        // Only the amount is a float; the positions and sizes after it are integers.
        if (blend && i == 0)
          atom_setfloat(&a, c.numbers[i]);
        else
          atom_setlong(&a, (long)c.numbers[i]);
        args.push_back(a);
      }
    }
    method m = object_getmethod(dst, gensym(c.selector));
    // Ends the whole table, not just this case, since the method is called next.
    ASSERT_NE(m, nullptr);
    // The call is made as in send(), whose argument list has to be written out in the source and
    // cannot be built at run time.
    const auto r = (t_atom_long)(t_ptr_int)zel::invoke(m, dst, gensym(c.selector), (long)args.size(), args.data());
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(bytes(dst, c.x, c.y), c.expected);
  }
}

TEST_F(Compositing, CopyWithNegativeDxStartsAtThatSourceColumn) {
  t_sketch_image *src = image({16, 1});
  // Blue holds the column number, so a copied pixel tells which source column it came from.
  for (int x = 0; x < 16; ++x) setBytes(src, x, 0, {x, 0, 0, 255});
  t_sketch_image *dst = image({8, 1});
  // A destination of -10 skips the first ten source columns: column 0 gets source 10 and column 5
  // gets source 15, the last. Nothing is left for column 6.
  EXPECT_EQ(send(dst, "copypixels", {src, -10}), 0);
  EXPECT_EQ(bytes(dst, 0, 0)[0], 10);
  EXPECT_EQ(bytes(dst, 5, 0)[0], 15);
  EXPECT_EQ(bytes(dst, 6, 0), (Bytes{0, 0, 0, 255})) << "past the source's end";
}

TEST_F(Compositing, CopyWithinOneImageReadsTheOriginalPixels) {
  t_sketch_image *im = image({6, 1});
  for (int x = 0; x < 6; ++x) setBytes(im, x, 0, {x * 10, 0, 0, 255});
  // The areas overlap by one pixel. A plain copy from left to right would read pixels it had just
  // written and spread the first 0 along the row; the right result is 0, 0, 10, 20, 30, 40.
  EXPECT_EQ(send(im, "copypixels", {im, 1, 0, 0, 0, 5, 1}), 0);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(bytes(im, x, 0)[0], (x - 1) * 10) << x;
  // At amount 1 over opaque pixels the blend acts as a copy, now two to the right. Pixel 5 must
  // take the former pixel 3, which is 20, and not the 0 just written there.
  EXPECT_EQ(send(im, "blendpixels", {im, 1.0, 2, 0, 0, 0, 4, 1}), 0);
  EXPECT_EQ(bytes(im, 2, 0)[0], 0);
  EXPECT_EQ(bytes(im, 5, 0)[0], 20);
}

TEST_F(Compositing, NoUsableSourceAnswersAsTheMessagesSay) {
  t_sketch_image *dst = image({2, 2});
  // The argument is a number and not an image. The two pixel messages answer 0 without a usable
  // source, while the channel messages answer -1.
  EXPECT_EQ(send(dst, "copypixels", {3}), 0);
  EXPECT_EQ(send(dst, "blendpixels"), 0);
  EXPECT_EQ(send(dst, "copychannel", {"red"}), -1);
  t_sketch_image *src = image({2, 2});
  // With a valid source in place, the unknown channel name alone causes the -1.
  EXPECT_EQ(send(dst, "copychannel", {src, "purple", "red"}), -1);
  EXPECT_EQ(send(dst, "adjustchannel", {"purple"}), -1);
}

TEST_F(Compositing, SketchSourceWithFsaaAveragesBlocksOpaque) {
  t_jsurface *s = surface(4, 2);
  // Made directly and not through make(), so the fixture does not know the object and the test
  // frees it at the end.
  auto *sk = static_cast<zel::test::Sketch *>(object_alloc(zel::test::sketchClass()));
  sk->surface = s;
  sk->fsaa = 1;
  int stride = 0, ps = 0;
  unsigned char *p = jgraphics_image_surface_lockpixels(s, 0, 0, 4, 2, &stride, &ps);
  const int values[2][4] = {{0, 40, 100, 200}, {80, 120, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      unsigned char *q = p + y * stride + 4 * x;
      q[0] = q[1] = q[2] = (unsigned char)values[y][x];
      // An alpha of 60 in every source pixel would average to 60, so the 255 expected below shows
      // that the alpha is set to opaque.
      q[3] = 60;
    }
  jgraphics_image_surface_unlockpixels(s, p);
  t_sketch_image *dst = image({3, 3});
  EXPECT_EQ(send(dst, "copypixels", {sk}), 0);
  // Blocks of 2 x 2 become one pixel: (0 + 40 + 80 + 120) / 4 is 60, and the next block gives (100
  // + 200 + 0 + 0) / 4 = 75. The 4 x 2 surface thus acts as a 2 x 1 source.
  EXPECT_EQ(bytes(dst, 0, 0), (Bytes{60, 60, 60, 255}));
  EXPECT_EQ(bytes(dst, 1, 0), (Bytes{75, 75, 75, 255}));
  EXPECT_EQ(bytes(dst, 2, 0), (Bytes{0, 0, 0, 255})) << "outside the half-size source";
  // The surface is not freed with the object: it came from the fixture.
  freeobject(&sk->ob);
}

}  // namespace

namespace {

TEST_F(Compositing, BlendOfAWideImageFollowsTheFormulaAtEveryPixel) {
  // Wide enough for the rows' vector paths and their tails.
  for (const double amount : {0.7, 1.0}) {
    SCOPED_TRACE(amount);
    // An odd width leaves pixels over after groups of any even size.
    const int w = 37, h = 3;
    t_sketch_image *src = image({w, h}), *dst = image({w, h});
    // The fixed seed, set again for both amounts, gives the same pixels in every run, so a failure
    // can be repeated.
    unsigned seed = 12345;
    // The unsigned arithmetic wraps by definition, and the byte is taken from bits 16 to 23.
    auto next = [&seed] { return (int)((seed = seed * 1103515245u + 12345u) >> 16) & 255; };
    std::vector<Bytes> s, d;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Every fifth column is opaque and of the others every seventh is fully transparent, so
        // both extremes occur among mixed alphas. Column 35 fits both rules and is opaque.
        Bytes a{next(), next(), next(), x % 5 == 0 ? 255 : x % 7 == 0 ? 0 : next()}, b{next(), next(), next(), next()};
        setBytes(src, x, y, a);
        setBytes(dst, x, y, b);
        s.push_back(a);
        d.push_back(b);
      }
    EXPECT_EQ(send(dst, "blendpixels", {src, amount}), 0);
    // The amount becomes a whole number of 256ths, cut off: 0.7 gives 179 and 1.0 gives 256.
    const unsigned N = (unsigned)(amount * 256);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Bytes &a = s[(size_t)(y * w + x)], &b = d[(size_t)(y * w + x)];
        unsigned k = (N * (unsigned)a[3]) >> 8;
        // An opaque source at full amount gives (256 * 255) >> 8 = 255, which would let a little
        // of the destination through: 200 over 0 would come out as 199. Raised to 256, the source
        // replaces it completely.
        if (k == 255) k = 256;
        Bytes expected(4);
        for (int c = 0; c < 3; ++c)
          expected[(size_t)c] = (int)(((unsigned)a[(size_t)c] * k + (unsigned)b[(size_t)c] * (256 - k)) >> 8);
        // The blend leaves the destination's alpha as it was.
        expected[3] = b[3];
        // Stops at the first wrong pixel, so one fault does not report the whole image.
        ASSERT_EQ(bytes(dst, x, y), expected) << x << "," << y;
      }
  }
}

}  // namespace
