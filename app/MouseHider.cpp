#include "app/MouseHider.h"

#include "platform/cocoa_utils.h"

namespace {

// How far the pointer may drift before it shows again, and how often the
// position is checked besides the mouse moves.
constexpr float kMaxDrift = 3.f;
constexpr int kCheckMs = 200;

MouseHider *g_instance = nullptr;

}  // namespace

MouseHider *MouseHider::getInstance() {
  if (!g_instance) g_instance = new MouseHider();
  return g_instance;
}

MouseHider::~MouseHider() {
  if (hidden_) showAgain();
  if (g_instance == this) g_instance = nullptr;
}

void MouseHider::hideUntilMouseMoves() {
  if (hidden_) return;
  juce::Desktop::getInstance().addGlobalMouseListener(this);
  hiddenAt_ = juce::Desktop::getMousePosition().toFloat();
  cocoa_utils_hidecursor();
  startTimer(kCheckMs);
  hidden_ = true;
}

void MouseHider::showIfMoved() {
  if (hidden_ && juce::Desktop::getMousePosition().toFloat().getDistanceFrom(hiddenAt_) > kMaxDrift) showAgain();
}

void MouseHider::showAgain() {
  juce::Desktop::getInstance().removeGlobalMouseListener(this);
  cocoa_utils_showcursor();
  stopTimer();
  hidden_ = false;
}

void MouseHider::mouseMove(const juce::MouseEvent &) { showIfMoved(); }
void MouseHider::timerCallback() { showIfMoved(); }

void MouseHider::mouseDown(const juce::MouseEvent &) {
  if (hidden_) showAgain();
}

void MouseHider::mouseDrag(const juce::MouseEvent &) {
  if (hidden_) showAgain();
}
