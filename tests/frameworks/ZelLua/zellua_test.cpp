// ZelLua's classes as the engine uses them: start-up, "lua" objects with
// their listings, states and protected calls, "lua_module" registration and
// require's two places, the faults at its edges (raising through our
// functions, modules requiring themselves, memory running out, a second
// thread).
#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/frameworks/ZelLua/zellua_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

using StartUp = ZelLuaTest;

TEST_F(StartUp, RegistersBothClassesInNoboxAndASecondCallChangesNothing) {
  t_class *lua = class_findbyname(gensym("nobox"), gensym("lua"));
  t_class *module = class_findbyname(gensym("nobox"), gensym("lua_module"));
  ASSERT_NE(lua, nullptr);
  ASSERT_NE(module, nullptr);
  // Registered between the two calls of zel_lua_init, this module shows that the second call keeps
  // the modules as well as the class pointers.
  registerModule("probe_init", "return 'registered before'");
  EXPECT_EQ(zel_lua_init(), 0);
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("lua")), lua);
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("lua_module")), module);
  EXPECT_EQ(eval(makeLua(), "return require('probe_init')"), "registered before");
}

using Modules = ZelLuaTest;

TEST_F(Modules, ReachEveryStateAndRunOncePerState) {
  // This state exists before the module does, so require has to look the module up when it is
  // called, not when the state is made.
  t_object *before = makeLua();
  registerModule("probe_once", "runs = (runs or 0) + 1\nreturn {value = 7}");
  t_object *after = makeLua();
  for (t_object *x : {before, after}) {
    EXPECT_EQ(eval(x, "return require('probe_once').value"), "7");
    EXPECT_EQ(eval(x, "return require('probe_once') == require('probe_once')"), "true");
    // The two chunks above call require three times in this state, yet the global counter stays at
    // 1, because the loaded value is kept and the text is not run again.
    EXPECT_EQ(eval(x, "return runs"), "1");
  }
}

TEST_F(Modules, RegisteringAgainReachesOnlyStatesThatHaveNotLoadedIt) {
  registerModule("probe_replace", "return 'first'");
  t_object *loaded = makeLua();
  // Made before the second registration but without having required the module, so it finds the
  // newer text. The state that has loaded the module keeps the value it got first.
  t_object *notYet = makeLua();
  ASSERT_EQ(eval(loaded, "return require('probe_replace')"), "first");
  registerModule("probe_replace", "return 'second'");
  EXPECT_EQ(eval(loaded, "return require('probe_replace')"), "first");
  EXPECT_EQ(eval(notYet, "return require('probe_replace')"), "second");
  EXPECT_EQ(eval(makeLua(), "return require('probe_replace')"), "second");
}

TEST_F(Modules, AModuleNeedsANameAndAText) {
  const char *lines[] = {"return 1", nullptr};
  struct Case {
    const char *what;
    t_symbol *name;
    const char **text;
  } cases[] = {
      {"no name", nullptr, lines},
      {"empty name", gensym(""), lines},
      {"no text", gensym("probe_untexted"), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TestConsole console;
    EXPECT_EQ(object_new(gensym("nobox"), gensym("lua_module"), c.name, c.text), nullptr);
    std::vector<ConsoleLine> posted = console.take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, "lua_module: needs a name and a text");
  }
  // A refused object must leave no entry behind, so requiring the name that came without a text
  // still reports it as unregistered.
  std::string message = eval(lua_, "return require('probe_untexted')");
  EXPECT_NE(message.find("no registered module 'probe_untexted'"), std::string::npos) << message;
}

