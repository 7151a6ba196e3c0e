/*
 * Holds the single maker pointer that newTextBubble calls for each new bubble.
 */
#include "uikit/textbubble.h"

namespace zel::uikit {
namespace {
// Constant initialisation, so a maker set before main is not overwritten.
TextBubbleFactory g_factory = nullptr;
}

void setTextBubbleFactory(TextBubbleFactory factory) { g_factory = factory; }

std::unique_ptr<TextBubble> newTextBubble() { return g_factory ? g_factory() : nullptr; }

}  // namespace zel::uikit
