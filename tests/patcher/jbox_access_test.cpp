// The accessor family: values through the attributes, the members that do
// something else, and the outputs a wrong count of values leaves alone.

#include <gtest/gtest.h>

#include <functional>

#include "tests/patcher/jbox_testing.h"
#include "zel/textfield.h"

namespace {

using zel::test::BoxTest;

// Drives the getters and setters of boxes, patchers and text fields and checks both the error code
// and what happened to the outputs. Outputs are often preloaded with values that no real answer
// would give, so an untouched one can be told from a written one. Two helper classes support this:
// a box that refuses one attribute and a listener that records the name of each attribute change
// it is told of. Several tests also pair a setter with an independent getter, to show that both
// reach the same stored value.
class Accessors : public BoxTest {};

// A box class whose "presentation_rect" refuses every value.
t_class *refusingClass() {
  // Built on first use and kept in a static, so repeated calls return the same registered class.
  static t_class *c = [] {
    t_class *k = class_new(
        "testbox_refusing", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<zel::test::TestBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          // A box that could not be set up is reported as null, and jbox_ready is not reached.
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) return nullptr;
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](zel::test::TestBox *x) { jbox_free(&x->box.ob); }), sizeof(zel::test::TestBox), nullptr,
        atomtype_gimme, 0);
    jbox_initclass(k, 0);
    // Added after jbox_initclass so that this definition, with its refusing setter, is the one met
    // when the box's "presentation_rect" is set.
    class_addattr(k, attribute_new("presentation_rect", gensym("float64"), 0, nullptr,
                                   zel::asMethod(+[](t_object *, t_object *, long, t_atom *) -> t_zel_err {
                                     // This code differs from the KERR_GENERIC used for bad
                                     // arguments, so a caller that returns it must have passed it
                                     // on.
                                     return KERR_OUTOFMEM;
                                   })));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// A client that notes the name of every attribute it hears changed.
struct Listener {
  t_object ob;
  // Points at a vector owned by the test, which must outlive the time the listener is attached.
  std::vector<std::string> *heard;
};

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("testaccessorlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                      // The data is an attribute only for "attr_modified"; other messages, or one
                      // without data, are ignored.
                      if (msg == gensym("attr_modified") && data)
                        x->heard->push_back(reinterpret_cast<t_attribute *>(data)->name->s_name);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Accessors, TheBackgroundColourIsTheLockedOneAndSettingItLeavesTheEditingOne) {
  t_object *p = empty();
  t_jrgba editing{}, locked{}, bg{};
  // The editing colour is read before the change, to have something to compare with afterwards.
  ASSERT_EQ(jpatcher_get_editing_bgcolor(p, &editing), KERR_NONE);
  const t_jrgba red{1, 0, 0, 1};
  ASSERT_EQ(jpatcher_set_bgcolor(p, &red), KERR_NONE);
  ASSERT_EQ(jpatcher_get_locked_bgcolor(p, &locked), KERR_NONE);
  ASSERT_EQ(jpatcher_get_bgcolor(p, &bg), KERR_NONE);
  EXPECT_EQ(locked.red, 1);
  EXPECT_EQ(locked.green, 0);
  // The general getter and the locked one must agree, which shows that they read the same colour.
  EXPECT_EQ(bg.red, locked.red);
  EXPECT_EQ(bg.blue, locked.blue);
  t_jrgba after{};
  jpatcher_get_editing_bgcolor(p, &after);
  EXPECT_EQ(after.red, editing.red);
  EXPECT_EQ(after.green, editing.green);
  // A missing patcher and a missing output are both refused with the general error.
  EXPECT_EQ(jpatcher_set_bgcolor(nullptr, &red), KERR_GENERIC);
  EXPECT_EQ(jpatcher_get_bgcolor(p, nullptr), KERR_GENERIC);
}

