#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/files/collective_testing.h"
#include "tests/kernel/sys/sysfile_testing.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/symbol.h"

using zel::test::EntrySpec;

namespace {

class CollectiveVolume : public zel::test::CollectiveWorld {
 protected:
  struct Found {
    short result;
    std::string name;
    short path;
    std::string type;
  };
  Found locate(const char *name, std::vector<const char *> types = {}) {
    std::vector<t_fourcc> t;
    for (const char *s : types) t.push_back(type(s));
    char n[MAX_PATH_CHARS];
    std::strcpy(n, name);
    short path = 0;
    t_fourcc found = 0;
    const short r = locatefile_extended(n, &path, &found, t.data(), (short)t.size());
    return {r, n, path, r == 0 ? typeText(found) : ""};
  }

  std::string tempName(t_xpcoll *x) {
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    path_getname(xpcoll_gettemppath_forinstance(x), name, &parent);
    return name;
  }
};

const std::vector<EntrySpec> kSong = {
    {"Song.zelpat", "JSON", "{\"patcher\":{}}", 1},
    {"notes.txt", "TEXT", "some notes"},
};

TEST_F(CollectiveVolume, OpeningMakesAVolumeAndClosingRemovesIt) {
  write("c", "one.zlf", kSong);
  write("c", "two.zlf", kSong);
  t_xpcoll *one = open("c", "one.zlf");
  t_xpcoll *two = open("c", "two.zlf");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(xpcoll_getvol(one), 10);
  EXPECT_EQ(xpcoll_getvol(two), 11);
  EXPECT_EQ(xpcoll_fromvolid(11), two);
  EXPECT_EQ(xpcoll_getpath(one), id("c"));
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(xpcoll_voltoname(10, name), 0);
  EXPECT_STREQ(name, "one.zlf");
  short folder = 0;
  ASSERT_EQ(path_collpathnamefrompath(11, &folder, name), 0);
  EXPECT_EQ(folder, id("c"));
  EXPECT_EQ(path_exists(10, "notes.txt"), 1);

  const std::string temp = pathname(xpcoll_gettemppath_forinstance(one));
  EXPECT_EQ(tempName(one).rfind("one_coll_", 0), 0u);
  xpcoll_free(one);
  EXPECT_EQ(xpcoll_fromvolid(10), nullptr);
  EXPECT_EQ(xpcoll_voltoname(10, name), -1);
  EXPECT_EQ(path_exists(10, "notes.txt"), 0);
  EXPECT_EQ(locate("notes.txt").path, 11);
  char folderName[MAX_PATH_CHARS];
  short parent = 0;
  EXPECT_NE(path_frompathname(temp.c_str(), &parent, folderName), 0) << temp << " was not deleted";

  // Volume numbers are never handed out again.
  t_xpcoll *again = open("c", "one.zlf");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(xpcoll_getvol(again), 12);
}

TEST_F(CollectiveVolume, EntriesAreFoundByTheLocatorWithTypeLists) {
  write("c", "song.zlf", kSong);
  t_xpcoll *x = open("c", "song.zlf");
  ASSERT_NE(x, nullptr);
  const Found bySuffix = locate("song", {"JSON"});
  EXPECT_EQ(bySuffix.result, 0);
  EXPECT_EQ(bySuffix.path, 10);
  EXPECT_EQ(bySuffix.name, "song.zelpat");
  EXPECT_EQ(bySuffix.type, "JSON");
  // Look-up ignores case; a type outside the list is no match.
  EXPECT_EQ(locate("NOTES.TXT", {"TEXT"}).path, 10);
  EXPECT_NE(locate("notes.txt", {"JSON"}).result, 0);
  EXPECT_EQ(locate("notes.txt").type, "TEXT");
  t_fileinfo info{};
  ASSERT_EQ(path_fileinfo("song.zelpat", 10, &info), 0);
  EXPECT_EQ(typeText(info.type), "JSON");
}

TEST_F(CollectiveVolume, EntriesOpenAndReadLikeFiles) {
  write("c", "song.zlf", kSong);
  t_xpcoll *x = open("c", "song.zlf");
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);
  EXPECT_EQ(readAll("notes.txt", 10), "some notes");
  EXPECT_EQ(readAll("song.zelpat", 10), "{\"patcher\":{}}");
  EXPECT_EQ(readAll("missing.txt", 10), "<none>");

