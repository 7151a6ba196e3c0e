// The methods that menus and toolbar controls call on a window's owner, each
// with the one argument list its callers pass. Owners register them through
// these functions, so an owner whose function reads other arguments than
// the callers give does not compile (a stored method is called blind).
// Never included by plug-ins or by zel/zel.h.
#pragma once

#include <type_traits>

#include "zel/class.h"
#include "zel/host/method.h"

namespace zel {

/** "updatecommand" (command, handled flag): the owner sets the flag when its
    answer counts; the answer is 1 for enabled, 0 for disabled. An owner that
    never sets the flag may leave the flag out. */
template <typename T, typename R>
inline void class_addupdatecommand(t_class *c, R (*fn)(T *, t_symbol *, t_atom_long *)) {
  static_assert(std::is_integral_v<R> || std::is_pointer_v<R>, "the answer is one machine word");
  class_addmethod(c, asMethod(fn), "updatecommand", atomtype_cant, 0);
}

template <typename T, typename R>
inline void class_addupdatecommand(t_class *c, R (*fn)(T *, t_symbol *)) {
  static_assert(std::is_integral_v<R> || std::is_pointer_v<R>, "the answer is one machine word");
  class_addmethod(c, asMethod(fn), "updatecommand", atomtype_cant, 0);
}

/** "performsearch" (text as a symbol, the empty symbol for none): what the
    window's toolbar search field sends its owner. The type is the one the
    owner also answers typed messages with (atomtype_cant for none). */
template <typename T>
inline void class_addperformsearch(t_class *c, void (*fn)(T *, t_symbol *), int type = atomtype_cant) {
  class_addmethod(c, asMethod(fn), "performsearch", type, 0);
}

}  // namespace zel
