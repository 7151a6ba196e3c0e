// The toolkit's theme-colour readings, which every editor folder paints
// with: a colour the theme has, one it lacks (each reading's fallback), the
// two values of a colour with an off variant, and the 8-bit readings' cut
// and rounded channels.
#include "uikit/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// Checks the theme readings against colours the tests register themselves, so the results do not
// hang on the colours of a shipped theme. defineThemeColour enters a colour under a symbol, the
// zel::uikit functions read it back by name, and sameRgba or a packed ARGB value decides. Each
// test defines ids of its own, so their order does not matter. No test may ever define this id,
// because the fallback checks depend on its absence.
constexpr const char *kMissingThemeColour = "uikit_theme_test_no_such_colour";

void defineThemeColour(const char *id, t_jrgba on, const t_jrgba *off = nullptr) {
  // The fourth argument goes with the off colour: 1 when there is none, 0 when there is one. The
  // pair test needs both forms.
  jcolor_new(gensym(id), &on, off, off ? 0 : 1, nullptr, nullptr, nullptr);
}

bool sameRgba(const t_jrgba &a, const t_jrgba &b) {
  // Exact comparison is right here, since values are stored and read back without arithmetic. A
  // NaN channel would never compare equal, not even to itself.
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class ThemeReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kernel has to run before a test makes symbols or colours.
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
  }
};

TEST_F(ThemeReadings, AColourTheThemeHasIsReadInEachForm) {
  const t_jrgba on{0.2, 0.4, 0.6, 0.8};
  defineThemeColour("uikit_theme_test_plain", on);
  using namespace zel::uikit;
  EXPECT_TRUE(sameRgba(themeRgba("uikit_theme_test_plain"), on));
  // The white passed here differs from the defined colour, so a reading that wrongly took its
  // fallback would show; red does the same job below.
  EXPECT_TRUE(sameRgba(themeRgba(gensym("uikit_theme_test_plain"), {1, 1, 1, 1}), on));
  // An assertion that stops the test, because the next line dereferences the optional.
  ASSERT_TRUE(findThemeRgba("uikit_theme_test_plain").has_value());
  EXPECT_TRUE(sameRgba(*findThemeRgba("uikit_theme_test_plain"), on));
  EXPECT_EQ(themeColour("uikit_theme_test_plain", juce::Colours::red), juce_color_from_jrgba(&on));
  EXPECT_EQ(findThemeColour("uikit_theme_test_plain"), std::optional<juce::Colour>(juce_color_from_jrgba(&on)));
  // A later change is read at the next call.
  const t_jrgba changed{0.9, 0.1, 0.1, 1};
  jcolor_setcolor(gensym("uikit_theme_test_plain"), &changed, nullptr);
  // Read under the same name with no other call in between, so a reading that cached its first
  // answer fails.
  EXPECT_TRUE(sameRgba(themeRgba("uikit_theme_test_plain"), changed));
}

TEST_F(ThemeReadings, AColourTheThemeLacksGivesEachReadingsFallback) {
  using namespace zel::uikit;
  // The default fallbacks differ: juce::Colour() is fully transparent black, whereas themeRgba
  // gives opaque black with alpha 1.
  EXPECT_EQ(themeColour(kMissingThemeColour), juce::Colour());
  EXPECT_EQ(themeColour(kMissingThemeColour, juce::Colours::black), juce::Colours::black);
  EXPECT_TRUE(sameRgba(themeRgba(kMissingThemeColour), t_jrgba{0, 0, 0, 1}));
  EXPECT_TRUE(sameRgba(themeRgba(kMissingThemeColour, t_jrgba{0.6, 0.6, 0.6, 1}), t_jrgba{0.6, 0.6, 0.6, 1}));
  // The find readings return an empty optional, which lets a caller tell a missing colour from one
  // that is really black.
  EXPECT_FALSE(findThemeRgba(kMissingThemeColour).has_value());
  EXPECT_FALSE(findThemeColour(kMissingThemeColour).has_value());
  EXPECT_EQ(truncatedThemeColour(kMissingThemeColour), juce::Colour());
  EXPECT_EQ(truncatedThemeColour(kMissingThemeColour, true), juce::Colour());
  const t_jrgba fallback{0.7, 0.35, 0.3, 1};
  // A missing colour fills both halves of the pair with the caller's fallback.
  const auto [first, second] = themeRgbaPair(gensym(kMissingThemeColour), fallback);
  EXPECT_TRUE(sameRgba(first, fallback));
  EXPECT_TRUE(sameRgba(second, fallback));
}