  t_filehandle f = nullptr;
  ASSERT_EQ(path_opensysfile("notes.txt", 10, &f, READ_PERM), 0);
  t_ptr_size length = 0;
  sysfile_geteof(f, &length);
  EXPECT_EQ(length, 10);
  // Reading stops at the entry's end.
  char rest[64];
  t_ptr_size n = sizeof rest;
  sysfile_read(f, &n, rest);
  EXPECT_EQ(std::string(rest, (size_t)n), "some notes");
  // The open file keeps the collective; once nothing else holds it,
  // closing the last file closes it.
  xpcoll_dereference(x);
  EXPECT_EQ(xpcoll_fromvolid(10), x);
  sysfile_close(f);
  EXPECT_EQ(xpcoll_fromvolid(10), nullptr);
}

TEST_F(CollectiveVolume, AReferenceKeepsTheCollectiveOpenAfterItsFilesClose) {
  write("c", "song.zlf", kSong);
  t_xpcoll *x = open("c", "song.zlf");
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);
  EXPECT_EQ(readAll("notes.txt", 10), "some notes");
  EXPECT_EQ(xpcoll_fromvolid(10), x);
  xpcoll_dereference(x);
  EXPECT_EQ(xpcoll_fromvolid(10), nullptr);
}

TEST_F(CollectiveVolume, LookUpByNameSkipsHiddenEntriesAndNoNameFindsTheMainPatcher) {
  write("c", "main.zlf",
        {{"hidden.txt", "TEXT", "h", 2},
         {"res.txt", "TEXT", "r", 0, 0, type("STR ")},
         {"Top.zelpat", "JSON", "{}", 16}});
  t_xpcoll *x = open("c", "main.zlf");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(xpcoll_getnamedentry(x, gensym("hidden.txt")), nullptr);
  EXPECT_EQ(xpcoll_getnamedentry(x, gensym("res.txt")), nullptr);  // a resource type hides it
  EXPECT_EQ(xpcoll_getentryflags(x, gensym("res.txt")), 2);
  EXPECT_NE(xpcoll_getnamedentry(x, gensym("top.zelpat")), nullptr);
  t_filehandle f = nullptr;
  ASSERT_EQ(xpcoll_openfile(nullptr, 10, &f, READ_PERM), 0);
  char text[8] = "";
  t_ptr_size n = sizeof text;
  sysfile_read(f, &n, text);
  EXPECT_EQ(std::string(text, (size_t)n), "{}");
  xpcoll_reference(x);
  sysfile_close(f);

  write("c", "nomain.zlf", {{"a.txt", "TEXT", "a"}});
  t_xpcoll *y = open("c", "nomain.zlf");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(xpcoll_openfile(nullptr, xpcoll_getvol(y), &f, READ_PERM), -1);
}

TEST_F(CollectiveVolume, PathZeroAsksTheFirstOpenedCollectiveThatKnowsTheName) {
  write("c", "first.zlf", {{"same.txt", "TEXT", "first"}});
  write("c", "second.zlf", {{"same.txt", "TEXT", "second"}, {"only.txt", "TEXT", "o"}});
  ASSERT_NE(open("c", "first.zlf"), nullptr);
  ASSERT_NE(open("c", "second.zlf"), nullptr);
  short where = 0;
  t_fourcc t = 0;
  char low = 9;
  ASSERT_EQ(xpcoll_filesearch("same.txt", 0, &where, &t, nullptr, 0, &low), 0);
  EXPECT_EQ(where, 10);
  EXPECT_EQ(low, 0);
  ASSERT_EQ(xpcoll_filesearch("only.txt", 0, &where, &t, nullptr, 0, &low), 0);
  EXPECT_EQ(where, 11);
  EXPECT_EQ(xpcoll_filesearch("none.txt", 0, &where, &t, nullptr, 0, &low), -1);
  EXPECT_EQ(xpcoll_filesearch("only.txt", 10, &where, &t, nullptr, 0, &low), -1);
  EXPECT_EQ(xpcoll_filesearch("only.txt", 99, &where, &t, nullptr, 0, &low), -1);
}

