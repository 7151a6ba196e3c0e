// The colour theme editor: its attributes over the program's theme colours
// and the global style, what setting them changes and announces, colour
// files saved under a typed name and loaded back (outside input), the menu
// of colour files, "editcolors" of the application, and a real patcher
// window repainting when a colour it uses changes.

#include <algorithm>
#include <map>

#include "patcherview/PatcherComponent.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_x11.h"
#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colourconvert.h"
#include "tools/colour/coloreditor.h"
#include "tools/console/EventViewerComponent.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindow.h"
#include "tools/console/zelwindowcontroller.h"
#include "uikit/jdialog.h"
#include "uikit/jmenu_internal.h"
#include "zel/dictionary_access.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_script.h"
#include "zel/sysmenu.h"

namespace zel::test::colour {
namespace {

// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// owns the environment and deletes it.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

namespace fs = std::filesystem;

// Turns a path id into text. The empty file name asks for the folder itself.
std::string folderOf(short path) {
  char text[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(path, "", text, 0);
  return text;
}

// The support folder "interfaces" the editor reads first: one in the
// program's folder, made before the editor first looks.
std::string interfacesFolder() { return folderOf(path_getapppath()) + "/interfaces"; }
std::string savedFolder() { return settingsFolder() + "/customized-interfaces"; }

std::vector<double> numbers(long n, const t_atom *a) {
  std::vector<double> out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
  return out;
}

// Reads an attribute through the call that allocates the atoms, copies them and frees the block
// here. A failed read gives an empty vector, so tests check for size 4 before they index.
std::vector<double> attrValue(t_object *x, const char *name) {
  long n = 0;
  t_atom *a = nullptr;
  std::vector<double> out;
  if (object_attr_getvalueof(x, gensym(name), &n, &a) == KERR_NONE) out = numbers(n, a);
  sysmem_freeptr(a);
  return out;
}

// The colour's on variant in the order red, green, blue, alpha, the same order the attributes use,
// so both can be compared directly. An unknown id gives an empty vector.
std::vector<double> themeOn(const char *id) {
  t_jrgba on{}, off{};
  if (jcolor_getcolor(gensym(id), &on, &off) != KERR_NONE) return {};
  return {on.red, on.green, on.blue, on.alpha};
}
std::vector<double> themeOff(const char *id) {
  t_jrgba on{}, off{};
  if (jcolor_getcolor(gensym(id), &on, &off) != KERR_NONE) return {};
  return {off.red, off.green, off.blue, off.alpha};
}

// The attribute's attribute as one symbol.
std::string attrAttrText(t_object *x, const char *attr, const char *name) {
  // The two bracketed answers stand for a failed read and for a value of another shape. A
  // comparison with an expected label or style then fails with a readable text.
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &n, &a) != KERR_NONE) return "<none>";
  std::string out = n == 1 && atom_gettype(a) == atomtype_sym ? atom_getsym(a)->s_name : "<not one symbol>";
  sysmem_freeptr(a);
  return out;
}

// A message as a command sends it, with a result atom.
void send(t_object *x, const char *selector, std::vector<t_atom> args) {
  // The result is only a place for the method to answer into; send drops it, and tests look at the
  // effects instead.
  t_atom rv;
  atom_setsym(&rv, gensym(""));
  object_method_typed(x, gensym(selector), (long)args.size(), args.data(), &rv);
}

// The save folder as a path id, which dictionary_read takes, where savedFolder gives the same
// place as text.
short savedPath() {
  short sub = 0;
  preferences_subpath("customized-interfaces", settingsPath(), 1, &sub);
  return sub;
}

// Indexes four components without a check. themeOn gives an empty vector for an unknown colour, so
// the caller must know that the colour exists.
juce::Colour juceOf(const std::vector<double> &c) {
  return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
}

// Passes on however many values it is given, even none, and returns the setter's answer. That lets
// the refusal tests send wrong counts through the same way as the good ones.
t_zel_err setAtoms(t_object *x, const char *name, std::vector<double> values) {
  std::vector<t_atom> a(values.size());
  for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&a[i], values[i]);
  return object_attr_setvalueof(x, gensym(name), (long)a.size(), a.data());
}

