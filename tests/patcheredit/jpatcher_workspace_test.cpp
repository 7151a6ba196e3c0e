// The patcher's workspace data: what a patcher writes about itself (its
// view's owner, unsaved changes and quitting decide), the key of a
// subpatcher of a multi-instance object, crash-log names accepted only in
// their own plain form, old logs deleted by a restore with flag 0, and the
// restores: a file gone, the same file twice, an untitled patcher under its
// number, a project or template named in the data (none exist here), a host
// device document, and the notice of restored changes.

#include "patcheredit/jpatcher_workspace.h"

#include <filesystem>
#include <fstream>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "patcheredit/editlinks_testing.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/undolog_internal.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "content/workspace/zelworkspace.h"
#include "zel/jbox.h"
#include "zel/jwind.h"
#include "zel/loader.h"

namespace zel::test {
namespace {


std::string defaultFolderFile(const char *name) {
  std::string native;
  zel::patcheredit::undolog::nativePath(name, native);
  return native;
}

class Workspace : public EditTest {
 protected:
  static void restore(t_dictionary *d, long flag) {
    method m = class_method(class_findbyname(gensym("nobox"), gensym("jpatcher")), gensym("restorefromzelworkspace"));
    ASSERT_NE(m, nullptr);
    reinterpret_cast<void (*)(t_object *, t_dictionary *, long)>(m)(nullptr, d, flag);
  }
  bool posted(const std::string &line) const {
    for (const ConsoleLine &l : console.lines())
      if (l.text == line) return true;
    return false;
  }
  // The number after the untitled prefix of the next untitled name.
  static long nextUntitledNumber() {
    const std::string next = jwind_nextuntitled()->s_name;
    return std::stol(next.substr(std::strlen(jwind_getuntitledprefix())));
  }
  TestConsole console;
};

TEST(WorkspaceLogNames, OnlyThePlainFormOfACrashLogIsAccepted) {
  const std::pair<const char *, bool> rows[] = {
      {"stack-2026-12-19_10-00-00.log", true},
      {"stack-1.log", true},
      {"stack-../../home/user/notes.log", false},
      {"stack-x/../y.log", false},
      {"stack-x\\y.log", false},
      {"stack-2026.txt", false},
      {"notes.log", false},
      {"", false},
  };
  for (auto [name, ok] : rows) EXPECT_EQ(jpatcher_workspace_islogname(name), ok ? 1 : 0) << name;
}

TEST_F(Workspace, ARestoreWithFlagZeroDeletesOnlyPlainLogNames) {
  const std::string kept = defaultFolderFile("victim.log");
  const std::string log = defaultFolderFile("stack-workspace-test.log");
  std::ofstream(kept) << "mine";
  std::ofstream(log) << "{}";
  ASSERT_TRUE(std::filesystem::exists(kept));
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("logfilename"), gensym("stack-workspace-test.log"));
  t_dictionary *subs = dictionary_new();
  t_dictionary *entry = dictionary_new();
  // A name reaching another file through the folder above is refused.
  dictionary_appendsym(entry, gensym("logfilename"), gensym("stack-../victim.log"));
  dictionary_appenddictionary(subs, gensym("sub"), reinterpret_cast<t_object *>(entry));
  t_dictionary *entry2 = dictionary_new();
  dictionary_appendsym(entry2, gensym("logfilename"), gensym("victim.log"));
  dictionary_appenddictionary(subs, gensym("other"), reinterpret_cast<t_object *>(entry2));
  dictionary_appenddictionary(d, gensym("subpatchers"), reinterpret_cast<t_object *>(subs));
  restore(d, 0);
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_TRUE(std::filesystem::exists(kept));
  bool refused = false;
  for (const ConsoleLine &l : console.lines()) refused = refused || l.text.find("refusing the log name") != std::string::npos;
  EXPECT_TRUE(refused);
  std::filesystem::remove(kept);
  object_free(d);
}

TEST_F(Workspace, AFileThatIsGoneIsReported) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filepath"), gensym("/nonexistent-folder-zel/gone.zelpat"));
  restore(d, 1);
  bool posted = false;
  for (const ConsoleLine &l : console.lines())
    posted = posted || l.text == "crash recovery: patcher no longer exists at path [/nonexistent-folder-zel/gone.zelpat]";
  EXPECT_TRUE(posted);
  object_free(d);
}

