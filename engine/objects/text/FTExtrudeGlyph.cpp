/*
 * Turns an outline slot into a front mesh, a back mesh and one wall per contour, and draws them at
 * a pen. With display lists on, the constructor does all the building in order: faces, wall
 * geometries, wall chunks; only then can the vectoriser go, since each step reads its contours.
 * The glyph owns the chunk chain, while the target's list owns the wall geometries. Rendering
 * hands the chain to a target that is calculating bounds, and draws the geometries when matrix
 * output is off.
 */
#include "engine/objects/text/FTExtrudeGlyph.h"

#include <cmath>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx.h"

namespace vek {

namespace {

// Floats per vertex: three of position, two of texture coordinate, three of normal, in that order.
constexpr long kPlanes = 8;
constexpr int32_t kReverseFill = 4;
constexpr long kTriangleStrip = 7;

struct Symbols {
  t_symbol *tri_strip, *addgeometry, *addchunks, *boundcalc, *matrixoutput, *get_state, *draw;
};

// The symbols are copied on the first call, so they have to be set up before the first glyph is
// built or drawn.
const Symbols &symbols() {
  static const Symbols s = {vs_tri_strip,    vs_addgeometry, vs_addchunks, vs_boundcalc,
                            vs_matrixoutput, vs_get_state,   vs_draw};
  return s;
}

// The side normal at a contour point: (-dy, dx, 0) / |d| for d = previous
// point - point; zero for coincident points.
bool sideNormal(const FTPoint &prev, const FTPoint &cur, double n[3]) {
  // From (0, 0) to (3, 4), d is (-3, -4) and its length 5, so the normal is (0.8, -0.6, 0), to the
  // right of the direction of travel.
  const double dx = prev.X() - cur.X(), dy = prev.Y() - cur.Y();
  const double length = std::sqrt(dx * dx + dy * dy);
  // n is left untouched here, so the caller's earlier value stands: the previous point's normal in
  // the geometries, zero in the chunks.
  if (length == 0) return false;
  n[0] = -dy / length;
  n[1] = dx / length;
  n[2] = 0;
  return true;
}

}  // namespace

FTExtrudeGlyphImpl::FTExtrudeGlyphImpl(FT_GlyphSlot slot, float depth, float frontOutset, float backOutset,
                                       bool useDisplayList)
    : FTGlyphImpl(slot) {
  // The box grows on the side the solid extends to: depth 10 puts the lower z at -10, depth -10
  // puts the upper z at 10. This runs before the slot checks, so a glyph without an outline gets
  // it too.
  if (depth >= 0)
    bbox_.SetLower(FTPoint(bbox_.Lower().X(), bbox_.Lower().Y(), -depth));
  else
    bbox_.SetUpper(FTPoint(bbox_.Upper().X(), bbox_.Upper().Y(), -depth));
  if (!slot) return;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    err_ = 20;
    return;
  }
  vectoriser_ = new FTVectoriser(slot);
  // Too few points to enclose an area is no error: the glyph keeps its advance and box, and
  // rendering it just moves the pen.
  if (vectoriser_->ContourCount() < 1 || vectoriser_->PointCount() < 3) {
    delete vectoriser_;
    vectoriser_ = nullptr;
    return;
  }
  depth_ = depth;
  frontOutset_ = frontOutset;
  backOutset_ = backOutset;
  target_ = slot->face ? slot->face->target : nullptr;
  if (!useDisplayList) return;

  vectoriser_->MakeMesh(target_, 1.0f, 0.0f, 1, frontOutset_);
  front_ = vectoriser_->MeshGeometry();
  Append(vectoriser_->MeshChunk());
  vectoriser_->MakeMesh(target_, -1.0f, -depth_, 2, backOutset_);
  back_ = vectoriser_->MeshGeometry();
  Append(vectoriser_->MeshChunk());
  MakeSideGeometries();
  MakeSideChunks();
  // Kept apart because ContourCount() is still asked after the vectoriser is gone.
  contourCount_ = vectoriser_->ContourCount();
  delete vectoriser_;
  vectoriser_ = nullptr;
}

FTExtrudeGlyphImpl::~FTExtrudeGlyphImpl() {
  delete vectoriser_;
  rvx_glchunk_delete(chunks_);
}

// tail_ points at the link to fill next, first chunks_ itself and then the last chunk's
// next_chunk, so adding never walks the chain. A null chunk is skipped and leaves the chain whole.
void FTExtrudeGlyphImpl::Append(t_rvx_glchunk *chunk) {
  if (!chunk) return;
  chunk->next_chunk = nullptr;
  *tail_ = chunk;
  tail_ = &chunk->next_chunk;
}