TEST_F(Accessors, AWrongCountOfValuesLeavesTheOutputUntouched) {
  t_object *p = empty();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40])");
  ASSERT_NE(x, nullptr);
  t_jrgba c{0.25, 0.25, 0.25, 0.25};
  // "patching_rect" holds 4 values, "hidden" one.
  EXPECT_EQ(zel::patcher::getColourAttr(x, "hidden", &c), KERR_GENERIC);
  // A refused read must not write part of the colour, so the 0.25 put in beforehand has to
  // survive.
  EXPECT_EQ(c.red, 0.25);
  double w = -1, h = -1;
  EXPECT_EQ(jbox_get_patching_size(x, &w, &h), KERR_NONE);
  // The size is the last two of the four values: [10,20,30,40] gives 30 by 40.
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 40);
  double a = -1, b = -1;
  EXPECT_EQ(jbox_get_patching_position(nullptr, &a, &b), KERR_GENERIC);
  EXPECT_EQ(a, -1);
  t_rect r{-1, -1, -1, -1};
  EXPECT_EQ(jbox_get_rect_for_sym(x, gensym("hidden"), &r), KERR_GENERIC);
  EXPECT_EQ(r.x, -1);
}

TEST_F(Accessors, SettingTheRectangleStopsAtARefusedPresentationRectangle) {
  refusingClass();
  t_object *p = empty();
  t_object *x = boxOf(gensym("testbox_refusing"), p, R"({"patching_rect":[10,20,30,40]})");
  ASSERT_NE(x, nullptr);
  const t_rect moved{1, 2, 3, 4};
  // The setter tries the presentation rectangle first and stops there when it is refused, so the
  // patching rectangle below keeps its old values.
  EXPECT_EQ(jbox_set_rect(x, &moved), KERR_OUTOFMEM) << "the refusal is passed on";
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{10, 20, 30, 40})) << "and the patching one is left";
  // An ordinary box takes both.
  t_object *y = box(p, 0, R"("patching_rect":[10,20,30,40])");
  // With nothing refusing, one call moves both rectangles to the same place.
  EXPECT_EQ(jbox_set_rect(y, &moved), KERR_NONE);
  EXPECT_EQ(rect(y, "patching_rect"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(rect(y, "presentation_rect"), (std::vector<double>{1, 2, 3, 4}));
  freeobject(x);
}

TEST_F(Accessors, GettersGivenAValueOfTheWrongLengthAnswerMinusOneAndLeaveTheirOutput) {
  t_object *p = empty();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40])");
  ASSERT_NE(x, nullptr);
  // Each getter, on an attribute of another length: 4 values, 2 or 1.
  struct Row {
    const char *what;
    const char *attr;
    // Each adapter copies the doubles into the getter's own type, calls it and copies them back,
    // so one loop can check rectangles, points, sizes and colours alike.
    t_zel_err (*get)(t_object *, t_symbol *, double *out);
    // How many of the four doubles the getter's type holds: 2 for a point or size, 4 for a
    // rectangle or colour.
    int width;
  } rows[] = {
      {"rect of 2", "patching_position",
       [](t_object *o, t_symbol *n, double *v) {
         t_rect r{v[0], v[1], v[2], v[3]};
         t_zel_err e = object_attr_get_rect(o, n, &r);
         v[0] = r.x, v[1] = r.y, v[2] = r.width, v[3] = r.height;
         return e;
       },
       4},
      {"rect of 1", "hidden",
       [](t_object *o, t_symbol *n, double *v) {
         t_rect r{v[0], v[1], v[2], v[3]};
         t_zel_err e = jbox_get_rect_for_sym(o, n, &r);
         v[0] = r.x, v[1] = r.y, v[2] = r.width, v[3] = r.height;
         return e;
       },
       4},
      {"point of 4", "patching_rect",
       [](t_object *o, t_symbol *n, double *v) {
         t_pt pt{v[0], v[1]};
         t_zel_err e = object_attr_getpt(o, n, &pt);
         v[0] = pt.x, v[1] = pt.y;
         return e;
       },
       2},
      {"size of 1", "hidden",
       [](t_object *o, t_symbol *n, double *v) {
         t_pt size{v[0], v[1]};
         t_zel_err e = object_attr_getsize(o, n, &size);
         v[0] = size.x, v[1] = size.y;
         return e;
       },
       2},
      {"colour of 2", "patching_position",
       [](t_object *o, t_symbol *n, double *v) {
         t_jrgba c{v[0], v[1], v[2], v[3]};
         t_zel_err e = object_attr_getcolor(o, n, &c);
         v[0] = c.red, v[1] = c.green, v[2] = c.blue, v[3] = c.alpha;
         return e;
       },
       4},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // -7 matches no value in the box, so a getter that wrote even one field before failing would
    // be caught.
    double v[4] = {-7, -7, -7, -7};
    EXPECT_EQ(r.get(x, gensym(r.attr), v), KERR_GENERIC);
    for (int i = 0; i < r.width; ++i) EXPECT_EQ(v[i], -7) << i;
  }
  // The right length is read.
  t_pt at{-7, -7};
  // The same getter succeeds on an attribute of two values, so the failures above come from the
  // length and not from the getter.
  EXPECT_EQ(object_attr_getpt(x, gensym("patching_position"), &at), KERR_NONE);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 20);
}

