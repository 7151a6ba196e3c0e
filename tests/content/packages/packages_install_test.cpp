// Installing packages from folders and archives, replacing and backing up
// old copies, deferring to the next start, and removal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "content/packages/packagetable_testing.h"
#include "content/packages/zelzlib.h"
#include "zel/host/method.h"
#include "tests/content/packages/packages_testing.h"
#include "tests/support/zip_writer.h"

namespace zel::test {
namespace {

namespace fs = std::filesystem;

// The package manager window's stand-in: counts "package_changed".
struct Manager {
  // First member, so the struct can be handed around as a t_object, as the symbol binding in SetUp
  // does.
  t_object ob;
  long changes;
};

t_class *managerClass() {
  static t_class *c = [] {
    t_class *k = class_new("installtest_pman", nullptr, nullptr, sizeof(Manager), nullptr, 0);
    // The plus sign turns the captureless lambda into a plain function pointer, which asMethod can
    // then take.
    class_addmethod(k, zel::asMethod(+[](Manager *x) { ++x->changes; }), "package_changed", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class PackageInstall : public PackageWorld {
 protected:
  void SetUp() override {
    PackageWorld::SetUp();
    // The class must be registered before a test creates a "zelzlib" object by name to look inside
    // a backup.
    zel::zlib::registerClass();
    manager_ = static_cast<Manager *>(object_alloc(managerClass()));
    manager_->changes = 0;
    // Binding the object to this symbol is what lets the package code reach the counter. Without
    // it the change counts tested below would stay at 0.
    gensym("##velkary_pman##")->s_thing = &manager_->ob;
    useRoots();
    packages_path_build();
  }
  void TearDown() override {
    // Unbound before the object is freed, so nothing can send "package_changed" to freed memory.
    gensym("##velkary_pman##")->s_thing = nullptr;
    object_free(&manager_->ob);
    PackageWorld::TearDown();
  }
  static std::string descriptor(const std::string &name) { return "{\"name\":\"" + name + "\"}"; }
  std::string read(const std::string &rel) const {
    std::ifstream in(real(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The parent folder is made first, so "src/p.zelpack" needs no earlier mkdirs. A failed
  // assertion here leaves this helper and not the calling test.
  void archive(const std::string &rel, const std::vector<ZipEntry> &entries) {
    mkdirs(fs::path(rel).parent_path().string());
    ASSERT_TRUE(writeZip(real(rel), entries));
  }
  // The result is 0 when the package was installed, 1 when the install was put off to the next
  // start, and -1 when it failed. By default an old copy may be replaced and the install is
  // recorded in the descriptor.
  static long installFrom(short folder, const char *entry, long replace = 1, long mark = 1) {
    return packages_unpack(folder, entry, replace, mark);
  }
  static std::string settings() {
    short folder = 0;
    char text[MAX_PATH_CHARS] = "";
    preferences_path(nullptr, 1, &folder);
    path_toabsoluteplatformpath(folder, "", text, 0);
    return text;
  }
  // The deferred list's folder, made; its platform path.
  static std::string listFolder() {
    // Uses EXPECT and not ASSERT because the function returns a value, and gtest's fatal
    // assertions need a void function.
    short prefs = 0, folder = 0;
    EXPECT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    EXPECT_EQ(path_createfolder(prefs, "packages_install", &folder), 0);
    return settings() + "/packages_install";
  }
  // The program's next start, as far as packages go.
  void nextStart() {
    // The order matters: the state in memory is dropped, the roots are set again, and then startup
    // works through what the last run left on disk.
    zel::packages::resetForTests();
    useRoots();
    packages_startup();
  }
  // The errors posted since the last call.
  std::vector<std::string> errorsPosted() {
    // Taking the console empties it, so lines of other kinds are thrown away here as well. A test
    // that wants them has to read them before calling this.
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take())
      if (l.kind == postkind_error) out.push_back(l.text);
    return out;
  }
  // Sets the installed copy's install time back, as if installed long ago.
  void installedLongAgo(const std::string &name) {
    t_dictionary *d = nullptr;
    const short folder = id("install/" + name);
    // Moves "installdate" back by 3600 seconds on disk. The package's files are then newer than
    // the recorded install, which is what packages_ismodified reports as a change. The rebuild at
    // the end brings the new date into the package table. The package must have been installed
    // already, since its descriptor is read first.
    ASSERT_EQ(dictionary_read("package-info.json", folder, &d), KERR_NONE);
    dictionary_appendlong(d, gensym("installdate"), static_cast<t_atom_long>(systime_seconds() - 3600));
    ASSERT_EQ(dictionary_write(d, "package-info.json", folder), KERR_NONE);
    object_free(d);
    packages_path_build();
  }
  Manager *manager_ = nullptr;
};

TEST_F(PackageInstall, FromAFolder) {
  touch("src/Pkg/package-info.json", descriptor("Pkg"));
  touch("src/Pkg/patchers/a.zelpat", "{}");
  ASSERT_EQ(installFrom(id("src"), "Pkg"), 0);
  EXPECT_EQ(read("install/Pkg/patchers/a.zelpat"), "{}");
  EXPECT_FALSE(exists("src/Pkg")) << "moved, not copied";
  EXPECT_EQ(number("Pkg", "domain"), 4);
  EXPECT_EQ(number("Pkg", "removable"), 1);
  EXPECT_EQ(packages_getactivedomain(gensym("Pkg")), 4);
  // A lower bound, because an install may announce more than one change.
  EXPECT_GE(manager_->changes, 1);
  EXPECT_TRUE(onSearchPath(id("install/Pkg/patchers")));
}

// Download has no descriptor of its own, so the installer goes one level down and takes Inner as
// the package. The readme beside it is not part of that package and stays behind.
TEST_F(PackageInstall, FromAFolderWhoseDescriptorSitsInItsFirstSubfolder) {
  touch("src/Download/Inner/package-info.json", descriptor("Inner"));
  touch("src/Download/Inner/help/h.txt", "h");
  touch("src/Download/readme.txt", "r");
  ASSERT_EQ(installFrom(id("src"), "Download"), 0);
  EXPECT_EQ(read("install/Inner/help/h.txt"), "h");
  EXPECT_FALSE(exists("install/Download"));
  EXPECT_TRUE(exists("src/Download/readme.txt")) << "only the subfolder is installed";
}

TEST_F(PackageInstall, FromArchivesWithAndWithoutTheirOwnTopFolder) {
  // Three layouts of the same thing: files at the top level, a top folder with its own entry, and
  // a top folder that exists just as a prefix of file names. The installed folder takes the
  // descriptor's name, so "Something Else/" becomes install/Named and "Top/" becomes
  // install/Implicit.
  archive("src/flat.zelpack", {fileEntry("package-info.json", descriptor("Flat")), fileEntry("help/a.txt", "a")});
  archive("src/other.zelpack", {folderEntry("Something Else/"), fileEntry("Something Else/package-info.json", descriptor("Named")),
                                fileEntry("Something Else/help/b.txt", "b")});
  archive("src/implicit.zelpack", {fileEntry("Top/package-info.json", descriptor("Implicit")), fileEntry("Top/c.txt", "c")});
  ASSERT_EQ(installFrom(id("src"), "flat.zelpack"), 0);
  ASSERT_EQ(installFrom(id("src"), "other.zelpack"), 0);
  ASSERT_EQ(installFrom(id("src"), "implicit.zelpack"), 0);
  EXPECT_EQ(read("install/Flat/help/a.txt"), "a");
  EXPECT_EQ(read("install/Named/help/b.txt"), "b");
  EXPECT_EQ(read("install/Implicit/c.txt"), "c");
  EXPECT_FALSE(exists("install/Something Else"));
  EXPECT_FALSE(exists("install/Top"));
  // The whole list is compared, so a package registered under its archive's folder name, or
  // registered twice, would fail here. Flat, Implicit and Named are the ones installed by this
  // test.
  EXPECT_EQ(names(), (std::vector<std::string>{"Flat", "Implicit", "Kel", "Named", "Ruvex", "Tov", "Zel",
                                               "Zel for Trelo"}));
  // Nothing is left beside the install folder but the packages.
  for (const auto &item : fs::directory_iterator(root_))
    EXPECT_EQ(item.path().filename().string().find(".packages_staging"), std::string::npos);
}

TEST_F(PackageInstall, WithTheMarkFlagTheDescriptorRecordsTheInstall) {
  archive("src/p.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  // Read before the install, so the recorded date can be equal to it but not smaller, even when
  // both fall in the same second.
  const uint64_t before = systime_seconds();
  ASSERT_EQ(installFrom(id("src"), "p.zelpack", 1, 1), 0);
  EXPECT_EQ(number("Pkg", "trvinstall"), 1);
  EXPECT_GE(static_cast<uint64_t>(number("Pkg", "installdate")), before);
  EXPECT_NE(read("install/Pkg/package-info.json").find("installdate"), std::string::npos);
  archive("src/q.zelpack", {fileEntry("package-info.json", descriptor("Plain"))});
  // With the mark flag clear the descriptor gets no date. Such a package later counts as
  // unmodified, as the Fresh row of the scan test below shows.
  ASSERT_EQ(installFrom(id("src"), "q.zelpack", 1, 0), 0);
  EXPECT_EQ(read("install/Plain/package-info.json").find("installdate"), std::string::npos);
}

TEST_F(PackageInstall, BadDescriptorsInstallNothing) {
  struct Row {
    const char *what, *descriptor, *log;
  } rows[] = {
      {"no name", R"({"version":"1.0"})",
       "package installer: package-info.json is missing package name. Can't extract.\n"},
      {"a name leaving the folder", R"({"name":"../escape"})", "cannot name a folder"},
      {"a name holding a separator", R"({"name":"a/b"})", "cannot name a folder"},
  };
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // Each row gets an archive of its own (bad0.zelpack, bad1.zelpack and so on), so no row can
    // pass on a file left by the one before.
    const std::string file = "bad" + std::to_string(n++) + ".zelpack";
    archive("src/" + file, {fileEntry("package-info.json", r.descriptor), fileEntry("x.txt", "x")});
    LogCapture log;
    EXPECT_EQ(installFrom(id("src"), file.c_str()), -1);
    EXPECT_NE(log.take().find(r.log), std::string::npos);
    EXPECT_TRUE(fs::is_empty(real("install")));
    // From the install folder, "../escape" leads to the root of the test world, which is where
    // this looks.
    EXPECT_FALSE(exists("escape"));
  }
  // An archive that does not exist and one that cannot be read give the same -1 as a bad
  // descriptor.
  EXPECT_EQ(installFrom(id("src"), "missing.zelpack"), -1);
  touch("src/notzip.zelpack", "no");
  EXPECT_EQ(installFrom(id("src"), "notzip.zelpack"), -1);
}

TEST_F(PackageInstall, OverAnUnchangedInstalledCopyTheOldFolderGoes) {
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("old.txt", "1")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("new.txt", "2")});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  // The copy was installed a moment ago and not touched since, so it counts as unmodified. That is
  // why the second install deletes it without making a backup. The next test ages the copy and
  // gets the other outcome.
  EXPECT_EQ(packages_ismodified(gensym("Pkg")), 0);
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  EXPECT_FALSE(exists("install/Pkg/old.txt"));
  EXPECT_EQ(read("install/Pkg/new.txt"), "2");
  EXPECT_FALSE(exists("Packages (removed)"));
  EXPECT_EQ(packages_getenable(gensym("Pkg")), 1);
}

TEST_F(PackageInstall, OverAChangedCopyTheOldOneIsZippedIntoTheRemovedFolder) {
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("mine.txt", "1")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("new.txt", "2")});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  // Without this the copy would count as unmodified and be deleted without an archive.
  installedLongAgo("Pkg");
  {
    LogCapture log;
    EXPECT_EQ(packages_ismodified(gensym("Pkg")), 1);
    EXPECT_NE(log.take().find("Modified file "), std::string::npos);
  }
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  EXPECT_EQ(read("install/Pkg/new.txt"), "2");
  // The backup thread zips the moved folder and then deletes it.
  const std::string removed = real("Packages (removed)");
  // The backup runs on its own thread, so the test looks every 20 ms for up to 20 seconds. The
  // folder is deleted after it has been zipped, so its absence means the archive is ready. The
  // assertion after the loop tells success from running out of time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (exists("Packages (removed)/Pkg") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(exists("Packages (removed)/Pkg"));
  std::vector<std::string> archives;
  for (const auto &item : fs::directory_iterator(removed)) archives.push_back(item.path().filename().string());
  ASSERT_EQ(archives.size(), 1u);
  const std::string &name = archives[0];
  ASSERT_EQ(name.rfind("Pkg_", 0), 0u);
  // The name is "Pkg_" (4 characters), a stamp, and ".zelpack" (8 characters), so more than 12
  // characters means the stamp is not empty. For example "Pkg_1_1.zelpack" has 15 characters, and
  // substr(4, 15 - 12) gives the stamp "1_1".
  ASSERT_GT(name.size(), 12u);
  EXPECT_EQ(name.substr(name.size() - 8), ".zelpack");
  for (char c : name.substr(4, name.size() - 12))
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << name;
  t_object *z = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zelzlib"), 0, nullptr));
  char *bytes = nullptr;
  long size = 0;
  const std::string path = removed + "/" + name;
  // A null result means success here. The entry's path starts with "Pkg/" because the archive
  // holds the package folder itself and not just its contents. The returned buffer belongs to the
  // caller, who frees it with sysmem_freeptr.
  EXPECT_EQ(object_method(z, gensym("getfiledata"), path.c_str(), "Pkg/mine.txt", &bytes, &size), nullptr);
  EXPECT_EQ(std::string(bytes ? bytes : "", static_cast<size_t>(size)), "1");
  if (bytes) sysmem_freeptr(bytes);
  object_free(z);
}

TEST_F(PackageInstall, WithoutARemovedFolderTheBackupGoesToTheDesktop) {
  // An ordinary file now occupies the name, so the folder for removed packages cannot be made and
  // the backup has to fall back to the desktop.
  touch("Packages (removed)", "a file where the folder would go");
  mkdirs("home/Desktop");
  const short desktop = path_desktopfolder();
  ASSERT_NE(desktop, 0);
  char text[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_toabsoluteplatformpath(desktop, "", text, 0), 0);
  const std::string where = text;
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("mine.txt", "1")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  installedLongAgo("Pkg");
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::exists(where + "/Pkg") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(fs::exists(where + "/Pkg"));
  int archives = 0;
  // Adds 1 for each name that starts with "Pkg_" and ends in ".zelpack". Comparing rfind(prefix,
  // 0) with 0 is a test for a prefix.
  for (const auto &item : fs::directory_iterator(where))
    archives += item.path().filename().string().rfind("Pkg_", 0) == 0 && item.path().extension() == ".zelpack";
  EXPECT_EQ(archives, 1);
}

TEST_F(PackageInstall, FailuresLeaveTheOldCopyInPlaceAndEnabled) {
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("old.txt", "1")});
  // The descriptor is valid and names the installed package, so the refusal comes from the second
  // entry and not from the descriptor.
  archive("src/hostile.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("../evil", "x")});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  struct Row {
    const char *what, *archive;
    long replace;
  } rows[] = {{"replace flag clear", "v1.zelpack", 0}, {"an archive that does not unpack", "hostile.zelpack", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(installFrom(id("src"), r.archive, r.replace), -1);
    // A failed install has to leave both the files and the state as they were. The enabled state
    // is read twice, through its function and from the package's table entry, so the two cannot
    // drift apart unnoticed.
    EXPECT_EQ(read("install/Pkg/old.txt"), "1");
    EXPECT_EQ(packages_getenable(gensym("Pkg")), 1);
    EXPECT_EQ(number("Pkg", "enable"), 1);
    EXPECT_FALSE(exists("evil"));
  }
}

TEST_F(PackageInstall, ForcedRestartDefersTheInstallAndTheNextStartCarriesItOut) {
  archive("src/p.zelpack", {folderEntry("Pkg/"),
                            fileEntry("Pkg/package-info.json", R"({"name":"Pkg","package_extra":{"forcerestart":1}})"),
                            fileEntry("Pkg/help/a.txt", "a")});
  {
    LogCapture log;
    EXPECT_EQ(installFrom(id("src"), "p.zelpack"), 1);
    EXPECT_NE(log.take().find("package installer: scheduling 'Pkg' for installation on restart"), std::string::npos);
  }
  EXPECT_FALSE(exists("install/Pkg"));
  const std::string list = settings() + "/packages_install";
  EXPECT_TRUE(fs::exists(list + "/p.zelpack"));
  // The first Pkg is the folder made for this package in the list's folder, the second is the
  // archive's own top folder. The archive is kept beside the unpacked copy, and the list records
  // both the archive's name and the unpacked folder.
  EXPECT_TRUE(fs::exists(list + "/Pkg/Pkg/help/a.txt")) << "unpacked at once";
  std::ifstream in(list + "/packages_install.json");
  const std::string json(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(json.find("\"name\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"p.zelpack\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"unpacked\""), std::string::npos) << json;
  // The next start.
  zel::packages::resetForTests();
  useRoots();
  packages_startup();
  // The descriptor still asks for a restart, so the install at startup must ignore that request.
  // Otherwise it would be put off again at each start.
  EXPECT_EQ(read("install/Pkg/help/a.txt"), "a") << "not deferred again";
  EXPECT_FALSE(fs::exists(list));
  EXPECT_EQ(number("Pkg", "domain"), 4);
}

TEST_F(PackageInstall, AnOldCopyWithExternalsDefersTheInstall) {
  // Just the old copy has an external, so the install is put off because of what is installed and
  // not because of what the new archive holds. The file contains nothing but the text "elf", so
  // its name and place decide, not its contents.
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("externals/thing.zlo", "elf")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("new.txt", "2")});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  EXPECT_EQ(installFrom(id("src"), "v2.zelpack"), 1);
  // Until the next start the old copy stays in place with its external, and the new archive waits
  // in the list's folder.
  EXPECT_TRUE(exists("install/Pkg/externals/thing.zlo"));
  EXPECT_TRUE(fs::exists(settings() + "/packages_install/v2.zelpack"));
}

TEST_F(PackageInstall, TheNextStartRefusesNamesLeavingTheInstallFolderAndClearsTheList) {
  mkdirs("home/elsewhere");
  const std::string list = listFolder();
  // An entry of "install" can be a plain string or an object with a name and an unpacked folder,
  // so a path that climbs out is tried in both forms and in "remove" too. None of them may be
  // followed, and the list is still deleted afterwards.
  std::ofstream(list + "/packages_install.json")
      << R"({"remove":["../Zel"],"install":["../../elsewhere",{"name":"x","unpacked":"../.."}]})";
  touch("install/Keep/package-info.json", descriptor("Keep"));
  zel::packages::resetForTests();
  useRoots();
  LogCapture log;
  packages_startup();
  const std::string lines = log.take();
  EXPECT_NE(lines.find("'../Zel' is not a package name"), std::string::npos) << lines;
  EXPECT_NE(lines.find("'../..' is not a package name"), std::string::npos) << lines;
  EXPECT_FALSE(fs::exists(list));
  EXPECT_TRUE(exists("home/elsewhere"));
  EXPECT_TRUE(exists("install/Keep/package-info.json"));
}

// The queue of the last run, as the package manager leaves it: the list
// and the archives it names in the settings' "packages_install".
std::string queue(const std::string &json) {
  // Returns an empty string when one of the steps fails, so that the calling test can stop with an
  // assertion of its own.
  short prefs = 0, folder = 0;
  char text[MAX_PATH_CHARS] = "";
  if (preferences_path(nullptr, 1, &prefs) != 0 || path_createfolder(prefs, "packages_install", &folder) != 0 ||
      path_toabsoluteplatformpath(folder, "", text, 0) != 0)
    return "";
  std::ofstream(std::string(text) + "/packages_install.json") << json;
  return text;
}

std::string userFolder() {
  char text[MAX_PATH_CHARS] = "";
  const short user = path_userzelfolder();
  // A folder id of 0 means there is no user folder. That case and a failed conversion both give an
  // empty string.
  return user && path_toabsoluteplatformpath(user, "", text, 0) == 0 ? text : "";
}

TEST_F(PackageInstall, AQueuedInstallOnAFreshHomeMakesThePackagesFolder) {
  zel::packages::resetForTests();
  // With false the user folder is not there yet, which the assertion below makes sure of before
  // the queue is written.
  useRoots(false);
  ASSERT_EQ(userFolder(), "") << "a fresh home has no user folder";
  const std::string list = queue(R"({"install":[{"name":"p.zelpack"}]})");
  ASSERT_FALSE(list.empty());
  // The list gives a bare file name, so the archive has to lie next to it in the same folder.
  ASSERT_TRUE(writeZip(list + "/p.zelpack", {fileEntry("package-info.json", descriptor("Pkg")),
                                             fileEntry("help/a.txt", "a")}));
  packages_startup();
  const std::string user = userFolder();
  ASSERT_FALSE(user.empty());
  // With no install folder prepared, the package goes into "Packages" under the user folder, which
  // startup had to create.
  std::ifstream in(user + "/Packages/Pkg/help/a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a");
  EXPECT_FALSE(fs::exists(list)) << "carried out, the queue goes";
  EXPECT_EQ(number("Pkg", "domain"), 4);
}

TEST_F(PackageInstall, AFailedQueuedInstallIsPostedAndItsArchiveKept) {
  // The bad archive comes first, so the good one being installed shows that a failure does not
  // stop the rest of the list.
  const std::string list = queue(R"({"install":[{"name":"bad.zelpack"},{"name":"good.zelpack"}]})");
  ASSERT_FALSE(list.empty());
  std::ofstream(list + "/bad.zelpack") << "not an archive";
  ASSERT_TRUE(writeZip(list + "/good.zelpack", {fileEntry("package-info.json", descriptor("Good"))}));
  zel::packages::resetForTests();
  useRoots();
  // Discards what was posted earlier, so the search below sees just this start's lines.
  console.take();
  packages_startup();
  std::string lines;
  for (const ConsoleLine &l : console.take()) lines += l.text + "\n";
  EXPECT_NE(lines.find("bad.zelpack was not installed: no package-info.json can be read from it"), std::string::npos)
      << lines;
  EXPECT_TRUE(exists("install/Good/package-info.json"));
  EXPECT_TRUE(fs::exists(list + "/bad.zelpack")) << "the archive that failed is kept for the user";
  EXPECT_FALSE(fs::exists(list + "/good.zelpack"));
  EXPECT_FALSE(fs::exists(list + "/packages_install.json")) << "a refused archive is not tried at every start";
}

TEST_F(PackageInstall, AnUnreadableListIsDeletedAllTheSame) {
  const std::string list = listFolder();
  std::ofstream(list + "/packages_install.json") << "{ not json";
  zel::packages::resetForTests();
  useRoots();
  packages_startup();
  EXPECT_FALSE(fs::exists(list));
}

TEST_F(PackageInstall, Removal) {
  // Factory lies in the application's folder and not in the install folder. Asking to remove it
  // fails and leaves both its files and its table entry, and an unknown name gives the same -1.
  touch("app/Factory/package-info.json", descriptor("Factory"));
  touch("install/Plain/package-info.json", descriptor("Plain"));
  touch("install/Coded/package-info.json", descriptor("Coded"));
  touch("install/Coded/externals/thing.zlo", "elf");
  packages_path_build();
  EXPECT_EQ(packages_removepackage(gensym("Factory")), -1) << "outside the install folder";
  EXPECT_TRUE(exists("app/Factory/package-info.json"));
  EXPECT_NE(info("Factory"), nullptr);
  EXPECT_EQ(packages_removepackage(gensym("Nothing")), -1);

  // Taken after the two refused removals, so the later comparison measures the removal of Plain
  // alone.
  const long before = manager_->changes;
  EXPECT_EQ(packages_removepackage(gensym("Plain")), 0);
  EXPECT_FALSE(exists("install/Plain"));
  EXPECT_EQ(info("Plain"), nullptr);
  EXPECT_GT(manager_->changes, before);

  LogCapture log;
  // The external makes this a deferred removal, with result 1: the table entry goes at once while
  // the files stay until the next start.
  EXPECT_EQ(packages_removepackage(gensym("Coded")), 1);
  EXPECT_NE(log.take().find("package installer: scheduling for deletion on restart"), std::string::npos);
  EXPECT_TRUE(exists("install/Coded/externals/thing.zlo")) << "its code may be loaded";
  EXPECT_EQ(info("Coded"), nullptr);
  // The folder is still on disk and this scan would find it again, so the package code has to
  // remember that Coded was removed.
  packages_path_build();
  EXPECT_EQ(info("Coded"), nullptr) << "forgotten until the next start";
  std::ifstream in(settings() + "/packages_install/packages_install.json");
  const std::string json(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(json.find("\"Coded\""), std::string::npos) << json;
  // The next start deletes it.
  zel::packages::resetForTests();
  useRoots();
  packages_startup();
  EXPECT_FALSE(exists("install/Coded"));
  // A fresh scan, so the missing entry reflects the deleted folder and not just an outdated table.
  packages_path_build();
  EXPECT_EQ(info("Coded"), nullptr);
}

TEST_F(PackageInstall, ReinstallingBringsAForgottenPackageBack) {
  touch("install/Pkg/package-info.json", descriptor("Pkg"));
  packages_path_build();
  // The removal also marks the name as forgotten for this run. The install that follows must clear
  // that mark, or the rebuild at the end would leave Pkg out even though its files are there.
  ASSERT_EQ(packages_removepackage(gensym("Pkg")), 0);
  archive("src/p.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  ASSERT_EQ(installFrom(id("src"), "p.zelpack"), 0);
  packages_path_build();
  EXPECT_NE(info("Pkg"), nullptr);
}

TEST_F(PackageInstall, RestartAndModificationScansOnFixtureFolders) {
  // Ext shows that the scan goes into subfolders, and Snip that the same file name under another
  // folder does not count. In Loop a link leads from externals back to the package itself, so the
  // scan has to end without following it round for ever.
  touch("f/Ext/externals/deep/thing.zlo", "elf");
  touch("f/Jar/java-classes/lib/x.jar", "jar");
  touch("f/Snip/snippets/thing.zlo", "elf");
  touch("f/Plain/help/a.txt", "a");
  mkdirs("f/Loop/externals");
  link(real("f/Loop"), "f/Loop/externals/up");
  struct Row {
    const char *folder;
    long expected;
  } rows[] = {{"f/Ext", 1}, {"f/Jar", 1}, {"f/Snip", 0}, {"f/Plain", 0}, {"f/Loop", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.folder);
    EXPECT_EQ(packages_needsrestart(id(r.folder)), r.expected);
  }
  // Folder id 0 stands for no folder and is answered with 0.
  EXPECT_EQ(packages_needsrestart(0), 0);

  // Two extreme dates: a file made now is newer than install date 1, so Pkg counts as changed. No
  // file here is newer than 99999999999, so Loop gives no early answer and its whole tree, link
  // included, has to be walked.
  touch("install/Pkg/package-info.json", R"({"name":"Pkg","installdate":1})");
  mkdirs("install/Loop/sub");
  touch("install/Loop/package-info.json", R"({"name":"Loop","installdate":99999999999})");
  link(real("install/Loop"), "install/Loop/sub/up");
  touch("install/Fresh/package-info.json", descriptor("Fresh"));
  packages_path_build();
  LogCapture log;
  EXPECT_EQ(packages_ismodified(gensym("Pkg")), 1);
  // Taken before Loop and Fresh are asked about, so these lines belong to Pkg alone.
  const std::string lines = log.take();
  EXPECT_NE(lines.find("Modified file "), std::string::npos) << lines;
  EXPECT_NE(lines.find("(mod: "), std::string::npos) << lines;
  EXPECT_NE(lines.find(", install: 1\n"), std::string::npos) << lines;
  EXPECT_EQ(packages_ismodified(gensym("Loop")), 0) << "a loop ends";
  EXPECT_EQ(packages_ismodified(gensym("Fresh")), 0) << "no install date";
}

TEST_F(PackageInstall, AFailedBackupMoveKeepsTheChangedCopyWhereItIs) {
  touch("install/Pkg/package-info.json", descriptor("Pkg"));
  // The place the old copy would move to is already taken by a folder with a file in it, so the
  // move fails.
  touch("Packages (removed)/Pkg/earlier.txt", "an earlier backup not zipped");
  packages_path_build();
  packages_backup_package(id("install"), "Pkg");
  EXPECT_TRUE(exists("install/Pkg/package-info.json"));
  EXPECT_TRUE(said("could not move old package Pkg out of the way when updating"));
  EXPECT_TRUE(exists("Packages (removed)/Pkg/earlier.txt"));
  // An install over it then fails and leaves both copies and the state.
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  // Install and backup meet the same obstacle. The installer must give up while the old copy is
  // still in place, not after taking it away.
  EXPECT_EQ(installFrom(id("src"), "v2.zelpack"), -1);
  EXPECT_TRUE(exists("install/Pkg/package-info.json"));
  EXPECT_EQ(packages_getenable(gensym("Pkg")), 1);
}

// The archives of "Packages (removed)" whose names start with the prefix.
std::vector<std::string> archivesIn(const std::string &folder, const std::string &prefix) {
  std::vector<std::string> out;
  std::error_code e;
  for (const auto &item : fs::directory_iterator(folder, e)) {
    const std::string name = item.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && item.path().extension() == ".zelpack") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string entryOf(const std::string &archive, const char *entry) {
  t_object *z = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zelzlib"), 0, nullptr));
  char *bytes = nullptr;
  long size = 0;
  const bool got = object_method(z, gensym("getfiledata"), archive.c_str(), entry, &bytes, &size) == nullptr;
  std::string out = got && bytes ? std::string(bytes, static_cast<size_t>(size)) : "<none>";
  if (bytes) sysmem_freeptr(bytes);
  object_free(z);
  return out;
}

// Two updates of a changed package in one second back up both old copies.
TEST_F(PackageInstall, BackupsMadeInTheSameSecondKeepEveryArchive) {
  // Each version has a file the others lack, so an archive's contents tell which old copy it came
  // from.
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("first.txt", "1")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("second.txt", "2")});
  archive("src/v3.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("third.txt", "3")});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  installedLongAgo("Pkg");
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  // Needed again because installing v2 recorded a new install date. Without it v2 would be deleted
  // as unmodified and there would be one archive fewer.
  installedLongAgo("Pkg");
  ASSERT_EQ(installFrom(id("src"), "v3.zelpack"), 0);
  zel::packages::waitForBackups();
  const std::string removed = real("Packages (removed)");
  const std::vector<std::string> names = archivesIn(removed, "Pkg_");
  ASSERT_EQ(names.size(), 2u);
  std::vector<std::string> kept;
  for (const std::string &n : names)
    kept.push_back(entryOf(removed + "/" + n, "Pkg/first.txt") + entryOf(removed + "/" + n, "Pkg/second.txt"));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"1<none>", "<none>2"}));
  EXPECT_FALSE(exists("Packages (removed)/Pkg"));
}

