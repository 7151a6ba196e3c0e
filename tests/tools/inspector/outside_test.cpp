// The tool windows' box classes in real patcher views: what their callers
// pass and rely on (labels cut to a width, tab selection and its notices,
// the drag callback, slider output, the colour-choice boxes' palettes and
// notices, linked theme colours) and what a person sees of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tools/inspector/outside.h"
#include "tools/inspector/outside_leastforms.h"
#include "tools/inspector/tab.h"
#include "zel/jfont.h"
#include "zel/jpatcher_script.h"
#include "zel/keycodes.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

using dataview::near;
namespace ui = zel::test::ui;

// Makes boxes from text in a patcher, drives them with typed messages or simulated mouse input,
// and checks what comes back. Results arrive by four routes: attributes read from the box, lines
// collected from its first outlet, counted notices, and pixels of its view. Classes must be set up
// before a box is made, and a view must be shown before a box's component can be looked up or
// clicked. After a change the tests let pending work settle before reading pixels. A palette is
// taken from its box before its dictionary is freed.
t_symbol *sym(const char *s) { return gensym(s); }

// Receives what an outlet sends, as text lines.
struct Catcher {
  // Has to stay the first member: the object system and this code treat the same address as a
  // t_object and as a Catcher.
  t_object ob;
  // Borrowed from the fixture. It must be set before the catcher is connected, because the message
  // handlers use it without a check.
  std::vector<std::string> *said;
};

// The static local builds the class on the first call and hands the same one to later tests, so
// its methods are added once.
t_class *catcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("outsidetestcatcher", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
    // The plus sign turns the captureless lambda into a plain function pointer, the form in which
    // a method is handed over.
    class_addmethod(k, zel::asMethod(+[](Catcher *x, t_atom_long n) { x->said->push_back(std::to_string((long)n)); }),
                    "int", atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](Catcher *x) { x->said->push_back("bang"); }), "bang", 0);
    // Takes messages other than int and bang and writes them as one line: the selector, then each
    // atom after a space. A colorinfo message with 0.25 and 0.5 begins "colorinfo 0.25 0.5".
    class_addmethod(k, zel::asMethod(+[](Catcher *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = s->s_name;
                      char b[32];
                      for (long i = 0; i < argc; ++i) {
                        if (argv[i].a_type == atomtype_sym)
                          line += std::string(" ") + atom_getsym(argv + i)->s_name;
                        else {
                          // %g drops trailing zeros, so whole numbers read the same whether sent
                          // as integers or floats: 1.0 gives "1".
                          std::snprintf(b, sizeof b, " %g", atom_getfloat(argv + i));
                          line += b;
                        }
                      }
                      x->said->push_back(line);
                    }),
                    "anything", atomtype_gimme, 0);
    return k;
  }();
  return c;
}

