// Key, mouse and cursor queries over a stand-in key source; the Examples
// filter and one-copy loading; the small hooks.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/keystate_internal.h"
#include "platform/keystate_testing.h"
#include "tests/app/zel_app_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"

namespace {

using zel::platform::KeySnapshot;
using zel::test::ZelApp;

// Most tests here put a scripted key source under the platform queries and check what the
// modifier, key and mouse functions make of it. The queries work on a snapshot that is kept for a
// short time, so a test that changes the state either installs the source again or waits for the
// snapshot to age. The remaining tests call the file filter, the one-copy loader and several small
// hooks directly. The loader test plays the window layer itself by editing the shared list of
// window owners.
class FakeKeys : public zel::platform::KeySource {
 public:
  bool read(KeySnapshot &out) override {
    out = state;
    ++reads;
    return true;
  }
  bool foreground() override { return front; }
  KeySnapshot state;
  bool front = true;
  int reads = 0;
};

class KeyQueries : public ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    // The platform code gets a pointer to a member of this fixture, so TearDown must take it back
    // before the fixture is destroyed.
    zel::platform::setKeySource(&keys);
  }
  void TearDown() override {
    zel::platform::setKeySource(nullptr);
    ZelApp::TearDown();
  }
  void hold(std::initializer_list<int> vkeys) {
    // Starting from an empty snapshot also clears caps lock and the mouse button, so those must be
    // set after this call.
    keys.state = KeySnapshot{};
    for (int k : vkeys) keys.state.down.set(k);
    zel::platform::setKeySource(&keys);  // read afresh
  }
  FakeKeys keys;
};

TEST_F(KeyQueries, CommandAndShiftGiveTheirModifierBits) {
  hold({55, 56});
  // Key 55 gives 0x100 and key 56 gives 0x200, which together make 0x300.
  EXPECT_EQ(CurrentOptionKeysDown(), 0x300);
  // Held modifiers alone do not count as a key being down.
  EXPECT_EQ(AnyKeyDown(), 0);
  EXPECT_NE(CmdKeyDown(), 0);
  EXPECT_NE(ShiftKeyDown(), 0);
  EXPECT_EQ(OptionKeyDown(), 0);
}

TEST_F(KeyQueries, EachModifierHasItsBit) {
  const std::pair<int, short> rows[] = {{55, 0x100}, {56, 0x200}, {58, 0x800}, {59, 0x1000}};
  for (auto [vkey, bit] : rows) {
    SCOPED_TRACE(vkey);
    hold({vkey});
    EXPECT_EQ(CurrentOptionKeysDown(), bit);
    EXPECT_NE(IsKeyDown((short)vkey), 0);
  }
  hold({});
  // Caps lock is a flag of its own and not a bit in down, yet IsKeyDown(57) must report it as
  // well.
  keys.state.capsLock = true;
  zel::platform::setKeySource(&keys);
  EXPECT_EQ(CurrentOptionKeysDown(), 0x400);
  EXPECT_NE(AlphaLockDown(), 0);
  EXPECT_NE(IsKeyDown(57), 0);
}

TEST_F(KeyQueries, CommandPeriodNeedsBothKeysAndTheProgramInFront) {
  hold({47});
  EXPECT_EQ(CmdPeriodDown(), 0);
  hold({47, 55});
  EXPECT_NE(CmdPeriodDown(), 0);
  // The source is not installed again here, so the change of foreground has to take effect without
  // that step.
  keys.front = false;
  EXPECT_EQ(CmdPeriodDown(), 0);
}

TEST_F(KeyQueries, KeyCodesOutsideTheTableAreUp) {
  hold({55});
  // Both codes must be answered as up without indexing the key table.
  EXPECT_EQ(IsKeyDown(-1), 0);
  EXPECT_EQ(IsKeyDown(500), 0);
}

TEST_F(KeyQueries, TheSourceIsReadAtMostOnceAMillisecond) {
  hold({56});
  for (int i = 0; i < 1000; ++i) ShiftKeyDown();
  // A few reads are allowed because the loop may cross a millisecond boundary; reading on each
  // call would give about 1000.
  EXPECT_LE(keys.reads, 3);
  // Changed behind the kept snapshot on purpose: only the passing of time, 3 ms against the 1 ms
  // limit, makes the new state visible.
  keys.state.down.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_EQ(ShiftKeyDown(), 0);
}

TEST_F(KeyQueries, LeftButtonComesFromTheSource) {
  hold({});
  EXPECT_EQ(IsLeftMouseButtonDown(), 0);
  keys.state.leftButton = true;
  zel::platform::setKeySource(&keys);
  EXPECT_NE(IsLeftMouseButtonDown(), 0);
}

TEST_F(KeyQueries, TheKernelsKeyTableReachesTheQueries) {
  hold({56});
  EXPECT_TRUE(interface_ShiftKeyDown());
  hold({55});
  EXPECT_TRUE(interface_CmdKeyDown());
}

TEST_F(KeyQueries, OnlyTheTenOldCursorsPostThatTheyAreUnsupported) {
  // The console has to exist before the calls so that it collects their lines.
  zel::test::TestConsole console;
  // The old cursors are numbered 1 to 10. 0 and 11 lie just outside and post nothing, so the three
  // lines come from 4, 1 and 10, in call order.
  for (short n : {0, 4, 11, 1, 10}) wind_setcursor(n, 1, 2);
  std::vector<std::string> lines;
  for (const zel::test::ConsoleLine &l : console.take()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"handcursor: not supported", "arrowcursor: not supported",
                                             "diaggrowcursor: not supported"}));
}

