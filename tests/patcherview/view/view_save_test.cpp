// Saving a patcher shown in its own window: the window's "save" (also from
// the menu's shortcut through the window's peer), the patcher's "write" and
// "writeas", failures that write nothing, and the file types and default
// extension the view gives a save-as.
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "kernel/core/interfaces.h"
#include "kernel/core/interface_defaults.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/temp_folder.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jwind_internal.h"
#include "zel/jmenu.h"
#include "zel/fileformat.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/obex.h"

namespace zel::test::view {
namespace {

namespace ui = zel::test::ui;

// Packs four characters with the first in the highest byte, so "JSON" becomes 0x4A534F4E. The
// parameter type accepts four characters and their terminator and nothing shorter or longer. Going
// through unsigned char keeps a character above 127 from spreading its sign into the higher bytes.
constexpr t_fourcc fourcc(const char (&c)[5]) {
  return ((t_fourcc)(unsigned char)c[0] << 24) | ((t_fourcc)(unsigned char)c[1] << 16) |
         ((t_fourcc)(unsigned char)c[2] << 8) | (t_fourcc)(unsigned char)c[3];
}

// Read in binary so that the text can be compared byte for byte with the file after a save.
// Without the environment variable the path is relative to the working directory. A fixture that
// cannot be opened gives an empty string.
std::string fixtureText(const char *name) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(fixtures ? fixtures : "tests/fixtures") + "/patchers/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The id under which the path functions know a folder, or 0 when the name cannot be resolved.
short folderId(const std::string &folder) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(folder.c_str(), &path, name) == 0 ? path : 0;
}

// The save dialog as a person answers it: cancel, or a name in a folder.
struct SaveDialog : zel::DefaultDialogInterface {
  // Cancelling is the default, so a test that reaches the dialog unexpectedly gets no file
  // written, and the count in shown gives it away.
  bool cancel = true;
  std::string name;
  short path = 0;
  int shown = 0;
  std::string proposed;
  // The name buffer works both ways: it comes in with the proposed name and goes out with the
  // chosen one. Zero means a choice was made, anything else a cancel. The file types are ignored.
  short saveasdialog_extended(char *text, short *folder, t_fourcc *, const t_fourcc *, short) override {
    ++shown;
    // Copied before the answer overwrites the buffer, and also when the dialog is cancelled.
    proposed = text;
    if (cancel) return 1;
    // Cuts a name that is too long to the size of the buffer and always ends it with a null.
    std::snprintf(text, MAX_FILENAME_CHARS, "%s", name.c_str());
    *folder = path;
    return 0;
  }
};

// The box entry with the id in a "patcher" dictionary, null when none.
t_dictionary *boxEntry(t_dictionary *patcher, const char *id) {
  long n = 0;
  t_atom *boxes = nullptr;
  // A null patcher is accepted and gives null, so the lookups can be chained without a check at
  // each step.
  if (!patcher || dictionary_getatoms(patcher, gensym("boxes"), &n, &boxes) != KERR_NONE) return nullptr;
  for (long i = 0; i < n; ++i) {
    auto *entry = static_cast<t_dictionary *>(atom_getobj(&boxes[i]));
    t_object *box = nullptr;
    t_symbol *boxid = nullptr;
    // An entry without a box dictionary or without an id is passed over. Ids are compared as
    // pointers, which works because gensym() gives one symbol for each name.
    if (entry && dictionary_getdictionary(entry, gensym("box"), &box) == KERR_NONE &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(box), gensym("id"), &boxid) == KERR_NONE &&
        boxid == gensym(id))
      return reinterpret_cast<t_dictionary *>(box);
  }
  return nullptr;
}

// A null box or a missing rectangle gives an empty vector, so a comparison with the expected four
// numbers fails with a message instead of crashing.
std::vector<double> rectOf(t_dictionary *box) {
  long n = 0;
  t_atom *r = nullptr;
  std::vector<double> out;
  if (box && dictionary_getatoms(box, gensym("patching_rect"), &n, &r) == KERR_NONE)
    for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(&r[i]));
  return out;
}

