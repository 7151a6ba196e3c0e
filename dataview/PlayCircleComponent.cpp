// See PlayCircleComponent.h.
#include "dataview/PlayCircleComponent.h"

#include <algorithm>

#include "zel/host/jgraphics.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

// Draws a round button from two values, the playing flag and the progress, and turns a press into
// a message for the owner. The setters store a value and ask for a repaint, and paint works out
// all shapes afresh from the current size through geometryFor and iconPath. The owner hears of
// presses only: setPlaying, setProgress and reset change the picture without sending anything, so
// an owner can call them from its own handlers without an echo.
PlayCircleComponent::PlayCircleComponent(t_object *o) : owner(o) {}

void PlayCircleComponent::setProgress(double value) {
  if (value == progress) return;
  progress = value;
  repaint();
}

void PlayCircleComponent::setPlaying(bool on) {
  if ((playing != 0) == on) return;
  playing = on ? 1 : 0;
  repaint();
}

void PlayCircleComponent::reset() {
  playing = 0;
  progress = 0;
  repaint();
}

void PlayCircleComponent::initializePreview() {
  if (playing) {
    playing = 0;
    repaint();
  }
  if (progress != 0) {
    progress = 0;
    repaint();
  }
}

// The ring is stroked 3 wide, half of it outside the path, so the radii lose 1.5 on each side to
// stay inside the component. For 100 by 100 the radii are 48.5 and the centre 50; the icon box
// starts at 29.5, 26.5 and measures 41 by 47. Tiny sizes clamp the icon to zero, not below.
PlayCircleComponent::Geometry PlayCircleComponent::geometryFor(float w, float h) {
  Geometry g;
  g.rx = (w - 3) * 0.5f;
  g.ry = (h - 3) * 0.5f;
  g.cx = g.rx + 1.5f;
  g.cy = g.ry + 1.5f;
  const float a = w * 0.28f, b = h * 0.25f;
  g.icon = {a + 1.5f, b + 1.5f, std::max(0.0f, w - 3 - 2 * a), std::max(0.0f, h - 3 - 2 * b)};
  return g;
}

juce::Path PlayCircleComponent::iconPath(const juce::Rectangle<float> &r, bool isPlaying) {
  juce::Path p;
  const float x0 = r.getX(), y0 = r.getY(), iw = r.getWidth(), ih = r.getHeight();
  if (isPlaying) {
    p.addRectangle(x0, y0, iw * 0.4f, ih);
    p.addRectangle(x0 + iw * 0.6f, y0, iw * 0.4f, ih);
  } else {
    p.addTriangle(x0 + iw * 0.1f, y0, x0 + iw, y0 + ih * 0.5f, x0 + iw * 0.1f, y0 + ih);
  }
  return p;
}

void PlayCircleComponent::paint(juce::Graphics &g) {
  const Geometry geo = geometryFor((float)getWidth(), (float)getHeight());
  const float turn = juce::MathConstants<float>::twoPi;
  const juce::PathStrokeType stroke(3.0f);
  juce::Path ring;
  ring.addCentredArc(geo.cx, geo.cy, geo.rx, geo.ry, 0, 0, turn, true);
  g.setColour(juce::Colour(160, 160, 160));
  g.strokePath(ring, stroke);
  juce::Colour theme;
  jcolor_getjucecolor(ps_toolbar_enabled_off, theme);
  g.setColour(theme);
  // A progress of 0 or less, or of 1 or more, has no partial arc: the whole ring takes the theme
  // colour.
  if (progress > 0 && progress < 1) {
    juce::Path done;
    done.addCentredArc(geo.cx, geo.cy, geo.rx, geo.ry, 0, 0, (float)progress * turn, true);
    g.strokePath(done, stroke);
  } else {
    g.strokePath(ring, stroke);
  }
  g.fillPath(iconPath(geo.icon, playing != 0));
}

void PlayCircleComponent::mouseDown(const juce::MouseEvent &) {
  pressed = true;
  // The toggle happens on the press; the release only clears the pressed flag.
  playing = 1 - playing;
  repaint();
  // A component that may be deleted by its owner's answer is not touched
  // after the message.
  if (!owner) return;
  if (playing) {
    t_symbol *name = gensym(getName().toRawUTF8());
    if (zgetfn(owner, ps_resume)) object_method(owner, ps_resume, name, this);
  } else if (zgetfn(owner, ps_pause)) {
    object_method(owner, ps_pause);
  }
}

void PlayCircleComponent::mouseUp(const juce::MouseEvent &) {
  pressed = false;
  repaint();
}
