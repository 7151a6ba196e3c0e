/*
 * Checks binary data kept in a dictionary as an array of three atoms: the byte length, a type
 * symbol and a string object carrying six bits per character. The stored() helper writes bytes
 * through binarydata_appendtodictionary and hands back the raw text, and
 * atomarray_decodebinarydata turns such an array into bytes again. referenceText states the format
 * bit by bit, apart from the code under test, and both the fixed table and the generated lengths
 * are compared with it. arrayOf builds arrays by hand for texts that the encoder would not write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/atomarray_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/string_internal.h"
#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

class BinaryData : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
    d_ = dictionary_new();
  }
  void TearDown() override {
    // The dictionary goes before the base fixture is torn down, the reverse of the order in SetUp.
    freeobject(reinterpret_cast<t_object *>(d_));
    ValuesTest::TearDown();
  }

  // Stores the bytes and returns the stored text.
  std::string stored(const std::vector<unsigned char> &bytes) {
    EXPECT_EQ(binarydata_appendtodictionary(reinterpret_cast<const char *>(bytes.data()), (t_atom_long)bytes.size(),
                                            gensym("data"), gensym("png"), d_),
              0);
    long count = 0;
    t_atom *atoms = nullptr;
    EXPECT_EQ(dictionary_getatoms_ext(d_, gensym("data"), 0, &count, &atoms), 0);
    // A failed EXPECT does not stop the function, so this return keeps the checks below from
    // reading atoms that are not there.
    if (count != 3) return "<not three atoms>";
    EXPECT_EQ(atoms[0].a_type, atomtype_long);
    EXPECT_EQ(atoms[0].a_w.w_long, (t_atom_long)bytes.size());
    EXPECT_EQ(atoms[1].a_w.w_sym, gensym("png"));
    EXPECT_TRUE(atomisstring(atoms + 2));
    const char *text = string_getptr(static_cast<t_string *>(atom_getobj(atoms + 2)));
    return text ? text : "<null>";
  }

  t_dictionary *d_ = nullptr;
};

// The format, one bit at a time: bit k of the stream is bit k % 8 of byte
// k / 8, and each character carries six of them, lowest first.
std::string referenceText(const std::vector<unsigned char> &bytes) {
  // The position in this string is the value: '.' is 0, 'A' is 1, 'a' is 27 and '+' is 63.
  const char *alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
  size_t bits = bytes.size() * 8;
  std::string out;
  for (size_t start = 0; start < bits; start += 6) {
    int v = 0;
    for (int b = 0; b < 6; ++b) {
      size_t k = start + (size_t)b;
      // Bits past the last byte count as zero. For one byte 0xFF the groups are 63 and 3, which
      // gives "+C".
      if (k < bits && ((bytes[k / 8] >> (k % 8)) & 1)) v |= 1 << b;
    }
    out += alphabet[v];
  }
  return out;
}

t_object *arrayOf(t_atom_long length, const char *type, const char *text) {
  t_atom atoms[3] = {L(length), S(type), objAtom(string_new(text))};
  t_atomarray *a = atomarray_new(3, atoms);
  // With this flag the array owns its string object, so freeing the array is enough.
  atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
  return reinterpret_cast<t_object *>(a);
}

// The byte 0x40 shows the bit order: only bit 6 is set, so the first character covers six zeros
// and the second has its lowest bit, giving ".A".
TEST_F(BinaryData, EncodingIsExact) {
  struct Row {
    std::vector<unsigned char> bytes;
    const char *text;
  } rows[] = {
      {{}, ""},
      {{0xFF, 0x00}, "+C."},  // groups 63, 3, 0
      {{0x00}, ".."},
      {{0x01}, "A."},
      {{0xFF}, "+C"},
      {{0x3F, 0x00, 0x00}, "+..."},
      {{0x40}, ".A"},
      {{0xFF, 0xFF, 0xFF}, "++++"},
      {{'M', 'a', 'n'}, "MEla"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(stored(r.bytes), r.text);
    // Checks the expected text by the bit rule, so a wrong row is told apart from a wrong encoder.
    EXPECT_EQ(referenceText(r.bytes), r.text) << "the table itself";
  }
}

TEST_F(BinaryData, EveryLengthMatchesTheBitRuleAndComesBack) {
  for (size_t n = 1; n <= 64; ++n) {
    SCOPED_TRACE(n);
    std::vector<unsigned char> bytes(n);
    // The length is part of the pattern, so a value left over from the previous round under the
    // same key would not match.
    for (size_t i = 0; i < n; ++i) bytes[i] = (unsigned char)(i * 37 + n * 11 + (i >> 1));
    std::string text = stored(bytes);
    // Eight bits per byte, rounded up to whole groups of six: 1 byte gives 2 characters, 3 bytes
    // give 4.
    EXPECT_EQ(text.size(), (8 * n + 5) / 6);
    EXPECT_EQ(text, referenceText(bytes));

    t_object *array = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d_, gensym("data"), &array), 0);
    char *back = nullptr;
    t_atom_long length = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata(array, &back, &length, &type), 0);
    EXPECT_EQ(length, (t_atom_long)n);
    EXPECT_EQ(type, gensym("png"));
    EXPECT_EQ(std::memcmp(back, bytes.data(), n), 0);
    // The block is exactly as long as the data, and the caller has to free it.
    EXPECT_EQ(sysmem_ptrsize(back), (t_ptr_size)n);
    sysmem_freeptr(back);
  }
}

TEST_F(BinaryData, StoringAgainReplacesAndFreesTheOldValue) {
  stored({1, 2, 3});
  t_object *first = nullptr;
  dictionary_getatomarray(d_, gensym("data"), &first);
  // The byte 4 has bit 2 set, so its first group is 4, or 'D', and the two bits left over give
  // '.'.
  EXPECT_EQ(stored({4}), "D.");
  t_object *second = nullptr;
  dictionary_getatomarray(d_, gensym("data"), &second);
  EXPECT_NE(first, second);
  EXPECT_EQ(object_isnogood(first), 1);
  EXPECT_EQ(dictionary_getentrycount(d_), 1);
}

TEST_F(BinaryData, DecodingRefusesMissingPiecesAndStrangeCharacters) {
  struct Row {
    const char *why;
    // Every row here has to be refused. Length 1 needs just the first two characters, yet the
    // slash in third place still counts.
    t_object *array;
  } rows[] = {
      {"a slash", arrayOf(2, "t", "+C/")},
      {"a bad character past the length is still checked", arrayOf(1, "t", "+C/")},
      {"a blank", arrayOf(2, "t", "+ C")},
      {"length 0", arrayOf(0, "t", "")},
      {"negative length", arrayOf(-3, "t", "+C.")},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.why);
    // The outputs start with values that are not empty, so the checks below prove that a refusal
    // clears them.
    char *bytes = reinterpret_cast<char *>(&rows);
    t_atom_long length = 9;
    t_symbol *type = gensym("x");
    EXPECT_EQ(atomarray_decodebinarydata(r.array, &bytes, &length, &type), -1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(type, nullptr);
    freeobject(r.array);
  }
  t_atom two[2] = {L(1), S("t")};
  t_atomarray *short_ = atomarray_new(2, two);
  // Three atoms are not enough; the last one has to be a string object, and here it is an integer.
  t_atom noText[3] = {L(1), S("t"), L(4)};
  t_atomarray *third = atomarray_new(3, noText);
  char *bytes = nullptr;
  t_atom_long length = 0;
  t_symbol *type = nullptr;
  EXPECT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_object *>(short_), &bytes, &length, &type), -1);
  EXPECT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_object *>(third), &bytes, &length, &type), -1);
  EXPECT_EQ(atomarray_decodebinarydata(nullptr, &bytes, &length, &type), -1);
  EXPECT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_object *>(third), nullptr, &length, &type), -1);
  freeobject(reinterpret_cast<t_object *>(short_));
  freeobject(reinterpret_cast<t_object *>(third));
}

TEST_F(BinaryData, ShortTextsLeaveZerosAndLongOnesAreCut) {
  // The length atom decides the size, not the text. "+C" holds twelve bits, enough for 0xFF and
  // four zero bits, and the rest of the four bytes is zero. For length 2, "+C.+" loses the set
  // bits of its last character, which belong to a third byte.
  struct Row {
    t_atom_long length;
    const char *text;
    std::vector<unsigned char> bytes;
  } rows[] = {
      {4, "+C", {0xFF, 0x00, 0x00, 0x00}},
      {1, "+C.+C.", {0xFF}},
      {2, "+C.+", {0xFF, 0x00}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_object *array = arrayOf(r.length, "raw", r.text);
    char *bytes = nullptr;
    t_atom_long length = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata(array, &bytes, &length, &type), 0);
    ASSERT_EQ(length, r.length);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + length), r.bytes);
    EXPECT_EQ(type, gensym("raw"));
    sysmem_freeptr(bytes);
    freeobject(array);
  }
}

TEST_F(BinaryData, RefusedStoresLeaveNothingBehind) {
  EXPECT_EQ(binarydata_appendtodictionary("ab", 2, gensym("k"), gensym("t"), nullptr), -1);
  // A null pointer is refused when the length says there are bytes, and no entry is made under the
  // key.
  EXPECT_EQ(binarydata_appendtodictionary(nullptr, 2, gensym("k"), gensym("t"), d_), -1);
  EXPECT_EQ(dictionary_getentrycount(d_), 0);
  // Null with length 0 is accepted and stores an entry with an empty text. The decoder refuses
  // such an array, as the length 0 row above shows.
  EXPECT_EQ(binarydata_appendtodictionary(nullptr, 0, gensym("k"), gensym("t"), d_), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms_ext(d_, gensym("k"), 0, &count, &atoms), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(atoms + 2))), "") << "no bytes, no characters";
}

}  // namespace
