#include "tests/web/web_testing.h"

#include <cstdlib>
#include <map>

#include "app/leastforms.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "web/cef_startup.h"
#include "web/ZelCefClient.h"
#include "web/web_neighbours_internal.h"
#include "web/webengine_testing.h"

namespace zel::test::web {
namespace {

std::map<t_object *, std::vector<Call>> &calls() {
  static std::map<t_object *, std::vector<Call>> c;
  return c;
}

void urlCallback(t_object *x, const char *scheme, const char *rest) {
  calls()[x].emplace_back(scheme ? scheme : "", rest ? rest : "");
}

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("webtestowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(urlCallback), "zelurlcallback", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

t_object *newOwner() {
  auto *x = static_cast<t_object *>(object_alloc(ownerClass()));
  calls()[x];
  return x;
}

std::vector<Call> &callsOf(t_object *owner) { return calls()[owner]; }

std::string fixtureUri(const char *name) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  return std::string("file://") + (fixtures ? fixtures : "") + "/web/" + name;
}

void WebTest::SetUpTestSuite() {
  // With the patcher classes, for owners that are boxes in a shown patcher.
  // The start-up's jweb class set-up would start the engine before the
  // test's frameworks folder is set: it finds the engine unavailable, and
  // each test starts it itself.
  g_zelapp_unittest = true;
  startKernelInScratchHome(0x21, [] {
    jpatcher_initclass();
    parameter_init();
    jpatcher_api_init();
  });
  g_zelapp_unittest = false;
  ui::startGui();
}

void WebTest::SetUp() {
  g_zelapp_unittest = false;
  ZelCefClient::s_browserInstanceCount = 0;
  ZelCefClient::s_quitCompletion = nullptr;
  zel::web::resetForTests();
  zel::web::setFrameworksFolderForTests(ZEL_FRAMEWORKS_DIR);
  cweb_setremotedebuggingport(0);
}

void WebTest::TearDown() {
  // Views drop their first reference from the loop: let the test's go.
  ui::pump(50);
  zel::web::resetForTests();
}

}  // namespace zel::test::web