// Quit returns once the backup is whole: the moved copy is gone and its
// archive there.
TEST_F(PackageInstall, QuitWaitsForTheBackupInProgress) {
  std::vector<ZipEntry> entries{fileEntry("package-info.json", descriptor("Pkg"))};
  // 300 files of 4096 bytes, about 1.2 MB, give the backup thread real work, so that it may well
  // still be running when the wait begins. The letter depends on the index: f299 is filled with
  // 'n', since 299 % 26 is 13.
  for (int i = 0; i < 300; ++i) entries.push_back(fileEntry("many/f" + std::to_string(i) + ".txt", std::string(4096, 'a' + i % 26)));
  archive("src/v1.zelpack", entries);
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  installedLongAgo("Pkg");
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  zel::packages::waitForBackups();
  EXPECT_FALSE(exists("Packages (removed)/Pkg"));
  const std::vector<std::string> names = archivesIn(real("Packages (removed)"), "Pkg_");
  ASSERT_EQ(names.size(), 1u);
  // Reading the last file added, at its full length, checks that the archive is whole and not just
  // present under its final name.
  EXPECT_EQ(entryOf(real("Packages (removed)/" + names[0]), "Pkg/many/f299.txt"), std::string(4096, 'a' + 299 % 26));
  std::error_code e;
  for (const auto &item : fs::directory_iterator(real("Packages (removed)"), e))
    EXPECT_EQ(item.path().filename().string().find(".part"), std::string::npos) << item.path();
}

