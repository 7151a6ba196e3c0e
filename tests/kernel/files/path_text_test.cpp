/*
 * Checks the functions that work on path texts alone: splitting, naming, escaping, normalizing and
 * judging separators. No file or folder is touched, so plain tests with tables of inputs and
 * expected results are enough, and made-up volumes such as "HD:" will do. Where a function changes
 * its text in place, the row is first copied into a buffer of MAX_PATH_CHARS.
 */
#include "zel/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One text with the two halves expected from it; an empty name means that the text had no
// separator to split at.
struct SplitRow {
  const char *text;
  const char *folder;
  const char *name;
};

// A separator at the very end does not count: "HD:/a/" splits at the slash before the "a", which
// gives "HD:" and "a", while "abc/" has no earlier one and stays whole as the folder.
TEST(PathText, SplitnamesSplitsAtTheLastSeparatorBeforeTheEnd) {
  const SplitRow rows[] = {
      {"HD:/a/b.txt", "HD:/a", "b.txt"},
      {"HD:/a/", "HD:", "a"},
      {"HD:x", "HD", "x"},
      {"abc", "abc", ""},
      {"abc/", "abc", ""},
      {"/a", "", "a"},
      {"", "", ""},
      {"C:\\dir\\f", "C:\\dir", "f"},
  };
  for (const SplitRow &r : rows) {
    SCOPED_TRACE(r.text);
    // Both buffers start with junk, so a half that should be empty has to be written as such.
    char folder[MAX_PATH_CHARS] = "junk", name[MAX_PATH_CHARS] = "junk";
    path_splitnames(r.text, folder, name);
    EXPECT_STREQ(folder, r.folder);
    EXPECT_STREQ(name, r.name);
  }
}

TEST(PathText, LastnameIgnoresAFinalSeparator) {
  const std::pair<const char *, const char *> rows[] = {
      {"HD:/a/b/", "b"}, {"b", "b"}, {"/", ""}, {"", ""}, {"HD:/a/b.txt", "b.txt"}, {"HD:", "HD"},
  };
  for (const auto &[text, last] : rows) {
    SCOPED_TRACE(text);
    // For "/" nothing is left once the final separator is ignored, and the junk must give way to
    // an empty name.
    char name[MAX_PATH_CHARS] = "junk";
    path_lastname(text, name);
    EXPECT_STREQ(name, last);
  }
}

TEST(PathText, StyleAndSeparatorOfATextComeFromItsFirstSeparator) {
  struct Row {
    const char *text;
    short style;
    char sep;
  };
  const Row rows[] = {
      {"D:\\x", 4, ':'}, {"HD:x", 2, ':'}, {"/x", 3, '/'},  {"x", -1, 0},
      {"HD:/x", 3, '/'}, {"a/b:c", 3, '/'}, {"a\\b", -1, '\\'},
  };
  // A colon directly followed by a slash yields to the slash, so "HD:/x" reports '/', but before a
  // backslash the colon counts, as in "D:\x". Style and separator can also disagree: "a\b" has a
  // separator but no style.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(path_getstyle(r.text), r.style);
    EXPECT_EQ(path_getseparator(r.text), r.sep);
  }
}

TEST(PathText, PlugNamesRoundTripThroughTheEscapes) {
  char out[MAX_PATH_CHARS], back[MAX_PATH_CHARS];
  // The three separators become their character codes, 47, 58 and 92, so that a name can stand in
  // a path without being split.
  path_sanitizeplugname("a/b:c\\d", out);
  EXPECT_STREQ(out, "a&#47;b&#58;c&#92;d");
  path_desanitizeplugname(out, back);
  EXPECT_STREQ(back, "a/b:c\\d");

  // A null name gives an empty text instead of leaving the last result in the buffer.
  path_sanitizeplugname(nullptr, out);
  EXPECT_STREQ(out, "");
}

TEST(PathText, DesanitizeDecodesOnlyAmpersandHashNumber) {
  const std::pair<const char *, const char *> rows[] = {
      {"R&D", "R&D"},            // an ampersand not followed by "#"
      {"a&#65;b", "aAb"},
      {"&#x;z", "&#x;z"},        // no number: copied
      {"a&#321;b", "aAb"},       // 321 keeps its low 8 bits, 65
      {"a&#47", "a/"},           // no ";": the rest is skipped
      {"&#58junk;end", ":end"},  // everything up to the ";" is skipped
  };
  for (const auto &[in, expected] : rows) {
    SCOPED_TRACE(in);
    char out[MAX_PATH_CHARS];
    path_desanitizeplugname(in, out);
    EXPECT_STREQ(out, expected);
  }
}