TEST_F(CollectiveVolume, ALowPriorityEntryGivesWayToADiskCopy) {
  mkdirs("def");
  path_setdefault(id("def"), 0);
  write("c", "low.zlf", {{"lib.txt", "TEXT", "from collective", 32}, {"solo.txt", "TEXT", "s", 32}});
  touch("def/lib.txt", "from disk");
  ASSERT_NE(open("c", "low.zlf"), nullptr);
  char low = 0;
  short where = 0;
  t_fourcc t = 0;
  ASSERT_EQ(xpcoll_filesearch("lib.txt", 10, &where, &t, nullptr, 0, &low), 0);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(locate("lib.txt").path, id("def"));
  EXPECT_EQ(locate("solo.txt").path, 10);
}

TEST_F(CollectiveVolume, ExtractedEntriesNeverLandOutsideTheTemporaryFolder) {
  write("c", "climb.zlf",
        {{"../escaped.txt", "TEXT", "out", 8},
         {"sub/../../escaped2.txt", "TEXT", "out", 8},
         {"/tmp/zel-escaped3.txt", "TEXT", "out", 8},
         {"kept.txt", "TEXT", "in", 8}});
  std::filesystem::remove("/tmp/zel-escaped3.txt");
  t_xpcoll *x = open("c", "climb.zlf");
  ASSERT_NE(x, nullptr);
  const short temp = xpcoll_gettemppath_forinstance(x);
  const std::filesystem::path folder = pathname(temp, "kept.txt").substr(std::strlen("Root:"));
  EXPECT_TRUE(std::filesystem::exists(folder)) << "a plain name is extracted";
  const std::filesystem::path parent = folder.parent_path().parent_path();
  EXPECT_FALSE(std::filesystem::exists(parent / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(parent / "escaped2.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/zel-escaped3.txt"));
}

TEST_F(CollectiveVolume, AFileInTheTemporaryFolderComesBeforeTheEntry) {
  write("c", "ext.zlf", {{"data.txt", "TEXT", "extracted", 8}});
  t_xpcoll *x = open("c", "ext.zlf");
  ASSERT_NE(x, nullptr);
  const short temp = xpcoll_gettemppath_forinstance(x);
  ASSERT_LT(temp, 0);
  const std::string native = pathname(temp, "data.txt").substr(std::strlen("Root:"));
  std::ifstream in(native);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "extracted");
  std::ofstream(native) << "changed on disk";
  zel::collective::rebuildCache(x);
  short where = 0;
  t_fourcc t = 0;
  char low = 1;
  ASSERT_EQ(xpcoll_filesearch("data.txt", 10, &where, &t, nullptr, 0, &low), 0);
  EXPECT_EQ(where, temp);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(readAll("data.txt", 10), "changed on disk");
}

TEST_F(CollectiveVolume, EntryRangesBeyondTheFileAreRefused) {
  std::filesystem::create_directories(real("fx"));
  std::filesystem::copy_file(fixture("entry_past_end.zlf"), real("fx/entry_past_end.zlf"));
  t_xpcoll *x = open("fx", "entry_past_end.zlf");
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);
  EXPECT_EQ(readAll("good.txt", 10), "hello");
  EXPECT_EQ(readAll("past_end.txt", 10), "<none>");
  EXPECT_EQ(readAll("far_offset.txt", 10), "<none>");
  // Still found: only opening its bytes is refused.
  EXPECT_EQ(path_exists(10, "past_end.txt"), 1);
}

