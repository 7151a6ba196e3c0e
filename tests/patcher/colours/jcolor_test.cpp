// Theme colours: reading colour dictionaries, themes in and out, the
// announcements, bindings of colour attributes and the categorised labels.

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "patcher/colours/jcolor_internal.h"
#include "tests/patcher/styles/style_testing.h"
#include "zel/jcolor.h"
#include "zel/path.h"

namespace zel::test {
namespace {

// The initialiser runs during static initialisation, so the environment is registered before main
// starts the tests. GoogleTest takes ownership of the pointer, which is why nothing here deletes
// it.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

// A client of the id table that notes every "color_modified".
struct Ear {
  // Must stay the first member: an Ear is allocated, attached and freed through its object header.
  t_object ob;
  // Borrowed from the fixture, which outlives the object; a null pointer means nothing is noted.
  std::vector<std::string> *heard;
};

// Builds and registers the class on the first call; later calls return the same pointer, so each
// test reuses one registration.
t_class *earClass() {
  static t_class *c = [] {
    t_class *k = class_new("testcolourear", nullptr, nullptr, sizeof(Ear), nullptr, 0);
    // The unary plus turns the captureless lambda into a plain function pointer, the form a class
    // method needs.
    class_addmethod(k, zel::asMethod(+[](Ear *x, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                      // The data argument is read as a symbol only once the message name has
                      // matched, since other messages may carry something else.
                      if (x->heard && msg == gensym("color_modified"))
                        x->heard->push_back(static_cast<t_symbol *>(data)->s_name);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Turns a folder's path text into the numeric path id that the file functions take. The file name
// part is discarded, and a failed lookup gives 0.
short folderId(const std::string &text) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(text.c_str(), &path, name) == 0 ? path : 0;
}

// Fixture that listens to the colour table while a test runs. Its teardown removes the listener
// but not the colours a test defined, so tests use ids of their own beginning with "t_" and must
// not rely on the table being empty.
class Colours : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    ear_ = static_cast<Ear *>(object_alloc(earClass()));
    // Set before attaching, so that the first announcement already has somewhere to go.
    ear_->heard = &heard_;
    // The symbol's s_thing holds the id table object, which is what sends the notifications.
    object_attach_byptr(ear_, gensym("jcolor_id2color")->s_thing);
  }
  void TearDown() override {
    // Detach comes before the free, otherwise the table would keep a client pointer to a dead
    // object. The base class is torn down last, mirroring SetUp.
    object_detach_byptr(ear_, gensym("jcolor_id2color")->s_thing);
    freeobject(&ear_->ob);
    StyleTest::TearDown();
  }
  // Feeds one colour entry to the reader. With create 1 it is defined as the application's own
  // colour; with 0 it is treated as an entry from a theme. The dictionary stays owned here and is
  // freed after the call.
  static void fromJson(const std::string &json, long create) {
    t_dictionary *d = dictFrom(json);
    jcolor_fromdictionary(d, create);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  static std::vector<double> on(const char *id) {
    // Starts at -1, outside the range of the expected values, so a lookup that writes nothing
    // cannot pass for black.
    t_jrgba c{-1, -1, -1, -1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return {c.red, c.green, c.blue, c.alpha};
  }
  Ear *ear_ = nullptr;
  std::vector<std::string> heard_;
};

TEST_F(Colours, OncolorForms) {
  struct Row {
    const char *value;
    std::vector<double> want;
  };
  // Integer components are scaled by 1/255, so 128 becomes about 0.502, while floats are taken as
  // they are. Three components get alpha 1, and two are too few, which gives opaque black.
  const Row rows[] = {
      {"[255, 128, 0]", {1.0, 128 * 0.00392156862745098, 0, 1}},
      {"[1.0, 0.5, 0.0, 0.5]", {1.0, 0.5, 0.0, 0.5}},
      {"[1, 1]", {0, 0, 0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.value);
    // The value is spliced in as text so that 255 and 1.0 keep their integer or float type, on
    // which the scaling depends. Every row redefines the same id, so each must fully replace the
    // colour before it.
    fromJson(std::string(R"({"id":"t_form","oncolor":)") + r.value + "}", 1);
    expectColour(on("t_form"), r.want);
  }
}

TEST_F(Colours, ASingleColourHasNoOffVariant) {
  fromJson(R"({"id":"t_single","oncolor":[0.1,0.2,0.3,1.0]})", 1);
  // The 9s are a marker no real colour here uses: the off value must come back untouched when a
  // colour has only one variant.
  t_jrgba onc, off{9, 9, 9, 9};
  ASSERT_EQ(jcolor_getcolor(gensym("t_single"), &onc, &off), KERR_NONE);
  expectColour({off.red, off.green, off.blue, off.alpha}, {9, 9, 9, 9});
  const t_jrgba newOn{0.5, 0.5, 0.5, 1}, newOff{0.7, 0.7, 0.7, 1};
  // Setting succeeds although an off colour is passed; the next two checks show that it was
  // dropped rather than stored. A null pointer for the on colour is accepted when only the other
  // is wanted.
  EXPECT_EQ(jcolor_setcolor(gensym("t_single"), &newOn, &newOff), KERR_NONE);
  EXPECT_EQ(jcolor_getcolor(gensym("t_single"), nullptr, &off), KERR_NONE);
  EXPECT_EQ(off.red, 9);
  expectColour(on("t_single"), {0.5, 0.5, 0.5, 1});
  // This id must never be defined by any test, as both calls are expected to fail on it.
  EXPECT_EQ(jcolor_getcolor(gensym("t_nosuch"), &onc, &off), KERR_GENERIC);
  EXPECT_EQ(jcolor_setcolor(gensym("t_nosuch"), &newOn, nullptr), KERR_GENERIC);
}

TEST_F(Colours, ThemesCreateUnknownIdsHiddenAndAnnounceUpdatesTwice) {
  fromJson(R"({"id":"t_known","oncolor":[0.1,0.1,0.1,1.0],"label":"Known","category":"Patching",)"
           R"("visibility":"essential"})",
           1);
  // Drops the announcements caused by the definition, so only the update is counted.
  heard_.clear();
  fromJson(R"({"id":"t_known","oncolor":[0.9,0.9,0.9,1.0]})", 0);
  // One update is announced twice under the same id. The whole list is compared, so a third
  // message or one for another colour would fail too.
  EXPECT_EQ(heard_, (std::vector<std::string>{"t_known", "t_known"}));
  expectColour(on("t_known"), {0.9, 0.9, 0.9, 1});
  // Create 0 does not reject an unknown id: the colour is made, but marked hidden.
  fromJson(R"({"id":"t_unknown","oncolor":[0.2,0.2,0.2,1.0],"label":"Unknown","category":"Patching"})", 0);
  EXPECT_EQ(jcolor_getvisibility(jcolor_lookup(gensym("t_unknown"))), gensym("hidden"));
  // "Known" is essential and so appears in both lists, which also shows that the update without
  // label or visibility kept them. "Unknown" is hidden and appears in neither, not even the full
  // list.
  for (long essential : {0L, 1L}) {
    t_dictionary *labels = jcolor_get_categorized_labels(essential);
    ASSERT_NE(labels, nullptr);
    t_object *patching = nullptr;
    dictionary_getdictionary(labels, gensym("Patching"), &patching);
    ASSERT_NE(patching, nullptr);
    EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(patching), gensym("Unknown")));
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(patching), gensym("Known")));
    // Only the outer dictionary is freed; the category inside was merely borrowed from it.
    freeobject(reinterpret_cast<t_object *>(labels));
  }
}

TEST_F(Colours, CategorisedLabelsPutTheThemeColoursLast) {
  fromJson(R"({"id":"t_a","oncolor":[0,0,0,1],"label":"A","category":"Zel Theme Colors","visibility":"essential"})",
           1);
  // "Zzz Other" sorts after "Zel Theme Colors" alphabetically, so the theme category can only come
  // last through a rule of its own.
  fromJson(R"({"id":"t_b","oncolor":[0,0,0,1],"label":"B","category":"Zzz Other","visibility":"essential"})", 1);
  fromJson(R"({"id":"t_c","oncolor":[0,0,0,1],"label":"C","category":"Toolbar","visibility":"normal"})", 1);
  t_dictionary *all = jcolor_get_categorized_labels(0);
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(all, &n, &keys);
  // Guards the index n - 1, and makes being last mean something.
  ASSERT_GT(n, 1);
  EXPECT_EQ(keys[n - 1], gensym("Zel Theme Colors"));
  EXPECT_TRUE(dictionary_hasentry(all, gensym("Zzz Other")));
  dictionary_freekeys(all, n, keys);
  freeobject(reinterpret_cast<t_object *>(all));
  t_dictionary *essential = jcolor_get_categorized_labels(1);
  // Being essential is not enough for a colour to bring its category into the short list: t_b is
  // essential, yet its category is absent.
  EXPECT_FALSE(dictionary_hasentry(essential, gensym("Zzz Other")));
  t_object *toolbar = nullptr;
  // The category may be there or not, depending on other colours in the table. Either is fine as
  // long as C, whose visibility is normal, is not in it.
  if (dictionary_getdictionary(essential, gensym("Toolbar"), &toolbar) == KERR_NONE) {
    EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(toolbar), gensym("C")));
  }
  freeobject(reinterpret_cast<t_object *>(essential));
}

TEST_F(Colours, ASavedThemeIsSortedAndLoadsBackKeepingFlags) {
  TempFolder folder;
  fromJson(R"({"id":"t_z","oncolor":[0.3,0.3,0.3,1.0],"offcolor":[0.1,0.1,0.1,1.0],"flags":8,"visibility":"essential"})",
           1);
  fromJson(R"({"id":"t_y","oncolor":[0.4,0.4,0.4,1.0],"label":"Theme Y","category":"Zel Theme Colors"})", 1);
  // With flags 4 the save leaves out t_y, which belongs to the theme category, as the loop below
  // checks.
  ASSERT_EQ(jcolor_savetheme("saved.zeltheme", folderId(folder.path()), 4), KERR_NONE);
  t_dictionary *d = nullptr;
  // Read back as a plain dictionary, so the checks see what was written and not what the theme
  // loader makes of it.
  ASSERT_EQ(dictionary_read("saved.zeltheme", folderId(folder.path()), &d), KERR_NONE);
  t_object *colors = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("colors"), &colors), KERR_NONE);
  long n = 0;
  t_atom *a = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(colors), &n, &a);
  // The empty string sorts before any id, so the first comparison passes. The comparison is
  // strict, so a repeated id fails as well as a misplaced one.
  std::string previous;
  bool sawZ = false;
  for (long i = 0; i < n; ++i) {
    auto *e = static_cast<t_dictionary *>(atom_getobj(a + i));
    t_symbol *id = nullptr;
    dictionary_getsym(e, gensym("id"), &id);
    EXPECT_LT(previous, id->s_name);
    previous = id->s_name;
    EXPECT_FALSE(dictionary_hasentry(e, gensym("flags")));
    EXPECT_FALSE(dictionary_hasentry(e, gensym("visibility")));
    // Symbols are interned, so comparing pointers compares names; the ordering check above has to
    // compare the text instead.
    EXPECT_NE(id, gensym("t_y"));
    sawZ |= id == gensym("t_z");
  }
  EXPECT_TRUE(sawZ);
  freeobject(reinterpret_cast<t_object *>(d));
  // The file holds no flags, so the 8 expected next must survive in the table: loading changes
  // only what an entry names.
  ASSERT_EQ(jcolor_loadtheme("saved.zeltheme", folderId(folder.path()), 0), KERR_NONE);
  EXPECT_EQ(jcolor_getflags(jcolor_lookup(gensym("t_z"))), 8);
}

