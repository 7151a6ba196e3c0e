// Boxes made from an inlet's quick-reference menu: placed above the box,
// connected to the inlet, one undoable step named for inserting an object.
#include <string>

#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_quickref.h"
#include "tests/patcheredit/patcheredit_test_support.h"
#include "zel/jpatchline.h"

namespace zel::test {
namespace {

namespace nb = zel::patcheredit::neighbours;

struct TextBox {
  t_jbox box;
};

// This system has no message box yet: a text box of that name stands in.
void messageClass() {
  static bool made = [] {
    if (class_findbyname(gensym("box"), gensym("message"))) return true;
    t_class *k = class_new(
        "message", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<TextBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          if (jbox_new(&x->box.ob, boxflag_textfield, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          outlet_new(&x->box.ob, nullptr);
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TextBox *x) { jbox_free(&x->box.ob); }), sizeof(TextBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_textfield);
    class_register(gensym("box"), k);
    return true;
  }();
  (void)made;
}

class QuickRef : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    messageClass();
  }
  t_object *cellAt(double x, double y) {
    t_object *p = patcherOf({cell("obj-1", x, y)});
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  static std::string textOf(t_object *box) {
    t_object *field = jbox_get_textfield(box);
    char *t = nullptr;
    if (field) object_method(field, gensym("gettextptr"), &t, nullptr);
    return t ? t : "";
  }
};

TEST_F(QuickRef, BangMakesAButtonThirtyAboveConnectedToTheInletInOneStep) {
  t_object *b = cellAt(100, 200);
  ASSERT_NE(b, nullptr);
  t_object *p = jbox_get_patcher(b);
  t_object *made = jbox_quickref_makeobject(b, nullptr, 0, gensym("bang"));
  ASSERT_NE(made, nullptr);
  // No button class in this system: the placeholder keeps the class it
  // stands for.
  t_object *held = jbox_get_object(made);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_attr_getsym(held, gensym("realclass")), gensym("button"));
  double x = 0, y = 0;
  jbox_get_patching_position(made, &x, &y);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 170);
  t_object *cord = jpatcher_get_firstline(p);
  ASSERT_NE(cord, nullptr);
  EXPECT_EQ(jpatchline_get_box1(cord), made);
  EXPECT_EQ(jpatchline_get_outletnum(cord), 0);
  EXPECT_EQ(jpatchline_get_box2(cord), b);
  EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), nb::localizedTransaction(gensym("insertobject")));
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(jpatcher_get_firstline(p), nullptr);
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-1")), b);
  EXPECT_EQ(jbox_get_nextobject(jpatcher_get_firstobject(p)), nullptr) << "the new box is gone";
}

TEST_F(QuickRef, AMessageOfTheObjectMakesAMessageBoxWithAPlaceholderPerArgument) {
  t_object *b = cellAt(100, 200);
  ASSERT_NE(b, nullptr);
  // "edcell" has no "set": one placeholder.
  t_object *made = jbox_quickref_makeobject(b, nullptr, 0, gensym("set"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object_classname(made), gensym("message"));
  EXPECT_EQ(textOf(made), "set $1");
}

}  // namespace
}  // namespace zel::test
