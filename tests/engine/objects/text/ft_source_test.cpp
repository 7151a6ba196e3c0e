// The font source over host fonts: its table of calls that do nothing but
// answer, faces and their glyph image size, glyphs loaded and rendered as
// the host lays out and draws the same character, and faces that cannot be
// made leaving nothing behind.
#include <cstring>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/objects/text/font_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace vek;

// Tests of faces made from a target. makeFace fills target_ and face_, and the host helpers then
// read the face's font, format and image size, so they need a live face_ and show whatever size
// the face has at that moment. Tests that keep a face in a local variable leave face_ null and
// free that face themselves.
class FontSource : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
  }
  void TearDown() override {
    // The face keeps a pointer to the target object, so it goes first. The font target is cleared
    // before the object is freed, or the engine would be left holding a dead pointer.
    if (face_) FT_Done_Face(face_);
    vek::setFontTarget(nullptr);
    if (target_) object_free(target_);
  }
  // Overwrites target_ and face_ without freeing what they held, so a test that calls it twice
  // must release the first pair itself. A failure here is recorded without ending the test, which
  // is why callers check the result for null.
  FT_Face makeFace(const char *mode = "2d", t_atom_long fontsize = 9, const char *family = "Liberation Sans") {
    target_ = fonttest::makeTarget(mode, fontsize);
    EXPECT_EQ(FT_New_Face(nullptr, family, 0, &face_, &target_->ob), 0);
    return face_;
  }
  // The host's own layout of the text as the face lays out its glyphs.
  t_jtextlayout *hostLayout(const char *text) {
    t_jtextlayout *l = jtextlayout_create();
    // The layout has to match how the face lays out its own glyphs: a bitmap face sets the text in
    // a square of image_size, an outline face sets it without a box. The caller destroys the
    // layout.
    if (face_->glyph->format == FT_GLYPH_FORMAT_BITMAP)
      jtextlayout_set(l, text, face_->font, 0, 0, face_->image_size, face_->image_size, 1, 1);
    else
      jtextlayout_settext(l, text, face_->font);
    return l;
  }
  std::vector<t_jgraphics_path_elem> hostPath(const char *text) {
    t_jtextlayout *l = hostLayout(text);
    t_jpath *p = jtextlayout_createpath(l);
    t_jgraphics_path_elem *elems = nullptr;
    const long n = jgraphics_path_getpathelems(p, &elems);
    // The elements are copied out because the array belongs to this function and is freed on the
    // next line.
    std::vector<t_jgraphics_path_elem> out(elems, elems + n);
    sysmem_freeptr(elems);
    jgraphics_path_destroy(p);
    jtextlayout_destroy(l);
    return out;
  }
  // The host drawing the text white into an alpha image of the face's size.
  std::vector<unsigned char> hostPixels(const char *text) {
    const int n = face_->image_size;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_A8, n, n);
    t_jgraphics *g = jgraphics_create(s);
    t_jtextlayout *l = hostLayout(text);
    const t_jrgba white = {1, 1, 1, 1};
    jtextlayout_settextcolor(l, &white);
    jtextlayout_draw(l, g);
    std::vector<unsigned char> out;
    int stride = 0, pixel = 0;
    unsigned char *p = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, n, n, &stride, &pixel);
    // Takes n bytes of each row and steps by stride, so any padding at the row ends stays out of
    // the comparison with slotPixels.
    for (int y = 0; y < n; ++y) out.insert(out.end(), p + y * stride, p + y * stride + n);
    jgraphics_image_surface_unlockpixels_readonly(s, p);
    jtextlayout_destroy(l);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    return out;
  }
  // Copies the slot's image row by row without its padding, in the same order as hostPixels, so
  // that the two vectors can be compared directly.
  std::vector<unsigned char> slotPixels() {
    const FT_GlyphSlot slot = face_->glyph;
    std::vector<unsigned char> out;
    for (int y = 0; y < slot->rows; ++y)
      out.insert(out.end(), slot->buffer + y * slot->pitch, slot->buffer + y * slot->pitch + slot->width);
    return out;
  }

  fonttest::Target *target_ = nullptr;
  FT_Face face_ = nullptr;
};

