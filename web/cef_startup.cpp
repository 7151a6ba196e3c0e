// The browser engine's start-up and shut-down. The engine is the module
// ZelBrowserEngine.so in the program's own frameworks folder, opened by its
// absolute path on first use (never by name or through a search path), so
// neither libzel nor a test program loads GTK or WebKit unless a browser is
// wanted. This process is always the browser process: WebKit starts its own
// web processes.

#include "web/cef_startup.h"

#include <dlfcn.h>
#include <glib.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "web/ZelCefApp.h"
#include "web/ZelCefClient.h"
#include "web/ZelCefEventLoopHandler.h"
#include "web/ZelSchemeHandler.h"
#include "web/common/engine_table.h"
#include "web/web_neighbours_internal.h"
#include "web/webengine_testing.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel_version.h"

namespace {

constexpr const char *kFrameworkName = "ZelBrowserEngine.framework";
constexpr const char *kLibraryName = "ZelBrowserEngine.so";
constexpr const char *kProxyFileName = "proxyurl.pref";
constexpr const char *kEngineVersion = "114";
constexpr long kProxyBufferSize = 2048;
constexpr t_atom_long kQuitWaitMs = 1000;

// What start-up and shut-down remember between calls. didStart is set even when the start then
// fails, with startFailed telling the two apart, so a failed start is reported again instead of
// being repeated. checked does the same for the question of availability.
struct State {
  bool checked = false;
  bool available = false;
  bool didStart = false;
  bool startFailed = false;
  bool didShutdown = false;
  int32_t remoteDebuggingPort = 0;
  bool moduleLoaded = false;
  std::string frameworksOverride;
  ZelCefApp *app = nullptr;
  // The map holds the one reference each factory is born with; zel_cef_shutdown drops it.
  std::map<std::string, ZelSchemeHandlerFactory *> factories;
};
// Never destroyed: the shut-down may come late in the process's exit.
State &state() {
  static State *s = new State();
  return *s;
}

// ---- the engine table's safe defaults: no display, no context, nothing run
int noDisplay() { return 0; }
int noContext(const ZelWebSettings *) { return -1; }
void noRelease() {}
int noPump(int) { return 0; }
int noneMade() { return 0; }
void *noView(const char *, int, int) { return nullptr; }
void noClose(void *) {}
int noViews() { return 0; }
char *noUri(void *) { return nullptr; }
int notLoading(void *) { return 0; }
void noScript(void *, const char *) {}
void *noCreate(const ZelWebViewParams *) { return nullptr; }
int noInfo(void *, ZelWebViewInfo *) { return -1; }
void noLoad(void *, const char *) {}
void noStep(void *) {}
int noCan(void *) { return 0; }
void noFind(void *, const char *, int, int, int) {}
void noEdit(void *, const char *) {}
// The parameters are taken, as the module takes them.
int noSend(void *, const char *, void *parameters) {
  // Sinking first makes a floating variant owned, so the unref frees it. One that is not floating
  // gains and loses a reference and keeps its count.
  if (parameters) g_variant_unref(g_variant_ref_sink(static_cast<GVariant *>(parameters)));
  return -1;
}
char *noEvaluate(void *, const char *, int) { return nullptr; }
char *noClipboard() { return nullptr; }
void noMouse(void *, int, int, int, int, int, unsigned int) {}
void noWheel(void *, int, int, int, int, unsigned int) {}
void noKey(void *, int, int, unsigned int, unsigned int) {}
void noFocus(void *, int) {}

// Both the table in use before the module is loaded and the copy the module fills start from this,
// so callers need no null test, and an entry the module leaves alone keeps its harmless answer.
ZelWebEngine defaults() {
  ZelWebEngine e{};
  e.version = ZEL_WEB_ENGINE_TABLE_VERSION;
  e.display_check = noDisplay;
  e.create_context = noContext;
  e.release_context = noRelease;
  e.pump = noPump;
  e.contexts_made = noneMade;
  e.open_view = noView;
  e.close_view = noClose;
  e.view_count = noViews;
  e.view_uri = noUri;
  e.view_loading = notLoading;
  e.run_script = noScript;
  e.create_view = noCreate;
  e.view_info = noInfo;
  e.load_uri = noLoad;
  e.go_back = noStep;
  e.go_forward = noStep;
  e.reload = noStep;
  e.can_go_back = noCan;
  e.can_go_forward = noCan;
  e.find = noFind;
  e.edit = noEdit;
  e.send_message = noSend;
  e.terminate = noStep;
  e.evaluate = noEvaluate;
  e.clipboard_text = noClipboard;
  e.send_mouse = noMouse;
  e.send_wheel = noWheel;
  e.send_key = noKey;
  e.set_focus = noFocus;
  e.was_resized = noStep;
  e.invalidate = noStep;
  e.load_html = [](void *, const char *, const char *) {};
  return e;
}
ZelWebEngine &table() {
  static ZelWebEngine e = defaults();
  return e;
}

// ---- what the module calls back
bool handOver(void *view, const char *uri) {
  if (!uri) return false;
  const std::string url(uri);
  const std::string::size_type colon = url.find(':');
  // A text without a colon is looked up whole, as if it were all scheme.
  const std::string scheme = colon == std::string::npos ? url : url.substr(0, colon);
  // The match is letter for letter, so a scheme written in capitals misses a factory stored under
  // small letters.
  auto it = state().factories.find(scheme);
  if (it == state().factories.end()) return false;
  ZelSchemeHandler *handler = it->second->Create(view, scheme, url);
  if (!handler) return false;
  bool handled = false;
  // A whole request is played through in one go: open, headers, release. The length and the
  // redirection are not used; only the handled flag is reported.
  handler->Open(url, handled);
  int64_t length = 0;
  std::string redirect;
  handler->GetResponseHeaders(length, redirect);
  handler->Release();
  return handled;
}
int hostSchemeRequest(void *view, const char *uri) { return handOver(view, uri) ? 1 : 0; }
void hostSchemeNavigation(void *view, const char *uri) { handOver(view, uri); }
const ZelWebHost &host() {
  // Static, because the module is given this table's address and not a copy.
  static const ZelWebHost h = [] {
    ZelWebHost x{};
    x.scheme_request = hostSchemeRequest;
    x.scheme_navigation = hostSchemeNavigation;
    ZelCefClient::fillHost(x);
    return x;
  }();
  return h;
}

// The text before the last slash: "/a/b" gives "/a", "/a" gives "/", and a name without a slash
// gives the empty text.
std::string parentOf(const std::string &path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool loadModule() {
  const std::string path = zel::web::getCEFFrameworkBinary();
  if (path.empty() || path[0] != '/') return false;
  if (access(path.c_str(), R_OK) != 0) return false;
  // Never unloaded: GLib types and WebKit's threads live until exit.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    zellogger_log(nullptr, 0, "zel_cef_isavailable: %s", dlerror());
    return false;
  }
  auto entry = reinterpret_cast<ZelWebEngineEntry>(dlsym(handle, ZEL_WEB_ENGINE_ENTRY));
  // The module fills a local copy, which replaces the table only if the entry answers 0. After a
  // failure the defaults stay in force, with no half-filled table.
  ZelWebEngine filled = defaults();
  if (!entry || entry(&host(), &filled) != 0) return false;
  table() = filled;
  state().moduleLoaded = true;
  return true;
}

bool isProxyScheme(const std::string &s) {
  static const char *const kSchemes[] = {"http", "https", "socks", "socks4", "socks4a", "socks5"};
  for (const char *k : kSchemes)
    if (s == k) return true;
  return false;
}

// The completion the scheduled call of the quit hand-shake runs.
void (*g_deferredCompletion)(void) = nullptr;

// No settings folder: a folder of this process's own, never a relative path
// in whatever folder the program runs in. It goes with the process.
const std::string &scratchFolder() {
  // Never destroyed, so the removal at exit still knows it.
  static const std::string *folder = [] {
    // Only an absolute TMPDIR is taken; when it is unset, empty or relative, /tmp is used.
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/zel-web-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable copy with its own closing
    // zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // A failure is kept as the empty text and not tried again; cacheFolderIn then answers empty
    // too.
    if (!mkdtemp(buf.data())) return new std::string();
    // Registered only once the folder exists. atexit takes a plain function, so the lambda
    // captures nothing and asks scratchFolder() for the name again.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return new std::string(buf.data());
  }();
  return *folder;
}

void callCompletion(void *, t_symbol *, short, t_atom *) {
  if (g_deferredCompletion) g_deferredCompletion();
}

}  // namespace

