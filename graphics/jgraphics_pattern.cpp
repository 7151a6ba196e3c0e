// Pattern objects and the sources of a context. A source is captured in
// the user space in force when it is set (the source transform); the fill
// built for each drawing reflects the pattern as it is then, so nothing of
// one drawing (its alpha, an old matrix) carries into the next.

#include <utility>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "graphics/jfont_internal.h"
#include "graphics/jsvg_internal.h"
#include "zel/zel_core.h"

using namespace zel::graphics;

namespace {

// Both globals own a reference. They are made by jgraphics_initpatterns and let go in
// jgraphics_cleanup.
t_jsurface *g_sharedSurface = nullptr;
t_jpattern *g_sharedPattern = nullptr;

const juce::FillType &store(_jpattern &p, juce::FillType fill, double alpha) {
  if (alpha < 1) fill.setOpacity((float)(fill.getOpacity() * alpha));
  if (p.cached)
    *p.cached = std::move(fill);
  else
    p.cached = std::make_unique<juce::FillType>(std::move(fill));
  return *p.cached;
}

}  // namespace

// One colour looks the same everywhere, so the transform is ignored.
const juce::FillType &t_jpattern_solid::getFillType(const juce::AffineTransform &, double a) {
  const t_jrgba c = {red, green, blue, alpha};
  return store(*this, juce::FillType(juce_color_from_jrgba(&c)), a);
}

// s must not be null, as its image is read here; jgraphics_pattern_create_for_surface checks this.
// The reference taken on the surface is given back in the destructor.
t_jpattern_image::t_jpattern_image(t_jsurface *s) : surface(jgraphics_surface_reference(s)), image(s->image) {}

t_jpattern_image::~t_jpattern_image() { jgraphics_surface_destroy(surface); }

const juce::FillType &t_jpattern_image::getFillType(const juce::AffineTransform &transform, double a) {
  // The matrix leads from user space to pattern space, so its inverse places the image in user
  // space and transform then takes it to the target. The offset comes last and is therefore not
  // scaled. A matrix translating by -10, -20 puts the image's corner at 10, 20.
  const auto t = matrix.inverted().followedBy(
      transform.followedBy(juce::AffineTransform::translation((float)offsetX, (float)offsetY)));
  return store(*this, juce::FillType(image, t), a);
}

const juce::FillType &t_jpattern_gradient::getFillType(const juce::AffineTransform &transform, double a) {
  juce::FillType fill(gradient);
  // The gradient's points stay in pattern space and only the fill's transform changes, so one
  // pattern can be drawn under many transforms.
  fill.transform = matrix.inverted().followedBy(transform);
  return store(*this, std::move(fill), a);
}

t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha) {
  return new (std::nothrow) t_jpattern_solid(red, green, blue, alpha);
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s) {
  if (!s) return nullptr;
  return new (std::nothrow) t_jpattern_image(s);
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1) {
  auto *p = new (std::nothrow) t_jpattern_gradient;
  if (!p) return nullptr;
  p->gradient.point1 = {(float)x0, (float)y0};
  p->gradient.point2 = {(float)x1, (float)y1};
  p->gradient.isRadial = false;
  p->extend = 3;
  return p;
}

t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1) {
  t_jpattern *p = jgraphics_pattern_create_linear(cx0, cy0, cx1, cy1);
  if (!p) return nullptr;
  // The cast is sound because the linear constructor function makes nothing but gradient patterns.
  auto *gp = static_cast<t_jpattern_gradient *>(p);
  gp->gradient.isRadial = true;
  gp->radius0 = (float)r0;
  gp->radius1 = (float)r1;
  return p;
}

