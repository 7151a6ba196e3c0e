// The host edition's version and device-type codes.

#include <cstdio>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "zel/symbol.h"
#include "zel/trelo.h"

namespace {

using zel::files::fourcc;

constexpr t_fourcc kTypes[] = {fourcc("aaaa"), fourcc("mmmm"), fourcc("iiii"), fourcc("nagg"), fourcc("natt")};

}  // namespace

extern "C" {

long trelo_major_version(long *major) {
  // The host connection keeps a plain text in the symbol's thing.
  auto *text = reinterpret_cast<const char *>(ps_hashTreloVersionString->s_thing);
  long value = 0;
  if (!text || std::sscanf(text, "%2ld", &value) != 1) return -1;
  if (major) *major = value;
  return 0;
}

long is_processing_tzdv_type(t_fourcc type) {
  return type == fourcc("aaaa") || type == fourcc("iiii") || type == fourcc("mmmm");
}

t_fourcc tzdvtype_to_fourcharcode(long index) {
  return index >= 1 && index <= 5 ? kTypes[index - 1] : 0;
}

}  // extern "C"
