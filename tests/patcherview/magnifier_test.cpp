// The magnifier over real patcher windows under Xvfb: where it opens, what
// window it is, the dark lens with nothing magnified, the window-less view
// it makes of the patcher under the mouse (enlarged two times), the views
// it skips, its three modes, the attributes kept in step both ways, and
// letting go when the source window hides or closes.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherMagnifierComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace {

using zel::test::newObjectFromJson;
namespace ui = zel::test::ui;

// Opens patcher windows, toggles the magnifier and compares its source view with the view it
// makes. A position reaches the magnifier in two ways: pointerTo moves the real pointer, while
// updateWithScreenPosition hands over a screen point directly, in mode 3, where pointer moves do
// not interfere. Expected rectangles follow from a lens 200 wide at zoom 2, which shows 100 canvas
// units, 50 on each side of the point. Owner answers whether its view may be magnified, and Watch
// records that a patcher was freed. The magnifier outlives a test, so SetUp and TearDown reset it.
struct Owner {
  t_object ob;
  long allow;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("mgowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, long *out) {
                      // The field is read at each request, so a test can change the answer between
                      // two updates.
                      if (out) *out = x->allow;
                    }),
                    "allowmagnifier", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Hears whether the object it watches was freed.
struct Watch {
  t_object ob;
  bool freed;
};

