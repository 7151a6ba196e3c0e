// The least-form service tables that answer before the application
// registers its own: safe answers (null, false, not found, cancelled, the
// constants of this system), out-arguments left consistent, and a console
// that writes every line to standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/interfaces.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "zel/interface.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/zelcore_interface.h"
#include "zel/zelpatcher_interface.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::TestConsole;

constexpr long kFlags = 7;

t_object g_object{};
t_object *const kObject = &g_object;

std::string stderr_of(void (*emit)()) {
  testing::internal::CaptureStderr();
  emit();
  return testing::internal::GetCapturedStderr();
}

TEST(LeastFormConsole, WritesEachLineToStandardErrorWithItsKind) {
  struct Row {
    const char *name;
    void (*emit)();
    const char *shown;
  };
  const Row rows[] = {
      {"post", [] { post("tempo %d", 120); }, "tempo 120\n"},
      {"error", [] { object_error(kObject, "disk %s", "full"); }, "error: disk full\n"},
      {"warning", [] { warn("late"); }, "warning: late\n"},
      {"bug", [] { bug("odd"); }, "bug: odd\n"},
      {"own newline not doubled", [] { post("done\n"); }, "done\n"},
      {"empty line", [] { xsetpost(); }, "\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = stderr_of(row.emit);
    EXPECT_EQ(out.substr(0, std::string(row.shown).size()), row.shown) << out;
  }
  EXPECT_EQ(stderr_of([] { post("done\n"); }).find("done\n\n"), std::string::npos);
}

TEST(LeastFormConsole, MirrorsEachLineIntoTheLogOnce) {
  zel::test::LogCapture log;
  std::string shown = stderr_of([] {
    post("tempo %d", 120);
    object_error(kObject, "disk %s", "full");
  });
  EXPECT_EQ(shown, "tempo 120\nerror: disk full\n");
  EXPECT_EQ(log.take(), "tempo 120\ndisk full\n");
}

TEST(LeastFormConsole, NullTextIsAnEmptyLine) {
  const std::string out =
      stderr_of([] { zelcore_object_poststring(nullptr, postkind_error, 7, nullptr); });
  EXPECT_EQ(out.substr(0, 8), "error: \n");
}

// ouchstring and the obtrusive errors have no window here: they become error
// lines of the console, with the flags of a formatted line.
TEST(LeastFormConsole, AlertsAndErrorBarsBecomeErrorLines) {
  TestConsole console;
  zelcore_ouchstring("cannot open %s", "song.txt");
  zelcore_object_error_obtrusive(kObject, "%d boxes %s", 3, "missing");
  t_object owner{};
  interface_jpatcher_error_obtrusive_owner(nullptr, &owner, "stack overflow", kObject, 0, nullptr,
                                           nullptr, nullptr);
  EXPECT_EQ(console.take(),
            (std::vector<ConsoleLine>{{postkind_error, kFlags, nullptr, "cannot open song.txt"},
                                      {postkind_error, kFlags, kObject, "3 boxes missing"},
                                      {postkind_error, kFlags, &owner, "stack overflow"}}));
}

TEST(LeastFormConsole, AlertTextIsCutAtTheAlertBuffer) {
  TestConsole console;
  const std::string long_text(300, 'z');
  zelcore_ouchstring("%s", long_text.c_str());
  const std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, long_text.substr(0, 255));
}

