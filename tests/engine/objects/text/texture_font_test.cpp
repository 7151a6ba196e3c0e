// Texture fonts: glyph cells packed into atlas textures (sizes, row and
// texture breaks, a new atlas after a size change), each atlas announced
// to the target, the glyph quads handed to it, and what reaches the atlas
// of a glyph's image.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/text/FTTextureFont.h"
#include "engine/objects/text/texturefont_testing.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/text/font_testing.h"

namespace {

using vek::FTTextureFont;
using vek::FTTextureGlyph;

// One "addtexid" call as the target received it. The order of the calls matters: the position in
// the fixture's textures_ is the texture number a Cell gives.
struct Announced {
  t_atom_long glid, width, height;
};

// A target with the attributes a face reads that records the atlases and
// quads it is handed.
struct AtlasTarget {
  // The object header has to stay the first member, because object_alloc's result is cast to this
  // struct and &ob is handed out as the target.
  t_object ob;
  t_symbol *mode;
  t_atom_long slant, weight, fontsize;
  float precision, tracking;
  // These are pointers because object_alloc runs no C++ constructors. The vectors themselves
  // belong to the fixture, so the records can still be read after the target is freed.
  std::vector<Announced> *textures;
  std::vector<std::vector<float>> *quads;
  std::vector<t_atom_long> *quadTextures;
};

void *atlasAddTexid(AtlasTarget *x, t_atom_long glid, t_atom_long w, t_atom_long h) {
  x->textures->push_back({glid, w, h});
  return nullptr;
}
void *atlasAddGlyphPoints(AtlasTarget *x, t_atom_long glid, const float *points) {
  // Sixteen floats are four corners of s, t, x, y. They are copied, so the record doesn't depend
  // on the caller's array staying alive.
  x->quads->emplace_back(points, points + 16);
  x->quadTextures->push_back(glid);
  return nullptr;
}

// The step through void (*)() is a neutral function pointer type, so the cast between unlike
// signatures draws no compiler warning. The real arguments must still match what the caller of the
// message passes.
template <typename F>
method atlasMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *atlasClass() {
  // A function-local static registers the class on the first call only; each later target reuses
  // it.
  static t_class *c = [] {
    t_class *k = class_new("texturetest_target", (method) nullptr, (method) nullptr, sizeof(AtlasTarget), 0L, 0);
    struct A {
      const char *name, *type;
      long offset;
    };
    // Attributes are read straight from the struct's memory at these offsets, so each type named
    // here has to fit its field: t_atom_long for "long", float for "float32".
    const A attrs[] = {{"mode", "symbol", offsetof(AtlasTarget, mode)},
                       {"slant", "long", offsetof(AtlasTarget, slant)},
                       {"weight", "long", offsetof(AtlasTarget, weight)},
                       {"fontsize", "long", offsetof(AtlasTarget, fontsize)},
                       {"precision", "float32", offsetof(AtlasTarget, precision)},
                       {"tracking", "float32", offsetof(AtlasTarget, tracking)}};
    for (const A &a : attrs) class_addattr(k, attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, a.offset));
    // atomtype_cant hands the C arguments over untyped, which lets a raw float pointer through.
    class_addmethod(k, atlasMethod(atlasAddTexid), "addtexid", atomtype_cant, 0);
    class_addmethod(k, atlasMethod(atlasAddGlyphPoints), "addglyphpoints", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Cell {
  size_t texture;
  int x, y;
};

class TextureFont : public vek::test::CurrentContext {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    vek::test::CurrentContext::SetUp();
    // Checked here so that a missing face fails as such, not as a list of wrong cell positions in
    // every test.
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
  }
  void TearDown() override {
    // Fonts go first, while the GL context that holds their textures is still current. The font
    // target is unset before it is freed, so the library is left with no pointer to a dead object.
    fonts_.clear();
    vek::setFontTarget(nullptr);
    if (target_) object_free(target_);
    vek::test::CurrentContext::TearDown();
  }
  // Makes the target and installs it as the one fonts draw to; the tests call it before font(). It
  // overwrites target_ without freeing, so a test that wants a second target must free the first,
  // as the packing test does.
  AtlasTarget *target(t_atom_long fontsize = 9) {
    target_ = static_cast<AtlasTarget *>(object_alloc(atlasClass()));
    target_->mode = gensym("2d");
    target_->slant = target_->weight = 0;
    target_->fontsize = fontsize;
    target_->precision = target_->tracking = 1.0f;
    target_->textures = &textures_;
    target_->quads = &quads_;
    target_->quadTextures = &quadTextures_;
    vek::setFontTarget(&target_->ob);
    return target_;
  }
  FTTextureFont *font(int maximumSize = 0) {
    fonts_.emplace_back(new FTTextureFont("Liberation Sans"));
    FTTextureFont *f = fonts_.back().get();
    // The limit is set before FaceSize, so it already holds when the first atlas is laid out. Zero
    // leaves the GL's own limit in place.
    if (maximumSize) vek::TextureFontTesting::setMaximumTextureSize(f->Impl(), maximumSize);
    EXPECT_TRUE(f->FaceSize(9, 72));
    return f;
  }
  static const vek::FTTextureGlyphImpl *glyphOf(FTTextureFont *f, char c) {
    // The cast to unsigned char keeps characters above 127 from turning into negative codes.
    const auto *g = dynamic_cast<const FTTextureGlyph *>(f->Impl()->Glyphs()->Glyph((unsigned char)c));
    return g ? g->Impl() : nullptr;
  }
  // Where the glyph's cell starts, from its texture coordinates.
  Cell cellOf(FTTextureFont *f, char c) {
    const vek::FTTextureGlyphImpl *g = glyphOf(f, c);
    // 99 stands for "no such texture", so a glyph that is missing or lies in an unannounced
    // texture compares unequal to each expected cell instead of crashing the test.
    if (!g) return {99, -1, -1};
    size_t texture = 99;
    // The loop runs on after a match, so the latest announcement wins. GL may give a new atlas the
    // name of a deleted one, and the glyph then belongs to the newer entry.
    for (size_t i = 0; i < textures_.size(); ++i)
      if (textures_[i].glid == g->TextureName()) texture = i;
    const Announced &a = textures_[texture < textures_.size() ? texture : 0];
    // A coordinate times the atlas size gives texels back: 22/16384 * 16384 = 22. Rounding absorbs
    // the float error. At least one atlas must have been announced for the size to be read.
    return {texture, (int)std::lround(g->UV0().X() * (double)a.width), (int)std::lround(g->UV0().Y() * (double)a.height)};
  }
  static std::vector<unsigned char> atlas(GLuint name, int width, int height) {
    std::vector<unsigned char> texels((size_t)width * (size_t)height, 0);
    GLint bound = 0, pack = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glBindTexture(GL_TEXTURE_2D, name);
    // With the default alignment of 4, a 57-texel row would be written as 60 bytes and run past
    // the end of the vector. The old alignment and binding are restored below, so reading an atlas
    // changes nothing for the code under test.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    return texels;
  }
  AtlasTarget *target_ = nullptr;
  std::vector<std::unique_ptr<FTTextureFont>> fonts_;
  std::vector<Announced> textures_;
  std::vector<std::vector<float>> quads_;
  std::vector<t_atom_long> quadTextures_;
};

// Both operators sit in Cell's own namespace, where argument-dependent lookup finds them when
// EXPECT_EQ compares and prints cells.
bool operator==(const Cell &a, const Cell &b) { return a.texture == b.texture && a.x == b.x && a.y == b.y; }
std::ostream &operator<<(std::ostream &o, const Cell &c) {
  return o << "texture " << c.texture << " (" << c.x << ", " << c.y << ")";
}

TEST_F(TextureFont, CellsArePackedRowByRowAndTextureByTexture) {
  struct Case {
    const char *what;
    int maximumSize;
    int width, height;
    std::vector<Cell> cells;  // of "abcdefghij", in order
  };
  // Cells step 19 texels across (3, 22, 41) and 16 down (3, 19, 35). In the small atlas a fourth
  // row would start at 51 and end at 67, beyond 57.
  const Case cases[] = {
      {"the GL's largest texture: one row holds 1023 cells", 0, 16384, 64,
       {{0, 3, 3}, {0, 22, 3}, {0, 41, 3}, {0, 60, 3}, {0, 79, 3}, {0, 98, 3}, {0, 117, 3}, {0, 136, 3}, {0, 155, 3},
        {0, 174, 3}}},
      // 41 + 16 is the right edge: the cell fits, the next breaks the row;
      // after three rows the next cell needs a texture of its own.
      {"57 texels: three cells a row, three rows", 57, 57, 57,
       {{0, 3, 3}, {0, 22, 3}, {0, 41, 3}, {0, 3, 19}, {0, 22, 19}, {0, 41, 19}, {0, 3, 35}, {0, 22, 35}, {0, 41, 35},
        {1, 3, 3}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, because the expected texture numbers count from 0 again.
    textures_.clear();
    target();
    FTTextureFont *f = font(c.maximumSize);
    ASSERT_EQ((*f->Impl()->Face().Face())->image_size, 16) << "N at fontsize 9";
    EXPECT_GT(f->Advance("abcdefghij"), 0);
    if (!c.maximumSize) EXPECT_EQ(f->Impl()->MaximumTextureSize(), 16384);
    EXPECT_EQ(f->Impl()->TextureWidth(), c.width);
    EXPECT_EQ(f->Impl()->TextureHeight(), c.height);
    // The last cell lies in the last texture, so its number plus one is how many atlases must have
    // been announced: 1 in the first case, 2 in the second.
    ASSERT_EQ(textures_.size(), c.cells.back().texture + 1);
    for (const Announced &a : textures_) {
      EXPECT_NE(a.glid, 0);
      EXPECT_EQ(a.width, c.width);
      EXPECT_EQ(a.height, c.height);
    }
    const char *text = "abcdefghij";
    for (size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(std::string(1, text[i]));
      EXPECT_EQ(cellOf(f, text[i]), c.cells[i]);
    }
    // Each of the ten distinct letters takes one off the count of glyphs still to be placed.
    EXPECT_EQ(f->Impl()->RemainingGlyphs(), 2194 - 10);
    object_free(target_);
    // Cleared after the free, or TearDown would free the last case's target a second time.
    target_ = nullptr;
  }
}

TEST_F(TextureFont, ASpaceTakesACellLikeAnyGlyph) {
  target();
  FTTextureFont *f = font();
  f->Advance("a b");
  EXPECT_EQ(cellOf(f, 'a'), (Cell{0, 3, 3}));
  // If the space were skipped, "b" would land at 22 instead of 41.
  EXPECT_EQ(cellOf(f, ' '), (Cell{0, 22, 3}));
  EXPECT_EQ(cellOf(f, 'b'), (Cell{0, 41, 3}));
  const vek::FTTextureGlyphImpl *space = glyphOf(f, ' ');
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->Advance().X(), 0);
}

TEST_F(TextureFont, ANewSizeStartsANewAtlasAtTheFirstCell) {
  target();
  FTTextureFont *f = font();
  f->Advance("abc");
  ASSERT_EQ(textures_.size(), 1u);
  // The name has to be saved now, since the size change deletes the texture.
  const GLuint first = (GLuint)textures_[0].glid;
  ASSERT_TRUE(f->FaceSize(12, 72));
  // No atlas exists between the size change and the next glyph; the texture is made when "c" is
  // loaded.
  EXPECT_EQ(f->Impl()->TextureCount(), 0u);
  EXPECT_EQ(glIsTexture(first), GL_FALSE) << "the old atlas is deleted";
  EXPECT_EQ(f->Impl()->RemainingGlyphs(), 2194);
  f->Advance("c");
  ASSERT_EQ(textures_.size(), 2u);
  // "c" was the third cell of the old atlas and is the first of the new one. The texture number is
  // 1 because textures_ still lists the deleted atlas.
  EXPECT_EQ(cellOf(f, 'c'), (Cell{1, 3, 3}));
}

TEST_F(TextureFont, AGlyphQuadIsCutFromItsCellAtThePen) {
  target();
  FTTextureFont *f = font();
  f->Render("b", -1, vek::FTPoint(10.6, 20.2), vek::FTPoint(), vek::RENDER_ALL);
  ASSERT_EQ(quads_.size(), 1u);
  const vek::FTTextureGlyphImpl *g = glyphOf(f, 'b');
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(quadTextures_[0], g->TextureName());
  EXPECT_EQ(g->Width(), 16);
  EXPECT_EQ(g->Height(), 16);
  // The floor is taken of the sum, not of the pen alone: with a corner at 1.5, pen 10.6 gives 12.1
  // and so 12, where flooring the pen first would give 11.5.
  const float dx = std::floor(10.6f + (float)g->Corner().X()), dy = std::floor(20.2f + (float)g->Corner().Y());
  const float s0 = 3.0f / 16384, t0 = 3.0f / 64, s1 = 19.0f / 16384, t1 = 19.0f / 64;
  // The corners run top left, bottom left, bottom right, top right. t grows downwards in the atlas
  // while y falls, so t1 goes with dy - 16.
  const std::vector<float> expected = {s0, t0, dx, dy,      s0, t1, dx,      dy - 16,
                                       s1, t1, dx + 16, dy - 16, s1, t0, dx + 16, dy};
  ASSERT_EQ(quads_[0].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(quads_[0][i], expected[i]) << "value " << i;
  EXPECT_EQ(vek::FTTextureGlyphImpl::ActiveTexture(), g->TextureName());
}

// A T's bar is its first row of ink and its widest: it must be the cell's
// first inked texel row, the quad's top edge.
TEST_F(TextureFont, TheAtlasHoldsTheGlyphImageTopRowFirst) {
  target(24);
  FTTextureFont *f = font();
  f->Advance("T");
  ASSERT_EQ(textures_.size(), 1u);
  const Announced a = textures_[0];
  const int n = (*f->Impl()->Face().Face())->image_size;
  const std::vector<unsigned char> texels = atlas((GLuint)a.glid, (int)a.width, (int)a.height);
  int firstInked = -1, widest = -1, widestCount = 0;
  for (int row = 0; row < n; ++row) {
    int count = 0;
    // The cell starts at texel (3, 3), hence both offsets. Only texels above half coverage count
    // as ink, which leaves out faint antialiased edges.
    for (int col = 0; col < n; ++col) count += texels[(size_t)(3 + row) * (size_t)a.width + 3 + (size_t)col] > 127;
    if (count && firstInked < 0) firstInked = row;
    // The strict comparison keeps the first of several equally wide rows, so a bar some rows thick
    // is reported at its top.
    if (count > widestCount) widest = row, widestCount = count;
  }
  // This must stop the test: with no ink at all both rows are -1, their difference is 0 and the
  // next check would pass.
  ASSERT_GE(firstInked, 0) << "the T reached the atlas";
  EXPECT_LE(widest - firstInked, 2) << "the bar is at the top of the cell";
  EXPECT_GT(widestCount, 3);
}

// The host pads the rows of narrow images: a 2-texel image has rows of 4
// bytes. The atlas must get the image's texels, not its padding.
TEST_F(TextureFont, PaddedImageRowsReachTheAtlasByTheirPitch) {
  target(-3);
  FTTextureFont *tiny = font();
  vek::FT_Face face = *tiny->Impl()->Face().Face();
  ASSERT_EQ(face->image_size, 2) << "N for a tiny fontsize";
  ASSERT_EQ(vek::FT_Load_Glyph(face, 'a', 0), 0);
  ASSERT_EQ(vek::FT_Render_Glyph(face->glyph, 0), 0);
  // Shows that a real rendered image has padded rows, which is the layout the handmade slot below
  // copies with known values.
  EXPECT_GT(face->glyph->pitch, face->glyph->width) << "the host pads these rows";

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 8, 8, 0, GL_RED, GL_UNSIGNED_BYTE, std::vector<unsigned char>(64, 0).data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // Two rows of four bytes: 10, 20 and 30, 40 are texels, 0xEE is padding. Read as tightly packed,
  // the second row would come out as 0xEE, 0xEE.
  unsigned char image[8] = {10, 20, 0xEE, 0xEE, 30, 40, 0xEE, 0xEE};
  vek::_FT_GlyphSlot_ slot = {};
  slot.format = vek::FT_GLYPH_FORMAT_BITMAP;
  slot.width = slot.rows = 2;
  slot.pitch = 4;
  slot.buffer = image;
  // Places the image at (3, 3) of the 8 by 8 atlas, so texel (column 4, row 3) is read back at 3 *
  // 8 + 4.
  FTTextureGlyph glyph(&slot, (int)name, 3, 3, 8, 8);
  EXPECT_EQ(glyph.Error(), 0);
  const std::vector<unsigned char> texels = atlas(name, 8, 8);
  EXPECT_EQ(texels[3 * 8 + 3], 10);
  EXPECT_EQ(texels[3 * 8 + 4], 20);
  EXPECT_EQ(texels[4 * 8 + 3], 30);
  EXPECT_EQ(texels[4 * 8 + 4], 40);
  EXPECT_EQ(texels[3 * 8 + 5], 0) << "nothing beyond the image's width";
  GLint rowLength = -1;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  // Zero is GL's default row length. A leftover value would skew later uploads in the same
  // context.
  EXPECT_EQ(rowLength, 0) << "the unpack settings are put back";
  glDeleteTextures(1, &name);
}

TEST_F(TextureFont, AnEmptyImageUploadsNothingButHasItsCoordinates) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Filled with a value other than zero, so that even an upload of blank texels would show.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 8, 8, 0, GL_RED, GL_UNSIGNED_BYTE, std::vector<unsigned char>(64, 0x55).data());
  glBindTexture(GL_TEXTURE_2D, 0);
  vek::_FT_GlyphSlot_ slot = {};
  slot.format = vek::FT_GLYPH_FORMAT_BITMAP;
  slot.left = 1;
  slot.top = 5;
  slot.advance_x = 4;
  // The cell at (2, 4) of an 8 by 8 atlas gives 2/8 = 0.25 and 4/8 = 0.5. With no width, the right
  // edge falls on the left one.
  FTTextureGlyph glyph(&slot, (int)name, 2, 4, 8, 8);
  const std::vector<unsigned char> texels = atlas(name, 8, 8);
  EXPECT_EQ(texels, std::vector<unsigned char>(64, 0x55));
  EXPECT_EQ(glyph.Impl()->Width(), 0);
  EXPECT_FLOAT_EQ(glyph.Impl()->UV0().Xf(), 0.25f);
  EXPECT_FLOAT_EQ(glyph.Impl()->UV0().Yf(), 0.5f);
  EXPECT_FLOAT_EQ(glyph.Impl()->UV1().Xf(), 0.25f);
  EXPECT_FLOAT_EQ(glyph.Impl()->Corner().Yf(), 5.0f);
  EXPECT_FLOAT_EQ(glyph.Advance(), 4.0f);
  glDeleteTextures(1, &name);
}

TEST_F(TextureFont, AGlyphLargerThanTheLargestTextureIsRefused) {
  target();
  FTTextureFont *f = font(20);
  // font() has already seen FaceSize succeed, so the refusal comes with the first glyph: no
  // advance, an error set, and no atlas announced to the target.
  EXPECT_EQ(f->Advance("a"), 0.0f);
  EXPECT_NE(f->Error(), 0);
  EXPECT_TRUE(textures_.empty());
}

}  // namespace