// A saved document read back: the rectangles of a top-level box and of
// the box inside the subpatcher "obj-3".
struct Saved {
  std::vector<double> top, inner;
  // Tells a document that could not be read from one that was read but lacks the boxes. In both
  // cases the rectangles are empty.
  bool parsed = false;
};

// The id "obj-1" occurs on both levels: once in the patcher and once inside the subpatcher that
// "obj-3" holds. The two lookups therefore differ in the dictionary they search and not in the id.
Saved readBack(const std::string &bytes) {
  Saved s;
  t_dictionary *d = dictionaryFromJson(bytes);
  if (!d) return s;
  t_object *patcher = nullptr;
  if (dictionary_getdictionary(d, gensym("patcher"), &patcher) == KERR_NONE) {
    auto *p = reinterpret_cast<t_dictionary *>(patcher);
    s.parsed = true;
    s.top = rectOf(boxEntry(p, "obj-1"));
    t_object *sub = nullptr;
    if (t_dictionary *holder = boxEntry(p, "obj-3"))
      if (dictionary_getdictionary(holder, gensym("patcher"), &sub) == KERR_NONE)
        s.inner = rectOf(boxEntry(reinterpret_cast<t_dictionary *>(sub), "obj-1"));
  }
  // Frees the whole tree, nested dictionaries included. The rectangles were copied into vectors,
  // so the result outlives it.
  freeobject(reinterpret_cast<t_object *>(d));
  return s;
}

// Linked to a patcher as one more view: the notifications it is told.
struct Listener {
  // Has to come first, since the patcher is handed &x->ob and the class's method takes the same
  // pointer as a Listener.
  t_object ob;
  std::vector<std::string> *heard;
};

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvsavelistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    // A linked view hears its patcher through "patchernotify", so this one method is enough to
    // listen in. Just the message's name is kept; the object that comes with it is ignored.
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *msg, t_object *) {
                      if (x->heard && msg) x->heard->push_back(msg->s_name);
                    }),
                    "patchernotify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// File permissions checked as an unprivileged user for as long as this
// lives, so that a read-only folder refuses writes even to root.
class Unprivileged {
 public:
  // setfsuid() returns the id used before, which the destructor puts back. On Linux it applies to
  // the calling thread's file access alone, so the save has to run in this thread. For an ordinary
  // user the call changes nothing, and the folder's mode refuses the write by itself.
  Unprivileged() : was_(setfsuid(65534)) {}
  ~Unprivileged() { setfsuid(was_); }

 private:
  int was_;
};