TEST_F(FontSource, CallsThatOnlyAnswer) {
  FT_Face face = makeFace();
  ASSERT_NE(face, nullptr);
  // The handle is just the address of a local variable, so these calls can pass only if they do
  // not use it as a real library.
  FT_Library library = reinterpret_cast<FT_Library>(&face);
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_Done_FreeType(library), 0);
  EXPECT_EQ(FT_Set_Charmap(face, face->charmap), 0);
  EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  EXPECT_EQ(FT_Attach_File(face, "/nowhere"), 0);
  EXPECT_EQ(FT_Attach_Stream(face, nullptr), 0);
  EXPECT_EQ(face->charmap, face->charmaps[0]);

  // A marker that is neither null nor a face: finding it unchanged after the call shows that the
  // output was not written, not even with null.
  FT_Face none = reinterpret_cast<FT_Face>(&library);
  const unsigned char data[4] = {1, 2, 3, 4};
  EXPECT_EQ(FT_New_Memory_Face(nullptr, data, sizeof data, 0, &none), 0);
  EXPECT_EQ(none, reinterpret_cast<FT_Face>(&library)) << "a memory face was made";

  // The index is the code itself, and codes above 16 bits come back whole. The cut to 16 bits
  // happens later, when the glyph is loaded.
  for (unsigned long code : {0ul, 65ul, 0x20ACul, 0xFFFFul, 0x1F600ul}) EXPECT_EQ(FT_Get_Char_Index(face, code), code);

  // The preset values must survive: the call answers 0 and leaves the vector as it was, so a
  // caller has to initialise it.
  FT_Vector kerning = {3.5, -2.25};
  EXPECT_EQ(FT_Get_Kerning(face, 'A', 'V', 0, &kerning), 0);
  EXPECT_EQ(kerning.x, 3.5);
  EXPECT_EQ(kerning.y, -2.25);

  face->glyph->box_x = 10;
  face->glyph->box_y = -5;
  face->glyph->box_width = 4;
  face->glyph->box_height = 12;
  FT_BBox box = {};
  // The maxima are origin plus size: x is 10 + 4 = 14 and y is -5 + 12 = 7.
  FT_Outline_Get_CBox(face->glyph, &box);
  EXPECT_EQ(box.xMin, 10);
  EXPECT_EQ(box.yMin, -5);
  EXPECT_EQ(box.xMax, 14);
  EXPECT_EQ(box.yMax, 7);
}

TEST_F(FontSource, AFaceHasOneUnicodeCharmapAndItsTargetsValues) {
  FT_Face face = makeFace("3d");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->num_glyphs, 2194);
  EXPECT_EQ(face->num_charmaps, 1);
  EXPECT_EQ(face->charmap->encoding, ftTag("unic"));
  EXPECT_EQ(face->face_flags, 0);
  EXPECT_EQ(face->target, &target_->ob);
  EXPECT_EQ(face->glyph->face, face);
  EXPECT_EQ(face->size->face, face);
  EXPECT_EQ(face->glyph->flags, 4);
  EXPECT_EQ(face->glyph->format, ftTag("outl"));
  // The unit metrics are the host font's at size 1.
  t_jfont *host = jfont_create("Liberation Sans", 0, 0, 1.0);
  t_jgraphics_font_extents e = {};
  jfont_extents(host, &e);
  double emW = 0, emH = 0;
  jfont_get_em_dimensions(host, &emW, &emH);
  jfont_destroy(host);
  EXPECT_DOUBLE_EQ(face->size->unit_ascent, e.ascent);
  EXPECT_DOUBLE_EQ(face->size->unit_descent, e.descent);
  EXPECT_DOUBLE_EQ(face->size->height, e.height);
  EXPECT_DOUBLE_EQ(face->size->em_width, emW);
  EXPECT_DOUBLE_EQ(face->size->em_height, emH);
  // fontsize x height + 5 at scale factor 1, without a GL context.
  EXPECT_EQ(face->image_size, glyphImageSize(9, e.height, 1, 1 << 20));
}