t_class *watchClass() {
  static t_class *c = [] {
    t_class *k = class_new("mgwatch", nullptr, nullptr, sizeof(Watch), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Watch *x, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
                      if (msg == gensym("free")) x->freed = true;
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Magnifier : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      jpatcher_initclass();
      jpatchercontroller_initclass();
      parameter_init();
    });
    ui::startGui();
    // SetUp runs before each test, and the static keeps these registrations to one per process.
    // They come after startGui because they set up GUI classes.
    static bool once = [] {
      jwind_initclass();
      patcherview_initjuce();
      zel::patcherview::patcherview_initclass();
      return true;
    }();
    (void)once;
    // Both settings are static and outlive a test; without the reset a later test could open where
    // the last one closed, or have its menu answered by an old chooser.
    PatcherMagnifierComponent::forgetLastPosition();
    PatcherMagnifierComponent::setMenuChooser(nullptr);
  }
  void TearDown() override {
    // A toggle would open a closed magnifier, so it is called only when the window is up.
    if (auto *m = mag(); m && m->isOnDesktop()) m->toggle();
    // The magnifier goes before the patchers, since its view shows one of them. The objects in
    // others_ come last, so an owner is freed after the patcher whose view names it.
    magnifier_shutdown(nullptr);
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) freeobject(*it);
    for (t_object *o : others_) freeobject(o);
    ui::pump(50);
  }

  static PatcherMagnifierComponent *mag() { return zel::patcherview::magnifier_component(); }

  t_object *patcher() {
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    patchers_.push_back(p);
    return p;
  }
  t_object *box(t_object *p, double x, double y) {
    return newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"","patching_rect":[)" + std::to_string(x) +
                                    "," + std::to_string(y) + ",40.0,20.0]}}");
  }
  // The patcher in its own window, its top-level window placed on screen.
  t_patcherview *shown(t_object *p, juce::Rectangle<int> screen, t_object *owner = nullptr) {
    std::vector<t_atom> atoms(owner ? 2 : 1);
    atom_setobj(&atoms[0], p);
    if (owner) atom_setobj(&atoms[1], owner);
    auto *v = static_cast<t_patcherview *>(
        object_new_typed(gensym("nobox"), gensym("patcherview"), (long)atoms.size(), atoms.data()));
    if (!v) return nullptr;
    object_method(&v->ob, gensym("vis"));
    ui::pump(50);
    // The window is placed after "vis" has put it up, and the function then waits until the canvas
    // shows, because onCanvas depends on the window's final place.
    if (juce::Component *top = v->canvas->getTopLevelComponent()) top->setBounds(screen);
    ui::pumpUntil([&] { return v->canvas->isShowing(); });
    ui::pump(50);
    return v;
  }
  // Takes a point in the content's own coordinates, so tests need not know the size of the
  // window's title bar or frame.
  static juce::Point<int> onCanvas(t_patcherview *v, int x, int y) {
    return v->canvas->getContentComponent()->localPointToGlobal(juce::Point<int>(x, y));
  }
  // The real pointer, which the desktop's global mouse listener follows.
  static void pointerTo(juce::Point<int> screen, bool alt = false) {
    static const unsigned altKey = ui::xKeycode("Alt_L");
    // Alt goes down before the move and is released after the pump, so the move is handled while
    // the key is held; letting go earlier could make it count as a plain move.
    if (alt) ui::xtestKey(altKey, true);
    ui::xtestMoveTo(screen.x, screen.y);
    ui::pumpUntil([&] {
      return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt() == screen;
    }, 1000);
    ui::pump(80);
    if (alt) {
      ui::xtestKey(altKey, false);
      ui::pump(30);
    }
  }
  // The order is x, y, width, height; zeros remain if the attribute gives nothing.
  static std::vector<double> visibleRect(t_object *view) {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(view, gensym("visiblecanvasrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
  static bool selected(t_object *view, t_object *b) { return patcherview_isboxselected(view, b) != 0; }

  std::vector<t_object *> patchers_;
  std::vector<t_object *> others_;
};

TEST_F(Magnifier, OpensCentredThenWhereItWasClosedAlsoAtTheScreenEdge) {
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->isOnDesktop());
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  // The window is 200 by 200, so half of it, 100, is taken off the centre: in an area of 1000 by
  // 800 at the origin it opens at 400, 300.
  EXPECT_EQ(m->getScreenBounds(), juce::Rectangle<int>(area.getX() + area.getWidth() / 2 - 100,
                                                       area.getY() + area.getHeight() / 2 - 100, 200, 200));
  // A desktop window that takes no keys and hides while the program is
  // inactive; the settings button sits in the lower right corner.
  const int flags = m->getPeer()->getStyleFlags();
  EXPECT_NE(flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
  EXPECT_NE(flags & juce::ComponentPeer::windowHidesOnDeactivate, 0);
  EXPECT_EQ(m->getSettingsButton().getBounds(), juce::Rectangle<int>(171, 171, 14, 14));

  struct Case {
    int x, y;
  };
  // The last two places lie at x 0 and at y 0, and have to come back just as exactly as the one in
  // the open.
  for (Case c : {Case{300, 220}, Case{0, 150}, Case{40, 0}}) {
    m->setTopLeftPosition(c.x, c.y);
    magnifier_toggle();
    EXPECT_FALSE(m->isOnDesktop());
    magnifier_toggle();
    EXPECT_EQ(m->getScreenPosition(), juce::Point<int>(c.x, c.y)) << c.x << " " << c.y;
  }
}

TEST_F(Magnifier, WithNothingMagnifiedTheLensIsADarkDisc) {
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  ASSERT_EQ(m->getMagnifierView(), nullptr);
  const juce::Image shot = ui::snapshot(*m);
  ui::saveSnapshotIfAsked(*m, "magnifier_empty");
  const juce::Colour centre = shot.getPixelAt(100, 100);
  EXPECT_NEAR(centre.getAlpha(), 0.4 * 255, 3);
  EXPECT_LT(centre.getBrightness(), 0.05f);
  // Outside the ring: nothing.
  EXPECT_EQ(shot.getPixelAt(2, 2).getAlpha(), 0);
}

TEST_F(Magnifier, MagnifiesThePatcherUnderThePointTwoTimes) {
  t_object *p = patcher();
  box(p, 60, 60);
  t_patcherview *v = shown(p, {300, 300, 400, 300});
  ASSERT_NE(v, nullptr);
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  m->setTopLeftPosition(20, 20);
  pointerTo(onCanvas(v, 80, 70));
  ASSERT_EQ(m->getSourceView(), &v->ob);
  t_object *own = m->getMagnifierView();
  ASSERT_NE(own, nullptr);
  auto *ownView = zel::patcherview::asView(own);
  ASSERT_NE(ownView, nullptr);
  EXPECT_EQ(ownView->window, nullptr) << "a window-less view";
  EXPECT_EQ(m->getLens().getContentComponent(), ownView->canvas);
  ui::pump(50);
  const auto r = visibleRect(own);
  // The point 80, 70 sits in the middle of the lens, so the picture starts at 30, 20.
  EXPECT_NEAR(r[0], 80 - 50, 1.5);
  EXPECT_NEAR(r[1], 70 - 50, 1.5);
  EXPECT_NEAR(r[2], 100, 1.5);
  EXPECT_NEAR(r[3], 100, 1.5);
  EXPECT_NEAR(patcherview_get_zoomfactor(own), 2.0, 0.05);
  ui::saveSnapshotIfAsked(*m, "magnifier_box");

  // The same canvas keeps the view and only moves the picture.
  pointerTo(onCanvas(v, 150, 120));
  EXPECT_EQ(m->getMagnifierView(), own);
  EXPECT_NEAR(visibleRect(own)[0], 100, 1.5);

  // The magnifier's own view and a point over nothing change nothing.
  pointerTo(m->getScreenBounds().getCentre());
  EXPECT_EQ(m->getMagnifierView(), own);
  // This point lies outside both the source window, which starts at 300, 300, and the magnifier,
  // which covers 20 to 220.
  pointerTo({5, 5});
  EXPECT_EQ(m->getMagnifierView(), own);
}

TEST_F(Magnifier, SkipsViewsWithoutToolbarAndOwnersThatRefuse) {
  t_object *p = patcher();
  box(p, 60, 60);
  t_patcherview *plain = shown(p, {300, 300, 300, 200});
  object_attr_setsym(&plain->ob, gensym("toolbarid"), gensym(""));
  auto *refusing = static_cast<Owner *>(object_alloc(ownerClass()));
  refusing->allow = 0;
  t_object *q = patcher();
  box(q, 60, 60);
  t_patcherview *owned = shown(q, {650, 300, 300, 200}, &refusing->ob);
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  // Under the magnifier only: the pointer's moves change nothing here.
  m->setMode(3);
  m->setTopLeftPosition(20, 20);
  m->updateWithScreenPosition(onCanvas(plain, 50, 50));
  EXPECT_EQ(m->getMagnifierView(), nullptr);
  m->updateWithScreenPosition(onCanvas(owned, 50, 50));
  EXPECT_EQ(m->getMagnifierView(), nullptr);
  // The same point is accepted once the owner agrees, which shows that the refusal above came from
  // its answer and not from the place.
  refusing->allow = 1;
  m->updateWithScreenPosition(onCanvas(owned, 50, 50));
  EXPECT_EQ(m->getSourceView(), &owned->ob);
  // Handed to TearDown, which frees it after the patcher whose view it owns.
  others_.push_back(&refusing->ob);
}

TEST_F(Magnifier, ModesDecideWhenThePictureFollows) {
  t_object *p = patcher();
  box(p, 60, 60);
  t_patcherview *v = shown(p, {300, 300, 400, 300});
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  m->setTopLeftPosition(20, 20);
  juce::Component &content = *v->canvas->getContentComponent();

  // Mode 1: every move over the canvas.
  pointerTo(onCanvas(v, 100, 100));
  ASSERT_NE(m->getMagnifierView(), nullptr);
  EXPECT_NEAR(visibleRect(m->getMagnifierView())[0], 50, 1.5);

  // Mode 2 through the settings menu: only with Alt held.
  PatcherMagnifierComponent::setMenuChooser([](const juce::PopupMenu &menu) {
    // The chooser stands in for the popup menu: it is given the menu that would be shown, and its
    // return value is the item picked. Here 2 leads to mode 2.
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) items.push_back(it.getItem().text.toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Magnify Under Cursor", "Magnify Under Cursor (Option Down)",
                                               "Magnify Under Magnifier"}));
    return 2;
  });
  m->settingsButtonClicked();
  EXPECT_EQ(m->getMode(), 2);
  pointerTo(onCanvas(v, 200, 150));
  // Without Alt the picture stays at the 50 it had in mode 1. The next move goes on to 210, so
  // that there is a real move to report with the key down, and 210 minus 50 is 160.
  EXPECT_NEAR(visibleRect(m->getMagnifierView())[0], 50, 1.5);
  pointerTo(onCanvas(v, 210, 150), true);
  EXPECT_NEAR(visibleRect(m->getMagnifierView())[0], 160, 1.5);

  // Mode 3: what lies under the magnifier's centre; dragging it by the
  // handle moves it and the picture, a press elsewhere never moves it.
  m->setMode(3);
  // Taking half the size off the point puts the magnifier's centre over canvas point 40, 40. Then
  // 40 minus 50 gives -10: the picture may start left of the canvas origin.
  m->setTopLeftPosition(onCanvas(v, 40, 40) - juce::Point<int>(100, 100));
  m->updateWithScreenPosition(m->getScreenBounds().getCentre());
  EXPECT_NEAR(visibleRect(m->getMagnifierView())[0], -10, 1.5);
  const juce::Point<int> before = m->getScreenPosition();
  const juce::Point<int> handle(190, 160);
  ASSERT_TRUE(m->getHandlePath().contains(handle.toFloat()));
  // The drag is 30 to the right and 20 down, so the centre goes from 40 to 70 and the picture
  // starts at 20. The assert above keeps a changed handle shape from turning this into a press
  // elsewhere.
  ui::mouseMove(*m, handle, {});
  ui::mouseDown(*m, handle);
  ui::mouseMove(*m, handle + juce::Point<int>(30, 20), juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*m, handle + juce::Point<int>(30, 20));
  EXPECT_EQ(m->getScreenPosition(), before + juce::Point<int>(30, 20));
  EXPECT_NEAR(visibleRect(m->getMagnifierView())[0], 20, 1.5);

  const juce::Point<int> placed = m->getScreenPosition();
  ui::mouseMove(content, {300, 250}, {});
  ui::mouseDown(content, {300, 250});
  ui::mouseMove(content, {320, 260}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(content, {320, 260});
  EXPECT_EQ(m->getScreenPosition(), placed);
}

