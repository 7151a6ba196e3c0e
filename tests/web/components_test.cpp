// The off-screen renderer and components without a web process: frames,
// popups and geometry by direct calls, input against a recording host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/ui_support.h"
#include "tests/web/recording_host.h"
#include "tests/web/web_testing.h"
#include "web/CefComponent.h"
#include "web/CefComponentOffscreen.h"
#include "web/CefJuceImageRenderer.h"
#include "web/webengine_testing.h"

namespace zel::test::web {
namespace {

// A renderer and a client held for a test.
struct Held {
  CefJuceImageRenderer *renderer = new CefJuceImageRenderer();
  ClientRef client;
  ~Held() { renderer->Release(); }
};

std::vector<uint8_t> solid(int w, int h, uint32_t argb) {
  std::vector<uint8_t> b(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < b.size(); i += 4) std::memcpy(&b[i], &argb, 4);
  return b;
}

uint32_t pixel(const juce::Image &im, int x, int y) { return im.getPixelAt(x, y).getARGB(); }

void frame(CefJuceImageRenderer &r, PaintElementType type, const std::vector<uint8_t> &b, int w, int h,
           std::vector<CefRect> dirty) {
  r.OnPaint(nullptr, type, dirty, b.data(), w, h);
}

class ComponentsTest : public WebTest {
 protected:
  void TearDown() override {
    zel::web::standin::scale = 0;
    zel::web::standin::keyDown = nullptr;
    WebTest::TearDown();
  }
};

juce::MouseEvent mouseAt(juce::Component &c, int x, int y, juce::ModifierKeys mods, int clicks = 1) {
  const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                          &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), clicks, false);
}

TEST_F(ComponentsTest, AtScaleTwoASmallDirtyRectangleRepaintsItsAreaInComponentUnits) {
  zel::web::standin::scale = 2.0;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(300, 200);
  CefRect r;
  h.renderer->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 200);
  const auto b = solid(600, 400, 0xFFFF0000u);
  frame(*h.renderer, PET_VIEW, b, 600, 400, {{0, 0, 600, 400}});
  EXPECT_EQ(h.renderer->image().getWidth(), 600);
  frame(*h.renderer, PET_VIEW, b, 600, 400, {{11, 11, 3, 3}});
  ASSERT_EQ(WebViewsTesting::repainted(view).size(), 1u);
  EXPECT_EQ(WebViewsTesting::repainted(view)[0], juce::Rectangle<int>(5, 5, 2, 2));
}

TEST_F(ComponentsTest, AFrameOfANewSizeReplacesTheImageAndIsDirtyEverywhere) {
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(20, 10);
  frame(*h.renderer, PET_VIEW, solid(10, 10, 0xFF00FF00u), 10, 10, {{0, 0, 10, 10}});
  const uint64_t before = WebViewsTesting::bytesCopied(*h.renderer);
  frame(*h.renderer, PET_VIEW, solid(20, 10, 0xFF0000FFu), 20, 10, {{0, 0, 1, 1}});
  EXPECT_EQ(h.renderer->image().getWidth(), 20);
  EXPECT_EQ(pixel(h.renderer->image(), 19, 9), 0xFF0000FFu);
  EXPECT_EQ(WebViewsTesting::bytesCopied(*h.renderer) - before, 20u * 10u * 4u);
  ASSERT_EQ(WebViewsTesting::repainted(view).size(), 1u);
  EXPECT_EQ(WebViewsTesting::repainted(view)[0], juce::Rectangle<int>(0, 0, 20, 10));
}

TEST_F(ComponentsTest, OnlyDirtyRowsAreCopied) {
  Held h;
  frame(*h.renderer, PET_VIEW, solid(100, 50, 0xFF000000u), 100, 50, {{0, 0, 100, 50}});
  const uint64_t before = WebViewsTesting::bytesCopied(*h.renderer);
  frame(*h.renderer, PET_VIEW, solid(100, 50, 0xFFFFFFFFu), 100, 50, {{10, 20, 3, 3}});
  EXPECT_EQ(WebViewsTesting::bytesCopied(*h.renderer) - before, 3u * 3u * 4u);
  EXPECT_EQ(pixel(h.renderer->image(), 11, 21), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(h.renderer->image(), 13, 21), 0xFF000000u);
}

