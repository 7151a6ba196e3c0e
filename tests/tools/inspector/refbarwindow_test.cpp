// The reference sidebar behind the Reference tab of a document window: it
// follows the window's selection, shows an object's reference or a name
// space's operator list, keeps a back and forward history, lays its boxes
// out in its view and follows the links in its details.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/locatefile_internal.h"
#include "patcherframe/DrawerComponent.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/drawercontroller_testing.h"
#include "tools/refbarhistory_testing.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/patcherview.h"
#include "zel/path.h"

namespace zel::test::inspector {
namespace {

// Fixture for the sidebar tests. The helpers reach the sidebar's parts by one path: its view
// attribute gives a view, the view gives a patcher, and the patcher's boxes hold the heading
// (comment), the sections (refbar), the details (markup) and the panel. Helpers that make the
// sidebar act drain the main queue before they return, so a test can check the result on its next
// line.
class Reference : public SidebarTest {
 protected:
  // The document window, active, with boxes a and b, and its Reference tab open.
  t_object *openReference(const std::vector<t_object *> &selection = {}) {
    document();
    activate(doc);
    // The selection is made before the tab is clicked, so a selection given here is already in
    // place when the sidebar appears. Tests of a selection change call select again afterwards.
    select(doc, selection);
    click(doc, "Reference");
    return referenceSidebar(doc);
  }
  // Finds the first box whose object is of class cls. A null sidebar or a view without a patcher
  // gives a null p, the loop body never runs and the answer is null. Classes are compared as
  // symbols, which works because equal names share one symbol.
  static t_object *boxOf(t_object *sidebar, const char *cls) {
    t_object *p = sidebar ? patcherOfView(static_cast<t_object *>(object_attr_getobj(sidebar, sym("view")))) : nullptr;
    for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
      if (t_object *o = jbox_get_object(b); o && object_classname(o) == sym(cls)) return b;
    return nullptr;
  }
  // A null box gives four zeros, so a box that is absent shows up as a wrong rectangle in the
  // comparison instead of stopping the test program.
  static std::vector<double> rectOf(t_object *box) {
    t_rect r{0, 0, 0, 0};
    if (box) jbox_get_patching_rect(box, &r);
    return {r.x, r.y, r.width, r.height};
  }
  static std::string title(t_object *sidebar) {
    t_object *p = patcherOfView(static_cast<t_object *>(object_attr_getobj(sidebar, sym("view"))));
    return p ? symText(object_attr_getsym(p, sym("title"))) : "";
  }
  // "(none)" stands for no comment box at all, which keeps that case apart from a heading whose
  // text is empty.
  static std::string heading(t_object *sidebar) {
    t_object *b = boxOf(sidebar, "comment");
    return b ? symText(object_attr_getsym(jbox_get_object(b), sym("text"))) : "(none)";
  }
  static std::string shown(t_object *sidebar) { return symText(object_attr_getsym(sidebar, sym("objectname"))); }
  // Reads the names in the back or forward list, nearest entry first: after a, b and c are shown
  // in turn, the back list reads b, a.
  static std::vector<std::string> history(t_object *sidebar, bool forward) {
    long n = 0;
    t_atom *a = nullptr;
    zel::tools::refbar::historyForTesting(sidebar, forward, &n, &a);
    std::vector<std::string> out;
    // Entries come as pairs of atoms and only the first of each pair, the name, is kept. Four
    // atoms are read at 0 and 2; with five, the test 4 + 1 < 5 fails and the odd atom is left out.
    for (long i = 0; i + 1 < n; i += 2) out.push_back(symText(atom_getsym(a + i)));
    // The array was allocated for the caller, so it is released here once the names have been
    // copied into strings.
    if (a) sysmem_freeptr(a);
    return out;
  }
  // Returns the error of the call, not the value the command leaves in r.
  // HelpAndReferenceNeedAShownObject relies on that to see the -1 of a refused command.
  static t_zel_err command(t_object *sidebar, const char *name) {
    t_atom r;
    atom_setlong(&r, 0);
    const t_zel_err err = object_method_typed(sidebar, sym(name), 0, nullptr, &r);
    drainMain();
    return err;
  }
  static long enabled(t_object *sidebar, const char *name) { return object_commandenabled(sidebar, sym(name)); }
  // Follows a link without a mouse click. The text is parsed into atoms, so "object counter"
  // arrives as the two words object and counter, under the message name that the details box is
  // set to send to its listener.
  static void link(t_object *sidebar, const std::string &text) {
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text.c_str());
    object_method_typed(sidebar, sym("linkaction"), ac, av, nullptr);
    if (av) sysmem_freeptr(av);
    drainMain();
  }
};

// The shown name and the pane are separate results: the name changes with the selection even when
// no pane can be built. With a ClassInfoHook for the class the title would become "insptest
// reference", as the test of two boxes checks.
TEST_F(Reference, OneSelectedBoxIsRecordedWithoutChangingThePane) {
  t_object *a = newBox("insptest");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  select(doc, {a});
  EXPECT_EQ(shown(s), "insptest");
  // No class information in this system: no pane, the title as made.
  EXPECT_EQ(title(s), "Documentation");
  EXPECT_EQ(boxOf(s, "markup"), nullptr);
}

TEST_F(Reference, ASubpatcherIsNamedByThePatchersHelpName) {
  t_object *sub = box(R"({"zelclass": "newobj", "text": "p mysub", "patching_rect": [20, 20, 60, 20],
                          "patcher": {"boxes": []}})");
  ASSERT_NE(sub, nullptr);
  t_object *inner = jbox_get_object(sub);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(object_classname(inner), sym("jpatcher"));
  char help[MAX_PATH_CHARS] = "";
  // The patcher writes its help name into the buffer. The checks that follow make sure it is
  // neither empty nor the class name; otherwise the last expectation could not tell which of the
  // two the sidebar used.
  object_method(inner, sym("helpname"), help);
  ASSERT_NE(help[0], 0);
  ASSERT_STRNE(help, "jpatcher") << "the help name must differ from the class name";
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  select(doc, {sub});
  EXPECT_EQ(shown(s), help);
}

