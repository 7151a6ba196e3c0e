// The browser engine module over WebKitGTK: the only code of the program
// that touches GTK and WebKit. libzel opens it by its absolute path and
// reaches it through the table of web/common/engine_table.h; nothing here
// knows libzel beyond that table.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cmath>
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

// The table is borrowed, not copied: the host must keep it alive as long as the module runs.
// Callbacks test both the pointer and the slot before calling.
const ZelWebHost *g_host = nullptr;
WebKitWebContext *g_context = nullptr;
WebKitSettings *g_settings = nullptr;
// Never destroyed: a view can close from another object's destructor while
// the program exits, after this file's statics would have gone.
struct Registry {
  // Scheme names without the colon, as given in the settings; isOurScheme compares against them.
  std::vector<std::string> schemes;
  // The handles that are valid now. The set owns no reference: a view belongs to its window, and
  // closeView takes it out before destroying that window.
  std::set<WebKitWebView *> views;
  std::set<GtkWidget *> windows;
  std::string logFile;
};
Registry &registry() {
  static auto *r = new Registry;
  return *r;
}
int g_contextsMade = 0;
// Set when a release was asked for while views were open; closing the last view then carries it
// out.
bool g_releaseWanted = false;
int g_display = -1;  // not checked yet

// WebKit writes no log file: this one holds the layer's own lines.
void logLine(const char *fmt, ...) {
  // Lines logged before createContext has stored a path are dropped. The file is opened and closed
  // for each line, so a line is handed to the system even if the process ends right after it.
  if (registry().logFile.empty()) return;
  FILE *f = std::fopen(registry().logFile.c_str(), "a");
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

// Compares the text before the first colon without regard to case: "APP:open" matches a registered
// "app". An address without a colon, or null, matches nothing.
bool isOurScheme(const char *uri) {
  if (!uri) return false;
  const char *colon = std::strchr(uri, ':');
  if (!colon) return false;
  const std::string scheme(uri, static_cast<size_t>(colon - uri));
  for (const std::string &s : registry().schemes)
    if (g_ascii_strcasecmp(s.c_str(), scheme.c_str()) == 0) return true;
  return false;
}

// Answers a request that reached the scheme handler. A view missing from the registry, or a host
// that declines, ends in a not-found error; otherwise the load completes with zero bytes. WebKit
// holds its own references to the error and the stream, so the local ones are released.
void onSchemeRequest(WebKitURISchemeRequest *request, gpointer) {
  WebKitWebView *view = webkit_uri_scheme_request_get_web_view(request);
  const char *uri = webkit_uri_scheme_request_get_uri(request);
  const bool handled = g_host && g_host->scheme_request &&
                       registry().views.count(view) && g_host->scheme_request(view, uri) != 0;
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
  // FALSE hands the decision back to WebKit's default handling, here for new windows and responses
  // and below for foreign schemes.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction *action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!isOurScheme(uri)) return FALSE;
  // Link clicks, form posts, reloads and history steps have a type other than OTHER. A script
  // setting the location has type OTHER and counts as followed just when a user gesture caused it.
  const bool followed = webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER ||
                        webkit_navigation_action_is_user_gesture(action);
  if (!followed) return FALSE;
  // The URI string belongs to the pending action, so the host gets it before the decision is
  // ignored. TRUE then tells WebKit that the decision has been made.
  if (g_host && g_host->scheme_navigation) g_host->scheme_navigation(view, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Callers make sure that no view is registered. Clearing both pointers makes openView and
// createView return null until createContext has run again, which may make a second context.
void releaseNow() {
  if (g_settings) g_object_unref(g_settings);
  g_settings = nullptr;
  if (g_context) g_object_unref(g_context);
  g_context = nullptr;
  g_releaseWanted = false;
  logLine("web context released");
}

int displayCheck() {
  // The first call settles the result: -1 turns into 0 or 1, and later calls return it without
  // touching GTK again.
  if (g_display < 0) g_display = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  return g_display;
}

// Builds the context, then the settings shared by the views, then the schemes. With a context
// already there it returns 0 and ignores the new settings. A missing cache folder or display fails
// before anything has been made, so a later call can try again.
int createContext(const ZelWebSettings *s) {
  if (g_context) return 0;
  if (!s || displayCheck() != 1) return -1;
  const std::string cache = s->cache_folder ? s->cache_folder : "";
  if (cache.empty() || g_mkdir_with_parents(cache.c_str(), 0700) != 0) return -1;
  // Stored before the first step that logs, so that a failure to make the context reaches the
  // file.
  registry().logFile = s->log_file ? s->log_file : "";

  // Read by WebKit when its first context is made, on this (the main)
  // thread; a value from the user's environment is never kept.
  if (s->remote_debugging_port > 0 && s->remote_debugging_port <= 65535) {
    // Bound to the loopback address, so the debugging server takes connections from this machine
    // alone.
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
    // The first two switches must match whole and carry no leading dashes; the proxy switch is
    // matched by its 15-character prefix and the rest is its value. If it appears more than once,
    // the last one wins.
    if (std::strcmp(sw, "enable-media-stream") == 0) mediaStream = true;
    else if (std::strcmp(sw, "allow-file-access-from-files") == 0) fileAccess = true;
    else if (std::strncmp(sw, kProxy, sizeof kProxy - 1) == 0) proxy = sw + sizeof kProxy - 1;
  }
  if (!proxy.empty()) {
    WebKitNetworkProxySettings *ps = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, ps);
    webkit_network_proxy_settings_free(ps);
  }
  // The context holds its own reference to the data manager, so the local one can go once the
  // proxy is set.
  g_object_unref(data);
  // WebKit grants file access from file URLs to documents of file origin only.
  g_settings = webkit_settings_new_with_settings(
      "enable-media-stream", mediaStream ? TRUE : FALSE,
      "allow-file-access-from-file-urls", fileAccess ? TRUE : FALSE,
      "enable-developer-extras", s->remote_debugging_port > 0 ? TRUE : FALSE,
      // window.open reaches the client, which loads the address in place.
      "javascript-can-open-windows-automatically", TRUE,
      // Off-screen frames are drawn from the widget, which needs WebKit's
      // own painting rather than a GPU surface.
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);

  if (s->extension_folder && *s->extension_folder) {
    webkit_web_context_set_web_extensions_directory(context, s->extension_folder);
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new_string(s->extension_data ? s->extension_data : ""));
  }
  // Emptied first, so that a second context does not list the schemes of the first one again.
  registry().schemes.clear();
  for (int i = 0; i < s->scheme_count; ++i) {
    if (!s->schemes[i]) continue;
    registry().schemes.emplace_back(s->schemes[i]);
    webkit_web_context_register_uri_scheme(context, s->schemes[i], onSchemeRequest, nullptr, nullptr);
  }
  logLine("ZelBrowserEngine: web context made, WebKitGTK %u.%u.%u, remote debugging %s", webkit_get_major_version(),
          webkit_get_minor_version(), webkit_get_micro_version(),
          s->remote_debugging_port > 0 ? ("on 127.0.0.1:" + std::to_string(s->remote_debugging_port)).c_str() : "off");
  return 0;
}

// With views open the release is only noted, since they still use the context; closeView finishes
// it. Without a context there is nothing to do.
void releaseContext() {
  if (!g_context) return;
  if (registry().views.empty()) releaseNow();
  else g_releaseWanted = true;
}

// Runs the default GLib context without blocking. The bound matters when a source keeps itself
// ready: without it, such a source would hold the caller here for good.
int pump(int max) {
  int n = 0;
  while (n < max && g_main_context_pending(nullptr)) {
    g_main_context_iteration(nullptr, FALSE);
    ++n;
  }
  return n;
}

int contextsMade() { return g_contextsMade; }

// Makes a plain off-screen view without the client mark: it reports scheme requests and followed
// scheme links, but no creation, closing, load or frame callbacks. Sizes of zero or less fall back
// to 300 x 200.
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
  registry().views.insert(view);
  registry().windows.insert(window);
  if (uri && *uri) webkit_web_view_load_uri(view, uri);
  return view;
}

