// The swatch store: its defaults, reading files that name only some swatches
// or hold entries of the wrong kind, and writing at quit only after a change,
// without losing the old file when the write fails.

#include <fstream>
#include <sstream>

#include "tests/support/file_size_limit.h"
#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colourconvert.h"
#include "tools/colour/colourtools_testing.h"

namespace zel::test::colour {
namespace {

namespace sw = zel::colour::swatches;

// The initialiser runs before main, so the environment is registered by the time the tests start.
// Nothing reads the pointer, and GoogleTest owns the object, so it isn't deleted here.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

class Swatches : public ::testing::Test {
 protected:
  // The store outlives a single test, and so do the files in the settings folder. Both are cleared
  // so that no test starts with the swatches of the one before. Removing a file that isn't there
  // is no error. Other files, such as partial.json, stay behind.
  void SetUp() override {
    sw::resetForTesting();
    std::filesystem::remove(settingsFolder() + "/swatches.zelswatches");
    std::filesystem::remove(settingsFolder() + "/swatches.zelpref");
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement, and a read
  // on the next line finds the whole text.
  static void writeFile(const std::string &name, const std::string &text) {
    std::ofstream(settingsFolder() + "/" + name) << text;
  }
  // A missing file gives an empty string rather than a failure, so a caller that needs the file
  // has to check for that itself.
  static std::string readFile(const std::string &name) {
    std::ifstream in(settingsFolder() + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The tolerance is much finer than the sixth decimal, so a rounded default differs from the
  // plain fraction: 0xCF is 207/255 = 0.8117647, which is about 3e-7 away from 0.811765. The index
  // is printed because a failure is reported at these lines, not at the caller's.
  static void expectColour(int index, t_jrgba want) {
    const t_jrgba c = sw::get(index);
    EXPECT_NEAR(c.red, want.red, 1e-9) << index;
    EXPECT_NEAR(c.green, want.green, 1e-9) << index;
    EXPECT_NEAR(c.blue, want.blue, 1e-9) << index;
    EXPECT_NEAR(c.alpha, want.alpha, 1e-9) << index;
  }
};

TEST_F(Swatches, DefaultsAreTheTableRoundedToSixDecimalsWithTwoExactOnes) {
  expectColour(0, {0, 0, 0, 1});
  expectColour(1, {1, 1, 1, 1});
  expectColour(8, {0.811765, 0.372549, 0.372549, 1});  // CF5F5F
  expectColour(55, {0.741176, 0.184314, 0.756863, 1});  // BD2FC1
  // These two can't come from a hex colour: 0.96 * 255 is 244.8 and 0.28 * 255 is 71.4, neither a
  // whole byte.
  expectColour(52, {0.96, 0.44, 0.48, 1});
  expectColour(53, {0.28, 0.92, 0.64, 1});
  EXPECT_FALSE(sw::changed());
}

TEST_F(Swatches, AShortFileChangesOnlyTheSwatchesItNames) {
  writeFile("partial.json", R"({"swatches":[{"color":[0.1,0.2,0.3,0.4]},{"color":[0.5,0.6,0.7,1]}]})");
  ASSERT_EQ(swatches_read("partial.json", settingsPath()), KERR_NONE);
  expectColour(0, {0.1, 0.2, 0.3, 0.4});
  expectColour(1, {0.5, 0.6, 0.7, 1});
  expectColour(2, {0.858824, 0.858824, 0.858824, 1});  // DBDBDB, untouched
}

// A skipped entry still uses up its position. The only good entry is the sixth, so it lands in
// swatch 5, while swatches 0 to 4 keep their defaults and the read as a whole succeeds.
TEST_F(Swatches, EntriesOfTheWrongKindAreSkipped) {
  writeFile("odd.json", R"({"swatches":[
      {"color":[0.1,0.2,0.3]},
      {"color":["red","green","blue","alpha"]},
      "not a dictionary",
      [0.1,0.2,0.3,0.4],
      {"colour":[0.1,0.2,0.3,0.4]},
      {"color":[0.25,0.5,0.75,1,99]}]})");
  ASSERT_EQ(swatches_read("odd.json", settingsPath()), KERR_NONE);
  expectColour(0, {0, 0, 0, 1});
  expectColour(1, {1, 1, 1, 1});
  expectColour(2, {0.858824, 0.858824, 0.858824, 1});
  expectColour(3, {0.827451, 0.827451, 0.827451, 1});
  expectColour(4, {0.694118, 0.694118, 0.694118, 1});
  expectColour(5, {0.25, 0.5, 0.75, 1});  // extra numbers are ignored
}

TEST_F(Swatches, FilesThatAreNoSwatchFilesFail) {
  // A null text stands for a file that doesn't exist: nothing is written and the read asks for
  // nothere.json, a name that no test here may create.
  const std::pair<const char *, const char *> cases[] = {
      {"missing", nullptr},
      {"not json", "{ not json"},
      {"no swatches", R"({"other":[1,2]})"},
      {"empty swatches", R"({"swatches":[]})"},
  };
  for (const auto &[name, text] : cases) {
    SCOPED_TRACE(name);
    if (text) writeFile("bad.json", text);
    EXPECT_EQ(swatches_read(text ? "bad.json" : "nothere.json", settingsPath()), -1);
    expectColour(0, {0, 0, 0, 1});
  }
}

TEST_F(Swatches, MoreThan56EntriesAreCutAndAWrittenStoreReadsBack) {
  std::string entries;
  // The comma goes before each entry but the first, as JSON allows none at the end. Of the 60
  // entries the last four have no swatch to go to.
  for (int i = 0; i < 60; ++i) entries += std::string(i ? "," : "") + R"({"color":[0.5,0.5,0.5,1]})";
  writeFile("many.json", R"({"swatches":[)" + entries + "]}");
  ASSERT_EQ(swatches_read("many.json", settingsPath()), KERR_NONE);
  expectColour(55, {0.5, 0.5, 0.5, 1});
  // Eighths are exact in binary and short in decimal, so the trip through text can't blur the
  // comparison. The four components differ, so a swapped pair would show.
  sw::set(7, {0.125, 0.25, 0.375, 0.5});
  ASSERT_EQ(swatches_write("round.json", settingsPath()), KERR_NONE);
  // Without this reset the checks below would pass on what is still in memory, even if the file
  // held nothing useful.
  sw::resetForTesting();
  ASSERT_EQ(swatches_read("round.json", settingsPath()), KERR_NONE);
  expectColour(7, {0.125, 0.25, 0.375, 0.5});
  expectColour(0, {0.5, 0.5, 0.5, 1});
}

TEST_F(Swatches, AnIndexOutsideTheStoreIsIgnored) {
  sw::set(-1, {1, 0, 0, 1});
  // The store holds indices 0 to 55, so 56 is the first one past the end. Reading it gives opaque
  // black, not the red passed here.
  sw::set(56, {1, 0, 0, 1});
  EXPECT_FALSE(sw::changed());
  expectColour(56, {0, 0, 0, 1});
  ColourSelectorWithSwatches s(27, 4, 7);
  s.setSwatchColour(99, juce::Colours::red);
  EXPECT_EQ(s.getSwatchColour(99), juce::Colours::black);
  EXPECT_FALSE(sw::changed());
}

TEST_F(Swatches, TheStoreIsReadAtTheFirstLayoutFallingBackToTheOldFile) {
  // SetUp removed swatches.zelswatches, so the old name is the only file to be found. The test
  // never calls swatches_read itself; the blue must arrive through the selector.
  writeFile("swatches.zelpref", R"({"swatches":[{"color":[0,0,1,1]}]})");
  ColourSelectorWithSwatches s(27, 4, 7);
  EXPECT_EQ(s.getSwatchColour(0), juce::Colours::blue);
  EXPECT_FALSE(sw::changed()) << "reading the store at start is no change";
  swatches_shutdown();
  EXPECT_FALSE(std::filesystem::exists(settingsFolder() + "/swatches.zelswatches")) << "nothing changed";
}

TEST_F(Swatches, AStoredSwatchIsWrittenAtQuit) {
  ColourSelectorWithSwatches s(27, 4, 7);
  // The bytes 33, 66 and 99 are 0.2, 0.4 and 0.6 of 255. The check at the end compares whole juce
  // colours, so small rounding in the file doesn't matter.
  s.setSwatchColour(4, juce::Colour(0xff336699));
  swatches_shutdown();
  const std::string text = readFile("swatches.zelswatches");
  ASSERT_FALSE(text.empty());
  sw::resetForTesting();
  ASSERT_EQ(swatches_read("swatches.zelswatches", settingsPath()), KERR_NONE);
  EXPECT_EQ(zel::colour::toJuce(sw::get(4)), juce::Colour(0xff336699));
}

TEST_F(Swatches, ALoadedFileMarksTheStoreChanged) {
  writeFile("loaded.json", R"({"swatches":[{"color":[1,0,0,1]}]})");
  DialogScope scope;
  ColourSelectorWithSwatches s(27, 4, 7);
  // triggerClick only posts the click, so the message loop has to run before its effect can be
  // checked. The dialog answers as cancelled until the scope is told otherwise below.
  s.button(5)->triggerClick();
  ui::pump(50);
  EXPECT_FALSE(sw::changed()) << "cancelled: nothing";
  scope.dialogs.cancel = false;
  scope.dialogs.name = "loaded.json";
  scope.dialogs.path = settingsPath();
  s.button(5)->triggerClick();
  ui::pump(50);
  // Unlike the read at start, a file the user loads counts as a change, so that quitting writes it
  // to swatches.zelswatches and it is there next time.
  EXPECT_TRUE(sw::changed());
  EXPECT_EQ(s.getSwatchColour(0), juce::Colours::red);
  swatches_shutdown();
  sw::resetForTesting();
  ASSERT_EQ(swatches_read("swatches.zelswatches", settingsPath()), KERR_NONE);
  expectColour(0, {1, 0, 0, 1});
}

TEST_F(Swatches, TheSaveButtonWritesTheStoreToTheChosenFile) {
  DialogScope scope;
  scope.dialogs.cancel = false;
  scope.dialogs.name = "mine.zelswatches";
  scope.dialogs.path = settingsPath();
  ColourSelectorWithSwatches s(27, 4, 7);
  s.setSwatchColour(2, juce::Colours::green);
  s.button(6)->triggerClick();
  ui::pump(50);
  EXPECT_EQ(scope.dialogs.proposed, "untitled.zelswatches");
  sw::resetForTesting();
  ASSERT_EQ(swatches_read("mine.zelswatches", settingsPath()), KERR_NONE);
  EXPECT_EQ(zel::colour::toJuce(sw::get(2)), juce::Colours::green);
}

TEST_F(Swatches, AFailedWriteKeepsTheStoredSwatches) {
  sw::set(0, {0.25, 0.25, 0.25, 1});
  ASSERT_EQ(swatches_write("swatches.zelswatches", settingsPath()), KERR_NONE);
  const std::string before = readFile("swatches.zelswatches");
  // The new colour has to differ from the stored one, or a write that did replace the file would
  // leave the same text and go unnoticed.
  sw::set(0, {0.75, 0.75, 0.75, 1});
  {
    FileSizeLimit limit(16);  // the disk is full
    EXPECT_NE(swatches_write("swatches.zelswatches", settingsPath()), KERR_NONE);
  }
  // Comparing the whole text also catches a write that empties or shortens the old file before it
  // fails.
  EXPECT_EQ(readFile("swatches.zelswatches"), before);
}

}  // namespace
}  // namespace zel::test::colour
