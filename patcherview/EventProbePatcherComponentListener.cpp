// Event probes: the last message through the message cord under the
// pointer, in a bubble kept current while messages arrive.
#include "patcherview/EventProbePatcherComponentListener.h"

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

// Room for the text of the ten cached atoms.
constexpr long kTextBytes = 4096;

}  // namespace

// The timer stops first, so no callback can make a new bubble while the old one is being dropped.
EventProbePatcherComponentListener::~EventProbePatcherComponentListener() {
  stopTimer();
  dropBubble();
}

// Clearing bubble_ at once means that a message arriving during the fade finds no bubble to
// update.
void EventProbePatcherComponentListener::dropBubble() {
  probe::fadeOut(bubble_.getComponent());
  bubble_ = nullptr;
}

void EventProbePatcherComponentListener::mouseEnterLine(PatcherComponent *canvas) {
  if (!preferences_getlong("eventprobing")) return;
  PatchlineComponent *view = probe::cordUnderPointer(canvas);
  t_object *cord = view ? view->getObject() : nullptr;
  if (!cord || namespace_ != ps_box || jpatchline_issignaltype(cord) || probe::isType(cord, gensym("rvx_matrix"))) return;
  // Entering the cord already being probed refreshes its bubble at once. Another cord replaces
  // probed_ and starts the delay again.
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
  // A JUCE timer repeats until stopped; this makes it fire once per hover.
  stopTimer();
  juce::String text;
  getProbeValues(cord, text);
  object_method(cord, ps_eventprobe_start);
  // The refresh from mouseEnterLine can arrive with a bubble still up, which has to go before
  // bubble_ is overwritten.
  dropBubble();
  auto *bubble = new MyBubbleMessageComponent();
  bubble_ = bubble;
  bubble->setFadeTimes(probe::kFadeMs, probe::kFadeMs);
  bubble->setRound(6);
  bubble->horizontalInset = 7;
  bubble->verticalInset = 7;
  bubble->extraHeight = 0;
  bubble->minimumWidth = 20;
  bubble->addToDesktop(probe::kBubbleWindowFlags);
  const auto p = probe::pointerOnScreen(canvas_);
  // An 8 by 8 square centred on the pointer: a pointer at 200, 100 gives 196 to 204 across and 96
  // to 104 down.
  target_ = {p.x - 4, p.y - 4, 8, 8};
  bubble->showAt(target_, text);
  postIfOption(cord, text);
}

void EventProbePatcherComponentListener::mouseExitLine(PatcherComponent *) {
  stopTimer();
  if (probed_ && probed_->getObject()) object_method(probed_->getObject(), ps_eventprobe_stop);
  dropBubble();
  probed_ = nullptr;
}

// probed_ is a plain pointer, so it must be cleared before its cord view goes; other cords need
// nothing.
void EventProbePatcherComponentListener::freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) {
  if (!cord || cord != probed_) return;
  mouseExitLine(canvas);
  probed_ = nullptr;
}

void EventProbePatcherComponentListener::lineWatchpointGotMessage(PatcherComponent *, PatchlineComponent *cord) {
  MyBubbleMessageComponent *bubble = bubble_.getComponent();
  // Messages that come before the delay has run out find no bubble and are dropped here; the first
  // text is fetched by timerCallback.
  if (!bubble || !cord || cord != probed_) return;
  juce::String text;
  getProbeValues(cord->getObject(), text);
  if (text.isEmpty()) return;
  bubble->updateTextLayout(text);
  bubble->toFront(false);
  bubble->repaint();
  postIfOption(cord->getObject(), text);
}

void EventProbePatcherComponentListener::postIfOption(t_object *cord, const juce::String &text) {
  // The key is read anew for each text, so posting can be turned on and off in the middle of a
  // hover.
  if (!juce::ModifierKeys::currentModifiers.isAltDown()) return;
  t_object *box = jpatchline_get_box1(cord);
  if (!box) return;
  t_object *source = jbox_get_object(box);
  // The text goes as it is: a "%" in a message is no format.
  object_post(source ? source : box, "%s", text.toRawUTF8());
}

void EventProbePatcherComponentListener::getProbeValues(t_object *cord, juce::String &text) {
  t_symbol *s = nullptr;
  t_atom_long count = kAtoms;
  t_atom atoms[kAtoms];
  t_atom *block = atoms;
  const auto cut = (t_ptr_int)object_method(cord, ps_eventprobe_getdata, &s, &count, &block);
  if (!s) {
    text << juce::String::fromUTF8(str_tr("no data"));
    return;
  }
  // The count has passed through the cord's method, so it is held to the size of the local array
  // before the atoms are read.
  count = std::clamp<t_atom_long>(count, 0, kAtoms);
  // The whole text in one buffer, so that the string is made once.
  char buffer[kTextBytes];
  size_t used = 0;
  // Appends what fits and cuts the rest, keeping one byte for the final zero: with 4090 bytes
  // used, at most 5 more are copied.
  auto put = [&](const char *part) {
    const size_t n = std::min(std::strlen(part), sizeof buffer - 1 - used);
    std::memcpy(buffer + used, part, n);
    used += n;
  };
  // Plain numbers and lists show without their selector: a list of 1 and 2 reads "1 2", while a
  // message foo with the same atoms reads "foo 1 2".
  if (s != ps_int && s != ps_float && s != ps_list) {
    put(mayquote(s->s_name));
    if (count > 0) put(" ");
  }
  if (count > 0) {
    // The atoms are written straight into the rest of the buffer; used then moves past them so
    // that the dots follow.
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
