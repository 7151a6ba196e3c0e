/*
 * Checks what the path calls report about entries on disk: types and flags, packages, links,
 * dates, sizes and the keys that compare paths. Each test that needs entries builds its own small
 * tree first, then asks either by folder id and name or through FileRef and PathObject values. In
 * these tests real gives the path as the file system takes it, and text the form handed to the
 * path calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/files/pathobject_internal.h"
#include "tests/kernel/files/path_testing.h"

namespace {

using zel::files::FileRef;
using zel::files::fourcc;
using zel::files::PathObject;

using FileRefs = zel::test::PathWorld;

TEST_F(FileRefs, FileInformationOfEachKind) {
  mkdirs("f/sub");
  mkdirs("f/plug.zlo/Contents");
  // The capitals show that package suffixes are matched without regard to case, and with.dot that
  // a dot in a folder's name does not make it a package.
  mkdirs("f/Plug.COMPONENT");
  mkdirs("f/with.dot");
  touch("f/file.txt");
  link(real("f/file.txt"), "f/alias");
  link(real("f/plug.zlo"), "f/pluglink");
  link(real("f/sub"), "f/sublink");
  const short f = id("f");
  struct Row {
    const char *name;
    t_fourcc type;
    uint32_t flags;
  };
  // A link takes its type from its target but never the folder flag: sublink has type fold with
  // only the alias flag, and pluglink keeps the package flag. Code that looks for folders by
  // PATH_FILEINFO_FOLDER alone therefore passes over linked ones. A plain file has type 0 here,
  // whatever its suffix.
  const Row rows[] = {
      {"file.txt", 0, 0},
      {"sub", fourcc("fold"), PATH_FILEINFO_FOLDER},
      {"plug.zlo", fourcc("iLaX"), PATH_FILEINFO_FOLDER | PATH_FILEINFO_PACKAGE},
      {"Plug.COMPONENT", fourcc("AUpi"), PATH_FILEINFO_FOLDER | PATH_FILEINFO_PACKAGE},
      {"with.dot", fourcc("fold"), PATH_FILEINFO_FOLDER},
      {"alias", 0, PATH_FILEINFO_ALIAS},
      {"pluglink", fourcc("iLaX"), PATH_FILEINFO_ALIAS | PATH_FILEINFO_PACKAGE},
      {"sublink", fourcc("fold"), PATH_FILEINFO_ALIAS},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    t_fileinfo info{};
    // A value other than 0 is put in first, so the zero expected below proves that the call writes
    // this field.
    info.unused = 77;
    ASSERT_EQ(path_fileinfo(r.name, f, &info), 0);
    EXPECT_EQ(info.type, r.type);
    EXPECT_EQ(info.creator, 0u);
    EXPECT_EQ(info.unused, 0u);
    EXPECT_EQ(info.flags, r.flags);
  }
  t_fileinfo info{};
  EXPECT_EQ(path_fileinfo("missing", f, &info), -1);
  // file.txt does exist in f, so only the id -300 can make this call fail.
  EXPECT_EQ(path_fileinfo("file.txt", -300, &info), -1);
}

TEST_F(FileRefs, ATypeListKeepsOnlyListedTypes) {
  mkdirs("t/sub");
  mkdirs("t/p.zlo");
  const short t = id("t");
  const t_fourcc folders[] = {fourcc("fold")};
  const t_fourcc bundles[] = {fourcc("iLaX")};
  t_fileinfo info{};
  ASSERT_EQ(path_extendedfileinfo("sub", t, &info, folders, 1, 0), 0);
  EXPECT_EQ(info.type, fourcc("fold"));
  // A type missing from the list is no error: the call returns 0 and sets the type to 0, so a
  // caller has to test the type. The fold left in info by the first call must be overwritten.
  ASSERT_EQ(path_extendedfileinfo("sub", t, &info, bundles, 1, 0), 0);
  EXPECT_EQ(info.type, 0u);
  ASSERT_EQ(path_extendedfileinfo("p.zlo", t, &info, bundles, 1, 0), 0);
  EXPECT_EQ(info.type, fourcc("iLaX"));
}

TEST_F(FileRefs, NamesFolderTellsFoldersFromPackagesAndFiles) {
  mkdirs("n/sub");
  mkdirs("n/p.zlo");
  touch("n/file");
  const short n = id("n");
  // The last argument decides about packages: with 1 they do not count as folders, with 0 they do.
  // Missing names and unknown ids give a plain 0.
  EXPECT_EQ(path_namesfolder(n, "sub", 1), 1);
  EXPECT_EQ(path_namesfolder(n, "p.zlo", 1), 0);
  EXPECT_EQ(path_namesfolder(n, "p.zlo", 0), 1);
  EXPECT_EQ(path_namesfolder(n, "file", 0), 0);
  EXPECT_EQ(path_namesfolder(n, "none", 0), 0);
  EXPECT_EQ(path_namesfolder(-222, "sub", 0), 0);
}

TEST_F(FileRefs, PackageAnswersAreKept) {
  mkdirs("k/p.zlo");
  mkdirs("k/nodot");
  PathObject k;
  ASSERT_TRUE(zel::files::pathobject_fromreal(real("k"), k));
  FileRef ref;
  ASSERT_EQ(zel::files::pathobject_getfileref_name_doit(k, ref, "p.zlo", true), 0);
  EXPECT_EQ(zel::files::fileref_ispackage(ref), 1);
  EXPECT_EQ(ref.packagestate, zel::files::FILEREF_PKG_YES);
  // Renaming the folder after the first question shows that the answer is kept in the reference
  // and the disk is not asked again. A reference held across changes on disk can thus be out of
  // date.
  std::filesystem::rename(real("k/p.zlo"), real("k/gone"));
  EXPECT_EQ(zel::files::fileref_ispackage(ref), 1);  // the answer of the first test
  EXPECT_EQ(zel::files::fileref_getfiletype(ref, false), fourcc("iLaX"));
  FileRef plain;
  ASSERT_EQ(zel::files::pathobject_getfileref_name_doit(k, plain, "nodot", true), 0);
  EXPECT_EQ(zel::files::fileref_ispackage(plain), 0);
  EXPECT_EQ(zel::files::fileref_getfiletype(plain, false), fourcc("fold"));
}

TEST_F(FileRefs, ReferencesFromPathZeroTakeAbsoluteTexts) {
  touch("abs/f.txt");
  FileRef ref;
  // With path 0 the name must carry the whole path, so the bare f.txt fails below. The reference
  // is used again after two failures and must then be filled completely.
  ASSERT_EQ(zel::files::fileref_frompath(ref, 0, text("abs/f.txt").c_str()), 0);
  char name[MAX_PATH_CHARS];
  zel::files::fileref_getname(ref, name);
  EXPECT_STREQ(name, "f.txt");
  // The reference holds the file system's own path, not the text it was made from.
  EXPECT_EQ(ref.ref.path, real("abs/f.txt"));
  EXPECT_EQ(zel::files::fileref_frompath(ref, 0, "f.txt"), -1);
  EXPECT_EQ(zel::files::fileref_frompath(ref, 5, "f.txt"), -1);
  ASSERT_EQ(zel::files::fileref_frompath(ref, id("abs"), "f.txt"), 0);
  EXPECT_EQ(ref.folder, id("abs"));
}

TEST_F(FileRefs, ParsingALinkNamesTheLinkInItsOwnFolder) {
  touch("elsewhere/target.txt");
  mkdirs("here");
  link(real("elsewhere/target.txt"), "here/shortcut.txt");
  mkdirs("elsewhere/dir");
  link(real("elsewhere/dir"), "here/dirlink");
  short path = 0;
  char name[MAX_PATH_CHARS];
  // The name stays shortcut.txt and is not replaced by target.txt, so id and name together still
  // lead to the link.
  ASSERT_EQ(path_frompathname(text("here/shortcut.txt").c_str(), &path, name), 0);
  EXPECT_EQ(path, id("here"));
  EXPECT_STREQ(name, "shortcut.txt");
  EXPECT_EQ(path_exists(path, name), 1);
  // A link to a folder names that folder.
  ASSERT_EQ(path_frompathname(text("here/dirlink").c_str(), &path, name), 0);
  EXPECT_EQ(path, id("elsewhere/dir"));
  EXPECT_STREQ(name, "");
}

TEST_F(FileRefs, DatesAndSizes) {
  touch("d/f.bin", std::string(1234, 'z'));
  const short d = id("d");
  t_ptr_uint created = 0, modified = 0, accessed = 0, size = 0;
  ASSERT_EQ(path_getfiledatesandsize("f.bin", d, &created, &modified, &accessed, &size), 0);
  EXPECT_EQ(size, 1234u);
  EXPECT_GT(created, 2082844800u);
  EXPECT_GT(modified, 2082844800u);
  // The base stands for the start of 1970 in these dates; with the added seconds the value is
  // 3082844800, which is too large for a signed 32-bit integer.
  const t_ptr_uint when = 2082844800u + 1000000000u;  // 2001-09-09
  ASSERT_EQ(path_setfilemoddate("f.bin", d, when), 0);
  ASSERT_EQ(path_getfilemoddate("f.bin", d, &modified), 0);
  EXPECT_EQ(modified, when);
  ASSERT_EQ(path_getfilesize("f.bin", d, &size), 0);
  EXPECT_EQ(size, 1234u);
  ASSERT_EQ(path_getfilecreationdate("f.bin", d, &created), 0);
  EXPECT_GT(created, 0u);
  // All four start at 9, so a sum of 0 shows that the failing call cleared each of them instead of
  // leaving old values.
  created = modified = accessed = size = 9;
  EXPECT_EQ(path_getfiledatesandsize("none", d, &created, &modified, &accessed, &size), -1);
  EXPECT_EQ(created + modified + accessed + size, 0u);
  EXPECT_EQ(path_setfilemoddate("none", d, when), -1);
}

TEST_F(FileRefs, TypeInformationIsNotKeptOnLinux) {
  touch("i/f");
  const short i = id("i");
  t_fileinfo info{fourcc("TEXT"), fourcc("ttxt"), 0, 0};
  // The call succeeds for a file that exists although nothing is stored, so a result of 0 does not
  // mean that the type can be read back.
  EXPECT_EQ(path_setfileinfo("f", i, &info), 0);
  t_fileinfo back{};
  ASSERT_EQ(path_fileinfo("f", i, &back), 0);
  EXPECT_EQ(back.type, 0u);
  EXPECT_EQ(back.creator, 0u);
  EXPECT_EQ(path_setfileinfo("none", i, &info), -1);
  EXPECT_EQ(path_fileisresource("f", i), 0);
}

// The two folders differ only in case, so the test needs a file system that tells them apart.
TEST_F(FileRefs, KeysOfCaseTwinsMeetButTheFoldersStayApart) {
  mkdirs("c/Dir");
  mkdirs("c/dir");
  PathObject upper, lower;
  ASSERT_TRUE(zel::files::pathobject_fromreal(real("c/Dir"), upper));
  ASSERT_TRUE(zel::files::pathobject_fromreal(real("c/dir"), lower));
  EXPECT_EQ(zel::files::pathobject_equal(&upper, &lower), 0);
  // Two missing keys would also compare equal, hence this check first. Equal keys do not prove
  // equal paths; pathobject_equal has to look further than the key.
  ASSERT_NE(upper.key, nullptr);
  EXPECT_EQ(upper.key, lower.key);
  // Both carry freshly computed texts.
  EXPECT_EQ(upper.text, real("c/Dir"));
  EXPECT_EQ(lower.text, real("c/dir"));
  PathObject again;
  ASSERT_TRUE(zel::files::pathobject_fromreal(real("c/Dir"), again));
  EXPECT_EQ(zel::files::pathobject_equal(&upper, &again), 1);
  EXPECT_EQ(zel::files::pathobject_equal(&upper, nullptr), 0);
}

TEST_F(FileRefs, TheKeyIsTheTextReversedInLowerCase) {
  // Reversed, the text is C/bA/, and in lower case c/ba/. The last part of the path comes first in
  // the key.
  EXPECT_STREQ(zel::files::pathobject_revlowerhash("/Ab/C")->s_name, "c/ba/");
}

}  // namespace
