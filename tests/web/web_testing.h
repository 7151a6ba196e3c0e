// What the browser layer's tests share: the kernel and JUCE started in a
// scratch home, the engine module looked for in the build's frameworks
// folder, and an owner object that records "zelurlcallback".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "web/ZelCefClient.h"
#include "zel/zel.h"

namespace zel::test::web {

using Call = std::pair<std::string, std::string>;

// A kernel object answering "zelurlcallback"; its calls are kept.
t_object *newOwner();
std::vector<Call> &callsOf(t_object *owner);

// A page of the test fixtures as a file:// address.
std::string fixtureUri(const char *name);

// A client held for the scope of a test.
class ClientRef {
 public:
  explicit ClientRef(t_object *owner = nullptr) : client_(new ZelCefClient(owner)) { client_->AddRef(); }
  ~ClientRef() { client_->Release(); }
  ClientRef(const ClientRef &) = delete;
  ClientRef &operator=(const ClientRef &) = delete;
  ZelCefClient *get() const { return client_; }
  ZelCefClient *operator->() const { return client_; }

 private:
  ZelCefClient *client_;
};

class WebTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zel::test::web
