// Replacing a file's contents without ever truncating it: the new contents
// go into a hidden file beside the target, renamed over it once complete.

#include "kernel/files/fileops_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/sys/sysfile_internal.h"

namespace zel::files {

// Writes to a temporary file beside the target and, on commit, gives its descriptor to fileops to
// put in the target's place. The handle from open() does not own the descriptor, so release() can
// close file_ and still pass the descriptor on. After release() fd_ is -1, and this destructor has
// nothing left to discard.
Replacement::~Replacement() {
  if (file_) sysfile_close(file_);
  if (fd_ >= 0) fileops::discard(fd_, temp_);
}

short Replacement::open(const char *name, short path) {
  if (fd_ >= 0 || !name) return -1;
  std::string native;
  if (short err = path_replacementtarget(name, path, native, nullptr, nullptr)) return err;
  int fd = -1;
  std::string temp;
  if (short err = fileops::createBeside(native, &fd, &temp)) return err;
  t_filehandle f = zel::sysfile::newDiskFile(fd, SYSFILE_KEEPOPEN);
  if (!f) {
    fileops::discard(fd, temp);
    return -1;
  }
  // Members are set only when every step has succeeded, so a failed open() leaves the object
  // unopened.
  fd_ = fd;
  temp_ = temp;
  target_ = native;
  file_ = f;
  return 0;
}

int Replacement::release() {
  if (fd_ < 0) return -1;
  sysfile_close(file_);
  file_ = nullptr;
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

short Replacement::commit() {
  const int fd = release();
  if (fd < 0) return -1;
  return fileops::commitOver(fd, temp_, target_);
}

short Replacement::commitIfChanged() {
  const int fd = release();
  if (fd < 0) return -1;
  // Equal contents leave the target as it is.
  if (fileops::sameContents(fd, target_)) {
    fileops::discard(fd, temp_);
    return 0;
  }
  return fileops::commitOver(fd, temp_, target_);
}

}  // namespace zel::files
