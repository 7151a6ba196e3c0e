// The start-up and shut-down sequences. Each is a fixed table of named
// steps; later steps rely on what earlier ones registered. Every logged step
// writes "-> name(arg)" before and "<- name(arg): ms" after it at trace
// level, so a slow or failing step shows in the log. No step reports failure
// to the sequence: each posts its own and start-up goes on.

#include "app/startup.h"

#include <clocale>
#include <cstdlib>

#include "app/ZelApplication.h"
#include "app/filepreferences.h"
#include "app/midi_portmenu.h"
#include "app/interface.h"
#include "app/platform_hooks.h"
#include "app/leastforms.h"
#include "browser/learning/refpage.h"
#include "tools/inspector/singleinspector.h"
#include "app/preferences_internal.h"
#include "app/recent.h"
#include "app/remote/remote_internal.h"
#include "app/remotezelpathsync_internal.h"
#include "app/startupitems.h"
#include "app/supportinfo.h"
#include "app/sysinfo_internal.h"
#include "app/translation_internal.h"
#include "app/zelapp_interfaces.h"
#include "app/runner.h"
#include "app/zelobj_internal.h"
#include "content/packages/zelzlib.h"
#include "zel/host/packages.h"
#include "zel/host/projects.h"
#include "content/stores/sqlite.h"
#include "dataview/uiboxes.h"
#include "zel/host/sketch_image.h"
#include "objects/message/internals.h"
#include "zel/host/patcher_neighbours.h"
#include "patcheredit/box_ui.h"
#include "patcheredit/jpatcher_tab.h"
#include "platform/cocoa_utils.h"
#include "zel/host/keystate.h"
#include "tools/colour/swatches.h"
#include "tools/console/zelwindow.h"
#include "tools/parameters/param_banks_window.h"
#include "tools/parameters/param_hub_window.h"
#include "tools/parameters/parameter_map_window.h"
#include "uikit/jdialog.h"
#include "uikit/sysmenu.h"
#include "zel/jclue.h"
#include "zel/defaults.h"
#include "zel/keyobjects.h"
#include "zel/packages.h"
#include "zel/host/kernel.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/boxcolor.h"
#include "zel/defer.h"
#include "zel/fontinfo.h"
#include "zel/typedmess.h"

extern "C" {

// Takes the program from launch to exit through ordered tables of argument-free functions.
// zel_early_startup installs the trigger hooks, settles the locale and safe mode, starts the
// kernel and then walks kEarlySteps. zel_startup walks kMainSteps and splits on single_check: a
// standalone program defers its file check and stops there, while any other goes on through
// kNonStandaloneSteps. zel_shutdown walks a separate list that callers can alter beforehand. Since
// steps take and return nothing, they pass results on through globals, so a step that reads one
// must stay behind the step that fills it.
bool g_zel_safemode = false;
bool g_zel_trelostartup = false;
bool g_zel_startupload_init = false;
t_atom_long g_plug_audiooptions = 0;
t_atom_long g_plug_midioptions = 0;
t_atom_long g_plug_extraoptions = 0;
int16_t g_zel_resnum = 0;

void zelapplication_addpackagefonts(void);  // app/ZelApplication.cpp

}  // extern "C"

