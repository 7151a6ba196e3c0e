// The shipped interface file's keys: a key with its modifiers starts one
// command only, within a menu and across the menu bar, as the menus read
// the shortcut texts.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "uikit/jmenu_internal.h"
#include "zel/zel.h"

namespace {

using Key = std::tuple<t_atom_long, int, int, int>;

Key keyOf(const juce::String &text) {
  // s starts zeroed, so fields the parser leaves alone compare equal. Two texts count as the same
  // key only if all four fields match.
  t_jmenushortcut s{};
  zel::uikit::menus::jmenu_parseshortcut(gensym(text.toRawUTF8()), &s);
  return {s.key, s.kind, s.function, s.modifiers};
}

juce::var shippedInterface() {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const juce::File file(juce::String(fixtures ? fixtures : "tests/fixtures") +
                        "/../../resources/interfaces/zelinterface.json");
  // A file that cannot be read gives an empty value here rather than an error; getArray() then
  // answers null and the asserts at the start of the test fail.
  return juce::JSON::parse(file.loadFileAsString()).getProperty("interface", {});
}

TEST(InterfaceShortcuts, EveryKeyStartsOneCommand) {
  const juce::var interface = shippedInterface();
  const juce::Array<juce::var> *commands = interface.getProperty("commands", {}).getArray();
  const juce::Array<juce::var> *menus = interface.getProperty("menus", {}).getArray();
  ASSERT_NE(commands, nullptr);
  ASSERT_NE(menus, nullptr);
  std::map<std::string, juce::String> shortcutOf;
  for (const juce::var &c : *commands)
    if (c.hasProperty("shortcut"))
      shortcutOf[c.getProperty("message", "").toString().toStdString()] = c.getProperty("shortcut", "").toString();
  ASSERT_FALSE(shortcutOf.empty());

  std::map<Key, std::string> bar;  // across the whole menu bar
  for (const juce::var &menu : *menus) {
    const std::string id = menu.getProperty("id", "").toString().toStdString();
    const juce::Array<juce::var> *items = menu.getProperty("commands", {}).getArray();
    if (!items) continue;
    // Made anew for each menu: a command listed twice in one menu is looked at once there, and
    // again in the next menu that has it.
    std::set<std::string> seen;
    for (const juce::var &item : *items) {
      const std::string message = item.toString().toStdString();
      auto found = shortcutOf.find(message);
      if (found == shortcutOf.end() || !seen.insert(message).second) continue;
      const Key key = keyOf(found->second);
      // emplace keeps the first owner of a key. If two messages both had "S", the second would get
      // fresh as false and find the first one's name in at->second, which fails; the same command
      // in two menus passes.
      auto [at, fresh] = bar.emplace(key, message);
      EXPECT_TRUE(fresh || at->second == message)
          << "menu " << id << ": \"" << found->second << "\" of " << message << " already starts " << at->second;
    }
  }
  // Guards against passing on nothing: if no item matched a shortcut, or every text parsed to the
  // same key, bar would hold fewer than two entries.
  EXPECT_GT(bar.size(), 1u);
}

// The parser tells the modifiers apart, so "M" and "shift M" are two keys.
TEST(InterfaceShortcuts, ModifiersMakeKeysDistinct) {
  struct Row {
    const char *a, *b;
    bool same;
  } rows[] = {
      {"M", "M", true}, {"M", "shift M", false}, {"shift M", "alt M", false}, {"S", "shift S", false},
      {"shift [", "shift ]", false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + r.b);
    EXPECT_EQ(keyOf(r.a) == keyOf(r.b), r.same);
  }
}

}  // namespace
