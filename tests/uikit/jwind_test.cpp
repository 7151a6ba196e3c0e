// The window object and its top-level window under Xvfb (no window manager,
// so a window's bounds are its content rectangle): creation, attributes,
// placement, the constrainer, recreation, activation, the window list and
// untitled names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/ZelApplication.h"
#include "kernel/files/loader_internal.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "tests/support/ui_x11.h"
#include "tests/uikit/jwind_testing.h"

namespace zel::test::jw {
namespace {

namespace ui = zel::test::ui;

struct Content : juce::Component {
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::darkseagreen); }
};

juce::Rectangle<int> usable() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea; }

class Jwind : public Windows {};

TEST_F(Jwind, MadeWithoutAnObjectAsFirstArgumentGivesNull) {
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 0, nullptr), nullptr);
  t_atom a;
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a), nullptr);
  atom_setsym(&a, gensym("owner"));
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a), nullptr);
}

TEST_F(Jwind, ForwardedAttributesReadAndWriteTheOwner) {
  TestOwner *o = make();
  EXPECT_EQ(object_attr_setsym(wind(o), gensym("title"), gensym("Mixer")), KERR_NONE);
  EXPECT_EQ(o->title, gensym("Mixer"));
  o->dirty = 1;
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("dirty")), 1);
  o->filepath = gensym("/tmp/a.zelpat");
  EXPECT_EQ(object_attr_getsym(wind(o), gensym("filepath")), gensym("/tmp/a.zelpat"));
  EXPECT_EQ(object_attr_getobj(wind(o), gensym("assoc")), &o->ob);

  // Without an owner every forwarded attribute fails with -1.
  TestOwner *gone = make();
  t_jwind *w = jw(gone);
  object_detach_byptr(w, w->owner);
  w->owner = w->commandtarget = nullptr;
  w->window->forgetOwner();
  for (const char *name : {"title", "dirty", "visible", "filepath", "listwindow", "hashorizscroll", "hasvertscroll"}) {
    SCOPED_TRACE(name);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(w, gensym(name), &ac, &av), -1);
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(object_attr_setvalueof(w, gensym(name), 1, &one), -1);
  }
}

TEST_F(Jwind, WindowAttributesFailWithoutATopLevelWindow) {
  TestOwner *o = make();
  t_jwind *w = jw(o);
  std::unique_ptr<ZelTopLevelWindow> keep(w->window);
  w->window = nullptr;
  for (const char *name : {"hasgrow", "hastitlebar", "floating", "rect", "size", "refcount", "ishud"}) {
    SCOPED_TRACE(name);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(w, gensym(name), &ac, &av), -1);
  }
  double r[4];
  EXPECT_EQ((long)(intptr_t)object_method(w, gensym("getrect"), r), 0);
  w->window = keep.release();
}

TEST_F(Jwind, StyleAttributesReadTheirBits) {
  TestOwner *o = make();
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hastitlebar")), 8);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hasgrow")), 1);
  EXPECT_EQ((long)(intptr_t)object_method(wind(o), gensym("canclose")), 128);
  object_attr_setlong(wind(o), gensym("hasclose"), 0);
  EXPECT_EQ((long)(intptr_t)object_method(wind(o), gensym("canclose")), 0);
}

TEST_F(Jwind, RectAndSizeSetTheWindowFromAContentRectangle) {
  TestOwner *o = make({200, 150, 320, 240});
  object_method(wind(o), gensym("vis"));
  EXPECT_EQ(tlw(o).getBounds(), juce::Rectangle<int>(200, 150, 320, 240)) << "no frame under Xvfb";
  double r[4] = {0, 0, 0, 0};
  EXPECT_EQ((long)(intptr_t)object_method(wind(o), gensym("getrect"), r), -1);
  EXPECT_EQ(r[0], 200);
  EXPECT_EQ(r[3], 240);
  EXPECT_EQ((long)(intptr_t)object_method(wind(o), gensym("getrect"), nullptr), 0);

  const double rect[4] = {10.4, 20.6, 400.5, 300.2};
  object_attr_setdouble_array(wind(o), gensym("rect"), 4, rect);
  EXPECT_EQ(tlw(o).getBounds(), juce::Rectangle<int>(10, 21, 401, 300));
  const double size[2] = {250.4, 180.6};
  object_attr_setdouble_array(wind(o), gensym("size"), 2, size);
  EXPECT_EQ(tlw(o).getBounds(), juce::Rectangle<int>(10, 21, 250, 181));
}