TEST_F(Magnifier, SelectionPresentationAndLockFollowBothWays) {
  t_object *p = patcher();
  t_object *a = box(p, 60, 60);
  t_object *b = box(p, 160, 60);
  t_patcherview *v = shown(p, {300, 300, 400, 300});
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  // Under the magnifier only: the pointer's moves change nothing here.
  m->setMode(3);
  m->setTopLeftPosition(20, 20);
  m->updateWithScreenPosition(onCanvas(v, 80, 70));
  t_object *own = m->getMagnifierView();
  ASSERT_NE(own, nullptr);

  t_atom one;
  atom_setobj(&one, a);
  patcherview_addboxestoselection(&v->ob, 1, &one);
  EXPECT_TRUE(selected(own, a));
  // Clearing through the magnifier's view has to reach the source too, or a would still be
  // selected there when it is checked below.
  patcherview_deselectall(own);
  atom_setobj(&one, b);
  patcherview_addboxestoselection(own, 1, &one);
  EXPECT_TRUE(selected(&v->ob, b));
  EXPECT_FALSE(selected(&v->ob, a));

  // Each change is made on one side and read on the other; locking starts from the source,
  // presentation from the magnifier's view.
  patcherview_set_locked(&v->ob, 1);
  EXPECT_EQ(patcherview_get_locked(own), 1);
  patcherview_set_locked(own, 0);
  EXPECT_EQ(patcherview_get_locked(&v->ob), 0);
  patcherview_set_presentation(own, 1);
  EXPECT_EQ(patcherview_get_presentation(&v->ob), 1);
  patcherview_set_presentation(&v->ob, 0);
  EXPECT_EQ(patcherview_get_presentation(own), 0);
}

