// The key-command messages of "zel" over the single-key command tables of
// uikit/interface_keycommand.cpp; the application adds them to its class.
// Main thread only (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel.h"

namespace zel::keycommands {

// "definecommand" key, context, kind, arguments...
t_zel_err zel_definecommand(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "lookupcommand" context, key: the record as an object atom, or the empty
// symbol.
t_zel_err zel_lookupcommand(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
// "definecommandinstructions" context, key, text.
t_zel_err zel_definecommandinstructions(t_object *x, t_symbol *s, long argc, t_atom *argv);
// "lookupcommandinstructions" context, key: the text, or the empty symbol.
t_zel_err zel_lookupcommandinstructions(t_object *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);

}  // namespace zel::keycommands