// Each test gets a temporary folder, a copy of the fixture file in it and a dialog under its
// control. The usual course is open(), edit(), a save message, and then a look at the file, the
// change flags and the dialog's count.
class Saving : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    set_dialog_interface(&dialog);
  }
  void TearDown() override {
    // The dialog is a member of the fixture, so the program must stop pointing at it before the
    // fixture is destroyed.
    set_dialog_interface(nullptr);
    ViewTest::TearDown();
  }

  // The fixture copied into the temporary folder, loaded and shown in a
  // window of its own.
  t_patcherview *open() {
    // Kept to prove later that a failed save left the file alone. Each call writes the fixture
    // afresh, so a test can open it more than once.
    original = fixtureText(file.c_str());
    if (!folder.write(file, original)) return nullptr;
    auto *p = static_cast<t_object *>(fileload(file.c_str(), folderId(folder.path())));
    if (!p) return nullptr;
    // Handed to the fixture as soon as it is loaded, before the steps that follow can fail.
    patchers_.push_back(p);
    // The patcher inside the box named "inner". It belongs to that box and goes with it.
    inner = jbox_get_object(jpatcher_getnamedbox(p, gensym("inner")));
    return shown(p);
  }
  static long changed(t_object *p) { return jpatchercontroller_haschanges(jpatcher_get_controller(p)); }
  // Moves a box through the patcher's controller, as a drag does.
  static void move(t_object *p, const char *id, double x, double y, double w, double h) {
    t_atom a;
    atom_setsym(&a, gensym(id));
    const double r[4] = {x, y, w, h};
    jpatchercontroller_setboxrect(jpatcher_get_controller(p), 1, &a, gensym("patching_rect"), r);
  }
  // Changes the patcher and its subpatcher, so a test can see that one save writes both and cleans
  // both. The rectangles are those of kMoved and kMovedInner below and have to stay equal to them.
  void edit(t_patcherview *v) {
    move(v->patcher, "obj-1", 200, 50, 80, 22);
    move(inner, "obj-1", 40, 70, 90, 22);
  }
  // Messages answer with a pointer-sized value. The two casts bring it back as a number, so that a
  // failure reads as -1.
  static long send(t_object *x, const char *message) { return (long)(t_ptr_int)object_method(x, gensym(message)); }
  static ZelTopLevelWindow *windowOf(t_patcherview *v) { return reinterpret_cast<t_jwind *>(v->window)->window; }
  // Links the listener to the patcher beside the real view. It has to be given to unlisten() while
  // the patcher still exists.
  static Listener *listener(t_object *p, std::vector<std::string> *heard) {
    auto *x = static_cast<Listener *>(object_alloc(listenerClass()));
    x->heard = heard;
    jpatcher_linkview(p, &x->ob);
    return x;
  }
  static void unlisten(t_object *p, Listener *x) {
    // Unlinked before it is freed, or the patcher would go on notifying a dead object.
    jpatcher_unlinkview(p, &x->ob);
    freeobject(&x->ob);
  }
  // Reads the file again on every call, so it shows what is on disk at that moment.
  std::string bytes() const { return folder.read(file); }
  // Compares the start of each line, because what follows the prefix depends on the kind of
  // failure.
  bool hasError(const std::string &start) {
    for (const ConsoleLine &l : console_.lines())
      if (l.text.rfind(start, 0) == 0) return true;
    return false;
  }

  SaveDialog dialog;
  TempFolder folder;
  const std::string file = "saving.zelpat";
  std::string original;
  t_object *inner = nullptr;
};

const std::vector<double> kMoved{200, 50, 80, 22}, kMovedInner{40, 70, 90, 22};

// ---- saving to the patcher's file

TEST_F(Saving, TheWindowsSaveWritesTheEditsAndLeavesThePatcherClean) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(inner, nullptr);
  edit(v);
  ASSERT_EQ(changed(v->patcher), 1);
  ASSERT_EQ(changed(inner), 1);

  EXPECT_EQ(send(v->window, "save"), 0);
  // Judged by the file on disk and not by the patcher in memory, which would show the moved boxes
  // even if nothing had been written.
  const Saved saved = readBack(bytes());
  ASSERT_TRUE(saved.parsed) << bytes();
  EXPECT_EQ(saved.top, kMoved);
  EXPECT_EQ(saved.inner, kMovedInner) << "the subpatcher is written with its patcher";
  EXPECT_EQ(changed(v->patcher), 0);
  EXPECT_EQ(changed(inner), 0) << "the subpatcher is clean too";
  EXPECT_EQ(dialog.shown, 0) << "no save-as for a patcher with its own file";
  EXPECT_EQ(jpatcher_get_filename(v->patcher), gensym("saving.zelpat"));

  // A later edit makes it changed again, and undoing it clean again.
  move(v->patcher, "obj-1", 10, 10, 80, 22);
  EXPECT_EQ(changed(v->patcher), 1);
  jpatchercontroller_undo(jpatcher_get_controller(v->patcher));
  // The undo returns to the state that was saved, not to the one first loaded, and that state now
  // counts as clean.
  EXPECT_EQ(changed(v->patcher), 0);
}

