// A polygon tessellator over GLU's: contours go in, a vertex array (the
// contours' points and the points added where outlines cross) and a list of
// triangles as index triples into it come out. The extrusion caps and the
// glyph meshes use it.
#pragma once

struct t_tess;

// Winding rules: which regions count as inside, by their winding number.
enum : int { kTessWindingOdd = 0, kTessWindingNonzero = 1, kTessWindingPositive = 2 };
// The one element type: polygons of at most the given size (only 3, triangles).
enum : int { kTessPolygons = 0 };

extern "C" {

// A tessellator; the allocator must be null (the default one).
t_tess *tessNewTess(void *allocator);
void tessDeleteTess(t_tess *t);
// One closed outline of count points of size (2 or 3) floats, stride bytes
// apart; a missing z is 0.
void tessAddContour(t_tess *t, int size, const void *points, int stride, int count);
// Tessellates the outlines added so far; normal (three floats) is the
// plane's normal, or null to let the tessellator find the plane. Answers 1
// with the result in place, 0 when it was refused (a polygon size other
// than 3, a vertex size other than 2 or 3, a point that is not finite, an
// error of the tessellator), leaving no vertices and no triangles.
int tessTesselate(t_tess *t, int windingRule, int elementType, int polySize, int vertexSize,
                  const float *normal);
int tessVertexCount(const t_tess *t);
// vertexSize floats per vertex.
const float *tessVertices(const t_tess *t);
int tessElementCount(const t_tess *t);
// Three vertex indices per triangle.
const int *tessElements(const t_tess *t);

}  // extern "C"
