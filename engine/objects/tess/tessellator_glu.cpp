// The tessellator over GLU's: with an edge-flag callback GLU gives plain
// triangles only, every three vertex callbacks one triangle. Vertices are
// numbered in the order they were added; the crossings GLU makes get the
// numbers after them. GLU keeps the pointers it is given until the polygon
// ends, so coordinates and numbers live in blocks that never move.
#include <GL/glu.h>

#include <deque>

#include "engine/objects/tess/tessellator.h"

namespace vek::tess {

namespace {

struct Run {
  Mesh *mesh;
  std::deque<int> ids;  // what each vertex's data pointer points to
  bool failed = false;

  int *newVertex(double x, double y, double z) {
    const int id = (int)mesh->vertexCount();
    mesh->vertices.insert(mesh->vertices.end(), {(float)x, (float)y, (float)z});
    ids.push_back(id);
    return &ids.back();
  }
};

void GLAPIENTRY onVertex(void *vertex, void *data) {
  static_cast<Run *>(data)->mesh->elements.push_back(*static_cast<int *>(vertex));
}
void GLAPIENTRY onBegin(GLenum, void *) {}
void GLAPIENTRY onEnd(void *) {}
void GLAPIENTRY onEdgeFlag(GLboolean, void *) {}
void GLAPIENTRY onCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data) {
  *out = static_cast<Run *>(data)->newVertex(coords[0], coords[1], coords[2]);
}
void GLAPIENTRY onError(GLenum, void *data) { static_cast<Run *>(data)->failed = true; }

typedef void(GLAPIENTRY *Callback)();

}  // namespace

void Tessellator::addContour(const float *xy, size_t count) {
  if (!xy || count == 0) return;
  std::vector<double> c;
  c.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) c.insert(c.end(), {(double)xy[2 * i], (double)xy[2 * i + 1], 0.0});
  contours_.push_back(std::move(c));
}

bool Tessellator::tessellate(Winding rule, float normalZ, Mesh &out) const {
  out = Mesh();
  GLUtesselator *t = gluNewTess();
  if (!t) return false;
  Run run{&out, {}, false};
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
  gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
  gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
  gluTessProperty(t, GLU_TESS_WINDING_RULE, rule == Winding::Odd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  gluTessNormal(t, 0, 0, normalZ);
  // Number the contours' points first: indices follow the order added.
  std::vector<int *> ids;
  for (const std::vector<double> &c : contours_)
    for (size_t i = 0; i < c.size(); i += 3) ids.push_back(run.newVertex(c[i], c[i + 1], c[i + 2]));
  gluTessBeginPolygon(t, &run);
  size_t k = 0;
  for (const std::vector<double> &c : contours_) {
    gluTessBeginContour(t);
    for (size_t i = 0; i < c.size(); i += 3) gluTessVertex(t, const_cast<double *>(&c[i]), ids[k++]);
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);
  gluDeleteTess(t);
  if (run.failed || out.elements.size() % 3) {
    out = Mesh();
    return false;
  }
  return true;
}

}  // namespace vek::tess