class Outside : public dataview::UiBoxesTest {
 protected:
  // The base prepares its surroundings first. The box classes are then set up before a test can
  // name one in make().
  void SetUp() override {
    UiBoxesTest::SetUp();
    outside_initclass();
  }
  // The catchers are freed after the base's tear-down, so whatever that step may still send from
  // an outlet finds its receiver alive.
  void TearDown() override {
    UiBoxesTest::TearDown();
    for (t_object *c : catchers) freeobject(c);
    catchers.clear();
  }
  // The text goes through "%s", so a percent sign in it is not taken for a format.
  t_object *make(const std::string &text) { return newobject_sprintf(patcher, "%s", text.c_str()); }
  // Connects a new catcher to the box's first outlet; others are not heard. The catcher is put on
  // the list before the connection is asserted, so it is freed even when connecting fails. A
  // failed assertion ends this helper, not the test that called it.
  void catchOutlet(t_object *b) {
    auto *c = static_cast<Catcher *>(object_alloc(catcherClass()));
    c->said = &said;
    catchers.push_back(&c->ob);
    ASSERT_EQ(outlet_add(outlet_nth(b, 0), c), 0);
  }
  // The atoms are taken by value because the call wants a pointer it could write through. An empty
  // vector sends the message with no arguments.
  static void sendAtoms(t_object *b, const char *msg, std::vector<t_atom> atoms) {
    object_method_typed(b, sym(msg), (long)atoms.size(), atoms.data(), nullptr);
  }
  static t_atom s(const char *text) {
    t_atom a;
    atom_setsym(&a, sym(text));
    return a;
  }
  // The integer and float helpers are kept apart because the atom's type travels with the message,
  // and a receiver may tell the two types apart.
  static t_atom l(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  static t_atom f(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
  }
  // A box without the attribute reads as empty text, so callers need no null check.
  static std::string text(t_object *b) {
    t_symbol *t = object_attr_getsym(b, sym("text"));
    return t ? t->s_name : "";
  }
  // Measures with a font made from the box itself, so the widths in the tests follow its fontname
  // and fontsize. The font is owned here and destroyed after use.
  static double measured(t_object *b, const std::string &t) {
    t_jfont *font = jbox_createfont(b);
    double w = 0, h = 0;
    jfont_text_measure(font, t.c_str(), &w, &h);
    jfont_destroy(font);
    return w;
  }
  long attrNotices() const { return heardCount("attr_modified"); }

  // Lines gather over a whole test and are not cleared between steps. The fixture is new for each
  // test, so it starts empty.
  std::vector<std::string> said;
  std::vector<t_object *> catchers;
};

// Two spaces and one three-byte UTF-8 character, five bytes in all, which is why lengths are taken
// with strlen and not counted as characters.
const char *kSuffix = "  \xE2\x96\xBE";

// ---- comment ----

using OutsideClasses = dataview::UiBoxesTest;

// Declaring the classes posts nothing: a colour's style given as a number
// warned "rgba: bad number" once per colour attribute at every start.
TEST_F(OutsideClasses, RegisteringThemPostsNothing) {
  // The console has to listen before the classes are set up. This fixture lacks Outside's SetUp,
  // which would have set them up before the test body began.
  zel::test::TestConsole console;
  outside_initclass();
  const auto lines = console.take();
  EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the first: " << (lines.empty() ? "" : lines[0].text);
}

TEST_F(Outside, SetWithTruncationKeepsTheTextAndSuffixInsideTheWidth) {
  t_object *b = make("@zelclass comment @patching_rect 0 0 300 20 @fontname Arial @fontsize 12");
  ASSERT_NE(b, nullptr);
  const std::string longText = "A patcher name long enough to be cut";
  const double whole = measured(b, longText + kSuffix);
  const double suffix = measured(b, kSuffix);
  // Widths are derived from measurements, so the cases hold with whatever font is found. A width
  // equal to the full text still keeps it whole, and one below the suffix keeps the suffix alone.
  // The two-byte case is eight characters in sixteen bytes, where a cut by bytes could split one.
  const struct Case {
    const char *name;
    std::string text;
    double width;
    enum { kWhole, kCut, kSuffixOnly } expect;
  } cases[] = {
      {"fits", "Class", 200, Case::kWhole},
      {"exactly", longText, whole, Case::kWhole},
      {"narrower", longText, whole / 2, Case::kCut},
      {"below the suffix", longText, suffix - 1, Case::kSuffixOnly},
      {"negative", longText, -40, Case::kSuffixOnly},
      {"two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", suffix + 20, Case::kCut},
      {"empty text", "", 100, Case::kWhole},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sendAtoms(b, "setwithtruncation", {s(c.text.c_str()), f(c.width), s(kSuffix)});
    const std::string shown = text(b);
    // A cut through the middle of a character would leave invalid UTF-8 and fail here.
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), (int)shown.size())) << shown;
    // Asserted because the lengths are subtracted next: a shorter text would wrap round to a huge
    // position.
    ASSERT_GE(shown.size(), std::strlen(kSuffix));
    EXPECT_EQ(shown.substr(shown.size() - std::strlen(kSuffix)), kSuffix);
    const std::string kept = shown.substr(0, shown.size() - std::strlen(kSuffix));
    switch (c.expect) {
      case Case::kWhole: EXPECT_EQ(kept, c.text); break;
      // The kept part must be the longest prefix that fits. To try one more character the next
      // byte is examined: with its high bit set it opens a two-byte character, so two bytes are
      // added, otherwise one.
      case Case::kCut:
        EXPECT_FALSE(kept.empty());
        EXPECT_LT(kept.size(), c.text.size());
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "a prefix";
        EXPECT_LE(measured(b, shown), c.width);
        // One more character would not fit.
        EXPECT_GT(measured(b, c.text.substr(0, kept.size() + (c.text[kept.size()] & 0x80 ? 2 : 1)) + kSuffix), c.width);
        break;
      case Case::kSuffixOnly: EXPECT_EQ(kept, ""); break;
    }
  }
}

TEST_F(Outside, SetShowsTextAndClearsItWithoutArguments) {
  t_object *b = make("@zelclass comment @patching_rect 0 0 200 20 @text \"first words\"");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(text(b), "first words");
  // Arguments are joined with single spaces, numbers included, giving "two 3".
  sendAtoms(b, "set", {s("two"), l(3)});
  EXPECT_EQ(text(b), "two 3");
  sendAtoms(b, "set", {});
  EXPECT_EQ(text(b), "");
}

TEST_F(Outside, ALinkedTextColourFollowsTheTheme) {
  // The box starts with its own 0.9 grey, so the colour read later can only match the theme if the
  // link has replaced it.
  t_object *b = make("@zelclass comment @patching_rect 0 0 200 20 @text linked @textcolor 0.9 0.9 0.9 1");
  ASSERT_NE(b, nullptr);
  jcolor_linkcolor(b, sym("zelwindow_posttext"), sym("textcolor"));
  t_jrgba old{0, 0, 0, 0};
  // The named colour is shared beyond this box. Its value is saved here and put back before the
  // checks, so a failing check does not leave the theme changed.
  jcolor_getcolor(sym("zelwindow_posttext"), &old, nullptr);
  const t_jrgba theme{0.2, 0.6, 0.3, 1};
  jcolor_setcolor(sym("zelwindow_posttext"), &theme, nullptr);
  // Gives the change of the theme colour time to reach the box before its attribute is read.
  settle();
  t_jrgba got{0, 0, 0, 0};
  object_attr_getjrgba(b, sym("textcolor"), &got);
  jcolor_setcolor(sym("zelwindow_posttext"), &old, nullptr);
  settle();
  EXPECT_NEAR(got.red, 0.2, 1e-6);
  EXPECT_NEAR(got.green, 0.6, 1e-6);
  EXPECT_NEAR(got.blue, 0.3, 1e-6);
}

