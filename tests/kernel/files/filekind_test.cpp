/*
 * Checks how a file's kind follows from its suffix, its type code, its contents and the folder it
 * lies in. Tests write small files, turn their folder into a path id and compare the kind found
 * with the one expected, adding kinds of their own through define where needed. FormatWorld
 * rebuilds the format table around each test, so a kind defined in one test does not reach the
 * next. Kinds are symbols, and gensym gives one symbol per text, so they can be compared by
 * pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/atom.h"
#include "zel/filekind.h"
#include "zel/object_attr.h"
#include "zel/path_folder.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

class FileKind : public zel::test::FormatWorld {
 protected:
  // Every word goes in as a symbol atom, numbers too: {"k", "@showextension", "1"} becomes three
  // symbols, and the attribute has to read its number from the text "1".
  static void define(std::initializer_list<const char *> words) {
    std::vector<t_atom> atoms;
    for (const char *w : words) {
      t_atom a;
      atom_setsym(&a, gensym(w));
      atoms.push_back(a);
    }
    filekind_define(nullptr, nullptr, static_cast<long>(atoms.size()), atoms.data());
  }
  // Joins name and result in one string so that a test checks both at once. Any nonzero result
  // adds " (-1)", and k starts null so that a lookup that sets nothing shows as "<null>".
  std::string kindOf(const char *name, short path) {
    t_symbol *k = nullptr;
    const long r = filekind_getname(name, path, &k);
    return std::string(k ? k->s_name : "<null>") + (r == 0 ? "" : " (-1)");
  }
};

TEST_F(FileKind, KindsOfFilesOnDisk) {
  touch("d/song.zelpat", "{}");
  touch("d/notes.txt", "x");
  // The length 3 keeps the zero byte in the middle; without it the string would end there and the
  // file would hold a single byte.
  touch("d/bin.pat", std::string("\x02\0x", 3));
  touch("d/odd.qqq", "\x01\x05\x07\x09\x0b\x0d\x0f\x11\x13");
  mkdirs("d/sub.zelpat");
  const short d = id("d");
  EXPECT_EQ(kindOf("song.zelpat", d), "patcher");
  EXPECT_EQ(kindOf("notes.txt", d), "textfile");
  EXPECT_EQ(kindOf("bin.pat", d), "patcher");
  // A folder stays a folder in spite of its .zelpat suffix. The call fails and still names a kind,
  // so a caller must look at the result, not only at the symbol.
  EXPECT_EQ(kindOf("sub.zelpat", d), "folder (-1)");
  EXPECT_EQ(kindOf("odd.qqq", d), "file (-1)");
}

TEST_F(FileKind, KindsOfBareNames) {
  // Result and kind vary apart: a.ZELHELP fails with an empty name, while noext without a type
  // fails with "file". In the last row the suffix outweighs the type TEXT.
  struct Row {
    const char *name, *type;
    long result;
    const char *kind;
  } rows[] = {
      {"a.zelpat", "", 0, "patcher"},     {"a.ZELHELP", "", -1, ""},  // the pair key keeps the case
      {"a.zlf", "", 0, "collective"},     {"noext", "JSON", 0, "patcher"},
      {"noext", "", -1, "file"},          {"a.qqq", "nope", -1, "file"},
      {"a.zelsnap", "TEXT", 0, "zelsnapshot"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    t_symbol *k = nullptr;
    // An empty type text is passed as code 0, which leaves the name alone to decide.
    EXPECT_EQ(filekind_getname_fromfilename(r.name, r.type[0] ? type(r.type) : 0, &k), r.result);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->s_name, r.kind);
  }
}

TEST_F(FileKind, ChildKindsApplyInsideTheirFolder) {
  define({"presets", "@parent", "zelsnapshot", "@folder", "Presets"});
  touch("lib/Presets/one.zelsnap", "x");
  touch("lib/Presets/a/b/c/deep.zelsnap", "x");
  touch("lib/Presets/a/b/c/d/tooDeep.zelsnap", "x");
  touch("lib/else/two.zelsnap", "x");
  EXPECT_EQ(kindOf("one.zelsnap", id("lib/Presets")), "presets");
  // The folder name is looked for only a limited way up: c lies three levels below Presets and
  // still counts, d lies four below and its file keeps the parent kind.
  EXPECT_EQ(kindOf("deep.zelsnap", id("lib/Presets/a/b/c")), "presets");
  EXPECT_EQ(kindOf("tooDeep.zelsnap", id("lib/Presets/a/b/c/d")), "zelsnapshot");
  EXPECT_EQ(kindOf("two.zelsnap", id("lib/else")), "zelsnapshot");
  t_object *kind = nullptr;
  ASSERT_EQ(filekind_getobj("one.zelsnap", id("lib/Presets"), &kind), 0);
  EXPECT_EQ(object_attr_getsym(kind, gensym("parent")), gensym("zelsnapshot"));
  EXPECT_EQ(object_attr_getsym(kind, gensym("definedfoldername")), gensym("Presets"));
}

// The kind of a listed file, from the listing's type, is the kind the disk
// gives: by suffix, by data where the suffix does not settle it, and a
// child kind inside its folder.
TEST_F(FileKind, AListedFileHasTheKindItsFolderGives) {
  define({"presets", "@parent", "zelsnapshot", "@folder", "Presets"});
  touch("d/Presets/one.zelsnap", "x");
  touch("d/Presets/song.zelpat", "{}");
  touch("d/Presets/notes.txt", "x");
  touch("d/Presets/bin.pat", std::string("\x02\0x", 3));
  touch("d/Presets/odd.qqq", "\x01\x05\x07\x09\x0b\x0d\x0f\x11\x13");
  touch("d/Presets/noext", "{\"patcher\": {}}");
  touch("d/Presets/two.zelsnap", "x");
  mkdirs("d/Presets/sub.zelpat");
  const short folder = id("d/Presets");
  t_folderstate *listing = path_openfolder(folder);
  ASSERT_NE(listing, nullptr);
  char name[MAX_PATH_CHARS];
  t_fourcc listed = 0;
  // The loop would pass without comparing anything if the listing came back empty, so the files
  // are counted; sub.zelpat is skipped as a folder and leaves seven.
  long files = 0;
  while (path_foldernextfile(listing, &listed, name, 0)) {
    if (listed == type("fold")) continue;
    SCOPED_TRACE(name);
    ++files;
    t_symbol *fromDisk = nullptr, *fromListing = nullptr;
    // The disk's answer serves as the expected value, failures included: a file with no known kind
    // must fail in the same way through the listing.
    const long r = filekind_getname(name, folder, &fromDisk);
    EXPECT_EQ(filekind_getname_listed(name, folder, listed, &fromListing), r);
    EXPECT_EQ(fromListing, fromDisk) << (fromDisk ? fromDisk->s_name : "") << " / "
                                     << (fromListing ? fromListing->s_name : "");
  }
  path_closefolder(listing);
  EXPECT_EQ(files, 7) << "every file was compared";
  t_symbol *k = nullptr;
  // Here the type is written out instead of taken from the listing, and the child kind still wins
  // inside Presets.
  EXPECT_EQ(filekind_getname_listed("one.zelsnap", folder, type("zl@s"), &k), 0);
  EXPECT_EQ(k, gensym("presets"));
}

TEST_F(FileKind, ASecondParentTakesTheKindOver) {
  define({"child", "@parent", "patcher", "@folder", "F"});
  // This definition moves child from patcher to helpfile, so x.zelpat in the same folder falls
  // back to plain patcher. The unknown parent in the next one must leave helpfile in place.
  define({"child", "@parent", "helpfile"});
  define({"child", "@parent", "no-such-kind"});
  touch("F/x.zelpat", "{}");
  touch("F/x.zelhelp", "{}");
  EXPECT_EQ(kindOf("x.zelpat", id("F")), "patcher");
  EXPECT_EQ(kindOf("x.zelhelp", id("F")), "child");
}

TEST_F(FileKind, ShowExtensionReadsNumbers) {
  zel::test::TestConsole console;
  define({"k", "@showextension", "1"});
  t_object *k = nullptr;
  touch("d/a.kk", "x");
  // Defining k alone ties no file to it; this pair links the suffix .kk to the kind so that the
  // lookup of a.kk can reach its object.
  fileformat_add(gensym(".kk"), gensym("KKKK"), 0, nullptr, gensym("k"));
  ASSERT_EQ(filekind_getobj("a.kk", id("d"), &k), 0);
  EXPECT_EQ(object_attr_getchar(k, gensym("showextension")), 1);
  define({"k", "@showextension", "yes"});
  // The object was fetched before the second define, so this also shows that redefining a kind
  // changes the existing object. A text that is no number sets 0 and posts a warning.
  EXPECT_EQ(object_attr_getchar(k, gensym("showextension")), 0);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().text, "yes: bad number");
  EXPECT_EQ(console.lines().back().kind, postkind_warning);
}

TEST_F(FileKind, TypesNamesAndIcons) {
  // The array belongs to the caller when allocated is 1 and goes back through sysmem_freeptr. An
  // unknown kind gives -1 and sets the count, still 4 from the first call, to 0.
  long count = 0;
  t_fourcc *types = nullptr;
  char allocated = 0;
  ASSERT_EQ(filekind_getfiletypes(gensym("patcher"), &count, &types, &allocated), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(allocated, 1);
  EXPECT_EQ(types[0], type("zelb"));
  EXPECT_EQ(types[2], type("TEXT"));
  EXPECT_EQ(types[3], type("JSON"));
  sysmem_freeptr(types);
  EXPECT_EQ(filekind_getfiletypes(gensym("nothing"), &count, &types, &allocated), -1);
  EXPECT_EQ(count, 0);

  long n = 0;
  t_symbol **names = nullptr;
  // The names come sorted; only the array is freed, since the symbols in it are shared.
  filekind_getnames(&n, &names);
  ASSERT_EQ(n, 10);
  EXPECT_STREQ(names[0]->s_name, "application");
  EXPECT_STREQ(names[8]->s_name, "zelmappings");
  EXPECT_STREQ(names[9]->s_name, "zelsnapshot");
  sysmem_freeptr(names);

  EXPECT_EQ(filekind_geticonfileforname(gensym("object")), gensym("object_icon.png"));
  EXPECT_EQ(filekind_geticonfileforname(gensym("patcher")), gensym("patcher_icon.png"));
  EXPECT_EQ(filekind_geticonfileforname(gensym("nothing")), nullptr);
  // No image loads until the graphics API exists.
  EXPECT_EQ(filekind_nametoicon(gensym("patcher")), nullptr);

  // Sorting goes by character code, so capitals come first: B, a, ab, b.
  t_symbol *syms[] = {gensym("b"), gensym("B"), gensym("a"), gensym("ab")};
  EXPECT_EQ(symbolarray_sort(4, syms), 0);
  EXPECT_EQ(syms[0], gensym("B"));
  EXPECT_EQ(syms[3], gensym("b"));
}

TEST_F(FileKind, DumpListsEveryPair) {
  zel::test::TestConsole console;
  filekind_dump();
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 21u);  // the heading and 20 pairs
  EXPECT_EQ(lines[0].text, "current kind mappings:");
  // Only the heading has a fixed place. The two pairs may stand on any line, but the total of 21
  // changes whenever a built-in pair is added or removed.
  bool seen = false, mappings = false;
  for (const auto &l : lines) {
    seen = seen || l.text == " suff_.zelpat/type_JSON -> patcher";
    mappings = mappings || l.text == " suff_.zelmap/type_mMap -> zelmappings";
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(mappings);
}

}  // namespace

namespace {

TEST_F(FileKind, AddMultiGivesThePairToEveryKind) {
  t_symbol *kinds[] = {gensym("first"), gensym("second")};
  fileformat_addmulti(gensym(".mk"), gensym("MKMK"), 0, gensym("Multi"), 2, kinds);
  for (t_symbol *k : kinds) {
    long count = 0;
    t_fourcc *types = nullptr;
    char allocated = 0;
    ASSERT_EQ(filekind_getfiletypes(k, &count, &types, &allocated), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(types[0], type("MKMK"));
    sysmem_freeptr(types);
  }
  // The pair table keeps the first kind.
  t_symbol *k = nullptr;
  EXPECT_EQ(filekind_getname_fromfilename("x.mk", 0, &k), 0);
  EXPECT_EQ(k, gensym("first"));
}

}  // namespace
