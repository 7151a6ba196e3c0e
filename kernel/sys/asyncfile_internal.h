// The asynchronous file record, for kernel code and tests that hand it a
// file of their own (a memory file or a sub-file).
#pragma once

#include <cstdint>

#include "zel/asyncfile.h"

struct _asyncfile {
  t_filehandle file;  // null when none is open
  int32_t flags;      // from asyncfile_create, kept as given
};
