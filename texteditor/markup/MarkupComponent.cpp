// The markup component (see markup.h).

#include "texteditor/markup/markup.h"

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

MarkupComponent::MarkupComponent(t_object *o, bool withViewport) : owner(o) {
  if (withViewport) {
    viewport = std::make_unique<juce::Viewport>(juce::String());
    addAndMakeVisible(viewport.get());
    hypertext_ = std::make_unique<HypertextComponent>(viewport.get());
    // The false keeps ownership with hypertext_; with true the viewport would delete the view as
    // well.
    viewport->setViewedComponent(hypertext_.get(), false);
    viewport->setWantsKeyboardFocus(false);
  } else {
    hypertext_ = std::make_unique<HypertextComponent>(nullptr);
    addAndMakeVisible(hypertext_.get());
  }
  hypertext_->addLinkListener(this);
}

MarkupComponent::~MarkupComponent() {
  // The viewport lets go of the view before either is destroyed, and it goes before the view it
  // was showing.
  hypertext_->removeLinkListener(this);
  if (viewport) viewport->setViewedComponent(nullptr, false);
  viewport.reset();
  hypertext_.reset();
}

void MarkupComponent::setBorderSize(int size) {
  borderSize = size;
  hypertext_->setBorder(size, size);
  // The component's own bounds have not changed, so the layout is asked for directly.
  resized();
  repaint();
}

void MarkupComponent::paint(juce::Graphics &g) { g.fillAll(background); }

void MarkupComponent::resized() {
  // One layout: the view sizes itself to the viewport's width, and a view
  // given new bounds lays out in its own resized.
  if (viewport) {
    viewport->setBounds(getLocalBounds());
  } else if (hypertext_->getBounds() != getLocalBounds()) {
    hypertext_->setBounds(getLocalBounds());
    return;
  }
  // Reached with a viewport, or when the bounds stayed the same, as after a new border size.
  hypertext_->relayout();
}

void MarkupComponent::linkClicked(HypertextComponent *, juce::String &target) {
  // The owner may have been freed while the component was still on screen, so it is checked before
  // each message.
  if (!owner || object_isnogood(owner)) return;
  object_method(owner, ps_action, target.toRawUTF8());
}
