// The Linux forms of attaching a device window to the host's window and of
// handing the keyboard focus back to it. The host's ids come from outside:
// each is checked with the X server before use.
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/TreloDeviceCompHolder.h"
#include "platform/x11windows_internal.h"

namespace zel::platform {

void AddAsChildWindow(juce::Component *component, void *hostWindow) {
  const auto host = (unsigned long)(juce::pointer_sized_uint)hostWindow;
  if (!component || !x11windows::windowUsable(host)) return;
  (new TreloDeviceCompHolder(component, host))->attach();
}

// The window ours stays above (window mode), else the X parent of ours
// (a host view that holds it).
void MakeParentKeyWindow(juce::Component *component) {
  juce::ComponentPeer *peer = component ? component->getPeer() : nullptr;
  if (!peer) return;
  auto host = (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandleToStayAbove();
  if (!host) {
    const auto own = (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
    host = x11windows::parentOf(own);
    if (host == x11windows::rootWindow()) host = 0;
  }
  if (host) x11windows::focusWindow(host);
}

}  // namespace zel::platform
