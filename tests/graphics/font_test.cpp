// Fonts: creation, the slant and weight vocabulary, sizes and heights,
// legacy numbers and faces, families JUCE does not know, the ellipsis, the
// font list and the retired repaint settings.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <set>
#include <string>

#include "app/zelapp_interfaces.h"
#include "graphics/jfont_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/support/test_console.h"
#include "zel/fontinfo.h"

namespace {

using zel::test::Graphics;

// Makes fonts by name, by legacy number and from a box's attributes, then reads back their family,
// style, size and measurements. A creating call hands over one reference, which FontPtr gives back
// at the end of its scope; the reference test counts by hand instead. A font keeps the family name
// it was asked for even when another installed face draws it, so names and widths are checked
// separately. Several expectations need particular installed families, Liberation, Lato and DejaVu
// among them. The last test compares JUCE's typeface list with what fontconfig and FreeType
// report.
struct FontPtr {
  t_jfont *font;
  explicit FontPtr(t_jfont *f) : font(f) {}
  // Gives back exactly one reference, so a FontPtr stays where it was made; a copy would release
  // the same reference again.
  ~FontPtr() { jfont_destroy(font); }
  // Lets a FontPtr be passed straight to the jfont calls without giving up its reference.
  operator t_jfont *() const { return font; }
};

// Asked when a test runs: a font made by a static initialiser would leave
// JUCE's typeface cache behind when the program only lists its tests.
juce::String defaultFamily() { return juce::Font().getTypefaceName(); }

TEST(FontFaces, AFaceOfNoPackageTheSetupInstallsIsRefusedByName) {
  const ::testing::AssertionResult r = zel::test::faceInstalled("No Such Face 123");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("\"No Such Face 123\" comes from no package"), std::string::npos)
      << r.message();
  EXPECT_TRUE(zel::test::faceInstalled("Liberation Sans")) << "fonts-liberation, installed by the setup";
}

TEST_F(Graphics, FontCreationTable) {
  struct Case {
    const char *family;
    long slant, weight;
    const char *expectFamily;
    long expectSlant, expectWeight;
  };
  // A null or empty family takes the default one. At creation a slant of 2 and a weight of 5 count
  // as italic and bold and read back as 1.
  const Case cases[] = {
      {nullptr, 0, 0, nullptr, 0, 0},
      {"", 0, 0, nullptr, 0, 0},
      {"Liberation Serif", 2, 0, "Liberation Serif", 1, 0},
      {"Liberation Serif", 0, 5, "Liberation Serif", 0, 1},
      {"Lato", 1, 1, "Lato", 1, 1},
  };
  for (const Case &c : cases) {
    // A null family cannot be printed as text, so it gets a label.
    SCOPED_TRACE(c.family ? c.family : "(null)");
    FontPtr f(jfont_create(c.family, c.slant, c.weight, 12));
    EXPECT_STREQ(jfont_get_family(f)->s_name, c.expectFamily ? c.expectFamily : defaultFamily().toRawUTF8());
    EXPECT_EQ(jfont_get_slant(f), c.expectSlant);
    EXPECT_EQ(jfont_get_weight(f), c.expectWeight);
  }
}

TEST_F(Graphics, SettersTakeOnlyOneAsItalicOrBold) {
  // The font starts italic and bold, so the values 2 and 5 below visibly switch both off, where
  // creation would have taken them as on.
  FontPtr f(jfont_create("Liberation Sans", 1, 1, 12));
  jfont_set_slant(f, 2);
  jfont_set_weight(f, 5);
  EXPECT_EQ(jfont_get_slant(f), 0);
  EXPECT_EQ(jfont_get_weight(f), 0);
  jfont_set_slant(f, 1);
  jfont_set_weight(f, 1);
  EXPECT_EQ(jfont_get_slant(f), 1);
  EXPECT_EQ(jfont_get_weight(f), 1);
  // 0x100 is non-zero, but its low byte is 0.
  jfont_set_underline(f, 0x100);
  EXPECT_EQ(jfont_get_underline(f), 0) << "only the low byte counts";
  jfont_set_underline(f, 1);
  EXPECT_EQ(jfont_get_underline(f), 1);
}

