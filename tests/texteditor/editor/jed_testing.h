// What the text editor window tests share: the kernel with the application
// object (for the preferences), windows, the clipboard and the editor
// classes; alerts and the text dialog answered by the test; a temporary
// folder as a path; and an owner object that records what the editor tells
// it and answers as told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "patcheredit/clipboard.h"
#include "platform/alert_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "texteditor/editor/JedFrameComponent.h"
#include "texteditor/editor/jed.h"
#include "texteditor/editor/jed_internal.h"
#include "uikit/jdialog.h"
#include "zel/application.h"
#include "zel/eventcontext.h"
#include "zel/obex.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/jwind.h"
#include "zel/path.h"
#include "zel/preferences.h"
#include "zel/zel.h"

namespace zel::test::jedwin {

namespace ui = zel::test::ui;

// The text dialog's answer and what it was asked.
struct TextDialogAnswer {
  // The tests use 2 for a "No" and ticked for the dialog's check box, which makes the answer
  // stick.
  long answer = 2;
  char ticked = 0;
  std::vector<std::string> asked;
  std::string openName;  // what the open panel chooses; empty: cancelled
  short openPath = 0;
};
// One answer for the whole process, because the panel functions installed in SetUp are lambdas
// without captures and cannot reach the fixture. SetUp replaces it, so nothing carries over from
// one test to the next.
inline TextDialogAnswer &textDialog() {
  static TextDialogAnswer a;
  return a;
}

// The pointers heard and closedText lead into the fixture, so an owner must be freed before the
// fixture's members go; TearDown sees to that for the listed owners.
struct EditorOwner {
  t_object ob;
  void *obex;
  t_object *context;  // the object of the event context "cut" ran in
  std::vector<std::string> *heard;
  t_atom_long cansave;  // "edcansave" answer
  t_atom_long saves;    // "edsave" answer
  t_atom_long embed;
  std::string *closedText;
  t_atom_long cutHandled;  // the result "cut" sets
};

// Builds and registers the class on the first call and returns the same class afterwards, so tests
// running in one process share it.
inline t_class *editorOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("jed_window_test_owner", nullptr, nullptr, sizeof(EditorOwner), nullptr, 0);
    // Notes the file name, then answers: 1 lets the save go on, 0 refuses it. The text and its
    // length are not looked at.
    class_addmethod(k, zel::asMethod(+[](EditorOwner *o, char **, long, const char *name, short) -> long {
                      if (o->heard) o->heard->push_back(std::string("edcansave ") + name);
                      return (long)o->cansave;
                    }),
                    "edcansave", atomtype_cant, 0);
    // A nonzero answer means the owner has taken over the save, and the editor then writes no file
    // of its own.
    class_addmethod(k, zel::asMethod(+[](EditorOwner *o, char **, long, const char *name, short) -> long {
                      if (o->heard) o->heard->push_back(std::string("edsave ") + name);
                      return (long)o->saves;
                    }),
                    "edsave", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EditorOwner *o, const char *name, short) {
                      if (o->heard) o->heard->push_back(std::string("eddidsave ") + name);
                    }),
                    "eddidsave", atomtype_cant, 0);
    // The text is copied by its length into the fixture, so a test can still read it when the
    // editor is gone.
    class_addmethod(k, zel::asMethod(+[](EditorOwner *o, char **h, long length, t_object *) {
                      if (o->heard) o->heard->push_back("edclose");
                      if (o->closedText) *o->closedText = std::string(h ? *h : "", (size_t)length);
                    }),
                    "edclose", atomtype_cant, 0);
    // Notes which object the current event context names, or null when there is no context. The
    // result becomes 1 only with cutHandled set; otherwise it stays as the caller prepared it and
    // the editor does its own cut.
    class_addmethod(k, zel::asMethod(+[](EditorOwner *o, t_symbol *, long, t_atom *, t_atom *result) {
                      if (o->heard) o->heard->push_back("cut");
                      t_eventcontext *ec = eventcontext_get();
                      o->context = ec ? ec->ec_object : nullptr;
                      if (o->cutHandled && result) atom_setlong(result, 1);
                      return KERR_NONE;
                    }),
                    "cut", atomtype_gimmeback, 0);
    class_obexoffset_set(k, (t_atom_long)offsetof(EditorOwner, obex));
    // The attribute reads the struct field itself, so a test switches it by assigning o->embed.
    class_addattr(k, attr_offset_new("embed", gensym("long"), 0, nullptr, nullptr, offsetof(EditorOwner, embed)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class JedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    ASSERT_TRUE(zel::test::loadProgramColours());
    m_obj_init();
    jwind_initclass();
    zel::patcheredit::clipboard_initclass();
    jed_initclass();
    textDialog() = TextDialogAnswer();
    // Static, because installPanels is given the table's address and the table must outlive this
    // function.
    static const zel::uikit::dialogs::PanelFunctions panels = {
        [](const char *message, const char *, const char *, long, char **, char *state) -> long {
          textDialog().asked.push_back(message ? message : "");
          if (state) *state = textDialog().ticked;
          return textDialog().answer;
        },
        [](const char *, short, char *name, short *path, t_filetypelist_entry *, const t_filetypelist *,
           short) -> short {
          // 1 stands for a cancelled panel and 0 for a chosen file; name and path are filled in
          // only for the latter.
          if (textDialog().openName.empty()) return 1;
          std::snprintf(name, MAX_FILENAME_CHARS, "%s", textDialog().openName.c_str());
          *path = textDialog().openPath;
          return 0;
        },
        nullptr, nullptr};
    zel::uikit::dialogs::installPanels(&panels);
    // The hook captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    zel::platform::setAlertHook([this](const zel::platform::AlertRequest &r) {
      prompts.push_back(r.message);
      return alertAnswer;
    });
    preferences_setchar("useexternaleditor", 0);
    jdialog_setsuppress(0);
  }
  void TearDown() override {
    // Editors are freed before their owners, and while the alert hook and the panels still answer.
    // An editor the kernel no longer knows as valid is skipped.
    for (t_object *o : editors)
      if (!object_isnogood(o)) object_free(o);
    editors.clear();
    for (EditorOwner *o : owners) object_free(&o->ob);
    owners.clear();
    zel::platform::setAlertHook(nullptr);
    zel::uikit::dialogs::installPanels(nullptr);
    jdialog_setsuppress(0);
    ui::pump(20);
  }

  // The cast relies on t_jed starting with its t_object. The new editor is listed so that TearDown
  // frees it.
  t_jed *make(t_object *owner = nullptr, long flags = 0) {
    t_object *x = jed_new(owner, flags);
    editors.push_back(x);
    return reinterpret_cast<t_jed *>(x);
  }
  // As set here the owner allows a save, leaves the writing to the editor and does not claim
  // "cut"; a test changes the fields it needs.
  EditorOwner *owner() {
    auto *o = static_cast<EditorOwner *>(object_alloc(editorOwnerClass()));
    o->heard = &heard;
    o->cansave = 1;
    o->saves = 0;
    o->embed = 0;
    o->closedText = &closedText;
    o->cutHandled = 0;
    o->context = nullptr;
    owners.push_back(o);
    return o;
  }
  // Forgets an editor that freed itself.
  void gone(t_jed *x) {
    // Only addresses are compared, so this may be called after the editor's memory is released.
    // Matches are set to null first and then erased together.
    for (t_object *&o : editors)
      if (o == &x->ob) o = nullptr;
    editors.erase(std::remove(editors.begin(), editors.end(), nullptr), editors.end());
  }
  // Turns the temporary folder's path into the short path number the file calls take; the name
  // part is dropped.
  short folderPath() {
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    path_frompathname(folder.path().c_str(), &path, name);
    return path;
  }
  static juce::String text(t_jed *x) { return x->editor->getDocument().getAllContent(); }
  static void setText(t_jed *x, const char *t) { object_method(x, gensym("settext"), (void *)t, gensym("utf-8")); }
  static juce::Range<int> selection(t_jed *x) { return x->editor->getCodeEditor().getHighlightedRegion(); }
  static juce::Component *window(t_jed *x) { return x->frame ? x->frame->getTopLevelComponent() : nullptr; }

  zel::test::TempFolder folder;
  zel::test::TestConsole console;
  std::vector<t_object *> editors;
  std::vector<EditorOwner *> owners;
  std::vector<std::string> heard;
  std::string closedText;
  std::vector<std::string> prompts;
  // The tests use 1 for Save and 2 for Cancel.
  int alertAnswer = 1;
};

}  // namespace zel::test::jedwin