// A backup the last run did not finish: its part goes, its moved copy is
// archived, and the next update backs up as usual.
TEST_F(PackageInstall, AStartFinishesAnInterruptedBackup) {
  // What a killed run can leave behind: a moved copy not yet zipped and a half-written part file.
  // The finished archive of another package must come through unchanged.
  touch("Packages (removed)/Pkg/mine.txt", "the user's change");
  touch("Packages (removed)/Pkg_1_1_27_6_09_PM_41.zelpack.partAb12Cd", "half an archive");
  touch("Packages (removed)/Other_earlier.zelpack", "an earlier archive");
  nextStart();
  zel::packages::waitForBackups();
  EXPECT_FALSE(exists("Packages (removed)/Pkg"));
  EXPECT_FALSE(exists("Packages (removed)/Pkg_1_1_27_6_09_PM_41.zelpack.partAb12Cd"));
  EXPECT_EQ(read("Packages (removed)/Other_earlier.zelpack"), "an earlier archive");
  std::vector<std::string> names = archivesIn(real("Packages (removed)"), "Pkg_");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(entryOf(real("Packages (removed)/" + names[0]), "Pkg/mine.txt"), "the user's change");
  // The next update of a changed copy is not blocked.
  archive("src/v1.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("a.txt", "a")});
  archive("src/v2.zelpack", {fileEntry("package-info.json", descriptor("Pkg"))});
  ASSERT_EQ(installFrom(id("src"), "v1.zelpack"), 0);
  installedLongAgo("Pkg");
  ASSERT_EQ(installFrom(id("src"), "v2.zelpack"), 0);
  zel::packages::waitForBackups();
  EXPECT_FALSE(said("could not move old package"));
  // One archive from finishing the interrupted backup and one from the update just made. If
  // Packages (removed)/Pkg were still there, the move of the old copy would have failed.
  EXPECT_EQ(archivesIn(real("Packages (removed)"), "Pkg_").size(), 2u);
}

// Staging folders of installs killed half way go at the next start; what
// merely looks like one (a link, a name without the mark) stays.
TEST_F(PackageInstall, AStartSweepsTheStagingFoldersOfKilledInstalls) {
  // Both forms swept here begin with a dot: the staging folder itself, and the folder made for
  // unzipping, whose name is built from the staging folder's name.
  touch(".packages_staging-Ab12Cd/Pkg/big.bin", std::string(1024, 'x'));
  touch("..packages_staging-Ef34Gh.unzip-Ij56Kl/Pkg/part.bin", "y");
  touch("keep/mine.txt", "mine");
  ASSERT_EQ(symlink(real("keep").c_str(), real(".packages_staging-link").c_str()), 0);
  touch("packages_staging-Mn78Op/theirs.txt", "theirs");
  nextStart();
  EXPECT_FALSE(exists(".packages_staging-Ab12Cd"));
  EXPECT_FALSE(exists("..packages_staging-Ef34Gh.unzip-Ij56Kl"));
  // Neither the link nor the folder it points to may be touched, as deleting through the link
  // would destroy the user's file.
  EXPECT_EQ(read("keep/mine.txt"), "mine");
  EXPECT_TRUE(fs::is_symlink(real(".packages_staging-link")));
  // This name has no leading dot, so it does not match and its contents stay.
  EXPECT_EQ(read("packages_staging-Mn78Op/theirs.txt"), "theirs");
}

// Adds one to the CRC the central directory records for the entry.
bool spoilCrc(const std::string &path, const std::string &entry) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  const std::string mark("PK\x01\x02", 4);
  // Looks for the signature of each central directory record. In the ZIP format the CRC lies 16
  // bytes into that record and the file name 46 bytes in. Returns false when no record has the
  // name, so the caller can tell that nothing was changed.
  for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 4)) {
    if (bytes.compare(at + 46, entry.size(), entry) != 0) continue;
    // Changes the lowest byte of the little-endian CRC. From 0xFF it wraps to 0x00, which still
    // differs from the true value.
    bytes[at + 16] = static_cast<char>(bytes[at + 16] + 1);
    // The local header says the same.
    const std::string local("PK\x03\x04", 4);
    // Local headers have other offsets, with the CRC at 14 and the name at 30. Changing both
    // places keeps the archive consistent with itself, so just the comparison with the unpacked
    // data can fail.
    for (size_t l = bytes.find(local); l != std::string::npos; l = bytes.find(local, l + 4))
      if (bytes.compare(l + 30, entry.size(), entry) == 0) bytes[l + 14] = static_cast<char>(bytes[l + 14] + 1);
    // The length has not changed, so writing from the start replaces the whole file without
    // truncating it. The seek is also needed to go from reading to writing on the same stream.
    f.seekp(0);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
  }
  return false;
}

