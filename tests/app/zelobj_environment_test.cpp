// The environment, interface and service messages of "zel": replies and the
// rules that decide whether a message runs, the options, forwarding by name,
// jargon for the Clue window, the version warning and the signed text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/appstate_testing.h"
#include "app/zelobj_environment.h"
#include "objects/message/internals.h"
#include "objects/message/through.h"
#include "tests/app/zel_app_testing.h"
#include "uikit/clue_testing.h"
#include "zel/host/files.h"
#include "zel/patcherview.h"

namespace {

using zel::test::Heard;
using zel::test::ZelApp;

// "selector arg arg; selector ..." of everything a recorder heard.
std::string joined(const std::vector<Heard> &heard) {
  // Two messages give "note 60 100; int 1", a message without arguments gives its bare selector,
  // and no messages give an empty string, which the tests use to mean that nothing arrived.
  std::string out;
  for (const Heard &h : heard) {
    if (!out.empty()) out += "; ";
    out += h.selector;
    for (const std::string &a : h.args) out += " " + a;
  }
  return out;
}

// Binds a recorder to the name "r", so a message such as "getversion r" sends its reply there. The
// console catches posted lines for the tests that check them.
class ZelEnvironment : public ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    reply = zel::test::newRecorder();
    owned.push_back(reply);
    sym("r")->s_thing = reply;
  }
  void TearDown() override {
    // The name is unbound first because the base class frees the recorder through owned; otherwise
    // "r" would still lead to a freed object.
    sym("r")->s_thing = nullptr;
    ZelApp::TearDown();
  }
  // Taking the replies also empties the recorder, so each check sees just what arrived since the
  // one before.
  std::string takeReplies() { return joined(std::exchange(zel::test::heard(reply), {})); }
  // For methods called without arguments. The result comes back as a pointer whatever the method
  // returns, so callers cast numbers through t_ptr_int.
  void *internal(const char *selector) { return object_method(appObject(), sym(selector)); }
  t_object *reply = nullptr;
  zel::test::TestConsole console;
};

TEST_F(ZelEnvironment, QueriesReplyAndConditionalMessagesRunOnlyByTheirRules) {
  // The expected reply is the low sixteen bits read as a signed number, so a version word of
  // 0x8000 or more would be negative.
  const std::string version = "int " + std::to_string((int16_t)(zelversion() & 0xffff));
  // An empty string means no reply may come. For "system" and "runtime" the rest runs as a message
  // when the first argument matches: "system linux 5 r" matches but begins with a number, so
  // nothing runs, and "runtime 1.5" is not rounded down to 1.
  struct Row {
    const char *message;
    std::string replies;
  } rows[] = {
      {"getarch r", "x64"},
      {"getruntime r", "int 1"},
      {"getversion r", version},
      {"getsystem r", "linux"},
      {"system linux getarch r", "x64"},
      {"system macintosh getarch r", ""},
      {"system linux", ""},
      {"system linux 5 r", ""},
      {"runtime 0 getarch r", ""},
      {"runtime 1 getversion r", version},
      {"runtime x getarch r", ""},
      {"runtime 1.5 getarch r", ""},
      {"sendattr eventinterval r", "eventinterval 2"},
      {"sendattr nosuchattribute r", ""},
      {"getdefaultpatcherwidth r", "int 600"},
      {"setdefaultpatcherwidth 100", ""},
      {"getdefaultpatcherwidth r", "int 600"},
      {"setdefaultpatcherwidth 101", ""},
      {"getdefaultpatcherwidth r", "int 101"},
      {"setdefaultpatcherheight 65637", ""},  // 101 as a 16-bit number
      {"getdefaultpatcherheight r", "int 101"},
      {"getimportfontscale r", "float 1"},
      {"getboxcolor 16 r", ""},
      {"getboxcolor 0 r", "list 170 170 170"},
  };
  // The rows run in order on one application object, and the later widths depend on the earlier
  // ones: 100 leaves 600 in place, then 101 replaces it. For the height, 65637 - 65536 = 101.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    send(r.message);
    EXPECT_EQ(takeReplies(), r.replies);
  }
  // Nothing is sent to a name with nothing bound to it.
  send("getarch nobodyhere");
  EXPECT_EQ(takeReplies(), "");
}