TEST_F(CollectiveVolume, OpeningFailuresAreReportedAndLeaveNothingOpen) {
  EXPECT_EQ(open("c", "absent.zlf"), nullptr);
  touch("c/bad.zlf", std::string("zl@c\0\0\0\x10\0\0\0\0\0\0\0\x10junk\0\0\0\x08", 24));
  EXPECT_EQ(open("c", "bad.zlf"), nullptr);
  EXPECT_EQ(xpcoll_open("old.zlf", id("c"), type("zelc"), 0, 0, nullptr), nullptr);
  EXPECT_EQ(lines(), (std::vector<std::string>{"absent.zlf: error opening file", "bad.zlf: error -1 making directory",
                                               "old.zlf: error opening file"}));
  EXPECT_TRUE(zel::collective::openList().empty());
  // The counter went on for the failed one that was made.
  write("c", "fine.zlf", kSong);
  EXPECT_EQ(xpcoll_getvol(open("c", "fine.zlf")), 11);
}

TEST_F(CollectiveVolume, ACollectiveBeingWrittenIsNeverAnswered) {
  mkdirs("w");
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("w.zlf", id("w"), &w), 0);
  t_handle h = sysmem_newhandle(1);
  **h = 'x';
  xpcoll_addhandle(w, h, "inwriting.txt", type("TEXT"), 0, 0, 0, 0);
  sysmem_freehandle(h);
  EXPECT_EQ(xpcoll_getvol(w), 0);
  EXPECT_EQ(xpcoll_gettemppath_forinstance(w), 0);
  short where = 0;
  t_fourcc t = 0;
  EXPECT_EQ(xpcoll_filesearch("inwriting.txt", 0, &where, &t, nullptr, 0, nullptr), -1);
  xpcoll_endwrite(w);
  xpcoll_free(w);
}

TEST_F(CollectiveVolume, ATemporaryFolderNameKeepsALeadingDot) {
  write("c", ".hidden", kSong);
  write("c", "a.b.zlf", kSong);
  t_xpcoll *dot = open("c", ".hidden");
  t_xpcoll *two = open("c", "a.b.zlf");
  ASSERT_NE(dot, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(tempName(dot).rfind(".hidden_coll_", 0), 0u);
  EXPECT_EQ(tempName(two).rfind("a.b_coll_", 0), 0u);
}

// The documents a load asks for, in order.
std::vector<std::string> g_loaded;
t_object *recordLoad(const char *name, short path, t_fourcc) {
  g_loaded.push_back(std::string(name) + "@" + std::to_string(path));
  return nullptr;
}

struct Client {
  std::vector<t_xpcoll *> told;
};
void clientCallback(t_object *client, t_xpcoll *x, t_object *loaded) {
  EXPECT_EQ(loaded, nullptr);
  reinterpret_cast<Client *>(client)->told.push_back(x);
}

TEST_F(CollectiveVolume, LoadingOpensInitScriptsFirstThenDocuments) {
  g_loaded.clear();
  zel::collective::setDocumentLoader(recordLoad);
  write("c", "load.zlf",
        {{"a.zelpat", "JSON", "{}", 1},
         {"plain.txt", "TEXT", "p"},
         {"b.txt", "TEXT", "b", 1},
         {"media.zelpat", "JSON", "{}"},
         {"init*setup.txt", "TEXT", "i"}});
  t_xpcoll *x = open("c", "load.zlf", 1);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_loaded, (std::vector<std::string>{"init*setup.txt@10", "a.zelpat@10", "b.txt@10"}));

  Client client;
  xpcoll_setclientcallback(x, reinterpret_cast<t_object *>(&client), clientCallback);
  xpcoll_load(x, 0, nullptr);
  EXPECT_EQ(client.told, (std::vector<t_xpcoll *>{x, x, x}));
}

