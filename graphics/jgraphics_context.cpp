// Drawing contexts: creation over a view's Graphics or an image surface,
// the save stack, the user transform and its inverse, and line settings.
// The inverse is kept finite: a singular change takes JUCE's inversion,
// which answers the matrix itself, so no infinity reaches a later mapping.

#include <new>

#include "graphics/jgraphics_internal.h"

using namespace zel::graphics;

namespace {

// Takes over one reference to target for the context and adds a second for the state, which
// balances the two releases in jgraphics_destroy. The state also owns its first source, opaque
// black.
t_jgraphics *newContext(t_jsurface *target, const juce::AffineTransform &base) {
  auto *g = new _jgraphics;
  g->target = target;
  g->state = new t_jgraphics_state;
  g->state->surface = jgraphics_surface_reference(target);
  g->state->base = base;
  g->state->pattern = jgraphics_pattern_create_rgba(0, 0, 0, 1);
  return g;
}

// T becomes op followed by T; the inverse gains the op's inverse after it.
void prependUser(t_jgraphics *g, const juce::AffineTransform &op, const juce::AffineTransform &opInverse) {
  t_jgraphics_state *s = g->state;
  // With a user scale of 2, translating by 10 sends x = 1 to 11 and then to 22; the inverse undoes
  // the steps in reverse order, 22 to 11 to 1.
  s->user = op.followedBy(s->user);
  const juce::AffineTransform inv = s->inverse.followedBy(opInverse);
  // A scale by 0 puts 1 / 0 into opInverse, and the infinity or NaN it causes is caught here
  // before it is stored.
  const bool ok = std::isfinite(inv.mat00) && std::isfinite(inv.mat01) && std::isfinite(inv.mat02) && std::isfinite(inv.mat10) &&
                  std::isfinite(inv.mat11) && std::isfinite(inv.mat12);
  s->inverse = ok ? inv : s->user.inverted();
}

// Both matrices must change together, because jgraphics_device_to_user trusts the stored inverse
// and does not compute it again.
void setUser(t_jgraphics *g, const juce::AffineTransform &t) {
  g->state->user = t;
  g->state->inverse = t.inverted();
}

void mapPoint(const juce::AffineTransform &t, double *x, double *y) {
  // Coordinates pass through float, so large whole numbers can shift: 16777217 comes back as
  // 16777216.
  float fx = (float)*x, fy = (float)*y;
  t.transformPoint(fx, fy);
  *x = fx;
  *y = fy;
}

}  // namespace

namespace zel::graphics {

t_jgraphics_state *state_copy(const t_jgraphics_state *s) {
  // The member-wise copy duplicates the raw surface and pattern pointers, so the copy needs
  // references of its own; state_free gives up one of each per state.
  auto *c = new t_jgraphics_state(*s);
  jgraphics_surface_reference(c->surface);
  jgraphics_pattern_reference(c->pattern);
  return c;
}

void state_free(t_jgraphics_state *s) {
  if (!s) return;
  jgraphics_pattern_destroy(s->pattern);
  jgraphics_surface_destroy(s->surface);
  delete s;
}

}  // namespace zel::graphics

t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &transform, double width,
                                       double height) {
  // The new surface's first reference passes to the context. The Graphics is only borrowed, with
  // ownsGraphics left at 0, so it must outlive the drawing done through this context.
  auto *s = new _jsurface;
  s->graphics = &graphics;
  s->areaWidth = width;
  s->areaHeight = height;
  t_jgraphics *g = newContext(s, transform);
  return g;
}

