/*
 * Registers two small nobox classes on first use and runs the fixture around application tests. A
 * recorder's methods append to one process-wide map keyed by the object's address, and heard
 * returns the live entry, which a test can read or empty. SetUp brings up the kernel and the
 * application object first, then installs the window and input tables and the alert hook; TearDown
 * takes those three out before it frees the objects in owned. A message goes from send through the
 * atom parser and typedmess to the application object.
 */
#include "tests/app/zel_app_testing.h"

#include <cstddef>
#include <map>

#include "app/appstate_testing.h"
#include "app/zelapp_interfaces.h"
#include "kernel/core/object_method_internal.h"
#include "content/workspace/zelworkspace.h"

namespace zel::test {
namespace {

using zel::asMethod;

struct TestRecorder {
  t_object ob;
};

t_class *g_recorderClass = nullptr;
// Entries outlive their recorder, since nothing here erases them. A new object can get the address
// of a freed one, which is why newRecorder clears its entry before handing the object out.
std::map<t_object *, std::vector<Heard>> g_heard;

std::string text(const t_atom &a) {
  char buf[256];
  switch (atom_gettype(&a)) {
    case atomtype_long:
      return std::to_string(atom_getlong(&a));
    case atomtype_float:
      // With %g trailing zeros go and six significant digits stay, so 1.0 is recorded as "1" and
      // 0.5 as "0.5".
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(&a));
      return buf;
    case atomtype_sym:
      return atom_getsym(&a)->s_name;
    default:
      return "?";
  }
}

void recorderAnything(TestRecorder *x, t_symbol *s, long argc, t_atom *argv) {
  Heard h{s->s_name, {}};
  for (long i = 0; i < argc; ++i) h.args.push_back(text(argv[i]));
  g_heard[&x->ob].push_back(h);
}
void recorderLong(TestRecorder *x, t_atom_long v) {
  g_heard[&x->ob].push_back({"int", {std::to_string(v)}});
}
void recorderFloat(TestRecorder *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  g_heard[&x->ob].push_back({"float", {text(a)}});
}
void recorderNotify(TestRecorder *x, t_symbol *, t_symbol *msg, void *, void *data) {
  std::string what = "notify:" + std::string(msg->s_name);
  // Here data is the attribute object, so a change of "dirty" is recorded as
  // "notify:attr_modified:dirty". Without data, or for another message, the text ends after the
  // message name.
  if (msg == gensym("attr_modified") && data)
    if (t_symbol *name = static_cast<t_symbol *>(object_method(data, gensym("getname")))) what += ":" + std::string(name->s_name);
  g_heard[&x->ob].push_back({what, {}});
}
void *recorderNew() { return object_alloc(g_recorderClass); }

struct DirtyOwner {
  t_object ob;
  t_atom_long dirty;
};
t_class *g_ownerClass = nullptr;
void *ownerNew() { return object_alloc(g_ownerClass); }

}  // namespace

t_object *newDirtyOwner() {
  if (!g_ownerClass) {
    t_class *c = class_new("zelapptestowner", asMethod(ownerNew), nullptr, sizeof(DirtyOwner), nullptr, 0);
    class_addattr(c, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr, offsetof(DirtyOwner, dirty)));
    class_register(gensym("nobox"), c);
    g_ownerClass = c;
  }
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelapptestowner")));
  object_attr_setlong(x, gensym("dirty"), 1);
  return x;
}

t_object *newRecorder() {
  if (!g_recorderClass) {
    t_class *c = class_new("zelapptestrecorder", asMethod(recorderNew), nullptr, sizeof(TestRecorder), nullptr, 0);
    class_addmethod(c, asMethod(recorderAnything), "anything", atomtype_gimme, 0);
    class_addmethod(c, asMethod(recorderAnything), "list", atomtype_gimme, 0);
    class_addmethod(c, asMethod(recorderLong), "int", atomtype_long, 0);
    class_addmethod(c, asMethod(recorderFloat), "float", atomtype_float, 0);
    class_addmethod(c, asMethod(recorderNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    g_recorderClass = c;
  }
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelapptestrecorder")));
  g_heard[x].clear();
  return x;
}

std::vector<Heard> &heard(t_object *recorder) { return g_heard[recorder]; }

void ZelApp::SetUp() {
  SchedTest::SetUp();
  m_obj_init();
  ASSERT_NE(app(), nullptr);
  zel::app::neighbours::registerWindowClass();
  // The application's tables the kernel calls through, as the program
  // registers them.
  set_wind_interface(&zelapp::wind);
  set_input_state_interface(&zelapp::input_state);
  zel::app::resetOverdrive();
  // Each quit test starts with the store marked as quitting, so that the
  // end of the sequence shows in its flag.
  zelworkspace_getglobal()->quitting = 1;
  zel::app::neighbours::windows().closeallAnswer = 0;
  zel::app::neighbours::windows().owners.clear();
  zel::platform::setAlertHook([this](const zel::platform::AlertRequest &r) {
    alerts.push_back(r);
    return answer;
  });
}

void ZelApp::TearDown() {
  // The hook captures this fixture, so it must be gone before the fixture is destroyed.
  zel::platform::setAlertHook(nullptr);
  set_wind_interface(nullptr);
  set_input_state_interface(nullptr);
  for (t_object *x : owned) object_free(x);
  SchedTest::TearDown();
}

void ZelApp::send(const std::string &text) {
  t_atom *atoms = nullptr;
  long count = 0;
  // A failed assertion returns from send alone; the calling test goes on without its message
  // having been sent.
  ASSERT_EQ(atom_setparse(&count, &atoms, text.c_str()), KERR_NONE);
  ASSERT_GT(count, 0);
  // The first atom is the selector and the rest are arguments: "getarch r" sends getarch with the
  // one argument r.
  typedmess(appObject(), atom_getsym(atoms), count - 1, atoms + 1);
  sysmem_freeptr(atoms);
}

}  // namespace zel::test
