// The class-registration hooks of "zel", registered from this one file at
// program load so that they run in their fixed order (static initialisers of
// different files run in no fixed order). Later parts add theirs to the
// table in their places. Also the two hooks of the collective and defaults
// messages.

#include <atomic>

#include "app/app_neighbours_internal.h"
#include "app/preferences_internal.h"
#include "app/recent.h"
#include "app/supportinfo.h"
#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

std::atomic<char> g_zel_lowprioritycollectives{0};

namespace {

using zel::asMethod;
using zel::app::Listed;
using zel::app::MessageRow;

t_atom_long zel_buildcollective(t_zelobj *, t_symbol *, t_symbol *) { return 0; }
void zel_lowprioritycollectives(t_zelobj *, t_atom_long on) { g_zel_lowprioritycollectives.store(on != 0); }
void zel_listskinfiles(t_zelobj *) {}

const t_class_registration_hook kZelHooks[] = {
    preferences_zelclass,  // preference attributes
    zelobj_register_zeldb,
    zelobj_register_interface,  // menu commands
    zelobj_register_zelgui,  // support information
    zelobj_register_recent,
    zelobj_register_collective,
    zelobj_register_defaults,
};

bool registerZelHooks() {
  for (t_class_registration_hook hook : kZelHooks) register_class_registration_hook("zel", hook);
  return true;
}

[[maybe_unused]] const bool g_registered = registerZelHooks();

}  // namespace

extern "C" {

void zelobj_register_collective(t_class *c) {
  const MessageRow rows[] = {
      {"buildcollective", asMethod(zel_buildcollective), Listed::yes, {atomtype_sym, atomtype_defsym}},
      {"lowprioritycollectives", asMethod(zel_lowprioritycollectives), Listed::yes, {atomtype_long}},
  };
  zel::app::addMessages(c, rows);
  // Marked from the text "0", which the kernel reads as the number 0.
  object_addattr_parse(zel::app::methodObject(c, ps_buildcollective), "undocumented", ps_long,
                       0, "0");
}

void zelobj_register_defaults(t_class *c) {
  const MessageRow rows[] = {{"listskinfiles", asMethod(zel_listskinfiles), Listed::yes, {atomtype_cant}}};
  zel::app::addMessages(c, rows);
}

}  // extern "C"
