// The font panel: which objects become its targets, how a chosen font
// reaches them (boxes as one undoable edit per patcher), what the chooser is
// told, and the recent and favourite font lists and their files.

#include "tests/tools/font/font_testing.h"

#include "dataview/dataview_links_internal.h"
#include "zel/jfont.h"

namespace zel::test::font {
namespace {

// Registered while the program's globals are initialised, before the tests run; googletest takes
// ownership and deletes the object. The font window tests register none, and a second registration
// would run the kernel's set-up twice.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new FontEnvironment);

// ---- targets and the client ----

TEST_F(FontTest, SelectedBoxesOfTheViewBecomeTheTargetsExceptDuringADrag) {
  t_object *p = patcherWithBoxes({"Liberation Sans", "Liberation Sans", "Liberation Sans"});
  ASSERT_NE(p, nullptr);
  t_object *v = viewOf(p);
  ASSERT_NE(v, nullptr);
  // From here on the panel follows the view's "selectedboxes": the selection made next reaches the
  // targets without another call to the panel.
  fontpanel_setview(panel(), v, true);
  select(v, {box(p, "a"), box(p, "b")});
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{box(p, "a"), box(p, "b")}));

  // Between the two notices a changed selection is held back, so the targets remain a and b. At
  // "enddrag" the panel takes the selection as it is then, which is c.
  object_notify(v, gensym("startdrag"), nullptr);
  select(v, {box(p, "c")});
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{box(p, "a"), box(p, "b")}));
  object_notify(v, gensym("enddrag"), nullptr);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{box(p, "c")}));
}

TEST_F(FontTest, AClientThatIsNoViewNorClientWindowIsNotTaken) {
  ClientWindow *w = clientWindow();
  fontpanel_setview(panel(), &w->ob, true);
  ASSERT_EQ(fontpanel_targets(), (std::vector<t_object *>{&w->ob}));
  auto *plain = static_cast<t_object *>(object_alloc(plainClass()));
  owned_.push_back(plain);
  // The refused object still ends the earlier client's role: the client becomes null, while the
  // targets that client brought stay in place.
  fontpanel_setview(panel(), plain, true);
  EXPECT_EQ(panel()->client, nullptr);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{&w->ob}));
}

TEST_F(FontTest, AnInspectorWindowShowingTheTargetsKeepsClientAndTargets) {
  ClientWindow *w = clientWindow();
  fontpanel_setview(panel(), &w->ob, true);
  auto *owner = static_cast<InspectorOwner *>(object_alloc(inspectorOwnerClass()));
  owned_.push_back(&owner->ob);
  ClientWindow *inspector = clientWindow("Liberation Mono");
  // The panel puts its question to the window's owner and not to the window, so the answer is set
  // on the owner object.
  inspector->owner = &owner->ob;

  owner->answer = 1;
  fontpanel_setview(panel(), &inspector->ob, true);
  EXPECT_EQ(panel()->client, &w->ob);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{&w->ob}));

  // With the claim withdrawn, the same window is taken like any other client window and becomes
  // its own target.
  owner->answer = 0;
  fontpanel_setview(panel(), &inspector->ob, true);
  EXPECT_EQ(panel()->client, &inspector->ob);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{&inspector->ob}));
}

TEST_F(FontTest, TheActiveWindowsObjectBecomesTheClientAndNoObjectClearsIt) {
  ClientWindow *w = clientWindow();
  t_atom owner;
  atom_setobj(&owner, &w->ob);
  auto *window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &owner));
  ASSERT_NE(window, nullptr);
  // Put at the front so that TearDown, which works from the back, frees the window after the
  // client object it holds.
  owned_.insert(owned_.begin(), window);
  // Called for its effect: the panel must exist before "activewindow" changes in order to hear
  // about it.
  panel();
  object_attr_setobj(app(), gensym("activewindow"), window);
  EXPECT_EQ(panel()->client, &w->ob);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{&w->ob}));
  object_attr_setobj(app(), gensym("activewindow"), nullptr);
  EXPECT_EQ(panel()->client, nullptr);
  EXPECT_TRUE(fontpanel_targets().empty());
}

