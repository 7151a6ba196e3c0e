// Plug-in bundle properties: the fixture bundles in fixtures/bundles (copied
// into the test's world, so tests can change them), and bundles written here
// for each version text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/files/classfilename_internal.h"
#include "kernel/files/files_testing.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::TestConsole;

// The first %s takes a whole version entry or nothing, so a bundle can lack the key altogether.
// The second takes the value of the factory property. The version sits in the top-level
// dictionary, outside TRVObjectProperties.
constexpr char kVersionedPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CFBundlePackageType</key>\n\t<string>iLaX</string>\n%s"
    "\t<key>TRVObjectProperties</key>\n\t<dict>\n"
    "\t\t<key>trvfactoryexternal</key>\n\t\t<string>%s</string>\n\t</dict>\n</dict>\n</plist>\n";

// The environment variable wins. Without it the path is relative, so the tests then have to run
// from the folder that holds "tests".
std::string fixtures() {
  const char *dir = std::getenv("ZEL_TEST_FIXTURES");
  return std::string(dir ? dir : "tests/fixtures") + "/bundles";
}

class BundleProperties : public zel::test::FormatWorld {
 protected:
  // Property answers are kept for the whole process, so they are dropped before each test as well
  // as after it. The folder id must not be 0, because path 0 makes a read return -1 and a version
  // check return 0, and some cases would then pass for the wrong reason.
  void SetUp() override {
    FormatWorld::SetUp();
    zel::classfilename::resetForTests();
    mkdirs("ext");
    std::filesystem::copy(fixtures(), real("ext"), std::filesystem::copy_options::recursive);
    folder = id("ext");
    ASSERT_NE(folder, 0);
  }
  // The kept answers describe files of this test's world, so they go before the world does.
  void TearDown() override {
    zel::classfilename::resetForTests();
    FormatWorld::TearDown();
  }

  // A bundle in "ext" with the version text (none when null).
  void writeBundle(const std::string &name, const char *version, const char *factory = "yes") {
    // A null version leaves out both key and string, while "" writes an empty string element. The
    // version table tests these as two separate cases.
    std::string versionEntry =
        version ? std::string("\t<key>CFBundleVersion</key>\n\t<string>") + version + "</string>\n" : "";
    // A longer text would be cut at 1023 bytes and lose its closing tags, so version and factory
    // must stay short.
    char plist[1024];
    std::snprintf(plist, sizeof plist, kVersionedPlist, versionEntry.c_str(), factory);
    touch("ext/" + name + "/Contents/Info.plist", plist);
  }

  // Spells out null, since building a std::string from a null pointer is undefined and a failed
  // lookup should show up as a readable mismatch.
  static std::string value(t_symbol *s) { return s ? s->s_name : "<null>"; }

  TestConsole console;
  short folder = 0;
};

TEST_F(BundleProperties, ReadsTheStringsOfThePropertiesDictionaryOnly) {
  t_hashtab *table = hashtab_new(0);
  ASSERT_EQ(classfilename_doreadproperties(gensym("factoryobject.zlo"), folder, table), 0);
  long count = 0;
  t_symbol **keys = nullptr;
  ASSERT_EQ(hashtab_getkeys(table, &count, &keys), KERR_NONE);
  std::vector<std::string> names;
  // The names are sorted before the comparison, so the test does not depend on the order in which
  // the table gives its keys.
  for (long i = 0; i < count; ++i) names.push_back(keys[i]->s_name);
  // The key array belongs to the caller and is freed here; the symbols it points to are not.
  sysmem_freeptr(keys);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"after", "author", "trvfactoryexternal"}))
      << "numbers, nested dictionaries and top-level strings are no properties";
  t_symbol *v = nullptr;
  ASSERT_EQ(hashtab_lookupsym(table, gensym("author"), &v), KERR_NONE);
  EXPECT_EQ(value(v), "Zoë & Søren");
  ASSERT_EQ(hashtab_lookupsym(table, gensym("trvfactoryexternal"), &v), KERR_NONE);
  EXPECT_EQ(v, gensym("yes"));
  freeobject(reinterpret_cast<t_object *>(table));
}

TEST_F(BundleProperties, ReadingFailsWithoutAPathOrABundle) {
  // This bundle has a binary but no Info.plist, and the next one has a list that breaks off inside
  // two open dictionaries. Both give -1, unlike "noproperties.zlo", whose list can be read and
  // merely adds nothing.
  touch("ext/nolist.zlo/Contents/Linux/nolist.so");
  touch("ext/broken.zlo/Contents/Info.plist", "<plist><dict><key>TRVObjectProperties</key><dict>");
  struct Case {
    const char *name;
    short path;
    long result;
  } cases[] = {
      {"factoryobject.zlo", 0, -1},  {"missing.zlo", folder, -1}, {"nolist.zlo", folder, -1},
      {"broken.zlo", folder, -1},    {"noproperties.zlo", folder, 0},
  };
  for (const Case &c : cases) {
    // A new table for each case, so a size of 0 shows that this very call added nothing, also when
    // it failed.
    t_hashtab *table = hashtab_new(0);
    EXPECT_EQ(classfilename_doreadproperties(gensym(c.name), c.path, table), c.result) << c.name;
    EXPECT_EQ(hashtab_getsize(table), 0) << c.name;
    freeobject(reinterpret_cast<t_object *>(table));
  }
  EXPECT_EQ(classfilename_doreadproperties(gensym("factoryobject.zlo"), folder, nullptr), -1);
}

