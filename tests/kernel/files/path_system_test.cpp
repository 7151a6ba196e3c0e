// System texts of paths: URLs, "/Volumes" texts, native texts, and the
// volumes read from the mount table.
#include <gtest/gtest.h>

#include <string>

#include "kernel/files/locatefile_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"

namespace {

using SystemTexts = zel::test::PathWorld;

TEST_F(SystemTexts, UrlsOfFilesOnTheSearchPath) {
  touch("web/my file.txt");
  ASSERT_EQ(path_addpath(id("web"), 0, 0), 0);
  // Until the search-path cache exists, the search path is walked only when
  // slow but complete searching is on.
  zel::files::locate::setSlowButCompleteSearching(true);
  struct Off {
    ~Off() { zel::files::locate::setSlowButCompleteSearching(false); }
  } off;
  char url[MAX_PATH_CHARS];
  ASSERT_EQ(path_tourl("my file.txt", url), 0);
  EXPECT_EQ(std::string(url), "file://" + real("web") + "/my%20file.txt");
  ASSERT_EQ(path_tourl("my file.txt#part?q", url), 0);
  EXPECT_EQ(std::string(url), "file://" + real("web") + "/my%20file.txt#part?q");
  ASSERT_EQ(path_tourl("my file.txt?a=1", url), 0);
  EXPECT_EQ(std::string(url), "file://" + real("web") + "/my%20file.txt?a=1");
  EXPECT_EQ(path_tourl("absent.txt", url), -1);
}

TEST_F(SystemTexts, AbsoluteSystemTextsPutVolumesUnderVolumes) {
  mountVolumes({{"Data", "data"}});
  touch("data/x");
  short data = 0;
  char name[MAX_PATH_CHARS], out[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname("Data:/", &data, name), 0);
  ASSERT_EQ(path_toabsolutesystempath(data, "x", out), 0);
  EXPECT_STREQ(out, "/Volumes/Data/x");
  ASSERT_EQ(path_toabsolutesystempath(data, "new", out), 0);  // need not exist
  EXPECT_STREQ(out, "/Volumes/Data/new");
  ASSERT_EQ(path_toabsoluteplatformpath(data, "x", out, 0), 0);
  EXPECT_STREQ(out, "/Volumes/Data/x");
  EXPECT_NE(path_toabsoluteplatformpath(data, "new", out, 0), 0);
  ASSERT_EQ(path_toabsoluteplatformpath(data, "new", out, 1), 0);
  EXPECT_STREQ(out, "/Volumes/Data/new");
  mkdirs("plain");
  ASSERT_EQ(path_toabsoluteplatformpath(id("plain"), "", out, 0), 0);
  EXPECT_EQ(std::string(out), real("plain"));
}

TEST_F(SystemTexts, PathTestPostsItsResult) {
  touch("d/f");
  path_setdefault(id("d"), 0);
  zel::test::TestConsole console;
  path_test("f");
  path_test("none");
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "result is 0");
  EXPECT_EQ(lines[1].text, "filename is " + text("d/f") + " and vol is 0");
  EXPECT_EQ(lines[2].text, "result is -1");
}

TEST(Volumes, MountsBecomeVolumesNamedAfterTheirFolders) {
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sdb1 /media/ann/Stick vfat rw 0 0\n"
      "/dev/sdc1 /run/media/ann/My\\040Disk ext4 rw 0 0\n"
      "/dev/sdd1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sde1 /mnt/deep/er ext4 rw 0 0\n"         // not directly under /mnt
      "/dev/sdf1 /media/bob/Other vfat rw 0 0\n"     // another user's
      "/dev/sdg1 /mnt/Stick ext4 rw 0 0\n"           // the name is taken
      "/dev/sdh1 /mnt/Root ext4 rw 0 0\n"            // the boot volume's name
      "/dev/sdi1 /mnt/a:b ext4 rw 0 0\n"             // could not head a path text
      "/dev/sdj1 /mnt/desktop vfat rw 0 0\n"         // texts read it as the Desktop
      "/dev/sdk1 /mnt/TRV vfat rw 0 0\n"             // ... and as the support folder
      "/dev/sdl1 /mnt/DESKTOP vfat rw 0 0\n"         // an ordinary name
      "tmpfs /tmp tmpfs rw 0 0\n";
  const auto vols = zel::files::platform::volumesFromMounts(mounts, "ann");
  ASSERT_EQ(vols.size(), 4u);
  EXPECT_EQ(vols[0].name, "Stick");
  EXPECT_EQ(vols[0].mount, "/media/ann/Stick");
  EXPECT_EQ(vols[1].name, "My Disk");
  EXPECT_EQ(vols[1].mount, "/run/media/ann/My Disk");
  EXPECT_EQ(vols[2].name, "backup");
  EXPECT_EQ(vols[3].name, "DESKTOP");
  EXPECT_TRUE(zel::files::platform::volumesFromMounts("", "ann").empty());
  EXPECT_TRUE(zel::files::platform::volumesFromMounts("garbage\n\n x", "").empty());
}

}  // namespace
