// The application's service tables: registration hands the kernel all
// fifteen in order, operations whose function exists reach it, and the
// operations this system answers with a constant answer it. Every test puts
// the least-form tables back afterwards.

#include "app/zelapp_interfaces.h"
#include "uikit/jdialog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "kernel/core/attr_internal.h"
#include "kernel/core/obex_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::TestConsole;

// (field of zelapp::Setters, table handed) for each setter call.
std::vector<std::pair<int, const void *>> g_calls;

// Each field number makes a function of its own, so a recorded pair tells which member of Setters
// was called as well as which table it got. Table is deduced from the type of that member.
template <int Field, class Table>
void record(Table *table) {
  g_calls.emplace_back(Field, table);
}

// The body is never the point: the style test hands over this function's address and looks for it
// in an attribute.
t_zel_err styleGetter(void *, void *, long *, t_atom **) { return KERR_NONE; }

// A setter given null puts the least form back.
template <class... Table>
void clear(void (*... set)(Table *)) {
  (set(nullptr), ...);
}

// The tables are process-wide. One left in place would answer in the next test, where several
// checks first need the kernel's own answer.
void putLeastFormsBack() {
  // The setters take different table types, so the parameter pack deduces one Table for each and
  // passes it a null of the right type.
  clear(zelcore_set_interface, zelpatcher_set_interface, set_dialog_interface, set_input_state_interface,
        set_jboxview_interface, set_jed_interface, set_jfont_interface, set_jpatcher_interface,
        set_jpatchercontroller_interface, set_zeldb_interface, set_preferences_interface,
        set_project_interface, set_textfield_interface, set_wind_interface, set_xpcoll_interface);
}

class AppInterfaces : public ::testing::Test {
 protected:
  // This runs again before each test in the same process, so obex_init has to answer KERR_NONE on
  // repeated calls too.
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
  void TearDown() override { putLeastFormsBack(); }
};

TEST_F(AppInterfaces, RegistrationHandsEveryTableToItsSetterInOrder) {
  g_calls.clear();
  // The fields are the kernel's setters in the order they must be called.
  const zelapp::Setters recording = {record<0>,  record<1>,  record<2>,  record<3>,  record<4>,
                                     record<5>,  record<6>,  record<7>,  record<8>,  record<9>,
                                     record<10>, record<11>, record<12>, record<13>, record<14>};
  // The setters given here only record, so the kernel's tables stay as they were. That the real
  // setters store what they get is checked by the next test.
  zelapp::registerInterfaces(recording);
  // Table addresses are compared, not contents. The last row differs from the others: the
  // collective table is the kernel's default_xpcoll, not one from zelapp.
  const std::vector<std::pair<int, const void *>> expected = {
      {0, &zelapp::zelcore},     {1, &zelapp::zelpatcher}, {2, &zelapp::dialog},
      {3, &zelapp::input_state}, {4, &zelapp::jboxview},   {5, &zelapp::jed},
      {6, &zelapp::jfont},       {7, &zelapp::jpatcher},   {8, &zelapp::jpatchercontroller},
      {9, &zelapp::zeldb},            {10, &zelapp::prefs},     {11, &zelapp::project},
      {12, &zelapp::textfield},  {13, &zelapp::wind},      {14, &zel::default_xpcoll},
  };
  EXPECT_EQ(g_calls, expected);
}

TEST_F(AppInterfaces, AfterRegistrationTheKernelHoldsTheApplicationsTables) {
  register_zelcore_interface();
  const std::vector<std::pair<const void *, const void *>> held = {
      {zel::zelcore_get_interface(), &zelapp::zelcore},
      {zel::zelpatcher_get_interface(), &zelapp::zelpatcher},
      {zel::get_dialog_interface(), &zelapp::dialog},
      {zel::get_input_state_interface(), &zelapp::input_state},
      {zel::get_jboxview_interface(), &zelapp::jboxview},
      {zel::get_jed_interface(), &zelapp::jed},
      {zel::get_jfont_interface(), &zelapp::jfont},
      {zel::get_jpatcher_interface(), &zelapp::jpatcher},
      {zel::get_jpatchercontroller_interface(), &zelapp::jpatchercontroller},
      {zel::get_zeldb_interface(), &zelapp::zeldb},
      {zel::get_preferences_interface(), &zelapp::prefs},
      {zel::get_project_interface(), &zelapp::project},
      {zel::get_textfield_interface(), &zelapp::textfield},
      {zel::get_wind_interface(), &zelapp::wind},
      {zel::get_xpcoll_interface(), &zel::default_xpcoll},
  };
  // The index in the message names the failing row, since two unequal addresses alone would not
  // tell which table is wrong.
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].first, held[i].second) << "table " << i;
}

