// The file list of a patcher (one line per external class and abstraction
// file, kinds and columns) and collecting a patcher's files into a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "tests/patcher/textwindow_standin.h"
#include "tests/patcher/jbox_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/fileusage.h"
#include "zel/searchpath.h"
#include "zel/jpatcher_document.h"

namespace {

using zel::test::BoxTest;
using zel::test::TempFolder;

// Where the test classes say they were loaded from, and what the usage
// class reports.
short g_classFolder = 0;
// The class callbacks are captureless lambdas turned into plain function pointers, so a test hands
// them a folder through a global. It is read when the fileusage method runs, so it must be set
// before collecting starts.
short g_usageFolder = 0;

// Holds nothing beyond the object header. The classes built on it matter for their names, paths
// and method lists, not for any state of their objects.
struct Plain {
  t_object ob;
};

// Finds the class before making it, so a second call with the same name gives back the registered
// one and ignores its dsp arguments. A null dsp name adds no method. The bodies are empty because
// the file list depends only on which names exist: "dsp64" gives Tov64, "dsp" alone Tov32, neither
// Zel Object.
t_class *externClass(const char *name, const char *dsp1, const char *dsp2) {
  t_class *c = class_findbyname(gensym("box"), gensym(name));
  if (c) return c;
  c = class_new(name, zel::asMethod(+[](t_symbol *s, long, t_atom *) -> void * {
                  // The constructor takes the class name as its first argument, so one lambda that
                  // captures nothing can allocate objects for every name passed to externClass.
                  return object_alloc(class_findbyname(gensym("box"), s));
                }),
                nullptr, sizeof(Plain), nullptr, atomtype_gimme, 0);
  for (const char *m : {dsp1, dsp2})
    if (m) class_addmethod(c, zel::asMethod(+[](Plain *) {}), m, atomtype_cant, 0);
  class_register(gensym("box"), c);
  return c;
}

// "flusage": reports a text file, an unknown file, "<none>" and a name that
// climbs out of the folder.
t_class *usageClass() {
  // The static local builds and registers the class on the first call; later calls return the same
  // pointer, so tests in one process can share it.
  static t_class *c = [] {
    t_class *k = class_new("flusage", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("flusage")));
                           }),
                           nullptr, sizeof(Plain), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Plain *, t_binbuf *list) {
                      fileusage_addfile(list, 0, "notes.txt", g_usageFolder);
                      fileusage_addfile(list, 0, "mystery.qqq", g_usageFolder);
                      // This entry and the two after it are written as raw "#CX addfile" messages
                      // instead of through fileusage_addfile, which lets the test choose exactly
                      // what the collector reads. This one carries no folder at all.
                      binbuf_vinsert(list, "ssls", gensym("#CX"), gensym("addfile"), (t_atom_long)0, gensym("<none>"));
                      binbuf_vinsert(list, "sslsl", gensym("#CX"), gensym("addfile"), (t_atom_long)0,
                                     gensym("../escape.txt"), (t_atom_long)g_usageFolder);
                      // A name of 300 characters, to check that an overlong name ends in an
                      // ordinary "can't open" line with the whole name in it.
                      binbuf_vinsert(list, "sslsl", gensym("#CX"), gensym("addfile"), (t_atom_long)0,
                                     gensym(std::string(300, 'n').c_str()), (t_atom_long)g_usageFolder);
                    }),
                    "fileusage", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Turns a full folder path into the short path id the kernel uses. The leftover name part is
// dropped and the call's result is not looked at; path starts at 0, which callers can test as
// failure.
short pathOf(const std::string &folder) {
  short path = 0;
  char name[MAX_PATH_CHARS];
  path_frompathname(folder.c_str(), &path, name);
  return path;
}

// "flfile": a "file" attribute its class names as its file attribute;
// every set is counted.
struct FileHolder {
  // The header must stay the first member, because the same pointer is used both as a FileHolder
  // and as a t_object.
  t_object ob;
  t_symbol *file;
};
// Tests set this to 0 just before the call they examine, so that sets made while the box was being
// built do not count.
long g_fileSets = 0;