TEST(LeastFormTables, MainTableAnswersNothingFoundAndNothingToDo) {
  EXPECT_FALSE(zelcore_isnewex(kObject));
  EXPECT_FALSE(zelcore_attribute_isstyleattr(kObject));
  EXPECT_EQ(zelcore_jbox_get_object(kObject), nullptr);
  EXPECT_EQ(zelcore_class_cloneprototype(nullptr), nullptr);
  EXPECT_EQ(zelcore_class_buildprototype(nullptr), KERR_NONE);
  EXPECT_EQ(zelcore_class_parameter_init(nullptr), KERR_NONE);
  EXPECT_EQ(zelcore_object_parameter_alloc(kObject), KERR_NONE);
  EXPECT_EQ(zelcore_class_attr_dynamiccolor_init(nullptr, "bgcolor", 0), KERR_NONE);
  EXPECT_EQ(zelcore_external_load("x.zlo", 0, gensym("x")), -1);
  EXPECT_EQ(zelcore_object_reveal(kObject, 1), nullptr);
  EXPECT_EQ(zelcore_object_refpage_get_class_info_fromclassname(gensym("x")), nullptr);
  EXPECT_EQ(zelcore_popup_new(), nullptr);
  zelcore_popup_show(nullptr, kObject, "text");
  zelcore_popup_free(nullptr);

  t_object *toppatcher = kObject;
  EXPECT_EQ(zelcore_event_getproject(&toppatcher), nullptr);
  EXPECT_EQ(toppatcher, nullptr);
  EXPECT_EQ(zelcore_event_getproject(nullptr), nullptr);
}

