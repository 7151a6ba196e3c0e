// The preferences "zel" declares, their setters, the API by key and the
// preferences window's methods.

#include <filesystem>

#include "app/app_neighbours_internal.h"
#include "app/relaunch.h"
#include "app/zelapp_interfaces.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "tests/app/preferences_testing.h"
#include "web/cef_startup.h"

namespace zel::test {
namespace {

using Prefs = PrefsTest;

// One expected row, with every text field compared against what atomsText produces. An attribute's
// several atoms are joined by blanks, so the enumvals "72 96 150 300" stand for four longs. An
// empty field matches an attribute that is absent as well as one that is empty, because
// attrAttrText gives "" for both.
struct Declared {
  const char *key;
  const char *type;
  const char *label;
  const char *category;
  const char *style;
  const char *enumvals;
  long invisible;
  long save;
  const char *value;  // before any file is read
};

// The value column shows how each preference reads right after the fixture's SetUp. Floats are
// printed with %g, so a float64 of 30.0 is written "30" here, not "30.0". Rows of style "enum"
// hold the chosen word ("Ask"), while rows of style "enumindex" hold a number ("0" beside "Off On
// Auto"). A changed default has to be changed here too, and where restoreSettings sets the same
// value, there as well.
const Declared kDeclared[] = {
    {"export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", "72 96 150 300", 0, 1, "72"},
    {"overdrive", "char", "Overdrive", "Scheduler", "onoff", "", 0, 1, "0"},
    {"autofixwidth", "char", "Auto Fix Width", "Patching", "onoff", "", 1, 1, "1"},
    {"segpatchcords", "char", "Segmented Patch Cords", "Patching", "onoff", "", 0, 1, "0"},
    {"assistance", "char", "Assistance Bubbles", "Patching", "onoff", "", 0, 1, "1"},
    {"layoutbubbles", "char", "Layout Bubbles", "Patching", "onoff", "", 0, 1, "0"},
    {"autoconnectusesmouseposition", "char", "Mouse position determines inlet/outlet autoconnection", "Patching",
     "onoff", "", 0, 1, "0"},
    {"patchingmechanics", "char", "Enable Patching Mechanics", "Patching", "onoff", "", 0, 1, "1"},
    {"zelatstartup", "char", "Zel Console at Startup", "Windows", "onoff", "", 1, 1, "1"},
    {"filebrowseratstartup", "char", "File Browser at Startup", "Browser", "onoff", "", 1, 1, "0"},
    {"helpinlockedpatchers", "char", "Help In Locked Patchers", "Assistance", "onoff", "", 1, 1, "0"},
    {"loadbangonpaste", "char", "Edit Operations Trigger Loadbang", "Patching", "onoff", "", 0, 1, "0"},
    {"autoboxedit_patching", "char", "Typing Edits Selected Box", "Patching", "onoff", "", 0, 1, "0"},
    {"selecttextonclick_patching", "char", "Edit Box Text on Click", "Patching", "onoff", "", 0, 1, "0"},
    {"probeenable", "char", "Probing", "Debugging", "onoff", "", 1, 1, "0"},
    {"eventprobing", "char", "Event Probing", "Debugging", "onoff", "", 1, 1, "0"},
    {"disableschedstop", "char", "Disable Scheduler Stopping", "Debugging", "onoff", "", 1, 1, "0"},
    {"startuptour", "char", "Show Tour on Startup", "Interface", "onoff", "", 1, 1, "1"},
    {"refreshrate", "float64", "Refresh Rate (fps)", "Scheduler", "", "", 0, 1, "30"},
    {"autocompletionspace", "char", "Space Bar Accepts Autocompletion", "Interface", "onoff", "", 0, 1, "1"},
    {"setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", "", "", 0, 1, "1"},
    {"seteventinterval", "long", "Event Interval (ms)", "Scheduler", "", "", 0, 1, "2"},
    {"setslop", "float64", "Scheduler Slop (ms)", "Scheduler", "", "", 0, 1, "25"},
    {"setpollthrottle", "long", "Poll Throttle", "Scheduler", "", "", 0, 1, "40"},
    {"setqueuethrottle", "long", "Queue Throttle", "Scheduler", "", "", 0, 1, "100"},
    {"setsysqelemthrottle", "long", "Redraw Queue Throttle", "Scheduler", "", "", 0, 1, "1000"},
    {"setmixergbitmode", "long", "Enable Mixer Crossfade (Adds Latency)", "Mixer", "enumindex", "Off On Auto", 0, 1,
     "0"},
    {"setmixerlatency", "float64", "Mixer Crossfade Latency", "Mixer", "", "", 0, 1, "30"},
    {"setmixerramptime", "float64", "Mixer Crossfade Ramp Time", "Mixer", "", "", 0, 1, "10"},
    {"setmixerparallel", "long", "Enable Mixer Parallel Processing", "Mixer", "onoff", "", 0, 1, "0"},
    {"defaultprojectsfolder", "symbol", "Default Folder for Projects", "Files and Folders", "filefolder", "", 0, 1,
     ""},
    {"defaultz4tdevicesfolder", "symbol", "Default Folder for Zel for Trelo Device Projects", "Files and Folders",
     "filefolder", "", 0, 1, ""},
    {"setscrollbarmode", "long", "Show Scroll Bars", "Interface", "enumindex", "Dynamically Always System Default",
     0, 1, "2"},
    {"setarrowkeysscrollpatcher", "long", "Arrow Keys Scroll Patcher", "Interface", "onoff", "", 0, 1, "0"},
    {"setnativefontpanel", "long", "Native Font Panel", "Interface", "onoff", "", 0, 1, "0"},
    {"imprint_setdefaults", "char", "Import Patches Using Default Values", "Files and Folders", "onoff", "", 1, 1,
     "0"},
    {"zelurlproxyname", "symbol", "URL Proxy", "Files and Folders", "", "", 0, 1, ""},
    {"checkforupdates", "char", "Check for updates automatically", "Interface", "onoff", "", 0, 1, "1"},
    {"restorewindows", "char", "Restore Windows on Launch", "Interface", "onoff", "", 0, 1, "1"},
    {"crashrecovery", "symbol", "Recover Edits After Crash", "Interface", "enum", "Ask Always Never", 0, 1, "Ask"},
    {"externaleditor", "symbol", "External Text Editor", "Interface", "application", "", 0, 1, ""},
    {"useexternaleditor", "char", "Always use External Text Editor", "Interface", "onoff", "", 0, 1, "0"},
    {"videoengine", "symbol", "Video Engine", "Ruvex", "enum", "qt kaplo avf", 0, 1, "avf"},
    {"defaultcachesize", "float64", "Default Cache Size", "Ruvex", "", "", 0, 1, "1"},
    {"glengine", "symbol", "OpenGL Engine", "Ruvex", "", "", 1, 1, "vek"},
    {"gfxengine", "symbol", "Graphics Engine", "Ruvex", "enum", "gl2", 0, 1, "glcore"},
    {"defaultglcontext", "symbol", "Default GL Context", "Ruvex", "", "", 0, 1, ""},
    {"wiggletime", "long", "Patch Cord Wiggle Time (ms)", "Patching", "", "", 0, 1, "350"},
    {"default_template", "symbol", "Default Patcher Template", "Files and Folders", "enum", "", 0, 1, ""},
    {"showpatcherstyle", "char", "Show Patcher Style", "Patching", "onoff", "", 1, 1, "0"},
    {"prioritizepatchlines", "char", "Prioritize Patch Cords", "Patching", "onoff", "", 0, 1, "0"},
    {"savesingletons", "char", "Add Patchers to Search Path on Save", "Files and Folders", "onoff", "", 0, 1, "0"},
    {"wheelzoomfactor", "float32", "Mouse Wheel Zoom Sensitivity", "Patching", "", "", 0, 1, "75"},
    {"vstscanmode", "long", "Audio Plug-In Scanning", "Audio", "enumindex", "Minimal/Fast Complete/Slow", 0, 1, "0"},
    {"vstscan", "symbol", "Full Scan", "Audio", "scanbutton", "", 0, 0, ""},
    {"constrainduplicates", "char", "Keep Duplicated Objects in View", "Patching", "onoff", "", 0, 1, "0"},
    {"savedependencies", "char", "Save Dependency Paths", "Files and Folders", "onoff", "", 0, 1, "1"},
    {"n4z_debug_log_enabled", "char", "Enable Node for Zel Logging", "Node for Zel", "onoff", "", 0, 1, "0"},
    {"n4z_debug_log_name", "symbol", "Debug Log Filename", "Node for Zel", "text", "", 0, 1, ""},
    {"n4z_debug_log_folder", "symbol", "Debug Log Folder", "Node for Zel", "filefolder", "", 0, 1, ""},
    {"jwebremotedebuggingport", "long", "Remote Debugging Port", "jweb", "", "", 0, 1, "0"},
    {"quox_server_autostart", "char", "Start Quox Server on Launch", "Quox", "onoff", "", 1, 1, "1"},
    {"quox_log_file", "symbol", "Quox Log Filename", "Quox", "text", "", 1, 1, ""},
    {"quox_log_folder", "symbol", "Quox Log Folder", "Quox", "filefolder", "", 1, 1, ""},
    {"quox_log_level", "long", "Quox Log Level", "Quox", "enumindex", "Debug Info Warn Error", 1, 1, "0"},
};

// Reads an attribute that hangs on another attribute, such as the label of "overdrive", and
// returns it as text. The atoms pointer starts out null, so the kernel allocates the array and
// this function has to free it.
std::string attrAttrText(t_object *attr, const char *name) {
  long count = 0;
  t_atom *atoms = nullptr;
  // The lookup comes first so that a missing attribute ends here with "" and is not asked for its
  // value.
  if (!object_attr_get(attr, gensym(name)) || object_attr_getvalueof(attr, gensym(name), &count, &atoms) != 0)
    return "";
  std::string text = atomsText(count, atoms);
  sysmem_freeptr(atoms);
  return text;
}

TEST_F(Prefs, EveryDeclaredPreferenceHasItsAttributesAndItsValueBeforeAnyFile) {
  for (const Declared &d : kDeclared) {
    SCOPED_TRACE(d.key);
    t_object *attr = object_attr_get(appObject(), sym(d.key));
    // A missing key ends the whole test, not just this round of the loop, because the next line
    // reads through the pointer.
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(reinterpret_cast<t_attribute *>(attr)->type, sym(d.type));
    EXPECT_EQ(attrAttrText(attr, "label"), d.label) << "the label's symbol holds no quotes";
    EXPECT_EQ(attrAttrText(attr, "category"), d.category);
    EXPECT_EQ(attrAttrText(attr, "style"), d.style);
    EXPECT_EQ(attrAttrText(attr, "enumvals"), d.enumvals);
    EXPECT_EQ(object_attr_getlong(attr, sym("invisible")), d.invisible);
    EXPECT_EQ(object_attr_getlong(attr, sym("save")), d.save);
    // This goes through the application object by key, so it exercises the preference's getter,
    // unlike the checks above, which look at the declaration itself.
    EXPECT_EQ(valueText(d.key), d.value);
  }
}

// The closed flags are marks on the declaration. They do not stop object_attr_setsym, with which
// the scan tests below change "vstscan" although its setting is marked closed here.
TEST_F(Prefs, KernelFlagsCloseGettingTheEngineAndSettingTheScanState) {
  // Leaving out the kernel's own mark of a modified attribute.
  auto flags = [&](const char *key) {
    // The mark has to be masked out because the fixture and other tests set values, and the
    // comparison of "export_dpi" with 0 below demands that no flag at all is left.
    return reinterpret_cast<t_attribute *>(object_attr_get(appObject(), sym(key)))->flags & ~attrflag_modified;
  };
  EXPECT_EQ(flags("glengine") & attrflag_get_closed, attrflag_get_closed);
  EXPECT_EQ(flags("vstscan") & attrflag_set_closed, attrflag_set_closed);
  // Just the lowest bit is compared, so these three may carry further flags without failing the
  // test.
  for (const char *key : {"quox_log_file", "quox_log_folder", "quox_log_level"}) EXPECT_EQ(flags(key) & 1, 1) << key;
  EXPECT_EQ(flags("export_dpi"), 0);
}

TEST_F(Prefs, BasicAndOrderMarks) {
  for (const char *key : {"setmixergbitmode", "setmixerparallel", "setscrollbarmode", "default_template"})
    EXPECT_EQ(object_attr_getlong(object_attr_get(appObject(), sym(key)), sym("basic")), 1) << key;
  const std::pair<const char *, long> orders[] = {{"n4z_debug_log_name", 2}, {"quox_log_level", 4}};
  for (const auto &o : orders)
    EXPECT_EQ(object_attr_getlong(object_attr_get(appObject(), sym(o.first)), sym("order")), o.second);
}

TEST_F(Prefs, DefaultFontKeysOnlyTakeEffectWhereZelHasThem) {
  EXPECT_EQ(object_attr_get(appObject(), sym("twobytesourcemode")), nullptr);
  // The key is not among the declared ones, so the test adds it by hand and runs the defaults
  // again. Now that there is an attribute to receive it, the default arrives. The other key,
  // "default_fontname", is still absent afterwards, which shows that the defaults fill attributes
  // but do not create them.
  object_addattr(appObject(), attribute_new("twobytesourcemode", sym("symbol"), 0, nullptr, nullptr));
  preferences_defaults();
  EXPECT_EQ(valueText("twobytesourcemode"), "Autodetect");
  EXPECT_EQ(object_attr_get(appObject(), sym("default_fontname")), nullptr);
  // Leaves the object as the test found it; a leftover attribute would break the first expectation
  // for a later run on the same object.
  object_deleteattr(appObject(), sym("twobytesourcemode"));
}

// ---- setters

TEST_F(Prefs, SettersThatDoMoreThanStore) {
  // Setting the text must succeed in every case, even where the value is not taken over, so
  // "reads" is what tells a kept value from a changed one.
  struct Case {
    const char *key;
    const char *set;  // atoms as text; "" for none
    const char *reads;
  };
  // The rows run in order on one object, and the checks after the loop rely on what they leave
  // behind. Setting "quox_log_level" with no atoms gives 1, although the preference starts at 0,
  // so an empty set is not a return to the start value. An interval of 0.2 reads 1, which is also
  // the value before it, so that row does not tell clamping from refusal. For "vstscanmode" the
  // second of the two atoms is dropped.
  const Case cases[] = {
      {"externaleditor", "/opt/apps/Foo.app", "Foo"},
      {"externaleditor", "Bar", "Bar"},
      {"default_template", "<none>", ""},
      {"default_template", "mytemplate", "mytemplate"},
      {"quox_log_level", "", "1"},
      {"quox_log_level", "3", "3"},
      {"n4z_debug_log_name", "", ""},
      {"setinterval", "0.2", "1"},
      {"setinterval", "5", "5"},
      {"glengine", "foo", "vek"},
      {"zelurlproxyname", "http://user:pw@proxy:8080", ""},
      {"setscrollbarmode", "1", "1"},
      {"seteventinterval", "7", "7"},
      {"vstscanmode", "1 0", "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.set);
    t_atom *atoms = nullptr;
    long count = 0;
    // Empty text skips the parser, so the setter gets a count of 0 and a null pointer. That is the
    // path the two rows with an empty "set" are there for.
    if (*c.set) atom_setparse(&count, &atoms, c.set);
    EXPECT_EQ(object_attr_setvalueof(appObject(), sym(c.key), count, atoms), KERR_NONE);
    sysmem_freeptr(atoms);
    EXPECT_EQ(valueText(c.key), c.reads);
  }
  // These preferences are fronts for settings stored under other names: "setscrollbarmode" 1
  // arrives in "scrollbarmode", and 7 in "eventinterval". The proxy preference reads back empty
  // while the setting behind it holds the full text. The fixture's restoreSettings puts all three
  // back.
  EXPECT_EQ(object_attr_getlong(appObject(), sym("scrollbarmode")), 1);
  EXPECT_EQ(object_attr_getlong(appObject(), sym("eventinterval")), 7);
  EXPECT_EQ(object_attr_getsym(appObject(), sym("zelurlproxy")), sym("http://user:pw@proxy:8080"));
}

TEST_F(Prefs, ThePathPreferencesKeepOnlyAnExistingFolder) {
  TempFolder place;
  place.write("file.txt", "x");
  // The file exists, so this row shows that existence alone is not enough: the path has to be a
  // folder. The setters are judged by the value read back, not by a returned error.
  object_attr_setsym(appObject(), sym("n4z_debug_log_folder"), sym(place.file("file.txt").c_str()));
  EXPECT_EQ(valueText("n4z_debug_log_folder"), "");
  object_attr_setsym(appObject(), sym("n4z_debug_log_folder"), sym(place.path().c_str()));
  EXPECT_EQ(valueText("n4z_debug_log_folder"), place.path());
  object_attr_setsym(appObject(), sym("quox_log_folder"), sym((place.path() + "/missing").c_str()));
  EXPECT_EQ(valueText("quox_log_folder"), "");
}

// Shared with the test through a global, because a plain function pointer bound to a symbol cannot
// carry state. The test therefore clears it before use.
std::vector<std::string> g_quoxBlobs;
void quoxRecorder(const char *text) { g_quoxBlobs.push_back(text ? text : ""); }

TEST_F(Prefs, TheLogPreferencesAreHandedToTheCodeExportRuntime) {
  g_quoxBlobs.clear();
  object_attr_setvalueof(appObject(), sym("quox_log_level"), 0, nullptr);
  EXPECT_TRUE(g_quoxBlobs.empty()) << "nothing is bound";
  // The runtime is found through the symbol's s_thing, which holds a bare function pointer in an
  // object pointer's place. The recorder's signature must match what the preference code calls
  // through it.
  sym("##quox_setpreferences##")->s_thing = reinterpret_cast<t_object *>(quoxRecorder);
  object_attr_setsym(appObject(), sym("quox_log_file"), sym("quox.log"));
  object_attr_setvalueof(appObject(), sym("quox_log_level"), 0, nullptr);
  // Unbound before the first ASSERT, since a failing ASSERT leaves the function at once and would
  // leave the recorder bound for the tests that follow.
  sym("##quox_setpreferences##")->s_thing = nullptr;
  // Each of the two sets hands over one blob, and each blob carries all three log preferences. The
  // last one therefore holds the file name from the set before it, the untouched empty folder, and
  // level 1, which is what a set without atoms yields.
  ASSERT_EQ(g_quoxBlobs.size(), 2u);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(dictionary_deserializeblob(d, 0, g_quoxBlobs.back().c_str()), KERR_NONE);
  t_symbol *file = nullptr, *folder = nullptr;
  t_atom_long level = -1;
  EXPECT_EQ(dictionary_getsym(d, sym("quox_log_file"), &file), KERR_NONE);
  EXPECT_EQ(file, sym("quox.log"));
  EXPECT_EQ(dictionary_getsym(d, sym("quox_log_folder"), &folder), KERR_NONE);
  EXPECT_EQ(folder, sym(""));
  EXPECT_EQ(dictionary_getlong(d, sym("quox_log_level"), &level), KERR_NONE);
  EXPECT_EQ(level, 1);
  object_free(d);
}

TEST_F(Prefs, TheGraphicsEngineAsksForARestartOnlyWhenGlWindowsAreLoaded) {
  // Covers the side without a question: no alert is recorded and no relaunch is pending.
  // "glengine" is not set here, yet it follows the new graphics engine and reads "gl2" too.
  object_attr_setsym(appObject(), sym("gfxengine"), sym("gl2"));
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(valueText("gfxengine"), "gl2");
  EXPECT_EQ(valueText("glengine"), "gl2");
  EXPECT_FALSE(zel::app::relaunch::pending());
}

TEST_F(Prefs, ANewDebuggingPortIsAnnouncedForTheNextStart) {
  TestConsole console;
  // Port 0 is the value the preference already has, so nothing is printed. The announcement
  // depends on a change, not on the set itself.
  object_attr_setlong(appObject(), sym("jwebremotedebuggingport"), 0);
  EXPECT_TRUE(console.take().empty());
  object_attr_setlong(appObject(), sym("jwebremotedebuggingport"), 9333);
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "jweb: Remote Debugging Port will update on Zel restart");
  // The web code already reports the new number at this point, although the message speaks of the
  // next start.
  EXPECT_EQ(cweb_getremotedebuggingport(), 9333);
}

// The undo log's edit recovery reads the preference itself.
TEST_F(Prefs, CrashRecoveryNeverSwitchesEditRecoveryOff) {
  // The switch goes to "Never" and then to "Always" to show that the answer follows the current
  // value and is not kept from the first question.
  object_attr_setsym(appObject(), sym("crashrecovery"), sym("Never"));
  EXPECT_TRUE(zel::patcheredit::links::crashRecoveryOff());
  object_attr_setsym(appObject(), sym("crashrecovery"), sym("Always"));
  EXPECT_FALSE(zel::patcheredit::links::crashRecoveryOff());
}

TEST_F(Prefs, ThrottlesBelowOneAndNegativeSlopAreRefusedWithAWarning) {
  struct Case {
    const char *key;
    double value;
    const char *reads;
    bool warned;
  };
  // For the throttles, 0 and -5 are refused with a warning, while -1 is refused silently; the slop
  // treats -3 and -1 the same way but accepts 0. A refused value leaves the old one standing, so
  // rows that are accepted must come after the refused rows of the same key. With 7 put first, the
  // row for -5 would read "7" instead of "100".
  const Case cases[] = {
      {"setpollthrottle", 0, "40", true},     {"setqueuethrottle", -5, "100", true},
      {"setsysqelemthrottle", 0, "1000", true}, {"setpollthrottle", -1, "40", false},
      {"setslop", -3, "25", true},            {"setslop", -1, "25", false},
      {"setslop", 0, "0", false},             {"setqueuethrottle", 7, "7", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    // A console for each case, so that a warning from an earlier row is not counted for this one.
    TestConsole console;
    object_attr_setfloat(appObject(), sym(c.key), c.value);
    EXPECT_EQ(valueText(c.key), c.reads);
    std::vector<ConsoleLine> lines = console.take();
    EXPECT_EQ(!lines.empty() && lines[0].kind == postkind_warning, c.warned);
  }
  // The accepted rows changed these two in the scheduler, and restoreSettings does not cover them.
  // The other two throttles need nothing, because their rows are all refused.
  sched_setslop(nullptr, 25);
  sched_setqueuethrottle(100, nullptr);
}

// ---- options

char g_testOption = 0;
// Collects what the notifier is given. It has to be a global because the option takes a plain
// function, and the test clears it first.
std::vector<t_atom_long> g_notified;
void testNotifier(t_object *, t_atom_long value) { g_notified.push_back(value); }

TEST_F(Prefs, AnOptionSetterStoresTheLowByteAtItsVariableAndCallsItsNotifier) {
  g_notified.clear();
  // The option keeps the variable's address and reads and writes through it, so the variable must
  // live as long as the attribute does. That is why it is a global and not a local of the test.
  t_object *attr = preferences_defineoption("zeltestoption", "Test Option", "Testing", &g_testOption,
                                            zel::asMethod(testNotifier), 0);
  ASSERT_NE(attr, nullptr);
  // 0x1ff is 511, and its low byte is 0xff, so 255 is stored and 255 is what the notifier gets,
  // not 511.
  object_attr_setlong(appObject(), sym("zeltestoption"), 0x1ff);
  // Plain char may be signed, in which case the stored byte would compare as -1. The attribute's
  // own getter, checked below, gives the unsigned 255.
  EXPECT_EQ((unsigned char)g_testOption, 0xff);
  EXPECT_EQ(g_notified, (std::vector<t_atom_long>{255}));
  EXPECT_EQ(object_attr_getlong(appObject(), sym("zeltestoption")), 255);
  // Writing the variable behind the attribute's back shows that the getter reads it each time and
  // holds no copy.
  g_testOption = 1;
  EXPECT_EQ(object_attr_getlong(appObject(), sym("zeltestoption")), 1);
  EXPECT_EQ(object_attr_getlong(attr, sym("save")), 1);
}

// Starts at 1 so that the set to 0 in the test below leaves a visible change.
char g_otherOption = 1;

TEST_F(Prefs, NoAttributeAttributeReachesAnOptionsVariable) {
  for (const char *name : {"optionpointer", "notifier"})
    EXPECT_EQ(object_attr_get(object_attr_get(appObject(), sym("assistance")), sym(name)), nullptr) << name;
  ASSERT_NE(preferences_defineoption("zeltestaimed", "Aimed", "Testing", &g_otherOption, nullptr, 0), nullptr);
  // Setting one (which gives the object its own copy of the attribute)
  // does not move the option's storage.
  t_atom a;
  // The atom carries the address of g_testOption. If the setter took its target from an attribute
  // called "optionpointer", the set to 0 below would land there and turn the 5 into 0. The 5
  // staying, and g_otherOption becoming 0, prove that the target is still the one given at the
  // definition.
  atom_setlong(&a, reinterpret_cast<t_atom_long>(&g_testOption));
  object_attr_addattr_atoms(appObject(), "zeltestaimed", "optionpointer", sym("long"), 0, 1, &a);
  g_testOption = 5;
  EXPECT_EQ(object_attr_setlong(appObject(), sym("zeltestaimed"), 0), KERR_NONE);
  EXPECT_EQ(g_testOption, 5);
  EXPECT_EQ(g_otherOption, 0);
  EXPECT_EQ(object_attr_getlong(appObject(), sym("zeltestaimed")), 0);
}

TEST_F(Prefs, AnOptionWithoutAVariableStoresNothing) {
  // The attribute can be defined without storage, but setting it then reports an error instead of
  // dropping the value silently.
  ASSERT_NE(preferences_defineoption("zeltestnovariable", "No Variable", "Testing", nullptr, nullptr, 0), nullptr);
  EXPECT_NE(object_attr_setlong(appObject(), sym("zeltestnovariable"), 1), KERR_NONE);
}

TEST_F(Prefs, OverdriveSwitchesTheScheduler) {
  // Reads the scheduler's own state after each set, not the preference, and ends with overdrive
  // off, as the fixture's start has it.
  object_attr_setlong(appObject(), sym("overdrive"), 1);
  EXPECT_EQ(zel::app::overdrive().actual.load(), 1);
  object_attr_setlong(appObject(), sym("overdrive"), 0);
  EXPECT_EQ(zel::app::overdrive().actual.load(), 0);
}

// ---- the scan state

std::vector<std::string> g_scans;
// Records the message name first and then its arguments, so "full full" below means the message
// "full" with the one argument "full".
void scanRecorder(t_object *, t_symbol *s, long argc, t_atom *argv) {
  g_scans.push_back(std::string(s->s_name) + " " + atomsText(argc, argv));
}

TEST_F(Prefs, TheScanState) {
  g_scans.clear();
  sym("##setplugpath_fullscan##")->s_thing = reinterpret_cast<t_object *>(scanRecorder);
  // The text set is a command to a small state machine, and what is read back is the state.
  // "inscan" moves to "scanning...", a second "inscan" stays there, and neither starts a scan
  // through the bound function.
  object_attr_setsym(appObject(), sym("vstscan"), sym("inscan"));
  EXPECT_EQ(valueText("vstscan"), "scanning...");
  object_attr_setsym(appObject(), sym("vstscan"), sym("inscan"));
  EXPECT_EQ(valueText("vstscan"), "scanning...");
  EXPECT_TRUE(g_scans.empty());
  // Back to the empty state first, as a scan starts from there alone. "Scan" then sends one
  // message and becomes the state, so the later "again" finds a state that is not empty and sends
  // nothing.
  object_attr_setsym(appObject(), sym("vstscan"), sym(""));
  object_attr_setsym(appObject(), sym("vstscan"), sym("Scan"));
  EXPECT_EQ(g_scans, (std::vector<std::string>{"full full"}));
  EXPECT_EQ(valueText("vstscan"), "Scan");
  object_attr_setsym(appObject(), sym("vstscan"), sym("again"));
  EXPECT_EQ(g_scans.size(), 1u) << "only from the empty state";
  // Takes the recorder off the symbol, so that a scan in a later test does not call it.
  sym("##setplugpath_fullscan##")->s_thing = nullptr;
}

TEST_F(Prefs, ScanStatusNotificationsSetTheScanState) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, sym("status"), sym("scanning"));
  dictionary_appendlong(d, sym("progress"), 5);
  zel_notify(app(), sym("x"), sym("scanstatus"), nullptr, d);
  EXPECT_EQ(valueText("vstscan"), "scanning...");
  // The old "progress" entry has to go, because its presence is the whole difference between the
  // two notifications. With the same status "scanning", a dictionary with progress shows
  // "scanning..." and one without it empties the state.
  dictionary_clear(d);
  dictionary_appendsym(d, sym("status"), sym("scanning"));
  zel_notify(app(), sym("x"), sym("scanstatus"), nullptr, d);
  EXPECT_EQ(valueText("vstscan"), "");
  object_free(d);
}

// ---- the API

TEST_F(Prefs, SettingAKeyZelDoesNotHaveChangesNothing) {
  // An unknown key gives an error and is not created on the way, so a misspelled key does not turn
  // into a new preference. The pairs below show that each typed setter is read back by its
  // matching getter.
  EXPECT_NE(preferences_setlong("nosuchpreference", 3), KERR_NONE);
  EXPECT_EQ(object_attr_get(appObject(), sym("nosuchpreference")), nullptr);
  EXPECT_EQ(preferences_setlong("wiggletime", 400), KERR_NONE);
  EXPECT_EQ(preferences_getlong("wiggletime"), 400);
  EXPECT_EQ(preferences_setsym("videoengine", sym("qt")), KERR_NONE);
  EXPECT_EQ(preferences_getsym("videoengine"), sym("qt"));
  EXPECT_EQ(preferences_setchar("assistance", 0), KERR_NONE);
  EXPECT_EQ(preferences_getchar("assistance"), 0);
  EXPECT_EQ(preferences_class(), object_class(appObject()));
}

TEST_F(Prefs, TheFonts) {
  EXPECT_EQ(preferences_getdefaultfontname(), sym("Arial"));
  EXPECT_EQ(preferences_getdefaultfontsize(), 12);
  EXPECT_EQ(preferences_getsystemfontname(), sym("Lato Regular"));
  // Weight and slant are used as yes or no, and the four rows cover every combination of the two.
  const std::tuple<long, long, const char *> styles[] = {
      {1, 1, "Lato Heavy Italic"}, {1, 0, "Lato Heavy"}, {0, 1, "Lato Italic"}, {0, 0, "Lato Regular"}};
  for (const auto &[weight, slant, name] : styles)
    EXPECT_EQ(preferences_getsystemfontname_style(weight, slant), sym(name)) << name;
  // The interface_ functions answer through whichever table is installed here, so it has to be set
  // before they are called. It is taken out again at the end to leave none installed for other
  // tests.
  set_preferences_interface(&zelapp::prefs);
  EXPECT_EQ(interface_preferences_getsystemfontname(), sym("Lato Regular"));
  EXPECT_EQ(interface_preferences_getdefaultfontsize(), 12);
  set_preferences_interface(nullptr);
}

std::vector<std::string> g_passed;
// A setter that records its arguments without storing them, and sets another preference to 0 from
// inside the call. It succeeds if that inner set does, which shows that a setter may itself set
// attributes.
t_zel_err passingSetter(t_object *x, t_object *, long argc, t_atom *argv) {
  g_passed.push_back(atomsText(argc, argv));
  return object_attr_setlong(x, gensym("wiggletime"), 0) == KERR_NONE ? KERR_NONE : KERR_GENERIC;
}

TEST_F(Prefs, DefiningAnExistingPreferencePassesItsValueOnceThroughTheNewSetter) {
  g_passed.clear();
  // Class attributes stay for the process: a new key each time.
  static int run = 0;
  const std::string key = "zeltestexisting" + std::to_string(++run);
  // The first definition has no setter, so the 17 below is simply stored.
  t_object *attr = preferences_define(key.c_str(), "long", "Existing", nullptr, "Testing", 0, nullptr, nullptr, 0);
  ASSERT_NE(attr, nullptr);
  object_attr_setlong(appObject(), sym(key.c_str()), 17);
  // Defining the key again returns the same attribute and swaps in the new setter, which is called
  // once with the value already there. The record is thus "17" before anything is set by hand. The
  // hidden flag also takes effect on the existing attribute.
  EXPECT_EQ(preferences_define(key.c_str(), "long", "Existing", "onoff", "Testing", 0, nullptr,
                               zel::asMethod(passingSetter), PREFERENCES_HIDDEN),
            attr);
  EXPECT_EQ(g_passed, (std::vector<std::string>{"17"}));
  EXPECT_EQ(object_attr_getlong(attr, sym("invisible")), 1);
  object_attr_setlong(appObject(), sym(key.c_str()), 3);
  EXPECT_EQ(g_passed.size(), 2u) << "the new setter is the attribute's";
  // The recording setter left this preference at 0; 350 is its value at the start of a run.
  object_attr_setlong(appObject(), sym("wiggletime"), 350);
}

// ---- templates

TEST_F(Prefs, TemplateNamesComeSortedAfterNone) {
  long count = -1;
  t_symbol **names = nullptr;
  templates_getfilenames(&count, &names);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);