TEST_F(ComponentsTest, DirtyRectanglesHangingOffAnEdgeAreClipped) {
  struct Case {
    CefRect dirty;
    uint64_t bytes;
  };
  const Case cases[] = {
      {{-5, 2, 10, 3}, 5u * 3u * 4u},   // left
      {{95, 2, 10, 3}, 5u * 3u * 4u},   // right
      {{2, -5, 3, 10}, 3u * 5u * 4u},   // top
      {{2, 45, 3, 10}, 3u * 5u * 4u},   // bottom
      {{200, 200, 5, 5}, 0u},           // outside
  };
  for (const Case &c : cases) {
    Held h;
    frame(*h.renderer, PET_VIEW, solid(100, 50, 0xFF000000u), 100, 50, {{0, 0, 100, 50}});
    const uint64_t before = WebViewsTesting::bytesCopied(*h.renderer);
    frame(*h.renderer, PET_VIEW, solid(100, 50, 0xFF102030u), 100, 50, {c.dirty});
    EXPECT_EQ(WebViewsTesting::bytesCopied(*h.renderer) - before, c.bytes) << c.dirty.x << "," << c.dirty.y;
  }
}

TEST_F(ComponentsTest, AViewFrameLeavesAnOpenPopupsPixels) {
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(100, 100);
  frame(*h.renderer, PET_VIEW, solid(100, 100, 0xFFFFFFFFu), 100, 100, {{0, 0, 100, 100}});
  h.renderer->OnPopupSize(nullptr, {10, 10, 20, 20});
  frame(*h.renderer, PET_POPUP, solid(20, 20, 0xFF0000FFu), 20, 20, {{0, 0, 20, 20}});
  EXPECT_EQ(pixel(h.renderer->image(), 15, 15), 0xFF0000FFu);
  frame(*h.renderer, PET_VIEW, solid(100, 100, 0xFFFF0000u), 100, 100, {{0, 0, 100, 100}});
  EXPECT_EQ(pixel(h.renderer->image(), 15, 15), 0xFF0000FFu);
  EXPECT_EQ(pixel(h.renderer->image(), 5, 5), 0xFFFF0000u);
  EXPECT_EQ(pixel(h.renderer->image(), 30, 30), 0xFFFF0000u);
}

TEST_F(ComponentsTest, APopupFrameWithoutAnOpenPopupIsIgnored) {
  RecordingHost host;
  Held h;
  frame(*h.renderer, PET_VIEW, solid(50, 50, 0xFFFFFFFFu), 50, 50, {{0, 0, 50, 50}});
  const uint64_t before = WebViewsTesting::bytesCopied(*h.renderer);
  frame(*h.renderer, PET_POPUP, solid(10, 10, 0xFF0000FFu), 10, 10, {{0, 0, 10, 10}});
  EXPECT_EQ(WebViewsTesting::bytesCopied(*h.renderer), before);
  h.renderer->OnPopupSize(nullptr, {5, 5, 10, 10});
  h.renderer->OnPopupShow(nullptr, false);
  frame(*h.renderer, PET_POPUP, solid(10, 10, 0xFF0000FFu), 10, 10, {{0, 0, 10, 10}});
  EXPECT_EQ(WebViewsTesting::bytesCopied(*h.renderer), before);
  EXPECT_EQ(pixel(h.renderer->image(), 6, 6), 0xFFFFFFFFu);
}

TEST_F(ComponentsTest, ClosingThePopupClearsItAndAsksForAFullRepaint) {
  RecordingHost host;
  Held h;
  h.renderer->OnPopupSize(nullptr, {5, 5, 10, 10});
  EXPECT_EQ(h.renderer->popupRect().width, 10);
  h.renderer->OnPopupShow(nullptr, true);
  EXPECT_TRUE(host.sent.empty());
  h.renderer->OnPopupShow(nullptr, false);
  EXPECT_EQ(h.renderer->popupRect().width, 0);
  EXPECT_EQ(h.renderer->popupPixelRect().width, 0);
  EXPECT_EQ(h.renderer->popupOffsetX(), 0);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].kind, "invalidate");
}

TEST_F(ComponentsTest, WithoutAFrameTheBackgroundColourShowsUnlessTransparent) {
  Held h;
  CefComponent owner(h.client.get(), h.renderer);
  CefComponentOffscreen view(&owner, h.client.get(), h.renderer);
  view.setSize(40, 30);
  owner.setBackgroundColour(juce::Colour(0xFF336699u));
  EXPECT_EQ(ui::snapshot(view).getPixelAt(20, 15).getARGB(), 0xFF336699u);
  owner.setBackgroundColour(juce::Colour(0x00336699u));
  EXPECT_EQ(ui::snapshot(view).getPixelAt(20, 15).getAlpha(), 0);
}

TEST_F(ComponentsTest, APopupIsKeptInsideTheViewAndClicksInsideItAreShifted) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(300, 200);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].kind, "resized");
  host.sent.clear();
  h.renderer->OnPopupSize(nullptr, {250, 20, 100, 50});
  EXPECT_EQ(h.renderer->popupRect().x, 200);
  EXPECT_EQ(h.renderer->popupOffsetX(), 50);
  view.mouseDown(mouseAt(view, 210, 30, juce::ModifierKeys::leftButtonModifier));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].x, 260);
  EXPECT_EQ(host.sent[0].y, 30);
  view.mouseMove(mouseAt(view, 150, 30, {}));
  EXPECT_EQ(host.sent.back().x, 150);
}