TEST_F(Graphics, SizeReadsBackAndHeightFollowsTheRatio) {
  FontPtr f(jfont_create("Liberation Sans", 0, 0, 12));
  EXPECT_NEAR(jfont_get_font_size(f), 12, 1e-4);
  const double ratio = jfont_get_heighttocharheightratio(f);
  EXPECT_NEAR(ratio, 1 / 0.81031, 1e-3);
  // The -1 shows whether an output was written: without text the width is left alone while the
  // height is still given.
  double w = -1, h = -1;
  jfont_text_measure(f, nullptr, &w, &h);
  EXPECT_EQ(w, -1) << "no text, no width";
  EXPECT_NEAR(h, 12 * ratio, 1e-3);
  // 12 / 0.81031 is about 14.809: the full line height is larger than the nominal size.
  EXPECT_NEAR(h, 14.809, 1e-3);
  t_jgraphics_font_extents e = {};
  jfont_extents(f, &e);
  EXPECT_NEAR(e.height, h, 1e-4);
  EXPECT_NEAR(e.ascent + e.descent, h, 1e-3);
  EXPECT_EQ(e.max_x_advance, 0);
  jfont_set_font_size(f, 24);
  EXPECT_NEAR(jfont_get_font_size(f), 24, 1e-4);
}

TEST_F(Graphics, NullFontsAreIgnored) {
  EXPECT_EQ(jfont_reference(nullptr), nullptr);
  jfont_destroy(nullptr);
  jfont_extents(nullptr, nullptr);
  // Distinct non-zero values, so that clearing the structure would be noticed as well as filling
  // it.
  t_jgraphics_font_extents e = {1, 2, 3, 4, 5};
  jfont_extents(nullptr, &e);
  EXPECT_EQ(e.ascent, 1);
  // The neutral ratio is 1, which leaves a size unchanged when multiplied.
  EXPECT_EQ(jfont_get_heighttocharheightratio(nullptr), 1.0);
  // The family is an empty symbol and not null, so its name can be read without a check.
  EXPECT_STREQ(jfont_get_family(nullptr)->s_name, "");
  EXPECT_EQ(jfont_get_font_size(nullptr), 0);
  // Two nulls do not count as equal fonts.
  EXPECT_EQ(jfont_isequalto(nullptr, nullptr), 0);
}

TEST_F(Graphics, ReferencesKeepTheFontUntilTheLastRelease) {
  // Held as a bare pointer because the test does the counting: one reference here, two after the
  // next line, one after the first destroy and none after the last.
  t_jfont *f = jfont_create("Liberation Sans", 0, 0, 10);
  EXPECT_EQ(jfont_reference(f), f);
  jfont_destroy(f);
  EXPECT_NEAR(jfont_get_font_size(f), 10, 1e-4) << "still alive after one release";
  FontPtr same(jfont_create("Liberation Sans", 0, 0, 10));
  // These are two separate fonts with the same settings, so equality does not mean the same
  // pointer.
  EXPECT_EQ(jfont_isequalto(f, same), 1);
  jfont_destroy(f);
}

// The font of a legacy number comes from the patcher's font tables, as the
// box code reads it too: 3 names "Geneva", a number without a row "Arial".
TEST_F(Graphics, LegacyNumberTakesTheLowSixteenBitsAndTheNumbersFont) {
  // The font tables are set up before a number is looked up in them.
  fontinfo_init();
  // 65548 is 65536 + 12, so its low sixteen bits give size 12.
  FontPtr f(jfont_create_from_zelfont(3, 65548));
  EXPECT_NEAR(jfont_get_font_size(f), 12, 1e-4);
  EXPECT_STREQ(jfont_get_family(f)->s_name, "Geneva");
  EXPECT_EQ(jfont_get_slant(f), 0);
  EXPECT_EQ(jfont_get_weight(f), 0);
  FontPtr other(jfont_create_from_zelfont(9999, 10));
  EXPECT_STREQ(jfont_get_family(other)->s_name, "Arial");
}

