// The software window's box "rvx.pwindow" in a patcher view: made as the
// engine makes it, it shows the matrix it is sent, scaled into it, and
// "size" resizes it.
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "rvx/rvx_matrix.h"
#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jpatcher_script.h"

namespace {

using namespace rvxbox::test;
namespace ui = zel::test::ui;

// A registered char matrix of four planes (alpha, red, green, blue), one
// colour throughout.
t_object *filledMatrix(const char *name, long w, long h, const unsigned char argb[4]) {
  // The order is name, plane count, type, width, height, as in a typed "rvx.matrix" box.
  t_atom args[5];
  atom_setsym(args, gensym(name));
  atom_setlong(args + 1, 4);
  atom_setsym(args + 2, gensym("char"));
  atom_setlong(args + 3, w);
  atom_setlong(args + 4, h);
  auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.matrix"), 5, args));
  if (!box) return nullptr;
  t_object *m = engineOf(box);
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(m, gensym("getinfo"), &info);
  object_method(m, gensym("getdata"), &data);
  // The fill below trusts w and h as bounds, so a matrix with no data or another size is given up
  // here, and its box freed, before anything is written.
  if (!data || info.dim[0] != w || info.dim[1] != h) {
    object_free(box);
    return nullptr;
  }
  // Offsets come from the matrix's own strides, since a row may be longer than w * 4 bytes. Plane
  // 3 of cell (2, 1) is at dimstride[1] + 2 * dimstride[0] + 3.
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      for (long p = 0; p < 4; ++p) data[y * info.dimstride[1] + x * info.dimstride[0] + p] = (char)argb[p];
  // The box is returned, not the matrix inside it; the caller must keep it while the name is in
  // use and then free it.
  return box;
}

TEST(RvxPwindowBox, ShowsTheMatrixItIsSentAndTakesItsSize) {
  start();
  t_object *p = loadFixture("empty.zelpat");
  ASSERT_NE(p, nullptr);
  // The view appears some time after "vis", hence the wait before anything is looked up in it.
  object_method(p, gensym("vis"));
  ASSERT_TRUE(ui::pumpUntil([&] { return jpatcher_get_firstview(p) != nullptr; }));
  // The two sizes disagree on purpose: "@size" 64 by 48 must win over the 10 by 10 of the patching
  // rectangle, which still supplies the position.
  t_object *jb = newobject_sprintf(p, "@zelclass rvx.pwindow @size %d %d @patching_rect 20 20 10 10", 64, 48);
  ASSERT_NE(jb, nullptr) << "the box name found its bundle";
  t_object *box = jbox_get_object(jb);
  ASSERT_NE(box, nullptr);
  t_rect r = {0, 0, 0, 0};
  jbox_get_patching_rect(jb, &r);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 48);

  const unsigned char red[4] = {255, 255, 0, 0};
  t_object *matrix = filledMatrix("rvxpwin_red", 64, 48, red);
  ASSERT_NE(matrix, nullptr);
  t_atom a;
  atom_setsym(&a, gensym("rvxpwin_red"));
  // The message carries the matrix's name alone, so the box has to find the matrix by that name.
  object_method_typed(box, gensym("rvx_matrix"), 1, &a, nullptr);
  auto *canvas = zel::patcherview::canvasOf(jpatcher_get_firstview(p));
  ASSERT_NE(canvas, nullptr);
  ui::pump(50);
  ui::saveSnapshotIfAsked(*canvas, "rvxpwindow");
  juce::Image shot = ui::snapshot(*canvas);
  // (32, 24) is the middle of the 64 by 48 box, well away from any edge. The outside sample at x +
  // 100 lies 36 pixels beyond its right edge.
  const juce::Colour inside = shot.getPixelAt((int)(r.x + 32), (int)(r.y + 24));
  EXPECT_EQ(inside.getRed(), 255);
  EXPECT_EQ(inside.getGreen(), 0);
  EXPECT_EQ(inside.getBlue(), 0);
  const juce::Colour outside = shot.getPixelAt((int)(r.x + 100), (int)(r.y + 24));
  EXPECT_NE(outside.getARGB(), inside.getARGB()) << "the canvas beside the box";

  t_atom size[2];
  atom_setlong(size, 32);
  atom_setlong(size + 1, 24);
  // Setting the attribute on the box object must also change the rectangle of its jbox, which is
  // read back next.
  object_attr_setvalueof(box, gensym("size"), 2, size);
  jbox_get_patching_rect(jb, &r);
  EXPECT_EQ(r.width, 32);
  EXPECT_EQ(r.height, 24);
  ui::pump(50);
  // No matrix is sent again, so the smaller box has to redraw from the one it already has. (16,
  // 12) is its new middle; x + 48 was inside the old width of 64 but is beyond 32.
  shot = ui::snapshot(*canvas);
  EXPECT_EQ(shot.getPixelAt((int)(r.x + 16), (int)(r.y + 12)).getRed(), 255) << "scaled into the smaller box";
  EXPECT_NE(shot.getPixelAt((int)(r.x + 48), (int)(r.y + 12)).getARGB(), inside.getARGB()) << "no longer 64 wide";
  object_free(matrix);
  object_free(p);
}

}  // namespace