// Only a selection of exactly one box changes the pane here. An empty selection also leaves it
// alone, unlike in a patcher with an operator name space, where it brings up the list.
TEST_F(Reference, TwoBoxesOrNoneInABoxPatcherLeaveItUnchanged) {
  ClassInfoHook info({"insptest", "inspbasic1"});
  t_object *a = newBox("insptest");
  t_object *b = newBox("inspbasic1");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  select(doc, {a});
  EXPECT_EQ(shown(s), "insptest");
  EXPECT_EQ(title(s), "insptest reference");
  EXPECT_EQ(heading(s), "digest of insptest");
  select(doc, {a, b});
  EXPECT_EQ(shown(s), "insptest");
  select(doc, {});
  EXPECT_EQ(shown(s), "insptest");
  EXPECT_EQ(title(s), "insptest reference");
}

TEST_F(Reference, TheTitleNamesTheObjectAsText) {
  // The name holds percent sequences on purpose. If it were ever used as a format string, they
  // would be replaced or would read arguments that do not exist, and the title would no longer
  // match.
  const char *name = "50%s%n%d";
  ClassInfoHook info({name});
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  link(s, std::string("object ") + name);
  EXPECT_EQ(shown(s), name);
  EXPECT_EQ(title(s), std::string(name) + " reference");
}

TEST_F(Reference, TheDetailsEscapeTheNameAndShowTheDescription) {
  ClassInfoHook info({"insptest"});
  t_object *a = newBox("insptest");
  t_object *s = openReference({a});
  ASSERT_NE(s, nullptr);
  // Box a was already selected when the sidebar opened. Clearing and selecting it again sends a
  // selection change to the open sidebar, so the test does not depend on how the opening treats an
  // earlier selection.
  select(doc, {});
  select(doc, {a});
  t_object *details = boxOf(s, "markup");
  ASSERT_NE(details, nullptr);
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(jbox_get_object(details), sym("text"), &n, &av);
  ASSERT_GT(n, 0);
  // The description reaches the details box with its ampersand as it is.
  EXPECT_EQ(symText(atom_getsym(av)), "About insptest & more");
  sysmem_freeptr(av);
  // The details box reports link clicks to the sidebar under the message "linkaction", the same
  // one the link helper sends. A change to either name has to be made in both places.
  EXPECT_EQ(object_attr_getobj(jbox_get_object(details), sym("listener")), s);
  EXPECT_EQ(symText(object_attr_getsym(jbox_get_object(details), sym("listenermessage"))), "linkaction");
}

