#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_test_helpers.h"
#include "tests/kernel/files/path_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

// A folder of files with its path id, and a kernel with a test console.
class DictionaryFile : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ASSERT_EQ(obex_init(), KERR_NONE);
    string_initclass();
    mkdirs("docs");
    folder_ = id("docs");
    ASSERT_NE(folder_, 0);
    d_ = dictionary_new();
  }
  void TearDown() override {
    freeobject(reinterpret_cast<t_object *>(d_));
    PathWorld::TearDown();
  }
  std::string contents(const std::string &name) const {
    std::ifstream in(real("docs/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool onlyFile(const std::string &name) const {
    size_t n = 0;
    for (const auto &entry : std::filesystem::directory_iterator(real("docs"))) {
      ++n;
      if (entry.path().filename() != name) return false;
    }
    return n == 1;
  }

  TestConsole console_;
  short folder_ = 0;
  t_dictionary *d_ = nullptr;
};

class DictionaryFileStandIn : public DictionaryFile {
 protected:
  void SetUp() override {
    DictionaryFile::SetUp();
    if (!installStandInJson()) GTEST_SKIP() << "tested with the JSON classes in DictionaryFileJson";
  }
};

TEST_F(DictionaryFileStandIn, WriteReplacesTheWholeFile) {
  touch("docs/d.json", std::string(100, 'o'));
  chmod(real("docs/d.json").c_str(), 0640);
  dictionary_appendlong(d_, gensym("a"), 1);
  EXPECT_EQ(dictionary_write(d_, "d.json", folder_), 0);
  EXPECT_EQ(contents("d.json"), "{ 1 }");
  EXPECT_TRUE(onlyFile("d.json")) << "nothing is left beside the file";
  struct stat st;
  ASSERT_EQ(stat(real("docs/d.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DictionaryFileStandIn, AFailedWriteLeavesTheOldFile) {
  touch("docs/d.json", "old");
  dictionary_appendlong(d_, gensym("a"), 1);
  t_zel_err err;
  {
    FileSizeLimit limit(2);
    err = dictionary_write(d_, "d.json", folder_);
  }
  EXPECT_NE(err, 0);
  EXPECT_EQ(contents("d.json"), "old");
  EXPECT_TRUE(onlyFile("d.json"));
}

TEST_F(DictionaryFileStandIn, WriteRefusesNamesOutsideTheFolder) {
  EXPECT_EQ(dictionary_write(d_, "../escape.json", folder_), -1);
  EXPECT_FALSE(exists("escape.json"));
  std::vector<ConsoleLine> lines = console_.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, postkind_error);
  EXPECT_EQ(lines.back().text, "error -1 writing ../escape.json");
}

TEST_F(DictionaryFileStandIn, ReadHandsOutOnlyDictionaries) {
  touch("docs/dict.json", "dict");
  touch("docs/array.json", "array");
  t_dictionary *read = nullptr;
  ASSERT_EQ(dictionary_read("dict.json", folder_, &read), 0);
  ASSERT_NE(read, nullptr);
  t_atom_long a = 0;
  EXPECT_EQ(dictionary_getlong(read, gensym("a"), &a), 0);
  EXPECT_EQ(a, 1);
  freeobject(reinterpret_cast<t_object *>(read));

  read = reinterpret_cast<t_dictionary *>(d_);
  EXPECT_EQ(dictionary_read("array.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
}

TEST_F(DictionaryFileStandIn, ReadErrorsComeFromTheFileOrTheParse) {
  t_dictionary *read = nullptr;
  EXPECT_EQ(dictionary_read("missing.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(dictionary_read("x.json", folder_, nullptr), -1);

  touch("docs/bad.json", "neither");
  LogCapture log;
  EXPECT_EQ(dictionary_read("bad.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_NE(log.take().find("dictionary_read error in bad.json:\n"), std::string::npos);
}

TEST_F(DictionaryFile, YamlWithoutTheClassAnswersMinusOne) {
  if (class_findbyname(gensym("nobox"), gensym("yaml"))) GTEST_SKIP() << "a yaml class is there";
  t_dictionary *read = nullptr;
  EXPECT_EQ(dictionary_read_yaml("d.yaml", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(dictionary_write_yaml(d_, "d.yaml", folder_), -1);
  EXPECT_FALSE(exists("docs/d.yaml"));
}

}  // namespace
