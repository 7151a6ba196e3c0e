/*
 * Builds the world the snapshot tests run in: a kernel and GUI, stub objects that hold snapshot
 * lists, and patchers, views and sidebars to show them. A stub answers from a list in g_lists and
 * writes many of the messages it receives to the fixture's log, marked by whether an edit context
 * was open. SetUp has to run first, since the makers need its classes and interfaces. What the
 * makers create is recorded in the fixture, and TearDown frees it with the views going before the
 * patcher and the lists going last. Tests act, call settle to run queued work, then read the log,
 * the heard notifications or the menu record.
 */
#include "tests/patcherframe/snapshots/snapshots_testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "kernel/files/locatefile_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/jmenu_internal.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/jdrag.h"
#include "zel/jwind.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/patcherview.h"

namespace zel::test::snapshots {
namespace {

// A deque, because adding at its end leaves existing elements where they are. Each stub holds a
// plain pointer to its list, which a growing vector would leave dangling.
std::deque<std::vector<Snap>> g_lists;

// Walks from the innermost event context outwards, so an edit counts even when other contexts are
// nested inside it. The context must name this very object; an edit on another object does not
// count.
bool inEdit(SnapObject *x) {
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
    if (c->ec_class == EVENTCONTEXT_CLASS_UI && c->ec_code == EVENTCONTEXT_CODE_SNAPSHOT && c->ec_object == &x->ob)
      return true;
  return false;
}

// Adds the edit mark to the line, so "restore 1" is stored as "restore 1 out" when no edit is
// open. A null log drops the line, which covers stubs that setUp has not reached and those being
// freed.
void say(SnapObject *x, std::string line) {
  if (!x->log) return;
  line += inEdit(x) ? " in" : " out";
  x->log->push_back(line);
}

// Puts a space before each atom so that the text can follow a selector directly: the atoms 12000
// and snap-12001 give " 12000 snap-12001". Whatever is not a symbol is read as a long.
std::string atomsText(long ac, t_atom *av) {
  std::string s;
  for (long i = 0; i < ac; ++i) {
    s += " ";
    if (atom_gettype(av + i) == atomtype_sym)
      s += atom_getsym(av + i)->s_name;
    else
      s += std::to_string(atom_getlong(av + i));
  }
  return s;
}

// The handlers below call this even when the index was out of range and nothing changed, so a
// notification alone does not prove an edit.
void changed(SnapObject *x) { object_notify(x, gensym("snapshotlistchanged"), nullptr); }

// The size is cast to the signed type so that both comparisons are signed. A stub without a list
// has no valid index.
bool inRange(SnapObject *x, t_atom_long i) { return x->snaps && i >= 0 && i < (t_atom_long)x->snaps->size(); }

t_class *g_objectClass = nullptr, *g_singleClass = nullptr;

// The class pointer is a template argument because class_new wants the constructor before the
// class exists. *Class is read only when an instance is made, by which time buildObjectClass has
// filled it in.
template <t_class **Class>
void *objectNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<SnapObject *>(object_alloc(*Class));
  // A stub made through a box starts without a list or a log, and the handlers must cope with that
  // until makeBox calls setUp.
  if (x) x->snaps = nullptr, x->log = nullptr, x->help = nullptr, x->cansnapshot = 1;
  return x;
}

// "snaptest" exports all and imports several snapshots at once;
// "snaptestsingle" exports and imports one at a time, as snapshot lists do.
template <t_class **Class>
t_class *buildObjectClass(const char *name, bool severalAtOnce) {
  t_class *k = class_new(name, zel::asMethod(objectNew<Class>), nullptr, sizeof(SnapObject), nullptr,
                         atomtype_gimme, 0);
  *Class = k;
  // The first helper registers handlers with typed C arguments, the second those that take a
  // selector and an atom list. The signature of the lambda has to fit the kind.
  auto cant = [k](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
  auto gimme = [k](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_gimme, 0); };
  cant(+[](SnapObject *x) -> t_atom_long { return x->snaps ? (t_atom_long)x->snaps->size() : 0; },
       "getnumsnapshots");
  cant(+[](SnapObject *x) -> t_atom_long { return x->current; }, "getcurrentsnapshot");
  cant(+[](SnapObject *x, t_atom_long i) -> t_symbol * {
    return inRange(x, i) ? gensym((*x->snaps)[(size_t)i].name.c_str()) : nullptr;
  }, "getsnapshotname");
  cant(+[](SnapObject *x, t_atom_long i) -> t_atom_long { return inRange(x, i) && (*x->snaps)[(size_t)i].embedded; },
       "getembedsnapshot");
  cant(+[](SnapObject *x, t_atom_long i) -> t_symbol * {
    say(x, "proposename " + std::to_string(i));
    // The number is the list's size plus one, whatever index was passed: two snapshots give
    // "snap-3". It is not checked against names already in use.
    return gensym(("snap-" + std::to_string((x->snaps ? x->snaps->size() : 0) + 1)).c_str());
  }, "proposename");
  cant(+[](SnapObject *x, t_atom_long i) {
    say(x, "setcurrentsnapshot " + std::to_string(i));
    // Stored without a range check and without a notification, unlike the edits further down.
    x->current = i;
  }, "setcurrentsnapshot");
  cant(+[](SnapObject *x) { say(x, "updatefilesnapshots"); }, "updatefilesnapshots");
  cant(+[](SnapObject *x) -> t_atom_long { return x->cansnapshot; }, "cansnapshot");
  cant(+[](SnapObject *x, char *out) {
    // The caller's buffer must hold 256 characters; it is left untouched when no help name is set.
    if (out && x->help) std::snprintf(out, 256, "%s", x->help);
  }, "helpname");
  cant(+[](SnapObject *x, t_atom_long i, char *name, short *path) -> t_atom_long {
    say(x, "getfileinfo " + std::to_string(i));
    // A bad index or a null output gives -1, after the call has been logged. On success the name
    // buffer must hold 512 characters.
    if (!inRange(x, i) || !name || !path) return -1;
    std::snprintf(name, 512, "%s", x->fileExists ? "exists.zelsnap" : "missing.zelsnap");
    *path = 0;
    return 0;
  }, "getfileinfo");
  cant(+[](SnapObject *x) -> void * { return x->answersList ? x : nullptr; }, "snapshotlist");
  class_addmethod(k, zel::asMethod(+[](SnapObject *x, t_atom_long i, t_atom_long on) {
    say(x, "setembedsnapshot " + std::to_string(i) + " " + std::to_string(on));
    if (inRange(x, i)) (*x->snaps)[(size_t)i].embedded = on != 0;
    changed(x);
  }), "setembedsnapshot", atomtype_long, atomtype_long, 0);
  class_addmethod(k, zel::asMethod(+[](SnapObject *x, t_atom_long i, t_symbol *name) {
    say(x, "setsnapshotname " + std::to_string(i) + " " + (name ? name->s_name : "(null)"));
    if (inRange(x, i) && name) (*x->snaps)[(size_t)i].name = name->s_name;
    changed(x);
  }), "setsnapshotname", atomtype_long, atomtype_sym, 0);
  class_addmethod(k, zel::asMethod(+[](SnapObject *x, t_atom_long from, t_atom_long to) {
    say(x, "movesnapshot " + std::to_string(from) + " " + std::to_string(to));
    if (inRange(x, from) && to >= 0 && to <= (t_atom_long)x->snaps->size() && from != to) {
      // The copy is taken first because erase destroys the element. The target index applies to
      // the shortened list: with a, b, c, moving 0 to 3 leaves b, c, and 3 is cut to 2, giving b,
      // c, a. Moving 0 to 1 gives b, a, c.
      Snap s = (*x->snaps)[(size_t)from];
      x->snaps->erase(x->snaps->begin() + from);
      x->snaps->insert(x->snaps->begin() + std::min<t_atom_long>(to, (t_atom_long)x->snaps->size()), s);
    }
    changed(x);
  }), "movesnapshot", atomtype_long, atomtype_long, 0);
  gimme(+[](SnapObject *x, t_symbol *, long ac, t_atom *av) {
    say(x, "addsnapshot" + atomsText(ac, av));
    // The first atom is the requested index, which is only logged; the snapshot goes to the end
    // and becomes the current one. Fewer than two atoms add nothing.
    if (x->snaps && ac >= 2) {
      x->snaps->push_back({atom_getsym(av + 1)->s_name, false});
      x->current = (t_atom_long)x->snaps->size() - 1;
    }
    changed(x);
  }, "addsnapshot");
  // These messages are logged and do nothing else: a restore leaves the current index alone and a
  // delete leaves the list as it was.
  std::vector<const char *> logged = {"snapshot", "restore", "deletesnapshot", "exportsnapshot"};
  for (const char *m : severalAtOnce ? std::vector<const char *>{"exportallsnapshots", "importsnapshots"}
                                     : std::vector<const char *>{"importsnapshot"})
    logged.push_back(m);
  for (const char *m : logged) {
    // One logging method for each, told apart by the selector.
    class_addmethod(k, zel::asMethod(+[](SnapObject *x, t_symbol *s, long ac, t_atom *av) {
      // The name comes from the selector because the lambda may not capture m: only a lambda
      // without captures converts to the plain function pointer that is registered.
      say(x, std::string(s->s_name) + atomsText(ac, av));
    }), m, atomtype_gimme, 0);
  }
  // Both attributes sit directly on struct fields, so a test can write the field and have the
  // attribute read back the new value.
  class_addattr(k, attr_offset_new("snapshotvalid", gensym("char"), 0, nullptr, nullptr,
                                   (long)offsetof(SnapObject, valid)));
  class_addattr(k, attr_offset_new("autosavesnapshot", gensym("long"), 0, nullptr, nullptr,
                                   (long)offsetof(SnapObject, autosavesnapshot)));
  class_register(gensym("box"), k);
  return k;
}

t_class *objectClass() {
  // Each class needs its own global as template argument, since that is what ties a constructor to
  // its class.
  static t_class *c = buildObjectClass<&g_objectClass>("snaptest", true);
  return c;
}

t_class *singleClass() {
  static t_class *c = buildObjectClass<&g_singleClass>("snaptestsingle", false);
  return c;
}

// Says it can be snapshotted but answers none of the list messages. Its instances are bare
// t_objects and must not be cast to SnapObject.
t_class *plainClass() {
  static t_class *c = [] {
    t_class *k = class_new("snapplain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *) -> t_atom_long { return 1; }), "cansnapshot", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("snaptestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addattr(k, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                     (long)offsetof(App, activewindow)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("snaptestlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
      // TearDown clears heard before freeing a listener, so whatever is sent during the freeing is
      // ignored.
      if (x->heard && msg) x->heard->push_back(msg->s_name);
      return KERR_NONE;
    }), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Stands in for the real pop-up menu and returns at once with the choice the test stored in the
// record. The names are those of the latest menu, while shown counts up over the whole test.
long popup(long count, t_symbol **names, t_object *, long, long) {
  MenuRecord &r = menuRecord();
  r.names.clear();
  for (long i = 0; i < count; ++i) r.names.push_back(names[i]->s_name);
  ++r.shown;
  return r.choice;
}

// Found relative to the fixtures folder. Without the environment variable the result is empty, and
// SetUp then stops at its assertion.
std::string interfacesFolder() {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  return fixtures ? std::string(fixtures) + "/../../resources/interfaces" : std::string();
}

}  // namespace

MenuRecord &menuRecord() {
  static MenuRecord r;
  return r;
}

t_class *plainSnapshotClass() { return plainClass(); }

void SnapshotsTest::SetUp() {
  startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
    parameter_init();
  });
  ui::startGui();
  ASSERT_TRUE(loadProgramColours());
  zelpatcher_set_interface(&patcherServices);
  jwind_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  jdrag_initclass();
  snapshotwindow_initclass();
  toolbarsnapshotmenu_initclass();
  toolbarautosavesnapshot_initclass();
  objectClass();
  // Done once per process, since the search path and the interface file stay loaded. A failure is
  // remembered too, so every later test stops at the assertion below.
  static bool searched = [] {
    const std::string folder = interfacesFolder();
    if (folder.empty()) return false;
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname((folder + "/zelinterface.json").c_str(), &path, name) != 0) return false;
    // The list's icons are found through the search path.
    path_addpath(path, 0, 0);
    zel::files::locate::setSlowButCompleteSearching(true);
    return zel::uikit::menus::jmenu_interface_fromjsonfile("zelinterface.json", path) == 0;
  }();
  ASSERT_TRUE(searched);
  // An array and not a literal, because the lookup takes a writable name. Finding one icon here
  // shows that the search path works before a test depends on it.
  char icon[MAX_PATH_CHARS] = "circle.svg";
  short iconPath = 0;
  t_fourcc type = 0;
  ASSERT_EQ(locatefile_extended(icon, &iconPath, &type, nullptr, 0), 0);
  zel::patcherframe::snapshots_setmenupopup(popup);
  zel::patcherframe::snapshots_setshowpatchersnapshots(true);
  // The record is a static that outlives a test, so the names, count and choice of the previous
  // one are wiped.
  menuRecord() = MenuRecord();
  app = static_cast<App *>(object_alloc(appClass()));
  app->activewindow = nullptr;
  // The symbol's former object is kept so that TearDown can put it back; in between, code that
  // looks up "zel" finds the stub app and its active window.
  wasZel = gensym("zel")->s_thing;
  gensym("zel")->s_thing = &app->ob;
}

