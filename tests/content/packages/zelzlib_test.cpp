// The zip object "zelzlib": hostile archives are refused with nothing
// written anywhere, and what it zips comes back the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "content/packages/zelzlib.h"
#include "tests/content/packages/packages_testing.h"
#include "tests/support/zip_writer.h"
#include "zel/zelstring.h"

namespace zel::test {
namespace {

namespace fs = std::filesystem;

// Every item below a folder: "d" for a folder, "l:<target>" for a link,
// "f<mode>:<bytes>" for a file. Links are never followed.
std::map<std::string, std::string> tree(const std::string &root) {
  // Starting the iterator with an error code gives an empty map for a folder that does not exist,
  // so such a folder and an empty one compare equal here.
  std::map<std::string, std::string> out;
  std::error_code e;
  for (auto it = fs::recursive_directory_iterator(root, e); !e && it != fs::recursive_directory_iterator();
       it.increment(e)) {
    // Drops the root and the slash after it, so root must come without a trailing slash: "/t" and
    // "/t/a/b" give "a/b".
    const std::string rel = it->path().string().substr(root.size() + 1);
    // Links are tested first because is_directory() looks through them: a link to a folder would
    // otherwise be recorded as "d" and its target lost.
    if (it->is_symlink()) {
      out[rel] = "l:" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel] = "d";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      struct stat st {};
      ::stat(it->path().c_str(), &st);
      std::string bytes(std::istreambuf_iterator<char>(in), {});
      // Long contents by size and hash, so a failure stays readable.
      if (bytes.size() > 64) bytes = std::to_string(bytes.size()) + "#" + std::to_string(std::hash<std::string>()(bytes));
      // Of the mode, just the owner's execute bit is kept: 0755 gives "fx:" and 0644 gives "f-:",
      // whatever the other permission bits are.
      out[rel] = std::string("f") + ((st.st_mode & 0100) ? "x" : "-") + ":" + bytes;
    }
  }
  return out;
}

// The limits belong to the zel::zlib namespace and not to an object, so a test that tightens them
// would affect later tests. SetUp keeps the values it finds and TearDown puts them back.
class Zelzlib : public PackageWorld {
 protected:
  using Limits = zel::zlib::Limits;
  void SetUp() override {
    PackageWorld::SetUp();
    zel::zlib::registerClass();
    saved_ = zel::zlib::limits();
  }
  void TearDown() override {
    zel::zlib::setLimits(saved_);
    PackageWorld::TearDown();
  }
  static t_object *make() {
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zelzlib"), 0, nullptr));
  }
  // Sends one message to a fresh object and returns the status, 0 being success. If no object can
  // be made it returns -99 after recording a failure, so a test that merely expects a nonzero
  // status cannot pass because of it.
  static long call(const char *message, const void *a, const void *b = nullptr, const void *c = nullptr,
                   const void *d = nullptr) {
    t_object *z = make();
    EXPECT_NE(z, nullptr);
    if (!z) return -99;
    const auto r = reinterpret_cast<t_ptr_int>(object_method(z, gensym(message), a, b, c, d));
    object_free(z);
    return static_cast<long>(r);
  }
  // A null reply becomes the single name "<null>", which keeps an unreadable archive apart from
  // one that lists nothing. The array is the caller's: it is read after the object is gone, and
  // freed once its names are copied.
  static std::vector<std::string> list(const std::string &archive) {
    std::vector<std::string> out;
    t_object *z = make();
    auto *names = static_cast<t_atomarray *>(object_method(z, gensym("getfilelist"), archive.c_str()));
    object_free(z);
    if (!names) return {"<null>"};
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(names, &n, &atoms);
    for (long i = 0; i < n; ++i) out.push_back(string_getptr(static_cast<t_string *>(atom_getobj(atoms + i))));
    object_free(names);
    return out;
  }
  // The method hands back a buffer and its size through the last two arguments, and the buffer is
  // released here. "<null>" means no buffer at all, so an empty entry must still come with a
  // pointer to read as "".
  static std::string data(const std::string &archive, const char *entry, long *result = nullptr) {
    char *bytes = nullptr;
    long size = 0;
    const long r = call("getfiledata", archive.c_str(), entry, &bytes, &size);
    if (result) *result = r;
    // Built from the size and not up to a terminator, because entries may hold zero bytes.
    std::string out = bytes ? std::string(bytes, static_cast<size_t>(size)) : "<null>";
    if (bytes) sysmem_freeptr(bytes);
    return out;
  }
  Limits saved_{};
};

TEST_F(Zelzlib, HostileArchivesAreRefusedWithNothingWrittenAnywhere) {
  // 204800 equal bytes: they pack down to very little, yet inflate well past the 65536 bytes that
  // the first set of limits allows.
  const std::string zeros(200 * 1024, '\0');
  Limits small = zel::zlib::defaultLimits();
  small.totalBytes = 64 * 1024;
  Limits fewEntries = zel::zlib::defaultLimits();
  fewEntries.entries = 3;
  Limits tightRatio = zel::zlib::defaultLimits();
  tightRatio.ratio = 10;
  tightRatio.ratioFrom = 1024;
  const Limits normal = zel::zlib::defaultLimits();
  // Each row starts with an entry that is fine by itself. An unzip that writes as it goes would
  // leave that first file behind before meeting the bad one, and the tree comparison would show
  // it. The bomb claiming 10 bytes would pass a check of claimed sizes (2 + 10 is under 65536), so
  // the real output has to be counted.
  struct Row {
    const char *what;
    std::vector<ZipEntry> entries;
    Limits limits;
  } rows[] = {
      {"parent", {fileEntry("ok.txt", "ok"), fileEntry("../evil", "x")}, normal},
      {"absolute", {fileEntry("ok.txt", "ok"), fileEntry("/abs", "x")}, normal},
      {"climbing", {fileEntry("ok.txt", "ok"), fileEntry("a/../../b", "x")}, normal},
      {"backslashes", {fileEntry("ok.txt", "ok"), fileEntry("a\\..\\b", "x")}, normal},
      {"drive", {fileEntry("ok.txt", "ok"), fileEntry("C:/x", "x")}, normal},
      {"link outside", {fileEntry("ok.txt", "ok"), linkEntry("etc", "/etc")}, normal},
      {"link to a sibling", {fileEntry("sibling", "s"), linkEntry("l", "sibling")}, normal},
      {"fifo", {fileEntry("ok.txt", "ok"), ZipEntry{"pipe", "", 010644}}, normal},
      {"bomb claiming a small size", {fileEntry("ok.txt", "ok"), ZipEntry{"bomb", zeros, 0100644, 10}}, small},
      {"bomb past the total", {fileEntry("ok.txt", "ok"), fileEntry("bomb", zeros)}, small},
      {"bomb past the ratio", {fileEntry("ok.txt", "ok"), fileEntry("bomb", zeros)}, tightRatio},
      {"too many entries", {fileEntry("1", "1"), fileEntry("2", "2"), fileEntry("3", "3"), fileEntry("4", "4")}, fewEntries},
      {"duplicate", {fileEntry("a.txt", "one"), fileEntry("a.txt", "two")}, normal},
      {"file then folder of one name", {fileEntry("a", "one"), fileEntry("a/b", "two")}, normal},
      {"empty name", {fileEntry("ok.txt", "ok"), fileEntry("", "x")}, normal},
  };
  mkdirs("out/dest");
  // A file already in the destination shows whether a refused unzip removes or changes what was
  // there.
  touch("out/dest/keep.txt", "kept");
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const std::string archive = real("hostile" + std::to_string(n++) + ".zip");
    ASSERT_TRUE(writeZip(archive, r.entries));
    zel::zlib::setLimits(r.limits);
    // Taken after the archive is written, since that lies below root_ too and would otherwise
    // count as a change.
    const auto before = tree(root_);
    EXPECT_NE(call("unzip", archive.c_str(), real("out/dest").c_str()), 0);
    EXPECT_EQ(tree(root_), before);
    // The same archive again, to see that a refusal does not leave a newly made destination folder
    // behind.
    EXPECT_NE(call("unzip", archive.c_str(), real("out/fresh").c_str()), 0) << "into a folder not there yet";
    EXPECT_EQ(tree(root_), before);
  }
}

