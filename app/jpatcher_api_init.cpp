// The start-up of the editing environment's classes: one fixed table,
// run once, each step timed in the log at trace level. A step whose
// subsystem is not built yet keeps its place and its log pair and registers
// nothing, so the log always shows the whole sequence in its order.

#include "app/leastforms.h"
#include "app/startup.h"
#include "app/templates.h"
#include "browser/learning/calendar.h"
#include "browser/learning/calendargrid.h"
#include "browser/learning/calendarstream.h"
#include "browser/learning/helpover.h"
#include "browser/learning/lesson.h"
#include "browser/learning/lessonbrowser.h"
#include "browser/learning/lessonwindow.h"
#include "browser/learning/tourguide.h"
#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "browser/search/jdatatree.h"
#include "zel/sidebarsearch.h"
#include "browser/views/favoritesave.h"
#include "browser/views/objectlists.h"
#include "browser/views/palettepopup.h"
#include "browser/views/patcherbrowser.h"
#include "browser/views/photogrid.h"
#include "browser/views/results.h"
#include "browser/views/svgcolor.h"
#include "content/projects/projectsave.h"
#include "content/projects/projectview.h"
#include "dataview/chooser.h"
#include "dataview/dictview.h"
#include "dataview/draglist.h"
#include "dataview/indexmap.h"
#include "dataview/jdatatest.h"
#include "dataview/jdataview.h"
#include "dataview/uiboxes.h"
#include "zel/host/boxlayer.h"
#include "zel/host/jgraphics.h"
#include "zel/host/jgraphics_tester.h"
#include "zel/host/sketch_image.h"
#include "patcherframe/caption.h"
#include "patcherframe/snapshots.h"
#include "patcherframe/toolbarcontrol.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jboxview.h"
#include "patcheredit/jinlet.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/host/jpreset.h"
#include "parameters/mapping/parameter_map.h"
#include "patcherview/JPopupHolderComponent.h"
#include "patcherview/jbpatcher.h"
#include "zel/host/patcherview.h"
#include "zel/host/jaudiowrapper.h"
#include "zel/host/jpluginwrapper.h"
#include "zel/host/jipcwrapper.h"
#include "platform/jglbox.h"
#include "platform/keyboardnames.h"
#include "zel/host/jsoundfile.h"
#include "texteditor/editor/jed.h"
#include "texteditor/markup/markup.h"
#include "tools/colour/coloreditor.h"
#include "tools/colour/colorpanel.h"
#include "tools/colour/colorpopup.h"
#include "tools/colour/colorwell.h"
#include "tools/console/zelwindow.h"
#include "tools/inspector/drawercontroller.h"
#include "tools/refbarwindow.h"
#include "tools/textfield.h"
#include "zel/host/wiretap.h"
#include "web/jweb.h"
#include "zel/host/inspector.h"
#include "zel/host/symbols.h"
#include "zel/jboxgroup.h"
#include "zel/jdrag.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/collection.h"
#include "zel/jwind.h"
#include "zel/localize.h"
#include "zel/midifile.h"
#include "zel/objdata.h"
#include "zel/patcherview.h"
#include "zel/projects.h"
#include "zel/qd.h"
#include "zel/recent.h"