TEST_F(BundleProperties, LongKeysAndValuesAreCutAtACharacterBoundary) {
  // Both limits are odd while the characters end at even byte counts, so a plain cut at 255 or 511
  // bytes would split an é. The key is 150 + 600 = 750 bytes and the value 600, both well past
  // their limits.
  std::string key(150, 'k'), text;
  for (int i = 0; i < 300; ++i) key += "\xc3\xa9", text += "\xc3\xa9";  // é is two bytes
  touch("ext/long.zlo/Contents/Info.plist",
        "<plist><dict><key>TRVObjectProperties</key><dict><key>" + key + "</key><string>" + text +
            "</string></dict></dict></plist>");
  t_hashtab *table = hashtab_new(0);
  ASSERT_EQ(classfilename_doreadproperties(gensym("long.zlo"), folder, table), 0);
  t_symbol *v = nullptr;
  // 150 + 52 * 2 = 254 bytes fit in 255; 255 * 2 = 510 in 511.
  ASSERT_EQ(hashtab_lookupsym(table, gensym(key.substr(0, 254).c_str()), &v), KERR_NONE);
  EXPECT_EQ(value(v), text.substr(0, 510));
  freeobject(reinterpret_cast<t_object *>(table));
}

TEST_F(BundleProperties, APropertyIsFoundByFileNameInAPathOrOnTheSearchPath) {
  EXPECT_EQ(classfilename_getproperty_forfile(gensym("thirdparty.zlo"), folder, gensym("trvexcludefromcollectives")),
            gensym("yes"));
  // From here on the names carry no folder and no suffix, so the lookup has to find the bundle
  // through the default folder.
  path_setdefault(folder, 0);
  EXPECT_EQ(classfilename_getproperty(gensym("factoryobject"), gensym("trvfactoryexternal")), gensym("yes"))
      << "located with the plug-in suffix";
  EXPECT_EQ(classfilename_getproperty(gensym("factoryobject"), gensym("nosuchproperty")), nullptr);
  EXPECT_EQ(classfilename_getproperty(gensym("noproperties"), gensym("trvfactoryexternal")), nullptr);
  EXPECT_EQ(classfilename_getproperty(nullptr, gensym("trvfactoryexternal")), nullptr);
  EXPECT_EQ(classfilename_getproperty(gensym("factoryobject"), nullptr), nullptr);
}

