// Inside ZelLua: the listing reader, the table of registered modules and the
// set-up every new state gets. Functions that Lua calls keep no object with
// a destructor alive across a call that can raise: Debian's Lua raises with
// longjmp, which would jump over it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// What stops a running script: read by the state's count hook, set from
// the object's thread (the deadline) or any thread (the interrupt).
struct Watch {
  std::atomic<bool> interrupted{false};
  std::atomic<int64_t> deadline{0};  // steady-clock milliseconds, 0: none
  std::atomic<long> limitMs{0};      // 0: no limit
};

// Makes a state over the kernel's blocks with the libraries, lpeg, require's
// two places, the registry's "DEBUG_STACKTRACE" and its watch; null after
// posting why. closeState closes it and frees its watch.
lua_State *openState();
void closeState(lua_State *L);
// A call into the state begins (the time limit counts from now, an earlier
// interrupt is forgotten) or ends (no limit until the next begins).
void watchStart(lua_State *L);
void watchEnd(lua_State *L);
// Stops what runs in the state with an error; any thread.
void watchInterrupt(lua_State *L);
// The time limit of later calls in milliseconds; 0 or less: none.
void watchSetLimit(lua_State *L, long ms);

}  // namespace zellua
