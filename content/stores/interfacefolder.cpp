// The interface-folder look-up of interfacefolder.h: a plain pointer, null
// until the application sets it.
#include "content/stores/interfacefolder.h"

namespace zel::stores {
namespace {

InterfaceFolderLookup g_lookup = nullptr;

}  // namespace

void setInterfaceFolderLookup(InterfaceFolderLookup lookup) { g_lookup = lookup; }
short interfaceFolderOf(const char *name, short *path) { return g_lookup ? g_lookup(name, path) : -1; }

}  // namespace zel::stores
