// The File Preferences window as a person meets it: the application's
// search-path slots (and a stand-in slot provider's) as rows of a real
// window's data view, read through the view's model and its cell
// components; edits and commands checked against the real search path
// (path_tobuffer), the provider's records, the console and the file
// manager launcher.

#include "app/filepreferences.h"
#include "app/filepreferences_internal.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/leastforms.h"
#include "app/zelapp_interfaces.h"
#include "dataview/DataViewComponent.h"
#include "dataview/jdataview.h"
#include "dataview/jdataview_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/files/searchpath_internal.h"
#include "kernel/sys/sched_internal.h"
#include "tests/app/xdgopen_recorder.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "uikit/jmenu_internal.h"
#include "uikit/clue_testing.h"
#include "zel/application.h"
#include "zel/host/method.h"
#include "zel/jdataview.h"
#include "zel/jpatcher_script.h"
#include "zel/patcherview.h"
#include "zel/searchpath.h"
#include "zel/zel.h"

namespace {

namespace fs = std::filesystem;
namespace fp = zel::app::filepreferences;
namespace ui = zel::test::ui;
using zel::test::TempFolder;

t_symbol *sym(const char *s) { return gensym(s); }
// The tests name slots by number, counted from 1, while the viewer's messages take row pointers.
// This turns one into the other, and rows() goes the opposite way.
void *rowOf(long slot) { return fp::slotRow(slot); }

// The work sits in the initialiser of a static, so it runs on the first call and later calls from
// SetUp do nothing. All tests of this file share the one kernel and the one set of classes, which
// is why the fixture has to clean the slots itself.
void startWorld() {
  static bool started = [] {
    static TempFolder home;
    // The environment is set before zel_core_init, so whatever the kernel reads from it at start
    // points into the temporary home and not at the user's own folders.
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    fs::create_directories(home.path() + "/app");
    // An empty file stands in for the program, so that the path set on the next line names
    // something that exists when path_getappfileref is called.
    std::ofstream(home.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home.path() + "/app/Zel");
    register_zelcore_interface();
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    zel_internals_init();
    ui::startGui();
    zel::test::loadProgramColours();
    m_obj_init();
    jpatcher_api_init();
    filepreferences_initclass();
    // The program's interface definitions, for the window's toolbar.
    const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
    short id = 0;
    char name[MAX_FILENAME_CHARS] = "";
    // When the definitions are not found the start goes on without them. Then the toolbar has no
    // commands to offer, and the tests that look for its items fail rather than all of them.
    if (path_frompathname((folder + "/zelinterface.json").c_str(), &id, name) == 0) {
      path_addpath(id, 0, 0);  // the toolbar's icons are found on the search path
      zel::uikit::menus::jmenu_interface_fromjsonfile("zelinterface.json", id);
    }
    return true;
  }();
  (void)started;
}

// Work can wait in two places, the kernel's main-thread handlers and JUCE's message loop, so both
// are run. The limit of 1000 rounds ends the loop even if a handler keeps scheduling itself again.
void drain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
  // Messages handled by the pump may have queued new kernel work, which this second round carries
  // out.
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
}

// The text of the search path, one folder a line.
std::string searchPathText() {
  // The symbol's s_thing holds the address of the list's head pointer, not the head itself, hence
  // the extra level. With nothing bound there, path_tobuffer gets null.
  auto **list = reinterpret_cast<t_pathlink **>(gensym("__pathlist_search__")->s_thing);
  t_handle h = path_tobuffer(list ? *list : nullptr);
  std::string text = h && *h ? *h : "";
  // The text has been copied into the string by now, and the handle is ours to free.
  if (h) sysmem_freehandle(h);
  return text;
}

// Whether a line of the search path names the folder (the path layer
// writes its volume name before the native text).
bool onSearchPath(const std::string &folder) {
  // The weak form also accepts a folder that does not exist, and resolves links in the part that
  // does. A temporary folder reached through a link is thus compared by its real path.
  const std::string text = searchPathText(), want = fs::weakly_canonical(folder).string();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // For want "/t/f5" and the line "V:/t/f5", the compare starts at 7 - 5 = 2 and the character
    // before it, at 1, must be the colon. Without that check "/other/t/f5" would match as well.
    // The length test comes first so that neither subtraction goes below zero.
    if (line == want || (line.size() > want.size() && line.compare(line.size() - want.size(), want.size(), want) == 0 &&
                         line[line.size() - want.size() - 1] == ':'))
      return true;
    // After a last line without a newline, end is the text's size, so start goes one past it and
    // the loop stops.
    start = end + 1;
  }
  return false;
}

// ---- a stand-in slot provider

struct ProvidedSlot {
  std::string name, path;
  // The value 1 is the subfolders bit: clearing the "recursive" box of a fresh slot is expected to
  // leave 0.
  long flags = 1;
  // readonly makes the slot refuse edits, valid decides the colour of its path, and silentflags
  // makes the provider leave the flags question unanswered.
  bool readonly = false, valid = true, silentflags = false;
};

// The t_object comes first, so a pointer to the provider is also a pointer to its object. The
// vectors are held by pointer because object_alloc gives raw memory and no C++ constructor is run
// on it. newProvider fills both in, and they stay the property of the test and its fixture.
struct Provider {
  t_object ob;
  std::vector<ProvidedSlot> *slots;
  std::vector<std::string> *log;
};

// Global because the class's constructor has to be a plain function pointer, which cannot capture
// the class.
t_class *g_provider = nullptr;

// Slots count from 1: n = 1 is element 0, while 0 and size + 1 give null. The methods below rely
// on this to ignore a slot that is not there.
ProvidedSlot *slotIn(Provider *x, long n) {
  return n >= 1 && n <= (long)x->slots->size() ? &(*x->slots)[(size_t)n - 1] : nullptr;
}

