// The SVG icon box: its remap tables, the state that chooses them, toggling,
// pulsing, fitting, the held dictionary and its mouse notifications.
#include <cstring>

#include "browser/views/svgcolor_testing.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/path.h"
#include "zel/value_registry.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

using dataview::near;

// Left half black, right half white.
const char *kIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="50" height="100" fill="#000000"/>)"
    R"(<rect x="50" y="0" width="50" height="100" fill="#ffffff"/></svg>)";

// Fixture for the icon box. It writes the icon into a temporary folder and makes that folder the
// default path, so a box finds "icon.svg" by its bare name. The helpers send remap messages, read
// a table back and open a view to get at the component. Painted tests tell the tables apart by the
// colour that black, the left half of the icon, turns into.
class SvgColor : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_TRUE(folder.write("icon.svg", kIcon));
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &folderId, name), 0);
    // The old default has to be read before it is replaced, because TearDown puts it back for the
    // tests that follow.
    previous = path_getdefault();
    path_setdefault(folderId, 0);
  }
  void TearDown() override {
    // The views and boxes are taken down while the folder is still the default path.
    ViewsTest::TearDown();
    path_setdefault(previous, 0);
  }
  // Sends the values as float atoms. A remap message takes eight: red, green, blue and alpha of
  // the source colour, then the same four of the target. {0, 0, 0, 1, 1, 0, 0, 1} turns black into
  // red.
  void send(t_object *b, const char *msg, std::vector<double> values) {
    std::vector<t_atom> a(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&a[i], values[i]);
    object_method_typed(b, gensym(msg), (long)a.size(), a.data(), nullptr);
  }
  void sendLong(t_object *b, const char *msg, long v) {
    t_atom a;
    atom_setlong(&a, v);
    object_method_typed(b, gensym(msg), 1, &a, nullptr);
  }
  // Asks the box for one table by number; 0 is the global one, 3 is "on" and 4 is "off". The count
  // starts at -1, so a box that doesn't answer can't look like an empty table. The arrays have
  // room for 8 entries of 4 values. `targets` must hold 32 doubles, as the whole array is copied,
  // but only the first 4 times the count have a meaning.
  long entries(t_object *b, long table, double *targets = nullptr) {
    long n = -1;
    double s[32], t[32];
    object_method(b, gensym("getremap"), (void *)(t_atom_long)table, &n, s, t);
    if (targets) std::memcpy(targets, t, sizeof t);
    return n;
  }
  // Opens a new view on each call, so a test that needs one component throughout keeps the pointer
  // it gets here.
  SvgButtonComponent *icon(t_object *b, t_object **pvOut = nullptr) {
    t_object *pv = show();
    if (pvOut) *pvOut = pv;
    return in<SvgButtonComponent>(pv, b);
  }

  TempFolder folder;
  short folderId = 0, previous = 0;
};

const char *kBox = R"({"zelclass":"svgcolor","filename":"icon.svg","patching_rect":[10,10,100,100]})";

TEST_F(SvgColor, RemapTablesKeepOneEntryPerSourceAndAtMostEight) {
  t_object *b = box(kBox);
  ASSERT_NE(b, nullptr);
  send(b, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1});
  // The source is black again, so this replaces the red target with green instead of adding an
  // entry; that is why the count is 1 and t[1], the green part, is 1.
  send(b, "remap_off", {0, 0, 0, 1, 0, 1, 0, 1});
  double t[32];
  EXPECT_EQ(entries(b, 4, t), 1);
  EXPECT_EQ(t[1], 1.0) << "the second target";
  for (int i = 1; i < 9; ++i) send(b, "remap_global", {i / 10.0, 0, 0, 1, 0, 0, 1, 1});
  EXPECT_EQ(entries(b, 0), 8) << "the ninth source is dropped";
  // Throws away earlier console lines, so the text searched for below can only come from the next
  // message.
  console.take();
  // Three values instead of eight: the message is refused with a console line and the table stays
  // empty.
  send(b, "remap_on", {1, 2, 3});
  EXPECT_EQ(entries(b, 3), 0);
  bool posted = false;
  for (const auto &l : console.take()) posted |= l.text.find("remap_on requires 8 arguments") != std::string::npos;
  EXPECT_TRUE(posted);
  // "off_remap" retargets the first off entry.
  const double v[4] = {0, 0, 1, 1};
  object_attr_setdouble_array(b, gensym("off_remap"), 4, v);
  // The entry is changed in place: still one, with green gone from t[1] and blue now in t[2].
  EXPECT_EQ(entries(b, 4, t), 1);
  EXPECT_EQ(t[2], 1.0);
  EXPECT_EQ(t[1], 0.0);
}