TEST_F(ComponentsTest, ThePopupsPixelRectangleRoundsOutward) {
  zel::web::standin::scale = 1.5;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(100, 100);
  h.renderer->OnPopupSize(nullptr, {3, 1, 5, 1});
  const CefRect &p = h.renderer->popupPixelRect();
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 1);
  EXPECT_EQ(p.width, 8);   // 4 to ceil(12)
  EXPECT_EQ(p.height, 2);  // 1 to ceil(3)
}

TEST_F(ComponentsTest, GeometryComesFromTheFirstListenerComponent) {
  Held h;
  CefRect r;
  h.renderer->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 1);
  int sx = 0, sy = 0;
  EXPECT_FALSE(h.renderer->GetScreenPoint(nullptr, 1, 1, sx, sy));
  EXPECT_FALSE(h.renderer->GetRootScreenRect(nullptr, r));

  juce::Component window;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  window.addAndMakeVisible(view);
  view.setBounds(0, 0, 100, 80);
  ui::showOnDesktop(window, {50, 60, 100, 80});
  h.renderer->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 80);
  const juce::Point<int> global = view.localPointToGlobal(juce::Point<int>(10, 20));
  ASSERT_TRUE(h.renderer->GetScreenPoint(nullptr, 10, 20, sx, sy));
  const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(sx, global.x);
  EXPECT_EQ(sy, main->totalArea.getY() + main->totalArea.getHeight() - global.y);
  EXPECT_TRUE(h.renderer->GetRootScreenRect(nullptr, r));
  EXPECT_EQ(r.width, 100);

  CefScreenInfo info;
  EXPECT_TRUE(h.renderer->GetScreenInfo(nullptr, info));
  EXPECT_GE(info.device_scale_factor, 1.0f);
  EXPECT_EQ(info.depth, 24);
  EXPECT_EQ(info.depth_per_component, 8);
  EXPECT_EQ(info.rect.width, main->totalArea.getWidth());
}

struct NotAComponent : CefJuceImageRendererListener {
  void painted(CefJuceImageRenderer &, const juce::RectangleList<int> &) override {}
};

TEST_F(ComponentsTest, AListenerThatIsNoComponentAnswersNoGeometry) {
  Held h;
  NotAComponent l;
  h.renderer->addListener(&l);
  CefRect r;
  h.renderer->GetViewRect(nullptr, r);
  EXPECT_EQ(r.width, 1);
  int sx = 0, sy = 0;
  EXPECT_FALSE(h.renderer->GetScreenPoint(nullptr, 1, 1, sx, sy));
  EXPECT_FALSE(h.renderer->GetRootScreenRect(nullptr, r));
  h.renderer->removeListener(&l);
}

TEST_F(ComponentsTest, KeysWithControlGoToTheProgram) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  EXPECT_FALSE(view.keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a', false, 38)));
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(ComponentsTest, APlainKeySendsDownAndCharacterThenUpWhenLetGo) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  static bool down = true;
  down = true;
  zel::web::standin::keyDown = [](int) { return down; };
  EXPECT_TRUE(view.keyPressed(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 'A', false, 38)));
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].key.type, KEYEVENT_KEYDOWN);
  EXPECT_EQ(host.sent[1].key.type, KEYEVENT_CHAR);
  for (const Sent &s : host.sent) {
    EXPECT_EQ(s.key.native_key_code, 38);
    EXPECT_EQ(s.key.character, 'A');
    EXPECT_EQ(s.key.unmodified_character, 'a');
    EXPECT_EQ(s.key.modifiers, static_cast<uint32_t>(EVENTFLAG_SHIFT_DOWN));
  }
  view.keyStateChanged(true);
  EXPECT_EQ(host.sent.size(), 2u);
  down = false;
  view.keyStateChanged(false);
  ASSERT_EQ(host.sent.size(), 3u);
  EXPECT_EQ(host.sent[2].key.type, KEYEVENT_KEYUP);
  EXPECT_EQ(host.sent[2].key.native_key_code, 38);
  view.keyStateChanged(false);
  EXPECT_EQ(host.sent.size(), 3u);
}