TEST_F(Saving, NoCrashLogIsLeftAfterTheSave) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  // One edit gives the controller something to log.
  move(v->patcher, "obj-1", 200, 50, 80, 22);
  t_object *controller = jpatcher_get_controller(v->patcher);
  sched_dequeue();  // the log is written from the main queue
  // Copied into a string because the name is asked for again after the save and must then be
  // empty.
  const std::string name = jpatchercontroller_logfilename(controller);
  ASSERT_FALSE(name.empty());
  char text[MAX_PATH_CHARS] = "", log[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_topathname(0, name.c_str(), text), 0);
  // The full path is turned into the system's own form, which std::filesystem needs to find the
  // file.
  ASSERT_EQ(path_nameconform(text, log, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
  ASSERT_TRUE(std::filesystem::exists(log)) << log;
  EXPECT_EQ(send(v->window, "save"), 0);
  // The queue is run once more before looking, so that a removal put off to it has happened.
  sched_dequeue();
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_STREQ(jpatchercontroller_logfilename(controller), "");
}

TEST_F(Saving, EveryViewOfTheSavedTreeHearsDirty) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  std::vector<std::string> top, sub;
  Listener *a = listener(v->patcher, &top), *b = listener(inner, &sub);
  // Lets notifications from the edits and from linking arrive. The lists are then cleared, so that
  // what they hold later comes from the save.
  ui::pump(20);
  top.clear();
  sub.clear();
  EXPECT_EQ(send(v->window, "save"), 0);
  // Waits for both lists, since the notice may arrive through the message loop. The counts after
  // it demand exactly one for each patcher.
  ui::pumpUntil([&] { return !top.empty() && !sub.empty(); });
  EXPECT_EQ(std::count(top.begin(), top.end(), "dirty"), 1);
  EXPECT_EQ(std::count(sub.begin(), sub.end(), "dirty"), 1);
  unlisten(v->patcher, a);
  unlisten(inner, b);
}

TEST_F(Saving, CtrlSThroughTheWindowsPeerSaves) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const std::string interfaces = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces";
  // The shortcut comes from the program's menus, so these are set up first: initialised, then read
  // from the interface file, then started.
  zel::uikit::menus::jmenu_init();
  ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", folderId(interfaces)), 0);
  jmenu_startup();
  // Shuts the menus down in its destructor, so that this also happens when a later ASSERT leaves
  // the test early.
  struct MenusGo {
    ~MenusGo() { jm_shutdown(); }
  } menusGo;
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  ZelTopLevelWindow *w = windowOf(v);
  ASSERT_NE(w, nullptr);
  // The key is sent to the window, which has to be on screen to take it.
  ui::pumpUntil([&] { return w->isShowing(); });
  // JUCE's command modifier is the Ctrl key on Linux.
  ui::keyPress(*w, juce::KeyPress('s', juce::ModifierKeys::commandModifier, 's'));
  // The save may run some time after the key press, so the test waits until the file differs from
  // the fixture.
  ui::pumpUntil([&] { return bytes() != original; });
  EXPECT_EQ(readBack(bytes()).top, kMoved);
  EXPECT_EQ(changed(v->patcher), 0);
}

TEST_F(Saving, ThePatchersWriteSavesThroughItsWindow) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  object_method(v->patcher, gensym("write"));
  EXPECT_EQ(bytes(), original) << "deferred: nothing is written inside the message";
  sched_dequeue();  // the main queue, as the program's loop runs it
  EXPECT_EQ(readBack(bytes()).top, kMoved);
  EXPECT_EQ(changed(v->patcher), 0);
  EXPECT_EQ(dialog.shown, 0);
}

// ---- failures write nothing and never answer success

