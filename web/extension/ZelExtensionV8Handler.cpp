/*
 * Implements the functions of window.zel as messages to the program, and the program's answers as
 * calls into the page. A call enters Execute, is looked up by name, has its arguments checked, and
 * is sent by one of three routes: with a registered callback id, as a dictionary under a name, or
 * as plain converted values. Answers carry the id back to onCallback, which finds the stored
 * function and its extra arguments. Separately, onPageCall runs a global page function by name and
 * sends its result back.
 */
#include "ZelExtensionV8Handler.h"

#include "web/common/page_values.h"
#include "ZelAPIV8Handler.h"
#include "ZelCefJSBindingsRenderProcess.h"

#include <jsc/jsc.h>

#include <atomic>

namespace zel::web {
namespace {

constexpr const char *kZelKey = "zel";

// One counter serves all the extension objects of the process. An answer is offered to the object
// of each frame in the page, and unique ids keep it from meeting another frame's callback.
std::atomic<int32_t> next_callback_id_{0};
std::atomic<int> s_live{0};

bool isNonEmptyString(JSCValue *v) {
  if (!jsc_value_is_string(v)) return false;
  gchar *s = jsc_value_to_string(v);
  const bool filled = s && *s;
  g_free(s);
  return filled;
}

}  // namespace

ZelExtensionV8Handler::ZelExtensionV8Handler(BridgePage *browser, int64_t frame, JSCContext *context)
    : browser_(browser), frame_(frame), context_(context) {
  ++s_live;
}

ZelExtensionV8Handler::~ZelExtensionV8Handler() { --s_live; }

int ZelExtensionV8Handler::liveCount() { return s_live.load(); }

std::shared_ptr<ZelExtensionV8Handler> ZelExtensionV8Handler::create(BridgePage *browser, int64_t frame,
                                                                      JSCContext *context) {
  // weak_from_this in install needs an owning shared_ptr, so the handler is built first and
  // installed second; calling install from the constructor would give the page functions an empty
  // weak pointer.
  std::shared_ptr<ZelExtensionV8Handler> handler(new ZelExtensionV8Handler(browser, frame, context));
  handler->install();
  return handler;
}

void ZelExtensionV8Handler::install() {
  // Each function's checks; a call that fails them does nothing.
  auto named = [](const Args &a) { return a.size() >= 2 && isNonEmptyString(a[0]) && jsc_value_is_function(a[1]); };
  auto withFunction = [](const Args &a) { return !a.empty() && jsc_value_is_function(a[0]); };
  auto def = [this](const char *name, std::function<bool(const Args &)> check, void (ZelExtensionV8Handler::*send)(const Args &)) {
    // The closure may hold a bare this because it is stored in a member map and so goes with the
    // object.
    zelFunctionDefs_[name] = [this, check, send](const std::string &, JSCValue *, const Args &args, JSCValue **,
                                                 std::string &) {
      if (check(args)) (this->*send)(args);
    };
  };
  def("getDict", named, &ZelExtensionV8Handler::SendGetDictMessage);
  def("bindInlet", named, &ZelExtensionV8Handler::SendBindInletMessage);
  def("setDict", [](const Args &a) { return a.size() >= 2 && isNonEmptyString(a[0]) && jsc_value_is_object(a[1]); },
      &ZelExtensionV8Handler::SendSetDictMessage);
  def("outlet", [](const Args &a) { return !a.empty(); }, &ZelExtensionV8Handler::SendOutletMessage);
  // The first argument may be an empty string here, unlike the names that getDict, bindInlet and
  // setDict take.
  def("send", [](const Args &a) { return !a.empty() && jsc_value_is_string(a[0]); }, &ZelExtensionV8Handler::SendMessage);
  def("getZelVersion", withFunction, &ZelExtensionV8Handler::SendGetZelVersion);
  def("getDraggedFiles", withFunction, &ZelExtensionV8Handler::SendGetDraggedFilesMessage);
  def("getDroppedFiles", withFunction, &ZelExtensionV8Handler::SendGetDroppedFilesMessage);
  def("openFileDialog", withFunction, &ZelExtensionV8Handler::SendOpenFileDialogMessage);
  def("openFolderDialog", withFunction, &ZelExtensionV8Handler::SendOpenFolderDialogMessage);
  def("getTheme", withFunction, &ZelExtensionV8Handler::SendGetThemeMessage);
  def("onThemeChange", withFunction, &ZelExtensionV8Handler::SendOnThemeChangeMessage);

  JSCContext *context = context_.context();
  JSCValue *global = jsc_context_get_global_object(context);
  JSCValue *zel = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(global, kZelKey, zel);
  for (const auto &entry : zelFunctionDefs_) {
    // JavaScriptCore gets one function per table entry, and Execute later finds the entry again by
    // the same name.
    JSCValue *fn = CreateBridgeFunction(context, entry.first.c_str(), weak_from_this());
    jsc_value_object_set_property(zel, entry.first.c_str(), fn);
    g_object_unref(fn);
  }
  g_object_unref(zel);
  g_object_unref(global);
}

bool ZelExtensionV8Handler::Execute(const std::string &name, JSCValue *object, const Args &arguments,
                                    JSCValue **retval, std::string &exception) {
  auto it = zelFunctionDefs_.find(name);
  // An unknown name becomes an exception in the page, while a known name with unfit arguments
  // passes silently.
  if (it == zelFunctionDefs_.end()) exception = "Invalid method arguments";
  else it->second(name, object, arguments, retval, exception);
  return true;
}

void ZelExtensionV8Handler::sendNamed(const Args &args, const char *message) { registerAndSend(args, 1, message, true); }
void ZelExtensionV8Handler::sendId(const Args &args, const char *message) { registerAndSend(args, 0, message, false); }

// Keeps args[first] as the callback and whatever follows as extras. For getDict("a", cb, 7) first
// is 1: the registration holds cb and 7, and the message holds the id and "a". For getTheme(cb)
// first is 0 and the message holds the id alone.
void ZelExtensionV8Handler::registerAndSend(const Args &args, size_t first, const char *message, bool named) {
  JSCContext *current = jsc_context_get_current();
  if (!current) return;
  // fetch_add returns the value before the increment, so the first id is 0 and 0 is a valid id.
  const int32_t id = next_callback_id_.fetch_add(1);
  Registration r;
  r.context = GRef(current);
  for (size_t i = first; i < args.size(); ++i) r.values.emplace_back(args[i]);
  // Registered before the message is sent, so that an answer can find its callback however soon it
  // comes. The references keep the page values alive until the entry is erased.
  callbacks_.emplace(id, std::move(r));
  auto list = BridgeList::create();
  list->append(BridgeValue::integer(id));
  if (named) {
    gchar *s = jsc_value_to_string(args[0]);
    list->append(BridgeValue::string(s ? s : ""));
    g_free(s);
  }
  ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser_, message, *list);
}

