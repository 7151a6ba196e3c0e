// The conflict window of a patcher read from a collective, as a person
// meets it: a collective written by the kernel's writer with six entries,
// its disk copies touched and resized, compared by the merge; the window's
// rows, cells, menus, commands and life, in a real window under Xvfb; the
// user's choices read back as the entries' merge actions.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/leastforms.h"
#include "content/projects/resolveconflicts_internal.h"
#include "dataview/DataViewComponent.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/cellmenu.h"
#include "dataview/cellmenu_testing.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/collective.h"
#include "zel/fileformat.h"
#include "zel/host/collective_entries.h"
#include "zel/host/content_links.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jdataview.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"
#include "zel/service_tables.h"
#include "zel/systime.h"
#include "zel/zel.h"

namespace {

namespace fs = std::filesystem;
namespace rc = zel::projects::conflicts;
namespace ui = zel::test::ui;
using zel::files::fourcc;
using zel::test::TempFolder;

t_symbol *sym(const char *s) { return gensym(s); }
// Packs the first four characters with the first one in the highest byte, so "WAVE" gives
// 0x57415645. The casts to unsigned char keep a character above 127 from spreading its sign bit
// into the other bytes. The text must have at least four characters.
t_fourcc code(const char *s) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}
// The data view's messages carry a row as a pointer-sized value, so the number itself is put in
// the pointer and nothing is pointed at. Conflict rows count from 1.
void *rowOf(long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

// Seconds since 1904 of two fixed instants, the second later.
constexpr t_ptr_uint kStored = 3800000000u;
// Exactly 86400 seconds, one day, after kStored.
constexpr t_ptr_uint kLater = 3800086400u;

const char *kPatcherText = "{\"patcher\":{\"rect\":[50.0,50.0,300.0,200.0],\"boxes\":[],\"lines\":[]}}";

// The static initialiser runs its body once per process, however many tests call this. The
// environment is set first, because the start-up calls after it look up folders and settings.
void startWorld() {
  static bool started = [] {
    // Static, so the home folder outlives the single run of this initialiser and is still there
    // for each later test.
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    fs::create_directories(home.path() + "/app");
    // An empty file is enough here: the next call gives its path as the program's, and this
    // function does not run it.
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
    xpcoll_init();
    // The media files' types, as the program's file kinds give them.
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("Wave"), nullptr);
    fileformat_add(gensym(".aif"), gensym("AIFF"), 0, gensym("AIFF"), nullptr);
    return true;
  }();
  (void)started;
}

// Runs the queued handlers, lets the user interface work, then runs the handlers again, because
// the pumping may have queued more. The limit of 1000 ends the loop even if a handler keeps
// queueing itself.
void drain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
}

// Records what reaches the recent files.
class RecentRecorder : public zel::DefaultZelpatcherInterface {
 public:
  // Puts itself in place of the current interface and remembers the old one, which the destructor
  // puts back. Recorders that overlap must therefore end in the reverse order of their making.
  RecentRecorder() : previous_(zel::zelpatcher_get_interface()) { zelpatcher_set_interface(this); }
  ~RecentRecorder() { zelpatcher_set_interface(previous_); }
  void recent_add(const char *name, short path, t_fourcc type, short) override {
    added.push_back({name ? name : "", path, type});
  }
  struct Added {
    std::string name;
    short path;
    t_fourcc type;
  };
  std::vector<Added> added;

 private:
  zelpatcher_interface *previous_;
};

// Searches depth first, beginning with the component itself, and returns the first match or null.
template <class T>
T *findIn(juce::Component &c) {
  if (auto *t = dynamic_cast<T *>(&c)) return t;
  for (auto *child : c.getChildren())
    if (T *t = findIn<T>(*child)) return t;
  return nullptr;
}

// Several windows may hold a data view, so the component is recognised by the data view it shows.
// In each window just the first DataViewComponent found is compared. Null means that no window
// shows it yet, so callers poll for it.
DataViewComponent *componentOf(t_object *dv) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i) {
    auto *w = juce::TopLevelWindow::getTopLevelWindow(i);
    if (auto *c = w ? findIn<DataViewComponent>(*w) : nullptr; c && c->getDataView() == dv) return c;
  }
  return nullptr;
}

juce::TopLevelWindow *windowNamed(const juce::String &name) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == name) return w;
  return nullptr;
}