namespace zel::web {

std::string getFrameworksFolder() {
  if (!state().frameworksOverride.empty()) return state().frameworksOverride;
  // As for the audio framework: the folder "Frameworks" beside the
  // executable's folder (inside a bundle, Contents/Frameworks).
  std::string exe = zel::files::platform::executablePath();
  if (exe.empty()) return "";
  std::string folder = parentOf(exe);
  if (folder.empty()) return "";
  // Two steps up from the executable: "/opt/app/bin/zel" lies in "/opt/app/bin", whose parent
  // gives "/opt/app/Frameworks".
  return parentOf(folder) + "/Frameworks";
}

std::string getCEFFrameworkFolder() {
  // An unknown folder stays the empty text through all the functions built on this one. Appending
  // regardless would give a path starting at the root, which loadModule's test for a leading slash
  // would accept.
  const std::string f = getFrameworksFolder();
  return f.empty() ? "" : f + "/" + kFrameworkName;
}

std::string getCEFFrameworkBinary() {
  const std::string f = getCEFFrameworkFolder();
  return f.empty() ? "" : f + "/Contents/Linux/" + kLibraryName;
}

std::string getExtensionFolder() {
  const std::string f = getCEFFrameworkFolder();
  return f.empty() ? "" : f + "/Contents/Linux/WebExtensions";
}

std::string zel_cef_getprefspath() {
  short path = 0;
  // A path of 0 is taken as no settings folder, even when the call reports success.
  if (preferences_path(nullptr, 1, &path) != 0 || path == 0) return "";
  char name[MAX_PATH_CHARS] = "";
  if (path_topathname(path, "", name) != 0) return "";
  char conformed[MAX_PATH_CHARS] = "";
  if (path_nameconform(name, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) return "";
  // Trailing slashes are dropped so that callers can append "/" and a name; a lone "/" is kept.
  std::string text(conformed);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string cweb_getproxypreffile() {
  const std::string prefs = zel_cef_getprefspath();
  return prefs.empty() ? "" : prefs + "/" + kProxyFileName;
}

std::string cacheFolder() { return cacheFolderIn(zel_cef_getprefspath()); }

std::string cacheFolderIn(const std::string &settings) {
  std::string prefs = settings;
  if (prefs.empty()) {
    // No settings folder: a folder of this process's own, never a relative
    // path in whatever folder the program runs in.
    prefs = scratchFolder();
    if (prefs.empty()) return "";
  }
  // The engine version is part of the name, so settings in "/p" give "/p/CEF 114", and a different
  // version would use a folder of its own.
  return prefs + "/CEF " + kEngineVersion;
}

std::string logFile() {
  const std::string cache = cacheFolder();
  return cache.empty() ? "" : cache + "/debug.log";
}

std::string proxyUriForEngine(const std::string &text) {
  std::string uri = text;
  while (!uri.empty() && (uri.back() == '\n' || uri.back() == '\r')) uri.pop_back();
  const std::string::size_type sep = uri.find("://");
  if (sep == std::string::npos || sep == 0) return "";
  std::string scheme = uri.substr(0, sep);
  for (char &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!isProxyScheme(scheme)) return "";
  // The three characters of "://" are skipped, and one closing slash is forgiven. A slash anywhere
  // else in the rest means a path and is refused below.
  std::string authority = uri.substr(sep + 3);
  if (!authority.empty() && authority.back() == '/') authority.pop_back();
  if (authority.empty()) return "";
  for (unsigned char c : authority)
    if (c <= ' ' || c == 0x7f || c == '/' || c == '?' || c == '#' || c == '\\') return "";
  // An optional user part, a host (a bracketed IPv6 address or a name) and
  // an optional port of 1 to 65535.
  const std::string::size_type at = authority.rfind('@');
  std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  std::string host = hostPort, port;
  // Brackets are looked at first, because an IPv6 address has colons of its own that would be
  // mistaken for the one before the port. After the closing bracket only a colon and a port may
  // follow.
  if (!hostPort.empty() && hostPort[0] == '[') {
    const std::string::size_type close = hostPort.find(']');
    if (close == std::string::npos) return "";
    host = hostPort.substr(0, close + 1);
    const std::string after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return "";
      port = after.substr(1);
      if (port.empty()) return "";
    }
  } else {
    // An address such as "::1" without brackets splits at its first colon, leaving an empty host
    // that is refused below.
    const std::string::size_type colon = hostPort.find(':');
    if (colon != std::string::npos) {
      host = hostPort.substr(0, colon);
      port = hostPort.substr(colon + 1);
      if (port.empty()) return "";
    }
  }
  if (host.empty() || host == "[]") return "";
  if (!port.empty()) {
    // No valid port has more than five characters, and the bound also keeps atol within its range.
    // "70000" passes this test and fails the one on its value.
    if (port.size() > 5) return "";
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    const long n = std::atol(port.c_str());
    if (n < 1 || n > 65535) return "";
  }
  return uri;
}

void setFrameworksFolderForTests(const std::string &folder) { state().frameworksOverride = folder; }

void resetForTests() {
  State &s = state();
  // The shut-down must come before the flags are cleared, since it reads them to decide whether
  // there is anything to do. moduleLoaded is kept, so the next check does not open the module
  // again.
  if (s.didStart && !s.didShutdown) zel_cef_shutdown();
  s.checked = false;
  s.available = false;
  s.didStart = false;
  s.startFailed = false;
  s.didShutdown = false;
}

const ZelWebEngine &engine() { return table(); }

}  // namespace zel::web

extern "C" {

bool zel_cef_isavailable(void) {
  // Answered ahead of the stored result, so a unit test run neither loads the module nor settles
  // the answer for later.
  if (g_zelapp_unittest) return false;
  State &s = state();
  if (s.checked) return s.available;
  // Marked before the attempt, so a failure is remembered too, and installing the module later has
  // no effect on a running process.
  s.checked = true;
  // The module is loaded once per process; the display is asked on the
  // main thread, and without one the engine is unavailable.
  s.available = (s.moduleLoaded || loadModule()) && table().display_check() == 1;
  return s.available;
}

int zel_cef_startup(void) {
  zellogger_log(nullptr, 0, "zel_cef_startup");
  State &s = state();
  if (s.didStart) return s.startFailed ? -1 : 0;
  // Leaving before didStart is set means that an unavailable engine does not count as started, and
  // zel_cef_shutdown then has nothing to undo.
  if (!zel_cef_isavailable()) return -1;
  s.didStart = true;

  zel_cef_init_nsapp();

  char proxy[kProxyBufferSize];
  cweb_getproxyurlfromfile(proxy, sizeof proxy);
  s.app = new ZelCefApp(proxy);

  // What WebKit is handed: the proxy only when it is a proxy URI, since a
  // wrong one would fail every network load without a word.
  std::vector<std::string> switches;
  static const char kProxySwitch[] = "--proxy-server=";
  for (const std::string &sw : s.app->switches()) {
    // sizeof counts the closing zero, hence the - 1: the 15 characters of the prefix are compared.
    // Other switches pass through unchanged and in order.
    if (sw.compare(0, sizeof kProxySwitch - 1, kProxySwitch) != 0) {
      switches.push_back(sw);
      continue;
    }
    const std::string uri = zel::web::proxyUriForEngine(sw.substr(sizeof kProxySwitch - 1));
    if (uri.empty())
      object_warn(nullptr, "jweb: the proxy in %s is not a proxy address; browsing without a proxy",
                  kProxyFileName);
    else
      switches.push_back(kProxySwitch + uri);
  }
  std::vector<ZelCefApp::Scheme> schemes;
  s.app->OnRegisterCustomSchemes(schemes);

  const std::string cache = zel::web::cacheFolder();
  const std::string log = zel::web::logFile();
  const std::string extensions = zel::web::getExtensionFolder();
  std::vector<const char *> switchTexts, schemeNames;
  // These vectors hold bare pointers into the strings of switches and schemes, so neither may be
  // changed between here and create_context.
  for (const std::string &sw : switches) switchTexts.push_back(sw.c_str());
  for (const ZelCefApp::Scheme &sc : schemes) schemeNames.push_back(sc.name.c_str());

  // The texts and arrays in here belong to this function's locals, so the pointers are good only
  // until it returns.
  ZelWebSettings settings{};
  settings.cache_folder = cache.c_str();
  settings.log_file = log.c_str();
  settings.remote_debugging_port = s.remoteDebuggingPort;
  settings.switches = switchTexts.data();
  settings.switch_count = static_cast<int>(switchTexts.size());
  settings.extension_folder = extensions.c_str();
  settings.extension_data = ZEL_VERSION_TEXT;
  settings.schemes = schemeNames.data();
  settings.scheme_count = static_cast<int>(schemeNames.size());
  if (table().create_context(&settings) != 0) {
    object_error(nullptr, "jweb: the browser engine could not start (no web context in \"%s\")", cache.c_str());
    s.startFailed = true;
    // Takes back what was set up before the context: the message loop is told to quit and the app
    // is released. No factories exist yet, so there are none to drop.
    ZelCefEventLoopHandler::getInstance()->quitMessageLoop();
    s.app->Release();
    s.app = nullptr;
    return -1;
  }
  // The factories come only after the context exists; until then handOver finds no scheme and
  // answers that the request was not handled.
  for (const ZelCefApp::Scheme &sc : schemes) s.factories[sc.name] = new ZelSchemeHandlerFactory();
  return 0;
}

void zel_cef_preparetoquit(void (*completion)(void)) {
  zellogger_log(nullptr, 0, "ZelCefClient::PrepareToQuit: browser instance count = %d",
                ZelCefClient::s_browserInstanceCount);
  // With no browser open there is nothing to wait for, and the completion runs inside this call.
  if (ZelCefClient::s_browserInstanceCount <= 0) {
    if (completion) completion();
    return;
  }
  // Whichever comes first, the last browser closing or a second on, ends
  // the quit; the second call is harmless to the application.
  ZelCefClient::s_quitCompletion = completion;
  g_deferredCompletion = completion;
  // Bounds the wait: if a browser does not close, the completion still runs after 1000 ms. It may
  // be null, which callCompletion tests for.
  schedule_defer(nullptr, zel::asMethod(callCompletion), kQuitWaitMs, nullptr, 0, nullptr);
}

void zel_cef_shutdown(void) {
  zellogger_log(nullptr, 0, "zel_cef_shutdown");
  State &s = state();
  if (!s.didStart || s.didShutdown) return;
  // Set before the work begins, so a second call, even one made from within the steps below,
  // returns at the test above.
  s.didShutdown = true;
  ZelCefEventLoopHandler *loop = ZelCefEventLoopHandler::getInstance();
  loop->requestQuit();
  if (loop->isRunning()) loop->quitMessageLoop();
  // A failed start has already released the app and made neither context nor factories, so only
  // the message loop needed stopping.
  if (s.startFailed) return;
  // The context goes before the factories, so a request that arrives during its release still
  // finds the factory for its scheme.
  table().release_context();
  for (auto &f : s.factories) f.second->Release();
  s.factories.clear();
  if (s.app) s.app->Release();
  s.app = nullptr;
}

void zel_cef_init_nsapp(void) {
  ZelCefEventLoopHandler *loop = ZelCefEventLoopHandler::getInstance();
  // Starts the loop only if no external pump drives it, it is not running yet and no quit has been
  // requested, so repeated calls do no harm and a call after the shut-down does not bring it back.
  if (!loop->usingExternalMessagePump() && !loop->isRunning() && !loop->quitRequested()) loop->runMessageLoop();
}

int zel_cef_ishandlingevent(void) {
  // Asking must not bring a message manager into being; without one the answer is 0.
  auto *mm = juce::MessageManager::getInstanceWithoutCreating();
  return mm && mm->getEventContextDepth() > 0 ? 1 : 0;
}

// The port is read when zel_cef_startup fills the settings, so a change made after that does not
// reach the running engine.
void cweb_setremotedebuggingport(int32_t port) { state().remoteDebuggingPort = port; }

int32_t cweb_getremotedebuggingport(void) { return state().remoteDebuggingPort; }

void cweb_getproxyurlfromfile(char *buffer, long size) {
  if (!buffer || size <= 0) return;
  // Terminated first, so that each early return below leaves the empty text, which stands for no
  // proxy file.
  buffer[0] = '\0';
  const std::string path = zel::web::cweb_getproxypreffile();
  if (path.empty()) return;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  // One byte is held back for the closing zero: a buffer of 2048 takes at most 2047 bytes, and a
  // longer file is cut there. Line ends are kept, and proxyUriForEngine strips them.
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(size - 1), f);
  std::fclose(f);
  buffer[n] = '\0';
}

}  // extern "C"
