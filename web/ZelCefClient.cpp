/*
 * Connects one browser view of the engine module with the object that owns it. Engine events come
 * in through the host table, find their client in a map keyed by view, and reach the owner as
 * calls to methods it may or may not have. Loading goes the other way: LoadUrl defers to
 * DoLoadUrl, which reuses the current view or creates, binds and loads a new one. A created view
 * holds a reference to its client until its close notice. The loading state, address and title
 * notices run under a lock that queues nested ones, while load, focus and cursor notices go out
 * directly.
 */
#include "web/ZelCefClient.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>

#include "web/common/bridge_messages.h"
#include "web/bridge_values.h"
#include "web/cef_startup.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

constexpr int kDefaultWidth = 360;
constexpr int kDefaultHeight = 240;
constexpr unsigned int kOpaqueWhite = 0xFFFFFFFFu;
constexpr unsigned int kTransparentWhite = 0x00FFFFFFu;

// Allocated once and never destroyed, so a lookup during program exit still finds a live map.
std::map<void *, ZelCefClient *> &views() {
  static auto *m = new std::map<void *, ZelCefClient *>();
  return *m;
}

const char *terminationText(int status) {
  switch (status) {
    case 0: return "terminated abnormally";
    case 1: return "was killed";
    case 2: return "crashed";
    case 3: return "ran out of memory";
    default: return "terminated for unknown reason";
  }
}

// ---- the engine module's view events, to the view's client
void hostCreated(void *view) {
  // An event for a view that has no bound client is dropped, here and in the handlers below.
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnAfterCreated(view);
}
void hostClosed(void *view) {
  // The order matters: the client handles the close, then the view is unbound so no later event
  // can find it, and the release comes last because it may delete the client.
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return;
  c->OnBeforeClose(view);
  zel::web::unbindView(view);
  // The engine's reference, taken when the view was made.
  c->Release();
}
void hostLoad(void *view, int event, int status) {
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return;
  // Any event other than the start counts as the end of the load.
  if (event == ZEL_WEB_LOAD_STARTED) c->OnLoadStart();
  else c->OnLoadEnd(status);
}
void hostLoadingState(void *view, int loading, int back, int forward) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnLoadingStateChange(loading != 0, back != 0, forward != 0);
}
void hostAddress(void *view, const char *uri) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnAddressChange(uri);
}
void hostTitle(void *view, const char *title) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnTitleChange(title);
}
void hostFocus(void *view) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnGotFocus();
}
void hostCursor(void *view, int cursor) {
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return;
  // Cursor kinds other than hand and text fall back to the normal arrow.
  juce::MouseCursor::StandardCursorType type = juce::MouseCursor::NormalCursor;
  if (cursor == ZEL_WEB_CURSOR_HAND) type = juce::MouseCursor::PointingHandCursor;
  else if (cursor == ZEL_WEB_CURSOR_TEXT) type = juce::MouseCursor::IBeamCursor;
  c->OnCursorChange(static_cast<int>(type));
}
void hostTerminated(void *view, int reason) {
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return;
  // Reasons other than killed and memory count as a crash. Running out of memory gives 3, which is
  // reported as "Zel CEF Helper ran out of memory".
  int status = 2;
  if (reason == ZEL_WEB_TERMINATED_KILLED) status = 1;
  else if (reason == ZEL_WEB_TERMINATED_MEMORY) status = 3;
  c->OnRenderProcessTerminated(status);
}
int hostDialog(void *view, int type, const char *message, const char *dflt) {
  ZelCefClient *c = zel::web::clientForView(view);
  // Without a client the answer is -1, the same as for a dialog type that OnJSDialog does not
  // handle.
  return c ? c->OnJSDialog(type, message, dflt) : -1;
}
void hostPopup(void *view, const char *uri) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnBeforePopup(uri);
}
int hostMessage(void *view, const char *name, void *parameters) {
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return 0;
  // A message the table does not know, or whose arguments do not fit its
  // row, never reaches the bindings.
  const zel::web::BridgeMessage m = zel::web::DecodeBridgeMessage(name, static_cast<GVariant *>(parameters),
                                                                  zel::web::BridgeDirection::ToBrowser);
  if (!m.row) return 0;
  return c->OnProcessMessageReceived(view, m.row->name, zel::web::BridgeValue::list(m.args)) ? 1 : 0;
}
void hostFiles(void *view, const char *const *paths, int count) {
  ZelCefClient *c = zel::web::clientForView(view);
  if (!c) return;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (paths[i]) names.emplace_back(paths[i]);
  c->OnDragEnter(names, true);
}
void hostFound(void *view, int matches) {
  if (ZelCefClient *c = zel::web::clientForView(view)) c->OnFindResult(matches);
}

}  // namespace

