// Messages of "zel" that meet the program's folders: the legacy box colours
// ("boxcolor", "getboxcolor", the colour file written into the settings
// folder and read at the next start) and the application path.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/preferences_testing.h"
#include "zel/boxcolor.h"

namespace {

using zel::test::PrefsTest;

class ZelSettingsFolder : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    reply = zel::test::newRecorder();
    owned.push_back(reply);
    sym("r")->s_thing = reply;
  }
  void TearDown() override {
    sym("r")->s_thing = nullptr;
    // Back to the table's own colours for the next test.
    const t_qd_rgbcolor initial[] = {{0xcccc, 0x8ccc, 0x8ccc}, {0xffff, 0x8a3c, 0xd709}};
    boxcolor_setcolor(3, &initial[0], 0);
    boxcolor_setcolor(15, &initial[1], 0);
    PrefsTest::TearDown();
  }
  t_qd_rgbcolor entry(long index) {
    t_qd_rgbcolor c{};
    EXPECT_EQ(box_getcolor(nullptr, index, &c), KERR_NONE);
    return c;
  }
  std::string takeReply() {
    std::string out;
    for (const zel::test::Heard &h : std::exchange(zel::test::heard(reply), {})) {
      out += h.selector;
      for (const std::string &a : h.args) out += " " + a;
    }
    return out;
  }
  t_object *reply = nullptr;
};

bool same(const t_qd_rgbcolor &a, const t_qd_rgbcolor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(ZelSettingsFolder, ColourWithoutSaveIsStoredAndRepliedButWritesNothing) {
  ASSERT_NE(settingsPath(), 0);
  send("boxcolor 15 255 0 0 0");
  EXPECT_TRUE(same(entry(15), (t_qd_rgbcolor{65280, 0, 0})));
  EXPECT_FALSE(hasSetting("zelboxcolors.txt"));
  send("getboxcolor 15 r");
  EXPECT_EQ(takeReply(), "list 255 0 0");
}

TEST_F(ZelSettingsFolder, IndexZeroAndSixteenChangeNothing) {
  const t_qd_rgbcolor zero = entry(0);
  send("boxcolor 0 1 2 3 1");
  send("boxcolor 16 1 2 3 1");
  EXPECT_TRUE(same(entry(0), zero));
  EXPECT_FALSE(hasSetting("zelboxcolors.txt"));
  send("getboxcolor 16 r");
  send("getboxcolor -1 r");
  EXPECT_EQ(takeReply(), "");
}

TEST_F(ZelSettingsFolder, ComponentsOutsideEightBitsAreClippedNotWrapped) {
  send("boxcolor 15 300 -4 256 0");
  EXPECT_TRUE(same(entry(15), (t_qd_rgbcolor{0xff00, 0, 0xff00})));
}

TEST_F(ZelSettingsFolder, SavedColourIsWrittenAsOneLinePerEntryAndReadBackWithoutWriting) {
  ASSERT_NE(settingsPath(), 0);  // made at start-up in the program
  send("boxcolor 3 255 0 0 1");
  EXPECT_TRUE(same(entry(3), (t_qd_rgbcolor{0xff00, 0, 0})));
  ASSERT_TRUE(hasSetting("zelboxcolors.txt"));
  const std::string text = readSetting("zelboxcolors.txt");
  EXPECT_NE(text.find("zel boxcolor 0 170 170 170 0;"), std::string::npos) << text;
  EXPECT_NE(text.find("zel boxcolor 3 255 0 0 0;"), std::string::npos) << text;
  EXPECT_NE(text.find("zel boxcolor 15 255 138 215 0;"), std::string::npos) << text;

  // A new start: the table at its own colours, then the file read. Entry 3
  // comes back, entry 0 is never restored, and the file is not written again.
  const std::string written = "zel boxcolor 0 1 1 1 0;\nzel boxcolor 3 255 0 0 0;\n";
  putSetting("zelboxcolors.txt", written);
  const t_qd_rgbcolor initial{0xcccc, 0x8ccc, 0x8ccc};
  boxcolor_setcolor(3, &initial, 0);
  const t_qd_rgbcolor zero = entry(0);
  boxcolor_init();
  EXPECT_TRUE(same(entry(3), (t_qd_rgbcolor{0xff00, 0, 0})));
  EXPECT_TRUE(same(entry(0), zero));
  EXPECT_EQ(readSetting("zelboxcolors.txt"), written);
}

TEST_F(ZelSettingsFolder, SavingWithoutASettingsFolderDoesNothing) {
  send("boxcolor 3 255 0 0 1");
  EXPECT_TRUE(same(entry(3), (t_qd_rgbcolor{0xff00, 0, 0})));
  EXPECT_FALSE(hasSetting("zelboxcolors.txt"));
}

TEST_F(ZelSettingsFolder, TheApplicationPathEndsWithASlash) {
  send("sendapppath r");
  const std::string text = takeReply();
  // The folder of the test's program, ".../app/Zel", in the path layer's form.
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 5), "/app/") << text;
}

TEST_F(ZelSettingsFolder, OnlyBoxColourLinesOfTheFileRun) {
  putSetting("zelboxcolors.txt", "zel setdefaultpatcherwidth 333;\nzel boxcolor 3 0 255 0 0;\n");
  boxcolor_init();
  EXPECT_TRUE(same(entry(3), (t_qd_rgbcolor{0, 0xff00, 0})));
  send("getdefaultpatcherwidth r");
  EXPECT_NE(takeReply(), "int 333");
}

}  // namespace
