// The flat font functions: what every null handle says and answers, layouts
// of another kind, the fonts they make and the target their faces report
// to; outline fonts that only advance, and custom fonts and glyphs whose
// callbacks make, draw and destroy.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/text/FTOutlineFont.h"
#include "engine/objects/text/FTTextureFont.h"
#include "engine/objects/text/ftgl.h"
#include "tests/engine/objects/text/font_testing.h"

namespace {

// Runs f and returns what it wrote to stderr. Captures cannot be nested, so f must not call this
// function itself. Expectations inside f still count.
std::string stderrOf(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// The complete expected text with its newline: tests compare for equality, so a second warning or
// any other output fails them.
std::string nullWarning(const char *name) { return std::string("FTGL warning: NULL pointer in ") + name + "\n"; }

// The target is set before a test makes fonts, because the faces take it when they are made. Tests
// destroy their own fonts, so by TearDown the target can be cleared and then freed.
class Flat : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    target_ = fonttest::makeTarget("outline");
  }
  void TearDown() override {
    vek::setFontTarget(nullptr);
    object_free(target_);
  }
  fonttest::Target *target_ = nullptr;
};

// Each row pairs the name the warning must print with a call that checks its own answer. Some
// printed names begin with an underscore that the called function lacks, so the table lists the
// text as printed. Getters answer zero or null, while the error getters answer -1, which keeps a
// null handle apart from a handle without errors.
TEST_F(Flat, ANullHandleIsSaidAndAnswered) {
  struct Case {
    const char *name;
    std::function<bool()> call;  // true when the answer is the listed one
  };
  float box[6];
  auto zeroBox = [&] {
    for (float v : box)
      if (v != 0) return false;
    return true;
  };
  // Puts 9 in all six values before a box call, so that zeros afterwards prove the call wrote the
  // whole box.
  auto fill = [&] {
    for (float &v : box) v = 9;
  };
  const Case cases[] = {
      {"ftglDestroyFont", [] { ftglDestroyFont(nullptr); return true; }},
      {"ftglAttachFile", [] { return ftglAttachFile(nullptr, "x") == 0; }},
      {"ftglAttachData", [] { return ftglAttachData(nullptr, nullptr, 0) == 0; }},
      {"ftglSetFontGlyphLoadFlags", [] { ftglSetFontGlyphLoadFlags(nullptr, 0); return true; }},
      {"ftglSetFontCharMap", [] { return ftglSetFontCharMap(nullptr, vek::FT_ENCODING_UNICODE) == 0; }},
      {"ftglGetFontCharMapCount", [] { return ftglGetFontCharMapCount(nullptr) == 0; }},
      {"ftglGetFontCharMapList", [] { return ftglGetFontCharMapList(nullptr) == nullptr; }},
      {"ftglSetFontFaceSize", [] { return ftglSetFontFaceSize(nullptr, 9, 72) == 0; }},
      {"ftglGetFontFaceSize", [] { return ftglGetFontFaceSize(nullptr) == 0; }},
      {"ftglSetFontDepth", [] { ftglSetFontDepth(nullptr, 1); return true; }},
      {"ftglSetFontOutset", [] { ftglSetFontOutset(nullptr, 1, 1); return true; }},
      {"ftglSetFontDisplayList", [] { ftglSetFontDisplayList(nullptr, 1); return true; }},
      {"ftglGetFontAscender", [] { return ftglGetFontAscender(nullptr) == 0; }},
      {"ftglGetFontDescender", [] { return ftglGetFontDescender(nullptr) == 0; }},
      {"ftglGetFontLineHeight", [] { return ftglGetFontLineHeight(nullptr) == 0; }},
      {"_ftglGetFontBBox", [&] { fill(); ftglGetFontBBox(nullptr, "a", -1, box); return zeroBox(); }},
      {"ftglGetFontAdvance", [] { return ftglGetFontAdvance(nullptr, "a") == 0; }},
      {"_ftglRenderFont", [] { ftglRenderFont(nullptr, "a", 1); return true; }},
      {"ftglGetFontError", [] { return ftglGetFontError(nullptr) == -1; }},
      {"ftglDestroyLayout", [] { ftglDestroyLayout(nullptr); return true; }},
      {"_ftglGetLayoutBBox", [&] { fill(); ftglGetLayoutBBox(nullptr, "a", box); return zeroBox(); }},
      {"ftglRenderLayout", [] { ftglRenderLayout(nullptr, "a", 1); return true; }},
      {"ftglGetLayoutError", [] { return ftglGetLayoutError(nullptr) == -1; }},
      {"ftglSetLayoutFont", [] { ftglSetLayoutFont(nullptr, nullptr); return true; }},
      {"ftglGetLayoutFont", [] { return ftglGetLayoutFont(nullptr) == nullptr; }},
      {"ftglSetLayoutLineLength", [] { ftglSetLayoutLineLength(nullptr, 1); return true; }},
      {"ftglGetLayoutLineLength", [] { return ftglGetLayoutLineLength(nullptr) == 0; }},
      {"ftglSetLayoutAlignment", [] { ftglSetLayoutAlignment(nullptr, 1); return true; }},
      {"ftglGetLayoutAlignement", [] { return ftglGetLayoutAlignement(nullptr) == 0; }},
      {"ftglSetLayoutLineSpacing", [] { ftglSetLayoutLineSpacing(nullptr, 1); return true; }},
      {"ftglSetLayoutTracking", [] { ftglSetLayoutTracking(nullptr, 1); return true; }},
      {"ftglDestroyGlyph", [] { ftglDestroyGlyph(nullptr); return true; }},
      {"_ftglRenderGlyph",
       [] {
         // Non-zero at the start for the same reason: the null glyph must write a zero advance,
         // not leave the variables alone.
         float ax = 5, ay = 5;
         ftglRenderGlyph(nullptr, 1, 2, 1, &ax, &ay);
         return ax == 0 && ay == 0;
       }},
      {"ftglGetGlyphAdvance", [] { return ftglGetGlyphAdvance(nullptr) == 0; }},
      {"_ftglGetGlyphBBox", [&] { fill(); ftglGetGlyphBBox(nullptr, box); return zeroBox(); }},
      {"ftglGetGlyphError", [] { return ftglGetGlyphError(nullptr) == -1; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool answered = false;
    // The call runs inside the capture, so its answer is carried out through answered and checked
    // afterwards.
    EXPECT_EQ(stderrOf([&] { answered = c.call(); }), nullWarning(c.name));
    EXPECT_TRUE(answered);
  }
  // A handle whose object is gone counts as null too.
  FTGLfont empty = {nullptr, FTGL_TEXTURE};
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(ftglGetFontError(&empty), -1); }), nullWarning("ftglGetFontError"));
}

