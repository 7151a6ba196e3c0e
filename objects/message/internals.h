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
