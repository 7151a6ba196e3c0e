// The font engine core over host faces: character decoding, advances and
// boxes glyph by glyph with spacing and tracking, characters beyond the
// basic plane, one glyph per character until the size changes, and the
// errors a font keeps.
#include <cmath>
#include <string>

#include "engine/objects/text/FTFace.h"
#include "engine/objects/text/FTGlyphContainer.h"
#include "engine/objects/text/FTUnicode.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/objects/text/font_testing.h"

namespace {

using fonttest::RecordingFont;
using vek::FTBBox;
using vek::FTPoint;

TEST(FontDecoding, Utf8SequencesOfOneToSixBytes) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<uint32_t> codes;
  };
  // A lead byte gives its low bits and a continuation byte six more: E2 82 AC holds 2, 2 and 44,
  // so 2 * 4096 + 2 * 64 + 44 = 0x20AC. A broken sequence is dropped, and the byte that broke it
  // is read again as a character of its own. Literals are split after some escapes because a hex
  // escape takes in all hex digits that follow, as the b after \xAC would be.
  const Case cases[] = {
      {"ASCII", "Az", {0x41, 0x7A}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"five bytes", "\xF8\x88\x80\x80\x80", {0x200000}},
      {"six bytes", "\xFC\x84\x80\x80\x80\x80", {0x4000000}},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC" "b", {0x61, 0xE9, 0x20AC, 0x62}},
      {"a stray continuation byte is one character", "\x80" "a", {0x80, 0x61}},
      {"cut short by the terminator", "a\xE2", {0x61}},
      {"cut short after one continuation byte", "a\xE2\x82", {0x61}},
      {"six-byte lead at the end", "\xFC", {}},
      {"broken by a byte that is no continuation", "\xE2\x41" "b", {0x41, 0x62}},
      {"empty", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes followed by their terminator and then bytes a reader past
    // the terminator would take for more of the sequence.
    std::string buffer = c.bytes;
    // The length is given because the bytes begin with a terminator; without it the string would
    // be built empty and the trap would be missing.
    buffer += std::string("\0\x82\xAC\x41", 4);
    vek::FTUnicodeReader reader(buffer.c_str(), -1);
    std::vector<uint32_t> got;
    for (uint32_t code = reader.next(); code; code = reader.next()) got.push_back(code);
    EXPECT_EQ(got, c.codes);
    EXPECT_EQ(reader.next(), 0u) << "the end stays the end";
  }
}

TEST(FontDecoding, LengthCountsCharactersAndWideStringsHoldCodePoints) {
  // The first character takes two bytes, so a reader that counted bytes would stop after it and
  // never give the b. The c lies beyond the length and is not read.
  vek::FTUnicodeReader utf8("\xC3\xA9" "bc", 2);
  EXPECT_EQ(utf8.next(), 0xE9u);
  EXPECT_EQ(utf8.next(), 0x62u);
  EXPECT_EQ(utf8.next(), 0u);
  // On Linux a wide character is 32 bits and holds the whole code point, so nothing has to be
  // joined. A length of -1 reads up to the terminator.
  vek::FTUnicodeReader wide(L"\U0001F600x", -1);
  EXPECT_EQ(wide.next(), 0x1F600u);
  EXPECT_EQ(wide.next(), 0x78u);
  EXPECT_EQ(wide.next(), 0u);
}

class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    target_ = fonttest::makeTarget("3d");
  }
  // The font target is cleared before its object is freed, so the engine is not left pointing at
  // it.
  void TearDown() override {
    vek::setFontTarget(nullptr);
    object_free(target_);
  }
  // The host's advance of the text at the size.
  static double hostWidth(const char *text, double size, const char *family = "Liberation Sans") {
    t_jfont *f = jfont_create(family, 0, 0, size);
    double w = 0, h = 0;
    jfont_text_measure(f, text, &w, &h);
    jfont_destroy(f);
    return w;
  }
  fonttest::Target *target_ = nullptr;
};

