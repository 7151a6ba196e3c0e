// The interface-folder look-up of interfacefolder.h: one table, handed over
// once at program load.
#include "content/stores/interfacefolder.h"

#include <utility>

namespace zel::stores {
namespace {

const AppCalls *g_app = nullptr;

}  // namespace

const AppCalls *set_app_calls(const AppCalls *calls) { return std::exchange(g_app, calls); }
short interfaceFolderOf(const char *name, short *path) { return g_app ? g_app->interfaceFolderOf(name, path) : -1; }

}  // namespace zel::stores
