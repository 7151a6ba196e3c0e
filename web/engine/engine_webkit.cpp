// The browser engine module over WebKitGTK: the only code of the program
// that touches GTK and WebKit. libzel opens it by its absolute path and
// reaches it through the table of web/common/engine_table.h; nothing here
// knows libzel beyond that table.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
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
      "enable-developer-extras", s->remote_debugging_port > 0 ? TRUE : FALSE,
      // window.open reaches the client, which loads the address in place.
      "javascript-can-open-windows-automatically", TRUE, nullptr);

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

gboolean announceClosed(gpointer v) {
  if (g_host && g_host->view_closed) g_host->view_closed(v);
  // Held until here, so no new view takes the address before the host hears.
  g_object_unref(v);
  return G_SOURCE_REMOVE;
}

void closeView(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!g_views.erase(view)) return;
  const bool client = g_object_get_data(G_OBJECT(view), "zel-client") != nullptr;
  g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &g_host);
  g_signal_handlers_disconnect_matched(webkit_web_view_get_find_controller(view), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                       nullptr, &g_host);
  if (client) g_object_ref(view);
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  g_windows.erase(window);
  gtk_widget_destroy(window);
  // The handle is only compared from here on, never used.
  if (client) g_idle_add(announceClosed, view);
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


// ---- views of the browser client: every signal goes to the host with the
// view as its handle. Handlers carry &g_host as their data, so that closing
// disconnects them all at once.

WebKitWebView *known(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  return g_views.count(view) ? view : nullptr;
}

int mainResourceStatus(WebKitWebView *view) {
  WebKitWebResource *resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse *response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

void reportLoadingState(WebKitWebView *view) {
  if (g_host && g_host->view_loading_state)
    g_host->view_loading_state(view, webkit_web_view_is_loading(view) ? 1 : 0,
                               webkit_web_view_can_go_back(view) ? 1 : 0, webkit_web_view_can_go_forward(view) ? 1 : 0);
}

void onLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer) {
  if (!g_host) return;
  if (event == WEBKIT_LOAD_STARTED) {
    if (g_host->view_load) g_host->view_load(view, ZEL_WEB_LOAD_STARTED, 0);
    reportLoadingState(view);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    if (g_object_get_data(G_OBJECT(view), "zel-failed")) {
      g_object_set_data(G_OBJECT(view), "zel-failed", nullptr);
    } else if (g_host->view_load) {
      g_host->view_load(view, ZEL_WEB_LOAD_FINISHED, mainResourceStatus(view));
    }
    reportLoadingState(view);
  }
}

gboolean onLoadFailed(WebKitWebView *view, WebKitLoadEvent, gchar *, GError *, gpointer) {
  g_object_set_data(G_OBJECT(view), "zel-failed", GINT_TO_POINTER(1));
  if (g_host && g_host->view_load) g_host->view_load(view, ZEL_WEB_LOAD_FAILED, mainResourceStatus(view));
  return FALSE;
}

void onUri(WebKitWebView *view, GParamSpec *, gpointer) {
  const char *uri = webkit_web_view_get_uri(view);
  if (g_host && g_host->view_address) g_host->view_address(view, uri ? uri : "");
}

void onTitle(WebKitWebView *view, GParamSpec *, gpointer) {
  const char *title = webkit_web_view_get_title(view);
  if (g_host && g_host->view_title) g_host->view_title(view, title ? title : "");
}

gboolean onFocusIn(GtkWidget *widget, GdkEvent *, gpointer) {
  if (g_host && g_host->view_focus) g_host->view_focus(widget);
  return FALSE;
}

void onMouseTarget(WebKitWebView *view, WebKitHitTestResult *hit, guint, gpointer) {
  if (!g_object_get_data(G_OBJECT(view), "zel-offscreen") || !g_host || !g_host->view_cursor) return;
  int cursor = ZEL_WEB_CURSOR_NORMAL;
  if (webkit_hit_test_result_context_is_link(hit)) cursor = ZEL_WEB_CURSOR_HAND;
  else if (webkit_hit_test_result_context_is_editable(hit)) cursor = ZEL_WEB_CURSOR_TEXT;
  g_host->view_cursor(view, cursor);
}

void onTerminated(WebKitWebView *view, WebKitWebProcessTerminationReason reason, gpointer) {
  int r = ZEL_WEB_TERMINATED_CRASHED;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) r = ZEL_WEB_TERMINATED_MEMORY;
  else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) r = ZEL_WEB_TERMINATED_KILLED;
  if (g_host && g_host->view_terminated) g_host->view_terminated(view, r);
}

gboolean onScriptDialog(WebKitWebView *view, WebKitScriptDialog *dialog, gpointer) {
  if (!g_host || !g_host->view_dialog) return FALSE;
  int type = ZEL_WEB_DIALOG_OTHER;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: type = ZEL_WEB_DIALOG_ALERT; break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: type = ZEL_WEB_DIALOG_CONFIRM; break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: type = ZEL_WEB_DIALOG_PROMPT; break;
    default: break;
  }
  const char *message = webkit_script_dialog_get_message(dialog);
  const char *dflt = type == ZEL_WEB_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : "";
  const int answer = g_host->view_dialog(view, type, message ? message : "", dflt ? dflt : "");
  if (answer < 0) return FALSE;
  if (type == ZEL_WEB_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, answer == 1);
  return TRUE;
}

