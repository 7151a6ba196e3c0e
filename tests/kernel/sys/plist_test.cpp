// Reading XML property lists.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kernel/sys/plist_internal.h"

namespace {

// Only strings directly in the outer dictionary count: B is nested and C is an integer, so both
// are skipped, and D shows that reading goes on after them. Entities are decoded. Text that breaks
// off, or has another root element, makes the call fail.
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

namespace {

// Strings are collected at two levels. In P the integer, the deeper dictionary and the array are
// passed over, and z after them is still found. E is empty but gets an entry, while the array L
// gets none.
TEST(PropertyList, StringsOfDictionariesOneLevelDown) {
  zel::plist::List list;
  ASSERT_TRUE(zel::plist::read(
      "<plist><dict><key>A</key><string>a</string>"
      "<key>P</key><dict><key>x</key><string>1</string><key>n</key><integer>2</integer>"
      "<key>deep</key><dict><key>y</key><string>no</string></dict>"
      "<key>arr</key><array><string>no</string></array><key>z</key><string>3</string></dict>"
      "<key>L</key><array><dict><key>q</key><string>no</string></dict></array>"
      "<key>E</key><dict/><key>B</key><string>b</string></dict></plist>",
      list));
  EXPECT_EQ(list.strings, (zel::plist::Strings{{"A", "a"}, {"B", "b"}}));
  EXPECT_EQ(list.dictionaries,
            (std::map<std::string, zel::plist::Strings>{{"P", {{"x", "1"}, {"z", "3"}}}, {"E", {}}}));
}

// With no key before it, the inner dictionary has no name to be stored under; reading carries on
// with A.
TEST(PropertyList, ADictionaryWithoutItsKeyIsSkipped) {
  zel::plist::List list;
  ASSERT_TRUE(zel::plist::read(
      "<plist><dict><dict><key>x</key><string>1</string></dict><key>A</key><string>a</string></dict></plist>", list));
  EXPECT_TRUE(list.dictionaries.empty());
  EXPECT_EQ(list.strings, (zel::plist::Strings{{"A", "a"}}));
}

}  // namespace
