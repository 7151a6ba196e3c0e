// Box layers: started, reused, invalidated and painted through views
// without windows, as a box's paint method uses them.

#include <cmath>
#include <limits>

#include "patcher/jpatcher_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/graphics/stand_in_view.h"
#include "tests/graphics/patcher_world.h"
#include "zel/host/graphics_links.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"

namespace zel::test {
namespace {

using zel::graphics::boxlayer_cast;
using zel::graphics::t_boxlayer;

class BoxLayers : public Graphics {
 protected:
  void SetUp() override {
    startPatchers();
    Graphics::SetUp();
    // The third and fourth numbers of patching_rect are the 60 and 22 that later tests expect when
    // a layer takes its size from the box.
    const std::string doc =
        R"({"patcher":{"boxes":[{"box":{"id":"m","zelclass":"message","patching_rect":[10,10,60,22]}}]}})";
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
    ASSERT_NE(patcher_, nullptr);
    box_ = jpatcher_getboxfromid(patcher_, gensym("m"));
    ASSERT_NE(box_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and then there may be no patcher to
    // free.
    if (patcher_) {
      // Views listed by show live on the test's stack and are gone by now, so the list is emptied
      // before the patcher is freed and cannot meet them.
      linklist_clear(reinterpret_cast<zel::patcher::Patcher *>(patcher_)->views);
      object_free(patcher_);
    }
    Graphics::TearDown();
  }
  t_boxlayer *layer(StandInScreen &s, const char *name) {
    // Asks the view itself for the layer by message, so a test can read its size, surface and
    // invalid flag without starting it.
    return boxlayer_cast(static_cast<t_object *>(object_method(s.object(), gensym("getboxlayer"), box_, gensym(name))));
  }
  // Lists the view among the patcher's views, as opening one does.
  void show(StandInScreen &s) {
    auto *x = reinterpret_cast<zel::patcher::Patcher *>(patcher_);
    // The list must only refer to the view: the screen belongs to the test, and an owning list
    // would free it when cleared.
    linklist_flags(x->views, ownflag_reference);
    linklist_append(x->views, s.object());
  }
  t_object *patcher_ = nullptr;
  t_object *box_ = nullptr;
};

TEST_F(BoxLayers, ASecondStartWithoutInvalidationReusesTheLayer) {
  StandInScreen s(100, 50);
  t_symbol *name = gensym("dial");
  t_jgraphics *g = jbox_start_layer(box_, s.object(), name, 20, 10);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(jbox_end_layer(box_, s.object(), name), 0);
  EXPECT_EQ(jbox_end_layer(box_, s.object(), name), -1) << "no open context";
  // Null here is the good answer: the size is unchanged and the layer is valid, so the caller can
  // go straight to painting.
  EXPECT_EQ(jbox_start_layer(box_, s.object(), name, 20, 10), nullptr);
  EXPECT_NE(jbox_start_layer(box_, s.object(), name, 30, 10), nullptr) << "another size draws again";
  jbox_end_layer(box_, s.object(), name);
  jbox_invalidate_layer(box_, s.object(), name);
  EXPECT_NE(jbox_start_layer(box_, s.object(), name, 30, 10), nullptr);
  jbox_end_layer(box_, s.object(), name);
  // A null name reaches the layer as well, though it is not named.
  jbox_invalidate_layer(box_, s.object(), nullptr);
  EXPECT_NE(jbox_start_layer(box_, s.object(), name, 30, 10), nullptr) << "all the box's layers";
  jbox_end_layer(box_, s.object(), name);
}

TEST_F(BoxLayers, ZoomDrawsAgainUpToFour) {
  StandInScreen s(100, 50);
  t_symbol *name = gensym("scale");
  // The resolution follows the zoom only up to 4. At 8 the layer drawn for 4 still serves, while
  // going back to 1 draws again, so a finer layer is not kept for a lower zoom.
  struct Step {
    double zoom;
    bool draws;
  } steps[] = {{1, true}, {2, true}, {2, false}, {4, true}, {8, false}, {1, true}};
  for (const Step &st : steps) {
    SCOPED_TRACE(st.zoom);
    s.view->zoomfactor = st.zoom;
    t_jgraphics *g = jbox_start_layer(box_, s.object(), name, 20, 10);
    EXPECT_EQ(g != nullptr, st.draws);
    if (g) jbox_end_layer(box_, s.object(), name);
  }
  // The last step drew at zoom 1 and scale 1, so the surface is 20 pixels wide.
  EXPECT_EQ(jgraphics_image_surface_get_width(layer(s, "scale")->surface), 20);
  s.view->scale = 2;
  EXPECT_NE(jbox_start_layer(box_, s.object(), name, 20, 10), nullptr) << "a new screen scale";
  jbox_end_layer(box_, s.object(), name);
  // Screen scale multiplies the pixels as zoom does: 20 * 1 * 2 = 40.
  EXPECT_EQ(jgraphics_image_surface_get_width(layer(s, "scale")->surface), 40);
}

TEST_F(BoxLayers, ZeroSizesTakeTheBoxSizeInThatView) {
  StandInScreen s(100, 50);
  ASSERT_NE(jbox_start_layer(box_, s.object(), gensym("bg"), 0, 0), nullptr);
  jbox_end_layer(box_, s.object(), gensym("bg"));
  t_boxlayer *l = layer(s, "bg");
  EXPECT_EQ(l->width, 60);
  EXPECT_EQ(l->height, 22);
  // Each dimension falls back on its own: the width of 0 becomes the box's 60 while the height of
  // 5 stays.
  ASSERT_NE(jbox_start_layer(box_, s.object(), gensym("half"), 0, 5), nullptr);
  jbox_end_layer(box_, s.object(), gensym("half"));
  EXPECT_EQ(layer(s, "half")->width, 60);
  EXPECT_EQ(layer(s, "half")->height, 5);
}

TEST_F(BoxLayers, ANullViewInvalidatesTheLayerInEveryViewOfThePatcher) {
  StandInScreen a(100, 50), b(100, 50);
  show(a);
  show(b);
  // show only adds to the patcher's list, so the step from the first view to the second is joined
  // by hand.
  a.view->nextview = b.object();
  t_symbol *name = gensym("wave");
  for (StandInScreen *s : {&a, &b}) {
    ASSERT_NE(jbox_start_layer(box_, s->object(), name, 20, 10), nullptr);
    jbox_end_layer(box_, s->object(), name);
  }
  jbox_invalidate_layer(box_, b.object(), name);
  EXPECT_EQ(layer(a, "wave")->invalid, 0) << "with a view, only there";
  EXPECT_EQ(layer(b, "wave")->invalid, 1);
  // The flag is cleared by hand so that the next call has to set it in both views.
  layer(b, "wave")->invalid = 0;
  jbox_invalidate_layer(box_, nullptr, name);
  EXPECT_EQ(layer(a, "wave")->invalid, 1);
  EXPECT_EQ(layer(b, "wave")->invalid, 1);
  // Removal with a null view reaches both views in the same way and leaves their layer tables
  // empty.
  jbox_remove_layer(box_, nullptr, name);
  EXPECT_TRUE(a.view->layers->empty());
  EXPECT_TRUE(b.view->layers->empty());
}

TEST_F(BoxLayers, SizesWithoutPixelsOrBeyondReachGiveNoSurface) {
  StandInScreen s(100, 50);
  const double huge = 1e12, nan = std::numeric_limits<double>::quiet_NaN();
  // 0.2 by 0.2 units come to no whole pixel, 1e12 is far beyond an int, and NaN fails any ordinary
  // comparison, so a range check must be written to catch it.
  struct Case {
    const char *name;
    double w, h;
  } cases[] = {{"tiny", 0.2, 0.2}, {"huge", huge, 10}, {"negative", -5, 10}, {"nan", nan, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jbox_start_layer(box_, s.object(), gensym(c.name), c.w, c.h), nullptr);
    // The layer's record exists although nothing could be drawn. It has no surface and stays
    // invalid, so painting it answers -1.
    t_boxlayer *l = layer(s, c.name);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->surface, nullptr);
    EXPECT_EQ(l->invalid, 1);
    EXPECT_EQ(jbox_paint_layer(box_, s.object(), gensym(c.name), 0, 0), -1);
  }
  s.view->zoomfactor = 4;
  // The asked size is ordinary; only the product is out of reach: 20 * 4 * 1e9 = 8e10 pixels.
  s.view->scale = 1e9;
  EXPECT_EQ(jbox_start_layer(box_, s.object(), gensym("scaled"), 20, 10), nullptr) << "box units x zoom x scale";
}

TEST_F(BoxLayers, NullArgumentsDoNothing) {
  StandInScreen s(100, 50);
  EXPECT_EQ(jbox_start_layer(nullptr, s.object(), gensym("x"), 1, 1), nullptr);
  EXPECT_EQ(jbox_start_layer(box_, nullptr, gensym("x"), 1, 1), nullptr);
  EXPECT_EQ(jbox_start_layer(box_, s.object(), nullptr, 1, 1), nullptr);
  EXPECT_EQ(jbox_end_layer(box_, s.object(), nullptr), -1);
  EXPECT_EQ(jbox_paint_layer(box_, nullptr, gensym("x"), 0, 0), -1);
  // Nothing is null here: no layer of this name was ever started, and painting it fails the same
  // way.
  EXPECT_EQ(jbox_paint_layer(box_, s.object(), gensym("never"), 0, 0), -1);
  EXPECT_EQ(jbox_invalidate_layer(nullptr, s.object(), gensym("x")), -1);
}

TEST_F(BoxLayers, PaintingDrawsTheLayersPixelsAtTheGivenPosition) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    StandInScreen s(100, 50, zoom);
    t_symbol *name = gensym("block");
    t_jgraphics *g = jbox_start_layer(box_, s.object(), name, 20, 10);
    ASSERT_NE(g, nullptr);
    // The surface holds 20 pixels at zoom 1 and 40 at zoom 2, while the drawing below keeps to box
    // units.
    EXPECT_EQ(jgraphics_image_surface_get_width(layer(s, "block")->surface), (int)(20 * zoom));
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_rectangle(g, 0, 0, 10, 10);  // the left half, in box units
    jgraphics_fill(g);
    jbox_end_layer(box_, s.object(), name);
    ASSERT_EQ(jbox_paint_layer(box_, s.object(), name, 30, 20), 0);
    // The painting has to be flushed before the pixels can be read.
    s.flush(zoom);
    int c[3];
    // The probes are the same at both zooms. The layer covers x from 30 to 50, so 35 lies in the
    // filled half, 45 in the empty half and 25 outside.
    s.pixel(35, 25, c);
    EXPECT_EQ(c[0], 255) << "the red half at (30, 20)";
    EXPECT_EQ(c[1], 0);
    s.pixel(45, 25, c);
    EXPECT_EQ(c[0], 0) << "the empty half stays clear";
    s.pixel(25, 25, c);
    EXPECT_EQ(c[0], 0) << "nothing left of the position";
  }
}


