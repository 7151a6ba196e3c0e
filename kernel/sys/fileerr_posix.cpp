// The one table from errno values to the kernel's file codes.

#include <cerrno>

#include "kernel/sys/fileerr_internal.h"

namespace zel::fileerr {

namespace {

struct Row {
  int errnum;
  short code;
};

// Several errno values share a code, so the mapping cannot be reversed: ENOENT and ELOOP both give
// -43. No errno is listed twice, so the order of rows does not matter.
constexpr Row kTable[] = {
    {ENOSPC, kDiskFull},     {EDQUOT, kDiskFull},        {EIO, kIo},
    {ENAMETOOLONG, kBadName}, {ELOOP, kNotFound},         {EMFILE, kTooManyOpen},
    {ENFILE, kTooManyOpen},  {ENOENT, kNotFound},        {EROFS, kAccessDenied},
    {EBUSY, kBusy},          {ETXTBSY, kBusy},           {ENOTEMPTY, kBusy},
    {EEXIST, kExists},       {EINVAL, kParam},           {EBADF, kBadRef},
    {ENOMEM, kMemFull},      {ENOTDIR, kFolderNotFound}, {EISDIR, kNotAFile},
    {EXDEV, kDifferentVolume}, {EFBIG, kFileBounds},     {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},  {ESPIPE, kPosition},
};

}  // namespace

short fromErrno(int e) {
  if (e == 0) return kNone;
  for (const Row &row : kTable)
    if (row.errnum == e) return row.code;
  // An unlisted value such as EPIPE becomes -36, so a nonzero errno is never reported as success.
  return kIo;
}

}  // namespace zel::fileerr