TEST_F(Saving, AFolderThatRefusesTheWriteKeepsTheOldFile) {
  struct Row {
    const char *why;
    bool vanish;
  } rows[] = {{"read-only folder", false}, {"vanished folder", true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts from a fresh copy of the file and a newly loaded patcher, so the first
    // failure does not colour the second.
    t_patcherview *v = open();
    ASSERT_NE(v, nullptr);
    edit(v);
    dialog.shown = 0;
    // Drops the console lines so far, so that an error found below belongs to this row.
    console_.take();
    // A sibling of the folder, so that moving it away and back is a plain rename with its contents
    // kept.
    const std::string moved = folder.path() + ".moved";
    long answer = 0;
    if (row.vanish) {
      std::filesystem::rename(folder.path(), moved);
      answer = send(v->window, "save");
      // Moved back before the checks, which read the file under its old name.
      std::filesystem::rename(moved, folder.path());
    } else {
      namespace fs = std::filesystem;
      // Reading and entering stay allowed and writing is taken from everybody, so the file can be
      // found but no entry can be created or replaced in the folder.
      const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
      fs::permissions(folder.path(), readOnly, fs::perm_options::replace);
      {
        // The inner block ends this as soon as the save has answered, so the permissions are put
        // back under the usual user.
        Unprivileged asUser;
        answer = send(v->window, "save");
      }
      // Without this the next open() could not write its copy into the folder.
      fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::replace);
    }
    EXPECT_EQ(answer, -1) << "the save-as it falls back to was cancelled";
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no file left beside";
    EXPECT_EQ(changed(v->patcher), 1) << "still unsaved";
    // The console message is expected for the read-only folder alone.
    if (!row.vanish) {
      EXPECT_TRUE(hasError("jpatcher_saveto: error")) << "the writer says why";
    }
  }
}

// "windsaveas" (what a lesson's completed panel sends) asks as "rawwindsaveas".
TEST_F(Saving, WindsaveasAsksWhereToSave) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  dialog.shown = 0;
  EXPECT_EQ(send(&v->ob, "windsaveas"), -1);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.proposed, "saving.zelpat");
  EXPECT_EQ(bytes(), original);
}

// No audio runs here: "audiomute" keeps the state for the toolbar.
TEST_F(Saving, AudiomuteKeepsItsState) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  // Goes on, off and on again, so the change is seen in both directions.
  for (long on : {1L, 0L, 1L}) {
    object_method(&v->ob, gensym("audiomute"), (void *)(t_ptr_int)on);
    // Starts at a value that is neither on nor off, so the number compared must come from the
    // lookup.
    t_atom_long kept = -1;
    ASSERT_EQ(object_obex_lookuplong(&v->ob, gensym("audiomute"), &kept), KERR_NONE);
    EXPECT_EQ(kept, on);
  }
}

TEST_F(Saving, ACancelledOrUnavailableSaveAsWritesNothing) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  EXPECT_EQ(send(&v->ob, "rawwindsaveas"), -1);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.proposed, "saving.zelpat");
  // Takes the test's own dialog away and tries again, so the second answer comes without it. It
  // must be the same as for a cancel.
  set_dialog_interface(nullptr);  // the program's dialog layer has no dialog yet
  EXPECT_EQ(send(&v->ob, "rawwindsaveas"), -1);
  EXPECT_EQ(bytes(), original);
  EXPECT_EQ(changed(v->patcher), 1);
}

TEST_F(Saving, ThePatchersWriteasSavesTheChosenFile) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  dialog.cancel = false;
  dialog.name = "copy.zelpat";
  // The same folder as the original, so the copy and the untouched file can be compared side by
  // side.
  dialog.path = folderId(folder.path());
  object_method(v->patcher, gensym("writeas"));
  sched_dequeue();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(readBack(folder.read("copy.zelpat")).top, kMoved);
  EXPECT_EQ(bytes(), original) << "the old file is left as it was";
  // After a save-as the patcher belongs to the new file, and the next plain save would go there.
  EXPECT_EQ(jpatcher_get_filename(v->patcher), gensym("copy.zelpat"));
  EXPECT_EQ(changed(v->patcher), 0);
}

TEST_F(Saving, TheViewsOwnMessagesAnswerFailureWhenTheyCannotSave) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  edit(v);
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("saveto"), (void *)"", (void *)(t_ptr_int)folderId(folder.path()),
                                           (void *)0),
            -1)
      << "no name";
  // A second view of the same patcher, made without a window. The messages that save through the
  // window have nothing to work with and answer -1.
  t_patcherview *bare = make(v->patcher, {sym("")});
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(send(&bare->ob, "rawwindsave"), -1) << "a view without a window";
  EXPECT_EQ(send(&bare->ob, "rawwindsaveas"), -1);
  EXPECT_EQ(bytes(), original);
  // The view's own save writes the given file with the writer's answer.
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("saveto"), (void *)"other.zelpat",
                                           (void *)(t_ptr_int)folderId(folder.path()), (void *)0),
            0);
  EXPECT_EQ(readBack(folder.read("other.zelpat")).top, kMoved);
}

