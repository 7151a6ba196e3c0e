// The accessor family: values through the attributes, the members that do
// something else, and the outputs a wrong count of values leaves alone.

#include <gtest/gtest.h>

#include "tests/patcher/jbox_test_support.h"
#include "zel/textfield.h"

namespace {

using zel::test::BoxTest;

class Accessors : public BoxTest {};

TEST_F(Accessors, TheBackgroundColourIsTheLockedOneAndSettingItLeavesTheEditingOne) {
  t_object *p = empty();
  t_jrgba editing{}, locked{}, bg{};
  ASSERT_EQ(jpatcher_get_editing_bgcolor(p, &editing), KERR_NONE);
  const t_jrgba red{1, 0, 0, 1};
  ASSERT_EQ(jpatcher_set_bgcolor(p, &red), KERR_NONE);
  ASSERT_EQ(jpatcher_get_locked_bgcolor(p, &locked), KERR_NONE);
  ASSERT_EQ(jpatcher_get_bgcolor(p, &bg), KERR_NONE);
  EXPECT_EQ(locked.red, 1);
  EXPECT_EQ(locked.green, 0);
  EXPECT_EQ(bg.red, locked.red);
  EXPECT_EQ(bg.blue, locked.blue);
  t_jrgba after{};
  jpatcher_get_editing_bgcolor(p, &after);
  EXPECT_EQ(after.red, editing.red);
  EXPECT_EQ(after.green, editing.green);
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
  EXPECT_EQ(c.red, 0.25);
  double w = -1, h = -1;
  EXPECT_EQ(jbox_get_patching_size(x, &w, &h), KERR_NONE);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 40);
  double a = -1, b = -1;
  EXPECT_EQ(jbox_get_patching_position(nullptr, &a, &b), KERR_GENERIC);
  EXPECT_EQ(a, -1);
  t_rect r{-1, -1, -1, -1};
  EXPECT_EQ(jbox_get_rect_for_sym(x, gensym("hidden"), &r), KERR_GENERIC);
  EXPECT_EQ(r.x, -1);
}

TEST_F(Accessors, TheRectangleForAViewFollowsItsPresentationFlag) {
  t_object *p = empty();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40],"presentation":1,"presentation_rect":[1,2,3,4])");
  std::vector<std::string> heard;
  auto *v = view(p, &heard);
  t_rect r{};
  ASSERT_EQ(jbox_get_rect_for_view(x, &v->ob, &r), KERR_NONE);
  EXPECT_EQ(r.x, 10);
  v->presentation = 1;
  ASSERT_EQ(jbox_get_rect_for_view(x, &v->ob, &r), KERR_NONE);
  EXPECT_EQ(r.x, 1);
  const t_rect moved{5, 6, 7, 8};
  ASSERT_EQ(jbox_set_rect_for_view(x, &v->ob, &moved), KERR_NONE);
  jbox_get_presentation_rect(x, &r);
  EXPECT_EQ(r.x, 5);
  jbox_get_patching_rect(x, &r);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(jbox_set_rect_for_view(x, &v->ob, nullptr), KERR_GENERIC);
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
  text[0] = 'X';
  EXPECT_STREQ(jbox_get_hintstring(x), "turns the volume");
  EXPECT_STREQ(jbox_get_annotation(x), "a note");
  EXPECT_EQ(jbox_get_hint(x), gensym("turns the volume"));
  EXPECT_STREQ(jbox_get_hintstring(nullptr), "");
}

TEST_F(Accessors, HintTrackingIsGoneAndSaysSo) {
  console_.take();
  EXPECT_EQ(jbox_get_hinttrack(), 0);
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
  EXPECT_EQ(jpatcher_get_box_loadsafe(p), nullptr);
}

TEST_F(Accessors, TheHoldingBoxIsAnsweredWhileItLivesAndNeverOnceFreed) {
  t_object *outer = empty();
  t_object *x = box(outer, 0);
  auto *inner = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(inner, nullptr);
  owned_.push_back(inner);
  object_method(inner, gensym("imbed"), x);
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), x);
  // The patcher outlives its box (as one shown by several boxes does).
  freeobject(x);
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), nullptr);
  EXPECT_EQ(jpatcher_get_box_loadsafe(inner), nullptr);
}

TEST_F(Accessors, BoxFlagsGoThroughTheirAttributes) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  EXPECT_EQ(jbox_get_ignoreclick(x), 0);
  EXPECT_EQ(jbox_set_ignoreclick(x, 1), KERR_NONE);
  EXPECT_EQ(jbox_get_ignoreclick(x), 1);
  EXPECT_EQ(object_attr_getchar(x, gensym("ignoreclick")), 1);
  EXPECT_EQ(jbox_set_ignoreclick(nullptr, 1), KERR_GENERIC);
  const t_pt at{70, 80};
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
  ASSERT_EQ(textfield_get_textmargins(field, &left, nullptr, nullptr, &bottom), KERR_NONE);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(bottom, 4);
  EXPECT_EQ(textfield_get_textmargins(nullptr, &left, nullptr, nullptr, nullptr), KERR_GENERIC);
  EXPECT_EQ(textfield_set_wordwrap(field, 0), KERR_NONE);
  EXPECT_EQ(textfield_get_wordwrap(field), 0);
  EXPECT_EQ(textfield_set_readonly(nullptr, 1), KERR_GENERIC);
}

}  // namespace