TEST(LeastFormTables, OperationsThePathCodeCallsDirectly) {
  zelcore_interface *core = zel::zelcore_get_interface();
  char name[] = "a.txt";
  short path = 5;
  t_fourcc type = 0;
  EXPECT_EQ(core->event_locatefile_collectiveload(name, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(path, 5);
  EXPECT_EQ(core->loader_setdisablesetoldreadatom(1), 0);
  EXPECT_EQ(core->packages_getpackagepath_caseinsensitive("pkg"), 0);
  EXPECT_EQ(core->packages_getsearchpaths(), nullptr);
  EXPECT_EQ(core->packages_suspend_startup(), 0);
  EXPECT_EQ(core->primload("a.zelpat", 0), nullptr);
  EXPECT_FALSE(core->single_check());
  EXPECT_EQ(core->textpreferences_default(0), -1);
}

TEST(LeastFormTables, DialogsAreCancelledAndNoKeyIsDown) {
  char name[64] = "untitled";
  short path = 0;
  t_fourcc type = 0;
  EXPECT_NE(interface_open_dialog(name, &path, &type, nullptr, 0), 0);
  EXPECT_NE(interface_saveasdialog_extended(name, &path, &type, nullptr, 0), 0);
  EXPECT_NE(interface_saveasdialog_extended_filetypelist(name, &path, nullptr, nullptr), 0);
  EXPECT_NE(interface_getfolder(&path), 0);
  EXPECT_STREQ(name, "untitled");
  char *text = nullptr;
  EXPECT_EQ(zelpatcher_jdialog_showtext("name?", "x", 0, &text), 0);

  EXPECT_FALSE(interface_ShiftKeyDown());
  EXPECT_FALSE(interface_CmdKeyDown());
  input_state_interface *keys = zel::get_input_state_interface();
  EXPECT_FALSE(keys->CurrentOptionKeysDown());
  EXPECT_FALSE(keys->IsKeyDown(36));
  EXPECT_FALSE(keys->IsLeftMouseButtonDown());
}

TEST(LeastFormTables, PatcherServicesReportNoPatcher) {
  EXPECT_EQ(interface_jpatcher_get_outletsdisabled(kObject), 0);
  interface_jpatcher_set_outletsdisabled(kObject, 1);
  EXPECT_EQ(interface_jpatcher_get_outletsdisabled(kObject), 0);
  EXPECT_EQ(interface_jpatcher_get_toppatcher(kObject), nullptr);
  EXPECT_EQ(zelpatcher_jmouse_getobject(), nullptr);
  EXPECT_EQ(interface_jpatchercontroller_wrapper_begin(nullptr, "paste"), KERR_NONE);
  EXPECT_EQ(interface_jpatchercontroller_wrapper_end(nullptr, 0), KERR_NONE);
  EXPECT_EQ(interface_jpatchercontroller_mapping_create(nullptr, nullptr, 0), KERR_GENERIC);
  EXPECT_EQ(
      interface_jpatchercontroller_parameterbanks_newbank(nullptr, nullptr, 0, nullptr, 0, nullptr),
      KERR_GENERIC);
  EXPECT_EQ(interface_jed_openfile("notes.txt", 0), KERR_GENERIC);
  EXPECT_EQ(interface_jfont_create("Arial", 0, 0, 12.0), nullptr);
  EXPECT_EQ(interface_jfont_get_heighttocharheightratio(nullptr), 1.0);
  EXPECT_EQ(interface_textfield_settext(kObject, "x"), KERR_GENERIC);
  EXPECT_EQ(interface_wind_advise_explain(kObject, "Save?", "", "Yes", "No", "Cancel"), 0);
}

TEST(LeastFormTables, TextMeasuresAreZeroedAndNullOutsAreSkipped) {
  double width = 9, height = 9, m1 = 9, m2 = 9;
  long lines = 9;
  interface_textfield_getlayoutinfo(kObject, 0, &width, &height, &lines, &m1, &m2);
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(height, 0.0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(m1, 0.0);
  EXPECT_EQ(m2, 0.0);
  interface_textfield_getlayoutinfo(kObject, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(LeastFormTables, FileDatabaseAnswersItsConstants) {
  long id = 3;
  EXPECT_EQ(interface_zeldb_addfile("/tmp/a", &id), -1);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(interface_zeldb_addfolder(0), 0);
  EXPECT_EQ(interface_zeldb_removefile("/tmp/a"), -1);
  EXPECT_EQ(interface_zeldb_user_singleton_exists("/tmp/a"), 0);
  EXPECT_EQ(interface_zeldb_getlistener(), nullptr);
  EXPECT_EQ(interface_zeldb_search(nullptr, nullptr), -1);
  char conformed[16] = "";
  EXPECT_EQ(interface_zeldb_pathname_conform("/tmp/a", conformed), nullptr);
}

TEST(LeastFormTables, PreferencesGiveTheDefaultFont) {
  EXPECT_EQ(interface_preferences_getdefaultfontname(), gensym("Arial"));
  EXPECT_EQ(interface_preferences_getsystemfontname(), gensym("Arial"));
  EXPECT_EQ(interface_preferences_getdefaultfontsize(), 12.0);
  long count = 4;
  t_atom mine[4];
  t_atom *atoms = mine;
  EXPECT_EQ(interface_preferences_attr_gettemplate_enum(kObject, nullptr, &count, &atoms),
            KERR_NONE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, mine);
  EXPECT_EQ(interface_preferences_define("x", "long", "X", "text", "Misc", 0, nullptr, nullptr, 0),
            nullptr);
}

TEST(LeastFormTables, ProjectsAndCollectivesFindNothing) {
  char name[32] = "a.wav";
  short path = 0;
  t_fourcc type = 0;
  EXPECT_EQ(interface_project_object_locatefile(kObject, name, &path, &type, nullptr, 0, 0), -1);
  EXPECT_EQ(interface_project_getdefaultpotentialvol(true), 0);
  EXPECT_EQ(interface_project_newfrompatcherdictionary(kObject, nullptr), nullptr);
  EXPECT_EQ(interface_xpcoll_filesearch(name, 0, &path, &type, nullptr, 0, name), -1);
  EXPECT_EQ(interface_xpcoll_gettype(name, 0, nullptr, 0, &type), -1);
  void *file = nullptr;
  EXPECT_EQ(interface_xpcoll_openfile(name, 0, &file, 1), -1);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(interface_xpcoll_voltoname(0, name), -1);
  EXPECT_EQ(interface_xpcoll_extload(name, gensym("a"), 0), -1);
  EXPECT_EQ(interface_xpcoll_fromvolid(0), nullptr);
  EXPECT_EQ(interface_xpcoll_getnamedentry(nullptr, "a"), nullptr);
  EXPECT_STREQ(name, "a.wav");
}

}  // namespace