TEST_F(Accessors, SettersNotifyClientsAsAnyAttributeChangeDoes) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield | boxflag_color, R"("patching_rect":[10,20,30,40],"text":"hi")");
  ASSERT_NE(x, nullptr);
  t_object *field = jbox_get_textfield(x);
  ASSERT_NE(field, nullptr);
  std::vector<std::string> heard;
  auto *ear = static_cast<Listener *>(object_alloc(listenerClass()));
  // Set before attaching, because the first notification already writes through this pointer.
  ear->heard = &heard;
  // One listener hears the box, the patcher and the text field, so a change that reached a second
  // object as well would also show in the list.
  for (t_object *o : {x, p, field}) object_attach_byptr(ear, o);
  const t_rect r{1, 2, 3, 4};
  const t_jrgba red{1, 0, 0, 1};
  const t_pt pt{5, 6};
  struct Row {
    const char *what;
    std::function<t_zel_err()> set;
    // The exact names expected, in order. They need not match the setter's name: setting the
    // background colour is heard as "locked_bgcolor", and setting "rect" as two changes,
    // presentation first.
    std::vector<std::string> attrs;
  } rows[] = {
      {"hidden", [&] { return jbox_set_hidden(x, 1); }, {"hidden"}},
      {"fontname", [&] { return jbox_set_fontname(x, gensym("Courier")); }, {"fontname"}},
      {"fontsize", [&] { return jbox_set_fontsize(x, 20); }, {"fontsize"}},
      {"color", [&] { return jbox_set_color(x, &red); }, {"color"}},
      {"ignoreclick", [&] { return jbox_set_ignoreclick(x, 1); }, {"ignoreclick"}},
      {"patching_rect", [&] { return jbox_set_patching_rect(x, &r); }, {"patching_rect"}},
      {"rect", [&] { return jbox_set_rect(x, &r); }, {"presentation_rect", "patching_rect"}},
      {"patching_position", [&] { return jbox_set_patching_position(x, &pt); }, {"patching_position"}},
      {"title", [&] { return jpatcher_set_title(p, gensym("T")); }, {"title"}},
      {"bgcolor", [&] { return jpatcher_set_bgcolor(p, &red); }, {"locked_bgcolor"}},
      {"wordwrap", [&] { return textfield_set_wordwrap(field, 0); }, {"wordwrap"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Emptied for each row, so that a row is judged by its own notifications alone.
    heard.clear();
    ASSERT_EQ(row.set(), KERR_NONE);
    EXPECT_EQ(heard, row.attrs);
  }
  // Detached from all three before it is freed, so none of them is left notifying a dead object.
  for (t_object *o : {x, p, field}) object_detach_byptr(ear, o);
  freeobject(&ear->ob);
}

TEST_F(Accessors, TheRectangleForAViewFollowsItsPresentationFlag) {
  t_object *p = empty();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40],"presentation":1,"presentation_rect":[1,2,3,4])");
  std::vector<std::string> heard;
  auto *v = view(p, &heard);
  t_rect r{};
  ASSERT_EQ(jbox_get_rect_for_view(x, &v->ob, &r), KERR_NONE);
  EXPECT_EQ(r.x, 10);
  // The same box and view now answer with the other rectangle: x goes from 10 to 1 through this
  // flag alone.
  v->presentation = 1;
  ASSERT_EQ(jbox_get_rect_for_view(x, &v->ob, &r), KERR_NONE);
  EXPECT_EQ(r.x, 1);
  const t_rect moved{5, 6, 7, 8};
  ASSERT_EQ(jbox_set_rect_for_view(x, &v->ob, &moved), KERR_NONE);
  jbox_get_presentation_rect(x, &r);
  EXPECT_EQ(r.x, 5);
  jbox_get_patching_rect(x, &r);
  // Writing through a presenting view moved the presentation rectangle to 5 and left the patching
  // one at 10.
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(jbox_set_rect_for_view(x, &v->ob, nullptr), KERR_GENERIC);
}

