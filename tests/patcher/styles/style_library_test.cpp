// The style library: reading folders into the tables, the order of the
// folders, and moving the old shared style folder into the library.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/patcher/styles/style_testing.h"
#include "zel/path.h"

namespace zel::test {
namespace {

using Library = StyleTest;

// Puts style files into temporary or fixture folders, loads or migrates them, and looks at the
// library tables and the folders afterwards. Folders are handed over as the short path ids made
// here, with 0 standing for a path that could not be resolved. Loading order matters, because a
// later folder replaces styles of the same name. The tables outlive a test, so the tests record or
// remove the names they loaded.
short folderId(const std::string &text) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(text.c_str(), &path, name) == 0 ? path : 0;
}

// Starts from -1, which no colour component has, so a missing style or a value that is too short
// fails the comparison. The call is offered a local array of four atoms, and nothing is released
// here.
std::vector<double> libraryColour(const char *name) {
  std::vector<double> v(4, -1);
  t_object *s = nullptr;
  hashtab_lookup(zel::styles::libraryTable(), gensym(name), &s);
  if (!s) return v;
  t_atom buf[4];
  t_atom *a = buf;
  long n = 4;
  style_getvalueof(s, gensym("bgcolor"), gensym("bgcolor"), nullptr, &n, &a, nullptr);
  for (long i = 0; i < 4 && i < n; ++i) v[(size_t)i] = atom_getfloat(a + i);
  return v;
}

// std::to_string writes six decimals, so 0.25 becomes 0.250000 in the file. The same name should
// be used for the file and the style.
std::string styleFile(const char *name, double red) {
  return std::string(R"({"name":")") + name + R"(","default":{"bgcolor":[)" + std::to_string(red) + ",0,0,1]}}";
}

TEST_F(Library, FactoryAndGreenroomStyles) {
  const std::string root = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/styles/factory";
  // The flag 1 loads the folder as factory styles; the other tests here pass 0 and find their
  // styles in the library table.
  style_loadstylesfromfolder(folderId(root), 1, 0);
  factory_.push_back(gensym("fa"));
  greenroom_.push_back(gensym("gr"));
  t_object *p = empty();
  EXPECT_NE(style_lookup(p, gensym("fa")), nullptr);
  EXPECT_NE(style_lookup(p, gensym("gr")), nullptr);
  long n = 0;
  t_symbol **names = nullptr;
  style_getfactorynames(&n, &names);
  // The symbols are copied so that the returned array can be freed before the searches.
  std::vector<t_symbol *> listed(names, names + n);
  sysmem_freeptr(names);
  EXPECT_NE(std::find(listed.begin(), listed.end(), gensym("fa")), listed.end());
  // A greenroom style can be looked up and used by a box, but it stays off the list of factory
  // names.
  EXPECT_EQ(std::find(listed.begin(), listed.end(), gensym("gr")), listed.end());
  t_object *b = styled(p, R"("style":"gr")");
  expectColour(colour(b, "bgcolor"), {0.4, 0.5, 0.6, 1});
}

TEST_F(Library, TheFolderReadLastWinsAndBackupNamesAreRead) {
  TempFolder library, settings;
  library.write("same.zelstyle", styleFile("same", 0.25));
  settings.write("same.zelstyle", styleFile("same", 0.75));
  settings.write("kept.zelstyle.bak", styleFile("kept", 0.5));
  // A file that does not parse must not keep the other files in its folder from loading.
  settings.write("broken.zelstyle", "{ not json");
  style_loadstylesfromfolder(folderId(library.path()), 0, 0);
  // Swapping the two loads would leave 0.25 in "same": the second folder replaces what the first
  // one defined. "kept" exists only under its .bak name, so finding it shows that the extra ending
  // is accepted.
  style_loadstylesfromfolder(folderId(settings.path()), 0, 0);
  library_.push_back(gensym("same"));
  library_.push_back(gensym("kept"));
  expectColour(libraryColour("same"), {0.75, 0, 0, 1});
  expectColour(libraryColour("kept"), {0.5, 0, 0, 1});
}

// A value holding a dictionary among other atoms: the file's dictionary is
// freed after reading, so the style must keep its own copy (this read freed
// memory when the style was freed). Runs under the address sanitizer.
TEST_F(Library, AListWithADictionaryInsideOutlivesTheFileRead) {
  TempFolder library;
  library.write("mixed.zelstyle", R"({"name":"mixed","default":{"bgcolor":[{"name":"x","default":[]},0,1]}})");
  style_loadstylesfromfolder(folderId(library.path()), 0, 0);
  t_object *s = nullptr;
  hashtab_lookup(zel::styles::libraryTable(), gensym("mixed"), &s);
  ASSERT_NE(s, nullptr);
  t_atom *a = nullptr;
  long n = 0;
  ASSERT_EQ(style_getvalueof(s, gensym("bgcolor"), gensym("bgcolor"), nullptr, &n, &a, nullptr), KERR_NONE);
  // The value keeps its three atoms: the nested dictionary, 0 and 1. A dictionary that is not
  // alone is not treated as a fill.
  ASSERT_EQ(n, 3);
  ASSERT_TRUE(atomisdictionary(a));
  t_symbol *name = nullptr;
  // Reads through the nested dictionary after loading has finished, which is where a borrowed
  // pointer would reach freed memory.
  EXPECT_EQ(dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(a)), gensym("name"), &name), KERR_NONE);
  EXPECT_EQ(name, gensym("x"));
  EXPECT_EQ(atom_getlong(a + 2), 1);
  sysmem_freeptr(a);
  // This name is not added to library_, so the test takes it out of the shared table itself.
  hashtab_delete(zel::styles::libraryTable(), gensym("mixed"));
}

