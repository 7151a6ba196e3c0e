#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace zel::test {

LogCapture::LogCapture() {
  testing::internal::CaptureStderr();
  active_ = true;
}

LogCapture::~LogCapture() {
  if (active_) testing::internal::GetCapturedStderr();
}

std::string LogCapture::take() {
  if (active_) taken_ += testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  std::string out;
  out.swap(taken_);
  return out;
}

}  // namespace zel::test
