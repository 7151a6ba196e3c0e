// The caps: outline points gathered in a list, one tessellation, and its
// triangles added to the strip under the current matrix.
#include "engine/objects/path/extrusion_caps_internal.h"

#include <vector>

#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/tess/tess_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_libtess2_helper {
  t_tess *tess;
  t_linklist *points;  // blocks of three floats, owned by the list
};

extern "C" {

t_libtess2_helper *libtess2_helper_new(void) {
  auto *h = static_cast<t_libtess2_helper *>(rvx_getbytes(sizeof(t_libtess2_helper)));
  if (!h) return nullptr;
  h->tess = tessNewTess(nullptr);
  h->points = linklist_new();
  // Both fields are already assigned here, so libtess2_helper_free can release whichever of the
  // two was made.
  if (!h->tess || !h->points) {
    libtess2_helper_free(h);
    return nullptr;
  }
  // Hands the list the blocks that libtess2_helper_vertex allocates; nothing here frees them one
  // by one.
  linklist_flags(h->points, ownflag_memory);
  return h;
}

void libtess2_helper_vertex(t_libtess2_helper *h, const double point[3]) {
  if (!h || !h->points || !point) return;
  auto *p = static_cast<float *>(sysmem_newptr(3 * sizeof(float)));
  if (!p) return;
  p[0] = (float)point[0], p[1] = (float)point[1], p[2] = (float)point[2];
  linklist_append(h->points, p);
}

void libtess2_helper_finalize(t_libtess2_helper *h) {
  if (!h || !h->tess || !h->points) return;
  const long count = (long)linklist_getsize(h->points);
  if (count > 0) {
    // The tessellator reads a contour from one array at a fixed stride, so the separate blocks are
    // first packed together, 12 bytes to a point.
    std::vector<float> outline;
    outline.reserve((size_t)count * 3);
    for (long i = 0; i < count; ++i) {
      const auto *p = static_cast<const float *>(linklist_getindex(h->points, i));
      outline.insert(outline.end(), p, p + 3);
    }
    tessAddContour(h->tess, 3, outline.data(), 3 * (int)sizeof(float), (int)count);
  }
  // Returning before the strip is begun keeps begin and end paired when the outline is refused.
  if (!tessTesselate(h->tess, kTessWindingPositive, kTessPolygons, 3, 3, nullptr)) return;
  const int n = tessVertexCount(h->tess), t = tessElementCount(h->tess);
  rvx_gl_indexed_tristrip_begin();
  if (n > 0 && t > 0) {
    const int *elements = tessElements(h->tess);
    // The strip takes long indices, so the tessellator's own are widened into a copy, three for
    // each triangle.
    std::vector<long> indices(elements, elements + 3 * (size_t)t);
    rvx_gl_indexed_tristrip_add_tess(n, t, tessVertices(h->tess), indices.data(), 1);
  }
  rvx_gl_indexed_tristrip_end();
}

void libtess2_helper_free(t_libtess2_helper *h) {
  if (!h) return;
  if (h->tess) tessDeleteTess(h->tess);
  // linklist_free only empties the list: the object goes with object_free.
  if (h->points) object_free(h->points);
  // Comes last, since the two fields above are read from this block. The size must match the one
  // requested in libtess2_helper_new.
  rvx_freebytes(h, sizeof(t_libtess2_helper));
}

void draw_raw_style_end_cap(int ncp, const double (*contour)[2], int front, double z) {
  if (ncp < 1 || !contour) return;
  t_libtess2_helper *h = libtess2_helper_new();
  if (!h) return;
  for (int k = 0; k < ncp; ++k) {
    // A back cap is seen from the other side, so its order is reversed to keep the winding. With
    // four points it runs 3, 2, 1, 0.
    const int j = front ? k : ncp - 1 - k;
    const double p[3] = {contour[j][0], contour[j][1], z};
    libtess2_helper_vertex(h, p);
  }
  libtess2_helper_finalize(h);
  libtess2_helper_free(h);
}

namespace {

// Turns bi in place, so a caller that still needs the original sign must pass a copy, as the cut
// and round driver does.
void angleCap(int ncp, double bi[3], const double (*loop)[3], bool front) {
  if (ncp < 1 || !bi || !loop) return;
  // For a front cap (0, 0.6, -0.8) becomes (0, -0.6, 0.8). A normal with z = 0 is left alone for
  // either cap.
  if (front ? bi[2] < 0 : bi[2] > 0)
    for (int i = 0; i < 3; ++i) bi[i] = -bi[i];
  // The callback receives the array itself, ahead of the emission below, so a change it makes to
  // bi also reaches the strip.
  if (_gle_gc && _gle_gc->normal) _gle_gc->normal(bi);
  // A normal given before the geometry is begun would not reach it: the
  // strip opens the geometry first.
  rvx_gl_indexed_tristrip_begin();
  rvx_gl_indexed_tristrip_normal3_transform(bi[0], bi[1], bi[2]);
  t_libtess2_helper *h = libtess2_helper_new();
  if (!h) return;
  // The points already lie in the join plane, so they go in as full 3D points and no depth is
  // added.
  for (int k = 0; k < ncp; ++k) libtess2_helper_vertex(h, loop[front ? k : ncp - 1 - k]);
  libtess2_helper_finalize(h);
  libtess2_helper_free(h);
}

}  // namespace

void draw_angle_style_front_cap(int ncp, double bi[3], const double (*front)[3]) { angleCap(ncp, bi, front, true); }
void draw_angle_style_back_cap(int ncp, double bi[3], const double (*back)[3]) { angleCap(ncp, bi, back, false); }

}  // extern "C"