TEST_F(Modules, ASyntaxErrorNamesTheModuleAndLineAndTheStateGoesOn) {
  // The doubled equals sign stands on the module's third line, which is where the 3 in
  // "probe_broken:3:" comes from.
  registerModule("probe_broken", "local a = 1\nlocal b = 2\nlocal c = = 3\nreturn a");
  std::string message = eval(lua_, "return require('probe_broken')");
  EXPECT_NE(message.find("error: "), std::string::npos) << message;
  EXPECT_NE(message.find("probe_broken:3:"), std::string::npos) << message;
  EXPECT_EQ(eval(lua_, "return 1 + 1"), "2");
  // A failed load is not remembered as loaded, so the same state picks up the new text at its next
  // require.
  registerModule("probe_broken", "return 'mended'");
  EXPECT_EQ(eval(lua_, "return require('probe_broken')"), "mended");
}

TEST_F(Modules, AModuleRequiringItselfRaisesAndIsNotLeftMarked) {
  // Up to two modules form a row. The self-requiring one needs a single module, so its second pair
  // is null and the registering loop skips it.
  struct Case {
    const char *name;
    const char *texts[2][2];
  } cases[] = {
      {"probe_self", {{"probe_self", "return require('probe_self')"}, {nullptr, nullptr}}},
      {"probe_cycle_a",
       {{"probe_cycle_a", "return require('probe_cycle_b')"}, {"probe_cycle_b", "return require('probe_cycle_a')"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto &text : c.texts)
      if (text[0]) registerModule(text[0], text[1]);
    t_object *x = makeLua();
    std::string call = std::string("return require('") + c.name + "')";
    std::string message = eval(x, call);
    EXPECT_NE(message.find("requires itself while it loads"), std::string::npos) << message;
    // The replacement no longer requires anything. If the failed attempt had left the module
    // marked as loading, this require in the same state would raise again.
    registerModule(c.name, "return 'plain'");
    EXPECT_EQ(eval(x, call), "plain");
  }
}

TEST_F(Modules, RequireLooksInPreloadAndTheRegisteredModulesOnly) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("stray.lua", "return 'read from disk'"));
  ASSERT_TRUE(folder.write("stray.so", "not a library"));
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // Lua reads these variables when a state opens its package library, so they are set before
  // makeLua. Together with the change of folder below, they would let an ordinary require find
  // stray.lua by its full path and by "./".
  setenv("LUA_PATH", (folder.path() + "/?.lua;./?.lua").c_str(), 1);
  setenv("LUA_CPATH", (folder.path() + "/?.so;./?.so").c_str(), 1);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  t_object *x = makeLua();
  std::string stray = eval(x, "return require('stray')");
  // Folder and environment belong to the whole process, so they are put back before the answer is
  // checked.
  ASSERT_EQ(chdir(here), 0);
  unsetenv("LUA_PATH");
  unsetenv("LUA_CPATH");

  // rfind with position 0 can match at the start alone, which makes it a test for the prefix
  // "error: ".
  EXPECT_EQ(stray.rfind("error: ", 0), 0u) << stray;
  EXPECT_EQ(stray.find("read from disk"), std::string::npos) << stray;
  // The two searchers are the one for package.preload and the one for registered modules. The
  // empty paths and the nil loadlib show that no route to the disk remains in the package table.
  struct Case {
    const char *chunk, *expected;
  } cases[] = {
      {"return package.path", ""},
      {"return package.cpath", ""},
      {"return package.loadlib", "nil"},
      {"return #package.searchers", "2"},
      {"package.preload.probe_preload = function() return 'preloaded' end return require('probe_preload')",
       "preloaded"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chunk);
    EXPECT_EQ(eval(x, c.chunk), c.expected);
  }
}

