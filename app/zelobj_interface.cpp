// The menu commands of "zel": the class-registration hook that adds the
// messages menu entries send, the listings that fill listed submenus, the
// menu state messages and the key-command messages (zelobj_hooks.cpp runs
// it in its place).
#include "app/filepreferences.h"
#include "app/interface.h"
#include "app/interface_commands_internal.h"
#include "zel/host/keycommands.h"
#include "app/recent.h"
#include "app/zelobj_internal.h"
#include "tools/inspector/singleinspector.h"
#include "tools/colour/coloreditor.h"
#include "zel/host/method.h"
#include "zel/projects.h"
#include "zel/host/jmenu.h"

namespace {

using zel::asMethod;
using zel::app::Listed;
using zel::app::MessageRow;
namespace cm = zel::app::commands;
namespace kc = zel::keycommands;

// Its row carries C, like the listing rows that receive menu pointers. The table stores every
// handler under the single type method, so the compiler no longer checks the parameter list once
// asMethod has converted it: the order object, unused pointer, menu has to match what the sender
// of updatemenu passes. The middle pointer keeps its place in that order although nothing here
// reads it.
void *updatemenu(t_object *x, void *, t_jm *menu) {
  zel_updatemenu(x, menu);
  // The result is null whatever zel_updatemenu did, so a sender learns nothing from the return
  // value.
  return nullptr;
}

// Drops nothing and adds nothing: the row is {S}, so the message brings exactly one symbol and
// this function takes it directly, not as a count and an atom list. Changing the row to G would
// need the four-parameter form that zel_newproject has.
void zel_showtour_any(t_object *x, t_symbol *name) { cm::zel_showtour_msg(x, name); }

// Has the full parameter list of a G handler because its row is {G}, but project_newfrommenu takes
// no arguments, so atoms sent along with newproject are accepted and have no effect.
void zel_newproject(t_object *, t_symbol *, long, t_atom *) { project_newfrommenu(); }

// The one colour editor in a single inspector; its class is registered
// here when the start-up found no theme colours yet.
void zel_editcolors(t_object *, t_symbol *, long, t_atom *) {
  // Has to come before the request for the instance below, which needs the class. It runs on every
  // editcolors message, not just the first, so it must go on accepting repeated calls.
  coloreditor_initclass();
  // When no editor can be had the message ends quietly: no inspector opens and nothing is reported
  // to the sender.
  if (t_object *editor = coloreditor_getinstance()) singleinspector_show(editor, nullptr);
}

}  // namespace