TEST_F(Flat, ALayoutOfAnotherKindIsRefused) {
  FTGLlayout *layout = ftglCreateSimpleLayout();
  ASSERT_NE(layout, nullptr);
  ftglSetLayoutLineLength(layout, 50);
  // Changes the tag in a live handle to a kind these two functions do not handle. The number 3
  // then has to appear in both messages.
  layout->type = 3;
  EXPECT_EQ(stderrOf([&] { ftglSetLayoutLineLength(layout, 80); }),
            "FTGL warning: ftglSetLayoutLineLength not implemented for 3\n");
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(ftglGetLayoutLineLength(layout), 0); }),
            "FTGL warning: ftglGetLayoutLineLength not implemented for 3\n");
  // The real kind is put back so that the length can be read again: 50 shows that the refused 80
  // was not stored. It also lets the layout be destroyed as the kind it was made as.
  layout->type = FTGL_SIMPLE_LAYOUT;
  EXPECT_EQ(ftglGetLayoutLineLength(layout), 50) << "the refused call changed nothing";
  ftglDestroyLayout(layout);
}

TEST_F(Flat, FontsAndLayoutsWorkTogether) {
  FTGLfont *font = ftglCreateOutlineFont("Liberation Sans");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->type, FTGL_OUTLINE);
  EXPECT_EQ(ftglSetFontFaceSize(font, 20, 72), 1);
  EXPECT_EQ(ftglGetFontFaceSize(font), 20u);
  EXPECT_EQ(ftglSetFontCharMap(font, vek::FT_ENCODING_UNICODE), 1);
  EXPECT_EQ(ftglGetFontCharMapCount(font), 1u);
  float box[6] = {9, 9, 9, 9, 9, 9};
  ftglGetFontBBox(font, "", -1, box);
  for (float v : box) EXPECT_EQ(v, 0) << "an empty string has the zero box";
  // The first three values are the lower corner and the last three the upper one, so indices 3 and
  // 0 compare x, and 4 and 1 compare y. The length of -1 takes the whole string.
  ftglGetFontBBox(font, "Hi", -1, box);
  EXPECT_GT(box[3], box[0]);
  EXPECT_GT(box[4], box[1]);
  const float advance = ftglGetFontAdvance(font, "Hi");
  EXPECT_GT(advance, 0);
  FTGLlayout *layout = ftglCreateSimpleLayout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(ftglGetLayoutFont(layout), nullptr);
  ftglSetLayoutFont(layout, font);
  EXPECT_EQ(ftglGetLayoutFont(layout), font);
  ftglSetLayoutAlignment(layout, 2);
  EXPECT_EQ(ftglGetLayoutAlignement(layout), 2);
  // One unit more than the text's advance, so "Hi" fits on a single line. With the alignment back
  // at 0 the line is not shifted, and the layout's box must match the font's own box in x.
  ftglSetLayoutLineLength(layout, advance + 1);
  ftglSetLayoutAlignment(layout, 0);
  float layoutBox[6];
  ftglGetLayoutBBox(layout, "Hi", layoutBox);
  EXPECT_FLOAT_EQ(layoutBox[0], box[0]);
  EXPECT_FLOAT_EQ(layoutBox[3], box[3]);
  EXPECT_EQ(ftglGetLayoutError(layout), 0);
  EXPECT_EQ(ftglGetFontError(font), 0);
  // The layout still refers to the font, so it is destroyed first.
  ftglDestroyLayout(layout);
  ftglDestroyFont(font);
}

