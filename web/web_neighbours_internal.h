// The least forms of what the browser layer reaches of parts not built yet:
// the application's unit-test flag, and the browser client (its owner, its
// count of open browsers, its quit completion and the map from a web view to
// the client showing it).
#pragma once

#include "zel/zel.h"

// Set while the application runs in its unit-test mode.
extern bool g_zelapp_unittest;

class ZelCefClient {
 public:
  explicit ZelCefClient(t_object *owner = nullptr) : owner_(owner) {}
  t_object *owner() const { return owner_; }
  void setOwner(t_object *owner) { owner_ = owner; }

  // Browsers open now; a closing one calls browserClosed.
  static int s_browserInstanceCount;
  // Called once the last browser has closed, when set.
  static void (*s_quitCompletion)(void);
  static void browserClosed();

 private:
  t_object *owner_;
};

namespace zel::web {

// Which client shows a web view (the engine module's view handle).
void bindView(void *view, ZelCefClient *client);
void unbindView(void *view);
ZelCefClient *clientForView(void *view);

}  // namespace zel::web
