// A WebKit view whose web processes load the built web extension, with the
// program's side of the bridge played by the caller: every message from the
// page is recorded, and queries are answered as the program would answer
// an "outlet" request. Needs an X display (gtk_init_check). Header only, for
// the tests and the bridge's benchmark.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "web/common/BridgeValue.h"
#include "web/common/bridge_messages.h"

namespace zel::web::test {

struct ReceivedMessage {
  std::string name;
  BridgeList args;
  bool fits = false;  // checked against the message table
};

class ExtensionView {
 public:
  ExtensionView() {
    context_ = webkit_web_context_new_ephemeral();
    webkit_web_context_set_web_extensions_directory(context_, ZEL_WEB_EXTENSIONS_DIR);
    webkit_web_context_set_web_extensions_initialization_user_data(context_, g_variant_new_string("test"));
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    WebKitSettings *settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(onMessage), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoad), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onTerminated), this);
  }
  ~ExtensionView() {
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
    g_object_unref(context_);
    pump(50);
  }
  ExtensionView(const ExtensionView &) = delete;
  ExtensionView &operator=(const ExtensionView &) = delete;

  // Loads the page and waits for its load to finish.
  bool load(const std::string &html) {
    loaded_ = false;
    webkit_web_view_load_html(view_, html.c_str(), "http://bridge.test/");
    return waitFor([&] { return loaded_; }, 10000);
  }

  // The script's value in the main frame's page world: objects as JSON,
  // "throws: ..." for an exception.
  std::string evaluate(const std::string &script, int timeoutMs = 5000) {
    struct Result {
      bool done = false;
      std::string text;
    } result;
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject *object, GAsyncResult *res, gpointer data) {
          auto *r = static_cast<Result *>(data);
          GError *error = nullptr;
          JSCValue *v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), res, &error);
          if (error) {
            r->text = std::string("throws: ") + error->message;
            g_error_free(error);
          } else if (v) {
            char *s = jsc_value_is_object(v) && !jsc_value_is_function(v) ? jsc_value_to_json(v, 0)
                                                                           : jsc_value_to_string(v);
            r->text = s ? s : "";
            g_free(s);
          }
          if (v) g_object_unref(v);
          r->done = true;
        },
        &result);
    waitFor([&] { return result.done; }, timeoutMs);
    return result.done ? result.text : "(no answer)";
  }

  // A message to the page, with its arguments in the table's form, or
  // with parameters exactly as given (taken).
  void send(const char *name, const BridgeList &args) { sendParameters(name, BridgeMessageArgumentsToGVariant(args)); }
  void sendParameters(const char *name, GVariant *parameters) {
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
  }

  bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  static void pump(int rounds) {
    for (int i = 0; i < rounds; ++i)
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
  }

  // Messages of a name received so far.
  std::vector<ReceivedMessage> named(const std::string &name) const {
    std::vector<ReceivedMessage> out;
    for (const ReceivedMessage &m : received)
      if (m.name == name) out.push_back(m);
    return out;
  }

  WebKitWebView *view() const { return view_; }
  std::vector<ReceivedMessage> received;
  // Answers every query as the program answers "outlet": success, null.
  bool answerQueries = true;
  bool terminated = false;

 private:
  static gboolean onMessage(WebKitWebView *, WebKitUserMessage *message, gpointer data) {
    auto *self = static_cast<ExtensionView *>(data);
    ReceivedMessage m;
    m.name = webkit_user_message_get_name(message);
    const BridgeMessage decoded = DecodeBridgeMessage(m.name.c_str(), webkit_user_message_get_parameters(message),
                                                      BridgeDirection::ToBrowser);
    m.fits = decoded.row != nullptr;
    if (decoded.args) m.args = *decoded.args;
    self->received.push_back(m);
    if (self->answerQueries && m.fits && m.name == msg::kSendQueryToBrowser) {
      BridgeList reply;
      reply.append(m.args.get(0));
      reply.append(BridgeValue::boolean(true));
      reply.append(BridgeValue::null());
      self->send(msg::kSendQueryToRenderer, reply);
    }
    return TRUE;
  }
  static void onLoad(WebKitWebView *, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<ExtensionView *>(data)->loaded_ = true;
  }
  static void onTerminated(WebKitWebView *, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<ExtensionView *>(data)->terminated = true;
  }

  WebKitWebContext *context_ = nullptr;
  WebKitWebView *view_ = nullptr;
  GtkWidget *window_ = nullptr;
  bool loaded_ = false;
};

}  // namespace zel::web::test
