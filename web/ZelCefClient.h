// The client of one browser view: made for an owner object, it creates the
// view in the owner's render mode, forwards navigation, find and edit
// commands, sends page-function calls, and turns the view's events into
// "on..." messages to the owner. Reference counted; it deletes itself at
// 0. Main thread only, but for the reference count.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/CefRenderHandler.h"
#include "web/ZelCefJSBindingsBrowserProcess.h"
#include "web/common/BridgeValue.h"
#include "web/common/engine_table.h"
#include "web/web_neighbours_internal.h"
#include "zel/zel.h"

class ZelCefClient {
 public:
  ZelCefClient(CefRenderHandler *renderHandler, t_object *owner);
  // An owner alone (the scheme tests' and the components' form).
  explicit ZelCefClient(t_object *owner = nullptr) : ZelCefClient(nullptr, owner) {}

  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  bool HasOneRef() const { return refs_.load() == 1; }
  bool HasAtLeastOneRef() const { return refs_.load() >= 1; }

  // ---- what the owning code calls
  // Closes the view; the slot empties once it is gone.
  void CloseBrowser();
  // Posts the load to the message loop (never loads before returning).
  void LoadUrl(const char *url);
  // Loads into the view, or creates one.
  void DoLoadUrl(const std::string &url);
  void Find(const char *text, bool forward, bool matchCase, bool findNext);
  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void Undo();
  void Redo();
  void SelectAll();
  void GoBack();
  void GoForward();
  void Reload();
  bool CanGoBack();
  bool CanGoForward();
  // Calls the page function s with the atoms ("zel_v8_message").
  void SendMessage(int32_t requestId, t_symbol *s, long argc, t_atom *argv);
  // Its arguments: the request id, the function's name, then the atoms.
  static zel::web::BridgeValue pageCallArguments(int32_t requestId, t_symbol *s, long argc, t_atom *argv);
  // With a new reference, or null.
  CefRenderHandler *GetRenderHandler();

  t_object *owner() const { return owner_; }
  // Takes the lock, so no notice is under way while the owner goes.
  void setOwner(t_object *owner);
  // The view in the slot (the engine module's handle), or null.
  void *browser() const { return browser_; }
  // The last find's match count (0 when nothing was found).
  int findMatchCount() const { return findMatches_; }
  // The files last dragged over the page, as JSON text.
  std::string draggedFiles() const { return draggedFiles_; }
  void clearDraggedFiles() { draggedFiles_.clear(); }
  // The browser side of the page bridge.
  ZelCefJSBindingsBrowserProcess *bindings() const { return bindings_; }

  // ---- the view's events (the engine module's, through the host table)
  void OnAfterCreated(void *view);
  void OnBeforeClose(void *view);
  bool OnBeforePopup(const char *url);
  void OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward);
  void OnAddressChange(const char *url);
  void OnTitleChange(const char *title);
  void OnLoadStart();
  void OnLoadEnd(int httpStatus);
  void OnGotFocus();
  // The cursor as a juce::MouseCursor::StandardCursorType; true when the
  // owner handled it.
  bool OnCursorChange(int cursor);
  void OnRenderProcessTerminated(int status);
  // Page dialogs: -1 leaves the dialog to the engine, else 1 for OK.
  int OnJSDialog(int type, const char *message, const char *defaultPrompt);
  bool OnProcessMessageReceived(void *view, const std::string &name, const zel::web::BridgeValue &arguments);
  // Records dragged items when they are files; text leaves the record.
  // Returns false: the drag goes on.
  bool OnDragEnter(const std::vector<std::string> &fileNames, bool isFile);
  void OnFindResult(int matches) { findMatches_ = matches; }

  // Browsers open now, over all clients.
  static int s_browserInstanceCount;
  // Called once when the count falls to 0, when set.
  static void (*s_quitCompletion)(void);
  // Takes one browser off the count; at 0 runs the completion once.
  static void browserClosed();
  // Embeds an on-screen view's window in the native view the owner named
  // ("nativewindow"); set by the browser components, none until then.
  static void (*s_embedNativeView)(void *nativeView, unsigned long windowId);

  // Fills the host table's view slots.
  static void fillHost(ZelWebHost &host);

 private:
  ~ZelCefClient();
  // Runs the notice under the lock; one that comes while this thread holds
  // it already waits until the lock is let go, so nothing deadlocks.
  void underLock(std::function<void()> notice);
  void notify(const char *selector, std::function<void(method, t_object *)> call);

  std::mutex lock_;
  std::atomic<std::thread::id> lockHolder_{};
  std::vector<std::function<void()>> waiting_;
  void *browser_ = nullptr;
  CefRenderHandler *renderHandler_ = nullptr;
  t_object *owner_ = nullptr;
  ZelCefJSBindingsBrowserProcess *bindings_ = nullptr;
  std::string draggedFiles_;
  int findMatches_ = 0;
  std::atomic<int32_t> refs_{0};
};

namespace zel::web {

// Which client shows a web view (the engine module's view handle).
void bindView(void *view, ZelCefClient *client);
void unbindView(void *view);
ZelCefClient *clientForView(void *view);

// Appends the text as the inside of a JSON string: quotes, backslashes and
// control characters escaped.
void appendJsonEscaped(std::string &out, const std::string &text);

// JSON text of dragged files: [ { "kind" : "file", "path" : "..." }, ... ]
// with quotes, backslashes and control characters escaped.
std::string draggedFilesJson(const std::vector<std::pair<std::string, bool>> &pathsAndIsFile);

}  // namespace zel::web
