// The main-thread side of the interface messages of "zel": the menu bars of
// every window, the pointer hidden in every window of the program, and the
// redraw of every window. The pointer stays hidden while it moves and in
// every window: a global mouse listener puts the empty cursor back after
// JUCE shows a component's own cursor on entering it.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/zelobj_environment.h"
#include "platform/cocoa_utils.h"
#include "uikit/ZelTopLevelWindow.h"
#include "zel/host/symbols.h"

namespace zel::app::environment {
namespace {

class CursorHider : public juce::MouseListener, private juce::AsyncUpdater, public juce::DeletedAtShutdown {
 public:
  ~CursorHider() override {
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (instance_ == this) instance_ = nullptr;
  }
  static CursorHider &get() {
    if (!instance_) instance_ = new CursorHider();
    return *instance_;
  }
  bool hidden() const { return hidden_; }
  void hide() {
    if (hidden_) return;
    hidden_ = true;
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    applyToEveryPeer();
  }
  void show() {
    if (!hidden_) return;
    hidden_ = false;
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    cocoa_utils_showcursor();
  }
  void mouseEnter(const juce::MouseEvent &e) override { keepHidden(e); }
  void mouseMove(const juce::MouseEvent &e) override { keepHidden(e); }
  void mouseDrag(const juce::MouseEvent &e) override { keepHidden(e); }
  void mouseUp(const juce::MouseEvent &e) override { keepHidden(e); }

 private:
  CursorHider() = default;
  // JUCE shows the cursor of the component under the pointer after the
  // listeners heard the move: hide it again once that is done.
  void keepHidden(const juce::MouseEvent &) {
    if (hidden_) triggerAsyncUpdate();
  }
  void handleAsyncUpdate() override {
    if (hidden_) cocoa_utils_hidecursor();
  }
  // Each pointer shows the empty cursor in the window it is over; entering
  // another window keeps it so (keepHidden).
  static void applyToEveryPeer() { cocoa_utils_hidecursor(); }

  bool hidden_ = false;
  static inline CursorHider *instance_ = nullptr;
  JUCE_DECLARE_NON_COPYABLE(CursorHider)
};

}  // namespace

void setMenuBarsHidden(bool hidden) {
  if (!juce::MessageManager::getInstanceWithoutCreating()) return;
  if (juce::MessageManager::getInstance()->isThisTheMessageThread()) {
    ZelTopLevelWindow::setApplicationMenuBarHidden(hidden);
    return;
  }
  juce::MessageManager::callAsync([hidden] { ZelTopLevelWindow::setApplicationMenuBarHidden(hidden); });
}

void hideCursor() {
  JUCE_ASSERT_MESSAGE_THREAD
  CursorHider::get().hide();
}

void showCursor() {
  JUCE_ASSERT_MESSAGE_THREAD
  CursorHider::get().show();
}

bool cursorHidden() { return CursorHider::get().hidden(); }

void refreshWindows() {
  JUCE_ASSERT_MESSAGE_THREAD
  for (t_object *w = jwind_gettopwindow(); w; w = jwind_getnext(w)) object_method(w, ps_refresh);
  for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    if (juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i)) peer->getComponent().repaint();
}

}  // namespace zel::app::environment