gboolean announceClosed(gpointer v) {
  // Runs from the loop after closeView has returned. The handle no longer passes known() here, so
  // a host calling back with it gets the no-such-view result.
  if (g_host && g_host->view_closed) g_host->view_closed(v);
  // Held until here, so no new view takes the address before the host hears.
  g_object_unref(v);
  return G_SOURCE_REMOVE;
}

void closeView(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  // Erasing comes first: a second close, or a call with this handle made while the window is being
  // destroyed, finds no view and returns. The lookup compares pointers alone, so a stale handle is
  // not dereferenced.
  if (!registry().views.erase(view)) return;
  const bool client = g_object_get_data(G_OBJECT(view), "zel-client") != nullptr;
  // Cuts off the client handlers by their shared data pointer before the window goes, so signals
  // raised during destruction do not reach the host. The find controller is an object of its own
  // and needs its own call.
  g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &g_host);
  g_signal_handlers_disconnect_matched(webkit_web_view_get_find_controller(view), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                       nullptr, &g_host);
  // Destroying the window drops the container's reference to the view. This extra one keeps the
  // object, and so its address, until announceClosed.
  if (client) g_object_ref(view);
  // No frame is drawn from a window that is gone.
  g_object_set_data(G_OBJECT(view), "zel-frames", nullptr);
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  registry().windows.erase(window);
  gtk_widget_destroy(window);
  // The handle is only compared from here on, never used.
  if (client) g_idle_add(announceClosed, view);
  // Carries out a release that was put off, now that the last view has gone.
  if (registry().views.empty() && g_releaseWanted) releaseNow();
}

