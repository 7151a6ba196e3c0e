// See glbox_testing.h.
#include "tests/platform/glbox_testing.h"

#include "platform/jglbox.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/host/method.h"

namespace zel::test::glbox {
namespace {

// Supplies box classes whose boxes each make a jglbox with themselves as owner and forward view
// messages to it, plus one shared list of what the boxes heard. startWorld has to run first,
// because newBox and newPatcher create objects by class names that it registers. jglboxOf and
// freeJglboxOf reach the inner pointer through the "testgl" and "testfreegl" messages, so callers
// need no knowledge of this layout. The jbox must stay the first member, since the same pointer is
// used as a t_object.
struct GLTestBox {
  t_jbox box;
  t_object *gl;
};

void record(t_object *box, t_object *view, const char *what) { heard().push_back({what, view, box}); }

t_class *makeBoxClass(const char *name, bool hears) {
  t_class *k = class_new(
      name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
        // The class is looked up by the name the object was created under, so one constructor
        // serves both box classes.
        auto *x = static_cast<GLTestBox *>(object_alloc(class_findbyname(gensym("box"), s)));
        if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
          freeobject(&x->box.ob);
          return nullptr;
        }
        x->box.object = &x->box.ob;
        x->gl = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jglbox"), &x->box.ob));
        jbox_ready(&x->box.ob);
        return x;
      }),
      zel::asMethod(+[](GLTestBox *x) {
        // The jglbox goes first, while its owner is still whole. With gl cleared, a view message
        // that arrives during jbox_free is ignored.
        if (x->gl) object_free(x->gl);
        x->gl = nullptr;
        jbox_free(&x->box.ob);
      }),
      sizeof(GLTestBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(k, boxflag_drawfirstin);
  class_addmethod(k, zel::asMethod(+[](GLTestBox *x, t_object *view) {
                    if (x->gl) object_method(x->gl, gensym("newpatcherview"), view);
                  }),
                  "newpatcherview", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](GLTestBox *x, t_object *view) {
                    if (x->gl) object_method(x->gl, gensym("freepatcherview"), view);
                  }),
                  "freepatcherview", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](GLTestBox *x) -> void * { return x->gl; }), "testgl", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](GLTestBox *x) {
                    // The box lives on with a null gl, so forwarding stops and the free method
                    // does not free the jglbox twice.
                    if (x->gl) object_free(x->gl);
                    x->gl = nullptr;
                  }),
                  "testfreegl", atomtype_cant, 0);
  // The quiet class lacks these methods altogether, which is different from having them and
  // recording nothing.
  if (hears) {
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { record(x, v, "boxscreenrectchanged"); }),
                    "boxscreenrectchanged", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { record(x, v, "patcherview_vis"); }),
                    "patcherview_vis", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { record(x, v, "patcherview_invis"); }),
                    "patcherview_invis", atomtype_cant, 0);
  }
  class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v, long, double, double) -> t_atom_long {
                    record(x, v, "boxcontextmenu");
                    return 1;
                  }),
                  "boxcontextmenu", atomtype_cant, 0);
  class_register(gensym("box"), k);
  return k;
}

std::string rect(double x, double y, double w, double h) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "]";
}

}  // namespace

void startWorld() {
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    parameter_init();
  });
  ui::startGui();
  // The static's initializer runs on the first call only, so the classes are registered once
  // however many tests call this.
  static bool once = [] {
    zel::patcherview::patcherview_initclass();
    jglbox_initclass();
    trelowind_initclass();
    makeBoxClass("glboxtest", true);
    makeBoxClass("glboxquiet", false);
    return true;
  }();
  (void)once;
  // This runs on each call, so a test starts with an empty record.
  heard().clear();
}

std::vector<Heard> &heard() {
  static std::vector<Heard> h;
  return h;
}

long heardCount(const std::string &what) {
  long n = 0;
  for (auto &h : heard()) n += h.what == what;
  return n;
}

// extra is pasted directly after the rectangle, so it must be empty or begin with a comma. A box
// at 10, 20 gives "patching_rect":[10.000000,20.000000,...].
t_object *newBox(t_object *patcher, const char *zelclass, double x, double y, double w, double h,
                 const std::string &extra) {
  return newObjectFromJson(patcher, std::string(R"({"box":{"zelclass":")") + zelclass + R"(","patching_rect":)" +
                                        rect(x, y, w, h) + extra + "}}");
}

t_object *jglboxOf(t_object *box) {
  return box ? static_cast<t_object *>(object_method(box, gensym("testgl"))) : nullptr;
}

void freeJglboxOf(t_object *box) {
  if (box) object_method(box, gensym("testfreegl"));
}

t_object *newPatcher(bool locked) {
  // A patcher still bound to #P from earlier work would otherwise be found through that symbol
  // during creation.
  gensym("#P")->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  if (p && locked) object_attr_setlong(p, gensym("locked"), 1);
  return p;
}

unsigned long nativeWindowOf(t_object *jglbox) {
  // Stays null, and so gives 0, when there is no jglbox to ask.
  void *w = nullptr;
  if (jglbox) object_method(jglbox, gensym("nativewindow"), &w);
  return (unsigned long)(juce::pointer_sized_uint)w;
}

}  // namespace zel::test::glbox