namespace zel::app {
namespace {

constexpr long kTraceLevel = 0;
constexpr const char *kLocale = "en_US.UTF-8";
constexpr const char *kFallbackLocale = "C.UTF-8";
// The remote-object server's role for the application itself.
constexpr long kApplicationRole = 2;

SavedLanguage g_savedLanguage;
// Read once, when zel_early_startup calls zel_core_init; a later setTargetFlags has no effect on
// the kernel.
uint32_t g_targetFlags = 6;
// setProgramLocale runs before zel_core_init, so the fallback is only noted here and posted to the
// console once the kernel is up.
bool g_localeFellBack = false;
// The system information selector and its value; kept as a plain setting.
const char *g_gestaltZel2 = nullptr;
// Filled by preferredLanguage and read by the "translation report" row that follows it in
// kNonStandaloneSteps.
std::string g_languageCode, g_languageName;

// Opened in zel_early_startup and closed in zel_startup, so the start-up context spans both calls.
// Both ways out of zel_startup have to end it: the standalone branch does so directly, the other
// through a table row.
void eventcontextBegin() { eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, EVENTCONTEXT_CODE_NONE, 0, nullptr); }
void eventcontextEnd() { eventcontext_end(); }
void globalEventnotifierInit() { global_eventnotifier_init(); }
void xmltreeInit() { xmltree_init(); }

// Step 8 of the early start-up.
void earlySettings() {
  g_gestaltZel2 = "zel2";
  g_zel_resnum = 0;  // no resource files on Linux
  g_plug_audiooptions = 1;
  g_plug_midioptions = 1;
  g_plug_extraoptions = 0;
}

// Array order is run order. The rows run after zel_core_init and earlySettings, so they can use
// the kernel and the settings made there.
const Step kEarlySteps[] = {
    {"sketch_image_init", "", sketch_image_init},
    {"object_refpage_init", "", object_refpage_init},
    {"xmltree_init", "", xmltreeInit},
    {"param_hub_window_initclass", "", param_hub_window_initclass},
    {"param_banks_window_initclass", "", param_banks_window_initclass},
    {"parameter_map_window_initclass", "", parameter_map_window_initclass},
    {"project_init", "",
     [] {
       // The hook is set inside the same step, so its time counts towards project_init. A lambda
       // without captures converts to the plain function pointer that Step::run needs; one with
       // captures would not compile here.
       project_init();
       zel::projects::setInspectorHook([](t_object *x) { singleinspector_show(x, nullptr); });
     }},
    {"filepreferences_initclass", "", filepreferences_initclass},
    {"remotezelpathsync_initclass", "", remotezelpathsync_initclass},
    {"get_zelversion", "", get_zelversion},
    {"translation_init", "", translation_init},
    {"m_obj_init", "", m_obj_init},
    {"preferences_defaults", "", preferences_defaults},
    {"global_eventnotifier_init", "", globalEventnotifierInit},
    {"preferences_preload", "", preferences_preload},
    {"path_initprefs", "", path_initprefs},
    {"translation_initpaths", "", translation_initpaths},
    {"simpleprefs_init", "", simpleprefs_init},
};

// ---- main start-up steps that need a wrapper

void loadPackageInitItems() { startup_load_from_packages("init"); }
// The application's own extensions load well before those of packages: packages_startup has
// already run, but the database, menu and interface steps lie between this row and
// loadPackageExtensions.
void loadExtensions() { startup_load("extensions"); }
void loadPackageExtensions() { startup_load_from_packages("extensions"); }
void pathCopyExamples() { path_copyexamples(); }
void pathTempFolder() { path_tempfolder(); }
void pathBuildCache() { path_buildcache(); }
// Collectives opened at start unpack their folders through "zelzlib".
void zelzlibInit() { zel::zlib::registerClass(); }
// The database classes are ours; db_init binds their methods.
void dbInit() {
  zel::stores::sqlite_initclass();
  db_init();
}
// Packages register the fonts of their packages through the application.
void packagesStartup() {
  // The symbol's s_thing carries a function address here, not an object. Whoever reads it must
  // cast it back and call it; sending it a message would treat code as an object. It is set before
  // packages_startup so that it can be found during that call.
  ps_hashzelapplication_addpackagefonts->s_thing = reinterpret_cast<t_object *>(&zelapplication_addpackagefonts);
  packages_startup();
}
void pathSetDefault() { path_setdefault(path_getapppath(), 0); }
void sysmidiCreateInstance() { sysmidi_createinstance(); }
void singleOpen() { single_open(); }
void clueWindow() {
  t_zelobj *app = instance();
  // The table row for this step is unlogged, and the inner runLogged writes the pair instead. The
  // log therefore mentions jclue_show only when the application object exists and the preference
  // is on.
  if (app && object_attr_getlong(app, ps_cluewindow_startup)) runLogged({"jclue_show", "", jclue_show});
}
void preferredLanguage() {
  char *code = nullptr, *name = nullptr;
  translation_getpreferredlanguage(&code, &name);
  // The texts are copied before their buffers are freed below. A null result becomes "", because
  // assigning a null pointer to a std::string is undefined.
  g_languageCode = code ? code : "";
  g_languageName = name ? name : "";
  sysmem_freeptr(code);
  sysmem_freeptr(name);
}
// The toolkit's dialogs ask through the platform's alerts and panels.
const zel::uikit::dialogs::PanelFunctions kPlatformPanels = {
    cocoa_utils_textdialog, cocoa_utils_openfiledialog_filetypelist, cocoa_utils_openmultiplefiledialog,
    cocoa_utils_savedialog_filetypelist};
// Logged under the name "fileutils_init", but it also installs the panels and platform hooks
// first, so they are in place when fileutils_init runs. kPlatformPanels has static storage, so the
// address handed over stays valid.
void dialogsInit() {
  zel::uikit::dialogs::installPanels(&kPlatformPanels);
  installPlatformHooks();
  fileutils_init();
}
// Has the argument list of a deferred method, which is why single_checkappforfiles is wrapped; all
// four arguments are ignored.
void checkAppForFiles(t_object *, t_symbol *, short, t_atom *) { single_checkappforfiles(); }

// A table row and whether runRows writes its log pair. Rows that print their own lines, or may
// turn out to do nothing, can set logged to false.
struct Row {
  Step step;
  bool logged;
};

// Steps 4 to 38; 38 only for a standalone program.
const Row kMainSteps[] = {
    {{"path_copyexamples", "", pathCopyExamples}, true},
    {{"path_tempfolder", "", pathTempFolder}, true},
    {{"zelzlib_init", "", zelzlibInit}, true},
    {{"xpcoll_init", "", xpcoll_init}, true},
    {{"fontinfo_init", "", fontinfo_init}, true},
    {{"fontmap_init", "", fontmap_init}, true},
    {{"zelpcre_init", "", zelpcre_init}, true},
    {{"sched_ui_init", "", sched_ui_init}, true},
    {{"fileutils_init", "", dialogsInit}, true},
    {{"boxcolor_init", "", boxcolor_init}, true},
    {{"zeldb_listener_init", "", zeldb_listener_init}, true},
    {{"jpatcher_kernel_syms_init", "", jpatcher_kernel_syms_init}, true},
    {{"zel_patcher_init", "", zel_patcher_init}, true},
    {{"jpatcher_api_init", "", jpatcher_api_init}, true},
    {{"filldemo_initclass", "", filldemo_initclass}, true},
    {{"preferences_startup", "", preferences_startup}, true},
    {{"onecopy_init", "", onecopy_init}, true},
    {{"bitwrap_init", "", bitwrap_init}, true},
    {{"internals_initclass", "", internals_initclass}, true},
    {{"startup_load", "init", zel::app::loadInitItems}, true},
    {{"startup_load_from_packages", "init", loadPackageInitItems}, true},
    {{"sysmidi_ui_initclass", "", sysmidi_ui_initclass}, true},
    {{"sysmidi_createinstance", "", sysmidiCreateInstance}, true},
    {{"sysmidi_initdrivers", "", sysmidi_initdrivers}, true},
    {{"path_buildcache", "", pathBuildCache}, true},
    {{"packages_startup", "", packagesStartup}, true},
    {{"ad_load_tov", "", ad_load_tov}, true},
    {{"startup_load", "extensions", loadExtensions}, true},
    {{"db_init", "", dbInit}, false},
    {{"zeldb_startup", "", zeldb_startup}, true},
    {{"sysmenu_init", "", sysmenu_init}, true},
    {{"interface_init", "", interface_init}, true},
    {{"startup_load_from_packages", "extensions", loadPackageExtensions}, true},
    {{"snippet_init", "", snippet_init}, true},
    {{"defaults_startup", "", defaults_startup}, true},
    {{"prototype_init5", "", prototype_init5}, true},
};

// Steps 40 to 46, skipped by a standalone program.
const Row kNonStandaloneSteps[] = {
    {{"jclue_show", "", clueWindow}, false},  // logs itself when the preference is set
    // The console opens at start when "Zel Console at Startup" is set.
    {{"zelwindow_mayshow", "", zel::console::zelwindow_mayshow}, true},
    {{"zeldb_new", "", zeldb_new}, true},
    {{"zelupdatechecker_init", "", zelupdatechecker_init}, true},
    {{"avauthchecker_init", "", avauthchecker_init}, true},
    {{"translation_getpreferredlanguage", "", preferredLanguage}, true},
    {{"translation report", "",
      [] {
        // Relies on the row above having stored the code and name. Run earlier, it would print two
        // empty texts.
        cpost("translation_getpreferredlanguage-> code: %s, name %s\n", g_languageCode.c_str(),
              g_languageName.c_str());
      }},
     false},
    {{"eventcontext_end", "", eventcontextEnd}, true},
    {{"path_setdefault", "", pathSetDefault}, true},
};

// The array is taken by reference so that N is deduced and no count can get out of step with a
// table. An unlogged row is called without a null check, so only logged rows may leave run null.
template <size_t N>
void runRows(const Row (&rows)[N]) {
  for (const Row &row : rows) {
    if (row.logged)
      runLogged(row.step);
    else
      row.step.run();
  }
}

void obexShutdown() { obex_shutdown(); }
void pathDeleteTempFiles() { path_deletetempfiles(); }

}  // namespace

