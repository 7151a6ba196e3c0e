// What the preference files of the application share: the option bindings
// (attribute -> byte and notifier, kept here and never in an attribute
// attribute, so that setting an attribute attribute cannot aim a write
// anywhere), atomic access to option bytes, the class hook that declares
// the application's own preferences, and the file dictionary kept from the
// start-up read.
#pragma once

#include <string>

#include "zel/preferences.h"
#include "zel/simpleprefs.h"
#include "zel/userhistory.h"
#include "zel/zel.h"

namespace zel::app::prefs {

// ---- option bindings (preferences.cpp)

struct OptionBinding {
  char *option = nullptr;
  method notify = nullptr;
};
void bindOption(t_object *attr, char *option, method notify);
// False when the attribute has no option. An object's own copy of an
// attribute finds the binding of its class's attribute of that name.
bool findOption(t_object *x, t_object *attr, OptionBinding &out);
// Option bytes are read and written from any thread.
char loadOption(const char *option);
void storeOption(char *option, char value);

// A getter's answer of one atom, in the caller's array or a new block.
t_zel_err answerAtom(long *argc, t_atom **argv, const t_atom &value);
// The translated label, quoted when it holds blanks.
std::string quotedLabel(const char *label);
// Calls every client with the event and the settings folder.
void tellClients(long event, short path);

// ---- the application's own preferences (preferences_zel.cpp)

// The class-registration hook of "zel": the preference attributes and the
// preferences window's methods.
void zelClass(t_class *c);
// The preferences window's methods of "zel" (preferences_window.cpp).
void addWindowMethods(t_class *c);
// The scan state, the template default name and the other values held
// here go back to how a new run starts (tests).
void resetState();

// ---- files (preferences_file.cpp)

// Writes text as the file, replacing it whole; 0 or the error (posted).
t_zel_err writeText(t_handle text, const char *filename, short path);

// ---- the file kept from the start-up read (preferences_life.cpp)

t_dictionary *startupPreferences();

// ---- back to the state of a new run (tests)

// Frees the simple preferences and their watcher without writing.
void resetSimplePreferences();
// Forgets the typing history without writing it.
void resetUserHistory();

// Hands a preference value to the browser engine as its debugging port; a
// value outside 32 bits means no port.
void engineDebuggingPort(t_atom_long port);

}  // namespace zel::app::prefs

extern "C" {
// The class-registration hook of the preference attributes of "zel".
void preferences_zelclass(t_class *c);
// The getter of the template names offered as "enumvals".
t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc, t_atom **argv);
}