TEST_F(Colours, ThemesAreDiscoveredInOrderWithBackupNames) {
  TempFolder interfaces;
  ASSERT_TRUE(std::filesystem::create_directory(interfaces.path() + "/themes"));
  interfaces.write("themes/default.zeltheme", R"({"colors":[{"id":"t_theme","oncolor":[0.6,0.6,0.6,1.0]}]})");
  // Just the last extension is removed, so this file is listed as "dark.zeltheme", while the text
  // file is not listed at all.
  interfaces.write("themes/dark.zeltheme.bak", R"({"colors":[]})");
  interfaces.write("themes/notes.txt", "");
  // Defined with another grey first, so the 0.6 seen at the end must come from the default theme
  // being applied.
  fromJson(R"({"id":"t_theme","oncolor":[0.1,0.1,0.1,1.0]})", 1);
  jcolor_initthemes(folderId(interfaces.path()));
  char *names = nullptr;
  jcolor_theme_getenumstring(&names);
  ASSERT_NE(names, nullptr);
  // "dark" sorts before "default", although the default file was written first.
  EXPECT_STREQ(names, "dark.zeltheme default");
  // The string is handed to the caller, who has to free it.
  sysmem_freeptr(names);
  EXPECT_EQ(jcolor_gettheme(), gensym("default"));
  expectColour(on("t_theme"), {0.6, 0.6, 0.6, 1});
}

