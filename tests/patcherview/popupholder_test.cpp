// Patcher views shown in popup holder windows: the defaults, the pads and
// the canvas's place, the border setter, placement next to a toolbar
// button, keeping on screen, dismissal, the saved rectangle, following the
// owner window, animations and the painted border; found on the desktop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "patcherview/JPopupHolderComponent.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_x11.h"

namespace {

using zel::patcherview::jpopupholder_component;
using zel::test::canvas::CanvasTest;
namespace ui = zel::test::ui;

t_symbol *S(const char *s) { return gensym(s); }

// Keeps the windows up for ZEL_UI_HOLD_MS milliseconds when that is set, so
// that a screenshot can be taken of them.
void holdIfAsked() {
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
}

// An owner view: a window of its own and a toolbar button where the test
// puts it.
struct OwnerView {
  t_object ob;
  // Borrowed: the fixture owns the component through ownerWindow_ and has to clear this pointer if
  // it destroys the window early.
  juce::Component *window;
  // The button's x, y, width and height in screen coordinates.
  double button[4];
  long code;
};

// What the animation listener heard.
struct Listener {
  t_object ob;
  // Points at the fixture's heard_, which has to outlive the listener.
  std::vector<std::string> *heard;
};

// The class is built and registered on the first call; later calls return the same pointer, so
// each test can ask for it freely.
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pp_ownerview", nullptr, nullptr, sizeof(OwnerView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](OwnerView *x, juce::Component **out) { *out = x->window; }),
                    "getcomponent", atomtype_cant, 0);
    // Stands in for a view with a toolbar: whichever item is asked for, it hands out the button's
    // rectangle and the code that the test stored.
    class_addmethod(k, zel::asMethod(+[](OwnerView *x, t_symbol *, double *r, long *code) {
                      for (int i = 0; i < 4; ++i) r[i] = x->button[i];
                      *code = x->code;
                    }),
                    "gettoolbaritemscreenboundsandbar", atomtype_cant, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pp_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    // Both methods append their own name, so the vector keeps the order in which the notifications
    // arrived.
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_object *) { x->heard->push_back("animationstarted"); }),
                    "animationstarted", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_object *) { x->heard->push_back("animationended"); }),
                    "animationended", atomtype_cant, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// Gives each test an owner view with a real window at (200, 200), 600 x 400, and collects the
// popup views it makes. Real desktop windows are needed because several tests send clicks and
// drags through the X server.
class PopupHolder : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    jpopupholder_initclass();
    owner_ = static_cast<OwnerView *>(object_alloc(ownerClass()));
    ownerWindow_ = std::make_unique<juce::Component>();
    ownerWindow_->setOpaque(true);
    ui::showOnDesktop(*ownerWindow_, {200, 200, 600, 400});
    owner_->window = ownerWindow_.get();
    owner_->code = 1;
    for (double &v : owner_->button) v = 0;
  }
  void TearDown() override {
    // Views go first, newest first, because their holders may still refer to the listener, the
    // owner view and its window, which are released after them.
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) freeobject(*it);
    views_.clear();
    if (listener_) freeobject(&listener_->ob);
    freeobject(&owner_->ob);
    ownerWindow_.reset();
    CanvasTest::TearDown();
  }
  // A view of a fresh patcher in a popup holder made with the attributes
  // (JSON); the patcher's canvas lies at 100, 100, 200 x 150.
  t_object *popupView(const std::string &attrs = "{}") {
    t_object *p = patcher();
    const double r[4] = {100, 100, 200, 150};
    jpatcher_set_defrect(p, r);
    t_dictionary *d = zel::test::dictionaryFromJson(attrs);
    t_atom a[3];
    atom_setobj(a, p);
    atom_setsym(a + 1, S("jpopupholder"));
    atom_setobj(a + 2, d);
    auto *v = static_cast<t_object *>(object_new_typed(S("nobox"), S("patcherview"), 3, a));
    // The dictionary is only needed while the view is constructed, and it is freed here whether or
    // not that worked.
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    // Only views that were really made are recorded; a null goes back to the caller and TearDown
    // never sees it.
    if (v) views_.push_back(v);
    return v;
  }
  static t_object *holderOf(t_object *view) { return static_cast<t_object *>(object_method(view, S("getholder"))); }
  static JPopupHolderComponent *comp(t_object *view) { return jpopupholder_component(holderOf(view)); }
  static juce::Rectangle<int> canvasOf(JPopupHolderComponent *h) {
    juce::Rectangle<int> r;
    h->getCanvasRect(r);
    return r;
  }
  // The owner is an object pointer and cannot be written in popupView's JSON, so it is set on the
  // finished holder. Call this before positionNearToolbarButton, which needs the owner's button.
  void setOwner(t_object *view) {
    t_atom a;
    atom_setobj(&a, &owner_->ob);
    object_attr_setvalueof(holderOf(view), S("ownerview"), 1, &a);
  }
  OwnerView *owner_ = nullptr;
  std::unique_ptr<juce::Component> ownerWindow_;
  // Views that TearDown frees. A test that frees a view itself has to take it out of here, or it
  // would be freed twice.
  std::vector<t_object *> views_;
  // Stays null unless a test makes a listener; TearDown frees it after the views.
  Listener *listener_ = nullptr;
  std::vector<std::string> heard_;
};

