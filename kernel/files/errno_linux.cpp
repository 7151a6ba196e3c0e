// The path code's result codes for errno values: the kernel's one table
// (kernel/sys/fileerr_posix.cpp), shared with the file layer.

#include "kernel/files/platform_internal.h"
#include "kernel/sys/fileerr_internal.h"

namespace zel::files::platform {

short resultFromErrno(int err) { return zel::fileerr::fromErrno(err); }

}  // namespace zel::files::platform