// Counts the theme table's "color_modified" announcements by colour.
struct Heard {
  // Must stay first: the object system handles a Heard through a pointer to its header.
  t_object ob;
  // Points at the fixture's map and does not own it. It is set by hand after the object is
  // allocated.
  std::map<std::string, int> *counts;
};
t_class *heardClass() {
  // Built and registered once per process, however many tests make a listener.
  static t_class *c = [] {
    t_class *k = class_new("coloreditortest_heard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    // Counts only "color_modified", whose data is the symbol of the colour. The test for counts
    // covers a listener that has not been given its map yet.
    class_addmethod(k, zel::asMethod(+[](Heard *h, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      if (msg == gensym("color_modified") && data && h->counts)
                        ++(*h->counts)[static_cast<t_symbol *>(data)->s_name];
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The text dialog as a person answers it: typed text and OK, or Cancel.
struct DialogAnswer {
  // The fixture puts a fresh DialogAnswer in place before each test, so OK is the answer unless a
  // test says otherwise, and asked holds only that test's questions.
  bool ok = true;
  std::string text;
  std::vector<std::pair<std::string, std::string>> asked;  // message, proposed text
};
// One shared object, because the panel functions are plain function pointers: the lambda standing
// in for the dialog cannot capture the fixture and reaches its answer here.
DialogAnswer &dialog() {
  static DialogAnswer d;
  return d;
}

zelapp_zelpatcher_interface &patcherServices() {
  // Static, as the program keeps a pointer to it from SetUp until TearDown takes it away. Being
  // static it also starts zeroed.
  static zelapp_zelpatcher_interface services;
  return services;
}

// How many pixels of the component, as the X server shows its window, are
// the colour (within one step of 8-bit rounding): what a person sees, not
// what the component would paint if asked.
int onScreen(juce::Component &c, juce::Colour colour) {
  juce::Component *top = c.getTopLevelComponent();
  const ui::Pixels px = ui::windowPixels(ui::xWindowOf(*top));
  // The pixels belong to the whole window, so the component's bounds are moved into the window's
  // coordinates before the scan.
  const juce::Rectangle<int> area = top->getLocalArea(&c, c.getLocalBounds());
  int n = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x) {
      const uint32_t v = px.at(x, y);
      if (v == 0xFFFFFFFFu) continue;
      // Red, green and blue sit in bits 16 to 23, 8 to 15 and 0 to 7: 0xe6331a is read as 230, 51,
      // 26. The top byte is ignored, and a match adds one.
      n += near(juce::Colour((juce::uint8)(v >> 16), (juce::uint8)(v >> 8), (juce::uint8)v), colour, 1);
    }
  return n;
}

// The items a menu holds for the command, in order.
std::vector<std::string> itemTexts(_jmenu *m, _jcommand *c) {
  std::vector<std::string> out;
  for (_jmenuitem *item : *m->items) {
    // Items of other commands or other kinds are passed over. The text is then read from the
    // native menu by the item's index, so the tests compare what the menu shows, not a stored
    // copy.
    if (item->command != c || item->kind != 1) continue;
    char text[512] = "";
    sysmenu_gettext(m->native, item->index, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

// The program reads its theme colours after its interface classes start:
// the start-up step then registers nothing, and "editcolors" registers the
// class with the colours read since. Needs a process of its own (as CTest
// runs each test).
TEST(ColourEditorStartUp, WithNoThemeColoursYetTheClassWaitsForEditColors) {
  long count = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&count, &ids);
  sysmem_freeptr(ids);
  // If either is there already, the state this test is about has passed and cannot be brought
  // back, so it is skipped, not failed.
  if (count > 0 || class_findbyname(gensym("nobox"), gensym("coloreditor")))
    GTEST_SKIP() << "theme colours were read earlier in this process";
  coloreditor_initclass();
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("coloreditor")), nullptr);
  EXPECT_EQ(coloreditor_getinstance(), nullptr);
  // Only now do the colours exist. The order of the steps is the point of the test: start-up,
  // colours, then the message that registers the class.
  ASSERT_TRUE(loadProgramColours());
  t_object *app = gensym("zel")->s_thing;
  ASSERT_NE(app, nullptr);
  // This one message has to register the class and also make the editor, since no instance existed
  // a moment ago.
  object_method_typed(app, gensym("editcolors"), 0, nullptr, nullptr);
  t_object *editor = gensym("__coloreditor__")->s_thing;
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(object_classname(editor), gensym("coloreditor"));
  // The class carries an attribute for a theme colour, so it was built from the colours read after
  // start-up.
  EXPECT_NE(object_attr_get(editor, gensym("inspector_background")), nullptr);
  EXPECT_EQ(coloreditor_getinstance(), editor);
}

// Theme colours, global style and the editor are shared by the whole process. SetUp therefore
// records the colours and attaches a listener, and TearDown puts them back, so that tests do not
// depend on which ones ran before.
class ColourEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs once per process, in an order that matters: the colours must be read before
    // coloreditor_initclass, which registers nothing without them. After a failure the stored
    // false makes the assertion below stop each later test too.
    static const bool started = [] {
      fs::create_directories(interfacesFolder());
      if (!loadProgramColours()) return false;
      char name[MAX_FILENAME_CHARS] = "";
      short resources = 0;
      // Resolved against the working directory, so the tests have to start in a folder that lies
      // beside "resources".
      const std::string folder = fs::weakly_canonical(fs::absolute("../resources/interfaces")).string();
      if (path_frompathname(folder.c_str(), &resources, name) != 0) return false;
      jmenu_interface_fromfile("zelinterface.json", resources);
      coloreditor_initclass();
      return true;
    }();
    ASSERT_TRUE(started);
    zelpatcher_set_interface(&patcherServices());
    dialog() = DialogAnswer();
    // Static, because the pointer stays installed after SetUp returns. The one function given
    // answers 0 for Cancel, leaving the output alone, and 1 for OK with the typed text in a new
    // block. It also notes what was asked.
    static const zel::uikit::dialogs::PanelFunctions panels = {
        [](const char *message, const char *text, const char *, long, char **out, char *) -> long {
          dialog().asked.emplace_back(message ? message : "", text ? text : "");
          if (!dialog().ok) return 0;
          if (out) *out = zel::uikit::dialogs::newTextBlock(juce::String::fromUTF8(dialog().text.c_str()));
          return 1;
        },
        nullptr, nullptr, nullptr};
    zel::uikit::dialogs::installPanels(&panels);
    jdialog_setsuppress(0);
    editor = coloreditor_getinstance();
    ASSERT_NE(editor, nullptr);
    // Every colour as it was, to put back.
    long n = 0;
    // The array of names is allocated by the call and freed after the loop. The symbols in it live
    // on, so Kept can hold them.
    t_symbol **ids = nullptr;
    jcolor_getnames(&n, &ids);
    for (long i = 0; i < n; ++i) {
      t_jrgba on{}, off{};
      jcolor_getcolor(ids[i], &on, &off);
      kept.push_back({ids[i], on, off});
    }
    sysmem_freeptr(ids);
    // The global style's colours are not among the theme ids, so they are kept apart, read and
    // later restored through the editor's own attributes.
    for (const char *s : {"bgcolor", "textcolor", "accentcolor"}) keptStyle[s] = attrValue(editor, s);
    // Allocated without a constructor, so the map is set by hand, and before attaching, since a
    // notification may come as soon as the listener is attached.
    heard = static_cast<Heard *>(object_alloc(heardClass()));
    heard->counts = &counts;
    object_attach_byptr(heard, gensym("jcolor_id2color")->s_thing);
    // The editor keeps the folders it found: they stay, emptied.
    fs::create_directories(savedFolder());
    for (const std::string &folder : {savedFolder(), interfacesFolder()})
      for (const auto &e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  }
  void TearDown() override {
    // TearDown runs even when an assertion ended SetUp early, so the listener may be missing. It
    // is detached before it is freed, or the table would go on notifying freed memory, and before
    // the colours are restored, so that does not count.
    if (heard) {
      object_detach_byptr(heard, gensym("jcolor_id2color")->s_thing);
      object_free(heard);
    }
    for (const Kept &k : kept) {
      // Registers the colour again with its recorded on and off values, passing its present flags,
      // label, category and visibility back in so that these stay as they are.
      t_object *c = jcolor_lookup(k.id);
      if (c) jcolor_new(k.id, &k.on, &k.off, jcolor_getflags(c), jcolor_getlabel(c), jcolor_getcategory(c),
                        jcolor_getvisibility(c));
    }
    for (const auto &s : keptStyle)
      if (s.second.size() == 4) setAtoms(editor, s.first.c_str(), s.second);
    // The panels and the services are taken out again, so nothing outside these tests calls into
    // them.
    zel::uikit::dialogs::installPanels(nullptr);
    zelpatcher_set_interface(nullptr);
  }

  // A theme colour that has an off variant and one that has none.
  t_symbol *colourWithOff(bool withOff) {
    // Bit 1 of the flags marks a colour without an off variant. With flags 0 and withOff true both
    // sides are true and the id is returned; with flags 1 it is returned only for false. If no
    // colour fits, the answer is null, which callers must check.
    for (const Kept &k : kept)
      if (((jcolor_getflags(jcolor_lookup(k.id)) & 1) == 0) == withOff) return k.id;
    return nullptr;
  }

  // The stream is a temporary, so the file is closed at the end of the statement and complete when
  // the editor reads it. The folder must already exist, as failures are not reported.
  void write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

  // One theme colour as it was before the test. Both variants are held, as jcolor_new takes them
  // together.
  struct Kept {
    t_symbol *id;
    t_jrgba on, off;
  };
  // The one editor of the process. The fixture borrows it and does not free it.
  t_object *editor = nullptr;
  std::vector<Kept> kept;
  std::map<std::string, std::vector<double>> keptStyle;
  // Announcements heard during this test, by colour name. A colour that was not announced reads as
  // 0.
  std::map<std::string, int> counts;
  Heard *heard = nullptr;
};

TEST_F(ColourEditor, OneAttributePerThemeColourOffVariantAndStyleColourButNoFills) {
  std::vector<std::string> expected;
  long n = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&n, &ids);
  // With a nearly empty table the comparison at the end would prove little.
  ASSERT_GT(n, 10);
  for (long i = 0; i < n; ++i) {
    expected.push_back(ids[i]->s_name);
    // Same flag as in colourWithOff: a clear bit 1 means that a second attribute with the suffix
    // "_off" is expected.
    if (!(jcolor_getflags(jcolor_lookup(ids[i])) & 1)) expected.push_back(std::string(ids[i]->s_name) + "_off");
  }
  sysmem_freeptr(ids);
  t_dictionary *d = dictionary_new();
  // The style's keys are taken from the style itself, so a colour added there is expected here
  // without changing the test.
  style_defaultcolors_appendtodictionary(d);
  long k = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &k, &keys);
  bool sawFill = false;
  for (long i = 0; i < k; ++i) {
    // Matches the text anywhere in the key, not only at its start. sawFill then proves that the
    // exclusion had something to exclude.
    if (std::strstr(keys[i]->s_name, "bgfillcolor_")) {
      sawFill = true;
      continue;
    }
    expected.push_back(keys[i]->s_name);
  }
  dictionary_freekeys(d, k, keys);
  object_free(d);
  EXPECT_TRUE(sawFill) << "the style's fill keys are there to be left out";
  long count = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(editor, &count, &names);
  std::vector<std::string> got;
  for (long i = 0; i < count; ++i) got.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  // The attribute table lists by name, not in the order they were added.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  // Sorted lists, not sets, are compared, so an attribute added twice would fail as well.
  EXPECT_EQ(got, expected);
}

TEST_F(ColourEditor, AttributesCarryStyleLabelCategoryAndTheDefaultAtRegistration) {
  t_symbol *id = colourWithOff(true);
  ASSERT_NE(id, nullptr);
  t_object *c = jcolor_lookup(id);
  // A colour without a label of its own is shown under its id.
  const std::string label = jcolor_getlabel(c) ? jcolor_getlabel(c)->s_name : id->s_name;
  EXPECT_EQ(attrAttrText(editor, id->s_name, "style"), "rgba");
  EXPECT_EQ(attrAttrText(editor, id->s_name, "label"), label);
  const std::string off = std::string(id->s_name) + "_off";
  EXPECT_EQ(attrAttrText(editor, off.c_str(), "label"), label + " (off)");
  EXPECT_EQ(attrAttrText(editor, off.c_str(), "style"), "rgba");
  // A category is optional. Where there is one, the off variant must be listed under the same one.
  if (jcolor_getcategory(c) && jcolor_getcategory(c)->s_name[0]) {
    EXPECT_EQ(attrAttrText(editor, id->s_name, "category"), jcolor_getcategory(c)->s_name);
    EXPECT_EQ(attrAttrText(editor, off.c_str(), "category"), attrAttrText(editor, id->s_name, "category"));
  }
  EXPECT_EQ(attrAttrText(editor, "bgcolor", "category"), "Style");
  EXPECT_EQ(attrAttrText(editor, "bgcolor", "label"), "bgcolor");
  EXPECT_EQ(attrAttrText(editor, "bgcolor", "style"), "rgba");
  // The default stays the colour the class was registered with.
  const std::vector<double> was = attrValue(editor, id->s_name);
  ASSERT_EQ(was.size(), 4u);
  // Changes the current value only. Had the default been read from the live colour, it would now
  // follow.
  ASSERT_EQ(setAtoms(editor, id->s_name, {0.125, 0.25, 0.5, 1}), KERR_NONE);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(editor, id, gensym("default"), &n, &a), KERR_NONE);
  ASSERT_EQ(n, 4);
  // The margin is half a unit in the fourth decimal, so a default rounded to four places still
  // passes.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(atom_getfloat(a + i), was[i], 0.00005);
  sysmem_freeptr(a);
}

TEST_F(ColourEditor, AColourWithoutOffVariantHasNoOffAttribute) {
  t_symbol *single = colourWithOff(false);
  ASSERT_NE(single, nullptr);
  EXPECT_NE(object_attr_get(editor, single), nullptr);
  // The single colour is there without the suffix, as checked above, so a null here means that the
  // off attribute was left out, not that the whole colour is missing.
  EXPECT_EQ(object_attr_get(editor, gensym((std::string(single->s_name) + "_off").c_str())), nullptr);
}

TEST_F(ColourEditor, SettingAThemeColourChangesItAndAnnouncesItButItsOffVariantIsSilent) {
  t_symbol *id = colourWithOff(true);
  ASSERT_NE(id, nullptr);
  const std::vector<double> on = {0.1, 0.2, 0.3, 0.4};
  ASSERT_EQ(setAtoms(editor, id->s_name, on), KERR_NONE);
  // An exact comparison, which holds only if the components stay doubles all the way: 0.1 passed
  // through a 32-bit float would come back as about 0.1000000015.
  EXPECT_EQ(themeOn(id->s_name), on);
  EXPECT_EQ(attrValue(editor, id->s_name), on);
  EXPECT_EQ(counts[id->s_name], 1);
  const std::vector<double> off = {0.9, 0.8, 0.7, 0.6};
  const std::string offName = std::string(id->s_name) + "_off";
  ASSERT_EQ(setAtoms(editor, offName.c_str(), off), KERR_NONE);
  EXPECT_EQ(themeOff(id->s_name), off);
  EXPECT_EQ(themeOn(id->s_name), on) << "the on colour stays";
  EXPECT_EQ(attrValue(editor, offName.c_str()), off);
  // Still the one announcement from the on colour. Both variants would be counted under the same
  // id, so a call for the off colour would make it 2.
  EXPECT_EQ(counts[id->s_name], 1) << "no announcement for the off colour";
}

TEST_F(ColourEditor, SettingAStyleColourChangesTheGlobalStyleForEveryClass) {
  ASSERT_EQ(setAtoms(editor, "accentcolor", {0.25, 0.5, 0.75, 1}), KERR_NONE);
  long n = 0;
  t_atom *a = nullptr;
  // Reads the global style object directly, so the test does not rely on the editor to confirm its
  // own change.
  ASSERT_EQ(object_attr_getvalueof(style_getglobal(), gensym("accentcolor"), &n, &a), KERR_NONE);
  EXPECT_EQ(numbers(n, a), (std::vector<double>{0.25, 0.5, 0.75, 1}));
  sysmem_freeptr(a);
  for (const char *classname : {"newobj", "message", "default"}) {
    SCOPED_TRACE(classname);
    // Cleared for each round, as the last block was freed and the call allocates a new one.
    n = 0;
    a = nullptr;
    ASSERT_EQ(style_getvalueof(style_getglobal(), gensym("accentcolor"), gensym("accentcolor"), gensym(classname), &n,
                               &a, nullptr),
              KERR_NONE);
    EXPECT_EQ(numbers(n, a), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    sysmem_freeptr(a);
  }
  EXPECT_EQ(attrValue(editor, "accentcolor"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
}

TEST_F(ColourEditor, FewerThanFourValuesOrNonNumbersAreRefusedAndChangeNothing) {
  t_symbol *id = colourWithOff(true);
  ASSERT_NE(id, nullptr);
  const std::string offName = std::string(id->s_name) + "_off";
  // The three names stand for the three kinds of attribute: a theme colour, an off variant and a
  // style colour.
  for (const char *name : {id->s_name, offName.c_str(), "bgcolor"}) {
    SCOPED_TRACE(name);
    const std::vector<double> was = attrValue(editor, name);
    ASSERT_EQ(was.size(), 4u);
    EXPECT_NE(setAtoms(editor, name, {0.5, 0.5, 0.5}), KERR_NONE);
    EXPECT_NE(setAtoms(editor, name, {}), KERR_NONE);
    // The count is right here and only the second atom is wrong. A setter that stored components
    // as it went would already have changed red, which the comparison with the old value would
    // show.
    t_atom mixed[4];
    atom_setfloat(mixed, 0.1);
    atom_setsym(mixed + 1, gensym("red"));
    atom_setfloat(mixed + 2, 0.1);
    atom_setfloat(mixed + 3, 1);
    EXPECT_NE(object_attr_setvalueof(editor, gensym(name), 4, mixed), KERR_NONE);
    EXPECT_EQ(attrValue(editor, name), was);
  }
  // A refused value is not announced either.
  EXPECT_EQ(counts[id->s_name], 0);
}

TEST_F(ColourEditor, TheInspectorGetsTitleToolbarAndNameWidth) {
  EXPECT_EQ(static_cast<t_symbol *>(object_method(editor, gensym("inspector_title"))), gensym("Interface Colors"));
  EXPECT_EQ(static_cast<t_symbol *>(object_method(editor, gensym("inspector_toolbarid"))),
            gensym("coloreditorwindow"));
  struct Inspector {
    t_object ob;
    t_atom_long name_width;
  };
  static t_class *c = [] {
    t_class *k = class_new("coloreditortest_inspector", nullptr, nullptr, sizeof(Inspector), nullptr, 0);
    class_addattr(k, attr_offset_new("name_width", gensym("long"), 0, nullptr, nullptr,
                                     (long)offsetof(Inspector, name_width)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *inspector = static_cast<Inspector *>(object_alloc(c));
  // Starts at another width, so that the 260 below must come from the editor.
  inspector->name_width = 100;
  object_method(editor, gensym("inspector_customize"), inspector);
  EXPECT_EQ(inspector->name_width, 260);
  object_free(inspector);
  // Asking for these things neither made a second editor nor unbound the first.
  EXPECT_EQ(coloreditor_getinstance(), editor);
  EXPECT_EQ(gensym("__coloreditor__")->s_thing, editor);
}

TEST_F(ColourEditor, EditColorsMakesTheOneEditorAndOpensItInASingleInspector) {
  t_object *app = gensym("zel")->s_thing;
  ASSERT_NE(app, nullptr);
  object_method_typed(app, gensym("editcolors"), 0, nullptr, nullptr);
  // Sent a second time on purpose: it must find the editor that exists. The checks below compare
  // pointers, once through the symbol and once through the registry.
  object_method_typed(app, gensym("editcolors"), 0, nullptr, nullptr);
  EXPECT_EQ(gensym("__coloreditor__")->s_thing, editor) << "the one editor, not a second";
  EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("__coloreditor__")), editor);
}

TEST_F(ColourEditor, SaveColorsAsksForANameAndWritesEveryAttributeIntoTheSaveFolder) {
  dialog().text = "mine";
  t_symbol *id = colourWithOff(true);
  // Moves one colour away from its start, so a file holding defaults instead of current values
  // would be noticed.
  ASSERT_EQ(setAtoms(editor, id->s_name, {0.5, 0.25, 0.125, 1}), KERR_NONE);
  // Listens before the message is sent, as the line with the folder is written during saving.
  zel::test::LogCapture log;
  send(editor, "savecolors", {});
  EXPECT_NE(log.take().find("path is " + savedFolder()), std::string::npos);
  ASSERT_EQ(dialog().asked.size(), 1u);
  EXPECT_EQ(dialog().asked[0], (std::pair<std::string, std::string>{"Color Filename", "untitled"}));
  const std::string file = savedFolder() + "/mine.zelcolors";
  ASSERT_TRUE(fs::exists(file));
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("mine.zelcolors", savedPath(), &d), KERR_NONE);
  long count = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(editor, &count, &names);
  long keys = 0;
  t_symbol **written = nullptr;
  dictionary_getkeys(d, &keys, &written);
  // The same number of keys, and below each attribute name is found, so the file holds the
  // attributes and nothing else.
  EXPECT_EQ(keys, count);
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *a = nullptr;
    EXPECT_EQ(dictionary_getatoms(d, names[i], &n, &a), KERR_NONE) << names[i]->s_name;
    const std::vector<double> saved = numbers(n, a), now = attrValue(editor, names[i]->s_name);
    // Stops here if the sizes differ, as the loop below indexes both lists.
    ASSERT_EQ(saved.size(), now.size()) << names[i]->s_name;
    // The values went through text in the file, so a small rounding difference is allowed.
    for (size_t k = 0; k < saved.size(); ++k) EXPECT_NEAR(saved[k], now[k], 1e-6) << names[i]->s_name;
  }
  sysmem_freeptr(names);
  dictionary_freekeys(d, keys, written);
  object_free(d);
}

TEST_F(ColourEditor, CancellingTheNameDialogWritesNothing) {
  dialog().ok = false;
  send(editor, "savecolors", {});
  // The dialog did appear, so the empty folder below results from the answer and not from a save
  // that stopped earlier.
  EXPECT_EQ(dialog().asked.size(), 1u);
  EXPECT_TRUE(!fs::exists(savedFolder()) || fs::is_empty(savedFolder()));
}

TEST_F(ColourEditor, NamesThatWouldLeaveTheSaveFolderOrHideTheFileAreRefusedWithOneLine) {
  const std::string settings = settingsFolder();
  // "../x" would land in the settings folder as x.zelcolors, "a/b" in a subfolder, and ".hidden"
  // would not show in a listing. An empty name would leave just the suffix, which begins with a
  // dot.
  for (const char *typed : {"../x", "a/b", ".hidden", "x/../../y", "..", ""}) {
    SCOPED_TRACE(typed);
    // A new console for each name, so the count of one line applies to this name alone.
    zel::test::TestConsole console;
    dialog().text = typed;
    send(editor, "savecolors", {});
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, 1);
    EXPECT_NE(lines[0].text.find("savecolors"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(settings + "/x.zelcolors"));
  EXPECT_FALSE(fs::exists(savedFolder() + "/a"));
  // Looks through subfolders too and fails for whatever it finds. The settings folder, one level
  // up, is searched only for colour files, as it may hold other things.
  for (const auto &e : fs::recursive_directory_iterator(savedFolder())) ADD_FAILURE() << e.path();
  for (const auto &e : fs::directory_iterator(settings))
    EXPECT_EQ(e.path().string().find(".zelcolors"), std::string::npos) << e.path();
}

TEST_F(ColourEditor, LoadingReadsTheInterfacesFolderFirstAndSkipsWhatIsNoColourOfTheEditor) {
  t_symbol *id = colourWithOff(true);
  t_symbol *other = nullptr;
  // No early exit, so this ends with the last colour that differs from the first. It must differ,
  // or the two loads below could not be told apart.
  for (const Kept &k : kept)
    if (k.id != id) other = k.id;
  ASSERT_NE(other, nullptr);
  fs::create_directories(savedFolder());
  const std::string idName = id->s_name, otherName = other->s_name;
  // One file with four kinds of entry: a theme colour, a name the editor does not have, an off
  // variant and a style colour. The unknown name stands near the front, so the later entries show
  // that loading goes on after it.
  write(interfacesFolder() + "/theme.zelcolors", "{\"" + idName + "\":[0.1,0.2,0.3,1],\"no_such_attribute\":[1,1,1,1],"
                                                "\"" + idName + "_off\":[0.4,0.5,0.6,0.7],\"bgcolor\":[0.3,0.3,0.3,1]}");
  // Same file name, other values. Were this folder read first or as well, the colour would end at
  // 0.9.
  write(savedFolder() + "/theme.zelcolors", "{\"" + idName + "\":[0.9,0.9,0.9,1]}");
  write(savedFolder() + "/mine.zelcolors", "{\"" + otherName + "\":[0.6,0.5,0.4,1]}");
  zel::test::TestConsole console;
  t_atom a;
  atom_setsym(&a, gensym("theme.zelcolors"));
  send(editor, "loadcolorfile", {a});
  EXPECT_EQ(themeOn(id->s_name), (std::vector<double>{0.1, 0.2, 0.3, 1})) << "the interfaces folder wins";
  EXPECT_EQ(themeOff(id->s_name), (std::vector<double>{0.4, 0.5, 0.6, 0.7}));
  EXPECT_EQ(attrValue(editor, "bgcolor"), (std::vector<double>{0.3, 0.3, 0.3, 1}));
  // Skipped means skipped: the unknown name was not added to the editor as a new attribute.
  EXPECT_EQ(object_attr_get(editor, gensym("no_such_attribute")), nullptr);
  // Only in the save folder, and named as a menu item shows it.
  atom_setsym(&a, gensym("mine"));
  send(editor, "loadcolorfile", {a});
  EXPECT_EQ(themeOn(other->s_name), (std::vector<double>{0.6, 0.5, 0.4, 1}));
  // Neither folder has it: nothing changes.
  atom_setsym(&a, gensym("absent"));
  send(editor, "loadcolorfile", {a});
  EXPECT_EQ(themeOn(other->s_name), (std::vector<double>{0.6, 0.5, 0.4, 1}));
}

TEST_F(ColourEditor, EntriesThatAreNotFourNumbersAreSkipped) {
  t_symbol *id = colourWithOff(true);
  const std::vector<double> was = themeOn(id->s_name);
  const std::string name = id->s_name;
  // Too few numbers, a text, a text among numbers, a dictionary, an empty list, one number too
  // many, and a single number. Five numbers are refused, not cut to the first four.
  const std::string entries[] = {"[0.1,0.2,0.3]", "\"red\"", "[0.1,\"x\",0.3,1]", "{\"a\":1}", "[]",
                                 "[0.1,0.2,0.3,1,5]", "7"};
  for (const std::string &value : entries) {
    SCOPED_TRACE(value);
    // The bad entry comes first and a good one follows, so a load that gave up at the first bad
    // entry would leave bgcolor black.
    write(interfacesFolder() + "/bad.zelcolors", "{\"" + name + "\":" + value + ",\"bgcolor\":[0.2,0.4,0.6,1]}");
    // Resets what the previous round loaded, as otherwise its result would satisfy the check in
    // this round.
    setAtoms(editor, "bgcolor", {0, 0, 0, 1});
    t_atom a;
    atom_setsym(&a, gensym("bad.zelcolors"));
    send(editor, "loadcolorfile", {a});
    EXPECT_EQ(themeOn(id->s_name), was);
    EXPECT_EQ(attrValue(editor, "bgcolor"), (std::vector<double>{0.2, 0.4, 0.6, 1})) << "the good entry still loads";
  }
  // A file that is no JSON object changes nothing.
  write(interfacesFolder() + "/bad.zelcolors", "not json at all");
  t_atom a;
  atom_setsym(&a, gensym("bad.zelcolors"));
  send(editor, "loadcolorfile", {a});
  EXPECT_EQ(themeOn(id->s_name), was);
}

TEST_F(ColourEditor, ALoadNameOver511BytesIsRefusedWithOneLine) {
  t_symbol *id = colourWithOff(true);
  const std::vector<double> was = themeOn(id->s_name);
  // The file exists under the short name, so a name cut at the right place could find it and
  // change the colour.
  write(interfacesFolder() + "/short.zelcolors", std::string("{\"") + id->s_name + "\":[0.3,0.6,0.9,1]}");
  // 512 is the first length that is refused. The others lie further beyond the limit.
  for (size_t length : {512u, 600u, 4000u}) {
    SCOPED_TRACE(length);
    zel::test::TestConsole console;
    t_atom a;
    // "short.zelcolors" and padding: a cut name would not be this file.
    atom_setsym(&a, gensym(("short.zelcolors" + std::string(length - 15, 'n')).c_str()));
    send(editor, "loadcolorfile", {a});
    EXPECT_EQ(themeOn(id->s_name), was);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].text.find("too long"), std::string::npos);
  }
  // 511 bytes pass the check (no such file: nothing changes, nothing posted).
  zel::test::TestConsole console;
  t_atom a;
  // 501 letters and the 10 bytes of ".zelcolors" make exactly 511.
  atom_setsym(&a, gensym((std::string(501, 'n') + ".zelcolors").c_str()));
  send(editor, "loadcolorfile", {a});
  EXPECT_TRUE(console.lines().empty());
  // The same file now loads under its real name. That shows it was valid all along, and that the
  // colour stayed put above because the names were refused.
  atom_setsym(&a, gensym("short.zelcolors"));
  send(editor, "loadcolorfile", {a});
  EXPECT_EQ(themeOn(id->s_name), (std::vector<double>{0.3, 0.6, 0.9, 1}));
}

TEST_F(ColourEditor, TheMenuListsBothFoldersColourFilesWithoutSuffixAndASavedFileJoinsIt) {
  fs::create_directories(savedFolder());
  write(interfacesFolder() + "/dark.zelcolors", "{}");
  // Has another suffix and must not turn up in the menu.
  write(interfacesFolder() + "/notes.txt", "x");
  write(savedFolder() + "/mine.zelcolors", "{}");
  _jcommand *command = jcommand_lookup(gensym("loadcolorfile"));
  ASSERT_NE(command, nullptr);
  _jmenu *menu = jmenu_new(gensym("coloreditortest_menu"), gensym("Load Colors"), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(menu, nullptr);
  // Adding the command enumerates it through "zel"'s "listcolorfiles".
  t_atom name;
  atom_setsym(&name, gensym("loadcolorfile"));
  zel::uikit::menus::jmenu_addsymarray(menu, 1, &name);
  // The interfaces folder is listed before the save folder, and the suffix is left off.
  EXPECT_EQ(itemTexts(menu, command), (std::vector<std::string>{"dark", "mine"}));
  // Listing again does not double the items.
  coloreditor_listcolorfiles(gensym("zel")->s_thing, menu, command);
  EXPECT_EQ(itemTexts(menu, command), (std::vector<std::string>{"dark", "mine"}));
  // A saved file refreshes the command's menus.
  dialog().text = "fresh";
  send(editor, "savecolors", {});
  std::vector<std::string> texts = itemTexts(menu, command);
  // "dark" must come first, being from the interfaces folder, so it is left out of the sorting.
  // The two saved files come in whatever order the directory gives them.
  std::sort(texts.begin() + 1, texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"dark", "fresh", "mine"}));
  // Choosing an item loads the file it names.
  t_symbol *id = colourWithOff(true);
  // The file was empty when the menu was filled. The colour can only arrive if the file is read
  // when the item is chosen.
  write(savedFolder() + "/mine.zelcolors", std::string("{\"") + id->s_name + "\":[0.2,0.3,0.4,1]}");
  for (_jmenuitem *item : *menu->items) {
    char text[512] = "";
    sysmenu_gettext(menu->native, item->index, text, sizeof text);
    if (item->command != command || std::string(text) != "mine") continue;
    t_atom args[2];
    atom_setsym(args, gensym("mine"));
    // The message carries the item's name and its id, where the earlier tests send the name alone.
    // Both forms must load the file.
    atom_setlong(args + 1, item->id);
    send(editor, "loadcolorfile", {args[0], args[1]});
  }
  EXPECT_EQ(themeOn(id->s_name), (std::vector<double>{0.2, 0.3, 0.4, 1}));
  object_free(menu);
}

// ---- a real window

class ColourEditorWindow : public ColourEditor {
 protected:
  void TearDown() override {
    // The view was made on the patcher, so it goes first. Waiting work is then drained, and the
    // base class comes last: putting the colours back announces changes, and by then no window of
    // this test is left to react. Either pointer may be null if opening stopped early.
    if (view_) object_free(view_);
    if (patcher_) object_free(patcher_);
    drainMain();
    ColourEditor::TearDown();
  }
  // A locked patcher window whose background follows the theme colour, as
  // the tool windows' patchers do.
  juce::Component *openPatcher(t_symbol *colour) {
    const std::string json = R"({"patcher":{"rect":[100,100,300,200],"locked":1,"boxes":[]}})";
    // Cleared before and after loading, so a patcher left on this symbol is not taken up by the
    // load, and this one is not left behind for later code.
    gensym("#P")->s_thing = nullptr;
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (!patcher_) return nullptr;
    // Ties the patcher's attribute to the theme colour by id. Without this link the background
    // would keep its own colour, and a theme change would not reach it.
    jcolor_linkcolor(patcher_, colour, gensym("locked_bgcolor"));
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(view_, gensym("vis"));
    // The linked attribute is the background for the locked state, so the view is locked as well
    // as the patcher.
    object_attr_setlong(view_, gensym("locked"), 1);
    PatcherComponent *canvas = zel::patcherview::canvasOf(view_);
    // The canvas may be null, and then this waits in vain and null is returned for the caller to
    // catch. Showing is not yet painted, so some more time is given before the pixels are read.
    ui::pumpUntil([&] { return canvas && canvas->isShowing(); });
    ui::pump(100);
    return canvas;
  }
  t_object *patcher_ = nullptr;
  t_object *view_ = nullptr;
};

TEST_F(ColourEditorWindow, APatcherWindowRepaintsWhenTheEditorChangesAColourItUses) {
  t_symbol *colour = gensym("inspector_background");
  ASSERT_NE(jcolor_lookup(colour), nullptr);
  juce::Component *canvas = openPatcher(colour);
  ASSERT_NE(canvas, nullptr);
  const int area = canvas->getWidth() * canvas->getHeight();
  // The new colour is red 230, green 51, blue 26. It must be absent at first, or finding it later
  // would prove nothing.
  const juce::Colour was = juceOf(themeOn("inspector_background")), wanted(0xffe6331a);
  // Half the area is enough, which leaves room for anything else drawn on the canvas.
  EXPECT_GT(onScreen(*canvas, was), area / 2);
  EXPECT_EQ(onScreen(*canvas, wanted), 0);
  ASSERT_EQ(setAtoms(editor, "inspector_background",
                     {wanted.getFloatRed(), wanted.getFloatGreen(), wanted.getFloatBlue(), 1}),
            KERR_NONE);
  // The repaint arrives through the event loop, so the loop has to run before the screen is read
  // again.
  ui::pump(100);
  EXPECT_GT(onScreen(*canvas, wanted), area / 2);
  // None of the old colour may remain, so a repaint of just part of the canvas fails.
  EXPECT_EQ(onScreen(*canvas, was), 0);
  // An off variant changes nothing on the screen.
  if (object_attr_get(editor, gensym("inspector_background_off"))) {
    // A strong green, far from the colour on screen, so that a wrong repaint would clearly lower
    // the count below.
    ASSERT_EQ(setAtoms(editor, "inspector_background_off", {0.1, 0.9, 0.1, 1}), KERR_NONE);
    ui::pump(100);
    EXPECT_GT(onScreen(*canvas, wanted), area / 2);
  }
}

TEST_F(ColourEditorWindow, TheConsoleRepaintsWhenTheEditorChangesItsBackground) {
  using namespace zel::console;
  zelwindow_initclass();
  zelwindowcontroller_showstandalone();
  drainMain();
  t_zelwindowcontroller *console = zelwindowcontroller_standalone();
  ASSERT_NE(console, nullptr);
  ASSERT_NE(console->viewer, nullptr);
  // The list is made some time after the window, so the wait tests the pointer before asking
  // whether it is showing. Only after this may the list be used.
  ASSERT_TRUE(ui::pumpUntil([&] { return console->viewer->list && console->viewer->list->isShowing(); }));
  ui::pump(100);
  juce::Component &list = *console->viewer->list;
  // The rows' backgrounds are striped: half of them show the colour.
  auto shown = [&](juce::Colour c) { return onScreen(list, c); };
  const juce::Colour was = juceOf(themeOn("inspector_background")), wanted(0xff1a4ce6);
  const int area = list.getWidth() * list.getHeight();
  // If half the rows show the colour, about half the area does. A quarter leaves room for text and
  // for whatever else covers the rows.
  EXPECT_GT(shown(was), area / 4);
  EXPECT_EQ(shown(wanted), 0);
  ASSERT_EQ(setAtoms(editor, "inspector_background", {wanted.getFloatRed(), wanted.getFloatGreen(),
                                                      wanted.getFloatBlue(), 1}),
            KERR_NONE);
  ui::pump(100);
  // The same limit as before the change: the stripes have moved to the new colour, and the old one
  // must be gone entirely.
  EXPECT_GT(shown(wanted), area / 4);
  EXPECT_EQ(shown(was), 0);
}

}  // namespace
}  // namespace zel::test::colour
