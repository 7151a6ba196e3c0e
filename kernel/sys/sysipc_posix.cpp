// POSIX named semaphores and shared memory. Creating removes any object of
// the name, then makes a new one exclusively, open to this user only: a
// world-writable object would let any local user change what we share.

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/sys/sysprocess_internal.h"

namespace zel::sysipc {
namespace {

constexpr mode_t kUserOnly = 0600;

}  // namespace

void *semCreate(const char *name, unsigned value) {
  sem_unlink(name);
  sem_t *sem = sem_open(name, O_CREAT | O_EXCL, kUserOnly, value);
  return sem == SEM_FAILED ? nullptr : sem;
}

void *semOpen(const char *name) {
  sem_t *sem = sem_open(name, 0);
  return sem == SEM_FAILED ? nullptr : sem;
}

bool semClose(void *sem) { return sem_close(static_cast<sem_t *>(sem)) == 0; }
bool semWait(void *sem) { return sem_wait(static_cast<sem_t *>(sem)) == 0; }
bool semTryWait(void *sem) { return sem_trywait(static_cast<sem_t *>(sem)) == 0; }
bool semPost(void *sem) { return sem_post(static_cast<sem_t *>(sem)) == 0; }

int shmCreate(const char *name, uint64_t size, bool readOnly) {
  shm_unlink(name);
  int fd = shm_open(name, (readOnly ? O_RDONLY : O_RDWR) | O_CREAT | O_EXCL, kUserOnly);
  if (fd < 0) return -1;
  if (ftruncate(fd, (off_t)size) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int shmOpen(const char *name, bool readOnly) { return shm_open(name, readOnly ? O_RDONLY : O_RDWR, 0); }

int64_t shmSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (int64_t)st.st_size : -1;
}

void *shmMap(int fd, uint64_t size, bool readOnly) {
  void *p = mmap(nullptr, (size_t)size, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool shmUnmap(void *address, uint64_t size) { return munmap(address, (size_t)size) == 0; }

bool shmCloseFd(int fd) { return close(fd) == 0; }

}  // namespace zel::sysipc