TEST_F(PopupHolder, TheDefaultsAreAThreePixelGreyBorderWithRoundCornersAndNothingElse) {
  EXPECT_EQ(object_new_typed(S("nobox"), S("jpopupholder"), 0, nullptr), nullptr) << "no view, no holder";
  t_atom notAView;
  atom_setlong(&notAView, 3);
  EXPECT_EQ(object_new_typed(S("nobox"), S("jpopupholder"), 1, &notAView), nullptr);
  t_object *v = popupView();
  ASSERT_NE(v, nullptr);
  t_object *h = holderOf(v);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(object_classname(h), S("jpopupholder"));
  EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("borderthickness")), 3);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("bordercornersize")), 10);
  EXPECT_EQ(object_attr_getlong(h, S("drawarrow")), 0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("animationtime")), 0);
  EXPECT_EQ(object_attr_getlong(h, S("followedges")), 5);
  EXPECT_EQ(object_attr_getlong(h, S("autodismiss")), 0);
  double colour[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(h, S("bordercolor"), 4, colour), 4);
  // 0x55 is 85, so the expected component is 85 / 255, about 0.333.
  EXPECT_NEAR(colour[0], 0x55 / 255.0, 1e-9);
  EXPECT_NEAR(colour[3], 1, 1e-9);
  JPopupHolderComponent *c = comp(v);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getBorderColour(), juce::Colour(0xff555555));
  EXPECT_FALSE(c->modal);
  // The window covers the canvas's rectangle and the border.
  EXPECT_EQ(c->getWidth(), 206);
  // The canvas plus a 3-pixel border on both sides: 200 + 6 = 206 and 150 + 6 = 156.
  EXPECT_EQ(c->getHeight(), 156);
  EXPECT_EQ(canvasOf(c), juce::Rectangle<int>(3, 3, 200, 150));
  object_method(h, S("vis"));
  ui::pump(50);
  EXPECT_TRUE(c->isOnDesktop());
  EXPECT_FALSE(c->getWantsKeyboardFocus());
  // The border is painted in its grey at the middle of the left edge.
  const juce::Image shot = c->createComponentSnapshot(c->getLocalBounds());
  // x = 1 lies inside the 3-pixel border, which covers columns 0 to 2, and half the height is well
  // away from the rounded corners.
  const juce::Colour edge = shot.getPixelAt(1, shot.getHeight() / 2);
  EXPECT_NEAR(edge.getRed(), 0x55, 8) << edge.toDisplayString(true);
  EXPECT_NEAR(edge.getBlue(), 0x55, 8);
}

