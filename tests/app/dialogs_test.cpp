// The open, save and folder dialogs with stand-in panels: which folder each
// starts in, what the memory keeps and writes to "zeldialogpaths.txt", the
// type choices, and suppression.
#include <cstring>

#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "app/zelapp_interfaces.h"
#include "tests/app/preferences_testing.h"
#include "uikit/jdialog.h"

namespace zel::test {
namespace {

using namespace zel::uikit::filedialogs;

constexpr t_fourcc code(const char (&s)[5]) {
  // The first character lands in the highest byte, so "TEXT" gives 0x54455854. Going through
  // uint8_t keeps a character above 0x7F from being sign-extended over the other bytes.
  return (t_fourcc)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                    (uint32_t)(uint8_t)s[3]);
}

// What the panels were asked and what they answer.
struct PanelScript {
  short answer = 0;       // 0 confirms
  short chosenPath = 0;   // the folder the user ends in
  const char *chosenName = "chosen.txt";
  long chosenIndex = -1;  // the list entry chosen (-1: keep the selected one)
  std::vector<short> initials;
  std::vector<std::vector<t_fourcc>> lists;
  std::vector<t_filetypelist_entry> selected;
  std::vector<std::string> defaultNames;
  std::vector<short> autoExtensions;
};
PanelScript *g_script = nullptr;

std::vector<t_fourcc> typesOf(const t_filetypelist *list) {
  std::vector<t_fourcc> out;
  // A null list fails the loop condition at once and gives an empty result, so a dialog that
  // passes no list is still noted.
  for (long i = 0; list && i < list->count; ++i) out.push_back(list->entries[i].value.type);
  return out;
}

void answer(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list) {
  // On cancel the outputs stay untouched, so the tests can tell whether a dialog changes its
  // caller's values by itself.
  if (g_script->answer != 0) return;
  *path = g_script->chosenPath;
  std::strcpy(name, g_script->chosenName);
  // With an index of -1 the type keeps the value it came in with, like a user who leaves the
  // selected entry alone.
  if (type && list && g_script->chosenIndex >= 0) *type = list->entries[g_script->chosenIndex];
}

short openPanel(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list, short initial, void *,
                const char *) {
  // Noted before the answer is looked at, so cancelled panels are on record too.
  g_script->initials.push_back(initial);
  g_script->lists.push_back(typesOf(list));
  answer(name, path, type, list);
  return g_script->answer;
}
short folderPanel(short *path, short initial) {
  g_script->initials.push_back(initial);
  if (g_script->answer == 0) *path = g_script->chosenPath;
  return g_script->answer;
}
short savePanel(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list, short initial,
                const char *defaultname, const char *, short autoextension) {
  g_script->initials.push_back(initial);
  g_script->lists.push_back(typesOf(list));
  // Copied before `answer` may overwrite it: this is the entry the dialog had preselected, not the
  // one chosen.
  g_script->selected.push_back(type ? *type : t_filetypelist_entry{});
  g_script->defaultNames.push_back(defaultname ? defaultname : "");
  g_script->autoExtensions.push_back(autoextension);
  answer(name, path, type, list);
  // This panel reports a cancel as -1, whereas the other two return the script's answer unchanged.
  return g_script->answer ? -1 : 0;
}
const Panels kStandIns = {openPanel, folderPanel, savePanel};

class Dialogs : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    // Folders, keys and settings left by an earlier test would otherwise decide where the first
    // dialog here starts.
    zel::uikit::filedialogs::reset();
    jdialog_setsuppress(0);
    g_script = &script;
    // Installed only once the script pointer is set, because the panels use it without a check;
    // they are taken out before it is cleared.
    setPanels(&kStandIns);
    a = folder("a");
    b = folder("b");
  }
  void TearDown() override {
    setPanels(nullptr);
    g_script = nullptr;
    jdialog_setsuppress(0);
    zel::uikit::filedialogs::reset();
    PrefsTest::TearDown();
  }
  // Makes a real folder below the settings folder, since a folder that cannot be found is not
  // remembered.
  short folder(const char *name) {
    short made = 0;
    EXPECT_EQ(path_createfolder(settingsPath(), name, &made), 0);
    return made;
  }
  std::string pathText(short path) {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(path, "", text);
    return text;
  }
  short openWithKey(const char *key) {
    dialog_setkey(keyOf(key));
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    return open_dialog(name, &path, &type, nullptr, 0);
  }
  short saveWithKey(const char *key) {
    dialog_setkey(keyOf(key));
    char name[MAX_PATH_CHARS] = "x.txt";
    short path = 0;
    t_fourcc type = code("TEXT");
    return saveasdialog_extended(name, &path, &type, &type, 1);
  }
  PanelScript script;
  short a = 0, b = 0;
};

