// Real pages in the browser components under Xvfb: off-screen pixels,
// clicks, typing and select lists through the components, the transparent
// mode, and an on-screen page in the embedded plug's pixels.
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "tests/web/x_pixels.h"
#include "web/CefComponent.h"
#include "web/CefComponentOffscreen.h"
#include "web/CefJuceImageRenderer.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/web_neighbours_internal.h"
#include "platform/nativeview.h"
#include "web/webengine_testing.h"

namespace zel::test::web {
namespace {

// The t_object comes first, so the pointer from object_alloc can be used both as the object and as
// this struct. That memory is not built by a C++ constructor, so titles is a plain pointer that
// open() fills and freeOwner deletes.
struct PageOwner {
  t_object ob;
  t_atom_long rendermode;
  std::vector<std::string> *titles;
  CefComponent *component;
};

// A null title is recorded as an empty string, so each message leaves one entry for titled() to
// search.
void onTitle(PageOwner *x, const char *title) { x->titles->emplace_back(title ? title : ""); }
// Answers through the out pointer, and with null while no component is set, as when the client
// exists but open() has not yet stored the component.
void nativeWindow(PageOwner *x, void **handle) {
  if (handle) *handle = x->component ? x->component->nativeView() : nullptr;
}
void freeOwner(PageOwner *x) { delete x->titles; }

// The class is built and registered once, on the first call; later calls get the same pointer.
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("webpageowner", nullptr, reinterpret_cast<method>(freeOwner), sizeof(PageOwner), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(onTitle), "ontitlechange", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(nativeWindow), "nativewindow", atomtype_cant, 0);
    class_addattr(k,
                  attr_offset_new("rendermode", gensym("long"), 0, nullptr, nullptr, offsetof(PageOwner, rendermode)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Each test calls open() once. The owner must outlive the client, which is given its address, and
// the component is built on the raw client and renderer, so TearDown takes them apart in that
// order.
class Pages : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // A failure here skips the test body but not TearDown, which is why TearDown checks each
    // pointer before using it.
    ASSERT_EQ(zel_cef_startup(), 0);
  }
  void TearDown() override {
    // The hook is shared by the whole process. Left set, it would answer the select list in the
    // test that expects a popup menu.
    zel::web::standin::choose = nullptr;
    if (component) {
      // The component goes while the client and renderer it was built on are still alive; only
      // then is the browser closed.
      component.reset();
      if (client) {
        client->CloseBrowser();
        // Messages are pumped until the browser is gone, for five seconds at most. The result is
        // ignored, so a slow close does not fail the test by itself.
        ui::pumpUntil([this] { return client->browser() == nullptr; }, 5000);
      }
    }
    // Gives back the reference taken by AddRef in open().
    if (client) client->Release();
    if (renderer) renderer->Release();
    // Freed last, since titles may be recorded in it for as long as the client lives; this also
    // runs freeOwner.
    if (owner) object_free(owner);
    WebTest::TearDown();
  }

  // A component of an owner in this mode, shown in a window of its size.
  void open(t_atom_long mode, const char *page, juce::Component *parent = nullptr) {
    owner = static_cast<PageOwner *>(object_alloc(ownerClass()));
    owner->rendermode = mode;
    owner->titles = new std::vector<std::string>();
    renderer = new CefJuceImageRenderer();
    client = new ZelCefClient(renderer, &owner->ob);
    client->AddRef();
    component = std::make_unique<CefComponent>(client, renderer);
    owner->component = component.get();
    // Mode 1 is the on-screen one. Modes 0 and 2 both render off-screen and differ only in the
    // background colour below.
    component->setRenderOffscreen(mode != 1);
    component->setBackgroundColour(mode == 2 ? juce::Colours::transparentWhite : juce::Colours::white);
    // With a parent, the component fills that window as a child, so whatever the parent paints
    // lies behind the page.
    if (parent) {
      parent->addAndMakeVisible(*component);
      component->setBounds(0, 0, 240, 160);
      ui::showOnDesktop(*parent, {40, 40, 240, 160});
    } else {
      ui::showOnDesktop(*component, {40, 40, 240, 160});
    }
    component->loadUrl(fixtureUri(page));
  }

  // Searches all titles so far, not just the latest: one that was soon replaced still counts, and
  // one recorded before the call succeeds at once.
  bool titled(const std::string &t) {
    return ui::pumpUntil(
        [&] {
          for (const std::string &s : *owner->titles)
            if (s == t) return true;
          return false;
        },
        10000);
  }

  // Looks at the renderer's own image, not the screen, and wants the exact colour. Validity and
  // size are tested first, because the image may be missing or smaller than the point until a
  // frame arrives.
  bool painted(uint32_t argb, int x, int y) {
    return ui::pumpUntil(
        [&] {
          const juce::Image &im = renderer->image();
          return im.isValid() && x < im.getWidth() && y < im.getHeight() && im.getPixelAt(x, y).getARGB() == argb;
        },
        10000);
  }

  // Null when the child is of another kind, so callers must check it.
  CefComponentOffscreen *offscreen() { return dynamic_cast<CefComponentOffscreen *>(component->child()); }

  void clickAt(int x, int y) {
    CefComponentOffscreen *c = offscreen();
    // This leaves clickAt only, not the calling test, which then fails when the expected title
    // does not come.
    ASSERT_NE(c, nullptr);
    ui::click(*c, {x, y});
    ui::pump(50);
  }

  PageOwner *owner = nullptr;
  CefJuceImageRenderer *renderer = nullptr;
  ZelCefClient *client = nullptr;
  std::unique_ptr<CefComponent> component;
};

TEST_F(Pages, ARedPageShowsRed) {
  open(0, "red.html");
  ASSERT_TRUE(painted(0xFFFF0000u, 120, 80));
  EXPECT_EQ(renderer->image().getWidth(), 240);
  // The image is already red here, but the component may not have repainted from it; the snapshot
  // needs that repaint.
  ui::pump(100);
  const juce::Image shot = ui::snapshot(*component);
  EXPECT_EQ(shot.getPixelAt(120, 80).getARGB(), 0xFFFF0000u);
  EXPECT_EQ(shot.getPixelAt(3, 3).getARGB(), 0xFFFF0000u);
  ui::saveSnapshotIfAsked(*component, "web_offscreen_red");
}

TEST_F(Pages, AClickOnAButtonChangesTheTitle) {
  open(0, "input.html");
  ASSERT_TRUE(titled("ready"));
  // The title can be set before any frame is painted, so both are awaited before clicking.
  ASSERT_TRUE(ui::pumpUntil([&] { return renderer->image().isValid(); }, 10000));
  clickAt(50, 30);
  EXPECT_TRUE(titled("clicked"));
}

TEST_F(Pages, TypedKeysArriveInATextField) {
  open(0, "input.html");
  ASSERT_TRUE(titled("ready"));
  ASSERT_TRUE(ui::pumpUntil([&] { return renderer->image().isValid(); }, 10000));
  clickAt(60, 82);
  CefComponentOffscreen *c = offscreen();
  ASSERT_NE(c, nullptr);
  // The keys go straight to the component, past the window system, so the test does not depend on
  // the window having keyboard focus. The click before has put the page's focus in the field.
  c->keyPressed(juce::KeyPress('h', {}, 'h', false, static_cast<int>(ui::xKeycode("h"))));
  c->keyPressed(juce::KeyPress('i', {}, 'i', false, static_cast<int>(ui::xKeycode("i"))));
  EXPECT_TRUE(titled("typed:hi"));
}

TEST_F(Pages, ASelectListIsChosenFromTheProgramsList) {
  // Static so that the lambda can reach it without a capture, and cleared because it keeps its
  // value if the test is repeated.
  static std::vector<std::string> offered;
  offered.clear();
  zel::web::standin::choose = [](const CefRect &, const std::vector<std::string> &items, int) {
    offered = items;
    // Counted from zero: 2 picks "three" out of one, two, three.
    return 2;
  };
  open(0, "input.html");
  ASSERT_TRUE(titled("ready"));
  ASSERT_TRUE(ui::pumpUntil([&] { return renderer->image().isValid(); }, 10000));
  clickAt(60, 122);
  EXPECT_TRUE(titled("chose:three"));
  EXPECT_EQ(offered, (std::vector<std::string>{"one", "two", "three"}));
}

// Picks the menu's item by keys on the menu window, as a person would.
void pickMenuItemByKeys(int downs) {
  // Must be called before the click that opens the menu, so the keys are already on their way if
  // the click does not return until the menu closes. If no menu is up after 400 ms, no key is sent
  // and the test fails on the missing title.
  juce::Timer::callAfterDelay(400, [downs] {
    juce::ComponentPeer *menu = nullptr;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
      juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i);
      if (peer && peer->getComponent().getName() == "menu") menu = peer;
    }
    if (!menu) return;
    for (int i = 0; i < downs; ++i) menu->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    menu->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
}

TEST_F(Pages, ASelectListOpensAJucePopupMenuWhoseChoiceChangesThePage) {
  open(0, "input.html");
  ASSERT_TRUE(titled("ready"));
  ASSERT_TRUE(ui::pumpUntil([&] { return renderer->image().isValid(); }, 10000));
  // The menu opens with nothing highlighted: three steps down is "three".
  pickMenuItemByKeys(3);
  clickAt(60, 122);
  EXPECT_TRUE(titled("chose:three"));
}

struct FrameCounter : CefJuceImageRendererListener {
  int frames = 0;
  juce::Rectangle<int> lastArea;
  void painted(CefJuceImageRenderer &, const juce::RectangleList<int> &dirty) override {
    ++frames;
    // One rectangle around everything dirty in the latest frame; earlier frames are overwritten.
    lastArea = dirty.getBounds();
  }
};

TEST_F(Pages, AnAnimatedPageIsPaintedAtMostThirtyTimesASecondAndOnlyWhereItChanged) {
  open(0, "animated.html");
  ASSERT_TRUE(ui::pumpUntil([&] { return renderer->image().isValid(); }, 10000));
  // The counter lives on the stack, so it is removed before any check could end the test. The wait
  // above keeps the page's first frame out of the count.
  FrameCounter counter;
  renderer->addListener(&counter);
  ui::pump(1000);
  renderer->removeListener(&counter);
  EXPECT_GE(counter.frames, 3);
  // Thirty a second, with two to spare because the second measured need not line up with the
  // frames.
  EXPECT_LE(counter.frames, 32);
  // The animated square, not the whole page.
  EXPECT_LT(counter.lastArea.getWidth(), 240);
}

// Also the case of a plug resized just before its component goes: JUCE's
// resize call posted for the embedding must not outlive it.
TEST_F(Pages, SwitchingTheModeClosesTheBrowserAndLoadsAgainInTheNewMode) {
  open(0, "red.html");
  ASSERT_TRUE(painted(0xFFFF0000u, 120, 80));
  ASSERT_NE(client->browser(), nullptr);
  owner->rendermode = 1;
  component->setRenderOffscreen(false);
  // The new view may take the old one's address: its kind tells them apart.
  ZelWebViewInfo info{};
  // The browser may be null between the old view's closing and the new one's opening, so it is
  // tested before its info is asked for.
  ASSERT_TRUE(ui::pumpUntil(
      [&] { return client->browser() && zel::web::engine().view_info(client->browser(), &info) == 0 && !info.offscreen; },
      10000));
  // A count of one shows that the old view was closed and not left beside the new one.
  EXPECT_EQ(zel::web::engine().view_count(), 1);
  EXPECT_EQ(ZelCefClient::s_browserInstanceCount, 1);
  ASSERT_TRUE(ui::pumpUntil([&] { return zel::platform::nativeview::window(component->nativeView()) != 0; }, 10000));
}

class Backdrop : public juce::Component {
 public:
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colour(0xFF00FF00u)); }
};