// The class is registered once for the whole process, although SetUp calls this for each test.
void initProviderClass() {
  if (g_provider) return;
  using zel::asMethod;
  // The lambda reads g_provider when an object is made, not here, so it does not matter that the
  // variable is still null at this point. No provider may be made before the end of this function.
  t_class *c = class_new("fptestprovider", asMethod(+[]() -> void * { return object_alloc(g_provider); }), nullptr,
                         sizeof(Provider), nullptr, 0);
  // The handlers take raw C arguments such as t_symbol ** and not atoms, hence atomtype_cant. The
  // unary plus at each call turns a lambda without captures into the function pointer that
  // asMethod needs.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(+[](Provider *x) -> long { return (long)x->slots->size(); }, "pathslot_getprefsize");
  // The new slot goes to the end whatever n says, and n is just logged. The fixed name "added"
  // lets a test find the slot again after others were removed.
  cant(+[](Provider *x, long n, t_symbol *path, long flags, t_symbol *) {
    x->log->push_back("addslot " + std::to_string(n) + " " + std::to_string(flags));
    ProvidedSlot s;
    s.name = "added";
    s.path = path ? path->s_name : "";
    s.flags = flags;
    x->slots->push_back(s);
  }, "pathslot_addslot");
  // The call is logged even when there is no such slot. Erasing moves the later slots down by one,
  // so the order of several removals matters to the caller.
  cant(+[](Provider *x, long n) {
    x->log->push_back("removeslot " + std::to_string(n));
    if (slotIn(x, n)) x->slots->erase(x->slots->begin() + (n - 1));
  }, "pathslot_removeslot");
  // This and the other getters that answer through a pointer leave it untouched for a slot that is
  // not there, so the caller's own starting value stands.
  cant(+[](Provider *x, long n, t_symbol **out) {
    if (ProvidedSlot *s = slotIn(x, n)) *out = gensym(s->name.c_str());
  }, "pathslot_getname");
  cant(+[](Provider *x, long n, t_symbol **out) {
    if (ProvidedSlot *s = slotIn(x, n)) *out = gensym(s->path.c_str());
  }, "pathslot_getpath");
  // The log entry is written before the slot is looked up, and the provider does not check
  // readonly itself. An empty log therefore means that the window held the edit back, not that the
  // provider dropped it.
  cant(+[](Provider *x, long n, t_symbol *name) {
    x->log->push_back("setname " + std::to_string(n) + " " + name->s_name);
    if (ProvidedSlot *s = slotIn(x, n)) s->name = name->s_name;
  }, "pathslot_setname");
  cant(+[](Provider *x, long n, t_symbol *path) {
    x->log->push_back("setpath " + std::to_string(n) + " " + path->s_name);
    if (ProvidedSlot *s = slotIn(x, n)) s->path = path->s_name;
  }, "pathslot_setpath");
  // With silentflags set nothing is written to out, although the slot exists. This plays a
  // provider that has the method but gives no answer.
  cant(+[](Provider *x, long n, long *out) {
    if (ProvidedSlot *s = slotIn(x, n); s && !s->silentflags) *out = s->flags;
  }, "pathslot_getflags");
  cant(+[](Provider *x, long n, long flags) {
    x->log->push_back("setflags " + std::to_string(n) + " " + std::to_string(flags));
    if (ProvidedSlot *s = slotIn(x, n)) s->flags = flags;
  }, "pathslot_setflags");
  cant(+[](Provider *x, long n) -> long {
    ProvidedSlot *s = slotIn(x, n);
    return s && s->readonly ? 1 : 0;
  }, "pathslot_isreadonly");
  // A slot that is not there counts as not valid, whereas pathslot_isreadonly above answers 0 for
  // it.
  cant(+[](Provider *x, long n) -> long {
    ProvidedSlot *s = slotIn(x, n);
    return s && s->valid ? 1 : 0;
  }, "pathslot_isvalid");
  // Each path ends with a newline, the last one too, so "/one" and "/two" give "/one\n/two\n". The
  // block has one byte more for the closing zero and is handed over to the caller.
  cant(+[](Provider *x) -> char * {
    std::string text;
    for (const ProvidedSlot &s : *x->slots) text += s.path + "\n";
    auto *block = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
    if (block) std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
  }, "pathslot_listpaths");
  class_register(gensym("nobox"), c);
  g_provider = c;
}

// ---- windows

juce::TopLevelWindow *windowNamed(const juce::String &name) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == name) return w;
  return nullptr;
}

// Searches depth first, starting with the component itself, and returns the first match or null.
template <class T>
T *findIn(juce::Component &c) {
  if (auto *t = dynamic_cast<T *>(&c)) return t;
  for (auto *child : c.getChildren())
    if (T *t = findIn<T>(*child)) return t;
  return nullptr;
}

// The data view component shown for a data view, in any window.
DataViewComponent *componentOf(t_object *dv) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i) {
    auto *w = juce::TopLevelWindow::getTopLevelWindow(i);
    // findIn stops at the first data view of a window, so this finds dv if it is the first one
    // there. That is enough for these windows, which hold one viewer each.
    if (auto *c = w ? findIn<DataViewComponent>(*w) : nullptr; c && c->getDataView() == dv) return c;
  }
  return nullptr;
}

class FilePreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    startWorld();
    initProviderClass();
    drain();
    clearSlots();
  }

  // The windows go before the providers, since they ask their provider for its slots. Of the
  // application's window just the patcher is freed: the object behind it lives on and is used
  // again by the next test that opens it.
  void TearDown() override {
    for (t_object *w : windows) freeobject(w);
    windows.clear();
    if (t_object *app = fp::applicationWindow())
      if (t_object *p = fp::patcherOf(app)) freeobject(p);
    for (t_object *p : providers) freeobject(p);
    providers.clear();
    drain();
    clearSlots();
  }

  // Empties every slot the tests use and takes their folders off the
  // search path.
  void clearSlots() {
    // Goes from the last slot to the first, so a count that shrinks on the way does not make it
    // skip one. The folders are taken off by the names in the slots, so this has to come before
    // the reset that empties the records.
    for (long i = path_getprefsize(PATH_PREF_SEARCH); i >= 1; --i) {
      t_symbol *path = nullptr;
      if (path_getprefstring(PATH_PREF_SEARCH, i, &path) == 0 && path) path_removenamed(PATH_PREF_SEARCH, path->s_name);
    }
    zel::files::searchpath_reset_for_tests();
  }

  // A folder of this test (with a sub-folder "sub"), its native text.
  std::string folder(const std::string &name) {
    // The canonical form is used because the tests compare this text with what the path layer
    // writes. Calling it again for the same name changes nothing, so a test can use it simply to
    // spell the path.
    const std::string f = fs::weakly_canonical(root.path()).string() + "/" + name;
    fs::create_directories(f + "/sub");
    return f;
  }

  // Fills slots 1 to count: names "slot<i>", folders of this test on the
  // search path with their sub-folders.
  void fillSlots(long count) {
    for (long i = 1; i <= count; ++i) {
      const std::string f = folder("f" + std::to_string(i));
      // Two separate steps: this one puts the folder on the search path, the next one writes the
      // slot's record. A slot with the record alone would show a row whose folder is not searched.
      path_addnamed(PATH_PREF_SEARCH, f.c_str(), 1);
      path_setprefstring(PATH_PREF_SEARCH, i, gensym(f.c_str()), PATH_SLOT_SUBFOLDERS,
                         gensym(("slot" + std::to_string(i)).c_str()), 0);
    }
  }

  // The application's window, opened as the menu command does.
  t_object *openApplicationWindow() {
    // Sent to the program object, so the way through the message is tested too. The result can be
    // null if no window object was made.
    object_method_typed(gensym("zel")->s_thing, sym("filepreferences"), 0, nullptr, nullptr);
    drain();
    return fp::applicationWindow();
  }

  // The provider works directly on the test's own vector, so a test can change the slots behind
  // the window's back or read what the window did to them. The log is shared by all providers of
  // the test.
  t_object *newProvider(std::vector<ProvidedSlot> &slots) {
    auto *p = static_cast<Provider *>(object_new(gensym("nobox"), gensym("fptestprovider")));
    p->slots = &slots;
    p->log = &log;
    providers.push_back(&p->ob);
    return &p->ob;
  }

  t_object *openProviderWindow(t_object *provider, bool embedded = true) {
    t_atom a;
    atom_setobj(&a, provider);
    auto *w = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("filepreferences"), 1, &a));
    if (!w) return nullptr;
    // Recorded before anything can go wrong below, so that TearDown frees it in any case.
    windows.push_back(w);
    // The attributes are set before "doshow" because the list is built when the window is shown,
    // and this one decides whether there is an "Embedded" column.
    object_attr_setlong(w, sym("showincludeincollective"), embedded ? 1 : 0);
    object_attr_setsym(w, sym("title"), sym("Project Search Paths"));
    object_method(w, sym("doshow"));
    drain();
    return w;
  }

  // Gives the slots in the order of the rows in the first section. Without a data view the pointer
  // stays null and the result is empty. The array of rows is allocated for the caller and freed
  // here.
  static std::vector<long> rows(t_object *window) {
    std::vector<long> out;
    t_object *dv = fp::dataviewOf(window);
    t_atom_long n = 0;
    void **all = dv ? jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n) : nullptr;
    for (t_atom_long i = 0; all && i < n; ++i) out.push_back(fp::rowSlot(all[i]));
    sysmem_freeptr(all);
    return out;
  }

  static std::string text(t_object *window, const char *column, long slot) {
    char buf[512] = "";
    // The size is cast to a pointer-sized value because object_method passes its arguments on
    // untyped, and an int would have the wrong width.
    object_method(fp::viewerOf(window), sym("getcelltext"), sym(column), rowOf(slot), buf, (void *)(t_ptr_int)sizeof buf);
    return buf;
  }

  // The cell's value, -1 when it gives none.
  static long value(t_object *window, const char *column, long slot) {
    t_atom a[4];
    // Goes in as the room in a and comes back as the number of values the cell has.
    t_atom_long count = 4;
    object_method(fp::viewerOf(window), sym("getcellvalue"), sym(column), rowOf(slot), &count, a);
    return count > 0 ? (long)atom_getlong(a) : -1;
  }

  struct Component {
    t_atom_long type, options;
  };
  // The message is made from the column's name, so "path" asks for "path_rowcomponent". Type and
  // options start at -1, so a message that nobody answers cannot be taken for type 0.
  static Component component(t_object *window, const char *column, long slot) {
    Component c{-1, -1};
    t_symbol *option = nullptr;
    char msg[64];
    std::snprintf(msg, sizeof msg, "%s_rowcomponent", column);
    object_method(fp::viewerOf(window), sym(msg), sym(column), rowOf(slot), &c.type, &c.options, &option);
    return c;
  }

  // Plays the end of an edit in a cell by sending for instance "name_setvalue" straight to the
  // viewer. No cell component has to exist, so edits of read-only slots can be tried too.
  static void setValue(t_object *window, const char *column, long slot, t_atom *a) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "%s_setvalue", column);
    object_method(fp::viewerOf(window), sym(msg), sym(column), rowOf(slot), (void *)1, a);
    drain();
  }
  static void setText(t_object *window, const char *column, long slot, const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    setValue(window, column, slot, &a);
  }
  static void setCheck(t_object *window, const char *column, long slot, long on) {
    t_atom a;
    atom_setlong(&a, on);
    setValue(window, column, slot, &a);
  }

  static void select(t_object *window, std::vector<long> slots) {
    t_object *dv = fp::dataviewOf(window);
    bool first = true;
    for (long s : slots) {
      // The first row is passed 1 and replaces the old selection, the others are passed 0 and join
      // it. The order of the list matters where the first selected row decides.
      jdataview_selectrow(dv, rowOf(s), first ? 1 : 0);
      first = false;
    }
    drain();
  }

  // Sends the command without asking whether it is enabled, which lets a test check that the
  // command itself refuses a read-only slot.
  static void command(t_object *window, const char *name) {
    t_atom rv;
    object_method_typed(window, sym(name), 0, nullptr, &rv);
    drain();
  }

  static bool enabled(t_object *window, const char *name) { return object_commandenabled(window, sym(name)) != 0; }

  // Read from the kernel's record and not from the window, so comparing it with text() shows
  // whether the two agree.
  static std::string slotPathText(long slot) {
    t_symbol *s = nullptr;
    path_getprefstring(PATH_PREF_SEARCH, slot, &s);
    return s ? s->s_name : "";
  }
  static std::string slotLabel(long slot) {
    t_symbol *s = nullptr;
    path_getpreflabel(PATH_PREF_SEARCH, slot, &s);
    return s ? s->s_name : "";
  }
  static long slotFlags(long slot) {
    // Stays -1 when there are no flags to read, which differs from a slot whose flags are 0.
    long f = -1;
    path_getprefflags(PATH_PREF_SEARCH, slot, &f);
    return f;
  }

  TempFolder root;
  std::vector<t_object *> windows, providers;
  std::vector<std::string> log;
};

// ---- the window

TEST_F(FilePreferences, TheWindowIsALockedPatcherHoldingOneViewerAtItsPlace) {
  fillSlots(5);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  t_object *p = fp::patcherOf(w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getlong(p, sym("locked")), 1);
  EXPECT_EQ(object_attr_getsym(p, sym("toolbarid")), sym("filepreferenceswindow"));
  EXPECT_EQ(object_attr_getsym(p, sym("title")), sym("File Preferences"));
  t_object *view = jpatcher_get_firstview(p);
  ASSERT_NE(view, nullptr);
  t_rect r{};
  ASSERT_EQ(patcherview_get_rect(view, &r), KERR_NONE);
  EXPECT_EQ(r.x, 200);
  EXPECT_EQ(r.y, 100);
  // The same 585 by 380 is used for the box in the hidden patcher of the column test.
  EXPECT_EQ(r.width, 585);
  EXPECT_EQ(r.height, 380);
  // The view, the viewer box and the data view have to lead back to one window object, which is
  // checked here and on the viewer below.
  EXPECT_EQ(object_attr_getobj(view, sym("owner")), w);
  t_object *viewer = fp::viewerOf(w);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(object_classname(viewer), sym("fpviewer"));
  EXPECT_EQ(fp::lastViewer(), viewer);
  EXPECT_EQ(object_attr_getobj(viewer, sym("owner")), w);
  EXPECT_EQ(object_attr_getobj(viewer, sym("dv")), fp::dataviewOf(w));
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5}));
  ASSERT_TRUE(ui::pumpUntil([&] { return componentOf(fp::dataviewOf(w)) != nullptr; }));
  // A second request shows the same window.
  EXPECT_EQ(openApplicationWindow(), w);
  // The window object alone could stay the same while its patcher was made anew, so the patcher is
  // compared as well.
  EXPECT_EQ(fp::patcherOf(w), p);
}

TEST_F(FilePreferences, ATitleWithQuotesStaysOneTitle) {
  std::vector<ProvidedSlot> slots(2);
  t_atom a;
  atom_setobj(&a, newProvider(slots));
  // Made by hand because openProviderWindow sets a title of its own and shows the window at once.
  auto *w = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("filepreferences"), 1, &a));
  ASSERT_NE(w, nullptr);
  windows.push_back(w);
  // If this text were pasted into the patcher's attributes without quoting, the quote would end
  // the title early and "@noedit 0 @locked 0" would be read as settings. The checks at the end
  // therefore want both attributes still at 1.
  const char *title = "My \"Big\" Project @noedit 0 @locked 0";
  object_attr_setsym(w, sym("title"), sym(title));
  object_method(w, sym("doshow"));
  drain();
  t_object *p = fp::patcherOf(w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getsym(p, sym("title")), sym(title));
  EXPECT_EQ(object_attr_getlong(p, sym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, sym("noedit")), 1);
}

