// The ordered start-up of the editing environment's classes: every step
// logged as a pair in its order, a second call silent, and the classes
// built so far reachable by name afterwards.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/leastforms.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/log_capture.h"
#include "zel/zel.h"

namespace {

const char *const kStepNames[] = {
    "jboxview_init", "jpatcher_syms_init", "mgraphics_initclass", "jgraphics_init", "patcherview_initjuce",
    "patcherview_initclass", "jwind_initclass", "jpatchline_initclass", "jpatchercontroller_initclass",
    "undomanager_initclass", "jsoundfile_initclass", "localize_init", "jnewobj_initclass",
    "textfield_initclass", "jinlet_initclass", "joutlet_initclass", "clipboard_initclass",
    "zelwindow_initclass", "cweb_initclass", "jglbox_initclass", "qd_initclass", "jbpatcher_initclass",
    "jpopupholder_initclass", "jgraphics_tester_initclass", "jdatatest_initclass", "indexmap_initclass",
    "jdataview_initclass", "jdatatree_initclass", "jinspector_initclass", "jdrag_initclass",
    "wiretap_initclass", "unibrowser_initclass", "unibrowser_search_initclass",
    "unibrowser_communicator_initclass", "refbarwindow_initclass", "snapshotwindow_initclass", "jed_initclass",
    "drawercontroller_initclass", "jpreset_initclass", "boxlayer_initclass", "trelowind_initclass",
    "dependencylist_initclass", "dependency_initclass", "objdata_init", "querykind_initclass",
    "querylist_initclass", "refbar_initclass", "obc_initclass", "parameter_map_init", "projectview_initclass",
    "jpluginwrapper_initclass", "jaudiowrapper_initclass", "jipcwrapper_initclass", "colorpanel_initclass",
    "markup_initclass", "dictionaryview_initclass", "helpover_initclass", "draglist_initclass",
    "toolbarmeterslider_initclass", "toolbarquoxstatus_initclass", "toolbarsearchbar_initclass",
    "toolbartitle_initclass", "viewzoommenu_initclass", "patcherbrowser_initclass",
    "toolbartransport_initclass", "toolbarcalendar_initclass", "browsermodel_initclass", "results_initclass",
    "browsercategories_initclass", "playcircle_initclass", "photogrid2_initclass", "colorwell_initclass",
    "favoritesave_initclass", "projectsave_initclass", "svgcolor_initclass", "palettepopup_initclass",
    "collection_initclass", "lesson_initclass", "lessonwindow_initclass", "lessonbrowser_initclass",
    "closebutton_initclass", "calendargrid_initclass", "calendar_init", "calendarstream_initclass",
    "coloreditor_initclass", "colorpopup_initclass", "objectsearch_initclass", "objectcollection_initclass",
    "caption_initclass", "rectbar_initclass", "toolbarautosavesnapshot_initclass",
    "toolbarsnapshotmenu_initclass", "toolbaraudiopower_initclass", "jpatcher_registerfileformats",
    "jboxgroup_initclass", "tourguide_initclass", "jmidifile_initclass", "chooser_initclass",
};

// Splits at newlines. A final newline adds no empty entry, so "a\nb\n" gives two lines and an
// empty text gives none; a blank line in the middle is kept as an empty string.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The JUCE initialiser is a member, so it exists before SetUp runs and is destroyed after
// TearDown; the start-up steps run with JUCE's message manager in place.
class UiClassStartup : public zel::test::SchedTest {
 protected:
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(UiClassStartup, LogsEveryStepAsAPairInOrderAndASecondCallIsSilent) {
  // Declared outside the block so that the lines outlive the capture, which ends before they are
  // compared.
  std::vector<std::string> lines;
  {
    // The pattern writes the level and then the text, which is why the expected lines begin with
    // "trace ". The first start-up has to fall inside this capture, because a repeated call logs
    // nothing.
    zel::test::LogCapture capture("%l %v");
    jpatcher_api_init();
    // Other output is dropped, so a step may log freely between its two lines. A further arrow
    // line from inside a step would be kept, though, and would shift the pairs.
    for (const std::string &line : linesOf(capture.take()))
      if (line.find("-> ") != std::string::npos || line.find("<- ") != std::string::npos) lines.push_back(line);
    jpatcher_api_init();
    // There is no arrow filter here: any text from the second call fails the test. The check
    // relies on the first take having emptied the capture.
    EXPECT_EQ(capture.take(), "");
  }
  // This has to end the test on a mismatch, because the loop below reads lines[2 * i + 1] with no
  // bounds check of its own.
  ASSERT_EQ(lines.size(), 2 * std::size(kStepNames));
  // A built step gives its time, one not built yet says so.
  const std::regex closing(R"(trace <- ([a-z0-9_]+)\(\): ([0-9]+\.[0-9]{3}|not built)$)");
  for (size_t i = 0; i < std::size(kStepNames); ++i) {
    SCOPED_TRACE(kStepNames[i]);
    // For i = 1 the opening line is lines[2], "trace -> jpatcher_syms_init()", and the closing one
    // is lines[3], for example "trace <- jpatcher_syms_init(): 0.042".
    EXPECT_EQ(lines[2 * i], std::string("trace -> ") + kStepNames[i] + "()");
    std::smatch m;
    // The group m[1] holds a name only after a match, so a failure stops here and prints the
    // offending line.
    ASSERT_TRUE(std::regex_match(lines[2 * i + 1], m, closing)) << lines[2 * i + 1];
    EXPECT_EQ(m[1].str(), kStepNames[i]);
  }
}

TEST_F(UiClassStartup, TheClassesBuiltSoFarAreFoundByName) {
  // Called again so that this test also works when it is run alone, without the one above.
  jpatcher_api_init();
  // The lookup takes a name space as well as a name; these are expected under "nobox". EXPECT
  // instead of ASSERT lets one run report every missing name.
  for (const char *name : {"patcherview", "jpatchercontroller", "undomanager", "invocation", "undoable_command",
                           "jwind", "jpatchline", "textfield", "zelwindow", "qd", "jboxgroup", "jsoundfile",
                           "jaudiowrapper", "jaw_typelist", "browsermodel", "querykind",
                           "image_categoryowner", "audio_categoryowner", "collections_categoryowner", "layout",
                           "chooseritem", "chooserdrag", "draglist", "jed", "jdrag", "browserdragger",
                           "zelcefbrowser", "jboxview", "colorpanel", "colorproxy", "colorpopup", "toolbartitle",
                           "toolbarsearchbar", "toolbartransport", "viewzoommenu", "quoxtargetmenu", "toolbaraudiopower",
                           "toolbarcalendar", "toolbarquoxstatus", "toolbarmeterslider", "snapshotwindow",
                           "toolbarautosavesnapshot", "calendar", "calendarwindow", "calendarstream_datamodel",
                           "obc_objectinfo", "objectsearch", "jglbox", "trelowind", "drawercontroller",
                           "refbarwindow", "projectsave", "tourholder"})
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym(name)), nullptr) << name;
  for (const char *name : {"newobj", "jdatatest", "fcb", "radiogroup", "rslider", "comment", "markup", "chooser",
                           "dict.view", "dictionaryview", "dvwindow", "codebox", "codebox~", "patcherbrowser",
                           "bbbang", "jweb", "inlet", "outlet", "colorselector", "colorwell", "clickscreen",
                           "snapshotlistview", "toolbarsnapshotmenu", "calendargrid", "calendarstream",
                           "saveastemplatewindow", "obc", "querylist", "refbar",
                           "palettepopup", "webtest", "projectview", "tourguide", "tourmask", "tourbutton"})
    EXPECT_NE(class_findbyname(gensym("box"), gensym(name)), nullptr) << name;
}

}  // namespace
