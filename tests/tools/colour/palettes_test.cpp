// The colour palettes: the list of a fresh installation, palette patchers
// and palette files in a folder (malformed and oversized ones skipped), the
// palette menu, stepping, storing cells and the round trip of an exported
// palette.

#include "tests/support/test_console.h"
#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colorpalettes.h"
#include "tools/colour/colourtools_testing.h"
#include "uikit/jpopupmenu_internal.h"

namespace zel::test::colour {
namespace {

using namespace zel::colour;

[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (t_symbol *s : colorpopup_getpalettenames()) out.push_back(s->s_name);
  return out;
}

// A missing key gives an empty vector, so callers check the size before they index into the
// result. Colours come back flattened, four numbers to a colour.
std::vector<double> floats(t_dictionary *d, const char *key) {
  long n = 0;
  t_atom *av = nullptr;
  std::vector<double> out;
  if (dictionary_getatoms(d, gensym(key), &n, &av) == KERR_NONE)
    for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(&av[i]));
  return out;
}

// Returns null both when the palette has no cell list and when i is past its end, which lets a
// test probe the number of cells. The index must not be negative, as only the upper end is
// checked.
t_dictionary *cell(t_dictionary *palette, long i) {
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(palette, gensym("usercolors"), &n, &av) != KERR_NONE || i >= n) return nullptr;
  return reinterpret_cast<t_dictionary *>(atom_getobj(&av[i]));
}

// Gives the zero-based index that colorpopup_selectpalette takes, or -1 when no palette has the
// name. Menu ids are one higher than this index.
long findPalette(const char *name) {
  const auto all = names();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == name) return (long)i;
  return -1;
}

// The palette list and the simple preferences outlive a single test, so the fixture clears them
// around each one. The temporary folder belongs to the fixture object, and GoogleTest creates a
// new object for every test, so files written by one test are not seen by the next.
class Palettes : public ::testing::Test {
 protected:
  void SetUp() override {
    colorpopup_resetpalettes_for_testing();
    // Resetting the list is not enough: colorpopup_initpalettes reads saved user palettes back
    // from this entry, so cells stored by one test would otherwise turn up in another.
    dictionary_deleteentry(simpleprefs_dictionary(), gensym("userpalettes"));
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folderPath_, name), 0);
  }
  void TearDown() override { colorpopup_resetpalettes_for_testing(); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a test reads the folder.
  void write(const std::string &name, const std::string &text) { std::ofstream(folder_.path() + "/" + name) << text; }
  zel::test::TempFolder folder_;
  short folderPath_ = 0;
};

TEST_F(Palettes, AFreshInstallationListsUserHostAndStylePalettes) {
  colorpopup_initpalettes();
  EXPECT_EQ(names(), (std::vector<std::string>{"user palette 1", "user palette 2", "user palette 3", "Trelo Colors 0",
                                               "Trelo Colors 1", "Trelo Colors 2", "Style Colors"}));
  // Indices 0 to 2 are the user palettes and 3 to 5 the host's, so 5 is "Trelo Colors 2".
  t_dictionary *third = colorpopup_getpalette(5);
  t_atom_long count = 0;
  dictionary_getlong(third, gensym("count"), &count);
  EXPECT_EQ(count, 30);
  const std::vector<double> c = floats(third, "colors");
  ASSERT_EQ(c.size(), 120u);
  // With 30 cells to a palette, the third one starts at host colour 2 * 30 = 60. Cell 10 then
  // holds colour 70, whose blue is at 10 * 4 + 2 = 42. The cells from 11 on have no host colour
  // and stay zero in all four components.
  const t_jrgba sixty = trelo_default_color_rgba(60), seventy = trelo_default_color_rgba(70);
  EXPECT_DOUBLE_EQ(c[0], sixty.red);
  EXPECT_DOUBLE_EQ(c[10 * 4 + 2], seventy.blue);
  for (size_t i = 11 * 4; i < c.size(); ++i) EXPECT_EQ(c[i], 0.0) << "cell " << i / 4;
  EXPECT_TRUE(colorpopup_isreadonly(third));
  EXPECT_EQ(colorpopup_currentindex(), 0);
  EXPECT_STREQ(colorpopup_currentname()->s_name, "user palette 1");
  t_dictionary *user = colorpopup_getpalette(0);
  EXPECT_FALSE(colorpopup_isreadonly(user));
  ASSERT_NE(cell(user, 29), nullptr);
  EXPECT_EQ(cell(user, 30), nullptr) << "30 cells";
}

