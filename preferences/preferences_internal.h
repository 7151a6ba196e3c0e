// What the preference store's files share: the option bindings (attribute
// -> byte and notifier, kept here and never in an attribute attribute, so
// that setting an attribute attribute cannot aim a write anywhere), atomic
// access to option bytes, the clients and the file dictionary kept from the
// start-up read.
#pragma once

#include "zel/host/preferences.h"
#include "zel/zel.h"

namespace zel::prefs {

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

// Calls every client with the event and the settings folder.
void tellClients(long event, short path);

// ---- files (preferences_file.cpp)

// The settings folder, made on demand; 0 when there is none.
short settingsFolder();
// Writes text as the file, replacing it whole; 0 or the error (posted).
t_zel_err writeText(t_handle text, const char *filename, short path);

// ---- the file kept from the start-up read (preferences_life.cpp)

t_dictionary *startupPreferences();

}  // namespace zel::prefs
