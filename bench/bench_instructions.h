// A user-space instruction counter for benchmarks; it reads -1 where perf
// events are not allowed (a virtual machine, or a paranoid kernel setting).
#pragma once

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace zel_bench {

class Instructions {
 public:
  Instructions() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = (int)syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
  }
  ~Instructions() {
    if (fd_ >= 0) close(fd_);
  }
  Instructions(const Instructions &) = delete;
  Instructions &operator=(const Instructions &) = delete;
  long long read() const {
    long long v = -1;
    if (fd_ < 0 || ::read(fd_, &v, sizeof v) != sizeof v) return -1;
    return v;
  }

 private:
  int fd_;
};

}  // namespace zel_bench