// A box taken out of the presentation is shown at its patching rectangle in
// every view; setting follows reading.
TEST_F(Accessors, ABoxOutsideThePresentationIsAtItsPatchingRectangleInEveryView) {
  t_object *p = empty();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40],"presentation":1,"presentation_rect":[1,2,3,4])");
  // The saved presentation rectangle stays in the document, but the box no longer takes part in
  // the presentation, so the rectangle must not be used.
  object_attr_setlong(x, gensym("presentation"), 0);
  std::vector<std::string> heard;
  auto *v = view(p, &heard);
  const struct {
    const char *name;
    bool presentation;
    bool withView;
  } rows[] = {{"no view", false, false}, {"patching view", false, true}, {"presentation view", true, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    v->presentation = row.presentation ? 1 : 0;
    // A null view is a valid argument here and gives the patching rectangle.
    t_object *seen = row.withView ? &v->ob : nullptr;
    EXPECT_EQ(jbox_rectname_for_view(x, seen), gensym("patching_rect"));
    t_rect r{};
    ASSERT_EQ(jbox_get_rect_for_view(x, seen, &r), KERR_NONE);
    EXPECT_EQ(r.x, 10);
  }
  // Even with the view presenting, the write has to land in the patching rectangle, the one this
  // view reads for such a box.
  v->presentation = 1;
  const t_rect moved{50, 60, 30, 40};
  ASSERT_EQ(jbox_set_rect_for_view(x, &v->ob, &moved), KERR_NONE);
  t_rect r{};
  jbox_get_patching_rect(x, &r);
  EXPECT_EQ(r.x, 50);
}

TEST_F(Accessors, HintAndAnnotationTextsAreNeverNullAndAreCopied) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  ASSERT_NE(jbox_get_hintstring(x), nullptr);
  EXPECT_STREQ(jbox_get_hintstring(x), "");
  EXPECT_STREQ(jbox_get_annotation(x), "");
  std::string text = "turns the volume";
  jbox_set_hintstring(x, text.c_str());
  jbox_set_annotation(x, "a note");
  // Changing the caller's buffer after the call shows that the box kept its own copy of the text.
  text[0] = 'X';
  EXPECT_STREQ(jbox_get_hintstring(x), "turns the volume");
  EXPECT_STREQ(jbox_get_annotation(x), "a note");
  // The hint is also available as a symbol, and both forms must give the same text.
  EXPECT_EQ(jbox_get_hint(x), gensym("turns the volume"));
  // Even without a box the answer is an empty string, so callers can use it without a null check.
  EXPECT_STREQ(jbox_get_hintstring(nullptr), "");
}

TEST_F(Accessors, HintTrackingIsGoneAndSaysSo) {
  // Drops earlier console lines, because the list below is compared as a whole.
  console_.take();
  EXPECT_EQ(jbox_get_hinttrack(), 0);
  // Turning tracking off is accepted silently; asking for it is refused. Of the three calls, the
  // getter and the refused setter therefore post one line each.
  EXPECT_EQ(jbox_set_hinttrack(nullptr, 0), KERR_NONE);
  EXPECT_EQ(jbox_set_hinttrack(nullptr, 1), KERR_GENERIC);
  std::vector<std::string> texts;
  for (const auto &line : console_.take()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"jbox_get_hintrack: no longer supported",
                                             "jbox_set_hintrack: no longer supported"}));
}