TEST_F(PopupHolder, WithTheArrowOnTheTopTheCanvasSitsBelowItAndThePathReachesTheTip) {
  t_object *v = popupView(R"({"drawarrow":1})");
  JPopupHolderComponent *c = comp(v);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->arrowSide, 0);
  const auto canvas = canvasOf(c);
  // The arrow adds 16 pixels on its own side only: the canvas starts at 19 from the top, while the
  // three other sides keep the plain border of 3.
  EXPECT_EQ(canvas.getY(), 3 + 16);
  EXPECT_EQ(canvas.getX(), 3);
  EXPECT_EQ(c->getWidth() - canvas.getRight(), 3);
  EXPECT_EQ(c->getHeight() - canvas.getBottom(), 3);
  // A tip above the middle of the canvas: the path goes up to it and is
  // closed all round (its last corner arc ends at a full turn).
  const auto screen = c->localPointToGlobal(juce::Point<int>(canvas.getCentreX(), 3));
  // The tip is stored in screen coordinates while the path is checked in the component's own,
  // hence the conversion above. The local tip at y = 3 lies 16 pixels above the canvas's top edge
  // at 19.
  c->arrowTipX = screen.x;
  c->arrowTipY = screen.y;
  const juce::Path path = c->getBorderPath();
  const auto b = path.getBounds();
  EXPECT_NEAR(b.getY(), 3, 0.5);
  EXPECT_NEAR(b.getX(), canvas.getX(), 0.5);
  EXPECT_NEAR(b.getRight(), canvas.getRight(), 0.5);
  EXPECT_NEAR(b.getBottom(), canvas.getBottom(), 0.5);
  // With a corner size of 10, a point 12 pixels down is already past the arc and next to the
  // straight left edge, so it has to be filled.
  EXPECT_TRUE(path.contains(canvas.getX() + 2.0f, canvas.getY() + 12.0f)) << "the top-left corner is filled";
  // The corner's centre lies 10 pixels in and down, so this point is about 13.4 away from it and
  // outside the radius of 10.
  EXPECT_FALSE(path.contains(canvas.getX() + 0.5f, canvas.getY() + 0.5f)) << "outside the rounded corner";
  // Below a button of a top toolbar, shown: the tip touches the button and
  // the arrow is painted in the border's grey.
  owner_->button[0] = 400, owner_->button[1] = 300, owner_->button[2] = 40, owner_->button[3] = 30;
  owner_->code = 1;
  setOwner(v);
  object_attr_setsym(holderOf(v), S("toolbarcmd"), S("zqbutton"));
  object_attr_setlong(holderOf(v), S("positioninsidetoolbar"), 1);
  // Uses the owner, the command and the inside flag, so all three have to be set by now.
  c->positionNearToolbarButton();
  // The button's lower edge is 300 + 30 = 330; the window's top and the arrow's tip both meet it
  // there.
  EXPECT_EQ(c->getY(), 330);
  EXPECT_EQ(c->arrowTipY, 330);
  object_method(holderOf(v), S("vis"));
  ui::pump(50);
  const juce::Image shot = c->createComponentSnapshot(c->getLocalBounds());
  // A null source component means that the point is given in screen coordinates.
  const auto tip = c->getLocalPoint(nullptr, juce::Point<int>(c->arrowTipX, c->arrowTipY));
  // Three pixels below the tip the arrow is still narrow, so the sample may catch a smoothed edge;
  // the tolerance is therefore 24, against 8 for the plain border.
  const juce::Colour atTip = shot.getPixelAt(tip.x, tip.y + 3);
  EXPECT_NEAR(atTip.getRed(), 0x55, 24) << atTip.toDisplayString(true);
  EXPECT_GT(atTip.getAlpha(), 128);
  EXPECT_EQ(shot.getPixelAt(tip.x - 12, tip.y + 3).getAlpha(), 0) << "beside the arrow: nothing";
  holdIfAsked();
  object_method(holderOf(v), S("invis"));
}