// ---- tab ----

TEST_F(Outside, TabsSelectByIndexAndNameAndTellOnlyOfChanges) {
  t_object *b = make("@zelclass tab @patching_rect 0 0 300 24 @tabs one \"two words\" three");
  ASSERT_NE(b, nullptr);
  long n = 0;
  t_atom *names = nullptr;
  object_attr_getvalueof(b, sym("tabs"), &n, &names);
  ASSERT_EQ(n, 3) << "the quoted name is one tab";
  EXPECT_STREQ(atom_getsym(names + 1)->s_name, "two words");
  sysmem_freeptr(names);
  listen(b);
  // Each step starts where the one before ended, so their order matters. From tab 0, 1 selects
  // "two words" with one notice and repeating it gives none. The unknown name "none" and index 7,
  // outside 0 to 2, leave "three" selected in silence. The final 0 is a change again.
  const struct {
    std::vector<t_atom> message;
    const char *sel;
    long notices;
    const char *name;
  } steps[] = {
      {{l(1)}, "int", 1, "two words"},   {{l(1)}, "int", 0, "two words"},     {{s("three")}, "symbol", 1, "three"},
      {{s("three")}, "symbol", 0, "three"}, {{s("none")}, "symbol", 0, "three"}, {{l(7)}, "int", 0, "three"},
      {{l(0)}, "int", 1, "one"},
  };
  int i = 0;
  for (const auto &step : steps) {
    SCOPED_TRACE(i++);
    // Cleared at each step so that the count belongs to this message alone.
    heard().clear();
    object_method_typed(b, sym(step.sel), 1, const_cast<t_atom *>(step.message.data()), nullptr);
    EXPECT_EQ(attrNotices(), step.notices);
    EXPECT_STREQ(object_attr_getsym(b, sym("activetabname"))->s_name, step.name);
  }
  EXPECT_EQ(object_attr_getlong(b, sym("activetab")), 0);
}

struct DragCalls {
  std::vector<std::string> calls;
};

// Writes a drag as name and inset, the inset cut to an integer, and the null name of a release as
// "null". It is handed over as an untyped pointer, so the compiler cannot check that its
// parameters match the caller's.
void recordDrag(void *data, t_object *, t_symbol *name, double inset) {
  static_cast<DragCalls *>(data)->calls.push_back(name ? std::string(name->s_name) + " " + std::to_string((int)inset)
                                                       : std::string("null"));
}

TEST_F(Outside, ATabDragCallsBackWithNameAndInsetThenNullOnRelease) {
  t_object *b = make("@zelclass tab @patching_rect 10 10 300 24 @tabs Basic Common All");
  ASSERT_NE(b, nullptr);
  DragCalls drag;
  // The box calls back into this local during the mouse events below, so it has to outlive them.
  object_method(b, sym("setdragcallback"), reinterpret_cast<void *>(&recordDrag), &drag);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  const auto left = juce::ModifierKeys::leftButtonModifier;
  // A press that moves 2 pixels is no drag.
  ui::mouseMove(*v, at(*v, 150, 12));
  ui::mouseDown(*v, at(*v, 150, 12), left);
  // A second mouseDown at another place, with no mouseUp between, acts as a move with the button
  // held.
  ui::mouseDown(*v, at(*v, 152, 12), left);
  ui::mouseUp(*v, at(*v, 152, 12));
  settle();
  EXPECT_TRUE(drag.calls.empty());
  EXPECT_EQ(object_attr_getlong(b, sym("activetab")), 1) << "the press selects";
  // Both moves, 6 and 12 pixels from the press, pass the drag threshold, yet one call is expected.
  // Three tabs share 300 pixels, so "All" begins at 200, and that is the inset reported, not the
  // press at 250.
  ui::mouseDown(*v, at(*v, 250, 12), left);
  ui::mouseDown(*v, at(*v, 256, 14), left);
  ui::mouseDown(*v, at(*v, 262, 16), left);
  ui::mouseUp(*v, at(*v, 262, 16));
  settle();
  EXPECT_EQ(drag.calls, (std::vector<std::string>{"All 200", "null"}));
}

// ---- slider ----

TEST_F(Outside, SliderSetStoresQuietlyAndIntSends) {
  t_object *b = make("@zelclass slider @patching_rect 0 0 20 140 @size 128");
  ASSERT_NE(b, nullptr);
  catchOutlet(b);
  sendAtoms(b, "set", {l(40)});
  // "set" changes the value without sending it. The value is then read back from the box to show
  // that it did arrive.
  EXPECT_TRUE(said.empty());
  long n = 0;
  t_atom *v = nullptr;
  object_method(b, sym("getvalueof"), &n, &v);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(v), 40);
  sysmem_freeptr(v);
  // 40 is already the value, but "int" sends it all the same. 500 is cut to 127, the top of a
  // slider of size 128.
  object_method_typed(b, sym("int"), 1, std::vector<t_atom>{l(40)}.data(), nullptr);
  object_method_typed(b, sym("int"), 1, std::vector<t_atom>{l(500)}.data(), nullptr);
  EXPECT_EQ(said, (std::vector<std::string>{"40", "127"})) << "clamped to size - 1";
}

