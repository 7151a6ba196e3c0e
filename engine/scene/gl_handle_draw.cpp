// The handle's gizmo: three rings for turning and three arrows for moving
// around a unit sphere scaled to the handle's radius, coloured by what the
// mouse is doing.
#include <cmath>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_handle_internal.h"
#include "engine/scene/handlepieces_testing.h"

namespace vek::handle {

namespace {

// Builds the gizmo's nine pieces on a unit sphere and draws the ones the current gesture calls
// for. draw() creates the pieces when the first is missing, stops early unless the handle is
// visible and either in use or hovered, then sets up the matrix and leaves the choice of pieces
// and colours to drawPieces. The pieces stay in the handle's record until destroyGeometry frees
// and nulls them, after which the next draw builds them again. g_hook is shared by all handles and
// runs after each piece drawn.
constexpr double kDegree = M_PI / 180.0;
constexpr float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kBlue[4] = {0, 0, 1, 1},
                kGrey[4] = {0.5f, 0.5f, 0.5f, 1};
const float *const kAxisColour[3] = {kRed, kGreen, kBlue};

PieceHook g_hook = nullptr;

// A missing piece is skipped without a word to the hook. The colour is set first so that it is
// current when the geometry draws.
void drawPiece(t_rvx_gl_handle *x, t_rvx_gl_state *state, int piece, const float *rgba) {
  if (!x->pieces[piece]) return;
  rvx_gl_colorfv(rgba);
  object_method(x->pieces[piece], vs_draw, state);
  if (g_hook) g_hook(&x->ob, piece, rgba);
}

// The pieces in the colours of the gesture: moving (command or option),
// turning (pressed or dragging) or hovering.
void drawPieces(t_rvx_gl_handle *x, t_rvx_gl_state *state, bool active) {
  // Moving takes precedence: with command or option held, the arrows are the live group even if
  // the button is down.
  const bool translating = x->command || x->option;
  const bool rgb = x->rgb_axes != 0;
  if (translating) {
    for (int a = 0; a < 3; ++a) {
      const float *c = rgb ? kAxisColour[a] : kGrey;
      drawPiece(x, state, kAxisX + a, c);
      drawPiece(x, state, kConeX + a, c);
    }
    // The idle group appears only with rgb_axes on. Otherwise it would have the same grey as the
    // live group and could not be told from it.
    if (rgb)
      for (int a = 0; a < 3; ++a) drawPiece(x, state, kRingX + a, kGrey);
  } else if (active || x->grabbed) {
    for (int a = 0; a < 3; ++a) drawPiece(x, state, kRingX + a, rgb ? kAxisColour[a] : kGrey);
    if (rgb)
      for (int a = 0; a < 3; ++a) {
        drawPiece(x, state, kAxisX + a, kGrey);
        drawPiece(x, state, kConeX + a, kGrey);
      }
  } else {
    for (int a = 0; a < 3; ++a) {
      const float *c = rgb ? kAxisColour[a] : kGrey;
      drawPiece(x, state, kRingX + a, c);
      drawPiece(x, state, kAxisX + a, c);
      drawPiece(x, state, kConeX + a, c);
    }
  }
}

}  // namespace

void setPieceHook(PieceHook hook) { g_hook = hook; }

std::vector<float> pieceVertices(int piece) {
  std::vector<float> v;
  if (piece >= kRingX && piece <= kRingZ) {
    for (int i = 0; i < 360; ++i) {
      const float c = (float)std::cos(i * kDegree), s = (float)std::sin(i * kDegree);
      // Indexing by piece works because the rings start at 0. At i = 90, c is about 0 and s is 1,
      // giving (0,0,1), (1,0,0) and (0,1,0).
      const float p[3][3] = {{0, c, s}, {s, 0, c}, {c, s, 0}};
      v.insert(v.end(), p[piece], p[piece] + 3);
    }
  } else if (piece >= kAxisX && piece <= kAxisZ) {
    const int k = piece - kAxisX;
    v.assign(6, 0.0f);
    v[3 + k] = 1.3f;
  } else if (piece >= kConeX && piece <= kConeZ) {
    const int k = piece - kConeX;
    float tip[3] = {0, 0, 0};
    tip[k] = 1.3f;
    v.insert(v.end(), tip, tip + 3);
    // Step 36 repeats the angle of step 0, which closes the fan's rim: one tip plus 37 rim points
    // makes 38 vertices.
    for (int j = 0; j <= 36; ++j) {
      const double u = j * 10 * kDegree;
      float p[3];
      p[k] = 1.1f;
      p[(k + 1) % 3] = (float)(0.05 * std::cos(u));
      p[(k + 2) % 3] = (float)(0.05 * std::sin(u));
      v.insert(v.end(), p, p + 3);
    }
  }
  return v;
}

// The comparisons rely on the enum order of rings, axes, cones.
long piecePrimitive(int piece) {
  if (piece <= kRingZ) return 2;  // line loop
  if (piece <= kAxisZ) return 1;  // lines
  return 6;                       // triangle fan
}

void createGeometry(t_rvx_gl_handle *x) {
  for (int i = 0; i < kHandlePieces; ++i) {
    if (x->pieces[i]) continue;
    t_rvx_gl_geometry *g = rvx_gl_geometry_new();
    if (!g) continue;
    std::vector<float> v = pieceVertices(i);
    // Three floats make a vertex: 360 for a ring, 2 for an axis, 38 for a cone.
    const long n = (long)(v.size() / 3);
    rvx_gl_geometry_build_from_data(g, n, v.data(), nullptr, nullptr);
    object_attr_setlong(g, vs_count, n);
    object_attr_setlong(g, vs_primitive, piecePrimitive(i));
    x->pieces[i] = g;
  }
}

void destroyGeometry(t_rvx_gl_handle *x) {
  for (auto &p : x->pieces) {
    if (p) rvx_gl_geometry_free(p);
    p = nullptr;
  }
}

// The context's scene graph may go with it: the next frame looks it up.
void *destClosing(t_rvx_gl_handle *x) {
  destroyGeometry(x);
  x->scenegraph = nullptr;
  return nullptr;
}

void *draw(t_rvx_gl_handle *x) {
  if (!x->pieces[0]) createGeometry(x);
  if (!x->visible) return nullptr;
  const bool active = x->button && x->hit;
  float centre[3] = {0, 0, 0};
  object_attr_getfloat_array(&x->ob, vs_position, 3, centre);
  const bool hovering = x->hover && raySphere(x->ray, centre, x->current_radius, nullptr);
  if (!active && !x->grabbed && !hovering) return nullptr;
  t_rvx_gl_state *state = rvx_ob3d_state_get(&x->ob);
  if (!state) return nullptr;
  // The mode is chosen again before the pop, so push and pop work on the same stack whatever the
  // pieces did in between.
  rvx_gl_state_matrix_mode(state, RVX_GL_MODELVIEW);
  rvx_gl_state_push_matrix(state);
  if (x->ob3d && (x->ob3d->inherit[6] || x->ob3d->inherit[7]))
    if (t_object *ref = liveRefNode(x)) {
      float p[3] = {0, 0, 0}, r[4] = {0, 1, 0, 0}, s[3] = {1, 1, 1};
      object_attr_getfloat_array(ref, vs_position, 3, p);
      object_attr_getfloat_array(ref, vs_rotate, 4, r);
      object_attr_getfloat_array(ref, vs_scale, 3, s);
      rvx_gl_state_translate(state, p);
      rvx_gl_state_rotate(state, r);
      rvx_gl_state_scale(state, s);
    }
  const float k[3] = {x->current_radius, x->current_radius, x->current_radius};
  rvx_gl_state_scale(state, k);
  t_rvx_gl_state *was = rvx_gl_state_get_current();
  rvx_gl_state_begin(state);
  drawPieces(x, state, active);
  // Gives the context back to the state that was current before, or to none.
  if (was)
    rvx_gl_state_begin(was);
  else
    rvx_gl_state_end();
  rvx_gl_state_matrix_mode(state, RVX_GL_MODELVIEW);
  rvx_gl_state_pop_matrix(state);
  return nullptr;
}

}  // namespace vek::handle
