/*
 * Builds the owner object that window tests put behind a window object, together with an
 * application object and a save dialog that answer from data the test sets. An owner's methods
 * read their answers from its OwnerState and append what they hear to the same state, so a test
 * changes the state, sends a message and then looks at the record. Windows::SetUp starts the
 * kernel and the GUI before the classes are registered, and make() then creates owners that
 * TearDown frees. The classes, the application object and the dialog answer are file-level globals
 * that outlive a single test, so SetUp resets what a test could have changed in them.
 */
#include "tests/uikit/jwind_testing.h"

#include <cstddef>
#include <cstring>

#include <cstdlib>

#include "app/interface.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "tests/support/temp_folder.h"

namespace zel::test::jw {
namespace {

// The detour through void (*)() lets functions with different parameter lists share one table. The
// cast drops type checking, so a caller must pass just the arguments the function declares.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The two owner pointers stay null until ownerClass registers the class, then keep it for later
// tests in the process.
t_class *g_ownerClass = nullptr, *g_hidingOwnerClass = nullptr, *g_appClass = nullptr;
t_object *g_app = nullptr;
// Holds both the answer a test prepares and what the window object asked; a fresh one cancels.
DialogAnswer g_dialog;

// Needs o->state, so it works only between its creation in newOwner and its deletion in freeOwner.
void note(TestOwner *o, std::string s) { o->state->heard.push_back(std::move(s)); }

void *getcomponent(TestOwner *o, juce::Component **out) {
  note(o, "getcomponent");
  if (out) *out = o->state->component;
  return nullptr;
}
// Unlike getcomponent, this leaves no entry in heard, so tests can't count these calls.
void *getframecomponent(TestOwner *o, juce::Component **out) {
  if (out) *out = o->state->frame;
  return nullptr;
}
void *okclose(TestOwner *o, char *prompt, short *answer) {
  note(o, std::string("okclose:") + prompt);
  *answer = o->state->okcloseAnswer;
  return nullptr;
}
// The number travels in the pointer itself: forbid 1 returns (void *)1, to be read as an integer
// and not followed.
void *forbidclose(TestOwner *o) { return (void *)(intptr_t)o->state->forbid; }
void *refcountoverride(TestOwner *o) { return (void *)(intptr_t)o->state->override; }
void *hidewindow(TestOwner *o) {
  note(o, "hidewindow");
  return nullptr;
}
void *closeMessage(TestOwner *o) {
  note(o, "close");
  if (o->state->freeOnClose && o->window) {
    t_object *w = o->window;
    // Cleared before the free, so a second "close" or freeOwner finds null and does not free the
    // window object twice.
    o->window = nullptr;
    object_free(w);
  }
  return nullptr;
}
// *handled is written only when rawsaveHandles is set, so the caller has to initialise it. The
// result is returned in both cases.
void *rawsave(TestOwner *o, t_atom_long *handled) {
  note(o, "rawsave");
  if (o->state->rawsaveHandles) *handled = 1;
  return (void *)(intptr_t)o->state->rawsaveResult;
}
// The arguments become one string: name "a", vol 3 and flag 0 are heard as "saveto:a:3:0".
void *saveto(TestOwner *o, const char *name, long vol, long flag) {
  note(o, "saveto:" + std::string(name) + ":" + std::to_string(vol) + ":" + std::to_string(flag));
  return (void *)(intptr_t)o->state->savetoResult;
}
void *getfiletypelist(TestOwner *o, t_filetypelist *list) {
  // In this case the caller's list is left as it was.
  if (o->state->types.count == 0) return (void *)(intptr_t)-1;
  *list = o->state->types;
  return nullptr;
}
void *getdeftype(TestOwner *o, t_fourcc *type) {
  *type = o->state->deftype;
  return nullptr;
}
// An empty typeArray gives count 0 and a null pointer. Otherwise the array is a fresh sysmem
// allocation that is not kept here, so freeing it falls to the caller.
void *gettypelist(TestOwner *o, short *count, t_fourcc **types) {
  const auto &a = o->state->typeArray;
  *count = (short)a.size();
  *types = nullptr;
  if (a.empty()) return nullptr;
  *types = static_cast<t_fourcc *>(sysmem_newptr((t_ptr_size)(a.size() * sizeof(t_fourcc))));
  std::memcpy(*types, a.data(), a.size() * sizeof(t_fourcc));
  return nullptr;
}
void *getdefext(TestOwner *o, char *ext) {
  // The caller's buffer must have room for defext and its terminating zero.
  std::strcpy(ext, o->state->defext.c_str());
  return nullptr;
}
void *recreateInvis(TestOwner *o) {
  note(o, "recreate_invis");
  return nullptr;
}
void *recreateVis(TestOwner *o) {
  note(o, "recreate_vis");
  return nullptr;
}
void *activate(TestOwner *o, long v) {
  // Any nonzero value is heard as "activate:1", whereas processactive below records the number as
  // it came.
  note(o, "activate:" + std::to_string(v != 0));
  return nullptr;
}
void *processactive(TestOwner *o, long v) {
  note(o, "processactive:" + std::to_string(v));
  return nullptr;
}
void *notify(TestOwner *o, t_symbol *, t_symbol *msg, void *, void *) {
  // Attribute changes are left out of heard, so they don't mix with the messages a test counts.
  // Comparing pointers is enough because gensym gives one symbol per name.
  if (msg != gensym("attr_modified")) note(o, std::string("notify:") + msg->s_name);
  return nullptr;
}
// Records the selector alone; the arguments are dropped.
void *anything(TestOwner *o, t_symbol *s, long, t_atom *) {
  note(o, s->s_name);
  return nullptr;
}

// The offset must be that of a double[4] member, since the array length is fixed at 4 here.
void addDoubles(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, (long)offset));
}

