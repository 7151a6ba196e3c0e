// The diagnostics and developer messages of "zel" and the debug channel:
// the exact console lines of each message, and the lifetime counters the
// patcher and its boxes publish while debugging is on.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/remote/remote_internal.h"
#include "app/zelapp_interfaces.h"
#include "app/zelobj_internal.h"
#include "browser/learning/learning_testing.h"
#include "browser/learning/refpage.h"
#include "tests/app/zel_app_testing.h"
#include "uikit/jdialog.h"
#include "zel/jdialog.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/host/files.h"
#include "zel/jpatcher_script.h"
#include "zel/midi.h"
#include "zel/path.h"
#include "zel/systime.h"
#include "zel/systimer.h"
#include "zel/zeldebug.h"

namespace {

// Sends messages to the program's object and compares the console lines they post, or reads back
// the flag or table they change. Most tests go through `linesOf`, which empties the console, sends
// one message and returns just the lines that followed. The debug channel is reached through the
// symbol "zeldebug" and not through the fixture, so its enabled state is switched off again after
// a test. The patcher class and its interface are set up before the test body, because the
// publishing tests create real patchers and boxes.
class Developer : public zel::test::ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    jpatcher_initclass();
    set_jpatcher_interface(&zelapp::jpatcher);
    console.take();
  }
  void TearDown() override {
    object_attr_setlong(channel(), gensym("enabledebug"), 0);
    set_jpatcher_interface(nullptr);
    ZelApp::TearDown();
  }
  std::vector<std::string> linesOf(const std::string &message) {
    // Drops whatever was posted earlier, so the result holds only the lines of this message.
    console.take();
    send(message);
    std::vector<std::string> out;
    for (const auto &l : console.take()) out.push_back(l.text);
    return out;
  }
  // Looked up afresh at each call. It is null while nothing is bound to the symbol, so the tests
  // of the channel assert it first.
  t_object *channel() { return gensym("zeldebug")->s_thing; }
  zel::test::TestConsole console;
};

std::string hexSeconds(int month, int day, int year) {
  // The zeroed structure leaves the time of day at midnight, so the value depends on the date
  // alone.
  t_datetime d{};
  d.year = year;
  d.month = month;
  d.day = day;
  char text[32];
  std::snprintf(text, sizeof text, "%llx", (unsigned long long)systime_datetoseconds(&d));
  return text;
}

TEST_F(Developer, EachMessagePostsItsLines) {
  struct Case {
    const char *message;
    // The whole list is compared, so an empty one means that the message must post nothing.
    std::vector<std::string> lines;
  } cases[] = {
      {"goto 3 5 2024", {hexSeconds(3, 5, 2024)}},
      {"test2floats 1 2", {"f1=1.000000, f2=2.000000"}},
      {"test3floats 1 2 3", {"f1=1.000000, f2=2.000000, f3=3.000000"}},
      {"test5floats 1 2 3 4 5.5", {"f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000, f5=5.500000"}},
      {"printproperty nosuchclass nosuchproperty", {}},
      {"mempagetest", {}},
      {"crash", {"crash: developer fault triggers do nothing here"}},
      {"debugbreak", {"debugbreak: developer fault triggers do nothing here"}},
      {"debug 1", {"turning on debugging"}},
      {"debug 0", {"turning off debugging"}},
  };
  // The rows run in order on one program object. "debug 1" comes before "debug 0", which is why
  // the flag must read 0 after the loop.
  for (const auto &c : cases) EXPECT_EQ(linesOf(c.message), c.lines) << c.message;
  EXPECT_EQ(zel_getdebugflag(), 0);
}

// The kernel's count also notes its static symbols on a line of its own.
TEST_F(Developer, SizeCountsTheSymbols) {
  auto countLine = [&] {
    for (const auto &l : linesOf("size"))
      if (l.find(" symbols in memory") != std::string::npos) return l;
    return std::string("<none>");
  };
  const std::string first = countLine();
  gensym("developer_test_a_new_symbol_for_size");
  const long long before = std::stoll(first);
  // The count must rise by exactly one, so the name above has to be a symbol nobody made before,
  // and sending "size" again must not add one.
  EXPECT_EQ(countLine(), std::to_string(before + 1) + " symbols in memory") << first;
}