TEST_F(Jwind, WindowsWithoutSavedPositionsTakeCascadeSlots) {
  const juce::Point<int> corner = usable().getTopLeft();
  TestOwner *a = make({0, 0, 200, 100}), *b = make({0, 0, 200, 100}), *c = make({0, 0, 200, 100});
  EXPECT_EQ(tlw(a).getPosition(), corner + juce::Point<int>(25, 47));
  EXPECT_EQ(tlw(b).getPosition(), corner + juce::Point<int>(50, 72));
  EXPECT_EQ(tlw(c).getPosition(), corner + juce::Point<int>(75, 97));
  tlw(a).setTopLeftPosition(400, 400);
  TestOwner *d = make({0, 0, 200, 100});
  EXPECT_EQ(tlw(d).getPosition(), corner + juce::Point<int>(25, 47)) << "a moved window gives its slot back";

  TestOwner *e = make({0, 10, 200, 100});
  EXPECT_EQ(tlw(e).getPosition(), juce::Point<int>(0, 10)) << "only x and y both 0 mean no position";
}

TEST_F(Jwind, AWindowWhoseTitleStripIsAlmostOffEveryDisplayComesBack) {
  const juce::Rectangle<int> area = usable();
  TestOwner *far = make({100, 100, 300, 200}), *near = make({100, 100, 300, 200});
  object_method(wind(far), gensym("vis"));
  object_method(wind(near), gensym("vis"));
  tlw(far).setTopLeftPosition(area.getRight() - 40, 300);
  tlw(near).setTopLeftPosition(area.getRight() - 60, 300);
  object_method(wind(far), gensym("moveifoffdisplay"));
  object_method(wind(near), gensym("moveifoffdisplay"));
  EXPECT_EQ(tlw(far).getPosition(), area.getTopLeft() + juce::Point<int>(100, 100));
  EXPECT_EQ(tlw(near).getPosition(), juce::Point<int>(area.getRight() - 60, 300));
}

TEST_F(Jwind, WindowsOffTheMainDisplayCascadeOntoIt) {
  const juce::Rectangle<int> area = usable();
  TestOwner *a = make({100, 100, 300, 200}), *b = make({100, 100, 300, 200}), *c = make({300, 300, 300, 200});
  for (TestOwner *o : {a, b, c}) object_method(wind(o), gensym("vis"));
  tlw(a).setTopLeftPosition(area.getRight() + 500, 200);
  object_method(wind(a), gensym("movetomainscreen"));
  EXPECT_EQ(tlw(a).getPosition(), area.getTopLeft() + juce::Point<int>(100, 100));

  tlw(a).setTopLeftPosition(-2000, 200);
  tlw(b).setTopLeftPosition(area.getRight() + 10, 200);
  jwind_moveallwindowstomaindisplay();
  // No frame without a window manager: the title height counts as 75.
  EXPECT_EQ(tlw(a).getPosition(), area.getTopLeft() + juce::Point<int>(100, 100));
  EXPECT_EQ(tlw(b).getPosition(), area.getTopLeft() + juce::Point<int>(175, 175));
  EXPECT_EQ(tlw(c).getPosition(), juce::Point<int>(300, 300)) << "a window on the display stays";
}

// A frame with a toolbar of 30 pixels above its canvas.
struct ToolbarFrame : PatcherFrameComponent {
  juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(juce::Rectangle<int> f) const override {
    return f.withTrimmedTop(30);
  }
  juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> c) const override {
    return c.withTop(c.getY() - 30);
  }
};

TEST_F(Jwind, TheConstrainerLimitsTheCanvasAlongTheDraggedEdge) {
  ToolbarFrame frame;
  TestOwner *o = newOwner({100, 100, 400, 400});
  owners.push_back(o);
  o->state->component = &frame;
  o->state->frame = &frame;
  object_method(wind(o), gensym("updatecomponent"));
  object_method(wind(o), gensym("vis"));
  t_atom limits[2];
  atom_setlong(limits, 50);
  atom_setlong(limits + 1, 200);
  t_atom verb[3] = {};
  atom_setsym(verb, gensym("constrain"));
  verb[1] = limits[0];
  verb[2] = limits[1];
  typedmess(wind(o), gensym("window"), 3, verb);
  PatcherBoundsConstrainer &k = tlw(o).getPatcherConstrainer();
  EXPECT_EQ(k.getMinimumHeight(), 200);

  const juce::Rectangle<int> before = tlw(o).getBounds();
  juce::Rectangle<int> proposed = before.withTop(before.getY() + 300);  // canvas would be 70 high
  k.checkBounds(proposed, before, {}, true, false, false, false);
  EXPECT_EQ(proposed.getBottom(), before.getBottom()) << "the bottom edge stays";
  EXPECT_EQ(proposed.getHeight(), 230) << "canvas 200 plus the toolbar";

  juce::Rectangle<int> moved = before.translated(-5000, 0);
  k.checkBounds(moved, before, {}, false, false, false, false);
  EXPECT_EQ(moved, before.translated(-5000, 0)) << "a plain move is never limited";
}