// No second view: the host loads the address in this one.
GtkWidget *onCreate(WebKitWebView *view, WebKitNavigationAction *action, gpointer) {
  WebKitURIRequest *request = webkit_navigation_action_get_request(action);
  const char *uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (g_host && g_host->view_popup) g_host->view_popup(view, uri ? uri : "");
  return nullptr;
}

gboolean onUserMessage(WebKitWebView *view, WebKitUserMessage *message, gpointer) {
  if (!g_host || !g_host->view_message) return FALSE;
  const char *name = webkit_user_message_get_name(message);
  GVariant *parameters = webkit_user_message_get_parameters(message);
  return g_host->view_message(view, name ? name : "", parameters) ? TRUE : FALSE;
}

void onDragData(GtkWidget *widget, GdkDragContext *, gint, gint, GtkSelectionData *data, guint, guint, gpointer) {
  if (!g_host || !g_host->view_files || !data) return;
  gchar **uris = gtk_selection_data_get_uris(data);
  if (!uris) return;  // text, not files: nothing recorded
  std::vector<std::string> paths;
  for (gchar **u = uris; *u; ++u) {
    gchar *path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path) paths.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  std::vector<const char *> texts;
  for (const std::string &p : paths) texts.push_back(p.c_str());
  if (!texts.empty()) g_host->view_files(widget, texts.data(), static_cast<int>(texts.size()));
}

// A search that was ended reports nothing more.
bool searching(WebKitWebView *view) { return g_object_get_data(G_OBJECT(view), "zel-find-text") != nullptr; }

void onFound(WebKitFindController *finder, guint matches, gpointer) {
  WebKitWebView *view = webkit_find_controller_get_web_view(finder);
  if (!searching(view)) return;
  if (g_host && g_host->view_found) g_host->view_found(view, static_cast<int>(matches));
}

void onNotFound(WebKitFindController *finder, gpointer) {
  WebKitWebView *view = webkit_find_controller_get_web_view(finder);
  if (!searching(view)) return;
  if (g_host && g_host->view_found) g_host->view_found(view, 0);
}

// WebKit's menu would open a real popup window outside the component.
gboolean noContextMenu(WebKitWebView *, WebKitContextMenu *, GdkEvent *, WebKitHitTestResult *, gpointer) {
  return TRUE;
}

gboolean announceCreated(gpointer v) {
  if (known(v) && g_host && g_host->view_created) g_host->view_created(v);
  return G_SOURCE_REMOVE;
}

void *createView(const ZelWebViewParams *p) {
  if (!g_context || !g_settings || !p) return nullptr;
  const int width = p->width > 0 ? p->width : 360, height = p->height > 0 ? p->height : 240;
  GtkWidget *window = p->offscreen ? gtk_offscreen_window_new() : gtk_plug_new(0);
  GtkWidget *widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context, "settings", g_settings, nullptr));
  WebKitWebView *view = WEBKIT_WEB_VIEW(widget);
  GdkRGBA background;
  background.red = ((p->background >> 16) & 0xff) / 255.0;
  background.green = ((p->background >> 8) & 0xff) / 255.0;
  background.blue = (p->background & 0xff) / 255.0;
  background.alpha = ((p->background >> 24) & 0xff) / 255.0;
  webkit_web_view_set_background_color(view, &background);
  // The client shows no tooltips.
  gtk_widget_set_has_tooltip(widget, FALSE);
  gtk_widget_set_size_request(widget, width, height);
  gtk_container_add(GTK_CONTAINER(window), widget);
  if (!p->offscreen) gtk_window_move(GTK_WINDOW(window), p->x, p->y);
  gtk_widget_show_all(window);
  g_object_set_data(G_OBJECT(view), "zel-window", window);
  g_object_set_data(G_OBJECT(view), "zel-client", GINT_TO_POINTER(1));
  if (p->offscreen) g_object_set_data(G_OBJECT(view), "zel-offscreen", GINT_TO_POINTER(1));
  g_object_set_data(G_OBJECT(view), "zel-x", GINT_TO_POINTER(p->x));
  g_object_set_data(G_OBJECT(view), "zel-y", GINT_TO_POINTER(p->y));
  void *tag = &g_host;
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), tag);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), tag);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), tag);
  g_signal_connect(view, "notify::uri", G_CALLBACK(onUri), tag);
  g_signal_connect(view, "notify::title", G_CALLBACK(onTitle), tag);
  g_signal_connect(view, "focus-in-event", G_CALLBACK(onFocusIn), tag);
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(onMouseTarget), tag);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), tag);
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), tag);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), tag);
  g_signal_connect(view, "user-message-received", G_CALLBACK(onUserMessage), tag);
  if (!p->offscreen) g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragData), tag);
  else g_signal_connect(view, "context-menu", G_CALLBACK(noContextMenu), tag);
  WebKitFindController *finder = webkit_web_view_get_find_controller(view);
  g_signal_connect(finder, "found-text", G_CALLBACK(onFound), tag);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(onNotFound), tag);
  g_object_set_data(G_OBJECT(view), "zel-finder", finder);
  g_views.insert(view);
  g_windows.insert(window);
  if (p->uri && *p->uri) webkit_web_view_load_uri(view, p->uri);
  g_idle_add(announceCreated, view);
  return view;
}

