// The simple preferences: read once, written after stores on the main
// queue, and a pending store written at shut-down.

#include <sys/stat.h>

#include "tests/app/preferences_testing.h"

namespace zel::test {
namespace {

constexpr const char *kFile = "zelsimplepreferences.json";

class SimplePrefs : public PrefsTest {
 protected:
  // The file's inode: a new one for every write, which replaces the file.
  ino_t inode() {
    struct stat st {};
    // A missing file gives 0, so a test can tell "not written" from any real inode.
    return stat(settingsFile(kFile).c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

TEST_F(SimplePrefs, WithoutAFileTheDictionaryIsEmptyAndNothingIsWrittenBeforeAStore) {
  simpleprefs_init();
  t_dictionary *d = simpleprefs_dictionary();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  // The queue pass and the shut-down are the two occasions for a write; with nothing stored,
  // neither may make the file.
  mainQueuePass();
  simpleprefs_shutdown();
  EXPECT_FALSE(hasSetting(kFile));
}

TEST_F(SimplePrefs, ThreeStoresInOnePassWriteTheFileOnceHoldingAllThree) {
  simpleprefs_init();
  t_dictionary *d = simpleprefs_dictionary();
  dictionary_appendlong(d, sym("one"), 1);
  dictionary_appendsym(d, sym("two"), sym("zwei"));
  dictionary_appendfloat(d, sym("three"), 3.5);
  // The stores have only left a write pending, so there is no file until the queue runs.
  EXPECT_FALSE(hasSetting(kFile));
  mainQueuePass();
  const ino_t first = inode();
  ASSERT_NE(first, 0u);
  // Nothing was stored since the first pass, so a second write here would show as a changed inode.
  mainQueuePass();
  EXPECT_EQ(inode(), first) << "one write";
  t_dictionary *read = nullptr;
  // Reads the file into a second dictionary, so the values checked come from the disk and not from
  // memory. The caller frees it.
  ASSERT_EQ(dictionary_read(kFile, settingsPath(), &read), 0);
  t_atom_long one = 0;
  t_symbol *two = nullptr;
  double three = 0;
  EXPECT_EQ(dictionary_getlong(read, sym("one"), &one), 0);
  EXPECT_EQ(dictionary_getsym(read, sym("two"), &two), 0);
  EXPECT_EQ(dictionary_getfloat(read, sym("three"), &three), 0);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(two, sym("zwei"));
  EXPECT_EQ(three, 3.5);
  object_free(read);
}

TEST_F(SimplePrefs, AChangedValueIsWrittenToo) {
  simpleprefs_init();
  dictionary_appendlong(simpleprefs_dictionary(), sym("n"), 1);
  mainQueuePass();
  // The key exists already, so no entry is added; the new value alone has to cause the second
  // write.
  dictionary_appendlong(simpleprefs_dictionary(), sym("n"), 2);
  mainQueuePass();
  EXPECT_NE(readSetting(kFile).find("2"), std::string::npos);
}

TEST_F(SimplePrefs, TheFileIsReadAtTheNextStart) {
  // The file must be in place before simpleprefs_init, which reads it.
  putSetting(kFile, "{ \"browser_state\" : \"open\" }");
  simpleprefs_init();
  t_symbol *state = nullptr;
  EXPECT_EQ(dictionary_getsym(simpleprefs_dictionary(), sym("browser_state"), &state), 0);
  EXPECT_EQ(state, sym("open"));
}

TEST_F(SimplePrefs, AStoreJustBeforeQuittingIsWrittenAtShutDown) {
  simpleprefs_init();
  dictionary_appendlong(simpleprefs_dictionary(), sym("late"), 9);
  // No queue pass lies between the store and this call, so the shut-down itself has to write the
  // file.
  simpleprefs_shutdown();
  EXPECT_NE(readSetting(kFile).find("late"), std::string::npos);
  const ino_t written = inode();
  // A write still queued after the shut-down would run here and replace the file.
  mainQueuePass();
  EXPECT_EQ(inode(), written) << "the pending write was taken back";
}

TEST_F(SimplePrefs, TheCacheSizePreferenceLivesHere) {
  // Before anything is stored the preference answers 1, its default.
  EXPECT_EQ(valueText("defaultcachesize"), "1");
  simpleprefs_init();
  // Setting the attribute on the application object puts the value into the dictionary under the
  // attribute's own name.
  object_attr_setfloat(appObject(), sym("defaultcachesize"), 4);
  double size = 0;
  EXPECT_EQ(dictionary_getfloat(simpleprefs_dictionary(), sym("defaultcachesize"), &size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(valueText("defaultcachesize"), "4");
}

}  // namespace
}  // namespace zel::test
