#include "zel/syssem.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>

#include <string>

#include "tests/kernel/sys/shared_object_testing.h"

namespace {

std::string uniqueName(const char *what) { return zel::test::uniqueSharedName("zeltest-", what); }

}  // namespace

TEST(Syssem, CountsAcrossOpenings) {
  std::string name = uniqueName("count");
  t_syssem a = nullptr, b = nullptr;
  ASSERT_EQ(syssem_create(&a, name.c_str(), 0, 2), 0);
  ASSERT_EQ(syssem_open(&b, name.c_str()), 0);
  EXPECT_EQ(syssem_trywait(b), 0);
  EXPECT_EQ(syssem_wait(a), 0);
  EXPECT_EQ(syssem_trywait(a), -1);  // at 0
  EXPECT_EQ(syssem_post(a), 0);
  EXPECT_EQ(syssem_trywait(b), 0);
  // Creating again starts a new semaphore with the new value.
  t_syssem c = nullptr;
  ASSERT_EQ(syssem_create(&c, name.c_str(), 0, 1), 0);
  EXPECT_EQ(syssem_trywait(c), 0);
  EXPECT_EQ(syssem_trywait(c), -1);
  EXPECT_EQ(syssem_close(a), 0);
  EXPECT_EQ(syssem_close(b), 0);
  EXPECT_EQ(syssem_close(c), 0);
  sem_unlink(name.c_str());
}

// Only the user who made a semaphore may open it, whatever the umask.
TEST(Syssem, CreatedForTheUserOnly) {
  std::string name = uniqueName("mode");
  mode_t old = umask(0);
  t_syssem s = nullptr;
  long rc = syssem_create(&s, name.c_str(), 0, 0);
  umask(old);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(zel::test::sharedObjectMode("sem." + name), 0600);
  syssem_close(s);
  sem_unlink(name.c_str());
}

TEST(Syssem, BadArguments) {
  t_syssem s = reinterpret_cast<t_syssem>(1);
  EXPECT_EQ(syssem_open(&s, uniqueName("never-made").c_str()), -1);
  EXPECT_EQ(s, nullptr);
  s = reinterpret_cast<t_syssem>(1);
  EXPECT_EQ(syssem_create(&s, nullptr, 0, 1), -1);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(syssem_create(nullptr, "x", 0, 1), -1);
  EXPECT_EQ(syssem_create(&s, "a/b", 0, 1), -1);
  EXPECT_EQ(syssem_wait(nullptr), -1);
  EXPECT_EQ(syssem_trywait(nullptr), -1);
  EXPECT_EQ(syssem_post(nullptr), -1);
  EXPECT_EQ(syssem_close(nullptr), 0);
}