// Both texts stay empty until setProgramLocale has run, and afterwards too for a variable that was
// not set at launch.
const SavedLanguage &savedLanguage() { return g_savedLanguage; }

void setTargetFlags(uint32_t flags) { g_targetFlags = flags; }

// The clock is read before the first line is written, so the time includes writing it. A start of
// 100.0 and an end of 112.5 logs 12.500. If a step never returns, the log ends at its "->" line,
// which names it. Steps may nest, as clueWindow shows, and the inner pair then appears inside the
// outer one.
void runLogged(const Step &step) {
  const double start = systimer_gettime();
  zellogger_log(nullptr, kTraceLevel, "-> %s(%s)", step.name, step.arg);
  if (!step.run) {
    // A step not built yet keeps its log pair, but times nothing as done.
    zellogger_log(nullptr, kTraceLevel, "<- %s(%s): not built\n", step.name, step.arg);
    return;
  }
  step.run();
  zellogger_log(nullptr, kTraceLevel, "<- %s(%s): %0.3f\n", step.name, step.arg, systimer_gettime() - start);
}

unsigned currentModifierWord() {
  using namespace zel::platform;
  // One snapshot serves all three tests, so they describe the same moment. Either key of a pair
  // counts: left Control, right Option and left Shift give 0x1000 + 0x0800 + 0x0200 = 0x1a00,
  // which equals kSafeModeMask. Control and Shift alone give 0x1200 and do not start safe mode.
  const KeySnapshot keys = currentKeys();
  unsigned word = 0;
  if (keys.down[kVkControl] || keys.down[kVkRightControl]) word |= 0x1000;
  if (keys.down[kVkOption] || keys.down[kVkRightOption]) word |= 0x0800;
  if (keys.down[kVkShift] || keys.down[kVkRightShift]) word |= 0x0200;
  return word;
}

