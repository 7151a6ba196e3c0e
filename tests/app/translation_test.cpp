// The interface translation: the two file readers, the start-up with and
// without a translation, the folders put in front of the English ones, the
// preference "translation" and the stored choice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/platform_hooks.h"
#include "app/relaunch.h"
#include "app/translation_internal.h"
#include "app/appstate_testing.h"
#include "kernel/files/path_internal.h"
#include "platform/cocoa_utils.h"
#include "tests/app/preferences_testing.h"
#include "zel/searchpath.h"

namespace fs = std::filesystem;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Checks the translation from its file readers up to the stored preference. The reader tests feed
// text to one parser and compare the resulting table, flattened here into sorted pairs. The
// start-up tests build a support folder with a German translation, store a choice, and call
// translation_init before they look up strings, put folders in the search path or set the
// preference. Translation state is process-wide, so the fixture resets it before and after each
// test, and a test that starts up repeatedly resets it in between.
Pairs entriesOf(t_hashtab *table) {
  Pairs out;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_symbol *value = nullptr;
    hashtab_lookupsym(table, keys[i], &value);
    out.emplace_back(keys[i]->s_name, value ? value->s_name : "<none>");
  }
  if (keys) sysmem_freeptr(keys);
  // Hash table order is not something to compare against, so the pairs are sorted by key and then
  // by value.
  std::sort(out.begin(), out.end());
  return out;
}

// Takes the parser as a function pointer so that both file formats share the same path, each call
// with a fresh table.
Pairs readWith(void (*reader)(const char *, t_hashtab *), const std::string &text) {
  t_hashtab *table = hashtab_new(0);
  reader(text.c_str(), table);
  Pairs out = entriesOf(table);
  object_free(table);
  return out;
}

// The expected pairs must be written in sorted order, because they are compared with the sorted
// output of entriesOf.
struct ReaderCase {
  const char *what;
  std::string text;
  Pairs expected;
};

class TranslationFiles : public zel::test::ZelApp {};

