// The patcher's symbols by text: a buffer reused for another text gives the
// new text's symbol, never the one cached for its address.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "patcher/jpatcher_internal.h"

namespace zel::test {
namespace {

using zel::patcher::sym;

TEST(PatcherSym, AReusedBufferGivesTheSymbolOfItsCurrentText) {
  char buffer[32];
  for (const char *text : {"alpha", "beta", "", "alphabet", "alpha"}) {
    std::strcpy(buffer, text);
    EXPECT_EQ(sym(buffer), gensym(text)) << text;
    EXPECT_EQ(sym(buffer), gensym(text)) << text << " (cached)";
  }
  EXPECT_EQ(sym(nullptr), gensym(""));
  EXPECT_EQ(sym("patching_rect"), gensym("patching_rect"));
}

TEST(PatcherSym, EachThreadKeepsItsOwnCache) {
  char buffer[16];
  std::strcpy(buffer, "left");
  ASSERT_EQ(sym(buffer), gensym("left"));
  t_symbol *there = nullptr;
  std::thread([&] {
    std::strcpy(buffer, "right");
    there = sym(buffer);
  }).join();
  EXPECT_EQ(there, gensym("right"));
  EXPECT_EQ(sym(buffer), gensym("right")) << "the text changed under this thread's entry";
}

}  // namespace
}  // namespace zel::test
