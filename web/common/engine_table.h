// The one table between libzel's browser layer (web/) and the engine module
// ZelBrowserEngine.so, which holds everything that touches GTK and WebKit.
// libzel fills the host side and hands it to the module's entry; the entry
// fills the engine side. Plain C, so both sides agree on nothing but this.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define ZEL_WEB_ENGINE_TABLE_VERSION 4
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

  // ---- what happens to a view made by create_view
  // The view is there (always after create_view has returned).
  void (*view_created)(void *view);
  // The view is gone (always after close_view has returned).
  void (*view_closed)(void *view);
  // The main frame's load: ZEL_WEB_LOAD_*, and the main resource's status.
  void (*view_load)(void *view, int event, int status);
  void (*view_loading_state)(void *view, int loading, int can_back, int can_forward);
  void (*view_address)(void *view, const char *uri);
  void (*view_title)(void *view, const char *title);
  void (*view_focus)(void *view);
  // Off-screen views only: ZEL_WEB_CURSOR_*.
  void (*view_cursor)(void *view, int cursor);
  // ZEL_WEB_TERMINATED_*.
  void (*view_terminated)(void *view, int reason);
  // A page dialog (ZEL_WEB_DIALOG_*): -1 leaves it to WebKit, 0 or 1 is
  // the answer (1: OK).
  int (*view_dialog)(void *view, int type, const char *message, const char *default_text);
  // A page asked for a new window with this address.
  void (*view_popup)(void *view, const char *uri);
  // A message from the page: its name and parameters (a GVariant, or
  // null). 1 when handled.
  int (*view_message)(void *view, const char *name, void *parameters);
  // Local files dropped on an on-screen view, as paths.
  void (*view_files)(void *view, const char *const *paths, int count);
  // The matches of the last find (0: none found).
  void (*view_found)(void *view, int matches);

  // ---- off-screen views
  // The view's size in logical units from its renderer: 1 when answered.
  int (*view_rect)(void *view, int *width, int *height);
  // A frame: ZEL_WEB_PAINT_*, count rectangles of four ints (x, y, width,
  // height) in pixels, and width x height premultiplied native-endian ARGB
  // pixels, rows of width x 4 bytes.
  void (*view_paint)(void *view, int type, const int *rects, int count, const void *pixels, int width,
                     int height);
  // The screen scale of the view's renderer (at least 1).
  double (*view_scale)(void *view);
  // A list of choices at the element's rectangle (view units): the chosen
  // index, or -1 when dismissed.
  int (*view_choose)(void *view, int x, int y, int width, int height, const char *const *items, int count,
                     int selected);
} ZelWebHost;

enum { ZEL_WEB_PAINT_VIEW = 0, ZEL_WEB_PAINT_POPUP = 1 };
// Input flags, the browser components' engine flags.
enum {
  ZEL_WEB_FLAG_CAPS = 1,
  ZEL_WEB_FLAG_SHIFT = 2,
  ZEL_WEB_FLAG_CONTROL = 4,
  ZEL_WEB_FLAG_ALT = 8,
  ZEL_WEB_FLAG_LEFT = 16,
  ZEL_WEB_FLAG_MIDDLE = 32,
  ZEL_WEB_FLAG_RIGHT = 64,
  ZEL_WEB_FLAG_COMMAND = 128
};
enum { ZEL_WEB_MOUSE_MOVE = 0, ZEL_WEB_MOUSE_LEAVE = 1, ZEL_WEB_MOUSE_PRESS = 2, ZEL_WEB_MOUSE_RELEASE = 3 };
// Buttons: 0 left, 1 middle, 2 right.

enum { ZEL_WEB_LOAD_STARTED = 0, ZEL_WEB_LOAD_FINISHED = 1, ZEL_WEB_LOAD_FAILED = 2 };
enum { ZEL_WEB_CURSOR_NORMAL = 0, ZEL_WEB_CURSOR_HAND = 1, ZEL_WEB_CURSOR_TEXT = 2 };
enum { ZEL_WEB_TERMINATED_CRASHED = 0, ZEL_WEB_TERMINATED_MEMORY = 1, ZEL_WEB_TERMINATED_KILLED = 2 };
enum { ZEL_WEB_DIALOG_ALERT = 0, ZEL_WEB_DIALOG_CONFIRM = 1, ZEL_WEB_DIALOG_PROMPT = 2, ZEL_WEB_DIALOG_OTHER = 3 };

// How a view is made.
typedef struct ZelWebViewParams {
  int offscreen;            // 1: in a GtkOffscreenWindow, 0: in a GtkPlug
  unsigned int background;  // ARGB
  int x, y, width, height;
  const char *uri;
} ZelWebViewParams;

// What a view is, as made.
typedef struct ZelWebViewInfo {
  int offscreen;
  unsigned int background;  // ARGB
  int x, y, width, height;
  unsigned long window_id;  // the plug's X window, 0 off-screen
} ZelWebViewInfo;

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

  // ---- views of the browser client
  // Made at once; view_created follows from the loop.
  void *(*create_view)(const ZelWebViewParams *params);
  // 0 and the view's description, or -1 for no such view.
  int (*view_info)(void *view, ZelWebViewInfo *info);
  void (*load_uri)(void *view, const char *uri);
  void (*go_back)(void *view);
  void (*go_forward)(void *view);
  void (*reload)(void *view);
  int (*can_go_back)(void *view);
  int (*can_go_forward)(void *view);
  // Case-insensitive unless match_case, wrapping; an empty text stops.
  void (*find)(void *view, const char *text, int forward, int match_case, int find_next);
  // WebKit's editing command names ("Cut", "Copy", "Paste", "Delete",
  // "Undo", "Redo", "SelectAll").
  void (*edit)(void *view, const char *command);
  // Sends a message to the page; parameters is a GVariant (floating
  // references are sunk). 0, or -1 without such a view.
  int (*send_message)(void *view, const char *name, void *parameters);
  // Ends the view's web process (as a crash would).
  void (*terminate)(void *view);
  // The script's answer as text (a copy to free with free()), waiting at
  // most timeout_ms; null without one.
  char *(*evaluate)(void *view, const char *script, int timeout_ms);
  // The clipboard's text (a copy to free with free()), or null.
  char *(*clipboard_text)(void);

  // ---- input to off-screen views, in view units
  // ZEL_WEB_MOUSE_*; button and clicks count for presses and releases.
  void (*send_mouse)(void *view, int kind, int x, int y, int button, int clicks, unsigned int flags);
  // Pixel deltas, a smooth scroll.
  void (*send_wheel)(void *view, int x, int y, int dx, int dy, unsigned int flags);
  // A press (1) or release (0) of the X key code with its character (0:
  // from the key code alone).
  void (*send_key)(void *view, int press, int native_code, unsigned int character, unsigned int flags);
  void (*set_focus)(void *view, int focus);
  // Asks view_rect again and takes the new size.
  void (*was_resized)(void *view);
  // Paints the whole view on the next frame.
  void (*invalidate)(void *view);
  // Loads the HTML text as a page whose address is base (tests make pages
  // of any origin with it, without a network).
  void (*load_html)(void *view, const char *html, const char *base);
} ZelWebEngine;

typedef int (*ZelWebEngineEntry)(const ZelWebHost *host, ZelWebEngine *engine);

#ifdef __cplusplus
}
#endif
