// Clicking links in a real view: what leaves the outlet, reaches the
// listener or a named receiver, for each way of reading the target.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ui_support.h"
#include "tests/texteditor/markup/markup_testing.h"
#include "tests/texteditor/markup/runs_testing.h"
#include "zel/object_attr.h"
#include "uikit/markupmakers.h"
#include "zel/hashtab.h"
#include "zel/outlet.h"
#include "zel/sysmem.h"

namespace zel::test::markup {
namespace {

// Clicks links in real patcher views and compares what two recorders heard: recorder 0 sits on the
// box's outlet, recorder 1 acts as listener or bound receiver. A test makes a box, connects the
// recorders, opens a view and clicks through clickLink(), which settles the queues so the logs can
// be read at once. The symbol markuptest_rcv is state shared by the whole process, so its binding
// is cleared before the base class frees the recorder it may point at.
class Links : public MarkupTest {
 protected:
  void TearDown() override {
    gensym("markuptest_rcv")->s_thing = nullptr;
    MarkupTest::TearDown();
  }
};

// setup runs on the new box before any view or text exists. outlet and receiver are the complete
// logs expected from recorders 0 and 1, so an empty list demands silence.
struct Row {
  const char *name;
  const char *source;
  std::function<void(t_markup *, t_object *listener)> setup;
  std::vector<std::string> outlet, receiver;
};

TEST_F(Links, AClickSendsTheTargetTheWayTheAttributesSay) {
  auto none = [](t_markup *, t_object *) {};
  // The target is normally split into atoms: "print hello" becomes the selector print with one
  // argument, and "42" a plain int. With preservehref the whole text is one selector, hence "print
  // hello()". With evaluatehref the third atom is run as a message: a link tag yields link, msg
  // and the quoted value, while "print hello" has just two atoms and sends nothing.
  const std::vector<Row> rows = {
      {"default: the atoms from the outlet", "<a href=\"print hello\">say</a>", none, {"print(hello)"}, {}},
      {"a lone number", "<a href=\"42\">n</a>", none, {"int(42)"}, {}},
      {"preservehref: one selector", "<a href=\"print hello\">say</a>",
       [](t_markup *b, t_object *) { object_attr_setchar(b, gensym("preservehref"), 1); }, {"print hello()"}, {}},
      {"a listener gets count and atoms", "<a href=\"print hello\">say</a>",
       [](t_markup *b, t_object *l) {
         // Once a listener is set it takes the place of the outlet, which is why the outlet list
         // of this row is empty.
         object_attr_setobj(b, gensym("listener"), l);
         object_attr_setsym(b, gensym("listenermessage"), gensym("linkatoms"));
       },
       {},
       {"linkatoms 2 print hello"}},
      {"preservehref to a listener: the text", "<a href=\"print hello\">say</a>",
       [](t_markup *b, t_object *l) {
         object_attr_setchar(b, gensym("preservehref"), 1);
         object_attr_setobj(b, gensym("listener"), l);
         object_attr_setsym(b, gensym("listenermessage"), gensym("linktext"));
       },
       {},
       {"linktext print hello"}},
      {"a semicolon goes to the bound receiver", "<a href=\"; markuptest_rcv ping 1 2\">go</a>",
       [](t_markup *, t_object *l) { gensym("markuptest_rcv")->s_thing = l; }, {}, {"ping(1 2)"}},
      {"evaluatehref: the third word of a link tag is evaluated",
       "<link msg=\"; markuptest_rcv ping 3\">go</link>",
       [](t_markup *b, t_object *l) {
         gensym("markuptest_rcv")->s_thing = l;
         object_attr_setchar(b, gensym("evaluatehref"), 1);
       },
       {},
       {"ping(3)"}},
      {"evaluatehref: fewer than three atoms send nothing", "<a href=\"print hello\">go</a>",
       [](t_markup *b, t_object *) { object_attr_setchar(b, gensym("evaluatehref"), 1); }, {}, {}},
      {"a target of no atoms sends nothing", "<a href=\"  \">none</a>", none, {}, {}},
      {"a defined link element", "<o>metro</o>",
       [](t_markup *b, t_object *) {
         // Six atoms: the name, the pattern and four flags, of which just the first, which makes
         // the element a link, is 1. The definition arrives before the text, so <o> is known when
         // the source is laid out. "object %s" with "metro" then leaves the outlet as selector
         // object and argument metro.
         t_atom a[6];
         atom_setsym(a, gensym("o"));
         atom_setsym(a + 1, gensym("object %s"));
         for (int i = 0; i < 4; ++i) atom_setlong(a + 2 + i, i == 0 ? 1 : 0);
         object_method_typed(b, gensym("define_element"), 6, a, nullptr);
       },
       {"object(metro)"},
       {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // A box for each row keeps attributes such as preservehref or listener from carrying over to
    // the next.
    t_markup *b = box(R"({"zelclass":"markup","patching_rect":[10,10,300,80]})");
    ASSERT_NE(b, nullptr);
    outlet_add(b->outlet, recorder(0));
    r.setup(b, recorder(1));
    t_object *pv = show();
    object_method(b, gensym("prepend2"), r.source);
    MarkupComponent *c = componentIn(pv, b);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getLayout()->getNumLinks(), 1);
    // The recorders and their logs last for the whole test, so they are emptied here to leave what
    // this one click sends.
    heard(0).clear();
    heard(1).clear();
    clickLink(c, 0);
    EXPECT_EQ(heard(0), r.outlet) << "outlet";
    EXPECT_EQ(heard(1), r.receiver) << "listener or receiver";
    // Unbound here so that a binding lasts no longer than the row that made it.
    gensym("markuptest_rcv")->s_thing = nullptr;
    // The view closes, and its pending work is drained, while the box it shows still exists.
    closeView(pv);
    freeobject(&b->box.ob);
  }
}

TEST_F(Links, PressingOneLinkAndReleasingOnAnotherSendsNothing) {
  t_markup *b = box(R"({"zelclass":"markup","patching_rect":[10,10,300,80],"text":"<a href=\"one\">first</a> and <a href=\"two\">second</a>"})");
  ASSERT_NE(b, nullptr);
  outlet_add(b->outlet, recorder(0));
  t_object *pv = show();
  MarkupComponent *c = componentIn(pv, b);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->getLayout()->getNumLinks(), 2);
  const auto first = c->getLayout()->getLinkBounds(0), second = c->getLayout()->getLinkBounds(1);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  // The links must lie side by side, as the last click below aims at the gap between them.
  EXPECT_LT(first.getRight(), second.getX());
  // clickLink() raises the window and sets the focus itself; here press and release go to
  // different places, so both steps are done by hand.
  c->getTopLevelComponent()->toFront(true);
  ui::setInputFocus(ui::xWindowOf(*c));
  ui::pump(100);
  ui::mouseDown(*c->getLayout(), first.getCentre());
  ui::mouseUp(*c->getLayout(), second.getCentre());
  settle();
  EXPECT_TRUE(heard(0).empty());
  clickLink(c, 1);
  EXPECT_EQ(heard(0), std::vector<std::string>{"two()"});
  // Between the links: no link.
  ui::click(*c->getLayout(), {(first.getRight() + second.getX()) / 2, first.getCentreY()});
  settle();
  // The count is still the one message from the click on the second link.
  EXPECT_EQ(heard(0).size(), 1u);
}

TEST_F(Links, ClicksInEitherOfTwoViewsReachTheBox) {
  t_markup *b = box(R"({"zelclass":"markup","patching_rect":[10,10,300,80],"text":"<a href=\"hit\">link</a>"})");
  ASSERT_NE(b, nullptr);
  outlet_add(b->outlet, recorder(0));
  // Both views show the same box, yet each has a component of its own, so the two clicks take
  // separate paths to one outlet and both must be logged.
  t_object *one = show(), *two = show();
  clickLink(componentIn(one, b), 0);
  clickLink(componentIn(two, b), 0);
  EXPECT_EQ(heard(0), (std::vector<std::string>{"hit()", "hit()"}));
}