TEST_F(FontTest, TheClientsFreeClearsTheTargets) {
  ClientWindow *w = clientWindow();
  ClientWindow *other = clientWindow();
  // Client and target are different objects here, so what empties the targets below is the freeing
  // of the client and not that of a target.
  handTargets({&other->ob}, &w->ob);
  ASSERT_EQ(panel()->client, &w->ob);
  owned_.erase(std::find(owned_.begin(), owned_.end(), &w->ob));
  freeobject(&w->ob);
  EXPECT_EQ(panel()->client, nullptr);
  EXPECT_TRUE(fontpanel_targets().empty());
}

TEST_F(FontTest, AFreedTargetIsDroppedAndAChoiceAfterwardsTouchesOnlyTheOthers) {
  t_object *p = patcherWithBoxes({"Liberation Sans", "Liberation Sans"});
  ClientWindow *inspector = clientWindow();
  handTargets({box(p, "a"), box(p, "b")}, &inspector->ob);
  // Looked up before the deletion, and not used after it. The patcher owns the box, so it is not
  // in owned_ and needs no removal from there.
  t_object *gone = box(p, "a");
  jpatcher_deleteobj(p, gone);
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{box(p, "b")}));
  choose("fontpanelfontname", symAtom("Liberation Mono"));
  EXPECT_EQ(fontOf(box(p, "b")), "Liberation Mono");
}

// ---- applying a choice ----

TEST_F(FontTest, ANameOnThreeBoxesIsOneUndoableEditOverTheTwoThatDiffer) {
  // Box a already has the chosen font, so the edit covers b and c. One undo brings both back and
  // leaves nothing more to undo, which shows that the two changes were a single step.
  t_object *p = patcherWithBoxes({"Liberation Sans", "Liberation Mono", "DejaVu Sans Mono"});
  t_object *ctl = jpatcher_get_controller(p);
  ASSERT_NE(ctl, nullptr);
  ASSERT_FALSE(jpatchercontroller_canundo(ctl));
  ClientWindow *w = clientWindow();
  handTargets({box(p, "a"), box(p, "b"), box(p, "c")}, &w->ob);

  choose("fontpanelfontname", symAtom("Liberation Sans"));
  EXPECT_EQ(fontOf(box(p, "b")), "Liberation Sans");
  EXPECT_EQ(fontOf(box(p, "c")), "Liberation Sans");
  ASSERT_TRUE(jpatchercontroller_canundo(ctl));
  jpatchercontroller_undo(ctl);
  EXPECT_EQ(fontOf(box(p, "a")), "Liberation Sans");
  EXPECT_EQ(fontOf(box(p, "b")), "Liberation Mono");
  EXPECT_EQ(fontOf(box(p, "c")), "DejaVu Sans Mono");
  EXPECT_FALSE(jpatchercontroller_canundo(ctl));
}

TEST_F(FontTest, TheSameNameAgainMakesNoUndoStepNorNotice) {
  t_object *p = patcherWithBoxes({"Liberation Sans", "Liberation Sans"});
  t_object *ctl = jpatcher_get_controller(p);
  ClientWindow *w = clientWindow();
  // The window is among the targets so that its counter shows the notice of the first choice. The
  // undo that follows restores the boxes and empties the patcher's undo history again.
  handTargets({box(p, "a"), box(p, "b"), &w->ob}, &w->ob);
  choose("fontpanelfontname", symAtom("Liberation Mono"));
  ASSERT_EQ(w->changes, 1);
  jpatchercontroller_undo(ctl);
  ASSERT_EQ(fontOf(box(p, "a")), "Liberation Sans");
  // Only boxes now, all of them already in the font.
  handTargets({box(p, "a"), box(p, "b")}, &w->ob);
  // The result is false when no target differs from the value. The temporary vector lives until
  // the end of the whole expression, so the pointer to its data is valid during the call.
  EXPECT_FALSE(fontpanel_setattr(panel(), gensym("fontname"), 1, std::vector<t_atom>{symAtom("Liberation Sans")}.data()));
  choose("fontpanelfontname", symAtom("Liberation Sans"));
  // The history was empty before the repeated choice, so any step recorded by it would show up
  // here.
  EXPECT_FALSE(jpatchercontroller_canundo(ctl));
  EXPECT_EQ(w->changes, 1);
}