TEST_F(Palettes, ThePaletteAndSwatchFileKindsAreRegisteredAtStartUp) {
  EXPECT_EQ(fileformat_suffixtotype(gensym(".zelpalette")),
            (t_fourcc)'z' << 24 | (t_fourcc)'l' << 16 | (t_fourcc)'P' << 8 | (t_fourcc)'L');
  EXPECT_EQ(fileformat_suffixtotype(gensym(".zelswatches")),
            (t_fourcc)'J' << 24 | (t_fourcc)'S' << 16 | (t_fourcc)'O' << 8 | (t_fourcc)'N');
}

TEST_F(Palettes, APalettePatcherGivesItsBoxColoursAndLabel) {
  // Three of the four boxes have a bgcolor and make cells. The box whose varname is "label" makes
  // none and supplies the palette's name instead. The last bgcolor cannot be read as numbers, yet
  // it keeps its place as the third cell, at floats 8 to 11.
  write("warm.zelpat", R"({"patcher":{"boxes":[
    {"box":{"zelclass":"panel","bgcolor":[1,0.5,0,1]}},
    {"box":{"zelclass":"comment","varname":"label","text":"Warm"}},
    {"box":{"zelclass":"panel","bgcolor":[0.9,0.2,0.1,1]}},
    {"box":{"zelclass":"panel","bgcolor":["not","a","colour"]}}]}})");
  colorpopup_readpalettesfromfolder(folderPath_);
  // The built-in palettes are not set up in this test, so the one entry can only come from the
  // folder.
  ASSERT_EQ(colorpopup_palettecount(), 1);
  t_dictionary *p = colorpopup_getpalette(0);
  EXPECT_STREQ(colorpopup_palettename(p)->s_name, "Warm");
  t_atom_long count = 0;
  dictionary_getlong(p, gensym("count"), &count);
  EXPECT_EQ(count, 3);
  const std::vector<double> c = floats(p, "colors");
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(std::vector<double>(c.begin() + 8, c.end()), (std::vector<double>{1, 1, 1, 1})) << "unreadable: white";
  EXPECT_TRUE(colorpopup_isreadonly(p));
}

TEST_F(Palettes, MalformedAndOversizedFilesAreSkippedWithOneLineEach) {
  write("broken.zelpat", "{ \"patcher\": [");
  write("nocells.zelpalette", R"({"label":"nothing"})");
  // The padding is plain white space inside well-formed JSON, so the content gives no reason to
  // refuse the file; what sets it apart is its size of over 5 MiB.
  write("huge.zelpat", R"({"patcher":{"boxes":[)" + std::string(5 * 1024 * 1024, ' ') + "]}}");
  // The four cells are an empty dictionary, a string, a colorinfo of 4 atoms and a complete one of
  // 11 atoms. One bad cell must not cost the file its other cells, and the positions must not
  // shift.
  write("good.zelpalette", R"({"label":"Good","usercolors":[{}, "junk", {"colorinfo":[1,0,0,1]},
      {"colorinfo":[1,0,0,1,1,0,0,1,"mix with black",0,0.0]}]})");
  zel::test::TestConsole console;
  colorpopup_readpalettesfromfolder(folderPath_);
  EXPECT_EQ(names(), std::vector<std::string>{"Good"});
  int broken = 0, huge = 0;
  for (const auto &line : console.lines()) {
    broken += line.text.find("broken.zelpat") != std::string::npos;
    huge += line.text.find("huge.zelpat") != std::string::npos;
  }
  EXPECT_EQ(huge, 1);
  // The parser may add lines of its own about broken JSON, so more than one is accepted here,
  // whereas the oversized file must be reported exactly once.
  EXPECT_GE(broken, 1);
  t_dictionary *good = colorpopup_getpalette(0);
  ASSERT_NE(cell(good, 1), nullptr) << "a cell that is no dictionary becomes an empty one";
  EXPECT_FALSE(dictionary_hasentry(cell(good, 1), gensym("colorinfo")));
  EXPECT_FALSE(dictionary_hasentry(cell(good, 2), gensym("colorinfo"))) << "a short colorinfo is dropped";
  EXPECT_TRUE(dictionary_hasentry(cell(good, 3), gensym("colorinfo")));
}

