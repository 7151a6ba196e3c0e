/*
 * Turns a request for a custom scheme into one message to the object that owns the view: the
 * factory finds the owner through the view's client, the handler sends it the two halves of the
 * URL, and the reply has no body.
 */
#include "web/ZelSchemeHandler.h"

#include "web/ZelCefClient.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"

bool ZelSchemeHandler::Open(const std::string &url, bool &handleRequest) {
  if (owner_) {
    const std::string::size_type colon = url.find(':');
    // At least two characters must follow the colon: "zel:ab" is sent as "zel" and "ab", while
    // "zel:a" sends nothing and still counts as handled.
    if (colon != std::string::npos && url.size() - colon - 1 >= 2) {
      const std::string scheme = url.substr(0, colon);
      const std::string rest = url.substr(colon + 1);
      object_method(owner_, ps_zelurlcallback, scheme.c_str(), rest.c_str());
    }
  }
  handleRequest = true;
  return true;
}

bool ZelSchemeHandler::ProcessRequest(const std::string &url) {
  bool handled = false;
  return Open(url, handled);
}

void ZelSchemeHandler::GetResponseHeaders(int64_t &responseLength, std::string &redirectUrl) {
  responseLength = 0;
  redirectUrl.clear();
}

ZelSchemeHandler *ZelSchemeHandlerFactory::Create(void *view, const std::string &, const std::string &) {
  ZelCefClient *client = zel::web::clientForView(view);
  if (!client || !client->owner()) return nullptr;
  // The new handler starts with a count of 1, which the caller gives back with Release.
  return new ZelSchemeHandler(client->owner());
}
