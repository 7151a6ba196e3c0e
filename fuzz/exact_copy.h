// An exact-size heap copy of a fuzz input: the fuzzer's own buffer may be
// larger than the input, and a read past the copy's end shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zel::fuzzing {

class ExactCopy {
 public:
  ExactCopy(const uint8_t *data, size_t size) : bytes_(static_cast<char *>(std::malloc(size ? size : 1))) {
    if (size) std::memcpy(bytes_, data, size);
  }
  ~ExactCopy() { std::free(bytes_); }
  ExactCopy(const ExactCopy &) = delete;
  ExactCopy &operator=(const ExactCopy &) = delete;

  char *bytes() const { return bytes_; }

 private:
  char *bytes_;
};

}  // namespace zel::fuzzing
