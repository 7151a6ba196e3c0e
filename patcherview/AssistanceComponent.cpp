// The hint of one inlet or outlet: the bubble beside it with the object's
// own description, and the same text in the Clue window.
#include "patcherview/AssistanceComponent.h"

#include "patcheredit/jbox_assist.h"
#include "patcherview/patcherview_links_internal.h"
#include "uikit/theme.h"
#include "zel/host/jbox.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/jclue.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/preferences.h"
#include "zel/systime.h"

namespace clue = zel::uikit::links;

namespace {

// Room for a hint text (the object's own text is far shorter).
constexpr size_t kHintBytes = 2048;

}  // namespace

AssistanceComponent::AssistanceComponent(PatcherComponent *canvas) : canvas_(canvas) {}

AssistanceComponent::~AssistanceComponent() {
  if (auto *b = bubble_.getComponent()) {
    // The fade-out time is 0 here, so the bubble goes at once.
    bubble_ = nullptr;
    delete b;
    if (!preferences_getlong("assistance")) clue::jclue_clear();
  }
}

MyBubbleMessageComponent *AssistanceComponent::getBubble() const { return bubble_.getComponent(); }

void AssistanceComponent::show() {
  if (!canvas_) return;
  const auto &g = canvas_->getHover();
  auto *view = dynamic_cast<BoxComponent *>(g.hoverComponent.getComponent());
  if (!view || (g.hoverHit != HIT_INLET && g.hoverHit != HIT_OUTLET)) return;
  const bool outlet = g.hoverHit == HIT_OUTLET;
  const long index = g.hoverDetail;
  t_object *box = view->getObject();
  if (!box || index < 0) return;

  t_rect r{0, 0, 0, 0};
  jbox_get_patching_rect(box, &r);
  int sx0, sy0, sx1, sy1;
  canvas_->canvasToScreen(r.x, r.y, sx0, sy0);
  canvas_->canvasToScreen(r.x + r.width, r.y + r.height, sx1, sy1);
  const juce::Rectangle<int> screenBox(sx0, sy0, sx1 - sx0, sy1 - sy0);

  double io[4] = {0, 0, 0, 0};
  jbox_ioplacement(box, canvas_->getView(), index, io, nullptr, outlet ? 1 : 0);
  io[0] += r.x;
  io[1] += r.y;

  // A cord drawn from the left of the box wants the hint on the right, one
  // from the right on the left.
  int side = 0;
  const auto pending = canvas_->getPendingLines();
  if (!pending.empty()) {
    t_rect c{0, 0, 0, 0};
    object_method(pending.front(), ps_getbounds, &c);
    if (r.x - 20 > c.x)
      side = 1;
    else if (c.x + c.width > r.x)
      side = -1;
  }

  char text[kHintBytes];
  text[0] = 0;
  char cold = 0;
  assist_getstring(box, outlet ? 2 : 1, index, text, &cold);
  text[kHintBytes - 1] = 0;

  const char *markName = outlet ? "patcher_outlet" : cold ? "patcher_cool_inlet" : "patcher_hot_inlet";
  const juce::Colour mark = zel::uikit::themeColour(markName, juce::Colours::grey);
  const juce::Colour background = zel::uikit::themeColour("assistance_background", juce::Colours::lightyellow);
  const juce::Colour textColour = zel::uikit::themeColour("assistance_text", juce::Colours::black);

  int ax, ay;
  canvas_->canvasToScreen(io[0] + io[2] / 2, io[1] + io[3] / 2, ax, ay);

  auto *bubble = bubble_.getComponent();
  if (!bubble) {
    bubble = new MyBubbleMessageComponent();
    bubble_ = bubble;
    bubble->setInterceptsMouseClicks(false, false);
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                         juce::ComponentPeer::windowIgnoresKeyPresses);
    bubble->setAlwaysOnTop(true);
  }
  bubble->setFadeTimes(0, 0);
  bubble->margin = (float)(3.0 * canvas_->getZoomFactor());
  bubble->preferredSide = side;
  bubble->setShowArrow(false);
  bubble->setColours(background, background, background.darker(0.15f).withAlpha(1.0f));
  bubble->textColour = textColour;
  bubble->setRound(4.0);
  if (!bubble->indicator) {
    bubble->indicator = std::make_unique<ActivityIndicator>(*bubble, juce::Colour(40, 40, 40), mark);
    bubble->indicator->ring = true;
  }
  if (!preferences_getlong("assistance")) {
    // Without bubbles the description goes to the Clue window, and the
    // bubble stays off the screen: an unpainted desktop window would still
    // cover what lies under it.
    bubble->painted = false;
    t_object *object = jbox_get_object(box);
    t_symbol *cls = object_classname(object ? object : box);
    clue::jclue_writetext(0, cls ? cls->s_name : "", text);
    return;
  }
  bubble->painted = true;
  bubble->showAt(ax, ay, screenBox, juce::String::fromUTF8(text));
}