void SnapshotsTest::TearDown() {
  for (t_object *s : sidebars)
    if (!object_isnogood(s)) freeobject(s);
  sidebars.clear();
  settle();
  // The view was built on the patcher, so it goes first.
  if (docView && !object_isnogood(docView)) freeobject(docView);
  docView = nullptr;
  if (doc) freeobject(doc);
  doc = nullptr;
  for (t_object *o : plainObjects) freeobject(o);
  plainObjects.clear();
  for (t_object *o : objects) {
    // Cuts the stub off from the log, so messages that arrive while it is freed are not recorded.
    reinterpret_cast<SnapObject *>(o)->log = nullptr;
    freeobject(o);
  }
  objects.clear();
  for (t_object *l : listeners) {
    reinterpret_cast<Listener *>(l)->heard = nullptr;
    freeobject(l);
  }
  listeners.clear();
  // Put back before the app is freed, so the symbol never points at a dead object.
  gensym("zel")->s_thing = wasZel;
  if (app) freeobject(&app->ob);
  app = nullptr;
  zel::patcherframe::snapshots_setmenupopup(nullptr);
  settle();
  zelpatcher_set_interface(nullptr);
  // Comes last because the stubs, loose or in boxes, point into these lists until they are freed.
  g_lists.clear();
}

