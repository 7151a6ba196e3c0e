// The package table built from the package roots: core entries, domains,
// names, the platform checks, sorting and the queries over the table.
#include <gtest/gtest.h>

#include "content/packages/packagetable_testing.h"
#include "tests/content/packages/packages_testing.h"

namespace zel::test {
namespace {

class PackageTable : public PackageWorld {};

// No folders are made for these names, so the build itself must supply the entries. A missing key
// would show up as -99, the default of number().
TEST_F(PackageTable, CoreEntriesHaveDomainOneAndAreExtensible) {
  useRoots();
  packages_path_build();
  for (const char *core : {"Zel", "Tov", "Ruvex", "Zel for Trelo", "Kel"}) {
    SCOPED_TRACE(core);
    EXPECT_EQ(number(core, "domain"), 1);
    EXPECT_EQ(number(core, "domains"), 1);
    EXPECT_EQ(number(core, "extensible"), 1);
    EXPECT_EQ(number(core, "trvinstall"), 1);
  }
}

// Both copies belong to domain 32, so "domains" shows one value and cannot tell that there were
// two. Only "vol" reveals which folder was taken.
TEST_F(PackageTable, TheApplicationRootsCopyWinsOverTheFactoryCopy) {
  package("factory", "Twice", R"({"name":"Twice","version":"1.0.0"})");
  package("app", "Twice", R"({"name":"Twice","version":"1.0.0"})");
  useRoots();
  packages_path_build();
  EXPECT_EQ(number("Twice", "domain"), 32);
  EXPECT_EQ(number("Twice", "domains"), 32);
  EXPECT_EQ(number("Twice", "vol"), id("app/Twice"));
  EXPECT_EQ(number("Twice", "removable"), 0);
}

// A package from the install folder has domain 4, and unlike the copies in the application's root
// it can be removed.
TEST_F(PackageTable, InstalledPackagesAreFoundInTheInstallFolder) {
  package("install", "Mine", R"({"name":"Mine","version":"1.0.0"})");
  useRoots();
  packages_path_build();
  EXPECT_EQ(number("Mine", "domain"), 4);
  EXPECT_EQ(number("Mine", "removable"), 1);
  EXPECT_EQ(number("Mine", "trvinstall"), 0);
}

TEST_F(PackageTable, AChosenDomainWinsOverALowerDomain) {
  package("install", "Tov", R"({"name":"Tov"})");
  useRoots();
  packages_path_build();
  EXPECT_EQ(number("Tov", "domain"), 1) << "the core entry stays";
  // The domains add up as bits: 1 for the core entry plus 4 for the installed copy gives 5, while
  // "domain" names the one in use.
  EXPECT_EQ(number("Tov", "domains"), 5);
  // Choosing domain 4 takes effect without another build call here, and "vol" then points at the
  // installed folder.
  ASSERT_EQ(packages_setactivedomain(gensym("Tov"), 4), 0);
  EXPECT_EQ(packages_getactivedomain(gensym("Tov")), 4);
  EXPECT_EQ(number("Tov", "domain"), 4);
  EXPECT_EQ(number("Tov", "vol"), id("install/Tov"));
}

// Spelling and folder come from different copies: the factory copy gives the key "Alpha", while
// the application's copy wins and gives the folder app/alpha. infoOf() compares with case, so
// "alpha" finds nothing.
TEST_F(PackageTable, NamesDifferingOnlyInCaseMakeOneEntryWithTheFirstSpelling) {
  package("factory", "Alpha", R"({"name":"Alpha"})");
  package("app", "alpha", R"({"name":"alpha"})");
  useRoots();
  packages_path_build();
  EXPECT_NE(info("Alpha"), nullptr);
  EXPECT_EQ(info("alpha"), nullptr);
  EXPECT_EQ(number("Alpha", "vol"), id("app/alpha"));
}

TEST_F(PackageTable, PlatformChecksLeaveOutPackagesNotForThisPlatform) {
  // The expectations hold for a Linux build on x64. A missing "os" key allows every platform, and
  // a minimum version that cannot be read does not keep the package out.
  struct Row {
    const char *name;
    const char *os;  // the "os" value, or null for none
    bool loads;
    const char *warning;
  } rows[] = {
      {"NoOs", nullptr, true, ""},
      {"OtherOs", R"({"macintosh":{"platform":["x64"]}})", false,
       "Could not load package 'OtherOs', unsupported platform 'linux'."},
      {"Linux", R"({"linux":{"platform":["x64"],"min_version":"none"}})", true, ""},
      {"OldMin", R"({"linux":{"min_version":"0.9"}})", true, ""},
      {"FutureMin", R"({"linux":{"min_version":"99.0"}})", false,
       "Could not load package 'FutureMin', OS version unsupported."},
      {"BadMin", R"({"linux":{"min_version":"not_a_version"}})", true, ""},
      {"Arm", R"({"linux":{"platform":["aarch64"]}})", false,
       "Could not load package 'Arm', 64-bit architecture unsupported."},
  };
  for (const Row &r : rows) {
    // Builds the descriptor in pieces, for example
    // {"name":"OldMin","os":{"linux":{"min_version":"0.9"}}}; a row with a null value gets no "os"
    // key.
    std::string descriptor = std::string(R"({"name":")") + r.name + "\"";
    if (r.os) descriptor += std::string(R"(,"os":)") + r.os;
    package("app", r.name, descriptor + "}");
  }
  useRoots();
  packages_path_build();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(info(r.name) != nullptr, r.loads);
    // An empty warning means that there is nothing to look for, not that the console must be
    // silent.
    if (*r.warning) EXPECT_TRUE(said(r.warning));
  }
}

// The descriptor's name becomes the key, so the folder "Folder" is found as "Other". Bare has no
// descriptor and takes its name from the folder.
TEST_F(PackageTable, ANameDifferentFromTheFolderGoesToTheLogNotTheConsole) {
  package("app", "Folder", R"({"name":"Other"})");
  package("app", "Bare");
  useRoots();
  LogCapture log;
  packages_path_build();
  EXPECT_NE(log.take().find("packages: package name (Other) is different from folder name (Folder)"),
            std::string::npos);
  EXPECT_FALSE(said("different from folder name"));
  EXPECT_NE(info("Other"), nullptr);
  EXPECT_EQ(text("Bare", "name"), "Bare");
}

TEST_F(PackageTable, NamesThatCouldNameAnotherFolderAreReplacedByTheFolderName) {
  // The backslash is escaped twice, once for C++ and once for JSON: the file contains a\\b, which
  // is read as the name a\b.
  for (const char *bad : {"../up", "a/b", "a\\\\b", ".", "..", ""}) {
    SCOPED_TRACE(bad);
    // Without the reset, the entry "Safe" from the pass before could satisfy the checks of this
    // one.
    zel::packages::resetForTests();
    package("app", "Safe", std::string(R"({"name":")") + bad + "\"}");
    useRoots();
    LogCapture log;
    packages_path_build();
    EXPECT_NE(info("Safe"), nullptr);
    EXPECT_EQ(text("Safe", "name"), "Safe");
    EXPECT_NE(log.take().find("cannot name a folder"), std::string::npos);
  }
}

TEST_F(PackageTable, TheTableIsSortedByNameWithoutCaseAndCarriesItsAddedKeys) {
  for (const char *n : {"zeta", "Beta", "alpha"}) package("app", n, std::string(R"({"name":")") + n + "\"}");
  useRoots();
  packages_path_build();
  // Three packages and five core entries make eight names. Ignoring case puts "alpha" before
  // "Beta" and "zeta" after "Zel for Trelo"; comparing bytes would put both lowercase names at the
  // end.
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Beta", "Kel", "Ruvex", "Tov", "Zel", "Zel for Trelo",
                                               "zeta"}));
  EXPECT_EQ(text("Beta", "path"), pathname(id("app/Beta")));
  t_symbol *type = nullptr;
  ASSERT_EQ(dictionary_getsym(info("Beta"), gensym("type"), &type), KERR_NONE);
  EXPECT_EQ(type, gensym("package"));
  EXPECT_EQ(number("Beta", "enable"), 1);
  EXPECT_EQ(number("Beta", "removable"), 0);
}