// Counts the views held in clients' browser_ slots, not the clients. OnAfterCreated raises it; it
// falls there for a replaced view and in browserClosed for a closed one.
int ZelCefClient::s_browserInstanceCount = 0;
void (*ZelCefClient::s_quitCompletion)(void) = nullptr;
// May stay null, in which case an on-screen view is not embedded in the owner's native window.
void (*ZelCefClient::s_embedNativeView)(void *, unsigned long) = nullptr;

ZelCefClient::ZelCefClient(CefRenderHandler *renderHandler, t_object *owner)
    : renderHandler_(renderHandler), owner_(owner) {
  // The client holds its own reference until its destructor; the caller's reference stays the
  // caller's to release.
  if (renderHandler_) renderHandler_->AddRef();
  bindings_ = new ZelCefJSBindingsBrowserProcess(this);
  zellogger_log(nullptr, 0, "ZelCefClient::ZelCefClient: this=%p", static_cast<void *>(this));
}

ZelCefClient::~ZelCefClient() {
  zellogger_log(nullptr, 0, "ZelCefClient::~ZelCefClient: this=%p", static_cast<void *>(this));
  delete bindings_;
  if (renderHandler_) renderHandler_->Release();
}

void ZelCefClient::browserClosed() {
  if (s_browserInstanceCount > 0) --s_browserInstanceCount;
  zellogger_log(nullptr, 0, "ZelCefClient::OnBeforeClose: browser instance count = %d", s_browserInstanceCount);
  if (s_browserInstanceCount == 0 && s_quitCompletion) {
    zellogger_log(nullptr, 0, "ZelCefClient::OnBeforeClose: triggering quit completion!");
    // The slot is emptied before the call, so the completion runs once and may itself install a
    // new one.
    void (*completion)(void) = s_quitCompletion;
    s_quitCompletion = nullptr;
    completion();
  }
}

void ZelCefClient::fillHost(ZelWebHost &host) {
  host.view_created = hostCreated;
  host.view_closed = hostClosed;
  host.view_load = hostLoad;
  host.view_loading_state = hostLoadingState;
  host.view_address = hostAddress;
  host.view_title = hostTitle;
  host.view_focus = hostFocus;
  host.view_cursor = hostCursor;
  host.view_terminated = hostTerminated;
  host.view_dialog = hostDialog;
  host.view_popup = hostPopup;
  host.view_message = hostMessage;
  host.view_files = hostFiles;
  host.view_found = hostFound;
  zel::web::fillRenderHost(host);
}

