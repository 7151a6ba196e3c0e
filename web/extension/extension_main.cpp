// The page side of the browser, loaded by WebKit into each web process: it
// keeps one bridge page per WebKit page and hands the bindings every new
// script context of the default world and every message from the program.

#include "web/common/bridge_messages.h"
#include "ZelCefJSBindingsRenderProcess.h"

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <memory>
#include <string>

namespace zel::web {
namespace {

std::string g_programVersion;
// For the life of the process.
ZelCefJSBindingsRenderProcess *g_bindings = nullptr;

// Holds the WebKit page without a reference. Its life is tied to the page by the weak reference
// set in bridgeFor, which removes the bridge when the page goes.
class WebKitBridgePage : public BridgePage {
 public:
  explicit WebKitBridgePage(WebKitWebPage *page) : page_(page) {}
  void sendToBrowser(const std::string &name, const BridgeList &args) override {
    if (!webkit_web_page_get_main_frame(page_)) return;
    WebKitUserMessage *message = webkit_user_message_new(name.c_str(), BridgeMessageArgumentsToGVariant(args));
    // No completion callback is given, so any answer arrives as a separate message through
    // onUserMessage.
    webkit_web_page_send_message_to_view(page_, message, nullptr, nullptr, nullptr);
  }
  int64_t mainFrameId() override {
    WebKitFrame *main = webkit_web_page_get_main_frame(page_);
    // Without a main frame the id is -1, which callers compare with real frame ids.
    return main ? static_cast<int64_t>(webkit_frame_get_id(main)) : -1;
  }
  JSCContext *mainFrameContext() override {
    WebKitFrame *main = webkit_web_page_get_main_frame(page_);
    return main ? webkit_frame_get_js_context(main) : nullptr;
  }

 private:
  WebKitWebPage *page_;
};

std::map<WebKitWebPage *, std::unique_ptr<WebKitBridgePage>> &pages() {
  static std::map<WebKitWebPage *, std::unique_ptr<WebKitBridgePage>> all;
  return all;
}

// The page is already being disposed of here, so its pointer serves as a map key and must not be
// used as an object.
void onPageGone(gpointer, GObject *gone) {
  auto it = pages().find(reinterpret_cast<WebKitWebPage *>(gone));
  if (it == pages().end()) return;
  // The bindings compare entries by the bridge's address, so they drop theirs before the bridge is
  // deleted.
  g_bindings->OnPageDestroyed(it->second.get());
  pages().erase(it);
}

gboolean onUserMessage(WebKitWebPage *page, WebKitUserMessage *message, gpointer data) {
  auto *bridge = static_cast<WebKitBridgePage *>(data);
  (void)page;
  return g_bindings->OnProcessMessageReceived(bridge, bridge->mainFrameId(), 0, webkit_user_message_get_name(message),
                                              webkit_user_message_get_parameters(message))
             ? TRUE
             : FALSE;
}

// Finds or makes the page's bridge. Both page creation and a cleared window object come here, and
// whichever is first sets up the weak reference and the signal; later calls return the same
// bridge, so neither is added twice.
WebKitBridgePage *bridgeFor(WebKitWebPage *page) {
  auto it = pages().find(page);
  if (it != pages().end()) return it->second.get();
  auto *bridge = new WebKitBridgePage(page);
  pages()[page].reset(bridge);
  g_object_weak_ref(G_OBJECT(page), onPageGone, nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(onUserMessage), bridge);
  return bridge;
}

void onPageCreated(WebKitWebExtension *, WebKitWebPage *page, gpointer) { bridgeFor(page); }

constexpr const char *kWatchKey = "zel-bridge-frame-watch";

// A frame that goes ends its context; the id travels in the pointer.
void onFrameGone(gpointer data, GObject *) {
  // The bindings release by id alone, so the null page and context do no harm.
  g_bindings->OnContextReleased(nullptr, static_cast<int64_t>(reinterpret_cast<guintptr>(data)), nullptr);
}

void onWindowObjectCleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame, gpointer) {
  WebKitBridgePage *bridge = bridgeFor(page);
  const guint64 id = webkit_frame_get_id(frame);
  // The signal comes again for each new document in the same frame. The mark on the frame keeps
  // the weak reference to one, so onFrameGone runs once per frame.
  if (!g_object_get_data(G_OBJECT(frame), kWatchKey)) {
    g_object_set_data(G_OBJECT(frame), kWatchKey, GINT_TO_POINTER(1));
    g_object_weak_ref(G_OBJECT(frame), onFrameGone, reinterpret_cast<gpointer>(static_cast<guintptr>(id)));
  }
  JSCContext *context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_bindings->OnContextCreated(bridge, static_cast<int64_t>(id), context);
  // The getter returned a new reference, which is given back here; the bridge objects hold
  // references of their own.
  if (context) g_object_unref(context);
}

}  // namespace
}  // namespace zel::web

// WebKit looks this entry point up by name in the loaded module, hence the C linkage and the
// default visibility.
extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension *extension, const GVariant *data) {
  using namespace zel::web;
  if (data && g_variant_is_of_type(const_cast<GVariant *>(data), G_VARIANT_TYPE_STRING))
    g_programVersion = g_variant_get_string(const_cast<GVariant *>(data), nullptr);
  // A repeated call keeps the existing bindings and does not connect the signals a second time.
  if (g_bindings) return;
  // Made before the signals are connected, because their handlers use g_bindings without a null
  // check.
  g_bindings = new ZelCefJSBindingsRenderProcess();
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared),
                   nullptr);
}
