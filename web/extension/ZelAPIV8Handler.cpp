#include "ZelAPIV8Handler.h"

#include "web/common/bridge_messages.h"
#include "web/common/page_values.h"
#include "ZelCefJSBindingsRenderProcess.h"

#include <jsc/jsc.h>

namespace zel::web {
namespace {

constexpr const char *ZEL_API_KEY = "ZelAPI";
constexpr const char *MESSAGE_TYPES_KEY = "MESSAGE_TYPES";
constexpr const char *POST_LEVELS_KEY = "POST_LEVELS";
constexpr const char *kPreludeAddress = "ZelAPI/javascript";

const std::pair<const char *, const char *> MESSAGE_TYPES[] = {
    {"ALL", "all"}, {"BANG", "bang"}, {"DICT", "dict"}, {"NUMBER", "number"}, {"LIST", "list"}};
const std::pair<const char *, const char *> POST_LEVELS[] = {{"ERROR", "error"}, {"INFO", "info"}, {"WARN", "warn"}};

// Read-only: enumerable and configurable but not writable.
constexpr JSCValuePropertyFlags kReadOnly =
    static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE);
constexpr JSCValuePropertyFlags kPlain = static_cast<JSCValuePropertyFlags>(
    JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_WRITABLE);

std::atomic<int32_t> m_nextQueryID{0};
std::atomic<int> s_live{0};

template <size_t N>
JSCValue *CreateObjectFromStringArray(JSCContext *context, const std::pair<const char *, const char *> (&pairs)[N]) {
  JSCValue *object = jsc_value_new_object(context, nullptr, nullptr);
  for (const auto &p : pairs) {
    JSCValue *text = jsc_value_new_string(context, p.second);
    jsc_value_object_define_property_data(object, p.first, kReadOnly, text);
    g_object_unref(text);
  }
  return object;
}

std::string stringOf(JSCValue *v) {
  gchar *s = jsc_value_to_string(v);
  std::string text = s ? s : "";
  g_free(s);
  return text;
}

}  // namespace

// ---- Query

ZelAPIV8Handler::Query::Query(int32_t id, JSCContext *context, JSCValue *request)
    : id_(id), context_(context), request_(request) {}

std::string ZelAPIV8Handler::Query::getRequest() const {
  JSCValue *v = jsc_value_object_get_property(request_.value(), "request");
  std::string text = v && jsc_value_is_string(v) ? stringOf(v) : std::string();
  if (v) g_object_unref(v);
  return text;
}

BridgeValue ZelAPIV8Handler::Query::getArgs(int *cuts) const {
  JSCValue *v = jsc_value_object_get_property(request_.value(), "args");
  if (!v) return BridgeValue::null();
  PageValueCuts cut;
  BridgeValue args = CefV8ValueToCefValue(v, &cut);
  g_object_unref(v);
  if (cuts) *cuts += cut.count;
  return args;
}

bool ZelAPIV8Handler::Query::isPersistent() const {
  JSCValue *v = jsc_value_object_get_property(request_.value(), "persistent");
  const bool persistent = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
  if (v) g_object_unref(v);
  return persistent;
}

void ZelAPIV8Handler::Query::call(const char *member, const BridgeValue &value) const {
  JSCValue *fn = jsc_value_object_get_property(request_.value(), member);
  if (fn && jsc_value_is_function(fn)) {
    JSCValue *arg = CefValueToCefV8Value(context_.context(), value);
    if (JSCValue *result = CallPageFunction(fn, {arg}, member)) g_object_unref(result);
    g_object_unref(arg);
  }
  if (fn) g_object_unref(fn);
}

void ZelAPIV8Handler::Query::handleSuccess(const BridgeValue &value) const { call("onSuccess", value); }
void ZelAPIV8Handler::Query::handleFailure(const BridgeValue &value) const { call("onFailure", value); }

// ---- the page object

ZelAPIV8Handler::ZelAPIV8Handler(BridgePage *browser, JSCContext *context) : browser_(browser), context_(context) {
  ++s_live;
}

ZelAPIV8Handler::~ZelAPIV8Handler() { --s_live; }

int ZelAPIV8Handler::liveCount() { return s_live.load(); }

int32_t ZelAPIV8Handler::takeQueryID() { return m_nextQueryID.fetch_add(1); }