TEST_F(Magnifier, HidingTheSourceEmptiesTheLensUntilAnotherPatcher) {
  t_object *p = patcher();
  box(p, 60, 60);
  t_patcherview *v = shown(p, {300, 300, 300, 200});
  t_object *q = patcher();
  box(q, 60, 60);
  t_patcherview *w = shown(q, {650, 300, 300, 200});
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  // Under the magnifier only: the pointer's moves change nothing here.
  m->setMode(3);
  m->setTopLeftPosition(20, 20);
  m->updateWithScreenPosition(onCanvas(v, 80, 70));
  ASSERT_NE(m->getMagnifierView(), nullptr);
  // Hiding has to empty the view, the lens and the current canvas with no pointer move in between.
  // The second window then shows that the magnifier still picks up a new source.
  patcherview_set_visible(&v->ob, 0);
  EXPECT_EQ(m->getMagnifierView(), nullptr);
  EXPECT_EQ(m->getLens().getContentComponent(), nullptr);
  EXPECT_EQ(m->getCurrentCanvas(), nullptr);
  m->updateWithScreenPosition(onCanvas(w, 80, 70));
  EXPECT_EQ(m->getSourceView(), &w->ob);
}

TEST_F(Magnifier, ClosingTheSourceWindowStillClosesItsPatcher) {
  t_object *p = patcher();
  box(p, 60, 60);
  t_patcherview *v = shown(p, {300, 300, 300, 200});
  magnifier_toggle();
  PatcherMagnifierComponent *m = mag();
  // Under the magnifier only: the pointer's moves change nothing here.
  m->setMode(3);
  m->setTopLeftPosition(20, 20);
  m->updateWithScreenPosition(onCanvas(v, 80, 70));
  ASSERT_NE(m->getMagnifierView(), nullptr);
  auto *watch = static_cast<Watch *>(object_alloc(watchClass()));
  watch->freed = false;
  object_attach_byptr_register(watch, p, gensym("nobox"));
  // Another window would make closing this one ask nothing; the magnifier's
  // view is no window.
  short answer = -1;
  char text[256] = "";
  // The answer starts at -1, so a 0 can come only from this call.
  object_method(&v->ob, gensym("okclose"), text, &answer);
  EXPECT_EQ(answer, 0) << "the save question is asked";
  object_method(&v->ob, gensym("close"));
  ui::pump(50);
  EXPECT_TRUE(watch->freed) << "the patcher went with its only window";
  // TearDown frees what is in patchers_, so a patcher already gone is taken off the list.
  // Otherwise the watch lets go of p before it is freed itself.
  if (watch->freed) patchers_.clear();
  else object_detach_byptr(watch, p);
  freeobject(&watch->ob);
  EXPECT_EQ(m->getMagnifierView(), nullptr);
  EXPECT_EQ(m->getCurrentCanvas(), nullptr);
  // The next move finds nothing there and does not crash.
  m->updateWithScreenPosition({450, 400});
  // The point 450, 400 lies where the closed window was, 300 to 600 across and 300 to 500 down, so
  // a canvas still remembered there would be found.
  EXPECT_EQ(m->getMagnifierView(), nullptr);
}

}  // namespace