TEST_F(Colours, LinkedAttributesFollowTheirColour) {
  t_object *p = empty();
  t_object *b = styled(p);
  fromJson(R"({"id":"t_link","oncolor":[0.2,0.3,0.4,1.0]})", 1);
  // Links the box's accentcolor attribute to the colour id. Each change below is followed by
  // drain() before the attribute is read, so nothing is claimed about its value in between.
  jcolor_linkcolor(b, gensym("t_link"), gensym("accentcolor"));
  drain();
  expectColour(colour(b, "accentcolor"), {0.2, 0.3, 0.4, 1});
  const t_jrgba next{0.5, 0.6, 0.7, 1};
  jcolor_setcolor(gensym("t_link"), &next, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.5, 0.6, 0.7, 1});
  // A binding to a colour that does not exist yet waits for it.
  jcolor_linkcolor(b, gensym("t_later"), gensym("bgcolor"));
  const t_jrgba later{0.9, 0.1, 0.1, 1};
  // Creating the colour is what completes the link made above; no second link call follows.
  jcolor_newnotify(gensym("t_later"), &later, nullptr, 1, nullptr, nullptr, nullptr);
  drain();
  expectColour(colour(b, "bgcolor"), {0.9, 0.1, 0.1, 1});
  // Replacing a colour under its id leaves the binding working.
  const t_jrgba again{0.1, 0.9, 0.1, 1};
  jcolor_newnotify(gensym("t_later"), &again, nullptr, 1, gensym("Later"), nullptr, nullptr);
  drain();
  expectColour(colour(b, "bgcolor"), {0.1, 0.9, 0.1, 1});
  // The label and the id must lead to the same object after the replacement.
  EXPECT_EQ(jcolor_lookup_label(gensym("Later")), jcolor_lookup(gensym("t_later")));
}

