// "maketzdv": the device document's blocks, byte for byte, the name of the
// target, replacing an older document, and what is refused.
#include "uikit/fileutils_internal.h"
#include "app/zelobj_internal.h"
#include "app/zelapp_jpatcher.h"
#include "tests/support/shown_patchers.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"
#include "uikit/jdialog.h"

namespace zel::test {
namespace {

// Sends "maketzdv" for small source files and reads the written document back as raw bytes. The
// document is a row of blocks, each a four-letter tag, a four-byte length with the low byte first,
// and the data: the device type, an annotation if one was given, then the patcher. The arguments
// go in the order type word, file name, folder id and annotation, and may stop early. Dialogs are
// suppressed during a test, so a message that lacks its file name cannot wait for a user.
std::string le32(uint32_t n) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += (char)((n >> (8 * i)) & 0xFF);
  return out;
}

class MakeTzdv : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    m_obj_init();
    jdialog_setsuppress(1);
    touch("sp/Foo.zelpat", body);
  }
  void TearDown() override {
    jdialog_setsuppress(0);
    LoaderWorld::TearDown();
  }
  void make(std::vector<t_atom> atoms) {
    object_method_typed(&zel::app::instance()->ob, gensym("maketzdv"), (long)atoms.size(), atoms.data(), nullptr);
  }
  static t_atom s(const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
  }
  static t_atom l(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  std::string read(const std::string &rel) {
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string body = R"({"patcher":{"boxes":[]}})";
};

TEST_F(MakeTzdv, AMidiDeviceHoldsTheTypeAndTheFile) {
  make({s("midi"), s("Foo.zelpat")});
  const std::string doc = read("sp/Foo.tzdv");
  EXPECT_EQ(doc, "tzpf" + le32(4) + "mmmm" + "ptch" + le32((uint32_t)body.size()) + body);
  // Two block heads of 8 bytes and the 4 bytes of the type make 20. The body has 24 bytes, so the
  // document has 44.
  EXPECT_EQ(doc.size(), body.size() + 20);
}

TEST_F(MakeTzdv, TypeWordsChooseTheDeviceType) {
  const struct {
    const char *word, *type;
  } rows[] = {{"", "aaaa"},  {"audio", "aaaa"}, {"a", "aaaa"},
              {"m", "mmmm"}, {"instrument", "iiii"}, {"i", "iiii"},
              {"notealgorithm_generator", "nagg"}, {"notealgorithm_transformation", "natt"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.word);
    make({s(row.word), s("Foo.zelpat")});
    // Skips the tag and the length of the first block, 4 bytes each, to reach the type. The rows
    // write to the same target, so each one also replaces the document of the row before.
    EXPECT_EQ(read("sp/Foo.tzdv").substr(8, 4), row.type);
  }
}

TEST_F(MakeTzdv, AnAnnotationComesBeforeThePatcher) {
  make({s("i"), s("Foo.zelpat"), l(id("sp")), s("my_synth")});
  const std::string doc = read("sp/Foo.tzdv");
  // The length 9 counts the closing zero byte, which has to be appended as a string of its own
  // because a literal would lose it.
  const std::string anno = "anno" + le32(9) + std::string("my_synth", 8) + std::string(1, '\0');
  EXPECT_EQ(doc, "tzpf" + le32(4) + "iiii" + anno + "ptch" + le32((uint32_t)body.size()) + body);
  // Three block heads make 24 and the type another 4, hence 28; with 9 for the annotation and 24
  // for the body the document has 61 bytes.
  EXPECT_EQ(doc.size(), body.size() + 9 + 28);
}

TEST_F(MakeTzdv, AFileNameAsFirstAtomMakesAnAudioDevice) {
  make({s("Foo.zelpat")});
  EXPECT_EQ(read("sp/Foo.tzdv").substr(8, 4), "aaaa");
}

TEST_F(MakeTzdv, ANameWithoutADotGetsTheSuffixAfterTheWholeName) {
  touch("sp/Bare", body);
  make({s("a"), s("Bare"), l(id("sp"))});
  EXPECT_TRUE(exists("sp/Bare.tzdv"));
}

TEST_F(MakeTzdv, AnOlderDocumentIsReplacedByTheNewSize) {
  // The older file is far longer than the new 44 bytes, so a document written over it without
  // being cut would keep its tail and show in the size.
  touch("sp/Foo.tzdv", std::string(5000, 'x'));
  make({s("midi"), s("Foo.zelpat")});
  EXPECT_EQ(read("sp/Foo.tzdv").size(), body.size() + 20);
}

TEST_F(MakeTzdv, AnEmptySourceWritesNothing) {
  touch("sp/Empty.zelpat", "");
  make({s("a"), s("Empty.zelpat"), l(id("sp"))});
  EXPECT_FALSE(exists("sp/Empty.tzdv"));
}

TEST_F(MakeTzdv, ATargetThatCannotBeWrittenIsSaidAndWhatIsThereKept) {
  touch("ro/Foo.zelpat", body);
  touch("ro/Foo.tzdv/inside", "old");  // a folder stands where the document would go
  TestConsole console;
  make({s("a"), s("Foo.zelpat"), l(id("ro"))});
  bool said = false;
  for (const ConsoleLine &line : console.lines())
    said |= line.text.find("Could not open Foo.tzdv for writing") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(read("ro/Foo.tzdv/inside"), "old");
}

TEST_F(MakeTzdv, OpentzdvMakesATestDeviceOfTheDocument) {
  make({s("midi"), s("Foo.zelpat")});
  ASSERT_TRUE(exists("sp/Foo.tzdv"));
  zel::test::ShownPatchers<zelapp_jpatcher> shown;
  t_atom a = s("Foo.tzdv");
  object_method_typed(&zel::app::instance()->ob, gensym("opentzdv"), 1, &a, nullptr);
  EXPECT_EQ(shown.count(), 1) << "a patcher made of it and shown";
}

TEST_F(MakeTzdv, ACancelledDialogWritesNothing) {
  // Without a file name the message has to ask for one, and the suppressed dialog counts as
  // cancelled.
  make({s("midi")});
  EXPECT_FALSE(exists("sp/Foo.tzdv"));
}

}  // namespace
}  // namespace zel::test