TEST_F(Dialogs, TheSecondOpenDialogOfAKeyStartsWhereTheFirstEndedASaveDialogDoesNot) {
  script.chosenPath = a;
  EXPECT_EQ(openWithKey("mopn"), 0);
  EXPECT_EQ(openWithKey("mopn"), 0);
  EXPECT_EQ(saveWithKey("mopn"), 0);
  ASSERT_EQ(script.initials.size(), 3u);
  EXPECT_EQ(script.initials[0], 0) << "nothing remembered yet";
  EXPECT_EQ(script.initials[1], a);
  EXPECT_EQ(script.initials[2], 0) << "save dialogs never start in the memory";
}

TEST_F(Dialogs, ASetOpenFolderServesOneDialogThenTheMemoryAgain) {
  script.chosenPath = a;
  openWithKey("mopn");
  // The second dialog starts in b but the user again ends in a, so a is what the memory holds for
  // the third.
  opendialog_pathset(b);
  openWithKey("mopn");
  openWithKey("mopn");
  ASSERT_EQ(script.initials.size(), 3u);
  EXPECT_EQ(script.initials[1], b);
  EXPECT_EQ(script.initials[2], a);
}

TEST_F(Dialogs, SaveFolderWithoutForceCountsOnlyWhileSetToFilePathIsOn) {
  // Three saves in a row: with the setting off, the unforced a is ignored and the panel gets 0;
  // the forced b counts all the same; with the setting on, the unforced a counts.
  send("setdlgtofilepath 0");
  saveasdialog_pathset(a, 0);
  saveWithKey("msav");
  saveasdialog_pathset(b, 1);
  saveWithKey("msav");
  send("setdlgtofilepath 1");
  saveasdialog_pathset(a, 0);
  saveWithKey("msav");
  EXPECT_EQ(script.initials, (std::vector<short>{0, b, a}));
}

TEST_F(Dialogs, ACancelledSaveWritesNoLineForItsKeyEvenWhenItHadAFolder) {
  fileutils_setdialogpath(sym("msav"), sym(pathText(a).c_str()));
  // A second key that is not cancelled. Its line in the file shows that the file was written and
  // that only the cancelled key lost its folder.
  fileutils_setdialogpath(sym("mopn"), sym(pathText(b).c_str()));
  script.answer = 1;
  EXPECT_NE(saveWithKey("msav"), 0);
  fileutils_saveprefs();
  const std::string text = readSetting("zeldialogpaths.txt");
  EXPECT_EQ(text.find("msav"), std::string::npos) << text;
  EXPECT_NE(text.find("mopn"), std::string::npos) << text;
}

TEST_F(Dialogs, AShortKeyIsPaddedWithBlanksAndWrittenBackWithoutThem) {
  fileutils_setdialogpath(sym("ab"), sym(pathText(a).c_str()));
  ASSERT_EQ(memory().size(), 1u);
  EXPECT_EQ(memory()[0].key, code("ab  "));
  EXPECT_EQ(memory()[0].path, a);
  fileutils_saveprefs();
  const std::string text = readSetting("zeldialogpaths.txt");
  EXPECT_NE(text.find("zel setdialogpath ab " + pathText(a) + ";"), std::string::npos) << text;
}