// Third in the hook table of zelobj_hooks.cpp, after the preference attributes and the database
// resets. The C linkage matches the declaration in zelobj_internal.h, through which that table
// finds it.
extern "C" void zelobj_register_interface(t_class *c) {
  // The code in a row and the handler's parameters must agree, and nothing checks this at compile
  // time. G goes with symbol, count and atoms after the object, L with one t_atom_long, S with one
  // symbol, and an empty list with the object alone, as for relaunchzel. C marks handlers that
  // take raw pointers, such as a menu and a command. A row has room for seven codes, and those
  // left out are zero-filled.
  constexpr int G = atomtype_gimme, GB = atomtype_gimmeback, C = atomtype_cant, L = atomtype_long,
                S = atomtype_sym;
  // The choice affects documentation and completion lists, not whether a message can be sent. For
  // example, new and newpatcher run the same handler, but only newpatcher is Y. The C rows are all
  // N, since they take pointers that nobody can type into a message.
  constexpr Listed Y = Listed::yes, N = Listed::no;
  // Several names may lead to one handler, as open and jopen do, or window, subwindow and
  // subwindow2. Such rows must also share their type code, because the handler has only one
  // parameter list. The unary plus before the small lambdas turns each into a plain function
  // pointer for asMethod. Of these, listrecent fills its submenu, listrecentprojects only clears
  // the listed entries, and listfonts leaves its submenu as it found it.
  const MessageRow rows[] = {
      {"new", asMethod(cm::zel_newpatcher), N, {G}},
      {"newpatcher", asMethod(cm::zel_newpatcher), Y, {G}},
      {"newjpatcher", asMethod(cm::zel_newpatcher), Y, {G}},
      {"newproj", asMethod(cm::nothing), Y, {G}},
      {"newproject", asMethod(zel_newproject), Y, {G}},
      {"newtable", asMethod(cm::zel_newtable), Y, {G}},
      {"newtimeline", asMethod(cm::nothing), Y, {G}},
      {"template", asMethod(cm::nothing), Y, {G}},
      {"templatebyname", asMethod(cm::nothing), Y, {G}},
      {"newtext", asMethod(cm::zel_newtext), Y, {G}},
      {"runtime_newtext", asMethod(cm::zel_newtext), Y, {G}},
      {"about", asMethod(cm::zel_about), Y, {G}},
      {"newfromclipboard", asMethod(cm::zel_newfromclipboard), Y, {G}},
      {"open", asMethod(cm::zel_open), Y, {G}},
      {"jopen", asMethod(cm::zel_open), Y, {G}},
      {"openastext", asMethod(cm::zel_openastext), Y, {G}},
      {"openrecent", asMethod(cm::zel_openrecent), Y, {G}},
      {"recentbyname", asMethod(cm::zel_recentbyname), Y, {G}},
      {"openrecentproject", asMethod(cm::zel_openrecentproject), Y, {G}},
      {"recentprojectbyname", asMethod(cm::zel_recentprojectbyname), Y, {G}},
      {"midisetup", asMethod(cm::zel_midisetup), Y, {G}},
      {"install", asMethod(cm::nothing), Y, {G}},
      {"stopscheduler", asMethod(cm::zel_stopscheduler), Y, {G}},
      {"resume", asMethod(cm::zel_resume), Y, {G}},
      {"optionsdirty", asMethod(cm::zel_optionsdirty), N, {}},
      {"snaptogrid", asMethod(cm::zel_snaptogrid), Y, {L}},
      {"editor", asMethod(cm::zel_editor), Y, {G}},
      {"traceenable", asMethod(cm::zel_traceenable), Y, {G}},
      {"tracedisable", asMethod(cm::zel_tracedisable), Y, {G}},
      {"tracestep", asMethod(cm::zel_tracestep), Y, {G}},
      {"tracecontinue", asMethod(cm::zel_tracecontinue), Y, {G}},
      {"traceabort", asMethod(cm::zel_traceabort), Y, {G}},
      {"tracepause", asMethod(cm::zel_tracepause), Y, {G}},
      {"traceautostep", asMethod(cm::zel_traceautostep), Y, {L}},
      {"extra", asMethod(cm::zel_extra), Y, {GB}},
      {"extrapackage", asMethod(cm::zel_extra), Y, {GB}},
      {"extrabyname", asMethod(cm::nothing), Y, {G}},
      {"example", asMethod(cm::zel_example), Y, {GB}},
      {"examplebyname", asMethod(cm::zel_examplebyname), Y, {G}},
      {"hidesubs", asMethod(cm::zel_hidesubs), Y, {G}},
      {"zelwindow", asMethod(cm::zel_zelwindow), Y, {G}},
      {"magnifier", asMethod(cm::zel_magnifier), Y, {G}},
      {"window", asMethod(cm::zel_window), Y, {GB}},
      {"subwindow", asMethod(cm::zel_window), Y, {GB}},
      {"subwindow2", asMethod(cm::zel_window), Y, {GB}},
      {"showclue", asMethod(cm::zel_showclue), Y, {G}},
      {"closeall", asMethod(cm::zel_closeall), Y, {G}},
      {"cascade", asMethod(cm::nothing), Y, {G}},
      {"tilehorizontally", asMethod(cm::nothing), Y, {G}},
      {"tilevertically", asMethod(cm::nothing), Y, {G}},
      {"listrecent", asMethod(+[](t_object *, _jmenu *m, _jcommand *cmd) { recent_enumerate(m, cmd); }), N, {C}},
      {"listrecentprojects", asMethod(+[](t_object *, _jmenu *m, _jcommand *cmd) { jmenu_clearenums(m, cmd); }), N,
       {C}},
      {"listtemplates", asMethod(cm::zel_listtemplates), N, {C}},
      {"listcolors", asMethod(cm::zel_listcolors), N, {C}},
      {"listcolorfiles", asMethod(coloreditor_listcolorfiles), N, {C}},
      {"listfonts", asMethod(+[](t_object *, _jmenu *, _jcommand *) {}), N, {C}},
      {"listeditors", asMethod(cm::zel_listeditors), N, {C}},
      {"listextras", asMethod(cm::zel_listextras), N, {C}},
      {"listextras_packages", asMethod(cm::zel_listextras_packages), N, {C}},
      {"listexamples", asMethod(cm::zel_listexamples), N, {C}},
      {"listclippings_box", asMethod(cm::zel_listclippings_box), N, {C}},
      {"listclippings_dsp.kel", asMethod(cm::zel_listclippings_dsp_kel), N, {C}},
      {"listclippings_rvx.kel", asMethod(cm::zel_listclippings_rvx_kel), N, {C}},
      {"preferences", asMethod(cm::zel_preferences), Y, {G}},
      {"debugpanel", asMethod(cm::nothing), Y, {G}},
      {"editcolors", asMethod(zel_editcolors), Y, {G}},
      {"filepreferences", asMethod(zel::app::filepreferences::zel_filepreferences), Y, {G}},
      {"defaults", asMethod(cm::nothing), Y, {G}},
      {"savesingletonspref", asMethod(cm::zel_savesingletonspref), Y, {}},
      {"relaunchzel", asMethod(cm::zel_relaunchzel), Y, {}},
      {"showwelcomescreen", asMethod(cm::nothing), Y, {G}},
      {"checkforupdates", asMethod(cm::zel_checkforupdates), Y, {G}},
      {"reference", asMethod(cm::zel_reference), Y, {GB}},
      {"docintro", asMethod(cm::zel_docmenu_zelvig), Y, {G}},
      {"docnew", asMethod(cm::zel_docmenu_zelvig), Y, {G}},
      {"doctrelo", asMethod(cm::zel_docmenu_zelvig), Y, {G}},
      {"shortcuts", asMethod(cm::zel_docmenu_zelvig), Y, {G}},
      {"keycommands", asMethod(cm::zel_docmenu_zelvig), Y, {G}},
      {"zelindex", asMethod(cm::zel_docmenu_zeltut), Y, {G}},
      {"tovindex", asMethod(cm::zel_docmenu_zeltut), Y, {G}},
      {"rvxindex", asMethod(cm::zel_docmenu_zeltut), Y, {G}},
      {"doctesting", asMethod(cm::zel_docmenu_testing), Y, {G}},
      {"supportpage", asMethod(cm::zel_supportpage), Y, {G}},
      {"communitypage", asMethod(cm::zel_communitypage), Y, {G}},
      {"showdoc", asMethod(cm::zel_showdoc), Y, {GB}},
      {"opendoc", asMethod(cm::zel_showdoc), Y, {GB}},
      {"openweb", asMethod(cm::zel_showweb), Y, {G}},
      {"showunibrowser", asMethod(cm::zel_showunibrowser), Y, {G}},
      {"openunibrowser", asMethod(cm::zel_showunibrowser), Y, {G}},
      {"showtour", asMethod(zel_showtour_any), Y, {S}},
      {"startuptour", asMethod(cm::zel_startuptour), Y, {G}},
      {"forcestartuptour", asMethod(cm::zel_startuptour), Y, {G}},
      {"openhelp", asMethod(cm::zel_openhelp), Y, {G}},
      {"installvideoengine", asMethod(cm::zel_installvideoengine), N, {G}},
      {"installglengine", asMethod(cm::zel_installglengine), N, {G}},
      {"gfxengine", asMethod(cm::zel_gfxengine), Y, {G}},
      {"glengine", asMethod(cm::zel_glengine), N, {G}},
      {"defaultglcontext", asMethod(cm::zel_defaultglcontext), Y, {G}},
      {"getgfxengine", asMethod(cm::zel_getgfxengine), Y, {S}},
      {"getglengine", asMethod(cm::zel_getglengine), N, {S}},
      // Menu state and the Window menu.
      {"updatemenu", asMethod(updatemenu), N, {C}},
      {"refreshmenu", asMethod(zel_refreshmenu), N, {S}},
      {"updatecommand", asMethod(zel_updatecommand), N, {C}},
      {"dbupdated", asMethod(zel_handle_dbupdated), N, {}},
      {"listwindows", asMethod(cm::zel_listwindows), N, {C}},
      {"minimizeall", asMethod(zel_minimizeall), Y, {G}},
      {"restoreall", asMethod(zel_restoreall), Y, {G}},
      {"bringalltofront", asMethod(zel_bringalltofront), Y, {G}},
      {"moveallwindowstomaindisplay", asMethod(zel_moveallwindowstomaindisplay), Y, {G}},
      // Key commands.
      {"definecommand", asMethod(kc::zel_definecommand), Y, {G}},
      {"lookupcommand", asMethod(kc::zel_lookupcommand), Y, {GB}},
      {"definecommandinstructions", asMethod(kc::zel_definecommandinstructions), Y, {G}},
      {"lookupcommandinstructions", asMethod(kc::zel_lookupcommandinstructions), Y, {GB}},
  };
  // Passing the array itself lets the template in zelobj_internal.h work out the row count, so a
  // new row needs no number changed elsewhere. The table lives on this function's stack, so
  // addMessages must take what it needs before it returns; only the name literals outlive the
  // call. A Y row ends up with "undocumented" 0 or without it, depending on the region in force,
  // and documentedMessages accepts both.
  zel::app::addMessages(c, rows);
}
