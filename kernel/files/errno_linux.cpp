// The one table from errno values to the result codes the file layer and
// the path code give back (the codes callers of these layers compare with:
// -43 no such file, -48 exists, -5000 refused, -39 end of file...).

#include <cerrno>

#include "kernel/files/platform_internal.h"

namespace zel::files::platform {

namespace {

struct ErrnoCode {
  int err;
  short code;
};

// Codes of the file manager these layers were first written against.
constexpr ErrnoCode kTable[] = {
    {ENOENT, -43},   // no such file
    {ENOTDIR, -120}, // a folder on the way is missing
    {EEXIST, -48},   // the name exists
    {EACCES, -5000}, // access refused
    {EPERM, -5000},
    {EROFS, -5000},  // read-only file system: refused like a locked file
    {ENOSPC, -34},   // disk full
    {EDQUOT, -34},
    {ENAMETOOLONG, -37}, // bad name
    {EINVAL, -50},   // bad parameter
    {EISDIR, -1302}, // a folder where a file was meant
    {ENOTEMPTY, -47},// busy: a folder that is not empty
    {EBUSY, -47},
    {ETXTBSY, -47},
    {EMFILE, -42},   // too many open files
    {ENFILE, -42},
    {ENOMEM, -108},  // out of memory
    {ELOOP, -43},    // a link that leads nowhere
    {EXDEV, -1303},  // across volumes
    {EBADF, -51},    // bad file reference
    {EIO, -36},      // input or output error
};

constexpr short kOtherError = -36;

}  // namespace

short resultFromErrno(int err) {
  if (err == 0) return 0;
  for (const ErrnoCode &e : kTable)
    if (e.err == err) return e.code;
  return kOtherError;
}

}  // namespace zel::files::platform
