// The order of the desktop windows, which the toolkit offers the rest of
// the program but not plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

#include <vector>

namespace juce {
class Component;
}  // namespace juce

namespace zel::uikit::windoworder {

/** Every component on the desktop, back-most first, front-most last. */
std::vector<juce::Component *> backToFront();

}  // namespace zel::uikit::windoworder