int viewCount() { return static_cast<int>(registry().views.size()); }

char *viewUri(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!registry().views.count(view)) return nullptr;
  const char *uri = webkit_web_view_get_uri(view);
  // Copied with strdup because the caller releases it with free(), and because WebKit's string
  // changes with the next navigation.
  return uri ? strdup(uri) : nullptr;
}

int viewLoading(void *v) {
  auto *view = static_cast<WebKitWebView *>(v);
  return registry().views.count(view) && webkit_web_view_is_loading(view) ? 1 : 0;
}

void runScript(void *v, const char *script) {
  auto *view = static_cast<WebKitWebView *>(v);
  if (!registry().views.count(view) || !script) return;
  // The main frame's address is the script's, its first line 0.
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, webkit_web_view_get_uri(view), nullptr, nullptr,
                                      nullptr);
}


// ---- views of the browser client: every signal goes to the host with the
// view as its handle. Handlers carry &g_host as their data, so that closing
// disconnects them all at once.

WebKitWebView *known(void *v) {
  // Turns a handle from the host into a view, or null once it has been closed. The entry points
  // below go through it, which is why a late call on a closed view has no effect.
  auto *view = static_cast<WebKitWebView *>(v);
  return registry().views.count(view) ? view : nullptr;
}

int mainResourceStatus(WebKitWebView *view) {
  // Gives 0 when there is no main resource or no response yet, for example when the connection
  // failed.
  WebKitWebResource *resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse *response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

void reportLoadingState(WebKitWebView *view) {
  if (g_host && g_host->view_loading_state)
    g_host->view_loading_state(view, webkit_web_view_is_loading(view) ? 1 : 0,
                               webkit_web_view_can_go_back(view) ? 1 : 0, webkit_web_view_can_go_forward(view) ? 1 : 0);
}

// Turns WebKit's load stages into the host's events; the redirected and committed stages are not
// passed on. The loading state follows the load event, so the host hears of the start or end
// before its buttons change.
void onLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer) {
  if (!g_host) return;
  if (event == WEBKIT_LOAD_STARTED) {
    if (g_host->view_load) g_host->view_load(view, ZEL_WEB_LOAD_STARTED, 0);
    reportLoadingState(view);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // WebKit emits finished after a failure too. The flag from onLoadFailed swallows that one, so
    // a failed load reads started, failed, and not finished as well. Clearing it here lets the
    // next load report normally.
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
  // FALSE keeps WebKit's default handling of the failure.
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
  // The widget is the web view itself, so its pointer is the handle the host knows. FALSE lets the
  // widget go on to take the focus.
  if (g_host && g_host->view_focus) g_host->view_focus(widget);
  return FALSE;
}

void onMouseTarget(WebKitWebView *view, WebKitHitTestResult *hit, guint, gpointer) {
  if (!g_object_get_data(G_OBJECT(view), "zel-offscreen") || !g_host || !g_host->view_cursor) return;
  int cursor = ZEL_WEB_CURSOR_NORMAL;
  // A link wins over editable content: a link inside an editable area shows the hand.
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
  // FALSE leaves the dialog to WebKit, both without a host callback and for a negative answer
  // below.
  if (!g_host || !g_host->view_dialog) return FALSE;
  int type = ZEL_WEB_DIALOG_OTHER;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: type = ZEL_WEB_DIALOG_ALERT; break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: type = ZEL_WEB_DIALOG_CONFIRM; break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: type = ZEL_WEB_DIALOG_PROMPT; break;
    default: break;
  }
  const char *message = webkit_script_dialog_get_message(dialog);
  // The default text may be asked for prompts only; other dialogs pass an empty string.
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
  // FALSE tells WebKit that the message was not handled. The parameters still belong to the
  // message, so a host that wants them after the call must take its own reference.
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
    // Null for an address that is not a local file, such as a dragged web link; those are skipped,
    // and a drop of nothing else makes no call.
    gchar *path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path) paths.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  // The pointers are taken once the path list is complete: growing it further could move the
  // strings and leave them dangling. They hold for the length of the call.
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

// ---- off-screen views: frames and input

// The settings' frame rate: at most 30 frames a second.
constexpr gint64 kFrameMicros = 1000000 / 30;
// One unit of a smooth scroll is this many pixels of the host's deltas.
constexpr double kPixelsPerScrollUnit = 53.0;

// Paint state of one off-screen view, attached to it as object data. It is freed when closeView
// clears that data, or with the view, so the plain view pointer does not outlive its target.
struct Frames {
  WebKitWebView *view = nullptr;
  // Areas to repaint, in view units; paintFrame scales them to pixels.
  cairo_region_t *damage = nullptr;
  // The pending paint, or 0 when none is waiting.
  guint timer = 0;
  // Monotonic time in microseconds of the last paint, 0 before the first one.
  gint64 last = 0;
  // The last frame in pixels, kept so that the next one redraws just what changed.
  cairo_surface_t *surface = nullptr;
  int width = 0, height = 0;  // view units
};