// The owner may be changed from inside a notice, on the thread that already holds the lock. The
// mutex is not recursive, so that case must write directly. Another thread waits here until the
// notice under the lock and those queued behind it have finished.
void ZelCefClient::setOwner(t_object *owner) {
  if (lockHolder_.load() == std::this_thread::get_id()) {
    owner_ = owner;
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  owner_ = owner;
}

// Runs the notice under the lock, or queues it when this thread is already running one. If notice
// A causes B and C, the order is A, B, C, with B and C run by the loop of A's call.
void ZelCefClient::underLock(std::function<void()> notice) {
  const std::thread::id me = std::this_thread::get_id();
  if (lockHolder_.load() == me) {
    // An owner caused another notice while handling one: it runs once the
    // first has returned, instead of deadlocking on the lock.
    waiting_.push_back(std::move(notice));
    return;
  }
  std::unique_lock<std::mutex> hold(lock_);
  lockHolder_.store(me);
  notice();
  while (!waiting_.empty()) {
    // Moved out and erased before it runs, because the notice may append to the queue and so move
    // its elements.
    std::function<void()> next = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    next();
  }
  // Cleared while the mutex is still held; afterwards it could wipe the id of the next holder.
  lockHolder_.store(std::thread::id());
}

// Calls the owner only if it has a method of this name. No owner, or no such method, is not an
// error: the notice is simply skipped.
void ZelCefClient::notify(const char *selector, std::function<void(method, t_object *)> call) {
  t_object *owner = owner_;
  if (!owner) return;
  t_symbol *s = gensym(selector);
  method m = zgetfn(owner, s);
  if (!m) return;
  call(m, owner);
}

// Only asks the engine to close. browser_ and the instance count stay as they are until the close
// notice reaches OnBeforeClose.
void ZelCefClient::CloseBrowser() {
  if (!browser_) return;
  zellogger_log(nullptr, 0, "ZelCefClient::CloseBrowser: this=%p", static_cast<void *>(this));
  zel::web::engine().close_view(browser_);
}

void ZelCefClient::LoadUrl(const char *url) {
  zellogger_log(nullptr, 0, "ZelCefClient::LoadUrl: %s", url ? url : "");
  // The load runs later on the message thread, when the caller's text may be gone, so it is
  // copied. The extra reference keeps the client alive until then.
  const std::string copy = url ? url : "";
  AddRef();
  juce::MessageManager::callAsync([this, copy] {
    DoLoadUrl(copy);
    Release();
  });
}

void ZelCefClient::DoLoadUrl(const std::string &url) {
  zellogger_log(nullptr, 0, "ZelCefClient::DoLoadUrl: %s", url.c_str());
  const ZelWebEngine &engine = zel::web::engine();
  ZelWebViewInfo known{};
  // A view being closed is still in the slot until its close notice: the
  // load then makes a new one, which takes the slot.
  if (browser_ && engine.view_info(browser_, &known) == 0) {
    zellogger_log(nullptr, 0, "ZelCefClient::DoLoadUrl: browser exists, loading in its main frame");
    engine.load_uri(browser_, url.c_str());
    return;
  }
  // These defaults hold without an owner: an on-screen, opaque white view of 360 by 240.
  ZelWebViewParams p{};
  p.offscreen = 0;
  p.background = kOpaqueWhite;
  p.width = kDefaultWidth;
  p.height = kDefaultHeight;
  // Loaded once the view is bound: its first notices already find us.
  p.uri = nullptr;
  void *nativeView = nullptr;
  if (t_object *owner = owner_) {
    const t_atom_long mode = object_attr_getlong(owner, ps_rendermode);
    if (zgetfn(owner, ps_nativewindow)) object_method(owner, ps_nativewindow, &nativeView);
    // Mode 0 is off-screen on opaque white, mode 2 off-screen on a transparent background, and any
    // other mode on-screen on opaque white.
    p.offscreen = mode == 0 || mode == 2 ? 1 : 0;
    p.background = mode == 2 ? kTransparentWhite : kOpaqueWhite;
    // Only a box has a rectangle to take the size from, measured in the patcher's first view.
    // Fractions are cut off, so 400.7 by 300.2 becomes 400 by 300. If any step fails, the default
    // size stands.
    if (class_is_box(object_class(owner))) {
      t_object *patcher = jbox_get_patcher(owner);
      t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
      t_rect r{};
      if (view && jbox_get_rect_for_view(owner, view, &r) == 0) {
        p.width = static_cast<int>(r.width);
        p.height = static_cast<int>(r.height);
      }
    }
  }
  zellogger_log(nullptr, 0, "ZelCefClient::DoLoadUrl: creating a browser (%s, %dx%d)",
                p.offscreen ? "off-screen" : "on-screen", p.width, p.height);
  void *view = engine.create_view(&p);
  if (!view) {
    zellogger_log(nullptr, 4, "ZelCefClient::DoLoadUrl: no browser could be made for %s", url.c_str());
    return;
  }
  // The engine's reference, dropped when the view is gone.
  AddRef();
  // browser_ is not set here: OnAfterCreated does that, when the created notice finds this client
  // through the binding.
  zel::web::bindView(view, this);
  engine.load_uri(view, url.c_str());
  // The view is asked again because the window id to embed belongs to the new view; the earlier
  // query was about the old one.
  ZelWebViewInfo info{};
  if (!p.offscreen && nativeView && s_embedNativeView && engine.view_info(view, &info) == 0)
    s_embedNativeView(nativeView, info.window_id);
}

// The number of matches is not returned here; it arrives through the view_found event.
void ZelCefClient::Find(const char *text, bool forward, bool matchCase, bool findNext) {
  if (!browser_) return;
  // An empty text ends the search: no matches any more.
  if (!text || !*text) findMatches_ = 0;
  zel::web::engine().find(browser_, text ? text : "", forward, matchCase, findNext);
}

// The edit commands from here to SelectAll each hand the engine a command name, and do nothing
// while there is no browser.
void ZelCefClient::Cut() {
  if (browser_) zel::web::engine().edit(browser_, "Cut");
}
void ZelCefClient::Copy() {
  if (browser_) zel::web::engine().edit(browser_, "Copy");
}
void ZelCefClient::Paste() {
  if (browser_) zel::web::engine().edit(browser_, "Paste");
}
void ZelCefClient::Delete() {
  if (browser_) zel::web::engine().edit(browser_, "Delete");
}
void ZelCefClient::Undo() {
  if (browser_) zel::web::engine().edit(browser_, "Undo");
}
void ZelCefClient::Redo() {
  if (browser_) zel::web::engine().edit(browser_, "Redo");
}
void ZelCefClient::SelectAll() {
  if (browser_) zel::web::engine().edit(browser_, "SelectAll");
}
void ZelCefClient::GoBack() {
  if (browser_) zel::web::engine().go_back(browser_);
}
void ZelCefClient::GoForward() {
  if (browser_) zel::web::engine().go_forward(browser_);
}
void ZelCefClient::Reload() {
  if (browser_) zel::web::engine().reload(browser_);
}
bool ZelCefClient::CanGoBack() { return browser_ && zel::web::engine().can_go_back(browser_); }
bool ZelCefClient::CanGoForward() { return browser_ && zel::web::engine().can_go_forward(browser_); }

// Builds the list a page call travels in: the request id, the selector, then the atoms from index
// 2. Three atoms make a list of five. A negative count is sized as zero and a missing symbol
// becomes an empty text.
zel::web::BridgeValue ZelCefClient::pageCallArguments(int32_t requestId, t_symbol *s, long argc, t_atom *argv) {
  auto list = zel::web::BridgeList::create();
  list->setSize(static_cast<size_t>(argc > 0 ? argc : 0) + 2);
  list->set(0, zel::web::BridgeValue::integer(requestId));
  list->set(1, zel::web::BridgeValue::string(s && s->s_name ? s->s_name : ""));
  zel::web::SetListFromAtoms(argc, argv, *list, 2);
  return zel::web::BridgeValue::list(list);
}

void ZelCefClient::SendMessage(int32_t requestId, t_symbol *s, long argc, t_atom *argv) {
  // A message sent before there is a browser is logged and dropped, not kept for later.
  if (!browser_) {
    zellogger_log(nullptr, 4, "ZelCefClient::SendMessage: m_browser is nullptr, this=%p", static_cast<void *>(this));
    return;
  }
  const zel::web::BridgeValue args = pageCallArguments(requestId, s, argc, argv);
  zel::web::engine().send_message(browser_, zel::web::msg::kV8Message,
                                  zel::web::BridgeMessageArgumentsToGVariant(*args.getList()));
}

// The caller gets a reference of its own and must release it; without a handler it gets null.
CefRenderHandler *ZelCefClient::GetRenderHandler() {
  if (renderHandler_) renderHandler_->AddRef();
  return renderHandler_;
}

void ZelCefClient::OnAfterCreated(void *view) {
  zellogger_log(nullptr, 0, "ZelCefClient::OnAfterCreated: this=%p", static_cast<void *>(this));
  if (browser_) {
    zellogger_log(nullptr, 0, "ZelCefClient::OnAfterCreated: closing the old browser");
    void *old = browser_;
    // The slot is emptied before the old view is closed, so its close notice no longer matches in
    // OnBeforeClose and is not counted a second time. The count is lowered here without
    // browserClosed, so replacing the only view takes it from 1 to 0 and back to 1 without setting
    // off the quit completion.
    browser_ = nullptr;
    --s_browserInstanceCount;
    zellogger_log(nullptr, 0, "ZelCefClient::OnAfterCreated: browser instance count = %d", s_browserInstanceCount);
    zel::web::engine().close_view(old);
  }
  if (view) {
    browser_ = view;
    ++s_browserInstanceCount;
    zellogger_log(nullptr, 0, "ZelCefClient::OnAfterCreated: browser instance count = %d", s_browserInstanceCount);
  }
}

void ZelCefClient::OnBeforeClose(void *view) {
  zellogger_log(nullptr, 0, "ZelCefClient::OnBeforeClose: this=%p", static_cast<void *>(this));
  // A close notice for a view that was already replaced ends here, leaving the current view in its
  // slot.
  if (!browser_ || browser_ != view) return;
  browser_ = nullptr;
  browserClosed();
}

bool ZelCefClient::OnBeforePopup(const char *url) {
  zellogger_log(nullptr, 3,
                "ZelCefClient::OnBeforePopup: Navigation to popups disabled for now. URL attempted was %s\n",
                url ? url : "");
  // The popup's address is loaded in this client's own browser, and no second window is opened.
  LoadUrl(url);
  return true;
}

void ZelCefClient::OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward) {
  underLock([=] {
    notify("onloadingstatechange", [=](method m, t_object *o) {
      (void)m;
      // The method is called with untyped arguments, so each flag is widened to the size of a
      // pointer.
      object_method(o, ps_onloadingstatechange, reinterpret_cast<void *>(static_cast<t_ptr_int>(isLoading)),
                    reinterpret_cast<void *>(static_cast<t_ptr_int>(canGoBack)),
                    reinterpret_cast<void *>(static_cast<t_ptr_int>(canGoForward)));
    });
  });
}