TEST_F(Dialogs, AFolderThatIsNotFoundIsNotRemembered) {
  fileutils_setdialogpath(sym("mopn"), sym("/no/such/folder/here"));
  EXPECT_TRUE(memory().empty());
}

TEST_F(Dialogs, TheMemoryFileIsReadBackThroughItsSetDialogPathLinesOnly) {
  TestConsole console;
  putSetting("zeldialogpaths.txt", "zel setdialogpath mopn " + pathText(a) +
                                       ";\nzel setdlgtofilepath 0;\nzel setdialogpath otxt /no/such/folder;\n");
  fileutils_init();
  ASSERT_EQ(memory().size(), 1u) << "the missing folder's line is dropped";
  EXPECT_EQ(memory()[0].key, code("mopn"));
  EXPECT_EQ(memory()[0].path, a);
  // The file asks for 0 but the setting still reads 1, so the line between the two folder lines
  // had no effect.
  EXPECT_EQ(fileutils_getdlgtofilepath(), 1) << "another message in the file is refused";
  // After fileutils_init the symbol "dialog_setkey" carries the address of the function, so it can
  // be found by name.
  EXPECT_EQ(reinterpret_cast<void *>(sym("dialog_setkey")->s_thing), reinterpret_cast<void *>(dialog_setkey));
  openWithKey("mopn");
  EXPECT_EQ(script.initials.back(), a);
}

TEST_F(Dialogs, FormatFlagOnePreselectsBinaryAndChoosingTextAnswersZero) {
  char name[MAX_PATH_CHARS] = "p";
  short path = 0, binary = 1;
  script.chosenIndex = 1;  // "TEXT"
  ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);
  ASSERT_EQ(script.lists.size(), 1u);
  EXPECT_EQ(script.lists[0], (std::vector<t_fourcc>{code("zelb"), code("TEXT")}));
  EXPECT_EQ(script.selected[0].value.type, code("zelb"));
  // The flag means different things going in and coming out: 1 going in preselects "zelb", while
  // choosing "zelb" comes back as 2 and choosing "TEXT" as 0.
  EXPECT_EQ(binary, 0);
  binary = 0;
  script.chosenIndex = 0;  // "zelb"
  ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);
  EXPECT_EQ(script.selected[1].value.type, code("TEXT"));
  EXPECT_EQ(binary, 2);
}

TEST_F(Dialogs, WithoutFormatFlagTheOnlyTypeIsText) {
  char name[MAX_PATH_CHARS] = "p";
  short path = 0;
  ASSERT_EQ(saveas_dialog(name, &path, nullptr), 0);
  EXPECT_EQ(script.lists[0], (std::vector<t_fourcc>{code("TEXT")}));
  EXPECT_EQ(script.defaultNames[0], "p");
}

TEST_F(Dialogs, AnEmptyTypeListSavesAsText) {
  char name[MAX_PATH_CHARS] = "p";
  short path = 0;
  t_fourcc type = 0;
  ASSERT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 0);
  ASSERT_EQ(script.lists.size(), 1u);
  EXPECT_EQ(script.lists[0], (std::vector<t_fourcc>{code("TEXT")}));
  // The caller passed no list and a type of 0, so the text type must have been filled in by the
  // dialog.
  EXPECT_EQ(type, code("TEXT"));
  EXPECT_EQ(std::string(name), "chosen.txt");
  script.answer = 1;
  // The panel answers a cancel with -1, yet the caller gets 1: the dialog does not pass the
  // panel's value on.
  EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 1);
}

