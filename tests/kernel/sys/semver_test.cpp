// Semantic versions: reading, ordering, freeing, and agreement with the
// kernel's versioncmp on plain major.minor.patch texts.
#include "zel/semver.h"

#include <gtest/gtest.h>

#include <string>

#include "zel/stringutils.h"

namespace {

// Parses in its constructor and frees in its destructor, so a failed assertion in a test still
// releases the texts. The order of the members matters: v is zeroed first and then filled while
// result is initialised. With result declared first, v's own initialiser would wipe what
// semver_parse had just stored.
struct Parsed {
  t_semver v{};
  int result;
  explicit Parsed(const char *text) : result(semver_parse(text, &v)) {}
  ~Parsed() { semver_free(&v); }
};

// Gives a null text a visible form, so the tables compare contents rather than pointers and a
// missing text differs from an empty one.
std::string text(const char *s) { return s ? s : "<null>"; }

TEST(Semver, ParsesTheTextsOfTheTable) {
  struct Row {
    const char *text;
    int result;
    int32_t major, minor, patch;
    const char *prerelease, *metadata;
  } rows[] = {
      {"1.2.3-alpha.1+build.5", 0, 1, 2, 3, "alpha.1", "build.5"},
      {"1", 0, 1, 0, 0, nullptr, nullptr},
      {"1.2.3.4", 0, 1, 2, 3, nullptr, nullptr},
      {"1.0.0+a", 0, 1, 0, 0, nullptr, "a"},
      {"2.0", 0, 2, 0, 0, nullptr, nullptr},
      {"1.0.0-beta-2", 0, 1, 0, 0, "beta-2", nullptr},
      {"1.2.3.x", -1, 1, 2, 3, nullptr, nullptr},
      {"1a.2", -1, 0, 0, 0, nullptr, nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    Parsed p(r.text);
    EXPECT_EQ(p.result, r.result);
    EXPECT_EQ(p.v.major, r.major);
    EXPECT_EQ(p.v.minor, r.minor);
    EXPECT_EQ(p.v.patch, r.patch);
    EXPECT_EQ(text(p.v.prerelease), text(r.prerelease));
    EXPECT_EQ(text(p.v.metadata), text(r.metadata));
  }
}

TEST(Semver, OneSetsOnlyMajorAndLeavesTheRest) {
  t_semver v{};
  v.minor = 7;
  v.patch = 9;
  ASSERT_EQ(semver_parse("1", &v), 0);
  EXPECT_EQ(v.major, 1);
  EXPECT_EQ(v.minor, 7);
  EXPECT_EQ(v.patch, 9);
}

TEST(Semver, InvalidTextsAllocateNothing) {
  // Validity and parsing have separate limits: 51 digits in one number pass semver_is_valid, yet
  // semver_parse refuses them. For the whole text the limit is 255 characters, so "1." with 253
  // zeros is valid and with 254 is not.
  const std::string digits51(51, '1');
  const std::string long256 = "1." + std::string(254, '0');
  const std::string long255 = "1." + std::string(253, '0');
  struct Row {
    std::string text;
    int valid;
    int result;
  } rows[] = {
      {long256, 0, -1},        {"1.0_0", 0, -1},      {"1.0 0", 0, -1},
      {digits51 + ".0.0", 1, -1}, {"1.2.3.x+m-p", 1, -1}, {"1.2.3-a+b", 1, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text.substr(0, 20));
    EXPECT_EQ(semver_is_valid(r.text.c_str()), r.valid);
    t_semver v{};
    EXPECT_EQ(semver_parse(r.text.c_str(), &v), r.result);
    if (!r.valid) {
      EXPECT_EQ(v.prerelease, nullptr);
      EXPECT_EQ(v.metadata, nullptr);
    }
    semver_free(&v);
  }
  EXPECT_EQ(semver_is_valid(long255.c_str()), 1);
  EXPECT_EQ(semver_is_valid(nullptr), 0);
}

TEST(Semver, OrdersVersionsAndPrereleases) {
  struct Row {
    const char *x, *y;
    int compare;
  } rows[] = {
      {"1.0.0-alpha", "1.0.0", -1},       {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-2", "1.0.0-alpha", -1},     {"1.0.0-beta.11", "1.0.0-beta.2", 1},
      {"1.0.0+a", "1.0.0+b", 0},          {"1.0.0", "1.0.0-rc.1", 1},
      {"1.0.0-alpha.beta", "1.0.0-alpha.1", 1}, {"2.0.0", "1.9.9", 1},
      {"1.10.0", "1.9.0", 1},             {"1.0.0-rc.1", "1.0.0-rc.1", 0},
      {"1.0.0-ab", "1.0.0-abc", -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.x) + " vs " + r.y);
    Parsed x(r.x), y(r.y);
    ASSERT_EQ(x.result, 0);
    ASSERT_EQ(y.result, 0);
    EXPECT_EQ(semver_compare(x.v, y.v), r.compare);
    // Swapping the operands must negate the answer, so each row also tests the opposite direction.
    EXPECT_EQ(semver_compare(y.v, x.v), -r.compare);
    EXPECT_EQ(semver_gte(x.v, y.v), r.compare >= 0 ? 1 : 0);
  }
}

TEST(Semver, FreeNullsBothTexts) {
  t_semver v{};
  ASSERT_EQ(semver_parse("1.0.0-pre+meta", &v), 0);
  ASSERT_NE(v.prerelease, nullptr);
  semver_free(&v);
  EXPECT_EQ(v.prerelease, nullptr);
  EXPECT_EQ(v.metadata, nullptr);
  // A second free must do no harm, which works because the first one left both pointers null.
  semver_free(&v);
}

// versioncmp answers 1 when its second text is newer.
TEST(Semver, AgreesWithVersioncmpOnFullVersions) {
  // These texts all have three numbers because versioncmp answers 0 for shorter ones such as
  // "1.0". The pair "1.10.0" and "1.2.3" tells numeric order from text order.
  const char *texts[] = {"0.0.0", "0.0.1", "0.1.0", "1.0.0", "1.0.10", "1.2.3", "1.10.0", "2.0.0", "10.0.0"};
  for (const char *a : texts)
    for (const char *b : texts) {
      SCOPED_TRACE(std::string(a) + " vs " + b);
      Parsed x(a), y(b);
      // The operands are swapped on purpose: for "1.0.0" and "1.2.3" versioncmp gives 1, and so
      // does semver_compare with 1.2.3 first.
      EXPECT_EQ(versioncmp(a, b), semver_compare(y.v, x.v));
    }
}

}  // namespace
