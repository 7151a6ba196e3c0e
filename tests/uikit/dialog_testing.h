// Driving modal dialogs from the tests: once a new modal component shows,
// a step looks at it and answers through its buttons, its keys or its
// peer. Children are found by type and text, as a person finds them.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/ui_support.h"

namespace zel::test::dialogs {

template <typename T>
T *findChild(juce::Component &root, const std::function<bool(T &)> &match = [](T &) { return true; }) {
  for (juce::Component *c : root.getChildren()) {
    if (auto *t = dynamic_cast<T *>(c))
      if (match(*t)) return t;
    if (T *deeper = findChild<T>(*c, match)) return deeper;
  }
  return nullptr;
}

inline juce::Button *buttonNamed(juce::Component &root, const juce::String &text) {
  return findChild<juce::Button>(root, [&](juce::Button &b) { return b.isShowing() && b.getButtonText() == text; });
}

// The texts of the showing buttons, left to right.
inline juce::StringArray buttonTexts(juce::Component &root) {
  juce::Array<juce::Button *> found;
  std::function<void(juce::Component &)> walk = [&](juce::Component &c) {
    for (juce::Component *k : c.getChildren()) {
      if (auto *b = dynamic_cast<juce::TextButton *>(k); b && b->isShowing()) found.add(b);
      walk(*k);
    }
  };
  walk(root);
  std::sort(found.begin(), found.end(), [](auto *a, auto *b) { return a->getScreenX() < b->getScreenX(); });
  juce::StringArray texts;
  for (auto *b : found) texts.add(b->getButtonText());
  return texts;
}

// Runs the step on the first modal component that shows and is not
// `other`, trying for about four seconds.
inline void whenModal(std::function<void(juce::Component &)> step, juce::Component *other = nullptr,
                      int tries = 200) {
  juce::Timer::callAfterDelay(20, [step, other, tries] {
    auto *m = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    if (!m || m == other || !m->isShowing()) {
      if (tries > 0) whenModal(step, other, tries - 1);
      return;
    }
    step(*m);
  });
}

inline void press(juce::Component &root, const juce::String &text) {
  if (juce::Button *b = buttonNamed(root, text)) ui::click(*b, b->getLocalBounds().getCentre());
}

}  // namespace zel::test::dialogs