namespace {
// Gives a stub its own list and a known state. The current index of -1 lies outside every list, so
// nothing is selected until a test sets it, and new snapshots are not embedded.
void setUp(SnapObject *x, std::vector<std::string> &log, const std::vector<std::string> &names) {
  g_lists.emplace_back();
  for (const auto &n : names) g_lists.back().push_back({n, false});
  x->snaps = &g_lists.back();
  x->log = &log;
  x->current = -1;
  x->valid = 1;
  x->autosavesnapshot = 0;
  x->help = nullptr;
  x->cansnapshot = 1;
  x->answersList = false;
  x->fileExists = false;
}
}  // namespace

// Makes a stub outside any patcher; the fixture owns it and frees it in TearDown. oneAtATime picks
// the class that exports and imports single snapshots.
SnapObject *SnapshotsTest::makeObject(std::vector<std::string> names, bool oneAtATime) {
  auto *x = static_cast<SnapObject *>(object_alloc(oneAtATime ? singleClass() : objectClass()));
  setUp(x, log, names);
  objects.push_back(&x->ob);
  return x;
}

t_object *SnapshotsTest::documentView() {
  // One view is made per test and shared, so later calls return it without showing it again.
  if (docView) return docView;
  if (!doc) doc = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_atom a;
  atom_setobj(&a, doc);
  docView = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  // The view has to be made visible and the queues run before boxes can be asked for their
  // components.
  object_method(docView, gensym("vis"));
  settle();
  return docView;
}