TEST_F(ThemeReadings, APairIsOnAndOffOrOnTwiceWithoutAnOffVariant) {
  const t_jrgba on{1, 0, 0, 1}, off{0, 0, 1, 1};
  defineThemeColour("uikit_theme_test_pair", on, &off);
  defineThemeColour("uikit_theme_test_single", on);
  const t_jrgba fallback{0.5, 0.5, 0.5, 1};
  const auto [pairOn, pairOff] = zel::uikit::themeRgbaPair(gensym("uikit_theme_test_pair"), fallback);
  EXPECT_TRUE(sameRgba(pairOn, on));
  EXPECT_TRUE(sameRgba(pairOff, off));
  const auto [singleOn, singleOff] = zel::uikit::themeRgbaPair(gensym("uikit_theme_test_single"), fallback);
  EXPECT_TRUE(sameRgba(singleOn, on));
  // The second half repeats the on colour, not the grey fallback, which is only for ids the theme
  // lacks.
  EXPECT_TRUE(sameRgba(singleOff, on));
}

TEST(TruncatedColour, ChannelsAreCutAndAlphaCutOrRounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    t_jrgba in;
    // Two expected results for each input: all channels cut, and the colour channels cut with only
    // alpha rounded.
    juce::Colour cut, roundedAlpha;
  };
  // Channels are scaled by 255: 0.5 gives 127.5, cut to 127 but rounded to 128 for alpha, and 0.25
  // gives 63.75, cut to 63. Values outside 0 to 1 end at 0 or 255. NaN needs its own rule because
  // converting it to an integer is undefined in C++.
  const Case cases[] = {
      {"halves are cut down", {0.5, 0.5, 0.5, 0.5}, juce::Colour::fromRGBA(127, 127, 127, 127),
       juce::Colour::fromRGBA(127, 127, 127, 128)},
      {"whole values stay", {0, 1, 0, 1}, juce::Colour::fromRGBA(0, 255, 0, 255),
       juce::Colour::fromRGBA(0, 255, 0, 255)},
      {"out of range is clamped", {-0.5, 2, 1.5, -1}, juce::Colour::fromRGBA(0, 255, 255, 0),
       juce::Colour::fromRGBA(0, 255, 255, 0)},
      {"no number is 0", {nan, 0.25, nan, nan}, juce::Colour::fromRGBA(0, 63, 0, 0),
       juce::Colour::fromRGBA(0, 63, 0, 0)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(zel::uikit::truncatedColour(c.in).getARGB(), c.cut.getARGB()) << c.what;
    EXPECT_EQ(zel::uikit::truncatedColour(c.in, true).getARGB(), c.roundedAlpha.getARGB()) << c.what;
  }
}

TEST_F(ThemeReadings, TheTruncatedReadingOfAThemeColourCutsItsChannels) {
  // 0.999 * 255 = 254.745 is cut to 254 but rounds to 255, 0.5 * 255 = 127.5 gives 127 or 128, and
  // 0.001 * 255 = 0.255 gives 0 either way.
  defineThemeColour("uikit_theme_test_cut", t_jrgba{0.999, 0.5, 0.001, 0.5});
  EXPECT_EQ(zel::uikit::truncatedThemeColour("uikit_theme_test_cut").getARGB(),
            juce::Colour::fromRGBA(254, 127, 0, 127).getARGB());
  // The flag moves only alpha, from 127 to 128; green has the same 0.5 and stays at 127.
  EXPECT_EQ(zel::uikit::truncatedThemeColour("uikit_theme_test_cut", true).getARGB(),
            juce::Colour::fromRGBA(254, 127, 0, 128).getARGB());
  // The rounded reading everyone else takes differs from the cut one.
  EXPECT_EQ(zel::uikit::themeColour("uikit_theme_test_cut").getARGB(),
            juce::Colour::fromRGBA(255, 128, 0, 128).getARGB());
}

}  // namespace