// The file manager as the window reaches it: a "gdbus" first on PATH that
// writes its arguments, one a line, to "call" beside itself.
class FileManagerRecorder {
 public:
  FileManagerRecorder() {
    // The script writes to "call.tmp" and renames it at the end. A rename appears as one step, so
    // once "call" exists it holds all the arguments and the reader cannot meet a half-written
    // list.
    bin_.write("gdbus", "#!/bin/sh\nf=\"$(dirname \"$0\")/call\"\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$f.tmp\"; done\nmv \"$f.tmp\" \"$f\"\n");
    // Without the execute permission the search along PATH would pass this file over.
    fs::permissions(bin_.file("gdbus"), fs::perms::owner_all);
    const char *old = std::getenv("PATH");
    old_ = old ? old : "";
    // The old PATH stays behind the new folder, because the script itself still needs dirname and
    // mv.
    setenv("PATH", (bin_.path() + ":" + old_).c_str(), 1);
  }
  ~FileManagerRecorder() { setenv("PATH", old_.c_str(), 1); }
  // The arguments of the call, waiting up to two seconds; empty for none.
  std::vector<std::string> call(int waitMs = 2000) {
    // Pumps the user interface between looks, so work that is still queued can go on and make the
    // call. With waitMs 300 it looks 16 times, 20 ms apart.
    for (int waited = 0; waited <= waitMs; waited += 20) {
      if (bin_.exists("call")) {
        std::vector<std::string> out;
        std::ifstream in(bin_.file("call"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
      }
      ui::pump(20);
    }
    return {};
  }

 private:
  TempFolder bin_;
  std::string old_;
};

// One entry of the test collective: its name, type and stored bytes.
struct StoredEntry {
  // The order of the list is the order of the collective's directory, and the conflict rows follow
  // it. A test that expects a name in a certain row depends on it.
  const char *name;
  const char *type;
  std::string bytes;
};

// The six entries in directory order; what their disk copies become is
// set by each test's disk() calls.
const std::vector<StoredEntry> kEntries = {
    {"main.zelpat", "JSON", kPatcherText},
    {"kick.wav", "WAVE", std::string(1500, 'k')},
    {"snare.aif", "AIFF", std::string(300, 's')},
    {"filter.zlo", "iLaX", std::string(200, 'p')},
    {"notes.txt", "TEXT", "some notes"},
    {"gone.txt", "TEXT", "not on disk"},
};

class ResolveConflicts : public ::testing::Test {
 protected:
  void SetUp() override {
    startWorld();
    // Clears work left over from an earlier test before this one makes anything.
    drain();
    fs::create_directories(root.path() + "/coll");
    fs::create_directories(root.path() + "/disk");
    collFolder = folderId(root.path() + "/coll");
    diskFolder = folderId(root.path() + "/disk");
    ASSERT_NE(collFolder, 0);
    ASSERT_NE(diskFolder, 0);
    // Replaces the pop-up: the hook records the item texts and returns menuAnswer at once, so no
    // menu waits for a person. It captures this fixture and therefore has to be removed in
    // TearDown. An answer of 0 is what JUCE gives for a menu closed without a choice.
    zel::dataview::setCellMenuHook([this](const juce::PopupMenu &m, const juce::PopupMenu::Options &) {
      menuLines.clear();
      for (juce::PopupMenu::MenuItemIterator it(m); it.next();) menuLines.push_back(it.getItem().text.toStdString());
      return menuAnswer;
    });
  }

  // Removes the hook first, then frees the patchers, last made first, and the windows opened by
  // double clicks. The collective is released after those that use it, and the final drain lets
  // deferred deletions finish.
  void TearDown() override {
    zel::dataview::setCellMenuHook(nullptr);
    for (auto it = patchers.rbegin(); it != patchers.rend(); ++it) freeobject(*it);
    patchers.clear();
    for (t_object *w : loaded) freeobject(w);
    loaded.clear();
    // Balances the xpcoll_reference() in openCollective().
    if (coll) xpcoll_dereference(coll);
    coll = nullptr;
    drain();
  }

  static short folderId(const std::string &folder) {
    short id = 0;
    char name[MAX_PATH_CHARS] = "";
    // For a folder the name part comes back empty. A name left over means that the last part was
    // not taken as a folder, and the answer is 0, which SetUp treats as failure.
    if (path_frompathname(folder.c_str(), &id, name) != 0 || name[0]) return 0;
    return id;
  }

  // A disk copy of an entry: its bytes (the stored ones plus extra) and
  // modification time.
  void disk(const char *name, const std::string &extra, t_ptr_uint date) {
    std::string bytes;
    // A name that is not among the entries leaves the stored part empty, so the file would hold
    // just the extra bytes.
    for (const StoredEntry &s : kEntries)
      if (std::strcmp(s.name, name) == 0) bytes = s.bytes;
    // The stream is a temporary and closes at the end of this statement. The date can be set after
    // that without a later write replacing it.
    std::ofstream(root.path() + "/disk/" + name, std::ios::binary) << bytes << extra;
    ASSERT_EQ(path_setfilemoddate(name, diskFolder, date), 0);
  }

  // Writes the collective, opens it and compares its entries with the disk
  // copies (found through the default folder).
  void openCollective() {
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("song.zlf", collFolder, &w), 0);
    for (const StoredEntry &s : kEntries) {
      // The handle is made and freed here for each entry; after adding, this helper still has to
      // release it.
      t_handle h = sysmem_newhandle((t_ptr_size)s.bytes.size());
      std::memcpy(*h, s.bytes.data(), s.bytes.size());
      ASSERT_NE(xpcoll_addhandle(w, h, s.name, code(s.type), 0, 0, 0, kStored),
                nullptr);
      sysmem_freehandle(h);
    }
    // Writing is finished and the writer freed before the same file is opened for reading.
    xpcoll_endwrite(w);
    xpcoll_free(w);
    coll = xpcoll_open("song.zlf", collFolder, fourcc("zl@c"), 0, 0, nullptr);
    ASSERT_NE(coll, nullptr);
    xpcoll_reference(coll);
    // Must come before the merge, which finds the disk copies through the default folder.
    path_setdefault(diskFolder, 0);
    // The comparison is made at this moment. A file changed later does not alter the conflicts
    // until this is called again, as the refresh test does.
    xpcoll_initmerge(coll, 0);
  }

  // The usual world: the patcher and the kick changed on disk later, the
  // notes grown at the same time, the snare as stored, the plug-in grown
  // at the same time, the last entry missing.
  void usualWorld() {
    // The conflicts come out as row 1 main.zelpat, row 2 kick.wav and row 3 notes.txt, the numbers
    // used throughout the tests below.
    disk("main.zelpat", "  ", kLater);
    disk("kick.wav", "", kLater);
    disk("snare.aif", "", kStored);
    disk("filter.zlo", "more", kStored);
    disk("notes.txt", " and more", kStored);
    openCollective();
  }

  t_object *owner(const char *name = "song") {
    auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, sym("jpatcher"), 0, nullptr));
    if (!p) return nullptr;
    // Listed at once, so TearDown frees the patcher even when the test stops early. A test that
    // frees it itself has to take it off the list first.
    patchers.push_back(p);
    object_method(p, sym("setname"), sym(name));
    // If openCollective() has not run, coll is null and the patcher is left without a collective,
    // which is how the test of an empty table gets its owner.
    if (coll) object_attr_setobj(p, sym("collective"), reinterpret_cast<t_object *>(coll));
    return p;
  }

  // Sends the same message for a first and a repeated opening, then asks for the patcher's
  // controller. The result is null when there is none.
  t_object *open(t_object *p) {
    object_method(p, sym("resolveconflicts"));
    return rc::editorOf(p);
  }

  static t_object *viewer(t_object *controller) { return rc::viewerOf(controller); }

  static std::string text(t_object *v, const char *column, long row, long size = 512) {
    // Filled with '#' and measured with a bound, so a cell that wrote nothing comes back as a run
    // of '#', and not as the empty text that the tests expect from an unknown row.
    std::vector<char> buffer((size_t)std::max(size, 1L), '#');
    object_method(v, sym("getcelltext"), sym(column), rowOf(row), buffer.data(), (void *)(t_ptr_int)size);
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  }

  static std::vector<std::string> menu(t_object *v, const char *column, long row) {
    t_atom atoms[16];
    // count goes in as the room in atoms, 16, and comes back as the number of items.
    t_atom_long count = 16, ticked = -1;
    char *enabled = nullptr;
    object_method(v, sym("getcellmenu"), sym(column), rowOf(row), &count, atoms, &enabled, &ticked);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < count; ++i)
      out.push_back(std::string(atom_getsym(&atoms[i])->s_name) + (enabled && enabled[i] ? "" : " disabled"));
    // The array of enabled flags is allocated by the answering object and released here. If none
    // is given, each item is reported as disabled.
    if (enabled) sysmem_freeptr(enabled);
    return out;
  }

  static long value(t_object *v, const char *column, long row, t_atom_long *count) {
    t_atom a;
    // A mark that no real index equals, so a test can tell an untouched atom from a value of 0.
    atom_setlong(&a, -99);
    *count = 1;
    object_method(v, sym("getcellvalue"), sym(column), rowOf(row), count, &a);
    return (long)atom_getlong(&a);
  }

  static bool red(t_object *v, long row) {
    // Starts as opaque black, so a cell that does not answer counts as not red.
    t_jrgba c{0, 0, 0, 1};
    object_method(v, sym("getcelltextcolor"), sym("action"), rowOf(row), &c);
    return c.red == 1 && c.green == 0 && c.blue == 0 && c.alpha == 1;
  }

  static long style(t_object *v, long row) {
    t_atom_long s = 0, second = 0;
    object_method(v, sym("getcelltextstyle"), sym("action"), rowOf(row), &s, &second);
    return (long)s;
  }

  // Sends the choice straight to the box without opening a menu. The index is the place in the
  // menu from 0: 0 for no action, 1 for the device version, 2 for the disk version. The 1 passed
  // before the atom is the number of atoms.
  static void choose(t_object *v, long row, long index) {
    t_atom a;
    atom_setlong(&a, index);
    object_method(v, sym("action_setvalue"), sym("action"), rowOf(row), (void *)1, &a);
  }

  t_xpcentry *entry(const char *name) { return xpcoll_getnamedentry(coll, sym(name)); }

  static std::vector<double> rectOf(t_object *patcher) {
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    // Called with no memory of its own, so the attribute call allocates the atoms, and they are
    // freed below. A failure gives an empty list.
    if (object_attr_getvalueof(patcher, sym("rect"), &ac, &av) == KERR_NONE)
      for (long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    if (av) sysmem_freeptr(av);
    return out;
  }

  TempFolder root;
  short collFolder = 0, diskFolder = 0;
  t_xpcoll *coll = nullptr;
  std::vector<t_object *> patchers, loaded;
  std::vector<std::string> menuLines;
  int menuAnswer = 0;
};