void ZelCefClient::OnAddressChange(const char *url) {
  // The notice may be queued and run after this call has returned, so it keeps its own copy of the
  // text.
  const std::string text = url ? url : "";
  underLock([this, text] {
    notify("onaddresschange",
           [&](method, t_object *o) { object_method(o, ps_onaddresschange, const_cast<char *>(text.c_str())); });
  });
}

void ZelCefClient::OnTitleChange(const char *title) {
  const std::string text = title ? title : "";
  underLock([this, text] {
    notify("ontitlechange",
           [&](method, t_object *o) { object_method(o, ps_ontitlechange, const_cast<char *>(text.c_str())); });
  });
}

// The bindings are reset before the owner hears of the load, and also when there is no owner.
void ZelCefClient::OnLoadStart() {
  // A new document: the page's bindings were the old one's, and a newer page
  // may take the same callback ids.
  bindings_->OnMainFrameLoadStart();
  notify("onloadstart", [](method, t_object *o) { object_method(o, ps_onloadstart); });
}

void ZelCefClient::OnLoadEnd(int httpStatus) {
  notify("onloadend", [=](method, t_object *o) {
    object_method(o, ps_onloadend, reinterpret_cast<void *>(static_cast<t_ptr_int>(httpStatus)));
  });
}

void ZelCefClient::OnGotFocus() {
  notify("ongotfocus", [](method, t_object *o) { object_method(o, ps_ongotfocus); });
}

