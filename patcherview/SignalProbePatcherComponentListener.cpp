// Signal probes: the probe of the signal cord under the pointer and its
// visualiser bubble, and the channel count of a multichannel cord.
#include "patcherview/SignalProbePatcherComponentListener.h"

#include <algorithm>
#include <cstring>

#include "patcherview/PatcherComponent.h"
#include "patcherview/ProbeHover.h"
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

namespace probe = zel::patcherview::probe;

namespace {

bool isSignal(t_object *cord) {
  return probe::isType(cord, ps_signal) || probe::isType(cord, ps_multichannelsignal);
}

bool isMultichannel(t_object *cord) {
  // The cord's type alone is not enough; the cord must also report that it is multichannel.
  return probe::isType(cord, ps_multichannelsignal) && jpatchline_ismultichannelsignal(cord) != 0;
}

}  // namespace

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener() {
  // The timer stops before the bubble goes, the same order as in mouseExitLine().
  stopTimer();
  dropBubble();
}

void SignalProbePatcherComponentListener::dropBubble() {
  if (!bubble_) return;
  // The key listener is a raw pointer to the bubble, so it must come off before the bubble is
  // given away. If the host component has already been deleted, the safe pointer is null and there
  // is nothing to remove.
  if (auto *host = keyHost_.getComponent()) host->removeKeyListener(bubble_.get());
  keyHost_ = nullptr;
  // release() empties bubble_ at once and passes the raw pointer on, so this class no longer
  // deletes the bubble.
  probe::fadeOut(bubble_.release());
}

// The channel count of a multichannel cord shows in a locked view.
void SignalProbePatcherComponentListener::channelBadge(PatchlineComponent *cord, bool entering) {
  if (!cord || !canvas_->getLocked() || !isMultichannel(cord->getObject())) return;
  if (entering) {
    // Entering shows a missing badge but removes one that is present on a cord the mouse is not
    // over; leaving keeps a badge only while the mouse is still over the cord.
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

void SignalProbePatcherComponentListener::mouseEnterLine(PatcherComponent *canvas) {
  PatchlineComponent *view = probe::cordUnderPointer(canvas);
  t_object *cord = view ? view->getObject() : nullptr;
  if (!cord) return;
  channelBadge(view, true);
  if (isSignal(cord)) {
    if (!preferences_getlong("probeenable")) {
      // Leaving still clears what an earlier probe left on the cord.
      probed_ = view;
      return;
    }
    t_atom_long n = 0;
    object_method(cord, ps_startprobe, &n);
    // A count left at zero means there is nothing to draw, so no bubble is made and probed_ is not
    // set to this cord.
    if (n <= 0) return;
    probed_ = view;
    // The cap keeps the count within int and leaves room for the page sums the bubble makes from
    // it.
    const int total = (int)std::min<t_atom_long>(n, 1 << 20);
    bubble_ = std::make_unique<SignalBubbleComponent>(std::min(total, (int)SignalBubbleComponent::kMaxShown), total);
    // The framework is told the visualiser and channels before the bubble can be painted for the
    // first time.
    bubble_->activate();
    bubble_->addToDesktop(probe::kBubbleWindowFlags);
    bubble_->showAtPoint(probe::pointerOnScreen(canvas));
    juce::Component *host = juce::Component::getCurrentlyFocusedComponent();
    // The bubble listens on the component that already has the keyboard focus, or on the canvas if
    // none has, so the focus need not move for the paging keys to work.
    keyHost_ = host ? host : canvas;
    keyHost_->addKeyListener(bubble_.get());
    startTimer(kRepaintMs);
    return;
  }
  otherProbe_ = true;
  dropBubble();
  // The -1 stays in place if the call writes no index, and then there is no value to ask for.
  t_atom_long index = -1;
  object_method(cord, ps_startprobe, &index);
  if (index == -1) return;
  double value = 0;
  void *data = nullptr;
  object_method(cord, ps_getprobevalue, (void *)(t_ptr_int)index, &value, &data);
  // The data is not used here, but the pointer handed back has to be freed by this caller.
  if (data) sysmem_freeptr(data);
  if (value == 0) return;
  probed_ = view;
}

void SignalProbePatcherComponentListener::mouseExitLine(PatcherComponent *canvas) {
  stopTimer();
  // The preference is read again on leaving, so this part and the next can both run if it was
  // turned off while a bubble was showing.
  if (!preferences_getlong("probeenable") && probed_) {
    long changed = 0;
    object_method(probed_->getObject(), ps_exitprobe, &changed);
    if (changed) probed_->repaint();
  }
  if (bubble_ || otherProbe_) {
    if (probed_) object_method(probed_->getObject(), ps_endprobe);
    dropBubble();
  }
  // The badge is updated on the cord now under the pointer, which need not be the probed one.
  channelBadge(probe::cordUnderPointer(canvas), false);
  probed_ = nullptr;
}

void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) {
  if (!cord || cord != probed_) return;
  // The ordinary exit runs while the cord still exists, since it sends messages to the cord's
  // object and may repaint its view.
  mouseExitLine(canvas);
  probed_ = nullptr;
}

void SignalProbePatcherComponentListener::timerCallback() {
  // Turning the preference off stops the refresh but leaves the bubble up until the pointer leaves
  // the cord.
  if (bubble_ && preferences_getlong("probeenable")) bubble_->repaint();
}