t_class *fileClass() {
  static t_class *c = [] {
    t_class *k = class_new("flfile", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             auto *x = static_cast<FileHolder *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("flfile"))));
                             // Written straight into the field, not through the attribute, so
                             // construction leaves g_fileSets alone.
                             x->file = gensym("loop.aif");
                             return x;
                           }),
                           nullptr, sizeof(FileHolder), nullptr, atomtype_gimme, 0);
    class_addattr(k, attr_offset_new("file", gensym("symbol"), 0, nullptr,
                                     zel::asMethod(+[](FileHolder *x, void *, long ac, t_atom *av) -> t_zel_err {
                                       ++g_fileSets;
                                       // A set without arguments is still counted but keeps the
                                       // old symbol.
                                       if (ac > 0) x->file = atom_getsym(av);
                                       return KERR_NONE;
                                     }),
                                     offsetof(FileHolder, file)));
    // The stored value is itself a symbol, cast to an object pointer: the key "file" leads to the
    // name of the attribute that holds the file, which here is also "file".
    class_extra_store(k, gensym("file"), reinterpret_cast<t_object *>(gensym("file")));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class Files : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    zel::test::registerTextWindowStandIn();
  }
  void TearDown() override {
    zel::test::freeTextWindows();
    BoxTest::TearDown();
  }
  // Takes the id first and the text second, the other way round from box, which wants the text
  // before the id.
  std::string newobj(const std::string &id, const std::string &text) {
    return zel::test::PatcherTest::box("newobj", text, id);
  }
  static std::string lastWindow() {
    auto &w = zel::test::textwindows();
    return w.empty() ? "" : w.back().title + "\n" + w.back().text;
  }
  // Compares whole console lines, so a message with anything added before or after it does not
  // match.
  bool posted(const std::string &text) {
    for (const auto &l : console_.lines())
      if (l.text == text) return true;
    return false;
  }
};

// Boxes b and c share a class and e and f share a file, so six boxes must give four lines. The
// abstraction comes first, then the externals by name: fltplain, fltv32, fltv64.
TEST_F(Files, OneLinePerClassAndAbstractionPatchersFirstEachGroupByName) {
  TempFolder classes;
  g_classFolder = pathOf(classes.path());
  ASSERT_NE(g_classFolder, 0);
  // These classes are made in code and come from no file, so each is given a folder by hand. That
  // folder is what the second column shows for an external.
  for (t_class *c : {externClass("fltv64", "dsp", "dsp64"), externClass("fltv32", "dsp", nullptr),
                     externClass("fltplain", nullptr, nullptr)})
    class_setpath(c, g_classFolder);
  const std::string sub = R"(,"patcher":{"boxes":[]})";
  t_object *p = make(doc(newobj("a", "fltv64") + "," + newobj("b", "fltv32") + "," + newobj("c", "fltv32") + "," +
                         newobj("d", "fltplain") + "," + zel::test::PatcherTest::box("newobj", "p one", "e", sub) +
                         "," + zel::test::PatcherTest::box("newobj", "p two", "f", sub)));
  ASSERT_NE(p, nullptr);
  // Both subpatchers stand for one abstraction file.
  for (const char *id : {"e", "f"}) {
    t_object *inner = jbox_get_object(jpatcher_getboxfromid(p, gensym(id)));
    ASSERT_NE(inner, nullptr);
    jpatcher_filename(inner, "fltabs.zelpat", g_classFolder);
  }
  jpatcher_listfiles(p);
  char folder[MAX_PATH_CHARS] = "", abstraction[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_topathname(g_classFolder, "", folder), 0);
  path_topathname(g_classFolder, "fltabs.zelpat", abstraction);
  // The longest name is "fltabs.zelpat" (13): the first column is 32 wide.
  auto column = [](std::string s) { return s + std::string(32 - s.size(), ' '); };
  // Each kind label is padded to 15 characters, so the abstraction's text is 15 + 13 = 28 long and
  // column adds 4 spaces. The text must not exceed 32 characters, as the subtraction is unsigned.
  // An abstraction shows its full path, an external only its folder.
  const std::string expected = "File List (patcher)\nExternals and subpatcher files for patcher:\n" +
                               column("Abstraction    fltabs.zelpat") + abstraction + "\n" +
                               column("Zel Object     fltplain.zlo") + folder + "\n" +
                               column("Tov32 Object   fltv32.zlo") + folder + "\n" +
                               column("Tov64 Object   fltv64.zlo") + folder + "\n";
  EXPECT_EQ(lastWindow(), expected);
}

