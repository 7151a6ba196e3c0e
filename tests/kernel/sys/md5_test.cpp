/*
 * Checks md5_hash against known digests, by explicit length, and on refused input. On success the
 * function hands out a new string that the caller frees with sysmem_freeptr; on failure it leaves
 * the caller's pointer as it was.
 */
#include "zel/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "zel/sysmem.h"

TEST(Md5, DigestsOfTheRfc1321TestSuite) {
  struct Row {
    const char *text;
    const char *digest;
  };
  const Row rows[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    char *digest = nullptr;
    ASSERT_EQ(md5_hash(r.text, std::strlen(r.text), &digest), KERR_NONE);
    EXPECT_STREQ(digest, r.digest);
    // 32 hexadecimal digits and the terminator.
    EXPECT_EQ(sysmem_ptrsize(digest), 33);
    sysmem_freeptr(digest);
  }
}

TEST(Md5, BinaryBytesAreHashedByLengthNotByTerminator) {
  // The zero sits in the middle: a hash that stopped there would see only the a, and both digests
  // would be equal.
  const char bytes[] = {'a', 0, 'b'};
  char *whole = nullptr, *first = nullptr;
  ASSERT_EQ(md5_hash(bytes, 3, &whole), KERR_NONE);
  ASSERT_EQ(md5_hash(bytes, 1, &first), KERR_NONE);
  EXPECT_STRNE(whole, first);
  EXPECT_STREQ(first, "0cc175b9c0f1b6a831c399e269772661");
  sysmem_freeptr(whole);
  sysmem_freeptr(first);
}

TEST(Md5, RefusesNothingToHashAndLeavesTheOutArgument) {
  char marker = 0;
  // The address of a local is a value no allocation returns, so any write to the out argument
  // would be noticed.
  char *digest = &marker;
  EXPECT_EQ(md5_hash(nullptr, 3, &digest), KERR_GENERIC);
  EXPECT_EQ(md5_hash("abc", 0, &digest), KERR_GENERIC);
  EXPECT_EQ(md5_hash("abc", 3, nullptr), KERR_GENERIC);
  EXPECT_EQ(digest, &marker);
  // The capture has to be in place before the failing call, which logs its message at once.
  zel::test::LogCapture log;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(md5_hash("abc", 3, &digest), KERR_OUTOFMEM);
  // Takes back a failure that was not used up, so that it cannot hit a later allocation.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 33!\n");
  EXPECT_EQ(digest, &marker);
}