void freeFrames(gpointer p) {
  auto *f = static_cast<Frames *>(p);
  // A timer left running would call paintFrame with this freed record.
  if (f->timer) g_source_remove(f->timer);
  if (f->damage) cairo_region_destroy(f->damage);
  if (f->surface) cairo_surface_destroy(f->surface);
  delete f;
}

Frames *framesOf(WebKitWebView *view) {
  // Null for on-screen views and those from openView, which keeps the off-screen entry points from
  // acting on them.
  return view ? static_cast<Frames *>(g_object_get_data(G_OBJECT(view), "zel-frames")) : nullptr;
}

// Timer callback that draws the gathered damage into the kept surface and hands the frame to the
// host. It runs once; addDamage starts the next timer.
gboolean paintFrame(gpointer p) {
  auto *f = static_cast<Frames *>(p);
  // Returning G_SOURCE_REMOVE ends this source. The id has to be cleared on each way out, or
  // addDamage would wait for a timer that is gone and freeFrames would remove a dead source.
  f->timer = 0;
  WebKitWebView *view = f->view;
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  if (!window || !f->damage || cairo_region_is_empty(f->damage) || !g_host || !g_host->view_paint)
    return G_SOURCE_REMOVE;
  f->last = g_get_monotonic_time();
  double scale = g_host->view_scale ? g_host->view_scale(view) : 1.0;
  // Written as a negation so that NaN falls back to 1 as well.
  if (!(scale >= 1.0)) scale = 1.0;
  // Rounded up so the last partial pixel is covered: 301 x 200 units at scale 1.5 give 452 x 300
  // pixels.
  const int pw = static_cast<int>(std::ceil(f->width * scale)), ph = static_cast<int>(std::ceil(f->height * scale));
  if (pw <= 0 || ph <= 0) return G_SOURCE_REMOVE;
  // A new size or scale starts from an empty surface without an old frame to build on, so the
  // whole view is added to the damage.
  if (!f->surface || cairo_image_surface_get_width(f->surface) != pw || cairo_image_surface_get_height(f->surface) != ph) {
    if (f->surface) cairo_surface_destroy(f->surface);
    f->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    const cairo_rectangle_int_t all{0, 0, f->width, f->height};
    cairo_region_union_rectangle(f->damage, &all);
  }
  // A size change waits for its allocation, or GTK refuses to draw.
  gtk_container_check_resize(GTK_CONTAINER(window));
  cairo_t *cr = cairo_create(f->surface);
  cairo_scale(cr, scale, scale);
  // Only the damage is drawn: the rest of the surface keeps the last frame.
  const int count = cairo_region_num_rectangles(f->damage);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(f->damage, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  // Clears the clipped area first: with a translucent background, drawing straight over the old
  // pixels would blend the new frame with the last one.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  cairo_surface_flush(f->surface);
  std::vector<int> rects;
  const int n = cairo_region_num_rectangles(f->damage);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(f->damage, i, &r);
    // Edges are rounded outward so that no touched pixel is missed. At scale 1.5, x 1 and width 3
    // span 1.5 to 6.0, which gives x0 = 1, x1 = 6 and a width of 5.
    const int x0 = static_cast<int>(std::floor(r.x * scale)), y0 = static_cast<int>(std::floor(r.y * scale));
    const int x1 = static_cast<int>(std::ceil((r.x + r.width) * scale));
    const int y1 = static_cast<int>(std::ceil((r.y + r.height) * scale));
    rects.insert(rects.end(), {x0, y0, x1 - x0, y1 - y0});
  }
  // The region is replaced before the host is called, so damage raised during view_paint lands in
  // the new region and is painted by the next timer.
  cairo_region_destroy(f->damage);
  f->damage = cairo_region_create();
  // ARGB32 rows are width x 4 bytes: cairo aligns strides to 4 bytes.
  const unsigned char *pixels = cairo_image_surface_get_data(f->surface);
  if (pixels && cairo_image_surface_get_stride(f->surface) == pw * 4)
    g_host->view_paint(view, ZEL_WEB_PAINT_VIEW, rects.data(), static_cast<int>(rects.size() / 4), pixels, pw, ph);
  return G_SOURCE_REMOVE;
}

// Damage gathers into one region, painted at most at the frame rate.
void addDamage(Frames *f, const cairo_rectangle_int_t &r) {
  if (!f->damage) f->damage = cairo_region_create();
  cairo_region_union_rectangle(f->damage, &r);
  if (f->timer) return;
  // Waits for the rest of the frame interval: 10000 microseconds after the last paint, 23333 are
  // left and the timer is set to 23 ms. After a longer pause the paint is due at once, but still
  // from the loop and not inside this call.
  const gint64 wait = f->last + kFrameMicros - g_get_monotonic_time();
  f->timer = g_timeout_add(wait > 0 ? static_cast<guint>(wait / 1000) : 0, paintFrame, f);
}

