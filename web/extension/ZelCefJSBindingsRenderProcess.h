// The bridge objects of one web process: each frame's script context gets a
// page object (ZelAPI) and an extension object (zel), kept by frame id, and
// every message from the program is checked against the message table and
// offered to the objects of the page it is addressed to. Main thread only.
#pragma once

#include "extension_internal.h"

#include <cstddef>
#include <memory>

typedef struct _GVariant GVariant;

namespace zel::web {

class ZelCefJSBindingsRenderProcess {
 public:
  ZelCefJSBindingsRenderProcess();
  ~ZelCefJSBindingsRenderProcess();

  // A frame's context is new (WebKit clears the frame's window object). A
  // frame id still registered has its old pair released first: WebKit
  // reports no release, so the new context takes the old one's place.
  void OnContextCreated(BridgePage *browser, int64_t frame, JSCContext *context);
  void OnContextReleased(BridgePage *browser, int64_t frame, JSCContext *context);
  // The page is going away: all of its objects go.
  void OnPageDestroyed(BridgePage *browser);
  // A message from the program (parameters as they arrived): true when an
  // object handled it. A message that does not fit its row is dropped.
  bool OnProcessMessageReceived(BridgePage *browser, int64_t frame, int source_process, const char *name,
                                GVariant *parameters);

  // Sends on behalf of the bridge objects; an argument list that does not
  // fit the message's row is a bug of ours and is dropped with a log line.
  static void DoSendProcessMessage(BridgePage *browser, const char *name, const BridgeList &args);

  // The objects registered now (page objects; extension objects have as many).
  size_t contextCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel::web