TEST_F(Jwind, AContentThatIsNoFrameGetsJucesOwnLimits) {
  Content plain;
  TestOwner *o = newOwner({100, 100, 400, 400});
  owners.push_back(o);
  o->state->frame = &plain;
  object_method(wind(o), gensym("updatecomponent"));
  PatcherBoundsConstrainer &k = tlw(o).getPatcherConstrainer();
  EXPECT_EQ(k.getMinimumWidth(), 50);
  EXPECT_EQ(k.getMaximumHeight(), 32768);
  juce::Rectangle<int> tiny(100, 100, 10, 10);
  k.checkBounds(tiny, {100, 100, 400, 400}, {0, 0, 4000, 4000}, false, false, true, true);
  EXPECT_EQ(tiny.getWidth(), 50);
  EXPECT_EQ(tiny.getHeight(), 50);
}

TEST_F(Jwind, SeveralLookChangesBetweenDisableAndEnableRecreateOnce) {
  TestOwner *o = make();
  object_method(wind(o), gensym("vis"));
  auto *peer = tlw(o).getPeer();
  int marker = 0;
  peer->eventContextParam = &marker;
  peer->setInhibitOsBoundsConstraints(true);
  const int before = tlw(o).getNativeWindowCount();
  tlw(o).setRecreateDisabled(true);
  object_attr_setlong(wind(o), gensym("floating"), 1);
  object_attr_setlong(wind(o), gensym("hastitlebar"), 0);
  EXPECT_EQ(tlw(o).getNativeWindowCount(), before);
  tlw(o).setRecreateDisabled(false);
  EXPECT_EQ(tlw(o).getNativeWindowCount(), before + 1);
  EXPECT_EQ(count(o, "recreate_invis"), 1);
  EXPECT_EQ(count(o, "recreate_vis"), 1);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("floating")), 1);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hastitlebar")), 0);
  ASSERT_NE(tlw(o).getPeer(), nullptr);
  EXPECT_EQ(tlw(o).getPeer()->eventContextParam, &marker);
  EXPECT_TRUE(tlw(o).getPeer()->getInhibitOsBoundsConstraints());
  EXPECT_TRUE(tlw(o).isVisible());
}

TEST_F(Jwind, AHalfTransparentOwnerColourIsOpaqueUnderATitleBar) {
  TestOwner *o = make();
  const double half[4] = {0.2, 0.4, 0.6, 0.5};
  std::memcpy(o->bgcolor, half, sizeof half);
  EXPECT_TRUE(tlw(o).getOwnerBackgroundColor().isOpaque());
  o->transparent = 1;
  EXPECT_FLOAT_EQ(tlw(o).getOwnerBackgroundColor().getFloatAlpha(), 128 / 255.0f);
  o->transparent = 0;
  object_attr_setlong(wind(o), gensym("hastitlebar"), 0);
  EXPECT_FALSE(tlw(o).getOwnerBackgroundColor().isOpaque()) << "a plain border may be transparent";
}

TEST_F(Jwind, FullScreenLiftsFloatingPlainBorderAndFixedSizeAndPutsThemBack) {
  TestOwner *o = make();
  TestOwner *listener = make();
  object_attach_byptr_register(listener, &o->ob, gensym("nobox"));
  object_method(wind(o), gensym("vis"));
  object_attr_setlong(wind(o), gensym("floating"), 1);
  object_attr_setlong(wind(o), gensym("hastitlebar"), 0);
  object_attr_setlong(wind(o), gensym("hasgrow"), 0);
  object_attr_setlong(wind(o), gensym("fullscreen"), 1);
  object_attr_setlong(wind(o), gensym("fullscreen"), 1);  // asked twice: the saved look stays
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("fullscreen")), 1);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("zoomed")), 1);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("floating")), 0);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hastitlebar")), 8);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hasgrow")), 1);
  EXPECT_EQ(jwind_canfullscreen(), 0);
  EXPECT_TRUE(heard(listener, "notify:fullscreen_entered")) << "the owner's clients hear it";
  object_attr_setlong(wind(o), gensym("fullscreen"), 0);
  EXPECT_TRUE(heard(listener, "notify:fullscreen_exited"));
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("fullscreen")), 0);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("floating")), 1);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hastitlebar")), 0);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hasgrow")), 0);
  EXPECT_EQ(jwind_canfullscreen(), 1);
  object_detach_byptr(listener, &o->ob);
}

