// The menu commands "zel" answers: new documents, opening from the menu,
// the scheduler, snap to grid, tracing, windows and the preference windows.
// Editor-only commands act only with an editor bit in the target flags.
// Main thread only.
#include "app/interface_commands_internal.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/app_neighbours_internal.h"
#include "platform/cocoa_utils.h"
#include "app/interface.h"
#include "app/zelobj_internal.h"
#include "app/leastforms.h"
#include "browser/learning/lesson.h"
#include "tools/inspector/singleinspector.h"
#include "app/recent.h"
#include "app/sysabout.h"
#include "patcherview/PatcherMagnifierComponent.h"
#include "texteditor/editor/jed.h"
#include "zel/jclue.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/host/symbols.h"
#include "zel/zel_core.h"
#include "zel/host/jmenu.h"
#include "zel/packages.h"

namespace zel::app::commands {
namespace {


constexpr long kEditorBits = 0x01 | 0x20;

// The same packing as in the menu start-up code, but yielding a t_fourcc: "mopn" becomes
// 0x6D6F706E. The parameter type accepts exactly four characters and the terminator, so a code of
// another length does not compile.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                    (uint32_t)(uint8_t)s[3]);
}

// Whether tracing was switched on through zel_traceenable. It stays true until trace_enable(0)
// really turns tracing off, which can take more than one call.
bool tracing = false;
bool traceWait = false;

// The optional menu item id of a plain entry.
void reportItem(long argc, t_atom *argv) {
  // Called with no arguments, or with a first atom that is not an integer, this does nothing. A
  // handler can therefore be sent as a plain message as well as from a menu.
  if (argc > 0 && argv && atom_gettype(argv) == atomtype_long) zel::uikit::menus::interface_menubar_process((long)atom_getlong(argv));
}

// The item id of a listed submenu entry: the second atom.
long itemId(long argc, t_atom *argv) { return argc > 1 && argv ? (long)atom_getlong(argv + 1) : 0; }

long patcherSnapNotify(t_object *patcher, void *) {
  object_method(patcher, ps_snaptogrid_notify);
  return 0;
}

}  // namespace

// The flags are read at each call and not kept, so a change in them takes effect with the next
// command.
bool editorEdition() { return (zel_target_flags_get() & kEditorBits) != 0; }
bool bit10() { return (zel_target_flags_get() & 0x10) != 0; }

void nothing(t_object *, t_symbol *, long, t_atom *) {}

void zel_newtable(t_object *, t_symbol *, long, t_atom *) { bug("zel_newtable: no longer supported"); }

void zel_newtext(t_object *, t_symbol *, long, t_atom *) {
  // The untitled name is asked for only once the editor exists.
  if (t_object *editor = jed_new(nullptr, 0)) object_attr_setsym(editor, ps_title, jwind_nextuntitled());
}

// An empty, unlocked patcher in its own window, named like every new
// document; without a file its first save asks for one.
void zel_newpatcher(t_object *, t_symbol *, long, t_atom *) {
  if (!editorEdition()) return;
  // Made outside the patcher in front, which would otherwise be its parent
  // (and its crash-recovery log name that patcher's file).
  t_object *building = ps_pound_P->s_thing;
  ps_pound_P->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  // Put back before the null test, so a failed creation also leaves the outer patcher in place.
  // Returning earlier would leave objects made afterwards without their parent.
  ps_pound_P->s_thing = building;
  if (!p) return;
  // Title and lock state are set before ps_vis, so the window is already named and unlocked when
  // it first shows.
  object_attr_setsym(p, ps_title, jwind_nextuntitled());
  object_attr_setlong(p, ps_locked, 0);
  object_method(p, ps_vis);
}

void zel_newfromclipboard(t_object *, t_symbol *, long, t_atom *) {
  if (!editorEdition()) return;
  // The clipboard object is a temporary helper. It is owned here and freed as soon as ps_newfrom
  // returns.
  auto *clip = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard));
  if (!clip) return;
  object_method(clip, ps_newfrom);
  object_free(clip);
}

void zel_about(t_object *, t_symbol *, long, t_atom *) { sysabout_show(); }

// The item id is in the second atom. When it is missing, itemId gives 0 and recent_fromcmd is
// still called with that.
void zel_openrecent(t_object *, t_symbol *, long argc, t_atom *argv) { recent_fromcmd(itemId(argc, argv)); }
void zel_recentbyname(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0 && argv) recent_fromname(atom_getsym(argv));
}
void zel_openrecentproject(t_object *, t_symbol *, long argc, t_atom *argv) {
  recent_project_fromcmd(itemId(argc, argv));
}
void zel_recentprojectbyname(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0 && argv) recent_project_fromname(atom_getsym(argv));
}