// The list is shown without any object name: the section box receives the name space to list and
// an empty objectname. In the history the list goes by the name "operators".
TEST_F(Reference, AnEmptySelectionInAnOperatorSpaceShowsTheOperators) {
  OperatorSpace ops("drawertestops");
  t_object *a = newBox("insptest");
  object_attr_setsym(patcher, sym("classnamespace"), sym("drawertestops"));
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(title(s), "Operators");
  EXPECT_EQ(heading(s), "operator list");
  t_object *section = boxOf(s, "refbar");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(symText(object_attr_getsym(jbox_get_object(section), sym("classnamespace"))), "drawertestops");
  EXPECT_EQ(symText(object_attr_getsym(jbox_get_object(section), sym("objectname"))), "");
  ui::saveSnapshotIfAsked(*frameOf(doc), "sidebar_operators");
  // Leaving the list for an object files the list; coming back files
  // the place left.
  select(doc, {a});
  EXPECT_EQ(history(s, false), (std::vector<std::string>{"operators"}));
  select(doc, {});
  EXPECT_EQ(title(s), "Operators");
  // No ClassInfoHook is installed here, so insptest had a shown name but no pane, and the second
  // entry reads "operators" again, not "insptest".
  EXPECT_EQ(history(s, false), (std::vector<std::string>{"operators", "operators"}));
  // After the list, another window's activation changes nothing and the
  // document's selection is still followed.
  t_object *other = otherView();
  activate(other);
  activate(doc);
  select(doc, {a});
  EXPECT_EQ(shown(s), "insptest");
}

// Choosing an item in the section box drives the details. The heading put before the description
// escapes the name, so a<b becomes a&#0060;b between the bold tags, while the description after
// the line break keeps its plain a<b.
TEST_F(Reference, AnItemOfTheSectionsShowsItsInformationUnderItsEscapedName) {
  OperatorSpace ops("drawertestops");
  ClassInfoHook info({"a<b"});
  object_attr_setsym(patcher, sym("classnamespace"), sym("drawertestops"));
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  t_object *section = boxOf(s, "refbar");
  ASSERT_NE(section, nullptr);
  // A selected item is two atoms, the section's title followed by the item's name. Setting the
  // attribute on the section box takes the place of a click on a row.
  t_atom item[2];
  atom_setsym(item, sym("Arithmetic"));
  atom_setsym(item + 1, sym("a<b"));
  object_attr_setvalueof(jbox_get_object(section), sym("selecteditem"), 2, item);
  drainMain();
  t_object *details = boxOf(s, "markup");
  ASSERT_NE(details, nullptr);
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(jbox_get_object(details), sym("text"), &n, &av);
  ASSERT_GT(n, 0);
  EXPECT_EQ(symText(atom_getsym(av)), "<o>a&#0060;b</o><br /> About a<b & more");
  sysmem_freeptr(av);
}

// The pixels that differ between two pictures of one size.
int differing(const juce::Image &a, const juce::Image &b) {
  // Pictures of different sizes give -1, which fails both uses below: it is not greater than 100
  // and it is not 0. A drawer that changed its size can therefore not pass as filtered or as
  // restored.
  if (a.getBounds() != b.getBounds()) return -1;
  int n = 0;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x)
      if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) ++n;
  return n;
}

TEST_F(Reference, ASearchFiltersTheOperatorsTheDrawerShows) {
  OperatorSpace ops("drawertestops");
  object_attr_setsym(patcher, sym("classnamespace"), sym("drawertestops"));
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  DrawerComponent *drawer = frameOf(doc)->getDrawer();
  ASSERT_NE(drawer, nullptr);
  const juce::Image all = ui::snapshot(*drawer);
  // No operator is expected to match "zzz", so the rows should vanish from the picture. The empty
  // search further down must bring back the first picture pixel for pixel.
  object_method(s, sym("performsearch"), sym("zzz"));
  drainMain();
  const juce::Image none = ui::snapshot(*drawer);
  // More than 100 differing pixels are asked for, so that a stray pixel or two does not count as
  // rows disappearing.
  EXPECT_GT(differing(all, none), 100) << "the rows went";
  object_method(s, sym("performsearch"), sym(""));
  drainMain();
  EXPECT_EQ(differing(all, ui::snapshot(*drawer)), 0) << "all rows are back";
}