t_jgraphics *jgraphics_create(t_jsurface *target) {
  try {
    if (!target) {
      target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
      if (!target) return nullptr;
    } else {
      jgraphics_surface_reference(target);
    }
    surface_ensure_graphics(target);
    return newContext(target, juce::AffineTransform());
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom) {
  t_jgraphics *g = jgraphics_create(target);
  // The zoom sits in base, so jgraphics_identity_matrix and jgraphics_set_matrix leave it in force
  // and jgraphics_get_matrix does not report it.
  if (g) g->state->base = juce::AffineTransform::scale((float)zoom);
  return g;
}

t_jgraphics *jgraphics_reference(t_jgraphics *g) {
  if (g) ++g->refcount;
  return g;
}

void jgraphics_destroy(t_jgraphics *g) {
  if (!g || --g->refcount > 0) return;
  state_free(g->state);
  for (t_jgraphics_state *s : g->saved) state_free(s);
  jgraphics_surface_destroy(g->target);
  delete g;
}

t_jsurface *jgraphics_get_target(t_jgraphics *g) { return g ? g->target : nullptr; }

void jgraphics_save(t_jgraphics *g) {
  if (!g) return;
  // The copy goes on the stack and the current state stays in use. The path belongs to the
  // context, not to the state, so save and restore leave it alone.
  g->saved.push_back(state_copy(g->state));
  if (juce::Graphics *jg = graphicsOf(g)) jg->saveState();
}

void jgraphics_restore(t_jgraphics *g) {
  // A restore without a save does nothing, which also keeps JUCE's restoreState calls paired with
  // its saveState calls.
  if (!g || g->saved.empty()) return;
  t_jgraphics_state *top = g->saved.back();
  g->saved.pop_back();
  state_free(g->state);
  g->state = top;
  // Looked up after the swap, so the call goes to the surface that was current at the save.
  if (juce::Graphics *jg = graphicsOf(g)) jg->restoreState();
}

void jgraphics_translate(t_jgraphics *g, double tx, double ty) {
  if (!g) return;
  prependUser(g, juce::AffineTransform::translation((float)tx, (float)ty),
              juce::AffineTransform::translation((float)-tx, (float)-ty));
}

void jgraphics_scale(t_jgraphics *g, double sx, double sy) {
  if (!g) return;
  prependUser(g, juce::AffineTransform::scale((float)sx, (float)sy),
              juce::AffineTransform::scale((float)(1.0 / sx), (float)(1.0 / sy)));
}

void jgraphics_rotate(t_jgraphics *g, double angle) {
  if (!g) return;
  prependUser(g, juce::AffineTransform::rotation((float)angle), juce::AffineTransform::rotation((float)-angle));
}

void jgraphics_transform(t_jgraphics *g, const t_jgraphics_matrix *m) {
  if (!g || !m) return;
  // A general matrix comes without a ready inverse, so setUser inverts the whole product instead
  // of extending the old inverse.
  setUser(g, toTransform(*m).followedBy(g->state->user));
}

void jgraphics_set_matrix(t_jgraphics *g, const t_jgraphics_matrix *m) {
  if (!g || !m) return;
  setUser(g, toTransform(*m));
}

void jgraphics_get_matrix(t_jgraphics *g, t_jgraphics_matrix *out) {
  if (g && out) *out = toMatrix(g->state->user);
}

void jgraphics_identity_matrix(t_jgraphics *g) {
  if (g) setUser(g, juce::AffineTransform());
}

// Only the user transform is applied, not base: with a zoom of 2 and an identity user matrix, (10,
// 10) stays (10, 10).
void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y) {
  if (g && x && y) mapPoint(g->state->user, x, y);
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y) {
  if (g && x && y) mapPoint(g->state->inverse, x, y);
}

void jgraphics_set_line_width(t_jgraphics *g, double width) {
  if (g) g->state->lineWidth = width;
}
double jgraphics_get_line_width(t_jgraphics *g) { return g ? g->state->lineWidth : 0; }
void jgraphics_set_line_cap(t_jgraphics *g, int cap) {
  if (g) g->state->lineCap = cap;
}
int jgraphics_get_line_cap(t_jgraphics *g) { return g ? g->state->lineCap : 0; }
void jgraphics_set_line_join(t_jgraphics *g, int join) {
  if (g) g->state->lineJoin = join;
}
int jgraphics_get_line_join(t_jgraphics *g) { return g ? g->state->lineJoin : 0; }
void jgraphics_set_fill_rule(t_jgraphics *g, int rule) {
  if (g) g->state->fillRule = rule;
}
int jgraphics_get_fill_rule(t_jgraphics *g) { return g ? g->state->fillRule : 0; }

void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int count, double offset) {
  if (!g) return;
  g->state->dashes.clear();
  if (dashes)
    for (int i = 0; i < count; ++i) g->state->dashes.push_back((float)dashes[i]);
  // Rejected lengths leave the list empty, which means a solid line, as null dashes or a count of
  // 0 do. The offset is stored in either case.
  if (!dashesUsable(g->state->dashes.data(), (int)g->state->dashes.size()))
    g->state->dashes.clear();
  g->state->dashOffset = offset;
}
