// What the browser layer's tests share: the kernel and JUCE started in a
// scratch home, the engine module looked for in the build's frameworks
// folder, and an owner object that records "zelurlcallback".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zel/zel.h"

namespace zel::test::web {

using Call = std::pair<std::string, std::string>;

// A kernel object answering "zelurlcallback"; its calls are kept.
t_object *newOwner();
std::vector<Call> &callsOf(t_object *owner);

// A page of the test fixtures as a file:// address.
std::string fixtureUri(const char *name);

class WebTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zel::test::web
