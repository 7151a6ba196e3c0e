// The preferences file: what is written, what a read does, the watcher's
// coalesced saves, the clients and the last save.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "kernel/core/target_flags_internal.h"
#include "tests/app/preferences_testing.h"

namespace zel::test {
namespace {

// Works on the application object's attributes and on this one file in the settings folder. A test
// sets attributes or puts a file there, runs a startup, a save, a shutdown or a pass of the main
// queue, then reads the file back and compares it with the attributes. After preferences_startup a
// changed attribute reaches the file on the next main queue pass, while preferences_savenow writes
// at once. A client registered with the preferences records every read and save in a list all the
// tests share, which SetUp empties.
constexpr const char *kFile = "zelpreferences.zelpref";

// One call to the client: event 1 tells of the read at startup, event 2 of a save, and path is the
// settings folder.
struct ClientCall {
  long event;
  short path;
};
// Global because the client is a plain function without a context argument.
std::vector<ClientCall> g_calls;
void recordClient(long event, short path) { g_calls.push_back({event, path}); }

class PrefsFile : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    // The client stays registered for the rest of the program. Added again by each test, it would
    // record one save several times and spoil the counts.
    static bool added = false;
    if (!added) preferences_addclient(recordClient);
    added = true;
    g_calls.clear();
  }
  // Counts saves announced, not files written: a save that fails or finds nothing changed counts
  // too.
  long saves() const {
    return std::count_if(g_calls.begin(), g_calls.end(), [](const ClientCall &c) { return c.event == 2; });
  }
  // The "preferences" dictionary of the file as written.
  t_dictionary *written() {
    // Reads the file afresh on each call. The whole dictionary goes into owned and so outlives
    // this function, because the part returned belongs to it. The caller must not free the result,
    // and gets null when the file cannot be read.
    t_dictionary *d = nullptr;
    if (dictionary_read(kFile, settingsPath(), &d) != 0) return nullptr;
    owned.push_back(reinterpret_cast<t_object *>(d));
    t_object *sub = nullptr;
    dictionary_getdictionary(d, sym("preferences"), &sub);
    return reinterpret_cast<t_dictionary *>(sub);
  }
  // Copies the names into strings, so the set stays good after the dictionary is freed. The array
  // of keys is the caller's to free, the symbols in it are not.
  std::set<std::string> keysOf(t_dictionary *d) {
    long n = 0;
    t_symbol **keys = nullptr;
    std::set<std::string> out;
    if (dictionary_getkeys(d, &n, &keys) == 0)
      for (long i = 0; i < n; ++i) out.insert(keys[i]->s_name);
    sysmem_freeptr(keys);
    return out;
  }
};

TEST_F(PrefsFile, TheFileHoldsEverySavedAttributeUnderPreferences) {
  preferences_savenow();
  t_dictionary *top = nullptr;
  ASSERT_EQ(dictionary_read(kFile, settingsPath(), &top), 0);
  EXPECT_EQ(keysOf(top), std::set<std::string>{"preferences"});
  object_free(top);

  // The expected names come from the application object itself, so a saved attribute added later
  // is covered without a change here.
  std::set<std::string> expected;
  long n = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(object_attr_getnames(appObject(), &n, &names), 0);
  // An attribute with nothing to store (an option without a byte) has no entry.
  for (long i = 0; i < n; ++i)
    if (object_attr_getlong(object_attr_get(appObject(), names[i]), sym("save")) &&
        valueText(names[i]->s_name) != "<none>")
      expected.insert(names[i]->s_name);
  sysmem_freeptr(names);
  t_dictionary *prefs = written();
  ASSERT_NE(prefs, nullptr);
  const std::set<std::string> got = keysOf(prefs);
  std::vector<std::string> missing, extra;
  // Both directions are taken, so a failure lists the names that are missing and those that are
  // too many. set_difference needs sorted ranges, which a std::set gives.
  std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << testing::PrintToString(extra);
  // Keeps the comparison from passing on an empty or wrongly gathered set: these names must be in
  // it and the next ones must not.
  EXPECT_TRUE(expected.count("overdrive") && expected.count("wiggletime") && expected.count("glengine"));
  for (const char *never : {"vstscan", "activewindow", "eventinterval"}) EXPECT_FALSE(expected.count(never)) << never;
  t_atom_long dpi = 0;
  EXPECT_EQ(dictionary_getlong(prefs, sym("export_dpi"), &dpi), 0);
  EXPECT_EQ(dpi, 72);
}

