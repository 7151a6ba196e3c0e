// Runs JUCE's message loop until a condition holds, for benchmarks that
// wait on a page or a window.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zel_bench {

// False when ms pass first.
inline bool pumpUntil(const std::function<bool()> &done, int ms) {
  const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
  while (!done()) {
    if (juce::Time::getMillisecondCounter() > end) return false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
  }
  return true;
}

}  // namespace zel_bench