TEST_F(Jwind, OwnerTitleAndDirtyNotificationsUpdateTheWindow) {
  TestOwner *o = make();
  object_attr_setsym(&o->ob, gensym("title"), gensym("Drums"));
  EXPECT_EQ(tlw(o).getName(), "Drums");
  EXPECT_FALSE(tlw(o).isDocumentEditedShown());
  object_attr_setlong(&o->ob, gensym("dirty"), 1);
  EXPECT_TRUE(tlw(o).isDocumentEditedShown());
}

// X11 has no edited hint of its own: the native title carries a leading
// "*" while the document is edited, and the window's name stays the title.
TEST_F(Jwind, AnEditedDocumentIsMarkedInTheNativeTitle) {
  TestOwner *o = make();
  object_attr_setsym(&o->ob, gensym("title"), gensym("Drums"));
  const unsigned long x = ui::xWindowOf(tlw(o));
  ASSERT_NE(x, 0u);
  // The toolkit's requests reach the server with its next round trip.
  auto title = [x] {
    juce::Desktop::getInstance().getMousePosition();
    return ui::windowName(x);
  };
  EXPECT_TRUE(ui::pumpUntil([&] { return title() == "Drums"; })) << title();
  object_attr_setlong(&o->ob, gensym("dirty"), 1);
  EXPECT_TRUE(ui::pumpUntil([&] { return title() == "*Drums"; })) << title();
  EXPECT_EQ(tlw(o).getName(), "Drums");
  object_attr_setsym(&o->ob, gensym("title"), gensym("Bass"));  // a new title keeps the mark
  EXPECT_TRUE(ui::pumpUntil([&] { return title() == "*Bass"; })) << title();
  object_attr_setlong(&o->ob, gensym("dirty"), 0);
  EXPECT_TRUE(ui::pumpUntil([&] { return title() == "Bass"; })) << title();
}

TEST_F(Jwind, ActivationSetsTheApplicationsActiveWindows) {
  Content content;
  content.setWantsKeyboardFocus(true);  // as a canvas does; the window itself never wants it
  TestOwner *o = make();
  o->state->component = &content;
  object_method(wind(o), gensym("vis"));
  ASSERT_TRUE(ui::pumpUntil([&] { return jw(o)->active == 1; }));
  EXPECT_EQ(object_attr_getobj(app(), gensym("activewindow")), wind(o));
  EXPECT_EQ(object_attr_getobj(app(), gensym("activenonfloatingwindow")), wind(o));
  EXPECT_TRUE(heard(o, "activate:1"));
  EXPECT_EQ(jwind_getactive(), wind(o));
  ui::saveSnapshotIfAsked(tlw(o), "jwind_active");

  Content second;
  second.setWantsKeyboardFocus(true);
  TestOwner *p = make({300, 300, 300, 200});
  p->state->component = &second;
  object_attr_setlong(wind(p), gensym("floating"), 1);
  object_method(wind(p), gensym("vis"));
  ASSERT_TRUE(ui::pumpUntil([&] { return jw(p)->active == 1; }));
  EXPECT_EQ(jw(o)->active, 0);
  EXPECT_TRUE(heard(o, "activate:0"));
  EXPECT_EQ(object_attr_getobj(app(), gensym("activewindow")), wind(p));
  EXPECT_EQ(object_attr_getobj(app(), gensym("activenonfloatingwindow")), wind(o)) << "a floating window is not it";

  object_method(wind(p), gensym("invis"));
  object_method(wind(o), gensym("bringtofront"));
  ASSERT_TRUE(ui::pumpUntil([&] { return jw(o)->active == 1; }));
  object_method(wind(o), gensym("invis"));
  EXPECT_EQ(object_attr_getobj(app(), gensym("activewindow")), nullptr) << "hiding clears it";
}