gboolean onDamage(GtkWidget *, GdkEventExpose *event, gpointer p) {
  addDamage(static_cast<Frames *>(p), event->area);
  return FALSE;
}

void invalidateView(void *v) {
  Frames *f = framesOf(known(v));
  if (!f) return;
  const cairo_rectangle_int_t all{0, 0, f->width, f->height};
  addDamage(f, all);
}

void wasResized(void *v) {
  WebKitWebView *view = known(v);
  Frames *f = framesOf(view);
  if (!f || !g_host || !g_host->view_rect) return;
  int w = 0, h = 0;
  // A host that gives no answer, or an empty size, leaves the old size in place.
  if (!g_host->view_rect(view, &w, &h) || w <= 0 || h <= 0) return;
  // An unchanged size ends here, so repeated calls cost neither a relayout nor a full repaint.
  if (w == f->width && h == f->height) return;
  f->width = w;
  f->height = h;
  // The size request acts as a minimum for the window, so it changes first; otherwise a window
  // going from 360 x 240 to 200 x 100 could not shrink.
  gtk_widget_set_size_request(GTK_WIDGET(view), w, h);
  auto *window = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window"));
  if (window) gtk_window_resize(GTK_WINDOW(window), w, h);
  invalidateView(view);
}

// Maps the host's flags to GDK's modifier bits. Alt is MOD1 and command is the super key; left,
// middle and right become buttons 1, 2 and 3.
guint gdkState(unsigned int flags) {
  guint s = 0;
  if (flags & ZEL_WEB_FLAG_CAPS) s |= GDK_LOCK_MASK;
  if (flags & ZEL_WEB_FLAG_SHIFT) s |= GDK_SHIFT_MASK;
  if (flags & ZEL_WEB_FLAG_CONTROL) s |= GDK_CONTROL_MASK;
  if (flags & ZEL_WEB_FLAG_ALT) s |= GDK_MOD1_MASK;
  if (flags & ZEL_WEB_FLAG_COMMAND) s |= GDK_SUPER_MASK;
  if (flags & ZEL_WEB_FLAG_LEFT) s |= GDK_BUTTON1_MASK;
  if (flags & ZEL_WEB_FLAG_MIDDLE) s |= GDK_BUTTON2_MASK;
  if (flags & ZEL_WEB_FLAG_RIGHT) s |= GDK_BUTTON3_MASK;
  return s;
}

