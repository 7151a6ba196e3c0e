// The application object: its instance and names, its attribute table, the
// "undocumented" marks of its messages, the registry hooks and notify.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/core/typedmess_internal.h"
#include "patcher/jpatcher_internal.h"
#include "tests/app/zel_app_testing.h"

namespace {

using zel::test::Heard;
using zel::test::ZelApp;

// The cases drive the application object in two ways, by typed messages sent by name and by direct
// calls to its functions, and then look at what changed: its attributes, a registry, or what a
// recorder object heard. The recorders stand where a client, the MIDI system object or the
// framework would be, so a forwarded message can be compared word by word. Several cases change
// process-wide state, such as a symbol's s_thing or an attribute's starting value, and put it back
// before they end.
class ZelObject : public ZelApp {};

TEST_F(ZelObject, OneInstanceIsBoundToZelAndRegisteredSoClientsHearIt) {
  EXPECT_EQ(gensym("zel")->s_thing, appObject());
  EXPECT_EQ(object_classname(appObject()), gensym("zel"));
  t_class *c = class_findbyname(gensym("nobox"), gensym("zel"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->constructor->argtypes[0], atomtype_cant);
  t_symbol *space = nullptr, *name = nullptr;
  // Both names start as null, so whatever the checks see was filled in by this lookup from pointer
  // to name.
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, appObject()), KERR_NONE);
  EXPECT_EQ(space, gensym("nobox"));

  t_object *client = zel::test::newRecorder();
  owned.push_back(client);
  ASSERT_EQ(object_attach_byptr(client, appObject()), KERR_NONE);
  // The client is attached only around this change. Writing the starting value 2 back happens
  // after the detach, so exactly one notice is expected; detaching later would make it two.
  object_attr_setlong(appObject(), gensym("eventinterval"), 5);
  object_detach_byptr(client, appObject());
  object_attr_setlong(appObject(), gensym("eventinterval"), 2);
  ASSERT_EQ(zel::test::heard(client).size(), 1u);
  EXPECT_EQ(zel::test::heard(client)[0].selector, "notify:attr_modified:eventinterval");
}

TEST_F(ZelObject, NewestObjectPointerAndMatrixNamesAreBound) {
  // The symbol carries the address of a variable, cast to an object pointer. It is only compared
  // here and must not be used as an object.
  EXPECT_EQ(gensym("g_zel_newest")->s_thing, reinterpret_cast<t_object *>(zel::dispatch::newestAddress()));
  t_object *ruvex = gensym("ruvex")->s_thing;
  ASSERT_NE(ruvex, nullptr);
  EXPECT_EQ(object_classname(ruvex), gensym("ruvexdummy"));
  // Both symbols hold the same object. The forwarding case at the end depends on it: the dummy
  // stays reachable by one name while the other is taken over.
  EXPECT_EQ(gensym("rvx")->s_thing, ruvex);
  // A dummy asked for while "ruvex" holds something is that thing.
  EXPECT_EQ(object_new(gensym("nobox"), gensym("ruvexdummy")), ruvex);
}

