// Native views: counted, white, released at the end of the loop pass unless
// retained, and an embedded window let go before the view goes.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "platform/cocoa_utils.h"
#include "platform/nativeview.h"
#include "platform/nativeview_testing.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;
namespace nv = zel::platform::nativeview;

TEST(PlatformNativeView, AnAutoreleasedViewGoesAtTheEndOfThePass) {
  ui::startGui();
  ui::pump(20);
  // Counted after a pump, so views left over from earlier work have gone; the checks compare
  // against this number rather than zero.
  const int before = nv::live();
  void *view = cocoa_utils_new_autoreleased_nsview();
  ASSERT_NE(view, nullptr);
  // This single reference is the one the loop drops at the end of its pass.
  EXPECT_EQ(nv::references(view), 1);
  EXPECT_EQ(nv::live(), before + 1);
  ui::pump(50);
  EXPECT_EQ(nv::live(), before);
}

TEST(PlatformNativeView, ARetainedViewSurvivesThePassAndGoesAtItsLastRelease) {
  ui::startGui();
  ui::pump(20);
  const int before = nv::live();
  void *view = cocoa_utils_new_autoreleased_nsview();
  EXPECT_EQ(cocoa_utils_retain(view), view);
  EXPECT_EQ(nv::references(view), 2);
  // Now three references: the loop's own and two from the test. The pump takes away the first,
  // which leaves the 2 expected below.
  cocoa_utils_retain(view);
  ui::pump(50);
  ASSERT_EQ(nv::live(), before + 1);
  EXPECT_EQ(nv::references(view), 2);
  cocoa_utils_release(view);
  EXPECT_EQ(nv::live(), before + 1);
  cocoa_utils_release(view);
  EXPECT_EQ(nv::live(), before);
  // Both calls must accept null.
  cocoa_utils_retain(nullptr);
  cocoa_utils_release(nullptr);
}

TEST(PlatformNativeView, TheViewIsWhite) {
  ui::startGui();
  // Retained at once, so that the view outlives any loop pass during the snapshot.
  void *view = cocoa_utils_retain(cocoa_utils_new_autoreleased_nsview());
  juce::Component *c = nv::component(view);
  c->setSize(40, 30);
  const juce::Image pixels = ui::snapshot(*c);
  EXPECT_EQ(pixels.getPixelAt(20, 15), juce::Colours::white);
  cocoa_utils_release(view);
  ui::pump(20);  // the loop drops the first reference
}

// An X window of another connection, as a browser's plug would be.
TEST(PlatformNativeView, AReleasedViewLetsItsEmbeddedWindowGoFirst) {
  ui::startGui();
  // A second connection makes the plug a foreign client's window, which the view must not destroy
  // along with itself.
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other);
  const Window plug = XCreateSimpleWindow(other, root, 0, 0, 50, 40, 0, 0, 0xff0000);
  XSync(other, False);

  juce::Component holder;
  void *view = cocoa_utils_retain(cocoa_utils_new_autoreleased_nsview());
  holder.addAndMakeVisible(nv::component(view));
  nv::component(view)->setBounds(0, 0, 200, 150);
  ui::showOnDesktop(holder, {200, 200, 200, 150});
  nv::embed(view, plug);
  EXPECT_EQ(nv::window(view), plug);

  // Asks the server, through the plug's own connection, who the parent is now. A failed query
  // gives 0, which can't pass for the root in the final check.
  auto parentOf = [&](Window w) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XSync(other, False);
    if (!XQueryTree(other, w, &r, &parent, &children, &n)) return (Window)0;
    // Xlib allocates the list of children, and the caller must free it even though only the parent
    // is wanted.
    if (children) XFree(children);
    return parent;
  };
  // Embedding is finished by events, so the parent is polled while the loop runs. The release must
  // not come earlier, or there would be nothing to hand back.
  ASSERT_TRUE(ui::pumpUntil([&] { return parentOf(plug) != root; })) << "the window was taken in";
  holder.removeChildComponent(nv::component(view));
  cocoa_utils_release(view);
  EXPECT_TRUE(ui::pumpUntil([&] { return parentOf(plug) == root; })) << "the window was handed back";
  // Lets the remaining events be handled while the plug still exists; it is then destroyed by the
  // connection that created it.
  ui::pump(50);
  XDestroyWindow(other, plug);
  XCloseDisplay(other);
}

}  // namespace