TEST_F(SvgColor, TheStateChoosesTheTablePaintedAndGlobalEntriesAlwaysApply) {
  const juce::Colour red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0), magenta(255, 0, 255), green(0, 255, 0),
      black(0, 0, 0);
  // One case: the state of the pointer and the toggle, which tables have an entry, and the colour
  // expected on the left half. The order tried is mouse down, mouse over, then on or off. An empty
  // table passes the choice on to the next, so "over" without entries and with the toggle on gives
  // magenta. With nothing left to apply, the left half stays black.
  struct Row {
    bool down, over, on;
    bool downFilled, overFilled, onFilled, offFilled;
    juce::Colour left;
  } rows[] = {
      {true, true, false, true, true, true, true, yellow},
      {false, true, false, true, true, true, true, blue},
      {false, false, true, true, true, true, true, magenta},
      {false, false, false, true, true, true, true, red},
      {false, true, true, true, true, true, true, blue},
      {true, true, false, false, true, true, true, blue},  // no mouse-down entries: the over ones
      {false, true, true, true, false, true, true, magenta},
      {false, true, false, true, false, true, true, red},
      {false, false, false, true, true, true, false, black},
  };
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(n++);
    t_object *b = box(kBox);
    ASSERT_NE(b, nullptr);
    // Turns white into green. White is only in the right half, so this entry shows beside
    // whichever state table was chosen.
    send(b, "remap_global", {1, 1, 1, 1, 0, 1, 0, 1});
    // Each of the four tables turns black into a colour of its own, so the colour painted names
    // the table used.
    if (r.downFilled) send(b, "remap_mousedown", {0, 0, 0, 1, 1, 1, 0, 1});
    if (r.overFilled) send(b, "remap_mouseover", {0, 0, 0, 1, 0, 0, 1, 1});
    if (r.onFilled) send(b, "remap_on", {0, 0, 0, 1, 1, 0, 1, 1});
    if (r.offFilled) send(b, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1});
    SvgButtonComponent *c = icon(b);
    ASSERT_NE(c, nullptr);
    SvgButtonsTesting::setPointer(*c, r.down, r.over);
    c->onState = r.on;
    const juce::Image img = ui::snapshot(*c);
    EXPECT_TRUE(near(img.getPixelAt(20, 50), r.left));
    EXPECT_TRUE(near(img.getPixelAt(80, 50), green)) << "global";
    // The next case needs a box with empty tables, so this one goes; its component isn't used
    // after this.
    object_free(b);
  }
}

