// The dict editor window: a dict's dictionary shown as JSON in a real text
// editor window, taken back when the window closes or the text is saved, and
// refused with an alert when it is not JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/zelapp_wind.h"
#include "kernel/core/interfaces.h"
#include "objects/data/dictobj_internal.h"
#include "patcheredit/clipboard.h"
#include "platform/alert_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "texteditor/editor/jed.h"
#include "objects/message/internals.h"
#include "zel/application.h"
#include "zel/host/method.h"
#include "zel/jwind.h"
#include "zel/preferences.h"
#include "zel/sched.h"
#include "zel/service_tables.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

namespace ui = zel::test::ui;
using zel::data::t_dictobj;

// Hears the notices of the object it is attached to.
struct Listener {
  // The header comes first, so a Listener pointer can be used where a t_object pointer is
  // expected.
  t_object ob;
  // Borrowed from the fixture and set by listen(). The notify method skips a null pointer, so a
  // notice that comes before it is set is dropped.
  std::vector<std::string> *heard;
};

// The static runs the registration on the first call and later calls return the same class. The
// kernel must be up by then, because the lambda calls class_new and gensym.
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("dicteditlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      std::string line = msg->s_name;
                      // Just for this notice is data read as a symbol, so closing the editor of
                      // ed_valid is recorded as "editor_closed ed_valid". Other notices are
                      // recorded by name alone, since their data may be of another type.
                      if (msg == gensym("editor_closed") && data) line += std::string(" ") + static_cast<t_symbol *>(data)->s_name;
                      if (x->heard) x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Each test gets real editor windows, with a hook in place of the person who would answer an
// alert. Objects made through dict() and listen() belong to the fixture and are freed in TearDown.
class DictEditor : public ::testing::Test {
 protected:
  // The order matters: the kernel comes first, then the GUI and the program's colours, then the
  // classes that the editor windows are built from, and the window interface last.
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20, [] {
      jpatcher_initclass();
      zel_internals_init();
    });
    ui::startGui();
    ASSERT_TRUE(zel::test::loadProgramColours());
    // SetUp runs for each test, but these classes are to be registered once per process, which the
    // static initialiser ensures.
    static bool once = [] {
      m_obj_init();
      jwind_initclass();
      zel::patcheredit::clipboard_initclass();
      jed_initclass();
      return true;
    }();
    (void)once;
    // Kept so that TearDown can put it back before the fixture's own window interface is
    // destroyed.
    previous = zel::get_wind_interface();
    set_wind_interface(&windows);
    // The tests look into the editor window inside this process, so the external editor must be
    // off.
    preferences_setchar("useexternaleditor", 0);
    // Records each alert and returns the fixture's answer as the number of the pressed button,
    // counted from 1. The lambda captures this, so the hook must be removed before the fixture
    // goes away.
    zel::platform::setAlertHook([this](const zel::platform::AlertRequest &r) {
      asked.push_back(r.message);
      explanations.push_back(r.explanation);
      buttons.push_back(r.buttons[0] + "|" + r.buttons[1]);
      return answer;
    });
  }
  // Dicts are freed while the alert hook and the window interface are still installed, because
  // freeing a dict closes its editor. The last made is freed first.
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) freeobject(*it);
    made.clear();
    // Listeners go after the dicts, so a notice sent while a dict is being freed still finds a
    // living object.
    for (Listener *l : listeners) freeobject(&l->ob);
    listeners.clear();
    zel::platform::setAlertHook(nullptr);
    set_wind_interface(previous);
    ui::pump(30);
  }

  // Returns null when the object can't be made. Dicts given the same name share their contents,
  // which the test of closing valid JSON relies on.
  t_dictobj *dict(const char *name) {
    t_atom a;
    atom_setsym(&a, gensym(name));
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict"), 1, &a));
    if (x) made.push_back(x);
    return reinterpret_cast<t_dictobj *>(x);
  }
  // Takes x off the list without freeing it. A test that frees a dict itself must call this first,
  // or TearDown would free it a second time.
  void forget(t_dictobj *x) { made.erase(std::remove(made.begin(), made.end(), &x->ob), made.end()); }
  // Listeners from several calls write into the same heard list, so a count taken there is the sum
  // over all of them.
  Listener *listen(t_dictobj *x) {
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    l->heard = &heard;
    object_attach_byptr_register(l, x, gensym("box"));
    listeners.push_back(l);
    return l;
  }
  // The pump afterwards lets the window's pending GUI work run before the test looks at x->editor.
  static void dblclick(t_dictobj *x) {
    object_method(x, gensym("dblclick"));
    ui::pump(60);
  }
  // The editor hands out a buffer that the caller must free, so the text is copied into a string
  // first. A null buffer gives an empty string.
  static std::string text(t_object *editor) {
    char *t = nullptr;
    object_method(editor, gensym("gettext"), &t);
    std::string out = t ? t : "";
    sysmem_freeptr(t);
    return out;
  }
  // The text typed in, as a user's edit: the editor is dirty.
  static void edit(t_object *editor, const char *t) {
    object_method(editor, gensym("settext"), (void *)t, gensym("utf-8"));
    object_attr_setchar(editor, gensym("dirty"), 1);
  }
  // Goes through the dict, not the editor. Whether x->editor is null afterwards depends on the
  // text and on the answer given to an alert, so set answer before calling.
  static void close(t_dictobj *x) {
    object_method(x, gensym("wclose"));
    ui::pump(60);
  }
  // Null when the editor hands back no component, so callers must check before they use the
  // window.
  static juce::Component *windowOf(t_object *editor) {
    juce::Component *c = nullptr;
    object_method(editor, gensym("getcomponent"), &c);
    return c ? c->getTopLevelComponent() : nullptr;
  }
  // The entries as "key=value", sorted.
  static std::string json(t_dictobj *x) {
    // Read from x on each call and not kept, since closing the editor or saving its text can
    // replace the contents.
    t_dictionary *d = x->dict;
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &n, &keys);
    std::vector<std::string> entries;
    for (long i = 0; i < n; ++i) {
      t_atom_long v = 0;
      dictionary_getlong(d, keys[i], &v);
      entries.push_back(std::string(keys[i]->s_name) + "=" + std::to_string(v));
    }
    // The key array was allocated by dictionary_getkeys and goes back with the same count.
    if (keys) dictionary_freekeys(d, n, keys);
    // Makes the result independent of key order: { "z" : 5, "y" : 6 } gives "y=6 z=5".
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string &e : entries) out += (out.empty() ? "" : " ") + e;
    return out;
  }
  bool consoleSaid(const std::string &line) {
    for (const ConsoleLine &l : console.lines())
      if (l.text.find(line) != std::string::npos) return true;
    return false;
  }

  // Must outlive its use as the installed interface, which is why it is a member and not a local
  // of SetUp.
  zelapp_wind windows;
  interface_wind *previous = nullptr;
  std::vector<t_object *> made;
  std::vector<Listener *> listeners;
  std::vector<std::string> heard, asked, explanations, buttons;
  // The alert hook reads this when an alert comes up, so a test may change it between two closes.
  int answer = 1;
  TestConsole console;
};

