// The font panel window: the selection it is given (with the fallbacks of an
// unknown name), what choosing a family, a size and a colour tells "zel",
// the fixed-width-only refusal with its later refresh, nothing before a
// selection, and the visible state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cocoa_utils.h"
#include "platform/fontpanel_testing.h"
#include "tests/support/faces.h"
#include "tests/support/ui_support.h"
#include "zel/host/symbols.h"
#include "zel/qelem.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
namespace fp = zel::platform::fontpanel;

// Stands in for "zel": the three attributes and how often each was set.
struct FakeZel {
  // Must stay the first member, as z() and newFakeZel cast between this header and the whole
  // struct.
  t_object ob;
  t_symbol *name;
  double size;
  // Count and values are separate fields because the array attribute is declared with the offset
  // of each.
  t_atom_long colourCount;
  double colour[4];
};
t_class *s_fake = nullptr;
// Points at the running test's list and is null between tests, when the setters still store values
// but record nothing.
std::vector<std::string> *g_sets = nullptr;

t_zel_err setName(FakeZel *x, void *, long argc, t_atom *argv) {
  // With no arguments the old name stays, yet the call is still recorded; that is why newFakeZel
  // gives name a symbol before any setter can read it.
  if (argc > 0) x->name = atom_getsym(argv);
  if (g_sets) g_sets->push_back("name " + std::string(x->name->s_name));
  return 0;
}
t_zel_err setSize(FakeZel *x, void *, long argc, t_atom *argv) {
  if (argc > 0) x->size = atom_getfloat(argv);
  // The record drops the fraction, so 18.0 is written as "size 18", the form the tests compare
  // with.
  if (g_sets) g_sets->push_back("size " + std::to_string((int)x->size));
  return 0;
}
t_zel_err setColour(FakeZel *x, void *, long argc, t_atom *argv) {
  // The count is kept as received, so a test can tell that four values were sent, while the copy
  // stops at the array's four places.
  x->colourCount = argc;
  for (long i = 0; i < argc && i < 4; ++i) x->colour[i] = atom_getfloat(argv + i);
  if (g_sets) g_sets->push_back("colour");
  return 0;
}
void *fakeNew() { return object_alloc(s_fake); }

t_object *newFakeZel() {
  // Registered on first use and kept for the whole process, so later tests only make a new
  // instance.
  if (!s_fake) {
    s_fake = class_new("platformfakezel", reinterpret_cast<method>(fakeNew), nullptr, sizeof(FakeZel), nullptr, 0);
    class_addattr(s_fake, attr_offset_new("fontpanelfontname", ps_symbol, 0, nullptr,
                                          reinterpret_cast<method>(setName), offsetof(FakeZel, name)));
    class_addattr(s_fake, attr_offset_new("fontpanelfontsize", ps_float64, 0, nullptr,
                                          reinterpret_cast<method>(setSize), offsetof(FakeZel, size)));
    class_addattr(s_fake, attr_offset_array_new("fontpanelfontcolor", ps_float64, 4, 0, nullptr,
                                                reinterpret_cast<method>(setColour), offsetof(FakeZel, colourCount),
                                                offsetof(FakeZel, colour)));
    class_register(ps_nobox, s_fake);
  }
  auto *x = static_cast<FakeZel *>(object_new(ps_nobox, gensym("platformfakezel")));
  x->name = gensym("");
  x->size = 0;
  x->colourCount = 0;
  return &x->ob;
}

// Counts the calls of the refresh hook. The hook is given a function that answers the target and a
// method to call on it; the fixture makes its fake object the target.
long g_refreshes = 0;
t_object *g_refreshTarget = nullptr;
t_object *refreshInstance() { return g_refreshTarget; }
void refresh(t_object *, t_symbol *, short, t_atom *) { ++g_refreshes; }

class FontPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    fp::resetForTests();
    zel = newFakeZel();
    // The symbol's real binding is saved and replaced, so what the panel sends to "zel" lands in
    // the fake.
    was = ps_zel->s_thing;
    ps_zel->s_thing = zel;
    g_sets = &sets;
    g_refreshTarget = zel;
    g_refreshes = 0;
    fp::setRefreshHook(refreshInstance, reinterpret_cast<method>(refresh));
    for (const char *face : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Liberation Mono"})
      ASSERT_TRUE(zel::test::faceInstalled(face));
  }
  void TearDown() override {
    // The panel is reset and the hook removed while the fake is still alive, and the symbol gets
    // its old binding back before the fake is freed, so it never points at freed memory.
    fp::resetForTests();
    fp::setRefreshHook(nullptr, nullptr);
    g_sets = nullptr;
    ps_zel->s_thing = was;
    object_free(zel);
    ui::pump(30);
  }
  FakeZel &z() { return *reinterpret_cast<FakeZel *>(zel); }
  void showWith(const char *name, bool fixedOnly, double size = 12) {
    // The selection is made before the window shows. The default size of 12 is what a test sees
    // again when only the family was changed.
    cocoa_utils_fontpanel_setselection(name, t_jrgba{0.1, 0.2, 0.3, 1}, fixedOnly ? 1 : 0, 0, size);
    cocoa_utils_fontpanel_show(1);
    ASSERT_TRUE(ui::pumpUntil([] { return fp::window()->isShowing(); }));
    ui::pump(50);
  }
  // A click on the family's row, as the user picks it.
  void chooseFamily(const juce::String &family) {
    // The index in familyNames is used as the row in the list, so the two must keep the same
    // order.
    const int row = fp::familyNames().indexOf(family);
    ASSERT_GE(row, 0) << family;
    juce::ListBox &list = *fp::families();
    // The row has to be scrolled into view first, since its position is then used as the place to
    // click.
    list.scrollToEnsureRowIsOnscreen(row);
    ui::pump(50);
    ui::click(list, list.getRowPosition(row, true).getCentre());
    ui::pump(50);
  }
  t_object *zel = nullptr;
  t_object *was = nullptr;
  std::vector<std::string> sets;
};

// The bytes cc 81 are the combining acute U+0301, which joins the e before it into U+00E9, bytes
// c3 a9. The third case mixes both forms: A with a combining ring is joined, while the ö that is
// already one character stays as it is.
TEST(FontPanelNames, NamesArePrecomposed) {
  struct Case {
    const char *given, *precomposed;
  } cases[] = {{"Cafe\xcc\x81", "Caf\xc3\xa9"},  // e + combining acute
               {"Caf\xc3\xa9", "Caf\xc3\xa9"},
               {"A\xcc\x8angstr\xc3\xb6m", "\xc3\x85ngstr\xc3\xb6m"},
               {"Plain", "Plain"},
               {"", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(fp::precomposed(juce::String::fromUTF8(c.given)).toStdString(), std::string(c.precomposed)) << c.given;
}

TEST_F(FontPanel, AnUnknownNameFallsBackToAnInstalledFace) {
  cocoa_utils_fontpanel_setselection("No Such Face 123", t_jrgba{0, 0, 0, 1}, 0, 0, 14);
  const juce::String chosen = fp::selectedName();
  EXPECT_TRUE(fp::familyNames().contains(chosen)) << chosen;
  EXPECT_NE(chosen, "No Such Face 123");
  EXPECT_EQ(fp::selectedSize(), 14);
  cocoa_utils_fontpanel_setselection("DejaVu Sans", t_jrgba{0, 0, 0, 1}, 0, 0, 11);
  EXPECT_EQ(fp::selectedName(), "DejaVu Sans");
  EXPECT_TRUE(sets.empty()) << "a selection from the program tells nobody";
}

TEST_F(FontPanel, ChoosingAFamilyAndASizeTellsZel) {
  showWith("DejaVu Sans", false);
  ui::saveSnapshotIfAsked(*fp::window(), "platform_fontpanel");
  chooseFamily("DejaVu Serif");
  ASSERT_TRUE(ui::pumpUntil([&] { return z().name == gensym("DejaVu Serif"); }));
  EXPECT_EQ(z().size, 12);
  juce::TextEditor &size = *fp::sizeField();
  // The window needs the system's focus before a field in it can hold the keyboard. The first wait
  // is not asserted, because the assertion on the field's own focus covers it.
  fp::window()->getPeer()->grabFocus();
  ui::pumpUntil([] { return fp::window()->getPeer()->isFocused(); });
  size.grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return size.hasKeyboardFocus(true); }));
  // Selecting all makes the typed digits replace the old size; otherwise they would be added to
  // the 12 already there.
  size.selectAll();
  for (char key : {'1', '8'}) ui::keyPress(size, juce::KeyPress(key, {}, (juce::juce_wchar)key));
  ui::keyPress(size, juce::KeyPress(juce::KeyPress::returnKey));
  ASSERT_TRUE(ui::pumpUntil([&] { return z().size == 18; }));
  EXPECT_EQ(z().name, gensym("DejaVu Serif")) << "the name comes again with the size";
  EXPECT_EQ(z().colourCount, 4);

  sets.clear();
  fp::colour()->setCurrentColour(juce::Colour::fromFloatRGBA(1.0f, 0.0f, 0.0f, 1.0f), juce::sendNotification);
  ASSERT_TRUE(ui::pumpUntil([&] { return !sets.empty(); }));
  // After the clear, the list holds just what one colour change sends: all three attributes, in
  // the order name, size, colour.
  EXPECT_EQ(sets, (std::vector<std::string>{"name DejaVu Serif", "size 18", "colour"}));
  EXPECT_NEAR(z().colour[0], 1.0, 1e-6);
  EXPECT_NEAR(z().colour[1], 0.0, 1e-6);
}