TEST_F(PrefsFile, AnUnknownKeyBecomesAHiddenSavedAttributeAndIsWrittenAgain) {
  // "foo" names no attribute of the application object, "wiggletime" does, so one read goes
  // through both cases.
  putSetting(kFile, "{ \"preferences\" : { \"foo\" : [ 1, 2 ], \"wiggletime\" : 500 } }");
  preferences_startup();
  t_object *attr = object_attr_get(appObject(), sym("foo"));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(object_attr_getlong(attr, sym("save")), 1);
  EXPECT_EQ(object_attr_getlong(attr, sym("invisible")), 1);
  EXPECT_EQ(valueText("foo"), "1 2");
  EXPECT_EQ(valueText("wiggletime"), "500");
  preferences_savenow();
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(written(), sym("foo"), &count, &atoms), 0);
  EXPECT_EQ(atomsText(count, atoms), "1 2");
}

TEST_F(PrefsFile, ObsoleteKeysAreNeitherCreatedNorWrittenAgain) {
  putSetting(kFile,
             "{ \"preferences\" : { \"setmixerasyncmode\" : 1, \"fallback_fontname\" : \"x\", "
             "\"objectpalette_bgcolor\" : [ 1, 1, 1, 1 ], \"politeautocompletion\" : 1 } }");
  preferences_startup();
  const char *obsolete[] = {"fallback_fontname", "objectpalette_bgcolor", "politeautocompletion"};
  for (const char *key : obsolete) EXPECT_EQ(object_attr_get(appObject(), sym(key)), nullptr) << key;
  // The file's "setmixerasyncmode" of 1 must not reach the attribute with the similar name.
  EXPECT_EQ(object_attr_getlong(appObject(), sym("mixerasyncmode")), 0);
  preferences_savenow();
  std::set<std::string> keys = keysOf(written());
  for (const char *key : obsolete) EXPECT_FALSE(keys.count(key)) << key;
  EXPECT_FALSE(keys.count("setmixerasyncmode"));
}

TEST_F(PrefsFile, AFileWithoutPreferencesOrMalformedLeavesTheDefaultsSilently) {
  // The first is well formed but has no "preferences", the second breaks off in the middle, and
  // the third is an array where a dictionary is needed.
  const char *files[] = {"{ \"other\" : { \"wiggletime\" : 500 } }", "{ \"preferences\" : { \"wiggletime\" : ",
                         "[ 1, 2 ]"};
  for (const char *text : files) {
    SCOPED_TRACE(text);
    putSetting(kFile, text);
    // Any value other than the default of 350 will do. Reading 350 afterwards proves that the
    // startup set the default and did not just leave the attribute alone.
    object_attr_setlong(appObject(), sym("wiggletime"), 123);
    TestConsole console;
    t_dictionary *file = nullptr, *keyed = nullptr;
    EXPECT_EQ(preferences_restore(appObject(), kFile, sym("preferences"), settingsPath(), &file, &keyed), -1);
    // A failed restore hands out no dictionary, so there is nothing to free here.
    EXPECT_EQ(file, nullptr);
    preferences_startup();
    EXPECT_EQ(valueText("wiggletime"), "350");
    EXPECT_TRUE(console.take().empty());
    t_atom a;
    EXPECT_EQ(preferences_getatomforkey("wiggletime", &a), -1);
  }
}

TEST_F(PrefsFile, GetAtomForKeyAnswersFromTheFileAsRead) {
  putSetting(kFile, "{ \"preferences\" : { \"wiggletime\" : 500, \"videoengine\" : \"qt\" } }");
  t_atom a;
  // The file is already in place, but nothing has been read yet, so there is no answer.
  EXPECT_EQ(preferences_getatomforkey("wiggletime", &a), -1);
  preferences_startup();
  // The attribute now says 9 while the answer below stays 500: the lookup goes to what was read,
  // not to the live value.
  object_attr_setlong(appObject(), sym("wiggletime"), 9);
  ASSERT_EQ(preferences_getatomforkey("wiggletime", &a), 0);
  EXPECT_EQ(atom_getlong(&a), 500);
  ASSERT_EQ(preferences_getatomforkey("videoengine", &a), 0);
  EXPECT_EQ(atom_getsym(&a), sym("qt"));
  EXPECT_EQ(preferences_getatomforkey("nosuchkey", &a), -1);
}