TEST_F(FontSource, FormatPrecisionAndTrackingFromTheTarget) {
  struct Case {
    const char *mode;
    float precision, tracking;
    int32_t format;
  };
  const Case cases[] = {{"2d", 1.0f, 1.0f, ftTag("bits")},
                        {"3d", 0.25f, 2.0f, ftTag("outl")},
                        {"outline", 3.0f, 0.0f, ftTag("outl")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    fonttest::Target *t = fonttest::makeTarget(c.mode);
    // Precision and tracking are set before FT_New_Face because the face takes them from the
    // target while it is made.
    t->precision = c.precision;
    t->tracking = c.tracking;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(nullptr, "Liberation Sans", 0, &face, &t->ob), 0);
    EXPECT_EQ(face->glyph->format, c.format);
    EXPECT_EQ(face->glyph->precision, c.precision);
    EXPECT_EQ(face->tracking, c.tracking);
    // These targets are local and target_ stays null, so each pass frees its own pair, the face
    // before the target it points to.
    FT_Done_Face(face);
    object_free(t);
  }
}

// K is fontsize x height x scale + 5, and the size is the smallest power of two not below K. For
// 9, 1.2 and 2, K is 21.6 + 5 = 26.6, which gives 32. A K of exactly 16 stays 16, and a negative K
// still gives 2. Above the limit, the largest power of two that fits is taken: K = 24005 with
// limit 1018 gives 512.
TEST(FontSourceImageSize, PowerOfTwoOfTheFontSizeAtTheScaleFactor) {
  struct Case {
    double fontsize, height, scale;
    int limit, n;
  };
  const Case cases[] = {
      {9, 1.2, 1, 1 << 20, 16},     // K = 15.8
      {9, 1.2, 2, 1 << 20, 32},     // K = 26.6
      {0, 1.2, 1, 1 << 20, 8},      // K = 5
      {-10, 1.2, 1, 1 << 20, 2},    // K below 2
      {11, 1.0, 1, 1 << 20, 16},    // K = 16 exactly
      {20000, 1.2, 1, 1018, 512},   // capped below the texture limit
      {20000, 1.2, 1, 16378, 8192},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fontsize << " x " << c.height << " x " << c.scale);
    EXPECT_EQ(glyphImageSize(c.fontsize, c.height, c.scale, c.limit), c.n);
  }
}

