// Helpers of the semaphore and shared memory tests: names unique to this
// process, and the mode bits of what a name made below /dev/shm.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zel::test {

// "<prefix><what>-<pid>", so that concurrent test runs do not meet.
inline std::string uniqueSharedName(const char *prefix, const char *what) {
  return std::string(prefix) + what + "-" + std::to_string(getpid());
}

// The mode bits of an entry of /dev/shm, or -1.
inline int sharedObjectMode(const std::string &entry) {
  struct stat st;
  return stat(("/dev/shm/" + entry).c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

}  // namespace zel::test