TEST_F(Workspace, AnUntitledPatcherKeepsItsNumberFromBeingGivenAgain) {
  const std::string name = std::string(jwind_getuntitledprefix()) + "7";
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("name"), gensym(name.c_str()));
  restore(d, 1);
  object_free(d);
  EXPECT_GT(nextUntitledNumber(), 7);
}

// This system has neither projects nor templates: data naming one still
// restores its patcher (a new untitled one here), and a project that cannot
// be loaded is said on the console.
TEST_F(Workspace, AProjectOrTemplateNamedInTheDataDoesNotStopTheRestore) {
  const struct {
    const char *key, *value, *line;
    int number;
  } cases[] = {
      {"projectfilepath", "/nowhere-zel/songs.zelproj", "crash recovery: unable to load project from path [/nowhere-zel/songs.zelproj]", 41},
      {"template_file_pathname", "/nowhere-zel/template.zelpat", nullptr, 43},
      {"projectfilepath", "", nullptr, 45},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key + std::string(" ") + c.value);
    console.take();
    const std::string name = std::string(jwind_getuntitledprefix()) + std::to_string(c.number);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym(c.key), gensym(c.value));
    dictionary_appendsym(d, gensym("name"), gensym(name.c_str()));
    restore(d, 1);
    object_free(d);
    EXPECT_GT(nextUntitledNumber(), c.number);
    if (c.line) EXPECT_TRUE(posted(c.line));
    for (const ConsoleLine &l : console.lines())
      if (!c.line) EXPECT_EQ(l.text.find("crash recovery"), std::string::npos) << l.text;
  }
}

// After a crash: the file as saved, and a log of two moves made since. The
// restore opens the file, replays the moves and says so.
TEST_F(Workspace, ARestoreWithALogOfUnsavedEditsBringsThemBack) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("recover.zelpat", doc(cell("a", 5, 10))));
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  ASSERT_EQ(path_frompathname(folder.file("recover.zelpat").c_str(), &path, name), 0);
  // Opened as a person opens it: its folder becomes the default folder,
  // where the log is kept.
  t_object *crashed = static_cast<t_object *>(fileload(name, path));
  ASSERT_NE(crashed, nullptr);
  setrect(crashed, "a", 60, 10, 50, 20);
  setrect(crashed, "a", 70, 10, 50, 20);
  drain();
  const std::string log = jpatchercontroller_logfilename(ctl(crashed));
  ASSERT_NE(log, "");
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filepath"), gensym(folder.file("recover.zelpat").c_str()));
  dictionary_appendsym(d, gensym("logfilename"), gensym(log.c_str()));
  dictionary_appendlong(d, gensym("savedserialnumber"), jpatchercontroller_getsavedserialnumber(ctl(crashed)));
  jpatchercontroller_setlogfilename(ctl(crashed), "");  // the file stays for the restore

  zel::patcheredit::links::errorObtrusive(crashed, "before the restore", nullptr);
  t_object *restored = jpatcher_workspace_restoredata(d);
  object_free(d);
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(restored, crashed);
  EXPECT_EQ(rectOf(restored, "a")[0], 70);
  EXPECT_EQ(object_attr_getlong(restored, gensym("dirty")), 1);
  EXPECT_EQ(zel::patcheredit::links::lastErrorBar().first,
            "Unsaved changes were restored! Revert or undo to rollback.");
  jpatchercontroller_undo(ctl(restored));
  jpatchercontroller_undo(ctl(restored));
  EXPECT_EQ(rectOf(restored, "a")[0], 5);
  EXPECT_EQ(object_attr_getlong(restored, gensym("dirty")), 0);
  std::filesystem::remove(defaultFolderFile(log.c_str()));
  object_free(restored);
  object_free(crashed);
}