TEST_F(PrefsFile, AnAttributeWithoutSaveIsNeverWritten) {
  object_addattr(appObject(), attribute_new("zeltestunsaved", sym("long"), 0, nullptr, nullptr));
  object_attr_setlong(appObject(), sym("zeltestunsaved"), 5);
  preferences_savenow();
  EXPECT_FALSE(keysOf(written()).count("zeltestunsaved"));
  t_handle all = nullptr;
  // PREFERENCES_SAVE_ALL takes in attributes without "save" as well, which shows that the
  // attribute exists and was left out of the file for want of that mark.
  ASSERT_EQ(preferences_savetohandle(appObject(), sym("preferences"), &all, PREFERENCES_SAVE_ALL), 0);
  EXPECT_NE(std::string(*all).find("zeltestunsaved"), std::string::npos);
  sysmem_freehandle(all);
  // The application object is shared with other tests, so the extra attribute has to go again.
  object_deleteattr(appObject(), sym("zeltestunsaved"));
}

TEST_F(PrefsFile, SaveToHandleCanLeaveOutPrototypeValues) {
  struct Thing {
    t_object ob;
    t_atom_long a, b;
  };
  // Static for two reasons: the class is registered once only, and the lambda below can use c
  // without a capture, which it needs to turn into a plain function pointer.
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("zeltestprefsthing", zel::asMethod(+[]() -> void * { return object_alloc(c); }), nullptr,
                  sizeof(Thing), nullptr, 0);
    class_addattr(c, attr_offset_new("a", sym("long"), 0, nullptr, nullptr, offsetof(Thing, a)));
    class_addattr(c, attr_offset_new("b", sym("long"), 0, nullptr, nullptr, offsetof(Thing, b)));
    class_register(sym("nobox"), c);
    // The prototype holds the default values that PREFERENCES_SAVE_NONDEFAULT compares with, here
    // 0 for both a and b.
    t_dictionary *proto = dictionary_prototypefromclass(c);
    dictionary_appendlong(proto, sym("a"), 0);
    dictionary_appendlong(proto, sym("b"), 0);
  }
  auto *x = static_cast<t_object *>(object_new(sym("nobox"), sym("zeltestprefsthing")));
  owned.push_back(x);
  object_attr_setlong(x, sym("b"), 4);
  t_handle h = nullptr;
  // Neither attribute is marked "save", so PREFERENCES_SAVE_ALL is needed to have them considered
  // at all. The second flag then drops a, still at 0, and keeps b, which is 4.
  ASSERT_EQ(preferences_savetohandle(x, sym("thing"), &h, PREFERENCES_SAVE_ALL | PREFERENCES_SAVE_NONDEFAULT), 0);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(dictionary_deserializeblob(d, 0, *h), 0);
  sysmem_freehandle(h);
  t_object *sub = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, sym("thing"), &sub), 0);
  EXPECT_EQ(keysOf(reinterpret_cast<t_dictionary *>(sub)), std::set<std::string>{"b"});
  object_free(d);
}

TEST_F(PrefsFile, AFailedCreationPostsTheErrorAndKeepsTheOldFile) {
  // The file is a link to a file whose name leaves no room for the new
  // file beside it, so it cannot be created.
  TempFolder elsewhere;
  // File names are commonly limited to 255 bytes. With 254 used, a name made by adding two or more
  // characters comes to at least 256 and is refused.
  const std::string longName(254, 'p');
  ASSERT_TRUE(elsewhere.write(longName, "{ \"preferences\" : { \"old\" : 1 } }"));
  std::filesystem::create_directories(settingsFolder());
  // The save has to follow the link and work in the other folder, beside the long name. A file
  // created beside the link itself would succeed.
  ASSERT_EQ(symlink(elsewhere.file(longName).c_str(), settingsFile(kFile).c_str()), 0);
  TestConsole console;
  preferences_savenow();
  EXPECT_EQ(elsewhere.read(longName), "{ \"preferences\" : { \"old\" : 1 } }");
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, postkind_error);
  // rfind from position 0 finds the text only at the very start, so this tests how the line
  // begins.
  EXPECT_EQ(lines.back().text.rfind("error ", 0), 0u);
  EXPECT_NE(lines.back().text.find(" writing zelpreferences.zelpref"), std::string::npos);
  EXPECT_EQ(saves(), 1) << "clients hear of every save";
}