TEST(Examples, FilterKeepsPatchersHelpAndDevicesAndFoldersButLib) {
  // The type codes pack four characters with the first in the highest byte, so 'fold' is
  // 0x666F6C64.
  constexpr t_fourcc kFold = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
  constexpr t_fourcc kText = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
  struct Row {
    t_fourcc type;
    const char *name;
    // 1 means the filter drops the entry. The folder name must be exactly "lib", since "library"
    // stays, while ".zelpat" counts even in the middle of a name, as in notes.zelpat.bak.
    short leftOut;
  } rows[] = {{kText, "readme.txt", 1},        {kFold, "lib", 1},          {kFold, "synths", 0},
              {kFold, "library", 0},           {kText, "a.zelpat", 0},     {kText, "metro.zelhelp", 0},
              {0, "device.tzdv", 0},           {kText, "notes.zelpat.bak", 0}, {0, "image.png", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(examples_filter(r.type, r.name), r.leftOut);
  }
}

class OneCopy : public zel::test::LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    zel::app::neighbours::registerWindowClass();
    // The owner list outlives a test, so it is emptied on both sides to keep one test's patchers
    // from being found by another.
    zel::app::neighbours::windows().owners.clear();
  }
  void TearDown() override {
    zel::app::neighbours::windows().owners.clear();
    LoaderWorld::TearDown();
  }
};

TEST_F(OneCopy, OpeningTheSameFileTwiceGivesOneObject) {
  touch("sp/one.zelpat", R"({"patcher":{"boxes":[],"lines":[]}})");
  t_object *first = onecopy_fileload("one.zelpat", id("sp"));
  ASSERT_NE(first, nullptr);
  own(first);
  EXPECT_EQ(object_classname(first), gensym("jpatcher"));
  // The window layer lists the patcher once "vis" opened its window.
  zel::app::neighbours::windows().owners.push_back(first);
  // The loader finds the open patcher through the owner list and returns that same object instead
  // of reading the file into a new one.
  EXPECT_EQ(onecopy_fileload("one.zelpat", id("sp")), first);
  // Not open in a window: a second copy.
  zel::app::neighbours::windows().owners.clear();
  t_object *second = onecopy_fileload("one.zelpat", id("sp"));
  own(second);
  EXPECT_NE(second, first);
}

class SmallHooks : public ZelApp {};

TEST_F(SmallHooks, BoxNameOfANullBoxAnswersMinusOneAndLeavesTheOutput) {
  t_symbol *out = gensym("untouched");
  EXPECT_EQ(patcher_boxname(nullptr, nullptr, &out), -1);
  EXPECT_EQ(out, gensym("untouched"));
  t_object *box = zel::test::newRecorder();
  owned.push_back(box);
  // A box that is not null but has nowhere to write the name gets the same -1.
  EXPECT_EQ(patcher_boxname(nullptr, box, nullptr), -1);
}

TEST_F(SmallHooks, FindPathKeyComparesTheFirstInteger) {
  int32_t entry[2] = {42, 7};
  // The key travels as a number inside the pointer argument, not as an address. 7 is the entry's
  // second integer, so it must not match.
  EXPECT_EQ(fileutils_findpathkey(entry, (void *)(intptr_t)42, nullptr), 1);
  EXPECT_EQ(fileutils_findpathkey(entry, (void *)(intptr_t)7, nullptr), 0);
}

TEST_F(SmallHooks, TheConsoleWindowStandsInWithoutAVisiblePatcher) {
  EXPECT_EQ(jpatcher_frontmost_or_zelwindow(), nullptr);
}

TEST_F(SmallHooks, SupportInfoListsTheSettingsInOrder) {
  t_dictionary *d = dictionary_new();
  // The symbol is shared by the whole process, so its former binding is saved and put back before
  // any check can end the test early.
  t_object *kept = gensym("#zel:supportinfo")->s_thing;
  gensym("#zel:supportinfo")->s_thing = reinterpret_cast<t_object *>(d);
  send("preempt 1");
  send("refreshrate 60.3");
  zel_makesupportinfo();
  // The settings are changed back only after the dictionary is filled, so the values checked below
  // are those from the time of the call.
  send("preempt 0");
  send("refreshrate 30");
  gensym("#zel:supportinfo")->s_thing = kept;
  long count = 0;
  t_symbol **keys = nullptr;
  // The ordered call is needed because the test compares the sequence of keys, not just the set.
  ASSERT_EQ(dictionary_getkeys_ordered(d, &count, &keys), KERR_NONE);
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) names.push_back(keys[i]->s_name);
  dictionary_freekeys(d, count, keys);
  EXPECT_EQ(names, (std::vector<std::string>{"eventinterval", "schedinterval", "overdrive", "pollthrottle",
                                             "queuethrottle", "sysqelemthrottle", "refreshrate", "schedslop",
                                             "eventprobing", "mixerparallel", "mixercrossfade", "mixerlatency",
                                             "mixerramptime", "videoengine", "gfxengine", "packages"}));
  t_symbol *overdrive = nullptr;
  dictionary_getsym(d, gensym("overdrive"), &overdrive);
  // The setting sent as preempt 1 is listed under overdrive, as the word "on".
  EXPECT_EQ(overdrive, gensym("on"));
  double rate = 0;
  dictionary_getfloat(d, gensym("refreshrate"), &rate);
  // The rate passes through a float, so 60.3 comes back as about 60.2999992 and differs from the
  // double 60.3.
  EXPECT_EQ(rate, (double)60.3f);
  EXPECT_NE(rate, 60.3);
  t_atom_long poll = 0;
  dictionary_getlong(d, gensym("pollthrottle"), &poll);
  EXPECT_EQ(poll, 40);
  object_free(d);
}

}  // namespace