t_class *ownerClass(bool hiding) {
  // slot refers to one of the two globals, so the assignment at the end is what makes the next
  // call return early.
  t_class *&slot = hiding ? g_hidingOwnerClass : g_ownerClass;
  if (slot) return slot;
  t_class *c = class_new(hiding ? "jwindtesthidingowner" : "jwindtestowner", nullptr, nullptr, sizeof(TestOwner),
                         nullptr, 0);
  struct Row {
    method m;
    const char *name;
  } rows[] = {{fn(getcomponent), "getcomponent"},     {fn(getframecomponent), "getframecomponent"},
              {fn(okclose), "okclose"},               {fn(forbidclose), "forbidclose"},
              {fn(refcountoverride), "refcountoverride"}, {fn(closeMessage), "close"},
              {fn(rawsave), "rawsave"},               {fn(saveto), "saveto"},
              {fn(getfiletypelist), "getfiletypelist"}, {fn(recreateInvis), "recreate_invis"},
              {fn(recreateVis), "recreate_vis"},      {fn(activate), "activate"},
              {fn(processactive), "processactive"},   {fn(getdeftype), "getdeftype"},
              {fn(gettypelist), "gettypelist"},       {fn(getdefext), "getdefext"},
              {fn(notify), "notify"}};
  // These take raw pointers and longs instead of atoms, hence atomtype_cant.
  for (const Row &r : rows) class_addmethod(c, r.m, r.name, atomtype_cant, 0);
  if (hiding) class_addmethod(c, fn(hidewindow), "hidewindow", atomtype_cant, 0);
  class_addmethod(c, fn(anything), "refreshscrollbarmode", atomtype_gimme, 0);
  for (const char *name : {"title", "filepath", "savefilepath", "filename", "name"}) {
    // offsetof needs a member name at compile time, so the string selects it. Whatever matches no
    // branch gets the offset of name, so a new entry in the list needs its own branch.
    const size_t off = !std::strcmp(name, "title")      ? offsetof(TestOwner, title)
                       : !std::strcmp(name, "filepath") ? offsetof(TestOwner, filepath)
                       : !std::strcmp(name, "savefilepath") ? offsetof(TestOwner, savefilepath)
                       : !std::strcmp(name, "filename")     ? offsetof(TestOwner, filename)
                                                            : offsetof(TestOwner, name);
    // No getter or setter is given, so the attribute is the field itself: tests can write o->rect
    // directly and the window object reads the new value.
    class_addattr(c, attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, (long)off));
  }
  class_addattr(c, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr, offsetof(TestOwner, dirty)));
  class_addattr(c, attr_offset_new("enabletransparentbgwithtitlebar", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(TestOwner, transparent)));
  class_addattr(c, attr_offset_new("titleoverride", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(TestOwner, titleoverride)));
  class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(TestOwner, patcher)));
  addDoubles(c, "rect", offsetof(TestOwner, rect));
  addDoubles(c, "windowrect", offsetof(TestOwner, windowrect));
  addDoubles(c, "bgcolor", offsetof(TestOwner, bgcolor));
  addDoubles(c, "visiblecanvasrect", offsetof(TestOwner, visiblecanvasrect));
  class_register(gensym("nobox"), c);
  slot = c;
  return c;
}

struct TestApp {
  // Must stay the first member, because the allocated object is used through a t_object pointer.
  t_object ob;
  t_object *activewindow, *activenonfloatingwindow;
};

void *showunibrowser(TestApp *) { return nullptr; }
// Menus are prepared as the shell prepares them.
void *updatemenu(TestApp *, void *, t_jm *menu) {
  zel_updatemenu(nullptr, menu);
  return nullptr;
}