// ---- what counts as a conflict

TEST_F(ResolveConflicts, OnlyChangedDatesOrSizesOfNonPlugInsConflictInEntryOrder) {
  usualWorld();
  // The plug-in was compared: same time, other size.
  zel::collective::EntryInfo plugin{};
  ASSERT_TRUE(zel::collective::entryInfo(entry("filter.zlo"), &plugin));
  EXPECT_EQ(plugin.diskmoddate, plugin.moddate);
  // The stored plug-in has 200 bytes and its disk copy 204. It was compared and differs, so its
  // absence from the rows comes from its type and not from a missed file.
  EXPECT_NE(plugin.disksize, plugin.size);
  zel::collective::EntryInfo gone{};
  ASSERT_TRUE(zel::collective::entryInfo(entry("gone.txt"), &gone));
  // A date of 0 marks an entry with no disk copy. Such an entry is not a conflict either.
  EXPECT_EQ(gone.diskmoddate, 0u);

  // main.zelpat and kick.wav count because of their later date. notes.txt has the stored date but
  // grew from 10 to 19 bytes.
  EXPECT_EQ(xpcoll_numconflicts(coll), 3);
  t_object *x = open(owner());
  ASSERT_NE(x, nullptr);
  t_object *v = viewer(x);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(text(v, "name", 1), "main.zelpat");
  EXPECT_EQ(text(v, "name", 2), "kick.wav");
  EXPECT_EQ(text(v, "name", 3), "notes.txt");
  EXPECT_EQ(jdataview_getnumrows(rc::dataviewOf(x)), 3);
}

