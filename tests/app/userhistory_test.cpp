// The typing history: recency, the file and search.

#include "app/appstate_testing.h"
#include "tests/app/preferences_testing.h"

namespace zel::test {
namespace {

constexpr const char *kFile = "userhistory.zelpref";

class UserHistory : public PrefsTest {
 protected:
  // Gives the text and date of each match in the order the search returned them. The search
  // allocates the array, so it is freed here once the texts have been copied. The date is a
  // running number and not a time of day.
  std::vector<std::pair<std::string, t_atom_long>> search(const char *history, const char *text) {
    long count = 0;
    t_historyentry *entries = nullptr;
    userhistory_search(sym(history), text, &count, &entries);
    std::vector<std::pair<std::string, t_atom_long>> out;
    for (long i = 0; i < count; ++i) out.emplace_back(entries[i].text->s_name, entries[i].date);
    sysmem_freeptr(entries);
    return out;
  }
  // Without other text a null symbol is passed, and the entry is saved without that key.
  void add(const char *text, const char *other = nullptr) {
    userhistory_add(sym("newobj"), sym(text), sym("object"), other ? sym(other) : nullptr);
  }
  // Saves, forgets and reads the file again, as the next run does.
  void restart() {
    userhistory_save();
    zel::app::prefs::resetUserHistory();
  }
};

using Entries = std::vector<std::pair<std::string, t_atom_long>>;

// The three additions get the numbers 1, 2 and 3. The second "metro" replaces the first, so the
// result is "metro" with 3 before "print" with 2, and 1 is no longer used.
TEST_F(UserHistory, TypingTheSameNameTwiceLeavesOneEntryAtTheFrontWithANewDate) {
  add("metro");
  add("print");
  add("metro");
  EXPECT_EQ(search("newobj", ""), (Entries{{"metro", 3}, {"print", 2}}));
}

// Six additions leave five entries, the newest "c" with date 6. Reading the file back numbers them
// afresh from 5 down to 1 in the same order, and the next addition gets 6.
TEST_F(UserHistory, AfterARestartDatesCountDownFromTheNumberOfEntries) {
  for (const char *name : {"a", "b", "c", "d", "e"}) add(name);
  add("c");
  restart();
  EXPECT_EQ(search("newobj", ""), (Entries{{"c", 5}, {"e", 4}, {"d", 3}, {"b", 2}, {"a", 1}}));
  add("f");
  EXPECT_EQ(search("newobj", "f"), (Entries{{"f", 6}}));
}

TEST_F(UserHistory, AnEntryWithoutOtherTextIsWrittenWithoutIt) {
  add("metro");
  add("line", "ramp");
  userhistory_save();
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read(kFile, settingsPath(), &d), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, sym("newobj"), &count, &atoms), 0);
  ASSERT_EQ(count, 2);
  // The newest entry is written first, so "line" with its other text is at index 0 and "metro" at
  // index 1. Both belong to d and are valid only until it is freed.
  auto *withOther = static_cast<t_dictionary *>(atom_getobj(atoms));
  auto *without = static_cast<t_dictionary *>(atom_getobj(atoms + 1));
  long n = 0;
  t_symbol **keys = nullptr;
  // The order of the keys in the file is checked as well, not just their presence.
  ASSERT_EQ(dictionary_getkeys_ordered(withOther, &n, &keys), 0);
  std::vector<std::string> order;
  for (long i = 0; i < n; ++i) order.push_back(keys[i]->s_name);
  sysmem_freeptr(keys);
  EXPECT_EQ(order, (std::vector<std::string>{"kind", "othertext", "date", "text"}));
  EXPECT_FALSE(dictionary_hasentry(without, sym("othertext")));
  EXPECT_TRUE(dictionary_hasentry(without, sym("text")));
  object_free(d);
  restart();
  long found = 0;
  t_historyentry *entries = nullptr;
  userhistory_search(sym("newobj"), "line", &found, &entries);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(entries[0].othertext, sym("ramp"));
  EXPECT_EQ(entries[0].kind, sym("object"));
  sysmem_freeptr(entries);
}

TEST_F(UserHistory, SearchIsACaseSensitiveSubstringTest) {
  for (const char *name : {"metro", "Metronome", "tempo"}) add(name);
  EXPECT_EQ(search("newobj", ""), (Entries{{"tempo", 3}, {"Metronome", 2}, {"metro", 1}}));
  EXPECT_EQ(search("newobj", "etro"), (Entries{{"Metronome", 2}, {"metro", 1}}));
  EXPECT_EQ(search("newobj", "Metro"), (Entries{{"Metronome", 2}}));
  // The count starts at 7 to show that a search without matches really writes 0. For an unknown
  // history, in the next test, the 7 stays.
  long count = 7;
  t_historyentry *entries = nullptr;
  userhistory_search(sym("newobj"), "zzz", &count, &entries);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries, nullptr);
}

TEST_F(UserHistory, SearchingAHistoryThatDoesNotExistLeavesTheCountAlone) {
  long count = 7;
  t_historyentry *entries = nullptr;
  userhistory_search(sym("nosuchhistory"), "", &count, &entries);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(entries, nullptr);
}

TEST_F(UserHistory, NothingIsWrittenWithoutAHistory) {
  userhistory_save();
  EXPECT_FALSE(hasSetting(kFile));
}

// The file breaks off inside the array. It is treated as an empty history without a word on the
// console, and numbering starts at 1.
TEST_F(UserHistory, AMissingOrDamagedFileGivesAnEmptyHistory) {
  putSetting(kFile, "{ \"newobj\" : [ ");
  TestConsole console;
  EXPECT_TRUE(search("newobj", "").empty());
  add("x");
  EXPECT_EQ(search("newobj", ""), (Entries{{"x", 1}}));
  EXPECT_TRUE(console.take().empty());
}

}  // namespace
}  // namespace zel::test