namespace zel::app {
namespace {

// Brings up the editing environment by walking a fixed table of named steps from top to bottom,
// once per run of the program. jpatcher_api_init is the way in: it checks and sets g_done, then
// hands each row of kSteps to runLogged. Most rows point straight at a class's own registration
// function; the small functions before the table stand in where a step needs a plain wrapper or
// has something to set up first, such as a file opener or key names. The order of the rows is the
// order of start-up, so moving a row changes what is already registered when a step runs.
void patcherviewInitclass() { zel::patcherview::patcherview_initclass(); }
// Forwards to the console's registration and adds nothing of its own; the row in the table carries
// the name zelwindow_initclass, so that is the name to look for in the log.
void zelwindowInitclass() { zel::console::zelwindow_initclass(); }
// The calendar's start-up registers the save-as-template panel after it;
// its entries open as the recent files do.
void calendarInit() {
  // The opener is handed over before calendar_init, so it is already in place while the calendar
  // registers and whenever an entry is opened later. Setting it afterwards would leave a stretch
  // in which the calendar exists without it.
  zel::learning::calendar_setfileopener(recent_openfile);
  calendar_init();
  // This panel has no row of its own in the table. Its registration falls within the log pair of
  // "calendar_init", and the time that pair shows includes it. Taking this call out would leave
  // the panel unregistered by this sequence.
  saveastemplatewindow_initclass();
}
// The sidebar search opens the files a page asks for as the recent files do.
void unibrowserSearchInit() {
  // The same function serves the calendar and the sidebar search, so a change to recent_openfile
  // reaches both. As with the calendar, it is set before the class is registered.
  sidebarsearch_setfileopener(recent_openfile);
  unibrowser_search_initclass();
}
// Without the category table the palette and object lists are empty; the
// step goes on.
void objdataInit() { objdata_init(); }
// Key mappings name keys by the X server's layout, when there is one.
void parameterMapInit() {
  // Five strings that belong together: keyboard_rulenames fills them as an array and they are
  // passed on in the same order, index 0 to 4. Reordering them on one side only would hand the key
  // map the wrong names.
  std::string names[5];
  // When the names cannot be had, the setter is skipped altogether rather than called with empty
  // strings, and the key map keeps the names it had. The pointers from c_str hold only as long as
  // the array, which ends with this function.
  if (zel::platform::keyboard_rulenames(names))
    parameter_map_keylayout_setnames(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                                     names[4].c_str());
  // Runs whether or not names were found, so a system without an X server still gets its parameter
  // map. It comes last so that the names, if there are any, are set before the map starts.
  parameter_map_init();
}

// Each row holds the name of a step and the function that runs it. The name is written by hand and
// need not match the function: "calendar_init" runs calendarInit, which makes three calls, and
// "parameter_map_init" runs parameterMapInit. To trace a log entry, find its row here first and
// then follow the function. A new class gets a row of its own, placed after the steps whose
// classes it relies on and before those that rely on it.
const Step kSteps[] = {
    {"jboxview_init", "", jboxview_init},
    {"jpatcher_syms_init", "", jpatcher_syms_init},
    {"mgraphics_initclass", "", mgraphics_initclass},
    {"jgraphics_init", "", jgraphics_init},
    {"patcherview_initjuce", "", patcherview_initjuce},
    {"patcherview_initclass", "", patcherviewInitclass},
    {"jwind_initclass", "", jwind_initclass},
    {"jpatchline_initclass", "", jpatchline_initclass},
    {"jpatchercontroller_initclass", "", jpatchercontroller_initclass},
    {"undomanager_initclass", "", undomanager_initclass},
    {"jsoundfile_initclass", "", jsoundfile_initclass},
    {"localize_init", "", localize_init},
    {"jnewobj_initclass", "", jnewobj_initclass},
    {"textfield_initclass", "", textfield_initclass},
    {"jinlet_initclass", "", jinlet_initclass},
    {"joutlet_initclass", "", joutlet_initclass},
    {"clipboard_initclass", "", zel::patcheredit::clipboard_initclass},
    {"zelwindow_initclass", "", zelwindowInitclass},
    {"cweb_initclass", "", cweb_initclass},
    {"jglbox_initclass", "", jglbox_initclass},
    {"qd_initclass", "", qd_initclass},
    {"jbpatcher_initclass", "", jbpatcher_initclass},
    {"jpopupholder_initclass", "", jpopupholder_initclass},
    {"jgraphics_tester_initclass", "", zel::patcherview::jgraphics_tester_initclass},
    {"jdatatest_initclass", "", jdatatest_initclass},
    {"indexmap_initclass", "", indexmap_initclass},
    {"jdataview_initclass", "", jdataview_initclass},
    {"jdatatree_initclass", "", jdatatree_initclass},
      {"jinspector_initclass", "", jinspector_initclass},
      {"jdrag_initclass", "", jdrag_initclass},
    {"wiretap_initclass", "", wiretap_initclass},
    {"unibrowser_initclass", "", unibrowser_initclass},
    {"unibrowser_search_initclass", "", unibrowserSearchInit},
    {"unibrowser_communicator_initclass", "", unibrowser_communicator_initclass},
    {"refbarwindow_initclass", "", refbarwindow_initclass},
    {"snapshotwindow_initclass", "", snapshotwindow_initclass},
    {"jed_initclass", "", jed_initclass},
    {"drawercontroller_initclass", "", drawercontroller_initclass},
    {"jpreset_initclass", "", zel::presets::jpreset_initclass},
    {"boxlayer_initclass", "", zel::graphics::boxlayer_initclass},
    {"trelowind_initclass", "", trelowind_initclass},
    {"dependencylist_initclass", "", dependencylist_initclass},
    {"dependency_initclass", "", dependency_initclass},
    {"objdata_init", "", objdataInit},
    {"querykind_initclass", "", querykind_initclass},
    {"querylist_initclass", "", querylist_initclass},
    {"refbar_initclass", "", refbar_initclass},
    {"obc_initclass", "", obc_initclass},
    {"parameter_map_init", "", parameterMapInit},
    {"projectview_initclass", "", projectview_initclass},
    {"jpluginwrapper_initclass", "", jpluginwrapper_initclass},
    {"jaudiowrapper_initclass", "", jaudiowrapper_initclass},
    {"jipcwrapper_initclass", "", jipcwrapper_initclass},
    {"colorpanel_initclass", "", colorpanel_initclass},
    {"markup_initclass", "", markup_initclass},
    {"dictionaryview_initclass", "", dictionaryview_initclass},
    {"helpover_initclass", "", helpover_initclass},
    {"draglist_initclass", "", draglist_initclass},
    {"toolbarmeterslider_initclass", "", toolbarmeterslider_initclass},
    {"toolbarquoxstatus_initclass", "", toolbarquoxstatus_initclass},
    {"toolbarsearchbar_initclass", "", toolbarsearchbar_initclass},
    {"toolbartitle_initclass", "", toolbartitle_initclass},
    {"viewzoommenu_initclass", "", viewzoommenu_initclass},
    {"patcherbrowser_initclass", "", patcherbrowser_initclass},
    {"toolbartransport_initclass", "", toolbartransport_initclass},
    {"toolbarcalendar_initclass", "", toolbarcalendar_initclass},
    {"browsermodel_initclass", "", browsermodel_initclass},
    {"results_initclass", "", results_initclass},
    {"browsercategories_initclass", "", browsercategories_initclass},
    {"playcircle_initclass", "", playcircle_initclass},
    {"photogrid2_initclass", "", photogrid2_initclass},
    {"colorwell_initclass", "", colorwell_initclass},
    {"favoritesave_initclass", "", favoritesave_initclass},
    {"projectsave_initclass", "", projectsave_initclass},
    {"svgcolor_initclass", "", svgcolor_initclass},
    {"palettepopup_initclass", "", palettepopup_initclass},
    {"collection_initclass", "", collection_initclass},
    {"lesson_initclass", "", lesson_initclass},
    {"lessonwindow_initclass", "", lessonwindow_initclass},
    {"lessonbrowser_initclass", "", lessonbrowser_initclass},
    {"closebutton_initclass", "", closebutton_initclass},
    {"calendargrid_initclass", "", calendargrid_initclass},
    {"calendar_init", "", calendarInit},
    {"calendarstream_initclass", "", calendarstream_initclass},
    {"coloreditor_initclass", "", coloreditor_initclass},
    {"colorpopup_initclass", "", colorpopup_initclass},
    {"objectsearch_initclass", "", objectsearch_initclass},
    {"objectcollection_initclass", "", objectcollection_initclass},
    {"caption_initclass", "", caption_initclass},
    {"rectbar_initclass", "", rectbar_initclass},
    {"toolbarautosavesnapshot_initclass", "", toolbarautosavesnapshot_initclass},
    {"toolbarsnapshotmenu_initclass", "", toolbarsnapshotmenu_initclass},
    {"toolbaraudiopower_initclass", "", toolbaraudiopower_initclass},
    {"jpatcher_registerfileformats", "", jpatcher_registerfileformats},
    {"jboxgroup_initclass", "", jboxgroup_initclass},
    {"tourguide_initclass", "", tourguide_initclass},
    {"jmidifile_initclass", "", jmidifile_initclass},
    {"chooser_initclass", "", chooser_initclass},
};

// Goes from false to true once and is not set back, so the sequence cannot be run a second time in
// the same process. It is a plain bool without a lock, so the guard holds for calls made one after
// another on one thread.
bool g_done = false;

}  // namespace
}  // namespace zel::app

// Has C linkage and stands outside the namespace, so callers find it by its bare name; this is why
// the names inside are written out in full. It returns nothing, so a caller cannot learn from it
// how a step went.
extern "C" void jpatcher_api_init(void) {
  // A repeated call is harmless: it returns before touching the table, so no class is registered
  // twice and no further log lines appear.
  if (zel::app::g_done) return;
  // Set before the loop, not after it. If a step were to lead back into this function, the inner
  // call would return at once; with the flag set at the end, it would start the table again from
  // the first row.
  zel::app::g_done = true;
  // Steps run one at a time, each finished before the next begins, so a later step can count on
  // the earlier ones having been run. No result is looked at here, and the loop goes on to the
  // last row whatever a step has registered.
  for (const zel::app::Step &step : zel::app::kSteps) zel::app::runLogged(step);
}