TEST_F(Palettes, TheMenuOffersExportOnlyForEditablePalettes) {
  colorpopup_initpalettes();
  const long n = colorpopup_palettecount();
  // Palettes have the ids 1 to n, so anything above n is a command. The ids of ticked items are
  // added up and appended as a last pair: with one tick the sum is that palette's id, and a second
  // tick would change it. The result therefore has one entry more than there are commands.
  auto lastTwo = [&] {
    t_jpopupmenu *menu = colorpopup_palettemenu();
    std::vector<std::pair<int, std::string>> out;
    int ticked = 0;
    for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();) {
      if (it.getItem().itemID > n) out.push_back({it.getItem().itemID, it.getItem().text.toStdString()});
      ticked += it.getItem().isTicked ? it.getItem().itemID : 0;
    }
    jpopupmenu_destroy(menu);
    out.push_back({ticked, "ticked"});
    return out;
  };
  EXPECT_EQ(lastTwo(), (std::vector<std::pair<int, std::string>>{
                           {n + 1, "Import..."}, {n + 2, "Export user palette 1..."}, {1, "ticked"}}));
  // Ids are one-based, so with 7 palettes n - 1 = 6 selects index 5, the last host palette, and n
  // = 7 selects the style palette at the end of the list.
  ASSERT_TRUE(colorpopup_handlepalettemenu(n - 1));  // a host palette
  EXPECT_EQ(lastTwo(), (std::vector<std::pair<int, std::string>>{{n + 1, "Import..."}, {(int)n - 1, "ticked"}}));
  EXPECT_FALSE(colorpopup_handlepalettemenu(n + 2)) << "no export of a host palette";
  ASSERT_TRUE(colorpopup_handlepalettemenu(n));
  EXPECT_STREQ(colorpopup_currentname()->s_name, "Style Colors");
  EXPECT_EQ(lastTwo().size(), 2u) << "nor of the style palette";
}

TEST_F(Palettes, SteppingStopsAtBothEnds) {
  colorpopup_initpalettes();
  // At an end, stepping reports false and leaves the current palette as it was; it does not wrap
  // round.
  EXPECT_FALSE(colorpopup_previouspalette());
  EXPECT_EQ(colorpopup_currentindex(), 0);
  EXPECT_TRUE(colorpopup_nextpalette());
  EXPECT_STREQ(colorpopup_currentname()->s_name, "user palette 2");
  colorpopup_selectpalette(colorpopup_palettecount() - 1);
  EXPECT_FALSE(colorpopup_nextpalette());
  EXPECT_EQ(colorpopup_currentindex(), colorpopup_palettecount() - 1);
}

TEST_F(Palettes, StoringChangesOnlyEditablePalettesAndUserOnesAreKept) {
  write("warm.zelpat", R"({"patcher":{"boxes":[{"box":{"bgcolor":[1,0,0,1]}}]}})");
  colorpopup_initpalettes();
  colorpopup_readpalettesfromfolder(folderPath_);
  // A complete colorinfo is 11 atoms: one colour in 0 to 3, another in 4 to 7, a symbol in 8 and
  // two numbers in 9 and 10. Here both colours are the same.
  t_atom info[11];
  const t_jrgba c = {0.1, 0.2, 0.3, 1};
  jrgba_to_atoms(&c, info);
  jrgba_to_atoms(&c, info + 4);
  atom_setsym(&info[8], gensym("mix with black"));
  atom_setlong(&info[9], 0);
  atom_setfloat(&info[10], 0.0);

  colorpopup_selectpalette(findPalette("Style Colors"));
  t_dictionary *style = colorpopup_getpalette(colorpopup_currentindex());
  // Whether this cell is filled depends on how many colours the global style has, so the test
  // compares the state before and after instead of expecting a fixed one.
  const bool hadInfo = dictionary_hasentry(cell(style, 29), gensym("colorinfo"));
  EXPECT_FALSE(colorpopup_storecolorinfo(29, 11, info));
  EXPECT_EQ(dictionary_hasentry(cell(style, 29), gensym("colorinfo")) != 0, hadInfo);
  // This patcher has no label box, so its palette is listed under the file name, suffix included.
  colorpopup_selectpalette(findPalette("warm.zelpat"));
  EXPECT_FALSE(colorpopup_storecolorinfo(0, 11, info)) << "a patcher palette is read-only";

  colorpopup_selectpalette(1);
  EXPECT_FALSE(colorpopup_storecolorinfo(30, 11, info)) << "no such cell";
  EXPECT_FALSE(colorpopup_storecolorinfo(0, 5, info)) << "a short colorinfo";
  ASSERT_TRUE(colorpopup_storecolorinfo(4, 11, info));
  colorpopup_saveuserpalettes();
  t_object *kept = nullptr;
  ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym("userpalettes"), &kept), KERR_NONE);

  // Dropping the list in memory before setting it up again makes sure that the cell read below
  // came from the preferences and is not left over from the store above.
  colorpopup_resetpalettes_for_testing();
  colorpopup_initpalettes();
  const std::vector<double> stored = floats(cell(colorpopup_getpalette(1), 4), "colorinfo");
  ASSERT_EQ(stored.size(), 11u) << "read back from the simple preferences";
  EXPECT_DOUBLE_EQ(stored[2], 0.3);
  ASSERT_TRUE(colorpopup_storecolorinfo(4, 0, nullptr)) << "an empty answer empties the cell";
  EXPECT_FALSE(dictionary_hasentry(cell(colorpopup_getpalette(0), 4), gensym("colorinfo")));
}