TEST_F(ZelEnvironment, InternalQueriesAndThePackageServer) {
  EXPECT_STREQ(static_cast<const char *>(internal("getpattr_separator")), "::");
  EXPECT_EQ((long)(t_ptr_int)internal("gettargetflags"), (long)zel_target_flags_get());
  // The editor flags are the target flags masked with 0x21: flags of 0x23 would give 0x21, and
  // flags of 0x02 would give 0.
  EXPECT_EQ((long)(t_ptr_int)internal("gettargeteditor"), (long)(zel_target_flags_get() & 0x21));
  EXPECT_EQ((long)(t_ptr_int)internal("within_freeobject"), 0);
  EXPECT_EQ((long)(t_ptr_int)internal("vstscan_getprogress"), -1);
  EXPECT_EQ(internal("vstscan_gettooltip"), nullptr);
  // The order matters. "development" comes before "staging", so the answer "production" shows that
  // the unknown word changed the setting rather than being ignored. It is set again before the
  // last row for the same reason.
  for (const auto &[given, kept] : {std::pair<const char *, const char *>{"development", "development"},
                                    {"staging", "production"},
                                    {"development", "development"},
                                    {"production", "production"}}) {
    send(std::string("setpbs ") + given);
    EXPECT_EQ(static_cast<t_symbol *>(internal("getpbs")), sym(kept)) << given;
  }
}

TEST_F(ZelEnvironment, ContextSerialIsTheLastThreeDigitsUntilRewritingStops) {
  send("usecontext 1");
  send("setcontext 12345");
  // With serial 12345 the leading "---" is replaced by 12345 mod 1000, which is 345.
  EXPECT_STREQ(gensym("---envname")->s_name, "345envname");
  send("usecontext 0");
  EXPECT_STREQ(gensym("---envname")->s_name, "---envname");
  // Rewriting is switched on again so that this test does not leave it off.
  send("usecontext 1");
}

TEST_F(ZelEnvironment, OptionsReachTheLayersThatReadThem) {
  // The sense is reversed on the way: switching the search off makes the collective exclusive, so
  // 0 gives true and 1 gives false.
  send("setoption searchformissingfiles 0");
  EXPECT_TRUE(zel::files::locate::collectiveExclusive());
  send("setoption searchformissingfiles 1");
  EXPECT_FALSE(zel::files::locate::collectiveExclusive());
  send("setoption cantclosetoplevelpatchers 1");
  EXPECT_TRUE(zel::files::loader::topLevelPatchersCantClose());
  // An unknown option and a lone atom change nothing.
  send("setoption cantclosetoplevelpatchers");
  // The option was set to 1 above, so if either of these messages were wrongly taken as a 0, the
  // next check would see it cleared.
  send("setoption nosuchoption 0");
  EXPECT_TRUE(zel::files::loader::topLevelPatchersCantClose());
  send("setoption cantclosetoplevelpatchers 0");
  EXPECT_FALSE(zel::files::loader::topLevelPatchersCantClose());
  send("useslowbutcompletesearching 1");
  EXPECT_TRUE(zel::files::locate::slowButCompleteSearching());
  send("useslowbutcompletesearching 0");
  EXPECT_FALSE(zel::files::locate::slowButCompleteSearching());
  send("sortpatcherdictonsave 0");
  EXPECT_EQ(jpatcher_get_sortpatcherdictonsave(), 0);
  send("sortpatcherdictonsave 1");
  EXPECT_EQ(jpatcher_get_sortpatcherdictonsave(), 1);
  // Reversed like the missing-files option: 0 takes the console out of the Window menu and sets
  // the flag.
  send("zelinwmenu 0");
  EXPECT_TRUE(zel::app::environment::options().consoleOutOfWindowMenu);
  send("zelinwmenu 1");
  EXPECT_FALSE(zel::app::environment::options().consoleOutOfWindowMenu);
}

TEST_F(ZelEnvironment, BufferCordsToImagePostsOnlyWhenTheFlagChanges) {
  // Lines posted before this point are thrown away, so the count below covers the two messages
  // alone.
  console.take();
  send("buffercordstoimage 1");
  send("buffercordstoimage 1");
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("buffer cords to image set, reload patcher to take effect"), std::string::npos);
  // The canvases made from now on read it.
  EXPECT_EQ(zel_get_buffercordstoimage(), 1);
  // Switching off is a change as well, so it posts one line of its own.
  send("buffercordstoimage 0");
  EXPECT_EQ(console.take().size(), 1u);
  EXPECT_EQ(zel_get_buffercordstoimage(), 0);
}