TEST_F(ResolveConflicts, ARowBeyondTheConflictsYieldsNothing) {
  usualWorld();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // Just below the first row, just past the last of three, and far beyond it.
  for (long row : {0L, 4L, 40L}) {
    for (const char *column : {"name", "device", "action", "disk"}) EXPECT_EQ(text(v, column, row), "") << row;
    EXPECT_TRUE(menu(v, "action", row).empty());
    t_atom_long count = 0;
    const long got = value(v, "action", row, &count);
    // A row that does not exist sets the count to 0 and leaves the atom alone, so the -99 put in
    // by value() is still there.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(got, -99);
    EXPECT_FALSE(red(v, row));
    EXPECT_EQ(style(v, row), 0);
  }
}

TEST_F(ResolveConflicts, APatcherWithoutCollectiveShowsNoRows) {
  t_object *x = open(owner());
  ASSERT_NE(x, nullptr);
  ASSERT_NE(rc::dataviewOf(x), nullptr);
  EXPECT_EQ(jdataview_getnumrows(rc::dataviewOf(x)), 0);
  EXPECT_EQ(text(viewer(x), "name", 1), "");
}

TEST_F(ResolveConflicts, WithoutTheDataViewTheWindowHasNoTable) {
  usualWorld();
  const zel::content::links::DataviewCalls *kept = zel::content::links::set_dataview_calls(nullptr);
  t_object *p = owner();
  t_object *x = open(p);
  // Put back before the first assertion, because a failing ASSERT returns from the test and would
  // leave the tests after it without their data views.
  zel::content::links::set_dataview_calls(kept);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(rc::dataviewOf(x), nullptr);
  ASSERT_NE(viewer(x), nullptr);
  // There is no table to refresh, so this checks that the command copes with a missing data view.
  object_method(x, sym("refreshconflicts"));
  // The cells still answer from the collective.
  EXPECT_EQ(text(viewer(x), "name", 2), "kick.wav");
}

TEST_F(ResolveConflicts, AMenuWithoutRoomForItsThreeItemsGivesNone) {
  usualWorld();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // Room for two where the menu has three items. The answer is no menu at all, not the first two
  // items, and no array of flags that a caller would have to free.
  t_atom atoms[2];
  t_atom_long count = 2, ticked = -1;
  char *enabled = nullptr;
  object_method(v, sym("getcellmenu"), sym("action"), rowOf(1), &count, atoms, &enabled, &ticked);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(enabled, nullptr);
}

// ---- cells

TEST_F(ResolveConflicts, VersionTextsGiveTheDateThenTheSizeInItsUnit) {
  // The expected date is produced by the same formatting call, because the relative form can
  // depend on the current day and so cannot be written out here.
  t_datetime d{};
  systime_secondstodate(kStored, &d);
  char when[128];
  sysdateformat_formatdatetime(&d, sysdateformat_relative, nullptr, when, sizeof when);
  const std::string date = when;
  ASSERT_FALSE(date.empty());
  const struct {
    t_ptr_uint size;
    const char *type;
    std::string suffix;
  } cases[] = {
      {0, "TEXT", " - 0 bytes"},        {1023, "TEXT", " - 1023 bytes"},   {1024, "TEXT", " - 1 KB"},
      {1048575, "WAVE", " - 1023 KB"},  {1048576, "WAVE", " - 1 MB"},      {5 * 1048576 + 7, "JSON", " - 5 MB"},
      {1048576, "iLaX", ""},
  };
  // Sizes are cut down to whole units, not rounded: 1048575 bytes is one short of 1 MB and reads
  // 1023 KB, and 5 MB plus 7 bytes reads 5 MB. The plug-in type "iLaX" shows the date without a
  // size.
  for (const auto &c : cases)
    EXPECT_EQ(rc::versionText(code(c.type), kStored, c.size), date + c.suffix)
        << c.size << " " << c.type;
}