// A box stand-in carrying the three font attributes.
struct FontBox {
  // The object header has to come first, because the object calls treat the whole structure as a
  // t_object.
  t_object ob;
  t_symbol *fontname;
  double fontsize;
  char fontface;
};

t_class *fontBoxClass() {
  // The static makes the class once, on first use, and later calls get the same one.
  static t_class *c = [] {
    t_class *k = class_new("fontbox_test", nullptr, nullptr, sizeof(FontBox), nullptr, 0);
    // Each attribute is tied to a field by its offset, so a test can write the field directly and
    // the box calls then find it by attribute name.
    class_addattr(k, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr, offsetof(FontBox, fontname)));
    class_addattr(k, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr, offsetof(FontBox, fontsize)));
    class_addattr(k, attr_offset_new("fontface", gensym("char"), 0, nullptr, nullptr, offsetof(FontBox, fontface)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Graphics, BoxFontFacesGiveSlantAndWeight) {
  auto *box = static_cast<FontBox *>(object_alloc(fontBoxClass()));
  ASSERT_NE(box, nullptr);
  box->fontname = gensym("Lato");
  box->fontsize = 15;
  // The face is a set of bits: 1 is bold and 2 is italic, so 3 is both. 4 sets neither and gives a
  // plain font.
  const struct {
    char face;
    long slant, weight;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE((int)c.face);
    box->fontface = c.face;
    EXPECT_EQ(jbox_get_font_slant(&box->ob), c.slant);
    EXPECT_EQ(jbox_get_font_weight(&box->ob), c.weight);
    t_atom_long weight = -1, slant = -1;
    // Weight is the first output and slant the second, the reverse of the order in which
    // jfont_create takes them.
    jbox_fontface_to_weight_slant(&box->ob, &weight, &slant);
    EXPECT_EQ(slant, c.slant);
    EXPECT_EQ(weight, c.weight);
    // Released on each pass of the loop, before the next face is tried.
    FontPtr f(jbox_createfont(&box->ob));
    EXPECT_STREQ(jfont_get_family(f)->s_name, "Lato");
    EXPECT_NEAR(jfont_get_font_size(f), 15, 1e-4);
    EXPECT_EQ(jfont_get_slant(f), c.slant);
    EXPECT_EQ(jfont_get_weight(f), c.weight);
  }
  EXPECT_EQ(jbox_createfont(nullptr), nullptr);
  object_free(box);
}

TEST_F(Graphics, AnAliasFamilyKeepsItsNameAndDrawsWithAnInstalledFace) {
  FontPtr arial(jfont_create("Arial", 0, 0, 16));
  FontPtr liberation(jfont_create("Liberation Sans", 0, 0, 16));
  EXPECT_STREQ(jfont_get_family(arial)->s_name, "Arial");
  double wa = 0, wl = 0;
  jfont_text_measure(arial, "Hello", &wa, nullptr);
  jfont_text_measure(liberation, "Hello", &wl, nullptr);
  // Without this, two widths of zero would pass the comparison below.
  EXPECT_GT(wa, 20);
  EXPECT_NEAR(wa, wl, 1e-3) << "Arial is drawn by Liberation Sans";

  t_jsurface *s = surface(80, 30);
  t_jgraphics *g = context(s);
  jgraphics_select_jfont(g, arial);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  // The text position is its baseline, so 22 of 30 rows leaves room above for the capitals.
  jgraphics_move_to(g, 2, 22);
  jgraphics_show_text(g, "Hello");
  // Counts pixels that are more than half opaque; the comparison adds 1 or 0. The threshold below
  // asks only that real glyphs were drawn, not for their exact shape.
  int painted = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) painted += zel::test::pixel(s, x, y).a > 128;
  EXPECT_GT(painted, 40);
}

