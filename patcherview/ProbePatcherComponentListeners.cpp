// The signal and event probes: what a cord carries, shown while the
// pointer rests on it. Both react alike in locked and unlocked views.
#include <algorithm>
#include <cstring>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/SignalBubbleComponent.h"
#include "zel/atom.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

// Bubbles the probes show: temporary, ignoring clicks and keys.
constexpr int kBubbleWindowFlags = juce::ComponentPeer::windowIsTemporary |
                                   juce::ComponentPeer::windowIgnoresMouseClicks |
                                   juce::ComponentPeer::windowIgnoresKeyPresses;
constexpr int kFadeMs = 250;
// Room for the text of the ten cached atoms.
constexpr long kTextBytes = 4096;

PatchlineComponent *cordUnderPointer(PatcherComponent *canvas) {
  return canvas ? dynamic_cast<PatchlineComponent *>(canvas->getGesture().hoverComponent.getComponent()) : nullptr;
}

bool isType(t_object *cord, const char *type) { return jpatchline_istype(cord, gensym(type)) != 0; }

bool isSignal(t_object *cord) { return isType(cord, "signal") || isType(cord, "multichannelsignal"); }

// Both tests must hold: a cord of the multichannel type still counts as single when its own
// multichannel check says no.
bool isMultichannel(t_object *cord) {
  return isType(cord, "multichannelsignal") && jpatchline_ismultichannelsignal(cord) != 0;
}

// The pointer's last place on the canvas, on the screen.
juce::Point<int> pointerOnScreen(PatcherComponent *canvas) {
  return canvas->getContentComponent()->localPointToGlobal(canvas->getGesture().lastMousePosition);
}

void fadeOut(MyBubbleContentComponent *bubble) {
  if (bubble) bubble->fadeOutAndDelete();
}

}  // namespace

// ---- signal probe

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener() {
  stopTimer();
  dropBubble();
}

// The key listener comes off before the bubble is given away, otherwise the host would keep a
// pointer to a deleted bubble. A host that has gone by then is skipped. release() hands the bubble
// to its fade, which deletes it, so the unique pointer must not delete it too.
void SignalProbePatcherComponentListener::dropBubble() {
  if (!bubble_) return;
  if (auto *host = keyHost_.getComponent()) host->removeKeyListener(bubble_.get());
  keyHost_ = nullptr;
  fadeOut(bubble_.release());
}

// The channel count of a multichannel cord shows in a locked view.
void SignalProbePatcherComponentListener::channelBadge(PatchlineComponent *cord, bool entering) {
  if (!cord || !canvas_->getLocked() || !isMultichannel(cord->getObject())) return;
  // Entering shows a missing badge, and removes an existing one only if the pointer is not over
  // the cord. On leaving, the badge simply follows whether the pointer is over the cord.
  if (entering) {
    if (!cord->getInfoBadge())
      cord->showTemporaryBadge();
    else if (!cord->getMouseIsOver())
      cord->deleteInfoBadge();
    return;
  }
  if (cord->getMouseIsOver()) {
    if (!cord->getInfoBadge()) cord->showTemporaryBadge();
  } else if (cord->getInfoBadge()) {
    cord->deleteInfoBadge();
  }
}

