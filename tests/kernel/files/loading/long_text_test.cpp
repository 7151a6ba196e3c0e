// Texts longer than the symbol table keeps are cut to 32,767 bytes; each
// reader that knows its file says so once, naming the file, and a file whose
// texts all fit says nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;

// Runs one table of three readers (text, dictionary, patcher) over files that carry a generated
// word, once well over the limit and once just inside it. The console is the only evidence: taking
// its lines empties it, so a check sees what was printed since the previous take. The same word
// sits twice in the text and dictionary files, which makes a single warning per file a real test.
constexpr const char *kCutWarning = "texts longer than 32767 bytes were cut";

class LongText : public zel::test::LoaderWorld {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a reader opens the file.
  void write(const std::string &name, const std::string &text) { std::ofstream(real("sp/" + name)) << text; }
  std::vector<std::string> cutWarnings() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take())
      if (l.text.find(kCutWarning) != std::string::npos) out.push_back(l.text);
    return out;
  }
};

// A word no other test makes, n bytes long.
std::string word(const char *tag, size_t n) {
  std::string w = std::string("longtext") + tag;
  // Cuts or pads to exactly n bytes; the tag stays readable at the front as long as n is longer
  // than the prefix.
  w.resize(n, 'w');
  return w;
}

std::string patcher(const std::string &boxText) {
  return R"({ "patcher" : { "rect" : [ 0, 0, 100, 100 ], "boxes" : [ { "box" : { "id" : "obj-1", )"
         R"("zelclass" : "newobj", "text" : "probe )" +
         boxText + R"(", "patching_rect" : [ 10, 10, 50, 20 ] } } ], "lines" : [ ] } })";
}

TEST_F(LongText, EachReaderWarnsOnceNamingTheFile) {
  struct Row {
    const char *reader;
    std::string file;
    std::function<std::string(const std::string &)> text;
    std::function<void(const std::string &)> read;
  };
  const auto readText = [](const std::string &name) {
    t_binbuf *b = binbuf_new();
    // Gives the bare name and volume 0, so this reader depends on the default path being set in
    // the loop below, while the other two pass the volume themselves.
    EXPECT_EQ(binbuf_read(b, name.c_str(), 0, 0), 0);
    freeobject(reinterpret_cast<t_object *>(b));
  };
  const auto readDictionary = [this](const std::string &name) {
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictionary_read(name.c_str(), id("sp"), &d), 0);
    if (d) freeobject(reinterpret_cast<t_object *>(d));
  };
  const auto readPatcher = [this](const std::string &name) {
    own(jpatcher_load(name.c_str(), id("sp"), 0, nullptr));
  };
  const Row rows[] = {
      {"text", "words.txt", [](const std::string &w) { return "a " + w + " b " + w + ";\n"; }, readText},
      {"dictionary", "keys.json",
       [](const std::string &w) { return "{ \"" + w + "\" : 1, \"b\" : \"" + w + "\" }"; }, readDictionary},
      {"patcher", "box.zelpat", [](const std::string &w) { return patcher(w); }, readPatcher},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.reader);
    write(r.file, r.text(word(r.reader, 40000)));
    path_setdefault(id("sp"), 0);
    // Throws away whatever was printed before the read, so the warnings counted next belong to
    // this reader.
    console.take();
    r.read(r.file);
    EXPECT_EQ(cutWarnings(), std::vector<std::string>{r.file + ": " + kCutWarning});

    // The box text "probe <word>" stays within the limit too.
    write(r.file, r.text(word(r.reader, 32767 - 6)));
    // "probe " is 6 bytes and the word 32,761, so the box text comes to exactly 32,767, the
    // longest that is kept whole.
    r.read(r.file);
    EXPECT_TRUE(cutWarnings().empty()) << "texts within the limit are kept whole";
  }
}

}  // namespace