TEST_F(Outside, DraggingTheSliderSendsValuesAndTellsItsClients) {
  // The slider is wider than tall, so the drag below runs along x, from 20 over 100 to 180.
  t_object *b = make("@zelclass slider @patching_rect 10 10 200 20 @size 101 @thickness 0");
  ASSERT_NE(b, nullptr);
  catchOutlet(b);
  listen(b);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  const auto left = juce::ModifierKeys::leftButtonModifier;
  ui::mouseMove(*v, at(*v, 20, 10));
  ui::mouseDown(*v, at(*v, 20, 10), left);
  ui::mouseDown(*v, at(*v, 100, 10), left);
  ui::mouseDown(*v, at(*v, 180, 10), left);
  ui::mouseUp(*v, at(*v, 180, 10));
  settle();
  ASSERT_GE(said.size(), 2u);
  // Just the direction is fixed here: further right gives a larger value. Exact values are left
  // open.
  EXPECT_LT(std::stol(said.front()), std::stol(said.back()));
  long n = 0;
  t_atom *got = nullptr;
  object_method(b, sym("getvalueof"), &n, &got);
  ASSERT_EQ(n, 1);
  // The value stored must be the one last sent, so outlet and stored state cannot drift apart
  // during a drag.
  EXPECT_EQ(std::to_string((long)atom_getlong(got)), said.back());
  sysmem_freeptr(got);
  // One press and one release are told once each, however many moves lie between. The moves show
  // up as "modified".
  EXPECT_EQ(heardCount("slider_mousedown"), 1);
  EXPECT_EQ(heardCount("slider_mouseup"), 1);
  EXPECT_GE(heardCount("modified"), 2);
}

// ---- colour-choice boxes ----

std::vector<t_atom> colorinfo(double r, double g, double b, double a = 1) {
  std::vector<t_atom> out(11);
  const double v[8] = {r, g, b, a, r, g, b, a};
  for (int i = 0; i < 8; ++i) atom_setfloat(&out[i], v[i]);
  atom_setsym(&out[8], sym("mix with black"));
  atom_setlong(&out[9], 0);
  atom_setfloat(&out[10], 0);
  return out;
}

// The flat palette form: four floats for each colour in one list, with "count" giving the number
// of colours, here 2 for 8 floats. The caller owns the dictionary.
t_dictionary *colourListPalette() {
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> colours(8);
  const double v[8] = {1, 0, 0, 1, 0, 0, 1, 1};
  for (int i = 0; i < 8; ++i) atom_setfloat(&colours[i], v[i]);
  dictionary_appendatoms(d, sym("colors"), 8, colours.data());
  dictionary_appendlong(d, sym("count"), 2);
  dictionary_appendlong(d, sym("readonly"), 1);
  return d;
}

// The other palette form, with one dictionary for each cell. Cell 0 gets a colour and the other
// three stay empty, which the storing test relies on. Callers free the outer dictionary and leave
// the cells to it.
t_dictionary *cellPalette() {
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> cells(4);
  for (int i = 0; i < 4; ++i) atom_setobj(&cells[i], dictionary_new());
  auto info = colorinfo(0, 1, 0);
  dictionary_appendatoms(static_cast<t_dictionary *>(atom_getobj(&cells[0])), sym("colorinfo"), 11, info.data());
  dictionary_appendatoms(d, sym("usercolors"), 4, cells.data());
  dictionary_appendsym(d, sym("label"), sym("user palette 1"));
  return d;
}