TEST_F(Flat, AnUnknownFamilyStillMakesAFontOfTheHostsFallback) {
  // A missing family is no error: the handle is valid, its error is 0, and it takes a size and
  // reports a line height like other fonts.
  FTGLfont *font = ftglCreateTextureFont("No Such Family At All");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->type, FTGL_TEXTURE);
  EXPECT_EQ(ftglGetFontError(font), 0);
  EXPECT_EQ(ftglSetFontFaceSize(font, 12, 72), 1);
  EXPECT_GT(ftglGetFontLineHeight(font), 0);
  ftglDestroyFont(font);
}

// Works for texture fonts alone: for a handle of another kind the cast gives null, which is then
// dereferenced.
vek::FT_Face faceOf(FTGLfont *font) { return *dynamic_cast<vek::FTTextureFont *>(font->ptr)->Impl()->Face().Face(); }

TEST_F(Flat, FacesReportToTheTargetSetBeforeTheyAreMade) {
  // makeTarget also makes the new object the current target, so target_ has to be set again before
  // the first font is made.
  fonttest::Target *other = fonttest::makeTarget("2d");
  ftglSetRvxob(&target_->ob);
  FTGLfont *first = ftglCreateTextureFont("Liberation Sans");
  ftglSetRvxob(&other->ob);
  FTGLfont *second = ftglCreateTextureFont("Liberation Sans");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Checked after both fonts exist: changing the target for the second font must not move the
  // first face to it.
  EXPECT_EQ(faceOf(first)->target, &target_->ob);
  EXPECT_EQ(faceOf(second)->target, &other->ob);
  ftglDestroyFont(first);
  ftglDestroyFont(second);
  // The second target is about to be freed while it is still the current one, so it is cleared
  // first.
  ftglSetRvxob(nullptr);
  object_free(other);
}