// A second double click must bring back the same editor and leave its text alone, even when the
// dictionary has changed in the meantime.
TEST_F(DictEditor, TwoDoubleClicksShowOneWindowWithTheTextItHad) {
  t_dictobj *x = dict("ed_twice");
  ASSERT_NE(x, nullptr);
  dictionary_appendlong(x->dict, gensym("a"), 1);
  dblclick(x);
  t_object *editor = x->editor;
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(object_attr_getsym(editor, gensym("title")), gensym("Dictionary Editor"));
  juce::Component *w = windowOf(editor);
  ASSERT_NE(w, nullptr);
  // The window may show some time after the double click, so the test pumps until it does.
  EXPECT_TRUE(ui::pumpUntil([w] { return w->isShowing(); }));
  const std::string first = text(editor);
  EXPECT_NE(first.find("\"a\" : 1"), std::string::npos) << first;
  ui::saveSnapshotIfAsked(*w, "dictionary_editor");
  // Lets a person look at the window for the given number of milliseconds. With the variable unset
  // there is no wait.
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));

  // Added behind the editor's back: had the second double click rebuilt the text, it would now
  // hold "b" and differ from first.
  dictionary_appendlong(x->dict, gensym("b"), 2);
  dblclick(x);
  EXPECT_EQ(x->editor, editor);
  EXPECT_EQ(text(editor), first);
  t_symbol *syntax = nullptr;
  object_method(x, gensym("getsyntax"), &syntax, editor);
  EXPECT_EQ(syntax, gensym(".js"));
}

TEST_F(DictEditor, ClosingValidJsonReplacesTheDictionaryAndNotifiesEveryObjectOfTheName) {
  t_dictobj *x = dict("ed_valid");
  t_dictobj *other = dict("ed_valid");
  ASSERT_NE(other, nullptr);
  dictionary_appendlong(x->dict, gensym("old"), 1);
  listen(x);
  listen(other);
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);
  edit(x->editor, R"({ "z" : 5, "y" : 6 })");
  // Drops the notices from opening and editing, so the counts below cover the close alone.
  heard.clear();
  close(x);
  EXPECT_EQ(x->editor, nullptr);
  EXPECT_TRUE(asked.empty()) << asked.front();
  EXPECT_EQ(json(x), "y=6 z=5");
  EXPECT_EQ(json(other), "y=6 z=5");
  // Two objects are listened to, so one "modified" from each makes 2. More are allowed, whereas
  // "editor_closed" must come exactly once.
  EXPECT_GE(std::count(heard.begin(), heard.end(), std::string("modified")), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string("editor_closed ed_valid")), 1);
}