TEST_F(PackageTable, RemovedNamesAreDroppedFromLaterBuilds) {
  package("app", "Gone", R"({"name":"Gone"})");
  useRoots();
  packages_path_build();
  ASSERT_NE(info("Gone"), nullptr);
  // The folder stays on disk, so only this set can keep the next build from adding the package
  // again.
  zel::packages::state().removed.insert(gensym("Gone"));
  packages_path_build();
  EXPECT_EQ(info("Gone"), nullptr);
}

// The translated copy supplies "vol" and the descriptor's texts, while "basevol" and "basepath"
// keep the way back to the regular folder. OnlyHere has no regular copy and still gets an entry,
// with domain 2.
TEST_F(PackageTable, ATranslationsCopyCarriesTheRegularFolderAsItsBase) {
  package("app", "Words", R"({"name":"Words"})");
  package("tr/packages", "Words", R"({"name":"Words","displayname":"Mots"})");
  package("tr/packages", "OnlyHere");
  packages_settranslation(gensym("Français (fr)"), id("tr"));
  useRoots();
  packages_path_build();
  EXPECT_EQ(number("Words", "vol"), id("tr/packages/Words"));
  EXPECT_EQ(number("Words", "basevol"), id("app/Words"));
  EXPECT_EQ(text("Words", "basepath"), pathname(id("app/Words")));
  EXPECT_EQ(text("Words", "displayname"), "Mots");
  EXPECT_EQ(number("OnlyHere", "domain"), 2);
}