TEST_F(Flat, OutlineFontsDrawNothingAndStillAdvance) {
  // Both settings are tried because an outline glyph keeps its contours in one case and drops them
  // in the other; the advance must not depend on that.
  for (bool lists : {true, false}) {
    SCOPED_TRACE(lists ? "display lists" : "no display lists");
    vek::FTOutlineFont font("Liberation Sans");
    font.UseDisplayList(lists);
    ASSERT_TRUE(font.FaceSize(20, 72));
    const float advance = font.Advance("ab");
    EXPECT_GT(advance, 0);
    const vek::FTPoint end = font.Render("ab", -1, vek::FTPoint(), vek::FTPoint(), vek::RENDER_ALL);
    // Rendering starts at the origin, so the x of the returned pen is the whole distance moved and
    // must equal Advance for the same text.
    EXPECT_FLOAT_EQ(end.Xf(), advance);
    // The counter rises when a mesh is handed to the target's "addgeometrydata" method, so zero
    // means that nothing reached it.
    EXPECT_EQ(target_->geometryCalls, 0) << "no mesh was made";
  }
}

TEST_F(Flat, AnOutlineGlyphKeepsItsContoursOnlyWithoutDisplayLists) {
  vek::FT_Face face = nullptr;
  ASSERT_EQ(vek::FT_New_Face(nullptr, "Liberation Sans", 0, &face, &target_->ob), 0);
  vek::FT_Set_Char_Size(face, 0, 20, 72, 72);
  ASSERT_EQ(vek::FT_Load_Glyph(face, 'o', 0), 0);
  // The last argument is the display list setting: false keeps the vectoriser, true leaves it null
  // without an error.
  vek::FTOutlineGlyph kept(face->glyph, 0.5f, false);
  ASSERT_NE(kept.Impl()->Vectoriser(), nullptr);
  // The letter o has an outer and an inner contour.
  EXPECT_EQ(kept.Impl()->Vectoriser()->ContourCount(), 2u);
  EXPECT_FLOAT_EQ(kept.Impl()->Outset(), 0.5f);
  vek::FTOutlineGlyph dropped(face->glyph, 0.5f, true);
  EXPECT_EQ(dropped.Impl()->Vectoriser(), nullptr);
  EXPECT_EQ(dropped.Error(), 0);
  const vek::FTPoint advance = kept.Render(vek::FTPoint(3, 4), vek::RENDER_ALL);
  EXPECT_GT(advance.X(), 0);
  // Both glyphs are destroyed at the end of the scope, after the face, so their destructors must
  // not need it.
  vek::FT_Done_Face(face);
}

TEST_F(Flat, AnOutlineGlyphOfABitmapSlotFails) {
  // Apart from the format the slot is all zeros, its face included, so the format has to be
  // refused before anything else in the slot is followed.
  vek::_FT_GlyphSlot_ slot = {};
  slot.format = vek::FT_GLYPH_FORMAT_BITMAP;
  vek::FTOutlineGlyph glyph(&slot, 0, false);
  EXPECT_EQ(glyph.Error(), 20);
  EXPECT_EQ(glyph.Impl()->Vectoriser(), nullptr);
  EXPECT_EQ(ftglCreateOutlineGlyph(&slot, 0, 0), nullptr) << "a glyph with an error is no handle";
}

// What the custom font's callbacks were given.
struct Calls {
  std::vector<float> pens;
  std::vector<int> modes;
  int made = 0, destroyed = 0;
  bool refuse = false;
};

// Writes a fixed advance of 7, unlike the host's, so the recorded pens show whose advance moves
// the text.
void renderCustom(FTGLglyph *, void *data, float penx, float, int mode, float *ax, float *ay) {
  auto *c = static_cast<Calls *>(data);
  c->pens.push_back(penx);
  c->modes.push_back(mode);
  *ax = 7;
  *ay = 0;
}

// The callback receives the base glyph along with the duty to destroy it; without this call the
// base would leak.
void destroyCustom(FTGLglyph *base, void *data) {
  ++static_cast<Calls *>(data)->destroyed;
  ftglDestroyGlyph(base);
}

