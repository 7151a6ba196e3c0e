// The browser engine module over WebKitGTK: the only code of the program
// that touches GTK and WebKit. libzel opens it by its absolute path and
// reaches it through the table of web/common/engine_table.h; nothing here
// knows libzel beyond that table.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "web/common/engine_table.h"

namespace {

const ZelWebHost *g_host = nullptr;
WebKitWebContext *g_context = nullptr;
WebKitSettings *g_settings = nullptr;
std::vector<std::string> g_schemes;
std::set<WebKitWebView *> g_views;
std::set<GtkWidget *> g_windows;
std::string g_logFile;
int g_contextsMade = 0;
bool g_releaseWanted = false;
int g_display = -1;  // not checked yet

// WebKit writes no log file: this one holds the layer's own lines.
void logLine(const char *fmt, ...) {
  if (g_logFile.empty()) return;
  FILE *f = std::fopen(g_logFile.c_str(), "a");
  if (!f) return;
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::fprintf(f, "[%s] ", stamp);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
  std::fputc('\n', f);
  std::fclose(f);
}

bool isOurScheme(const char *uri) {
  if (!uri) return false;
  const char *colon = std::strchr(uri, ':');
  if (!colon) return false;
  const std::string scheme(uri, static_cast<size_t>(colon - uri));
  for (const std::string &s : g_schemes)
    if (g_ascii_strcasecmp(s.c_str(), scheme.c_str()) == 0) return true;
  return false;
}

void onSchemeRequest(WebKitURISchemeRequest *request, gpointer) {
  WebKitWebView *view = webkit_uri_scheme_request_get_web_view(request);
  const char *uri = webkit_uri_scheme_request_get_uri(request);
  const bool handled = g_host && g_host->scheme_request &&
                       g_views.count(view) && g_host->scheme_request(view, uri) != 0;
  if (!handled) {
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream *empty = g_memory_input_stream_new();
  webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
  g_object_unref(empty);
}

// A followed link, a sent form or a script navigation of a user's gesture
// would replace the page by the empty answer: the owner gets the URL here
// and the page stays. Frames and other loads go to the scheme handler.
gboolean onDecidePolicy(WebKitWebView *view, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction *action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!isOurScheme(uri)) return FALSE;
  const bool followed = webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER ||
                        webkit_navigation_action_is_user_gesture(action);
  if (!followed) return FALSE;
  if (g_host && g_host->scheme_navigation) g_host->scheme_navigation(view, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void releaseNow() {
  if (g_settings) g_object_unref(g_settings);
  g_settings = nullptr;
  if (g_context) g_object_unref(g_context);
  g_context = nullptr;
  g_releaseWanted = false;
  logLine("web context released");
}

int displayCheck() {
  if (g_display < 0) g_display = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  return g_display;
}

int createContext(const ZelWebSettings *s) {
  if (g_context) return 0;
  if (!s || displayCheck() != 1) return -1;
  const std::string cache = s->cache_folder ? s->cache_folder : "";
  if (cache.empty() || g_mkdir_with_parents(cache.c_str(), 0700) != 0) return -1;
  g_logFile = s->log_file ? s->log_file : "";

  // Read by WebKit when its first context is made, on this (the main)
  // thread; a value from the user's environment is never kept.
  if (s->remote_debugging_port > 0 && s->remote_debugging_port <= 65535) {
    const std::string address = "127.0.0.1:" + std::to_string(s->remote_debugging_port);
    setenv("WEBKIT_INSPECTOR_SERVER", address.c_str(), 1);
  } else {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
  }

  WebKitWebsiteDataManager *data = webkit_website_data_manager_new(
      "base-data-directory", cache.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext *context = data ? webkit_web_context_new_with_website_data_manager(data) : nullptr;
  if (!context) {
    if (data) g_object_unref(data);
    logLine("web context could not be made");
    return -1;
  }
  g_context = context;
  ++g_contextsMade;

  bool mediaStream = false, fileAccess = false;
  std::string proxy;
  static const char kProxy[] = "--proxy-server=";
  for (int i = 0; i < s->switch_count; ++i) {
    const char *sw = s->switches[i];
    if (!sw) continue;
    if (std::strcmp(sw, "enable-media-stream") == 0) mediaStream = true;
    else if (std::strcmp(sw, "allow-file-access-from-files") == 0) fileAccess = true;
    else if (std::strncmp(sw, kProxy, sizeof kProxy - 1) == 0) proxy = sw + sizeof kProxy - 1;
  }
  if (!proxy.empty()) {
    WebKitNetworkProxySettings *ps = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, ps);
    webkit_network_proxy_settings_free(ps);
  }
  g_object_unref(data);
  // WebKit grants file access from file URLs to documents of file origin only.
  g_settings = webkit_settings_new_with_settings(
      "enable-media-stream", mediaStream ? TRUE : FALSE,
      "allow-file-access-from-file-urls", fileAccess ? TRUE : FALSE,
      "enable-developer-extras", s->remote_debugging_port > 0 ? TRUE : FALSE, nullptr);

  if (s->extension_folder && *s->extension_folder) {
    webkit_web_context_set_web_extensions_directory(context, s->extension_folder);
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new_string(s->extension_data ? s->extension_data : ""));
  }
  g_schemes.clear();
  for (int i = 0; i < s->scheme_count; ++i) {
    if (!s->schemes[i]) continue;
    g_schemes.emplace_back(s->schemes[i]);
    webkit_web_context_register_uri_scheme(context, s->schemes[i], onSchemeRequest, nullptr, nullptr);
  }
  logLine("ZelBrowserEngine: web context made, WebKitGTK %u.%u.%u, remote debugging %s", webkit_get_major_version(),
          webkit_get_minor_version(), webkit_get_micro_version(),
          s->remote_debugging_port > 0 ? ("on 127.0.0.1:" + std::to_string(s->remote_debugging_port)).c_str() : "off");
  return 0;
}

void releaseContext() {
  if (!g_context) return;
  if (g_views.empty()) releaseNow();
  else g_releaseWanted = true;
}

int pump(int max) {
  int n = 0;
  while (n < max && g_main_context_pending(nullptr)) {
    g_main_context_iteration(nullptr, FALSE);
    ++n;
  }
  return n;
}

int contextsMade() { return g_contextsMade; }

void *openView(const char *uri, int width, int height) {
  if (!g_context || !g_settings) return nullptr;
  GtkWidget *window = gtk_offscreen_window_new();
  GtkWidget *widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context, "settings", g_settings, nullptr));
  WebKitWebView *view = WEBKIT_WEB_VIEW(widget);
  gtk_widget_set_size_request(widget, width > 0 ? width : 300, height > 0 ? height : 200);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_show_all(window);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_object_set_data(G_OBJECT(view), "zel-window", window);
  g_views.insert(view);
  g_windows.insert(window);
  if (uri && *uri) webkit_web_view_load_uri(view, uri);
  return view;
}

void closeView(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!g_views.erase(view)) return;
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  g_windows.erase(window);
  gtk_widget_destroy(window);
  if (g_views.empty() && g_releaseWanted) releaseNow();
}

int viewCount() { return static_cast<int>(g_views.size()); }

char *viewUri(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!g_views.count(view)) return nullptr;
  const char *uri = webkit_web_view_get_uri(view);
  return uri ? strdup(uri) : nullptr;
}

int viewLoading(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  return g_views.count(view) && webkit_web_view_is_loading(view) ? 1 : 0;
}

void runScript(void *v, const char *script) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!g_views.count(view) || !script) return;
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zel_web_engine_entry(const ZelWebHost *host,
                                                                           ZelWebEngine *engine) {
  if (!engine || engine->version != ZEL_WEB_ENGINE_TABLE_VERSION) return -1;
  g_host = host;
  engine->display_check = displayCheck;
  engine->create_context = createContext;
  engine->release_context = releaseContext;
  engine->pump = pump;
  engine->contexts_made = contextsMade;
  engine->open_view = openView;
  engine->close_view = closeView;
  engine->view_count = viewCount;
  engine->view_uri = viewUri;
  engine->view_loading = viewLoading;
  engine->run_script = runScript;
  return 0;
}