TEST_F(ResolveConflicts, TheVersionCellsShowTheStoredAndTheDiskCopies) {
  usualWorld();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // kick.wav: 1500 stored bytes, the same on disk a day later.
  EXPECT_EQ(text(v, "device", 2), rc::versionText(fourcc("WAVE"), kStored, 1500));
  EXPECT_EQ(text(v, "disk", 2), rc::versionText(fourcc("WAVE"), kLater, 1500));
  EXPECT_NE(text(v, "device", 2), text(v, "disk", 2));
  EXPECT_EQ(text(v, "disk", 3), rc::versionText(fourcc("TEXT"), kStored, std::strlen("some notes and more")));
}

TEST_F(ResolveConflicts, CellTextsAreCutAtACharacterBoundaryAndEnded) {
  const std::string name = "caf\xC3\xA9.txt";  // the é takes bytes 3 and 4
  const struct {
    long size;
    std::string want;
  } cases[] = {{1, ""}, {4, "caf"}, {5, "caf"}, {6, "caf\xC3\xA9"}, {9, "caf\xC3\xA9.tx"}, {64, name}};
  for (const auto &c : cases) {
    std::vector<char> buffer(70, '#');
    rc::copyCut(buffer.data(), c.size, name.c_str());
    EXPECT_EQ(std::string(buffer.data()), c.want) << c.size;
    EXPECT_EQ(buffer[(size_t)c.size], '#') << "nothing written past the buffer";
  }
  char untouched = '#';
  // With size 0 there is no room even for the ending zero, so nothing may be written.
  rc::copyCut(&untouched, 0, name.c_str());
  EXPECT_EQ(untouched, '#');
}

TEST_F(ResolveConflicts, TheNameCellIsCutToTheBuffer) {
  usualWorld();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // Five bytes hold "kick" and the ending zero.
  EXPECT_EQ(text(v, "name", 2, 5), "kick");
}

