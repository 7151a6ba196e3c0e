// What the files of the cords' drawing and editing side share: the cord's
// animation record, the paint-method registry, the patcher's drawing
// parameters and the curved-cords setting and animator.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "zel/host/jbox.h"
#include "zel/host/patcher_access.h"
#include "zel/host/method.h"
#include "zel/jgraphics.h"
#include "zel/jpatchline_draw.h"

namespace zel::patcherview::cords {

// The model's accessors, by a short name.
namespace model = zel::patcher;

using zel::patcher::CordDrawing;
using zel::patcher::cordDrawingFor;
using zel::patcher::cordDrawingOf;

// The cord o is, or null.
inline t_object *cordOf(t_object *o) { return zel::patcher::isCord(o) ? o : nullptr; }

// A cord's own running animation (the connection wiggle or retraction).
struct Animation {
  double progress;
  double split;
  double savedx, savedy;
  char startside;
  char endside;
  char freewhendone;
};

struct PaintMethod {
  t_jpatchline_paintmethod fn;
  double value1, value2;
};

// The registered method of a type, or null.
PaintMethod *findPaintMethod(t_symbol *type);
PaintMethod *signalMethod();
PaintMethod *multichannelMethod();

// The patcher's five drawing parameters (the fixed values without one).
struct DrawParams {
  bool outlined = true;
  double curve = 0.3;
  double width = 3.0;
  double outlinewidth = 0.5;
  double contrast = 0.4;
  double strokeWidth() const { return width > 1 ? width - 1 : width; }
};
DrawParams paramsOf(t_object *x);

// The curved-cords setting and its animator's progress; running is false
// while the animator is idle.
bool curvedSetting();
struct AnimatorState {
  bool running;
  double progress;
};
AnimatorState curvedAnimator();
// The preference's setter body: v is the new value, shift the modifier.
void setCurvedSetting(long v, bool shift);

// The curve amount the cord's path is built with: the patcher's, reduced
// for a nearly horizontal cord without mid points.
double curveAmountFor(t_object *x);

// Everything the built-in paint reads of the cord, appended to key (its end
// points, in canvas coordinates, to ends), and the path it strokes
// (refreshed as the paint refreshes it); null when the paint cannot be kept
// (another class's paint method, or an animation).
t_jpath *paintInputs(t_object *cord, std::vector<double> &key, std::vector<double> &ends);

// The dash array of probe stripes for counter c (32 entries).
void probeDashes(long counter, double *out);

// Colours: JUCE's conversion and contrasting colour back to rgba.
t_jrgba contrasting(const t_jrgba &c, float amount);

// Registration of each half.
void addPathMethods(t_class *c);
void addPaintMethods(t_class *c);
void addAnimationMethods(t_class *c);
void addEditMethods(t_class *c);
void addRouteMethods(t_class *c);
void addProbeMethods(t_class *c);

}  // namespace zel::patcherview::cords
