/*
 * Turns calls from page script into handler calls and routes the program's messages to the objects
 * kept for each frame. A native function carries a box with its name and a weak handler pointer; a
 * call passes through callNative to the handler's Execute and comes back as a value or a thrown
 * exception. The bindings own the handlers in two maps keyed by frame id, filled and emptied
 * together, so dropping an entry ends the object unless a message walk still holds it. Messages in
 * both directions are checked against the message table before they go on.
 */
#include "ZelCefJSBindingsRenderProcess.h"

#include "web/common/bridge_messages.h"
#include "ZelAPIV8Handler.h"
#include "ZelExtensionV8Handler.h"

#include <jsc/jsc.h>

#include <cstdio>
#include <map>

namespace zel::web {

// ---- what the bridge objects share

GRef::GRef(void *object, bool take) : object_(object) {
  // With take set, the caller's own reference is adopted; otherwise one is added. Either way the
  // destructor gives back exactly one.
  if (object_ && !take) g_object_ref(object_);
}
GRef::GRef(const GRef &other) : object_(other.object_) {
  if (object_) g_object_ref(object_);
}
GRef &GRef::operator=(const GRef &other) {
  // The new object is referenced before the old one is let go, so assigning a GRef to itself
  // cannot drop the last reference halfway.
  if (other.object_) g_object_ref(other.object_);
  if (object_) g_object_unref(object_);
  object_ = other.object_;
  return *this;
}
GRef::~GRef() {
  if (object_) g_object_unref(object_);
}

std::string PageExceptionText(JSCException *exception) {
  if (!exception) return std::string();
  // The message belongs to the exception and is copied out; the text from jsc_exception_to_string
  // is a fresh allocation that must be freed.
  if (const char *message = jsc_exception_get_message(exception)) return message;
  gchar *text = jsc_exception_to_string(exception);
  std::string out = text ? text : "(an exception without a text)";
  g_free(text);
  return out;
}

void LogPageSide(const char *who, const std::string &text) {
  std::fprintf(stderr, "%s: %s\n", who, text.c_str());
}

namespace {

struct FunctionBox {
  std::string name;
  std::weak_ptr<BridgeV8Handler> handler;
};

JSCValue *callNative(GPtrArray *args, gpointer data) {
  auto *box = static_cast<FunctionBox *>(data);
  JSCContext *context = jsc_context_get_current();
  std::vector<JSCValue *> arguments;
  // The values stay owned by the argument array, so a handler that keeps one past the call must
  // take its own reference.
  for (guint i = 0; args && i < args->len; ++i) arguments.push_back(static_cast<JSCValue *>(args->pdata[i]));
  JSCValue *retval = nullptr;
  std::string exception;
  // A context that outlived its objects calls nothing.
  if (std::shared_ptr<BridgeV8Handler> handler = box->handler.lock())
    handler->Execute(box->name, nullptr, arguments, &retval, exception);
  if (!exception.empty()) jsc_context_throw(context, exception.c_str());
  // The returned reference passes to JavaScriptCore, so retval is not released here.
  return retval ? retval : jsc_value_new_undefined(context);
}

void freeBox(gpointer data) { delete static_cast<FunctionBox *>(data); }

}  // namespace

JSCValue *CreateBridgeFunction(JSCContext *context, const char *name, std::weak_ptr<BridgeV8Handler> handler) {
  // The function owns the box: JavaScriptCore runs freeBox when the function is destroyed, which
  // may be long after the handler is gone.
  auto *box = new FunctionBox{name, std::move(handler)};
  return jsc_value_new_function_variadic(context, name, G_CALLBACK(callNative), box, freeBox, JSC_TYPE_VALUE);
}

JSCValue *CallPageFunction(JSCValue *fn, const std::vector<JSCValue *> &arguments, const char *who) {
  JSCContext *context = jsc_value_get_context(fn);
  JSCValue *result = jsc_value_function_callv(fn, static_cast<guint>(arguments.size()),
                                              const_cast<JSCValue **>(arguments.data()));
  // The exception stays set on the context until it is cleared, and would then be taken for the
  // failure of a later call.
  if (JSCException *e = jsc_context_get_exception(context)) {
    LogPageSide(who, "a page function threw: " + PageExceptionText(e));
    jsc_context_clear_exception(context);
    if (result) g_object_unref(result);
    return nullptr;
  }
  return result;
}

std::string ZelAPIPreludeText() {
  std::string text;
  // Each line gets its newline back: the entries "a", "b", null give "a\nb\n". Just the first
  // prelude entry is read.
  for (const char *const *line = kPreludeTexts[0].lines; line && *line; ++line) {
    text += *line;
    text += '\n';
  }
  return text;
}

// ---- the bindings

struct ZelCefJSBindingsRenderProcess::Impl {
  template <class T>
  struct Entry {
    // Not owned; it serves for comparison by address, so the entry must be dropped before the page
    // is deleted.
    BridgePage *page;
    std::shared_ptr<T> object;
  };
  std::map<int64_t, Entry<ZelAPIV8Handler>> pageObjects;
  std::map<int64_t, Entry<ZelExtensionV8Handler>> extensionObjects;

