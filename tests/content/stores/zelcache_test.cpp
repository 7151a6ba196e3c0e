// The file cache in a scratch preferences folder: the folder and its index
// file, validity with and without a source file, a touched source, and an
// index that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Runs the file cache against real files, with a kernel started in a scratch home and a temporary
// folder for the sources. Tests record a key with zelcache_usefile and then ask zelcache_checkfile
// about it, expecting 1 for a valid entry and 0 otherwise. The answer depends on the key together
// with the folder and file name passed, so one key can be valid for one source and not for
// another. The helpers turn folder ids into text and read the index back from disk.
std::string textOf(short folder, const char *name = "") {
  char text[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(folder, name, text, 0);
  return text;
}

std::string prefsFolder() {
  short prefs = 0;
  preferences_path(nullptr, 1, &prefs);
  return textOf(prefs);
}

std::string slurp(const std::string &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Zelcache : public ::testing::Test {
 protected:
  void SetUp() override { startKernelInScratchHome(0x21); }
  // A source file in its own folder, with its folder id.
  short source(const char *name, const char *bytes = "source") {
    EXPECT_TRUE(files_.write(name, bytes));
    short folder = 0;
    char leaf[MAX_FILENAME_CHARS] = "";
    // The full path is split into a folder id and a leaf; the leaf is dropped because callers
    // already hold the name.
    EXPECT_EQ(path_frompathname(files_.file(name).c_str(), &folder, leaf), 0);
    return folder;
  }
  TempFolder files_;
};

TEST_F(Zelcache, TheCacheFolderAndItsIndexLiveInThePreferences) {
  const short cache = zelcache_getpath();
  ASSERT_NE(cache, 0);
  EXPECT_EQ(textOf(cache), prefsFolder() + "/Cache");
  // The index is read from disk right after this call, so a use has to write the file at once.
  zelcache_usefile("thumb.jpg", 0, nullptr);
  const std::string index = slurp(textOf(cache) + "/cacheinfo.json");
  EXPECT_NE(index.find("\"thumb.jpg\""), std::string::npos) << index;
  EXPECT_NE(index.find("\"last_accessed\""), std::string::npos) << index;
}

TEST_F(Zelcache, AKeyUsedWithoutAFolderIsValidOnlyWithoutOne) {
  const short folder = source("clip.mov");
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", 0, nullptr), 0);
  zelcache_usefile("clip.mov.jpg", 0, nullptr);
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", 0, nullptr), 1);
  // The entry was recorded with folder 0 and no name, so asking with a real source fails although
  // the key is there.
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "clip.mov"), 0);
}

TEST_F(Zelcache, TouchingTheSourceMakesTheEntryStaleUntilItsNextUse) {
  const short folder = source("clip.mov");
  zelcache_usefile("clip.mov.jpg", folder, "clip.mov");
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "clip.mov"), 1);
  const std::string index = slurp(textOf(zelcache_getpath()) + "/cacheinfo.json");
  // The quote after the name makes this match a text ending in clip.mov; the key clip.mov.jpg
  // cannot satisfy it.
  EXPECT_NE(index.find("clip.mov\""), std::string::npos) << index;
  EXPECT_NE(index.find("\"modified\""), std::string::npos) << index;
  t_ptr_uint date = 0;
  ASSERT_EQ(path_getfilemoddate("clip.mov", folder, &date), 0);
  // Moving the date by 60 makes it differ from the recorded one without waiting for the clock.
  ASSERT_EQ(path_setfilemoddate("clip.mov", folder, date + 60), 0);
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "clip.mov"), 0);
  zelcache_usefile("clip.mov.jpg", folder, "clip.mov");
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "clip.mov"), 1);
  // Another file of the folder is not the one recorded.
  source("other.mov");
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "other.mov"), 0);
  EXPECT_EQ(zelcache_checkfile("clip.mov.jpg", folder, "missing.mov"), 0);
}

TEST_F(Zelcache, AnUnreadableIndexStartsEmptyAndIsWrittenAnew) {
  const std::string cache = prefsFolder() + "/Cache";
  std::filesystem::create_directories(cache);
  std::ofstream(cache + "/cacheinfo.json") << "{ not json";
  ASSERT_NE(zelcache_getpath(), 0);
  EXPECT_EQ(zelcache_checkfile("anything", 0, nullptr), 0);
  zelcache_usefile("fresh", 0, nullptr);
  EXPECT_EQ(zelcache_checkfile("fresh", 0, nullptr), 1);
  t_dictionary *d = nullptr;
  // The file on disk is parsed here, so the check covers the written index and not just the answer
  // of zelcache_checkfile. The dictionary read belongs to the test, which frees it.
  ASSERT_EQ(dictionary_read("cacheinfo.json", zelcache_getpath(), &d), 0);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("fresh")));
  object_free(d);
}

}  // namespace
}  // namespace zel::test