TEST_F(Reference, BackAndForwardWalkTheHistory) {
  ClassInfoHook info({"insptest", "inspbasic1", "inspbasic4"});
  t_object *a = newBox("insptest");
  t_object *b = newBox("inspbasic1");
  t_object *c = newBox("inspbasic4");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(enabled(s, "refbar_back"), 0);
  EXPECT_EQ(enabled(s, "refbar_fwd"), 0);
  select(doc, {a});
  select(doc, {b});
  select(doc, {c});
  EXPECT_EQ(history(s, false), (std::vector<std::string>{"inspbasic1", "insptest"}));
  EXPECT_EQ(enabled(s, "refbar_back"), 1);
  // With inspbasic4 shown and the back list at inspbasic1, insptest, two steps back end on
  // insptest. Each step puts the place it leaves at the head of the forward list, which then reads
  // inspbasic1, inspbasic4.
  command(s, "refbar_back");
  command(s, "refbar_back");
  EXPECT_EQ(shown(s), "insptest");
  EXPECT_EQ(history(s, true), (std::vector<std::string>{"inspbasic1", "inspbasic4"}));
  // Going forward keeps the rest of the forward history.
  command(s, "refbar_fwd");
  EXPECT_EQ(shown(s), "inspbasic1");
  EXPECT_EQ(history(s, true), (std::vector<std::string>{"inspbasic4"}));
  // Selecting another object empties it.
  select(doc, {a});
  EXPECT_EQ(shown(s), "insptest");
  EXPECT_TRUE(history(s, true).empty());
  EXPECT_EQ(enabled(s, "refbar_fwd"), 0);
}

TEST_F(Reference, FullHistoriesGoWithTheSidebar) {
  ClassInfoHook info({"insptest", "inspbasic1"});
  t_object *a = newBox("insptest");
  t_object *b = newBox("inspbasic1");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  FreeWatch sidebarWatch(s);
  // Even turns select b and odd turns a, so each turn is a real change and files an entry; the
  // last, i = 19, leaves a selected. The two steps back then fill the forward list, so both lists
  // hold entries when the window closes.
  for (int i = 0; i < 20; ++i) select(doc, {i % 2 ? a : b});
  command(s, "refbar_back");
  command(s, "refbar_back");
  ASSERT_FALSE(history(s, false).empty());
  ASSERT_FALSE(history(s, true).empty());
  // The window's close takes the sidebar and both lists (the leak check
  // of the sanitizer build sees what would be left).
  closeView(doc);
  // The view is closed, so the fixture's pointer to it is cleared.
  doc = nullptr;
  drainMain();
  EXPECT_TRUE(sidebarWatch.freed());
}

// The heights fit together from the top. With H = 500 the heading takes 33, the section box 500 -
// 153 = 347 and ends at 380, where the panel of 120 begins; the details start one unit lower, at
// 381. With the details hidden the section box grows to 500 - 33 = 467.
TEST_F(Reference, HidingTheDetailsGivesTheSectionBoxTheirRoom) {
  ClassInfoHook info({"insptest"});
  t_object *a = newBox("insptest");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  select(doc, {a});
  t_object *view = static_cast<t_object *>(object_attr_getobj(s, sym("view")));
  // The drawer gives the view its size; the boxes follow it.
  frameOf(doc)->getDrawer()->setSize(320, frameOf(doc)->getDrawer()->getHeight());
  drainMain();
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(view, sym("rect"), 4, r);
  const double W = r[2], H = r[3];
  ASSERT_EQ(W, 320);
  // A height above 200 keeps H - 153 well over zero, so the expected rectangles describe a normal
  // layout and not a squeezed one.
  ASSERT_GT(H, 200);
  EXPECT_EQ(rectOf(boxOf(s, "comment")), (std::vector<double>{5, 0, W, 33}));
  EXPECT_EQ(rectOf(boxOf(s, "refbar")), (std::vector<double>{0, 33, W, H - 153}));
  EXPECT_EQ(rectOf(boxOf(s, "markup")), (std::vector<double>{0, H - 119, W + 1, 119}));
  EXPECT_EQ(rectOf(boxOf(s, "panel")), (std::vector<double>{0, H - 120, W + 2, 120}));
  EXPECT_EQ(jbox_get_hidden(boxOf(s, "markup")), 0);
  object_attr_setlong(s, sym("showdetails"), 0);
  drainMain();
  EXPECT_EQ(rectOf(boxOf(s, "refbar")), (std::vector<double>{0, 33, W, H - 33}));
  EXPECT_EQ(jbox_get_hidden(boxOf(s, "markup")), 1);
  EXPECT_EQ(jbox_get_hidden(boxOf(s, "panel")), 1);
}

