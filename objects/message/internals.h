// Start-up of the built-in message objects: the application's internal-
// classes step calls zel_internals_init once, after the kernel has started.
// The legacy creators of the object-creation object "#N" are installed by
// this module itself, before the kernel makes "#N".
#pragma once

#include "zel/application.h"
#include "zel/zel.h"

namespace zel::message {

// One row of a registration table: the registering function's name and the
// function, null while its class is not built.
struct RegistrationStep {
  const char *name;
  void (*run)();
};

// The rows of zel_internals_init and of zel_internals_midi_init, in order.
extern const RegistrationStep kInternalSteps[];
extern const size_t kInternalStepCount;
extern const RegistrationStep kMidiSteps[];
extern const size_t kMidiStepCount;

// How often each named step has run in this process (0 for a row whose
// class is not built).
long stepRuns(const char *name);

}  // namespace zel::message

namespace zel::message {
// The entries of the application message "shortcut" ({first atom, the rest
// as one text symbol}), null before the first.
t_linklist *shortcutList();
}  // namespace zel::message

extern "C" {
// Registers the hidden regular-expression class "zelpcre" once.
void zelpcre_init(void);
// The font-name map: both lists made empty at start-up; an entry set (the
// saved list appends every one, the mapping list keeps one per name and an
// existing entry its generic flag); the substitute of a name, or the name
// itself with found 0.
void fontmap_init(void);
void fontmap_setmapping(t_symbol *name, t_symbol *substitute, long generic, long saving);
t_symbol *fontmap_getmapping(t_symbol *name, long *found);
// Registers the box class "menubar" once.
void menubar_initclass(void);
// Registers the box class "pcontrol" once.
void pcontrol_initclass(void);
// The sequencer "seq" and the score follower "follow", each registered once;
// midiseq_new is the legacy creator "seq" of "#N".
void midiseq_initclass(void);
void follow_initclass(void);
void *midiseq_new(t_symbol *s, long count, t_atom *atoms);
}
