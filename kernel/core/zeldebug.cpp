// The kernel's side of the debug channel: finds the channel through its
// bound name, so that lower layers publish without knowing the application.

#include <atomic>
#include <cstdarg>

#include "kernel/core/atom_format_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/outlet_send_internal.h"
#include "kernel/core/symbol_internal.h"
#include "zel/host/method.h"
#include "zel/zel.h"
#include "zel/zeldebug.h"

namespace {

// Finds the debug channel afresh on each use and accepts it only if it is a good object whose
// class name is the very symbol it is bound to, so no pointer is kept between calls. Without a
// channel, debugging reads as off and zeldebug_setformat does nothing. The two global flags at the
// end are separate atomics that do not depend on the channel.
t_object *channelObject() {
  t_symbol *name = ps_zeldebug;
  t_object *x = name ? name->s_thing : nullptr;
  if (!x || object_isnogood(x) || object_classname(x) != name) return nullptr;
  return x;
}

}  // namespace

extern "C" long zeldebug_isenabled(void) {
  t_object *x = channelObject();
  return x ? (long)object_attr_getlong(x, ps_enabledebug) : 0;
}

extern "C" t_zel_err zeldebug_setformat(t_symbol *channel, const char *format, ...) {
  t_object *x = channelObject();
  // A missing or disabled channel counts as success, so callers need not check first.
  if (!x || !channel || !format || !object_attr_getlong(x, ps_enabledebug)) return 0;
  long count = 0;
  t_atom *atoms = nullptr;
  va_list ap;
  va_start(ap, format);
  t_zel_err err = atom_setformat_va(&count, &atoms, format, ap);
  va_end(ap);
  if (err) return err;
  method setatoms = object_method_direct_getmethod(x, ps_setatoms);
  if (setatoms) err = (t_zel_err)zel::invoke<t_atom_long>(setatoms, x, channel, count, atoms);
  else err = -1;
  // The atoms last only for this call; a "setatoms" method that keeps them has to copy.
  sysmem_freeptr(atoms);
  return err;
}

// Any nonzero value is stored as 1.
extern "C" void zel_setdebugflag(long on) { g_zel_debug.store(on ? 1 : 0); }
extern "C" long zel_getdebugflag(void) { return g_zel_debug.load(); }
extern "C" void zel_setpostobjectcasts(long on) { zel::outlet::g_zel_postobjectcasts.store(on ? 1 : 0); }
extern "C" long zel_getpostobjectcasts(void) { return zel::outlet::g_zel_postobjectcasts.load(); }