TEST_F(CollectiveVolume, TheDocumentLoaderOpensACollectiveAndAnswersNoDocument) {
  g_loaded.clear();
  zel::collective::setDocumentLoader(recordLoad);
  write("c", "opened.zlf", {{"main.zelpat", "JSON", "{}", 1}});
  EXPECT_EQ(nameload_unique_internal("opened.zlf", id("c"), type("zl@c"), 0, nullptr, 0, 0), nullptr);
  ASSERT_EQ(zel::collective::openList().size(), 1u);
  EXPECT_EQ(g_loaded.size(), 1u) << "its documents load";
  EXPECT_EQ(nameload_unique_internal("opened.zlf", id("c"), type("mmmm"), 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(zel::collective::openList().size(), 1u) << "another type opens nothing";
}

TEST_F(CollectiveVolume, AMemoryFileOfAnotherTypeIsOneDocumentEntry) {
  t_handle h = zel::test::handleOf("text in memory");
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_DISPOSEHANDLE, &f), 0);
  t_xpcoll *x = xpcoll_opensysfile("memo.txt", type("TEXT"), f, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(xpcoll_getpath(x), 32767);
  xpcoll_reference(x);
  EXPECT_EQ(readAll("MEMO.TXT", xpcoll_getvol(x)), "text in memory");
  EXPECT_EQ(xpcoll_getentryflags(x, gensym("memo.txt")), 1);
}

TEST_F(CollectiveVolume, AMemoryCollectiveReadsItsDirectory) {
  write("c", "song.zlf", kSong);
  t_handle h = zel::test::handleOf(readDisk("c/song.zlf"));
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_DISPOSEHANDLE, &f), 0);
  t_xpcoll *x = xpcoll_opensysfile("device", type("zl@c"), f, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);
  EXPECT_EQ(readAll("notes.txt", xpcoll_getvol(x)), "some notes");
}

TEST_F(CollectiveVolume, NamedDataBecomesAnInMemoryCollectiveFoundByName) {
  t_handle data = zel::test::handleOf("named bytes");
  EXPECT_EQ(xpcoll_fromnameddata(data, 0, "named.txt"), nullptr);
  t_xpcoll *x = xpcoll_fromnameddata(data, 1, "named.txt");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, "NAMED.txt"), x);
  EXPECT_EQ(readAll("named.txt", xpcoll_getvol(x)), "named bytes");
  EXPECT_EQ(readAll("named.txt", xpcoll_getvol(x)), "named bytes");
  // Its close clock keeps it for a while after the last file closed.
  EXPECT_EQ(xpcoll_fromvolid(xpcoll_getvol(x)), x);
  sysmem_freehandle(data);
  t_fourcc t = 0;
  EXPECT_EQ(xpcoll_gettype("named.txt", xpcoll_getvol(x), nullptr, 0, &t), 0);
  EXPECT_EQ(typeText(t), "TEXT");
}

// A stand-in patcher of a collective: its "vol" and "filename".
struct LoadingPatcher {
  t_object ob;
  t_atom_long vol;
  t_symbol *filename;
};

t_class *loadingPatcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("zeltest_collpatcher", nullptr, nullptr, sizeof(LoadingPatcher), nullptr, 0, 0);
    class_addattr(k, attr_offset_new("vol", gensym("long"), 0, nullptr, nullptr, offsetof(LoadingPatcher, vol)));
    class_addattr(k, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(LoadingPatcher, filename)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(CollectiveVolume, ALoadingPatcherSearchesItsCollectiveFirst) {
  write("c", "song.zlf", kSong);
  ASSERT_NE(open("c", "song.zlf"), nullptr);
  auto *patcher = static_cast<LoadingPatcher *>(object_alloc(loadingPatcherClass()));
  patcher->vol = 10;
  patcher->filename = gensym("song.zelpat");
  auto *bad = static_cast<LoadingPatcher *>(object_alloc(loadingPatcherClass()));
  bad->vol = 0;
  bad->filename = gensym("stray.zelpat");
  const t_fourcc types[] = {type("JSON")};
  char name[MAX_PATH_CHARS] = "song";
  short path = 0;
  t_fourcc t = 0;
  EXPECT_EQ(event_locatefile_collectiveload(name, &path, &t, types, 1), 1);  // no such context

  eventcontext_begin(10, 0, 0, &patcher->ob);
  eventcontext_begin(10, 0, 0, &bad->ob);
  EXPECT_EQ(event_locatefile_collectiveload(name, &path, &t, types, 1), 0);
  EXPECT_STREQ(name, "song.zelpat");
  EXPECT_EQ(path, 10);
  char full[MAX_PATH_CHARS] = "song";
  EXPECT_EQ(locatefile_extended(full, &path, &t, types, 1), 0);
  EXPECT_EQ(path, 10);
  EXPECT_TRUE(saw("bad trigger of collective load for patcher stray.zelpat\n"));
  std::strcpy(name, "nothing");
  EXPECT_EQ(event_locatefile_collectiveload(name, &path, &t, types, 1), 1);
  eventcontext_end();
  eventcontext_end();
  object_free(patcher);
  object_free(bad);
}

}  // namespace

