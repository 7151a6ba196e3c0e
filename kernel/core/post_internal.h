// Posting helpers for the kernel itself: the argument-list form of the
// console entries and the main-thread halves of post_sym and error_sym.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "zel/host/console.h"
#include "zel/zel_types.h"

namespace zel {

// The console flags of every formatted line.
constexpr long kPostLineFlags = 7;

}  // namespace zel


// The halves of post_sym and error_sym that run on the main thread: a post or
// error line from the object holding the symbol's text unformatted. The count
// and atoms of the deferred-call form are ignored.
void post_dosym(t_object *x, t_symbol *s, long argc, t_atom *argv);
void error_dosym(t_object *x, t_symbol *s, long argc, t_atom *argv);

// The posts of values (object_poststringobj and its kin) are in zel/post.h.
