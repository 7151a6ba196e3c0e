// Boxes made from an inlet's quick-reference menu: placed above the box,
// connected to the inlet, one undoable step named for inserting an object.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_quickref.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/jpatchline.h"

namespace zel::test {
namespace {

namespace nb = zel::patcheredit::links;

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

// A view that quantises to zoom 2 (halves, rounded up), holds "gridsnap"
// and writes what it is told about text editing to its log.
struct QuickView {
  t_object ob;
  long gridsnap;
  std::vector<std::string> *log;
};
t_class *quickViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("quickreftestview", nullptr, nullptr, sizeof(QuickView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](QuickView *, double *x, double *y) {
                      *x = std::floor(*x * 2 + 0.5) / 2;
                      *y = std::floor(*y * 2 + 0.5) / 2;
                    }),
                    "quantizetozoom", atomtype_cant, 0);
    for (const char *name : {"begineditbox", "seteditboxcaretposition", "seteditboxhighlightedregion"})
      class_addmethod(k, zel::asMethod(+[](QuickView *x, t_symbol *s, long ac, t_atom *av) {
                        std::string line = s->s_name;
                        for (long i = 0; i < ac; ++i)
                          line += atom_gettype(av + i) == atomtype_obj
                                      ? " " + std::string(jbox_get_id(static_cast<t_object *>(atom_getobj(av + i)))->s_name)
                                      : " " + std::to_string(atom_getlong(av + i));
                        x->log->push_back(line);
                      }),
                      name, atomtype_gimme, 0);
    class_addattr(k, attr_offset_new("gridsnap", gensym("long"), 0, nullptr, nullptr, offsetof(QuickView, gridsnap)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Three inlets, one outlet, a "gain" attribute sent as "volume", and
// methods of its own: "pair" with two numbers and "clear" with none.
struct Three {
  t_object ob;
  double gain;
};
void threeClass() {
  static bool made = [] {
    t_class *k = class_new("qrthree", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<Three *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("qrthree"))));
                             inlet_append(x, x, nullptr, nullptr);
                             inlet_append(x, x, nullptr, nullptr);
                             outlet_append(x, nullptr, nullptr);
                             object_addmethod(x, zel::asMethod(+[](Three *, t_atom_long, t_atom_long) {}), "pair",
                                              atomtype_long, atomtype_long, 0);
                             object_addmethod(x, zel::asMethod(+[](Three *) {}), "clear", 0);
                             return x;
                           }),
                           nullptr, sizeof(Three), nullptr, 0);
    class_addattr(k, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(Three, gain)));
    class_attr_addattr_parse(k, "gain", "msgattrname", gensym("symbol"), 0, "volume");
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
    threeClass();
  }
  void TearDown() override {
    if (view_) freeobject(&view_->ob);
    EditTest::TearDown();
  }
  t_object *threeAt(double x, double y) {
    char rect[96];
    std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%g,%g,200,20])", x, y);
    t_object *p = patcherOf({box("newobj", "qrthree", "obj-1", rect)});
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  t_object *view() {
    if (!view_) {
      view_ = static_cast<QuickView *>(object_alloc(quickViewClass()));
      view_->log = &log_;
    }
    return &view_->ob;
  }
  QuickView *view_ = nullptr;
  std::vector<std::string> log_;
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

TEST_F(QuickRef, ALaterInletPlacesTheBoxOverItLessTheInsetOnTheZoomAndTheGrid) {
  const struct {
    long inlet, gridsnap;
    bool overInlet;  // x over the inlet less the inset, else the box's left
    double y;
  } rows[] = {
      // Over inlet 2, less the inset, on the half units of zoom 2.
      {2, 0, true, 170},
      // Inlet 0 keeps the box's left edge.
      {0, 0, false, 170},
      // The grid takes y: 200.2 - 30 quantised is 170, then 165 on a grid of 15.
      {0, 1, false, 165},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "inlet " << row.inlet << " grid " << row.gridsnap);
    // A patcher each: the new box keeps clear of earlier ones.
    t_object *b = threeAt(100.3, 200.2);
    ASSERT_NE(b, nullptr);
    t_object *p = jbox_get_patcher(b);
    object_attr_setfloat(p, gensym("inletinset"), 4);
    jpatcher_set_gridsize(p, 15, 15);
    double io[4] = {0, 0, 0, 0};
    ASSERT_EQ(jbox_ioplacement(b, view(), 2, io, nullptr, 0), KERR_NONE);
    ASSERT_GT(io[0], 4) << "the right inlet lies well inside the box";
    const double wantX = row.overInlet ? std::floor((100.3 + io[0] - 4) * 2 + 0.5) / 2 : 100.5;
    view_->gridsnap = row.gridsnap;
    t_object *made = jbox_quickref_makeobject(b, view(), row.inlet, gensym("bang"));
    ASSERT_NE(made, nullptr);
    double x = 0, y = 0;
    jbox_get_patching_position(made, &x, &y);
    EXPECT_DOUBLE_EQ(x, wantX);
    EXPECT_DOUBLE_EQ(y, row.y);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), made);
    EXPECT_EQ(jpatchline_get_inletnum(cord), row.inlet);
  }
}

TEST_F(QuickRef, MessageAndAttributeBoxesOpenWithTheirPlaceholdersSelected) {
  t_object *b = threeAt(100, 200);
  ASSERT_NE(b, nullptr);
  const struct {
    const char *name, *realclass, *shown;
  } rows[] = {
      // Its own "pair" takes two numbers, "clear" none.
      {"pair", "message", "pair $1 $2"},
      {"clear", "message", "clear"},
      // An attribute of the object goes by its message name.
      {"gain", "attrui", "volume $1"},
      // An attribute of the box is sent to the box.
      {"patching_rect", "attrui", "sendbox patching_rect $1 $2 $3 $4"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    t_object *made = jbox_quickref_makeobject(b, view(), 1, gensym(row.name));
    ASSERT_NE(made, nullptr);
    t_object *held = jbox_get_object(made);
    if (std::string(row.realclass) == "message") {
      EXPECT_EQ(textOf(made), row.shown);
    } else {
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(object_attr_getsym(held, gensym("realclass")), gensym(row.realclass));
    }
    const std::string shown = row.shown;
    const size_t dollar = shown.find('$');
    const std::string id = jbox_get_id(made)->s_name;
    const std::vector<std::string> want = {
        "begineditbox " + id, "seteditboxcaretposition " + std::to_string(shown.size()),
        "seteditboxhighlightedregion " + std::to_string(dollar == std::string::npos ? shown.size() : dollar) + " " +
            std::to_string(shown.size())};
    EXPECT_EQ(log_, want);
  }
  // A button is not edited.
  log_.clear();
  ASSERT_NE(jbox_quickref_makeobject(b, view(), 1, gensym("bang")), nullptr);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace zel::test
