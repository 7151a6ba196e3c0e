// One segment of an extrusion, or one fillet triangle of a join, as a
// triangle strip of the current GL state. Points and normals are local to
// the segment frame the driver has loaded as the current matrix; the strip
// transforms them as they go in. Every vertex and normal passes the
// context's callbacks first (texture generation reads them).
#pragma once

#include <cstdint>

// Segment end codes handed to the vertex callback.
enum : int32_t { kGleFront = 1, kGleBack = 2, kGleFillet = 5 };

extern "C" {

// Front loop F and back loop B: ncp points each. e is the index of the
// point the segment ends at, len its length (both for the begin callback).
void draw_segment_plain(int ncp, double (*front)[3], double (*back)[3], int e, double len);
void draw_segment_color(int ncp, double (*front)[3], double (*back)[3], const float fcolor[4],
                        const float bcolor[4], int e, double len);
void draw_segment_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3], int e, double len);
void draw_segment_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3], int e, double len);
void draw_segment_c_and_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3],
                               const float fcolor[4], const float bcolor[4], int e, double len);
void draw_segment_c_and_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3],
                                const float fcolor[4], const float bcolor[4], int e, double len);
// Separate normals for the front and the back loop.
void draw_binorm_segment_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                double (*bnorm)[3], int e, double len);
void draw_binorm_segment_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                 double (*bnorm)[3], int e, double len);
void draw_binorm_segment_c_and_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                      double (*bnorm)[3], const float fcolor[4], const float bcolor[4], int e,
                                      double len);
void draw_binorm_segment_c_and_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                       double (*bnorm)[3], const float fcolor[4], const float bcolor[4], int e,
                                       double len);

// The raw family: a straight prism of the contour from z = 0 to z = -len,
// with its colours read at points e - 1 and e, closed by flat caps when the
// context's flags ask for caps.
void draw_raw_segment_plain(int ncp, const double (*contour)[2], int e, double len);
void draw_raw_segment_color(int ncp, const double (*contour)[2], const float (*colors)[4], int e, double len);
void draw_raw_segment_edge_n(int ncp, const double (*contour)[2], const double (*cont_normal)[2], int e, double len);
void draw_raw_segment_facet_n(int ncp, const double (*contour)[2], const double (*cont_normal)[2], int e,
                              double len);
void draw_raw_segment_c_and_edge_n(int ncp, const double (*contour)[2], const float (*colors)[4],
                                   const double (*cont_normal)[2], int e, double len);
void draw_raw_segment_c_and_facet_n(int ncp, const double (*contour)[2], const float (*colors)[4],
                                    const double (*cont_normal)[2], int e, double len);

// A fillet triangle: a, b, c for the front face (1), b, a, c for the back
// (0). The colour may be null.
void draw_fillet_triangle_plain(double a[3], double b[3], double c[3], int face, const float color[4]);
// With normals: facet normals give na once; edge normals na and nb by point.
void draw_fillet_triangle_n_norms(double a[3], double b[3], double c[3], int face, const float color[4], double na[3],
                                  double nb[3]);

// Emits a normal (callback first) or a colour into the current strip.
void gle_emit_normal(double n[3]);
void gle_emit_color(const float c[4]);

}  // extern "C"