std::string setProgramLocale() {
  // Kept as string copies, since a pointer from getenv need not survive the changes made to the
  // environment below.
  if (const char *lang = std::getenv("LANG")) g_savedLanguage.lang = lang;
  if (const char *language = std::getenv("LANGUAGE")) g_savedLanguage.language = language;
  // Has to come before unsetenv and setenv, because it passes on the user's own values; afterwards
  // LANG would be null and LC_ALL would hold our choice.
  cocoa_utils_setlanguagesettings(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"));
  unsetenv("LANG");
  const char *chosen = kLocale;
  // setlocale returns null and leaves the locale as it was when the name is not installed; that
  // result selects the fallback.
  if (!std::setlocale(LC_ALL, kLocale)) {
    chosen = kFallbackLocale;
    g_localeFellBack = true;
    std::setlocale(LC_ALL, kFallbackLocale);
  }
  // The last argument overwrites an LC_ALL the user had set. Child processes inherit this value,
  // and a later setlocale with an empty name follows it.
  setenv("LC_ALL", chosen, 1);
  // Number texts keep their "." whatever the locale says.
  std::setlocale(LC_NUMERIC, "C");
  return chosen;
}

// Built on the first call and returned by reference, so a function swapped by a caller is what
// zel_shutdown later runs. The order is part of the behaviour: preferences and histories are saved
// while the rest still stands, and zel_core_deinit comes last because the steps before it may
// still use the kernel.
std::vector<Step> &shutdownSteps() {
  static std::vector<Step> steps = {
      // Backups still zipping an old package copy finish first.
      {"packages_waitforbackups", "", zel::packages::waitForBackups},
      {"obex_shutdown", "", obexShutdown},
      {"object_refpage_free", "", object_refpage_free},
      {"project_shutdown", "", project_shutdown},
      {"unibrowser_communicator_shutdown", "", unibrowser_communicator_shutdown},
      {"preferences_shutdown", "", preferences_shutdown},
      {"simpleprefs_shutdown", "", simpleprefs_shutdown},
      {"defaults_shutdown", "", defaults_shutdown},
      {"swatches_shutdown", "", swatches_shutdown},
      {"fontpanel_shutdown", "", fontpanel_shutdown},
      {"fileutils_saveprefs", "", fileutils_saveprefs},
      {"path_saveprefpaths", "", path_saveprefpaths},
      {"recent_save", "", recent_save},
      {"userhistory_save", "", userhistory_save},
      {"sched_close", "", sched_close},
      {"jwind_close_temporaries", "", jwind_close_temporaries},
      {"path_deletetempfiles", "", pathDeleteTempFiles},
      {"quittask_exec", "", quittask_exec},
      {"systhread_shutdown", "", systhread_shutdown},
      {"zelwindow_shutdown", "", zel::console::zelwindow_shutdown},
      {"patcherview_uninitjuce", "", patcherview_uninitjuce},
      {"xpcoll_close", "", xpcoll_close},
      {"bitwrap_quit", "", bitwrap_quit},
      {"fileformat_shutdown", "", fileformat_shutdown},
      {"audioframework_release", "", releaseAudioFramework},
      {"zel_core_deinit", "", zel_core_deinit},
  };
  return steps;
}

}  // namespace zel::app

