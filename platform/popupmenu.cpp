// Popup menus on Linux: the "native" menu is a JUCE popup rebuilt from the
// toolkit's menu with the platform's rules, shown synchronously at the
// mouse with the event-context depth at 0, so events dispatched while it
// tracks the mouse count as outermost ones.
#include <atomic>

#include "platform/cocoa_utils.h"
#include "platform/popupmenu_internal.h"
#include "platform/popupmenu_testing.h"
#include "zel/host/jmenu.h"

namespace {

constexpr int kMaxDepth = 32;

zel::platform::popup::Handler &handler() {
  static zel::platform::popup::Handler h;
  return h;
}

// JUCE keeps the event-context depth private and has no setter; an explicit
// instantiation may name a private member, which gives us its address.
using DepthMember = std::atomic<juce::int32> juce::MessageManager::*;
struct DepthTag {
  friend DepthMember depthMember(DepthTag);
};
template <DepthMember M>
struct DepthAccess {
  friend DepthMember depthMember(DepthTag) { return M; }
};
template struct DepthAccess<&juce::MessageManager::eventContextDepth>;

// Sets the depth to 0 for its lifetime and puts the old one back, also when
// an exception passes.
class OutermostEvents {
 public:
  OutermostEvents() : manager_(juce::MessageManager::getInstanceWithoutCreating()) {
    if (manager_) saved_ = (manager_->*depthMember(DepthTag{})).exchange(0);
  }
  ~OutermostEvents() {
    if (manager_) (manager_->*depthMember(DepthTag{})).store(saved_);
  }
  OutermostEvents(const OutermostEvents &) = delete;
  OutermostEvents &operator=(const OutermostEvents &) = delete;

 private:
  juce::MessageManager *manager_;
  juce::int32 saved_ = 0;
};

// Shows the hint of the command behind each highlighted item.
struct HintOnHover : juce::PopupMenu::Callback {
  void mouseOverMenuItem(const juce::String &, int id, bool, bool, bool, juce::Component *) override {
    if (id != 0) zel::uikit::menus::jmenu_showcmdclue(id);
  }
};

void convert(const juce::PopupMenu &from, juce::PopupMenu &to, int depth) {
  for (juce::PopupMenu::MenuItemIterator it(from); it.next();) {
    const juce::PopupMenu::Item &item = it.getItem();
    const juce::String title = zel::platform::popup::titleOf(item.text);
    if (item.isSeparator) {
      to.addSeparator();
    } else if (item.isSectionHeader) {
      juce::PopupMenu::Item header(title);
      header.itemID = 0;
      header.setEnabled(false);
      to.addItem(std::move(header));
    } else if (item.subMenu) {
      juce::PopupMenu sub;
      if (depth < kMaxDepth) convert(*item.subMenu, sub, depth + 1);
      to.addSubMenu(title, sub, item.isEnabled, nullptr, item.isTicked, item.itemID);
    } else {
      to.addItem(item.itemID, title, item.isEnabled, item.isTicked);
    }
  }
}

}  // namespace

namespace zel::platform::popup {

void setHandler(Handler h) { handler() = std::move(h); }

juce::String titleOf(const juce::String &text) {
  const int end = text.indexOfIgnoreCase("<end>");
  return end < 0 ? text : text.substring(0, end);
}

}  // namespace zel::platform::popup

juce::PopupMenu *cocoa_utils_convert_juce_to_nsmenu(const juce::PopupMenu &menu) {
  auto *out = new juce::PopupMenu();
  convert(menu, *out, 0);
  return out;
}

void cocoa_utils_setpopupaction(juce::PopupMenu *, void *) {}

long cocoa_utils_popup(juce::PopupMenu *menu, void *, long, long, t_atom_long *result, long) {
  long chosen = 0;
  if (menu) {
    OutermostEvents outermost;
    if (handler()) {
      chosen = handler()(*menu);
    } else {
      HintOnHover hint;
      chosen = menu->showMenu(juce::PopupMenu::Options().withMousePosition().withHoverCallback(&hint));
    }
  }
  if (result) *result = chosen;
  return chosen;
}