// The first answer keeps the window and its text, the second gives up the text and closes. In both
// cases the dictionary keeps its entry.
TEST_F(DictEditor, InvalidJsonAsksToFixOrDiscardAndNeverReachesTheDictionary) {
  t_dictobj *x = dict("ed_invalid");
  dictionary_appendlong(x->dict, gensym("keep"), 7);
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);
  // The text stops after the colon, so it can't be parsed.
  edit(x->editor, R"({ "z" : )");
  answer = 1;  // "Stop and Fix Problem"
  close(x);
  // Has to be an ASSERT, as the second half closes this same editor again.
  ASSERT_NE(x->editor, nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Cannot Parse JSON: Please Fix The Errors");
  EXPECT_FALSE(explanations[0].empty());
  EXPECT_EQ(buttons[0], "Stop and Fix Problem|Discard Changes and Continue");
  EXPECT_EQ(json(x), "keep=7");
  // The console line belongs to the discard path: absent while the person may still fix the text,
  // present after the second close.
  EXPECT_FALSE(consoleSaid("unable to parse dictionary from the editor window"));

  answer = 2;  // "Discard Changes and Continue"
  close(x);
  EXPECT_EQ(x->editor, nullptr);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(json(x), "keep=7");
  EXPECT_TRUE(consoleSaid("unable to parse dictionary from the editor window"));
}

// Empty text doesn't bring up the JSON alert but a question with three answers: 2 leaves the
// window open, 3 closes it and keeps the old entry.
TEST_F(DictEditor, AnEmptiedTextGetsTheUsualSaveQuestion) {
  t_dictobj *x = dict("ed_empty");
  dictionary_appendlong(x->dict, gensym("keep"), 3);
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);
  edit(x->editor, "");
  answer = 2;  // "Cancel"
  close(x);
  ASSERT_EQ(asked.size(), 1u);
  // rfind from position 0 tests for a prefix, so the rest of the message is free to vary.
  EXPECT_EQ(asked[0].rfind("Save changes to", 0), 0u) << asked[0];
  EXPECT_NE(x->editor, nullptr);
  answer = 3;  // "Don't Save"
  close(x);
  EXPECT_EQ(x->editor, nullptr);
  EXPECT_EQ(json(x), "keep=3");
}

// A save passes the text through the dictionary first. Refused text leaves no file and no
// remembered path; accepted text updates the dictionary and sets both filePath and watcher.
TEST_F(DictEditor, SavingTheTextToAFileRemembersAndWatchesItAndWriteagainWritesThere) {
  TempFolder folder;
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  t_dictobj *x = dict("ed_file");
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);

  // Not JSON: nothing is written and the dictionary stays.
  edit(x->editor, "{ nope");
  answer = 1;
  // The untyped call passes pointer-sized arguments, so the short path number is widened to an
  // integer of that size before the cast.
  object_method(x->editor, gensym("saveto"), (void *)"bad.json", (void *)(t_ptr_int)path);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/bad.json"));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(x->filePath, nullptr);

  edit(x->editor, R"({ "n" : 4 })");
  object_method(x->editor, gensym("saveto"), (void *)"kept.json", (void *)(t_ptr_int)path);
  EXPECT_EQ(json(x), "n=4");
  ASSERT_NE(x->filePath, nullptr);
  EXPECT_NE(std::string(x->filePath->s_name).find("kept.json"), std::string::npos);
  EXPECT_NE(x->watcher, nullptr);

  // Goes straight into the dictionary and not into the editor's text, so "m" can reach the file
  // just by writeagain writing the current contents.
  dictionary_appendlong(x->dict, gensym("m"), 9);
  object_method(x, gensym("writeagain"));
  ui::pump(60);
  std::ifstream in(folder.path() + "/kept.json");
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_NE(written.str().find("\"m\""), std::string::npos) << written.str();
}

TEST_F(DictEditor, WcloseFromAnotherThreadClosesOnTheMainThread) {
  t_dictobj *x = dict("ed_thread");
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);
  // The join means the call has returned before the next check, so an editor that is still there
  // shows that the close was put off and is not merely slow.
  std::thread([x] { object_method(x, gensym("wclose")); }).join();
  // Nothing closes until the main thread runs its queue.
  EXPECT_NE(x->editor, nullptr);
  // Each round runs the main queue by hand, since that is where the close waits.
  EXPECT_TRUE(ui::pumpUntil([x] {
    sched_dequeue();
    return x->editor == nullptr;
  }));
}

TEST_F(DictEditor, FreeingTheDictClosesItsEditor) {
  t_dictobj *x = dict("ed_freed");
  dblclick(x);
  ASSERT_NE(x->editor, nullptr);
  // After the free, x can't be asked about its editor, so a separate object made beforehand notes
  // the deletion.
  t_object *watcher = objectdeletionwatcher_new(x->editor);
  // Must come before the free, or TearDown would free the same dict again.
  forget(x);
  freeobject(&x->ob);
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  object_free(watcher);
}

TEST_F(DictEditor, EditOpensTheWindowToo) {
  t_dictobj *x = dict("ed_message");
  // Sent as a typed message with no arguments, the way a message reaches the object, in contrast
  // to the direct method call in dblclick().
  object_method_typed(x, gensym("edit"), 0, nullptr, nullptr);
  ui::pump(60);
  ASSERT_NE(x->editor, nullptr);
  EXPECT_EQ(object_attr_getsym(x->editor, gensym("title")), gensym("Dictionary Editor"));
}

}  // namespace
}  // namespace zel::test