TEST_F(AppInterfaces, TheKernelFindsTheProjectOfTheCurrentEvent) {
  project_init();
  t_object *project = project_new(gensym("dev"), 0x7fff, 0);
  ASSERT_NE(project, nullptr);
  // The project becomes part of the current event, which is where the query below finds it. The
  // same query is made before and after registration, so the changed answer comes from the
  // application's table.
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, project);
  EXPECT_EQ(zelcore_event_getproject(nullptr), nullptr) << "the least form knows no projects";
  register_zelcore_interface();
  EXPECT_EQ(zelcore_event_getproject(nullptr), project);
  // Without a patcher a device project of that name is made all the same.
  t_object *device = interface_project_newfromdevicepatcher(gensym("x"), nullptr);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(object_attr_getsym(device, gensym("name")), gensym("x"));
  EXPECT_EQ(object_attr_getlong(device, gensym("hideprojectwindow")), 1);
  // The name is what decides here: "x" without a patcher gave a project above, while an empty name
  // with the same null patcher gives none.
  EXPECT_EQ(interface_project_newfromdevicepatcher(gensym(""), nullptr), nullptr) << "a device needs a name";
  object_free(device);
  // The context is ended before the project is freed, so the current event never refers to a freed
  // object.
  eventcontext_end();
  object_free(project);
}

TEST_F(AppInterfaces, AnOperationReachesItsFunction) {
  // The class may already be registered in this process, so a bare one is made only when the
  // lookup finds none. It has no methods, which shows that being registered as "newobj" is enough
  // for the check.
  t_class *c = class_findbyname(gensym("nobox"), gensym("newobj"));
  if (!c) {
    c = class_new("newobj", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    class_register(gensym("nobox"), c);
  }
  auto *box = static_cast<t_object *>(object_alloc(c));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(zelcore_isnewex(box)) << "the least form knows no object boxes";
  register_zelcore_interface();
  EXPECT_TRUE(zelcore_isnewex(box));
  EXPECT_FALSE(zelcore_isnewex(nullptr));

  // A style attribute is one whose getter is the styles' getter.
  auto getter = reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(styleGetter));
  // The style getters are process-wide too. They are set before the two attributes are asked
  // about, and put back to null before the attributes are freed.
  attribute_setstylegetters(getter, nullptr);
  // The two attributes differ in their getter: this one carries the registered function, the plain
  // one carries null.
  t_object *styled = attr_offset_new("bgcolor", gensym("float32"), 0, getter, nullptr, 0);
  t_object *plain = attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, 0);
  ASSERT_TRUE(styled && plain);
  EXPECT_TRUE(zelcore_attribute_isstyleattr(styled));
  EXPECT_FALSE(zelcore_attribute_isstyleattr(plain));
  attribute_setstylegetters(nullptr, nullptr);
  freeobject(styled);
  freeobject(plain);
  freeobject(box);
}

// The object header comes first, as the kernel requires, and the two fields are the storage the
// attributes reach through offsetof.
struct Levelled {
  t_object ob;
  double level;
  t_atom_long size;
};

TEST_F(AppInterfaces, RegisteringAClassBuildsItsPrototypeThroughTheApplication) {
  register_zelcore_interface();
  t_class *c = class_new("appprototest", nullptr, nullptr, sizeof(Levelled), nullptr, 0);
  class_addattr(c, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Levelled, level)));
  // The attributes get their defaults by two different routes. Both values reach the prototype,
  // 0.5 and 12, but only "defaultname" also makes an entry in the defs object, named
  // class_attribute: appprototest_size exists and appprototest_level does not.
  class_attr_addattr_parse(c, "level", "default", gensym("float64"), 0, "0.5");
  class_addattr(c, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(Levelled, size)));
  class_attr_addattr_parse(c, "size", "defaultname", gensym("long"), 0, "12");
  ASSERT_EQ(class_register(gensym("nobox"), c), KERR_NONE);
  // The clone belongs to the caller, so the test frees it once both values are read.
  auto *proto = reinterpret_cast<t_dictionary *>(zelcore_class_cloneprototype(c));
  ASSERT_NE(proto, nullptr);
  double level = 0;
  t_atom_long size = 0;
  EXPECT_EQ(dictionary_getfloat(proto, gensym("level"), &level), KERR_NONE);
  EXPECT_EQ(level, 0.5);
  EXPECT_EQ(dictionary_getlong(proto, gensym("size"), &size), KERR_NONE);
  EXPECT_EQ(size, 12);
  freeobject(reinterpret_cast<t_object *>(proto));
  t_object *defs = gensym("defs")->s_thing;
  ASSERT_NE(defs, nullptr);
  EXPECT_EQ(object_attr_getlong(defs, gensym("appprototest_size")), 12);
  EXPECT_EQ(object_attr_get(defs, gensym("appprototest_level")), nullptr);
}