TEST_F(FontTest, BoxesOfTwoPatchersAreEditedEachInItsOwnHistory) {
  t_object *p = patcherWithBoxes({"Liberation Sans"});
  t_object *q = patcherWithBoxes({"Liberation Sans"});
  ClientWindow *w = clientWindow();
  handTargets({box(p, "a"), box(q, "a")}, &w->ob);
  choose("fontpanelfontname", symAtom("DejaVu Sans Mono"));
  ASSERT_EQ(fontOf(box(q, "a")), "DejaVu Sans Mono");
  // One choice changed both patchers, but undoing in p restores p's box alone; q keeps the new
  // font until its own controller undoes it.
  jpatchercontroller_undo(jpatcher_get_controller(p));
  EXPECT_EQ(fontOf(box(p, "a")), "Liberation Sans");
  EXPECT_EQ(fontOf(box(q, "a")), "DejaVu Sans Mono");
  jpatchercontroller_undo(jpatcher_get_controller(q));
  EXPECT_EQ(fontOf(box(q, "a")), "Liberation Sans");
}

TEST_F(FontTest, WindowTargetsAreSetDirectlyAndTold) {
  ClientWindow *w = clientWindow("Liberation Sans", 12);
  fontpanel_setview(panel(), &w->ob, true);
  choose("fontpanelfontsize", floatAtom(18));
  EXPECT_EQ(w->font.fontsize, 18);
  // The face is handed over as a float atom and arrives as the integer 1. Together with the size
  // before it, that makes two changes and so two notices.
  choose("fontpanelfontface", floatAtom(1));
  EXPECT_EQ(w->font.fontface, 1);
  EXPECT_EQ(w->changes, 2);
}