// What the layers ask of boxes and views comes from the patcher library and
// the patcher view; without their calls a layer finds nothing to draw for
// and says so, and with them back it draws again.
TEST_F(BoxLayers, WithoutTheHigherUnitsCallsNoLayerIsDrawn) {
  StandInScreen s(100, 50);
  show(s);
  t_symbol *name = gensym("handover");
  // Setting a table returns the one it replaces, which is kept so that it can be put back.
  const auto *views = graphics::links::set_view_calls(nullptr);
  const auto *patcher = graphics::links::set_patcher_calls(nullptr);
  ASSERT_NE(views, nullptr) << "the patcher view hands its calls over at load";
  ASSERT_NE(patcher, nullptr) << "the patcher library hands its calls over at load";
  EXPECT_EQ(jbox_start_layer(box_, s.object(), name, 20, 10), nullptr);
  EXPECT_EQ(jbox_paint_layer(box_, s.object(), name, 0, 0), -1);
  // The tables return one at a time to show what each is for: with the view's calls alone, a size
  // of 0 by 0 still cannot be turned into the box's size.
  graphics::links::set_view_calls(views);
  EXPECT_EQ(jbox_start_layer(box_, s.object(), name, 0, 0), nullptr) << "no box size without the patcher's calls";
  graphics::links::set_patcher_calls(patcher);
  ASSERT_NE(jbox_start_layer(box_, s.object(), name, 0, 0), nullptr);
  jbox_end_layer(box_, s.object(), name);
  EXPECT_EQ(layer(s, "handover")->width, 60);
  EXPECT_EQ(jbox_paint_layer(box_, s.object(), name, 0, 0), 0);
}