TEST_F(Font, AdvancesAreTheHostsWidthsWithSpacingBetweenCharacters) {
  RecordingFont font("Liberation Sans");
  ASSERT_EQ(font.Error(), 0);
  ASSERT_TRUE(font.FaceSize(24));
  EXPECT_EQ(font.FaceSize(), 24u);
  EXPECT_EQ(font.Advance(""), 0);
  const float a = font.Advance("A"), v = font.Advance("V");
  EXPECT_FLOAT_EQ(a, (float)hostWidth("A", 24));
  EXPECT_FLOAT_EQ(v, (float)hostWidth("V", 24));
  EXPECT_FLOAT_EQ(font.Advance("AV"), a + v) << "no kerning";
  // Spacing is added between neighbours, one time fewer than there are characters; a single
  // character gets none.
  EXPECT_FLOAT_EQ(font.Advance("AV", -1, FTPoint(5, 0, 0)), a + v + 5) << "spacing once, between the two";
  EXPECT_FLOAT_EQ(font.Advance("A", -1, FTPoint(5, 0, 0)), a) << "no spacing after the last";
  EXPECT_FLOAT_EQ(font.Advance("AVA", 2), a + v) << "a length counts characters";
  EXPECT_FLOAT_EQ(font.Advance(L"AV"), a + v);
}

TEST_F(Font, TrackingScalesEveryAdvance) {
  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(24));
  const float one = font.Advance("AB");
  ASSERT_GT(one, 0);
  font.Tracking(2);
  // The tracking changes after the glyphs have been used and still counts at once, so it is
  // applied when advances are summed.
  EXPECT_FLOAT_EQ(font.Advance("AB"), 2 * one);
  font.Tracking(0);
  EXPECT_EQ(font.Advance("AB"), 0);
  const FTPoint end = font.Render("ABC");
  ASSERT_EQ(font.rendered.size(), 3u);
  for (const auto &r : font.rendered) EXPECT_EQ(r.x, 0) << "every glyph drawn at the start";
  EXPECT_EQ(end, FTPoint());
}

TEST_F(Font, TheTargetsTrackingIsTheFontsFirstTracking) {
  target_->tracking = 2;
  RecordingFont tracked("Liberation Sans");
  // A font takes the target's tracking when it is constructed. Setting it back to 1 here does not
  // reach the first font, which keeps its 2.
  target_->tracking = 1;
  RecordingFont plain("Liberation Sans");
  ASSERT_TRUE(tracked.FaceSize(20));
  ASSERT_TRUE(plain.FaceSize(20));
  EXPECT_FLOAT_EQ(tracked.Advance("x"), 2 * plain.Advance("x"));
}

TEST_F(Font, RenderMovesThePenByEachTrackedAdvance) {
  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(24));
  const float a = font.Advance("a"), b = font.Advance("b");
  // The pen starts at 3 and moves by the advance and 1 of spacing after a and after b, but by the
  // advance alone after c. The result is the pen's final position, start included, with the
  // spacing counted twice for three characters.
  const FTPoint end = font.Render("abc", -1, FTPoint(3, 4, 0), FTPoint(1, 0, 0));
  EXPECT_EQ(fonttest::renderedText(font.rendered), "abc");
  ASSERT_EQ(font.rendered.size(), 3u);
  EXPECT_FLOAT_EQ((float)font.rendered[0].x, 3);
  EXPECT_FLOAT_EQ((float)font.rendered[1].x, 3 + a + 1);
  EXPECT_FLOAT_EQ((float)font.rendered[2].x, 3 + a + 1 + b + 1);
  for (const auto &r : font.rendered) EXPECT_EQ(r.y, 4);
  EXPECT_FLOAT_EQ(end.Xf(), 3 + a + b + font.Advance("c") + 2);
}