  fileformat_init();
  TempFolder folder;
  folder.write("b.zelpat", "{}");
  folder.write("a.zelpat", "{}");
  folder.write("picture.png", "x");
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // Splits the full name into the folder's path number and a file name; the number is what the
  // list of template folders takes.
  ASSERT_EQ(path_frompathname(folder.file("a.zelpat").c_str(), &path, name), 0);
  zel::app::neighbours::templateFolders().push_back(path);
  templates_getfilenames(&count, &names);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(names[0], sym("<none>"));
  EXPECT_EQ(names[1], sym("a"));
  EXPECT_EQ(names[2], sym("b"));
  // The array belongs to the caller, while the names in it are symbols and are not freed.
  sysmem_freeptr(names);
  // The preference's own choices, empty in the table above, now hold the same list, so the menu
  // and the function agree.
  EXPECT_EQ(attrAttrText(object_attr_get(appObject(), sym("default_template")), "enumvals"), "<none> a b");
}

// ---- the preferences window

TEST_F(Prefs, ThePreferencesWindowsMethods) {
  // Starts at zero, so the size checked below must have been filled in by the method.
  t_rect r = {};
  object_method(appObject(), sym("inspector_rect"), &r);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 360);
  t_object *inspector = newRecorder();
  owned.push_back(inspector);
  // The recorder has neither attribute by itself, and customizing sets attributes that the
  // inspector is expected to have, so both are added before the call.
  object_addattr(inspector, attribute_new("name_width", sym("long"), 0, nullptr, nullptr));
  object_addattr(inspector, attribute_new("cluelookupattr", sym("long"), 0, nullptr, nullptr));
  object_method(appObject(), sym("inspector_customize"), inspector);
  EXPECT_EQ(object_attr_getlong(inspector, sym("name_width")), 336);
  EXPECT_EQ(object_attr_getlong(inspector, sym("cluelookupattr")), 1);
  EXPECT_EQ(object_method(appObject(), sym("inspector_title")), sym("Preferences"));
  EXPECT_EQ(object_method(appObject(), sym("inspector_clueclass")), sym("zel"));
  EXPECT_EQ(object_method(appObject(), sym("inspector_toolbarid")), sym("preferenceswindow_group"));
  EXPECT_EQ(object_method(appObject(), sym("inspector_getcommontabname")), sym("Patching"));
  // The method's result comes back in a pointer, so it is cast to an integer before it is
  // compared: 1 for a command that is enabled, 0 for one that is not.
  EXPECT_EQ((t_atom_long)object_method(appObject(), sym("command_enable"), sym("showprefsfolder")), 1);
  EXPECT_EQ((t_atom_long)object_method(appObject(), sym("command_enable"), sym("addpath")), 0);
  t_symbol *name = nullptr, *size = nullptr, *face = nullptr;
  object_method(appObject(), sym("inspector_fontattr"), &name, &size, &face);
  EXPECT_EQ(name, sym("default_fontname"));
  EXPECT_EQ(face, sym("default_fontface"));
  // The window's methods answer when called, as seen above, but "inspector_title" must stay out of
  // the documented messages, whereas the command that opens the folder is listed.
  const std::vector<t_symbol *> listed = zel::app::documentedMessages(object_class(appObject()));
  EXPECT_NE(std::find(listed.begin(), listed.end(), sym("showprefsfolder")), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), sym("inspector_title")), listed.end());
}

}  // namespace
}  // namespace zel::test
