// The menu commands of "zel": the class-registration hook that adds the
// messages menu entries send (zelobj_hooks.cpp runs it in its place).
#include "app/interface_keycommand_internal.h"
#include "app/zelobj_internal.h"
#include "kernel/core/object_method_internal.h"

extern "C" void zelobj_register_interface(t_class *c) {
  using zel::asMethod;
  using zel::app::Listed;
  using zel::app::MessageRow;
  namespace kc = zel::app::keycommands;
  constexpr int G = atomtype_gimme, GB = atomtype_gimmeback;
  const MessageRow rows[] = {
      {"definecommand", asMethod(kc::zel_definecommand), Listed::yes, {G}},
      {"lookupcommand", asMethod(kc::zel_lookupcommand), Listed::yes, {GB}},
      {"definecommandinstructions", asMethod(kc::zel_definecommandinstructions), Listed::yes, {G}},
      {"lookupcommandinstructions", asMethod(kc::zel_lookupcommandinstructions), Listed::yes, {GB}},
  };
  zel::app::addMessages(c, rows);
}