TEST_F(AppInterfaces, ConstantOperationsAnswerTheirConstants) {
  register_zelcore_interface();
  // The start value 77 is arbitrary but not zero, so finding it again shows that the refused call
  // did not write to the id.
  long id = 77;
  EXPECT_EQ(interface_zeldb_addfile("Root:/a.txt", &id), -1);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(interface_zeldb_addfolder(-3), 0);
  EXPECT_EQ(interface_zeldb_removefile("Root:/a.txt"), -1);
  EXPECT_EQ(interface_zeldb_user_singleton_exists("Root:/a.txt"), 0);
  EXPECT_EQ(interface_zeldb_getlistener(), nullptr);
  EXPECT_EQ(interface_zeldb_search(nullptr, nullptr), -1);
  // This operation is called through the table itself, as are the few below that begin with a
  // get_interface call.
  EXPECT_EQ(zel::get_zeldb_interface()->zeldb_user_singleton_getall(), nullptr);
  EXPECT_EQ(interface_preferences_getdefaultfontname(), gensym("Arial"));
  EXPECT_EQ(interface_preferences_getdefaultfontsize(), 12.0);
  EXPECT_FALSE(zel::get_input_state_interface()->AnyKeyDown());
  EXPECT_EQ(zelcore_object_refpage_get_class_info_fromclassname(gensym("metro")), nullptr);
  EXPECT_EQ(zelpatcher_packages_getserverpackages(), nullptr);
  EXPECT_EQ(zelpatcher_snippet_file_to_dbid("a.zelpat", 0), nullptr);
  EXPECT_EQ(zel::zelpatcher_get_interface()->templates_loaddefault(gensym("patcher")), nullptr);
  EXPECT_EQ(zel::zelpatcher_get_interface()->appbuilder_logfile_forstandalonecopy("a", 0, 0), nullptr);
}

TEST_F(AppInterfaces, OperationsOfPartsNotBuiltAnswerAsTheKernelDoesAlone) {
  register_zelcore_interface();
  char name[MAX_PATH_CHARS] = "a.txt";
  short path = 0;
  t_fourcc type = 0;
  // Suppression is a process-wide switch. With it on, the call answers 1 without waiting for a
  // user; it goes off again straight after, so later dialogs are not affected.
  jdialog_setsuppress(1);
  EXPECT_EQ(interface_open_dialog(name, &path, &type, nullptr, 0), 1) << "suppressed";
  jdialog_setsuppress(0);
  EXPECT_EQ(interface_xpcoll_filesearch("a.txt", 0, &path, &type, nullptr, 0, name), -1);
  EXPECT_EQ(interface_xpcoll_extload("a.zlo", gensym("a"), 0), -1);
  EXPECT_EQ(interface_jfont_get_heighttocharheightratio(nullptr), 1.0);
}

TEST_F(AppInterfaces, TheKernelsPopupsAreTheShells) {
  register_zelcore_interface();
  void *popper = zelcore_popup_new();
  EXPECT_NE(popper, nullptr);
  // A popup with nothing to point at must come through show and free without failing, and freeing
  // null must be harmless as well.
  zelcore_popup_show(popper, nullptr, "nothing to point at");
  zelcore_popup_free(popper);
  zelcore_popup_free(nullptr);
}

TEST_F(AppInterfaces, TheRetiredTextPreferencesPostABugLine) {
  TestConsole console;
  // The table's function is called directly, so this test needs no registration.
  EXPECT_EQ(zelapp::zelcore.textpreferences_default(0), -1);
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_bug);
  // The whole line is compared, letter for letter, so any change to the posted wording shows up
  // here.
  EXPECT_EQ(lines[0].text, "textprefernces_default: not longer supported");
}

}  // namespace