TEST_F(Developer, PathsPostEachHeadingInOrder) {
  const char *headings[] = {"-- startup paths:", "-- search paths:", "-- help paths:", "-- action paths:",
                            "-- current default paths:"};
  auto lines = linesOf("paths");
  // The position is kept from one heading to the next, which is what checks the order. Once a
  // heading is missing it stands at the end, so the headings after it are reported too.
  size_t at = 0;
  for (const char *h : headings) {
    while (at < lines.size() && lines[at] != h) ++at;
    EXPECT_LT(at, lines.size()) << h << " missing or out of order";
  }
}

TEST_F(Developer, ExternsNameTheFolderOfALoadedPlugin) {
  // The plugin is loaded only when its class is not registered yet, so the test also works after
  // another one has loaded it.
  if (!class_findbyname(gensym("box"), gensym("zeltestbox"))) {
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestbox.zlo";
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestbox", path), 0);
  }
  t_class *c = class_findbyname(gensym("box"), gensym("zeltestbox"));
  ASSERT_TRUE(c);
  ASSERT_NE(class_getpath(c), 0);
  auto lines = linesOf("externs");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Installed external objects");
  char folder[MAX_PATH_CHARS] = {};
  path_topathname(class_getpath(c), "", folder);
  std::string expected = " " + std::string(folder);
  // The slash is added only if the folder's text does not end in one. A folder "/x/ext" gives the
  // line " /x/ext/zeltestbox", with the leading blank of the listing.
  if (expected.back() != '/') expected += "/";
  expected += "zeltestbox";
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " among " << lines.size();
}