TEST_F(FontSource, AHugeFontSizeIsCappedAndSaidOnce) {
  // Made before the first face, since the message is written while faces are made.
  zel::test::TestConsole console;
  FT_Face face = makeFace("2d", 20000);
  ASSERT_NE(face, nullptr);
  // Without a GL context the texture limit is 1024, less two gaps of 3.
  EXPECT_EQ(face->image_size, 512);
  FT_Face second = nullptr;
  // The second face meets the same cap at the same size, yet the count below must stay at one
  // line.
  ASSERT_EQ(FT_New_Face(nullptr, "Liberation Sans", 0, &second, &target_->ob), 0);
  EXPECT_EQ(second->image_size, 512);
  FT_Done_Face(second);
  int errors = 0;
  for (const auto &line : console.lines())
    if (line.text.find("font size 20000") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  FT_Load_Glyph(face, 'W', 0);
  FT_Render_Glyph(face->glyph, 0);
  // The rendered image has the capped size too, not just the number stored in the face.
  EXPECT_EQ(face->glyph->rows, 512);
}

TEST_F(FontSource, LoadingAGlyphTakesTheHostLayoutsPathAndBox) {
  for (const char *mode : {"2d", "3d"}) {
    SCOPED_TRACE(mode);
    // makeFace is about to overwrite both fields, so the pair of the previous mode is released
    // here. The last pair is left to TearDown.
    if (face_) FT_Done_Face(face_);
    if (target_) object_free(target_);
    // The glyph image fits the text object's size, as the text object sets it.
    FT_Face face = makeFace(mode, 24);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 24, 72, 72), 0);
    ASSERT_EQ(FT_Load_Glyph(face, 'A', 0), 0);
    const FT_GlyphSlot slot = face->glyph;

    const std::vector<t_jgraphics_path_elem> host = hostPath("A");
    // The count is asserted before the memcmp, which would otherwise read past the shorter array.
    ASSERT_EQ(slot->n_elems, (int64_t)host.size());
    ASSERT_GT(host.size(), 0u);
    EXPECT_EQ(std::memcmp(slot->elems, host.data(), host.size() * sizeof(t_jgraphics_path_elem)), 0);
    int moves = 0;
    // An element of type 0 starts a contour, so counting them gives the number of contours the
    // slot must report.
    for (const auto &e : host) moves += e.type == 0;
    EXPECT_EQ(slot->n_contours, moves);
    EXPECT_GE(moves, 2) << "an A has an outer and an inner contour";

    double w = 0, h = 0;
    jfont_text_measure(face->font, "A", &w, &h);
    EXPECT_DOUBLE_EQ(slot->advance_x, w);
    EXPECT_EQ(slot->advance_y, 0);

    t_jtextlayout *l = hostLayout("A");
    t_rect r = {};
    ASSERT_EQ(jtextlayout_getcharbox(l, 0, &r), 0);
    jtextlayout_destroy(l);
    EXPECT_DOUBLE_EQ(slot->box_x, r.x);
    // The host's y is shifted by the ascent and descent at size 1, not multiplied by 24. The
    // height below is the measured text height h, not the height of the character's box.
    EXPECT_DOUBLE_EQ(slot->box_y, r.y + face->size->unit_ascent - face->size->unit_descent);
    EXPECT_DOUBLE_EQ(slot->box_width, r.width);
    EXPECT_DOUBLE_EQ(slot->box_height, h);
    // The cast drops the fraction: an h of 27.6 with a unit descent of 0.2 would give 27.6 - 4.8 =
    // 22.8, stored as 22.
    EXPECT_EQ(slot->top, (int32_t)(h - 24 * face->size->unit_descent));
    // The host path is gone once loading ends; the slot's elements are what remains of it.
    EXPECT_EQ(face->path, nullptr);
  }
}

TEST_F(FontSource, SetCharSizeSetsTheHostFontAndTheLineHeight) {
  FT_Face face = makeFace();
  // The width of 999 and the resolutions of 1 have no effect: the height argument alone becomes
  // the host font's size.
  ASSERT_EQ(FT_Set_Char_Size(face, 999, 30, 1, 1), 0);
  EXPECT_EQ(jfont_get_font_size(face->font), 30);
  t_jfont *host = jfont_create("Liberation Sans", 0, 0, 30);
  t_jgraphics_font_extents e = {};
  jfont_extents(host, &e);
  jfont_destroy(host);
  EXPECT_DOUBLE_EQ(face->size->height, e.height);
  // The unit metrics stay those at size 1.
  EXPECT_LT(face->size->unit_ascent, 2.0);
}

TEST_F(FontSource, ACodeAboveTheBasicPlaneLoadsAsItsLow16Bits) {
  FT_Face face = makeFace("3d");
  // 0x10041 & 0xFFFF is 0x41, the code of A, so the result must equal the host's path for A.
  ASSERT_EQ(FT_Load_Glyph(face, 0x10041, 0), 0);
  const std::vector<t_jgraphics_path_elem> host = hostPath("A");
  ASSERT_EQ(face->glyph->n_elems, (int64_t)host.size());
  EXPECT_EQ(std::memcmp(face->glyph->elems, host.data(), host.size() * sizeof(t_jgraphics_path_elem)), 0);
}