TEST_F(Palettes, TheStylePaletteHoldsTheGlobalStylesColours) {
  colorpopup_initpalettes();
  t_dictionary *style = colorpopup_getpalette(findPalette("Style Colors"));
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(colorpopup_isreadonly(style));
  // The first colour attribute of the global style fills the first cell.
  long n = 0;
  t_symbol **attrs = nullptr;
  ASSERT_EQ(object_attr_getnames(style_getglobal(), &n, &attrs), KERR_NONE);
  // A red of -1 marks that no colour has been read yet. Real components are not negative, so the
  // loop stops after the first attribute whose style is "rgba", in the order the style lists its
  // attributes.
  t_jrgba first = {-1, -1, -1, -1};
  for (long i = 0; i < n && first.red < 0; ++i) {
    long k = 0;
    t_atom *kind = nullptr;
    if (object_attr_attr_getvalueof(style_getglobal(), attrs[i], gensym("style"), &k, &kind) == KERR_NONE && k > 0 &&
        atom_getsym(kind) == gensym("rgba"))
      object_attr_getjrgba(style_getglobal(), attrs[i], &first);
    sysmem_freeptr(kind);
  }
  sysmem_freeptr(attrs);
  ASSERT_GE(first.red, 0.0) << "the global style has colours";
  const std::vector<double> info = floats(cell(style, 0), "colorinfo");
  ASSERT_EQ(info.size(), 11u);
  EXPECT_DOUBLE_EQ(info[0], first.red);
  // Index 7 is the alpha of the second colour, 4 + 3. Checking red in the first colour and alpha
  // in the second shows that both are filled from the same attribute.
  EXPECT_DOUBLE_EQ(info[7], first.alpha);
}

TEST_F(Palettes, AnExportedPaletteImportedAgainIsListedUnderItsFileName) {
  colorpopup_initpalettes();
  colorpopup_store(colorpopup_getpalette(0), 2, {0, 0.5, 1, 1});
  // The scope answers the file dialogs: the test sets the name, folder and cancel flag in advance,
  // and afterwards reads what the dialog was asked to propose and offer.
  DialogScope scope;
  scope.dialogs.cancel = false;
  scope.dialogs.name = "Ocean.zelpalette";
  scope.dialogs.path = folderPath_;
  const long n = colorpopup_palettecount();
  // The command ids follow the palette count. With n = 7, import is 8 and export is 9, and the
  // export writes the current palette, which is index 0 with the cell stored above.
  ASSERT_TRUE(colorpopup_handlepalettemenu(n + 2));
  EXPECT_EQ(scope.dialogs.proposed, "untitled");
  ASSERT_EQ(scope.dialogs.offered.size(), 1u);
  EXPECT_EQ(scope.dialogs.offered[0], fileformat_suffixtotype(gensym(".zelpalette"))) << "the palette kind";
  ASSERT_TRUE(colorpopup_handlepalettemenu(n + 1));
  ASSERT_EQ(colorpopup_palettecount(), n + 1);
  t_dictionary *imported = colorpopup_getpalette(n);
  // The file name without its suffix becomes the label, replacing "user palette 1".
  EXPECT_STREQ(colorpopup_palettename(imported)->s_name, "Ocean");
  EXPECT_EQ(floats(cell(imported, 2), "colorinfo")[1], 0.5);
  EXPECT_EQ(colorpopup_currentindex(), 0) << "an import does not become current";
  scope.dialogs.cancel = true;
  // The list has grown by one, so n + 2 is now the count plus one, which is the import command.
  // With n = 7 there are 8 palettes and 9 imports. Cancelling its dialog must leave the list at 8.
  colorpopup_handlepalettemenu(n + 2);
  EXPECT_EQ(colorpopup_palettecount(), n + 1);
}

}  // namespace
}  // namespace zel::test::colour