using namespace zel::app;

extern "C" {

void zel_early_startup(void) {
  register_zelcore_interface();
  // The hooks go in before the kernel starts. They do nothing while there is no runner, so early
  // triggers are dropped, and zelapplication_init triggers the queues again for work that was
  // waiting.
  sched_set_triggerschedpollmethod(reinterpret_cast<method>(zelapplication_triggerschedpoll));
  sched_set_triggerscheddequeuemethod(reinterpret_cast<method>(zelapplication_triggerscheddequeue));
  sysqelem_set_triggersysqelemdequeuemethod(reinterpret_cast<method>(zelapplication_triggersysqelemdequeue));
  setProgramLocale();
  if (safeModeKeysHeld(currentModifierWord())) g_zel_safemode = true;
  zel_core_init(g_targetFlags);
  if (g_localeFellBack) cpost("Zel: locale %s is missing, using %s\n", kLocale, kFallbackLocale);
  runLogged({"eventcontext_begin", "", eventcontextBegin});
  // Hands the flag over once, before the patcher's early init; setting g_zel_safemode afterwards
  // does not reach the patcher through this line.
  zel::patcher::neighbours::safemode() = g_zel_safemode;
  zel_patcher_early_init();
  earlySettings();
  for (const Step &step : kEarlySteps) runLogged(step);
}

long zel_startup(void) {
  sysinfo_init();
  zel::app::prepareRemote();
  const double start = systimer_gettime();
  cpost("-> zel_startup\n");
  runRows(kMainSteps);
  // single_check is asked again after single_open, so the branch below goes by the state that step
  // leaves behind.
  if (single_check()) runLogged({"single_open", "", singleOpen});
  if (single_check()) {
    // Deferred, so the check for files runs from the queue rather than in the middle of start-up.
    // Without an application object it is skipped.
    if (t_zelobj *app = instance()) defer_low(app, zel::asMethod(checkAppForFiles), nullptr, 0, nullptr);
    runLogged({"eventcontext_end", "", eventcontextEnd});
    return 0;
  }
  runRows(kNonStandaloneSteps);
  cpost("<- zel_startup: %0.3f\n", systimer_gettime() - start);
  return 0;
}

void zel_shutdown(void) {
  // Steps are called directly, with no log pair and no null check, so each entry, swapped ones
  // included, needs a function.
  for (const Step &step : shutdownSteps()) step.run();
}

void internals_initclass(void) {
  static const char *const kMidiClasses[] = {"bendin",  "bendout", "ctlin",   "ctlout",  "midiin",  "xmidiin",
                                             "notein",  "noteout", "midiout", "pgmin",   "pgmout",  "polyin",
                                             "polyout", "rtin",    "sysexin", "touchin", "touchout"};
  zel_internals_init();
  zel_patcher_internals_init();
  menubar_initclass();
  loadbang_initclass();
  follow_initclass();
  key_initclass();
  keyup_initclass();
  patchertabimpl_initclass();
  // Adds the shared MIDI interface to classes already registered in "box"; a name that is not
  // found is passed over silently. The two init calls at the top therefore have to stay ahead of
  // this loop.
  for (const char *name : kMidiClasses)
    if (t_class *c = class_findbyname(ps_box, gensym(name))) midicommon_ui_initclass(c);
  pcontrol_initclass();
  toolfile_initclass();
  send_ui_initclass();
  receive_ui_initclass();
  through_ui_initclass();
  zel::app::installMidiPortMenu();
}

void get_zelversion(void) {
  // Marks a standalone program by adding 0x4000 to the version: 0x0900 becomes 0x4900. It adds
  // rather than sets a bit, so it must run just once; a second run would give 0x8900, which no
  // longer fits a positive short.
  if (single_check()) zelversion_set((short)(zelversion() + 0x4000));
}

void plug_getoptions(t_atom_long *audio, t_atom_long *midi, t_atom_long *extra) {
  // A caller may pass null for a value it does not want. Before earlySettings has run, all three
  // read 0.
  if (audio) *audio = g_plug_audiooptions;
  if (midi) *midi = g_plug_midioptions;
  if (extra) *extra = g_plug_extraoptions;
}

void zft_init(void) {}
void zft_exit(void) {}
void zft_guiidle(void) {}
// The only one of these four hooks that does work: each call serves the scheduler's queue.
void zft_idle(void) { sched_dequeue(); }

}  // extern "C"

void zel::app::prepareRemote() { zelremote_prepare(zel::app::commandLine(), kApplicationRole); }

namespace {

void askStartupTour() {
  if (t_zelobj *app = zel::app::instance())
    typedmess(reinterpret_cast<t_object *>(app), gensym("startuptour"), 0, nullptr);
}

void startupTourDeferred(t_object *, t_symbol *, short, t_atom *) {
  // The log pair is written when the queue reaches this call, so it times the tour request itself
  // and not the wait. askStartupTour looks the application object up again, since it may be gone
  // by then.
  zel::app::runLogged({"zel_startuptour", "", askStartupTour});
}

}  // namespace

void zel::app::offerStartupTour() {
  if (single_check()) return;
  if (t_zelobj *app = zel::app::instance()) defer_low(app, zel::asMethod(startupTourDeferred), nullptr, 0, nullptr);
}

void zel::app::loadInitItems() {
  // The flag covers only the application's own items and drops as soon as startup_load returns.
  // Package "init" items, loaded by the next row, and anything an item defers see it false.
  g_zel_startupload_init = true;
  startup_load("init");
  g_zel_startupload_init = false;
}
