// Least forms of the unit-test flag and of the browser client.

#include <map>

#include "web/web_neighbours_internal.h"

bool g_zelapp_unittest = false;

int ZelCefClient::s_browserInstanceCount = 0;
void (*ZelCefClient::s_quitCompletion)(void) = nullptr;

void ZelCefClient::browserClosed() {
  if (s_browserInstanceCount > 0) --s_browserInstanceCount;
  if (s_browserInstanceCount == 0 && s_quitCompletion) {
    void (*completion)(void) = s_quitCompletion;
    s_quitCompletion = nullptr;
    completion();
  }
}

namespace zel::web {
namespace {
std::map<void *, ZelCefClient *> &views() {
  static std::map<void *, ZelCefClient *> m;
  return m;
}
}  // namespace

void bindView(void *view, ZelCefClient *client) {
  if (view) views()[view] = client;
}
void unbindView(void *view) { views().erase(view); }
ZelCefClient *clientForView(void *view) {
  auto it = views().find(view);
  return it == views().end() ? nullptr : it->second;
}

}  // namespace zel::web
