// Disk operations of the file layer over POSIX descriptors: reads and writes
// at explicit offsets (pread, pwrite), sizes from fstat and ftruncate. The
// no-cache hint advises the system to drop the pages just moved.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/sys/fileerr_internal.h"
#include "kernel/sys/sysfile_internal.h"

namespace zel::sysfile {

namespace {

// One request is cut to this many bytes, as the platform always did.
constexpr uint64_t kMaxRequest = 0xFFFFFFFFull;

void dropCache(int ref, uint64_t offset, uint64_t count) {
  if (count) posix_fadvise(ref, (off_t)offset, (off_t)count, POSIX_FADV_DONTNEED);
}

}  // namespace

namespace {

// Moves up to *count bytes at offset with op (pread or pwrite) until all are
// moved, the file ends (reading) or an error comes; *count becomes the bytes
// moved.
template <typename Op>
short transfer(Op op, uint64_t offset, uint64_t *count, short shortCode) {
  uint64_t want = *count > kMaxRequest ? kMaxRequest : *count;
  uint64_t done = 0;
  short err = 0;
  while (done < want) {
    ssize_t n = op(done, (size_t)(want - done), (off_t)(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? fileerr::fromErrno(errno) : shortCode;
      break;
    }
    done += (uint64_t)n;
  }
  *count = done;
  return err;
}

}  // namespace

short diskRead(int ref, uint64_t offset, uint64_t *count, void *buffer, bool cached) {
  char *bytes = static_cast<char *>(buffer);
  short err = transfer([&](uint64_t at, size_t n, off_t where) { return pread(ref, bytes + at, n, where); },
                       offset, count, fileerr::kEof);
  if (!cached) dropCache(ref, offset, *count);
  return err;
}

short diskWrite(int ref, uint64_t offset, uint64_t *count, const void *buffer, bool cached) {
  const char *bytes = static_cast<const char *>(buffer);
  short err = transfer([&](uint64_t at, size_t n, off_t where) { return pwrite(ref, bytes + at, n, where); },
                       offset, count, fileerr::kIo);
  if (!cached) dropCache(ref, offset, *count);
  return err;
}

short diskGetSize(int ref, uint64_t *size) {
  struct stat st;
  if (fstat(ref, &st) != 0) return fileerr::fromErrno(errno);
  *size = (uint64_t)st.st_size;
  return 0;
}

short diskSetSize(int ref, uint64_t size) {
  while (ftruncate(ref, (off_t)size) != 0) {
    if (errno != EINTR) return fileerr::fromErrno(errno);
  }
  return 0;
}

short diskClose(int ref) {
  // close() must not be retried on EINTR on Linux: the descriptor is gone.
  if (close(ref) != 0 && errno != EINTR) return fileerr::fromErrno(errno);
  return 0;
}

}  // namespace zel::sysfile
