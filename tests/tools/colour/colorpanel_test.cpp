// The colour panel and its proxies: the state table of a proxy, a drag
// through the panel ending at the real mouse release, a second proxy taking
// over, the dialog switch, and colours picked with no proxy applied to the
// front patcher's selection as one undo step.

#include <chrono>

#include "tests/tools/colour/colour_testing.h"
#include "platform/colorpanel_testing.h"
#include "platform/cocoa_utils.h"

namespace zel::test::colour {
namespace {

using namespace zel::colour;
namespace cp = zel::platform::colorpanel;

// The platform's colour panel as the user works it: a pick in its selector
// tells the receiver at once, the close button tells it "panelclosing".
bool panelShown() { return cp::window() && cp::window()->isVisible(); }
// With no selector this yields JUCE's default colour, transparent black, so a test expecting
// another colour fails on its comparison and not on a null pointer.
t_jrgba panelColour() {
  const juce::Colour c = cp::selector() ? cp::selector()->getCurrentColour() : juce::Colour();
  return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
}
// The synchronous notification runs the panel's listeners before this returns, so callers can
// check results on their next line. The JUCE selector stays silent when it already shows the
// colour, so consecutive picks must differ. The ASSERT leaves just this helper; the calling test
// carries on after a failure.
void userPicks(const t_jrgba &c) {
  ASSERT_NE(cp::selector(), nullptr);
  cp::selector()->setCurrentColour(juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue,
                                                               (float)c.alpha),
                                   juce::sendNotificationSync);
}
void userCloses() {
  ASSERT_NE(cp::window(), nullptr);
  cp::window()->closeButtonPressed();
}
// The panel keeps 8 bits a channel.
constexpr double kPanelStep = 1.0 / 255;
// Alpha is not compared. The tolerance of 0.01 covers two of the panel's 8-bit steps (2/255 is
// about 0.0078), so rounding in the panel does not count as a difference.
bool near(const t_jrgba &a, const t_jrgba &b) {
  return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

// Runs during static initialisation, before any test starts. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

// One callback as a proxy made it. The colour is copied, so it can still be read after the
// caller's pointer has gone; a null pointer is kept as withColour false with a colour of zeros.
struct Heard {
  t_object *client;
  t_atom_long type;
  bool withColour;
  t_jrgba colour;
};
// One list serves the whole process because the callback has no access to the fixture. Entries
// therefore outlive a test unless SetUp clears them.
std::vector<Heard> &heard() {
  static std::vector<Heard> h;
  return h;
}
void record(t_object *client, t_atom_long type, const t_jrgba *c) {
  heard().push_back({client, type, c != nullptr, c ? *c : t_jrgba{0, 0, 0, 0}});
}
// A null client means no filter. After {a,1}, {b,1}, {a,3}, types(a) gives {1, 3} and types()
// gives {1, 1, 3}. Proxies made with a null client can therefore be checked just through the
// unfiltered list.
std::vector<t_atom_long> types(t_object *client = nullptr) {
  std::vector<t_atom_long> out;
  for (const Heard &h : heard())
    if (!client || h.client == client) out.push_back(h.type);
  return out;
}

class Panel : public ::testing::Test {
 protected:
  // The list is cleared after the panel is closed, so a callback caused by that closing cannot be
  // counted in the new test.
  void SetUp() override {
    cocoa_utils_colorpanel_init(nullptr);
    cp::closeForTests();
    heard().clear();
    jdialog_setsuppress(0);
  }
  // Proxies go first, then the panel is told it is closing, and the remaining objects follow in
  // reverse order of creation, so a view is freed before the patcher it was made on. Objects a
  // test has already freed are skipped, and the queued main-thread work runs last.
  void TearDown() override {
    for (t_colorproxy *p : proxies_) object_free(p);
    proxies_.clear();
    object_method(colorpanel_get(), gensym("panelclosing"));
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
      if (!object_isnogood(*it)) object_free(*it);
    owned_.clear();
    drainMain();
  }
  // The fixture owns the result and frees it in TearDown, so a test must not free it as well.
  t_colorproxy *proxy(t_object *client) {
    t_colorproxy *p = colorproxy_new(record, client);
    proxies_.push_back(p);
    return p;
  }
  // Sends a proxy the notification as if it came from the panel, but straight to the proxy. The
  // proxy need not be the panel's current one, so its states can be tested without opening a
  // window.
  static void tell(t_colorproxy *p, const char *msg, t_jrgba *c = nullptr) {
    object_method(p, gensym("notify"), gensym("nobox"), gensym(msg), colorpanel_get(), c);
  }
  std::vector<t_colorproxy *> proxies_;
  std::vector<t_object *> owned_;
};

TEST_F(Panel, AProxyFollowsItsStateTable) {
  struct Case {
    t_atom_long from;
    const char *event;
    std::vector<t_atom_long> callbacks;
    t_atom_long to;
    bool tracking;
  };
  // Callback 1 begins a drag, 2 reports a further change, 3 ends it and 4 says the panel is
  // leaving. State 2 is the open drag, so detaching there gives 3 before 4, while states 1 and 3
  // have nothing to end and give 4 alone.
  const Case cases[] = {
      {1, "colorchanged", {1}, 2, true},     {1, "colormouseup", {3}, 3, false}, {1, "paneldetaching", {4}, 1, false},
      {2, "colorchanged", {2}, 2, false},    {2, "colormouseup", {3}, 3, false}, {2, "paneldetaching", {3, 4}, 3, false},
      {3, "colorchanged", {1}, 2, true},     {3, "colormouseup", {}, 3, false},  {3, "paneldetaching", {4}, 3, false},
  };
  t_jrgba c = {0.2, 0.4, 0.6, 1};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " " + k.event);
    t_colorproxy *p = proxy(nullptr);
    // A new proxy is in state 1. One change takes it to 2, and a mouse-up after that to 3, so each
    // row reaches its starting state through real messages.
    if (k.from >= 2) tell(p, "colorchanged", &c);
    if (k.from == 3) tell(p, "colormouseup");
    ASSERT_EQ(p->state, k.from);
    // Reaching states 2 and 3 passes through a first change, which starts the tracking. Without
    // this stop, the row for a change in state 2 would find the timer still on and fail its
    // expected false.
    colorpanel_stoptracking(colorpanel_get());
    heard().clear();
    tell(p, k.event, &c);
    EXPECT_EQ(types(), k.callbacks);
    EXPECT_EQ(p->state, k.to);
    EXPECT_EQ(colorpanel_get()->tracking != 0, k.tracking) << "the mouse-track timer";
    // Types 1 and 2 carry the colour. The test for an empty list must come first, since the row
    // for a mouse-up in state 3 has no element 0.
    if (!k.callbacks.empty() && k.callbacks[0] <= 2) {
      EXPECT_TRUE(heard()[0].withColour);
      EXPECT_DOUBLE_EQ(heard()[0].colour.green, 0.4);
    }
  }
}