// A device document of a host application is looked for among the open
// windows; when none shows it, its data waits in the store under its title.
TEST_F(Workspace, AHostDocumentThatIsNotOpenWaitsInTheStore) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("treloowner"), 1);
  dictionary_appendsym(d, gensym("title"), gensym("Bass Device"));
  restore(d, 1);
  object_free(d);
  EXPECT_TRUE(posted("Edits to ZFT device will be recovered when edited (device is at Bass Device)"));
  t_dictionary *kept = nullptr;
  ASSERT_EQ(zelworkspace_getdata(zelworkspace_getglobal(), gensym("Bass Device"), &kept), KERR_NONE);
  ASSERT_NE(kept, nullptr);
  t_symbol *title = nullptr;
  EXPECT_EQ(dictionary_getsym(kept, gensym("title"), &title), KERR_NONE);
  EXPECT_EQ(title, gensym("Bass Device"));
  zelworkspace_removedata(zelworkspace_getglobal(), gensym("Bass Device"));
}

// A patcher that a restore brought back already is not taken again: the
// second restore of the file opens a new copy.
TEST_F(Workspace, RestoringTheSameFileTwiceOpensASecondCopy) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("twice.zelpat", doc(cell("a", 10, 10))));
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filepath"), gensym(folder.file("twice.zelpat").c_str()));
  t_object *first = jpatcher_workspace_restoredata(d);
  ASSERT_NE(first, nullptr);
  t_atom_long restored = 0;
  EXPECT_EQ(object_obex_lookuplong(first, gensym("##wasrestored##"), &restored), KERR_NONE);
  EXPECT_EQ(restored, 1);
  t_object *second = jpatcher_workspace_restoredata(d);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(object_attr_getsym(second, gensym("filename")), gensym("twice.zelpat"));
  object_free(d);
  object_free(second);
  object_free(first);
}

// What a patcher writes about itself, as its view's owner, its changes and
// the application's quitting decide.
struct FakeOwner {
  t_object ob;
  long allow;
};
struct FakeView {
  t_object ob;
  t_object *owner;
};
struct FakeApp {
  t_object ob;
  long quitting;
};