TEST_F(Accessors, PatcherKindsVersionsAndFlags) {
  t_object *p = make(R"({"patcher":{"fileversion":1,"boxes":[]}})");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jpatcher_is_patcher(p), 1);
  t_object *x = box(p, 0);
  // A box is an object too, so the check has to look at the kind of object and not merely at
  // whether there is one.
  EXPECT_EQ(jpatcher_is_patcher(x), 0);
  EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
  EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
  EXPECT_EQ(jpatcher_get_fileversion(nullptr), 0);
  EXPECT_EQ(jpatcher_get_zelclass(p), gensym("jpatcher"));
  double rect[4] = {0, 0, 0, 0};
  const double want[4] = {30, 40, 500, 300};
  ASSERT_EQ(jpatcher_set_defrect(p, want), KERR_NONE);
  ASSERT_EQ(jpatcher_get_defrect(p, rect), KERR_NONE);
  EXPECT_EQ(rect[2], 500);
  EXPECT_EQ(jpatcher_get_defrect(nullptr, rect), KERR_GENERIC);
  // This patcher was loaded on its own and sits in no box, so there is none to report.
  EXPECT_EQ(jpatcher_get_box_loadsafe(p), nullptr);
}

TEST_F(Accessors, TheHoldingBoxIsAnsweredWhileItLivesAndNeverOnceFreed) {
  t_object *outer = empty();
  t_object *x = box(outer, 0);
  auto *inner = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(inner, nullptr);
  owned_.push_back(inner);
  // This message ties the inner patcher to the box that holds it.
  object_method(inner, gensym("imbed"), x);
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), x);
  // The patcher outlives its box (as one shown by several boxes does).
  freeobject(x);
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), nullptr);
  // Asked a second time to show that the answer stays null after the first lookup has found the
  // box gone.
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), nullptr);
}

TEST_F(Accessors, BoxFlagsGoThroughTheirAttributes) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  EXPECT_EQ(jbox_get_ignoreclick(x), 0);
  EXPECT_EQ(jbox_set_ignoreclick(x, 1), KERR_NONE);
  EXPECT_EQ(jbox_get_ignoreclick(x), 1);
  // Reading the attribute directly gives the value the setter stored, so the accessor and the
  // attribute share one state.
  EXPECT_EQ(object_attr_getchar(x, gensym("ignoreclick")), 1);
  EXPECT_EQ(jbox_set_ignoreclick(nullptr, 1), KERR_GENERIC);
  const t_pt at{70, 80};
  // One call moves the box in both layouts; the checks read x = 70 from the presentation position
  // and y = 80 from the patching one.
  ASSERT_EQ(jbox_set_position(x, &at), KERR_NONE);
  double px = 0, py = 0;
  jbox_get_presentation_position(x, &px, &py);
  EXPECT_EQ(px, 70);
  jbox_get_patching_position(x, &px, &py);
  EXPECT_EQ(py, 80);
}

TEST_F(Accessors, TextFieldMarginsAndFlags) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield, R"("text":"hi")");
  t_object *field = jbox_get_textfield(x);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(textfield_get_owner(field), x);
  ASSERT_EQ(textfield_set_textmargins(field, 1, 2, 3, 4), KERR_NONE);
  double left = 0, bottom = 0;
  // Outputs that are not wanted may be null. The values were set as 1, 2, 3, 4, so reading 1 for
  // left and 4 for bottom confirms the two ends of the argument order.
  ASSERT_EQ(textfield_get_textmargins(field, &left, nullptr, nullptr, &bottom), KERR_NONE);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(bottom, 4);
  EXPECT_EQ(textfield_get_textmargins(nullptr, &left, nullptr, nullptr, nullptr), KERR_GENERIC);
  EXPECT_EQ(textfield_set_wordwrap(field, 0), KERR_NONE);
  EXPECT_EQ(textfield_get_wordwrap(field), 0);
  EXPECT_EQ(textfield_set_readonly(nullptr, 1), KERR_GENERIC);
}

}  // namespace