namespace {

TEST_F(CollectiveVolume, DebuggingTracesTheDirectoryAsItIsRead) {
  write("c", "song.zlf", {{"notes.txt", "TEXT", "n"}});
  xpcoll_setdebug(1);
  t_xpcoll *x = open("c", "song.zlf");
  xpcoll_setdebug(0);
  ASSERT_NE(x, nullptr);
  const std::vector<std::string> got = lines();
  ASSERT_FALSE(got.empty());
  char self[32];
  std::snprintf(self, sizeof self, "%lx", (unsigned long)(uintptr_t)x);
  EXPECT_EQ(got.front(), std::string("xpcoll ") + self + " (song.zlf) reading directory: starts at offset 17\n");
  EXPECT_EQ(got.back(), std::string("---- end of directory for ") + self + " (song.zlf)\n");
  write("c", "quiet.zlf", {{"a.txt", "TEXT", "a"}});
  ASSERT_NE(open("c", "quiet.zlf"), nullptr);
  EXPECT_TRUE(lines().empty());
}

// The unpacking object: its archive holds the relative path of a folder,
// which "unzip" makes in the destination.
struct Unzipper {
  t_object ob;
};
std::vector<std::string> g_unzipped;
void *unzipperNew() { return object_alloc(class_findbyname(gensym("nobox"), gensym("zelzlib"))); }
void *unzip(Unzipper *, const char *archive, const char *dest) {
  std::ifstream in(archive);
  const std::string folder(std::istreambuf_iterator<char>(in), {});
  g_unzipped.push_back(folder);
  if (folder.empty()) return reinterpret_cast<void *>(1);
  std::filesystem::create_directories(std::string(dest) + "/" + folder);
  return nullptr;
}
void registerUnzipper() {
  static bool done = [] {
    t_class *k = class_new("zelzlib", reinterpret_cast<method>(unzipperNew), nullptr, sizeof(Unzipper), nullptr, 0, 0);
    class_addmethod(k, reinterpret_cast<method>(unzip), "unzip", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return true;
  }();
  (void)done;
}

class SupportFolders : public zel::test::TestConsole {
 public:
  void packages_handlesupportfolder(short path) override { folders.push_back(path); }
  std::vector<short> folders;
};

TEST_F(CollectiveVolume, PackedFoldersAreUnpackedIntoTheTemporaryFolder) {
  registerUnzipper();
  g_unzipped.clear();
  SupportFolders support;
  write("c", "packs.zlf",
        {{"Media/zipfolder", "fold", "Media"},
         {"Pack/zipfolder", "pkg@", "Pack/support"},
         {"Broken/zipfolder", "fold", ""},
         {"Other/zipfolder/x", "fold", "Other"}});
  t_xpcoll *x = open("c", "packs.zlf");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_unzipped, (std::vector<std::string>{"Media", "Pack/support", ""}));
  const short temp = xpcoll_gettemppath_forinstance(x);
  short media = 0, packages = 0, pack = 0, sup = 0;
  EXPECT_EQ(path_getpath(temp, "Media", &media), 0);
  ASSERT_EQ(path_getpath(temp, "packages", &packages), 0);
  ASSERT_EQ(path_getpath(packages, "Pack", &pack), 0);
  ASSERT_EQ(path_getpath(pack, "support", &sup), 0);
  EXPECT_EQ(support.folders, std::vector<short>{sup});
  // The zip files made for unpacking are gone again.
  EXPECT_EQ(path_exists(path_tempfolder(), "Media.zip"), 0);
}

}  // namespace