TEST_F(ZelObject, AttributesStartAtTheirTableValues) {
  struct Row {
    const char *name;
    double value;
  } rows[] = {{"eventinterval", 2}, {"fontpanelfontsize", 12}, {"mixerlatency", 30}, {"mixerramptime", 10},
              {"locked", 1},        {"scrollbarmode", 2},      {"openzelzip", 1},    {"isruntime", 1},
              {"islib", 0},         {"quitting", 0},           {"mixerparallel", 0}, {"fontpanelfontface", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Integer attributes are read as floats too, so that one table of doubles covers every row.
    // Whole numbers this small are exact in a double, which makes the plain equality valid.
    EXPECT_EQ(object_attr_getfloat(appObject(), gensym(r.name)), r.value);
  }
  EXPECT_EQ(object_attr_getsym(appObject(), gensym("fontpanelfontname")), gensym("Arial"));
  EXPECT_EQ(object_attr_getsym(appObject(), gensym("zelurlproxy")), gensym(""));
  EXPECT_EQ(app()->packagebrowserserver, gensym("production"));
  // The nines show which components the getter wrote: one it skipped would stay 9 and fail the
  // comparison with 0 0 0 1.
  double color[4] = {9, 9, 9, 9};
  ASSERT_EQ(object_attr_getdouble_array(appObject(), gensym("fontpanelfontcolor"), 4, color), 4);
  EXPECT_EQ(std::vector<double>(color, color + 4), (std::vector<double>{0, 0, 0, 1}));
}

TEST_F(ZelObject, EveryAttributeIsInvisibleNoneSavedAndActiveWindowRefusesUsers) {
  const char *names[] = {"activewindow", "activenonfloatingwindow", "eventinterval", "fontpanelfontname",
                         "fontpanelfontsize", "mixerlatency", "mixerramptime", "fontpanelfontcolor", "locked",
                         "fontpanelfontface", "mixerparallel", "mixerasyncmode", "mixergbitmode", "openzelzip",
                         "scrollbarmode", "arrowkeysscrollpatcher", "nativefontpanel", "quitting", "isruntime",
                         "islib", "zelurlproxy", "disablevirtualmidisources", "disablevirtualmididestinations"};
  t_class *c = zel::app::zelClass();
  for (const char *n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(object_attr_getinvisible(appObject(), gensym(n)), 1);
    // Null means that the attribute has no "save" entry at all, which is stricter than an entry
    // that reads 0.
    EXPECT_EQ(class_attr_attr_get(c, gensym(n), gensym("save")), nullptr);
  }
  EXPECT_EQ(object_attr_usercanset(appObject(), gensym("activewindow")), 0);
  // Any nonzero answer counts as settable; only the refusal above is compared with an exact value.
  EXPECT_NE(object_attr_usercanset(appObject(), gensym("eventinterval")), 0);
}

TEST_F(ZelObject, FontColourSetterFillsMissingComponents) {
  t_atom rgb[1];
  // One atom sets the first component alone. The missing second and third become 0 and the fourth
  // becomes 1, so 0.5 gives 0.5 0 0 1. The value 0.5 has an exact binary form, so it survives any
  // float conversion.
  atom_setfloat(rgb, 0.5);
  ASSERT_EQ(object_attr_setvalueof(appObject(), gensym("fontpanelfontcolor"), 1, rgb), KERR_NONE);
  EXPECT_EQ(std::vector<double>(app()->fontpanelfontcolor, app()->fontpanelfontcolor + 4),
            (std::vector<double>{0.5, 0, 0, 1}));
  t_atom black[4];
  // Writes 0 0 0 1 again, the colour that the case on starting values expects.
  for (int i = 0; i < 4; ++i) atom_setfloat(black + i, i == 3 ? 1 : 0);
  object_attr_setvalueof(appObject(), gensym("fontpanelfontcolor"), 4, black);
}

TEST_F(ZelObject, UndocumentedFollowsTheListedColumn) {
  struct Row {
    const char *message;
    t_atom_long undocumented;
  } rows[] = {{"preempt", 0},  {"checkpreempt", 0}, {"quit", 0},          {"objectfile", 0},
              {"fileformat", 0}, {"midi", 0},       {"set", 1},           {"quitnow", 1},
              {"setsearchpath", 1}, {"lockoverdrive", 1}, {"fontmap", 1}, {"db.filter", 1},
              {"db.search", 1}, {"db.reset", 1},    {"userdb.purge", 1},  {"notify", 1},
              {"listskinfiles", 0}, {"buildcollective", 0}};
  t_class *c = zel::app::zelClass();
  // Each message is checked in two ways that must agree: a mark of 0 means it appears in this
  // list, a mark of 1 means it does not. "quit" is listed, for example, and "quitnow" is not.
  std::vector<t_symbol *> listed = zel::app::documentedMessages(c);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    t_object *mo = class_getmethod_object(c, gensym(r.message));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), r.undocumented);
    bool inList = std::find(listed.begin(), listed.end(), gensym(r.message)) != listed.end();
    EXPECT_EQ(inList, r.undocumented == 0);
  }
}

TEST_F(ZelObject, BuildCollectiveAnswersZeroAndCarriesUndocumentedZero) {
  t_object *mo = class_getmethod_object(zel::app::zelClass(), gensym("buildcollective"));
  // The attribute has to exist on the method object; reading 0 from it would not prove that by
  // itself.
  ASSERT_NE(object_attr_get(mo, gensym("undocumented")), nullptr);
  EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 0);
  t_atom args[1], result;
  atom_setsym(args, gensym("mycollective"));
  // Starts at 99 so that the 0 checked below must have been written by the call.
  atom_setlong(&result, 99);
  ASSERT_EQ(object_method_typed(appObject(), gensym("buildcollective"), 1, args, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 0);
  // The flag holds 0 or 1, not the number sent: 3 is stored as 1. The 0 sent afterwards also
  // leaves the global switched off.
  send("lowprioritycollectives 3");
  EXPECT_EQ(g_zel_lowprioritycollectives.load(), 1);
  send("lowprioritycollectives 0");
  EXPECT_EQ(g_zel_lowprioritycollectives.load(), 0);
}

TEST_F(ZelObject, RegistryMessagesReachTheirRegistries) {
  send("fileformat .zelapptest ZATS 0 \"App test\"");
  t_fourcc type = 0;
  fileformat_type("x.zelapptest", &type);
  // The four letters are packed with the first in the highest byte: 'Z', 'A', 'T', 'S' are 0x5A,
  // 0x41, 0x54, 0x53 and give 0x5A415453.
  EXPECT_EQ(type, (t_fourcc)(('Z' << 24) | ('A' << 16) | ('T' << 8) | 'S'));
  send("oblist zelapptestcategory metro");
  long count = 0;
  t_symbol **classes = nullptr;
  finder_getclasses(gensym("zelapptestcategory"), &count, &classes);
  // Stops the case before classes[0] is read if the category is empty. The array belongs to the
  // caller, who releases it with sysmem_freeptr.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(classes[0], gensym("metro"));
  sysmem_freeptr(classes);
  send("objectfile zelapptestobject zelapptestfile");
  char file[512];
  EXPECT_EQ(nametab_filename(file, gensym("zelapptestobject")), 1);
  EXPECT_STREQ(file, "zelapptestfile");
}