TEST_F(FontTest, TheChosenColourSetsTextcolor) {
  ClientWindow *w = clientWindow();
  fontpanel_setview(panel(), &w->ob, true);
  std::vector<t_atom> red{floatAtom(1), floatAtom(0), floatAtom(0), floatAtom(1)};
  // The four components go in one call and count as one change, so the window is told once and not
  // four times.
  object_attr_setvalueof(app(), gensym("fontpanelfontcolor"), 4, red.data());
  EXPECT_EQ(std::vector<double>(w->textcolor, w->textcolor + 4), (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(w->changes, 1);
}

// ---- what the chooser is told ----

TEST_F(FontTest, TheFirstTargetGivesTheFontAndTheOthersTheMixedBits) {
  // The mixed value is a sum of bits: 1 for a differing name, 2 for a differing face and 4 for a
  // differing size. The last case differs in name and size, which gives 1 + 4 = 5.
  struct Case {
    std::vector<std::pair<const char *, double>> fonts;
    long mixed;
  } cases[] = {
      {{{"Liberation Sans", 12}, {"Liberation Sans", 12}}, 0},
      {{{"Liberation Sans", 12}, {"Liberation Mono", 12}}, 1},
      {{{"Liberation Sans", 12}, {"Liberation Sans", 14}}, 4},
      {{{"Liberation Sans", 12}, {"Liberation Mono", 14}}, 5},
  };
  for (const Case &c : cases) {
    std::vector<t_object *> targets;
    for (const auto &[name, size] : c.fonts) targets.push_back(&clientWindow(name, size)->ob);
    handTargets(targets, targets[0]);
    const TargetFontInfo info = fontpanel_gettargetfontinfo(panel());
    EXPECT_STREQ(info.name->s_name, c.fonts[0].first);
    EXPECT_EQ(info.size, c.fonts[0].second);
    EXPECT_EQ(info.mixed, c.mixed) << c.fonts[1].first << " " << c.fonts[1].second;
  }
  // A face that differs, and a colour that cannot be read.
  ClientWindow *a = clientWindow(), *b = clientWindow();
  // Written straight into the struct, which sends no notice. The panel still reports the
  // difference, so it reads the targets when it is asked.
  b->font.fontface = 2;
  auto *plain = static_cast<t_object *>(object_alloc(plainClass()));
  owned_.push_back(plain);
  handTargets({&a->ob, &b->ob}, &a->ob);
  EXPECT_EQ(fontpanel_gettargetfontinfo(panel()).mixed, 2);
  // The first target decides the colour, and this one has none to read, so the result is opaque
  // black. The size bit is tested by masking, which leaves the other bits open.
  handTargets({plain, &a->ob}, &a->ob);
  const TargetFontInfo info = fontpanel_gettargetfontinfo(panel());
  EXPECT_EQ(std::vector<double>(info.color, info.color + 4), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(info.mixed & 4, 4);
}

// ---- recent and favourite fonts ----

TEST_F(FontTest, FontsTriedOnTheSameTargetsLeaveOnlyTheLast) {
  ClientWindow *w = clientWindow();
  handTargets({&w->ob}, &w->ob);
  // While the targets stay the same, a new font takes the place of the one just added, so five
  // tries leave A5. Handing over other targets ends that, and B1 is appended after it.
  for (const char *f : {"A1", "A2", "A3", "A4", "A5"}) fontpanel_addrecent(panel(), gensym(f));
  EXPECT_EQ(names(fontpanel_getrecent(0)), (std::vector<std::string>{"A5"}));
  ClientWindow *other = clientWindow();
  handTargets({&other->ob}, &other->ob);
  fontpanel_addrecent(panel(), gensym("B1"));
  EXPECT_EQ(names(fontpanel_getrecent(0)), (std::vector<std::string>{"A5", "B1"}));
}

TEST_F(FontTest, TheTwentyFirstRecentFontDropsTheOldest) {
  for (int i = 1; i <= 21; ++i) {
    // Setting the flag by hand stands for a new set of targets. Without it each font would replace
    // the one before, and the list would never grow past one.
    panel()->targetschanged = 1;
    fontpanel_addrecent(panel(), gensym(("F" + std::to_string(i)).c_str()));
  }
  const std::vector<std::string> list = names(fontpanel_getrecent(0));
  // The list holds 20 names, oldest first: the 21st call pushes out F1 and leaves F2 to F21.
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), "F2");
  EXPECT_EQ(list.back(), "F21");
}

TEST_F(FontTest, FavouritesTakeNoRepeatAndNoEmptyName) {
  fontpanel_addfavorite(gensym("Liberation Sans"));
  fontpanel_addfavorite(gensym("Liberation Sans"));
  fontpanel_addfavorite(gensym(""));
  fontpanel_addfavorite(nullptr);
  EXPECT_EQ(names(fontpanel_getfavorites()), (std::vector<std::string>{"Liberation Sans"}));
  // The application's message goes the same way.
  object_method(app(), gensym("favoritefont"), gensym("Liberation Mono"));
  EXPECT_EQ(names(fontpanel_getfavorites()), (std::vector<std::string>{"Liberation Sans", "Liberation Mono"}));
}

TEST_F(FontTest, BothListsGoThroughTheirFilesInTheSettingsFolder) {
  panel()->targetschanged = 1;
  fontpanel_addrecent(panel(), gensym("Liberation Mono"));
  fontpanel_addfavorite(gensym("Lato"));
  // Shutting down writes both files but leaves the panel in place. It is fontpanel_destroy below
  // that drops the lists in memory, so the names read afterwards must have come from the files.
  fontpanel_shutdown();
  const std::string folder = settingsFolder();
  ASSERT_TRUE(std::filesystem::exists(folder + "/recentfonts.zelfonts"));
  ASSERT_TRUE(std::filesystem::exists(folder + "/favoritefonts.zelfonts"));
  std::ifstream in(folder + "/favoritefonts.zelfonts");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Lato\""), std::string::npos);
  fontpanel_destroy();
  EXPECT_EQ(names(fontpanel_getrecent(0)), (std::vector<std::string>{"Liberation Mono"}));
  EXPECT_EQ(names(fontpanel_getfavorites()), (std::vector<std::string>{"Lato"}));
}