// Finds the method and the object that implements it, then calls it directly to get its return
// value. The change counts as handled only if that value is not null.
bool ZelCefClient::OnCursorChange(int cursor) {
  t_object *owner = owner_;
  if (!owner) return false;
  t_symbol *s = ps_oncursorchange;
  if (!zgetfn(owner, s)) return false;
  method m = object_method_direct_getmethod(owner, s);
  void *target = object_method_direct_getobject(owner, s);
  if (!m || !target) return false;
  return zel::invoke(m, target, reinterpret_cast<void *>(static_cast<t_ptr_int>(cursor))) != nullptr;
}

void ZelCefClient::OnRenderProcessTerminated(int status) {
  object_error(owner_, "Zel CEF Helper %s", terminationText(status));
}

// Returns 1 for accepted, 0 for cancelled and -1 for a type not handled here, such as a prompt. An
// alert has only one outcome, so it returns 1.
int ZelCefClient::OnJSDialog(int type, const char *message, const char *defaultPrompt) {
  (void)defaultPrompt;
  const char *text = message ? message : "";
  if (type == ZEL_WEB_DIALOG_ALERT) {
    ouchstring("%s", text);
    return 1;
  }
  // Only the first button's answer, 1, accepts; every other answer counts as cancel.
  if (type == ZEL_WEB_DIALOG_CONFIRM) return advise_explain(text, "", "OK", "Cancel", nullptr) == 1 ? 1 : 0;
  return -1;
}

