/*
 * Turns a glyph slot's path elements into contours and tessellates those into triangle meshes. The
 * constructor copies the outline and splits it at the moves; a MakeMesh call then feeds the stored
 * contours, as plain or outset points, to a tessellator of its own. The mesh goes two ways: to the
 * target object as a geometry and, through WriteTriangles, into a new chunk. Contours live as long
 * as the vectoriser, while the mesh pointers describe the latest MakeMesh call.
 */
#include "engine/objects/text/FTVectoriser.h"
#include "engine/core/gl_symbols.h"

#include "rvx/rvx.h"

namespace vek {

namespace {

constexpr int32_t kMove = 0, kClose = 4;
constexpr int32_t kEvenOdd = 2;
constexpr long kPlanes = 8;

struct Symbols {
  t_symbol *addgeometrydata, *triangles;
};

const Symbols &symbols() {
  static const Symbols s = {vs_addgeometrydata, vs_triangles};
  return s;
}

}  // namespace

FTVectoriser::FTVectoriser(FT_GlyphSlot slot) {
  if (!slot) return;
  contourFlag_ = slot->flags;
  outlineContours_ = slot->n_contours;
  if (slot->elems && slot->n_elems > 0) elements_.assign(slot->elems, slot->elems + slot->n_elems);
  box_[0] = slot->box_x;
  box_[1] = slot->box_y;
  box_[2] = slot->box_width;
  box_[3] = slot->box_height;
  precision_ = slot->precision;
  ProcessContours();
}

FTVectoriser::~FTVectoriser() {
  for (FTContour *c : contours_) delete c;
}

size_t FTVectoriser::PointCount() const {
  size_t n = 0;
  for (const FTContour *c : contours_) n += c->PointCount();
  return n;
}

void FTVectoriser::ProcessContours() {
  const size_t count = outlineContours_ > 0 ? (size_t)outlineContours_ : 0;
  const size_t total = elements_.size();
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    // The last contour takes whatever is left; the others stop at the next move. With two contours
    // over move, line, line, close, move, line, close: first end is 4 and n falls from 4 to 3 at
    // the close, then start is 4, end 7 and n 2. A count above the moves present gives empty
    // contours.
    size_t end = total;
    if (k + 1 < count)
      for (size_t i = start + 1; i < total; ++i)
        if (elements_[i].type == kMove) {
          end = i;
          break;
        }
    if (start > end) start = end;
    size_t n = end - start;
    if (n > 0 && elements_[end - 1].type == kClose) --n;
    contours_.push_back(new FTContour(elements_.data() + start, (long)n, precision_));
    start = end;
  }
  for (FTContour *c : contours_) c->SetParity(0);
}

}  // namespace vek

namespace vek {

void FTVectoriser::WriteTriangles(float *out, long stride, const tess::Mesh &mesh, float zoff, float nz) {
  const size_t vertices = mesh.vertexCount();
  for (size_t k = 0; k < mesh.elements.size(); ++k, out += stride) {
    const int i = mesh.elements[k];
    float x = 0, y = 0, z = 0;
    if (i < 0 || (size_t)i >= vertices) {
      error("rvx.gl.text3d: undefined polygon");
    } else {
      x = mesh.vertices[3 * i];
      y = mesh.vertices[3 * i + 1];
      z = zoff;
    }
    const float v[kPlanes] = {x, y, z, x, y, 0, 0, nz};
    for (long p = 0; p < kPlanes; ++p) out[p] = v[p];
  }
}

void FTVectoriser::MakeMesh(t_object *target, float nz, float zoff, int which, float outset) {
  // Cleared first, so a call that stops early can't hand out the previous mesh.
  meshChunk_ = nullptr;
  meshGeometry_ = nullptr;
  tess::Tessellator tessellator;
  // FT_New_Face sets flags to 4, and 4 & 2 is 0, so its slots are filled by the nonzero rule.
  const tess::Winding rule = (contourFlag_ & kEvenOdd) ? tess::Winding::Odd : tess::Winding::NonZero;
  std::vector<float> xy;
  for (FTContour *c : contours_) {
    if (which == 1) c->buildFrontOutset(outset);
    if (which == 2) c->buildBackOutset(outset);
    xy.clear();
    for (size_t i = 0; i < c->PointCount(); ++i) {
      const FTPoint &p = which == 1 ? c->FrontPoint(i) : which == 2 ? c->BackPoint(i) : c->Point(i);
      xy.push_back(p.Xf());
      xy.push_back(p.Yf());
    }
    tessellator.addContour(xy.data(), c->PointCount());
  }
  tess::Mesh mesh;
  tessellator.tessellate(rule, nz, mesh);
  const size_t triangles = mesh.triangleCount();
  // Sizes go over in bytes: 12 for a vertex of three floats, 12 for a triangle of three indices.
  if (target)
    meshGeometry_ = static_cast<t_rvx_gl_geometry *>(
        object_method(target, symbols().addgeometrydata, mesh.vertices.data(), (void *)(t_ptr_int)(mesh.vertexCount() * 12),
                      mesh.elements.data(), (void *)(t_ptr_int)(triangles * 12), (void *)(t_ptr_int)nz));
  if (mesh.vertexCount() && triangles)
    meshChunk_ = rvx_glchunk_new(symbols().triangles, kPlanes, (long)(triangles * 3), 0);
  if (!meshChunk_) {
    error("rvx.gl.text3d: couldn't make chunk");
    return;
  }
  char *data = nullptr;
  object_method(meshChunk_->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(meshChunk_->m_vertex, _rvx_sym_getinfo, &info);
  const long stride = info.dimstride[0];
  // A vertex takes 8 x 4 = 32 bytes and a triangle 96. On this return meshChunk_ stays set, so the
  // caller still has a chunk to free.
  if (!data || stride < kPlanes * (long)sizeof(float) || info.size < (long)(triangles * 3 * kPlanes * sizeof(float))) {
    error("rvx.gl.text3d: chunk too small?!");
    return;
  }
  WriteTriangles(reinterpret_cast<float *>(data), stride / (long)sizeof(float), mesh, zoff, nz);
}

}  // namespace vek