TEST(PathText, SanitizeCutsAtThePathLimit) {
  // Each slash grows to the five characters of "&#47;", so the escaped text would need about five
  // times the buffer; it has to stop with one place left for the final zero.
  const std::string slashes(MAX_PATH_CHARS, '/');
  char out[MAX_PATH_CHARS];
  path_sanitizeplugname(slashes.c_str(), out);
  EXPECT_EQ(std::strlen(out), static_cast<size_t>(MAX_PATH_CHARS - 1));
}

TEST(PathText, NormalizeDropsDotsAndKeepsTheVolume) {
  struct Row {
    const char *in;
    char sep;
    const char *out;
  };
  const Row rows[] = {
      {"HD:/a/./b/../c", '/', "HD:/a/c"},
      {"HD:/..", '/', "HD:/"},
      {"HD:/../x", '/', "HD:/"},  // stops at the ".." that would remove the volume
      {"HD:/a/b", '/', "HD:/a/b"},
      {"HD:/a/b/.", '/', "HD:/a/b"},
      {"HD:/a/b/..", '/', "HD:/a"},
      {"HD:a:.:b", ':', "HD:a:b"},
      {"HD:\\a\\..\\b", '\\', "HD:\\b"},
      // Texts that begin with the separator stay absolute.
      {"/a/../b", '/', "/b"},
      {"/../x", '/', "/x"},
      {"/a/./b", '/', "/a/b"},
      // Relative texts keep their prefix and the ".." that leave their base.
      {"./../x", '/', "./../x"},
      {"./a/../../x", '/', "./../x"},
      {"./a/./b", '/', "./a/b"},
      {"x", '/', "x"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.in);
    char buf[MAX_PATH_CHARS];
    // Normalizing happens in place, so the literal is copied first. For "./a/../../x" the first
    // ".." removes "a", the second finds nothing left to remove and is kept, which gives "./../x".
    std::strcpy(buf, r.in);
    path_normalize(buf, r.sep);
    EXPECT_STREQ(buf, r.out);
  }
}

TEST(PathText, SeparatorPredicates) {
  struct Row {
    const char *name;
    short has;
    short full;
    short relative;
    short kind;
  };
  const Row rows[] = {
      {"plain.txt", 0, 0, 0, 0}, {"a/b", 1, 0, 0, 0}, {":a", 1, 1, 1, 1},  {"./a", 1, 1, 1, 2},
      {".\\a", 1, 1, 1, 2},      {"/a", 1, 1, 0, 0},  {"HD:a", 1, 1, 0, 0}, {"a\\b", 1, 1, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    short full = -1, kind = -1;
    EXPECT_EQ(path_namehasseparators(r.name, &full), r.has);
    EXPECT_EQ(full, r.full);
    // The two sides are compared as truth values, so the function may return any nonzero number;
    // the kind is exact, 1 for a leading colon and 2 for a leading dot with a separator.
    EXPECT_EQ(path_nameisrelative(r.name, &kind) != 0, r.relative != 0);
    EXPECT_EQ(kind, r.kind);
  }
  // The -1 values are renewed, so the zeros below show that a null name still sets both results.
  short full = -1, kind = -1;
  EXPECT_EQ(path_namehasseparators(nullptr, &full), 0);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(path_nameisrelative(nullptr, &kind), 0);
  EXPECT_EQ(kind, 0);
}

TEST(PathText, FinalSeparatorFollowsTheStyle) {
  struct Row {
    const char *in;
    long style;
    const char *out;
  };
  const Row rows[] = {
      {"HD:/a", 0, "HD:/a/"}, {"HD:a", 2, "HD:a:"},     {"HD:\\a", 4, "HD:\\a\\"},
      {"HD:/a/", 2, "HD:/a/"}, {"HD:", 0, "HD:"}, {"", 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.in);
    char buf[MAX_PATH_CHARS];
    // The buffer must have room for one more character, since the separator is added in place. A
    // text that already ends in some separator is left alone even when the style asks for another,
    // and an empty text stays empty.
    std::strcpy(buf, r.in);
    path_finalseparator(buf, r.style);
    EXPECT_STREQ(buf, r.out);
  }
}

}  // namespace
