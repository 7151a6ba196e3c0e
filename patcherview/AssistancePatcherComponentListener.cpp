// Inlet and outlet hints: the Clue text at once when the pointer enters an
// inlet or outlet, the bubble with the object's own description after a
// rest (shorter when the pointer moves along the same box).
#include <cstdio>

#include "patcheredit/jbox_assist.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/AssistancePatcherComponentListener.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/host/jclue.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/preferences.h"
#include "zel/systime.h"

namespace pvlinks = zel::patcherview::links;
namespace clue = zel::uikit::links;

namespace {

// Times the hints for inlets and outlets. Entering an area writes a connect text to the Clue
// window and starts a timer; when it fires, makeAssistanceComponent builds an AssistanceComponent,
// which shows the hint for whatever is then under the pointer. Leaving the area, or starting or
// ending a cord, destroys that component and its bubble. The connecting_ flag, set between the
// start and end of a cord, changes the wording.
bool commandHeld() { return juce::ModifierKeys::currentModifiers.isCommandDown(); }

bool anyButtonDown() { return juce::Desktop::getInstance().getNumDraggingMouseSources() > 0; }

}  // namespace

AssistancePatcherComponentListener::~AssistancePatcherComponentListener() {
  stopTimer();
  assistance_.reset();
}

void AssistancePatcherComponentListener::enterArea(PatcherComponent *canvas, bool outlet) {
  if (commandHeld()) return;
  auto *view = dynamic_cast<BoxComponent *>(canvas->getHover().hoverComponent.getComponent());
  const juce::uint32 now = systime_ms();
  const juce::uint32 window = outlet ? kOutletWindowMs : kInletWindowMs;
  // Time runs from the previous entry, not from when the pointer left. With lastTime_ 1000 and a
  // window of 300, an entry on the same box at 1299 gets the short delay and one at 1300 the full
  // one. Without a box it is never quick.
  const bool quick = view && view == lastBox_.getComponent() && now < lastTime_ + window;
  pending_ = canvas;
  startTimer(quick ? kQuickDelayMs : kDelayMs);
  lastBox_ = view;
  lastTime_ = now;
  const char *text;
  // While a cord is being made the wording depends on the button: held, it tells the user to
  // release, otherwise to click.
  if (outlet)
    text = connecting_ ? (anyButtonDown() ? "Release mouse button to connect to highlighted outlet"
                                          : "Click and drag to connect to highlighted outlet")
                       : "Click and drag to connect from the outlet";
  else
    text = connecting_ ? (anyButtonDown() ? "Release mouse button to connect to highlighted inlet"
                                          : "Click to connect to highlighted inlet")
                       : "Drag to connect from this inlet";
  clue::jclue_writetext(0, "connect", str_tr(text));
}

void AssistancePatcherComponentListener::leaveArea() {
  assistance_.reset();
  clue::jclue_clear();
}

void AssistancePatcherComponentListener::mouseEnterOutletArea(PatcherComponent *canvas) { enterArea(canvas, true); }
void AssistancePatcherComponentListener::mouseEnterInletArea(PatcherComponent *canvas) { enterArea(canvas, false); }
void AssistancePatcherComponentListener::mouseExitOutletArea(PatcherComponent *) { leaveArea(); }
void AssistancePatcherComponentListener::mouseExitInletArea(PatcherComponent *) { leaveArea(); }

void AssistancePatcherComponentListener::mouseConnectBegin(PatcherComponent *) {
  connecting_ = true;
  assistance_.reset();
}

// A cord dropped (Escape) or made ends its hints: a bubble still waiting for
// its rest would otherwise come up over an inlet the pointer never leaves.
void AssistancePatcherComponentListener::mouseConnectEnd(PatcherComponent *) {
  connecting_ = false;
  stopTimer();
  pending_ = nullptr;
  assistance_.reset();
  clue::jclue_clear();
}

void AssistancePatcherComponentListener::timerCallback() {
  if (pending_) makeAssistanceComponent(pending_);
  // A JUCE timer repeats until stopped, and one hint per rest is wanted.
  stopTimer();
}

void AssistancePatcherComponentListener::makeAssistanceComponent(PatcherComponent *canvas) {
  // In presentation mode no hint is built, and an existing one goes.
  if (!canvas || canvas->getPresentation()) {
    assistance_.reset();
    return;
  }
  // The old component must go before the new one shows its hint: its destructor removes the bubble
  // and may clear the Clue window, which would wipe a text just written there.
  assistance_.reset();
  assistance_ = std::make_unique<AssistanceComponent>(canvas);
  assistance_->setInterceptsMouseClicks(false, false);
  // Added without being made visible, and still owned by assistance_, not by the canvas.
  canvas->addChildComponent(assistance_.get());
  assistance_->show();
}