TEST_F(Panel, ADragThroughThePanelIsOneBeginChangesAndOneEndSoonAfterTheRelease) {
  // The address is just a label for the recorder to compare; this test never reads through it.
  t_object *well = reinterpret_cast<t_object *>(0x1);
  t_colorproxy *p = proxy(well);
  t_jrgba start = {1, 0, 0, 1};
  colorproxy_enable(p, &start, 1);
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(cp::receiver(), &colorpanel_get()->ob);
  EXPECT_EQ(types(well), std::vector<t_atom_long>{}) << "attaching calls nothing";

  // The end of a drag is found by checking the real mouse button, which userPicks does not press.
  // The X server's button has to be down before the first pick, or the drag could end between
  // picks.
  ui::xtestMoveTo(400, 400);
  ui::xtestButton(1, true);
  ui::pump(50);
  for (double g : {0.1, 0.2, 0.3}) {
    userPicks({1, g, 0, 1});
    ui::pump(120);  // longer than one check of the button
  }
  EXPECT_EQ(types(well), (std::vector<t_atom_long>{1, 2, 2})) << "no end while the button is down";
  ui::xtestButton(1, false);
  const auto released = std::chrono::steady_clock::now();
  // The long limit of 2000 ms lets a late callback arrive and be measured; the real bound is the
  // 250 ms checked below.
  ASSERT_TRUE(ui::pumpUntil([&] { return types(well).size() == 4; }, 2000));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - released);
  EXPECT_EQ(types(well).back(), 3);
  EXPECT_LE(waited.count(), 250) << "one 100 ms check after the release";
  // Long enough for two more 100 ms checks, so a timer that kept running after the end would show
  // up as a fifth callback.
  ui::pump(250);
  EXPECT_EQ(types(well).size(), 4u) << "one end only";

  userPicks({0, 0, 1, 1});
  EXPECT_EQ(types(well).back(), 1) << "the next drag begins again";
}

