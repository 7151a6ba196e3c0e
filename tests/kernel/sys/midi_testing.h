// A MIDI world for the MIDI layer's tests: a fresh path world (its settings
// folder inside a temporary home), the sysmidi instance, and the loopback
// driver plug-in "zelmidiloop" (driver name "loopback") loaded from a
// driver folder through the driver protocol. Its setup makes the inputs
// and outputs "Loop 1" and "Loop 2"; what is sent to output N arrives on
// input N. Everything is freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/sys/midi_internal.h"
#include "kernel/sys/sched_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

class MidiWorld : public FormatWorld {
 protected:
  void SetUp() override {
    FormatWorld::SetUp();
    sched_init();
    sysmidi_initclass();
    sysmidi_createinstance();
    ASSERT_NE(sysmidi_getinstance(), nullptr);
    mkdirs("drivers");
    drivers = id("drivers");
    ASSERT_NE(drivers, 0);
    std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zelmidiloop.zlo", real("drivers/zelmidiloop.zlo"),
                          std::filesystem::copy_options::recursive);
    // The application's loader path is the default path here.
    path_setdefault(drivers, 0);
    if (loadDriver) {
      ASSERT_EQ(sysmidi_tryfolder(drivers), 0);
      loop = zel::midi::findDriver(gensym("loopback"));
      ASSERT_NE(loop, nullptr);
    }
  }
  void TearDown() override {
    zel::midi::destroyInstance();
    FormatWorld::TearDown();
  }

  t_atom_long count(const char *what) {
    return (t_atom_long)(t_ptr_int)object_method(loop, gensym("count"), gensym(what));
  }
  t_object *sm() { return sysmidi_getinstance(); }
  void send(const char *message, std::initializer_list<t_atom> args) {
    std::vector<t_atom> v(args);
    object_method_typed(sm(), gensym(message), (long)v.size(), v.data(), nullptr);
  }
  static t_atom S(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom L(t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
  }
  // The settings folder of the stand-in program "Zel".
  std::string settingsFile(const std::string &name) {
    short path = 0;
    EXPECT_EQ(preferences_path(nullptr, 1, &path), 0);
    return real("home/.local/share/Tarvo/Zel/Settings/" + name);
  }

  bool loadDriver = true;
  short drivers = 0;
  t_sysmididriver *loop = nullptr;
  TestConsole console;
};

}  // namespace zel::test