// Counts the request before refusing it, so a test can tell a refused glyph from one that was
// never asked for. The base made here supplies the measures, while the drawing goes to
// renderCustom.
FTGLglyph *makeCustom(vek::FT_GlyphSlot slot, void *data) {
  auto *c = static_cast<Calls *>(data);
  ++c->made;
  if (c->refuse) return nullptr;
  FTGLglyph *base = ftglCreateOutlineGlyph(slot, 0, 1);
  return ftglCreateCustomGlyph(base, data, renderCustom, destroyCustom);
}

TEST_F(Flat, CustomFontsMakeDrawAndDestroyThroughTheirCallbacks) {
  Calls calls;
  FTGLfont *font = ftglCreateCustomFont("Liberation Sans", &calls, makeCustom);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->type, FTGL_CUSTOM);
  ASSERT_EQ(ftglSetFontFaceSize(font, 20, 72), 1);
  // The second b reuses the glyph of the first, so three characters make two glyphs but three
  // render calls. The pens are 0, 0 + 7 and 7 + 7, and the mode of 5 reaches the callback
  // unchanged.
  ftglRenderFont(font, "abb", 5);
  EXPECT_EQ(calls.made, 2) << "one glyph a character";
  EXPECT_EQ(calls.pens, (std::vector<float>{0, 7, 14})) << "each pen moved by the advance the callback wrote";
  EXPECT_EQ(calls.modes, (std::vector<int>{5, 5, 5}));
  // Advances are the base glyphs': the host's, not the callback's 7.
  vek::FTOutlineFont plain("Liberation Sans");
  ASSERT_TRUE(plain.FaceSize(20, 72));
  // Measuring and drawing take different advances: this one comes from the base glyphs, so it
  // equals that of a plain outline font of the same family and size.
  EXPECT_FLOAT_EQ(ftglGetFontAdvance(font, "ab"), plain.Advance("ab"));
  // Glyphs stay with the font after rendering, and destroying the font then gives each of the two
  // to its callback once.
  EXPECT_EQ(calls.destroyed, 0);
  ftglDestroyFont(font);
  EXPECT_EQ(calls.destroyed, 2);
}

TEST_F(Flat, ACustomFontWithoutAGlyphFails) {
  Calls calls;
  calls.refuse = true;
  FTGLfont *font = ftglCreateCustomFont("Liberation Sans", &calls, makeCustom);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(ftglSetFontFaceSize(font, 20, 72), 1);
  // The glyph is requested when the text is measured, not when the font is made or sized. A
  // refusal gives an advance of 0 and leaves error 19 in the font.
  EXPECT_EQ(ftglGetFontAdvance(font, "a"), 0);
  EXPECT_EQ(calls.made, 1);
  EXPECT_EQ(ftglGetFontError(font), 19);
  ftglDestroyFont(font);
}

TEST_F(Flat, ACustomGlyphOverAFailedBaseIsDestroyedAtOnce) {
  vek::_FT_GlyphSlot_ slot = {};
  slot.format = vek::FT_GLYPH_FORMAT_BITMAP;
  // Built by hand because ftglCreateOutlineGlyph answers null for a glyph with an error, so it
  // cannot supply a failed base.
  auto *base = static_cast<FTGLglyph *>(std::malloc(sizeof(FTGLglyph)));
  base->ptr = new vek::FTOutlineGlyph(&slot, 0, true);
  base->type = FTGL_OUTLINE;
  ASSERT_NE(base->ptr->Error(), 0);
  Calls calls;
  // The base is consumed even though no handle comes back, so a caller must not destroy it again
  // after a null answer.
  EXPECT_EQ(ftglCreateCustomGlyph(base, &calls, renderCustom, destroyCustom), nullptr);
  EXPECT_EQ(calls.destroyed, 1) << "the destroy callback took the base";
  // Without a base there is nothing to measure or destroy.
  EXPECT_EQ(ftglCreateCustomGlyph(nullptr, &calls, renderCustom, destroyCustom), nullptr);
  // Still 1 from the call before: with a null base the destroy callback is not run.
  EXPECT_EQ(calls.destroyed, 1);
}

}  // namespace
