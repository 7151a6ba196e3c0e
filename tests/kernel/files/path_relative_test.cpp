/*
 * Tests the conversion of path texts to and from a form relative to a base folder. The fixture
 * makes a small tree with files in the base, below it, beside it and above it, and
 * path_torelativepath and path_fromrelativepath are checked separately before being joined in
 * round trips. Resolving gives a folder id and a file name, with the name empty when the text
 * leads to a folder. Other cases cover a second volume, refused texts, creating folders and
 * climbing from the root.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/files/path_testing.h"

namespace {

class RelativePaths : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    mkdirs("proj/base/sub");
    mkdirs("proj/sibling");
    touch("proj/base/sub/f.txt");
    touch("proj/sibling/s.txt");
    touch("proj/base/here.txt");
    touch("top.txt");
    base_ = id("proj/base");
  }

  // Returns whatever is in the buffer even on failure, so a test can check that a failed call
  // leaves an empty text instead of the initial "junk".
  std::string relative(const std::string &target, short *result = nullptr) {
    char out[MAX_PATH_CHARS] = "junk";
    const short err = path_torelativepath(base_, target.c_str(), out);
    if (result) *result = err;
    return out;
  }

  short base_ = 0;
};

// The number of ".." parts is the distance up to the nearest shared folder: from proj/base, a
// sibling needs one and top.txt needs two. The base itself becomes "." and anything below it
// starts with "./".
TEST_F(RelativePaths, TargetsRelativeToTheBase) {
  const std::pair<std::string, std::string> rows[] = {
      {text("proj/base"), "."},
      {text("proj/base/here.txt"), "./here.txt"},
      {text("proj/base/sub/f.txt"), "./sub/f.txt"},
      {text("proj/base/sub"), "./sub"},
      {text("proj/sibling/s.txt"), "../sibling/s.txt"},
      {text("top.txt"), "../../top.txt"},
      {real("proj/sibling/s.txt"), "../sibling/s.txt"},  // any absolute form
  };
  for (const auto &[target, expected] : rows) {
    SCOPED_TRACE(target);
    // -2 is a value the tests do not expect from the call, so a result that was never stored
    // cannot pass as success.
    short err = -2;
    EXPECT_EQ(relative(target, &err), expected);
    EXPECT_EQ(err, 0);
  }
}

TEST_F(RelativePaths, AnotherVolumeIsReachedThroughTheBootForm) {
  mountVolumes({{"Stick", "stick"}});
  touch("stick/x.txt");
  const std::string stored = relative("Stick:/x.txt");
  // The expected ending has 20 characters. Only the tail is compared, because the number of ".."
  // parts before it depends on how deep the temporary root lies.
  EXPECT_EQ(stored.substr(stored.size() - 20), "/Volumes/Stick/x.txt");
  short path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_fromrelativepath(base_, stored.c_str(), name, &path, 0), 0);
  // Resolving the stored text leads back to the Stick volume and not to a folder below /Volumes on
  // the boot volume.
  EXPECT_EQ(pathname(path, name), "Stick:/x.txt");
}

TEST_F(RelativePaths, ATargetThatCannotBeMadeFails) {
  short err = 0;
  // No project is current, so the target cannot be made absolute. The text is then emptied and the
  // result is -1.
  EXPECT_EQ(relative("Project:/x", &err), "");
  EXPECT_EQ(err, -1);
  char out[MAX_PATH_CHARS];
  // The target is valid here, so the failure comes from the base id alone.
  EXPECT_EQ(path_torelativepath(-333, text("top.txt").c_str(), out), -1);
}

TEST_F(RelativePaths, ResolvingRelativeTexts) {
  struct Row {
    const char *text;
    std::string folder;
    const char *name;
  };
  // A leading "./" is optional and backslashes are accepted as separators. "./sub" is a folder on
  // disk, so it moves into the path and leaves the name empty, whereas "./sub/f.txt" splits into
  // folder and file.
  const Row rows[] = {
      {".", "proj/base", ""},
      {"..", "proj", ""},
      {"./here.txt", "proj/base", "here.txt"},
      {"here.txt", "proj/base", "here.txt"},
      {"./sub/f.txt", "proj/base/sub", "f.txt"},
      {"sub/f.txt", "proj/base/sub", "f.txt"},
      {"../sibling/s.txt", "proj/sibling", "s.txt"},
      {"../../top.txt", "", "top.txt"},
      {"./sub", "proj/base/sub", ""},
      {"..\\sibling\\s.txt", "proj/sibling", "s.txt"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    short path = 0;
    char name[MAX_PATH_CHARS] = "junk";
    ASSERT_EQ(path_fromrelativepath(base_, r.text, name, &path, 0), 0);
    EXPECT_EQ(path, id(r.folder));
    EXPECT_STREQ(name, r.name);
  }
}

TEST_F(RelativePaths, RefusedRelativeTexts) {
  short path = 0;
  char name[MAX_PATH_CHARS];
  EXPECT_EQ(path_fromrelativepath(base_, "", name, &path, 0), -1);
  EXPECT_EQ(path_fromrelativepath(base_, nullptr, name, &path, 0), -1);
  // The colon form is refused even though proj/base/sub/f.txt exists. The two rows after it fail
  // because the file or its folder is missing and create is 0.
  EXPECT_EQ(path_fromrelativepath(base_, "sub:f.txt", name, &path, 0), -1);
  EXPECT_EQ(path_fromrelativepath(base_, "./nothere.txt", name, &path, 0), -1);
  EXPECT_EQ(path_fromrelativepath(base_, "./nofolder/x.txt", name, &path, 0), -1);
}

TEST_F(RelativePaths, CreateMakesEveryPartAFolder) {
  short path = 0;
  char name[MAX_PATH_CHARS] = "junk";
  // With create set, the last part is not taken as a file name: leaf becomes a folder too, so path
  // refers to it and the name is empty.
  ASSERT_EQ(path_fromrelativepath(base_, "./new/deeper/leaf", name, &path, 1), 0);
  EXPECT_TRUE(std::filesystem::is_directory(real("proj/base/new/deeper/leaf")));
  EXPECT_EQ(path, id("proj/base/new/deeper/leaf"));
  EXPECT_STREQ(name, "");
}

TEST_F(RelativePaths, GoingUpFromTheRoot) {
  short root = 0, path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname("/", &root, name), 0);
  // The root has no parent, so a plain ".." stays where it is, but a longer text that tries to
  // climb past the root is refused.
  ASSERT_EQ(path_fromrelativepath(root, "..", name, &path, 0), 0);
  EXPECT_EQ(path, root);
  EXPECT_EQ(path_fromrelativepath(root, "../../tmp", name, &path, 0), -1);
}

// The targets lie beside, above, below and directly in the base. Each must come back as the same
// absolute text after being stored and resolved against an unchanged base.
TEST_F(RelativePaths, RelativeTextsRoundTrip) {
  for (const char *rel : {"proj/base/sub/f.txt", "proj/sibling/s.txt", "top.txt", "proj/base/here.txt"}) {
    SCOPED_TRACE(rel);
    const std::string stored = relative(text(rel));
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_fromrelativepath(base_, stored.c_str(), name, &path, 0), 0);
    EXPECT_EQ(pathname(path, name), text(rel));
  }
}

}  // namespace