TEST_F(FontPanel, FixedWidthOnlyKeepsTheOldFontAndAsksForARefresh) {
  ASSERT_TRUE(fp::isFixedPitch("DejaVu Sans Mono"));
  ASSERT_FALSE(fp::isFixedPitch("DejaVu Serif"));
  showWith("DejaVu Sans Mono", true, 13);
  chooseFamily("DejaVu Serif");
  ASSERT_TRUE(ui::pumpUntil([&] { return !sets.empty(); }));
  // The fake's name starts out empty and a selection from the program sends nothing, so this value
  // can only have come from the refused choice.
  EXPECT_EQ(z().name, gensym("DejaVu Sans Mono")) << "zel hears the old name again";
  EXPECT_EQ(z().size, 13);
  EXPECT_EQ(fp::selectedName(), "DejaVu Sans Mono");
  EXPECT_EQ(g_refreshes, 0) << "the refresh comes later";
  // The refresh waits in the kernel's queue, so sched_dequeue has to run it; pumping window events
  // alone is not relied on. The loop gives up after 20 rounds.
  for (int i = 0; i < 20 && g_refreshes == 0; ++i) {
    sched_dequeue();
    ui::pump(10);
  }
  EXPECT_EQ(g_refreshes, 1);
  // The clicked row is no longer selected: the list is back on the font that was kept.
  EXPECT_EQ(fp::families()->getSelectedRow(), fp::familyNames().indexOf("DejaVu Sans Mono"));
  // A fixed-width face is taken.
  ASSERT_TRUE(fp::isFixedPitch("Liberation Mono"));
  chooseFamily("Liberation Mono");
  EXPECT_TRUE(ui::pumpUntil([&] { return z().name == gensym("Liberation Mono"); }));
}

TEST_F(FontPanel, AChangeBeforeAnySelectionChangesNothing) {
  // Shown without showWith, because that would make a selection first.
  cocoa_utils_fontpanel_show(1);
  ASSERT_TRUE(ui::pumpUntil([] { return fp::window()->isShowing(); }));
  chooseFamily("DejaVu Serif");
  ui::pump(100);
  EXPECT_TRUE(sets.empty());
  EXPECT_EQ(z().name, gensym(""));
  EXPECT_TRUE(fp::selectedName().isEmpty());
}

TEST_F(FontPanel, VisibleFollowsShowAndHide) {
  EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 0);
  cocoa_utils_fontpanel_show(1);
  // Read without pumping events, so the answer must follow the call at once.
  EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 1);
  cocoa_utils_fontpanel_show(0);
  EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 0);
}

}  // namespace