TEST_F(ZelObject, DefinesubstitutionStoresTheTextForTheObjectBox) {
  send("definesubstitution zelappword zelappclass 3");
  ASSERT_NE(zel::patcher::substitute_find(gensym("zelappword")), nullptr);
  // The atoms after the word are joined into one text, so the symbol and the number 3 come back as
  // a single string.
  EXPECT_STREQ(zel::patcher::substitute_find(gensym("zelappword")), "zelappclass 3");
  // Without a text after the word, or with a number first, nothing changes.
  send("definesubstitution zelappword");
  send("definesubstitution 5 other");
  EXPECT_STREQ(zel::patcher::substitute_find(gensym("zelappword")), "zelappclass 3");
  // A second definition of the same word replaces the first one.
  send("definesubstitution zelappword zelappclass 4");
  EXPECT_STREQ(zel::patcher::substitute_find(gensym("zelappword")), "zelappclass 4");
}

TEST_F(ZelObject, MidiMessagesGoToTheMidiSystemObject) {
  t_object *midi = zel::test::newRecorder();
  owned.push_back(midi);
  t_object *before = gensym("#SM")->s_thing;
  gensym("#SM")->s_thing = midi;
  send("midi setup 1");
  // The old binding returns right after the send and before any ASSERT, so a failed check cannot
  // leave the recorder bound to "#SM".
  gensym("#SM")->s_thing = before;
  ASSERT_EQ(zel::test::heard(midi).size(), 1u);
  // The first word after "midi" becomes the selector and the rest its arguments: "midi setup 1"
  // arrives as "setup" with "1".
  EXPECT_EQ(zel::test::heard(midi)[0].selector, "setup");
  EXPECT_EQ(zel::test::heard(midi)[0].args, std::vector<std::string>{"1"});
}

TEST_F(ZelObject, FreeNoticeFromAPatcherNotOpenedByOpenfilefrontChangesNothing) {
  t_object *other = zel::test::newRecorder();
  owned.push_back(other);
  zel::test::TestConsole console;
  zel_notify(app(), gensym("x"), gensym("free"), other, nullptr);
  EXPECT_TRUE(console.take().empty());
  EXPECT_EQ(gensym("zel")->s_thing, appObject());
}

TEST_F(ZelObject, ScanStatusSetsTheScanState) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("status"), gensym("scanning"));
  dictionary_appendlong(d, gensym("progress"), 5);
  // Emptied first, so that "scanning..." can only come from the notice that follows.
  object_attr_setsym(appObject(), gensym("vstscan"), gensym(""));
  zel_notify(app(), gensym("x"), gensym("scanstatus"), nullptr, d);
  EXPECT_EQ(object_attr_getsym(appObject(), gensym("vstscan")), gensym("scanning..."));
  dictionary_clear(d);
  // The same status without a progress entry ends the display: vstscan goes from "scanning..."
  // back to empty. The progress key makes the difference between the two notices.
  dictionary_appendsym(d, gensym("status"), gensym("scanning"));
  zel_notify(app(), gensym("x"), gensym("scanstatus"), nullptr, d);
  EXPECT_EQ(object_attr_getsym(appObject(), gensym("vstscan")), gensym(""));
  // zel_notify leaves the dictionary to its caller, so it is freed here after both uses.
  object_free(d);
}

TEST_F(ZelObject, RuvexDummyWithoutTheMatrixClassFileDoesNothing) {
  zel::test::TestConsole console;
  t_atom a;
  atom_setlong(&a, 1);
  typedmess(gensym("ruvex")->s_thing, gensym("anything_at_all"), 1, &a);
  EXPECT_TRUE(console.take().empty());
}

TEST_F(ZelObject, RuvexDummyForwardsToTheFrameworkOnceItHoldsRuvex) {
  t_object *dummy = gensym("ruvex")->s_thing;
  ASSERT_EQ(object_classname(dummy), gensym("ruvexdummy"));
  t_object *framework = zel::test::newRecorder();
  owned.push_back(framework);
  gensym("ruvex")->s_thing = framework;  // the framework takes the name over
  t_atom a;
  atom_setsym(&a, gensym("rtt"));
  typedmess(dummy, gensym("glreadback"), 1, &a);  // still reached through "rvx"
  // Restored before the ASSERTs, so a failed check cannot leave the recorder bound to "ruvex" in
  // place of the dummy.
  gensym("ruvex")->s_thing = dummy;
  ASSERT_EQ(zel::test::heard(framework).size(), 1u);
  EXPECT_EQ(zel::test::heard(framework)[0].selector, "glreadback");
  ASSERT_EQ(zel::test::heard(framework)[0].args.size(), 1u);
  EXPECT_EQ(zel::test::heard(framework)[0].args[0], "rtt");
}

}  // namespace