int viewInfo(void *v, ZelWebViewInfo *info) {
  WebKitWebView *view = known(v);
  if (!view || !info) return -1;
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  info->offscreen = g_object_get_data(G_OBJECT(view), "zel-offscreen") ? 1 : 0;
  GdkRGBA c;
  webkit_web_view_get_background_color(view, &c);
  const auto byte = [](double d) { return static_cast<unsigned int>(d * 255.0 + 0.5) & 0xff; };
  info->background = (byte(c.alpha) << 24) | (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
  info->x = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "zel-x"));
  info->y = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "zel-y"));
  gtk_widget_get_size_request(GTK_WIDGET(view), &info->width, &info->height);
  info->window_id = !info->offscreen && window ? static_cast<unsigned long>(gtk_plug_get_id(GTK_PLUG(window))) : 0;
  return 0;
}

void loadUri(void *v, const char *uri) {
  if (WebKitWebView *view = known(v)) webkit_web_view_load_uri(view, uri ? uri : "");
}
void goBack(void *v) {
  if (WebKitWebView *view = known(v)) webkit_web_view_go_back(view);
}
void goForward(void *v) {
  if (WebKitWebView *view = known(v)) webkit_web_view_go_forward(view);
}
void reloadView(void *v) {
  if (WebKitWebView *view = known(v)) webkit_web_view_reload(view);
}
int canGoBack(void *v) {
  WebKitWebView *view = known(v);
  return view && webkit_web_view_can_go_back(view) ? 1 : 0;
}
int canGoForward(void *v) {
  WebKitWebView *view = known(v);
  return view && webkit_web_view_can_go_forward(view) ? 1 : 0;
}

void findText(void *v, const char *text, int forward, int matchCase, int findNext) {
  WebKitWebView *view = known(v);
  if (!view) return;
  WebKitFindController *finder = webkit_web_view_get_find_controller(view);
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder);
    g_object_set_data_full(G_OBJECT(view), "zel-find-text", nullptr, g_free);
    return;
  }
  const char *last = static_cast<const char *>(g_object_get_data(G_OBJECT(view), "zel-find-text"));
  if (findNext && last && std::strcmp(last, text) == 0) {
    if (forward) webkit_find_controller_search_next(finder);
    else webkit_find_controller_search_previous(finder);
    return;
  }
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!matchCase) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  if (!forward) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  g_object_set_data_full(G_OBJECT(view), "zel-find-text", g_strdup(text), g_free);
  webkit_find_controller_search(finder, text, options, G_MAXUINT);
  webkit_find_controller_count_matches(finder, text, options, G_MAXUINT);
}

void editCommand(void *v, const char *command) {
  if (WebKitWebView *view = known(v)) {
    if (command && *command) webkit_web_view_execute_editing_command(view, command);
  }
}

int sendMessage(void *v, const char *name, void *parameters) {
  WebKitWebView *view = known(v);
  auto *g = static_cast<GVariant *>(parameters);
  if (!view || !name) {
    if (g) g_variant_unref(g_variant_ref_sink(g));
    return -1;
  }
  WebKitUserMessage *message = webkit_user_message_new(name, g);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return 0;
}

void terminateView(void *v) {
  if (WebKitWebView *view = known(v)) webkit_web_view_terminate_web_process(view);
}

struct Answer {
  bool done = false;
  char *text = nullptr;
};

void onEvaluated(GObject *source, GAsyncResult *result, gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value) {
    gchar *text = jsc_value_to_string(value);
    answer->text = text ? strdup(text) : nullptr;
    g_free(text);
    g_object_unref(value);
  }
  answer->done = true;
}

char *evaluate(void *v, const char *script, int timeoutMs) {
  WebKitWebView *view = known(v);
  if (!view || !script) return nullptr;
  auto *answer = new Answer();
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, onEvaluated, answer);
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
  while (!answer->done && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  char *text = answer->text;
  // An answer that comes too late lands in a record nobody frees: rare, and
  // safer than freeing what the callback still writes.
  if (answer->done) delete answer;
  return text;
}

char *clipboardText() {
  gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  char *copy = text ? strdup(text) : nullptr;
  g_free(text);
  return copy;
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
  engine->create_view = createView;
  engine->view_info = viewInfo;
  engine->load_uri = loadUri;
  engine->go_back = goBack;
  engine->go_forward = goForward;
  engine->reload = reloadView;
  engine->can_go_back = canGoBack;
  engine->can_go_forward = canGoForward;
  engine->find = findText;
  engine->edit = editCommand;
  engine->send_message = sendMessage;
  engine->terminate = terminateView;
  engine->evaluate = evaluate;
  engine->clipboard_text = clipboardText;
  return 0;
}