TEST_F(Colours, TheInstalledColourFileDefinesTheTable) {
  // ZEL_TEST_FIXTURES must be set, because a std::string cannot be built from the null that getenv
  // returns otherwise. The resources are found relative to that folder.
  const std::string interfaces = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  ASSERT_EQ(jcolor_interface_fromfile("zelcolors.json", folderId(interfaces)), KERR_NONE);
  for (const char *id : {"patcher_active_tab", "toolbar_background_active", "menu_background", "zelwindow_posttext",
                         "patcher_box_selection", "inspector_background", "jed_background", "browser_background",
                         "clue_text", "local_audiocolor", "theme_bgcolor"})
    EXPECT_NE(jcolor_lookup(gensym(id)), nullptr) << id;
}

TEST_F(Colours, EveryColourTheEnvironmentDrawsWithIsInstalled) {
  const std::string interfaces = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  ASSERT_EQ(jcolor_interface_fromfile("zelcolors.json", folderId(interfaces)), KERR_NONE);
  // An id the interface draws with belongs in this list, so that dropping it from the colour file
  // shows up here.
  const char *const drawn[] = {
      "toolbar_active_unique", "toolbar_background_active", "toolbar_background_inactive", "toolbar_badge",
      "toolbar_disabled_active", "toolbar_disabled_inactive", "toolbar_divider_active",
      "toolbar_divider_inactive", "toolbar_enabled_modified", "toolbar_enabled_off", "toolbar_enabled_on",
      "toolbar_overlay_background", "toolbar_searchbar_background", "toolbar_searchbar_emptytext",
      "toolbar_searchbar_hilite", "toolbar_searchbar_text", "menu_background", "menu_text",
      "menu_headertext", "menu_highlighted_background", "menu_highlighted_text", "zelwindow_posttext",
      "zelwindow_postobject", "zelwindow_postobject_hilite", "zelwindow_bugtext", "zelwindow_errortext",
      "zelwindow_errorbackground", "zelwindow_errorbackground2", "zelwindow_warningtext",
      "zelwindow_warningbackground1", "zelwindow_warningbackground2", "zelwindow_selection_background",
      "patcher_box_selection", "box_selection_background", "patcher_hot_inlet", "patcher_cool_inlet",
      "patcher_outlet", "patcher_io_connected_inside", "patcher_io_connected_outside",
      "patcher_io_unconnected", "patcher_tinge_hilite", "patcher_tinge_object", "patcher_circle_fill",
      "patcher_circle_outline", "presentation_frame", "object_bogus_color", "text_editingcolor",
      "patchline_badge_break", "patchline_badge_disabled", "patchline_badge_monitor", "patchline_badge_post",
      "formatpalette_background", "formatpalette_inherited", "inspector_background",
      "inspector_disabled_text", "inspector_header_background", "inspector_headerline",
      "inspector_menuheader", "inspector_selectedrow", "inspector_selection", "inspector_tab",
      "inspector_texteditor_background", "refbar_stripe2", "refbar_headerline", "refbar_details_background",
      "refbar_details_linkcolor", "jed_background", "jed_defaulttext", "jed_hilite", "jed_linenumber_text",
      "browser_background", "patcherbrowser_results_darkrowbg", "patcherbrowser_results_lightrowbg",
      "patcherbrowser_results_selected", "patcherbrowser_results_textcolor",
      "objectsearch_results_darkrowbg", "objectsearch_results_lightrowbg", "objectsearch_results_textcolor",
      "lesson_button_background", "lesson_range", "lesson_step_border", "lesson_step_bottomgradient",
      "lesson_step_circle", "lesson_step_titlebar", "lesson_step_topgradient",
      "lessonbrowser_row1_background", "lessonbrowser_row2_background", "calendar_activity",
      "calendar_success", "clue_system_background", "clue_user_background", "clue_text",
      "assistance_background", "assistance_text", "projectwindow_background", "standardappletexthilite",
      "transport_green", "audiocolor", "local_audiocolor"};
  // EXPECT carries on after a failure, so one run names every missing id.
  for (const char *id : drawn) EXPECT_NE(jcolor_lookup(gensym(id)), nullptr) << id;
}

