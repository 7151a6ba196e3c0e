// Window order, zoom and minimise on Linux. A window's "view" is its
// peer's native handle; the listed windows are the visible top-level
// windows in the order X stacks them.
#include <algorithm>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/cocoa_utils.h"
#include "platform/toolkitdisplay_internal.h"
#include "zel/host/windoworder.h"

namespace {

// Listed windows, front-most first.
std::vector<juce::ComponentPeer *> frontToBack() {
  // The pointers are borrowed from JUCE and hold only while the windows exist, so each query
  // builds a new list and does not store it.
  std::vector<juce::ComponentPeer *> out;
  for (juce::Component *c : zel::uikit::windoworder::backToFront())
    if (dynamic_cast<juce::TopLevelWindow *>(c) && c->isVisible())
      if (auto *peer = c->getPeer()) out.push_back(peer);
  std::reverse(out.begin(), out.end());
  return out;
}

void *viewOf(juce::ComponentPeer *peer) { return peer ? peer->getNativeHandle() : nullptr; }

juce::ComponentPeer *peerOf(void *view) {
  if (!view) return nullptr;
  // Searches all of JUCE's peers, not just the listed windows, so a window missing from
  // frontToBack can still be zoomed.
  for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    if (auto *peer = juce::ComponentPeer::getPeer(i); peer->getNativeHandle() == view) return peer;
  return nullptr;
}

long indexOf(const std::vector<juce::ComponentPeer *> &list, void *view) {
  // A null view matches nothing and gives -1.
  for (size_t i = 0; i < list.size(); ++i)
    if (view && list[i]->getNativeHandle() == view) return (long)i;
  return -1;
}

}  // namespace

extern "C" {

void *cocoa_utils_nextwindow(void *view) {
  const auto list = frontToBack();
  const long k = indexOf(list, view);
  // Next means the window behind. With A, B, C from the front, A gives B and C gives null; there
  // is no wrap.
  return k >= 0 && k + 1 < (long)list.size() ? viewOf(list[(size_t)k + 1]) : nullptr;
}

void *cocoa_utils_prevwindow(void *view) {
  const auto list = frontToBack();
  const long k = indexOf(list, view);
  if (k < 0) return nullptr;
  // Unlike nextwindow this wraps: with A, B, C the front window A gives C, and a lone window gives
  // itself.
  return viewOf(list[k > 0 ? (size_t)k - 1 : list.size() - 1]);
}

void *cocoa_utils_topwindow(void) {
  const auto list = frontToBack();
  return list.empty() ? nullptr : viewOf(list.front());
}

void *cocoa_utils_bottomwindow(void) {
  const auto list = frontToBack();
  return list.empty() ? nullptr : viewOf(list.back());
}

void cocoa_utils_zoom(void *view) {
  if (auto *peer = peerOf(view)) peer->setMaximised(!peer->isMaximised());
  // JUCE may hold the request in its buffer until it next reads events, so it is sent now.
  zel::platform::flushToolkitDisplay();
}

void cocoa_utils_miniaturizeall(void) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i))
      if (auto *peer = w->getPeer()) peer->setMinimised(true);
  // One flush after the loop sends the requests for all the windows together.
  zel::platform::flushToolkitDisplay();
}

// These three do nothing on this platform.
void cocoa_utils_updatewindowsmenu(void) {}
void cocoa_utils_showmenubar(long) {}
void cocoa_utils_editmenustatus(void) {}

}  // extern "C"