void ZelExtensionV8Handler::SendSetDictMessage(const Args &args) {
  if (!jsc_context_get_current()) return;
  PageValueCuts cuts;
  auto list = BridgeList::create();
  gchar *s = jsc_value_to_string(args[0]);
  list->append(BridgeValue::string(s ? s : ""));
  g_free(s);
  // Conversion adds to cuts for values it had to cut; the message still goes out, and the warning
  // follows it.
  list->append(CefV8ValueToCefValue(args[1], &cuts));
  ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser_, msg::kSetDictCall, *list);
  if (cuts.count > 0) ZelAPIV8Handler::postWarning(browser_, "zel.setDict: a value nested too deeply or inside itself was sent as null");
}

void ZelExtensionV8Handler::sendValues(const Args &args, const char *message) {
  if (!jsc_context_get_current()) return;
  PageValueCuts cuts;
  auto list = BridgeList::create();
  // outlet(1, "a") becomes a list of two values in the same order, without an id, since no answer
  // is expected.
  for (JSCValue *a : args) list->append(CefV8ValueToCefValue(a, &cuts));
  ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser_, message, *list);
  if (cuts.count > 0)
    ZelAPIV8Handler::postWarning(browser_, std::string(message) + ": a value nested too deeply or inside itself was sent as null");
}

bool ZelExtensionV8Handler::OnProcessMessageReceived(BridgePage *browser, int64_t frame, const std::string &name,
                                                     const BridgeList &args) {
  (void)frame;
  if (name == msg::kV8Callback) return onCallback(args);
  if (name == msg::kRemoveV8Callback) {
    callbacks_.erase(args.get(0).getInt());
    // Reported as not handled even when an entry was erased.
    return false;
  }
  if (name == msg::kV8Message) return onPageCall(browser, args);
  return false;
}

