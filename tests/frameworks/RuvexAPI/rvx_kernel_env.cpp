// The kernel's object layer starts before any framework loads in the
// program; the framework's tests start it the same way, once.
#include <gtest/gtest.h>

#include "kernel/core/obex_internal.h"

namespace {

class KernelEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};

testing::Environment *const g_env = testing::AddGlobalTestEnvironment(new KernelEnvironment);

}  // namespace
