// The rectangle bar: its table of named rectangles, the hover with and
// without "expand", clicks that toggle states, the caption and the state
// supplier, seen in a real patcher view.
#include "patcherframe/caption.h"
#include "patcherframe/ToolbarCaptionComponent.h"
#include "dataview/rectbar.h"
#include "patcherframe/caption_testing.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"

namespace zel::test::dataview {
namespace {

class RectBar : public UiBoxesTest {
 protected:
  // The extra text lands just before the closing brace of the JSON, so a non-empty one has to
  // begin with its own comma. The box is 200 wide and 20 high, which the mouse positions below
  // rely on.
  t_object *bar(const std::string &extra = "") {
    return box(R"({"zelclass":"rectbar","patching_rect":[20,20,200,20])" + extra + "}");
  }
  // The message takes its atoms in a fixed order: name, start, end, state. Start and end are the
  // horizontal span inside the box.
  static void add(t_object *b, const char *name, double start, double end, long state) {
    t_atom a[4];
    atom_setsym(a, gensym(name));
    atom_setfloat(a + 1, start);
    atom_setfloat(a + 2, end);
    atom_setlong(a + 3, state);
    object_method_typed(b, gensym("addrect"), 4, a, nullptr);
  }
  static std::string names(t_object *b) {
    // This reads the box's own struct, so the result shows the table order itself, which is also
    // the order of the indexes that "mouseover" reports.
    auto *x = reinterpret_cast<t_rectbar *>(b);
    std::string out;
    for (long i = 0; i < x->count; ++i) out += std::string(i ? " " : "") + x->names[i]->s_name;
    return out;
  }
  static t_atom_long value(t_object *b, const char *name) {
    // No test expects -99, so it would show up if getvalue left its output alone. An unknown name
    // must therefore write 0.
    t_atom_long v = -99;
    object_method(b, gensym("getvalue"), gensym(name), &v);
    return v;
  }
  static void colour(t_object *b, const char *attr, double r, double g, double bl) {
    const double c[4] = {r, g, bl, 1};
    object_attr_setdouble_array(b, gensym(attr), 4, c);
  }
  // The attribute holds the table index of the hovered rectangle, or -1 when there is none.
  static long hovered(t_object *b) { return (long)object_attr_getlong(b, gensym("mouseover")); }
  // Settling after the move lets pending work finish, so that a check on the next line sees the
  // new hover.
  void move(BoxComponent &v, double x, double y) {
    ui::mouseMove(v, at(v, x, y));
    settle();
  }
};

TEST_F(RectBar, TheTableKeepsOneRectangleANameAndFortyNineAtMost) {
  t_object *b = bar();
  ASSERT_NE(b, nullptr);
  auto *x = reinterpret_cast<t_rectbar *>(b);
  add(b, "a", 0, 10, 2);
  add(b, "b", 10, 20, 3);
  // A known name is written over in place: "a" keeps index 0 while its span becomes 30 to 40 and
  // its state goes from 2 to 5.
  add(b, "a", 30, 40, 5);
  EXPECT_EQ(names(b), "a b") << "the first place stays";
  EXPECT_EQ(x->starts[0], 30);
  EXPECT_EQ(x->ends[0], 40);
  EXPECT_EQ(value(b, "a"), 5);
  add(b, "a", 50, 60, -1);
  EXPECT_EQ(x->starts[0], 50);
  EXPECT_EQ(value(b, "a"), 5) << "state -1 changes only the span";
  t_atom two[3];
  atom_setsym(two, gensym("c"));
  atom_setfloat(two + 1, 1);
  atom_setfloat(two + 2, 2);
  object_method_typed(b, gensym("addrect"), 3, two, nullptr);
  EXPECT_EQ(value(b, "c"), 0) << "a missing state is 0";
  EXPECT_EQ(value(b, "nothing"), 0);

  object_method(b, gensym("clear"));
  EXPECT_EQ(x->count, 0);
  // The loop offers r0 to r49. With room for 49, r48 takes the last place, and r49 then reads 0
  // just as a name that was never added.
  for (int i = 0; i < 50; ++i) add(b, ("r" + std::to_string(i)).c_str(), i, i + 1, 1);
  EXPECT_EQ(x->count, 49);
  EXPECT_EQ(value(b, "r48"), 1);
  EXPECT_EQ(value(b, "r49"), 0) << "the 50th is ignored";

  object_method(b, gensym("clear"));
  for (const char *n : {"a", "b", "c", "d"}) add(b, n, 0, 1, 1);
  // Removal closes the gap and keeps the order of the rest, so "c" moves from index 2 to 1 and "d"
  // from 3 to 2.
  object_method(b, gensym("removerect"), gensym("b"));
  EXPECT_EQ(names(b), "a c d");
  object_method(b, gensym("removerect"), gensym("nothing"));
  EXPECT_EQ(names(b), "a c d");
  object_method(b, gensym("set"), gensym("d"), (void *)(t_ptr_int)4);
  EXPECT_EQ(value(b, "d"), 4);
}

TEST_F(RectBar, HoverWithAndWithoutExpand) {
  t_object *b = bar();
  ASSERT_NE(b, nullptr);
  add(b, "a", 0, 50, 1);
  add(b, "b", 50, 100, 2);
  add(b, "c", 100, 150, 0);
  listen(b);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // Of the two heights used here, y 3 lies inside the band at the top and y 15 below it. The x
  // values 25, 75 and 125 are the middles of "a", "b" and "c".
  move(*v, 25, 3);
  EXPECT_EQ(hovered(b), 0);
  EXPECT_EQ(heardCount("rectbar_track"), 1);
  // The hovered index has not changed, so the clients hear no second "rectbar_track".
  move(*v, 25, 15);
  EXPECT_EQ(hovered(b), 0) << "below the band the hovered one stays";
  EXPECT_EQ(heardCount("rectbar_track"), 1);
  // This point leaves the span of "a", which ends its hover, but lies too low to start one on "b".
  // The same x at y 3 then does.
  move(*v, 75, 15);
  EXPECT_EQ(hovered(b), -1) << "but no other is taken there";
  move(*v, 75, 3);
  EXPECT_EQ(hovered(b), 1);

  object_attr_setlong(b, gensym("expand"), 0);
  move(*v, 25, 15);
  EXPECT_EQ(hovered(b), 0) << "without expand the whole height hits";
  // Rectangle "c" has state 0 and is hit all the same, so the state plays no part in hit testing.
  move(*v, 125, 15);
  EXPECT_EQ(hovered(b), 2);
  // A hovered rectangle of state 0 is not drawn without expand: the band
  // shows the background.
  colour(b, "bgcolor", 1, 0, 0);
  settle();
  EXPECT_TRUE(near(pixel(*v, 125, 2), juce::Colour(255, 0, 0)));
  // With expand it is drawn over the whole height, 25 % brighter.
  object_attr_setlong(b, gensym("expand"), 1);
  jbox_redraw(b);
  settle();
  ui::saveSnapshotIfAsked(*v->getTopLevelComponent(), "rectbar_hover");
  // State 0 draws in the background colour, here red, so the hovered "c" is expected in that red
  // made brighter. The point at y 15 proves that it reaches below the band.
  const juce::Colour bright = juce::Colour(255, 0, 0).brighter(0.25f);
  EXPECT_TRUE(near(pixel(*v, 125, 15), bright));
  ui::mouseMove(*v, {-20, -20});
  settle();
  EXPECT_EQ(hovered(b), -1) << "leaving the box";
}

TEST_F(RectBar, ClicksToggleStatesAndTellTheClients) {
  t_object *b = bar();
  ASSERT_NE(b, nullptr);
  add(b, "a", 0, 50, 3);
  add(b, "b", 50, 100, 0);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  listen(b);
  // A click turns a state that is not zero into 0, so 3 becomes 0, and turns 0 into 1. The former
  // 3 is no longer in the table afterwards.
  ui::click(*v, at(*v, 25, 3));
  settle();
  EXPECT_EQ(value(b, "a"), 0);
  ui::click(*v, at(*v, 75, 3));
  settle();
  EXPECT_EQ(value(b, "b"), 1);
  // Track messages belong to the hover and not to the click, so they are dropped before the order
  // is compared. What remains shows "rectbar_click" arriving before the "rectbar_modified" of the
  // same click.
  std::vector<std::string> clicks;
  for (const auto &l : heard())
    if (l != "rectbar_track") clicks.push_back(l);
  EXPECT_EQ(clicks, (std::vector<std::string>{"rectbar_click", "rectbar_modified a", "rectbar_click",
                                              "rectbar_modified b"}));
  // Without toggle the click is still announced, which brings the count from 2 to 3, but the state
  // keeps its 1.
  object_attr_setlong(b, gensym("toggle"), 0);
  ui::click(*v, at(*v, 75, 3));
  settle();
  EXPECT_EQ(value(b, "b"), 1) << "toggle off";
  EXPECT_EQ(heardCount("rectbar_click"), 3);
}

TEST_F(RectBar, TheCaptionShowsOverRectanglesWhoseStateIsNotZero) {
  t_object *b = bar();
  ASSERT_NE(b, nullptr);
  add(b, "a", 0, 50, 1);
  add(b, "b", 50, 100, 0);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // The bar holds one caption object for its whole table; caption_getshown gives the component on
  // screen, or null while the caption is hidden.
  t_object *caption = reinterpret_cast<t_rectbar *>(b)->caption;
  ASSERT_NE(caption, nullptr);
  move(*v, 25, 3);
  ToolbarCaptionComponent *shown = caption_getshown(caption);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getText(), "Set to Default Value");
  move(*v, 75, 3);
  EXPECT_EQ(caption_getshown(caption), nullptr) << "state 0 hides it";
  move(*v, 25, 3);
  EXPECT_NE(caption_getshown(caption), nullptr);
  // The attribute changes while the caption is up. Moving to "b" first hides it, so the return to
  // "a" is a fresh entry that would show it again if the attribute were ignored.
  object_attr_setlong(b, gensym("showcaption"), 0);
  move(*v, 75, 3);
  move(*v, 25, 3);
  EXPECT_EQ(caption_getshown(caption), nullptr) << "showcaption off";
}

// The supplier answers states from a table and logs what it was asked.
struct Supplier {
  // The object header has to come first, because the same memory is passed around as a t_object
  // pointer. The log is a plain pointer set by hand, since object_alloc is given only a class and
  // runs no C++ constructor.
  t_object ob;
  std::vector<std::string> *log;
};
// The entries go by rectangle index: "a" gets 8, "b" gets -1 and "c" gets 2. The method below does
// no range check, so the bar must not hold more than three rectangles while this supplier is set.
const long kSupplied[] = {8, -1, 2};

TEST_F(RectBar, TheStateSupplierGivesTheColoursAndStatesOutsideTheTableDrawAsStateZero) {
  // The function-local static registers the class once, however often the test body runs in one
  // process.
  static t_class *k = [] {
    t_class *c = class_new("rectbarsupplier", nullptr, nullptr, sizeof(Supplier), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](Supplier *x, t_atom_long id, t_atom_long i) -> void * {
                      x->log->push_back("getstate " + std::to_string(id) + " " + std::to_string(i));
                      // The state travels back inside the returned pointer, widened through
                      // t_ptr_int so that -1 keeps its sign.
                      return (void *)(t_ptr_int)kSupplied[i];
                    }),
                    "getstate", atomtype_cant, 0);
    return c;
  }();
  std::vector<std::string> asked;
  auto *supplier = static_cast<Supplier *>(object_alloc(k));
  supplier->log = &asked;
  t_object *b = bar();
  ASSERT_NE(b, nullptr);
  // This pass only fixes the order a, b, c. The calls after it replace the spans in place with 0
  // to 40, 40 to 80 and 80 to 120.
  for (const char *n : {"a", "b", "c"}) add(b, n, 0, 1, 1);
  add(b, "a", 0, 40, 1);
  add(b, "b", 40, 80, 1);
  add(b, "c", 80, 120, 1);
  colour(b, "bgcolor", 1, 0, 0);
  colour(b, "color", 0, 1, 0);
  colour(b, "color2", 0, 0, 1);
  // The id is handed to the supplier with each question, which lets one supplier serve several
  // bars. It is the 7 in "getstate 7 2", where 2 is the index of "c".
  object_attr_setlong(b, gensym("id"), 7);
  object_attr_setobj(b, gensym("statesupplier"), &supplier->ob);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  jbox_redraw(b);
  settle();
  // States 8 and -1 have no colour of their own and fall back to the background's red, while 2
  // picks "color2", which is blue. The stored state of all three is 1, so green here would mean
  // that the supplier was not asked.
  EXPECT_TRUE(near(pixel(*v, 20, 2), juce::Colour(255, 0, 0))) << "state 8";
  EXPECT_TRUE(near(pixel(*v, 60, 2), juce::Colour(255, 0, 0))) << "state -1";
  EXPECT_TRUE(near(pixel(*v, 100, 2), juce::Colour(0, 0, 255))) << "state 2";
  EXPECT_NE(std::find(asked.begin(), asked.end(), "getstate 7 2"), asked.end());
  // The bar has to let go of the supplier before the supplier is freed at the end of the test.
  // From here on the stored state 1 counts again and picks "color", which is green.
  object_attr_setobj(b, gensym("statesupplier"), nullptr);
  jbox_redraw(b);
  settle();
  EXPECT_TRUE(near(pixel(*v, 100, 2), juce::Colour(0, 255, 0))) << "the stored state again";
  freeobject(&supplier->ob);
}

TEST_F(RectBar, ColourIndexesStayInTheTable) {
  // Both edges are covered: 7 is still its own index, while 8 and -1 fall to 0. The pair 127 and
  // -128 does the same for the ends of a signed byte.
  const std::pair<long, int> cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 0}, {-1, 0}, {127, 0}, {-128, 0}};
  for (const auto &[state, index] : cases) EXPECT_EQ(rectbar_colourindex(state), index) << state;
}

TEST_F(RectBar, NoBoxWithoutADictionary) {
  // The JSON given to box() is what a rectangle bar is built from; with no arguments at all,
  // creation fails and returns null.
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("rectbar"), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
