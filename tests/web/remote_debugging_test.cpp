// The debugging server: off at port 0, on 127.0.0.1 only when a port is
// set, and the port is read at start-up only.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/free_port.h"
#include "tests/support/ui_support.h"
#include "tests/web/web_testing.h"
#include "web/cef_startup.h"

using zel::test::web::fixtureUri;
using zel::test::web::WebTest;
namespace ui = zel::test::ui;

namespace {

// The local addresses (as procfs writes them) listening on the port, over
// IPv4 and IPv6.
std::vector<std::string> listenersOn(long port) {
  std::vector<std::string> found;
  for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // Drops the table's heading line.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state;
      row >> slot >> local >> remote >> state;
      const auto colon = local.rfind(':');
      // 0A is the listening state in these tables; connections in other states are passed over.
      if (state != "0A" || colon == std::string::npos) continue;
      // The port is written in hexadecimal after the last colon: 1F90 is 8080.
      if (std::strtol(local.substr(colon + 1).c_str(), nullptr, 16) == port) found.push_back(local.substr(0, colon));
    }
  }
  return found;
}

// An IPv4 address of this machine other than loopback; empty when none.
std::string outsideAddress() {
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs *a = list; a && found.empty(); a = a->ifa_next) {
    // An interface without an address has a null pointer here.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    auto *in = reinterpret_cast<sockaddr_in *>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    found = text;
  }
  freeifaddrs(list);
  return found;
}

// False for any failure, a socket that cannot be made included; nothing is sent, and the socket is
// closed either way.
bool connects(const std::string &address, long port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Null if the view cannot be opened. A page still loading after 15 seconds is returned all the
// same, and the caller must close the view.
void *openPage() {
  void *view = zel::web::engine().open_view(fixtureUri("plain.html").c_str(), 200, 100);
  if (view) ui::pumpUntil([&] { return zel::web::engine().view_loading(view) == 0; }, 15000);
  return view;
}

}  // namespace

using RemoteDebugging = WebTest;

TEST_F(RemoteDebugging, PortZeroStartsNoServerWhateverTheEnvironmentSays) {
  const long port = zel::test::freeLoopbackPort();
  ASSERT_GT(port, 0);
  // WebKit's own switch for an inspector server, set before start-up so that it is there to be
  // read, and replacing any value already set.
  setenv("WEBKIT_INSPECTOR_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
  ASSERT_EQ(zel_cef_startup(), 0);
  void *view = openPage();
  ASSERT_NE(view, nullptr);
  // Absence cannot be waited for, so a server gets half a second to appear before the checks.
  ui::pump(500);
  EXPECT_TRUE(listenersOn(port).empty());
  EXPECT_FALSE(connects("127.0.0.1", port));
  zel::web::engine().close_view(view);
}

TEST_F(RemoteDebugging, ASetPortListensOnLoopbackOnlyAndChangesWaitForTheNextStart) {
  const long port = zel::test::freeLoopbackPort();
  ASSERT_GT(port, 0);
  // Must come before start-up, which is when the port is read.
  cweb_setremotedebuggingport(static_cast<int32_t>(port));
  ASSERT_EQ(zel_cef_startup(), 0);
  // A new value now is for the next start.
  const long later = zel::test::freeLoopbackPort();
  cweb_setremotedebuggingport(static_cast<int32_t>(later));
  // The setting reads back as the new value at once, while the server stays on the old port.
  EXPECT_EQ(cweb_getremotedebuggingport(), later);
  void *view = openPage();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return !listenersOn(port).empty(); }, 10000)) << "no server on " << port;
  EXPECT_EQ(listenersOn(port), (std::vector<std::string>{"0100007F"}));
  EXPECT_TRUE(connects("127.0.0.1", port));
  const std::string outside = outsideAddress();
  // Skipped on a machine that has only loopback.
  if (!outside.empty()) EXPECT_FALSE(connects(outside, port)) << outside;
  // The two lookups may return the same free port, and then a listener there is expected.
  if (later != port) EXPECT_TRUE(listenersOn(later).empty());
  zel::web::engine().close_view(view);
}
