// The editor's part of "pcontrol": its "help" message opens the help
// patcher of a class, on the main thread.

#include "patcheredit/jbox_assist.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace {

void openHelp(t_object *, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != atomtype_sym || !argv[0].a_w.w_sym) return;
  classname_openhelp(argv[0].a_w.w_sym->s_name);
}

void help(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, zel::asMethod(openHelp), s, (short)argc, argv);
}

void registerHelp(t_class *c) {
  if (c) class_addmethod(c, zel::asMethod(help), "help", atomtype_gimme, 0);
}

const bool g_hooked = [] {
  register_class_registration_hook("pcontrol", registerHelp);
  return true;
}();

}  // namespace