void makeApp() {
  // SetUp calls this for each test; the object is made the first time and reused afterwards.
  if (g_app) return;
  t_class *c = class_new("jwindtestzel", nullptr, nullptr, sizeof(TestApp), nullptr, 0);
  class_addattr(c, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(TestApp, activewindow)));
  class_addattr(c, attr_offset_new("activenonfloatingwindow", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(TestApp, activenonfloatingwindow)));
  class_addmethod(c, fn(showunibrowser), "showunibrowser", atomtype_cant, 0);
  class_addmethod(c, fn(updatemenu), "updatemenu", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_appClass = c;
  g_app = static_cast<t_object *>(object_alloc(c));
  // Code that looks up the symbol "zel" finds the object through s_thing.
  gensym("zel")->s_thing = g_app;
}

class TestDialog : public zel::DefaultDialogInterface {
 public:
  short saveasdialog_extended(char *name, short *path, t_fourcc *, const t_fourcc *, short) override {
    return answer(name, path, false);
  }
  short saveasdialog_extended_filetypelist(char *name, short *path, void *, void *) override {
    return answer(name, path, true);
  }
  void dialog_setkey(uint32_t key) override { g_dialog.key = key; }

 private:
  // Returns 1 for cancel, with name and path untouched, and 0 for a choice. The proposed name is
  // saved first because the chosen one is copied over it; the buffer must be large enough for
  // that.
  short answer(char *name, short *path, bool withList) {
    ++g_dialog.shown;
    g_dialog.proposed = name;
    g_dialog.withList = withList;
    if (g_dialog.cancel) return 1;
    std::strcpy(name, g_dialog.name.c_str());
    *path = g_dialog.path;
    return 0;
  }
};

TestDialog g_testDialog;

}  // namespace

TestOwner *newOwner(juce::Rectangle<int> r, bool hiding) {
  auto *o = static_cast<TestOwner *>(object_alloc(ownerClass(hiding)));
  o->state = new OwnerState;
  // Stored as x, y, width, height, so the default is {100, 100, 300, 200}, while the legacy window
  // messages speak of right and bottom edges.
  const double rect[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
  std::memcpy(o->windowrect, rect, sizeof rect);
  std::memcpy(o->rect, rect, sizeof rect);
  const double white[4] = {1, 1, 1, 1};
  std::memcpy(o->bgcolor, white, sizeof white);
  t_atom a;
  atom_setobj(&a, o);
  // Made last, so that a message sent to the owner during construction finds the state, rectangles
  // and colour in place.
  o->window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
  return o;
}

void freeOwner(TestOwner *o) {
  if (!o) return;
  // The window object goes first, while the state is still there for messages it may send as it
  // dies. It is already null if "close" freed it.
  if (o->window) object_free(o->window);
  o->window = nullptr;
  delete o->state;
  o->state = nullptr;
  object_free(o);
}

bool heard(TestOwner *o, const std::string &m) { return count(o, m) > 0; }
// Compares whole strings: "activate" does not count an entry "activate:1".
long count(TestOwner *o, const std::string &m) {
  long n = 0;
  for (const std::string &s : o->state->heard)
    if (s == m) ++n;
  return n;
}

t_object *app() { return g_app; }
DialogAnswer &dialog() { return g_dialog; }

void startKernel() {
  // The static initialiser runs the body once per process. The environment has to be set before
  // zel_core_init, and the folder is static so that it lasts until the program exits.
  static bool started = [] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    return true;
  }();
  (void)started;
}

void Windows::SetUp() {
  startKernel();
  zel::test::ui::startGui();
  jwind_initclass();
  makeApp();
  // The application object is shared, so window pointers left by an earlier test are cleared.
  object_attr_setobj(g_app, gensym("activewindow"), nullptr);
  object_attr_setobj(g_app, gensym("activenonfloatingwindow"), nullptr);
  g_dialog = DialogAnswer();
  set_dialog_interface(&g_testDialog);
  // The hook captures this fixture, so TearDown has to remove it. An alert "Save?" whose
  // enabled[1] is false is stored as "Save? [no cancel]".
  zel::platform::setAlertHook([this](const zel::platform::AlertRequest &r) {
    prompts.push_back(r.message + (r.enabled[1] ? "" : " [no cancel]"));
    return alertAnswer;
  });
}

void Windows::TearDown() {
  zel::platform::setAlertHook(nullptr);
  set_dialog_interface(nullptr);
  // Runs after the hooks are removed, so an alert raised while freeing doesn't reach this test's
  // answers. The pump afterwards gives queued messages time to run before the next test.
  for (TestOwner *o : owners) freeOwner(o);
  owners.clear();
  zel::test::ui::pump(20);
}

TestOwner *Windows::make(juce::Rectangle<int> r, bool hiding) {
  TestOwner *o = newOwner(r, hiding);
  // TearDown frees what is listed here, so a test must not call freeOwner on it as well.
  owners.push_back(o);
  return o;
}

}  // namespace zel::test::jw
