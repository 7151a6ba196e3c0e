// The "colorselector" box in a patcher window: its colour from "list" and
// "color", what its selector shows, and a change in the selector reaching
// the box's attribute and the panel set by "setpanel".

#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colourtools_testing.h"

namespace zel::test::colour {
namespace {

[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

// A stand-in panel that records the colours it is sent.
struct PanelSpy {
  // The object header must stay first, because the pointer from object_alloc is used both as a
  // t_object and as a PanelSpy.
  t_object ob;
};
std::vector<t_jrgba> &sent() {
  static std::vector<t_jrgba> s;
  return s;
}
t_class *panelSpyClass() {
  // The class is made and registered on the first call only; later calls return the same pointer.
  static t_class *c = [] {
    t_class *k = class_new("colourtestpanelspy", nullptr, nullptr, sizeof(PanelSpy), nullptr, 0);
    // The colour arrives by pointer and is copied into the list, so the sender's value need not
    // outlive the call.
    class_addmethod(k, zel::asMethod(+[](PanelSpy *, const t_jrgba *c) { sent().push_back(*c); }), "colorchanged",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class SelectorBox : public ::testing::Test {
 protected:
  void SetUp() override {
    sent().clear();
    zel::colour::swatches::resetForTesting();
    const char *json = R"({"patcher":{"rect":[100,100,420,520],"boxes":[
      {"box":{"zelclass":"colorselector","id":"s","patching_rect":[10,10,300,420],"color":[0.5,0.25,0.75,1]}}]}})";
    // #P holds the parent patcher while boxes are made; clearing it before and after keeps this
    // load from inheriting a parent or leaving one behind.
    gensym("#P")->s_thing = nullptr;
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, json, (long)std::strlen(json), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    ASSERT_NE(patcher_, nullptr);
    box_ = jpatcher_getboxfromid(patcher_, gensym("s"));
    ASSERT_NE(box_, nullptr);
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    ASSERT_NE(view_, nullptr);
    object_method(view_, gensym("vis"));
    // The component may appear only once messages are pumped, and selector() returns null until
    // then.
    ASSERT_TRUE(ui::pumpUntil([&] { return selector() != nullptr && selector()->isShowing(); }));
  }
  void TearDown() override {
    // googletest runs TearDown even when an ASSERT in SetUp stopped early, hence the null tests.
    if (view_) object_free(view_);
    if (patcher_) object_free(patcher_);
    drainMain();
  }
  ColourSelectorWithSwatches *selector() {
    juce::Component *held = nullptr;
    object_method(view_, gensym("getcontainedcomponent"), box_, &held);
    return dynamic_cast<ColourSelectorWithSwatches *>(held);
  }
  std::vector<double> colour() {
    long n = 0;
    t_atom *av = nullptr;
    // Given a null pointer and a zero count, the call allocates the atoms and the caller must free
    // them.
    object_attr_getvalueof(box_, gensym("color"), &n, &av);
    std::vector<double> out;
    for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(&av[i]));
    sysmem_freeptr(av);
    return out;
  }
  void send(const char *selectorName, std::vector<double> values) {
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&atoms[i], values[i]);
    object_method_typed(box_, gensym(selectorName), (long)atoms.size(), atoms.data(), nullptr);
  }
  t_object *patcher_ = nullptr;
  t_object *box_ = nullptr;
  t_object *view_ = nullptr;
};

TEST_F(SelectorBox, TheSelectorShowsTheSavedColourEmbedded) {
  ColourSelectorWithSwatches *s = selector();
  EXPECT_TRUE(s->isEmbedded());
  EXPECT_EQ(s->getOptions(), 27);
  // Each channel is scaled by 255 and rounded: 0.5 gives 128 (80), 0.25 gives 64 (40) and 0.75
  // gives 191 (bf).
  EXPECT_EQ(s->getCurrentColour(), juce::Colour(0xff8040bf));
  EXPECT_EQ(s->colourSpace()->getBounds(), juce::Rectangle<int>(4, 38, 247, 192));
  ui::saveSnapshotIfAsked(*s->getTopLevelComponent(), "colorselector_box");
}

TEST_F(SelectorBox, ListAndColorTakeFourNumbersAndRefuseFewer) {
  ChangeCounter changes(*selector());
  send("list", {0.1, 0.2, 0.3});
  EXPECT_EQ(colour(), (std::vector<double>{0.5, 0.25, 0.75, 1})) << "three numbers change nothing";
  long n = 3;
  t_atom three[3];
  for (t_atom &a : three) atom_setfloat(&a, 0.9);
  EXPECT_NE(object_attr_setvalueof(box_, gensym("color"), n, three), KERR_NONE) << "the setter refuses short input";
  EXPECT_EQ(colour(), (std::vector<double>{0.5, 0.25, 0.75, 1}));

  send("list", {1, 0, 0, 0.5});
  EXPECT_EQ(colour(), (std::vector<double>{1, 0, 0, 0.5}));
  EXPECT_EQ(selector()->getCurrentColour(), juce::Colour(0x80ff0000));
  // JUCE delivers change messages asynchronously, so a count of 0 proves something only after the
  // loop has run.
  ui::pump(50);
  EXPECT_EQ(changes.count, 0) << "setting from the box sends no change message";
}

TEST_F(SelectorBox, AChangeInTheSelectorSetsColorAndReachesThePanel) {
  auto *spy = static_cast<t_object *>(object_alloc(panelSpyClass()));
  object_method(box_, gensym("setpanel"), spy);
  ColourSelectorWithSwatches &s = *selector();
  auto &space = *s.colourSpace();
  ui::mouseDown(space, {7, 7});  // no saturation, full brightness: white
  ui::mouseUp(space, {7, 7});
  ASSERT_TRUE(ui::pumpUntil([&] { return !sent().empty(); }));
  EXPECT_EQ(colour(), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(sent().back().red, 1.0);
  EXPECT_DOUBLE_EQ(sent().back().alpha, 1.0);

  // Emptied so that the next wait ends on the swatch's colour and not on the white already
  // recorded.
  sent().clear();
  ui::click(*s.swatchComponents()[0], {5, 5});  // black
  ASSERT_TRUE(ui::pumpUntil([&] { return !sent().empty(); }));
  EXPECT_EQ(colour(), (std::vector<double>{0, 0, 0, 1}));
  object_free(spy);
  object_method(box_, gensym("setpanel"), nullptr);
}

TEST_F(SelectorBox, WithoutADictionaryNoBoxIsMade) {
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("colorselector"), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::colour