TEST_F(Zelzlib, ALinkAlreadyInTheDestinationIsNeverWrittenThrough) {
  mkdirs("outside");
  mkdirs("dest");
  link(real("outside"), "dest/evil");
  const std::string archive = real("a.zip");
  // The folder entry has the name of the link, so accepting it as an existing folder would put
  // x.txt into "outside". That folder is below root_ as well, so the tree comparison would catch
  // the file.
  ASSERT_TRUE(writeZip(archive, {folderEntry("evil/"), fileEntry("evil/x.txt", "x")}));
  const auto before = tree(root_);
  EXPECT_NE(call("unzip", archive.c_str(), real("dest").c_str()), 0);
  EXPECT_EQ(tree(root_), before);
  // Now the entry collides with the link itself: writing would either go through it or put a plain
  // file in its place.
  ASSERT_TRUE(writeZip(archive, {fileEntry("evil", "x")}));
  EXPECT_NE(call("unzip", archive.c_str(), real("dest").c_str()), 0) << "nor replaced";
  EXPECT_TRUE(fs::is_symlink(real("dest/evil")));
  EXPECT_TRUE(fs::is_empty(real("outside")));
}

TEST_F(Zelzlib, ZippedFoldersComeBackTheSameAndLinksAreLeftOut) {
  std::string binary;
  // 7919 is odd, so the low byte runs through all 256 values, zero included, before it repeats: 0,
  // 239, 222 and so on. 70000 bytes also take the entry past 65536.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) & 0xff);
  touch("src/Pkg/package-info.json", R"({"name":"Pkg"})");
  touch("src/Pkg/help/deep/a.bin", binary);
  touch("src/Pkg/empty.txt", "");
  mkdirs("src/Pkg/nothing");
  touch("src/Pkg/run.sh", "#!/bin/sh\n");
  ::chmod(real("src/Pkg/run.sh").c_str(), 0755);
  // The link points at the parent of the folder being zipped, so following it would lead back into
  // "Pkg" without end.
  link(real("src"), "src/Pkg/loop");
  const auto original = tree(real("src/Pkg"));
  LogCapture log;
  EXPECT_NE(call("zipext", real("src/Pkg").c_str(), real("out/Pkg_1").c_str(), ".zelpack"), 0)
      << "into a folder not there yet";
  mkdirs("out");
  // Target and suffix come as separate arguments and are joined to "out/Pkg_1.zelpack". The same
  // call failed above just because "out" was missing: zipping does not make the target's folder.
  ASSERT_EQ(call("zipext", real("src/Pkg").c_str(), real("out/Pkg_1").c_str(), ".zelpack"), 0);
  EXPECT_NE(log.take().find("loop"), std::string::npos) << "the link is named in the program log";
  EXPECT_EQ(tree(real("out")).size(), 1u) << "no temporary file is left";
  const std::string archive = real("out/Pkg_1.zelpack");
  const std::vector<std::string> names = list(archive);
  // Entries are named from the zipped folder itself, which comes first with a trailing slash.
  // Unzipping therefore makes one "Pkg" folder and does not scatter its contents.
  EXPECT_EQ(names.front(), "Pkg/");
  EXPECT_EQ(std::count(names.begin(), names.end(), "Pkg/loop"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Pkg/nothing/"), 1);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 bytes.
  EXPECT_TRUE(data(archive, "Pkg/help/deep/a.bin") == binary);
  EXPECT_EQ(data(archive, "Pkg/empty.txt"), "");
  long r = 0;
  EXPECT_EQ(data(archive, "Pkg/missing", &r), "<null>");
  EXPECT_NE(r, 0);
  // Unlike zipping, unzipping makes its destination folder when it is missing.
  ASSERT_EQ(call("unzip", archive.c_str(), real("back").c_str()), 0);
  auto expected = original;
  expected.erase("loop");
  // Besides the contents this checks the execute bit of run.sh ("fx:") and the empty folder
  // "nothing".
  EXPECT_EQ(tree(real("back/Pkg")), expected);
  EXPECT_EQ(tree(real("back")).count("Pkg"), 1u);
  // Unzipping again replaces the files and merges the folders.
  touch("back/Pkg/mine.txt", "mine");
  ASSERT_EQ(call("unzip", archive.c_str(), real("back").c_str()), 0);
  expected["mine.txt"] = "f-:mine";
  EXPECT_EQ(tree(real("back/Pkg")), expected);
}

// A backup's archive never replaces one of the same name; "zelzip" still
// writes over its target as a save does.
TEST_F(Zelzlib, ZipextNeverReplacesAnArchiveAlreadyThere) {
  touch("src/Pkg/package-info.json", R"({"name":"Pkg"})");
  touch("out/Pkg_1.zelpack", "an earlier backup");
  EXPECT_NE(call("zipext", real("src/Pkg").c_str(), real("out/Pkg_1").c_str(), ".zelpack"), 0);
  // Comparing the whole folder covers both the bytes of the old archive and any stray file beside
  // it.
  EXPECT_EQ(tree(real("out")), (std::map<std::string, std::string>{{"Pkg_1.zelpack", "f-:an earlier backup"}}))
      << "the earlier archive stays and no temporary file is left";
  ASSERT_EQ(call("zelzip", real("src/Pkg").c_str(), real("out/Pkg_1.zelpack").c_str()), 0);
  // The old contents were plain text, so getting a list at all proves that the file was replaced.
  EXPECT_EQ(list(real("out/Pkg_1.zelpack")).front(), "Pkg/");
}

// Each refusal of an unpacking posts one error naming the archive and why.
TEST_F(Zelzlib, EachRefusalPostsOneErrorWithTheArchiveAndTheReason) {
  Limits small = zel::zlib::defaultLimits();
  small.totalBytes = 1024;
  const Limits normal = zel::zlib::defaultLimits();
  // A row with no entries stands for a file that is no zip: the loop writes plain text under its
  // name instead.
  struct Row {
    const char *file;
    std::vector<ZipEntry> entries;
    Limits limits;
    const char *reason;
  } rows[] = {
      {"parent.zip", {fileEntry("../evil", "x")}, normal, "\"../evil\" would land outside the folder"},
      {"fifo.zip", {ZipEntry{"pipe", "", 010644}}, normal, "\"pipe\" is a link, a special file or encrypted"},
      {"twice.zip", {fileEntry("a", "1"), fileEntry("a", "2")}, normal, "\"a\" comes twice"},
      {"bomb.zip", {fileEntry("bomb", std::string(200 * 1024, '\0'))}, small, "inflates past the size allowed"},
      {"junk.zip", {}, normal, "cannot be read as a zip archive"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.file);
    const std::string archive = real(r.file);
    if (r.entries.empty())
      touch(r.file, "not an archive");
    else
      ASSERT_TRUE(writeZip(archive, r.entries));
    zel::zlib::setLimits(r.limits);
    // Empties the console first, so the count below covers this one unzip and not the setup or the
    // row before.
    console.take();
    EXPECT_NE(call("unzip", archive.c_str(), real("dest").c_str()), 0);
    std::vector<std::string> errors;
    for (const ConsoleLine &l : console.take())
      if (l.kind == postkind_error) errors.push_back(l.text);
    // Must stop the test on a mismatch, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(archive), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(r.reason), std::string::npos) << errors[0];
  }
}

TEST_F(Zelzlib, AnEntryTooLargeForFileDataIsRefused) {
  const std::string archive = real("big.zip");
  ASSERT_TRUE(writeZip(archive, {fileEntry("package-info.json", std::string(5000, ' ') + "{}")}));
  // The entry is 5000 + 2 = 5002 bytes, between the two limits tried: 4096 refuses it and 8192
  // lets it through. The archive stays the same, so the limit alone decides.
  Limits l = zel::zlib::defaultLimits();
  l.entryDataBytes = 4096;
  zel::zlib::setLimits(l);
  long r = 0;
  EXPECT_EQ(data(archive, "package-info.json", &r), "<null>");
  EXPECT_NE(r, 0);
  l.entryDataBytes = 8192;
  zel::zlib::setLimits(l);
  EXPECT_EQ(data(archive, "package-info.json", &r).size(), 5002u);
  EXPECT_EQ(r, 0);
}

TEST_F(Zelzlib, NotAnArchiveGivesNoListAndNoUnzip) {
  touch("plain.zip", "not a zip");
  EXPECT_EQ(list(real("plain.zip")), std::vector<std::string>{"<null>"});
  EXPECT_EQ(list(real("missing.zip")), std::vector<std::string>{"<null>"});
  // "out" does not exist at this point, so an equal tree also means that it was not created.
  const auto before = tree(root_);
  EXPECT_NE(call("unzip", real("plain.zip").c_str(), real("out").c_str()), 0);
  EXPECT_EQ(tree(root_), before);
}

TEST_F(Zelzlib, ProjectArchivesReportTheProjectFileAndItsFolder) {
  touch("work/Song/Song.zelproj", "{}");
  touch("work/Song/media/beat.wav", "RIFF");
  const std::string archive = real("Song.zelzip");
  ASSERT_EQ(call("zelzip", real("work/Song").c_str(), archive.c_str()), 0);
  mkdirs("projects");
  // Both results start with values that no success would give, so an output left unwritten fails
  // the checks below.
  char project[2048] = "unchanged";
  short folder = -1;
  ASSERT_EQ(call("unzelzip", archive.c_str(), real("projects").c_str(), project, &folder), 0);
  EXPECT_STREQ(project, "Song.zelproj");
  EXPECT_NE(folder, 0);
  // The folder reported is the unpacked "Song" itself, not the "projects" folder passed in, and
  // the file name above comes without any folder.
  EXPECT_EQ(folder, id("projects/Song"));
  EXPECT_EQ(tree(real("projects/Song")), tree(real("work/Song")));
  // "zip" packs one file under its own name.
  ASSERT_EQ(call("zip", real("work/Song/Song.zelproj").c_str(), real("one.zip").c_str()), 0);
  EXPECT_EQ(list(real("one.zip")), std::vector<std::string>{"Song.zelproj"});
}

}  // namespace
}  // namespace zel::test