// ---- file types and the default extension

// An owner of a view that answers the file-type and save messages itself.
struct Owner {
  t_object ob;
  // Set by both file-type handlers, so the test can check that the view passes itself along.
  t_object *askedBy;
  t_atom_long flagSeen;
};

// The handlers answer 3 and 4, which are neither success nor the usual -1. A test can then tell
// that the view hands back the owner's own answer.
t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvsaveowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, t_object *view, char *ext) -> long {
                      x->askedBy = view;
                      std::strcpy(ext, ".own");
                      return 3;
                    }),
                    "getdefext", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, t_object *view, t_fourcc *type) -> long {
                      x->askedBy = view;
                      *type = fourcc("OWNT");
                      return 0;
                    }),
                    "getdeftype", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, t_atom_long *flag) -> long {
                      // Notes the flag as it stood when the owner was asked, which shows the order
                      // of the view's steps. A missing flag is noted as -1.
                      x->flagSeen = flag ? *flag : -1;
                      return 4;
                    }),
                    "rawsave", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class FileTypes : public Saving {
 protected:
  // An empty document of a class name space, read as the loader of that
  // name space's files reads it.
  t_object *document(const char *space) {
    // The name space also serves as the file's name, so the documents of one test do not overwrite
    // each other.
    const std::string name = std::string(space) + ".zelpat";
    if (!folder.write(name, R"({"patcher":{"boxes":[],"lines":[]}})")) return nullptr;
    t_object *p = jpatcher_load_namespace(name.c_str(), folderId(folder.path()), 0, nullptr, gensym(space));
    if (p) patchers_.push_back(p);
    return p;
  }
  // A patcher as the old text format's reader makes one: from the creation
  // numbers, then told the file it came from.
  t_object *oldFormat(const char *from) {
    t_atom numbers[4];
    // Gives 50, 50, 300, 300.
    for (int i = 0; i < 4; ++i) atom_setlong(&numbers[i], i < 2 ? 50 : 300);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 4, numbers));
    if (!p) return nullptr;
    patchers_.push_back(p);
    // The patcher was not loaded from a file, so it has to be told its name and folder. The
    // default extension depends on that name.
    object_method(p, gensym("filename"), gensym(from), (void *)(t_ptr_int)folderId(folder.path()));
    return p;
  }
  static std::string defext(t_patcherview *v) {
    char ext[16];
    // Filled with x so that the terminator found in the result is one the view wrote.
    std::memset(ext, 'x', sizeof ext);
    // A null result is the number 0 and means success; anything else is turned into a text that no
    // expected extension equals.
    if (object_method(&v->ob, gensym("getdefext"), ext) != nullptr) return "(failed)";
    return ext;
  }
};

TEST_F(FileTypes, OneTypeTheDocumentsOwn) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  short count = 0;
  t_fourcc *types = nullptr;
  EXPECT_EQ(object_method(&v->ob, gensym("gettypelist"), &count, &types), nullptr);
  ASSERT_EQ(count, 1);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types[0], fourcc("JSON"));
  // The view allocates the list, and the caller has to free it.
  sysmem_freeptr(types);
  t_fourcc type = 0;
  EXPECT_EQ(object_method(&v->ob, gensym("getdeftype"), &type), nullptr);
  EXPECT_EQ(type, fourcc("JSON"));
  EXPECT_EQ(defext(v), ".zelpat");
  // Without somewhere to put the count, or in the next check the extension, the message answers
  // -1.
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("gettypelist"), nullptr, &types), -1);
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("getdefext"), nullptr), -1);
}