TEST_F(Panel, ASecondProxyEndsAndStopsTheFirstBeforeItIsServed) {
  t_object *a = reinterpret_cast<t_object *>(0xa), *b = reinterpret_cast<t_object *>(0xb);
  t_colorproxy *first = proxy(a), *second = proxy(b);
  t_jrgba c = {0, 1, 0, 1};
  colorproxy_enable(first, &c, 1);
  userPicks({0, 0.6, 0, 1});  // a colour the panel does not show yet
  ASSERT_EQ(first->state, 2);
  // The first proxy is in state 2 here, so handing over takes the detaching row of the state
  // table: after its 1 from the pick it hears 3, then 4.
  colorproxy_enable(second, &c, 0);
  EXPECT_EQ(colorpanel_get()->current, second);
  EXPECT_TRUE(near(panelColour(), c)) << "show 0 sets the panel's colour";
  ASSERT_GE(heard().size(), 3u);
  EXPECT_EQ(types(a), (std::vector<t_atom_long>{1, 3, 4}));
  userPicks({0, 0, 0, 1});
  EXPECT_EQ(types(b), std::vector<t_atom_long>{1});
  EXPECT_EQ(types(a).size(), 3u) << "the first hears nothing more";
}

TEST_F(Panel, WhileDialogsAreSuppressedEnablingAProxyDoesNothing) {
  t_colorproxy *p = proxy(nullptr);
  t_jrgba c = {0, 0, 1, 1};
  jdialog_setsuppress(1);
  colorproxy_enable(p, &c, 1);
  jdialog_setsuppress(0);
  EXPECT_EQ(colorpanel_get()->current, nullptr);
  EXPECT_FALSE(panelShown());
  // The same proxy and colour now succeed, which shows that the switch alone stopped the first
  // attempt.
  colorproxy_enable(p, &c, 1);
  EXPECT_EQ(colorpanel_get()->current, p);
}

TEST_F(Panel, ClosingThePanelOrFreeingTheProxyDetachesIt) {
  t_colorproxy *p = proxy(nullptr);
  t_jrgba c = {0, 0, 1, 1};
  colorproxy_enable(p, &c, 1);
  userCloses();
  EXPECT_EQ(colorpanel_get()->current, nullptr);
  // No colour was picked, so the proxy is still in state 1 and hears a lone 4 without a 3.
  EXPECT_EQ(types(), std::vector<t_atom_long>{4});
  EXPECT_EQ(cp::receiver(), nullptr) << "the panel's receiver is cleared";

  colorproxy_enable(p, &c, 1);
  heard().clear();
  // Passing 0 releases the claim without the window being closed, and the proxy hears the same 4
  // as it does on closing.
  colorpanel_enable(p, nullptr, 0);
  EXPECT_EQ(colorpanel_get()->current, nullptr);
  EXPECT_EQ(types(), std::vector<t_atom_long>{4});
}

// ---- colours applied to the selection ----

// A box class without "color": its style colour is "bgcolor".
struct BgBox {
  // Must stay the first member: a pointer to the BgBox is also used as a pointer to its box and
  // object header.
  t_jbox box;
  t_jrgba bgcolor;
};

