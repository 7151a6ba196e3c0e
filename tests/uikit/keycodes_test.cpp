// Key codes, characters and modifier bits against JUCE's Linux constants.
#include "uikit/keycodes.h"

#include <gtest/gtest.h>

namespace {

using K = juce::KeyPress;
using M = juce::ModifierKeys;

// Letters lose their case on the way in, 'A' and 'a' both giving 97, so the way back is checked
// only for the negative codes, which stand for one key each.
TEST(Keycodes, CodesBothWays) {
  struct Row {
    long juce;
    long zel;
  };
  // Runs of codes are sampled mostly at their ends: F1 to F16 count down from -17 to -32, and the
  // number pad digits from -33 to -42.
  const Row rows[] = {{'A', 97},
                      {'Z', 122},
                      {'a', 97},
                      {'1', 49},
                      {',', 44},
                      {K::spaceKey, -2},
                      {K::escapeKey, -3},
                      {K::returnKey, -4},
                      {K::tabKey, -5},
                      {K::deleteKey, -6},
                      {K::backspaceKey, -7},
                      {K::insertKey, -8},
                      {K::upKey, -9},
                      {K::rightKey, -12},
                      {K::endKey, -16},
                      {K::F1Key, -17},
                      {K::F16Key, -32},
                      {K::numberPad0, -33},
                      {K::numberPad9, -42},
                      {K::numberPadEquals, -49},
                      {K::numberPadDelete, -50},
                      {K::playKey, -51},
                      {K::rewindKey, -54}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.juce);
    EXPECT_EQ(zel_keycode_from_juce_keycode(r.juce), r.zel);
    if (r.zel < 0) {
      EXPECT_EQ(juce_keycode_from_zel_keycode(r.zel), r.juce);
    }
  }
  // F17 lies past the last function key with a code of its own, so JUCE's value passes through.
  EXPECT_EQ(zel_keycode_from_juce_keycode(K::F17Key), K::F17Key);
  // -1 and -55 lie just outside the range -2 to -54. Positive codes come back unchanged too: 65
  // stays 65 and is not turned into 97.
  for (long unchanged : {-1L, -55L, 97L, 65L, 49L}) {
    SCOPED_TRACE(unchanged);
    EXPECT_EQ(juce_keycode_from_zel_keycode(unchanged), unchanged);
  }
}

TEST(Keycodes, CharactersOfSpecialKeysWhateverTheModifiers) {
  struct Row {
    int key;
    long character;
  };
  // Some keys share a character: delete and backspace both give 127, F1 and F12 both give 16.
  const Row rows[] = {{K::upKey, 30},      {K::downKey, 31},      {K::leftKey, 28}, {K::rightKey, 29},
                      {K::deleteKey, 127}, {K::backspaceKey, 127}, {K::homeKey, 1},  {K::endKey, 4},
                      {K::pageUpKey, 11},  {K::pageDownKey, 12},  {K::F1Key, 16},   {K::F12Key, 16}};
  for (const Row &r : rows)
    for (int mods : {0, (int)M::shiftModifier, (int)M::superModifier, (int)(M::superModifier | M::altModifier)}) {
      SCOPED_TRACE(testing::Message() << r.key << " mods " << mods);
      // The key press carries text character 0, so the result can come only from the key code.
      EXPECT_EQ(zel::uikit::zel_character_from_juce_keypress(K(r.key, M(mods), 0)), r.character);
    }
}

TEST(Keycodes, ControlCharactersComeFromSuperNotCtrl) {
  using zel::uikit::zel_character_from_juce_keypress;
  // Super (the program's control) with A: the control character.
  EXPECT_EQ(zel_character_from_juce_keypress(K('a', M::superModifier, 'a')), 1);
  // Control characters lie 64 below the capitals and brackets: '[' is 91 and gives 27, as 'A' is
  // 65 and gives 1.
  EXPECT_EQ(zel_character_from_juce_keypress(K('[', M::superModifier, '[')), 27);
  // With option as well: the key press's own character.
  EXPECT_EQ(zel_character_from_juce_keypress(K('a', M(M::superModifier | M::altModifier), 0xe5)), 0xe5);
  // Ctrl (the program's command): X11's control character becomes the letter.
  EXPECT_EQ(zel_character_from_juce_keypress(K('a', M::ctrlModifier, 1)), 'a');
  // The text character is 1 here as well; the letter is restored from the key press, and with
  // shift held it is the capital.
  EXPECT_EQ(zel_character_from_juce_keypress(K('A', M(M::ctrlModifier | M::shiftModifier), 1)), 'A');
  EXPECT_EQ(zel_character_from_juce_keypress(K('q', {}, 'q')), 'q');
  EXPECT_EQ(zel_character_from_juce_keypress(K(K::spaceKey, {}, ' ')), ' ');
}

TEST(Keycodes, ModifierBits) {
  struct Row {
    int flags;
    long repeat;
    long bits;
  };
  // The expected values are sums of bits. 128 accompanies both the right button (32 + 128 = 160)
  // and super (4 + 128 = 132), and a nonzero repeat adds 512 to whatever the flags give.
  const Row rows[] = {
      {M::rightButtonModifier, 0, 32 + 128},
      {M::superModifier, 0, 4 + 128},
      {M::ctrlModifier | M::shiftModifier, 0, 1 + 2},
      {M::altModifier, 0, 8},
      {M::leftButtonModifier, 0, 16},
      {M::middleButtonModifier, 0, 64},
      {M::backButtonModifier, 0, 256},
      {M::shiftModifier, 1, 2 + 512},
      {0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    EXPECT_EQ(zel_modifiers_from_juce_modifier_keys(r.flags, r.repeat), r.bits);
  }
}

TEST(Keycodes, KeyPressRepeatFlagBecomesBit512) {
  // The repeat state is taken from the key press itself, so shift gives 2 + 512 = 514 for a
  // repeated key and 2 for a first press.
  EXPECT_EQ(zel::uikit::zel_modifiers_from_keypress(K('a', M::shiftModifier, 'A', true, 38)), 2 + 512);
  EXPECT_EQ(zel::uikit::zel_modifiers_from_keypress(K('a', M::shiftModifier, 'A')), 2);
}

TEST(KeyPressAdditions, FullConstructorStoresRepeatAndNativeCode) {
  const K full('a', M::shiftModifier, 'A', true, 38);
  EXPECT_TRUE(full.isRepeat());
  EXPECT_EQ(full.getNativeKeyCode(), 38);
  // The shorter constructors must leave the added fields at false and 0, so code that uses them
  // sees no change.
  for (const K &plain : {K(), K('a'), K('a', M::shiftModifier, 'A')}) {
    EXPECT_FALSE(plain.isRepeat());
    EXPECT_EQ(plain.getNativeKeyCode(), 0);
  }
  // Matching shortcuts ignores both, as before.
  EXPECT_EQ(full, K('a', M::shiftModifier, 'A'));
}

}  // namespace