TEST_F(ZelEnvironment, SendToNamedReachesOnlyAnObject) {
  t_object *target = zel::test::newRecorder();
  owned.push_back(target);
  sym("envtarget")->s_thing = target;
  send("sendtonamed envtarget hello 1 two");
  EXPECT_EQ(joined(zel::test::heard(target)), "hello 1 two");
  // A published record or function is no object: nothing is sent to it.
  static long record[4] = {0, 0, 0, 0};
  sym("envrecord")->s_thing = reinterpret_cast<t_object *>(record);
  send("sendtonamed envrecord hello");
  send("sendtonamed nobodyhere hello");
  // A target without a selector leaves nothing to send, so the recorder still holds just the first
  // message.
  send("sendtonamed envtarget");
  EXPECT_EQ(joined(zel::test::heard(target)), "hello 1 two");
  EXPECT_EQ(record[0], 0);
  // The target is freed in TearDown through owned, so its name must be unbound before that.
  sym("envtarget")->s_thing = nullptr;
  sym("envrecord")->s_thing = nullptr;
}

TEST_F(ZelEnvironment, RemoteSendReachesEveryReceiveOfTheBusAndNothingElse) {
  // The bus class has to exist before through_new is called. Of the message objects' set-up steps,
  // just the one with this name is looked up and run.
  for (size_t i = 0; i < zel::message::kInternalStepCount; ++i)
    if (std::strcmp(zel::message::kInternalSteps[i].name, "through_initclass") == 0)
      zel::message::kInternalSteps[i].run();
  zel::message::t_through *bus = zel::message::through_new(sym("envbus"));
  ASSERT_NE(bus, nullptr);
  // The holder carries the two outlets and stays out of owned, because the test must free it
  // itself after the outlets have left the bus.
  t_object *holder = zel::test::newRecorder(), *first = zel::test::newRecorder(), *second = zel::test::newRecorder();
  owned.insert(owned.end(), {first, second});
  void *outletA = outlet_new(holder, nullptr);
  void *outletB = outlet_new(holder, nullptr);
  ASSERT_EQ(outlet_add(outletA, first), 0);
  ASSERT_EQ(outlet_add(outletB, second), 0);
  ASSERT_EQ(zel::message::through_add(bus, nullptr, outletA), 0);
  ASSERT_EQ(zel::message::through_add(bus, nullptr, outletB), 0);
  send("handleremotesend envbus note 60 100");
  EXPECT_EQ(joined(zel::test::heard(first)), "note 60 100");
  EXPECT_EQ(joined(zel::test::heard(second)), "note 60 100");
  // A name bound to anything but a bus gets nothing.
  sym("envplain")->s_thing = reply;
  // The name is bound to a recorder that would note whatever reached it, so the empty replies
  // below show that the message was refused.
  send("handleremotesend envplain note 1");
  send("handleremotesend envbus");
  EXPECT_EQ(takeReplies(), "");
  EXPECT_EQ(zel::test::heard(first).size(), 1u);
  sym("envplain")->s_thing = nullptr;
  // Both outlets leave the bus before it is detached and before their holder is freed, so the bus
  // never keeps an outlet that is gone.
  zel::message::through_rm(bus, nullptr, outletA);
  zel::message::through_rm(bus, nullptr, outletB);
  zel::message::through_detach(bus);
  object_free(holder);
}

TEST_F(ZelEnvironment, JargonIsStoredShownClearedAndFreed) {
  namespace nb = zel::uikit::links;
  // "clear" is the word that empties the Clue window, so it cannot be defined. The refusal comes
  // before the dictionary is made, which is why that is still null.
  send("definejargon clear never kept");
  EXPECT_EQ(zel::app::environment::jargonDictionary(), nullptr);
  // The 3 arrives as a number atom among symbols, so this also checks that the text is put
  // together again from mixed atoms with single spaces.
  send("definejargon outlet the place where 3 messages leave");
  send("jargon outlet");
  EXPECT_EQ(nb::clueShown(), std::make_pair(std::string("outlet"), std::string("the place where 3 messages leave")));
  send("definejargon outlet replaced text");
  send("jargon outlet");
  EXPECT_EQ(nb::clueShown().second, "replaced text");
  send("jargon clear");
  EXPECT_EQ(nb::clueShown(), std::make_pair(std::string(), std::string()));
  // Puts the text back in the Clue window, so the empty result at the end shows that "jargon
  // clear" still works once the dictionary is gone, and that asking for a freed word shows
  // nothing.
  send("jargon outlet");
  send("killjargon");
  EXPECT_EQ(zel::app::environment::jargonDictionary(), nullptr);
  send("jargon clear");
  send("jargon outlet");
  EXPECT_EQ(nb::clueShown(), std::make_pair(std::string(), std::string()));
}

