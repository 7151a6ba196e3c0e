// The records behind the drawing interface's opaque types, and the calls
// only the program's own code makes. A context draws through the Graphics
// of its current state's surface; transforms are JUCE's single-precision
// AffineTransform, and the current path is kept in path space (user
// coordinates already mapped by the user transform).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "zel/host/jgraphics.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_matrix.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"

struct _jsurface {
  juce::Image image;
  juce::Graphics *graphics = nullptr;
  int ownsGraphics = 0;
  double areaWidth = 0, areaHeight = 0;  // a view context's drawing area
  double offsetX = 0, offsetY = 0;       // the device offset
  int refcount = 1;
  t_symbol *key = nullptr;  // name in the shared-surface table
  std::unique_ptr<juce::Image::BitmapData> lock;
};

struct _jpath {
  juce::Path path;
};

// The colour transform: per channel a scale and an offset, r g b a.
struct ColourTransform {
  double scale[4] = {1, 1, 1, 1};
  double offset[4] = {0, 0, 0, 0};
};

struct t_jgraphics_state {
  t_jsurface *surface = nullptr;  // one reference
  juce::AffineTransform base, user, inverse, source;
  ColourTransform colour;
  int fillRule = 0, lineCap = 0, lineJoin = 0;
  double lineWidth = 1.0;
  std::vector<float> dashes;  // empty: solid
  double dashOffset = 0;
  juce::Font font;
  t_jpattern *pattern = nullptr;  // the source; one reference
  juce::Colour fastColour{0xff000000};
};

struct _jgraphics {
  t_jgraphics_state *state = nullptr;
  juce::Path path;
  std::vector<t_jgraphics_state *> saved;
  t_jsurface *target = nullptr;  // one reference
  int64_t refcount = 1;
};

// Pattern kinds share the matrix (user space to pattern space), the stored
// extend and the fill last built for drawing.
struct _jpattern {
  int refcount = 1;
  juce::AffineTransform matrix;
  int extend = 0;
  std::unique_ptr<juce::FillType> cached;

  virtual ~_jpattern() = default;
  virtual int getType() const = 0;
  // The fill for one drawing under the transform (source then base) with
  // the alpha; owned by the pattern until the next call.
  virtual const juce::FillType &getFillType(const juce::AffineTransform &transform, double alpha) = 0;
};

struct t_jpattern_solid : _jpattern {
  double red, green, blue, alpha;
  t_jpattern_solid(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
  int getType() const override { return 0; }
  const juce::FillType &getFillType(const juce::AffineTransform &transform, double alpha) override;
};

struct t_jpattern_image : _jpattern {
  t_jsurface *surface;  // one reference
  juce::Image image;
  double offsetX = 0, offsetY = 0;
  explicit t_jpattern_image(t_jsurface *s);
  ~t_jpattern_image() override;
  int getType() const override { return 1; }
  const juce::FillType &getFillType(const juce::AffineTransform &transform, double alpha) override;
};

struct t_jpattern_gradient : _jpattern {
  juce::ColourGradient gradient;
  double radius0 = 0, radius1 = 0;
  int getType() const override { return gradient.isRadial ? 3 : 2; }
  const juce::FillType &getFillType(const juce::AffineTransform &transform, double alpha) override;
};

namespace zel::graphics {

// Transforms, matrices and colours.
juce::AffineTransform toTransform(const t_jgraphics_matrix &m);
t_jgraphics_matrix toMatrix(const juce::AffineTransform &t);
// The full transform: user followed by base.
inline juce::AffineTransform fullTransform(const t_jgraphics_state *s) { return s->user.followedBy(s->base); }
inline juce::Graphics *graphicsOf(t_jgraphics *g) { return g->state->surface->graphics; }

// States and surfaces.
t_jgraphics_state *state_copy(const t_jgraphics_state *s);
void state_free(t_jgraphics_state *s);
t_jsurface *surface_new(const juce::Image &image);
// Makes the surface's own Graphics over its image if it has none yet.
void surface_ensure_graphics(t_jsurface *s);
// Largest surface made: JUCE indexes pixels with int byte offsets.
bool surface_size_allowed(int format, int width, int height);

// Patterns and painting.
void applySource(t_jgraphics *g, double alpha);
void releaseSource(t_jgraphics *g);
// False when the path holds a coordinate that is not finite.
bool pathIsFinite(const juce::Path &p);
// False when JUCE's dashing would never end: a length not finite, or none above 0.
bool dashesUsable(const float *lengths, int count);
// False when the usable lengths would still dash for ever, or past what a
// stroke can hold, along a path of that length.
bool dashesEndAlong(const float *lengths, int count, float pathLength);
// The most dashes one dashed stroke makes (a million take JUCE about a
// tenth of a second).
constexpr double kMostDashes = 1e6;
t_jpattern *shared_pattern();

// Shared-surface table: removes the key without freeing the surface.
void referenced_forget(t_symbol *key);
// The placeholder picture for images that cannot be decoded.
t_jsurface *placeholder_surface();

}  // namespace zel::graphics

// The program's own calls that stay inside the library.
void jgraphics_juce3_addbubble(juce::Path &path, float x, float y, float width, float height, float cornersize,
                               float tipx, float tipy, t_jgraphics_bubble_side side, float proportion,
                               float arrowwidth);
void jgraphics_pattern_identity_matrix(t_jpattern *p);

long jgraphics_points_on_same_side_of_line(t_pt a, t_pt b, t_pt l1, t_pt l2);
void jgraphics_setscrollmultiplier(double);

void jgraphics_write_image_surface_to_base64(t_jsurface *s, long fileformat, char **text, size_t *length);
t_jsurface *jgraphics_image_surface_create_from_rvx_movie(char *path);

void jgraphics_initpatterns();
void jgraphics_cleanup();
