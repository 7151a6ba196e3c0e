// The key-command messages of "zel" (interface_keycommand.cpp); the menu
// commands' registration adds them to the class.
#pragma once

#include "zel/zel.h"

namespace zel::app::keycommands {

// "definecommand" key, context, kind, arguments...
t_zel_err zel_definecommand(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "lookupcommand" context, key: the record as an object atom, or the empty
// symbol.
t_zel_err zel_lookupcommand(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
// "definecommandinstructions" context, key, text.
t_zel_err zel_definecommandinstructions(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "lookupcommandinstructions" context, key: the text, or the empty symbol.
t_zel_err zel_lookupcommandinstructions(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);

}  // namespace zel::app::keycommands
