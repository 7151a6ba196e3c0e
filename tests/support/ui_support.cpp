// UI test support; see ui_support.h.
#include "tests/support/ui_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kernel/core/obex_internal.h"
#include "zel/jwind.h"
#include "zel/object.h"

namespace zel::test::ui {

namespace {

// The component, or a parent of it, must be on the desktop; otherwise there is no peer to return.
juce::ComponentPeer &peerOf(juce::Component &c) {
  auto *peer = c.getPeer();
  jassert(peer != nullptr);
  return *peer;
}

// A peer takes positions relative to its own top component, so a point in a nested child is
// converted first.
juce::Point<float> peerPoint(juce::Component &c, juce::Point<int> p) {
  auto &top = peerOf(c).getComponent();
  return top.getLocalPoint(&c, p).toFloat();
}

// JUCE works out presses and releases from how the button flags in mods differ from the last
// event. That is why moving and pressing can share the same call.
void peerEvent(juce::ComponentPeer &peer, juce::Point<float> at, juce::ModifierKeys mods) {
  peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void mouseEvent(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) {
  peerEvent(peerOf(c), peerPoint(c, p), mods);
}

// Empty until startGui() fills it, so a null pointer here means that JUCE was not started by this
// code.
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> &gui() {
  static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> instance;
  return instance;
}

// The windows a test left open go first, as the program closes its windows
// at quit; then JUCE shuts down, before exit runs the destructors of the
// statics JUCE's shutdown still uses.
void freeOpenWindows() {
  for (long n = jwind_getcount(); n > 0; --n) {
    t_object *w = jwind_getat(n - 1);
    if (!w) break;
    object_free(w);
    // With three windows, n is 3 and the last one is freed; a count still at 3 means it stayed,
    // and the loop ends.
    if (jwind_getcount() >= n) break;  // a window that will not go
  }
}

class GuiEnvironment : public ::testing::Environment {
 public:
  // gtest calls this after the last test but before main returns. Windows go first, while JUCE is
  // still there to close them.
  void TearDown() override {
    if (!gui()) return;
    freeOpenWindows();
    gui().reset();
  }
};

// Runs during static initialisation, before main, so test programs need no call of their own.
// gtest takes ownership of the environment and deletes it.
const bool environmentAdded = (::testing::AddGlobalTestEnvironment(new GuiEnvironment), true);

}  // namespace

// Further calls do nothing, so each test may call it first.
void startGui() {
  if (gui()) return;
  obex_init();
  gui() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

// The condition is checked before the clock, so one that already holds returns without pumping,
// and one that comes true in the last 10 ms step still counts.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs) {
  const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
  while (!condition()) {
    if (juce::Time::getMillisecondCounter() > end) return false;
    pump(10);
  }
  return true;
}

void showOnDesktop(juce::Component &c, juce::Rectangle<int> screenBounds, int styleFlags) {
  c.setBounds(screenBounds);
  c.addToDesktop(styleFlags);
  c.setVisible(true);
  // The X server maps windows asynchronously. The result is not checked, so a window that never
  // becomes viewable only costs the timeout.
  pumpUntil([&] { return isViewable(xWindowOf(c)); });
  pump(50);
}

void mouseMove(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) { mouseEvent(c, p, mods); }
void mouseDown(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) { mouseEvent(c, p, mods); }
void mouseUp(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) {
  // Only the button flags go; Shift and the other keyboard modifiers stay for the release.
  mouseEvent(c, p, mods.withoutMouseButtons());
}

void click(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) {
  // What the press runs may delete the clicked component (a toolbar rebuilt
  // by a menu choice): the release goes to the window where the press was.
  juce::Component::SafePointer<juce::Component> window(&peerOf(c).getComponent());
  // Worked out before the press, because c may no longer exist afterwards.
  const juce::Point<float> at = peerPoint(c, p);
  mouseMove(c, p, mods.withoutMouseButtons());
  mouseDown(c, p, mods);
  // The pointer turns null if the press deleted the window, and the peer is gone if it only left
  // the desktop; either way no release is sent.
  if (window && window->getPeer()) peerEvent(*window->getPeer(), at, mods.withoutMouseButtons());
}

// The peer passes the key to the component with keyboard focus, which need not be c; c only
// selects the window.
bool keyPress(juce::Component &c, const juce::KeyPress &key) { return peerOf(c).handleKeyPress(key); }

// JUCE opens each popup menu as a desktop window of its own named "menu", so submenus are listed
// too.
std::vector<juce::Component *> shownMenuWindows() {
  std::vector<juce::Component *> found;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) found.push_back(c);
  return found;
}

std::vector<juce::Component *> menuItemsOf(juce::Component &menuWindow) {
  std::vector<juce::Component *> items;
  for (auto *c : menuWindow.getChildren())
    if (c->isVisible() && c->getHeight() > 0) items.push_back(c);
  // Sorted by position, so an index counts items from the top whatever the child order.
  std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
  return items;
}

juce::Image snapshot(juce::Component &c) { return c.createComponentSnapshot(c.getLocalBounds()); }

void saveSnapshotIfAsked(juce::Component &c, const char *name) {
  const char *folder = std::getenv("ZEL_UI_SNAPSHOTS");
  if (!folder || !*folder) return;
  juce::File file = juce::File(folder).getChildFile(juce::String(name) + ".png");
  // JUCE's file stream appends to an existing file, so an old picture must go first.
  file.deleteFile();
  juce::FileOutputStream out(file);
  if (out.openedOk()) juce::PNGImageFormat().writeImageToStream(snapshot(c), out);
}

unsigned long xWindowOf(juce::Component &c) {
  auto *peer = c.getPeer();
  // On X11 the native handle is the window's id carried in a pointer; 0 stands for a component
  // without a window.
  return peer ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
}

}  // namespace zel::test::ui
