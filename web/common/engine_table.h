// The one table between libzel's browser layer (web/) and the engine module
// ZelBrowserEngine.so, which holds everything that touches GTK and WebKit.
// libzel fills the host side and hands it to the module's entry; the entry
// fills the engine side. Plain C, so both sides agree on nothing but this.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define ZEL_WEB_ENGINE_TABLE_VERSION 1
#define ZEL_WEB_ENGINE_ENTRY "zel_web_engine_entry"

// What the module may call in libzel. Every call comes on the main thread.
typedef struct ZelWebHost {
  // A request to one of the program's schemes from a view: 1 when a handler
  // took it (it completes at once with an empty body), 0 when none did.
  int (*scheme_request)(void *view, const char *uri);
  // A navigation to one of the schemes that the layer ignores so the page
  // stays: the URL goes to the view's owner all the same.
  void (*scheme_navigation)(void *view, const char *uri);
  // The proxy switch was refused (not a proxy URI).
  void (*proxy_refused)(const char *text);
} ZelWebHost;

// What the web context is made with.
typedef struct ZelWebSettings {
  const char *cache_folder;       // website data and cache
  const char *log_file;           // the layer's own log lines
  int remote_debugging_port;      // 0: no debugging server
  const char *const *switches;    // the application object's switch texts
  int switch_count;
  const char *extension_folder;   // holds only our web extension
  const char *extension_data;     // handed to the extension (version text)
  const char *const *schemes;     // registered in this order
  int scheme_count;
} ZelWebSettings;

// What libzel may call in the module; the loader fills every slot with a
// safe default before the entry runs.
typedef struct ZelWebEngine {
  int version;
  // gtk_init_check, once, on the main thread: 1 with a display.
  int (*display_check)(void);
  // Makes the web context: 0, or -1 when it cannot be made.
  int (*create_context)(const ZelWebSettings *settings);
  // Releases the context once no view is left.
  void (*release_context)(void);
  // Runs pending GLib events, at most max of them; the number run.
  int (*pump)(int max);
  // How many web contexts the module has made.
  int (*contexts_made)(void);
  // An off-screen view showing uri, and its end.
  void *(*open_view)(const char *uri, int width, int height);
  void (*close_view)(void *view);
  // The views open now.
  int (*view_count)(void);
  // The view's current address (a copy to free with free()), or null.
  char *(*view_uri)(void *view);
  // 1 while the view loads its page.
  int (*view_loading)(void *view);
  // Runs script in the view's page (no answer).
  void (*run_script)(void *view, const char *script);
} ZelWebEngine;

typedef int (*ZelWebEngineEntry)(const ZelWebHost *host, ZelWebEngine *engine);

#ifdef __cplusplus
}
#endif