void FTExtrudeGlyphImpl::MakeSideGeometries() {
  const size_t count = vectoriser_->ContourCount();
  // Sized before any early return, so there is an entry for each contour even when no wall gets
  // built.
  sides_.assign(count, nullptr);
  // Glyphs are built while their target draws. Without a bound state every
  // immediate call would only say so, a line per vertex: say it once.
  if (!rvx_gl_state_get_current()) {
    error("rvx.gl.text3d: state not bound, no side walls");
    return;
  }
  const bool reverse = (vectoriser_->ContourFlag() & kReverseFill) != 0;
  // With depth 10, back points lie at z -10 and front points at z 0; the reverse fill bit swaps
  // the two.
  const double zb = reverse ? 0.0 : -depth_, zf = reverse ? -depth_ : 0.0;
  for (size_t c = 0; c < count; ++c) {
    const FTContour *contour = vectoriser_->Contour(c);
    const size_t n = contour->PointCount();
    if (n < 2) continue;
    rvx_gl_immediate_begin(kTriangleStrip);
    double normal[3] = {0, 0, 1};
    // The loop runs once past the last point to close the wall: 4 points give 5 pairs, the fifth
    // repeating point 0, whose previous point is 3.
    for (size_t j = 0; j <= n; ++j) {
      const size_t cur = j % n, prev = (cur + n - 1) % n;
      const FTPoint &f = contour->FrontPoint(cur), &b = contour->BackPoint(cur);
      sideNormal(contour->FrontPoint(prev), f, normal);
      rvx_gl_immediate_normal3f(normal[0], normal[1], normal[2]);
      rvx_gl_immediate_texcoord2f(b.X(), b.Y());
      rvx_gl_immediate_vertex3f(b.X(), b.Y(), zb);
      rvx_gl_immediate_normal3f(normal[0], normal[1], normal[2]);
      rvx_gl_immediate_texcoord2f(f.X(), f.Y());
      rvx_gl_immediate_vertex3f(f.X(), f.Y(), zf);
    }
    sides_[c] = rvx_gl_immediate_getgeometry();
    // The target's list owns the walls; a wall no list took is nobody's.
    if (sides_[c] && !(target_ && object_method(target_, symbols().addgeometry, sides_[c]))) {
      object_free(sides_[c]);
      sides_[c] = nullptr;
    }
  }
}

void FTExtrudeGlyphImpl::MakeSideChunks() {
  for (size_t c = 0; c < vectoriser_->ContourCount(); ++c) {
    const FTContour *contour = vectoriser_->Contour(c);
    const size_t n = contour->PointCount();
    if (n < 2) continue;
    // Two vertices for each point plus the closing pair: 4 points make 10.
    t_rvx_glchunk *chunk = rvx_glchunk_new(symbols().tri_strip, kPlanes, (long)(2 * n + 2), 0);
    if (!chunk) {
      error("rvx.gl.text3d: couldn't make chunk");
      return;
    }
    char *data = nullptr;
    object_method(chunk->m_vertex, _rvx_sym_getdata, &data);
    t_rvx_matrix_info info;
    object_method(chunk->m_vertex, _rvx_sym_getinfo, &info);
    const long stride = info.dimstride[0];
    // Vertices are written by the matrix's own stride, which may be wider than 8 floats but not
    // narrower. A contour of 4 points needs at least 5 * 2 * 8 * 4 = 320 bytes. A chunk that fails
    // is not yet in the chain, so it is deleted here.
    if (!data || stride < kPlanes * (long)sizeof(float) || info.size < (long)((n + 1) * 2 * kPlanes * sizeof(float))) {
      rvx_glchunk_delete(chunk);
      continue;
    }
    Append(chunk);
    for (size_t j = 0; j <= n; ++j) {
      const size_t cur = j % n, prev = (cur + n - 1) % n;
      const FTPoint &f = contour->FrontPoint(cur), &b = contour->BackPoint(cur);
      double normal[3] = {0, 0, 0};
      sideNormal(contour->FrontPoint(prev), f, normal);
      const float pair[2][kPlanes] = {
          {(float)b.X(), (float)b.Y(), 0, (float)b.X(), (float)b.Y(), (float)normal[0], (float)normal[1], 0},
          {(float)f.X(), (float)f.Y(), -depth_, (float)f.X(), (float)f.Y(), (float)normal[0], (float)normal[1], 0}};
      for (int k = 0; k < 2; ++k) {
        // Even rows take the back point and odd rows the front point, the order a strip needs to
        // zigzag between the edges.
        auto *out = reinterpret_cast<float *>(data + (long)(2 * j + k) * stride);
        for (long p = 0; p < kPlanes; ++p) out[p] = pair[k][p];
      }
    }
  }
}

const FTPoint &FTExtrudeGlyphImpl::RenderImpl(const FTPoint &pen, int renderMode) {
  // The advance is answered even when nothing can be drawn, so the rest of the string keeps its
  // place.
  if (!target_ || !front_) return advance_;
  const Symbols &s = symbols();
  if (chunks_ && object_attr_getlong(target_, s.boundcalc)) {
    if (method m = object_method_direct_getmethod(target_, s.addchunks))
      vek::invoke<void>(m, object_method_direct_getobject(target_, s.addchunks), chunks_, pen.Xf(), pen.Yf());
  }
  if (object_attr_getlong(target_, s.matrixoutput) == 0) {
    auto *state = static_cast<t_rvx_gl_state *>(object_method(target_, s.get_state));
    // Leaving before the first push keeps the matrix stack balanced.
    if (!state) return advance_;
    rvx_gl_push_matrix();
    rvx_gl_translate(pen.X(), pen.Y(), pen.Z());
    if (renderMode & RENDER_FRONT) object_method(front_, s.draw, state);
    if ((renderMode & RENDER_BACK) && back_) {
      rvx_gl_push_matrix();
      // This offset is for the back face alone and is popped before the sides, whose vertices
      // already carry their own z.
      rvx_gl_translate(0, 0, -depth_);
      object_method(back_, s.draw, state);
      rvx_gl_pop_matrix();
    }
    if (renderMode & RENDER_SIDE)
      for (t_rvx_gl_geometry *side : sides_)
        if (side) object_method(side, s.draw, state);
    rvx_gl_pop_matrix();
  }
  return advance_;
}

FTExtrudeGlyph::FTExtrudeGlyph(FT_GlyphSlot slot, float depth, float frontOutset, float backOutset,
                               bool useDisplayList)
    : FTGlyph(new FTExtrudeGlyphImpl(slot, depth, frontOutset, backOutset, useDisplayList)) {}

const FTPoint &FTExtrudeGlyph::Render(const FTPoint &pen, int renderMode) { return Impl()->RenderImpl(pen, renderMode); }

}  // namespace vek