// The link gives a type and a bare name; the type decides the file ending, .zeltut.xml for a
// tutorial and .zelvig.xml for a vignette. The name is then looked up in the search path, and only
// a file that is found leads to a showdoc request with its full path.
TEST_F(Reference, DocumentLinksAskTheApplicationForTheLocatedFile) {
  zel::test::TempFolder folder;
  for (const char *f : {"tourstart.zeltut.xml", "sketch.zelvig.xml"}) std::ofstream(folder.path() + "/" + f) << "<x/>";
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  // The folder has to be in the search path before a link is followed, since the links carry no
  // folder of their own.
  ASSERT_EQ(path_addpath(path, 1, 0), 0);
  // The search path's cache is not built in the test program.
  zel::files::locate::setSlowButCompleteSearching(true);
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  // The full names in the system's own form.
  const auto full = [path](const char *file) {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(path, file, text);
    return std::string("showdoc ") + text;
  };
  struct Case {
    const char *link;
    std::string said;
  } cases[] = {
      {"link type tutorial name tourstart", full("tourstart.zeltut.xml")},
      {"link type vignette name sketch", full("sketch.zelvig.xml")},
      // A name is a file name, never a path.
      {"link type tutorial name ../tourstart", ""},
      {"link type vignette name missing", ""},
      {"link type tutorial", ""},
  };
  for (const Case &k : cases) {
    // The record is emptied for each link, so a request made for an earlier case cannot satisfy a
    // later one. An empty expected text means that no showdoc request may be made at all.
    record.clear();
    link(s, k.link);
    EXPECT_EQ(said("showdoc"), k.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.said})
        << k.link;
  }
}

// Both link forms name their object directly, so no box is selected. No ClassInfoHook is installed
// either: the shown name is set without class information.
TEST_F(Reference, RefpageAndObjectLinksShowThatReference) {
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  link(s, "link type refpage name metro");
  EXPECT_EQ(shown(s), "metro");
  link(s, "object counter");
  EXPECT_EQ(shown(s), "counter");
}

// Nothing has been shown yet, so the two commands are disabled and also return an error when
// called anyway. A caller that skips the enable check still gets a refusal.
TEST_F(Reference, HelpAndReferenceNeedAShownObject) {
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(command(s, "refbar_help"), -1);
  EXPECT_EQ(command(s, "refbar_ref"), -1);
  EXPECT_EQ(enabled(s, "refbar_help"), 0);
  EXPECT_EQ(enabled(s, "refbar_ref"), 0);
}

TEST_F(Reference, HelpNeedsABoxNameSpaceAndReferenceAShownObject) {
  ClassInfoHook info({"insptest"});
  const struct {
    const char *space;
    long help, ref;
  } cases[] = {{"box", 1, 1}, {"drawertestother", 0, 1}};
  // The document is made before the loop because the patcher's name space is set ahead of
  // openReference.
  document();
  for (const auto &k : cases) {
    SCOPED_TRACE(k.space);
    object_attr_setsym(patcher, sym("classnamespace"), sym(k.space));
    t_object *s = openReference();
    ASSERT_NE(s, nullptr);
    // The object is shown through a link, so the result depends on the name space alone and not on
    // a box or a selection. In "drawertestother" help is off while the reference command stays on.
    link(s, "object insptest");
    EXPECT_EQ(shown(s), "insptest");
    EXPECT_EQ(enabled(s, "refbar_help"), k.help);
    EXPECT_EQ(enabled(s, "refbar_ref"), k.ref);
  }
}

TEST_F(Reference, ItFollowsOnlyItsOwnWindow) {
  t_object *a = newBox("insptest");
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  // Another window's activation and selection change nothing.
  t_object *other = otherView();
  auto *p = patcherOfView(other);
  t_object *ob = newobject_sprintf(p, "@zelclass inspbasic1 @patching_rect 10 10 40 20");
  ASSERT_NE(ob, nullptr);
  activate(other);
  select(other, {ob});
  // Nothing has been shown in this sidebar, and its name still reads "(null)". Had it followed the
  // other window, it would read inspbasic1, the class of the box selected there.
  EXPECT_EQ(shown(s), "(null)");
  activate(doc);
  select(doc, {a});
  EXPECT_EQ(shown(s), "insptest");
}

TEST_F(Reference, CloseSidebarClosesTheDrawer) {
  t_object *s = openReference();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(frameOf(doc)->isDrawerOpen());
  // The result is checked on the frame, so the test does not need the sidebar to outlive its
  // drawer.
  command(s, "closesidebar");
  EXPECT_FALSE(frameOf(doc)->isDrawerOpen());
}

}  // namespace
}  // namespace zel::test::inspector