// The static initialiser runs once per process, so the class is registered a single time although
// each Selection test calls this from SetUp.
t_class *bgBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new("colourtestbgbox", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
                             if (!d) return nullptr;
                             // The lambda captures nothing, as it has to become a plain function
                             // pointer, so it finds its class by name and cannot use k.
                             auto *x = static_cast<BgBox *>(object_alloc(class_findbyname(gensym("box"), gensym("colourtestbgbox"))));
                             if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) return nullptr;
                             x->box.object = &x->box.ob;
                             // The saved attributes are applied after jbox_new has set up the box
                             // and before jbox_ready, so the box already has its bgcolor when it
                             // is declared ready.
                             attr_dictionary_process(x, d);
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](BgBox *x) { jbox_free(&x->box.ob); }), sizeof(BgBox), nullptr,
                           atomtype_gimme, 0);
    k->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, 0);
    // Four float64 values starting at the offset of bgcolor cover red, green, blue and alpha of
    // the struct; the count and type must keep matching it.
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(BgBox, bgcolor)));
    class_attr_stylemap(k, "bgcolor", "color");
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class Selection : public Panel {
 protected:
  void SetUp() override {
    Panel::SetUp();
    // Has to come before the patcher is loaded, because the JSON names this class.
    bgBoxClass();
    const char *json = R"({"patcher":{"rect":[100,100,500,400],"boxes":[
      {"box":{"zelclass":"colorselector","id":"a","patching_rect":[20,20,60,60],"color":[0,0,0,1]}},
      {"box":{"zelclass":"colourtestbgbox","id":"b","patching_rect":[100,20,60,40],"bgcolor":[0,0,0,1]}},
      {"box":{"zelclass":"newobj","text":"+ 1","id":"c","patching_rect":[20,200,40,20],"numinlets":2,"numoutlets":1}},
      {"box":{"zelclass":"newobj","text":"+ 2","id":"d","patching_rect":[20,260,40,20],"numinlets":2,"numoutlets":1}}],
      "lines":[{"patchline":{"source":["c",0],"destination":["d",0]}}]}})";
    // Cleared on both sides of the load, so that neither this patcher nor anything made later
    // picks up a patcher left bound to the symbol.
    gensym("#P")->s_thing = nullptr;
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, json, (long)std::strlen(json), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    ASSERT_NE(patcher_, nullptr);
    owned_.push_back(patcher_);
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    ASSERT_NE(view_, nullptr);
    owned_.push_back(view_);
    object_method(view_, gensym("vis"));
    t_object *app = gensym("zel")->s_thing;
    ASSERT_NE(app, nullptr);
    // A pick without a proxy goes to the front patcher. Until the active window's command target
    // is this view, such a pick would not reach the boxes of the test.
    ASSERT_TRUE(ui::pumpUntil([&] {
      auto *w = static_cast<t_object *>(object_attr_getobj(app, gensym("activenonfloatingwindow")));
      return w && object_attr_getobj(w, gensym("commandtarget")) == view_;
    })) << "the patcher window is the front window";
    controller_ = jpatcher_get_controller(patcher_);
  }
  t_object *box(const char *id) { return jpatcher_getboxfromid(patcher_, gensym(id)); }
  t_object *cord() { return jpatcher_get_firstline(patcher_); }
  // Replaces the whole selection: an empty list sends zero atoms and so clears that kind. The
  // short pump lets work queued by the change run before the test reads anything.
  void select(std::vector<t_object *> boxes, std::vector<t_object *> lines) {
    auto set = [this](const char *attr, const std::vector<t_object *> &objects) {
      std::vector<t_atom> atoms(objects.size());
      for (size_t i = 0; i < objects.size(); ++i) atom_setobj(&atoms[i], objects[i]);
      object_attr_setvalueof(view_, gensym(attr), (long)atoms.size(), atoms.data());
    };
    set("selectedboxes", boxes);
    set("selectedlines", lines);
    ui::pump(20);
  }
  // Starts from -1, outside the range of a colour, so an attribute that cannot be read is not
  // mistaken for black.
  static t_jrgba colourOf(t_object *o, const char *attr) {
    t_jrgba c = {-1, -1, -1, -1};
    object_attr_getjrgba(o, gensym(attr), &c);
    return c;
  }
  // A proxy has to claim the panel to open it, and then gives it up, which leaves the window
  // visible with no current proxy. The proxy itself lives on until TearDown.
  void openPanel() {
    t_colorproxy *p = proxy(nullptr);
    t_jrgba c = {0, 0, 0, 1};
    colorproxy_enable(p, &c, 1);
    colorpanel_enable(p, nullptr, 0);  // open and unclaimed
    ASSERT_TRUE(colorpanel_get()->visible);
  }
  t_object *patcher_ = nullptr;
  t_object *view_ = nullptr;
  t_object *controller_ = nullptr;
};