bool ZelCefClient::OnProcessMessageReceived(void *view, const std::string &name,
                                            const zel::web::BridgeValue &arguments) {
  bool handled = false;
  // A box freed by the request (from its outlet) frees its reference:
  // this client and its bindings stay until the request returns.
  AddRef();
  auto run = [&] {
    eventcontext_begin(0, 0, 0, owner_);
    handled = bindings_->OnProcessMessageReceived(view, name, arguments);
    eventcontext_end();
  };
  // The chooser's modal loop delivers the page's messages while this
  // thread holds the lock: another chooser request is answered now, not
  // once the chooser has closed.
  if (lockHolder_.load() == std::this_thread::get_id() && bindings_->answersAtOnce(name)) run();
  else underLock(run);
  Release();
  return handled;
}

// Returns false on every path; the outcome is the JSON text left in draggedFiles_. A drag that is
// not of files leaves the earlier text alone, while an empty list of files clears it.
bool ZelCefClient::OnDragEnter(const std::vector<std::string> &fileNames, bool isFile) {
  if (!isFile) return false;
  draggedFiles_.clear();
  if (fileNames.empty()) return false;
  std::vector<std::pair<std::string, bool>> items;
  for (const std::string &n : fileNames) {
    short path = 0;
    char name[512] = "";
    // A path that cannot be resolved or conformed is left out, and the others still go in.
    if (path_frompathname(n.c_str(), &path, name) != 0) continue;
    char conformed[MAX_PATH_CHARS] = "";
    if (path_nameconform(n.c_str(), conformed, PATH_STYLE_ZEL, 10) != 0) continue;
    // The path is split into a folder and a file name, so an empty name means that the item is a
    // folder.
    items.emplace_back(conformed, name[0] != '\0');
  }
  draggedFiles_ = zel::web::draggedFilesJson(items);
  return false;
}

namespace zel::web {

// The map holds a plain pointer. The reference DoLoadUrl takes just before binding keeps the
// client alive until hostClosed unbinds the view.
void bindView(void *view, ZelCefClient *client) {
  if (view) views()[view] = client;
}
void unbindView(void *view) { views().erase(view); }
ZelCefClient *clientForView(void *view) {
  auto it = views().find(view);
  return it == views().end() ? nullptr : it->second;
}

void appendJsonEscaped(std::string &out, const std::string &text) {
  // Read as unsigned, so the bytes of UTF-8 characters, 0x80 and above, are copied unchanged; as
  // negative values they would pass the control character test below.
  for (unsigned char ch : text) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
}

// One file "a.wav" gives [ { "kind" : "file", "path" : "a.wav" } ], and no items give a pair of
// brackets with two spaces between. Only the path is escaped, as the kind is one of two fixed
// words.
std::string draggedFilesJson(const std::vector<std::pair<std::string, bool>> &items) {
  std::string out = "[ ";
  bool first = true;
  for (const auto &item : items) {
    if (!first) out += ", ";
    first = false;
    out += "{ \"kind\" : \"";
    out += item.second ? "file" : "folder";
    out += "\", \"path\" : \"";
    appendJsonEscaped(out, item.first);
    out += "\" }";
  }
  return out + " ]";
}

}  // namespace zel::web
