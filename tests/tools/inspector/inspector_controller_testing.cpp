// See inspector_controller_testing.h.
#include "tests/tools/inspector/inspector_controller_testing.h"

#include "tests/support/ui_support.h"
#include "uikit/jmenu_internal.h"
#include "zel/host/method.h"
#include "zel/jmenu.h"
#include "zel/obex.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// The function-local static registers the class on the first call and hands the same class back
// afterwards, so a second test does not register the name again.
t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("insptestapp", nullptr, nullptr, sizeof(TestApp), nullptr, 0);
    // Bound by offset, so setting the attribute, as activate() does, changes the struct field
    // itself.
    class_addattr(k, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                     (long)offsetof(TestApp, activewindow)));
    // Taking the message as a gimme keeps its name and arguments. A showdoc with the symbols foo
    // and bar is logged as "showdoc foo bar".
    class_addmethod(k, zel::asMethod(+[](TestApp *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = s->s_name;
                      for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_getsym(argv + i)->s_name;
                      if (x->log) x->log->push_back(line);
                    }),
                    "showdoc", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The toolbars and menus of the program's interface file, once.
void loadInterface() {
  // A failed attempt is remembered too: without the fixtures variable or the file, later calls
  // return without trying again.
  static bool done = [] {
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    if (!fixtures) return false;
    const std::string folder = std::string(fixtures) + "/../../resources/interfaces";
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname((folder + "/zelinterface.json").c_str(), &path, name) != 0) return false;
    path_addpath(path, 0, 0);
    return zel::uikit::menus::jmenu_interface_fromjsonfile("zelinterface.json", path) == 0;
  }();
  (void)done;
}

}  // namespace

void ControllerTest::SetUp() {
  InspectorTest::SetUp();
  loadInterface();
  // Must be read before s_thing is replaced below, as TearDown restores from it.
  realApp = ps_zel->s_thing;
  app = static_cast<TestApp *>(object_alloc(appClass()));
  app->log = &record;
  ps_zel->s_thing = &app->ob;
  auto &s = zel::inspector::controller::settings();
  // Settings are shared by the whole process, so a test starts from defaults and not from what the
  // previous one left.
  s = zel::inspector::controller::Settings{};
}

void ControllerTest::TearDown() {
  // The global controller outlives a single test. Its open patcher is closed and the followed
  // objects are dropped before the views they may belong to are freed.
  if (t_inspectorcontroller *g = global()) {
    if (g->patcher) freeobject(g->patcher);
    zel::inspector::controller::forgetFollowed(g);
  }
  drainMain();
  for (t_object *pv : shown)
    if (!object_isnogood(pv)) freeobject(pv);
  shown.clear();
  drainMain();
  for (t_object *p : extraPatchers) freeobject(p);
  extraPatchers.clear();
  drainMain();
  ps_zel->s_thing = realApp;
  app->log = nullptr;
  freeobject(&app->ob);
  InspectorTest::TearDown();
}

void ControllerTest::drainMain() {
  // The second drain handles work that was queued while settling.
  drain();
  settle();
  drain();
}

t_object *ControllerTest::document() {
  // Made on first use; later calls in the same test return the same view.
  if (!doc) {
    doc = show(false);
    object_attr_set_xywh(doc, sym("rect"), 700, 80, 640, 480);
    settle();
  }
  return doc;
}

t_object *ControllerTest::otherView(t_object *owner, bool colourPanel) {
  auto *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
  extraPatchers.push_back(p);
  // The patcher is stored in itself under this key, which is what marks it as a colour panel.
  if (colourPanel) object_obex_store(p, sym("colorpanel"), p);
  t_atom a;
  atom_setobj(&a, p);
  auto *pv = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), 1, &a));
  if (owner) {
    object_attr_setobj(pv, sym("owner"), owner);
    object_attr_setlong(pv, sym("locked"), 1);
  }
  object_method(pv, sym("vis"));
  shown.push_back(pv);
  settle();
  return pv;
}

void ControllerTest::select(t_object *view, const std::vector<t_object *> &boxes) {
  std::vector<t_atom> atoms(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
  // An empty vector passes a count of zero, which leaves nothing selected.
  object_attr_setvalueof(view, ps_selectedboxes, (long)atoms.size(), atoms.data());
  settle();
}

t_object *ControllerTest::windowOf(t_object *view) {
  return view ? static_cast<t_object *>(object_method(view, sym("getholder"))) : nullptr;
}

void ControllerTest::activate(t_object *view) {
  // A null view gives a null window, so activate(nullptr) means that no window is active.
  object_attr_setobj(&app->ob, sym("activewindow"), windowOf(view));
  settle();
}

t_inspectorcontroller *ControllerTest::sidebarOf(t_object *view) {
  return inspectorcontroller_forholder(windowOf(view));
}

std::string ControllerTest::title(t_inspectorcontroller *x) {
  t_symbol *t = x && x->patcher ? object_attr_getsym(x->patcher, sym("title")) : nullptr;
  return t ? t->s_name : "";
}

std::vector<t_object *> ControllerTest::inspected(t_inspectorcontroller *x) {
  std::vector<t_object *> out;
  if (x && x->inspectees)
    for (t_atom_long i = 0; i < x->inspectees->count; ++i) out.push_back(x->inspectees->members[i]);
  return out;
}

std::vector<std::string> ControllerTest::tabNames(t_object *tab) {
  std::vector<std::string> out;
  long n = 0;
  t_atom *a = nullptr;
  // Starting from a zero count and a null pointer lets the getter allocate the atoms, which is why
  // they are freed here after the names are copied.
  if (!tab || object_attr_getvalueof(tab, sym("tabs"), &n, &a) != KERR_NONE || !a) return out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(a + i)->s_name);
  sysmem_freeptr(a);
  return out;
}

std::vector<double> ControllerTest::rectOf(t_object *box) {
  // Minus ones remain when there is no box, so a missing box can't pass for one at the origin.
  double r[4] = {-1, -1, -1, -1};
  if (box) object_attr_getdouble_array(box, sym("patching_rect"), 4, r);
  return {r[0], r[1], r[2], r[3]};
}

t_zel_err ControllerTest::run(t_inspectorcontroller *x, const char *command, long argc, t_atom *argv) {
  t_atom result;
  atom_setlong(&result, 0);
  return object_method_typed(x, sym(command), argc, argv, &result);
}

long ControllerTest::enabled(t_inspectorcontroller *x, const char *command) {
  return object_commandenabled(x, sym(command));
}


long ControllerTest::checked(const char *command) {
  _jcommand *c = jcommand_lookup(sym(command));
  // Minus one tells an unknown command from one that is merely unchecked.
  return c ? (long)c->state : -1;
}

}  // namespace zel::test::inspector