TEST_F(Outside, TheSwatchGridShowsBothPaletteFormsAtItsOpacity) {
  t_object *b = make("@zelclass sw5 @patching_rect 10 10 80 20 @rows 1 @columns 4");
  ASSERT_NE(b, nullptr);
  t_dictionary *list = colourListPalette(), *cells = cellPalette();
  t_atom a;
  atom_setobj(&a, list);
  object_method_typed(b, sym("palette"), 1, &a, nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // Four columns share 80 pixels, so x 70 lies in the fourth cell. The list has two colours, which
  // leaves that cell showing the background. x 10 and x 30 fall in the first and second cells.
  const juce::Colour bg = pixel(*v, 70, 2);
  EXPECT_TRUE(near(pixel(*v, 10, 10), juce::Colour(255, 0, 0)));
  EXPECT_TRUE(near(pixel(*v, 30, 10), juce::Colour(0, 0, 255)));
  ui::saveSnapshotIfAsked(*v, "sw5_colours");
  atom_setobj(&a, cells);
  object_method_typed(b, sym("palette"), 1, &a, nullptr);
  settle();
  EXPECT_TRUE(near(pixel(*v, 10, 10), juce::Colour(0, 255, 0)));
  // The opacity is given in percent: 50 mixes the cell's green half and half with the background
  // sampled earlier.
  object_method_typed(b, sym("float"), 1, std::vector<t_atom>{f(50)}.data(), nullptr);
  settle();
  const juce::Colour half = pixel(*v, 10, 10);
  EXPECT_TRUE(near(half, bg.interpolatedWith(juce::Colour(0, 255, 0), 0.5f), 6)) << "half opacity over the canvas";
  ui::saveSnapshotIfAsked(*v, "sw5_cells_half");
  // The box is sent a null palette before the dictionaries are freed, so that it no longer draws
  // from them.
  atom_setobj(&a, nullptr);
  object_method_typed(b, sym("palette"), 1, &a, nullptr);
  freeobject(reinterpret_cast<t_object *>(list));
  freeobject(reinterpret_cast<t_object *>(cells));
}

TEST_F(Outside, AnAltClickStoresTheCurrentColourInTheCell) {
  t_object *b = make("@zelclass sw5 @patching_rect 10 10 80 20 @rows 1 @columns 4");
  ASSERT_NE(b, nullptr);
  t_dictionary *cells = cellPalette();
  t_atom a;
  atom_setobj(&a, cells);
  object_method_typed(b, sym("palette"), 1, &a, nullptr);
  // Listening starts after the palette is set, so the counts below cover the colour message and
  // the clicks.
  listen(b);
  catchOutlet(b);
  auto info = colorinfo(0.25, 0.5, 0.75);
  object_method_typed(b, sym("colorinfo"), 11, info.data(), nullptr);
  EXPECT_EQ(heardCount("coloredited"), 1) << "a colour by the inlet";
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // An empty cell answers nothing before.
  long n = 0;
  t_atom *got = nullptr;
  // Asking for cell 2 before anything is stored must return an error. The reply comes back as a
  // pointer-sized value, hence the two casts.
  EXPECT_NE((t_zel_err)(t_ptr_int)object_method(b, sym("getcolorinfo"), (void *)(t_ptr_int)2, &n, &got), KERR_NONE);
  // The key is held as the press arrives.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  // Cells are 20 pixels wide, so x 50 falls in cell 2, the one asked about before.
  ui::click(*v, at(*v, 50, 10), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
  // The modifiers are a global of JUCE. Left set, they could turn the plain click below into
  // another Alt click.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  EXPECT_EQ(heardCount("colorstored"), 1);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(b, sym("getcolorinfo"), (void *)(t_ptr_int)2, &n, &got), KERR_NONE);
  ASSERT_EQ(n, 11);
  // Atoms 4 to 7 hold the resulting colour, so these are its red and its blue.
  EXPECT_NEAR(atom_getfloat(got + 4), 0.25, 1e-9);
  EXPECT_NEAR(atom_getfloat(got + 6), 0.75, 1e-9);
  sysmem_freeptr(got);
  EXPECT_TRUE(said.empty()) << "storing chooses nothing";
  // A plain click chooses the stored cell and sends it.
  ui::click(*v, at(*v, 50, 10));
  settle();
  EXPECT_EQ(heardCount("colorchosen"), 1);
  ASSERT_EQ(said.size(), 1u);
  // rfind from position 0 tests for a prefix: both colours must match and the atoms after them are
  // left open.
  EXPECT_EQ(said[0].rfind("colorinfo 0.25 0.5 0.75 1 0.25 0.5 0.75 1", 0), 0u) << said[0];
  atom_setobj(&a, nullptr);
  object_method_typed(b, sym("palette"), 1, &a, nullptr);
  freeobject(reinterpret_cast<t_object *>(cells));
}

TEST_F(Outside, TheVariationStripOffersTwoTransformsAndSwitches) {
  t_object *b = make("@zelclass sw4 @patching_rect 10 10 100 20 @count 2 @min 0 @max 1");
  ASSERT_NE(b, nullptr);
  long n = 0;
  t_symbol **names = nullptr;
  object_method(b, sym("gettransforms"), &n, &names);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(names[0]->s_name, "mix with black");
  EXPECT_STREQ(names[1]->s_name, "mix with white");
  // The array is the caller's to free. The symbols it points to are not.
  sysmem_freeptr(names);
  auto info = colorinfo(1, 0, 0);
  object_method_typed(b, sym("colorinfo"), 11, info.data(), nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // Two swatches share 100 pixels, so x 80 is in the second, at the maximum of 1. A full mix with
  // black turns the red into pure black.
  EXPECT_TRUE(near(pixel(*v, 80, 10), juce::Colour(0, 0, 0)));
  ui::saveSnapshotIfAsked(*v, "sw4_black");
  object_attr_setsym(b, sym("transform"), sym("mix with white"));
  settle();
  EXPECT_TRUE(near(pixel(*v, 80, 10), juce::Colour(255, 255, 255)));
  object_attr_setsym(b, sym("transform"), sym("mix with purple"));
  EXPECT_STREQ(object_attr_getsym(b, sym("transform"))->s_name, "mix with white") << "an unknown name changes nothing";
  // Connected after the colour and the transform are set, so that just the click is counted.
  listen(b);
  catchOutlet(b);
  ui::click(*v, at(*v, 80, 10));
  settle();
  EXPECT_EQ(heardCount("coloredited"), 1);
  ASSERT_EQ(said.size(), 1u);
  // The base colour stays red in the first four numbers and the mixed white follows. The
  // transform's name is printed without quotes, so its words run on in the line.
  EXPECT_EQ(said[0], "colorinfo 1 0 0 1 1 1 1 1 mix with white 1 1");
}

// ---- pixels ----

TEST_F(Outside, PanelLineAndTabBarLookAsSet) {
  t_object *panel = make("@zelclass panel @patching_rect 10 10 60 40 @rounded 0 @border 1 @bgcolor 1 0 0 1 "
                         "@bordercolor 0 0 1 1");
  t_object *line = make("@zelclass trelo.line @patching_rect 10 70 100 10 @linecolor 0 0.5 0 1");
  // As thin as the search rows' separator: the view keeps a taller box.
  t_object *thin = make("@zelclass trelo.line @patching_rect 10 84 100 1 @linecolor 0 0.5 0 1");
  t_object *tab = make("@zelclass tab @patching_rect 10 90 150 24 @tabs a b c @htabcolor 0 0 1 1 @tabcolor 0.8 0.8 0.8 1 "
                       "@segmented 1");
  ASSERT_TRUE(panel && line && thin && tab);
  // Selects the second tab, so the bar shows a chosen tab between two others.
  object_method_typed(tab, sym("int"), 1, std::vector<t_atom>{l(1)}.data(), nullptr);
  t_object *pv = show();
  BoxComponent *pvw = boxView(pv, panel), *lvw = boxView(pv, line), *tvw = boxView(pv, tab);
  ASSERT_TRUE(pvw && lvw && tvw);
  EXPECT_TRUE(near(pixel(*pvw, 0, 0), juce::Colour(0, 0, 255), 40)) << "square corner in the border colour";
  EXPECT_TRUE(near(pixel(*pvw, 30, 0), juce::Colour(0, 0, 255), 40));
  EXPECT_TRUE(near(pixel(*pvw, 30, 20), juce::Colour(255, 0, 0)));
  EXPECT_TRUE(near(pixel(*lvw, 50, 5), juce::Colour(0, 128, 0), 4)) << "the line, centred";
  // The box is 10 pixels tall and the line sits at y 5. Two pixels above and below, the colour
  // must be gone, so a filled box would fail.
  EXPECT_FALSE(near(pixel(*lvw, 50, 3), juce::Colour(0, 128, 0), 30));
  EXPECT_FALSE(near(pixel(*lvw, 50, 7), juce::Colour(0, 128, 0), 30));
  BoxComponent *thinView = boxView(pv, thin);
  ASSERT_NE(thinView, nullptr);
  EXPECT_TRUE(near(pixel(*thinView, 50, 0), juce::Colour(0, 128, 0), 4)) << "on its one pixel row";
  // The view is taller than its box of one pixel, so row 2 exists and can be read. It must not
  // carry the line's colour.
  EXPECT_FALSE(near(pixel(*thinView, 50, 2), juce::Colour(0, 128, 0), 30));
  // Three tabs share 150 pixels, so x 25, 75 and 125 are their middles. y 3 keeps near the top
  // edge, away from the labels. The grey of 0.8 reads as 204 of 255.
  EXPECT_TRUE(near(pixel(*tvw, 75, 3), juce::Colour(0, 0, 255))) << "the second tab, selected";
  EXPECT_TRUE(near(pixel(*tvw, 25, 3), juce::Colour(204, 204, 204)));
  EXPECT_TRUE(near(pixel(*tvw, 125, 3), juce::Colour(204, 204, 204)));
  ui::saveSnapshotIfAsked(*pvw, "panel");
  ui::saveSnapshotIfAsked(*lvw, "line");
  ui::saveSnapshotIfAsked(*tvw, "tab");
}

// Every class at two sizes, kept as snapshots when asked.
TEST_F(Outside, EachClassDrawsAtTwoSizes) {
  const char *classes[] = {"comment @text \"A label\" @bgcolor 1 1 0.8 1", "panel @bgcolor 0.3 0.5 0.8 1 @rounded 6",
                           "trelo.line", "tab @tabs one two three", "slider @size 10",
                           "sw2", "sw3 @linewidth 2", "sw4 @count 5", "sw5 @rows 2 @columns 4",
                           "textbutton @text Press @bgcolor 0.2 0.4 0.6 1"};
  const double sizes[2][2] = {{60, 20}, {160, 40}};
  std::vector<t_object *> boxes;
  double y = 5;
  for (const char *c : classes) {
    double x = 5;
    for (const auto &size : sizes) {
      char text[256];
      // Each class has one row with both sizes side by side. Rows are 44 pixels apart, the taller
      // size plus 4, so boxes do not overlap.
      std::snprintf(text, sizeof text, "@zelclass %s @patching_rect %g %g %g %g", c, x, y, size[0], size[1]);
      t_object *b = make(text);
      // Not an assertion, so one class that fails does not keep the others from being tried.
      // Failed boxes are left out of the list.
      EXPECT_NE(b, nullptr) << c;
      if (b) boxes.push_back(b);
      // The classes whose names start with "sw" are given a colour to show. "slider" starts with
      // "sl" and is passed over.
      if (std::strncmp(c, "sw", 2) == 0 && b) {
        auto info = colorinfo(0.8, 0.3, 0.2);
        object_method_typed(b, sym("colorinfo"), 11, info.data(), nullptr);
      }
      x += size[0] + 10;
    }
    y += sizes[1][1] + 4;
  }
  t_object *pv = show();
  settle();
  // The numbers in the snapshot names follow the list of boxes, two for each class: comment has 0
  // and 1 and panel 2 and 3, as long as each box was made.
  int i = 0;
  for (t_object *b : boxes) {
    BoxComponent *v = boxView(pv, b);
    ASSERT_NE(v, nullptr);
    ui::saveSnapshotIfAsked(*v, ("outside_" + std::to_string(i++)).c_str());
  }
  if (juce::Component *canvas = boxView(pv, boxes.front())->getParentComponent())
    ui::saveSnapshotIfAsked(*canvas->getTopLevelComponent(), "outside_all");
}

TEST_F(Outside, ATextButtonBangsOnAClickInALockedPatcher) {
  t_object *b = make("@zelclass textbutton @patching_rect 10 10 120 24 @text Copy");
  ASSERT_NE(b, nullptr);
  catchOutlet(b);
  t_object *unlocked = show(false);
  BoxComponent *v = boxView(unlocked, b);
  ASSERT_NE(v, nullptr);
  // Closing the view ends the use of v. The component is looked up again in the locked view before
  // the click.
  closeView(unlocked);
  t_object *pv = show(true);
  v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  listen(b);
  ui::click(*v, at(*v, 60, 12));
  settle();
  EXPECT_EQ(said, (std::vector<std::string>{"bang"}));
  // Panels that hold buttons hear the press instead.
  EXPECT_EQ(heardCount("mousedown"), 1);
}

// "list" low high sets the range within "min" to "min" + "size" and tells
// the clients; without those attributes the range is 0 to 127.
TEST_F(Outside, TheRangeSliderTakesAListWithinItsRange) {
  // rslider is not among the classes the fixture sets up, so its set-up is called here before the
  // first box is made.
  outside_leastforms_initclass();
  struct Case {
    const char *attrs;
    double lo, hi;
    long wantLo, wantHi;
  } cases[] = {
      {"@min 0 @size 200", 50.4, 149.6, 50, 150},
      {"@min 0 @size 200", -5, 260, 0, 200},
      {"", 10, 300, 10, 127},
      {"@min 100 @size 20", 90, 115, 100, 115},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attrs);
    char text[256];
    std::snprintf(text, sizeof text, "@zelclass rslider @patching_rect 10 10 200 27 %s", c.attrs);
    t_object *b = make(text);
    ASSERT_NE(b, nullptr);
    // Earlier boxes stay in the patcher, so the notices are cleared to count those of this round
    // alone.
    heard().clear();
    listen(b);
    t_atom a[2];
    atom_setfloat(a, c.lo);
    atom_setfloat(a + 1, c.hi);
    object_method_typed(jbox_get_object(b), gensym("list"), 2, a, nullptr);
    long count = 0;
    t_atom *values = nullptr;
    object_method(jbox_get_object(b), gensym("getvalueof"), &count, &values);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(atom_getlong(values), c.wantLo);
    EXPECT_EQ(atom_getlong(values + 1), c.wantHi);
    sysmem_freeptr(values);
    EXPECT_EQ(heardCount("modified"), 1);
  }
}

// A text longer than its button is drawn smaller, so that all of it shows
// (the about window's "Copy support information to clipboard" was cut
// after "clipb"); a text that fits keeps its size. Each button is compared
// with the same text in a button wide enough for it.
TEST_F(Outside, ATextButtonShowsATextLongerThanItselfWhole) {
  struct Row {
    const char *text;
    double width;
  } rows[] = {{"Copy support information to clipboard", 227},
              {"Copy support information to clipboard", 170},
              {"Copy", 120}};
  // Bounds of the bright pixels. The start values are inverted, so an image without text leaves
  // right below left, which is tested before width or height is used.
  struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
  };
  // The buttons are black with white text, so brightness above one half picks out the text and
  // leaves the ground behind.
  auto inkOf = [](const juce::Image &shot) {
    Ink ink;
    for (int x = 0; x < shot.getWidth(); ++x)
      for (int y = 0; y < shot.getHeight(); ++y)
        if (shot.getPixelAt(x, y).getBrightness() > 0.5f) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  };
  std::vector<std::pair<t_object *, t_object *>> boxes;  // (the button, its wide twin)
  double y = 10;
  for (const Row &row : rows) {
    std::pair<t_object *, t_object *> pair{};
    // The first round makes the button under test and the second its twin, 600 pixels wide. Both
    // have the same height and font, so a difference in the ink comes from the width.
    for (double width : {row.width, 600.0}) {
      char boxText[320];
      std::snprintf(boxText, sizeof boxText,
                    "@zelclass textbutton @patching_rect 10 %g %g 24 @text \"%s\" @bgcolor 0 0 0 1 "
                    "@textoncolor 1 1 1 1 @fontname Lato @fontsize 12",
                    y, width, row.text);
      t_object *b = make(boxText);
      ASSERT_NE(b, nullptr);
      (pair.first ? pair.second : pair.first) = b;
      y += 30;
    }
    boxes.push_back(pair);
  }
  t_object *pv = show(true);
  settle();
  // boxes[i] was made from rows[i], so the two lists must keep the same order and length.
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Row &row = rows[i];
    SCOPED_TRACE(std::string(row.text) + " in " + std::to_string((int)row.width));
    BoxComponent *v = boxView(pv, boxes[i].first), *wide = boxView(pv, boxes[i].second);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(wide, nullptr);
    const Ink ink = inkOf(ui::snapshot(*v)), full = inkOf(ui::snapshot(*wide));
    ASSERT_GE(ink.right, ink.left) << "no text drawn";
    ASSERT_GE(full.right, full.left);
    const double natural = measured(boxes[i].first, row.text);
    const double room = row.width - 8;  // inside the rounded corners
    // A width of 227 leaves room for 219 pixels, 170 for 162 and 120 for 112. The measured text
    // decides which branch applies, so the test follows the font in use.
    if (natural <= room) {
      EXPECT_EQ(ink.height(), full.height());
      // One pixel of play allows for where the text falls on the pixel grid.
      EXPECT_NEAR(ink.width(), full.width(), 1);
    } else {
      // Smaller by the ratio of the room to the text's own width: a cut
      // text would keep its full height.
      EXPECT_LE(ink.height(), full.height() * room / natural + 1.5) << full.height();
      EXPECT_LE(ink.width(), room + 1);
      // Text shrunk far more than needed would meet the upper limits too. It has to fill at least
      // 85 percent of the room.
      EXPECT_GT(ink.width(), 0.85 * room);
    }
    // Centred in the button.
    EXPECT_NEAR(ink.left, v->getWidth() - 1 - ink.right, 3);
    ui::saveSnapshotIfAsked(*v, ("textbutton_" + std::to_string(i)).c_str());
  }
}