// The box belongs to the document patcher and is freed with it, so it is not added to objects. The
// list can be attached only after the box exists, since the box creates the stub itself from its
// text.
t_object *SnapshotsTest::makeBox(std::vector<std::string> names, double x, double y) {
  if (!doc) doc = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  char json[256];
  std::snprintf(json, sizeof json, R"({"box":{"zelclass":"newobj","text":"snaptest","patching_rect":[%g,%g,80,22]}})",
                x, y);
  t_object *box = newObjectFromJson(doc, json);
  if (SnapObject *o = objectOf(box)) setUp(o, log, names);
  return box;
}

// The class name guards the cast: a null box, an empty box or an object of another class,
// "snaptestsingle" included, gives nullptr.
SnapObject *SnapshotsTest::objectOf(t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  return o && object_classname(o) == gensym("snaptest") ? reinterpret_cast<SnapObject *>(o) : nullptr;
}

t_object *SnapshotsTest::freeSidebar(t_object *o) {
  // A free sidebar is given its object and no owner; dockedSidebar does the reverse and passes a
  // view as owner.
  auto *s = static_cast<t_object *>(object_new(gensym("nobox"), gensym("snapshotwindow"), o, nullptr));
  if (s) sidebars.push_back(s);
  settle();
  return s;
}