TEST_F(Library, TheSharedStyleFolderMovesIntoTheLibrary) {
  TempFolder shared, library, outside;
  // mkdir creates one level at a time, so each parent has to be made before its child.
  ASSERT_EQ(mkdir((shared.path() + "/Packages").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((shared.path() + "/Packages/Zel").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((shared.path() + "/Packages/Zel/styles").c_str(), 0700), 0);
  shared.write("Packages/Zel/styles/a.zelstyle", styleFile("a", 0.1));
  shared.write("Packages/Zel/styles/b.zelstyle", styleFile("b", 0.2));
  zel::styles::migrateSharedStyles(folderId(shared.path()), folderId(library.path()));
  EXPECT_TRUE(library.exists("a.zelstyle"));
  EXPECT_TRUE(library.exists("b.zelstyle"));
  // Once everything has moved, the emptied Zel folder goes too, but Packages above it stays, since
  // other things may live there.
  EXPECT_FALSE(shared.exists("Packages/Zel"));
  EXPECT_TRUE(shared.exists("Packages"));
}

TEST_F(Library, ALinkInTheSharedFolderKeepsItInPlace) {
  TempFolder shared, library, outside;
  outside.write("secret.txt", "mine");
  ASSERT_EQ(mkdir((shared.path() + "/Packages").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((shared.path() + "/Packages/Zel").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((shared.path() + "/Packages/Zel/styles").c_str(), 0700), 0);
  shared.write("Packages/Zel/styles/a.zelstyle", styleFile("a", 0.1));
  // The link points outside the shared folder. Following it while moving or deleting would touch a
  // file that does not belong to the styles.
  ASSERT_EQ(symlink(outside.file("secret.txt").c_str(), (shared.path() + "/Packages/Zel/styles/link").c_str()), 0);
  zel::styles::migrateSharedStyles(folderId(shared.path()), folderId(library.path()));
  // The ordinary file still moves; one entry that cannot be moved does not stop the rest.
  EXPECT_TRUE(library.exists("a.zelstyle"));
  EXPECT_FALSE(library.exists("link"));
  // Not every entry moved: the old folder stays, and what the link names too.
  EXPECT_TRUE(shared.exists("Packages/Zel/styles"));
  EXPECT_EQ(outside.read("secret.txt"), "mine");
}

}  // namespace
}  // namespace zel::test
