// The least forms of what the browser layer reaches of parts not built yet:
// the application's unit-test flag, the render handler of the browser
// components, and the browser side of the page bridge.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "web/common/BridgeValue.h"
#include "zel/zel.h"

class ZelCefClient;

// Set while the application runs in its unit-test mode.
extern bool g_zelapp_unittest;

// Least form until the browser components land: counted, and asked
// nothing yet.
class ZelCefRenderHandler {
 public:
  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

 protected:
  virtual ~ZelCefRenderHandler() = default;

 private:
  std::atomic<int32_t> refs_{1};
};

// Least form until the browser side of the bridge lands: it handles no
// process message.
class ZelCefJSBindingsBrowserProcess {
 public:
  explicit ZelCefJSBindingsBrowserProcess(ZelCefClient *client) : client_(client) {}
  bool OnProcessMessageReceived(void *view, const std::string &name, const zel::web::BridgeValue &arguments) {
    (void)view;
    (void)name;
    (void)arguments;
    return false;
  }
  ZelCefClient *client() const { return client_; }

 private:
  ZelCefClient *client_;
};
