// The view's selection services and per-box drawing layers, asked through
// the view object as the controller and the box painters ask them.
#include "graphics/boxlayer_internal.h"
#include "patcher/jbox_internal.h"
#include "patcherview/TingeComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "zel/object_attr.h"
#include "zel/patcherview.h"

namespace zel::test::gesture {
namespace {

using zel::test::newObjectFromJson;

namespace nb = zel::patcherview::neighbours;

// Sends a real patcher view its tinge and box layer messages and calls its selection functions,
// then reads the outcome from return values, a layer's invalid flag or the canvas's tinge count.
// The fixture's helpers pack boxes into atoms and widen integers to pointer size so that they fit
// object_method's arguments. Boxes go into the patcher first, and show() runs before the view is
// asked for anything. selfTingingClass has to run before a box of its class is built from JSON,
// because the JSON gives the class by name.
struct TingeBox {
  t_jbox box;
};

// A box class that shows itself when asked to tinge: "tingeaction" answers
// the box.
t_class *selfTingingClass() {
  // The initialiser runs once per process, so a second call hands back the same class and the name
  // is registered a single time.
  static t_class *c = [] {
    t_class *k = class_new(
        "gsselftinge", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          t_class *own = class_findbyname(gensym("box"), s);
          auto *x = static_cast<TingeBox *>(object_alloc(own));
          if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(own), argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TingeBox *x) { jbox_free(&x->box.ob); }), sizeof(TingeBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    // The answer goes out through shown, not as a return value. Naming the box itself is what
    // keeps it out of a tinge's span.
    class_addmethod(k, zel::asMethod(+[](TingeBox *x, t_atom *, t_object **shown) { *shown = &x->box.ob; }),
                    "tingeaction", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ViewSelection : public GestureTest {
 protected:
  // Answers the component when the tinge is kept. Null covers two cases: nothing was made, or the
  // tinge was made with keep 0 and fades by itself. The canvas's tinge count tells them apart.
  TingeComponent *tinge(std::vector<t_object *> boxes, long keep) {
    std::vector<t_atom> atoms;
    for (t_object *b : boxes) atoms.push_back(obj(b));
    return reinterpret_cast<TingeComponent *>(object_method(viewObject(), gensym("tinge"),
                                                            (void *)(t_ptr_int)atoms.size(), atoms.data(), nullptr,
                                                            nullptr, nullptr, (void *)(t_ptr_int)keep));
  }
  static t_atom obj(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
  }
  t_object *layer(t_object *b, const char *name) {
    return static_cast<t_object *>(object_method(viewObject(), gensym("getboxlayer"), b, gensym(name)));
  }
  long layerCall(const char *message, t_object *b, const char *name) {
    return (long)(t_ptr_int)object_method(viewObject(), gensym(message), b, gensym(name));
  }
};

TEST_F(ViewSelection, InPresentationOnlyPresentedBoxesAreAddedWhileCordsAlwaysAre) {
  t_object *shown = box(40, 40, 60, 20, 1, 1, R"(,"presentation":1,"presentation_rect":[40,40,60,20])");
  t_object *hidden = box(40, 140, 60, 20);
  t_object *cord = connect(shown, 0, hidden, 0);
  ASSERT_NE(cord, nullptr);
  show();
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ui::pump(20);
  t_atom boxes[] = {obj(shown), obj(hidden)};
  // Both boxes are offered and the call filters them: only the one with the presentation attribute
  // gets in. The cord joins below although the box at one of its ends is not presented.
  patcherview_addboxestoselection(viewObject(), 2, boxes);
  EXPECT_EQ(patcherview_isboxselected(viewObject(), shown), 1);
  EXPECT_EQ(patcherview_isboxselected(viewObject(), hidden), 0);
  t_atom cords[] = {obj(cord)};
  patcherview_addlinestoselection(viewObject(), 1, cords);
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{cord});
  patcherview_deselectall(viewObject());
  EXPECT_TRUE(selectedBoxes().empty());
  EXPECT_TRUE(selectedLines().empty());
  EXPECT_EQ(patcherview_isboxselected(viewObject(), nullptr), 0);
  // Out of presentation both boxes join.
  object_attr_setlong(viewObject(), gensym("presentation"), 0);
  ui::pump(20);
  patcherview_addboxestoselection(viewObject(), 2, boxes);
  EXPECT_EQ(sorted(selectedBoxes()), sorted({shown, hidden}));
}

TEST_F(ViewSelection, ABoxLayerIsMadeOnceAndAfterRemovalANewOneIsMade) {
  t_object *b = box(40, 40, 60, 20);
  show();
  t_object *first = layer(b, "dial");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(layer(b, "dial"), first);
  // As a successful start leaves it.
  zel::graphics::boxlayer_cast(first)->invalid = 0;
  EXPECT_EQ(layerCall("invalidateboxlayer", b, "dial"), 0);
  EXPECT_EQ(zel::graphics::boxlayer_cast(first)->invalid, 1);
  EXPECT_EQ(layerCall("invalidateboxlayer", b, "none"), -1);
  EXPECT_EQ(layerCall("removeboxlayer", b, "dial"), 0);
  // The new layer is not compared with first, since it may be given the address of the removed
  // one. Its invalid flag is cleared by hand so that the 1 read below can come only from
  // invalidateallboxlayers.
  t_object *second = layer(b, "dial");
  ASSERT_NE(second, nullptr);
  auto *fresh = zel::graphics::boxlayer_cast(second);
  ASSERT_NE(fresh, nullptr);
  fresh->invalid = 0;
  EXPECT_EQ((long)(t_ptr_int)object_method(viewObject(), gensym("invalidateallboxlayers"), b), 0);
  EXPECT_EQ(fresh->invalid, 1);
  // A box this view does not show.
  t_object *other = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  EXPECT_EQ(layer(other, "dial"), nullptr);
  EXPECT_EQ(layerCall("removeboxlayer", other, "dial"), -1);
  freeobject(other);
}

TEST_F(ViewSelection, ATingeSpansTheBoxesThatDoNotShowThemselves) {
  selfTingingClass();
  t_object *a = box(40, 40, 60, 20);
  t_object *b = box(200, 100, 60, 20);
  t_object *self = newObjectFromJson(patcher_, R"({"box":{"zelclass":"gsselftinge","patching_rect":[400,300,60,20]}})");
  ASSERT_NE(self, nullptr);
  ASSERT_EQ(object_classname(self), gensym("gsselftinge"));
  show();
  TingeComponent *t = tinge({a, self, b}, 1);
  ASSERT_NE(t, nullptr);
  double x = 0, y = 0, w = 0, h = 0;
  // The boxes a and b cover x 40 to 260 and y 40 to 120, which is 220 by 80; a margin of 4 on each
  // side gives 36, 36, 228 and 88. Had self been counted, the right edge would lie at 460 and the
  // width would be 428.
  t->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_DOUBLE_EQ(x, 36);
  EXPECT_DOUBLE_EQ(y, 36);
  EXPECT_DOUBLE_EQ(w, 228);
  EXPECT_DOUBLE_EQ(h, 88);
  EXPECT_EQ((int)canvas().getTingeCount(), 1);
  // Only the box that shows itself: nothing is made.
  EXPECT_EQ(tinge({self}, 1), nullptr);
  EXPECT_EQ((int)canvas().getTingeCount(), 1);
}

TEST_F(ViewSelection, ATingeOverASpanWithoutAreaIsNotMade) {
  t_object *a = box(40, 40, 60, 20, 1, 1, R"(,"hidden":1)");
  show(true);
  // A hidden box adds nothing to the span, so with no other box there is no area to cover; the
  // answer is null and the canvas gains no component.
  EXPECT_EQ(tinge({a}, 1), nullptr);
  EXPECT_EQ((int)canvas().getTingeCount(), 0);
}

TEST_F(ViewSelection, AKeptTingeStaysUntilFadedAndASecondFadeDoesNothing) {
  t_object *a = box(40, 40, 60, 20);
  show();
  TingeComponent *kept = tinge({a}, 1);
  ASSERT_NE(kept, nullptr);
  ui::pump(1300);
  EXPECT_DOUBLE_EQ(kept->getAlpha(), 0.5) << "past an unkept tinge's period";
  EXPECT_FALSE(kept->isFading());
  // The last argument chooses how the tinge goes: 0 starts a fade that ends in deletion, -1
  // removes it within the call.
  object_method(viewObject(), gensym("fadetinge"), kept, (void *)0);
  EXPECT_TRUE(kept->isFading());
  EXPECT_TRUE(ui::pumpUntil([&] { return (int)canvas().getTingeCount() == 0; }, 3000)) << "faded and deleted";
  object_method(viewObject(), gensym("fadetinge"), kept, (void *)0);
  EXPECT_EQ((int)canvas().getTingeCount(), 0);
  TingeComponent *second = tinge({a}, 1);
  ASSERT_NE(second, nullptr);
  object_method(viewObject(), gensym("fadetinge"), second, (void *)(t_ptr_int)-1);
  EXPECT_EQ((int)canvas().getTingeCount(), 0) << "removed at once";
  // One not kept fades by itself.
  EXPECT_EQ(tinge({a}, 0), nullptr);
  EXPECT_EQ((int)canvas().getTingeCount(), 1);
  EXPECT_TRUE(ui::pumpUntil([&] { return (int)canvas().getTingeCount() == 0; }, 4000));
}

}  // namespace
}  // namespace zel::test::gesture