TEST_F(Pages, TheTransparentModeShowsTheWindowBehind) {
  // Destroyed before TearDown deletes the component; a JUCE parent only detaches its children, so
  // the component is not deleted twice.
  Backdrop backdrop;
  open(2, "transparent.html", &backdrop);
  ASSERT_TRUE(painted(0xFF0000FFu, 10, 10));
  ui::pump(100);
  const juce::Image shot = ui::snapshot(backdrop);
  EXPECT_EQ(shot.getPixelAt(10, 10).getARGB(), 0xFF0000FFu);
  // The page is blue at (10, 10) but paints nothing here, so the backdrop's green must come
  // through.
  EXPECT_EQ(shot.getPixelAt(150, 100).getARGB(), 0xFF00FF00u);
  ui::saveSnapshotIfAsked(backdrop, "web_offscreen_transparent");
}

TEST_F(Pages, AnOnScreenPageShowsInThePlugsPixels) {
  open(1, "red.html");
  ASSERT_TRUE(ui::pumpUntil([&] { return zel::platform::nativeview::window(component->nativeView()) != 0; }, 10000));
  const unsigned long plug = zel::platform::nativeview::window(component->nativeView());
  // Reads the X window itself, since this mode is meant to show in the plug's window and not in
  // the renderer's image.
  EXPECT_TRUE(ui::pumpUntil([&] { return windowPixel(plug, 100, 60) == 0xFFFF0000u; }, 10000))
      << std::hex << windowPixel(plug, 100, 60);
  if (const char *folder = std::getenv("ZEL_UI_SNAPSHOTS")) {
    const std::string cmd = std::string("import -window root '") + folder + "/web_onscreen_red.png' 2>/dev/null";
    (void)std::system(cmd.c_str());
  }
}

}  // namespace
}  // namespace zel::test::web
