// Helpers of the ZelLua tests: the kernel started once with the framework's
// classes, "lua" objects freed after each test, listings from texts, and
// Lua chunks evaluated to a text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zel/zel.h"
#include "zellua.h"

namespace zel::test {

// Starts the kernel and calls zel_lua_init once per program.
void startZelLua();

// A text's lines as "dolisting" takes them: an array ended by null.
class Listing {
 public:
  explicit Listing(const std::string &text);
  const char **lines() { return pointers_.data(); }

 private:
  std::vector<std::string> lines_;
  std::vector<const char *> pointers_;
};

class ZelLuaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new "lua" object, freed after the test.
  t_object *makeLua();
  // Frees one before the test ends.
  void freeLua(t_object *x);
  // "dolisting" with the text's lines.
  long dolisting(t_object *x, const std::string &text);
  lua_State *state(t_object *x);
  // Runs a chunk answering one value in the object's state: the value as
  // tostring gives it, or "error: " and the message.
  std::string eval(t_object *x, const std::string &chunk);
  // Registers a module through a "lua_module" object.
  void registerModule(const std::string &name, const std::string &text);

  t_object *lua_ = nullptr;

 private:
  std::vector<t_object *> made_;
};

}  // namespace zel::test
