// The status window's check that the framework's box class "rvx.window"
// can be made: tried again after a failure, once after a success.
#include <string>

#include "tests/engine/core/vek_testing.h"

namespace {

constexpr t_zel_err kEror = ('E' << 24) | ('R' << 16) | ('O' << 8) | 'R';

long made() { return (long)(t_ptr_int)gensym("rvxtestwindow_made")->s_thing; }

TEST(VekExterns, FailsWithoutTheBoxClassAndSucceedsOnceWithIt) {
  vek::test::startEngine();
  EXPECT_EQ(vekstatus_check_externs(), kEror);
  EXPECT_EQ(vekstatus_check_externs(), kEror);

  const std::string bundles = ZEL_TEST_BUNDLES;
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  ASSERT_EQ(path_frompathname((bundles + "/rvx.window.zlo").c_str(), &path, name), 0);
  ASSERT_EQ(external_bundleload(name, "rvx.window", path), 0);
  ASSERT_NE(class_findbyname(gensym("box"), gensym("rvx.window")), nullptr);

  EXPECT_EQ(vekstatus_check_externs(), KERR_NONE);
  EXPECT_EQ(made(), 1);
  EXPECT_EQ(vekstatus_check_externs(), KERR_NONE);
  EXPECT_EQ(made(), 1) << "a success is not repeated";
}

}  // namespace
