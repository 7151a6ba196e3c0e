// See AlignmentGuideComponent.h.
#include "patcherview/AlignmentGuideComponent.h"

#include <algorithm>
#include <cmath>

#include "zel/host/jgraphics.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

// Places a snap guide on the canvas's tools layer, with bounds derived from its two points and a
// paint that fills them with one colour.
AlignmentGuideComponent::AlignmentGuideComponent(PatcherComponent *canvas, t_pt a, t_pt b)
    : ZoomableComponent(canvas->getZoomController()), a_(a), b_(b) {
  setInterceptsMouseClicks(false, false);
  canvas->getToolsLayer()->addAndMakeVisible(this);
  updateComponentBounds();
}

// The points may come in any order. From (200, 50) and (10, 50) come x 10, y 50, width 190 and
// height 0, which is raised to 1 so the line stays visible.
void AlignmentGuideComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = std::min(a_.x, b_.x);
  y = std::min(a_.y, b_.y);
  width = std::fabs(a_.x - b_.x);
  height = std::fabs(a_.y - b_.y);
  if (!(width > 0)) width = 1;
  if (!(height > 0)) height = 1;
}

void AlignmentGuideComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  juce::Colour c(0xff3a8ee6);
  jcolor_getjucecolor(ps_alignmentguide, c);
  g.fillAll(c);
}
