// The program's side of the page bridge, one per browser client: it answers
// page queries and window.zel requests, hands page values to the box's
// outlet, reads and replaces registered dictionaries, keeps the page's inlet
// bindings and theme listener, shows the file chooser, and forwards the
// box's messages to the page. Main thread only; the client calls it under
// its lock and inside an event context whose object is the box.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/common/BridgeValue.h"
#include "zel/zel.h"

class ZelCefClient;

// The query side: the six requests of "sendQueryToBrowser".
class ZelAPIBrowserProcessMessageHandler {
 public:
  // Fills result; the answer is the success flag.
  using Handler = bool (*)(ZelAPIBrowserProcessMessageHandler &self, void *browser, const zel::web::BridgeList *args,
                           zel::web::BridgeValue &result);

  explicit ZelAPIBrowserProcessMessageHandler(ZelCefClient *client);
  // True only for "sendQueryToBrowser", which is always answered once.
  bool OnProcessMessageReceived(void *browser, const std::string &name, const zel::web::BridgeList &args);
  ZelCefClient *client() const { return client_; }

 private:
  ZelCefClient *client_;
  std::map<std::string, Handler> processMessageImplMap;
};

class ZelCefJSBindingsBrowserProcess {
 public:
  explicit ZelCefJSBindingsBrowserProcess(ZelCefClient *client);
  ~ZelCefJSBindingsBrowserProcess();
  ZelCefJSBindingsBrowserProcess(const ZelCefJSBindingsBrowserProcess &) = delete;
  ZelCefJSBindingsBrowserProcess &operator=(const ZelCefJSBindingsBrowserProcess &) = delete;

  // A checked message from the page (arguments: a list); the handled flag.
  bool OnProcessMessageReceived(void *view, const std::string &name, const zel::web::BridgeValue &arguments);
  // A message the box received, for the page's bindings and handlers.
  void OnAnything(t_symbol *s, long argc, t_atom *argv);
  // The current theme to the page's theme listener, when it has one.
  void SendCurrentTheme(bool removeAfterCall);
  // The main frame starts a new document: the bindings and the listener
  // belong to the old one.
  void OnMainFrameLoadStart();
  // Whether a chooser for this browser is open now.
  bool choosing() const;
  // Whether the message must be answered at once even while the client's
  // lock is held (a chooser request while the chooser is open).
  bool answersAtOnce(const std::string &name) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

namespace zel::web {

// Every message the bridge sends to a page, before it goes to the engine
// (the test seam, webengine_testing.h, sets one).
using BridgeSendObserver = std::function<void(void *view, const std::string &name, const BridgeList &args)>;

// The chooser's answer: "[ ", items joined by ", ", " ]", each item
// { "kind" : "file","path" : "..."} with the path escaped as JSON text.
std::string chosenItemsJson(const std::vector<std::pair<std::string, bool>> &pathsAndIsFolder);

}  // namespace zel::web