TEST_F(Graphics, FontNamesComeFromThePlatform) {
  t_symbol *family = nullptr, *style = nullptr;
  // Normalising gives the installed face behind an alias, while a font created as Arial goes on
  // reporting Arial.
  jfont_normalizefontname(gensym("Arial"), &family, &style);
  ASSERT_NE(family, nullptr);
  EXPECT_STREQ(family->s_name, "Liberation Sans");
  EXPECT_STREQ(style->s_name, "Regular");
  EXPECT_EQ(jfont_isfixedwidth("Courier"), 1);
  EXPECT_EQ(jfont_isfixedwidth("DejaVu Sans Mono"), 1);
  EXPECT_EQ(jfont_isfixedwidth("Liberation Sans"), 0);
  EXPECT_STREQ(jfont_get_default_fixedwidth_name(), "DejaVu Sans Mono");
  char name[128] = "x";
  // With no buffer and no room the call must simply return.
  jfont_copy_juce_platform_fontname(nullptr, 0);
  // The size includes the terminator, so 4 leaves at most 3 characters, or fewer if the platform's
  // name is shorter.
  jfont_copy_juce_platform_fontname(name, 4);
  EXPECT_EQ(std::strlen(name), std::min<size_t>(3, juce::Font::getDefaultSansSerifFontName().length()));
}

TEST_F(Graphics, EllipsisTable) {
  FontPtr f(jfont_create("Liberation Sans", 0, 0, 12));
  // The limits are measured with the font itself, so the cases need no fixed pixel widths.
  double whole = 0, ellipsis = 0;
  jfont_text_measure(f, "Hello world", &whole, nullptr);
  jfont_text_measure(f, "\xE2\x80\xA6", &ellipsis, nullptr);
  struct Case {
    const char *name;
    double width;
    long size;
    const char *expect;
  };
  // Text is kept only when it is strictly narrower than the limit; at its exact width it is
  // already shortened, which the null marks. Below the ellipsis's own width nothing useful would
  // fit, so the text stays whole.
  const Case cases[] = {
      {"fits", whole + 1, 64, "Hello world"},
      {"exactly as wide", whole, 64, nullptr},
      {"narrower than the ellipsis", ellipsis - 1, 64, "Hello world"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char text[64] = "Hello world";
    jfont_ellipsifytext(f, text, c.size, c.width);
    if (c.expect) {
      EXPECT_STREQ(text, c.expect);
      continue;
    }
    const size_t n = std::strlen(text);
    // The length must be known to be at least 3 before stepping back over the three bytes of the
    // ellipsis.
    ASSERT_GE(n, 3u);
    EXPECT_STREQ(text + n - 3, "\xE2\x80\xA6");
    double w = 0;
    jfont_text_measure(f, text, &w, nullptr);
    EXPECT_LE(w, c.width + 1e-3);
  }
  // "Hello…" needs 9 bytes; 8 cannot hold the ellipsis whole.
  char text[64] = "Hello world";
  // The text would fit the buffer's real 64 bytes, so it is the stated size of 8 that limits the
  // result to 7 bytes and a terminator.
  jfont_ellipsifytext(f, text, 8, whole / 2);
  EXPECT_LE(std::strlen(text), 7u);
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text, 8)) << "cut at a character boundary";
}

TEST_F(Graphics, FontListNamesRegularStylesByTheirFamily) {
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(jfont_getfontlist(&count, &names), 0);
  ASSERT_GT(count, 0);
  std::set<std::string> entries;
  for (t_atom_long i = 0; i < count; ++i) entries.insert(names[i]->s_name);
  // The caller frees the array but not the symbols in it. The names were copied into the set
  // first.
  sysmem_freeptr(names);
  EXPECT_TRUE(entries.count("Liberation Sans"));
  // Other styles are listed as the family followed by the style, so only the regular one goes by
  // the family alone.
  EXPECT_TRUE(entries.count("Liberation Sans Bold"));
  EXPECT_FALSE(entries.count("Liberation Sans Regular"));
  EXPECT_EQ(jfont_getfontlist(nullptr, &names), -1);
}

