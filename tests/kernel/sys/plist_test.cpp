// Reading XML property lists.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kernel/sys/plist_internal.h"

namespace {

TEST(PropertyList, TopLevelStringsOnly) {
  std::map<std::string, std::string> info;
  ASSERT_TRUE(zel::plist::readTopLevelStrings(
      "<plist><dict><key>A</key><string>x &amp; y</string><key>N</key><dict><key>B</key><string>no</string>"
      "</dict><key>C</key><integer>3</integer><key>D</key><string>d</string></dict></plist>",
      info));
  EXPECT_EQ(info, (std::map<std::string, std::string>{{"A", "x & y"}, {"D", "d"}}));
  std::map<std::string, std::string> none;
  EXPECT_FALSE(zel::plist::readTopLevelStrings("<plist><dict><key>A</key>", none));
  EXPECT_FALSE(zel::plist::readTopLevelStrings("<html></html>", none));
}

}  // namespace