TEST_F(BundleProperties, AClassAsksForTheFileItWasLoadedFrom) {
  path_setdefault(folder, 0);
  // A registered class outlives the test, so a repeated run in the same process picks up the
  // existing one instead of registering the name twice.
  t_class *c = class_findbyname(gensym("nobox"), gensym("bundleprops_tester"));
  if (!c) {
    c = class_new("bundleprops_tester", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    class_register(gensym("nobox"), c);
  }
  // The lookup goes by the file name in the class, not by the class name. Changing that field is
  // enough to get another bundle's answers.
  c->file_name = gensym("factoryobject");
  EXPECT_EQ(value(class_getproperty(c, gensym("author"))), "Zoë & Søren");
  c->file_name = gensym("thirdparty");
  EXPECT_EQ(class_getproperty(c, gensym("trvfactoryexternal")), gensym("no"));
  EXPECT_EQ(class_getproperty(nullptr, gensym("author")), nullptr);
}

// Loads the test bundle for real (its class stays registered), so it runs
// once per process.
TEST_F(BundleProperties, ALoadedClassKnowsItsBundlesProperties) {
  std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zeltestprops.zlo", real("ext/zeltestprops.zlo"),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(external_bundleload("zeltestprops.zlo", "zelpropsobj", folder), 0);
  t_class *c = class_findbyname(gensym("box"), gensym("zelpropsobj"));
  ASSERT_NE(c, nullptr);
  path_setdefault(folder, 0);
  EXPECT_EQ(class_getproperty(c, gensym("trvfactoryexternal")), gensym("yes"));
  // A result of 1 means the bundle states a newer version than the program; the final 0 keeps the
  // check from reporting it.
  EXPECT_EQ(classfilename_verify_version(gensym("zeltestprops.zlo"), folder, "zelpropsobj", 0), 1);
}

TEST_F(BundleProperties, EachFileIsReadOnceEvenWhenItCouldNotBeFound) {
  path_setdefault(folder, 0);
  EXPECT_EQ(classfilename_getproperty(gensym("later"), gensym("trvfactoryexternal")), nullptr);
  // The bundle appears only after the first lookup has failed. The next lookup must still give
  // null, which shows that a miss is kept just like a hit.
  writeBundle("later.zlo", "8.6.0");
  EXPECT_EQ(classfilename_getproperty(gensym("later"), gensym("trvfactoryexternal")), nullptr)
      << "the first answer holds for the run";

  EXPECT_EQ(classfilename_getproperty(gensym("thirdparty"), gensym("trvfactoryexternal")), gensym("no"));
  // Overwrites the property list of a bundle already read. The old "no" must stay until the reset.
  writeBundle("thirdparty.zlo", "8.6.0", "yes");
  EXPECT_EQ(classfilename_getproperty(gensym("thirdparty"), gensym("trvfactoryexternal")), gensym("no"));

  zel::classfilename::resetForTests();
  EXPECT_EQ(classfilename_getproperty(gensym("later"), gensym("trvfactoryexternal")), gensym("yes"));
}

TEST_F(BundleProperties, AFactoryPluginIsCheckedAgainstTheProgramVersion) {
  // The numbers column is what the message prints: missing parts become 0 ("9" gives 9.0.0),
  // trailing text is dropped ("8.6.1b3" gives 8.6.1) and a part too large for an int stops at
  // 2147483647. Packed into one number, 8.5.32 would be 0x800 | 0x50 | 0x20 = 0x870, and 7.144.0
  // would be 0x700 | 0x900 = 0xF00; both would wrongly count as newer than 0x860.
  struct Case {
    const char *version;  // null: no version entry
    long result;
    const char *word;     // "a newer" or "an older"; null when silent
    const char *numbers;
  } cases[] = {
      {"8.6.0", 0, nullptr, nullptr},
      {"8.6", 0, nullptr, nullptr},
      {"8.6.1", 1, "a newer", "8.6.1"},
      {"8.5.9", -1, "an older", "8.5.9"},
      {"9", 1, "a newer", "9.0.0"},
      {"8.6.1b3", 1, "a newer", "8.6.1"},
      // Packed as major * 256 | minor * 16 | patch these would cross 0x860.
      {"8.5.32", -1, "an older", "8.5.32"},
      {"7.144.0", -1, "an older", "7.144.0"},
      {"8.16.0", 1, "a newer", "8.16.0"},
      {"", -1, "an older", "0.0.0"},
      {"unknown", -1, "an older", "0.0.0"},
      {nullptr, -1, "an older", "0.0.0"},
      {"99999999999.1", 1, "a newer", "2147483647.1.0"},
  };
  int n = 0;
  for (const Case &c : cases) {
    // Each case gets its own file name, because a second bundle under a used name would be
    // answered from the first one's properties.
    std::string name = "factory" + std::to_string(n++) + ".zlo";
    writeBundle(name, c.version);
    std::string label = c.version ? c.version : "<none>";
    EXPECT_EQ(classfilename_verify_version(gensym(name.c_str()), folder, "fobj", 1), c.result) << label;
    // Taking the lines also empties the console, so the silent call at the end of the loop is
    // judged on its own output.
    std::vector<ConsoleLine> lines = console.take();
    if (!c.word) {
      EXPECT_TRUE(lines.empty()) << label;
      continue;
    }
    ASSERT_EQ(lines.size(), 2u) << label;
    EXPECT_EQ(lines[0].kind, postkind_bug);
    EXPECT_EQ(lines[0].text, std::string("You are using ") + c.word + " version of 'fobj' (" + c.numbers +
                                 ") than was shipped with Zel 8.6.0.");
    EXPECT_EQ(lines[1].kind, postkind_bug);
    EXPECT_EQ(lines[1].text, "Please verify your installation and your search paths.");
    EXPECT_EQ(classfilename_verify_version(gensym(name.c_str()), folder, "fobj", 0), c.result) << label;
    EXPECT_TRUE(console.take().empty()) << "no report asked for";
  }
}

TEST_F(BundleProperties, OnlyFactoryPluginsInAPathAreChecked) {
  // Version 1.0.0 would count as older, but the factory property is "no", so the version is never
  // compared.
  writeBundle("older.zlo", "1.0.0", "no");
  EXPECT_EQ(classfilename_verify_version(gensym("older.zlo"), folder, "older", 1), 0);
  EXPECT_EQ(classfilename_verify_version(gensym("thirdparty.zlo"), folder, "thirdparty", 1), 0);
  writeBundle("oldfactory.zlo", "1.0.0");
  // Path 0 skips the check although the bundle is an old factory plug-in. The last line asks again
  // with the real folder and gets -1, which shows that the 0 here comes from the path and not from
  // the bundle.
  EXPECT_EQ(classfilename_verify_version(gensym("oldfactory.zlo"), 0, "oldfactory", 1), 0);
  EXPECT_EQ(classfilename_verify_version(gensym("missing.zlo"), folder, "missing", 1), 0);
  EXPECT_EQ(classfilename_verify_version(nullptr, folder, "none", 1), 0);
  EXPECT_TRUE(console.take().empty());
  EXPECT_EQ(classfilename_verify_version(gensym("oldfactory.zlo"), folder, "oldfactory", 1), -1);
}

}  // namespace