  void release(int64_t frame) {
    pageObjects.erase(frame);
    extensionObjects.erase(frame);
  }
  void dropPage(BridgePage *page) {
    // erase returns the following iterator, which keeps the loop valid while entries go.
    for (auto it = pageObjects.begin(); it != pageObjects.end();)
      it = it->second.page == page ? pageObjects.erase(it) : std::next(it);
    for (auto it = extensionObjects.begin(); it != extensionObjects.end();)
      it = it->second.page == page ? extensionObjects.erase(it) : std::next(it);
  }
};

ZelCefJSBindingsRenderProcess::ZelCefJSBindingsRenderProcess() : impl_(std::make_unique<Impl>()) {}
ZelCefJSBindingsRenderProcess::~ZelCefJSBindingsRenderProcess() = default;

void ZelCefJSBindingsRenderProcess::OnContextCreated(BridgePage *browser, int64_t frame, JSCContext *context) {
  if (!context) return;
  // A new main-frame document ends the page's old document and every frame
  // inside it; otherwise only this frame's old pair goes.
  if (browser && browser->mainFrameId() == frame) impl_->dropPage(browser);
  else impl_->release(frame);
  impl_->pageObjects[frame] = {browser, ZelAPIV8Handler::create(browser, frame, context)};
  impl_->extensionObjects[frame] = {browser, ZelExtensionV8Handler::create(browser, frame, context)};
}

void ZelCefJSBindingsRenderProcess::OnContextReleased(BridgePage *browser, int64_t frame, JSCContext *context) {
  (void)browser;
  (void)context;
  // The frame id alone decides, so callers may pass null for the page and the context.
  impl_->release(frame);
}

void ZelCefJSBindingsRenderProcess::OnPageDestroyed(BridgePage *browser) { impl_->dropPage(browser); }

size_t ZelCefJSBindingsRenderProcess::contextCount() const { return impl_->pageObjects.size(); }

bool ZelCefJSBindingsRenderProcess::OnProcessMessageReceived(BridgePage *browser, int64_t frame, int source_process,
                                                             const char *name, GVariant *parameters) {
  (void)source_process;
  std::string why;
  const BridgeMessage m = DecodeBridgeMessage(name, parameters, BridgeDirection::ToRenderer, &why);
  // A null row means the message was refused, and why holds the reason; args is read only past
  // this point.
  if (!m.row) {
    LogPageSide("ZelCefJSBindingsRenderProcess", std::string("dropped the message \"") + (name ? name : "") +
                                                     "\": " + why);
    return false;
  }
  // Copies: an object may make or end contexts while it handles the
  // message, and the objects it holds stay alive until the walk is done.
  std::vector<std::shared_ptr<ZelAPIV8Handler>> pages;
  for (auto &e : impl_->pageObjects)
    if (e.second.page == browser) pages.push_back(e.second.object);
  std::vector<std::shared_ptr<ZelExtensionV8Handler>> extensions;
  for (auto &e : impl_->extensionObjects)
    if (e.second.page == browser) extensions.push_back(e.second.object);
  bool handled = false;
  // The call stands to the left of ||, so a message already handled still reaches the remaining
  // objects.
  for (auto &p : pages) handled = p->OnProcessMessageReceived(browser, frame, m.row->name, *m.args) || handled;
  for (auto &x : extensions) handled = x->OnProcessMessageReceived(browser, frame, m.row->name, *m.args) || handled;
  return handled;
}

void ZelCefJSBindingsRenderProcess::DoSendProcessMessage(BridgePage *browser, const char *name,
                                                         const BridgeList &args) {
  if (!browser) return;
  const BridgeMessageRow *row = FindBridgeMessage(name ? name : "");
  if (!row || row->direction != BridgeDirection::ToBrowser || !BridgeMessageFits(*row, args)) {
    LogPageSide("DoSendProcessMessage", std::string("a malformed \"") + (name ? name : "") + "\" was not sent");
    return;
  }
  browser->sendToBrowser(name, args);
}

}  // namespace zel::web
