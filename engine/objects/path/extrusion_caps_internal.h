// Flat caps of an extrusion: a loop of contour points, possibly concave,
// tessellated into triangles of the current GL state's indexed strip.
#pragma once

struct t_libtess2_helper;

extern "C" {

t_libtess2_helper *libtess2_helper_new(void);
// Appends one outline point (reduced to 32-bit floats).
void libtess2_helper_vertex(t_libtess2_helper *h, const double point[3]);
// Tessellates the outline (positive winding, the tessellator finds the
// plane) and adds its triangles, transformed by the current matrix, to the
// current strip geometry. An outline the tessellator refuses adds nothing.
void libtess2_helper_finalize(t_libtess2_helper *h);
void libtess2_helper_free(t_libtess2_helper *h);

// A raw segment's end cap: the contour at depth z, in contour order for a
// front cap and reversed for a back cap.
void draw_raw_style_end_cap(int ncp, const double (*contour)[2], int front, double z);
// The caps in an end's join plane: the normal (local) is turned to z >= 0
// for the front and z <= 0 for the back, handed to the context's normal
// callback when set and emitted; the back loop goes in reversed.
void draw_angle_style_front_cap(int ncp, double bi[3], const double (*front)[3]);
void draw_angle_style_back_cap(int ncp, double bi[3], const double (*back)[3]);

}  // extern "C"