// The list holds the callback id, a flag that ends the registration, then the answer's values. If
// getDict("a", cb, 7) got id 3, the answer [3, true, v] calls cb(v, 7) and erases entry 3; with
// false the entry stays for further answers.
bool ZelExtensionV8Handler::onCallback(const BridgeList &args) {
  const int32_t id = args.get(0).getInt();
  auto it = callbacks_.find(id);
  // An id unknown here is normal: it may belong to another frame's object or have been removed
  // already.
  if (it == callbacks_.end() || it->second.values.empty()) return false;
  // A copy: the callback may register or remove callbacks.
  const Registration r = it->second;
  std::vector<JSCValue *> values;
  for (size_t i = 2; i < args.size(); ++i) values.push_back(CefValueToCefV8Value(r.context.context(), args.get(i)));
  // The extra reference lets the loop after the call release converted and stored values alike.
  for (size_t i = 1; i < r.values.size(); ++i) values.push_back(static_cast<JSCValue *>(g_object_ref(r.values[i].get())));
  bool handled = false;
  if (JSCValue *result = CallPageFunction(r.values[0].value(), values, "zel callback")) {
    // Only a boolean true counts as handled; a truthy value such as 1 does not, nor does a
    // callback that threw.
    handled = jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
    g_object_unref(result);
  }
  for (JSCValue *v : values) g_object_unref(v);
  // Erased by id and not through the iterator, because the callback may have changed the map. This
  // also happens after a throw.
  if (args.get(1).getBool()) callbacks_.erase(id);
  return handled;
}

// The list holds a call id, the function's name, then its arguments. The return value says whether
// the function was found and called, not whether it succeeded.
bool ZelExtensionV8Handler::onPageCall(BridgePage *browser, const BridgeList &args) {
  // A page has one main frame and one extension object per frame: only the
  // main frame's answers, so the function runs once.
  if (!browser || browser->mainFrameId() != frame_) return false;
  // mainFrameContext returns a new reference, which the GRef takes over without adding another.
  GRef context(browser->mainFrameContext(), true);
  if (!context.get()) return false;
  JSCContext *ctx = context.context();
  const std::string name = args.get(1).getString();
  JSCValue *global = jsc_context_get_global_object(ctx);
  JSCValue *fn = jsc_value_object_get_property(global, name.c_str());
  const bool callable = fn && jsc_value_is_function(fn);
  if (fn) g_object_unref(fn);
  if (!callable) {
    g_object_unref(global);
    return false;
  }
  std::vector<JSCValue *> values;
  for (size_t i = 2; i < args.size(); ++i) values.push_back(CefValueToCefV8Value(ctx, args.get(i)));
  // Invoked as a method of the global object, so the function sees the window as its receiver,
  // which CallPageFunction would not give it.
  JSCValue *result = jsc_value_object_invoke_methodv(global, name.c_str(), static_cast<guint>(values.size()), values.data());
  if (JSCException *e = jsc_context_get_exception(ctx)) {
    LogPageSide("zel", "the page function " + name + " threw: " + PageExceptionText(e));
    jsc_context_clear_exception(ctx);
    if (result) g_object_unref(result);
    result = nullptr;
  }
  for (JSCValue *v : values) g_object_unref(v);
  g_object_unref(global);
  // A function that returned undefined or threw sends no reply; one that returned null does.
  if (result && !jsc_value_is_undefined(result)) {
    PageValueCuts cuts;
    auto reply = BridgeList::create();
    // The call id goes back unchanged so that the program can match the result to its request.
    reply->append(BridgeValue::integer(args.get(0).getInt()));
    reply->append(CefV8ValueToCefValue(result, &cuts));
    ZelCefJSBindingsRenderProcess::DoSendProcessMessage(browser, msg::kV8MessageReturnValue, *reply);
    if (cuts.count > 0) ZelAPIV8Handler::postWarning(browser, "zel: the page function's result was cut");
  }
  if (result) g_object_unref(result);
  return true;
}

}  // namespace zel::web