namespace {

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CollectiveVolume, APlugInStoredInPiecesIsRebuiltInTheTemporaryFolderAndLoaded) {
  const std::string so =
      fileBytes(std::string(ZEL_TEST_BUNDLES) + "/zeltestnoentry.zlo/Contents/Linux/zeltestnoentry.so");
  ASSERT_FALSE(so.empty());
  const std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>CFBundleExecutable</key>\n\t<string>zeltestnoentry</string>\n"
      "\t<key>CFBundlePackageType</key>\n\t<string>iLaX</string>\n</dict>\n</plist>\n";
  write("c", "ext.zlf",
        {{"zeltestnoentry.zlo", "iLaX", ""},
         {"zeltestnoentry/executable", "TEXT", so},
         {"zeltestnoentry/plist", "TEXT", plist}});
  t_xpcoll *x = open("c", "ext.zlf");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(xpcoll_extload("zeltestnoentry.zlo", gensym("zeltestnoentry"), -3), -1);
  EXPECT_EQ(xpcoll_extload("zeltestnoentry.zlo", gensym("zeltestnoentry"), 99), -1);
  EXPECT_EQ(xpcoll_extload("absent.zlo", gensym("absent"), 10), -1);
  lines();
  // The bundle is made and loaded: this one has no entry function.
  EXPECT_EQ(xpcoll_extload("zeltestnoentry.zlo", gensym("zeltestnoentry"), 10), -1);
  const short zlt = zel::collective::tempFolder();
  EXPECT_EQ(fileBytes(pathname(zlt, "zeltestnoentry.zlo").substr(std::strlen("Root:")) +
                      "/Contents/Linux/zeltestnoentry"),
            so);
  EXPECT_TRUE(saw("zeltestnoentry: unable to load extern, object has no function named 'ext_main' or 'main'"));
}

}  // namespace

namespace {

TEST_F(CollectiveVolume, EachFailedAllocationOfAnOpenFailsItWholeOrNotAtAll) {
  std::vector<EntrySpec> entries = kSong;
  for (int i = 0; i < 6; ++i) entries.push_back({"part" + std::to_string(i) + ".txt", "TEXT", "part"});
  write("c", "many.zlf", entries);
  // Once through, so the names it makes exist before counting.
  t_xpcoll *warm = open("c", "many.zlf");
  ASSERT_NE(warm, nullptr);
  xpcoll_free(warm);
  console_.take();

  int failedOpens = 0;
  for (int skip = 0;; ++skip) {
    SCOPED_TRACE("allocation " + std::to_string(skip) + " fails");
    bool failed = false;
    long long kept = 0;
    // Each open names its temporary folder with a new symbol, and symbols
    // stay: an open that happens to start a new block of symbol records is
    // run once more, as a leak on the failing path shows again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const long long before = zel::sysmem::liveAllocations();
      zel::sysmem::failAllocationAfter(skip);
      t_xpcoll *x = open("c", "many.zlf");
      failed = zel::sysmem::failAllocationAfter(-1) < 0;
      if (x) {
        EXPECT_EQ(x->c.entries.size(), entries.size()) << "an open collective has every entry";
        xpcoll_free(x);
      } else {
        ++failedOpens;
        EXPECT_TRUE(zel::collective::openList().empty());
      }
      kept = zel::sysmem::liveAllocations() - before;
      if (kept == 0) break;
    }
    EXPECT_EQ(kept, 0) << "what the open made is gone again";
    if (!failed) break;  // the open needs fewer allocations than skip
    ASSERT_LT(skip, 10000);
  }
  EXPECT_GT(failedOpens, 0);
}

}  // namespace