TEST_F(Font, BoxIsTheUnionOfTheGlyphBoxesAlongThePen) {
  RecordingFont fixed("Liberation Sans", true);
  ASSERT_TRUE(fixed.FaceSize(24));
  // The fixed glyphs are boxes of 10 by 10 that advance by 10, so three of them reach from 0 to
  // 30. From (5,1) with a spacing of 2 they start at 5, 17 and 29, and the box ends at 39 and 11.
  EXPECT_EQ(fixed.BBox("abc"), FTBBox(FTPoint(0, 0, 0), FTPoint(30, 10, 0)));
  EXPECT_EQ(fixed.BBox("abc", -1, FTPoint(5, 1, 0), FTPoint(2, 0, 0)),
            FTBBox(FTPoint(5, 1, 0), FTPoint(39, 11, 0)));
  EXPECT_EQ(fixed.BBox(""), FTBBox());

  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(24));
  const FTBBox a = font.BBox("A");
  EXPECT_TRUE(a.IsValid());
  EXPECT_GT(a.Upper().X(), a.Lower().X());
  FTBBox expected = a;
  // The box expected for the pair is built by hand: that of the B moved along by the advance of
  // the A, then joined to that of the A.
  expected |= font.BBox("B") + FTPoint(font.Advance("A"), 0, 0);
  const FTBBox ab = font.BBox("AB");
  EXPECT_FLOAT_EQ(ab.Lower().Xf(), expected.Lower().Xf());
  EXPECT_FLOAT_EQ(ab.Upper().Xf(), expected.Upper().Xf());
  EXPECT_FLOAT_EQ(ab.Upper().Yf(), expected.Upper().Yf());
}

TEST_F(Font, CharactersBeyondTheBasicPlane) {
  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(24));
  // Such a character at the start ends the measuring at once, so the A behind it counts for
  // nothing.
  EXPECT_EQ(font.BBox("\xF0\x9F\x98\x80" "A"), FTBBox());
  EXPECT_EQ(font.Advance("\xF0\x9F\x98\x80" "A"), 0);
  EXPECT_EQ(font.Advance("A\xF0\x9F\x98\x80"), 0) << "its successor ends the advance too";
  font.Render("ab\xF0\x9F\x98\x80" "c");
  // Rendering looks one character ahead: the b is followed by one beyond the plane and is not
  // drawn, and nothing after it is either.
  EXPECT_EQ(fonttest::renderedText(font.rendered), "a") << "stops before the character that precedes it";
  font.rendered.clear();
  font.Render(L"xy\U0001F600z");
  EXPECT_EQ(fonttest::renderedText(font.rendered), "x");
  // Later in a box they add nothing, and make no glyph.
  const FTBBox ab = font.BBox("AB");
  // Counted after the box of "AB" has made both glyphs, so any growth could come from the last
  // character alone.
  const size_t before = font.glyphCount();
  EXPECT_EQ(font.BBox("AB\xF0\x9F\x98\x80"), ab);
  EXPECT_EQ(font.glyphCount(), before);
}

TEST_F(Font, OneGlyphPerCharacterUntilTheSizeChanges) {
  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(24));
  font.Advance("aa");
  font.Render("a");
  font.BBox("a");
  // One count is of glyphs made over the font's whole life, the other of those it holds now. Three
  // uses of the a make one glyph; the b is the second, and after the size change drops both, the a
  // is made again as the third.
  EXPECT_EQ(font.made, 1);
  EXPECT_EQ(font.glyphCount(), 1u);
  font.Advance("ab");
  EXPECT_EQ(font.glyphCount(), 2u);
  ASSERT_TRUE(font.FaceSize(48));
  EXPECT_EQ(font.glyphCount(), 0u);
  EXPECT_FLOAT_EQ(font.Advance("a"), (float)hostWidth("a", 48));
  EXPECT_EQ(font.made, 3);
}