TEST_F(FilePreferences, ClosingTheWindowTellsTheDependentsAndAShowMakesANewOne) {
  std::vector<ProvidedSlot> slots(2);
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  struct Listener {
    t_object ob;
  };
  // Static because the notify method is a lambda without captures and cannot reach a local. It is
  // set to 0 again on the next line for the case that the test is repeated in one process.
  static int closes = 0;
  closes = 0;
  // The constructor inside names the variable that is still being initialised. It is first called
  // by object_new below, when the class is already stored.
  static t_class *listenerClass = [] {
    t_class *c = class_new("fptestlistener", zel::asMethod(+[]() -> void * { return object_alloc(listenerClass); }),
                           nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](Listener *, t_symbol *, t_symbol *msg, void *, void *) {
                      if (msg == gensym("wclose")) ++closes;
                    }), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *listener = static_cast<t_object *>(object_new(sym("nobox"), sym("fptestlistener")));
  // Attached, the listener gets the notifications of w through its "notify" method. It is detached
  // before it is freed, so w keeps no pointer to it.
  object_attach_byptr(listener, w);
  t_object *p = fp::patcherOf(w);
  // Freeing the patcher plays the closing of the window. The object w stays, without patcher,
  // viewer and list, and can be shown again.
  freeobject(p);
  drain();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(fp::patcherOf(w), nullptr);
  EXPECT_EQ(fp::viewerOf(w), nullptr);
  EXPECT_EQ(fp::lastViewer(), nullptr);
  object_method(w, sym("doshow"));
  drain();
  EXPECT_NE(fp::patcherOf(w), nullptr);
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2}));
  object_detach_byptr(listener, w);
  freeobject(listener);
}

TEST_F(FilePreferences, ABoxThatCannotBeMadeIsPostedAndLeavesNoList) {
  t_class *c = class_findbyname(sym("box"), sym("fpviewer"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->constructor, nullptr);
  // The class's constructor is replaced by one that returns null, so making the viewer box fails
  // while the patcher around it is still made.
  const method made = c->constructor->function;
  c->constructor->function = zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * { return nullptr; });
  zel::test::TestConsole console;
  std::vector<ProvidedSlot> slots(3);
  t_object *w = openProviderWindow(newProvider(slots));
  // Put back before the first assert: an assert that fails leaves the test at once, and the later
  // tests would be left with a class that makes no boxes.
  c->constructor->function = made;
  ASSERT_NE(w, nullptr);
  EXPECT_NE(fp::patcherOf(w), nullptr);
  EXPECT_EQ(fp::viewerOf(w), nullptr);
  EXPECT_EQ(fp::dataviewOf(w), nullptr);
  bool posted = false;
  // Keeps the result once a line has matched, since the message may be one of several on the
  // console.
  for (const auto &line : console.take()) posted = posted || line.text.find("could not make fpviewer") != std::string::npos;
  EXPECT_TRUE(posted);
  // The commands find no rows and change nothing.
  command(w, "addpath");
  // Without a list, "addpath" still reaches the provider: the 3 slots have become 4.
  EXPECT_EQ(slots.size(), 4u);
}

// ---- columns

TEST_F(FilePreferences, TheColumnsAndTheirWidths) {
  struct Expected {
    const char *name, *label;
    t_atom_long width, minimum, maximum;
    char numeric;
  };
  // In the order of the columns in the view. The last entry applies when the window shows the
  // "Embedded" column, so the plain window is checked against the first four.
  const Expected expected[] = {
      {"slot", "#", 35, 20, 100, 1},
      {"name", "Name", 120, 35, 250, 0},
      {"path", "Path", 350, 35, 1000, 0},
      {"recursive", "Subfolders", 60, 20, 100, 1},
      {"includeincollective", "Embedded", 60, 20, 100, 1},
  };
  std::vector<ProvidedSlot> slots(1);
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "embedded" : "plain");
    t_object *w = openProviderWindow(newProvider(slots), embedded);
    ASSERT_NE(w, nullptr);
    t_object *dv = fp::dataviewOf(w);
    ASSERT_NE(dv, nullptr);
    const size_t n = embedded ? 5 : 4;
    ASSERT_EQ(jdataview_getnumcolumns(dv), (t_atom_long)n);
    for (size_t i = 0; i < n; ++i) {
      const Expected &e = expected[i];
      SCOPED_TRACE(e.name);
      t_jcolumn *c = jdataview_getnthcolumn(dv, (t_atom_long)i);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->name, sym(e.name));
      EXPECT_EQ(c->label, sym(e.label));
      EXPECT_EQ(c->minwidth, e.minimum);
      EXPECT_EQ(c->maxwidth, e.maximum);
      EXPECT_EQ(c->numeric, e.numeric);
      EXPECT_EQ(c->hideable, std::string(e.name) == "name" ? 1 : 0);
      // A shown window fits the columns to its width, so here the width can just be checked
      // against its limits. The widths as made add up to 565 for four columns and 625 for five,
      // against a window 585 wide.
      EXPECT_GE(c->width, e.minimum);
      EXPECT_LE(c->width, e.maximum);
    }
  }
  // The widths as the columns are made, before a window fits them to its
  // width: a viewer in a patcher that is not shown.
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "hidden, embedded" : "hidden, plain");
    // Whatever is bound to "#P" is set aside while the patcher is made and put back right after,
    // so that the new patcher is made with nothing bound there.
    t_object *building = gensym("#P")->s_thing;
    gensym("#P")->s_thing = nullptr;
    auto *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
    gensym("#P")->s_thing = building;
    ASSERT_NE(p, nullptr);
    t_object *box = newobject_sprintf(p, "@zelclass fpviewer @patching_rect 0. 0. 585. 380.");
    fp::t_fpviewer *v = fp::viewerCast(box);
    ASSERT_NE(v, nullptr);
    // Builds the list directly instead of through "doshow". No window comes into being, and the
    // widths stay as they were set.
    ASSERT_TRUE(fp::fpviewer_builddataview(v, embedded));
    for (size_t i = 0; i < (embedded ? 5u : 4u); ++i) {
      t_jcolumn *c = jdataview_getnthcolumn(v->dv, (t_atom_long)i);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->width, expected[i].width) << expected[i].name;
    }
    freeobject(p);
  }
}

