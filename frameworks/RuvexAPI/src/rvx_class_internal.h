// Interfaces of framework classes, read by the object calls.
#ifndef RVX_CLASS_INTERNAL_H
#define RVX_CLASS_INTERNAL_H

#include <vector>

#include "zel/class.h"

namespace rvx {

struct Interface {
  t_class *c;  // the interface class (registered when added)
  long offset;       // where the owner holds the interface object
};

std::vector<Interface> interfacesOf(t_class *c);

}  // namespace rvx

#endif