void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green, double blue,
                                           double alpha) {
  // Solid and image patterns report a type below 2. The cast below relies on this test.
  if (!p || p->getType() < 2) return;
  const t_jrgba c = {red, green, blue, alpha};
  juce::ColourGradient &g = static_cast<t_jpattern_gradient *>(p)->gradient;
  // With a stop at 0.5 already present, adding one at 0 rebuilds the list as 0, 0.5, where a plain
  // addColour would lose the stop at 0.5. If the first stop is itself at 0, the other branch runs
  // and the new colour replaces it.
  if (offset <= 0 && g.getNumColours() > 0 && g.getColourPosition(0) > 0) {
    // JUCE puts a stop at 0 in place of the first stop; one added after a
    // later stop goes in front of it instead.
    std::vector<std::pair<double, juce::Colour>> later;
    // The stops are copied out before clearColours wipes them.
    for (int i = 0; i < g.getNumColours(); ++i) later.emplace_back(g.getColourPosition(i), g.getColour(i));
    g.clearColours();
    g.addColour(0, juce_color_from_jrgba(&c));
    for (auto &k : later) g.addColour(k.first, k.second);
  } else {
    g.addColour(offset, juce_color_from_jrgba(&c));
  }
  // The cached fill was built from the old stops. References got from getFillType end here.
  p->cached.reset();
}

int jgraphics_pattern_get_type(t_jpattern *p) { return p ? p->getType() : -1; }
void jgraphics_pattern_set_extend(t_jpattern *p, int extend) {
  if (p) p->extend = extend;
}
int jgraphics_pattern_get_extend(t_jpattern *p) { return p ? p->extend : 0; }

void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jgraphics_matrix *m) {
  if (p && m) p->matrix = toTransform(*m);
}

void jgraphics_pattern_get_matrix(t_jpattern *p, t_jgraphics_matrix *out) {
  if (p && out) *out = toMatrix(p->matrix);
}

void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty) {
  // The step is added after the existing matrix. Because drawing uses the inverse, the picture
  // moves the opposite way: from an identity matrix, 5, 0 shifts it 5 to the left in user space,
  // and likewise a scale of 2 halves its size.
  if (p) p->matrix = p->matrix.translated((float)tx, (float)ty);
}

void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy) {
  if (p) p->matrix = p->matrix.scaled((float)sx, (float)sy);
}

void jgraphics_pattern_rotate(t_jpattern *p, double angle) {
  if (p) p->matrix = p->matrix.rotated((float)angle);
}

void jgraphics_pattern_identity_matrix(t_jpattern *p) {
  if (p) p->matrix = juce::AffineTransform();
}

t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p) {
  // The surface is lent, with no reference added, so a caller that keeps it beyond the pattern's
  // life must take its own.
  return p && p->getType() == 1 ? static_cast<t_jpattern_image *>(p)->surface : nullptr;
}

t_jpattern *jgraphics_pattern_reference(t_jpattern *p) {
  if (p) ++p->refcount;
  return p;
}

void jgraphics_pattern_destroy(t_jpattern *p) {
  // Gives up one reference; the object goes only with the last one. Null is accepted, which lets
  // callers pass on the result of a failed creation.
  if (p && --p->refcount <= 0) delete p;
}

namespace zel::graphics {

void releaseSource(t_jgraphics *g) {
  t_jgraphics_state *s = g->state;
  if (!s->pattern) return;
  // The Graphics gets a plain fill before the pattern goes, so that it does not keep the old image
  // or gradient in use.
  if (juce::Graphics *jg = graphicsOf(g)) jg->setFillType(juce::FillType());
  jgraphics_pattern_destroy(s->pattern);
  s->pattern = nullptr;
}

// Callers must first make sure that graphicsOf(g) is not null. Without a pattern the Graphics
// keeps the fill it has.
void applySource(t_jgraphics *g, double alpha) {
  t_jgraphics_state *s = g->state;
  // The transform is the one saved when the source was set, followed by the base. A source set
  // under a scale of 2 is still drawn at double size after the user transform has gone back to
  // identity.
  if (s->pattern) graphicsOf(g)->setFillType(s->pattern->getFillType(s->source.followedBy(s->base), alpha));
}

// The pattern is built on first use and may be null if that fails. The caller gets no reference of
// its own.
t_jpattern *shared_pattern() {
  jgraphics_initpatterns();
  return g_sharedPattern;
}

}  // namespace zel::graphics

