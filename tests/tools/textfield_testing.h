// The world of the text field tests: boxes of a test class that keep a
// text field (with an optional "frozen_text" and owner methods), a plain
// owner that is no box, real patcher views shown in windows on Xvfb (their
// lock, presentation, visible canvas and painting context), a recording
// view beside them for what the patcher tells its views, and a stand-in
// "zel" with the "autofixwidth" preference when the application object is
// not there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tools/textfield.h"
#include "zel/jgraphics_surface.h"
#include "zel/jtextlayout.h"
#include "zel/patcherview.h"
#include "zel/zelstring.h"

namespace zel::test {

// ---- box classes with a text field ----
struct TfBox {
  t_jbox box;
  t_object *frozen;
  long textchanged;
};

inline t_class *&tfBoxSlot(bool ownMethods) {
  static t_class *slots[2] = {nullptr, nullptr};
  return slots[ownMethods ? 1 : 0];
}

// A box the owner methods give this text and colour.
inline const char *&ownerViewText() {
  static const char *text = "from the owner";
  return text;
}

inline t_class *tfBoxClass(bool ownMethods = false) {
  t_class *&slot = tfBoxSlot(ownMethods);
  if (slot) return slot;
  auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = static_cast<TfBox *>(object_alloc(c));
    if (jbox_new(&x->box.ob, boxflag_textfield, argc, argv) != KERR_NONE) {
      freeobject(&x->box.ob);
      return nullptr;
    }
    x->box.object = &x->box.ob;
    jbox_ready(&x->box.ob);
    return x;
  };
  auto release = +[](TfBox *x) {
    if (x->frozen) freeobject(x->frozen);
    jbox_free(&x->box.ob);
  };
  t_class *c = class_new(ownMethods ? "tftestboxown" : "tftestbox", zel::asMethod(make), zel::asMethod(release),
                         sizeof(TfBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(c, boxflag_textfield);
  class_addattr(c, attr_offset_new("frozen_text", gensym("object"), 0, nullptr, nullptr, offsetof(TfBox, frozen)));
  class_addmethod(c, zel::asMethod(+[](TfBox *x) { ++x->textchanged; }), "textchanged", atomtype_cant, 0);
  if (ownMethods) {
    class_addmethod(c, zel::asMethod(+[](TfBox *, t_object *, t_object *) -> const char * { return ownerViewText(); }),
                    "getptr_forview", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](TfBox *, t_jrgba *c) { *c = t_jrgba{0, 0, 1, 1}; }), "gettextdisplaycolor",
                    atomtype_cant, 0);
  }
  class_register(gensym("box"), c);
  slot = c;
  return c;
}

// ---- an owner that is no box ----
struct PlainOwner {
  t_object ob;
  t_symbol *fontname;
  double fontsize;
  long textchanged;
};

