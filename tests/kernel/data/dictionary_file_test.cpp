#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "zel/dictionary_compare.h"
#include "tests/kernel/files/path_testing.h"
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

// JSON files through the JSON classes; expected texts come from the writer.
class DictionaryFileJson : public DictionaryFile {
 protected:
  // What the writer makes of a dictionary.
  static std::string written(t_dictionary *d) {
    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(d, &h), 0);
    std::string text = h && *h ? *h : "";
    sysmem_freehandle(h);
    return text;
  }
};

TEST_F(DictionaryFileJson, WriteReplacesTheWholeFile) {
  touch("docs/d.json", std::string(100, 'o'));
  chmod(real("docs/d.json").c_str(), 0640);
  dictionary_appendlong(d_, gensym("a"), 1);
  EXPECT_EQ(dictionary_write(d_, "d.json", folder_), 0);
  EXPECT_EQ(contents("d.json"), written(d_));
  EXPECT_TRUE(onlyFile("d.json")) << "nothing is left beside the file";
  struct stat st;
  ASSERT_EQ(stat(real("docs/d.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DictionaryFileJson, AFailedWriteLeavesTheOldFile) {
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

TEST_F(DictionaryFileJson, TextsThatReadAsSeparatorsOrPlaceholdersAreWrittenAndReadBack) {
  // The reader makes special atoms of these texts; the writer writes them
  // back as the same texts, so the file holds them again.
  const std::string text = "{ \"semi\" : \";\", \"comma\" : \",\", \"dollar\" : \"$1\", \"list\" : [ 1, \";\", \"$2x\" ] }";
  touch("docs/in.json", text);
  t_dictionary *read = nullptr;
  ASSERT_EQ(dictionary_read("in.json", folder_, &read), 0);
  t_atom a;
  ASSERT_EQ(dictionary_getatom(read, gensym("semi"), &a), 0);
  EXPECT_EQ(a.a_type, atomtype_semi);
  EXPECT_EQ(dictionary_write(read, "out.json", folder_), 0);
  t_dictionary *again = nullptr;
  ASSERT_EQ(dictionary_read("out.json", folder_, &again), 0);
  EXPECT_EQ(written(again), written(read));
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(again, gensym("list"), &count, &atoms), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(atoms[1].a_type, atomtype_semi);
  EXPECT_EQ(atoms[2].a_type, atomtype_dollsym);
  ASSERT_EQ(dictionary_getatom(again, gensym("dollar"), &a), 0);
  EXPECT_EQ(a.a_type, atomtype_dollar);
  EXPECT_EQ(a.a_w.w_long, 1);
  freeobject(reinterpret_cast<t_object *>(again));
  freeobject(reinterpret_cast<t_object *>(read));
}

TEST_F(DictionaryFileJson, WriteRefusesNamesOutsideTheFolder) {
  EXPECT_EQ(dictionary_write(d_, "../escape.json", folder_), -1);
  EXPECT_FALSE(exists("escape.json"));
  std::vector<ConsoleLine> lines = console_.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, postkind_error);
  EXPECT_EQ(lines.back().text, "error -1 writing ../escape.json");
}

TEST_F(DictionaryFileJson, ReadHandsOutOnlyDictionaries) {
  touch("docs/dict.json", "{ \"a\" : 1 }");
  touch("docs/array.json", "[ 5, \"five\" ]");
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

TEST_F(DictionaryFileJson, ReadErrorsComeFromTheFileOrTheParse) {
  t_dictionary *read = nullptr;
  EXPECT_EQ(dictionary_read("missing.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(dictionary_read("x.json", folder_, nullptr), -1);

  touch("docs/bad.json", "{ \"a\" : }");
  LogCapture log;
  EXPECT_EQ(dictionary_read("bad.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_NE(log.take().find("dictionary_read error in bad.json:\n"), std::string::npos);
}

TEST_F(DictionaryFileJson, JsonFilesRoundTrip) {
  dictionary_appendlong(d_, gensym("a"), 1);
  t_dictionary *b = dictionary_new();
  dictionary_appendlong(b, gensym("c"), 2);
  dictionary_appenddictionary(d_, gensym("b"), reinterpret_cast<t_object *>(b));
  dictionary_appendstring(d_, gensym("s"), "a \"quoted\" text");
  t_atom list[3] = {L(1), F(0.25), S("x")};
  dictionary_appendatoms(d_, gensym("l"), 3, list);
  ASSERT_EQ(dictionary_write(d_, "d.json", folder_), 0);
  const std::string head = "{\n\t\"a\" : 1,\n\t\"b\" : \t{\n\t\t\"c\" : 2\n\t}\n,\n";
  EXPECT_EQ(contents("d.json").substr(0, head.size()), head);

  t_dictionary *read = nullptr;
  ASSERT_EQ(dictionary_read("d.json", folder_, &read), 0);
  EXPECT_EQ(dictionary_entryisstring(read, gensym("s")), 1);
  EXPECT_EQ(dictionary_compare(d_, read, 0), 0);
  freeobject(reinterpret_cast<t_object *>(read));
}

TEST_F(DictionaryFileJson, AnUnfinishedFileReadsAsNoDictionary) {
  touch("docs/cut.json", "{ \"a\" : 1, \"b\" : [ 1, 2");
  t_dictionary *read = nullptr;
  EXPECT_EQ(dictionary_read("cut.json", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
}

TEST_F(DictionaryFile, YamlRoundTripKeepsOrderAndValueKinds) {
  dictionary_appendlong(d_, gensym("z"), -12);
  dictionary_appendfloat(d_, gensym("x"), 2.5);
  dictionary_appendsym(d_, gensym("sym"), gensym("42"));
  dictionary_appendstring(d_, gensym("text"), "two words: and more");
  t_atom list[3] = {L(1), S("b"), F(0.25)};
  dictionary_appendatoms(d_, gensym("list"), 3, list);
  t_atom one[1] = {L(9)};
  dictionary_appendatoms(d_, gensym("one"), 1, one);
  dictionary_appenddictionary(d_, gensym("sub"), reinterpret_cast<t_object *>(dictionary_sprintf("@n 4")));
  t_atom nothing;
  nothing.a_type = atomtype_nothing;
  nothing.a_w.w_long = 0;
  dictionary_appendatom(d_, gensym("none"), &nothing);
  ASSERT_EQ(dictionary_write_yaml(d_, "d.yaml", folder_), 0);

  t_dictionary *back = nullptr;
  ASSERT_EQ(dictionary_read_yaml("d.yaml", folder_, &back), 0) << contents("d.yaml");
  ASSERT_NE(back, nullptr);
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(back, &count, &keys);
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) names.push_back(keys[i]->s_name);
  dictionary_freekeys(back, count, keys);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "x", "sym", "text", "list", "one", "sub", "none"}));

  t_atom a;
  dictionary_getatom_unchanged(back, gensym("z"), &a);
  EXPECT_EQ(a.a_type, atomtype_long);
  EXPECT_EQ(a.a_w.w_long, -12);
  dictionary_getatom_unchanged(back, gensym("x"), &a);
  EXPECT_EQ(a.a_type, atomtype_float);
  EXPECT_EQ(dictionary_entryisstring(back, gensym("sym")), 1) << "a quoted number stays a text";
  const char *text = nullptr;
  dictionary_getstring(back, gensym("text"), &text);
  EXPECT_STREQ(text, "two words: and more");
  EXPECT_EQ(dictionary_entryisatomarray(back, gensym("one")), 1);
  dictionary_getatom_unchanged(back, gensym("none"), &a);
  EXPECT_EQ(a.a_type, atomtype_nothing);
  // Texts compare with symbols of the same text, so the rest matches
  // (nothing atoms never match).
  EXPECT_EQ(dictionary_compare(d_, back, 0), 1);
  dictionary_deleteentry(d_, gensym("none"));
  dictionary_deleteentry(back, gensym("none"));
  EXPECT_EQ(dictionary_compare(d_, back, 0), 0);
  freeobject(reinterpret_cast<t_object *>(back));
}

TEST_F(DictionaryFile, YamlAliasesThatMultiplyAreRefusedWithAnErrorNamingTheFile) {
  // Each level names the one before nine times: 9^9 values from a few
  // hundred bytes.
  std::string text = "a: &a [x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'i'; ++c) {
    const char p = (char)(c - 1);
    text += std::string(1, c) + ": &" + c + " [*" + p + ", *" + p + ", *" + p + ", *" + p + ", *" + p + ", *" + p +
            ", *" + p + ", *" + p + ", *" + p + "]\n";
  }
  ASSERT_LT(text.size(), 400u);
  touch("docs/laughs.yaml", text);
  console_.take();
  t_dictionary *read = nullptr;
  EXPECT_EQ(dictionary_read_yaml("laughs.yaml", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, postkind_error);
  EXPECT_EQ(lines.back().text,
            "laughs.yaml: YAML document makes more than 1000000 values (aliases repeat their node), not read");

  // Aliases that stay within bounds read as copies of their node, and a
  // long plain document is no concern of the bound.
  touch("docs/few.yaml", "base: &b {k: 1}\none: *b\ntwo: [*b, *b]\n");
  ASSERT_EQ(dictionary_read_yaml("few.yaml", folder_, &read), 0);
  t_object *one = nullptr;
  EXPECT_EQ(dictionary_getdictionary(read, gensym("one"), &one), 0);
  freeobject(reinterpret_cast<t_object *>(read));
  std::string plain = "list: [";
  for (int i = 0; i < 1200000; ++i) plain += i ? ",1" : "1";
  plain += "]\n";
  touch("docs/plain.yaml", plain);
  read = nullptr;
  ASSERT_EQ(dictionary_read_yaml("plain.yaml", folder_, &read), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(read, gensym("list"), &count, &atoms), 0);
  EXPECT_EQ(count, 1200000);
  freeobject(reinterpret_cast<t_object *>(read));
}

TEST_F(DictionaryFile, YamlNestedTooDeeplyIsRefused) {
  for (size_t depth : {600u, 100000u}) {
    SCOPED_TRACE(depth);
    touch("docs/deep.yaml", "a: " + std::string(depth, '[') + std::string(depth, ']') + "\n");
    t_dictionary *read = nullptr;
    EXPECT_EQ(dictionary_read_yaml("deep.yaml", folder_, &read), -1);
    EXPECT_EQ(read, nullptr);
  }
}

TEST_F(DictionaryFile, YamlReadsPlainScalarsByTheirLook) {
  touch("docs/p.yaml", "a: 3\nb: -0.5\nc: true\nd: plain words\ne: [1, [2, 3], {k: v}]\nf: ~\n");
  t_dictionary *read = nullptr;
  ASSERT_EQ(dictionary_read_yaml("p.yaml", folder_, &read), 0);
  t_atom_long a = 0, c = 0;
  double b = 0;
  dictionary_getlong(read, gensym("a"), &a);
  dictionary_getfloat(read, gensym("b"), &b);
  dictionary_getlong(read, gensym("c"), &c);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, -0.5);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(dictionary_entryisstring(read, gensym("d")), 1);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_get_ext2(read, gensym("e[2]::k"), &count, &atoms, nullptr, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atoms[0].a_w.w_sym, gensym("v"));
  freeobject(reinterpret_cast<t_object *>(read));
}

TEST_F(DictionaryFile, YamlRefusesWhatIsNoMapping) {
  touch("docs/list.yaml", "- 1\n- 2\n");
  touch("docs/broken.yaml", "a: [1, 2\n");
  t_dictionary *read = reinterpret_cast<t_dictionary *>(&read);
  EXPECT_EQ(dictionary_read_yaml("list.yaml", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  LogCapture log;
  EXPECT_EQ(dictionary_read_yaml("broken.yaml", folder_, &read), -1);
  EXPECT_EQ(read, nullptr);
  EXPECT_NE(log.take().find("dictionary_yamlread error in broken.yaml"), std::string::npos);
  EXPECT_EQ(dictionary_read_yaml("missing.yaml", folder_, &read), -1);
}

TEST_F(DictionaryFile, AFailedYamlWriteLeavesTheOldFile) {
  touch("docs/d.yaml", "old");
  dictionary_appendlong(d_, gensym("a"), 1);
  t_zel_err err;
  {
    FileSizeLimit limit(2);
    err = dictionary_write_yaml(d_, "d.yaml", folder_);
  }
  EXPECT_NE(err, 0);
  EXPECT_EQ(contents("d.yaml"), "old");
  EXPECT_TRUE(onlyFile("d.yaml"));
  EXPECT_EQ(dictionary_write_yaml(d_, "../out.yaml", folder_), -1);
  EXPECT_FALSE(exists("out.yaml"));
}

}  // namespace