// Hands a made event straight to the widget, as if it came from the
// pointer or keyboard. Not through GTK's main dispatch: its implicit grabs
// cannot take an off-screen window.
void dispatch(GdkEvent *e, GdkWindow *window, bool keyboard, GtkWidget *target) {
  // Freeing the event drops a reference to its window, so it gets one of its own here. The
  // function takes over the event: callers must not touch it after this call.
  e->any.window = GDK_WINDOW(g_object_ref(window));
  e->any.send_event = TRUE;
  GdkSeat *seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  // Input events need a device, which GTK reads while handling them; a focus change has none.
  if (seat && e->type != GDK_FOCUS_CHANGE)
    gdk_event_set_device(e, keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
  gtk_widget_event(target, e);
  gdk_event_free(e);
}

GdkWindow *pointerWindow(WebKitWebView *view) {
  // A widget that is not realized has no GdkWindow to send to, so its input is dropped.
  return gtk_widget_get_realized(GTK_WIDGET(view)) ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr;
}

void sendMouse(void *v, int kind, int x, int y, int button, int clicks, unsigned int flags) {
  WebKitWebView *view = known(v);
  GdkWindow *window = framesOf(view) ? pointerWindow(view) : nullptr;
  if (!window) return;
  const guint state = gdkState(flags);
  // Milliseconds cut to 32 bits, as GDK event times are; the value wraps after about 49 days.
  const guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
  if (kind == ZEL_WEB_MOUSE_MOVE || kind == ZEL_WEB_MOUSE_LEAVE) {
    // A pointer has to enter before it moves: the first move sends an enter event and then the
    // motion, later moves the motion alone. A leave clears the mark, so the next move enters
    // again.
    if (kind == ZEL_WEB_MOUSE_LEAVE || !g_object_get_data(G_OBJECT(view), "zel-inside")) {
      const bool leave = kind == ZEL_WEB_MOUSE_LEAVE;
      GdkEvent *c = gdk_event_new(leave ? GDK_LEAVE_NOTIFY : GDK_ENTER_NOTIFY);
      c->crossing.x = x;
      c->crossing.y = y;
      c->crossing.state = state;
      c->crossing.time = time;
      c->crossing.mode = GDK_CROSSING_NORMAL;
      c->crossing.detail = GDK_NOTIFY_ANCESTOR;
      dispatch(c, window, false, GTK_WIDGET(view));
      g_object_set_data(G_OBJECT(view), "zel-inside", leave ? nullptr : GINT_TO_POINTER(1));
      if (leave) return;
    }
    GdkEvent *m = gdk_event_new(GDK_MOTION_NOTIFY);
    m->motion.x = x;
    m->motion.y = y;
    m->motion.state = state;
    m->motion.time = time;
    dispatch(m, window, false, GTK_WIDGET(view));
    return;
  }
  const bool press = kind == ZEL_WEB_MOUSE_PRESS;
  // GDK counts buttons from 1: 0, 1 and 2 become 1, 2 and 3, and an unknown number counts as left.
  const guint gdkButton = button == 1 ? 2 : button == 2 ? 3 : 1;
  const auto one = [&](GdkEventType type) {
    GdkEvent *b = gdk_event_new(type);
    b->button.x = x;
    b->button.y = y;
    b->button.button = gdkButton;
    b->button.state = state;
    b->button.time = time;
    dispatch(b, window, false, GTK_WIDGET(view));
  };
  if (!press) {
    one(GDK_BUTTON_RELEASE);
    return;
  }
  one(GDK_BUTTON_PRESS);
  // GTK's double press: the second press, then its double event.
  if (clicks == 2) one(GDK_2BUTTON_PRESS);
  else if (clicks >= 3) one(GDK_3BUTTON_PRESS);
}

void sendWheel(void *v, int x, int y, int dx, int dy, unsigned int flags) {
  WebKitWebView *view = known(v);
  GdkWindow *window = framesOf(view) ? pointerWindow(view) : nullptr;
  if (!window) return;
  GdkEvent *s = gdk_event_new(GDK_SCROLL);
  s->scroll.x = x;
  s->scroll.y = y;
  s->scroll.state = gdkState(flags);
  s->scroll.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
  // Smooth scrolling carries fractions: a dy of 53 becomes a delta_y of -1, one unit up, and a dy
  // of 10 about -0.19.
  s->scroll.direction = GDK_SCROLL_SMOOTH;
  // The host's deltas grow upward and leftward, GTK's downward and rightward.
  s->scroll.delta_x = -dx / kPixelsPerScrollUnit;
  s->scroll.delta_y = -dy / kPixelsPerScrollUnit;
  dispatch(s, window, false, GTK_WIDGET(view));
}

void sendKey(void *v, int press, int nativeCode, unsigned int character, unsigned int flags) {
  WebKitWebView *view = known(v);
  // Key events are made on the top window, where the keyboard focus of a GTK window lives, yet are
  // dispatched to the view itself.
  auto *top = view ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window")) : nullptr;
  GdkWindow *window = top && framesOf(view) && gtk_widget_get_realized(top) ? gtk_widget_get_window(top) : nullptr;
  if (!window) return;
  guint keyval = 0;
  const guint state = gdkState(flags);
  // Printable characters name the key directly, so 'a' is sent as 'a' whatever the layout says.
  // Control characters such as 13 for Enter leave keyval at 0, and the key code decides.
  if (character >= 0x20 && character != 0x7f) keyval = gdk_unicode_to_keyval(character);
  if (nativeCode > 0) {
    guint fromCode = 0;
    GdkKeymap *keymap = gdk_keymap_get_for_display(gdk_window_get_display(window));
    // The key code is translated with the modifiers held, and its result is used just when the
    // character gave no key. Function and arrow keys get their values this way.
    if (gdk_keymap_translate_keyboard_state(keymap, static_cast<guint>(nativeCode), static_cast<GdkModifierType>(state),
                                            0, &fromCode, nullptr, nullptr, nullptr) &&
        (keyval == 0 || gdk_keyval_to_unicode(fromCode) == 0))
      keyval = keyval ? keyval : fromCode;
  }
  // Neither the character nor the key code named a key, so nothing is sent.
  if (keyval == 0) return;
  GdkEvent *k = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  k->key.keyval = keyval;
  k->key.hardware_keycode = static_cast<guint16>(nativeCode);
  k->key.state = state;
  k->key.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
  const gunichar uc = gdk_keyval_to_unicode(keyval);
  char text[8] = "";
  // The text of the key in UTF-8, at most 6 bytes and the terminator, which fits the buffer.
  // Control characters keep an empty text.
  if (uc >= 0x20) text[g_unichar_to_utf8(uc, text)] = '\0';
  // Must come from GLib's allocator, because gdk_event_free releases it with g_free.
  k->key.string = g_strdup(text);
  k->key.length = static_cast<gint>(std::strlen(text));
  dispatch(k, window, true, GTK_WIDGET(view));
}

void setFocus(void *v, int focus) {
  WebKitWebView *view = known(v);
  auto *top = view ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "zel-window")) : nullptr;
  if (!top || !framesOf(view) || !gtk_widget_get_realized(top)) return;
  // The view becomes the window's focus widget before it hears of the focus, so that key handling
  // and the event agree.
  if (focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  GdkEvent *e = gdk_event_new(GDK_FOCUS_CHANGE);
  e->focus_change.in = focus ? 1 : 0;
  dispatch(e, gtk_widget_get_window(top), true, GTK_WIDGET(view));
}