TEST_F(SvgColor, RealPointerStatesAndNotifications) {
  t_object *b = box(kBox);
  ASSERT_NE(b, nullptr);
  send(b, "remap_mouseover", {0, 0, 0, 1, 0, 0, 1, 1});
  send(b, "remap_mousedown", {0, 0, 0, 1, 1, 1, 0, 1});
  send(b, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1});
  listen(b);
  SvgButtonComponent *c = icon(b);
  ASSERT_NE(c, nullptr);
  std::vector<juce::Image> shots;
  // Taken before the pointer touches the icon, so it shows the "off" colour. The next two follow
  // the move and the press.
  shots.push_back(ui::snapshot(*c));
  ui::mouseMove(*c, {20, 50});
  settle();
  shots.push_back(ui::snapshot(*c));
  ui::mouseDown(*c, {20, 50});
  settle();
  shots.push_back(ui::snapshot(*c));
  ui::mouseUp(*c, {20, 50});
  settle();
  EXPECT_TRUE(near(shots[0].getPixelAt(20, 50), juce::Colour(255, 0, 0)));
  EXPECT_TRUE(near(shots[1].getPixelAt(20, 50), juce::Colour(0, 0, 255)));
  EXPECT_TRUE(near(shots[2].getPixelAt(20, 50), juce::Colour(255, 255, 0)));
  EXPECT_EQ(heardCount("mouseenter"), 1);
  EXPECT_EQ(heardCount("mousedown"), 1);
  EXPECT_EQ(heardCount("mouseup"), 1);
  // A drag: no "mouseup".
  ui::mouseDown(*c, {20, 50});
  // The move with the button held makes this a drag, so the release adds nothing to the "mouseup"
  // count while the press still counts.
  ui::mouseMove(*c, {60, 70}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*c, {60, 70});
  settle();
  EXPECT_EQ(heardCount("mousedown"), 2);
  EXPECT_EQ(heardCount("mouseup"), 1);
  // The box starts at 10, 10, so this point of the window lies outside it and the pointer leaves
  // the icon.
  ui::mouseMove(*c->getTopLevelComponent(), {1, 1});
  settle();
  EXPECT_EQ(heardCount("mouseleave"), 1);
}

TEST_F(SvgColor, ToggleModeFlipsOnEveryClickThatIsNotADragAndIntSetsTheViews) {
  t_object *b = box(R"({"zelclass":"svgcolor","filename":"icon.svg","togglemode":1,"patching_rect":[10,10,100,100]})");
  ASSERT_NE(b, nullptr);
  SvgButtonComponent *c = icon(b);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->onState);
  ui::click(*c, {20, 20});
  settle();
  EXPECT_TRUE(c->onState);
  // Keeps the next click from being taken as the second half of a double click.
  ui::pump(400);
  ui::click(*c, {20, 20});
  settle();
  EXPECT_FALSE(c->onState);
  ui::mouseDown(*c, {20, 20});
  ui::mouseMove(*c, {60, 60}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*c, {60, 60});
  settle();
  EXPECT_FALSE(c->onState) << "a drag does not flip";
  sendLong(b, "int", 1);
  // Checked with no settle in between: "int" has to reach the open view at once.
  EXPECT_TRUE(c->onState);
  sendLong(b, "int", 0);
  EXPECT_FALSE(c->onState);
}

TEST_F(SvgColor, PulsatingRunsOneTimerSwingingTheOpacity) {
  t_object *b = box(kBox);
  SvgButtonComponent *c = icon(b);
  ASSERT_NE(c, nullptr);
  sendLong(b, "pulsate", 1);
  c->opacity = 0.8f;  // a second "pulsate" 1 must not restart the swing
  sendLong(b, "pulsate", 1);
  EXPECT_TRUE(c->isTimerRunning());
  EXPECT_EQ(c->getTimerInterval(), 50);
  EXPECT_FLOAT_EQ(c->opacity, 0.8f);
  c->opacity = 1.0f;
  c->opacityStep = 0.05f;
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 40; ++i) {
    // The callback is called by hand, so the swing doesn't depend on real time. From 1.0 to 0.5
    // takes ten steps of 0.05, so 40 calls are enough to reach both ends.
    c->timerCallback();
    low = std::min(low, c->opacity);
    high = std::max(high, c->opacity);
  }
  EXPECT_NEAR(low, 0.5f, 1e-3);
  EXPECT_NEAR(high, 1.0f, 1e-3);
  // Turning round changes only the sign of the step, not its size.
  EXPECT_NEAR(std::abs(c->opacityStep), 0.05f, 1e-6);
  sendLong(b, "pulsate", 0);
  EXPECT_FALSE(c->isTimerRunning());
  // Stopping in mid-swing must not leave the icon half faded.
  EXPECT_FLOAT_EQ(c->opacity, 1.0f);
}

