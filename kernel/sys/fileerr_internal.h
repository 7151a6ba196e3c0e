// File result codes of the kernel. Callers have always seen the platform
// file manager's negative codes (-39 end of file, -43 not found, -5000
// access denied...); the platform code turns errno values into them through
// one table, so every file function answers in the same codes.
#pragma once

namespace zel::fileerr {

constexpr short kNone = 0;
constexpr short kDiskFull = -34;       // ENOSPC, EDQUOT
constexpr short kIo = -36;             // EIO and anything unlisted
constexpr short kBadName = -37;        // ENAMETOOLONG
constexpr short kEof = -39;            // read past the end
constexpr short kPosition = -40;       // a position before the start
constexpr short kTooManyOpen = -42;    // EMFILE, ENFILE
constexpr short kNotFound = -43;       // ENOENT, ELOOP (a link that leads nowhere)
constexpr short kBusy = -47;           // EBUSY, ETXTBSY, ENOTEMPTY
constexpr short kExists = -48;         // EEXIST
constexpr short kParam = -50;          // EINVAL
constexpr short kBadRef = -51;         // EBADF
constexpr short kMemFull = -108;       // ENOMEM
constexpr short kFolderNotFound = -120;// ENOTDIR
constexpr short kNotAFile = -1302;     // EISDIR
constexpr short kDifferentVolume = -1303; // EXDEV
constexpr short kFileBounds = -1309;   // EFBIG
constexpr short kNoMoreItems = -1417;  // end of a folder listing
constexpr short kAccessDenied = -5000; // EACCES, EPERM, EROFS (refused like a locked file)

// The code for an errno value; 0 for 0.
short fromErrno(int e);

}  // namespace zel::fileerr