bool holds(const std::vector<std::string> &lines, const std::string &line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each listing message posts the table of the layer that keeps it: an entry
// added here shows up among its lines.
TEST_F(Developer, TableMessagesPostTheirLayersTables) {
  fileformat_add(gensym(".devtestfmt"), gensym("DvTs"), 0, gensym("Developer test"), gensym("devtestkind"));
  // An instance that already exists is used as it is; one is created only when there is none.
  if (!sysmidi_getinstance()) {
    sysmidi_initclass();
    sysmidi_createinstance();
  }
  ASSERT_TRUE(sysmidi_getinstance());
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zel_developer_pathtest";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "devtestfile.txt") << "x";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  // The default folder is shared by the whole program. It is remembered here and put back at the
  // end, before the temporary folder is removed, so it does not go on naming a deleted folder.
  const short oldDefault = path_getdefault();
  path_setdefault(id, 0);
  struct Case {
    const char *message;
    std::vector<std::string> expected;  // each among the lines, in this order
  } cases[] = {
      {"formats", {".devtestfmt -> DvTs, flags 0, ambiguous 0"}},
      {"dumpkinds", {"current kind mappings:"}},
      {"midilist", {"input ports", "output ports"}},
      {"pathtest devtestfile.txt",
       {"result is 0", "filename is Root:" + (folder / "devtestfile.txt").string() + " and vol is 0"}},
      {"pathtest devtestfile.txt 7",
       {"result is 0", "filename is Root:" + (folder / "devtestfile.txt").string() + " and vol is 0"}},
      {"pathtest nosuchfile.txt", {"result is -1"}},
  };
  for (const auto &c : cases) {
    const auto lines = linesOf(c.message);
    auto at = lines.begin();
    for (const auto &want : c.expected) {
      // The search goes on from the previous match, so the expected lines must appear in this
      // order while others may stand between them. After a miss the position is the end, and the
      // remaining lines of the case fail as well.
      at = std::find(at, lines.end(), want);
      EXPECT_NE(at, lines.end()) << c.message << ": " << want << " in " << ::testing::PrintToString(lines);
    }
  }
  const auto kinds = linesOf("dumpkinds");
  bool kindListed = false;
  // " -> devtestkind" is 15 characters long, so this asks for a line that ends in it. The size
  // must be greater than 15, so a line with nothing before the arrow does not count.
  for (const auto &l : kinds) kindListed = kindListed || (l.size() > 15 && l.compare(l.size() - 15, 15, " -> devtestkind") == 0);
  EXPECT_TRUE(kindListed) << ::testing::PrintToString(kinds);
  path_setdefault(oldDefault, 0);
  std::filesystem::remove_all(folder);
}

// The setting messages: what each posts, the flag it sets read back, and
// whether documentation lists it.
TEST_F(Developer, SettingMessagesSetTheirFlags) {
  struct Case {
    const char *message;
    std::vector<std::string> lines;
    int noTypeInfo;  // -1: not looked at
    bool listed;
  } cases[] = {
      {"notypeinfo 1", {}, 1, true},
      {"notypeinfo 0", {}, 0, true},
      {"debugrepaints 1", {"debugrepaints message is no longer supported!"}, -1, false},
      {"coalescerepaintrectangles 1", {"coalescerepaintrectangles message is no longer supported!"}, -1, false},
      {"triggerrepaintsfrommainthread 0", {"triggerrepaintsfrommainthread message is no longer supported!"}, -1, false},
      {"invalidaterefcache", {}, -1, false},
  };
  // Taken once for all rows, since sending the messages is not meant to change what is documented.
  const auto documented = zel::app::documentedMessages(zel::app::zelClass());
  for (const auto &c : cases) {
    EXPECT_EQ(linesOf(c.message), c.lines) << c.message;
    // The row with 1 comes before the row with 0, so the flag is seen in both states and is left
    // off.
    if (c.noTypeInfo >= 0) EXPECT_EQ(zel::files::noTypeInfo(), c.noTypeInfo == 1) << c.message;
    // Cuts the message at its first blank: "notypeinfo 1" gives "notypeinfo", and a message
    // without arguments is kept whole.
    const std::string selector(c.message, std::strcspn(c.message, " "));
    t_symbol *name = gensym(selector.c_str());
    // A message that documentation leaves out must still be registered, so the two checks are
    // separate.
    EXPECT_TRUE(zel::app::methodObject(zel::app::zelClass(), name)) << selector << " is registered";
    EXPECT_EQ(std::find(documented.begin(), documented.end(), name) != documented.end(), c.listed) << selector;
  }
}

// The text dialog answered through the toolkit's panel table: what it was
// shown and what the message posts for each answer.
struct DialogAnswer {
  long result = 0;
  const char *typed = nullptr;
  std::string message, text;
  int asked = 0;
};
// Global because the panel table holds plain function pointers: the lambda in the test can capture
// nothing and has to find its script here.
DialogAnswer g_answer;

TEST_F(Developer, TestdialogPostsTheAnswer) {
  static const zel::uikit::dialogs::PanelFunctions panels = {
      [](const char *message, const char *text, const char *, long, char **out, char *) -> long {
        ++g_answer.asked;
        g_answer.message = message ? message : "";
        g_answer.text = text ? text : "";
        // A null `typed` hands back no text at all, while an empty string hands back an empty
        // block. The rows cover both, and neither may lead to an "and text is" line.
        if (out) *out = g_answer.typed ? zel::uikit::dialogs::newTextBlock(g_answer.typed) : nullptr;
        return g_answer.result;
      },
      nullptr, nullptr, nullptr};
  // The panels are shared state too, so the table found here is installed again at the end of the
  // test.
  const zel::uikit::dialogs::PanelFunctions *before = zel::uikit::dialogs::installedPanels();
  zel::uikit::dialogs::installPanels(&panels);
  jdialog_setsuppress(0);
  struct Case {
    long result;
    const char *typed;
    std::vector<std::string> lines;
  } cases[] = {
      {1, "typed words", {"result is 1", "and text is typed words"}},
      {1, "", {"result is 1"}},
      {0, nullptr, {"result is 0"}},
      {2, nullptr, {"result is 2"}},
  };
  for (const auto &c : cases) {
    // Starting from a fresh answer sets the counter to zero, so each row proves that its own
    // message asked exactly once.
    g_answer = DialogAnswer();
    g_answer.result = c.result;
    g_answer.typed = c.typed;
    // The quotes keep the two words together as the first argument, the dialog's message. "start"
    // is the second argument, the text the dialog opens with.
    EXPECT_EQ(linesOf("testdialog \"Say something\" start"), c.lines) << c.result;
    EXPECT_EQ(g_answer.asked, 1);
    EXPECT_EQ(g_answer.message, "Say something");
    EXPECT_EQ(g_answer.text, "start");
  }
  // Suppressed for tests: nothing is shown and the answer is 0.
  g_answer = DialogAnswer();
  jdialog_setsuppress(1);
  EXPECT_EQ(linesOf("testdialog a b"), std::vector<std::string>{"result is 0"});
  EXPECT_EQ(g_answer.asked, 0);
  jdialog_setsuppress(0);
  zel::uikit::dialogs::installPanels(before);
}

TEST_F(Developer, DebugipcSwitchesTheRemoteLog) {
  // Switched on and then off, so both directions are checked and the log is off for the tests that
  // follow.
  send("debugipc 1");
  EXPECT_TRUE(zel::app::remote::diagnostics());
  send("debugipc 0");
  EXPECT_FALSE(zel::app::remote::diagnostics());
}

TEST_F(Developer, PostobjectcastsSetsTheKernelFlag) {
  send("postobjectcasts 1");
  EXPECT_EQ(zel_getpostobjectcasts(), 1);
  send("postobjectcasts 0");
  EXPECT_EQ(zel_getpostobjectcasts(), 0);
}

TEST_F(Developer, TestschedulepurgeRunsNoneOfItsCalls) {
  send("testschedulepurge");
  // Past every call's time: the scheduler has dropped the freed objects' calls.
  systimer_settime(T(4000000));
  sched_takepoll(1, T(4000000));
  zel::test::drainQueues();
  // Nothing has been taken from the console since the fixture emptied it, so this covers lines
  // posted while the message ran as well as those from the scheduler and the queues.
  for (const auto &l : console.lines()) EXPECT_EQ(l.text.find("testschedulepurge"), std::string::npos) << l.text;
}

TEST_F(Developer, MembenchPostsItsFourRunReportsNowAndFromItsClock) {
  // The divisor is shared state, so it is put back to 1 right after the message. The clock's run
  // happens later, inside the scheduler poll, and needs it set once more.
  zel::app::setMembenchDivisor(256);
  auto lines = linesOf("membench");
  zel::app::setMembenchDivisor(1);
  // Four runs with two lines each, one on entering and one with the report.
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
  // A find from the back that may only start at position 0 is a test for a prefix; the rest of the
  // line is left open.
  EXPECT_EQ(lines[0].rfind("entering getbytes iteration in main thread", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("in main thread", 0), 0u) << lines[1];
  // A report is one console entry with line breaks inside it, so it counts as a single line in the
  // total of eight.
  EXPECT_NE(lines[1].find("; size < SYSMEM_MAX_GETBYTES\n \t\t  max alloc time: "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" bytes)\n \t\t  max delloc time: "), std::string::npos) << lines[1];
  for (int run = 1; run <= 3; ++run) {
    EXPECT_EQ(lines[run * 2].rfind("entering " + std::to_string(run) + ". > getbytes iteration in main thread", 0), 0u)
        << lines[run * 2];
    EXPECT_NE(lines[run * 2 + 1].find("; size > SYSMEM_MAX_GETBYTES\n"), std::string::npos) << lines[run * 2 + 1];
    EXPECT_NE(lines[run * 2 + 1].find(" MB)\n"), std::string::npos) << lines[run * 2 + 1];
  }
  // The clock's run, which frees its clock (the fixture checks none is left).
  zel::app::setMembenchDivisor(256);
  // Well past the clock's time however long the first run took.
  systimer_settime(T(600000));
  sched_takepoll(1, T(600000));
  zel::test::drainQueues();
  zel::app::setMembenchDivisor(1);
  size_t reports = 0;
  // The comparison adds 1 for each line that names the limit. The eight lines of the first pass
  // were already taken from the console, so the four counted here come from the clock.
  for (const auto &l : console.lines()) reports += l.text.find("SYSMEM_MAX_GETBYTES") != std::string::npos;
  EXPECT_EQ(reports, 4u);
}

TEST_F(Developer, WithDebuggingOffNothingIsPublished) {
  ASSERT_TRUE(channel());
  object_attr_setlong(channel(), gensym("enabledebug"), 0);
  EXPECT_EQ(zeldebug_isenabled(), 0);
  EXPECT_EQ(zeldebug_setformat(gensym("developer_test_channel"), "x", 5LL), 0);
  // The attribute name is this test's own, so finding nothing shows that the call above added
  // nothing to the channel, and not merely that it returned 0.
  EXPECT_EQ(object_attr_get(channel(), gensym("developer_test_channel")), nullptr);
}

TEST_F(Developer, WithDebuggingOnAPatcherAndItsBoxesArePublished) {
  ASSERT_TRUE(channel());
  object_attr_setlong(channel(), gensym("enabledebug"), 1);
  EXPECT_EQ(zeldebug_isenabled(), 1);
  t_object *client = zel::test::newRecorder();
  owned.push_back(client);
  // Attached before the patcher exists, so that the changes made by creating it and its boxes are
  // heard.
  object_attach_byptr(client, channel());
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_TRUE(p);
  ASSERT_TRUE(newobject_sprintf(p, "@zelclass newobj @text \"t b\" @patching_rect 10 10 40 20"));
  ASSERT_TRUE(newobject_sprintf(p, "@zelclass newobj @text \"t b\" @patching_rect 10 60 40 20"));
  EXPECT_TRUE(object_attr_get(channel(), gensym("jpatcher_instances")));
  EXPECT_TRUE(object_attr_get(channel(), gensym("jbox_instances")));
  EXPECT_TRUE(object_attr_get(channel(), gensym("jbox_bytecount")));
  bool heardPatcher = false, heardBox = false;
  for (const auto &h : zel::test::heard(client)) {
    heardPatcher = heardPatcher || h.selector == "notify:attr_modified:jpatcher_instances";
    heardBox = heardBox || h.selector == "notify:attr_modified:jbox_instances";
  }
  EXPECT_TRUE(heardPatcher);
  EXPECT_TRUE(heardBox);
  // Read while both boxes are alive. The check after freeing compares the difference and not zero,
  // so boxes that live elsewhere do not disturb it.
  const long long boxesBefore = object_attr_getlong(channel(), gensym("jbox_instances"));
  object_detach_byptr(client, channel());
  // Freeing the patcher has to free the two boxes inside it as well, which is what lowers the
  // count by 2.
  object_free(p);
  EXPECT_EQ(object_attr_getlong(channel(), gensym("jbox_instances")), boxesBefore - 2);
}

}  // namespace

namespace {

// Adds nothing to the fixture; the name of its own puts the test into a separate suite.
class DeveloperDocumentation : public Developer {};

// "invalidaterefcache" empties the class-information provider's cache, and
// "exportobjects" answers 0 and does nothing.
TEST_F(DeveloperDocumentation, InvalidaterefcacheEmptiesTheProviderAndExportobjectsAnswersZero) {
  // Comes before the provider is asked for, and is paired with object_refpage_free at the end of
  // the test.
  object_refpage_init();
  t_object *provider = classinfo_provider_get();
  ASSERT_NE(provider, nullptr);
  // Puts one entry into the cache by hand, with empty dictionaries, so the test needs no reference
  // page and the count before the message is known to be 1.
  zel::learning::classinfo_provider_fill(provider, gensym("metro"), reinterpret_cast<t_object *>(dictionary_new()), 0,
                                         reinterpret_cast<t_object *>(dictionary_new()));
  ASSERT_EQ(zel::learning::classinfo_provider_cachecount(provider), 1);
  EXPECT_EQ(linesOf("invalidaterefcache"), std::vector<std::string>{});
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 0);
  EXPECT_EQ(zel::learning::classinfo_provider_collectioncount(provider), 0);
  t_atom arg, result;
  atom_setsym(&arg, gensym("somewhere"));
  // Any value but 0 would do: the 0 checked below must then have been written by the method and
  // cannot be what the atom held before.
  atom_setlong(&result, 99);
  ASSERT_EQ(object_method_typed(appObject(), gensym("exportobjects"), 1, &arg, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 0);
  // The console was last emptied by the message before, so this shows that "exportobjects" itself
  // posts nothing.
  EXPECT_EQ(console.take().size(), 0u);
  object_refpage_free();
}

}  // namespace
