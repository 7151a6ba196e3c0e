// The global mouse poller: one JUCE timer that exists exactly while a
// listener is registered. Each record is just the listening object; the hash
// table (keyed by the object) owns the records, and a removal-safe listener
// list gives the walk order, the most recently added first. A listener
// removed during a walk is never called again by it.
#include "zel/globalmouse.h"

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/globalmouse_testing.h"
#include "zel/geometry.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/keycodes.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/host/method.h"

namespace {

constexpr int pollIntervalMs = 20;
constexpr long tableSlots = 5;
constexpr int buttonFlags = juce::ModifierKeys::allMouseButtonModifiers;

struct GlobalMouseListener {
  t_object *object;
};


t_symbol *keyOf(t_object *x) { return reinterpret_cast<t_symbol *>(x); }

void dropIfUnused();

class GlobalMouse : private juce::Timer {
 public:
  GlobalMouse() : table_(hashtab_new(tableSlots)) {}
  ~GlobalMouse() override {
    stopTimer();
    listeners_.clear();
    object_free(table_);
  }

  // Unused once the last listener is gone and no walk is under way.
  bool unused() const { return listeners_.isEmpty() && walks_ == 0; }

  void add(t_object *x) {
    t_object *found = nullptr;
    if (hashtab_lookup(table_, keyOf(x), &found) == KERR_NONE) return;
    auto *record = static_cast<GlobalMouseListener *>(sysmem_newptr(sizeof(GlobalMouseListener)));
    if (!record) return;
    record->object = x;
    if (hashtab_storeflags(table_, keyOf(x), reinterpret_cast<t_object *>(record), ownflag_memory) != KERR_NONE) {
      sysmem_freeptr(record);
      return;
    }
    listeners_.add(record);
    pollMouse();
  }

  void remove(t_object *x) {
    t_object *found = nullptr;
    if (hashtab_lookup(table_, keyOf(x), &found) != KERR_NONE) return;
    listeners_.remove(reinterpret_cast<GlobalMouseListener *>(found));
    hashtab_chuckkey(table_, keyOf(x));
    sysmem_freeptr(found);
  }

  void pollMouse() {
    if (listeners_.isEmpty()) return;
    position_ = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    flags_ = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags();
    startTimer(pollIntervalMs);
    t_symbol *const selector = (flags_ & buttonFlags) ? ps_mousedrag : ps_mousemove;
    const t_pt pt = {position_.x, position_.y};
    const long bits = zel_modifiers_from_juce_modifier_keys(flags_, 0);
    ++walks_;
    listeners_.call([&](GlobalMouseListener &l) {
      if (method fn = object_method_direct_getmethod(l.object, selector))
        zel::invoke<void>(fn, object_method_direct_getobject(l.object, selector), static_cast<t_object *>(nullptr),
                          pt, bits);
    });
    --walks_;
  }

 private:
  void timerCallback() override {
    const auto pos = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const int flags = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags();
    if (pos != position_ || flags != flags_) pollMouse();
    dropIfUnused();
  }

  t_hashtab *table_;
  juce::ListenerList<GlobalMouseListener> listeners_;
  juce::Point<float> position_{-1.0f, -1.0f};
  int flags_ = 0;
  int walks_ = 0;
};

std::unique_ptr<GlobalMouse> g_mouse;

// A listener may remove the last listener while being told: the poller goes
// only once the walk is over.
void dropIfUnused() {
  if (g_mouse && g_mouse->unused()) g_mouse.reset();
}

}  // namespace

void globalmouse_addlistener(t_object *x) {
  JUCE_ASSERT_MESSAGE_THREAD
  if (!x) return;
  if (!g_mouse) g_mouse = std::make_unique<GlobalMouse>();
  g_mouse->add(x);
  dropIfUnused();
}

void globalmouse_removelistener(t_object *x) {
  JUCE_ASSERT_MESSAGE_THREAD
  if (g_mouse && x) g_mouse->remove(x);
  dropIfUnused();
}

namespace zel::uikit::globalmouse {

const void *instance() { return g_mouse.get(); }

}  // namespace zel::uikit::globalmouse
