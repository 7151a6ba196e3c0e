// Signed dictionary text: the format (JSON, a line feed, the hexadecimal
// HMAC-SHA256 under the key), the round trip and the refusals.

#include "zel/jcrypto.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/data/json_testing.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/sysmem.h"

namespace zel::test {
namespace {

// The fixture owns one dictionary with a number and a symbol holding a space, so the signed JSON
// covers both kinds of value.
class SignedText : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    d = dictionary_new();
    dictionary_appendlong(d, gensym("count"), 3);
    dictionary_appendsym(d, gensym("name"), gensym("two words"));
  }
  void TearDown() override {
    object_free(d);
    ValuesTest::TearDown();
  }
  // Copies the text into a std::string and frees the kernel's buffer at once, so callers own
  // nothing. A null text becomes an empty string, and the test then fails at its own checks
  // instead of crashing here.
  std::string sign(const char *key) {
    char *text = nullptr;
    EXPECT_EQ(jcrypto_dictionarytosignedtext(d, key, &text), KERR_NONE);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
  }
  t_dictionary *d = nullptr;
};

TEST_F(SignedText, IsTheJsonTextALineFeedAndTheHexadecimalSignatureOfIt) {
  const std::string text = sign("secret");
  // The signature is hexadecimal and holds no line feed, so the last feed is the border even if
  // the JSON has feeds of its own.
  const size_t feed = text.rfind('\n');
  ASSERT_NE(feed, std::string::npos);
  EXPECT_EQ(text.substr(0, feed), writeJson(d, 0));
  const std::string signature = text.substr(feed + 1);
  // SHA-256 gives 32 bytes, written as two digits each.
  EXPECT_EQ(signature.size(), 64u);
  EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The JSON part is the same for both keys, so a difference can only come from the signature.
  EXPECT_NE(sign("other"), text);
}

TEST_F(SignedText, ReadsBackWithTheSameKey) {
  const std::string text = sign("secret");
  t_dictionary *back = nullptr;
  ASSERT_EQ(jcrypto_signedtexttodictionary(text.c_str(), "secret", &back), KERR_NONE);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(writeJson(back, 0), writeJson(d, 0));
  object_free(back);
}

TEST_F(SignedText, ARefusedTextGivesNoDictionary) {
  const std::string text = sign("secret");
  std::string changed = text;
  // The first 3 in the text is the value of count, since neither the keys nor the symbol contain a
  // digit. The text stays valid JSON and only its signature no longer fits.
  changed[changed.find("3")] = '4';
  std::string badSignature = text;
  // Swaps the last digit for one that surely differs while the length stays 64, so this row tests
  // the comparison and not the length check.
  badSignature.back() = badSignature.back() == '0' ? '1' : '0';
  struct Row {
    const char *why;
    std::string text;
    const char *key;
  } rows[] = {{"another key", text, "secreT"},
              {"a changed byte", changed, "secret"},
              {"a changed signature", badSignature, "secret"},
              {"no signature line", text.substr(0, text.rfind('\n')), "secret"},
              {"a signature cut short", text.substr(0, text.size() - 1), "secret"},
              {"an empty key", text, ""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.why);
    // A start value that is not null shows that a refusal itself clears the out argument.
    t_dictionary *back = reinterpret_cast<t_dictionary *>(1);
    EXPECT_NE(jcrypto_signedtexttodictionary(r.text.c_str(), r.key, &back), KERR_NONE);
    EXPECT_EQ(back, nullptr);
  }
}

}  // namespace
}  // namespace zel::test