// The least form of the number box draws as a placeholder does: a box
// that drew nothing could not be seen, selected or deleted.
TEST_F(Outside, TheFlonumLeastFormIsSeenAsAPlaceholder) {
  outside_leastforms_initclass();
  t_object *b = make("@zelclass flonum @patching_rect 10 10 80 22");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  settle();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  const juce::Image shot = ui::snapshot(*v);
  // Collects each distinct colour once. A plain fill would give a single colour, and a fill with a
  // flat outline two.
  std::vector<juce::Colour> colours;
  for (int y = 0; y < shot.getHeight(); ++y)
    for (int x = 0; x < shot.getWidth(); ++x)
      if (std::find(colours.begin(), colours.end(), shot.getPixelAt(x, y)) == colours.end())
        colours.push_back(shot.getPixelAt(x, y));
  EXPECT_GT(colours.size(), 3u) << "hatching, outline and name, not one flat colour";
  long reddish = 0;
  for (int y = 0; y < shot.getHeight(); ++y)
    for (int x = 0; x < shot.getWidth(); ++x) {
      const juce::Colour c = shot.getPixelAt(x, y);
      // A neutral grey has equal red and green. A lead of more than 20 marks a pixel as tinted and
      // keeps small drawing differences out of the count.
      if (c.getRed() > c.getGreen() + 20) ++reddish;
    }
  EXPECT_GT(reddish, 0) << "the placeholder's hatching";
  ui::saveSnapshotIfAsked(*v, "flonum_leastform");
}