// Each refused archive: one error naming the file and the reason, nothing
// installed, the archive where it was.
TEST_F(PackageInstall, ARefusedArchivePostsOneErrorWithItsReason) {
  const std::string info = descriptor("Pkg");
  struct Row {
    const char *file;
    std::vector<ZipEntry> entries;
    const char *reason;
  } rows[] = {
      {"parent.zelpack", {fileEntry("package-info.json", info), fileEntry("../evil", "x")}, "would land outside"},
      {"absolute.zelpack", {fileEntry("package-info.json", info), fileEntry("/abs", "x")}, "would land outside"},
      {"backslash.zelpack", {fileEntry("package-info.json", info), fileEntry("a\\..\\b", "x")}, "would land outside"},
      {"link.zelpack", {fileEntry("package-info.json", info), linkEntry("etc", "/etc")}, "is a link"},
      {"crc.zelpack", {fileEntry("package-info.json", info), fileEntry("data.txt", std::string(3000, 'd'))},
       "fails its CRC check"},
      {"damaged.zelpack", {}, "no package-info.json can be read"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.file);
    const std::string file = std::string("src/") + r.file;
    // A row without entries stands for a file that is no archive. It starts with a ZIP signature,
    // so the first bytes alone look right.
    if (r.entries.empty()) {
      touch(file, "PK\x03\x04 not really an archive");
    } else {
      archive(file, r.entries);
      if (std::string(r.file) == "crc.zelpack") ASSERT_TRUE(spoilCrc(real(file), "data.txt"));
    }
    // Read after the CRC was changed, so the later comparison is with exactly what the installer
    // was given.
    const std::string before = read(file);
    console.take();
    EXPECT_EQ(installFrom(id("src"), r.file), -1);
    const std::vector<std::string> errors = errorsPosted();
    // Fatal, because the checks below read errors[0]. The exact count also catches a failure that
    // is posted twice.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(r.file), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(r.reason), std::string::npos) << errors[0];
    EXPECT_EQ(read(file), before);
    EXPECT_TRUE(fs::is_empty(real("install")));
    EXPECT_FALSE(exists("evil"));
  }
}