// A <select> list: the host shows its own menu, then WebKit hears the choice.
struct Choice {
  WebKitWebView *view;
  WebKitOptionMenu *menu;
  GdkRectangle rect;
};

// Runs from the loop, where view_choose can hold its menu open until the user has chosen. The view
// may have been closed since the request: then the host is not asked, but the menu is still closed
// and the references are dropped.
gboolean showChoice(gpointer p) {
  auto *c = static_cast<Choice *>(p);
  if (known(c->view) && g_host && g_host->view_choose) {
    const guint n = webkit_option_menu_get_n_items(c->menu);
    std::vector<std::string> labels;
    int selected = -1;
    for (guint i = 0; i < n; ++i) {
      WebKitOptionMenuItem *item = webkit_option_menu_get_item(c->menu, i);
      const gchar *label = item ? webkit_option_menu_item_get_label(item) : nullptr;
      labels.emplace_back(label ? label : "");
      if (item && webkit_option_menu_item_is_selected(item)) selected = static_cast<int>(i);
    }
    std::vector<const char *> texts;
    for (const std::string &l : labels) texts.push_back(l.c_str());
    const int chosen = g_host->view_choose(c->view, c->rect.x, c->rect.y, c->rect.width, c->rect.height, texts.data(),
                                           static_cast<int>(texts.size()), selected);
    // A dismissal (-1) or an index past the end activates nothing, and the page keeps its
    // selection.
    if (chosen >= 0 && static_cast<guint>(chosen) < n) webkit_option_menu_activate_item(c->menu, static_cast<guint>(chosen));
  }
  webkit_option_menu_close(c->menu);
  g_object_unref(c->menu);
  g_object_unref(c->view);
  delete c;
  return G_SOURCE_REMOVE;
}

gboolean onOptionMenu(WebKitWebView *view, WebKitOptionMenu *menu, GdkEvent *, GdkRectangle *rect, gpointer) {
  // The menu and the view are held until showChoice runs, and the rectangle is copied because the
  // signal's own is gone by then. TRUE tells WebKit that the menu is being shown by someone else.
  auto *c = new Choice{view, WEBKIT_OPTION_MENU(g_object_ref(menu)), rect ? *rect : GdkRectangle{0, 0, 0, 0}};
  g_object_ref(view);
  g_idle_add(showChoice, c);
  return TRUE;
}

void watchFrames(WebKitWebView *view, GtkWidget *window, int width, int height) {
  auto *f = new Frames();
  f->view = view;
  f->width = width;
  f->height = height;
  // Replacing or clearing this data runs freeFrames, which is how closeView stops the painting.
  g_object_set_data_full(G_OBJECT(view), "zel-frames", f, freeFrames);
  g_signal_connect(window, "damage-event", G_CALLBACK(onDamage), f);
  g_signal_connect(view, "show-option-menu", G_CALLBACK(onOptionMenu), &g_host);
}

gboolean announceCreated(gpointer v) {
  // The handle is looked up twice because the host may close the view inside view_created. If it
  // was closed before this ran, neither step happens.
  if (known(v) && g_host && g_host->view_created) g_host->view_created(v);
  // The renderer knows the view's size once the view is bound.
  if (known(v)) wasResized(v);
  return G_SOURCE_REMOVE;
}

