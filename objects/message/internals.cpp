// The registration tables of the built-in objects and the legacy creators
// of "#N". Each row names its registering function; a row whose classes are
// not built yet holds no function and is skipped, so later work only fills
// its row. zel_internals_init runs the rows once per process, in order.

#include "objects/message/internals.h"

#include <atomic>
#include <cstring>

#include "objects/message/expr_internal.h"
#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {

const RegistrationStep kInternalSteps[] = {
    {"absval_initclass", absval_initclass},
    {"accum_initclass", accum_initclass},
    {"active_initclass", active_initclass},
    {"arrayobj_initclass", arrayobj_initclass},
    {"bag_initclass", bag_initclass},
    {"bangbang_initclass", bangbang_initclass},
    {"change_initclass", change_initclass},
    {"closebang_initclass", closebang_initclass},
    {"dictobj_initclass", dictobj_initclass},
    {"error_initclass", error_initclass},
    {"expr_initclass", expr_initclass},
    {"freebang_initclass", freebang_initclass},
    {"gate_initclass", gate_initclass},
    {"grab_initclass", grab_initclass},
    {"ifthen_initclass", ifthen_initclass},
    {"integer_initclass", integer_initclass},
    {"zelpcre_init", zelpcre_init},
    {"obj2_init", obj2_init},
    {"pack_initclass", pack_initclass},
    {"print_initclass", print_initclass},
    {"random_initclass", random_initclass},
    {"receive_initclass", receive_initclass},
    {"route_initclass", route_initclass},
    {"savebang_initclass", savebang_initclass},
    {"select_initclass", select_initclass},
    {"send_initclass", send_initclass},
    {"stringobj_initclass", stringobj_initclass},
    {"stripnote_initclass", stripnote_initclass},
    {"switch_initclass", switch_initclass},
    {"through_initclass", through_initclass},
    {"trigger_initclass", trigger_initclass},
    {"unpack_initclass", unpack_initclass},
    {"value_initclass", value_initclass},
    {"zel_internals_midi_init", zel_internals_midi_init},
    {"midiseq_initclass", midiseq_initclass},
};
const size_t kInternalStepCount = sizeof kInternalSteps / sizeof kInternalSteps[0];

const RegistrationStep kMidiSteps[] = {
    {"bendin_initclass", bendin_initclass},
    {"bendout_initclass", bendout_initclass},
    {"ctlin_initclass", ctlin_initclass},
    {"ctlout_initclass", ctlout_initclass},
    {"midiformat_initclass", midiformat_initclass},
    {"midiin_initclass", midiin_initclass},
    {"notein_initclass", notein_initclass},
    {"noteout_initclass", noteout_initclass},
    {"midiout_initclass", midiout_initclass},
    {"midiparse_initclass", midiparse_initclass},
    {"pgmin_initclass", pgmin_initclass},
    {"pgmout_initclass", pgmout_initclass},
    {"polyin_initclass", polyin_initclass},
    {"polyout_initclass", polyout_initclass},
    {"rtin_initclass", rtin_initclass},
    {"sysexin_initclass", sysexin_initclass},
    {"touchin_initclass", touchin_initclass},
    {"touchout_initclass", touchout_initclass},
};
const size_t kMidiStepCount = sizeof kMidiSteps / sizeof kMidiSteps[0];

namespace {

// Runs per row, by the row's index in its table (main thread only).
long g_internalRuns[sizeof kInternalSteps / sizeof kInternalSteps[0]];
long g_midiRuns[sizeof kMidiSteps / sizeof kMidiSteps[0]];

void runTable(const RegistrationStep *steps, size_t count, long *runs) {
  for (size_t i = 0; i < count; ++i) {
    if (!steps[i].run) continue;
    ++runs[i];
    steps[i].run();
  }
}

// Legacy creators: methods of the creation object, which the kernel calls
// as constructors (without the creation object itself).
void *qnewSetclock(t_symbol *, long count, t_atom *atoms) {
  t_symbol *name = ps_setclock;
  if (!class_getifloaded(ps_box, name)) return nullptr;
  return object_new_typed(ps_box, name, count, atoms);
}

struct HookInstaller {
  HookInstaller() { register_class_registration_hook("#N", qnew_register_internals); }
};
const HookInstaller g_hookInstaller;

}  // namespace

long stepRuns(const char *name) {
  for (size_t i = 0; i < kInternalStepCount; ++i)
    if (std::strcmp(kInternalSteps[i].name, name) == 0) return g_internalRuns[i];
  for (size_t i = 0; i < kMidiStepCount; ++i)
    if (std::strcmp(kMidiSteps[i].name, name) == 0) return g_midiRuns[i];
  return 0;
}

}  // namespace zel::message

using namespace zel::message;

extern "C" {

void zel_internals_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  runTable(kInternalSteps, kInternalStepCount, g_internalRuns);
  // Not a row: the message box is an outside class the system makes by
  // name, registered here until its own bundle exists.
  messagebox_initclass();
}

void zel_internals_midi_init(void) {
  runTable(kMidiSteps, kMidiStepCount, g_midiRuns);
  midicommon_install();
  sched_set_stdin_sendinput_method(asMethod(stdin_sendinput));
  sched_set_stdin_handlemapping_method(asMethod(stdin_handlemapping));
}

void qnew_register_internals(t_class *c) {
  if (!c) return;
  class_addmethod(c, asMethod(midiseq_new), "seq", atomtype_gimme, 0);
  class_addmethod(c, asMethod(real_new), "f", atomtype_deffloat, 0);
  class_addmethod(c, asMethod(real_new), "float", atomtype_deffloat, 0);
  class_addmethod(c, asMethod(select_new), "select", atomtype_gimme, 0);
  class_addmethod(c, asMethod(select_new), "sel", atomtype_gimme, 0);
  class_addmethod(c, asMethod(qnewSetclock), "setclock", atomtype_gimme, 0);
  class_addmethod(c, asMethod(stripnote_new), "stripnote", 0);
  class_addmethod(c, asMethod(fswap_new), "fswap", atomtype_gimme, 0);
  class_addmethod(c, asMethod(swap_new), "swap", atomtype_gimme, 0);
  class_addmethod(c, asMethod(unpack_new), "unpack", atomtype_gimme, 0);
}

}  // extern "C"
