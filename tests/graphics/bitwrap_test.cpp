// The resampler over plain byte buffers.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/graphics/pixels_testing.h"
#include "tests/support/test_console.h"

namespace {

// Resamples one byte buffer into another with bitwrap_interp and compares the bytes that come out.
// A Buffer owns its pixels and hands out descriptors that point into them, so it has to outlive
// any descriptor taken from it. A typical test fills a source, makes a destination of the wanted
// size, passes both descriptors with a filter and a support, and reads the result through at. The
// expected values rest on one mapping: destination column x samples source position x * (source
// width - 1) / (destination width - 1).
struct Buffer {
  int w, h;
  std::vector<unsigned char> bytes;
  // Widening to size_t before the first multiplication keeps the whole product out of int
  // arithmetic.
  Buffer(int width, int height, unsigned char fill = 0) : w(width), h(height), bytes((size_t)width * height * 4, fill) {}
  t_bitwrap_image desc(int format = 8) {
    // Rows are packed w * 4 bytes apart without padding. The pointer is good only while the vector
    // is neither resized nor destroyed.
    return t_bitwrap_image{bytes.data(), w, h, w * 4, 4, format, 0, 0};
  }
  // Gives the first of the pixel's four plane bytes, without a range check. With w = 5, pixel (2,
  // 1) starts at byte (1 * 5 + 2) * 4 = 28.
  unsigned char *at(int x, int y) { return &bytes[((size_t)y * w + x) * 4]; }
};

class Bitwrap : public zel::test::Pixels {};

// Every plane of column x holds the value ramp[x].
Buffer ramp(const std::vector<int> &values, int height = 1) {
  // The rows are all alike, so only the horizontal pass can change a value. The values must lie in
  // 0 to 255, since the cast below would wrap others.
  Buffer b((int)values.size(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < b.w; ++x)
      for (int c = 0; c < 4; ++c) b.at(x, y)[c] = (unsigned char)values[(size_t)x];
  return b;
}

TEST_F(Bitwrap, SameSizeWithTheBoxFilterIsUnchanged) {
  Buffer src(5, 3);
  // Stepping by 37 modulo 256 gives the 60 bytes 60 different values, so a swapped plane, column
  // or row would show.
  for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = (unsigned char)(i * 37 % 256);
  Buffer dst(5, 3);
  auto a = src.desc(), b = dst.desc();
  ASSERT_EQ(bitwrap_interp(&a, &b, bitwrap_box_filter, 0), 0);
  EXPECT_EQ(dst.bytes, src.bytes);
}

TEST_F(Bitwrap, EnlargingFourToSevenSamplesHalfPositions) {
  // Scale 6 / 3 = 2: column 6 samples source column 3, column 3 position 1.5.
  Buffer src = ramp({0, 40, 80, 120});
  Buffer dst(7, 1);
  auto a = src.desc(), b = dst.desc();
  ASSERT_EQ(bitwrap_interp(&a, &b, bitwrap_triangle_filter, 0), 0);
  EXPECT_EQ(dst.at(6, 0)[0], 120);
  EXPECT_EQ(dst.at(3, 0)[0], 60);
  EXPECT_EQ(dst.at(0, 0)[2], 0);
  // Column 1 samples position 0.5, halfway between 0 and 40. Reading planes 1 and 2 here and above
  // shows that more than the first plane is resampled.
  EXPECT_EQ(dst.at(1, 0)[1], 20);
}

TEST_F(Bitwrap, TapsBeyondTheEdgesUseMirroredPixels) {
  // A user filter of support 1 that weighs only the taps one column away:
  // column 0's taps are -1 (column 1) and 1; the last column's are w - 2 and
  // w (column w - 1).
  auto neighbours = [](double x) { return x == 1 || x == -1 ? 0.5 : 0.0; };
  Buffer src = ramp({10, 50, 90, 200});
  Buffer dst(4, 1);
  auto a = src.desc(), b = dst.desc();
  // The unary plus turns the captureless lambda into the plain function pointer a filter is. The
  // last argument is the filter's own support; the calls with built-in filters mostly pass 0.
  ASSERT_EQ(bitwrap_interp(&a, &b, +neighbours, 1), 0);
  // The two edges mirror differently: tap -1 reads column 1 and so skips the edge, while tap w
  // reads column w - 1 and so repeats it. The right pixel is therefore (90 + 200) / 2 = 145.
  EXPECT_EQ(dst.at(0, 0)[0], 50);             // (column 1 + column 1) / 2
  EXPECT_EQ(dst.at(3, 0)[0], (90 + 200 + 1) / 2);  // (column 2 + column 3) / 2, rounded
}

TEST_F(Bitwrap, SumsOutsideTheByteRangeAreClampedAndRounded) {
  // One row: the vertical pass takes it with weight 1.
  auto doubled = [](double x) { return x == 0 ? 2.0 : 0.0; };
  auto negated = [](double x) { return x == 0 ? -1.0 : 0.0; };
  Buffer src = ramp({200, 200});
  // Both lambdas become the same pointer type here, which lets one list hold them and lets f be
  // compared below.
  for (auto f : {+doubled, +negated}) {
    Buffer dst(2, 1);
    auto a = src.desc(), b = dst.desc();
    ASSERT_EQ(bitwrap_interp(&a, &b, f, 0.5), 0);
    // The sums are 400 and -200; stored without a clamp they would wrap to other byte values.
    EXPECT_EQ(dst.at(0, 0)[0], f == +doubled ? 255 : 0);
  }
  // Two columns to six: positions 0.4 and 0.6 between 254 and 255 give 254.4 and 254.6.
  Buffer edge = ramp({254, 255});
  Buffer dst(6, 1);
  auto a = edge.desc(), b = dst.desc();
  ASSERT_EQ(bitwrap_interp(&a, &b, bitwrap_triangle_filter, 0), 0);
  EXPECT_EQ(dst.at(2, 0)[0], 254);
  EXPECT_EQ(dst.at(3, 0)[0], 255);
  // Three to five: position 0.5 of 254 and 255 is 254.5.
  Buffer three = ramp({254, 255, 255});
  Buffer five(5, 1);
  auto c = three.desc(), d = five.desc();
  ASSERT_EQ(bitwrap_interp(&c, &d, bitwrap_triangle_filter, 0), 0);
  // The half rounds up, so 254.5 is stored as 255.
  EXPECT_EQ(five.at(1, 0)[0], 255);
}

TEST_F(Bitwrap, NegativeLobesOfMitchellAndLanczosStoreZeroAndFull) {
  // A hard edge enlarged overshoots on both sides.
  for (t_bitwrap_filter f : {bitwrap_mitchell_filter, bitwrap_lanczos3_filter}) {
    Buffer src = ramp({0, 0, 0, 255, 255, 255});
    // The scale is 20 / 5 = 4, so columns 8 to 12 step across the edge between source columns 2
    // and 3.
    Buffer dst(21, 1);
    auto a = src.desc(), b = dst.desc();
    ASSERT_EQ(bitwrap_interp(&a, &b, f, 0), 0);
    int lo = 255, hi = 0;
    for (int x = 0; x < 21; ++x) lo = std::min<int>(lo, dst.at(x, 0)[0]), hi = std::max<int>(hi, dst.at(x, 0)[0]);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
  }
}

TEST_F(Bitwrap, RefusalsLeaveTheDestinationUntouched) {
  // The source holds 9 and the destinations 77, so even a partial copy before the refusal would be
  // seen.
  Buffer src(4, 4, 9);
  // Each row breaks one condition: three source planes, one destination plane, a destination
  // format of 9 against 8, and no filter.
  struct Case {
    int srcPlanes, dstPlanes, srcFormat, dstFormat;
    t_bitwrap_filter filter;
  } cases[] = {{3, 4, 8, 8, bitwrap_box_filter}, {4, 1, 8, 8, bitwrap_box_filter}, {4, 4, 8, 9, bitwrap_box_filter},
               {4, 4, 8, 8, nullptr}};
  for (const Case &c : cases) {
    Buffer dst(6, 6, 77);
    auto a = src.desc(c.srcFormat), b = dst.desc(c.dstFormat);
    // desc always describes four planes, so the counts under test are written over it.
    a.planecount = c.srcPlanes;
    b.planecount = c.dstPlanes;
    EXPECT_EQ(bitwrap_interp(&a, &b, c.filter, 1), -1);
    EXPECT_EQ(dst.bytes, std::vector<unsigned char>(dst.bytes.size(), 77));
  }
}

TEST_F(Bitwrap, DefaultFilterIsMitchellAndTheOldEntryIsGone) {
  Buffer a(2, 2), b(3, 3);
  auto da = a.desc(), db = b.desc();
  EXPECT_EQ(bitwrap_filter_default(&da, &db), &bitwrap_mitchell_filter);
  // The console has to exist before the call whose message it is to catch.
  zel::test::TestConsole console;
  EXPECT_EQ(bitwrap_wrap_gworld(nullptr, nullptr, nullptr), 1);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("bitwrap_wrap_gworld: no longer supported"), std::string::npos);
}

TEST_F(Bitwrap, FilterValuesAtTheirKeyPoints) {
  // The box takes in its right end but not its left, so a sample halfway between two pixels counts
  // one of them, not both.
  EXPECT_EQ(bitwrap_box_filter(0.5), 1);
  EXPECT_EQ(bitwrap_box_filter(-0.5), 0);
  EXPECT_DOUBLE_EQ(bitwrap_triangle_filter(0.25), 0.75);
  EXPECT_DOUBLE_EQ(bitwrap_filter_filter(0.5), 0.5);
  EXPECT_DOUBLE_EQ(bitwrap_bell_filter(0), 0.75);
  EXPECT_DOUBLE_EQ(bitwrap_bspline_filter(0), 2.0 / 3.0);
  // At whole offsets the Mitchell weights add up to one: 16/18 at the centre and 1/18 on either
  // side.
  EXPECT_NEAR(bitwrap_mitchell_filter(0), 16.0 / 18.0, 1e-12);
  EXPECT_NEAR(bitwrap_mitchell_filter(1), 1.0 / 18.0, 1e-12);
  EXPECT_DOUBLE_EQ(bitwrap_lanczos3_filter(0), 1);
  // Offset 1 is a zero of the sinc and comes out as zero only up to rounding, hence the tolerance;
  // offset 3 must give exactly 0.
  EXPECT_NEAR(bitwrap_lanczos3_filter(1), 0, 1e-12);
  EXPECT_EQ(bitwrap_lanczos3_filter(3), 0);
}

TEST_F(Bitwrap, TinySourcesAndDestinationsGiveTheNearestPixel) {
  // The scale (destination - 1) / (source - 1) has no value for one source pixel and is 0 for one
  // destination pixel, so such sizes need an answer of their own.
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{1, 1, 5, 4}, {2, 2, 6, 6}, {4, 4, 1, 1}, {1, 3, 4, 1}};
  for (const Case &c : cases) {
    Buffer src(c.sw, c.sh, 0);
    // Plane 0 rises by 50 a column from 100 and is the same in each row, and plane 3 is full.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) src.at(x, y)[0] = (unsigned char)(100 + x * 50), src.at(x, y)[3] = 255;
    Buffer dst(c.dw, c.dh, 3);
    auto a = src.desc(), b = dst.desc();
    ASSERT_EQ(bitwrap_interp(&a, &b, bitwrap_mitchell_filter, 0), 0);
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh));
    if (c.sw == 2) {
      // Taps mirrored past both edges stay inside: a smoothed rise from 100 to 150.
      EXPECT_GE(dst.at(0, 0)[0], 100);
      EXPECT_LT(dst.at(0, 0)[0], dst.at(c.dw - 1, 0)[0]);
      EXPECT_LE(dst.at(c.dw - 1, 0)[0], 150);
      EXPECT_EQ(dst.at(2, 3)[3], 255);
    } else {
      // One source or destination pixel: the nearest pixel, the first.
      EXPECT_EQ(dst.at(0, 0)[0], 100);
      // For 4x4 to 1x1 this rules out averaging: the columns 100, 150, 200 and 250 would give 175.
      EXPECT_EQ(dst.at(c.dw - 1, c.dh - 1)[0], 100);
      EXPECT_EQ(dst.at(c.dw - 1, c.dh - 1)[3], 255);
    }
  }
}

TEST_F(Bitwrap, TwoThreadsResampleAtOnce) {
  Buffer src(64, 48);
  for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = (unsigned char)(i % 251);
  Buffer expected(100, 70);
  {
    // The reference is made on one thread before the others start.
    auto a = src.desc(), b = expected.desc();
    ASSERT_EQ(bitwrap_interp(&a, &b, bitwrap_lanczos3_filter, 0), 0);
  }
  Buffer one(100, 70), two(100, 70);
  // The threads share the source, which they only read, and write to separate destinations. Each
  // takes its own descriptors.
  auto run = [&](Buffer *d) {
    auto a = src.desc(), b = d->desc();
    // Repeating the work makes it likelier that the two threads overlap.
    for (int i = 0; i < 5; ++i) bitwrap_interp(&a, &b, bitwrap_lanczos3_filter, 0);
  };
  std::thread t1(run, &one), t2(run, &two);
  // Both threads must have finished before their buffers are read.
  t1.join();
  t2.join();
  EXPECT_EQ(one.bytes, expected.bytes);
  EXPECT_EQ(two.bytes, expected.bytes);
}

}  // namespace
