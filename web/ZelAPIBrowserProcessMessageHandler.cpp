// The ZelAPI page object's queries: every "sendQueryToBrowser" is answered
// exactly once with "sendQueryToRenderer", also when it fails.
#include <string>

#include "web/ZelCefClient.h"
#include "web/ZelCefJSBindingsBrowserProcess.h"
#include "web/common/bridge_messages.h"
#include "web/web_bridge_internal.h"

using zel::web::BridgeList;
using zel::web::BridgeType;
using zel::web::BridgeValue;

namespace {

using Self = ZelAPIBrowserProcessMessageHandler;

// No result is set on either path, so the page gets only the success flag and a null value.
bool outlet(Self &self, void *, const BridgeList *args, BridgeValue &) {
  if (!args || args->size() == 0) return false;
  zel::web::outletToBox(self.client(), *args, true);
  return true;
}

// One value as its text form, several as the list's. The page's text is
// always an argument, never the format.
std::string postedText(const BridgeList &args) {
  // Only a count of exactly one takes the single-value form; an empty list goes through the list
  // form too.
  return args.size() == 1 ? zel::web::CefValueToString(args.get(0)) : zel::web::CefListValueToString(&args);
}

// A missing list fails, but an empty one still posts and succeeds.
bool post(Self &, void *, const BridgeList *args, BridgeValue &) {
  if (!args) return false;
  object_post(nullptr, "%s", postedText(*args).c_str());
  return true;
}

bool error(Self &, void *, const BridgeList *args, BridgeValue &) {
  if (!args) return false;
  object_error(nullptr, "%s", postedText(*args).c_str());
  return true;
}

bool warning(Self &, void *, const BridgeList *args, BridgeValue &) {
  if (!args) return false;
  warn("%s", postedText(*args).c_str());
  return true;
}

// On failure the result carries the reason, which the page receives beside the false flag.
bool getDict(Self &, void *, const BridgeList *args, BridgeValue &result) {
  if (!args || args->size() < 1 || args->get(0).type() != BridgeType::String) {
    result = BridgeValue::string("getDict: bad argument");
    return false;
  }
  const std::string &name = args->get(0).getString();
  bool found = false;
  // The found flag tells an unknown name from a registered dictionary that has no content.
  BridgeValue content = zel::web::registeredDictionaryContent(gensym(name.c_str()), &found);
  if (!found) {
    result = BridgeValue::string("unknown dictionary " + name);
    return false;
  }
  result = content;
  return true;
}

bool setDict(Self &, void *, const BridgeList *args, BridgeValue &result) {
  if (!args || args->size() < 2 || args->get(0).type() != BridgeType::String ||
      args->get(1).type() != BridgeType::Dictionary) {
    result = BridgeValue::string("setDict: bad arguments, needs name and dictionary value");
    return false;
  }
  const std::string &name = args->get(0).getString();
  // The result is passed along, so on success whatever the call puts there reaches the page; on
  // failure the text below replaces it.
  if (!zel::web::replaceRegisteredDictionary(gensym(name.c_str()), *args->get(1).getDictionary(), &result)) {
    result = BridgeValue::string("unknown dictionary " + name);
    return false;
  }
  return true;
}

}  // namespace

// The keys are the request names the page sends. "warn" maps to a function with another name
// because that function itself calls the console's warn.
ZelAPIBrowserProcessMessageHandler::ZelAPIBrowserProcessMessageHandler(ZelCefClient *client) : client_(client) {
  processMessageImplMap["outlet"] = outlet;
  processMessageImplMap["post"] = post;
  processMessageImplMap["error"] = error;
  processMessageImplMap["warn"] = warning;
  processMessageImplMap["getDict"] = getDict;
  processMessageImplMap["setDict"] = setDict;
}

// The arguments are the query's id, the request name and its value list. Query 7 asking getDict
// for an unregistered "foo" is answered with 7, false, "unknown dictionary foo".
bool ZelAPIBrowserProcessMessageHandler::OnProcessMessageReceived(void *browser, const std::string &name,
                                                                  const BridgeList &args) {
  // Other messages are left unanswered, for the caller to try elsewhere.
  if (name != zel::web::msg::kSendQueryToBrowser) return false;
  const BridgeValue &id = args.get(0);
  const BridgeValue &request = args.get(1);
  const BridgeValue &values = args.get(2);
  BridgeValue result;
  bool success = false;
  // A request that is not a string matches none of the names registered above, so it still gets an
  // answer, with false and null.
  auto it = processMessageImplMap.find(request.type() == BridgeType::String ? request.getString() : std::string());
  if (it != processMessageImplMap.end()) {
    // The local shared pointer keeps the list alive while the function works on the raw one.
    std::shared_ptr<BridgeList> list = values.getList();
    success = it->second(*this, browser, list.get(), result);
  }
  BridgeList answer;
  answer.append(BridgeValue::integer(id.getInt()));
  answer.append(BridgeValue::boolean(success));
  answer.append(result.isValid() ? result : BridgeValue::null());
  zel::web::sendToPage(browser, zel::web::msg::kSendQueryToRenderer, answer);
  return true;
}