// Signal cords get a live bubble that the timer repaints. Other cords are only asked for a value,
// and are remembered in probed_ if it is not 0. mouseExitLine undoes either case.
void SignalProbePatcherComponentListener::mouseEnterLine(PatcherComponent *canvas) {
  PatchlineComponent *view = cordUnderPointer(canvas);
  t_object *cord = view ? view->getObject() : nullptr;
  if (!cord) return;
  channelBadge(view, true);
  if (isSignal(cord)) {
    if (!preferences_getlong("probeenable")) {
      // Leaving still clears what an earlier probe left on the cord.
      probed_ = view;
      return;
    }
    // n starts at 0, so a cord that leaves it untouched gets no bubble.
    t_atom_long n = 0;
    object_method(cord, gensym("startprobe"), &n);
    if (n <= 0) return;
    probed_ = view;
    // Capped before narrowing to int: a count of 2000000 becomes 1048576. The bubble gets both the
    // number it shows and this total.
    const int total = (int)std::min<t_atom_long>(n, 1 << 20);
    bubble_ = std::make_unique<SignalBubbleComponent>(std::min(total, (int)SignalBubbleComponent::kMaxShown), total);
    bubble_->activate();
    bubble_->addToDesktop(kBubbleWindowFlags);
    bubble_->showAtPoint(pointerOnScreen(canvas));
    juce::Component *host = juce::Component::getCurrentlyFocusedComponent();
    // The bubble's window ignores key presses, so its keys are picked up from the focused
    // component, or from the canvas when nothing has the focus. keyHost_ remembers which one, for
    // dropBubble.
    keyHost_ = host ? host : canvas;
    keyHost_->addKeyListener(bubble_.get());
    startTimer(kRepaintMs);
    return;
  }
  // No bubble is made on this path, so this flag is what lets mouseExitLine send "endprobe".
  otherProbe_ = true;
  dropBubble();
  // -1 stands for no answer, since 0 is a valid index.
  t_atom_long index = -1;
  object_method(cord, gensym("startprobe"), &index);
  if (index == -1) return;
  double value = 0;
  void *data = nullptr;
  object_method(cord, gensym("getprobevalue"), (void *)(t_ptr_int)index, &value, &data);
  // Only the value matters here; the data block handed back is ours to free.
  if (data) sysmem_freeptr(data);
  if (value == 0) return;
  probed_ = view;
}

// The messages to the cord need probed_, so it is cleared last. With probing switched off,
// "exitprobe" clears what an earlier probe left, and the cord is repainted only if it reports a
// change.
void SignalProbePatcherComponentListener::mouseExitLine(PatcherComponent *canvas) {
  stopTimer();
  if (!preferences_getlong("probeenable") && probed_) {
    long changed = 0;
    object_method(probed_->getObject(), gensym("exitprobe"), &changed);
    if (changed) probed_->repaint();
  }
  if (bubble_ || otherProbe_) {
    if (probed_) object_method(probed_->getObject(), gensym("endprobe"));
    dropBubble();
  }
  channelBadge(cordUnderPointer(canvas), false);
  probed_ = nullptr;
}

// Runs the normal exit while the cord can still take messages, so that neither the timer nor
// probed_ outlives it. Other cords are ignored.
void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) {
  if (!cord || cord != probed_) return;
  mouseExitLine(canvas);
  probed_ = nullptr;
}

// The preference is read at each tick, so switching probing off stops the repaints even while the
// bubble is still up.
void SignalProbePatcherComponentListener::timerCallback() {
  if (bubble_ && preferences_getlong("probeenable")) bubble_->repaint();
}

// ---- event probe

EventProbePatcherComponentListener::~EventProbePatcherComponentListener() {
  stopTimer();
  dropBubble();
}

// The bubble is made with a plain new and deleted by its fade; bubble_ only refers to it and owns
// nothing.
void EventProbePatcherComponentListener::dropBubble() {
  fadeOut(bubble_.getComponent());
  bubble_ = nullptr;
}

// Starts the delay before the bubble. Coming back to the cord already probed skips the delay and
// shows the bubble at once.
void EventProbePatcherComponentListener::mouseEnterLine(PatcherComponent *canvas) {
  if (!preferences_getlong("eventprobing")) return;
  PatchlineComponent *view = cordUnderPointer(canvas);
  t_object *cord = view ? view->getObject() : nullptr;
  if (!cord || namespace_ != ps_box || jpatchline_issignaltype(cord) || isType(cord, "rvx_matrix")) return;
  if (view == probed_) {
    timerCallback();
    return;
  }
  probed_ = view;
  startTimer(kDelayMs);
}

