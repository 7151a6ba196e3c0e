// Microphone and camera permission on Linux: the system asks for none, so
// access is granted and was asked for; a request answers "granted" on the
// main queue as the system's answer would, after the call has returned.
#include "platform/avauthchecker_testing.h"
#include "platform/cocoa_utils.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::platform::avauth {
namespace {
ConsoleHook g_console = nullptr;
}

ForTests &forTests() {
  static ForTests state;
  return state;
}

void setConsoleHook(ConsoleHook hook) { g_console = hook; }

}  // namespace zel::platform::avauth

namespace {

namespace av = zel::platform::avauth;

t_class *s_avauthchecker_class = nullptr;

struct t_avauthchecker {
  t_object ob;
};

void *avauthchecker_new(void) { return object_alloc(s_avauthchecker_class); }
void avauthchecker_free(t_avauthchecker *) {}

void answerGranted(t_object *x, t_symbol *, short, t_atom *) {
  t_atom granted;
  atom_setlong(&granted, 1);
  object_method_typed(x, ps_audiocaptureauth, 1, &granted, nullptr);
}

}  // namespace

extern "C" {

void avauthchecker_init(void) {
  if (s_avauthchecker_class) return;
  t_class *c = class_new("avauthchecker", zel::asMethod(avauthchecker_new), zel::asMethod(avauthchecker_free),
                         sizeof(t_avauthchecker), nullptr, 0);
  class_register(ps_nobox, c);
  s_avauthchecker_class = c;
}

long avauthchecker_hasaudioauthorization(void) { return av::forTests().refused ? 0 : 1; }

long avauthchecker_hasrequestedaudioauthorization(void) { return av::forTests().neverAsked ? 0 : 1; }

void avauthchecker_requestaudioauthorization(t_object *x) {
  ++av::forTests().requests;
  if (x) defer_low(x, zel::asMethod(answerGranted), nullptr, 0, nullptr);
}

void avauthchecker_warnaudiocapturedenied(void) {
  ++av::forTests().warnings;
  t_object *console = av::g_console ? av::g_console() : nullptr;
  // No settings page to link to on Linux.
  jpatcher_error_obtrusive(console, nullptr, "audio capture not authorized", "authorize", ps_, ps_authaudiocapture);
}

}  // extern "C"
