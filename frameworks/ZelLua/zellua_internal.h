// Inside ZelLua: the listing reader, the table of registered modules and the
// set-up every new state gets. Functions that Lua calls keep no object with
// a destructor alive across a call that can raise: Debian's Lua raises with
// longjmp, which would jump over it.
#pragma once

#include <cstddef>
#include <string>

#include "zellua.h"

namespace zellua {

// A module text built into the library, as an array of lines ended by null.
struct BuiltinModule {
  const char *name;
  const char *const *lines;
};
// Ended by an entry with a null name.
extern const BuiltinModule kBuiltinModules[];

// Reads an array of lines ended by a null entry as one text, a line end
// after each line but the last. Each line is read up to its own terminator.
struct LineReader {
  const char *const *lines;
  bool pendingEnd = false;
};
// A lua_Reader over a LineReader.
const char *readLines(lua_State *L, void *reader, size_t *size);
// The same text as one string; throws std::bad_alloc.
std::string joinLines(const char *const *lines);

// Registers or replaces a module's text for every state. False when memory
// runs out (nothing changes then).
bool registerModule(const char *name, const std::string &text) noexcept;
// Registers the built-in modules.
bool registerBuiltinModules() noexcept;

// The searcher of require that finds registered modules: the loader it
// answers marks the module in its state while the text runs, so that a
// module requiring itself, directly or in a cycle, raises an error.
int searchRegistered(lua_State *L);
// Makes and registers the class "lua_module" in "nobox"; false when the
// kernel refuses.
bool registerModuleClass();

// Makes a state over the kernel's blocks with the libraries, lpeg, require's
// two places and the registry's "DEBUG_STACKTRACE"; null after posting why.
lua_State *openState();

}  // namespace zellua