TEST_F(PopupHolder, AThinnerBorderMovesTheEdgesInAndKeepsTheCanvasWhereItWas) {
  t_object *v = popupView();
  JPopupHolderComponent *c = comp(v);
  t_object *h = holderOf(v);
  const auto before = c->getBounds();
  const auto canvasBefore = c->localAreaToGlobal(canvasOf(c));
  object_attr_setfloat(h, S("borderthickness"), 1);
  // Going from 3 to 1 takes 2 pixels off each side: the origin moves by 2 and the size shrinks by
  // 4, from 206 x 156 to 202 x 152.
  EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(before.getX() + 2, before.getY() + 2, before.getWidth() - 4,
                                                 before.getHeight() - 4));
  // Compared on the screen, because inside the holder the canvas does move, from an inset of 3 to
  // one of 1.
  EXPECT_EQ(c->localAreaToGlobal(canvasOf(c)), canvasBefore);
  object_attr_setfloat(h, S("borderthickness"), 1);
  EXPECT_EQ(c->getBounds().getWidth(), before.getWidth() - 4) << "the same value only lays out";
  // Values from a patch's dictionary: refused, or cut to half the holder.
  for (double bad : {-2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // Each attribute has to keep the value it had before: 1 set above, and the defaults 10, 0 and
    // 0. NaN needs its own case, since every ordered comparison with it is false and a plain test
    // for negative numbers would let it pass.
    object_attr_setfloat(h, S("borderthickness"), bad);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("borderthickness")), 1) << bad;
    object_attr_setfloat(h, S("bordercornersize"), bad);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("bordercornersize")), 10) << bad;
    object_attr_setfloat(h, S("animationtime"), bad);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("animationtime")), 0) << bad;
    object_attr_setfloat(h, S("toolbaroffset"), bad);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(h, S("toolbaroffset")), 0) << bad;
  }
  object_attr_setfloat(h, S("borderthickness"), 5000);
  // The holder measured 206 x 156 at the start, so the bound is 156 / 2 = 78, however large the
  // request.
  EXPECT_LE(object_attr_getfloat(h, S("borderthickness")), std::min(before.getWidth(), before.getHeight()) / 2.0);
  EXPECT_GE(c->getWidth(), 0);
}

TEST_F(PopupHolder, ATopToolbarsPopupOpensBelowWhenInsideAndABottomOnesTheOtherWay) {
  // A button of 40 x 30 at (400, 300) and a holder 206 wide: wider than two
  // buttons, so it ends 15 pixels past the button's right edge.
  const struct {
    // The popup opens below exactly when code and inside are equal; changing one of them flips the
    // side, changing both brings it back.
    long code, inside;
    bool below;
  } rows[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE("code " + std::to_string(r.code) + " inside " + std::to_string(r.inside));
    owner_->button[0] = 400, owner_->button[1] = 300, owner_->button[2] = 40, owner_->button[3] = 30;
    owner_->code = r.code;
    t_object *v = popupView(R"({"toolbarcmd":"zqbutton","positioninsidetoolbar":)" + std::to_string(r.inside) + "}");
    setOwner(v);
    JPopupHolderComponent *c = comp(v);
    c->positionNearToolbarButton();
    if (r.below) {
      // Below, the holder's top and the tip meet the button's lower edge at 330, and the arrow is
      // on side 0, the top.
      EXPECT_EQ(c->getY(), 330);
      EXPECT_EQ(c->arrowSide, 0);
      EXPECT_EQ(c->arrowTipY, 330);
    } else {
      // Above, the holder's bottom and the tip meet the button's upper edge at 300, and the arrow
      // is on side 2, the bottom.
      EXPECT_EQ(c->getBottom(), 300);
      EXPECT_EQ(c->arrowSide, 2);
      EXPECT_EQ(c->arrowTipY, 300);
    }
    // The tip points at the button's middle, 400 + 40 / 2 = 420, on whichever side the popup
    // opens. The right edge checked next is 400 + 40 + 15 = 455.
    EXPECT_EQ(c->arrowTipX, 420);
    // Wider than two buttons: its right edge 15 past the button's.
    EXPECT_EQ(c->getRight(), 455);
  }
}

TEST_F(PopupHolder, AHolderNearlyOffTheDisplayComesBackAndLeavesItsButtonFree) {
  // The user area leaves out panels and docks, so the expected positions hold on desktops that
  // have them.
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  t_object *v = popupView();
  JPopupHolderComponent *c = comp(v);
  // 10 pixels left on the right side of the display.
  c->setTopLeftPosition(area.getRight() - 10, 300);
  c->adjustBoundsToKeepOnScreen();
  // Only the axis that was off the display is corrected; y stays at 300.
  EXPECT_EQ(c->getRight(), area.getRight());
  EXPECT_EQ(c->getY(), 300);
  // Well inside: it stays.
  c->setTopLeftPosition(500, 300);
  c->adjustBoundsToKeepOnScreen();
  EXPECT_EQ(c->getPosition(), juce::Point<int>(500, 300));
  // Brought back over its button: right of it when there is room, else left.
  setOwner(v);
  object_attr_setsym(holderOf(v), S("toolbarcmd"), S("zqbutton"));
  const struct {
    int from;  // where the holder was
    double buttonX;
    // Pulled back to the display's edge, the holder would cover the button in both rows. In the
    // first, only 60 pixels remain right of the button, too few for 206, so it goes left: the
    // button's x less the width less a gap of 5. In the second there is room on the right: the
    // button's x plus its 40 plus 5.
    int x;
  } rows[] = {{area.getRight() - 10, (double)area.getRight() - 100, area.getRight() - 100 - 206 - 5},
              {area.getX() - 196, (double)area.getX() + 100, area.getX() + 100 + 40 + 5}};
  for (const auto &r : rows) {
    owner_->button[0] = r.buttonX, owner_->button[1] = 320, owner_->button[2] = 40, owner_->button[3] = 30;
    c->setTopLeftPosition(r.from, 300);
    c->adjustBoundsToKeepOnScreen();
    EXPECT_EQ(c->getX(), r.x) << r.buttonX;
    EXPECT_EQ(c->getWidth(), 206) << "the size never changes";
  }
}