TEST_F(FilePreferences, EveryColumnAndCellNamesItsClueInTheClueFile) {
  std::vector<ProvidedSlot> slots(1);
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("zelclues.json", id, &d), KERR_NONE);
  long n = 0;
  t_atom *groups = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, sym("clues"), &n, &groups), KERR_NONE);
  // Collects the ids in the clue file that belong to this window and have a text that is not
  // empty. An entry with an id but no text counts as missing.
  std::set<std::string> ids;
  for (long i = 0; i < n; ++i) {
    auto *g = reinterpret_cast<t_dictionary *>(atom_getobj(&groups[i]));
    t_symbol *cls = nullptr;
    if (!g || dictionary_getsym(g, sym("class"), &cls) != KERR_NONE || cls != sym("filepreferenceswindow")) continue;
    long m = 0;
    t_atom *elements = nullptr;
    dictionary_getatoms(g, sym("elements"), &m, &elements);
    for (long k = 0; k < m; ++k) {
      auto *e = reinterpret_cast<t_dictionary *>(atom_getobj(&elements[k]));
      t_symbol *key = nullptr, *body = nullptr;
      if (e && dictionary_getsym(e, sym("id"), &key) == KERR_NONE && dictionary_getsym(e, sym("text"), &body) == KERR_NONE &&
          body && body->s_name[0])
        ids.insert(key->s_name);
    }
  }
  // The groups and elements belong to the dictionary, so it is freed after the loop. The set holds
  // its own copies of the ids.
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *dv = fp::dataviewOf(w);
  t_object *viewer = fp::viewerOf(w);
  for (t_atom_long i = 0, count = jdataview_getnumcolumns(dv); i < count; ++i) {
    t_jcolumn *c = jdataview_getnthcolumn(dv, i);
    SCOPED_TRACE(c->name->s_name);
    // The pointers start at null and isclue at 0, the opposite of what is expected, so a message
    // that gets no answer fails the test.
    char *group = nullptr, *key = nullptr, isclue = 0;
    object_method(viewer, sym("columnclue"), c, nullptr, &group, &key, &isclue);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(group, "filepreferenceswindow");
    EXPECT_EQ(key, std::string(c->name->s_name));
    EXPECT_EQ(isclue, 1);
    char *title = nullptr, *cell = nullptr, ismessage = 0, usertext = 1;
    object_method(viewer, sym("cellclue"), c->name, rowOf(1), &title, &cell, &ismessage, &usertext);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(title, "filepreferenceswindow");
    EXPECT_EQ(cell, std::string(c->name->s_name));
    EXPECT_EQ(ismessage, 1);
    // The key that the viewer names must also be in the clue file, otherwise the clue would come
    // up empty.
    EXPECT_TRUE(ids.count(c->name->s_name));
  }
}

// ---- the application's slots

TEST_F(FilePreferences, TheFirstFourSlotsArePlainTextAndCannotBeChanged) {
  fillSlots(6);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  for (long slot = 1; slot <= 6; ++slot) {
    SCOPED_TRACE(slot);
    // Slots 1 to 4 are the program's own, 5 and 6 are the user's. Six slots give both kinds in one
    // window.
    const bool own = slot <= 4;
    EXPECT_EQ(text(w, "name", slot), "slot" + std::to_string(slot));
    EXPECT_EQ(text(w, "path", slot), slotPathText(slot));
    EXPECT_EQ(text(w, "slot", slot), std::to_string(slot));
    EXPECT_EQ(value(w, "slot", slot), slot);
    EXPECT_EQ(value(w, "recursive", slot), 1);
    const Component name = component(w, "name", slot), path = component(w, "path", slot);
    // The name and path cells differ in type between the two kinds of slot. The "recursive" cell
    // below has type 1 in all six rows, so a refused change there has to be stopped when the value
    // is set.
    EXPECT_EQ(name.type, own ? 0 : 2);
    EXPECT_EQ(path.type, own ? 0 : 2);
    if (!own) {
      EXPECT_EQ(name.options, 1);
      EXPECT_EQ(path.options, 25);
    }
    EXPECT_EQ(component(w, "recursive", slot).type, 1);
  }
  // Every edit of slot 2 is refused: names, paths, flags, removal.
  const std::string path2 = slotPathText(2);
  setText(w, "name", 2, "renamed");
  setText(w, "path", 2, folder("elsewhere"));
  setCheck(w, "recursive", 2, 0);
  EXPECT_EQ(slotLabel(2), "slot2");
  EXPECT_EQ(slotPathText(2), path2);
  EXPECT_EQ(slotFlags(2), PATH_SLOT_SUBFOLDERS);
  // The refused path must not have reached the search path either, even if the record stayed as it
  // was.
  EXPECT_FALSE(onSearchPath(folder("elsewhere")));

  select(w, {3});
  EXPECT_FALSE(enabled(w, "removepath"));
  select(w, {5, 6});
  EXPECT_TRUE(enabled(w, "removepath"));
  select(w, {5, 3});
  EXPECT_FALSE(enabled(w, "removepath")) << "the first selected row decides";
  // Sent all the same (as a message would), it still leaves slot 3 alone.
  command(w, "removepath");
  // The selection was 5 and 3. Slot 3 is passed over and slot 5 is still emptied, so one read-only
  // row does not stop the whole command.
  EXPECT_EQ(slotPathText(3), text(w, "path", 3)) << "a read-only slot stays";
  EXPECT_NE(slotPathText(3), "<none>");
  EXPECT_EQ(slotPathText(5), "<none>");
}

TEST_F(FilePreferences, AddPathMakesTheNextUserSlot) {
  fillSlots(6);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(enabled(w, "addpath"));
  command(w, "addpath");
  // Six slots were filled, so the new one is number 7, and the number also goes into its label. It
  // starts without a folder but with subfolders on.
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 7);
  EXPECT_EQ(slotLabel(7), "userpath_7");
  EXPECT_EQ(slotPathText(7), "<none>");
  EXPECT_EQ(slotFlags(7), PATH_SLOT_SUBFOLDERS);
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(text(w, "name", 7), "userpath_7");
  EXPECT_EQ(text(w, "path", 7), "<none>");
  EXPECT_EQ(value(w, "recursive", 7), 1);
  EXPECT_EQ(component(w, "path", 7).type, 2);
}

TEST_F(FilePreferences, RemovingTheLastSlotDeletesItsRowAndAMiddleOneEmptiesIt) {
  fillSlots(7);
  path_setprefstring(PATH_PREF_SEARCH, 6, gensym(folder("f6").c_str()), 0, gensym("slot6"), 0);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(onSearchPath(folder("f7")));
  select(w, {7});
  command(w, "removepath");
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 6);
  EXPECT_EQ(slotPathText(7), "<none>");
  EXPECT_EQ(slotLabel(7), "<none>");
  EXPECT_EQ(slotFlags(7), 0);
  EXPECT_FALSE(onSearchPath(folder("f7")));
  // Its subfolder was put on the search path along with it and has to leave with it.
  EXPECT_FALSE(onSearchPath(folder("f7") + "/sub"));

  select(w, {5});
  command(w, "removepath");
  // Slot 5 has one after it, so its row stays and slot 6 keeps its number. The path goes, while
  // label and flags stay for the next folder.
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(text(w, "path", 5), "<none>");
  EXPECT_EQ(slotLabel(5), "slot5");
  EXPECT_EQ(slotFlags(5), PATH_SLOT_SUBFOLDERS);
  EXPECT_FALSE(onSearchPath(folder("f5")));
  EXPECT_TRUE(onSearchPath(folder("f6")));
}