TEST_F(SvgColor, ClearEmptiesAllTablesOneTableOrNone) {
  t_object *b = box(kBox);
  auto fill = [&] {
    for (const char *m : {"remap_global", "remap_mouseover", "remap_mousedown", "remap_on", "remap_off"})
      send(b, m, {0, 0, 0, 1, 1, 0, 0, 1});
  };
  auto counts = [&] {
    std::vector<long> out;
    for (long t = 0; t < 5; ++t) out.push_back(entries(b, t));
    return out;
  };
  t_atom a;
  fill();
  atom_setsym(&a, gensym(""));
  object_method_typed(b, gensym("clear"), 1, &a, nullptr);
  EXPECT_EQ(counts(), (std::vector<long>{0, 0, 0, 0, 0}));
  fill();
  atom_setsym(&a, gensym("remap_on"));
  object_method_typed(b, gensym("clear"), 1, &a, nullptr);
  // "remap_on" is table 3, and only that one is emptied.
  EXPECT_EQ(counts(), (std::vector<long>{1, 1, 1, 0, 1}));
  atom_setsym(&a, gensym("something"));
  object_method_typed(b, gensym("clear"), 1, &a, nullptr);
  // A name that is no table changes nothing.
  EXPECT_EQ(counts(), (std::vector<long>{1, 1, 1, 0, 1}));
}

TEST_F(SvgColor, FreeSizeFitsTheWholeBoxOtherwiseASquareAndTheBorderInsets) {
  struct Row {
    const char *json;
    juce::Rectangle<float> area;
  } rows[] = {
      {R"({"zelclass":"svgcolor","filename":"icon.svg","freesize":1,"patching_rect":[10,10,300,100]})", {0, 0, 300, 100}},
      {R"({"zelclass":"svgcolor","filename":"icon.svg","patching_rect":[10,10,300,100]})", {0, 0, 100, 100}},
      {R"({"zelclass":"svgcolor","filename":"icon.svg","bordersize":10,"patching_rect":[10,10,300,100]})",
       {10, 10, 80, 80}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.json);
    t_object *b = box(r.json);
    SvgButtonComponent *c = icon(b);
    ASSERT_NE(c, nullptr);
    // In a box of 300 by 100 the square has the shorter side, 100. A border of 10 moves it to 10,
    // 10 and takes 20 off each side, which leaves 80.
    EXPECT_EQ(c->targetArea(), r.area);
    const juce::Image img = ui::snapshot(*c);
    // Without free size the picture stays in the square at the top left.
    if (r.area.getWidth() == 100) {
      EXPECT_TRUE(near(img.getPixelAt(20, 50), juce::Colours::black));
      EXPECT_EQ(img.getPixelAt(200, 50).getAlpha(), 0);
    } else if (r.area.getWidth() == 300) {
      // Centred in the whole box, proportions kept.
      EXPECT_TRUE(near(img.getPixelAt(120, 50), juce::Colours::black));
      EXPECT_TRUE(near(img.getPixelAt(180, 50), juce::Colours::white));
      EXPECT_EQ(img.getPixelAt(20, 50).getAlpha(), 0);
    }
    object_free(b);
  }
}

