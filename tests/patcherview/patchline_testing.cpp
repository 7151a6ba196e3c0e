/*
 * Builds cords between placeholder boxes, moves a cord's end to a chosen offset, and paints a cord
 * into an off-screen image whose pixels can then be read. The fixture's p_ and b_ must be set
 * before placeEnd or paintCord is used, as twoBoxes does, and pixel needs an earlier paintCord.
 * The image lives until the next paintCord or TearDown.
 */
#include "tests/patcherview/patchline_testing.h"

#include <cstdio>

#include "patcherview/patcherview_neighbours_internal.h"

namespace zel::test::canvas {

// Copies the elements into plain values, so the caller has nothing to free; a count of zero or
// less gives an empty vector.
std::vector<Elem> elemsOf(t_jpath *p) {
  t_jgraphics_path_elem *e = nullptr;
  const long n = jgraphics_path_getpathelems(p, &e);
  std::vector<Elem> out;
  for (long i = 0; i < n; ++i) out.push_back(Elem{e[i].type, e[i].x0, e[i].y0, e[i].x1, e[i].y1, e[i].x2, e[i].y2});
  if (e) sysmem_freeptr(e);
  return out;
}

std::string elemsText(const std::vector<Elem> &e) {
  std::string s;
  char buf[160];
  for (const Elem &m : e) {
    std::snprintf(buf, sizeof buf, "%d(%g,%g %g,%g %g,%g) ", m.type, m.x0, m.y0, m.x1, m.y1, m.x2, m.y2);
    s += buf;
  }
  return s;
}

void CordTest::TearDown() {
  if (image_) jgraphics_surface_destroy(image_);
  image_ = nullptr;
  CanvasTest::TearDown();
}

t_object *CordTest::twoBoxes(double x1, double y1, double x2, double y2) {
  p_ = patcher();
  a_ = placeholder(p_, x1, y1);
  b_ = placeholder(p_, x2, y2);
  return connect(p_, a_, b_);
}

// Shifts b_ by the wanted offset less the present one: with start (10, 10), end (10, 100) and an
// offset of (50, 0) the box moves by (50, -90).
void CordTest::placeEnd(t_object *cord, double dx, double dy) {
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(cord, &sx, &sy);
  jpatchline_getendpoint(cord, &ex, &ey);
  double r[4];
  object_attr_getdouble_array(b_, gensym("patching_rect"), 4, r);
  r[0] += sx + dx - ex;
  r[1] += sy + dy - ey;
  object_attr_setdouble_array(b_, gensym("patching_rect"), 4, r);
}

void CordTest::paintCord(t_object *cord, long highlight, int w, int h) {
  if (image_) jgraphics_surface_destroy(image_);
  image_ = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  t_jgraphics *g = jgraphics_create(image_);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_paint(g);
  // A view without a window paints into the image.
  t_atom a[2];
  atom_setobj(a, p_);
  atom_setsym(a + 1, gensym(""));
  auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
  ASSERT_NE(view, nullptr);
  patcherview_set_jgraphics(view, g);
  object_method(cord, gensym("paint"), view, (void *)(t_ptr_int)highlight, nullptr);
  // The view lets go of the context before either is destroyed, so it never holds a dangling
  // pointer.
  patcherview_set_jgraphics(view, nullptr);
  freeobject(view);
  jgraphics_destroy(g);
}

t_jrgba CordTest::pixel(int x, int y) {
  t_jrgba c{0, 0, 0, 0};
  jgraphics_image_surface_get_pixel(image_, x, y, &c);
  return c;
}

t_object *CordTest::pending(t_object *p, t_object *from, long outlet) {
  t_atom av[5];
  atom_setobj(av, p);
  atom_setobj(av + 1, from);
  atom_setlong(av + 2, outlet);
  atom_setobj(av + 3, nullptr);
  atom_setlong(av + 4, -1);
  return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
}

}  // namespace zel::test::canvas