// Gives an empty string for a file that cannot be opened, so a test checks that its first reading
// is not empty before comparing with it.
std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the settings folder other than the file (a replacement's
// file left beside it would show here).
std::vector<std::string> othersBeside(const std::string &folder, const std::string &file) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != file) out.push_back(e.path().filename().string());
  return out;
}

TEST_F(PrefsFile, UnchangedPreferencesAreNotWrittenAgainAndAChangeReplacesTheFile) {
  preferences_savenow();
  struct stat first {};
  ASSERT_EQ(stat(settingsFile(kFile).c_str(), &first), 0);
  const std::string before = fileBytes(settingsFile(kFile));
  ASSERT_FALSE(before.empty());
  preferences_savenow();
  struct stat again {};
  ASSERT_EQ(stat(settingsFile(kFile).c_str(), &again), 0);
  // A file replaced by a new one gets another inode number, so an equal number shows that the file
  // was left in place.
  EXPECT_EQ(again.st_ino, first.st_ino) << "the same bytes are not written again";
  EXPECT_EQ(fileBytes(settingsFile(kFile)), before);
  EXPECT_EQ(saves(), 2) << "clients hear of every save";

  object_attr_setlong(appObject(), sym("wiggletime"), 91);
  preferences_savenow();
  struct stat changed {};
  ASSERT_EQ(stat(settingsFile(kFile).c_str(), &changed), 0);
  // The old file still exists while its replacement is made beside it, so the two cannot share an
  // inode number.
  EXPECT_NE(changed.st_ino, first.st_ino) << "a change comes as a whole new file";
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(written(), sym("wiggletime"), &v), 0);
  EXPECT_EQ(v, 91);
  EXPECT_EQ(othersBeside(settingsFolder(), kFile), std::vector<std::string>{});
}

TEST_F(PrefsFile, AWriteThatFailsPartWayPostsTheErrorAndKeepsTheOldFileWhole) {
  preferences_savenow();
  const std::string before = fileBytes(settingsFile(kFile));
  // The file must be longer than the limit set below, or the write would succeed.
  ASSERT_GT(before.size(), 64u);
  object_attr_setlong(appObject(), sym("wiggletime"), 92);
  // Files may grow to 64 bytes: the new file's write fails part way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // save can report.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TestConsole console;
  preferences_savenow();
  // Lifted right after the save, before anything else writes, and before the signal gets its old
  // handler back.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(fileBytes(settingsFile(kFile)), before);
  // The partly written new file must be gone as well.
  EXPECT_EQ(othersBeside(settingsFolder(), kFile), std::vector<std::string>{});
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, postkind_error);
  EXPECT_NE(lines.back().text.find(" writing zelpreferences.zelpref"), std::string::npos) << lines.back().text;
  // The next save writes the change whole.
  preferences_savenow();
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(written(), sym("wiggletime"), &v), 0);
  EXPECT_EQ(v, 92);
}

// ---- the watcher

TEST_F(PrefsFile, ThreeChangesInOneMainQueuePassProduceOneWrite) {
  preferences_startup();
  // Drops the event of the read, so that what follows is counted from zero.
  g_calls.clear();
  object_attr_setlong(appObject(), sym("wiggletime"), 400);
  object_attr_setsym(appObject(), sym("videoengine"), sym("qt"));
  object_attr_setlong(appObject(), sym("assistance"), 0);
  // Setting an attribute only marks the file as due, and nothing is written before the queue runs.
  EXPECT_FALSE(hasSetting(kFile));
  mainQueuePass();
  EXPECT_EQ(saves(), 1);
  t_dictionary *prefs = written();
  ASSERT_NE(prefs, nullptr);
  // The starting values differ from the expected ones, so a key missing from the file cannot pass
  // by chance.
  t_atom_long wiggle = 0, assistance = 1;
  t_symbol *video = nullptr;
  dictionary_getlong(prefs, sym("wiggletime"), &wiggle);
  dictionary_getsym(prefs, sym("videoengine"), &video);
  dictionary_getlong(prefs, sym("assistance"), &assistance);
  EXPECT_EQ(wiggle, 400);
  EXPECT_EQ(video, sym("qt"));
  EXPECT_EQ(assistance, 0);
  // With no change since the last pass, a second one must not save again.
  mainQueuePass();
  EXPECT_EQ(saves(), 1);
}

