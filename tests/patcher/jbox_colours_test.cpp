// The legacy colours: the one box colour table that boxes, cords and the
// exported conversions read, and the fixed 256-colour palette.

#include <gtest/gtest.h>

#include "tests/patcher/jbox_testing.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"

namespace {

class BoxColours : public zel::test::BoxTest {};

std::vector<double> rgba(const t_jrgba &c) { return {c.red, c.green, c.blue, c.alpha}; }

TEST_F(BoxColours, PaletteEntriesAreSixteenBitColoursAndOtherIndicesChangeNothing) {
  struct Row {
    long index;
    unsigned r, g, b;
  } rows[] = {{0, 0xffff, 0xffff, 0xffff}, {1, 0, 0, 0}, {2, 0xce00, 0x9c00, 0x6300}, {9, 0x0000, 0x9999, 0xffff}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.index);
    t_jrgba c{9, 9, 9, 9};
    set_jrgba_from_palette_index(r.index, &c);
    EXPECT_EQ(rgba(c), (std::vector<double>{r.r / 65535.0, r.g / 65535.0, r.b / 65535.0, 1}));
  }
  for (long index : {-1L, 256L, 1L << 40}) {
    t_jrgba c{9, 9, 9, 9};
    set_jrgba_from_palette_index(index, &c);
    EXPECT_EQ(rgba(c), (std::vector<double>{9, 9, 9, 9})) << index;
  }
  t_jrgba last{9, 9, 9, 9};
  set_jrgba_from_palette_index(255, &last);
  EXPECT_EQ(last.alpha, 1);
  EXPECT_GE(last.red, 0);
  EXPECT_LE(last.red, 1);
  set_jrgba_from_palette_index(3, nullptr);
}

// A cord coloured through "connect" (box table entry n-1), a box coloured
// by the one-atom "color" (palette number i+1) and the exported numbers
// all read the same entries; only the first differs (grey for cords,
// white for the numbered palette).
TEST_F(BoxColours, BoxesCordsAndNumbersReadOneTable) {
  t_object *p = empty();
  t_object *coloured = box(p, boxflag_color);
  for (long n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    t_object *a = placeholder(p), *b = placeholder(p);
    ASSERT_EQ(jpatcher_connectobj(p, a, 0, b, 0, 0, (short)n, 0), KERR_NONE);
    t_object *cord = jpatcher_getpatchline(p, a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    t_jrgba fromCord{};
    ASSERT_EQ(jpatchline_get_color(cord, &fromCord), KERR_NONE);

    t_jrgba numbered{};
    set_jrgba_from_boxcolor_index(n, &numbered);
    ASSERT_EQ(setAtoms(coloured, "color", std::to_string(n - 1)), KERR_NONE);
    EXPECT_EQ(doubles(coloured, "color", 4), rgba(numbered));
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&numbered), n - 1);
    if (n == 1) {
      EXPECT_EQ(rgba(fromCord), (std::vector<double>{170 / 255.0, 170 / 255.0, 170 / 255.0, 1}));
      EXPECT_EQ(rgba(numbered), (std::vector<double>{1, 1, 1, 1}));
    } else {
      EXPECT_EQ(rgba(fromCord), rgba(numbered));
    }
  }
}

}  // namespace
