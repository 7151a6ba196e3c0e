// The preference store's side for the rest of the program (never included
// by plug-ins): the object whose attributes the preferences are, the
// start-up read the application orders after the declarations it needs, and
// what its own preference families share with the store.
#pragma once

#include "zel/preferences.h"
#include "zel/simpleprefs.h"

namespace zel::prefs {

// The application object "zel", whose saved attributes are the
// preferences; set once it is made, before anything declares or reads one.
// Until then declarations by key answer null and lookups 0.
void setOwner(t_object *owner);
t_object *owner();

// The preferences file of the settings folder.
constexpr const char *kFileName = "zelpreferences.zelpref";

// The start-up read: applies the file to the owner (its defaults when there
// is none), tells the clients and starts the watcher that saves after each
// change. What must be declared before it (so saved values come back with
// their types) is declared first by the caller.
void readAtStartup();

// A getter's answer of one atom, in the caller's array or a new block.
t_zel_err answerAtom(long *argc, t_atom **argv, const t_atom &value);

// Frees the simple preferences and their watcher without writing (tests).
void resetSimplePreferences();

}  // namespace zel::prefs