// Each call the drawing library forwards answers, while its table is
// missing, what it answers for a null box or view, and leaves its outputs;
// with the table it answers for the box and view.
TEST_F(BoxLayers, TheForwardedCallsAnswerNothingWithoutTheirTables) {
  namespace links = graphics::links;
  // Zoom 2, the lock and a next view make the real answers differ from the 0 and null given
  // without tables.
  StandInScreen s(100, 50, 2), next(100, 50);
  show(s);
  s.view->locked = 1;
  s.view->nextview = next.object();
  const t_jrgba green{0, 1, 0, 1};
  // The colour is registered while the tables are in place, so the later failure to find it comes
  // from the missing table alone.
  ASSERT_NE(jcolor_new(gensym("handover_green"), &green, nullptr, 0, nullptr, nullptr, nullptr), nullptr);
  // No valid size or channel is -1, so these values show whether a call wrote to its output.
  t_rect r{-1, -1, -1, -1};
  t_jrgba c{-1, -1, -1, -1};

  const auto *views = links::set_view_calls(nullptr);
  const auto *patcher = links::set_patcher_calls(nullptr);
  EXPECT_EQ(links::view_jgraphics(s.object()), nullptr);
  EXPECT_EQ(links::view_locked(s.object()), 0);
  EXPECT_EQ(links::view_zoomfactor(s.object()), 0);
  EXPECT_EQ(links::view_nextview(s.object()), nullptr);
  EXPECT_EQ(links::box_firstview(box_), nullptr);
  EXPECT_EQ(links::box_rect_for_view(box_, s.object(), &r), KERR_GENERIC);
  EXPECT_EQ(r.width, -1) << "the rectangle is left as it was";
  EXPECT_EQ(links::themecolor(gensym("handover_green"), &c, nullptr), KERR_GENERIC);
  // This call returns nothing, so only the untouched colour can show that it did no work.
  links::boxcolor(1, &c);
  EXPECT_EQ(c.red, -1) << "the colour is left as it was";

  links::set_view_calls(views);
  links::set_patcher_calls(patcher);
  EXPECT_EQ(links::view_jgraphics(s.object()), s.g);
  EXPECT_EQ(links::view_locked(s.object()), 1);
  EXPECT_EQ(links::view_zoomfactor(s.object()), 2);
  EXPECT_EQ(links::view_nextview(s.object()), next.object());
  EXPECT_EQ(links::box_firstview(box_), s.object());
  ASSERT_EQ(links::box_rect_for_view(box_, s.object(), &r), KERR_NONE);
  EXPECT_EQ(r.width, 60);
  EXPECT_EQ(r.height, 22);
  ASSERT_EQ(links::themecolor(gensym("handover_green"), &c, nullptr), KERR_NONE);
  EXPECT_EQ(c.green, 1);
  EXPECT_EQ(c.red, 0);
  links::boxcolor(1, &c);
  EXPECT_EQ(c.red, 1) << "number 1 is white";
  EXPECT_EQ(c.blue, 1);
}

}  // namespace
}  // namespace zel::test