TEST_F(Font, MetricsComeFromTheSizeRecord) {
  RecordingFont font("Liberation Sans");
  // Until a size is set there is no size record, so the metrics and the advance are 0 rather than
  // an error.
  EXPECT_EQ(font.Ascender(), 0);
  EXPECT_EQ(font.LineHeight(), 0);
  EXPECT_EQ(font.Advance("a"), 0) << "no glyphs before a size";
  ASSERT_TRUE(font.FaceSize(30));
  t_jfont *unit = jfont_create("Liberation Sans", 0, 0, 1);
  t_jfont *sized = jfont_create("Liberation Sans", 0, 0, 30);
  t_jgraphics_font_extents u = {}, s = {};
  jfont_extents(unit, &u);
  jfont_extents(sized, &s);
  jfont_destroy(unit);
  jfont_destroy(sized);
  // Ascender and descender are those of a font of size 1, even though 30 is set, while the line
  // height is that of the set size. Scaling all three alike would break one side or the other.
  EXPECT_FLOAT_EQ(font.Ascender(), (float)u.ascent);
  EXPECT_FLOAT_EQ(font.Descender(), (float)u.descent);
  EXPECT_FLOAT_EQ(font.LineHeight(), (float)s.height);
  EXPECT_EQ(font.CharMapCount(), 1u);
  ASSERT_NE(font.CharMapList(), nullptr);
  EXPECT_EQ(font.CharMapList()[0], vek::FT_ENCODING_UNICODE);
  EXPECT_TRUE(font.CharMap(vek::FT_ENCODING_UNICODE));
  EXPECT_TRUE(font.Attach("/nowhere"));
}

TEST_F(Font, ErrorsAFontKeeps) {
  RecordingFont refusing("Liberation Sans");
  ASSERT_TRUE(refusing.FaceSize(24));
  // Set after the size, so that the face works and it is the making of the glyph that fails. The
  // advance is then 0 and the error stays readable on the font.
  refusing.refuse = true;
  EXPECT_EQ(refusing.Advance("ab"), 0);
  EXPECT_EQ(refusing.Error(), 19);

  RecordingFont bare("Liberation Sans");
  vek::FT_Face face = *bare.impl()->Face().Face();
  // Hides the face's character map by clearing the current pointer and the count. The list itself
  // is left alone, so the map can be put back from its first entry below, before the font is
  // destroyed.
  face->charmap = nullptr;
  face->num_charmaps = 0;
  ASSERT_TRUE(bare.FaceSize(24));
  EXPECT_FALSE(bare.CharMap(vek::ftTag("armn")));
  EXPECT_EQ(bare.Error(), 150);
  face->charmap = face->charmaps[0];
  face->num_charmaps = 1;
}

TEST_F(Font, AFaceTheSourceCannotMakeLeavesTheFontFailed) {
  // Makes the next allocation fail, which is one needed for the face. The failure is disarmed
  // straight after the constructor so that the checks below run with working memory.
  zel::sysmem::failNextAllocations(1);
  RecordingFont font("Liberation Sans");
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(font.Error(), 1);
  EXPECT_FALSE(font.FaceSize(24));
  // A font without a face can still be asked for everything here; it answers with zero or false.
  EXPECT_EQ(font.Advance("a"), 0);
  EXPECT_EQ(font.CharMapCount(), 0u);
}

// Liberation Sans, pinned: the host sizes a font by its ascent (1854 of
// 2048 units), so at 100 an A (1366 units) advances 73.68 and an i (455)
// 24.54. A fallback face would not (DejaVu Sans: an i advances 30).
TEST_F(Font, LiberationSansIsTheFaceAskedFor) {
  RecordingFont font("Liberation Sans");
  ASSERT_TRUE(font.FaceSize(100));
  EXPECT_NEAR(font.Advance("A"), 100.0 * 1366 / 1854, 0.01);
  EXPECT_NEAR(font.Advance("i"), 100.0 * 455 / 1854, 0.01);
}

}  // namespace
