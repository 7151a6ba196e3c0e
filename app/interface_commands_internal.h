// The menu command handlers of "zel" (interface_commands.cpp,
// interface_docs.cpp, interface_listings.cpp), which zelobj_interface.cpp
// registers. Main thread only.
#pragma once

#include <string>

#include "zel/zel.h"

struct _jmenu;
struct _jcommand;

extern "C" {
// Opens a file chosen in the open dialog by its type.
void menuload(void);
// 0 turns message tracing off (hands over to automatic continuation while
// the debugger can step).
void trace_enable(long on);
void zel_cancelwelcome(void);
void templates_enumerate(_jmenu *menu, _jcommand *command);
void prefeditors_fromcmd(long id);
void zel_showbrowserwindow(t_symbol *selector, t_symbol *category, long argc, t_atom *argv);
void zel_showpackagebrowser(t_symbol *package);
// The snippet type of a snippet file ("patcher" / "snippetinfo" / "type"),
// or the empty symbol.
t_symbol *zel_listclippings_snippetfile_type(const char *name, short path);
}

namespace zel::app::commands {

// The platform word of "installvideoengine" and "installglengine".
extern const char *const kPlatformName;

bool editorEdition();  // an editor bit (0x01 or 0x20) is set
bool bit10();          // the target flag 0x10 is set

void nothing(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_newtable(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_newtext(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_about(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "new", "newpatcher", "newjpatcher": an untitled patcher window (editor
// edition only).
void zel_newpatcher(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "newfromclipboard": a fresh clipboard object makes the new patcher from
// what the clipboard holds (editor edition only).
void zel_newfromclipboard(t_object *x, t_symbol *s, long argc, t_atom *argv);
// Recent items chosen in their menus (item id) or by absolute path.
void zel_openrecent(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_recentbyname(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_openrecentproject(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_recentprojectbyname(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_open(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_openastext(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_midisetup(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_stopscheduler(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_resume(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_optionsdirty(t_object *x);
void zel_snaptogrid(t_object *x, t_atom_long value);
void zel_traceenable(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_tracedisable(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_tracestep(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_tracecontinue(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_traceabort(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_tracepause(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_traceautostep(t_object *x, t_atom_long on);
void zel_hidesubs(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_zelwindow(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_magnifier(t_object *x, t_symbol *s, long argc, t_atom *argv);
t_zel_err zel_window(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
void zel_showclue(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_closeall(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_listwindows(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listcolors(t_object *x, _jmenu *menu, _jcommand *command);
void zel_preferences(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_savesingletonspref(t_object *x);
void zel_relaunchzel(t_object *x);
void zel_checkforupdates(t_object *x, t_symbol *s, long argc, t_atom *argv);

// Listings.
long prefeditors_filter(long type, const char *name, short path);
void zel_listeditors(t_object *x, _jmenu *menu, _jcommand *command);
void zel_editor(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_listexamples(t_object *x, _jmenu *menu, _jcommand *command);
t_zel_err zel_example(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
void zel_examplebyname(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_listtemplates(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listclippings_box(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listclippings_dsp_kel(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listclippings_rvx_kel(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listextras(t_object *x, _jmenu *menu, _jcommand *command);
void zel_listextras_packages(t_object *x, _jmenu *menu, _jcommand *command);
t_zel_err zel_extra(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);

// Documentation, help, web and engines.
void zel_showunibrowser(t_object *x, t_symbol *s, long argc, t_atom *argv);
t_zel_err zel_reference(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
void zel_docmenu_zelvig(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_docmenu_zeltut(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_docmenu_testing(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_supportpage(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_communitypage(t_object *x, t_symbol *s, long argc, t_atom *argv);
t_zel_err zel_showdoc(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
void zel_showweb(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_showtour_msg(t_object *x, t_symbol *name);
void zel_startuptour(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_openhelp(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_gfxengine(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_glengine(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_defaultglcontext(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_getgfxengine(t_object *x, t_symbol *receiver);
void zel_getglengine(t_object *x, t_symbol *receiver);
void zel_installvideoengine(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_installglengine(t_object *x, t_symbol *s, long argc, t_atom *argv);

// The maker's web address kept under the simple preference key, else the
// program's own site.
std::string siteAddress(const char *key);

// File > Open on a ".zelpack" installs the package it holds, posting what
// came of it.
bool isPackageArchive(const char *name);
void installPackageArchive(const char *name, short path);

}  // namespace zel::app::commands