TEST_F(FilePreferences, ChangingAPathOrItsFlagsMovesTheSearchPath) {
  fillSlots(5);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  // Both folders exist on disk, but only the old one is on the search path so far.
  const std::string old = folder("f5"), fresh = folder("fresh");
  ASSERT_TRUE(onSearchPath(old));
  ASSERT_TRUE(onSearchPath(old + "/sub"));
  setText(w, "path", 5, fresh);
  EXPECT_FALSE(onSearchPath(old));
  EXPECT_FALSE(onSearchPath(old + "/sub"));
  EXPECT_TRUE(onSearchPath(fresh));
  EXPECT_TRUE(onSearchPath(fresh + "/sub")) << "subfolders as the flags say";
  // The path layer may write the path in a form of its own, so the cell is compared with the
  // record and the record is searched for the folder's name.
  EXPECT_EQ(text(w, "path", 5), slotPathText(5));
  EXPECT_NE(slotPathText(5).find("fresh"), std::string::npos);

  // With the flag cleared the subfolder leaves the search path and the folder itself stays.
  // Setting it again brings the subfolder back without the path being entered anew.
  setCheck(w, "recursive", 5, 0);
  EXPECT_EQ(slotFlags(5), 0);
  EXPECT_EQ(value(w, "recursive", 5), 0);
  EXPECT_TRUE(onSearchPath(fresh));
  EXPECT_FALSE(onSearchPath(fresh + "/sub"));
  setCheck(w, "recursive", 5, 1);
  EXPECT_TRUE(onSearchPath(fresh + "/sub"));

  setText(w, "name", 5, "mine");
  EXPECT_EQ(slotLabel(5), "mine");
  EXPECT_EQ(text(w, "name", 5), "mine");
  EXPECT_TRUE(onSearchPath(fresh)) << "a new name leaves the folder where it is";
}

TEST_F(FilePreferences, ARowFollowsASlotChangedElsewhere) {
  fillSlots(5);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  // As a search-path message would: the path layer calls the window.
  path_setprefstring(PATH_PREF_SEARCH, 9, gensym(folder("late").c_str()), 1, gensym("late"), 0);
  drain();
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(text(w, "name", 9), "late");
  EXPECT_EQ(text(w, "path", 7), "<none>");
}

// ---- a provider's slots

TEST_F(FilePreferences, EmbeddingASlotGreysItsSubfoldersCheckBox) {
  std::vector<ProvidedSlot> slots(3);
  // The three slots are one of each kind: read-only, ordinary, and embedded from the start.
  slots[0].readonly = true;
  slots[2].flags = PATH_SLOT_SUBFOLDERS | PATH_SLOT_COLLECTIVE;
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  t_object *dv = fp::dataviewOf(w);
  ASSERT_TRUE(ui::pumpUntil([&] { return componentOf(dv) != nullptr; }));
  DataViewComponent *c = componentOf(dv);
  t_jdv_section *section = jdataview_getnthsection(dv, 0);
  const int recursive = (int)jdataview_colname2id(dv, sym("recursive"));
  // Slots count from 1 and rows from 0. The component is looked up anew on each call, since an
  // edit may have replaced it.
  auto box = [&](long slot) { return c->getSectionCellComponent(section, recursive, slot - 1); };
  ASSERT_TRUE(ui::pumpUntil([&] { return box(2) && box(3); }));
  EXPECT_TRUE(box(2)->isEnabled());
  EXPECT_FALSE(box(3)->isEnabled()) << "embedded from the start";
  EXPECT_EQ(value(w, "includeincollective", 3), 1);
  EXPECT_EQ(value(w, "includeincollective", 2), 0);

  setCheck(w, "includeincollective", 2, 1);
  // Embedding adds its bit and keeps the subfolders bit. The box is greyed but its value is not
  // lost, so taking the embedding back restores the earlier flags.
  EXPECT_EQ(slots[1].flags, PATH_SLOT_SUBFOLDERS | PATH_SLOT_COLLECTIVE);
  ASSERT_NE(box(2), nullptr);
  EXPECT_FALSE(box(2)->isEnabled());
  setCheck(w, "includeincollective", 2, 0);
  EXPECT_EQ(slots[1].flags, PATH_SLOT_SUBFOLDERS);
  ASSERT_NE(box(2), nullptr);
  EXPECT_TRUE(box(2)->isEnabled());

  // The provider's read-only slot refuses every edit.
  log.clear();
  setText(w, "name", 1, "x");
  setText(w, "path", 1, "/x");
  setCheck(w, "recursive", 1, 0);
  setCheck(w, "includeincollective", 1, 1);
  select(w, {1});
  EXPECT_FALSE(enabled(w, "removepath"));
  command(w, "removepath");
  // The provider logs each change before it does anything, so an empty log shows that none of the
  // four edits nor the removal got to it.
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(component(w, "name", 1).type, 0);
}

TEST_F(FilePreferences, AProviderGoingFromEightSlotsToFiveLosesTheLastThreeRows) {
  std::vector<ProvidedSlot> slots(8);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].name = "p" + std::to_string(i + 1);
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Changes the vector directly, without telling the window. The next "doshow" has to compare its
  // rows with the provider's count and drop rows 6 to 8.
  slots.resize(5);
  object_method(w, sym("doshow"));
  drain();
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(text(w, "name", 5), "p5");
}

TEST_F(FilePreferences, ProviderEditsAndRemovalsGoToTheProvider) {
  std::vector<ProvidedSlot> slots(5);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].name = "p" + std::to_string(i + 1);
  slots[3].path = "";
  slots[3].silentflags = true;
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(text(w, "path", 4), "<none>");
  // The provider wrote nothing, so what shows here is the window's own default: subfolders on and
  // not embedded.
  EXPECT_EQ(value(w, "recursive", 4), 1) << "a provider that writes no flags";
  EXPECT_EQ(value(w, "includeincollective", 4), 0);

  setText(w, "name", 2, "two");
  setText(w, "path", 2, "/somewhere");
  setCheck(w, "recursive", 2, 0);
  // One call for each edit and none besides. The flags go from the default 1 to 0 when the
  // subfolders bit is cleared.
  EXPECT_EQ(log, (std::vector<std::string>{"setname 2 two", "setpath 2 /somewhere", "setflags 2 0"}));
  EXPECT_EQ(text(w, "name", 2), "two");

  log.clear();
  command(w, "addpath");
  // There were five slots, so the window asks for number 6, with flags 1.
  EXPECT_EQ(log, std::vector<std::string>{"addslot 6 1"});
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4, 5, 6}));

  // Two rows at once: the later slot goes first, so each removal takes the
  // slot that was selected.
  log.clear();
  select(w, {2, 5});
  command(w, "removepath");
  EXPECT_EQ(log, (std::vector<std::string>{"removeslot 5", "removeslot 2"}));
  // From p1, two, p3, p4, p5, added, removing 5 leaves p1, two, p3, p4, added, and removing 2 then
  // leaves p1, p3, p4, added. Had slot 2 gone first, p5 would have moved to 4 and "added" would
  // have been removed in its place.
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[1].name, "p3");
  EXPECT_EQ(slots[3].name, "added");
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(text(w, "name", 2), "p3");
}