// A deferred archive refused at the next start stays in the list's folder,
// the error naming it; the list goes.
TEST_F(PackageInstall, ADeferredArchiveRefusedAtTheNextStartIsKept) {
  const std::string list = listFolder();
  // The descriptor can be read, so this archive gets as far as its entries before it is refused,
  // unlike the unreadable one in the earlier queue test.
  ASSERT_TRUE(writeZip(list + "/bad.zelpack", {fileEntry("package-info.json", descriptor("Pkg")), fileEntry("../evil", "x")}));
  ASSERT_TRUE(writeZip(list + "/good.zelpack", {fileEntry("package-info.json", descriptor("Good"))}));
  std::ofstream(list + "/packages_install.json") << R"({"install":[{"name":"bad.zelpack"},{"name":"good.zelpack"}]})";
  console.take();
  nextStart();
  const std::vector<std::string> errors = errorsPosted();
  ASSERT_EQ(errors.size(), 1u);
  // The error gives the full path in the list's folder, because that is where the user will find
  // the archive that was kept.
  EXPECT_NE(errors[0].find(list + "/bad.zelpack"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("would land outside"), std::string::npos) << errors[0];
  EXPECT_TRUE(fs::exists(list + "/bad.zelpack"));
  EXPECT_FALSE(fs::exists(list + "/good.zelpack"));
  EXPECT_FALSE(fs::exists(list + "/packages_install.json"));
  EXPECT_TRUE(exists("install/Good/package-info.json"));
  EXPECT_FALSE(exists("install/Pkg"));
  // The start after that finds nothing to do and keeps it still.
  nextStart();
  // With the list gone, the leftover archive is neither tried again nor swept away with the
  // folder.
  EXPECT_TRUE(fs::exists(list + "/bad.zelpack"));
}

}  // namespace
}  // namespace zel::test