TEST_F(Selection, APickWithoutAProxySetsBoxesAndCordsInOneUndoStep) {
  openPanel();
  ASSERT_NE(cord(), nullptr);
  select({box("a"), box("b")}, {cord()});
  const t_jrgba cordBefore = colourOf(cord(), "patchlinecolor");
  const long before = jpatchercontroller_canundo(controller_) ? 1 : 0;
  for (double r : {0.2, 0.4, 0.6}) userPicks({r, 0.5, 0.25, 1});  // one drag
  EXPECT_NEAR(colourOf(box("a"), "color").red, 0.6, kPanelStep);
  EXPECT_NEAR(colourOf(box("b"), "bgcolor").red, 0.6, kPanelStep) << "the style-mapped attribute";
  EXPECT_NEAR(colourOf(cord(), "patchlinecolor").red, 0.6, kPanelStep);
  ASSERT_TRUE(jpatchercontroller_canundo(controller_));
  // A single undo must take back all three picks on both boxes and the cord. The values are then
  // compared without the panel's rounding step, since undo brings back the stored colours.
  jpatchercontroller_undo(controller_);
  EXPECT_DOUBLE_EQ(colourOf(box("a"), "color").red, 0.0) << "the whole drag is one step";
  EXPECT_DOUBLE_EQ(colourOf(box("b"), "bgcolor").red, 0.0);
  EXPECT_DOUBLE_EQ(colourOf(cord(), "patchlinecolor").red, cordBefore.red);
  EXPECT_EQ(jpatchercontroller_canundo(controller_) ? 1 : 0, before);
}

TEST_F(Selection, BoxesOnlyOrCordsOnlyAreEachSet) {
  openPanel();
  select({box("a")}, {});
  userPicks({0.1, 0.1, 0.1, 1});
  // An 8-bit channel cannot hold 0.1 exactly: 0.1 * 255 is 25.5, and either neighbour, 25/255 or
  // 26/255, lies within one step.
  EXPECT_NEAR(colourOf(box("a"), "color").red, 0.1, kPanelStep);
  const t_jrgba cordBefore = colourOf(cord(), "patchlinecolor");
  select({}, {cord()});
  userPicks({0.3, 0.3, 0.3, 1});
  EXPECT_NEAR(colourOf(cord(), "patchlinecolor").red, 0.3, kPanelStep);
  EXPECT_NEAR(colourOf(box("a"), "color").red, 0.1, kPanelStep);
  // Had the cord started at 0.3, the check of its new colour would have passed without any change.
  EXPECT_NE(cordBefore.red, 0.3);
  select({}, {});
  userPicks({0.9, 0.9, 0.9, 1});
  EXPECT_NEAR(colourOf(cord(), "patchlinecolor").red, 0.3, kPanelStep) << "nothing selected: nothing changes";
}

TEST_F(Selection, WithACurrentProxyTheSelectionIsNotTouched) {
  t_colorproxy *p = proxy(nullptr);
  t_jrgba c = {0, 0, 0, 1};
  colorproxy_enable(p, &c, 1);
  select({box("a")}, {});
  userPicks({0.7, 0.7, 0.7, 1});
  EXPECT_DOUBLE_EQ(colourOf(box("a"), "color").red, 0.0);
  EXPECT_EQ(types().front(), 1) << "the proxy had it";
}

TEST_F(Selection, AnOpenUnclaimedPanelFollowsTheSelectionsColour) {
  t_atom v[4];
  t_jrgba b = {0.25, 0.5, 0.75, 1};
  jrgba_to_atoms(&b, v);
  object_attr_setvalueof(box("b"), gensym("bgcolor"), 4, v);
  openPanel();
  // Box a is black and is selected first, so the blue seen after selecting b has to come from the
  // change of selection.
  select({box("a")}, {});
  select({box("b")}, {});
  EXPECT_NEAR(panelColour().blue, 0.75, 0.01) << "the panel shows the new box's colour";

  t_colorproxy *p = proxy(nullptr);
  t_jrgba c = {0, 1, 0, 1};
  colorproxy_enable(p, &c, 0);
  // Read after the claim, which itself sets the panel to green. Following the selection to box a
  // would turn it black, so the comparison below can tell the two apart.
  const t_jrgba shown = panelColour();
  select({box("a")}, {});
  EXPECT_TRUE(near(panelColour(), shown)) << "a claimed panel ignores the selection";
}

}  // namespace
}  // namespace zel::test::colour
