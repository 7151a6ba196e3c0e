/*
 * Takes values through the JSON reader, the writer, the compressed text form and the blob calls,
 * and checks that they come back as they should. Values are compared as typed dumps, in which
 * kind, order and text all count. A Parsed result holds its value until release(), so dumps and
 * rewrites are taken before that call. The last test feeds broken text to live objects, which must
 * keep their content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kernel/data/json_testing.h"
#include "zel/compression.h"

namespace {

using namespace zel::test;

class JsonRoundTrip : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
  }
};

// Binary mode keeps the line ends as stored, which a byte for byte comparison needs. A file that
// cannot be opened gives an empty string and no error, so the caller has to notice that itself.
std::string fixture(const std::string &name) {
  const char *dir = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(dir ? dir : "tests/fixtures") + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The dump does not escape texts, so the quotes around main stand bare inside the name. The size
// of big is 2^53 + 1, which a double cannot hold: reading integers through doubles would change
// its last digit. In special, a bare comma is the comma atom and a quoted one after T is a text.
const char kPatcherDump[] =
    "{patcher:{fileversion:L1,rect:[F34,F79,F640.5,F-480.25],name:T\"caf\xC3\xA9 \"main\"\tpatch\n\","
    "gain:F9.9999999999999995e-07,big:L-9007199254740993,none:N,"
    "special:[;,,,$1,$$2x,T\",\",T\";\",T\"$1\",T\"$\"],empty:{},nothing:[],"
    "boxes:[{box:{id:T\"obj-1\",zelclass:T\"newobj\",patching_rect:[F10,F20,F30,F22],text:T\"metro 100\"}},"
    "{box:{id:T\"obj-2\",outlettype:[T\"\",T\"bang\"]}}],lines:[[T\"obj-1\",L0],[T\"obj-2\",L1]]}}";

TEST_F(JsonRoundTrip, APatcherReadsWritesAndReadsTheSame) {
  const std::string text = fixture("json/patcher.json");
  ASSERT_FALSE(text.empty());
  Parsed first = parseJson(text);
  ASSERT_EQ(first.err, 0) << first.message;
  EXPECT_EQ(dump(first.value), kPatcherDump);
  t_zel_err err = 0;
  std::string written = writeJson(first.dict(), 1, &err);
  EXPECT_EQ(err, 0) << "the special atoms are written as strings, the document whole";
  EXPECT_EQ(written, text) << "the file is written back byte for byte";
  Parsed second = parseJson(written);
  ASSERT_EQ(second.err, 0);
  EXPECT_EQ(dump(second.value), dump(first.value));
  // Format 0 has to give a single line. The name holds a line feed of its own, so this also checks
  // that the writer escapes it inside strings.
  std::string oneLine = writeJson(first.dict(), 0);
  EXPECT_EQ(oneLine.find('\n'), std::string::npos);
  EXPECT_EQ(parsedDump(oneLine), kPatcherDump);
  first.release();
  second.release();
}

TEST_F(JsonRoundTrip, EveryKindTheWriterWritesComesBack) {
  t_dictionary *d = dictionary_new();
  t_atom nothing;
  nothing.a_type = atomtype_nothing;
  nothing.a_w.w_obj = nullptr;
  dictionary_appendatom(d, gensym("nothing"), &nothing);
  dictionary_appendlong(d, gensym("long"), -1234567890123LL);
  dictionary_appendfloat(d, gensym("float"), 0.125);
  dictionary_appendsym(d, gensym("symbol"), gensym("sym \"q\" \\ /"));
  // This symbol and the string ";" below have the same characters as the comma and semicolon atoms
  // in specials. The symbol must come back as a text (T, as symbols do here) and the atoms as
  // atoms.
  dictionary_appendsym(d, gensym("comma symbol"), gensym(","));
  dictionary_appendstring(d, gensym("string"), "line\nbreak\ttab\x01");
  dictionary_appendstring(d, gensym("semi string"), ";");
  t_atom specials[] = {T(atomtype_semi), T(atomtype_comma), D(7), DS("3name"), L(1)};
  dictionary_appendatoms(d, gensym("specials"), 5, specials);
  t_dictionary *sub = dictionary_new();
  dictionary_appendfloat(sub, gensym("x"), -2.5);
  dictionary_appenddictionary(d, gensym("sub"), reinterpret_cast<t_object *>(sub));
  // An array of one atom must stay an array, [L5] and not L5, and an array of no atoms must come
  // back as [].
  t_atom one = L(5);
  dictionary_appendatoms(d, gensym("single"), 1, &one);
  dictionary_appendatoms(d, gensym("none"), 0, nullptr);
  dictionary_appendstring(d, gensym("\xE2\x82\xAC key"), "\xF0\x9F\x98\x80");
  const std::string expected =
      "{nothing:N,long:L-1234567890123,float:F0.125,symbol:T\"sym \"q\" \\ /\",comma symbol:T\",\","
      "string:T\"line\nbreak\ttab\x01\",semi string:T\";\",specials:[;,,,$7,$$3name,L1],sub:{x:F-2.5},"
      "single:[L5],none:[],\xE2\x82\xAC key:T\"\xF0\x9F\x98\x80\"}";
  for (long format : {1L, 0L}) {
    SCOPED_TRACE(format);
    std::string text = writeJson(d, format);
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0) << p.message;
    EXPECT_EQ(dump(p.value), expected);
    EXPECT_EQ(writeJson(p.dict(), format), text) << "a read text is written back unchanged";
    p.release();
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

// The compressed text's lines, split at carriage returns.
std::vector<std::string> crLines(const std::string &text) {
  // Two carriage returns in a row give an empty line. Characters after the last one are not
  // returned; they only make the check at the end fail.
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  EXPECT_TRUE(line.empty()) << "every line ends with a carriage return";
  return out;
}

TEST_F(JsonRoundTrip, APatcherTravelsAsCompressedText) {
  Parsed patcher = parseJson(fixture("json/patcher.json"));
  ASSERT_EQ(patcher.err, 0);
  std::string json = writeJson(patcher.dict(), 1);
  t_handle packed = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.data(), (t_ptr_size)json.size(), packed), 0);
  const std::string text = *packed;
  sysmem_freehandle(packed);

  std::vector<std::string> lines = crLines(text);
  // Two opening lines, two closing lines and at least two of body. Stopping here otherwise keeps
  // size() - 2 from wrapping and leaves the damage below a second body line to work on.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "<pre><code>");
  EXPECT_EQ(lines[1], "----------begin_zel5_patcher----------");
  EXPECT_EQ(lines[lines.size() - 2], "-----------end_zel5_patcher-----------");
  EXPECT_EQ(lines.back(), "</code></pre>");
  const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
  for (size_t i = 2; i + 2 < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(lines[i].size(), 60u);
    EXPECT_GE(lines[i].size(), 1u);
    if (i + 3 < lines.size()) EXPECT_EQ(lines[i].size(), 60u) << "only the last body line is shorter";
    EXPECT_EQ(lines[i].find_first_not_of(alphabet), std::string::npos);
  }

  // Copies the result before freeing the handle and leaves *out alone on failure, so the error
  // code must be looked at first.
  auto unpack = [](const std::string &in, std::string *out) {
    t_handle h = sysmem_newhandle(0);
    t_zel_err err = compression_decompressjson(in.data(), (t_ptr_size)in.size(), h);
    if (err == 0) *out = *h;
    sysmem_freehandle(h);
    return err;
  };
  std::string back;
  ASSERT_EQ(unpack(text, &back), 0);
  EXPECT_EQ(back, json);
  EXPECT_EQ(parsedDump(back), dump(patcher.value));

  // Damage anywhere in the body fails, in the text or in the JSON after it.
  size_t body = text.find('\r', text.find("begin_zel5")) + 1;
  size_t bodyEnd = text.find("-----------end");
  std::vector<std::string> damaged;
  std::string flipped = text;
  // A full body line takes 61 bytes with its carriage return, so offset 70 is the tenth character
  // of the second line. A, or B where A stood, always changes it yet stays within the alphabet.
  flipped[body + 70] = flipped[body + 70] == 'A' ? 'B' : 'A';
  damaged.push_back(flipped);
  damaged.push_back(text.substr(0, body) + text.substr(body + 61));  // a body line lost
  damaged.push_back(text.substr(0, bodyEnd - 10) + text.substr(bodyEnd));  // the end cut short
  for (const std::string &bad : damaged) {
    std::string out;
    t_zel_err err = unpack(bad, &out);
    if (err == 0) {
      Parsed p = parseJson(out);
      EXPECT_EQ(p.err, -1) << "damaged text must not read as a patcher";
      p.release();
    }
    EXPECT_NE(err, 0);
  }
  patcher.release();
}

TEST_F(JsonRoundTrip, BlobBridgesRefuseBrokenTextAndChangeNothing) {
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("b"), "two");
  t_atom a = objAtom(d);
  // The last text holds a complete object before its stray x, so it fails here if the dictionary
  // is replaced before the whole text has been read.
  for (const char *bad : {"{\"a\":", "{\"a\":[1,{}", "{\"a\" 1}", "{}x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dictionary_deserializeblob(d, 0, bad), -1);
    EXPECT_EQ(dump(a), "{b:T\"two\"}");
  }
  t_atom atoms[] = {L(1), F(2.5), S("x")};
  t_atomarray *x = atomarray_new(3, atoms);
  t_atom b = objAtom(x);
  for (const char *bad : {"[1, 2", "[[1]", "[1]]"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(atomarray_deserializeblob(x, 0, bad), -1);
    EXPECT_EQ(dump(b), "[L1,F2.5,S\"x\"]");
  }
  EXPECT_EQ(atomarray_deserializeblob(x, 0, "[\"y\", [4, {\"k\":\"v\"}]]"), 0);
  EXPECT_EQ(dump(b), "[S\"y\",[L4,{k:T\"v\"}]]") << "only the top level's texts become symbols";
  // The mask leaves other flags out of the comparison. The test frees only x, so x has to take the
  // nested array and dictionary with it.
  EXPECT_EQ(atomarray_getflags(x) & ATOMARRAY_FLAG_FREECHILDREN, ATOMARRAY_FLAG_FREECHILDREN)
      << "the nested values it took over are its own";
  freeobject(reinterpret_cast<t_object *>(x));
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