std::shared_ptr<ZelAPIV8Handler> ZelAPIV8Handler::create(BridgePage *browser, int64_t frame, JSCContext *context) {
  (void)frame;
  std::shared_ptr<ZelAPIV8Handler> handler(new ZelAPIV8Handler(browser, context));
  handler->install();
  return handler;
}

void ZelAPIV8Handler::install() {
  zelAPIFunctionDefs_["addHandler"] = [this](auto &, auto *, auto &args, auto **, auto &ex) { addHandler(args, ex); };
  zelAPIFunctionDefs_["addHandlers"] = [this](auto &, auto *, auto &args, auto **, auto &ex) { addHandlers(args, ex); };
  zelAPIFunctionDefs_["removeHandler"] = [this](auto &, auto *, auto &args, auto **, auto &ex) {
    removeHandlerCall(args, ex);
  };
  zelAPIFunctionDefs_["removeHandlers"] = [this](auto &, auto *, auto &args, auto **, auto &ex) {
    removeHandlers(args, ex);
  };
  zelAPIFunctionDefs_["sendQuery"] = [this](auto &, auto *, auto &args, auto **, auto &ex) { sendQuery(args, ex); };

  JSCContext *context = context_.context();
  JSCValue *global = jsc_context_get_global_object(context);
  JSCValue *api = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(global, ZEL_API_KEY, kReadOnly, api);
  JSCValue *types = CreateObjectFromStringArray(context, MESSAGE_TYPES);
  jsc_value_object_define_property_data(api, MESSAGE_TYPES_KEY, kReadOnly, types);
  JSCValue *levels = CreateObjectFromStringArray(context, POST_LEVELS);
  jsc_value_object_define_property_data(api, POST_LEVELS_KEY, kReadOnly, levels);
  addFunctionsToZelAPIObject(api);
  g_object_unref(levels);
  g_object_unref(types);
  g_object_unref(api);
  g_object_unref(global);

  const std::string prelude = ZelAPIPreludeText();
  JSCValue *result =
      jsc_context_evaluate_with_source_uri(context, prelude.c_str(), static_cast<gssize>(prelude.size()), kPreludeAddress, 0);
  if (JSCException *e = jsc_context_get_exception(context)) {
    LogPageSide("ZelAPIV8Handler", std::string("the prelude failed: ") + PageExceptionText(e));
    jsc_context_clear_exception(context);
  }
  if (result) g_object_unref(result);
}

void ZelAPIV8Handler::addFunctionsToZelAPIObject(JSCValue *object) {
  JSCContext *context = context_.context();
  for (const auto &def : zelAPIFunctionDefs_) {
    JSCValue *fn = CreateBridgeFunction(context, def.first.c_str(), weak_from_this());
    jsc_value_object_define_property_data(object, def.first.c_str(), kPlain, fn);
    g_object_unref(fn);
  }
}

bool ZelAPIV8Handler::Execute(const std::string &name, JSCValue *object, const std::vector<JSCValue *> &arguments,
                              JSCValue **retval, std::string &exception) {
  auto it = zelAPIFunctionDefs_.find(name);
  if (it == zelAPIFunctionDefs_.end()) return false;
  it->second(name, object, arguments, retval, exception);
  return true;
}

void ZelAPIV8Handler::sendQuery(const std::vector<JSCValue *> &arguments, std::string &exception) {
  if (arguments.empty() || !jsc_value_is_object(arguments[0])) {
    exception = "sendQuery: unexpected argument";
    return;
  }
  JSCContext *current = jsc_context_get_current();
  auto query = std::make_unique<Query>(takeQueryID(), current ? current : context_.context(), arguments[0]);
  int cuts = 0;
  auto args = BridgeList::create();
  args->append(BridgeValue::integer(query->id()));
  args->append(BridgeValue::string(query->getRequest()));
  args->append(query->getArgs(&cuts));
  const int32_t id = query->id();
  queries_[id] = std::move(query);
  ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser_, msg::kSendQueryToBrowser, *args);
  if (cuts > 0)
    postWarning(browser_, "ZelAPI: a value nested too deeply or inside itself was sent as null");
}