TEST_F(Modules, LpegIsPreloadedAndItsGrammarsMatch) {
  // The closing -1 makes the grammar match the whole input: "a=" fails for want of a digit and ""
  // for want of a first pair. pairs_of is global because the rows call it from other chunks, while
  // the patterns stay local and are held by the function.
  ASSERT_EQ(dolisting(lua_,
                      "local lpeg = require('lpeg')\n"
                      "local name = lpeg.C(lpeg.R('az') ^ 1)\n"
                      "local pair = name * '=' * lpeg.C(lpeg.R('09') ^ 1)\n"
                      "local list = lpeg.Ct(pair * (',' * pair) ^ 0) * -1\n"
                      "function pairs_of(s)\n"
                      "  local t = lpeg.match(list, s)\n"
                      "  return t and table.concat(t, ' ') or 'no match'\n"
                      "end"),
            0);
  struct Case {
    const char *input, *expected;
  } cases[] = {{"a=1", "a 1"}, {"width=640,height=480", "width 640 height 480"}, {"a=", "no match"}, {"", "no match"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(eval(lua_, std::string("return pairs_of('") + c.input + "')"), c.expected);
  }
}

using LuaObject = ZelLuaTest;

TEST_F(LuaObject, DolistingJoinsTheLinesWithLineEnds) {
  // The lines reach the object without their line ends. The long string spans two of them, so it
  // reads "a\nb" only if the object puts the line ends back.
  ASSERT_EQ(dolisting(lua_, "x = 1\ny = x + 1\nlocal s = [[a\nb]]\njoined = s"), 0);
  EXPECT_EQ(eval(lua_, "return y"), "2");
  EXPECT_EQ(eval(lua_, "return joined"), "a\nb");
  EXPECT_EQ(lua_gettop(state(lua_)), 0);
}

TEST_F(LuaObject, DolistingTakesEmptyLines) {
  const char *single[] = {"", nullptr};
  EXPECT_EQ((long)(intptr_t)object_method(lua_, gensym("dolisting"), single), 0);
  // Empty lines count: the error is raised in the fifth entry, and "listing:5:" would show a
  // smaller number if they were dropped.
  const char *gaps[] = {"", "a = 1", "", "", "b = select(2, pcall(function() error('here') end))", "", nullptr};
  EXPECT_EQ((long)(intptr_t)object_method(lua_, gensym("dolisting"), gaps), 0);
  EXPECT_EQ(eval(lua_, "return b"), "listing:5: here");
  const char *none[] = {nullptr};
  EXPECT_EQ((long)(intptr_t)object_method(lua_, gensym("dolisting"), none), 0);
}

TEST_F(LuaObject, AFailingListingPostsLuasMessageAndAnswersNonZero) {
  // The row with 100% %s %d must be posted unchanged, so the message cannot serve as a format
  // string. Level 0 leaves out the position that error adds by default. A table without __tostring
  // gets a fixed text naming its type.
  struct Case {
    const char *listing, *posted;
  } cases[] = {
      {"x = = 1", "lua: listing:1: unexpected symbol near '='"},
      {"local a = 1\nerror('100% %s %d', 0)", "lua: 100% %s %d"},
      {"error('at line')", "lua: listing:1: at line"},
      {"error({})", "lua: (error object is a table value)"},
      {"error(setmetatable({}, {__tostring = function() return 'described' end}))", "lua: described"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.listing);
    TestConsole console;
    EXPECT_NE(dolisting(lua_, c.listing), 0);
    std::vector<ConsoleLine> lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.posted);
    // The failing call has to take its error value off the stack again, or values would pile up
    // from one listing to the next.
    EXPECT_EQ(lua_gettop(state(lua_)), 0);
  }
  EXPECT_EQ(dolisting(lua_, "ok = true"), 0);
}