TEST_F(Outside, NoBoxIsMadeWithoutADictionary) {
  for (const char *name : {"comment", "panel", "trelo.line", "tab", "slider", "sw2", "sw3", "sw4", "sw5", "textbutton"}) {
    SCOPED_TRACE(name);
    // Creation without arguments has to be refused with null by each class listed.
    EXPECT_EQ(object_new_typed(sym("box"), sym(name), 0, nullptr), nullptr);
  }
}

// The round documentation button: its colour from "@activebgcolor", its
// hint kept, and a press tells its clients "modified".
TEST_F(Outside, TheRoundButtonShowsItsColourAndTellsOfAPress) {
  outside_leastforms_initclass();
  t_object *b = make("@zelclass trelo.button @patching_rect 10 10 13 13 @hint \"Open the page\" @activebgcolor 1. 0. 0. 1.");
  ASSERT_NE(b, nullptr);
  // Symbols with the same text are one object, so comparing pointers compares the text. The quoted
  // hint must arrive with its spaces.
  EXPECT_EQ(object_attr_getsym(jbox_get_object(b), gensym("hint")), gensym("Open the page"));
  t_object *pv = show(true);
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // The middle of 13 pixels is 6.5. The corner point at 0.5, 0.5 lies about 8.5 from it, outside a
  // circle of radius 6.5, so it must not be red.
  EXPECT_TRUE(near(pixel(*v, 6.5, 6.5), juce::Colour(255, 0, 0)));
  EXPECT_FALSE(near(pixel(*v, 0.5, 0.5), juce::Colour(255, 0, 0))) << "round, not square";
  // Cleared after the view is up, so notices from showing the box do not count towards the click's
  // one.
  heard().clear();
  listen(b);
  ui::click(*v, at(*v, 6.5, 6.5));
  settle();
  EXPECT_EQ(heardCount("modified"), 1);
}

}  // namespace
}  // namespace zel::test::inspector

