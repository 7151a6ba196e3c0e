// The program's key codes and modifier bits against JUCE's. The code table
// is built from JUCE's own constants on first use (they are not compile-time
// values on Linux). Linux mapping of the modifiers: command = Ctrl (JUCE's
// commandModifier), control = Super (flag 8), option = Alt, context click =
// the right button or Super, back button = flag 128.
#include "uikit/keycodes.h"

#include <array>

namespace {

constexpr long firstSpecial = -2;
constexpr long lastSpecial = -54;
constexpr size_t specialCount = (size_t)(firstSpecial - lastSpecial + 1);

using K = juce::KeyPress;

// JUCE code of program code -2 - i.
const std::array<int, specialCount> &specialCodes() {
  static const std::array<int, specialCount> table = {
      K::spaceKey, K::escapeKey, K::returnKey, K::tabKey, K::deleteKey, K::backspaceKey, K::insertKey,
      K::upKey, K::downKey, K::leftKey, K::rightKey, K::pageUpKey, K::pageDownKey, K::homeKey, K::endKey,
      K::F1Key, K::F2Key, K::F3Key, K::F4Key, K::F5Key, K::F6Key, K::F7Key, K::F8Key, K::F9Key,
      K::F10Key, K::F11Key, K::F12Key, K::F13Key, K::F14Key, K::F15Key, K::F16Key,
      K::numberPad0, K::numberPad1, K::numberPad2, K::numberPad3, K::numberPad4, K::numberPad5,
      K::numberPad6, K::numberPad7, K::numberPad8, K::numberPad9, K::numberPadAdd,
      K::numberPadSubtract, K::numberPadMultiply, K::numberPadDivide, K::numberPadSeparator,
      K::numberPadDecimalPoint, K::numberPadEquals, K::numberPadDelete, K::playKey, K::stopKey,
      K::fastForwardKey, K::rewindKey};
  return table;
}

bool isUpperLetter(long c) { return c >= 'A' && c <= 'Z'; }
bool isLowerLetter(long c) { return c >= 'a' && c <= 'z'; }

// The character of the special keys that have one, else -1.
long specialCharacter(int code) {
  struct Row {
    int key;
    long character;
  };
  const Row rows[] = {{K::upKey, 30},       {K::downKey, 31},    {K::leftKey, 28},       {K::rightKey, 29},
                      {K::deleteKey, 127},  {K::backspaceKey, 127}, {K::homeKey, 1},    {K::endKey, 4},
                      {K::pageUpKey, 11},   {K::pageDownKey, 12}};
  for (const Row &r : rows)
    if (r.key == code) return r.character;
  if (code >= K::F1Key && code <= K::F12Key) return 16;
  return -1;
}

// X11 reports Ctrl+letter as the control character; Ctrl is the program's
// command, which gives the letter itself.
long textCharacter(const juce::KeyPress &key) {
  long c = (long)key.getTextCharacter();
  const long code = key.getKeyCode();
  if (c > 0 && c < 32 && key.getModifiers().isCtrlDown() && code >= 32 && code < 127) {
    c = code;
    if (isUpperLetter(c) && !key.getModifiers().isShiftDown()) c += 32;
    if (isLowerLetter(c) && key.getModifiers().isShiftDown()) c -= 32;
  }
  return c;
}

}  // namespace

long zel_keycode_from_juce_keycode(long code) {
  if (isUpperLetter(code)) return code + 32;
  if (isLowerLetter(code)) return code;
  const auto &table = specialCodes();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == code) return firstSpecial - (long)i;
  return code;
}

long juce_keycode_from_zel_keycode(long code) {
  if (code > firstSpecial || code < lastSpecial) return code;
  return specialCodes()[(size_t)(firstSpecial - code)];
}

long zel_modifiers_from_juce_modifier_keys(long f, long repeat) {
  using M = juce::ModifierKeys;
  long bits = 0;
  if (f & M::commandModifier) bits |= ZEL_MODIFIER_COMMAND;
  if (f & M::shiftModifier) bits |= ZEL_MODIFIER_SHIFT;
  if (f & M::superModifier) bits |= ZEL_MODIFIER_CONTROL;
  if (f & M::altModifier) bits |= ZEL_MODIFIER_OPTION;
  bits |= f & (M::leftButtonModifier | M::rightButtonModifier | M::middleButtonModifier);
  if (f & (M::superModifier | M::rightButtonModifier)) bits |= ZEL_MODIFIER_CONTEXTCLICK;
  if (f & M::backButtonModifier) bits |= ZEL_MODIFIER_BACKBUTTON;
  if (repeat) bits |= ZEL_MODIFIER_REPEAT;
  return bits;
}

namespace zel::uikit {

long zel_character_from_juce_keypress(const juce::KeyPress &key) {
  const long special = specialCharacter(key.getKeyCode());
  if (special >= 0) return special;
  const auto mods = key.getModifiers();
  if (mods.isSuperDown() && !mods.isAltDown()) {
    long code = key.getKeyCode();
    if (isLowerLetter(code)) code -= 32;
    if (code >= 64 && code <= 95) return code - 64;
  }
  return textCharacter(key);
}

long zel_modifiers_from_keypress(const juce::KeyPress &key) {
  return zel_modifiers_from_juce_modifier_keys(key.getModifiers().getRawFlags(), key.isRepeat() ? 1 : 0);
}

}  // namespace zel::uikit
