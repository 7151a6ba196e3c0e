// The state's matrix stacks: linklists of owned 64-byte matrices whose top
// is the last entry.
#pragma once

#include "engine/core/gl_state_internal.h"

namespace vek::statestack {
// The top, or null for an empty stack.
t_rvx_mat4 *top(t_linklist *stack);
void pushCopy(t_linklist *stack, const t_rvx_mat4 &m);
// Frees every entry and the list.
void freeAll(t_linklist *stack);
}  // namespace vek::statestack