TEST_F(ComponentsTest, TwoButtonsPressAndReleaseInOrder) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.setSize(100, 100);
  host.sent.clear();
  const juce::ModifierKeys both(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier |
                                juce::ModifierKeys::shiftModifier);
  view.mouseDown(mouseAt(view, 10, 12, both));
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].button, MBT_LEFT);
  EXPECT_EQ(host.sent[1].button, MBT_RIGHT);
  EXPECT_FALSE(host.sent[0].up);
  EXPECT_EQ(host.sent[0].flags, static_cast<uint32_t>(EVENTFLAG_SHIFT_DOWN | EVENTFLAG_LEFT_MOUSE_BUTTON |
                                                      EVENTFLAG_RIGHT_MOUSE_BUTTON));
  view.mouseUp(mouseAt(view, 10, 12, both));
  ASSERT_EQ(host.sent.size(), 4u);
  EXPECT_EQ(host.sent[2].button, MBT_LEFT);
  EXPECT_EQ(host.sent[3].button, MBT_RIGHT);
  EXPECT_TRUE(host.sent[2].up);
  EXPECT_EQ(host.sent[2].flags, static_cast<uint32_t>(EVENTFLAG_SHIFT_DOWN));
  view.mouseUp(mouseAt(view, 10, 12, {}));
  EXPECT_EQ(host.sent.size(), 4u);
}

TEST_F(ComponentsTest, ADoubleClickIsAPressWithTwoClicks) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.mouseDoubleClick(mouseAt(view, 5, 5, juce::ModifierKeys::leftButtonModifier, 2));
  EXPECT_TRUE(host.sent.empty());
  view.mouseDown(mouseAt(view, 5, 5, juce::ModifierKeys::leftButtonModifier, 2));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].clicks, 2);
}

TEST_F(ComponentsTest, LeavingSendsALeaveAtTheOrigin) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.mouseExit(mouseAt(view, 40, 50, {}));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].kind, "leave");
  EXPECT_EQ(host.sent[0].x, 0);
  EXPECT_EQ(host.sent[0].y, 0);
}

TEST_F(ComponentsTest, TheWheelSendsPixelDeltas) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  juce::MouseWheelDetails wheel{};
  wheel.deltaX = 0.0f;
  wheel.deltaY = -50.0f / 256.0f;  // one click of an X11 wheel, down
  view.mouseWheelMove(mouseAt(view, 7, 8, {}), wheel);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].kind, "wheel");
  EXPECT_EQ(host.sent[0].dx, 0);
  EXPECT_LT(host.sent[0].dy, 0);
  EXPECT_EQ(host.sent[0].x, 7);
}

TEST_F(ComponentsTest, FocusReachesTheHost) {
  RecordingHost host;
  Held h;
  CefComponentOffscreen view(nullptr, h.client.get(), h.renderer);
  view.focusGained(juce::Component::focusChangedDirectly);
  view.focusLost(juce::Component::focusChangedDirectly);
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_TRUE(host.sent[0].focus);
  EXPECT_FALSE(host.sent[1].focus);
}

TEST_F(ComponentsTest, AnEmptyUrlWaitsAsPending) {
  Held h;
  CefComponent c(h.client.get(), h.renderer);
  c.loadUrl("");
  EXPECT_EQ(c.child(), nullptr);
  EXPECT_TRUE(c.currentUrl().isEmpty());
}

TEST_F(ComponentsTest, OnScreenAUrlWaitsForAWindow) {
  Held h;
  CefComponent c(h.client.get(), h.renderer);
  c.setRenderOffscreen(false);
  c.loadUrl("file:///nothing.html");
  EXPECT_EQ(c.child(), nullptr);
  EXPECT_EQ(c.pendingUrl(), "file:///nothing.html");
  ui::showOnDesktop(c, {20, 20, 120, 90});
  ASSERT_NE(c.child(), nullptr);
  EXPECT_EQ(c.currentUrl(), "file:///nothing.html");
  EXPECT_TRUE(c.pendingUrl().isEmpty());
  EXPECT_EQ(dynamic_cast<CefComponentOffscreen *>(c.child()), nullptr);
  EXPECT_EQ(c.child()->getBounds(), c.getLocalBounds());
}

TEST_F(ComponentsTest, SwitchingTheModeLoadsAgainInAChildOfTheNewMode) {
  Held h;
  CefComponent c(h.client.get(), h.renderer);
  ui::showOnDesktop(c, {20, 20, 120, 90});
  c.loadUrl("file:///page.html");
  ASSERT_NE(dynamic_cast<CefComponentOffscreen *>(c.child()), nullptr);
  EXPECT_TRUE(h.renderer->hasListener(dynamic_cast<CefComponentOffscreen *>(c.child())));
  c.setRenderOffscreen(false);
  ASSERT_NE(c.child(), nullptr);
  EXPECT_EQ(dynamic_cast<CefComponentOffscreen *>(c.child()), nullptr);
  EXPECT_EQ(c.currentUrl(), "file:///page.html");
  c.setRenderOffscreen(true);
  EXPECT_NE(dynamic_cast<CefComponentOffscreen *>(c.child()), nullptr);
}

}  // namespace
}  // namespace zel::test::web