void *createView(const ZelWebViewParams *p) {
  // The shared context and settings must exist, so createContext has to come first and no release
  // may have followed it.
  if (!g_context || !g_settings || !p) return nullptr;
  const int width = p->width > 0 ? p->width : 360, height = p->height > 0 ? p->height : 240;
  // The plug is made without a socket: the host gets its window id from viewInfo and embeds it.
  // Off-screen views are drawn into memory and have no such id.
  GtkWidget *window = p->offscreen ? gtk_offscreen_window_new() : gtk_plug_new(0);
  GtkWidget *widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context, "settings", g_settings, nullptr));
  WebKitWebView *view = WEBKIT_WEB_VIEW(widget);
  GdkRGBA background;
  // Splits ARGB into fractions: 0x80FF0000 becomes alpha 128/255, about 0.502, with red 1 and
  // green and blue 0.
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
  // Marks the view as one whose closing is announced to the host.
  g_object_set_data(G_OBJECT(view), "zel-client", GINT_TO_POINTER(1));
  if (p->offscreen) {
    g_object_set_data(G_OBJECT(view), "zel-offscreen", GINT_TO_POINTER(1));
    watchFrames(view, window, width, height);
  }
  // Kept because the position is not read back from the window; viewInfo returns these values as
  // they were given.
  g_object_set_data(G_OBJECT(view), "zel-x", GINT_TO_POINTER(p->x));
  g_object_set_data(G_OBJECT(view), "zel-y", GINT_TO_POINTER(p->y));
  // The address of the host pointer serves as a mark, and closeView disconnects by it. A handler
  // connected to the view or its finder with other data would stay connected while the view is
  // being closed.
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
  registry().views.insert(view);
  registry().windows.insert(window);
  // Loading starts after the handlers are connected and the view is registered: an earlier start
  // could lose the first signals or have scheme requests refused.
  if (p->uri && *p->uri) webkit_web_view_load_uri(view, p->uri);
  // The host has no handle until this function returns, so the announcement waits for the loop. It
  // is queued ahead of one from a close that follows, which keeps created before closed.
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
  // Adding a half rounds to the nearest step and undoes the division in createView: 128/255 times
  // 255 plus 0.5 is 128.5, cut to 128.
  const auto byte = [](double d) { return static_cast<unsigned int>(d * 255.0 + 0.5) & 0xff; };
  info->background = (byte(c.alpha) << 24) | (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
  info->x = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "zel-x"));
  info->y = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "zel-y"));
  // Reports the size that was asked for, which a layout may not have applied yet.
  gtk_widget_get_size_request(GTK_WIDGET(view), &info->width, &info->height);
  info->window_id = !info->offscreen && window ? static_cast<unsigned long>(gtk_plug_get_id(GTK_PLUG(window))) : 0;
  return 0;
}

void loadUri(void *v, const char *uri) {
  if (WebKitWebView *view = known(v)) webkit_web_view_load_uri(view, uri ? uri : "");
}
void loadHtml(void *v, const char *html, const char *base) {
  if (WebKitWebView *view = known(v)) webkit_web_view_load_html(view, html ? html : "", base);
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
    // An empty text ends the search: the highlights go, and clearing the stored text silences
    // results still under way.
    webkit_find_controller_search_finish(finder);
    g_object_set_data_full(G_OBJECT(view), "zel-find-text", nullptr, g_free);
    return;
  }
  const char *last = static_cast<const char *>(g_object_get_data(G_OBJECT(view), "zel-find-text"));
  // Steps through the running search when the same text comes again; a different text, or findNext
  // unset, starts a new search.
  if (findNext && last && std::strcmp(last, text) == 0) {
    if (forward) webkit_find_controller_search_next(finder);
    else webkit_find_controller_search_previous(finder);
    return;
  }
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!matchCase) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  if (!forward) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  // Stored ahead of the search so that onFound and onNotFound accept its results. The copy is
  // freed when it is replaced or the view goes.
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
    // Disposes of parameters that cannot be sent. A floating variant is sunk and freed, while one
    // the caller already owns gains and loses a reference and stays as it was.
    if (g) g_variant_unref(g_variant_ref_sink(g));
    return -1;
  }
  WebKitUserMessage *message = webkit_user_message_new(name, g);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return 0;
}

void terminateView(void *v) {
  // The end is reported through onTerminated with the killed reason; the view itself stays open.
  if (WebKitWebView *view = known(v)) webkit_web_view_terminate_web_process(view);
}

// Lives on the heap because the callback may still write to it after evaluate has given up.
struct Answer {
  bool done = false;
  char *text = nullptr;
};

void onEvaluated(GObject *source, GAsyncResult *result, gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  // Null when the script failed; the answer is then done without a text, and evaluate returns null
  // before its time is up.
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value) {
    gchar *text = jsc_value_to_string(value);
    // Copied out of GLib's memory because the caller releases it with free().
    answer->text = text ? strdup(text) : nullptr;
    g_free(text);
    g_object_unref(value);
  }
  answer->done = true;
}

// Waits by running the main loop itself, so timers, signals and host callbacks can run before it
// returns, including ones that close views. The one-millisecond sleep keeps the wait from using a
// full core. A timeout of 0 or less does not wait and gives null.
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
  // GTK runs the main loop while it waits for the clipboard's owner, so other callbacks can run
  // during this call. Null when the clipboard holds no text.
  gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  char *copy = text ? strdup(text) : nullptr;
  g_free(text);
  return copy;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zel_web_engine_entry(const ZelWebHost *host,
                                                                           ZelWebEngine *engine) {
  // The caller sets the version before the call. On a mismatch the table is left untouched,
  // because its slots may be laid out differently.
  if (!engine || engine->version != ZEL_WEB_ENGINE_TABLE_VERSION) return -1;
  // Set before the slots are handed out, so that the engine functions find the host from their
  // first call on.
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
  engine->send_mouse = sendMouse;
  engine->send_wheel = sendWheel;
  engine->send_key = sendKey;
  engine->set_focus = setFocus;
  engine->was_resized = wasResized;
  engine->invalidate = invalidateView;
  engine->load_html = loadHtml;
  return 0;
}