TEST_F(ZelEnvironment, ANewerPatcherVersionPostsFiveLinesEndingWithOurAddress) {
  // The major version is in bits 8 to 11: a version word of 0x0812 gives 8. The same major posts
  // nothing, and one higher posts the warning.
  const long major = (zelversion() >> 8) & 0xf;
  console.take();
  object_method(appObject(), sym("checkpatcherversion"), (void *)(t_ptr_int)major);
  EXPECT_TRUE(console.take().empty());
  object_method(appObject(), sym("checkpatcherversion"), (void *)(t_ptr_int)(major + 1));
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].text.find("created with Zel " + std::to_string(major + 1) + " in an older"), std::string::npos);
  // A rfind that starts at position 0 can match only there, so a result of 0 means the line begins
  // with this text.
  EXPECT_EQ(lines[1].text.rfind("version of the software (", 0), 0u);
  EXPECT_EQ(lines[2].text.rfind("will work just fine", 0), 0u);
  EXPECT_EQ(lines[3].text.rfind("may not be backward-compatible.", 0), 0u);
  EXPECT_EQ(lines[4].text.rfind("is available from https://", 0), 0u) << lines[4].text;
}

TEST_F(ZelEnvironment, SignedTextThroughTheApplicationObject) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, sym("a"), 1);
  char *text = nullptr;
  // The error code comes back as a pointer and is cast down. The text is written through the last
  // argument and belongs to the caller, who releases it with sysmem_freeptr, while the dictionary
  // read back is freed as an object.
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(appObject(), sym("dictionarytosignedtext"), d, (void *)"key", &text),
            KERR_NONE);
  ASSERT_NE(text, nullptr);
  t_dictionary *back = nullptr;
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(appObject(), sym("signedtexttodictionary"), text, (void *)"key", &back),
            KERR_NONE);
  t_atom_long a = 0;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(dictionary_getlong(back, sym("a"), &a), KERR_NONE);
  EXPECT_EQ(a, 1);
  // With another key the call must report an error and leave this null, so there is nothing to
  // free afterwards.
  t_dictionary *refused = nullptr;
  EXPECT_NE((t_zel_err)(t_ptr_int)object_method(appObject(), sym("signedtexttodictionary"), text, (void *)"other",
                                                   &refused),
            KERR_NONE);
  EXPECT_EQ(refused, nullptr);
  sysmem_freeptr(text);
  object_free(back);
  object_free(d);
}

TEST_F(ZelEnvironment, LoadbangSuspendAndResumeAnswerZero) {
  t_atom rv;
  // Starting from 7 shows that the method itself wrote the 0; an atom left untouched would fail
  // the check.
  atom_setlong(&rv, 7);
  object_method_typed(appObject(), sym("loadbangsuspend"), 0, nullptr, &rv);
  EXPECT_EQ(atom_getlong(&rv), 0);
  atom_setlong(&rv, 7);
  object_method_typed(appObject(), sym("loadbangresume"), 0, nullptr, &rv);
  EXPECT_EQ(atom_getlong(&rv), 0);
}

}  // namespace

namespace {

TEST_F(ZelEnvironment, ListedMessagesAreDocumentedAndTheOthersNot) {
  // The list is read from the class itself, and the names below are samples from both sides. A
  // message moved from one group to the other must move here as well.
  const std::vector<t_symbol *> documented = zel::app::documentedMessages(zel::app::zelClass());
  auto listed = [&](const char *name) {
    return std::find(documented.begin(), documented.end(), gensym(name)) != documented.end();
  };
  for (const char *name : {"getversion", "getsystem", "system", "runtime", "sendapppath", "hidemenubar", "pupdate",
                           "zelinwmenu", "refresh", "setdefaultpatcherwidth", "getenablepathcache", "appsupport_path",
                           "enablepathcache", "dspstatus", "sendtonamed", "purgemididevices", "gettargetflags",
                           "gettrelostartup", "vstscan_getprogress"})
    EXPECT_TRUE(listed(name)) << name;
  for (const char *name : {"sendattr", "setoption", "movecursor", "boxcolor", "getboxcolor", "setcontext", "jargon",
                           "startzelserver", "checkpatcherversion", "setpbs", "db.enable", "addobjecttocategory",
                           "setbadgeforcategory", "addfiletosearchpath", "showwatchpoints", "favoritefont"})
    EXPECT_FALSE(listed(name)) << name;
}

}  // namespace
