// The browser engine's availability, start-up, paths, proxy, quit
// hand-shake, shut-down and the GLib pump in JUCE's loop.

#include <juce_events/juce_events.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <fstream>
#include <sstream>

#include "app/runner.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "web/ZelCefApp.h"
#include "web/ZelCefEventLoopHandler.h"
#include "web/cef_startup.h"
#include "web/ZelCefClient.h"
#include "web/web_neighbours_internal.h"
#include "web/webengine_testing.h"

using zel::test::LogCapture;
using zel::test::TempFolder;
using zel::test::TestConsole;
using zel::test::web::WebTest;
namespace ui = zel::test::ui;

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool isFolder(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void writeProxyFile(const std::string &bytes) {
  std::ofstream out(zel::web::cweb_getproxypreffile(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The kernel's scheduler and main queue, served from JUCE's loop as the
// application's runner does.
struct KernelPump : juce::Timer {
  KernelPump() { startTimer(5); }
  void timerCallback() override {
    sched_poll(1);
    sched_dequeue();
  }
};

int g_completions = 0;
void countCompletion() { ++g_completions; }

}  // namespace

using Availability = WebTest;

TEST_F(Availability, UnitTestModeAnswersFalseAndRemembersNothing) {
  g_zelapp_unittest = true;
  EXPECT_FALSE(zel_cef_isavailable());
  g_zelapp_unittest = false;
  EXPECT_TRUE(zel_cef_isavailable()) << "the unit-test answer was remembered";
}

TEST_F(Availability, AMissingModuleIsUnavailableAndNeverTriedAgain) {
  TempFolder empty;
  zel::web::setFrameworksFolderForTests(empty.path());
  EXPECT_FALSE(zel_cef_isavailable());
  EXPECT_EQ(zel_cef_startup(), -1);
  // The module appears now: the answer stays, as it was decided once.
  zel::web::setFrameworksFolderForTests(ZEL_FRAMEWORKS_DIR);
  EXPECT_EQ(zel_cef_startup(), -1);
  EXPECT_FALSE(zel_cef_isavailable());
  EXPECT_EQ(zel::web::engine().contexts_made(), 0);
}

TEST_F(Availability, ThePresentModuleWithADisplayIsAvailable) { EXPECT_TRUE(zel_cef_isavailable()); }

using Startup = WebTest;

TEST_F(Startup, StartsOnceAndLogsEachCall) {
  LogCapture log("%l %v");
  EXPECT_EQ(zel_cef_startup(), 0);
  EXPECT_EQ(zel::web::engine().contexts_made(), 1);
  EXPECT_EQ(zel_cef_startup(), 0);
  EXPECT_EQ(zel::web::engine().contexts_made(), 1) << "the second start touched the engine";
  const std::string lines = log.take();
  EXPECT_EQ(count(lines, "zel_cef_startup\n"), 2u) << lines;
  EXPECT_EQ(count(lines, "trace zel_cef_startup\n"), 2u) << lines;
}

TEST_F(Startup, PathsOfOneTable) {
  const std::string frameworks = ZEL_FRAMEWORKS_DIR;
  const std::string prefs = zel::web::zel_cef_getprefspath();
  ASSERT_FALSE(prefs.empty());
  EXPECT_EQ(prefs[0], '/');
  EXPECT_TRUE(isFolder(prefs)) << prefs;
  struct Row {
    const char *what;
    std::string got, want;
  } rows[] = {
      {"frameworks folder", zel::web::getFrameworksFolder(), frameworks},
      {"framework folder", zel::web::getCEFFrameworkFolder(), frameworks + "/ZelBrowserEngine.framework"},
      {"library", zel::web::getCEFFrameworkBinary(),
       frameworks + "/ZelBrowserEngine.framework/Contents/Linux/ZelBrowserEngine.so"},
      {"extensions", zel::web::getExtensionFolder(),
       frameworks + "/ZelBrowserEngine.framework/Contents/Linux/WebExtensions"},
      {"proxy file", zel::web::cweb_getproxypreffile(), prefs + "/proxyurl.pref"},
      {"cache folder", zel::web::cacheFolder(), prefs + "/CEF 114"},
      {"log file", zel::web::logFile(), prefs + "/CEF 114/debug.log"},
  };
  for (const Row &r : rows) EXPECT_EQ(r.got, r.want) << r.what;

  ASSERT_EQ(zel_cef_startup(), 0);
  EXPECT_TRUE(isFolder(prefs + "/CEF 114"));
  EXPECT_NE(readFile(zel::web::logFile()).find("ZelBrowserEngine: web context made"), std::string::npos);
}

TEST_F(Startup, WithoutASettingsFolderTheCacheIsAPrivateTemporaryFolder) {
  const std::string cache = zel::web::cacheFolderIn("");
  ASSERT_FALSE(cache.empty());
  EXPECT_EQ(cache[0], '/') << "a relative cache folder: " << cache;
  EXPECT_EQ(cache.substr(cache.size() - 8), "/CEF 114");
  const std::string parent = cache.substr(0, cache.size() - 8);
  struct stat st {};
  ASSERT_EQ(stat(parent.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "others may reach the cache";
  EXPECT_EQ(zel::web::cacheFolderIn(""), cache) << "one folder per process";
}

TEST_F(Startup, AContextThatCannotBeMadeFailsWithOneError) {
  // A file where the cache folder should go.
  const std::string prefs = zel::web::zel_cef_getprefspath();
  { std::ofstream(prefs + "/CEF 114") << "in the way"; }
  TestConsole console;
  EXPECT_EQ(zel_cef_startup(), -1);
  EXPECT_EQ(zel_cef_startup(), -1);
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("could not start"), std::string::npos) << lines[0].text;
  std::remove((prefs + "/CEF 114").c_str());
}

using Proxy = WebTest;

TEST_F(Proxy, TheFileIsHandedOverWholeTruncatedAndTerminated) {
  writeProxyFile("http://127.0.0.1:3128\n");
  char buffer[2048];
  cweb_getproxyurlfromfile(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "http://127.0.0.1:3128\n");
  char small[8];
  std::memset(small, 'x', sizeof small);
  cweb_getproxyurlfromfile(small, sizeof small);
  EXPECT_STREQ(small, "http://");
  writeProxyFile("");
  cweb_getproxyurlfromfile(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  std::remove(zel::web::cweb_getproxypreffile().c_str());
  std::strcpy(buffer, "stale");
  cweb_getproxyurlfromfile(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Proxy, TheSwitchListHasTwoFixedTextsAndTheWholeProxy) {
  ZelCefApp *none = new ZelCefApp();
  EXPECT_EQ(none->switches(), (std::vector<std::string>{"enable-media-stream", "allow-file-access-from-files"}));
  none->Release();
  ZelCefApp *with = new ZelCefApp(" http://p:1\n");
  EXPECT_EQ(with->switches(), (std::vector<std::string>{"enable-media-stream", "allow-file-access-from-files",
                                                        "--proxy-server= http://p:1\n"}));
  with->Release();
}

TEST_F(Proxy, OnlyProxyAddressesReachTheEngine) {
  const struct {
    const char *text, *want;
  } rows[] = {
      {"http://127.0.0.1:3128\n", "http://127.0.0.1:3128"},
      {"http://proxy.example:8080\r\n", "http://proxy.example:8080"},
      {"socks5://[::1]:1080", "socks5://[::1]:1080"},
      {"https://user@proxy", "https://user@proxy"},
      {"", ""},
      {"proxy:8080", ""},
      {"ftp://proxy:21", ""},
      {"http://", ""},
      {"http://proxy:0", ""},
      {"http://proxy:70000", ""},
      {"http://pro xy:80", ""},
      {"http://proxy:80/path", ""},
      {"http://proxy:80\nsecond line", ""},
  };
  for (const auto &r : rows) EXPECT_EQ(zel::web::proxyUriForEngine(r.text), r.want) << r.text;
}

TEST_F(Proxy, ANonProxyTextIsRefusedWithOneWarning) {
  writeProxyFile("not a proxy");
  TestConsole console;
  EXPECT_EQ(zel_cef_startup(), 0);
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("proxyurl.pref"), std::string::npos) << lines[0].text;
  std::remove(zel::web::cweb_getproxypreffile().c_str());
}

using QuitHandshake = WebTest;

TEST_F(QuitHandshake, WithNoBrowserTheCompletionRunsAtOnceAndNothingIsScheduled) {
  KernelPump kernel;
  g_completions = 0;
  zel_cef_preparetoquit(countCompletion);
  EXPECT_EQ(g_completions, 1);
  ui::pump(1300);
  EXPECT_EQ(g_completions, 1);
}

TEST_F(QuitHandshake, TheLastBrowserClosingEndsTheWaitAndTheSecondRunIsHarmless) {
  KernelPump kernel;
  g_completions = 0;
  zel::app::setQuitAction(countCompletion);
  ZelCefClient::s_browserInstanceCount = 1;
  zel_cef_preparetoquit(zelapplication_finishquit);
  ui::pump(100);
  EXPECT_EQ(g_completions, 0);
  ZelCefClient::browserClosed();
  EXPECT_EQ(g_completions, 1);
  // The scheduled call still comes, and the finish step takes it.
  EXPECT_TRUE(ui::pumpUntil([] { return g_completions == 2; }, 2500));
  zel::app::setQuitAction(nullptr);
}

TEST_F(QuitHandshake, ABrowserThatStaysOpenIsWaitedForASecond) {
  KernelPump kernel;
  g_completions = 0;
  ZelCefClient::s_browserInstanceCount = 1;
  const auto start = juce::Time::getMillisecondCounterHiRes();
  zel_cef_preparetoquit(countCompletion);
  ASSERT_TRUE(ui::pumpUntil([] { return g_completions == 1; }, 3000));
  const double waited = juce::Time::getMillisecondCounterHiRes() - start;
  EXPECT_GE(waited, 950.0);
  EXPECT_LT(waited, 2000.0);
}

using Shutdown = WebTest;

TEST_F(Shutdown, WithoutAStartItDoesNothing) {
  zel_cef_shutdown();
  EXPECT_FALSE(ZelCefEventLoopHandler::getInstance()->isRunning());
  EXPECT_FALSE(ZelCefEventLoopHandler::getInstance()->quitRequested());
  EXPECT_EQ(zel_cef_startup(), 0) << "a shut-down without a start stopped the engine for good";
}

TEST_F(Shutdown, AfterAStartItRemovesThePumpAndReleasesTheContextOnce) {
  ASSERT_EQ(zel_cef_startup(), 0);
  EXPECT_TRUE(ZelCefEventLoopHandler::getInstance()->isRunning());
  zel_cef_shutdown();
  EXPECT_FALSE(ZelCefEventLoopHandler::getInstance()->isRunning());
  zel_cef_shutdown();
  EXPECT_EQ(count(readFile(zel::web::logFile()), "web context released"), 1u);
}

using EventLoop = WebTest;

TEST_F(EventLoop, NoExternalPumpAndScheduledWorkStartsNothing) {
  ZelCefEventLoopHandler *loop = ZelCefEventLoopHandler::getInstance();
  EXPECT_FALSE(loop->usingExternalMessagePump());
  ZelCefApp *app = new ZelCefApp();
  app->OnScheduleMessagePumpWork(0);
  app->OnScheduleMessagePumpWork(-5);
  app->Release();
  EXPECT_FALSE(loop->isRunning());
  ASSERT_EQ(zel_cef_startup(), 0);
  EXPECT_FALSE(loop->usingExternalMessagePump());
}

TEST_F(EventLoop, HandlingAnEventIsTheEventContextDepth) {
  struct Probe : juce::Timer {
    std::vector<int> seen;
    void timerCallback() override {
      stopTimer();
      seen.push_back(zel_cef_ishandlingevent());
      {
        const juce::MessageManager::ScopedEventContext nested(juce::EventContextListener::timerContext, nullptr);
        seen.push_back(zel_cef_ishandlingevent());
      }
      seen.push_back(zel_cef_ishandlingevent());
    }
  } probe;
  EXPECT_EQ(zel_cef_ishandlingevent(), 0);
  probe.startTimer(5);
  ASSERT_TRUE(ui::pumpUntil([&] { return !probe.seen.empty(); }));
  EXPECT_EQ(probe.seen, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(zel_cef_ishandlingevent(), 0);
}

TEST_F(EventLoop, TheGlibPumpRunsPagesInsideJucesLoop) {
  ASSERT_EQ(zel_cef_startup(), 0);
  void *view = zel::web::engine().open_view(zel::test::web::fixtureUri("plain.html").c_str(), 200, 100);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(ui::pumpUntil([&] { return zel::web::engine().view_loading(view) == 0; }, 15000));
  char *uri = zel::web::engine().view_uri(view);
  ASSERT_NE(uri, nullptr);
  EXPECT_EQ(std::string(uri), zel::test::web::fixtureUri("plain.html"));
  free(uri);
  zel::web::engine().close_view(view);
}

TEST_F(Proxy, AProxyAddressCarriesThePagesRequests) {
  // A listener of our own on loopback stands in for the proxy.
  int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(server, 4), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr *>(&a), &len), 0);
  writeProxyFile("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "\n");
  TestConsole console;
  ASSERT_EQ(zel_cef_startup(), 0);
  EXPECT_TRUE(console.take().empty());
  void *view = zel::web::engine().open_view("http://zel-proxy-test.invalid/page", 200, 100);
  ASSERT_NE(view, nullptr);
  std::string request;
  int peer = -1;
  ui::pumpUntil(
      [&] {
        if (peer < 0) peer = accept(server, nullptr, nullptr);
        if (peer < 0) return false;
        char buf[1024];
        const ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) request.append(buf, static_cast<size_t>(n));
        return request.find("\r\n\r\n") != std::string::npos;
      },
      15000);
  EXPECT_NE(request.find("zel-proxy-test.invalid"), std::string::npos) << request;
  if (peer >= 0) close(peer);
  close(server);
  zel::web::engine().close_view(view);
  std::remove(zel::web::cweb_getproxypreffile().c_str());
}

namespace {

// The libraries mapped by this process's children (WebKit's web processes).
std::string childrenMaps() {
  std::string maps;
  const std::string self = std::to_string(getpid());
  juce::Array<juce::File> procs;
  for (const auto &entry : juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories)) {
    const std::string pid = entry.getFile().getFileName().toStdString();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = readFile("/proc/" + pid + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) maps += readFile("/proc/" + pid + "/maps");
  }
  return maps;
}

}  // namespace

TEST_F(Startup, WebProcessesLoadOurExtension) {
  ASSERT_EQ(zel_cef_startup(), 0);
  void *view = zel::web::engine().open_view(zel::test::web::fixtureUri("plain.html").c_str(), 200, 100);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(ui::pumpUntil([] { return childrenMaps().find("/WebExtensions/ZelWebExtension.so") != std::string::npos; },
                            15000));
  zel::web::engine().close_view(view);
}
