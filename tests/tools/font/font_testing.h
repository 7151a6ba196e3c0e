// The font panel tests' world: the kernel started once per program with the
// application's tables, the editing controller, the patcher view and the
// console; patchers of object boxes; a client window class holding its own
// font; a plain target with a text colour; and an inspector-like window
// whose owner claims the current targets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "objects/message/internals.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/faces.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tools/console/zelwindow.h"
#include "tools/font/FontPanelComponent.h"
#include "tools/font/fontpanel.h"
#include "tools/font/jucefontpanel.h"
#include "uikit/jwind_internal.h"
#include "zel/dictionary.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/zel.h"

namespace zelapp {
extern zelapp_zelcore_interface zelcore;
}

namespace zel::test::font {

using namespace zel::font;
namespace ui = zel::test::ui;

inline t_symbol *sym(const char *s) { return gensym(s); }
// Reads the symbol's binding afresh on each call, so the result is null while nothing is bound to
// "zel".
inline t_object *app() { return static_cast<t_object *>(gensym("zel")->s_thing); }

// Runs main-thread handlers until a round reports nothing done, then lets the GUI handle its
// events. The cap of 1000 rounds ends the loop even if a handler keeps queueing itself again.
inline void drainMain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
}

// googletest runs this SetUp once, before the first test, so the kernel state and the home folder
// are shared by the tests of the program. That is why the fixture below has to clear the list
// files itself.
class FontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Both variables are replaced before the kernel starts, so whatever reads them afterwards
    // finds the temporary folder and not the user's own settings.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    std::filesystem::create_directories(home_.path() + "/app");
    // The stream is a temporary: it creates an empty file and closes it at the end of the
    // statement. It does not create folders, so the line above must come first.
    std::ofstream(home_.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home_.path() + "/app/Zel");
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zelcore_set_interface(&zelapp::zelcore);
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    m_obj_init();
    jwind_initclass();
    jpatchercontroller_initclass();
    zel::patcherview::patcherview_initclass();
    ui::startGui();
    zel::test::loadProgramColours();
    // The console's class set-up brings the font panel's classes in.
    zel::console::zelwindow_initclass();
  }

 private:
  zel::test::TempFolder home_;
};

// ---- a box class for object boxes ----
struct Cell {
  t_object ob;
};

// The class is made and registered on the first call, and later calls return the same pointer. The
// constructor finds the class by name when a box is made, by which time the registration has
// happened.
inline t_class *cellClass() {
  static t_class *c = [] {
    t_class *k = class_new("fontcell", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("fontcell")));
                           }),
                           nullptr, sizeof(Cell), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// ---- a client window that keeps its own font ----
struct ClientWindow {
  // The header must stay the first member, since the tests cast between ClientWindow and t_object
  // pointers.
  t_object ob;
  FontClient font;
  t_object *owner;
  // Goes up by one for each notice, which lets a test tell a choice that changed something from
  // one that did not.
  long changes;  // "fontinfochanged" heard
  long colorcount;
  double textcolor[4];
};

