// The registry's lock and the steps of registration that object lifetime uses.
#pragma once

#include <mutex>

#include "zel/object_register.h"

namespace zel::registration {

// The one recursive lock of the registry (_reg_object_mutex).
std::recursive_mutex &lock();
// Makes the registered-object name spaces and the record class.
t_zel_err init();
// Drops one registration reference without unregistering (never below 1).
t_zel_err decrementRegistered(void *x);
// Detaches an object that is being freed from every object it is attached to.
void detachFromServers(t_object *x);

}  // namespace zel::registration
