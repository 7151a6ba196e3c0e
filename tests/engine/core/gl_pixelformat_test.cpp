// Pixel-format records, their attribute lists and native formats.
#include "tests/engine/core/gl_testing.h"

namespace {

namespace gp = vek::glplatform;

// Each test makes its own record and changes slots in it by index, then checks the attribute list
// or the native format that comes out. GL is started first.
class GlPixelFormat : public testing::Test {
 protected:
  void SetUp() override { vek::test::startGl(); }
};

TEST_F(GlPixelFormat, ANewRecordHasTheDefaults) {
  t_rvx_gl_pixelformat *f = rvx_gl_pixelformat_new();
  ASSERT_NE(f, nullptr);
  const t_atom_long expected[kPixelFormatSlots] = {0,  4,  32, 0,  8,  0, 0, 0, 0, -1, -1, -1, -1,
                                                   -1, -1, -1, 0,  0,  0, 0, 0, 1, 1,  1,  0,  0};
  // The comparison begins at slot 1, so the 0 at the head of the table is a placeholder that is
  // not checked.
  for (int i = 1; i < kPixelFormatSlots; ++i) EXPECT_EQ(f->slot[i], expected[i]) << "slot " << i;
  f->slot[2] = 7;
  EXPECT_EQ(rvx_gl_pixelformat_reset(f), KERR_NONE);
  EXPECT_EQ(f->slot[2], 32);
  EXPECT_EQ(rvx_gl_pixelformat_reset(nullptr), kVekEror);
  rvx_gl_pixelformat_free(f);
}

TEST_F(GlPixelFormat, TheListHasTenValuesOrFifteenWithSampleBuffers) {
  t_rvx_gl_pixelformat *f = rvx_gl_pixelformat_new();
  // The slot is -1 by default; the 24 given here comes out as the value after the depth size key.
  f->slot[9] = 24;
  int32_t *list = nullptr;
  long count = 0;
  ASSERT_EQ(rvx_gl_pixelformat_create_attributes(f, &list, &count), KERR_NONE);
  // The list is copied before it is released, because the caller owns the returned memory and
  // frees it with sysmem_freeptr.
  const std::vector<int32_t> shortList(list, list + count);
  sysmem_freeptr(list);
  const std::vector<int32_t> expected = {gp::kPfaAccelerated, gp::kPfaClosestPolicy, gp::kPfaProfile,
                                         gp::kProfileVersion3_2Core, gp::kPfaDoubleBuffer, gp::kPfaDepthSize, 24,
                                         gp::kPfaColorSize, 32, 0};
  EXPECT_EQ(shortList, expected);
  // Slot 17 asks for sample buffers and slot 16 for the number of samples. The multisample key and
  // two pairs of key and value go in before the closing 0, so 10 entries become 15, with the
  // values at 11 and 13.
  f->slot[17] = 1;
  f->slot[16] = 4;
  ASSERT_EQ(rvx_gl_pixelformat_create_attributes(f, &list, &count), KERR_NONE);
  EXPECT_EQ(count, 15);
  EXPECT_EQ(list[9], gp::kPfaMultisample);
  EXPECT_EQ(list[11], 1);
  EXPECT_EQ(list[13], 4);
  EXPECT_EQ(list[14], 0);
  sysmem_freeptr(list);
  EXPECT_EQ(rvx_gl_pixelformat_create_attributes(nullptr, &list, &count), kVekEror);
  rvx_gl_pixelformat_free(f);
}

TEST_F(GlPixelFormat, ANativeFormatMakesAContextAndAnImpossibleOneIsRefusedQuietly) {
  t_rvx_gl_pixelformat *f = rvx_gl_pixelformat_new();
  gp::PixelFormat *native = rvx_gl_pixelformat_create_native(f, nullptr);
  ASSERT_NE(native, nullptr);
  gp::Context *c = gp::createOffscreen(native, nullptr, 8, 8);
  EXPECT_NE(c, nullptr);
  // The context made from the format goes before the format does.
  gp::destroy(c);
  EXPECT_EQ(rvx_gl_pixelformat_destroy_native(native), KERR_NONE);

  zel::test::TestConsole console;
  // Slot 2 is the colour size, 32 by default. No format offers 128 bits, so the result is null,
  // and with a record given nothing is posted.
  f->slot[2] = 128;
  EXPECT_EQ(rvx_gl_pixelformat_create_native(f, nullptr), nullptr);
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(rvx_gl_pixelformat_destroy_native(nullptr), kVekInvp);
  // Without a record: the posts of the failure.
  EXPECT_EQ(rvx_gl_pixelformat_create_native(nullptr, nullptr), nullptr);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().text, "rvx.gl: unable to get a valid pixel format!");
  rvx_gl_pixelformat_free(f);
}

}  // namespace
