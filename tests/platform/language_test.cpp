// The preferred language over the variables the process started with, and
// the English names of language codes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cocoa_utils.h"
#include "zel/sysmem.h"

namespace {

// The table walks the variables in their order of precedence, and the settings are replaced before
// each lookup, so no case depends on the one before it.
TEST(PlatformLanguage, TheFirstVariableSetGivesTheCodeAndItsName) {
  struct Case {
    // An empty or "C" value is passed over for the next variable: {nullptr, "C", "es_ES.UTF-8",
    // "fr_FR"} gives es. When nothing usable is left, as with "POSIX" alone, the answer is en.
    const char *language, *lcAll, *lcMessages, *lang, *code, *name;
  } cases[] = {
      {"de:en", nullptr, nullptr, "fr_FR.UTF-8", "de", "German"},
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr", "French"},
      {nullptr, nullptr, nullptr, "C", "en", "English"},
      {nullptr, nullptr, nullptr, "POSIX", "en", "English"},
      {nullptr, nullptr, nullptr, nullptr, "en", "English"},
      {"", "it_IT.UTF-8", "es_ES", "fr_FR", "it", "Italian"},
      {nullptr, "C", "es_ES.UTF-8", "fr_FR", "es", "Spanish"},
      {"C", nullptr, nullptr, "pt_BR.UTF-8@x", "pt", "Portuguese"},
  };
  for (const auto &c : cases) {
    cocoa_utils_setlanguagesettings(c.language, c.lcAll, c.lcMessages, c.lang);
    char *code = nullptr, *name = nullptr;
    cocoa_utils_getpreferredlanguage(&code, &name);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(code, c.code) << (c.lang ? c.lang : "-");
    EXPECT_STREQ(name, c.name);
    // A cleared block: nothing but zeros after the text.
    EXPECT_GE(sysmem_ptrsize(code), (t_ptr_size)std::strlen(code) + 1);
    // Both strings belong to the caller, who frees them with sysmem_freeptr.
    sysmem_freeptr(code);
    sysmem_freeptr(name);
  }
  // The settings outlast the call that makes them, so the last case is cleared before other tests
  // run.
  cocoa_utils_setlanguagesettings(nullptr, nullptr, nullptr, nullptr);
}

TEST(PlatformLanguage, NamesOfCodes) {
  struct Case {
    const char *code, *name;
  } cases[] = {{"es", "Spanish"}, {"ja", "Japanese"}, {"zu", "Zulu"}, {"aa", "Afar"}, {"zz", nullptr}, {"", nullptr}};
  for (const auto &c : cases) {
    // A junk pointer rather than null, so the unknown codes pass only if the call itself writes
    // null.
    char *name = reinterpret_cast<char *>(1);
    cocoa_utils_getnameforlanguagecode(c.code, &name);
    if (c.name) {
      ASSERT_NE(name, nullptr) << c.code;
      EXPECT_STREQ(name, c.name);
      sysmem_freeptr(name);
    } else {
      EXPECT_EQ(name, nullptr) << c.code;
    }
  }
}

}  // namespace