TEST_F(FilePreferences, ASlotWhoseFolderIsNotValidDrawsItsPathInRed) {
  std::vector<ProvidedSlot> slots(2);
  slots[0].path = "/gone";
  slots[0].valid = false;
  slots[1].path = "/there";
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  t_object *dv = fp::dataviewOf(w);
  t_jrgba plain{}, gone{}, name{};
  jdataview_getcelltextcolor(dv, sym("path"), rowOf(2), &plain);
  jdataview_getcelltextcolor(dv, sym("path"), rowOf(1), &gone);
  jdataview_getcelltextcolor(dv, sym("name"), rowOf(1), &name);
  EXPECT_DOUBLE_EQ(gone.red, 0.8);
  EXPECT_DOUBLE_EQ(gone.green, 0);
  EXPECT_DOUBLE_EQ(gone.blue, 0);
  EXPECT_DOUBLE_EQ(gone.alpha, 1);
  // The usual text colour is left open, so the test asks just that it is not the red of a missing
  // folder.
  EXPECT_FALSE(plain.red == 0.8 && plain.green == 0 && plain.blue == 0);
  EXPECT_FALSE(name.red == 0.8 && name.green == 0 && name.blue == 0) << "only the path is red";
}

// What a person sees: the rows' texts in the window, the path of a slot
// whose folder is gone in dark red and the others' not.
TEST_F(FilePreferences, TheWindowDrawsTheRowsAndAGoneFolderInRed) {
  std::vector<ProvidedSlot> slots(3);
  const char *names[] = {"project default", "samples", "old sounds"};
  const char *paths[] = {"/home/me/project", "/home/me/samples", "/home/me/gone/old sounds"};
  for (size_t i = 0; i < 3; ++i) slots[i].name = names[i], slots[i].path = paths[i];
  slots[0].readonly = true;
  slots[2].valid = false;
  slots[1].flags = PATH_SLOT_SUBFOLDERS | PATH_SLOT_COLLECTIVE;
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  t_object *dv = fp::dataviewOf(w);
  ASSERT_TRUE(ui::pumpUntil([&] { return componentOf(dv) != nullptr; }));
  DataViewComponent *c = componentOf(dv);
  juce::TableListBox *table = c->getTable();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return table->getNumRows() == 3 && table->isShowing(); }));
  // The rows are there by now, but they may not have been painted yet, and the picture below needs
  // them drawn.
  ui::pump(100);
  juce::Component *top = c->getTopLevelComponent();
  ASSERT_NE(top, nullptr);
  const juce::Image shot = ui::snapshot(*top);
  const int pathId = (int)jdataview_colname2id(dv, sym("path"));
  // Counts the clearly red pixels in a row's path cell. Red 0.8 is 204 of 255, but the smooth
  // edges of letters blend with the background, so the bounds are wide and a few pixels are
  // enough.
  auto reddish = [&](int row) {
    // The cell's place is relative to the table and the picture is of the whole window, so it is
    // converted first.
    const auto cell = top->getLocalArea(table, table->getCellPosition(pathId, row, true));
    int n = 0;
    for (int y = cell.getY(); y < cell.getBottom(); ++y)
      for (int x = cell.getX(); x < cell.getRight(); ++x) {
        const juce::Colour p = shot.getPixelAt(x, y);
        if (p.getRed() > 120 && p.getGreen() < 60 && p.getBlue() < 60) ++n;
      }
    return n;
  };
  EXPECT_GT(reddish(2), 10) << "the gone folder";
  EXPECT_EQ(reddish(1), 0);
  EXPECT_EQ(reddish(0), 0);
  ui::saveSnapshotIfAsked(*top, "filepreferences");
  // Done on request, when the variable names a folder. The import tool of ImageMagick then takes a
  // picture of the whole screen, and the test fails if it cannot.
  if (const char *folder = std::getenv("ZEL_UI_SNAPSHOTS")) {
    const std::string cmd = std::string("import -window root '") + folder + "/filepreferences_screen.png' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}

TEST_F(FilePreferences, OnlyThePathCellOffersFolders) {
  std::vector<ProvidedSlot> slots(1);
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  for (const char *column : {"path", "name", "recursive"}) {
    SCOPED_TRACE(column);
    // Both start at -1, so that 0 has to be an actual answer.
    t_atom_long count = -1, freeit = -1;
    t_fourcc *types = nullptr;
    object_method(fp::viewerOf(w), sym("getcellfiletypes"), sym(column), rowOf(1), &count, &types, &freeit);
    EXPECT_EQ(freeit, 0);
    if (std::string(column) == "path") {
      ASSERT_EQ(count, 1);
      ASSERT_NE(types, nullptr);
      // The type is four characters packed into one number, the first in the highest byte: "fold"
      // is 0x666F6C64.
      EXPECT_EQ(types[0], ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd');
    } else {
      EXPECT_EQ(count, 0);
    }
  }
}

TEST_F(FilePreferences, ACellTextLongerThanItsBufferIsCut) {
  std::vector<ProvidedSlot> slots(1);
  slots[0].name = std::string(600, 'n');
  slots[0].path = "/" + std::string(600, 'p');
  t_object *w = openProviderWindow(newProvider(slots));
  ASSERT_NE(w, nullptr);
  // The size includes the closing zero. Size 16 leaves 15 letters, size 8 the slash and 6 letters,
  // and size 1 just the zero. With 601 all 600 letters fit exactly.
  struct Row {
    const char *column;
    long size;
    std::string expected;
  } cases[] = {
      {"name", 16, std::string(15, 'n')},
      {"path", 8, "/" + std::string(6, 'p')},
      {"slot", 1, ""},
      {"name", 601, std::string(600, 'n')},
  };
  for (const Row &r : cases) {
    SCOPED_TRACE(std::string(r.column) + " " + std::to_string(r.size));
    // Eight bytes more than the viewer is told about, all filled with x, so that a write past the
    // given size changes the first of them.
    std::vector<char> buf((size_t)r.size + 8, 'x');
    object_method(fp::viewerOf(w), sym("getcelltext"), sym(r.column), rowOf(1), buf.data(), (void *)(t_ptr_int)r.size);
    EXPECT_EQ(std::string(buf.data()), r.expected);
    EXPECT_EQ(buf[(size_t)r.size], 'x') << "nothing past the buffer";
  }
}

// ---- commands

TEST_F(FilePreferences, ListPathsOpensAPathListWindowWithTheSearchPath) {
  fillSlots(5);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(enabled(w, "listpaths"));
  // Read before the command, so the window's text is compared with the search path as it was when
  // asked for.
  const std::string expected = searchPathText();
  ASSERT_NE(expected.find(folder("f5")), std::string::npos);
  command(w, "listpaths");
  ASSERT_TRUE(ui::pumpUntil([&] { return windowNamed("Path List") != nullptr; }));
  juce::TopLevelWindow *list = windowNamed("Path List");
  auto *editor = findIn<juce::CodeEditorComponent>(*list);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getDocument().getAllContent().toStdString(), expected);
  // Closed before the second part, as otherwise the search by name could find this window instead
  // of the provider's.
  delete list;
  drain();

  std::vector<ProvidedSlot> slots(2);
  slots[0].path = "/one";
  slots[1].path = "/two";
  t_object *pw = openProviderWindow(newProvider(slots));
  command(pw, "listpaths");
  ASSERT_TRUE(ui::pumpUntil([&] { return windowNamed("Path List") != nullptr; }));
  list = windowNamed("Path List");
  editor = findIn<juce::CodeEditorComponent>(*list);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getDocument().getAllContent().toStdString(), "/one\n/two\n");
  delete list;
  drain();
}