TEST_F(FontTest, AListThatCannotBeWrittenIsReportedAndTheOtherStillWritten) {
  const std::string folder = settingsFolder();
  // A folder with something in it, standing under the list file's name, can neither be opened for
  // writing nor be replaced as a file.
  std::filesystem::create_directories(folder + "/favoritefonts.zelfonts/inside");
  fontpanel_addfavorite(gensym("Lato"));
  panel()->targetschanged = 1;
  fontpanel_addrecent(panel(), gensym("Liberation Mono"));
  EXPECT_NE(fontpanel_writelists(panel()), KERR_NONE);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/favoritefonts.zelfonts/inside"));
  std::ifstream in(folder + "/recentfonts.zelfonts");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Liberation Mono\""), std::string::npos);
  // Needed before the next SetUp, whose plain remove would throw on a folder that is not empty.
  std::filesystem::remove_all(folder + "/favoritefonts.zelfonts");
}

TEST_F(FontTest, UnreadableOrStrangeListFilesLoadWithoutHarm) {
  const std::string folder = settingsFolder();
  std::ofstream(folder + "/favoritefonts.zelfonts") << "{ not json";
  std::string many = "{";
  // Writes N0 to N4999, and "List" is added as entry 5001. Of these the last 20 survive: N4981 to
  // N4999, which are 19 names, and "List". An array as value does no harm, since the names are
  // what is read.
  for (int i = 0; i < 5000; ++i) many += (i ? "," : "") + ("\"N" + std::to_string(i) + "\":" + std::to_string(i));
  many += ",\"List\":[1,2,{\"x\":3}]}";
  std::ofstream(folder + "/recentfonts.zelfonts") << many;
  fontpanel_destroy();
  EXPECT_TRUE(names(fontpanel_getfavorites()).empty());
  const std::vector<std::string> recent = names(fontpanel_getrecent(0));
  ASSERT_EQ(recent.size(), 20u);
  EXPECT_EQ(recent.back(), "List");
}

TEST_F(FontTest, TheFixedWidthRecentListKeepsOnlyFixedWidthNames) {
  // Checks first that the font system itself counts this face as fixed width; otherwise a failure
  // below would say nothing about the list.
  ASSERT_TRUE(jfont_isfixedwidth("Liberation Mono"));
  for (const char *f : {"Liberation Sans", "Liberation Mono", "Lato", "DejaVu Sans Mono"}) {
    panel()->targetschanged = 1;
    fontpanel_addrecent(panel(), gensym(f));
  }
  // Valid until the next filtered request, which replaces the copy, so its names are compared
  // before the second call.
  t_dictionary *first = fontpanel_getrecent(1);
  EXPECT_EQ(names(first), (std::vector<std::string>{"Liberation Mono", "DejaVu Sans Mono"}));
  // A second call replaces the copy; the list itself is untouched.
  t_dictionary *second = fontpanel_getrecent(1);
  EXPECT_EQ(names(second), (std::vector<std::string>{"Liberation Mono", "DejaVu Sans Mono"}));
  EXPECT_EQ(names(fontpanel_getrecent(0)).size(), 4u);
}

TEST_F(FontTest, DataViewFontMenusReadThePanelsLists) {
  namespace nb = zel::dataview::links;
  t_fontpanel *x = panel();
  // Both sides must reach the same panel object. The recent font is then added through the panel
  // and read through the links, while the favourite is added through the links.
  EXPECT_EQ(nb::fontpanel_getinstance(), &x->ob);
  panel()->targetschanged = 1;
  fontpanel_addrecent(panel(), gensym("Liberation Mono"));
  EXPECT_EQ(nb::fontpanel_getrecent(false), (std::vector<t_symbol *>{gensym("Liberation Mono")}));
  nb::fontpanel_addfavorite(gensym("Lato"));
  EXPECT_EQ(nb::fontpanel_getfavorites(), (std::vector<t_symbol *>{gensym("Lato")}));
}

TEST_F(FontTest, AFixedWidthNameStaysAndAnyOtherFallsBackToTheDefault) {
  // Symbols are unique for each text, so comparing the pointers compares the names.
  EXPECT_EQ(fontpanel_enforce_fixedwidth(gensym("DejaVu Sans Mono")), gensym("DejaVu Sans Mono"));
  EXPECT_EQ(fontpanel_enforce_fixedwidth(gensym("Liberation Sans")), gensym(jfont_get_default_fixedwidth_name()));
}

}  // namespace
}  // namespace zel::test::font