void zel_open(t_object *, t_symbol *, long, t_atom *) {
  // The event context is cleared while the file is chosen and loaded, then put back. The restoring
  // is done here because menuload returns from several places.
  t_eventcontext *was = eventcontext_set(nullptr);
  menuload();
  eventcontext_set(was);
}

// The folder and name of a file given by a full path or found on the
// search path; false when there is none.
bool findTextFile(const char *text, char *name, short *path) {
  // For a full path both the conversion and a non-empty file name are required, so a path that
  // yields no name counts as not found.
  if (text[0] == '/') return path_frompathname(text, path, name) == 0 && name[0];
  // The search works on this copy in the caller's buffer, since locatefile_extended takes a name
  // it may write to. Text longer than MAX_PATH_CHARS - 1 is cut.
  std::snprintf(name, MAX_PATH_CHARS, "%s", text);
  t_fourcc type = 0;
  return locatefile_extended(name, path, &type, nullptr, 0) == 0;
}

void zel_openastext(t_object *, t_symbol *, long argc, t_atom *argv) {
  t_eventcontext *was = eventcontext_set(nullptr);
  // A missing first atom, one that is not a symbol, or an empty symbol leads to jed_open.
  // Otherwise the named file is opened, or an error is posted.
  t_symbol *file = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  if (!file || !file->s_name[0]) {
    jed_open();
  } else {
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    if (findTextFile(file->s_name, name, &path))
      jed_openfile(name, path);
    else
      object_error(nullptr, "openastext: %s: can't find file", file->s_name);
  }
  eventcontext_set(was);
}

void zel_midisetup(t_object *, t_symbol *, long, t_atom *) { sysmidi_setup(); }
void zel_stopscheduler(t_object *, t_symbol *, long, t_atom *) { sched_stop(); }
void zel_resume(t_object *, t_symbol *, long, t_atom *) { sched_restart(); }
void zel_optionsdirty(t_object *) {}

void zel_snaptogrid(t_object *, t_atom_long value) {
  // An unchanged value stops here, which spares every patcher a needless notification.
  if ((short)value == g_zel_snaptogrid) return;
  g_zel_snaptogrid = (short)value;
  jmenu_command_setstate(ps_snaptogrid, (long)value);
  // The flag is already stored at this point, so a patcher that reads it while being notified sees
  // the new value.
  patcher_eachdo(patcherSnapNotify, nullptr);
}

void zel_traceenable(t_object *, t_symbol *, long, t_atom *) {
  // Does nothing when tracing is already on, so the debugger call, the menu mark and the redraw
  // happen once per switch.
  if (!editorEdition() || tracing) return;
  tracing = true;
  msg_debug_settrace(1);
  jmenu_command_setstate(ps_traceenable, 1);
  zelcore_wiretap_redraw();
}

void zel_tracedisable(t_object *, t_symbol *, long, t_atom *) {
  if (editorEdition()) trace_enable(0);
}

void zel_tracestep(t_object *, t_symbol *, long, t_atom *) {
  if (editorEdition()) msg_debug_step();
}
void zel_tracecontinue(t_object *, t_symbol *, long, t_atom *) {
  if (editorEdition()) msg_debug_continue();
}
void zel_traceabort(t_object *, t_symbol *, long, t_atom *) {
  if (editorEdition()) msg_debug_abort();
}
void zel_tracepause(t_object *, t_symbol *, long, t_atom *) {
  if (editorEdition()) msg_debug_pause();
}
void zel_traceautostep(t_object *, t_atom_long on) {
  if (editorEdition()) msg_debug_setautostep((long)on);
}

void zel_hidesubs(t_object *, t_symbol *, long argc, t_atom *argv) { reportItem(argc, argv); }

void zel_zelwindow(t_object *, t_symbol *, long argc, t_atom *argv) {
  zelcore_zelwindowcontroller_showstandalone();
  reportItem(argc, argv);
}

void zel_magnifier(t_object *, t_symbol *, long, t_atom *) { magnifier_toggle(); }

t_zel_err zel_window(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // The answer is 0 whatever window is chosen, and it is set only when the caller wants one.
  if (rv) atom_setlong(rv, 0);
  interface_selectwindow_fromcmd(itemId(argc, argv));
  return KERR_NONE;
}