TEST_F(Graphics, ApplicationFontTableMakesRealFonts) {
  // The table deals in void pointers. Reading the result with the library's own call shows that it
  // is a real t_jfont.
  void *f = zelapp::jfont.jfont_create("Liberation Sans", 0, 1, 12);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(jfont_get_weight(static_cast<t_jfont *>(f)), 1);
  EXPECT_NEAR(zelapp::jfont.jfont_get_heighttocharheightratio(f), 1 / 0.81031, 1e-3);
  // The font goes back through the same table that made it.
  zelapp::jfont.jfont_destroy(f);
}

TEST_F(Graphics, RetiredRepaintSettingsPostTheirOwnErrors) {
  // Made first so that it catches what the three calls post; the comparison below also fixes their
  // order and allows no extra line.
  zel::test::TestConsole console;
  jgraphics_setdebugrepaints(1);
  jgraphics_setcoalescerepaintrectangles(1);
  jgraphics_settriggerrepaintsfrommainthread(0);
  std::vector<std::string> texts;
  for (const auto &line : console.take()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"debugrepaints message is no longer supported!",
                                             "coalescerepaintrectangles message is no longer supported!",
                                             "triggerrepaintsfrommainthread message is no longer supported!"}));
  EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
}



// The typeface list JUCE draws from comes from fontconfig's cache: each
// scalable face fontconfig knows in a font folder shows under FreeType's
// own family and style names, as when every file was opened, and the
// default fixed-width family is one FreeType marks fixed-width.
TEST_F(Graphics, TheTypefaceListHoldsEachFaceUnderFreeTypesNames) {
  // The test opens its own FreeType library, so the expected names are read independently of JUCE.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  // An empty pattern matches any font, and the object set limits what is returned to the three
  // properties read below.
  FcPattern *pattern = FcPatternCreate();
  FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SCALABLE, nullptr);
  FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  ASSERT_NE(fonts, nullptr);
  const juce::StringArray families = juce::Font::findAllTypefaceNames();
  std::set<juce::String> fixedWidth;
  int checked = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8 *file = nullptr;
    int index = 0;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
    const juce::File f(juce::String::fromUTF8(reinterpret_cast<const char *>(file)));
    // Fontconfig may also know fonts elsewhere, such as in a user's home, so the comparison keeps
    // to these two folders.
    const bool inFolder = f.isAChildOf(juce::File("/usr/share/fonts")) || f.isAChildOf(juce::File("/usr/local/share/fonts"));
    // Fontconfig uses the bits above the low sixteen of an index for named instances of variable
    // fonts, which are not faces of their own in the file. Bitmap fonts and other file types are
    // left out too.
    if (!scalable || index > 0xffff || !inFolder || !f.hasFileExtension("ttf;pfb;otf")) continue;
    FT_Face face = nullptr;
    // A file that FreeType cannot open has no names to compare, so it is passed over.
    if (FT_New_Face(library, reinterpret_cast<const char *>(file), index, &face) != 0) continue;
    // The names belong to the face, so they are copied before it is closed below.
    const juce::String family(face->family_name), style(face->style_name);
    if (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) fixedWidth.insert(family);
    FT_Done_Face(face);
    ++checked;
    EXPECT_TRUE(families.contains(family)) << f.getFullPathName() << ": " << family;
    EXPECT_TRUE(juce::Font::findAllTypefaceStyles(family).contains(style)) << f.getFullPathName() << ": " << style;
  }
  // The file names read in the loop point into this set, so it can only be freed after the loop.
  FcFontSetDestroy(fonts);
  FT_Done_FreeType(library);
  // Without a single face compared, a pass would prove nothing, so the test is skipped. This comes
  // after the clean-up because the skip returns at once.
  if (checked == 0) GTEST_SKIP() << "no scalable fonts in the font folders";
  juce::Font mono(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
  juce::Typeface::Ptr typeface = juce::Font::getDefaultTypefaceForFont(mono);
  ASSERT_NE(typeface, nullptr);
  // With no fixed-width face among those checked there is nothing to compare the default with.
  if (!fixedWidth.empty()) EXPECT_EQ(fixedWidth.count(typeface->getName()), 1u) << typeface->getName();
}

}  // namespace