void jgraphics_set_source(t_jgraphics *g, t_jpattern *p) {
  // Setting the same pattern again changes nothing, including the source transform saved the first
  // time. The test also protects the pattern: releasing it before taking the new reference could
  // delete it if the context held the last one.
  if (!g || g->state->pattern == p) return;
  releaseSource(g);
  if (!p) return;
  // The context takes its own reference, so the caller may destroy its own right away, as
  // jgraphics_set_source_surface does.
  g->state->pattern = jgraphics_pattern_reference(p);
  g->state->source = g->state->user;
}

void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha) {
  if (!g) return;
  releaseSource(g);
  const ColourTransform &t = g->state->colour;
  // The colour transform is worked in now, so later changes to it affect only colours set
  // afterwards. Red 0.5 with scale 0.5 and offset 0.25 gives 0.5.
  const t_jrgba c = {red * t.scale[0] + t.offset[0], green * t.scale[1] + t.offset[1],
                     blue * t.scale[2] + t.offset[2], alpha * t.scale[3] + t.offset[3]};
  // The new pattern's first reference passes straight to the state, so none is added. The source
  // transform need not be saved, since a solid fill ignores it.
  g->state->pattern = jgraphics_pattern_create_rgba(c.red, c.green, c.blue, c.alpha);
  // The fast drawing functions read this colour instead of the pattern. Setting a pattern source
  // leaves it as it was.
  g->state->fastColour = juce_color_from_jrgba(&c);
}

void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue) {
  jgraphics_set_source_rgba(g, red, green, blue, 1);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c) {
  if (g && c) jgraphics_set_source_rgba(g, c->red, c->green, c->blue, c->alpha);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s, double x, double y) {
  if (!g || !s) return;
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  if (!p) return;
  // Negated because the matrix is inverted for drawing, which puts the surface's corner at x, y.
  if (x != 0 || y != 0) p->matrix = p->matrix.translated((float)-x, (float)-y);
  jgraphics_set_source(g, p);
  jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g) {
  if (g) jgraphics_set_source(g, shared_pattern());
}

void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                 double alphascale) {
  if (!g) return;
  const double f[4] = {redscale, greenscale, bluescale, alphascale};
  // Factors multiply up over calls: 0.5 twice leaves 0.25. Offsets are kept apart and added after
  // scaling, so the order of scale and translate calls does not matter.
  for (int i = 0; i < 4; ++i) g->state->colour.scale[i] *= f[i];
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset, double blueoffset,
                                     double alphaoffset) {
  if (!g) return;
  const double f[4] = {redoffset, greenoffset, blueoffset, alphaoffset};
  for (int i = 0; i < 4; ++i) g->state->colour.offset[i] += f[i];
}

void jgraphics_clip_rgba(t_jrgba *c) {
  if (!c) return;
  for (double *v : {&c->red, &c->green, &c->blue, &c->alpha}) *v = std::clamp(*v, 0.0, 1.0);
}

void jgraphics_initpatterns() {
  // Makes repeated calls harmless, as both jgraphics_init and shared_pattern come through here.
  if (g_sharedPattern) return;
  g_sharedSurface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
  if (!g_sharedSurface) return;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      g_sharedSurface->image.setPixelAt(x, y, (x + y) % 2 ? juce::Colours::white : juce::Colours::black);
  g_sharedPattern = jgraphics_pattern_create_for_surface(g_sharedSurface);
}

void jgraphics_cleanup() {
  // Contexts that still use the pattern as their source hold their own references, so it outlives
  // this call until they let go.
  jgraphics_pattern_destroy(g_sharedPattern);
  jgraphics_surface_destroy(g_sharedSurface);
  // Clearing the pointers lets jgraphics_initpatterns build a new pair later, and keeps a second
  // cleanup from releasing the old pattern twice.
  g_sharedPattern = nullptr;
  g_sharedSurface = nullptr;
}

static void *cleanupTask(void *, ...) {
  jgraphics_shutdown();
  jgraphics_cleanup();
  return nullptr;
}

void jgraphics_init() {
  jgraphics_initpatterns();
  zel::graphics::installTypefaceResolver();
  quittask_install(cleanupTask, nullptr);
}