TEST_F(LuaObject, DoPcallAnswersTheStatusAndTheStackTraceHandlerGivesOneString) {
  ASSERT_EQ(dolisting(lua_,
                      "function generate(params)\n"
                      "  if params.fail then local t = nil; return t.field end\n"
                      "  return 'key-' .. params.name, 'text of ' .. params.name\n"
                      "end"),
            0);
  lua_State *L = state(lua_);
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    // The handler is pushed first and so lies below the function and its argument. On the empty
    // stack that makes handler 1, generate 2 and the table 3.
    lua_getfield(L, LUA_REGISTRYINDEX, "DEBUG_STACKTRACE");
    const int handler = lua_gettop(L);
    lua_getglobal(L, "generate");
    lua_createtable(L, 0, 2);
    lua_pushstring(L, "points");
    lua_setfield(L, -2, "name");
    lua_pushboolean(L, fail);
    lua_setfield(L, -2, "fail");
    // The numbers travel as pointer-sized arguments of object_method: one argument, two results,
    // and the handler's stack index.
    long status = (long)(intptr_t)object_method(lua_, gensym("do_pcall"), (void *)1, (void *)2, (void *)(intptr_t)handler);
    if (!fail) {
      EXPECT_EQ(status, LUA_OK);
      // Function and argument are replaced by the two results, so the top is 1 + 2 = 3, with the
      // handler still beneath them.
      ASSERT_EQ(lua_gettop(L), handler + 2);
      EXPECT_STREQ(lua_tostring(L, -2), "key-points");
      EXPECT_STREQ(lua_tostring(L, -1), "text of points");
    } else {
      EXPECT_EQ(status, LUA_ERRRUN);
      // On failure one message stands in place of the function and argument, whatever number of
      // results was asked for.
      ASSERT_EQ(lua_gettop(L), handler + 1);
      ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
      std::string text = lua_tostring(L, -1);
      EXPECT_NE(text.find("attempt to index"), std::string::npos) << text;
      EXPECT_NE(text.find("stack traceback:"), std::string::npos) << text;
      EXPECT_NE(text.find("generate"), std::string::npos) << text;
    }
    lua_settop(L, 0);
  }
}