// Unknown names have fixed answers: enabled is 1, the verified name is the empty symbol and the
// folder is 0. For a known name, verifying returns the table's own spelling whatever the case of
// the question.
TEST_F(PackageTable, QueriesAnswerFromTheTable) {
  package("app", "MixedCase", R"({"name":"MixedCase","version":"2.1.0"})");
  useRoots();
  packages_path_build();
  EXPECT_EQ(packages_getenable(gensym("never heard of")), 1);
  EXPECT_EQ(packages_verifypackagename(gensym("mixedcase")), gensym("MixedCase"));
  EXPECT_EQ(packages_verifypackagename(gensym("MixedCase")), gensym("MixedCase"));
  EXPECT_EQ(packages_verifypackagename(gensym("nothing")), gensym(""));
  EXPECT_EQ(packages_getpackagepath_caseinsensitive("MIXEDCASE"), id("app/MixedCase"));
  EXPECT_EQ(packages_getpackagepath_caseinsensitive("nothing"), 0);
  EXPECT_FALSE(packages_hasupdates());
  EXPECT_EQ(packages_getserverpackages(), nullptr);
}

TEST_F(PackageTable, CloneinfoWithTheFlagMapsNamesToVersions) {
  package("app", "Versioned", R"({"name":"Versioned","version":"3.0.1"})");
  package("app", "Plain", R"({"name":"Plain"})");
  package("install", "Mine", R"({"name":"Mine"})");
  useRoots();
  packages_path_build();
  // With the flag set, the result maps names to version symbols. Plain drops out for lack of a
  // version, but Mine stays without one because it is installed.
  t_dictionary *versions = packages_cloneinfo(1);
  ASSERT_NE(versions, nullptr);
  t_symbol *v = nullptr;
  EXPECT_EQ(dictionary_getsym(versions, gensym("Versioned"), &v), KERR_NONE);
  EXPECT_EQ(v, gensym("3.0.1"));
  EXPECT_FALSE(dictionary_hasentry(versions, gensym("Plain"))) << "a factory package without version";
  EXPECT_FALSE(dictionary_hasentry(versions, gensym("Zel")));
  EXPECT_TRUE(dictionary_hasentry(versions, gensym("Mine"))) << "an installed package stays";
  object_free(versions);
  // Without the flag, each package keeps its whole dictionary, so Plain is present again. The
  // caller frees either result.
  t_dictionary *whole = packages_cloneinfo(0);
  EXPECT_TRUE(dictionary_entryisdictionary(whole, gensym("Plain")));
  object_free(whole);
}

}  // namespace
}  // namespace zel::test