inline t_class *clientWindowClass() {
  static t_class *c = [] {
    t_class *k = class_new("fontclientwindow", nullptr, nullptr, sizeof(ClientWindow), nullptr, 0);
    // The font code is told where the FontClient sits inside the struct, so the field can move but
    // the offset must be passed from the same struct.
    fontpanel_clientwindow_initclass(k, offsetof(ClientWindow, font));
    class_addattr(k, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr, offsetof(ClientWindow, owner)));
    // The array attribute holds at most four floats and keeps its current length in colorcount,
    // which therefore has to be a long beside the values.
    class_addattr(k, attr_offset_array_new("textcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(ClientWindow, colorcount), offsetof(ClientWindow, textcolor)));
    class_addmethod(k, zel::asMethod(+[](ClientWindow *x) { ++x->changes; }), "fontinfochanged", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- an owner that answers "matchinspectees" ----
struct InspectorOwner {
  t_object ob;
  // What "matchinspectees" returns: 1 claims the current targets as the ones being inspected, 0
  // disclaims them. A test sets it before it offers the window to the panel.
  long answer;
};

inline t_class *inspectorOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("fontinspectorowner", nullptr, nullptr, sizeof(InspectorOwner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](InspectorOwner *x, t_atom_long, t_object **) -> void * {
                      return reinterpret_cast<void *>(x->answer);
                    }),
                    "matchinspectees", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- an object with no font attributes but a name ----
struct Plain {
  t_object ob;
  t_symbol *fontname;
};

// Nothing is added to the class, so the panel can read neither font nor colour from such an
// object, and it does not count as a client window.
inline t_class *plainClass() {
  static t_class *c = [] {
    t_class *k = class_new("fontplaintarget", nullptr, nullptr, sizeof(Plain), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class FontTest : public ::testing::Test {
 protected:
  // A missing face fails the assertion and leaves SetUp at once; googletest then skips the test
  // body but still runs TearDown. The classes are registered before any patcher is loaded, because
  // the boxes name "fontcell" in their text.
  void SetUp() override {
    for (const char *face : {"Liberation Sans", "Liberation Mono", "Lato", "DejaVu Sans Mono"})
      ASSERT_TRUE(zel::test::faceInstalled(face));
    cellClass();
    clientWindowClass();
    inspectorOwnerClass();
    plainClass();
    // The old panel goes before the list files do, so the panel made next finds no files and
    // starts with empty lists.
    fontpanel_destroy();
    removeListFiles();
    jucefontpanel_show(0);
    drainMain();
  }
  void TearDown() override {
    fontpanel_destroy();
    // The window goes while JUCE still runs (the program frees it at quit).
    jucefontpanel_free();
    // Freed from last to first, so a view goes before the patcher it was made for. Objects already
    // freed along with another one are passed over.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
      if (!object_isnogood(*it)) freeobject(*it);
    owned_.clear();
    drainMain();
  }

  static t_fontpanel *panel() { return fontpanel_getinstance(); }
  static std::string settingsFolder() {
    short path = 0;
    char text[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 1, &path) != 0) return {};
    path_toabsoluteplatformpath(path, "", text, 0);
    return text;
  }
  static void removeListFiles() {
    const std::string folder = settingsFolder();
    // A file that does not exist is no error here, but a folder that is not empty makes remove
    // throw. A test that puts a folder under one of these names has to delete it itself.
    std::filesystem::remove(folder + "/recentfonts.zelfonts");
    std::filesystem::remove(folder + "/favoritefonts.zelfonts");
  }

  // A patcher of object boxes "a", "b", ... with the given font names.
  t_object *patcherWithBoxes(const std::vector<std::string> &fontnames) {
    std::string boxes;
    char id = 'a';
    for (const std::string &f : fontnames) {
      char b[512];
      // The ids count up from 'a' and the boxes stand 80 pixels apart: "a" is at x 20, "b" at 100
      // and "c" at 180, each 60 wide, so they do not overlap.
      std::snprintf(b, sizeof b,
                    R"({"box":{"zelclass":"newobj","text":"fontcell","id":"%c","patching_rect":[%d,20,60,20],"fontname":"%s","fontsize":12}})",
                    id, 20 + 80 * (id - 'a'), f.c_str());
      boxes += (boxes.empty() ? "" : ",") + std::string(b);
      ++id;
    }
    const std::string json = R"({"patcher":{"boxes":[)" + boxes + "]}}";
    // The binding is cleared on both sides of the load, so that neither an earlier one affects
    // this patcher nor one left behind reaches the next load.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) owned_.push_back(p);
    return p;
  }
  static t_object *box(t_object *patcher, const char *id) { return jpatcher_getboxfromid(patcher, gensym(id)); }
  // A view of the patcher with a canvas and no window.
  t_object *viewOf(t_object *patcher) {
    t_atom a[2];
    atom_setobj(a, patcher);
    atom_setsym(a + 1, gensym(""));
    auto *v = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
    if (v) owned_.push_back(v);  // freed before its patcher
    return v;
  }
  static void select(t_object *view, const std::vector<t_object *> &boxes) {
    std::vector<t_atom> atoms(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
    object_attr_setvalueof(view, gensym("selectedboxes"), (long)atoms.size(), atoms.data());
  }
  ClientWindow *clientWindow(const char *font = "Liberation Sans", double size = 12) {
    auto *w = static_cast<ClientWindow *>(object_alloc(clientWindowClass()));
    fontpanel_clientwindow_setfontinfo(&w->ob, nullptr, gensym(font), 0, size);
    owned_.push_back(&w->ob);
    return w;
  }
  // Hands targets to the panel as a data view does.
  static void handTargets(const std::vector<t_object *> &targets, t_object *client) {
    // The method takes a pointer to writable storage, hence the copy. It lives until the call
    // returns, so the array itself must not be kept by the receiver.
    std::vector<t_object *> copy = targets;
    object_method(panel(), gensym("set"), (void *)(t_atom_long)copy.size(), copy.data(), client);
  }
  // A choice of the font window, as the application object reports it.
  static void choose(const char *attr, t_atom value) { object_attr_setvalueof(app(), gensym(attr), 1, &value); }
  static t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom floatAtom(double d) {
    t_atom a;
    atom_setfloat(&a, d);
    return a;
  }
  static std::vector<std::string> names(t_dictionary *d) {
    std::vector<std::string> out;
    for (t_symbol *s : fontpanel_listnames(d)) out.push_back(s->s_name);
    return out;
  }
  static std::string fontOf(t_object *x) {
    t_symbol *s = object_attr_getsym(x, gensym("fontname"));
    return s ? s->s_name : "";
  }

  // Objects to free in TearDown, in order of creation. A test that frees one itself must take it
  // out first, or the list would hold a dangling pointer.
  std::vector<t_object *> owned_;
};

}  // namespace zel::test::font