TEST_F(Links, LayingOutRunsNoLink) {
  t_markup *b = box(R"({"zelclass":"markup","patching_rect":[10,10,300,80]})");
  ASSERT_NE(b, nullptr);
  outlet_add(b->outlet, recorder(0));
  // With the receiver bound and evaluatehref on, a layout that ran the link's message would log a
  // ping in recorder 1.
  gensym("markuptest_rcv")->s_thing = recorder(1);
  object_attr_setchar(b, gensym("evaluatehref"), 1);
  t_object *pv = show();
  object_method(b, gensym("prepend2"), "<link msg=\"; markuptest_rcv ping 3\">go</link> <a href=\"x\">y</a>");
  send(b, "bang");
  // Two links must be present, or the silence checked next would prove nothing.
  ASSERT_EQ(componentIn(pv, b)->getLayout()->getNumLinks(), 2);
  EXPECT_TRUE(heard(0).empty());
  EXPECT_TRUE(heard(1).empty());
}

TEST_F(Links, ABoxWithBoldItalicAColouredRunAndTwoLinksShowsThem) {
  t_markup *b = box(R"({"zelclass":"markup","patching_rect":[10,10,320,120],"fontsize":16,"border":6,)"
                    R"("bgcolor":[1,1,1,1],)"
                    R"("text":"<b>Bold</b> and <i>italic</i>, <font color=\"#cc0000\">red words</font>,<br/>)"
                    R"(then <a href=\"one\">first link</a> and <a href=\"two\">second</a>."})");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  MarkupComponent *c = componentIn(pv, b);
  ASSERT_NE(c, nullptr);
  ui::saveSnapshotIfAsked(*c, "markup_box");
  const juce::Image img = ui::snapshot(*c);
  // Counts the pixels whose red, green and blue each differ from the wanted colour by less than
  // 40. The margin takes in the blended edges of smoothed letters, which rarely have the exact
  // colour.
  auto countNear = [&](juce::Colour want, juce::Rectangle<int> area) {
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x) {
        const juce::Colour p = img.getPixelAt(x, y);
        if (std::abs(p.getRed() - want.getRed()) < 40 && std::abs(p.getGreen() - want.getGreen()) < 40 &&
            std::abs(p.getBlue() - want.getBlue()) < 40)
          ++n;
      }
    return n;
  };
  const auto all = img.getBounds();
  EXPECT_GT(countNear(juce::Colour(0xcc, 0, 0), all), 20) << "the red run";
  const auto link = c->getLayout()->getLinkBounds(0);
  ASSERT_FALSE(link.isEmpty());
  EXPECT_GT(countNear(juce::Colour(0, 0, 255), link), 20) << "the first link in the link colour";
  EXPECT_GT(countNear(juce::Colours::white, all), all.getWidth() * all.getHeight() / 2) << "the background";
  // Taking 1 off lets equal positions pass: the second link may share the first one's line but may
  // not stand above it.
  EXPECT_GT(c->getLayout()->getLinkBounds(1).getY(), c->getLayout()->getLinkBounds(0).getY() - 1);
}