TEST_F(FileTypes, TheDefaultExtensionFollowsTheTypeAndAnOldHelpFile) {
  // The type code follows the class name space: "xyz.abc" gives aXYZ, the first letter after the
  // dot and then the part before it in capitals. "lng.buf" with bLNG in the next test is built the
  // same way.
  fileformat_add(gensym(".xyzabc"), gensym("aXYZ"), 0, gensym("registered for this test"), gensym("patcher"));
  struct Row {
    const char *what;
    // A function and not a patcher, so each patcher is made when its own row runs.
    std::function<t_object *()> patcher;
    const char *expected;
  } rows[] = {
      {"old format read from synth.help", [&] { return oldFormat("synth.help"); }, ".zelhelp"},
      {"old format read from synth.pat", [&] { return oldFormat("synth.pat"); }, ".zelpat"},
      {"old format read from synth.HELP", [&] { return oldFormat("synth.HELP"); }, ".zelpat"},
      {"type without a registered suffix", [&] { return document("dsp.gen"); }, ".zelpat"},
      {"type with a registered suffix", [&] { return document("xyz.abc"); }, ".xyzabc"},
  };
  // Only the old format read from a lower-case ".help" name gives ".zelhelp". ".HELP" counts as an
  // ordinary patcher, and so does a type that has no suffix of its own.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    t_object *p = row.patcher();
    ASSERT_NE(p, nullptr);
    t_patcherview *v = make(p, {sym("")});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(defext(v), row.expected);
  }
}

TEST_F(FileTypes, ASuffixLongerThanTheBufferIsCutNotWrittenPast) {
  fileformat_add(gensym(".longsuffix"), gensym("bLNG"), 0, gensym("registered for this test"), gensym("patcher"));
  t_object *p = document("lng.buf");
  ASSERT_NE(p, nullptr);
  t_patcherview *v = make(p, {sym("")});
  char ext[16];
  std::memset(ext, 'x', sizeof ext);
  object_method(&v->ob, gensym("getdefext"), ext);
  // The suffix is cut to eight characters, dot included, so with its terminator it fills bytes 0
  // to 8. The loop below checks that everything from byte 9 on still holds the x put there.
  EXPECT_EQ(std::string(ext), ".longsuf");
  for (size_t i = 9; i < sizeof ext; ++i) EXPECT_EQ(ext[i], 'x') << "byte " << i;
}

TEST_F(FileTypes, AnOwnerThatAnswersIsAskedInsteadOfThePatcher) {
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  // On its own this patcher would give ".zelhelp", so ".own" can only come from the owner.
  t_object *p = oldFormat("synth.help");
  ASSERT_NE(p, nullptr);
  t_patcherview *v = make(p, {obj(owner)});
  ASSERT_NE(v, nullptr);
  char ext[16] = "";
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("getdefext"), ext), 3);
  EXPECT_STREQ(ext, ".own");
  EXPECT_EQ(owner->askedBy, &v->ob);
  t_fourcc type = 0;
  EXPECT_EQ(object_method(&v->ob, gensym("getdeftype"), &type), nullptr);
  EXPECT_EQ(type, fourcc("OWNT"));
  t_atom_long flag = 0;
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("rawsave"), &flag), 4);
  EXPECT_EQ(owner->flagSeen, 1) << "the flag is set before the owner is asked";
  // The test frees the view itself, so the fixture must forget it first. The owner goes last, as
  // the view refers to it for as long as it lives.
  forget(v);
  freeobject(&v->ob);
  freeobject(&owner->ob);
}

TEST_F(FileTypes, RawSaveWithoutAnOwnerAnswersFailureAndLeavesTheFlag) {
  t_patcherview *v = open();
  ASSERT_NE(v, nullptr);
  // A value that the view would not write itself, since it sets the flag to 1 when there is an
  // owner. Seeing 7 again shows that the flag was not touched.
  t_atom_long flag = 7;
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("rawsave"), &flag), -1);
  EXPECT_EQ(flag, 7);
}

}  // namespace
}  // namespace zel::test::view