TEST_F(Files, CollectingAnUnsavedPatcherStillCopiesItsExternalsAndUsedFiles) {
  TempFolder destination, source;
  g_usageFolder = pathOf(source.path());
  ASSERT_TRUE(source.write("notes.txt", "some notes"));
  // "mystery.qqq" is reported but cannot be opened.
  ASSERT_TRUE(source.write("escape.txt", "stays"));
  // Classes stay registered for the life of the process, so the bundle is loaded only when no
  // earlier test has done it.
  if (!class_findbyname(gensym("box"), gensym("zeltestext"))) {
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo";
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestext", path), 0);
  }
  usageClass();
  t_object *p = make(doc(newobj("a", "zeltestext") + "," + newobj("b", "flusage")));
  ASSERT_NE(p, nullptr);
  // The copy check below means something only if the box holds the external's own object and not a
  // jbogus one.
  ASSERT_NE(object_classname(jbox_get_object(jpatcher_getboxfromid(p, gensym("a")))), gensym("jbogus"));
  const short to = pathOf(destination.path());
  ASSERT_NE(to, 0);
  jpatcher_collectfiles_to(p, to);
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::is_directory(destination.file("zeltestext.zlo"))) << "the bundle, whole";
  EXPECT_TRUE(fs::exists(destination.file("notes.txt")));
  EXPECT_FALSE(fs::exists(destination.file("mystery.qqq")));
  // Joined to the destination folder, "../escape.txt" would land in the folder above it, so that
  // is where the test looks for a stray copy.
  EXPECT_FALSE(fs::exists(fs::path(destination.path()).parent_path() / "escape.txt"));
  EXPECT_TRUE(posted("Could not collect a patcher (it might be unsaved)"));
  EXPECT_TRUE(posted("can't open mystery.qqq to include"));
  EXPECT_TRUE(posted("can't open ../escape.txt to include")) << "a name that climbs out is refused";
  EXPECT_TRUE(posted("can't open " + std::string(300, 'n') + " to include"));
  for (const auto &l : console_.lines()) EXPECT_EQ(l.text.find("<none>"), std::string::npos) << l.text;
  ASSERT_FALSE(console_.lines().empty());
  EXPECT_EQ(console_.lines().back().text, "Collect Externals and Subpatchers complete");
}

TEST_F(Files, AnObjectWithAFileAttributeResolvesItsFileAgain) {
  fileClass();
  t_object *p = make(doc(newobj("a", "flfile")));
  ASSERT_NE(p, nullptr);
  t_object *o = jbox_get_object(jpatcher_getboxfromid(p, gensym("a")));
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(object_classname(o), gensym("flfile"));
  g_fileSets = 0;
  EXPECT_EQ(jpatcher_updateobjectpaths(p), 0) << "an unsaved patcher has no file to move";
  // Although nothing moved, the box's file attribute is set once more, and with the symbol it
  // already had, as the next check shows.
  EXPECT_EQ(g_fileSets, 1);
  EXPECT_EQ(object_attr_getsym(o, gensym("file")), gensym("loop.aif"));
}

}  // namespace

namespace {

int g_fileChanges = 0;

TEST_F(Files, APatcherWhoseFileMovedTakesItsNewFolderAndIsToldOnce) {
  fileClass();
  TempFolder was, now;
  const std::string moved = now.file("movedaway.zelpat");
  { std::ofstream(moved) << "{}\n"; }
  // The file is found where it now is (the default folder is searched first).
  const short before = path_getdefault();
  // Points the process-wide default folder at the place where the file now lies; the old value is
  // kept in before and put back at the end.
  path_setdefault(pathOf(now.path()), 0);
  ASSERT_EQ(path_getdefault(), pathOf(now.path()));
  t_object *p = make(doc(newobj("a", "flfile")));
  ASSERT_NE(p, nullptr);
  // Records the folder "was", in which the file was never written. The lookup by name therefore
  // ends in "now", and the difference between the two is the move.
  jpatcher_filename(p, "movedaway.zelpat", pathOf(was.path()));
  g_fileChanges = 0;
  // Adds the method to this one patcher, not to its class, so other patchers are unaffected. The
  // lambda captures nothing and so counts in a global.
  ASSERT_EQ(object_addmethod(p, zel::asMethod(+[](t_object *) { ++g_fileChanges; }), "filechanged", 0), KERR_NONE);
  g_fileSets = 0;
  EXPECT_EQ(jpatcher_updateobjectpaths(p), 1);
  // Only the end of the path is compared, since the stored form may put something in front of the
  // folder. The size check comes first because the subtraction would wrap for a shorter path.
  const std::string where = jpatcher_get_filepath(p)->s_name, want = now.path() + "/movedaway.zelpat";
  EXPECT_TRUE(where.size() >= want.size() && where.compare(where.size() - want.size(), want.size(), want) == 0)
      << where;
  EXPECT_EQ(g_fileChanges, 0) << "told later, on the main queue";
  drain();
  EXPECT_EQ(g_fileChanges, 1);
  EXPECT_EQ(g_fileSets, 0) << "a moved patcher is reloaded, its boxes are not told";
  // Found where it now is: nothing more to tell, and its boxes look again.
  EXPECT_EQ(jpatcher_updateobjectpaths(p), 0);
  drain();
  EXPECT_EQ(g_fileChanges, 1);
  EXPECT_EQ(g_fileSets, 1);
  path_setdefault(before, 0);
}

}  // namespace