TEST_F(FilePreferences, RevealInFinderSkipsRowsWithoutAFolder) {
  fillSlots(6);
  // Slot 5 keeps its row but loses its folder, which gives the selection below one row to skip.
  path_setprefstring(PATH_PREF_SEARCH, 5, gensym("<none>"), 1, gensym("slot5"), 0);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(enabled(w, "revealinfinder"));
  zel::test::XdgOpenRecorder xdg;
  // No desktop file manager answers here: the launcher falls back on opening.
  xdg.folder().write("gdbus", "#!/bin/sh\nexit 1\n");
  fs::permissions(xdg.folder().file("gdbus"), fs::perms::owner_all);
  select(w, {5, 6});
  EXPECT_TRUE(enabled(w, "revealinfinder"));
  command(w, "revealinfinder");
  ASSERT_EQ(xdg.calls(1).size(), 1u);
  // Leaves time for a second, unwanted call to arrive before the calls are counted.
  ui::pump(200);
  const auto calls = xdg.calls(2);
  ASSERT_EQ(calls.size(), 1u) << "the row without a folder is skipped";
  // The folder is shown where it lies: its parent opens.
  EXPECT_EQ(calls[0], std::vector<std::string>{fs::path(folder("f6")).parent_path().string()});
}

// The toolbar set of the window's patcher, clicked as a person does.
TEST_F(FilePreferences, TheToolbarOffersTheFourCommandsAndAddPathWorksFromIt) {
  fillSlots(5);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  DataViewComponent *c = nullptr;
  ASSERT_TRUE(ui::pumpUntil([&] { return (c = componentOf(fp::dataviewOf(w))) != nullptr; }));
  juce::Component *top = c->getTopLevelComponent();
  // The window's toolbar that holds items (the top one has none here).
  std::function<PatcherToolbarComponent *(juce::Component &)> filled = [&](juce::Component &at) -> PatcherToolbarComponent * {
    if (auto *t = dynamic_cast<PatcherToolbarComponent *>(&at); t && t->getNumItems() > 0) return t;
    for (auto *child : at.getChildren())
      if (auto *t = filled(*child)) return t;
    return nullptr;
  };
  PatcherToolbarComponent *toolbar = nullptr;
  ASSERT_TRUE(ui::pumpUntil([&] { return (toolbar = filled(*top)) != nullptr; }));
  std::vector<std::string> names;
  PatcherToolbarItemComponent *add = nullptr;
  for (int i = 0; i < toolbar->getNumItems(); ++i) {
    auto *item = dynamic_cast<PatcherToolbarItemComponent *>(toolbar->getItemComponent(i));
    // Items without a command, or whose command has no message, are passed over, so the list below
    // holds commands alone.
    if (!item || !item->getCommand() || !item->getCommand()->message) continue;
    names.push_back(item->getCommand()->message->s_name);
    if (names.back() == "addpath") add = item;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"addpath", "removepath", "listpaths", "revealinfinder"}))
      << (toolbar->getToolbarId() ? toolbar->getToolbarId()->s_name : "-") << " " << toolbar->getNumItems();
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return add->isShowing(); }));
  ui::click(*add, add->getLocalBounds().getCentre());
  // The click goes through JUCE's event handling, so the new row is waited for. The list grows
  // from 5 rows to 6.
  ASSERT_TRUE(ui::pumpUntil([&] { return rows(w).size() == 6; }));
  EXPECT_EQ(slotLabel(6), "userpath_6");

  // Clicking a row updates the buttons: a read-only row greys "removepath".
  PatcherToolbarItemComponent *remove = nullptr;
  for (int i = 0; i < toolbar->getNumItems(); ++i)
    if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(toolbar->getItemComponent(i));
        item && item->getCommand() && item->getCommand()->message == sym("removepath"))
      remove = item;
  ASSERT_NE(remove, nullptr);
  // Made active as a window manager would on a click: inactive windows grey
  // their whole toolbar.
  ui::setInputFocus(ui::xWindowOf(*top));
  ui::pump(100);
  juce::TableListBox *table = c->getTable();
  const int number = (int)jdataview_colname2id(fp::dataviewOf(w), sym("slot"));
  // Clicks in the number column, away from the name and path cells that can be edited. Rows count
  // from 0, so clickRow(1) selects slot 2 and clickRow(4) slot 5.
  auto clickRow = [&](int row) {
    const auto cell = table->getCellPosition(number, row, true);
    ui::click(*table, cell.getCentre());
    ui::pump(50);
  };
  clickRow(1);
  EXPECT_TRUE(ui::pumpUntil([&] { return !remove->isEnabled(); })) << "slot 2 is the program's own";
  clickRow(4);
  EXPECT_TRUE(ui::pumpUntil([&] { return remove->isEnabled(); }));
  ui::click(*remove, remove->getLocalBounds().getCentre());
  // The click on "addpath" has made a slot 6, so slot 5 is no longer the last one and is emptied
  // rather than deleted.
  EXPECT_TRUE(ui::pumpUntil([&] { return slotPathText(5) == "<none>"; }));
  ui::saveSnapshotIfAsked(*top, "filepreferences_toolbar");
}

TEST_F(FilePreferences, TheRuntimeEditionOpensNoWindow) {
  // Null when no earlier test has opened the application's window. If there is one, its patcher is
  // closed first, so that a patcher found later can come only from the command.
  t_object *before = fp::applicationWindow();
  if (before && fp::patcherOf(before)) freeobject(fp::patcherOf(before));
  drain();
  const long flags = zel::core::targetFlags();
  zel::core::setTargetFlags(6);
  object_method_typed(gensym("zel")->s_thing, sym("filepreferences"), 0, nullptr, nullptr);
  drain();
  // Set back before the checks, so the rest of this test and the tests after it run with the usual
  // flags.
  zel::core::setTargetFlags(flags);
  // The command must neither make a window object nor give an existing one a patcher.
  EXPECT_EQ(fp::applicationWindow(), before);
  if (before) EXPECT_EQ(fp::patcherOf(before), nullptr);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr) << "the editor edition opens it";
  EXPECT_NE(fp::patcherOf(w), nullptr);
}

TEST_F(FilePreferences, TheMenuCommandMakesOneWindowForTheProgram) {
  fillSlots(4);
  t_object *w = openApplicationWindow();
  ASSERT_NE(w, nullptr);
  t_object *p = fp::patcherOf(w);
  freeobject(p);
  drain();
  EXPECT_EQ(fp::patcherOf(w), nullptr);
  // The command shows the object it already has with a new patcher, so the pointer is the same
  // although the window was closed in between.
  EXPECT_EQ(openApplicationWindow(), w);
  EXPECT_NE(fp::patcherOf(w), nullptr);
  EXPECT_EQ(rows(w), (std::vector<long>{1, 2, 3, 4}));
}

}  // namespace