class WorkspaceData : public Workspace {
 protected:
  void SetUp() override {
    Workspace::SetUp();
    static t_class *ownerClass = [] {
      t_class *k = class_new("wsowner", nullptr, nullptr, sizeof(FakeOwner), nullptr, 0);
      class_addmethod(k, zel::asMethod(+[](FakeOwner *x) -> long { return x->allow; }), "allowsavetozelworkspace",
                      atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    static t_class *viewClass = [] {
      t_class *k = class_new("wsview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
      class_addattr(k, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr, offsetof(FakeView, owner)));
      class_register(gensym("nobox"), k);
      return k;
    }();
    static t_class *appClass = [] {
      t_class *k = class_new("wsapp", nullptr, nullptr, sizeof(FakeApp), nullptr, 0);
      class_addattr(k, attr_offset_new("quitting", gensym("long"), 0, nullptr, nullptr, offsetof(FakeApp, quitting)));
      class_register(gensym("nobox"), k);
      return k;
    }();
    owner_ = static_cast<FakeOwner *>(object_alloc(ownerClass));
    view_ = static_cast<FakeView *>(object_alloc(viewClass));
    app_ = static_cast<FakeApp *>(object_alloc(appClass));
    view_->owner = &owner_->ob;
    owner_->allow = 1;
    wasApp_ = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app_->ob;
  }
  void TearDown() override {
    for (t_object *p : shown_) linklist_clear(zel::patcher::asPatcher(p)->views);
    gensym("zel")->s_thing = wasApp_;
    object_free(&view_->ob);
    object_free(&owner_->ob);
    object_free(&app_->ob);
    Workspace::TearDown();
  }
  // Gives the patcher the stand-in view as its first view.
  void show(t_object *p) {
    auto *x = zel::patcher::asPatcher(p);
    if (!x->views) x->views = linklist_new();
    linklist_flags(x->views, ownflag_reference);
    linklist_append(x->views, view_);
    shown_.push_back(p);
  }
  static std::vector<std::string> keysOf(t_object *p) {
    t_dictionary *d = dictionary_new();
    object_method(p, gensym("getzelworkspacedata"), d);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &n, &keys);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
    if (keys) dictionary_freekeys(d, n, keys);
    object_free(d);
    std::sort(out.begin(), out.end());
    return out;
  }
  FakeOwner *owner_ = nullptr;
  FakeView *view_ = nullptr;
  FakeApp *app_ = nullptr;

 private:
  t_object *wasApp_ = nullptr;
  std::vector<t_object *> shown_;
};

TEST_F(WorkspaceData, WhatAnUntitledPatcherWrites) {
  using Keys = std::vector<std::string>;
  const struct {
    const char *what;
    long allow;
    bool edited, quitting, fromTemplate;
    Keys keys;
  } cases[] = {
      {"owner refuses", 0, true, false, true, {}},
      {"no changes", 1, false, false, false, {}},
      {"no changes, from a template", 1, false, false, true, {"template_file_pathname"}},
      {"changed", 1, true, false, false, {"logfilename", "name", "savedserialnumber"}},
      {"changed, quitting", 1, true, true, true, {"template_file_pathname"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *p = patcherOf({cell("a", 10, 10)});
    show(p);
    owner_->allow = c.allow;
    app_->quitting = c.quitting;
    jpatchercontroller_setlogfilename(ctl(p), "stack-workspace-data.log");
    if (c.edited) setrect(p, "a", 40, 10, 50, 20);
    if (c.fromTemplate) object_obex_storesym(p, gensym("##template_file_pathname##"), gensym("/t/song.zelpat"));
    EXPECT_EQ(keysOf(p), c.keys);
    jpatchercontroller_setlogfilename(ctl(p), "");
  }
}

TEST_F(WorkspaceData, WhileQuittingAFilePatcherLeavesOutItsLogAndSerialNumber) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("kept.zelpat", doc(cell("a", 10, 10))));
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  ASSERT_EQ(path_frompathname(folder.file("kept.zelpat").c_str(), &path, name), 0);
  t_object *p = jpatcher_load(name, path, 0, nullptr);
  ASSERT_NE(p, nullptr);
  show(p);
  jpatchercontroller_setlogfilename(ctl(p), "stack-workspace-quit.log");
  app_->quitting = 0;
  EXPECT_EQ(keysOf(p), (std::vector<std::string>{"filepath", "logfilename", "savedserialnumber"}));
  app_->quitting = 1;
  EXPECT_EQ(keysOf(p), std::vector<std::string>{"filepath"});
  jpatchercontroller_setlogfilename(ctl(p), "");
}

// A patcher of a multi-instance object has no box of its own: the object's
// box path and the instance index key it.
struct FakeMulti {
  t_object ob;
  long index;
};

TEST_F(Workspace, ASubpatcherOfAMultiInstanceObjectIsKeyedByItsIndex) {
  static t_class *multi = [] {
    t_class *k = class_new("wsmulti", nullptr, nullptr, sizeof(FakeMulti), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](FakeMulti *x, t_object *) -> t_ptr_int { return x->index; }), "getindex",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *outer = patcherOf({cell("poly", 10, 10)});
  t_object *box = jpatcher_getboxfromid(outer, gensym("poly"));
  ASSERT_NE(box, nullptr);
  const std::string boxPath = jbox_get_boxpath(box)->s_name;
  ASSERT_FALSE(boxPath.empty());
  auto *assoc = static_cast<FakeMulti *>(object_alloc(multi));
  object_obex_store(assoc, gensym("#B"), box);
  t_object *inner = empty();
  zel::patcher::asPatcher(inner)->assoc = &assoc->ob;
  for (const auto &[index, key] : {std::pair{3L, boxPath + ".3"}, std::pair{0L, boxPath + ".0"},
                                   std::pair{-1L, boxPath}}) {
    assoc->index = index;
    EXPECT_EQ(std::string(jpatcher_get_boxpath(inner)->s_name), key);
  }
  zel::patcher::asPatcher(inner)->assoc = nullptr;
  object_free(&assoc->ob);
}

}  // namespace
}  // namespace zel::test