void zel_showclue(t_object *, t_symbol *, long argc, t_atom *argv) {
  // With this flag set neither the clue window nor the menu item report happens.
  if (bit10()) return;
  jclue_show();
  reportItem(argc, argv);
}

void zel_closeall(t_object *, t_symbol *, long argc, t_atom *argv) {
  jwind_closeall();
  reportItem(argc, argv);
}

void zel_listwindows(t_object *, _jmenu *menu, _jcommand *command) { interface_listwindows(menu, command); }

void zel_listcolors(t_object *, _jmenu *menu, _jcommand *command) {
  // The old entries go first. Otherwise each listing would add 17 more to those already there.
  jmenu_clearenums(menu, command);
  for (int i = 0; i < 17; ++i) jmenu_addenum(menu, command, "");
}

void zel_preferences(t_object *x, t_symbol *, long, t_atom *) { singleinspector_show(x, nullptr); }
void zel_savesingletonspref(t_object *x) { singleinspector_show(x, ps_savesingletons); }
void zel_relaunchzel(t_object *) { ::cocoa_utils_relaunchzel(); }

void zel_checkforupdates(t_object *, t_symbol *, long, t_atom *) {}

bool isPackageArchive(const char *name) {
  constexpr char kSuffix[] = ".zelpack";
  const size_t n = std::strlen(name), k = sizeof kSuffix - 1;
  // The length test comes first because n - k is unsigned and would wrap for a shorter name. A
  // bare ".zelpack" is refused as well, as it has no name before the suffix. "Tools.ZELPACK" has
  // 13 characters, the suffix 8, so the comparison starts at offset 5 and ignores case.
  return n > k && strcasecmp(name + n - k, kSuffix) == 0;
}

// Opening a package archive installs it; the installer posts why when it
// cannot, and says when it waits for the next start.
void installPackageArchive(const char *name, short path) {
  const long done = packages_unpack(path, name, 1, 1);
  // Zero means installed and a negative value means failure. A positive value posts nothing here,
  // because the installer has already spoken for that case.
  if (done == 0)
    cpost("package installer: installed '%s'\n", name);
  else if (done < 0)
    object_error(nullptr, "package installer: could not install '%s'", name);
}

}  // namespace zel::app::commands

using zel::app::commands::fourcc;
using zel::app::commands::tracing;
using zel::app::commands::traceWait;

extern "C" {

void menuload(void) {
  t_fourcc types[16] = {};
  short count = 0;
  typelist_make(types, 0x4D, &count);
  // The key has to be set before the dialog opens, as it applies to the call below.
  interface_dialog_setkey(fourcc("mopn"));
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc chosen = 0;
  // A non-zero result means no file was chosen, so nothing is loaded and the recent list stays as
  // it is.
  if (interface_open_dialog(name, &path, &chosen, types, count) != 0) return;
  t_fileinfo info = {};
  path_extendedfileinfo(name, path, &info, types, count, 1);
  // The type read from the file goes before the one the dialog reported. Only the general loader
  // uses it; the branches for lessons, projects and collections test the dialog's type.
  const t_fourcc found = info.type ? info.type : chosen;
  // Archives are told by their name before any type is looked at. The early return also keeps them
  // out of the recent files.
  if (zel::app::commands::isPackageArchive(name)) {
    zel::app::commands::installPackageArchive(name, path);
    return;
  }
  if (chosen == fourcc("mLsn")) {
    lesson_open(name, path, 1);
  } else if (chosen == fourcc("mPrj")) {
    project_load(name, path);
  } else if (chosen == fourcc("zl@c") || chosen == fourcc("zelc")) {
    xpcoll_open(name, path, chosen, 1, 0, nullptr);
  } else if (auto *made = static_cast<t_object *>(fileload_type(name, path, found))) {
    object_method(made, ps_vis);
  }
  recent_add(name, path, chosen, 0);
}

void trace_enable(long on) {
  // Only 0 has an effect here; switching on goes through zel_traceenable.
  if (on) return;
  if (!tracing) return;
  traceWait = false;
  // While the debugger can step, a message is still held, so it is first let go. The flag and the
  // menu mark stay on, and a later call with 0 finishes the switch once stepping is no longer
  // possible.
  if (msg_debug_canstep()) {
    msg_debug_autocontinue();
    return;
  }
  tracing = false;
  msg_debug_settrace(0);
  jmenu_command_setstate(ps_traceenable, 0);
  zel::app::unlockOverdrive(0);
  zelcore_wiretap_redraw();
}

void zel_cancelwelcome(void) {}

}  // extern "C"