void ZelAPIV8Handler::postWarning(BridgePage *browser, const std::string &text) {
  auto inner = BridgeList::create();
  inner->append(BridgeValue::string(text));
  auto args = BridgeList::create();
  args->append(BridgeValue::integer(takeQueryID()));
  args->append(BridgeValue::string("warn"));
  args->append(BridgeValue::list(inner));
  ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser, msg::kSendQueryToBrowser, *args);
}

void ZelAPIV8Handler::addHandler(const std::vector<JSCValue *> &arguments, std::string &exception) {
  if (arguments.size() < 2 || !jsc_value_is_string(arguments[0]) || !jsc_value_is_function(arguments[1])) {
    exception = "bad arguments for addHandler call";
    return;
  }
  JSCContext *current = jsc_context_get_current();
  handlers_.push_back({stringOf(arguments[0]), GRef(arguments[1]), GRef(current ? current : context_.context())});
}

void ZelAPIV8Handler::addHandlers(const std::vector<JSCValue *> &arguments, std::string &exception) {
  if (arguments.empty() || !jsc_value_is_object(arguments[0])) {
    exception = "bad argument for addHandlers call";
    return;
  }
  JSCContext *current = jsc_context_get_current();
  gchar **keys = jsc_value_object_enumerate_properties(arguments[0]);
  for (gchar **k = keys; k && *k; ++k) {
    JSCValue *v = jsc_value_object_get_property(arguments[0], *k);
    if (v && jsc_value_is_function(v)) handlers_.push_back({*k, GRef(v), GRef(current ? current : context_.context())});
    if (v) g_object_unref(v);
  }
  g_strfreev(keys);
}

void ZelAPIV8Handler::removeHandlerCall(const std::vector<JSCValue *> &arguments, std::string &exception) {
  if (arguments.size() < 2 || !jsc_value_is_string(arguments[0]) || !jsc_value_is_function(arguments[1])) {
    exception = "bad arguments for removeHandler call";
    return;
  }
  removeHandler(stringOf(arguments[0]), arguments[1]);
}

void ZelAPIV8Handler::removeHandlers(const std::vector<JSCValue *> &arguments, std::string &exception) {
  if (arguments.empty()) {
    handlers_.clear();
    return;
  }
  if (!jsc_value_is_string(arguments[0])) {
    exception = "bad argument for removeHandlers call";
    return;
  }
  removeHandler(stringOf(arguments[0]), nullptr);
}

void ZelAPIV8Handler::removeHandler(const std::string &name, JSCValue *function) {
  std::vector<HandlerFunction> kept;
  for (auto &h : handlers_)
    // The context hands out one wrapper per page value, so the same
    // function is the same pointer.
    if (h.name != name || (function && h.function.value() != function)) kept.push_back(std::move(h));
  handlers_ = std::move(kept);
}

bool ZelAPIV8Handler::OnProcessMessageReceived(BridgePage *browser, int64_t frame, const std::string &name,
                                               const BridgeList &args) {
  (void)browser;
  (void)frame;
  if (name == msg::kSendQueryToRenderer) {
    onQueryReply(args);
    return true;
  }
  if (name == msg::kOnAnything) handleAnything(args);
  return false;
}

void ZelAPIV8Handler::onQueryReply(const BridgeList &args) {
  auto it = queries_.find(args.get(0).getInt());
  if (it == queries_.end()) return;
  // A page callback may add queries; the reply's own stays alive until
  // it has been handled.
  Query *query = it->second.get();
  const bool persistent = query->isPersistent();
  if (args.get(1).getBool()) query->handleSuccess(args.get(2));
  else query->handleFailure(args.get(2));
  if (!persistent) queries_.erase(query->id());
}

void ZelAPIV8Handler::handleAnything(const BridgeList &list) {
  const std::string name = list.get(0).getString();
  // A handler may add or remove handlers: the walk is over a copy, and
  // changes count from the next message on.
  const std::vector<HandlerFunction> walk = handlers_;
  for (const HandlerFunction &h : walk) {
    if (h.name != name) continue;
    std::vector<JSCValue *> values;
    for (size_t i = 1; i < list.size(); ++i) values.push_back(CefValueToCefV8Value(h.context.context(), list.get(i)));
    if (JSCValue *result = CallPageFunction(h.function.value(), values, "ZelAPI handler")) g_object_unref(result);
    for (JSCValue *v : values) g_object_unref(v);
  }
}

}  // namespace zel::web