TEST_F(PopupHolder, AutodismissLetsAClickOutsideHideItOtherwiseItStaysUntilInvis) {
  for (long dismiss : {1L, 0L}) {
    SCOPED_TRACE(dismiss);
    t_object *v = popupView(R"({"autodismiss":)" + std::to_string(dismiss) + "}");
    t_object *h = holderOf(v);
    JPopupHolderComponent *c = comp(v);
    object_method(h, S("vis"));
    ui::pump(50);
    EXPECT_EQ(c->modal, dismiss == 1);
    EXPECT_EQ(c->isCurrentlyModal(false), dismiss == 1);
    ASSERT_TRUE(c->isVisible());
    // A click in the owner's window, away from the holder.
    ui::xtestClick(700, 550);
    // The click comes back as window system events, so the message loop has to run before
    // visibility is checked.
    ui::pump(100);
    EXPECT_EQ(c->isVisible(), dismiss == 0);
    // Holds in both rounds: the dismissed holder has left its modal state, and the other one never
    // entered it.
    EXPECT_FALSE(c->isCurrentlyModal(false));
    if (dismiss == 0) {
      object_method(h, S("invis"));
      EXPECT_FALSE(c->isVisible());
    }
  }
}

TEST_F(PopupHolder, InvisKeepsTheWindowsBoundsInThePatchersDefrect) {
  t_object *v = popupView();
  t_object *h = holderOf(v);
  JPopupHolderComponent *c = comp(v);
  object_method(h, S("vis"));
  // Moved after it is shown and to a place nothing else uses, so the values read back can only
  // come from the window at the time of invis.
  c->setTopLeftPosition(321, 234);
  object_method(h, S("invis"));
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(static_cast<t_object *>(object_attr_getobj(v, S("patcher"))), r);
  EXPECT_DOUBLE_EQ(r[0], 321);
  EXPECT_DOUBLE_EQ(r[1], 234);
  // What is saved is the whole window with its border, 206 x 156, and not the canvas's 200 x 150
  // that popupView set.
  EXPECT_DOUBLE_EQ(r[2], 206);
  EXPECT_DOUBLE_EQ(r[3], 156);
  EXPECT_FALSE(c->isOnDesktop());
}

TEST_F(PopupHolder, AFollowerOfTheRightEdgeKeepsItsDistanceWhenTheOwnerIsResized) {
  t_object *v = popupView(R"({"followownerview":1,"followedges":6})");
  setOwner(v);
  JPopupHolderComponent *c = comp(v);
  c->setTopLeftPosition(700, 250);
  object_method(holderOf(v), S("vis"));
  ui::pump(30);
  ASSERT_NE(c->getFollower(), nullptr);
  // Negative here: the holder is at 700 and the owner's right edge at 200 + 600 = 800, which gives
  // -100.
  const int distance = c->getX() - ownerWindow_->getRight();
  // The left edge stays at 200 while the right one goes from 800 to 900, so only a follower of the
  // right edge moves on to 800. The top goes from 200 to 260, which adds the 60 to y. No events
  // are pumped before the checks, so the following has to happen within this call.
  ownerWindow_->setBounds(200, 260, 700, 400);
  EXPECT_EQ(c->getX() - ownerWindow_->getRight(), distance);
  EXPECT_EQ(c->getY(), 250 + 60) << "and the top edge";
  // The owner window going: the follower forgets it.
  WindowFollower *f = c->getFollower();
  ownerWindow_.reset();
  // The owner view would otherwise keep handing out the destroyed component through its
  // "getcomponent" method.
  owner_->window = nullptr;
  EXPECT_EQ(f->getTarget(), nullptr);
  object_method(holderOf(v), S("invis"));
}