// Cells and rows that cannot be edited are told apart by their text alone.
TEST_F(Colours, DisabledInspectorTextReadsApartFromNormalText) {
  const std::string interfaces = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  ASSERT_EQ(jcolor_interface_fromfile("zelcolors.json", folderId(interfaces)), KERR_NONE);
  t_jrgba disabled{}, normal{}, ground{};
  ASSERT_EQ(jcolor_getcolor(gensym("inspector_disabled_text"), &disabled, nullptr), KERR_NONE);
  ASSERT_EQ(jcolor_getcolor(gensym("zelwindow_posttext"), &normal, nullptr), KERR_NONE);
  ASSERT_EQ(jcolor_getcolor(gensym("inspector_background"), &ground, nullptr), KERR_NONE);
  // A plain mean of the three components, not a perceptual brightness; alpha is ignored.
  const auto grey = [](const t_jrgba &c) { return (c.red + c.green + c.blue) / 3; };
  // Dimmer than normal text, yet still on the ground's far side.
  EXPECT_GT(std::abs(grey(normal) - grey(disabled)), 0.2);
  // Both checks measure distance only, so light text on a dark ground and the reverse are treated
  // alike. Greys of 0.9 for normal, 0.6 for disabled and 0.2 for the ground give gaps of 0.3 and
  // 0.4 and pass.
  EXPECT_GT(std::abs(grey(disabled) - grey(ground)), 0.2);
}

TEST_F(Colours, AHostileThemeChangesOnlyWhatItValidlyNames) {
  fromJson(R"({"id":"t_keep","oncolor":[0.3,0.3,0.3,1.0]})", 1);
  TempFolder folder;
  std::string many;
  // Each entry starts with a comma because it is appended after the last element of the array
  // below.
  for (int i = 0; i < 3000; ++i) many += R"(,{"id":"t_many)" + std::to_string(i) + R"(","oncolor":[1,2,3]})";
  // The bad entries cover a missing id, a repeated id, strings in place of numbers, a numeric id
  // and elements that are not dictionaries. They stand before the long run of good ones.
  folder.write("hostile.zeltheme",
               R"({"colors":[{"oncolor":[1,1,1,1]},{"id":"t_dup","oncolor":[0.1,0.1,0.1,1]},)"
               R"({"id":"t_dup","oncolor":[0.2,0.2,0.2,1.0]},{"id":"t_str","oncolor":["a","b","c"],"flags":"x"},)"
               R"({"id":5},"not a colour",7)" +
                   many + "]}");
  // Bad entries are skipped without failing the load. Of the two t_dup entries the later wins, and
  // components that are strings read as 0 with alpha 1.
  EXPECT_EQ(jcolor_loadtheme("hostile.zeltheme", folderId(folder.path()), 0), KERR_NONE);
  expectColour(on("t_keep"), {0.3, 0.3, 0.3, 1});
  expectColour(on("t_dup"), {0.2, 0.2, 0.2, 1});
  expectColour(on("t_str"), {0, 0, 0, 1});
  // The last of the 3000 entries proves that reading went on past the bad ones to the end.
  EXPECT_NE(jcolor_lookup(gensym("t_many2999")), nullptr);
}