TEST_F(FontSource, ALoneSurrogateLoadsAnEmptyGlyph) {
  FT_Face face = makeFace();
  // Fills the slot with a real glyph first, so that the zeros checked below must come from the
  // surrogate's load and not from a fresh slot.
  ASSERT_EQ(FT_Load_Glyph(face, 'A', 0), 0);
  // The first and last codes of the high and the low surrogate ranges.
  for (unsigned long code : {0xD800ul, 0xDBFFul, 0xDC00ul, 0xDFFFul}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(FT_Load_Glyph(face, code, 0), 0);
    EXPECT_EQ(face->glyph->n_elems, 0);
    EXPECT_EQ(face->glyph->n_contours, 0);
    EXPECT_EQ(face->glyph->advance_x, 0);
    EXPECT_EQ(face->glyph->box_width, 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, 0), 0);
    for (unsigned char v : slotPixels()) ASSERT_EQ(v, 0);
  }
}

TEST_F(FontSource, RenderingDrawsWhatTheHostDraws) {
  FT_Face face = makeFace("2d", 40);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(FT_Set_Char_Size(face, 0, 40, 72, 72), 0);
  const int n = face->image_size;
  // Each render shows its own character alone: the image is cleared first.
  for (const char *text : {"A", ".", "W"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(FT_Load_Glyph(face, (unsigned char)text[0], 0), 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, 0), 0);
    const FT_GlyphSlot slot = face->glyph;
    EXPECT_EQ(slot->rows, n);
    EXPECT_EQ(slot->width, n);
    EXPECT_GE(slot->pitch, n);
    EXPECT_EQ(slot->left, 0);
    ASSERT_NE(slot->buffer, nullptr);
    const std::vector<unsigned char> pixels = slotPixels();
    EXPECT_EQ(pixels, hostPixels(text));
    int covered = 0;
    // Two blank images would also be equal, so the count of well covered pixels rules out an empty
    // image and one that is mostly filled.
    for (unsigned char v : pixels) covered += v > 128;
    EXPECT_GT(covered, 3);
    EXPECT_LT(covered, n * n / 2);
  }
}

TEST_F(FontSource, AFaceThatCannotBeAllocatedLeavesNothing) {
  target_ = fonttest::makeTarget();
  // Each pass lets skip allocations succeed and fails the one after them, so the five passes stop
  // the making of a face at five successive points. Whatever was already allocated must be freed
  // again.
  for (int skip = 0; skip < 5; ++skip) {
    SCOPED_TRACE(skip);
    const long long live = zel::sysmem::liveAllocations();
    // Starts as a non-null pointer, so the null expected below has to be written by the failing
    // call.
    FT_Face face = reinterpret_cast<FT_Face>(this);
    zel::sysmem::failAllocationAfter(skip);
    const FT_Error err = FT_New_Face(nullptr, "Liberation Sans", 0, &face, &target_->ob);
    // Passing -1 ends the plan before anything else allocates. An answer of -1 means that the
    // failure was already used up; any other answer would mean the face needed fewer allocations
    // than this pass assumes.
    const int left = zel::sysmem::failAllocationAfter(-1);
    EXPECT_EQ(left, -1) << "the planned failure did not happen";
    EXPECT_EQ(err, 1);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(zel::sysmem::liveAllocations(), live);
  }
  zel::sysmem::failNextAllocations(1);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(nullptr, "Liberation Sans", 0, &face, &target_->ob), 1);
  // Clears the planned failures so that none can reach later code or another test.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(face, nullptr);
}

TEST_F(FontSource, DoneFaceFreesEveryRecord) {
  target_ = fonttest::makeTarget();
  // Counted after the target is made, because the target outlives the face and is freed in
  // TearDown.
  const long long live = zel::sysmem::liveAllocations();
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(nullptr, "Liberation Sans", 0, &face, &target_->ob), 0);
  FT_Load_Glyph(face, 'g', 0);
  FT_Render_Glyph(face->glyph, 0);
  // A second load replaces the first glyph's elements, so a record lost in the exchange would show
  // in the final count.
  FT_Load_Glyph(face, 'h', 0);
  EXPECT_GT(zel::sysmem::liveAllocations(), live);
  EXPECT_EQ(FT_Done_Face(face), 0);
  EXPECT_EQ(zel::sysmem::liveAllocations(), live);
}

}  // namespace