TEST_F(TranslationFiles, QuotedPairsGiveTheirEntries) {
  // Keys and values are both normalised around a directive: "Done:%d" becomes "Done: %d" and
  // "Fertig:%  d" becomes "Fertig: %d". Malformed input is not rejected as a whole; pairs
  // completed before the break are kept.
  const ReaderCase cases[] = {
      {"one pair, text outside quotes ignored", "// menus\n\"Open\" = \"Öffnen\";\nrest", {{"Open", "Öffnen"}}},
      {"two pairs on one line", "\"A\"=\"B\";\"C\"=\"D\";", {{"A", "B"}, {"C", "D"}}},
      {"a blank before a directive, none after", "\"Done:%d\" = \"Fertig:%  d\";", {{"Done: %d", "Fertig: %d"}}},
      {"a blank before a directive is kept once", "\"Done: %d\" = \"x\";", {{"Done: %d", "x"}}},
      {"an escaped quote stays", "\"Say \\\"hi\\\"\" = \"Sag \\\"hallo\\\"\";", {{"Say \"hi\"", "Sag \"hallo\""}}},
      {"malformed keeps what came before", "\"A\" = \"B\";\n\"C\" = \"unclosed;", {{"A", "B"}}},
      {"a key without a value", "\"A\" = \"B\";\n\"C\" ;", {{"A", "B"}}},
      {"no quotes at all", "nothing here", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(readWith(translation_processfile, c.text), c.expected) << c.what;
}

TEST_F(TranslationFiles, CommaSeparatedLinesGiveTheirEntries) {
  // The key is the first field and the value the last, so a,b,c drops b. Quotes protect commas
  // inside a field. A final line feed adds no empty entry, but an empty line between two others
  // maps the empty text to itself.
  const ReaderCase cases[] = {
      {"two quoted fields holding commas", "\"Close, then quit\",\"Schließen, dann beenden\"\n",
       {{"Close, then quit", "Schließen, dann beenden"}}},
      {"unquoted a,b,c maps a to c", "a,b,c", {{"a", "c"}}},
      {"a line without a comma maps to the empty text", "alone", {{"alone", ""}}},
      {"a last line without a line feed", "x,y\nlast,one", {{"last", "one"}, {"x", "y"}}},
      {"a carriage return stays part of the line", "k,v\r\n", {{"k", "v\r"}}},
      {"an empty line in the middle maps the empty text", "a,b\n\nc,d", {{"", ""}, {"a", "b"}, {"c", "d"}}},
  };
  for (const auto &c : cases) EXPECT_EQ(readWith(translation_processcsvfile, c.text), c.expected) << c.what;
}

TEST_F(TranslationFiles, LongStringsAreCutOnACharacterBoundary) {
  std::string key;
  // Each "ä" takes two bytes in UTF-8, so the key is 10000 bytes long for 5000 characters.
  for (int i = 0; i < 5000; ++i) key += "ä";
  Pairs got = readWith(translation_processfile, "\"" + key + "\" = \"v\";");
  ASSERT_EQ(got.size(), 1u);
  std::string expected;
  // The limit counts characters, not bytes: kMaxString whole "ä" must remain, which is twice that
  // many bytes.
  for (size_t i = 0; i < zel::app::translation::kMaxString; ++i) expected += "ä";
  EXPECT_EQ(got[0].first, expected);
  EXPECT_EQ(got[0].second, "v");
}

// ---- start-up

// Whether the folder is an element of the search path now.
bool inSearch(short folder) {
  short p = 0;
  // The walk continues from the folder returned last and ends on an error or on 0.
  while (path_getnext(zel::files::g_path_pathlist_search, &p) == 0 && p)
    if (p == folder) return true;
  return false;
}

void write(const fs::path &file, const std::string &bytes) {
  fs::create_directories(file.parent_path());
  // Binary mode keeps the bytes as given, so line ends reach the readers unchanged.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Points the support path at a temporary folder, so translations are looked for there and not in
// an installed copy. The application path stays as it was, and both old ids are kept for TearDown.
class Translation : public zel::test::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    zel::app::translation::resetForTests();
    oldApp = path_getapppath();
    oldSupport = path_getsupportpath();
    root = fs::path(tmp.path());
    english = root / "support";
    fs::create_directories(english);
    zel::files::path_folders_setapp(oldApp, folder(english));
    alertHookAnswer(1);
  }
  void TearDown() override {
    zel::app::translation::resetForTests();
    zel::app::relaunch::setExecHook({});
    zel::files::path_folders_setapp(oldApp, oldSupport);
    PrefsTest::TearDown();
  }
  void alertHookAnswer(int button) { answer = button; }
  short folder(const fs::path &p) {
    short parent = 0, id = 0;
    char name[MAX_FILENAME_CHARS] = {};
    if (path_frompathname(p.c_str(), &parent, name) != 0) return 0;
    if (!name[0]) return parent;
    return path_getpath(parent, name, &id) == 0 ? id : 0;
  }
  std::string fullPath(short path) {
    char text[MAX_PATH_CHARS] = {};
    path_topathname(path, "", text);
    return text;
  }
  // A German translation with one file of each kind.
  void germanFixture() {
    fs::path de = english / "translations" / "de";
    // Written without a blank before %d on purpose: the lookup of "Done: %d" works only if the
    // reader has inserted it.
    write(de / "de.strings", "\"Cancel\" = \"Abbrechen\";\n\"Done:%d\" = \"Fertig:%d\";\n");
    write(de / "de_menus.csv", "\"New, Patcher\",\"Neuer, Patcher\"\n");
    write(de / "versioninfo.json", "{ \"version\": 7 }");
    write(de / "help" / "basics" / "grundlagen.txt", "x");
    write(de / "docs" / "ref" / "liesmich.txt", "x");
    write(de / "tours" / "intro" / "einfuehrung.txt", "x");
    write(de / "extras" / "extras.txt", "x");
    write(de / "interfaces" / "only_german.txt", "x");
  }
  void choose(const std::string &name) {
    // The name goes into the JSON text unescaped, so a caller who wants quotes inside the stored
    // value must pass them already escaped.
    putSetting("translation2.zelpref", "{ \"current_translation\": \"" + name + "\" }");
  }
  zel::test::TempFolder tmp;
  fs::path root, english;
  short oldApp = 0, oldSupport = 0;
  zel::test::TestConsole console;
};

// Five ways to end up with no translation, from a missing folder to an unknown language. Each must
// leave the text untouched and report English as the current name.
TEST_F(Translation, WithoutAChosenTranslationEveryLookupIsEnglish) {
  struct Case {
    const char *what;
    bool fixture;
    const char *choice;  // null: no preference file
  } cases[] = {{"no translations folder", false, "de"},
               {"no preference", true, nullptr},
               {"English chosen", true, "English (en)"},
               {"bare en", true, "en"},
               {"unknown language", true, "Klingon (tlh)"}};
  for (const auto &c : cases) {
    zel::app::translation::resetForTests();
    // Starts each case without translations, so the first one has a choice but no folder to
    // satisfy it.
    fs::remove_all(english / "translations");
    if (c.fixture) germanFixture();
    if (c.choice) choose(c.choice);
    else fs::remove(settingsFile("translation2.zelpref"));
    translation_init();
    EXPECT_STREQ(str_tr("Cancel"), "Cancel") << c.what;
    EXPECT_EQ(zel::app::translation::currentName(), gensym("English (en)")) << c.what;
  }
}

TEST_F(Translation, TheParenthesisedCodeSelectsTheFolder) {
  germanFixture();
  // After JSON decoding the stored value still has quotes around it: "German (de)". The code in
  // the parentheses picks the folder de.
  choose("\\\"German (de)\\\"");
  translation_init();
  EXPECT_STREQ(str_tr("Cancel"), "Abbrechen");
  EXPECT_STREQ(str_tr("New, Patcher"), "Neuer, Patcher");
  char text[64];
  // The format is looked up first and filled in afterwards: "Done: %d" finds "Fertig: %d", and 3
  // makes it "Fertig: 3".
  sprintf_tr(text, "Done: %d", 3);
  EXPECT_STREQ(text, "Fertig: 3");
  ASSERT_EQ(zel::app::translation::available().size(), 1u);
  // The version comes from the translation's versioninfo.json.
  EXPECT_EQ(zel::app::translation::available()[0].version, 7);
}

TEST_F(Translation, TheTranslatedFoldersStandInFrontOfTheEnglishOnes) {
  germanFixture();
  write(english / "help" / "basics" / "basics.txt", "x");
  write(english / "help" / "other" / "other.txt", "x");
  write(english / "tours" / "tours.txt", "x");
  write(english / "tours" / "intro" / "intro.txt", "x");
  write(english / "interfaces" / "english_only.txt", "x");
  const short englishBasics = folder(english / "help" / "basics");
  const short englishOther = folder(english / "help" / "other");
  const short englishTours = folder(english / "tours");
  const short englishIntro = folder(english / "tours" / "intro");
  // The English tours/intro folder is left out here, so finding it in the search path later shows
  // that the translation step added it.
  for (short p : {englishBasics, englishOther, englishTours}) path_addpath(p, 1, 0);
  choose("de");
  translation_init();
  // Needs the translation chosen by translation_init, and the English folders must already be in
  // the search path to be replaced.
  translation_initpaths();

  EXPECT_TRUE(inSearch(folder(english / "translations" / "de" / "help" / "basics")));
  // A German help/basics exists, so it replaces the English one; help/other has no counterpart and
  // stays. For tours the English parent goes, but its intro subfolder is put in on its own.
  EXPECT_FALSE(inSearch(englishBasics));
  EXPECT_TRUE(inSearch(englishOther));
  EXPECT_FALSE(inSearch(englishTours));
  EXPECT_TRUE(inSearch(englishIntro));
  EXPECT_TRUE(inSearch(folder(english / "translations" / "de" / "tours")));

  short found = 0;
  EXPECT_EQ(translation_getinterfacepath("only_german.txt", &found), 0);
  EXPECT_EQ(found, folder(english / "translations" / "de" / "interfaces"));
  found = 0;
  // A file missing from the German interfaces folder falls back to the English one.
  EXPECT_EQ(translation_getinterfacepath("english_only.txt", &found), 0);
  EXPECT_EQ(found, folder(english / "interfaces"));
  // The search path is shared by the whole process, so the folders added during the test are taken
  // out again.
  for (short p : {englishBasics, englishOther, englishTours, englishIntro}) path_removetree(p);
}

TEST_F(Translation, TheChoicesListEnglishThenEachTranslation) {
  germanFixture();
  // An empty strings file is enough to make xq a translation. No language name is known for it, so
  // the list shows the bare code.
  write(english / "translations" / "xq" / "xq.strings", "");
  translation_init();
  translation_initpreferences();
  long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(object_attr_getvalueof(appObject(), gensym("translation"), &argc, &argv), 0);
  // This first read only has to succeed; its atoms are freed and the choices come from the
  // attribute's "enumvals" below.
  sysmem_freeptr(argv);
  t_object *attr = object_attr_get(appObject(), gensym("translation"));
  ASSERT_TRUE(attr);
  argc = 0;
  argv = nullptr;
  object_attr_getvalueof(attr, gensym("enumvals"), &argc, &argv);
  std::vector<std::string> got;
  for (long i = 0; i < argc; ++i) got.push_back(atom_getsym(argv + i)->s_name);
  sysmem_freeptr(argv);
  EXPECT_EQ(got, (std::vector<std::string>{"English (en)", "German (de)", "xq"}));
}

TEST_F(Translation, TheSetterDuringTheRestoreDoesNothing) {
  germanFixture();
  translation_init();
  translation_initpreferences();
  // translation_prefsloaded has not been called yet, so the set counts as part of restoring the
  // preferences: no alert, no file and no console line.
  object_attr_setsym(appObject(), gensym("translation"), gensym("de"));
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(hasSetting("translation2.zelpref"));
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(Translation, LaterTheSetterAsksForARestartAndRelaunchesOnlyOnOK) {
  germanFixture();
  translation_init();
  translation_initpreferences();
  // Ends the restore phase; without it the setter would stay silent as in the test above.
  translation_prefsloaded(PREFERENCES_CLIENT_READ, 0);
  // Answers -1 in place of starting a program, so the test process is not replaced.
  zel::app::relaunch::setExecHook([](const char *, char **) { return -1; });
  zel::app::installPlatformHooks();
  // Button 3 is not OK and must leave no relaunch pending; button 1 is OK and must leave one.
  for (int button : {3, 1}) {
    answer = button;
    alerts.clear();
    console.take();
    // Drops a pending relaunch, so the check below sees only what this pass caused.
    zel::app::relaunch::cancel();
    object_attr_setsym(appObject(), gensym("translation"), gensym("de"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Restart Zel?");
    EXPECT_EQ(alerts[0].explanation, "Restart Zel to change Zel Translation");
    EXPECT_EQ(alerts[0].buttons[0], "OK");
    EXPECT_EQ(alerts[0].buttons[1], "Cancel");
    bool warned = false;
    for (const auto &line : console.lines()) warned = warned || line.text.find("Restart Zel to change Zel Translation.") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(zel::app::relaunch::pending(), button == 1) << button;
    zel::app::relaunch::cancel();
  }
  // Read after both passes; the choice itself was "de" each time.
  const std::string stored = readSetting("translation2.zelpref");
  EXPECT_NE(stored.find("\"current_translation\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"de\""), std::string::npos) << stored;
}

TEST_F(Translation, SetStoresTheQuotedEnglishFormAndRefusesUnknownNames) {
  germanFixture();
  translation_init();
  translation_set(gensym("English (en)"));
  std::string stored = readSetting("translation2.zelpref");
  // The stored JSON holds escaped quotes, meaning the quotes are part of the saved name.
  EXPECT_NE(stored.find("\\\"English (en)\\\""), std::string::npos) << stored;
  // Removed so that the file's absence afterwards proves a refused name writes nothing.
  fs::remove(settingsFile("translation2.zelpref"));
  console.take();
  translation_set(gensym("Klingon (tlh)"));
  EXPECT_FALSE(hasSetting("translation2.zelpref"));
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Klingon (tlh): no such translation");
}

TEST(TranslationLanguage, NamesComeFromTheTableAndTheSavedSettings) {
  struct Case {
    // The language list goes before the locale: "de:en" with fr_FR gives de. When it is null or
    // empty the locale decides, so ja_JP gives ja, while "C" or nothing at all gives en. An
    // unknown code such as qq serves as its own name.
    const char *language, *lang, *code, *name;
  } cases[] = {{"de:en", "fr_FR.UTF-8", "de", "German"},
               {nullptr, "ja_JP.UTF-8", "ja", "Japanese"},
               {"", "C", "en", "English"},
               {nullptr, nullptr, "en", "English"},
               {"qq", nullptr, "qq", "qq"}};
  for (const auto &c : cases) {
    cocoa_utils_setlanguagesettings(c.language, nullptr, nullptr, c.lang);
    char *code = nullptr, *name = nullptr;
    translation_getpreferredlanguage(&code, &name);
    EXPECT_STREQ(code, c.code);
    EXPECT_STREQ(name, c.name);
    // Both strings are allocated for the caller, who frees them.
    sysmem_freeptr(code);
    sysmem_freeptr(name);
  }
  char *name = nullptr;
  cocoa_utils_getnameforlanguagecode("zz", &name);
  // Here an unknown code leaves the name null; falling back to the code itself is done by
  // translation_getpreferredlanguage.
  EXPECT_EQ(name, nullptr);
  // Clears the language settings, which would otherwise carry over into later tests.
  cocoa_utils_setlanguagesettings(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
