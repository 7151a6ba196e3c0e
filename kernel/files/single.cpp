// The standalone application: a program whose resources folder holds a
// collective named after the program ("<name>.zlf") runs standalone; after
// start-up it opens that collective and keeps it until quit. The answer is
// found once, on the main thread, and only read afterwards.

#include <cstdio>
#include <string>

#include "kernel/files/devicedoc_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "kernel/files/path_internal.h"
#include "zel/collective.h"
#include "zel/devicedoc.h"
#include "zel/fileformat.h"
#include "zel/path.h"
#include "zel/symbol.h"

namespace {

using zel::files::fourcc;

char g_checked = 0;
long g_answer = 0;
char g_own = 0;
t_xpcoll *g_collective = nullptr;
bool g_nameOverridden = false;
std::string g_nameForTests;

// "<application file name without its application suffix>.zlf".
std::string collectiveName() {
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s",
                g_nameOverridden ? g_nameForTests.c_str() : zel::files::path_getappfilename());
  const t_fourcc app = fourcc("APPL");
  fileformat_stripsuffix(name, &app, 1);
  return std::string(name) + fileformat_typetofirstsuffix(fourcc("zl@c"), nullptr)->s_name;
}

}  // namespace

namespace zel::files::single {

void setAppFileNameForTests(const char *name) {
  g_nameOverridden = name != nullptr;
  g_nameForTests = name ? name : "";
  g_checked = 0;
  g_answer = 0;
}

void resetForTests() {
  if (g_collective) xpcoll_free(g_collective);
  g_collective = nullptr;
  g_checked = 0;
  g_answer = 0;
  g_own = 0;
}

t_object *collective() { return reinterpret_cast<t_object *>(g_collective); }

}  // namespace zel::files::single

extern "C" {

long single_check(void) {
  if (!g_checked) {
    g_checked = 1;
    const short resources = path_resourcespath();
    g_answer = resources && path_exists(resources, collectiveName().c_str()) ? 1 : 0;
  }
  return g_answer;
}

void single_open(void) {
  if (single_check()) g_own = 1;
}

void single_checkappforfiles(void) {
  if (!g_own || !single_check() || g_collective) return;
  g_collective = xpcoll_open(collectiveName().c_str(), path_resourcespath(), fourcc("zl@c"), 1, 0, nullptr);
  // Kept until quit, whatever the patchers it loaded do with theirs.
  if (g_collective) xpcoll_reference(g_collective);
}

}  // extern "C"