TEST_F(SvgColor, DictionaryHoldsARegisteredOneAndNamesAnUnknownOne) {
  t_object *b = box(kBox);
  t_dictionary *d = dictionary_new();
  t_symbol *name = gensym("svgcolortestdict");
  // The name goes in by address, so registering may change it; the code below uses it as it stands
  // afterwards.
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(d), &name);
  ASSERT_NE(registered, nullptr);
  t_atom a;
  atom_setsym(&a, name);
  object_method_typed(b, gensym("dictionary"), 1, &a, nullptr);
  // Taking a dictionary also sets what a drag of the icon offers: its role and the dictionary's
  // name.
  EXPECT_EQ(object_attr_getsym(b, gensym("dragrole")), gensym("patcherdictionary"));
  EXPECT_EQ(object_attr_getsym(b, gensym("dataname")), name);
  EXPECT_EQ(reinterpret_cast<t_svgcolor *>(b)->dictionary, registered);
  console.take();
  atom_setsym(&a, gensym("nosuchdict"));
  object_method_typed(b, gensym("dictionary"), 1, &a, nullptr);
  bool posted = false;
  for (const auto &l : console.take()) posted |= l.text.find("no dictionary named nosuchdict") != std::string::npos;
  EXPECT_TRUE(posted);
  EXPECT_EQ(reinterpret_cast<t_svgcolor *>(b)->dictionary, registered) << "the held one stays";
  // The box goes first because it still holds the dictionary that is unregistered and freed next.
  object_free(b);
  dictobj_unregister(registered);
  freeobject(registered);
}

TEST_F(SvgColor, ReloadReadsThePictureAgain) {
  t_object *b = box(kBox);
  SvgButtonComponent *c = icon(b);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(near(ui::snapshot(*c).getPixelAt(20, 50), juce::Colours::black));
  std::string changed = kIcon;
  // The first "#000000" in the text is the left half, and the new colour has the same seven
  // characters.
  changed.replace(changed.find("#000000"), 7, "#00ff00");
  ASSERT_TRUE(folder.write("icon.svg", changed));
  EXPECT_TRUE(near(ui::snapshot(*c).getPixelAt(20, 50), juce::Colours::black)) << "cached until reloaded";
  object_method(b, gensym("reload"));
  EXPECT_TRUE(near(ui::snapshot(*c).getPixelAt(20, 50), juce::Colour(0, 255, 0)));
  object_method(b, gensym("reload"));  // leave the cache as the next test finds it
  // The original icon has to be back on disk before the last reload, which then reads the black
  // half again.
  ASSERT_TRUE(folder.write("icon.svg", kIcon));
  object_method(b, gensym("reload"));
}

TEST_F(SvgColor, FourStatesForAPerson) {
  t_object *b = box(R"({"zelclass":"svgcolor","filename":"icon.svg","patching_rect":[10,10,60,60]})");
  send(b, "remap_mouseover", {0, 0, 0, 1, 0, 0, 1, 1});
  send(b, "remap_mousedown", {0, 0, 0, 1, 1, 1, 0, 1});
  send(b, "remap_on", {0, 0, 0, 1, 1, 0, 1, 1});
  send(b, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1});
  SvgButtonComponent *c = icon(b);
  ASSERT_NE(c, nullptr);
  juce::Image sheet(juce::Image::ARGB, 240, 60, true);
  juce::Graphics g(sheet);
  // Down, over and on for each cell of the sheet: plain, over, pressed and toggled on, which paint
  // red, blue, yellow and magenta.
  const bool states[4][3] = {{false, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  for (int i = 0; i < 4; ++i) {
    SvgButtonsTesting::setPointer(*c, states[i][0], states[i][1]);
    c->onState = states[i][2];
    g.drawImageAt(ui::snapshot(*c), i * 60, 0);
  }
  // Compares the left half of the first two cells, red against blue, so the sheet is known to show
  // different states even when nobody looks at it.
  EXPECT_FALSE(near(sheet.getPixelAt(10, 30), sheet.getPixelAt(70, 30)));
  juce::ImageComponent holder;
  holder.setImage(sheet);
  holder.setSize(240, 60);
  ui::saveSnapshotIfAsked(holder, "svgcolor_states");
}

}  // namespace
}  // namespace zel::test::views
