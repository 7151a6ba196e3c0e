/*
 * Grows and edits memory handles through the text and byte calls, then compares size and bytes
 * together. contents() copies exactly as many bytes as the handle reports, so a terminator that
 * counts towards the size shows up in the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "zel/sysmem.h"

namespace {

std::string contents(t_handle h) { return std::string(*h, (size_t)sysmem_handlesize(h)); }

}  // namespace

TEST(SysmemHandleText, TwoAppendsMakeOneTerminatedText) {
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(sysmem_appendtextptrtohand("ab", h), 0);
  ASSERT_EQ(sysmem_appendtextptrtohand("cd", h), 0);
  // The terminator is part of the size, and the second append writes over the first one's: 2 + 2 +
  // 1 = 5 bytes. The explicit length keeps the zero in the expected string.
  EXPECT_EQ(contents(h), std::string("abcd\0", 5));
  sysmem_freehandle(h);
}

TEST(SysmemHandleText, NullTerminateGrowsOnceOnly) {
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "abc", 3);
  ASSERT_EQ(sysmem_nullterminatehandle(h), 0);
  EXPECT_EQ(contents(h), std::string("abc\0", 4));
  // The last byte is already zero, so a repeated call leaves the size at 4.
  ASSERT_EQ(sysmem_nullterminatehandle(h), 0);
  EXPECT_EQ(sysmem_handlesize(h), 4);

  t_handle empty = sysmem_newhandle(0);
  ASSERT_EQ(sysmem_nullterminatehandle(empty), 0);
  EXPECT_EQ(contents(empty), std::string("\0", 1));
  sysmem_freehandle(h);
  sysmem_freehandle(empty);
}

TEST(SysmemHandleText, AppendAndPrependBytes) {
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(sysmem_ptrandhand("cd", h, 2), 0);
  ASSERT_EQ(sysmem_ptrbeforehand("ab", h, 2), 0);
  EXPECT_EQ(contents(h), "abcd");
  sysmem_freehandle(h);
}

TEST(SysmemHandleText, BadArgumentsAreRefused) {
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(sysmem_ptrandhand(nullptr, h, 2), -1);
  EXPECT_EQ(sysmem_ptrandhand("x", h, 0), -1);
  EXPECT_EQ(sysmem_ptrandhand("x", nullptr, 1), -1);
  EXPECT_EQ(sysmem_ptrbeforehand("x", h, 0), -1);
  EXPECT_EQ(sysmem_appendtextptrtohand(nullptr, h), -1);
  EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
  EXPECT_EQ(sysmem_handlesize(h), 0);
  sysmem_freehandle(h);
}

TEST(SysmemHandleText, FailedGrowthWritesNothing) {
  t_handle h = sysmem_newhandle(2);
  std::memcpy(*h, "ab", 2);
  // The failure is armed after the handle exists, so that it strikes the append's growth.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(sysmem_appendtextptrtohand("cd", h), -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(contents(h), "ab");
  sysmem_freehandle(h);
}