TEST_F(Jwind, ListAndOrderFollowTheScreen) {
  TestOwner *a = make({100, 100, 200, 150}), *b = make({150, 150, 200, 150}), *c = make({200, 200, 200, 150});
  for (TestOwner *o : {a, b, c}) object_method(wind(o), gensym("vis"));
  ui::pump(50);
  EXPECT_EQ(jwind_gettopwindow(), wind(c));
  EXPECT_EQ(jwind_getbottomwindow(), wind(a));
  EXPECT_EQ(object_attr_getobj(wind(c), gensym("next")), wind(b));
  EXPECT_EQ(jwind_getnext(wind(a)), nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(wind(a), gensym("next"), &ac, &av), -1) << "none below the bottom one";
  EXPECT_EQ(jwind_getprev(wind(a)), wind(b));

  typedmess(wind(c), gensym("sendwindowtoback"), 0, nullptr);
  EXPECT_EQ(jwind_getbottomwindow(), wind(c));
  EXPECT_EQ(jwind_gettopwindow(), wind(b));
  typedmess(wind(b), gensym("nextwindow"), 0, nullptr);
  EXPECT_EQ(jwind_gettopwindow(), wind(a)) << "the window below b comes to front";
  EXPECT_EQ(jwind_getbottomwindow(), wind(b));
  typedmess(wind(a), gensym("previouswindow"), 0, nullptr);
  EXPECT_EQ(jwind_gettopwindow(), wind(b)) << "front-most wraps to the back-most";

  EXPECT_EQ(jwind_getcount(), 3);
  std::vector<t_object *> visited;
  auto visit = +[](t_object *, void *arg, t_object *w) -> long {
    static_cast<std::vector<t_object *> *>(arg)->push_back(w);
    return 0;
  };
  EXPECT_EQ(jwind_iterate(nullptr, visit, &visited), 0);
  ASSERT_EQ(visited.size(), 3u);
  EXPECT_EQ(visited.front(), jwind_getat(2)) << "last index first";
  auto stop = +[](t_object *owner, void *arg, t_object *) -> long { return owner == arg ? 7 : 0; };
  EXPECT_EQ(jwind_iterate(nullptr, stop, &b->ob), 7);

  // The kernel's loader walks the same windows through the class's method.
  std::vector<t_object *> owners;
  zel::files::loader::iterateWindows(
      +[](t_object *owner, void *arg) -> long {
        static_cast<std::vector<t_object *> *>(arg)->push_back(owner);
        return 0;
      },
      &owners);
  std::sort(owners.begin(), owners.end());
  std::vector<t_object *> made{&a->ob, &b->ob, &c->ob};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(owners, made);
}

TEST_F(Jwind, ANativeHandleOfAnotherKindOfWindowFindsNothing) {
  TestOwner *o = make();
  object_method(wind(o), gensym("vis"));
  EXPECT_EQ(jwind_withnativehandle(nullptr, tlw(o).getPeer()->getNativeHandle()), wind(o));
  Content other;
  ui::showOnDesktop(other, {500, 500, 100, 100});
  EXPECT_EQ(jwind_withnativehandle(nullptr, other.getPeer()->getNativeHandle()), nullptr);
}

TEST_F(Jwind, ProcessActiveReachesEveryOwner) {
  TestOwner *a = make(), *b = make();
  juce::Component popup;
  popup.setBounds(10, 10, 40, 40);
  popup.setVisible(true);
  popup.addToDesktop(juce::ComponentPeer::windowIsTemporary);
  bool background = false;
  zel::app::focusChanged(background, false);
  EXPECT_FALSE(popup.isVisible()) << "temporary windows hide when the program goes to the background";
  zel::app::focusChanged(background, false);
  zel::app::focusChanged(background, true);
  for (TestOwner *o : {a, b}) {
    EXPECT_EQ(count(o, "processactive:0"), 1);
    EXPECT_EQ(count(o, "processactive:1"), 1);
  }
}

TEST_F(Jwind, AFreedTargetWindowIsForgotten) {
  TestOwner *o = make();
  jmenu_settargetwind(wind(o));
  EXPECT_EQ(jmenu_gettargetwind(), wind(o));
  object_free(wind(o));
  o->window = nullptr;
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
}

TEST(JwindUntitled, NamesCountUpAndRestoredNumbersAreSkipped) {
  // Each test runs in a program of its own, so the counter starts at 1.
  EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled1"));
  EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled2"));
  jwind_setuntitlednum_inuse(7);
  EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled8"));
  jwind_setuntitlednum_inuse(3);
  EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled9"));
  EXPECT_STREQ(jwind_getuntitledprefix(), "Untitled");
}

}  // namespace
}  // namespace zel::test::jw