void EventProbePatcherComponentListener::timerCallback() {
  t_object *cord = probed_ ? probed_->getObject() : nullptr;
  if (!cord) return;
  // A JUCE timer repeats until stopped; this one serves as a single delay.
  stopTimer();
  juce::String text;
  getProbeValues(cord, text);
  object_method(cord, gensym("eventprobe_start"));
  dropBubble();
  auto *bubble = new MyBubbleMessageComponent();
  bubble_ = bubble;
  bubble->setFadeTimes(kFadeMs, kFadeMs);
  bubble->setRound(6);
  bubble->horizontalInset = 7;
  bubble->verticalInset = 7;
  bubble->extraHeight = 0;
  bubble->minimumWidth = 20;
  bubble->addToDesktop(kBubbleWindowFlags);
  const auto p = pointerOnScreen(canvas_);
  // An 8 by 8 square centred on the pointer: a pointer at (100, 50) gives (96, 46, 8, 8).
  target_ = {p.x - 4, p.y - 4, 8, 8};
  bubble->showAt(target_, text);
  postIfOption(cord, text);
}

// Leaving before the delay has run out stops the timer, so no bubble appears.
void EventProbePatcherComponentListener::mouseExitLine(PatcherComponent *) {
  stopTimer();
  if (probed_ && probed_->getObject()) object_method(probed_->getObject(), gensym("eventprobe_stop"));
  dropBubble();
  probed_ = nullptr;
}

void EventProbePatcherComponentListener::freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) {
  if (!cord || cord != probed_) return;
  mouseExitLine(canvas);
  probed_ = nullptr;
}

// Refreshes the text in place while the bubble for this cord is up; an empty text keeps the old
// one. toFront(false) raises the bubble without taking the focus.
void EventProbePatcherComponentListener::lineWatchpointGotMessage(PatcherComponent *, PatchlineComponent *cord) {
  MyBubbleMessageComponent *bubble = bubble_.getComponent();
  if (!bubble || !cord || cord != probed_) return;
  juce::String text;
  getProbeValues(cord->getObject(), text);
  if (text.isEmpty()) return;
  bubble->updateTextLayout(text);
  bubble->toFront(false);
  bubble->repaint();
  postIfOption(cord->getObject(), text);
}

// Posts only while Alt is held down, in the name of the object in the cord's first box, or of the
// box itself if it holds none.
void EventProbePatcherComponentListener::postIfOption(t_object *cord, const juce::String &text) {
  if (!juce::ModifierKeys::currentModifiers.isAltDown()) return;
  t_object *box = jpatchline_get_box1(cord);
  if (!box) return;
  t_object *source = jbox_get_object(box);
  // The text goes as it is: a "%" in a message is no format.
  object_post(source ? source : box, "%s", text.toRawUTF8());
}

void EventProbePatcherComponentListener::getProbeValues(t_object *cord, juce::String &text) {
  t_symbol *s = nullptr;
  // Goes in as the room in the array and comes back as the number of atoms.
  t_atom_long count = kAtoms;
  t_atom atoms[kAtoms];
  t_atom *block = atoms;
  const auto cut = (t_ptr_int)object_method(cord, gensym("eventprobe_getdata"), &s, &count, &block);
  if (!s) {
    text << juce::String::fromUTF8(str_tr("no data"));
    return;
  }
  count = std::clamp<t_atom_long>(count, 0, kAtoms);
  // The whole text in one buffer, so that the string is made once.
  char buffer[kTextBytes];
  size_t used = 0;
  // Cuts what does not fit and keeps one byte for the final zero: with 4090 bytes used, at most 5
  // more are copied.
  auto put = [&](const char *part) {
    const size_t n = std::min(std::strlen(part), sizeof buffer - 1 - used);
    std::memcpy(buffer + used, part, n);
    used += n;
  };
  // The selector is left out for int, float and list: the int 3 shows as "3", but "set" with 3
  // shows as "set 3".
  if (s != ps_int && s != ps_float && s != ps_list) {
    put(mayquote(s->s_name));
    if (count > 0) put(" ");
  }
  if (count > 0) {
    // A non-null pointer with its size makes atom_gettext write into this buffer instead of
    // allocating one.
    char *p = buffer + used;
    long size = (long)(sizeof buffer - used);
    if (size > 1 && atom_gettext((long)count, atoms, &size, &p, atomtext_twodecimals) == KERR_NONE)
      used += std::strlen(buffer + used);
  }
  if (cut) put(" ...");
  buffer[used] = 0;
  juce::String made{juce::CharPointer_UTF8(buffer)};
  if (text.isEmpty())
    text = std::move(made);
  else
    text += made;
}