TEST_F(Dialogs, SelectedTypeAndAutomaticExtensionReachTheSavePanel) {
  saveas_setselectedtype(code("JSON"));
  // Any value other than 0 is meant to switch it on: 5 reaches the panel as 1. It stays on for
  // both saves until it is set to 0, unlike the selected type.
  saveas_autoextension(5);
  saveWithKey("msav");
  saveWithKey("msav");
  EXPECT_EQ(script.selected[0].value.type, code("JSON"));
  EXPECT_EQ(script.selected[1].value.type, code("TEXT")) << "the selected type is used once";
  EXPECT_EQ(script.autoExtensions, (std::vector<short>{1, 1}));
  saveas_autoextension(0);
  saveWithKey("msav");
  EXPECT_EQ(script.autoExtensions.back(), 0);
}

TEST_F(Dialogs, SuppressedDialogsAnswerOneAtOnceAndChangeNoSetting) {
  send("testing_dialogsuppress 1");
  // These three settings are meant for the next dialog. They are made before the suppressed calls
  // and read back afterwards, to show that a dialog that was not shown does not use them up.
  dialog_setkey(keyOf("mopn"));
  opendialog_pathset(a);
  saveas_setselectedtype(code("JSON"));
  char name[MAX_PATH_CHARS] = "n";
  short path = 0, binary = 1;
  t_fourcc type = 0;
  EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(saveas_dialog(name, &path, &binary), 1);
  EXPECT_EQ(getfolder(&path), 1);
  EXPECT_TRUE(script.initials.empty()) << "no panel was shown";
  EXPECT_EQ(next().key, keyOf("mopn"));
  EXPECT_EQ(next().openPath, a);
  EXPECT_EQ(next().selectedType, code("JSON"));
  EXPECT_TRUE(memory().empty());
  // The caller's flag is left as it was when the dialog is suppressed.
  EXPECT_EQ(binary, 1);
  send("testing_dialogsuppress 0");
  EXPECT_EQ(jdialog_getsuppress(), 0);
}

TEST_F(Dialogs, TheFolderDialogRemembersUnderFoldAndLeavesTheKey) {
  script.chosenPath = a;
  short path = 0;
  ASSERT_EQ(getfolder(&path), 0);
  EXPECT_EQ(path, a);
  dialog_setkey(keyOf("xxxx"));
  script.chosenPath = b;
  ASSERT_EQ(getfolder(&path), 0);
  // The second folder dialog starts in a, where the first ended, although the key was set to
  // "xxxx" in between: folder dialogs keep their place under "fold".
  EXPECT_EQ(script.initials, (std::vector<short>{0, a}));
  EXPECT_EQ(next().key, keyOf("xxxx"));
  EXPECT_EQ(rememberedPath(keyOf("fold")), b);
}

TEST_F(Dialogs, TheStopKeyIsIgnoredOnlyWhileAPanelShows) {
  // Static so that the lambda can use it without a capture, which it needs to become a plain
  // function pointer.
  static bool during = false;
  const Panels watching = {
      [](char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, void *, const char *) -> short {
        during = zel::sched::stopKeyState().stopDisabled.load();
        return 1;
      },
      folderPanel, savePanel};
  setPanels(&watching);
  // Cleared first, so the value seen inside the panel must have been set by the dialog, which then
  // has to put it back.
  zel::sched::stopKeyState().stopDisabled = false;
  openWithKey("mopn");
  EXPECT_TRUE(during);
  EXPECT_FALSE(zel::sched::stopKeyState().stopDisabled.load());
}

TEST_F(Dialogs, TheServiceTableReachesTheDialogs) {
  // The interface_ calls below go through the registered table, so it has to be registered first.
  register_zelcore_interface();
  script.chosenPath = a;
  interface_dialog_setkey(keyOf("mopn"));
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  EXPECT_EQ(interface_open_dialog(name, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(rememberedPath(keyOf("mopn")), a);
  interface_saveas_setselectedtype(code("JSON"));
  t_fourcc text = code("TEXT");
  EXPECT_EQ(interface_saveasdialog_extended(name, &path, &type, &text, 1), 0);
  EXPECT_EQ(script.selected.back().value.type, code("JSON"));
}

}  // namespace
}  // namespace zel::test