TEST_F(Colours, WithNoColourAtAllThereAreNoLabelsAndNoTheme) {
  fromJson(R"({"id":"t_any","oncolor":[0,0,0,1],"label":"Any","category":"Patching"})", 1);
  // Every colour leaves the table for a moment, unfreed, and comes back.
  long n = 0;
  t_symbol **ids = nullptr;
  // Returns a separate array of ids, so the table can be emptied while looping over it. The array
  // is the caller's to free.
  jcolor_getnames(&n, &ids);
  ASSERT_GT(n, 0);
  std::vector<std::pair<t_symbol *, t_object *>> held;
  for (long i = 0; i < n; ++i) {
    held.emplace_back(ids[i], jcolor_lookup(ids[i]));
    // Removes the key without freeing the colour, so the pointer kept in held stays valid for the
    // way back.
    hashtab_chuckkey(zel::colours::idTable(), ids[i]);
  }
  sysmem_freeptr(ids);
  // Until the colours are stored again, use EXPECT and not ASSERT: an early return would leave the
  // table empty for the tests that follow.
  EXPECT_EQ(jcolor_get_categorized_labels(0), nullptr);
  EXPECT_EQ(jcolor_get_categorized_labels(1), nullptr);
  EXPECT_EQ(jcolor_create_current_theme_dictionary(2), nullptr);
  TempFolder folder;
  // The save must report an error and also leave no file behind.
  EXPECT_EQ(jcolor_savetheme("none.zeltheme", folderId(folder.path()), 0), KERR_GENERIC);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/none.zeltheme"));
  // Stores the same objects under their old ids, so pointers held elsewhere still match the table.
  for (const auto &[id, colour] : held) hashtab_store(zel::colours::idTable(), id, colour);
  t_dictionary *back = jcolor_get_categorized_labels(0);
  ASSERT_NE(back, nullptr);
  freeobject(reinterpret_cast<t_object *>(back));
}

TEST_F(Colours, StyleDefaultsTravelWithFlagTwo) {
  // Makes sure the table has a colour, since an empty one gives no theme dictionary at all.
  fromJson(R"({"id":"t_plain","oncolor":[0.5,0.5,0.5,1.0]})", 1);
  struct Row {
    long flags;
    bool styledefaults;
  } rows[] = {{0, false}, {2, true}, {4, false}, {6, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    t_dictionary *d = jcolor_create_current_theme_dictionary(r.flags);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_entryisdictionary(d, gensym("styledefaults")) != 0, r.styledefaults);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("colors")));
    freeobject(reinterpret_cast<t_object *>(d));
    // A new folder for each row, so the file read back can only be the one just saved.
    TempFolder folder;
    ASSERT_EQ(jcolor_savetheme("flags.zeltheme", folderId(folder.path()), r.flags), KERR_NONE);
    t_dictionary *file = nullptr;
    ASSERT_EQ(dictionary_read("flags.zeltheme", folderId(folder.path()), &file), KERR_NONE);
    EXPECT_EQ(dictionary_entryisdictionary(file, gensym("styledefaults")) != 0, r.styledefaults);
    freeobject(reinterpret_cast<t_object *>(file));
  }
}

TEST_F(Colours, RecordFunctions) {
  t_atom a[4];
  const t_jrgba c{0.1, 0.2, 0.3, 0.4};
  jrgba_to_atoms(&c, a);
  t_jrgba back;
  EXPECT_EQ(atoms_to_jrgba(4, a, &back), KERR_NONE);
  // The result is a truth value, 1 for equal, not an ordering where 0 means equal.
  EXPECT_EQ(jrgba_compare(&c, &back), 1);
  EXPECT_EQ(atoms_to_jrgba(2, a, &back), KERR_GENERIC);
  // Here an integer is neither scaled nor clamped, unlike in a colour dictionary: 2 stays 2.
  atom_setlong(a, 2);
  EXPECT_EQ(atoms_to_jrgba(3, a, &back), KERR_NONE);
  EXPECT_EQ(back.red, 2);
  // The fourth atom still holds 0.4, but with a count of 3 it is not read and alpha becomes 1.
  EXPECT_EQ(back.alpha, 1);
  t_jrgba nan{std::nan(""), 0, 0, 0};
  // NaN is unequal to itself, so even the same record compared with itself gives 0; a shortcut for
  // equal pointers would break this.
  EXPECT_EQ(jrgba_compare(&nan, &nan), 0);
  EXPECT_EQ(jrgba_compare(&c, nullptr), 0);
}

}  // namespace
}  // namespace zel::test