TEST_F(PopupHolder, TheAnimationListenerHearsTheStartAndTheEnd) {
  // TearDown frees the listener after the views, so it is still there for a notification sent
  // while a view is being freed.
  listener_ = static_cast<Listener *>(object_alloc(listenerClass()));
  listener_->heard = &heard_;
  t_object *v = popupView(R"({"animationtime":120,"animationgrowpos":1})");
  t_atom a;
  atom_setobj(&a, &listener_->ob);
  object_attr_setvalueof(holderOf(v), S("animationlistener"), 1, &a);
  JPopupHolderComponent *c = comp(v);
  object_method(holderOf(v), S("vis"));
  // Checked before any events run, so this is the first step of the animation: one pixel high
  // instead of 156.
  EXPECT_EQ(c->getHeight(), 1) << "it grows from its top edge";
  settle();
  // Fatal, because front and back on an empty vector are undefined.
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.front(), "animationstarted");
  EXPECT_EQ(heard_.back(), "animationended");
  EXPECT_EQ(c->getHeight(), 156);
  // Freed while it animates: it stops listening first.
  object_method(holderOf(v), S("invis"));
  // Starts a second animation, and with no settle in between the view is freed while it is still
  // running.
  object_method(holderOf(v), S("vis"));
  freeobject(v);
  // The view is already freed, so it must leave the list before TearDown walks it.
  views_.clear();
  // Gives late callbacks of the freed view a chance to run while the listener and heard_ still
  // exist, so that they would show up in this test.
  settle();
}

TEST_F(PopupHolder, ItIsDraggedByItsBackgroundOnlyWhenAllowed) {
  for (long allowed : {1L, 0L}) {
    SCOPED_TRACE(allowed);
    t_object *v = popupView(R"({"candragbackground":)" + std::to_string(allowed) + "}");
    JPopupHolderComponent *c = comp(v);
    c->setTopLeftPosition(300, 300);
    object_method(holderOf(v), S("vis"));
    ui::pump(50);
    // The drag starts in the middle of the canvas, not on the border, and is given in screen
    // coordinates because it goes through the X server.
    const auto from = c->localPointToGlobal(canvasOf(c).getCentre());
    ui::xtestDrag(from.x, from.y, from.x + 60, from.y + 40);
    ui::pump(50);
    // An allowed drag moves the window by the pointer's whole path, (300 + 60, 300 + 40);
    // otherwise it stays exactly where it was.
    EXPECT_EQ(c->getPosition(), allowed ? juce::Point<int>(360, 340) : juce::Point<int>(300, 300));
    object_method(holderOf(v), S("invis"));
  }
}

TEST_F(PopupHolder, TheClickScreenTakesClicksExactlyWhileAsked) {
  t_object *v = popupView();
  t_object *h = holderOf(v);
  JPopupHolderComponent *c = comp(v);
  // The click screen does not exist until it is first asked for.
  EXPECT_EQ(c->getClickScreen(), nullptr);
  object_method(h, S("vis"));
  object_attr_setlong(h, S("clickscreenshouldblockmouse"), 1);
  ASSERT_NE(c->getClickScreen(), nullptr);
  EXPECT_EQ(c->getClickScreen()->getBounds(), canvasOf(c));
  const auto middle = canvasOf(c).getCentre();
  // The hit test at the canvas's centre shows who would get a click: the click screen has to lie
  // in front of the canvas.
  EXPECT_EQ(c->getComponentAt(middle), c->getClickScreen());
  object_attr_setlong(h, S("clickscreenshouldblockmouse"), 0);
  juce::Component *hit = c->getComponentAt(middle);
  EXPECT_NE(hit, c->getClickScreen());
  // Once blocking is off the hit must fall through to another component; a null would mean that
  // the click is lost to the holder altogether.
  EXPECT_NE(hit, nullptr);
  object_method(h, S("invis"));
}

}  // namespace