t_object *SnapshotsTest::dockedSidebar() {
  t_object *owner = documentView();
  auto *s = static_cast<t_object *>(object_new(gensym("nobox"), gensym("snapshotwindow"), nullptr, owner));
  if (!s) return nullptr;
  sidebars.push_back(s);
  // The window that holds the owner view is made the app's active one before the queues run, so
  // the sidebar settles with its document in front.
  setActiveWindow(static_cast<t_object *>(object_method(owner, gensym("getholder"))));
  settle();
  return s;
}

t_object *SnapshotsTest::sidebarView(t_object *sidebar) {
  return static_cast<t_object *>(object_attr_getobj(sidebar, gensym("patcherview")));
}

// Walks the boxes of the sidebar's own patcher and returns the first list view. A missing view or
// patcher gives nullptr.
t_object *SnapshotsTest::listBox(t_object *sidebar) {
  t_object *v = sidebarView(sidebar);
  t_object *p = v ? static_cast<t_object *>(object_attr_getobj(v, gensym("patcher"))) : nullptr;
  for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
    if (jbox_get_zelclass(b) == gensym("snapshotlistview")) return b;
  return nullptr;
}

SnapshotListViewComponent *SnapshotsTest::listComponent(t_object *sidebar) {
  t_object *v = sidebarView(sidebar);
  t_object *b = listBox(sidebar);
  // The pointer is filled in by the view. If it stays null, or the component is of another type,
  // the cast gives nullptr.
  juce::Component *c = nullptr;
  if (v && b) object_method(v, gensym("getcontainedcomponent"), b, &c);
  return dynamic_cast<SnapshotListViewComponent *>(c);
}

void SnapshotsTest::setActiveWindow(t_object *window) {
  object_attr_setobj(app, gensym("activewindow"), window);
}

void SnapshotsTest::listen(t_object *o) {
  auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
  // Every listener writes to the same vector, so heardCount adds up the notifications of all the
  // objects listened to.
  l->heard = &heard;
  listeners.push_back(&l->ob);
  object_attach_byptr_register(l, o, gensym("nobox"));
}

long SnapshotsTest::heardCount(const std::string &name) const {
  return (long)std::count(heard.begin(), heard.end(), name);
}

// Matches the start of a line, so "restore" finds "restore 1 out", in the order logged.
// heardCount, by contrast, wants the whole name.
std::vector<std::string> SnapshotsTest::logged(const std::string &prefix) const {
  std::vector<std::string> out;
  for (const auto &l : log)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

void SnapshotsTest::settle(int ms) {
  // Several rounds, because work run in one may queue more for the next. The + 1 keeps each pump
  // at 1 ms or more: 20 gives three pumps of 7 ms, and 0 gives three of 1 ms.
  for (int i = 0; i < 3; ++i) {
    zel::test::drainQueues();
    ui::pump(ms / 3 + 1);
  }
}

}  // namespace zel::test::snapshots
