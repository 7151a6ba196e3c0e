#include "zel/sysshmem.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/kernel/sys/shared_object_testing.h"

namespace {

std::string uniqueName(const char *what) { return zel::test::uniqueSharedName("zeltest-shm-", what); }

}  // namespace

// What one process writes another sees, through a mapping of its own.
TEST(Sysshmem, AnotherProcessMapsTheSameBytes) {
  std::string name = uniqueName("share");
  t_sysshmem mem = nullptr;
  ASSERT_EQ(sysshmem_alloc(&mem, name.c_str(), 4096, 0), 0);
  ASSERT_EQ(sysshmem_getsize(mem), 4096);
  auto *bytes = static_cast<unsigned char *>(sysshmem_getptr(mem));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 4096; ++i) bytes[i] = (unsigned char)(i * 7);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        t_sysshmem other = nullptr;
        if (sysshmem_open(&other, name.c_str(), 0) != 0 || sysshmem_getsize(other) != 4096) std::_Exit(2);
        auto *seen = static_cast<unsigned char *>(sysshmem_getptr(other));
        if (seen == bytes) std::_Exit(3);  // a mapping of its own
        for (int i = 0; i < 4096; ++i)
          if (seen[i] != (unsigned char)(i * 7)) std::_Exit(4);
        seen[0] = 0xAB;
        std::_Exit(sysshmem_close(other) == 0 ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(bytes[0], 0xAB);
  // Read-only mappings see the same bytes.
  t_sysshmem reader = nullptr;
  ASSERT_EQ(sysshmem_open(&reader, name.c_str(), SYSSHMEM_READONLY), 0);
  EXPECT_EQ(static_cast<unsigned char *>(sysshmem_getptr(reader))[1], 7);
  EXPECT_EQ(sysshmem_close(reader), 0);
  EXPECT_EQ(sysshmem_close(mem), 0);
  shm_unlink(name.c_str());
}

TEST(Sysshmem, AllocatingAgainStartsAfresh) {
  std::string name = uniqueName("again");
  t_sysshmem a = nullptr, b = nullptr;
  ASSERT_EQ(sysshmem_alloc(&a, name.c_str(), 4096, 0), 0);
  std::memset(sysshmem_getptr(a), 'x', 4096);
  ASSERT_EQ(sysshmem_alloc(&b, name.c_str(), 100, 0), 0);
  EXPECT_EQ(sysshmem_getsize(b), 100);
  EXPECT_EQ(static_cast<char *>(sysshmem_getptr(b))[0], 0);
  sysshmem_close(a);
  sysshmem_close(b);
  shm_unlink(name.c_str());
}

// Only the user who made the memory may open it, whatever the umask.
TEST(Sysshmem, CreatedForTheUserOnly) {
  std::string name = uniqueName("mode");
  mode_t old = umask(0);
  t_sysshmem mem = nullptr;
  long rc = sysshmem_alloc(&mem, name.c_str(), 64, 0);
  umask(old);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(zel::test::sharedObjectMode(name), 0600);
  sysshmem_close(mem);
  shm_unlink(name.c_str());
}

TEST(Sysshmem, Failures) {
  t_sysshmem mem = reinterpret_cast<t_sysshmem>(1);
  EXPECT_EQ(sysshmem_open(&mem, uniqueName("never-made").c_str(), 0), -1);
  EXPECT_EQ(mem, nullptr);
  EXPECT_EQ(sysshmem_alloc(&mem, nullptr, 10, 0), -1);
  EXPECT_EQ(sysshmem_alloc(nullptr, "x", 10, 0), -1);
  EXPECT_EQ(sysshmem_alloc(&mem, "a/b", 10, 0), -1);
  EXPECT_EQ(sysshmem_alloc(&mem, "x", -1, 0), -1);
  // An object of size 0 has nothing to map.
  std::string empty = uniqueName("empty");
  int fd = shm_open(empty.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(sysshmem_open(&mem, empty.c_str(), 0), -1);
  shm_unlink(empty.c_str());
  EXPECT_EQ(sysshmem_close(nullptr), -1);
  EXPECT_EQ(sysshmem_getsize(nullptr), 0);
  EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
}
