// The view's commands and their enable rules (patcherview_commands.cpp).
#pragma once

#include "zel/zel_types.h"

struct t_patcherview;

namespace zel::patcherview {
// Registers the commands, their dispatch, "updatecommand",
// "toolbarcommandvisible" and the text-edit messages.
void addCommandMethods(t_class *c);

// "newmessagebox" (patcherview_selection.cpp): a new message box opened for
// typing, under the mouse or inside the visible canvas; enabled unlocked.
t_zel_err newmessageboxCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
long newmessageboxEnable(t_patcherview *x, t_symbol *s);
// The object palette below the command's toolbar item (opened through the
// function bound to "palettepopup_show"); enabled while one is bound.
t_zel_err objectpaletteCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
long objectpaletteEnable(t_patcherview *x, t_symbol *s);

// "find", "findnext" and "findprev" (patcherview_find.cpp): open the main
// view's find bar, enabled with a bar to open (a locked view needs its find
// master); step through the matches, enabled while the find is active and
// there is something to step through.
t_zel_err findCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
long findEnable(t_patcherview *x, t_symbol *s);
t_zel_err findnextCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
t_zel_err findprevCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
long findstepEnable(t_patcherview *x, t_symbol *s);
}  // namespace zel::patcherview

// The focused-box rule: *decided is set when a focused box (or a locked
// view without one) decides the command; the answer is its enabled state.
extern "C" long patcherview_focusedbox_menu_enable(t_object *view, t_symbol *command, long *decided);

// The Reference item rule: sets the command's item text from the label
// ("Open <name> <label>" for one selected box) and answers enabled.
extern "C" long patcherview_referenceitem_enable(t_object *view, t_symbol *command, const char *label);