TEST_F(ResolveConflicts, TheActionCellFollowsTheMergeAction) {
  usualWorld();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  t_xpcentry *kick = entry("kick.wav");
  const struct {
    long action;
    std::string text;
    bool red;
    long style, index;
  } cases[] = {
      {0, "Choose...", true, 1, 0},
      {1, "Choose...", true, 1, 0},
      {2, "\xE2\x86\x90 Use Device Version", false, 0, 1},
      {3, "Use Disk Version \xE2\x86\x92", false, 0, 2},
  };
  // Merge actions 0 and 1 both read as not chosen yet: red, style 1, menu index 0. From 2 on the
  // menu index is the action less one.
  for (const auto &c : cases) {
    // Set on the entry itself with no refresh after it, so the checks below show that the cells
    // read the entry each time they are asked.
    xpcentry_setmergeaction(kick, c.action);
    EXPECT_EQ(text(v, "action", 2), c.text) << c.action;
    EXPECT_EQ(red(v, 2), c.red) << c.action;
    EXPECT_EQ(style(v, 2), c.style) << c.action;
    t_atom_long count = 0;
    EXPECT_EQ(value(v, "action", 2, &count), c.index) << c.action;
    EXPECT_EQ(count, 1);
  }
  // Other columns have no value, colour or menu.
  t_atom_long count = 0;
  value(v, "name", 2, &count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(menu(v, "device", 2).empty());
}

TEST_F(ResolveConflicts, TheMenuNamesTheNewerVersion) {
  disk("main.zelpat", "", kStored - 100);  // the disk copy is older
  disk("kick.wav", "", kLater);            // the disk copy is newer
  // These two are the only disk copies made here, so they are the two conflicts, in rows 1 and 2.
  // The stored date is kStored for both, so the words Newer and Older swap between the rows.
  openCollective();
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(text(v, "name", 1), "main.zelpat");
  EXPECT_EQ(menu(v, "action", 1), (std::vector<std::string>{"No Action", "\xE2\x86\x90 Use (Newer) Device Version",
                                                            "Use (Older) Disk Version \xE2\x86\x92"}));
  EXPECT_EQ(menu(v, "action", 2), (std::vector<std::string>{"No Action", "\xE2\x86\x90 Use (Older) Device Version",
                                                            "Use (Newer) Disk Version \xE2\x86\x92"}));
}

TEST_F(ResolveConflicts, ChoosingStoresTheMergeActionAndKeepsTheConflicts) {
  usualWorld();
  t_object *x = open(owner());
  t_object *v = viewer(x);
  ASSERT_NE(v, nullptr);
  t_xpcentry *notes = entry("notes.txt");
  const struct {
    // The order of the cases matters. Index 2 stores action 3 and index 1 stores 2; then 7 and -1
    // lie outside the menu and must leave that 2 in place. Index 0 stores 0, not 1.
    long index, action;
  } cases[] = {{2, 3}, {1, 2}, {7, 2}, {-1, 2}, {0, 0}};
  for (const auto &c : cases) {
    choose(v, 3, c.index);
    EXPECT_EQ(xpcentry_mergeaction(notes), c.action) << c.index;
    EXPECT_EQ(xpcoll_numconflicts(coll), 3) << c.index;
  }
  EXPECT_EQ(text(v, "action", 3), "Choose...");
  EXPECT_TRUE(red(v, 3));
  // A choice has to survive a refresh, and a row whose action is chosen stays in the table.
  choose(v, 3, 2);
  object_method(x, sym("refreshconflicts"));
  EXPECT_EQ(jdataview_getnumrows(rc::dataviewOf(x)), 3);
  EXPECT_EQ(xpcentry_mergeaction(notes), 3);
}

TEST_F(ResolveConflicts, TheBoxFollowsItsContainer) {
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // The box keeps its top left corner and fills the rest of the container: 500 - 30 = 470 wide and
  // 300 - 20 = 280 high.
  t_pt place{30, 20};
  jbox_set_patching_position(v, &place);
  double w = 0, h = 0;
  const long answer = (long)(t_ptr_int)object_method(v, sym("containersizechange"), &w, &h, (void *)1, (void *)1,
                                                      500.0, 300.0);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(w, 470);
  EXPECT_EQ(h, 280);
  t_rect r{};
  jbox_get_patching_rect(v, &r);
  EXPECT_EQ(r.width, 470);
  EXPECT_EQ(r.height, 280);
}

// ---- the window

TEST_F(ResolveConflicts, OpeningTwiceShowsTheSameWindowTitledWithTheName) {
  usualWorld();
  // Quotes and an "@rect" in the name would upset a title that was put unescaped into a text of
  // box arguments. The title must come out whole, and the window's rectangle must stay at its
  // usual numbers.
  const char *name = "my \"song\" @rect 1 2";
  t_object *p = owner(name);
  t_object *x = open(p);
  ASSERT_NE(x, nullptr);
  t_object *w = rc::windowOf(x);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(open(p), x);
  EXPECT_EQ(rc::windowOf(x), w);
  EXPECT_STREQ(object_attr_getsym(w, sym("title"))->s_name, "my \"song\" @rect 1 2 Conflicts");
  EXPECT_EQ(rectOf(w), (std::vector<double>{200, 100, 660, 380}));
  EXPECT_EQ(object_attr_getlong(w, sym("locked")), 1);
  t_object *view = jpatcher_get_firstview(w);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(object_attr_getobj(view, sym("owner")), x) << "the window's commands reach the controller";
  // The window on the desktop is looked up after the queued work has run.
  drain();
  EXPECT_NE(windowNamed(juce::String::fromUTF8("my \"song\" @rect 1 2 Conflicts")), nullptr);
}

TEST_F(ResolveConflicts, ClosingStoresTheRectangleForTheNextWindow) {
  usualWorld();
  t_object *p = owner();
  t_object *x = open(p);
  ASSERT_NE(x, nullptr);
  t_object *w = rc::windowOf(x);
  t_atom r[4];
  atom_setfloat(&r[0], 240);
  atom_setfloat(&r[1], 130);
  atom_setfloat(&r[2], 700);
  atom_setfloat(&r[3], 420);
  object_attr_setvalueof(w, sym("rect"), 4, r);
  // Read back from the window, so the later comparison is with the rectangle the window really
  // had.
  const std::vector<double> moved = rectOf(w);
  ASSERT_EQ(moved.size(), 4u);
  // Frees the window as closing it would. The controller goes with it, so x and w must not be used
  // after this line.
  freeobject(w);
  drain();
  EXPECT_EQ(rc::editorOf(p), nullptr) << "the controller went with its window";
  // A new controller and a new window for the same patcher. The rectangle they start with has
  // outlived the first pair.
  t_object *again = open(p);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(rectOf(rc::windowOf(again)), moved);
}

TEST_F(ResolveConflicts, FreeingTheOwnerFreesTheControllerAndTheWindow) {
  usualWorld();
  t_object *p = owner();
  t_object *x = open(p);
  ASSERT_NE(x, nullptr);
  drain();
  ASSERT_NE(windowNamed("song Conflicts"), nullptr);
  // Taken off the list before it is freed here, or TearDown would free it a second time.
  patchers.clear();
  freeobject(p);
  drain();
  // Looked for by its title, because x went with its owner and can no longer be asked for its
  // window.
  EXPECT_EQ(windowNamed("song Conflicts"), nullptr);
}

TEST_F(ResolveConflicts, ListConflictsPostsOneLineEach) {
  usualWorld();
  t_object *x = open(owner());
  ASSERT_NE(x, nullptr);
  // Made after the window is open, so it collects what the command posts and not what opening may
  // have posted.
  zel::test::TestConsole console;
  EXPECT_TRUE(object_commandenabled(x, sym("listconflicts")));
  object_method(x, sym("listconflicts"));
  std::vector<std::string> lines;
  for (const auto &l : console.lines()) lines.push_back(l.text);
  const std::string kick = "conflict 2: kick.wav: device (" + rc::versionText(fourcc("WAVE"), kStored, 1500) +
                           "), disk (" + rc::versionText(fourcc("WAVE"), kLater, 1500) + ")";
  // An ASSERT, because the lines are indexed below and the test must stop if there are fewer.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], kick);
  // Searching backwards from position 0 can match just at the start, so this tests the beginning
  // of the line.
  EXPECT_EQ(lines[0].rfind("conflict 1: main.zelpat: device (", 0), 0u);
}

TEST_F(ResolveConflicts, RefreshAddsAndDeletesRowsToMatchTheConflicts) {
  usualWorld();
  t_object *x = open(owner());
  t_object *dv = rc::dataviewOf(x);
  ASSERT_NE(dv, nullptr);
  ASSERT_EQ(jdataview_getnumrows(dv), 3);
  // The snare changes on disk too.
  disk("snare.aif", "x", kStored);
  // The new comparison changes the number of conflicts, but the table keeps its old rows until
  // refreshconflicts is sent.
  xpcoll_initmerge(coll, 0);
  ASSERT_EQ(xpcoll_numconflicts(coll), 4);
  object_method(x, sym("refreshconflicts"));
  EXPECT_EQ(jdataview_getnumrows(dv), 4);
  // The snare stands between the kick and the notes in the directory, so it takes row 3 and the
  // notes move to row 4. A new conflict is not simply added at the end.
  EXPECT_EQ(text(viewer(x), "name", 3), "snare.aif");
  // Everything back as stored but the kick.
  disk("main.zelpat", "", kStored);
  disk("snare.aif", "", kStored);
  disk("notes.txt", "", kStored);
  // The kick's disk copy still has its later date from usualWorld(), so it is the one conflict
  // left and becomes row 1.
  xpcoll_initmerge(coll, 0);
  ASSERT_EQ(xpcoll_numconflicts(coll), 1);
  object_method(x, sym("refreshconflicts"));
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(text(viewer(x), "name", 1), "kick.wav");
}

TEST_F(ResolveConflicts, RevealInFinderNeedsASelectedRowAndShowsItsDiskFile) {
  usualWorld();
  t_object *x = open(owner());
  t_object *dv = rc::dataviewOf(x);
  ASSERT_NE(dv, nullptr);
  drain();
  EXPECT_FALSE(object_commandenabled(x, sym("revealinfinder")));
  {
    // In a block of its own, so PATH is restored and the folder gone before the second recorder is
    // made. The shorter wait is enough to see that no call comes.
    FileManagerRecorder files;
    object_method(x, sym("revealinfinder"));
    EXPECT_TRUE(files.call(300).empty());
  }
  // Row 2 is kick.wav. Selecting a row is what enables the command.
  jdataview_selectcell(dv, sym("name"), rowOf(2));
  drain();
  EXPECT_TRUE(object_commandenabled(x, sym("revealinfinder")));
  t_atom_long handled = 0;
  EXPECT_EQ(object_method(x, sym("updatecommand"), sym("revealinfinder"), &handled), (void *)1);
  EXPECT_EQ(handled, 1);
  FileManagerRecorder files;
  object_method(x, sym("revealinfinder"));
  const std::vector<std::string> call = files.call();
  ASSERT_FALSE(call.empty());
  // Symbolic links in the temporary folder's path are resolved, so the text equals the real path
  // that is handed over.
  const std::string uri = "file://" + fs::weakly_canonical(root.path() + "/disk/kick.wav").string();
  // The address arrives as one argument in the written form gdbus uses for a list of strings,
  // square brackets around a quoted text.
  EXPECT_NE(std::find(call.begin(), call.end(), "['" + uri + "']"), call.end()) << call.size();
}

TEST_F(ResolveConflicts, DoubleClicksOpenTheDeviceOrTheDiskVersion) {
  usualWorld();
  RecentRecorder recent;
  t_object *v = viewer(open(owner()));
  ASSERT_NE(v, nullptr);
  // Both versions carry the same file name, so their windows are told apart by folder id: the
  // collective's own for the device version, diskFolder for the disk version.
  const short volume = xpcoll_getvol(coll);
  for (const char *column : {"name", "action"}) {
    object_method(v, sym("doubleclick"), sym(column), rowOf(1));
    EXPECT_EQ(loader_findtoplevelwindow("main.zelpat", volume), nullptr) << column;
    EXPECT_EQ(loader_findtoplevelwindow("main.zelpat", diskFolder), nullptr) << column;
  }
  object_method(v, sym("doubleclick"), sym("device"), rowOf(1));
  t_object *device = loader_findtoplevelwindow("main.zelpat", volume);
  ASSERT_NE(device, nullptr);
  // Listed so that TearDown frees it, and listed before the checks below, any of which might end
  // the test.
  loaded.push_back(device);
  EXPECT_TRUE(recent.added.empty());
  // A second double click brings the same window forward.
  object_method(v, sym("doubleclick"), sym("device"), rowOf(1));
  EXPECT_EQ(loader_findtoplevelwindow("main.zelpat", volume), device);

  object_method(v, sym("doubleclick"), sym("disk"), rowOf(1));
  t_object *fromDisk = loader_findtoplevelwindow("main.zelpat", diskFolder);
  ASSERT_NE(fromDisk, nullptr);
  EXPECT_NE(fromDisk, device);
  loaded.push_back(fromDisk);
  // Opening from disk is recorded once. Opening the device version twice has recorded nothing,
  // since it is not a file a person could open again by its path.
  ASSERT_EQ(recent.added.size(), 1u);
  EXPECT_EQ(recent.added[0].name, "main.zelpat");
  EXPECT_EQ(recent.added[0].path, diskFolder);
}

// What a person sees and clicks: the four columns, the red choices, a
// menu opened in the action column and the choice stored.
TEST_F(ResolveConflicts, TheWindowShowsTheTableAndAMenuChoiceIsStored) {
  usualWorld();
  // The merge chose the device versions; the user has not chosen yet.
  for (const char *name : {"main.zelpat", "kick.wav", "notes.txt"}) xpcentry_setmergeaction(entry(name), 0);
  t_object *x = open(owner());
  t_object *dv = rc::dataviewOf(x);
  ASSERT_NE(dv, nullptr);
  DataViewComponent *c = nullptr;
  // The component appears some time after the open message, so the test pumps until a window shows
  // this data view.
  ASSERT_TRUE(ui::pumpUntil([&] { return (c = componentOf(dv)) != nullptr; }));
  juce::TableListBox *table = c->getTable();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return table->getNumRows() == 3 && table->isShowing(); }));
  ui::pump(100);
  juce::TableHeaderComponent &header = table->getHeader();
  std::vector<std::string> labels;
  for (int i = 0; i < header.getNumColumns(true); ++i)
    labels.push_back(header.getColumnName(header.getColumnIdOfIndex(i, true)).toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Name", "Device Version", "Action", "Disk Version"}));

  juce::Component *top = c->getTopLevelComponent();
  ASSERT_NE(top, nullptr);
  // The data view's id for the column is also the column's id in the JUCE table, so it can be used
  // to find a cell's place and its component.
  const int actionId = (int)jdataview_colname2id(dv, sym("action"));
  // Takes a new picture at each call and counts the strongly red pixels in one action cell. Text
  // has softened edges, so a range of reds is accepted, and the checks ask for more than 10
  // pixels, not for an exact number.
  auto reddish = [&](int row) {
    const juce::Image shot = ui::snapshot(*top);
    // The cell's place is relative to the table, while the picture is of the whole window, so the
    // rectangle is converted to the window's coordinates.
    const auto cell = top->getLocalArea(table, table->getCellPosition(actionId, row, true));
    int n = 0;
    for (int y = cell.getY(); y < cell.getBottom(); ++y)
      for (int px = cell.getX(); px < cell.getRight(); ++px) {
        const juce::Colour p = shot.getPixelAt(px, y);
        if (p.getRed() > 160 && p.getGreen() < 80 && p.getBlue() < 80) ++n;
      }
    return n;
  };
  for (int row = 0; row < 3; ++row) EXPECT_GT(reddish(row), 10) << row;
  ui::saveSnapshotIfAsked(*top, "resolveconflicts");
  if (const char *folder = std::getenv("ZEL_UI_SNAPSHOTS")) {
    const std::string cmd = std::string("import -window root '") + folder + "/resolveconflicts_screen.png' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  // JUCE counts table rows from 0, so its row 1 is the data view's row 2, kick.wav.
  auto *cell = dynamic_cast<MenuCustomComponent *>(table->getCellComponent(actionId, 1));
  ASSERT_NE(cell, nullptr);
  // Pop-up results count from 1, since 0 means that nothing was chosen. Answer 3 is therefore menu
  // index 2, which is stored as the disk version.
  menuAnswer = 3;  // the third item: the disk version
  ui::click(*cell, {10, 5});
  ASSERT_EQ(menuLines.size(), 3u);
  EXPECT_EQ(menuLines[0], "No Action");
  EXPECT_EQ(xpcentry_mergeaction(entry("kick.wav")), XPCENTRY_MERGE_USEDISK);
  ui::pump(100);
  EXPECT_EQ(reddish(1), 0) << "a chosen action is drawn in the usual colour";
  // The first row still asks for a choice, so the change reached the clicked row alone.
  EXPECT_GT(reddish(0), 10);

  // Choosing "No Action" takes the choice back: the stored action is unknown again and the cell
  // turns red once more.
  menuAnswer = 1;  // "No Action"
  ui::click(*cell, {10, 5});
  EXPECT_EQ(xpcentry_mergeaction(entry("kick.wav")), XPCENTRY_MERGE_UNKNOWN);
  ui::pump(100);
  EXPECT_GT(reddish(1), 10);
}

}  // namespace
