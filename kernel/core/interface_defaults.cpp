// Bodies of the least-form service tables (see interface_defaults.h).

#include "kernel/core/interface_defaults.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kernel/core/attr_internal.h"
#include "kernel/core/console_internal.h"
#include "kernel/core/post_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/collective.h"
#include "zel/devicedoc.h"
#include "zel/external.h"
#include "zel/legacy.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/zelcore_interface.h"

namespace zel {

namespace {

// What the application's preferences answer in this system.
constexpr const char *kDefaultFontName = "Arial";
constexpr double kDefaultFontSize = 12.0;
// The alert buffer of the application's ouchstring.
constexpr size_t kAlertBytes = 256;

// Without a window for an alert or a patcher for an error bar, the message
// becomes an error line, as it does for an object outside any patcher.
template <size_t Bytes>
void post_error_line(zelcore_interface *console, t_object *x, const char *fmt, va_list args) {
  // Bytes is a template argument so that each caller fixes its own limit and the buffer can live
  // on the stack. vsnprintf cuts longer text and keeps room for the closing zero, so 256 bytes
  // carry at most 255 characters.
  char text[Bytes];
  // A negative result means that formatting failed and the buffer cannot be relied on. Making it
  // an empty string ensures that the next call gets a terminated one. The argument list is used up
  // by now and must not be read again by the caller.
  if (std::vsnprintf(text, sizeof text, fmt, args) < 0) text[0] = '\0';
  // The line goes through the console object instead of straight to console_postline, so the table
  // that was asked to report the error is also the one that posts it.
  console->object_poststring(x, postkind_error, kPostLineFlags, text);
}

// Any of the pointers may be null, which lets a caller ask for just the measures it wants; the
// rest become zero instead of keeping stale values.
void zero_measures(double *width, double *height, long *lines, double *m1, double *m2) {
  for (double *d : {width, height, m1, m2})
    if (d) *d = 0.0;
  // The line count is a long, so it cannot join the loop over the double pointers.
  if (lines) *lines = 0;
}

}  // namespace

// DefaultZelcoreInterface
// The style getters are named by the patcher layer; until then none match.
bool DefaultZelcoreInterface::attribute_isstyleattr(t_object *attr) { return ::attribute_isstyleattr(attr) != 0; }
// Prototypes are the patcher library's; without it there is nothing to build.
t_zel_err DefaultZelcoreInterface::class_buildprototype(void *c) {
  // The hooks are read on each call, so a patcher library that registers later is picked up
  // without resetting anything here. If no hook is registered the answer is KERR_NONE: there was
  // nothing to build, which does not count as an error.
  const auto &services = zel::files::loader::patcherServices();
  return services.buildprototype ? services.buildprototype(static_cast<t_class *>(c)) : KERR_NONE;
}
// Null tells the caller that no prototype was cloned, whatever class was passed.
t_object *DefaultZelcoreInterface::class_cloneprototype(void *) { return nullptr; }
t_zel_err DefaultZelcoreInterface::class_parameter_init(void *) { return KERR_NONE; }
// The prototypes live in the kernel's class records (empty until the patcher
// library fills them), so the copy needs nothing of the application.
t_zel_err DefaultZelcoreInterface::dictionary_copyunique_defaults(t_object *d, void *c) {
  // The casts only change the pointer types and check nothing, so d must really be a dictionary
  // and c a class record.
  return ::dictionary_copyunique_defaults(reinterpret_cast<t_dictionary *>(d), static_cast<t_class *>(c));
}
t_object *DefaultZelcoreInterface::event_getproject(t_object **toppatcher) {
  // The output is cleared as well as the return value, so a caller that looks only at toppatcher
  // does not pick up an old pointer. Passing null for it is allowed.
  if (toppatcher) *toppatcher = nullptr;
  return nullptr;
}
short DefaultZelcoreInterface::event_locatefile_collectiveload(char *name, short *path, t_fourcc *type,
                                                               const t_fourcc *types, short ntypes) {
  // The kernel function does the whole search, and its result and outputs reach the caller
  // unchanged.
  return ::event_locatefile_collectiveload(name, path, type, types, ntypes);
}
// The plug-in loader needs nothing of the application, so the least form
// already loads bundles.
short DefaultZelcoreInterface::external_load(const char *name, short path, t_symbol *classname) {
  return ::external_load(name, path, classname);
}
// The kernel alone shows no window; the application refreshes its own.
void DefaultZelcoreInterface::filepreferences_update() {}
bool DefaultZelcoreInterface::isnewex(t_object *) { return false; }
// The loaders and the loadbang queue need nothing of the application
// either; the patcher library hands the kernel its box look-up.
t_object *DefaultZelcoreInterface::jbox_get_object(t_object *box) {
  const auto &services = zel::files::loader::patcherServices();
  // The box is tested first, so the hook is never called with null. A null result can mean no box,
  // no registered hook or a box for which the hook found no object.
  return box && services.boxobject ? services.boxobject(box) : nullptr;
}
// The leading :: selects the kernel function. Without it the name would find this method itself,
// and the call would recurse without end. The same holds for the other methods here that forward
// to a function of their own name.
void DefaultZelcoreInterface::loadbang_clearqueue() { ::loadbang_clearqueue(); }
void DefaultZelcoreInterface::loadbang_dequeue() { ::loadbang_dequeue(); }
long DefaultZelcoreInterface::loader_setdisablesetoldreadatom(long flag) {
  return ::loader_setdisablesetoldreadatom(flag);
}
void DefaultZelcoreInterface::loader_setpath(t_fourcc type, short path) { ::loader_setpath(type, path); }
// Success is reported though no lock is touched, so callers can go on as usual.
t_zel_err DefaultZelcoreInterface::zel_unlockoverdrive(t_object *, long) { return KERR_NONE; }
void DefaultZelcoreInterface::object_consolepurge(t_object *) {}
t_zel_err DefaultZelcoreInterface::object_parameter_alloc(t_object *) { return KERR_NONE; }
// The third argument, the flags, has no name because it is not used: the kPostLineFlags passed by
// post_error_line have no effect in this table. Object, kind and text go on to the kernel console,
// which makes this the last stop for ouchstring and object_error_obtrusive too.
void DefaultZelcoreInterface::object_poststring(t_object *x, long kind, long, const char *text) {
  console_postline(x, kind, text);
}
t_object *DefaultZelcoreInterface::object_refpage_get_class_info_fromclassname(t_symbol *) {
  return nullptr;
}
t_object *DefaultZelcoreInterface::object_reveal(t_object *, long) { return nullptr; }
// An alert belongs to no object, hence the null. With 256 bytes, an alert of 300 characters is
// posted as its first 255.
void DefaultZelcoreInterface::ouchstring(const char *fmt, va_list args) {
  post_error_line<kAlertBytes>(this, nullptr, fmt, args);
}
// Unlike ouchstring this keeps x, so the line stays tied to the object, and it uses the size of an
// ordinary post line as its limit.
void DefaultZelcoreInterface::object_error_obtrusive(t_object *x, const char *fmt, va_list args) {
  post_error_line<kPostLineBytes>(this, x, fmt, args);
}
short DefaultZelcoreInterface::packages_getpackagepath_caseinsensitive(const char *) { return 0; }
t_object *DefaultZelcoreInterface::packages_getsearchpaths() { return nullptr; }
void DefaultZelcoreInterface::packages_path_build() {}
void DefaultZelcoreInterface::packages_resume_startup() {}
// Suspend returns 0 and resume does nothing, so a caller may bracket its work with the pair
// although no startup is held back.
long DefaultZelcoreInterface::packages_suspend_startup() { return 0; }
void DefaultZelcoreInterface::packages_handlesupportfolder(short) {}
t_object *DefaultZelcoreInterface::packages_createsubpathlist(const char *, short) { return nullptr; }
void DefaultZelcoreInterface::parameter_free() {}
void DefaultZelcoreInterface::parameter_map_global_midievent(void *) {}
// The path and name go to the kernel's loader as they are, and its result changes only in type.
// The least form can therefore load an object, not merely answer null.
t_object *DefaultZelcoreInterface::primload(const char *name, short path) {
  return static_cast<t_object *>(::primload(name, path));
}
// The comparison turns a number into a bool, so any nonzero value, 2 as well as 1, counts as true.
bool DefaultZelcoreInterface::single_check() { return ::single_check() != 0; }
// The argument is ignored and the kernel's own default is returned. The cast states openly that
// the result is narrowed to a short.
short DefaultZelcoreInterface::textpreferences_default(short) { return (short)::textpreferences_default(); }
void DefaultZelcoreInterface::wiretap_redraw() {}
void DefaultZelcoreInterface::zelwindow_showoutput(t_object *) {}
// Making, showing and freeing fit together: this returns null, and the other two accept any
// pointer and do nothing, so the usual sequence runs through without a menu.
void *DefaultZelcoreInterface::popup_new() { return nullptr; }
void DefaultZelcoreInterface::popup_free(void *) {}
void DefaultZelcoreInterface::popup_show(void *, t_object *, const char *) {}
void DefaultZelcoreInterface::zelwindowcontroller_showstandalone() {}
void DefaultZelcoreInterface::zelwindowcontroller_showstandalone_frominterface() {}
// KERR_NONE lets class setup continue, although no dynamic colour is registered.
t_zel_err DefaultZelcoreInterface::class_attr_dynamiccolor_init(void *, const char *, int) {
  return KERR_NONE;
}
void DefaultZelcoreInterface::object_dynamiccolor_postprocess(t_object *, t_object *) {}

// DefaultZelpatcherInterface
t_object *DefaultZelpatcherInterface::jmouse_getobject() { return nullptr; }
void DefaultZelpatcherInterface::jboxgroup_restorefromdictionary(t_object *, t_object *) {}
// Nothing is written to the dictionary, and the matching restore reads nothing, so a saved patcher
// simply carries no group data from this table.
t_zel_err DefaultZelpatcherInterface::jboxgroup_appendtodictionary(t_object *, t_object *) {
  return KERR_NONE;
}
t_zel_err DefaultZelpatcherInterface::jbox_invalidate_layer(t_object *, t_object *, t_symbol *) {
  return KERR_NONE;
}
// There is no return value, and the memory behind both pointers stays as it was. A caller that
// needs a colour must set one before the call.
void DefaultZelpatcherInterface::fillspec_getfillcolor_atposition(void *, double, void *) {}
// This and fillspec_fromdictionary report an error instead of KERR_NONE, because the caller would
// otherwise go on to use a fill that was never written.
t_zel_err DefaultZelpatcherInterface::object_attr_getfillspec(t_object *, t_symbol *, void *) {
  return KERR_GENERIC;
}
t_zel_err DefaultZelpatcherInterface::fillspec_fromdictionary(t_object *, void *) { return KERR_GENERIC; }
void *DefaultZelpatcherInterface::appbuilder_logfile_forstandalonecopy(const char *, short,
                                                                       t_fourcc) {
  return nullptr;
}
void *DefaultZelpatcherInterface::packages_getserverpackages() { return nullptr; }
void *DefaultZelpatcherInterface::snippet_file_to_dbid(const char *, short) { return nullptr; }
void DefaultZelpatcherInterface::templates_applyattributes(t_object *, t_symbol *) {}
// Null means that no default template exists, which agrees with templates_applyattributes leaving
// its object unchanged.
t_object *DefaultZelpatcherInterface::templates_loaddefault(t_symbol *) { return nullptr; }
void DefaultZelpatcherInterface::recent_add(const char *, short, t_fourcc, short) {}
void DefaultZelpatcherInterface::jgraphics_path_destroy(void *) {}
void DefaultZelpatcherInterface::jgraphics_destroy(void *) {}
// The result is 0 and the char ** output is not written, so its earlier value must not be taken
// for text from a dialog.
long DefaultZelpatcherInterface::jdialog_showtext(const char *, const char *, long, char **) {
  return 0;
}

// DefaultDialogInterface
short DefaultDialogInterface::open_dialog(char *, short *, t_fourcc *, const t_fourcc *, short) {
  // The four dialog methods of this class all return 1 at once and write none of their outputs.
  // Returning 0 instead would send a caller that tests for zero on to a name and path that were
  // never filled in.
  return 1;
}
// The settings are dropped, not stored, since no save dialog in this table would read them.
void DefaultDialogInterface::saveas_promptset(const char *) {}
void DefaultDialogInterface::saveas_autoextension(bool) {}
void DefaultDialogInterface::saveas_setselectedtype(t_fourcc) {}
short DefaultDialogInterface::saveasdialog_extended(char *, short *, t_fourcc *, const t_fourcc *,
                                                    short) {
  return 1;
}
short DefaultDialogInterface::saveasdialog_extended_filetypelist(char *, short *, void *, void *) {
  return 1;
}
// The path behind the pointer keeps its value; only the result of 1 tells that no folder was
// chosen.
short DefaultDialogInterface::getfolder(short *) { return 1; }
void DefaultDialogInterface::dialog_setkey(uint32_t) {}

// DefaultInputStateInterface
bool DefaultInputStateInterface::CmdPeriodDown() { return false; }
// All queries of this class answer false, so they cannot contradict each other: AnyKeyDown agrees
// with every single key being up. A loop that waits for a release ends at once, while one that
// waits for a press would not end with this table.
bool DefaultInputStateInterface::OptionKeyDown() { return false; }
bool DefaultInputStateInterface::ShiftKeyDown() { return false; }
bool DefaultInputStateInterface::CmdKeyDown() { return false; }
bool DefaultInputStateInterface::AnyKeyDown() { return false; }
bool DefaultInputStateInterface::CurrentOptionKeysDown() { return false; }
// The key code is not looked at, so values out of range get the same false as valid ones.
bool DefaultInputStateInterface::IsKeyDown(short) { return false; }
bool DefaultInputStateInterface::CtrlKeyDown() { return false; }
bool DefaultInputStateInterface::AlphaLockDown() { return false; }
bool DefaultInputStateInterface::IsLeftMouseButtonDown() { return false; }

// DefaultJboxviewInterface
t_zel_err DefaultJboxviewInterface::jboxview_cachejboxviewattributes(t_object *, t_object *) {
  return KERR_NONE;
}
// False fits a system without a view: there is nothing in which a box could be displayed.
bool DefaultJboxviewInterface::jboxview_can_display_containingview(t_object *) { return false; }
void DefaultJboxviewInterface::jboxview_restorejboxviewattributes(t_object *) {}
void DefaultJboxviewInterface::jboxview_updatescrollbars(t_object *) {}
void DefaultJboxviewInterface::jboxview_notifybgcolor(t_object *) {}
// The dictionary gains no entries, yet the result is KERR_NONE, so that saving a box is not
// stopped by the lack of view attributes.
t_zel_err DefaultJboxviewInterface::jboxview_dictionary_appendattributes(t_object *, t_object *) {
  return KERR_NONE;
}

// DefaultJedInterface
t_zel_err DefaultJedInterface::jed_openfile(const char *, short) { return KERR_GENERIC; }
// There is no result to carry an error, so in contrast to jed_openfile the caller does not learn
// that nothing was shown.
void DefaultJedInterface::jed_binbuf(t_object *) {}

// DefaultJfontInterface
void *DefaultJfontInterface::jfont_create(const char *, int, int, double) { return nullptr; }
// Accepting any pointer matters here, because jfont_create in this table returns null and callers
// may pass that null straight back.
void DefaultJfontInterface::jfont_destroy(void *) {}
double DefaultJfontInterface::jfont_get_heighttocharheightratio(void *) { return 1.0; }

// DefaultJpatcherInterface
void DefaultJpatcherInterface::jpatcher_error_obtrusive_owner(t_object *, t_object *owner,
                                                              const char *text, t_object *, long,
                                                              const char *, const char *,
                                                              t_symbol *) {
  // A null text becomes an empty string, so the posting call gets a real string in either case.
  // The text is passed as plain text and not as a format, so a percent sign in it stays a percent
  // sign. The line is tied to owner, not to the patcher.
  zelcore_object_poststring(owner, postkind_error, kPostLineFlags, text ? text : "");
}
// Zero means that outlets are not disabled. It stays the answer after
// jpatcher_set_outletsdisabled, which keeps nothing.
char DefaultJpatcherInterface::jpatcher_get_outletsdisabled(t_object *) { return 0; }
void DefaultJpatcherInterface::jpatcher_set_outletsdisabled(t_object *, char) {}
// Even a patcher that is itself at the top gets null here, so callers cannot expect their own
// argument back.
t_object *DefaultJpatcherInterface::jpatcher_get_toppatcher(t_object *) { return nullptr; }
t_zel_err DefaultJpatcherInterface::jpatcher_workspace_zft_restore(t_object *, t_object *) {
  return KERR_NONE;
}
void DefaultJpatcherInterface::jpatcher_workspace_recoveredits(t_object *) {}
void DefaultJpatcherInterface::jpatcher_workspace_add(t_object *) {}
void DefaultJpatcherInterface::jpatcher_workspace_remove(t_object *) {}
void DefaultJpatcherInterface::jpatcher_toolbarmods_appendtodictionary(t_object *, t_object *) {}
void DefaultJpatcherInterface::jpatcher_toolbarmods_fromdictionary(t_object *, t_object *) {}
void DefaultJpatcherInterface::jpatcher_cleardependencies(t_object *) {}
void DefaultJpatcherInterface::jpatcher_cleardependencylist(t_object *) {}
// Nothing is appended, and the error code stays KERR_NONE so that the surrounding save can
// continue.
t_zel_err DefaultJpatcherInterface::jpatcher_doappenddependencycachetodictionary(t_object *,
                                                                                 t_object *, long) {
  return KERR_NONE;
}
// Saving writes no dependencies and the restore below reads none. Both return KERR_NONE, so the
// round trip succeeds with nothing in it.
t_zel_err DefaultJpatcherInterface::jpatcher_savedependencies(t_object *, t_object *) {
  return KERR_NONE;
}
t_zel_err DefaultJpatcherInterface::jpatcher_restoredependencies(t_object *, t_object *) {
  return KERR_NONE;
}

// DefaultJpatchercontrollerInterface
void DefaultJpatchercontrollerInterface::jpatchercontroller_addsnapshot(t_object *, t_object *,
                                                                        t_object *, long) {}
// Snapshot changes are dropped without a message. As the methods return nothing, a caller that has
// to know whether a snapshot exists must find out in some other way.
void DefaultJpatchercontrollerInterface::jpatchercontroller_replacesnapshot(t_object *, t_object *,
                                                                            t_symbol *,
                                                                            t_object *) {}
void DefaultJpatchercontrollerInterface::jpatchercontroller_deletesnapshot(t_object *, t_object *,
                                                                           t_symbol *, long) {}
void DefaultJpatchercontrollerInterface::jpatchercontroller_movesnapshot(t_object *, t_object *,
                                                                         t_symbol *, long) {}
void DefaultJpatchercontrollerInterface::jpatchercontroller_namesnapshot(t_object *, t_object *,
                                                                         t_symbol *, t_symbol *,
                                                                         t_symbol *) {}
void DefaultJpatchercontrollerInterface::jpatchercontroller_autosavesnapshot(t_object *, t_object *,
                                                                             char) {}
// This agrees with jpatchercontroller_wrapper_begin, which opens nothing: the answer remains false
// between a begin and its end.
bool DefaultJpatchercontrollerInterface::jpatchercontroller_insidetransaction(t_object *) {
  return false;
}
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_wrapper_begin(t_object *,
                                                                               const char *) {
  return KERR_NONE;
}
// Begin and end both succeed without keeping a count, so an end without a begin is accepted as
// well. Code tested only against this table will not reveal an unbalanced pair.
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_wrapper_end(t_object *, long) {
  return KERR_NONE;
}
void DefaultJpatchercontrollerInterface::jpatchercontroller_mapping_state(t_object *, t_object *) {}
// Changing a mapping fails with KERR_GENERIC, whereas the wrapper calls succeed. A claimed success
// would let the caller believe in a mapping that does not exist.
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_mapping_update(t_object *,
                                                                                t_object *,
                                                                                t_object *) {
  return KERR_GENERIC;
}
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_mapping_delete(t_object *,
                                                                                t_object *,
                                                                                unsigned char) {
  return KERR_GENERIC;
}
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_mapping_create(t_object *,
                                                                                t_object *,
                                                                                unsigned char) {
  return KERR_GENERIC;
}
// The error comes back before any argument is read, so argc and argv are of no consequence here.
// Creating, deleting and editing a bank all answer alike.
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_parameterbanks_newbank(
    t_object *, t_object *, long, t_symbol *, long, t_atom *) {
  return KERR_GENERIC;
}
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_parameterbanks_deletebank(
    t_object *, t_object *, long) {
  return KERR_GENERIC;
}
t_zel_err DefaultJpatchercontrollerInterface::jpatchercontroller_parameterbanks_editbank(
    t_object *, t_object *, long, t_symbol *, long, t_atom *) {
  return KERR_GENERIC;
}

// DefaultZeldbInterface
long DefaultZeldbInterface::zeldb_addfile(const char *, long *) { return -1; }
// Adding a folder gives 0, while addfile, removefile and search give -1. Each caller has to know
// the convention of the method it uses.
long DefaultZeldbInterface::zeldb_addfolder(short) { return 0; }
void DefaultZeldbInterface::zeldb_enablenotifications(long) {}
// Null is returned and the output buffer stays unwritten, so the caller should go on with the path
// it already has.
void *DefaultZeldbInterface::zeldb_pathname_conform(const char *, char *) { return nullptr; }
long DefaultZeldbInterface::zeldb_removefile(const char *) { return -1; }
void DefaultZeldbInterface::zeldb_removefolder(short) {}
void DefaultZeldbInterface::zeldb_transaction_start() {}
void DefaultZeldbInterface::zeldb_transaction_end() {}
void DefaultZeldbInterface::zeldb_update_setready(long) {}
// Import, add and remove keep nothing, which is why exists answers 0 and getall answers null
// afterwards.
void DefaultZeldbInterface::zeldb_user_singleton_import(t_object *) {}
void DefaultZeldbInterface::zeldb_user_singleton_add(const char *) {}
void DefaultZeldbInterface::zeldb_user_singleton_remove(const char *) {}
long DefaultZeldbInterface::zeldb_user_singleton_exists(const char *) { return 0; }
void *DefaultZeldbInterface::zeldb_user_singleton_getall() { return nullptr; }
t_object *DefaultZeldbInterface::zeldb_getlistener() { return nullptr; }
// The result object is not touched. A caller that ignored the -1 would read whatever was in it
// before the search.
long DefaultZeldbInterface::zeldb_search(t_object *, t_object *) { return -1; }

// DefaultPreferencesInterface
t_symbol *DefaultPreferencesInterface::preferences_getdefaultfontname() {
  return gensym(kDefaultFontName);
}
t_symbol *DefaultPreferencesInterface::preferences_getsystemfontname() {
  // The system font and the default font come from the same constant, so both getters ask gensym
  // for the same name. Changing kDefaultFontName changes both answers.
  return gensym(kDefaultFontName);
}
double DefaultPreferencesInterface::preferences_getdefaultfontsize() { return kDefaultFontSize; }
t_zel_err DefaultPreferencesInterface::preferences_attr_gettemplate_enum(t_object *, t_object *,
                                                                         long *argc, t_atom **) {
  // The count is set to 0 even though the call succeeds, so that a loop over the values runs zero
  // times. The atom pointer has no name here and is not written, which makes the count the only
  // thing to go by.
  if (argc) *argc = 0;
  return KERR_NONE;
}
t_object *DefaultPreferencesInterface::preferences_define(const char *, const char *, const char *,
                                                          const char *, const char *, long, method,
                                                          method, long) {
  return nullptr;
}
// The storage variable is neither read nor written, so an option keeps the value its owner gave
// it. Null tells the caller that there is no option object to configure.
t_object *DefaultPreferencesInterface::preferences_defineoption(const char *, const char *,
                                                                const char *, char *, method,
                                                                long) {
  return nullptr;
}

// DefaultProjectInterface
short DefaultProjectInterface::project_getdefaultpotentialvol(bool) { return 0; }
short DefaultProjectInterface::project_object_locatefile(t_object *, char *, short *, t_fourcc *,
                                                         const t_fourcc *, long, long) {
  // With -1 the name, path and type stay as the caller passed them, so nothing in them describes a
  // found file.
  return -1;
}
t_object *DefaultProjectInterface::project_newfrompatcherdictionary(t_object *, t_object *) {
  return nullptr;
}
t_object *DefaultProjectInterface::project_newfromdevicepatcher(t_symbol *, t_object *) {
  return nullptr;
}
short DefaultProjectInterface::project_getpackagepath(const char *) { return 0; }

// DefaultTextfieldInterface
t_zel_err DefaultTextfieldInterface::textfield_settext(t_object *, const char *) {
  // The error shows that the text was not taken, so a caller should not expect to read it back
  // from the field.
  return KERR_GENERIC;
}
void DefaultTextfieldInterface::textfield_getlayoutinfo(t_object *, long, double *width,
                                                        double *height, long *lines, double *m1,
                                                        double *m2) {
  // Zeroing gives the caller defined numbers although no layout exists. It matters because the
  // method has no return value that could report the lack of one.
  zero_measures(width, height, lines, m1, m2);
}
void DefaultTextfieldInterface::textfield_sizeboxtofittext(t_object *, t_symbol *, double, double) {
}

// DefaultWindInterface
short DefaultWindInterface::wind_advise_explain(t_object *, const char *, const char *,
                                                const char *, const char *, const char *) {
  // The call returns 0 straight away without showing the message, so no user has made a choice.
  // Callers get this answer for any set of button texts.
  return 0;
}
void DefaultWindInterface::wind_clean(t_object *) {}
void DefaultWindInterface::wind_allclean() {}
// Returning without ending the process keeps control with the caller, which remains responsible
// for its own shutdown.
void DefaultWindInterface::wind_quit() {}

// DefaultXpcollInterface: the collectives are the kernel's own, so the least
// form calls them as the application's table does.
short DefaultXpcollInterface::xpcoll_filesearch(const char *name, short path, short *outpath,
                                                t_fourcc *outtype, const t_fourcc *typelist,
                                                short count, char *outlowpriority) {
  // The last argument is called outname in the matching entry of interface.cpp. Only its position
  // counts, and it reaches the kernel function unchanged.
  return ::xpcoll_filesearch(name, path, outpath, outtype, typelist, count, outlowpriority);
}
t_object *DefaultXpcollInterface::xpcoll_fromvolid(short path) {
  // A collective travels through the tables as a t_object pointer and is cast back by the methods
  // below. The casts check nothing, so only pointers obtained as collectives may be passed to
  // those methods.
  return reinterpret_cast<t_object *>(::xpcoll_fromvolid(path));
}
short DefaultXpcollInterface::xpcoll_getpath(t_object *coll) {
  return ::xpcoll_getpath(reinterpret_cast<t_xpcoll *>(coll));
}
short DefaultXpcollInterface::xpcoll_getvol(t_object *coll) {
  return ::xpcoll_getvol(reinterpret_cast<t_xpcoll *>(coll));
}
short DefaultXpcollInterface::xpcoll_gettemppath_forinstance(t_object *coll) {
  return ::xpcoll_gettemppath_forinstance(reinterpret_cast<t_xpcoll *>(coll));
}
short DefaultXpcollInterface::xpcoll_gettype(const char *name, short path, const t_fourcc *typelist,
                                             short count, t_fourcc *outtype) {
  return ::xpcoll_gettype(name, path, typelist, count, outtype);
}
short DefaultXpcollInterface::xpcoll_openfile(const char *name, short path, void **file, short perm) {
  // The table declares the handle as void ** while the kernel function wants a t_filehandle
  // pointer. The cast joins the two and relies on file pointing at an actual handle variable.
  return ::xpcoll_openfile(name, path, reinterpret_cast<t_filehandle *>(file), perm);
}
short DefaultXpcollInterface::xpcoll_sourcetype(const char *name, short path) {
  return ::xpcoll_sourcetype(name, path);
}
short DefaultXpcollInterface::xpcoll_voltoname(short path, char *name) {
  return ::xpcoll_voltoname(path, name);
}
short DefaultXpcollInterface::xpcoll_extload(const char *name, t_symbol *classname, short path) {
  return ::xpcoll_extload(name, classname, path);
}
void *DefaultXpcollInterface::xpcoll_getnamedentry(t_object *coll, const char *name) {
  // The kernel looks entries up by symbol, so the C string goes through gensym first. The test
  // keeps a null name away from gensym and turns it into a null result.
  return name ? ::xpcoll_getnamedentry(reinterpret_cast<t_xpcoll *>(coll), gensym(name)) : nullptr;
}

// These are the shared instances whose addresses interface.cpp puts in its slots, from
// default_dialog onwards. The methods above store nothing in the objects, so one instance of each
// class is enough for all callers. As namespace-scope objects they live until the program ends, so
// a slot can go on pointing at them.
DefaultZelcoreInterface default_zelcore;
DefaultZelpatcherInterface default_zelpatcher;
DefaultDialogInterface default_dialog;
DefaultInputStateInterface default_input_state;
DefaultJboxviewInterface default_jboxview;
DefaultJedInterface default_jed;
DefaultJfontInterface default_jfont;
DefaultJpatcherInterface default_jpatcher;
DefaultJpatchercontrollerInterface default_jpatchercontroller;
DefaultZeldbInterface default_zeldb;
DefaultPreferencesInterface default_preferences;
DefaultProjectInterface default_project;
DefaultTextfieldInterface default_textfield;
DefaultWindInterface default_wind;
DefaultXpcollInterface default_xpcoll;

}  // namespace zel