inline t_class *plainOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("tfplainowner", nullptr, nullptr, sizeof(PlainOwner), nullptr, 0);
    class_addattr(k, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr, offsetof(PlainOwner, fontname)));
    class_addattr(k, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr, offsetof(PlainOwner, fontsize)));
    class_addmethod(k, zel::asMethod(+[](PlainOwner *x) { ++x->textchanged; }), "textchanged", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a real patcher view in a window ----
struct TfView {
  t_patcherview *view = nullptr;
  std::unique_ptr<juce::Component> window;
  t_jgraphics *g = nullptr;  // the context painting goes to, made by a test

  t_object *ob() const { return &view->ob; }
  void setLong(const char *attr, long v) const { object_attr_setlong(ob(), gensym(attr), v); }
  // The right edge of the visible canvas.
  double visibleRight() const {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(ob(), gensym("visiblecanvasrect"), 4, r);
    return r[0] + r[2];
  }
  // Makes the test's context the view's current one, as a paint does.
  void useContext() const { patcherview_set_jgraphics(ob(), g); }
};

// ---- a stand-in "zel" with the preference ----
struct ZelStandIn {
  t_object ob;
  char autofixwidth;
};

inline void setAutofixwidthPreference(long on) {
  t_object *zel = gensym("zel")->s_thing;
  if (!zel) {
    t_class *k = class_new("tfzelstandin", nullptr, nullptr, sizeof(ZelStandIn), nullptr, 0);
    class_addattr(k, attr_offset_new("autofixwidth", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(ZelStandIn, autofixwidth)));
    class_register(gensym("nobox"), k);
    zel = static_cast<t_object *>(object_alloc(k));
    gensym("zel")->s_thing = zel;
  }
  object_attr_setlong(zel, gensym("autofixwidth"), on);
}

// ---- the fixture ----
class TextfieldTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    zel::test::ui::startGui();
    textfield_initclass();
    tfBoxClass(false);
    tfBoxClass(true);
    zel::patcherview::patcherview_initclass();
    // The program measures boxes through the application's table.
    set_textfield_interface(&zelapp::textfield);
  }
  void TearDown() override {
    // The views go before their patchers.
    for (auto &v : tfViews_) {
      if (v->g) jgraphics_destroy(v->g);
      v->window->removeChildComponent(v->view->canvas);
      freeobject(v->ob());
      v->window.reset();
    }
    tfViews_.clear();
    BoxTest::TearDown();
    set_textfield_interface(nullptr);
    for (t_object *o : loose_) freeobject(o);
  }

  // A box with a text field in a patcher that shows it (or, with deferred,
  // one whose layout waits until the patcher is first shown).
  t_object *tfBox(const std::string &json = "", bool ownMethods = false, bool deferred = false) {
    t_object *p = deferred ? empty() : shown();
    return boxOf(tfBoxClass(ownMethods)->name, p, "{" + json + "}");
  }
  static t_object *tf(t_object *box) { return reinterpret_cast<t_jbox *>(box)->textfield; }
  static t_textfield *field(t_object *box) { return textfield_cast(tf(box)); }
  static TfBox *tb(t_object *box) { return reinterpret_cast<TfBox *>(box); }
  static std::string text(t_object *box) {
    char *t = nullptr;
    object_method(tf(box), gensym("gettextptr"), &t, nullptr);
    return t ? t : "";
  }
  static t_zel_err settext(t_object *box, const char *t) { return textfield_settext(tf(box), t); }

  struct Layout {
    double width, height;
    t_atom_long lines;
    double minwidth, minheight;
  };
  static Layout layout(t_object *box, double width, double height = 20, long whitespace = 1) {
    Layout l{width, height, -1, -1, -1};
    textfield_getlayoutinfo(tf(box), whitespace, &l.width, &l.height, &l.lines, &l.minwidth, &l.minheight);
    return l;
  }
  static bool cached(t_object *box) { return textfield_layout(field(box)).font != nullptr; }

  // The box font's em width and height, and font height.
  static double emWidth(t_object *box) {
    t_jfont *f = jbox_createfont(box);
    double w = 0, h = 0;
    jfont_get_em_dimensions(f, &w, &h);
    jfont_destroy(f);
    return std::ceil(w - 0.0001);
  }
  static double emHeight(t_object *box) {
    t_jfont *f = jbox_createfont(box);
    double w = 0, h = 0;
    jfont_get_em_dimensions(f, &w, &h);
    jfont_destroy(f);
    return std::ceil(h - 0.0001);
  }
  static double fontHeight(t_object *box) {
    t_jfont *f = jbox_createfont(box);
    t_jgraphics_font_extents e{};
    jfont_extents(f, &e);
    jfont_destroy(f);
    return e.height;
  }

  // A real view of the box's patcher, first of its views, its canvas shown
  // in a window of the size; with heard, a recording view after it hears
  // what the patcher tells its views.
  TfView *view(t_object *box, std::vector<std::string> *heard = nullptr, int width = 400, int height = 300) {
    t_object *p = jbox_get_patcher(box);
    auto v = std::make_unique<TfView>();
    v->view = zel::patcherview::patcherview_new(p);
    v->window = std::make_unique<juce::Component>();
    v->window->setOpaque(true);
    v->window->addAndMakeVisible(v->view->canvas);
    v->view->canvas->setBounds(0, 0, width, height);
    zel::test::ui::showOnDesktop(*v->window, {50, 50, width, height});
    zel::test::ui::pump(20);
    v->setLong("locked", 0);
    if (heard) PatcherTest::view(p, heard);
    tfViews_.push_back(std::move(v));
    return tfViews_.back().get();
  }
  void loose(t_object *o) { loose_.push_back(o); }

  std::vector<std::unique_ptr<TfView>> tfViews_;
  std::vector<t_object *> loose_;
};

}  // namespace zel::test