TEST_F(Links, TheRegisteredMakerGivesAComponentWhoseClicksReachItsOwner) {
  const zel::uikit::MarkupMakers *makers = zel::uikit::markupMakers();
  ASSERT_NE(makers, nullptr);
  // make() hands over a bare pointer, and the unique_ptr takes charge of deleting it. The recorder
  // is the owner here, so no box is involved.
  std::unique_ptr<juce::Component> made(makers->make(recorder(0), false));
  auto *c = dynamic_cast<MarkupComponent *>(made.get());
  ASSERT_NE(c, nullptr);
  makers->setBorderSize(c, 5);
  makers->setBackgroundColour(c, juce::Colours::white);
  EXPECT_EQ(c->getLayout()->getBorderX(), 5);
  EXPECT_EQ(c->getBackgroundColor(), juce::Colours::white);
  t_hashtab *elements = hashtab_new(0);
  const t_jrgba none{0, 0, 0, 0};
  auto *o = static_cast<markup_element *>(
      makers->elementNew(gensym("o"), gensym("object %s"), 1, 0, 0, 1, &none));
  ASSERT_NE(o, nullptr);
  // The colour passed has alpha 0, which the element records as having no colour.
  EXPECT_EQ(o->hascolor, 0);
  hashtab_storeflags(elements, gensym("o"), reinterpret_cast<t_object *>(o), 1);
  ui::showOnDesktop(*c, {100, 100, 300, 60});
  t_object *layout = static_cast<t_object *>(object_new(gensym("nobox"), gensym("layout")));
  ASSERT_NE(layout, nullptr);
  object_method(layout, gensym("setcomponent"), c);
  object_method(layout, gensym("initparsing"), "see <o>metro</o>", elements);
  EXPECT_NE(object_method(layout, gensym("parse")), nullptr);
  freeobject(layout);
  // The component got its size before it had text, so resized() runs once more before clickLink()
  // asks for the link's bounds.
  c->resized();
  clickLink(c, 0);
  // An owner gets the target as one text through its "action" method, not split into selector and
  // arguments as at an outlet.
  EXPECT_EQ(heard(0), std::vector<std::string>{"action object metro"});
  // The component goes first, then the element it was laid out with, and last the table that
  // refers to the element.
  made.reset();
  sysmem_freeptr(o);
  hashtab_chuck(elements);
}

}  // namespace
}  // namespace zel::test::markup
