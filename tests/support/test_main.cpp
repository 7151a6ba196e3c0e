// gtest main shared by every test program.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Fontconfig keeps its configuration for the life of the process, and
// JavaScriptCore the atom strings of its first global object.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.0.so\n";
}
#endif
#endif

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