TEST_F(LuaObject, DoPcallRefusesACallThatDoesNotFitTheStack) {
  lua_State *L = state(lua_);
  // Each row is tried on a stack of two values, nil and tostring. Three arguments would need four
  // values, and with no arguments the function itself sits at index 2, so a handler of 2 would
  // name the function.
  struct Case {
    const char *what;
    long nargs, nresults, handler;
  } cases[] = {
      {"more arguments than values", 3, 0, 0},
      {"negative arguments", -1, 0, 0},
      {"handler is the function", 0, 0, 2},
      {"handler above the stack", 0, 0, 7},
      {"handler below the stack", 0, 0, -9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    lua_pushnil(L);
    lua_getglobal(L, "tostring");
    TestConsole console;
    long status = (long)(intptr_t)object_method(lua_, gensym("do_pcall"), (void *)(intptr_t)c.nargs,
                                                (void *)(intptr_t)c.nresults, (void *)(intptr_t)c.handler);
    EXPECT_EQ(status, LUA_ERRRUN);
    // A refused call leaves function and arguments where they were, unlike a call that runs and
    // fails, so the caller has to clear them.
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(console.take().size(), 1u);
    lua_settop(L, 0);
  }
}

TEST_F(LuaObject, EveryStateHasItsOwnGlobalsAndTheHandlerInItsRegistry) {
  t_object *other = makeLua();
  ASSERT_NE(state(other), state(lua_));
  ASSERT_EQ(dolisting(lua_, "shared = 'here'"), 0);
  EXPECT_EQ(eval(lua_, "return shared"), "here");
  EXPECT_EQ(eval(other, "return shared"), "nil");
  for (t_object *x : {lua_, other}) {
    EXPECT_EQ(lua_getfield(state(x), LUA_REGISTRYINDEX, "DEBUG_STACKTRACE"), LUA_TFUNCTION);
    lua_settop(state(x), 0);
  }
}

// A Lua C function is a plain function pointer and cannot capture anything, so it reports through
// this global.
bool g_closed = false;

int noteClosed(lua_State *) {
  g_closed = true;
  return 0;
}

TEST_F(LuaObject, FreeingTheObjectClosesItsState) {
  t_object *x = makeLua();
  lua_register(state(x), "note_closed", noteClosed);
  // The global keep holds the table, so the collector cannot finalise it while the state is open;
  // closing the state is what runs __gc.
  ASSERT_EQ(dolisting(x, "keep = setmetatable({}, {__gc = function() note_closed() end})"), 0);
  g_closed = false;
  freeLua(x);
  EXPECT_TRUE(g_closed);
}

TEST_F(LuaObject, RunningOutOfMemoryRaisesAndTheStateGoesOn) {
  // Defined while memory is still available, so that the failure falls into the running loop and
  // not into compiling it.
  ASSERT_EQ(dolisting(lua_, "function grow() local t = {} for i = 1, 20000 do t[i] = {i} end return #t end"), 0);
  lua_State *L = state(lua_);
  lua_getglobal(L, "grow");
  // Lua collects garbage and tries again when an allocation fails. The count is large enough for
  // those retries to fail too, and it is set back to 0 straight after the call.
  zel::sysmem::failNextAllocations(1 << 30);
  long status = (long)(intptr_t)object_method(lua_, gensym("do_pcall"), (void *)0, (void *)1, (void *)0);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(status, LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_settop(L, 0);
  EXPECT_EQ(eval(lua_, "return grow()"), "20000");
}

// A Lua error raised inside our searcher and loader, through C++ frames.
TEST_F(LuaObject, ErrorsRaisedThroughOurFunctionsLeaveNothingBehind) {
  registerModule("probe_raises", "error('raised inside the module')");
  // Later rounds would show what an earlier error left behind, such as a loading mark, which would
  // change the message of probe_raises.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string message = eval(lua_, "return require('probe_raises')");
    EXPECT_NE(message.find("raised inside the module"), std::string::npos) << message;
    message = eval(lua_, "return require('probe_absent')");
    EXPECT_NE(message.find("no registered module 'probe_absent'"), std::string::npos) << message;
    message = eval(lua_, "return require(nil)");
    EXPECT_EQ(message.rfind("error: ", 0), 0u) << message;
  }
}

t_object *g_reentered = nullptr;

// Runs a listing from inside a running call and hands its status to Lua as an integer, so the test
// reads "0" for success. The listing is a local object and lives until the inner call has
// returned.
int reenter(lua_State *L) {
  Listing listing("inner = 5");
  lua_pushinteger(L, (lua_Integer)(intptr_t)object_method(g_reentered, gensym("dolisting"), listing.lines()));
  return 1;
}

TEST_F(LuaObject, TheThreadInsideMayEnterAgain) {
  g_reentered = lua_;
  lua_register(state(lua_), "reenter", reenter);
  EXPECT_EQ(eval(lua_, "return reenter()"), "0");
  EXPECT_EQ(eval(lua_, "return inner"), "5");
}

// g_inside tells the test that the first thread has entered the state, and g_release lets that
// thread leave. They are atomic because two threads use them at once.
std::atomic<bool> g_inside{false};
std::atomic<bool> g_release{false};

int block(lua_State *) {
  g_inside = true;
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

TEST_F(LuaObject, ASecondThreadIsCaught) {
  lua_register(state(lua_), "block", block);
  // The flags are globals and keep their values from an earlier run in the same program, so they
  // are reset before the thread starts.
  g_inside = false;
  g_release = false;
  std::thread first([this] {
    lua_getglobal(state(lua_), "block");
    object_method(lua_, gensym("do_pcall"), (void *)0, (void *)0, (void *)0);
  });
  while (!g_inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
#ifdef NDEBUG
  {
    // With NDEBUG the second thread is refused with a status and one posted line; without it the
    // program is expected to die, which EXPECT_DEATH observes in a child process.
    TestConsole console;
    EXPECT_NE(dolisting(lua_, "x = 1"), 0);
    std::vector<ConsoleLine> lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "lua: refused: another thread is running this Lua state");
  }
#else
  EXPECT_DEATH(dolisting(lua_, "x = 1"), "second thread");
#endif
  // The blocked function ends only after this, so it has to come before join, which would
  // otherwise wait forever.
  g_release = true;
  first.join();
  EXPECT_EQ(dolisting(lua_, "x = 1"), 0);
}

// A script reaches neither files nor other processes nor the program's end:
// only the libraries a generator needs are there.
TEST_F(LuaObject, AScriptSeesOnlyTheLibrariesThatStayInsideTheState) {
  // load stays available for text, and loaded chunks see the same globals, but the output of
  // string.dump is refused. select(2, ...) picks the message, since load answers nil and the
  // message. In the "3122" row the parts are 3, 12 and 2.
  struct Case {
    const char *chunk, *expected;
  } cases[] = {
      {"return type(io)", "nil"},
      {"return type(debug)", "nil"},
      {"return type(dofile)", "nil"},
      {"return type(loadfile)", "nil"},
      {"return type(package.searchpath)", "nil"},
      {"return type(os.execute)", "nil"},
      {"return type(os.exit)", "nil"},
      {"return type(os.remove)", "nil"},
      {"return type(os.rename)", "nil"},
      {"return type(os.getenv)", "nil"},
      {"return type(os.tmpname)", "nil"},
      {"return type(os.time) .. type(os.clock) .. type(os.date)", "functionfunctionfunction"},
      {"return string.format('%d', #'abc') .. table.concat({1, 2}) .. math.max(1, 2)", "3122"},
      {"return utf8.char(72, 105)", "Hi"},
      {"return coroutine.wrap(function() coroutine.yield('yielded') end)()", "yielded"},
      {"return load('return 6 * 7')()", "42"},
      {"return load('return math.max(2, 5)')()", "5"},
      {"return select(2, load(string.dump(function() return 1 end)))",
       "attempt to load a binary chunk (mode is 't')"},
      {"return type(require)", "function"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chunk);
    EXPECT_EQ(eval(lua_, c.chunk), c.expected);
  }
}

// A loop that never ends is stopped at the time limit with one clear line,
// also when it catches the error itself, and the state goes on.
TEST_F(LuaObject, AListingPastItsTimeLimitStopsWithAClearError) {
  object_method(lua_, gensym("settimelimit"), (void *)200L);
  // The second loop catches the error and starts over, so raising it a single time would not end
  // the listing.
  const char *loops[] = {"while true do end",
                         "while true do pcall(function() while true do end end) end"};
  for (const char *loop : loops) {
    SCOPED_TRACE(loop);
    TestConsole console;
    EXPECT_NE(dolisting(lua_, loop), 0);
    std::vector<ConsoleLine> lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "lua: listing:1: stopped: ran longer than its time limit of 200 ms");
    // The time is counted per call: a listing run right after one that used up its limit still
    // completes.
    EXPECT_EQ(dolisting(lua_, "after = 'still running'"), 0);
    EXPECT_EQ(eval(lua_, "return after"), "still running");
  }
}

std::atomic<bool> g_looping{false};
int looping(lua_State *) {
  g_looping = true;
  return 0;
}

TEST_F(LuaObject, AnInterruptFromAnotherThreadStopsTheListing) {
  // The limit is set to 0 so that the loop has to end through the interrupt, whose message differs
  // from that of a time limit.
  object_method(lua_, gensym("settimelimit"), (void *)0L);
  lua_register(state(lua_), "looping", looping);
  g_looping = false;
  // Waits until the listing has called looping, so the interrupt meets a running call. Unlike
  // dolisting, interrupt is meant to be called while another thread is inside the state.
  std::thread stopper([this] {
    while (!g_looping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    object_method(lua_, gensym("interrupt"));
  });
  TestConsole console;
  EXPECT_NE(dolisting(lua_, "looping() while true do end"), 0);
  stopper.join();
  std::vector<ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "lua: listing:1: stopped: interrupted");
  EXPECT_EQ(dolisting(lua_, "x = 1"), 0) << "the next call starts afresh";
}

}  // namespace
}  // namespace zel::test