TEST_F(PrefsFile, AHiddenSavedPreferenceIsWrittenTheScanStateIsNot) {
  preferences_startup();
  g_calls.clear();
  // This attribute is not marked "save", so its change must not even start a save, which the count
  // of 0 and the absent file both show.
  object_attr_setsym(appObject(), sym("vstscan"), sym("inscan"));
  mainQueuePass();
  EXPECT_EQ(saves(), 0);
  EXPECT_FALSE(hasSetting(kFile));
  object_attr_setlong(appObject(), sym("zelatstartup"), 0);
  mainQueuePass();
  EXPECT_EQ(saves(), 1);
  t_atom_long v = 1;
  EXPECT_EQ(dictionary_getlong(written(), sym("zelatstartup"), &v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(PrefsFile, ClientsHearTheReadAndEverySaveWithTheFolder) {
  preferences_startup();
  const short folder = settingsPath();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].event, 1);
  EXPECT_EQ(g_calls[0].path, folder);
  preferences_savenow();
  object_attr_setlong(appObject(), sym("wiggletime"), 20);
  mainQueuePass();
  // One read, one direct save and one save from the queue make three.
  ASSERT_EQ(g_calls.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(g_calls[i].event, 2);
    EXPECT_EQ(g_calls[i].path, folder);
  }
}

TEST_F(PrefsFile, ShutDownSavesUnlessTheProgramIsTheHostEdition) {
  const long flags = zel::core::g_targetFlags.load();
  preferences_startup();
  // Adds one bit and keeps the others. The flags belong to the whole program, so they are put back
  // straight after the shutdown and before any check.
  zel::core::g_targetFlags.store(flags | 0x08);
  preferences_shutdown();
  zel::core::g_targetFlags.store(flags);
  EXPECT_FALSE(hasSetting(kFile));

  preferences_startup();
  object_attr_setlong(appObject(), sym("wiggletime"), 77);
  preferences_shutdown();
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(written(), sym("wiggletime"), &v), 0);
  EXPECT_EQ(v, 77);
  // The watcher went first: later changes write nothing.
  g_calls.clear();
  // After the shutdown a change still reaches the attribute, but the queue pass finds nothing to
  // save.
  object_attr_setlong(appObject(), sym("wiggletime"), 78);
  mainQueuePass();
  EXPECT_EQ(saves(), 0);
}

TEST_F(PrefsFile, PreloadHandsTheStoredDebuggingPortToTheBrowserEngine) {
  putSetting(kFile, "{ \"preferences\" : { \"jwebremotedebuggingport\" : 9444, \"wiggletime\" : 1 } }");
  preferences_preload();
  EXPECT_EQ(valueText("jwebremotedebuggingport"), "9444");
  // The file says 1, yet the attribute keeps its default of 350, so the preload took the port and
  // did not apply the file.
  EXPECT_EQ(valueText("wiggletime"), "350") << "preload sets no attribute";
}

TEST_F(PrefsFile, SettingsDictionariesRoundTrip) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, sym("a"), 3);
  ASSERT_EQ(preferences_writedictionary(d, "tapwindow.zelpref"), 0);
  object_free(d);
  EXPECT_TRUE(hasSetting("tapwindow.zelpref"));
  t_dictionary *back = nullptr;
  ASSERT_EQ(preferences_readdictionary("tapwindow.zelpref", &back), 0);
  t_atom_long a = 0;
  EXPECT_EQ(dictionary_getlong(back, sym("a"), &a), 0);
  EXPECT_EQ(a, 3);
  object_free(back);
  EXPECT_NE(preferences_readdictionary("missing.zelpref", &back), 0);
  // back still held the address of the dictionary freed above, so null here shows that a failed
  // read clears its result.
  EXPECT_EQ(back, nullptr);
}

}  // namespace
}  // namespace zel::test
