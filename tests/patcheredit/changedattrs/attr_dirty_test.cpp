// Whether an attribute counts as changed: touched, not empty, and frozen or
// different from the constructor value "transform-defaults.json" lists for
// its class. The test defaults file is first in the search path before
// anything reads it (it is read once a process).

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "tests/patcher/patcher_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/attr_dirty.h"
#include "zel/path.h"

namespace {

// A small class with known constructor values is built, one attribute of a fresh object is
// changed, and the answer of object_attr_getdirty is compared with the expected one. A global
// environment puts the folder with the defaults JSON on the search path before the tests run.
// Classes are registered on first use and found by name afterwards. The JSON and the constructor
// must state the same values, or the cases that expect "unchanged" stop meaning what they say.
t_symbol *s(const char *text) { return gensym(text); }

// The constructor values of this program's test classes ("dirtycell" here,
// "tfcell" and "rvx.gl.tfshape" in changedattrs_test.cpp), written as the
// defaults file the program ships would list them.
constexpr const char kTestDefaults[] = R"({
  "dirtycell": {"level": [5], "gain": [0.5], "name": ["##uniqueid##"], "mode": ["fast"], "size": [10, 20]},
  "tfcell": {"level": [5], "gain": [0.5], "label": ["none"]},
  "rvx.gl.tfshape": {"rotate": [0.0, 0.0, 0.0, 1.0], "rotatexyz": [0.0, 0.0, 0.0], "quat": [0.0, 0.0, 0.0, 1.0]}
})";

class DefaultsFirst : public zel::test::KernelEnvironment {
 public:
  DefaultsFirst() : KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2) {}
  void SetUp() override {
    // The kernel is started first because the path calls below depend on it.
    KernelEnvironment::SetUp();
    ASSERT_TRUE(folder_.write("transform-defaults.json", kTestDefaults));
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path, name), 0);
    ASSERT_EQ(path_addpath(path, 0, 0), 0);
  }

 private:
  // Held as a member so that the folder lasts as long as the environment, not just through SetUp.
  zel::test::TempFolder folder_;
};

// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the pointer, so it must not be deleted here.
const auto *const g_env = ::testing::AddGlobalTestEnvironment(new DefaultsFirst);

// The t_object header has to stay first, because pointers to a Cell and to its header are cast
// into each other. The attributes read and write the other fields by offset.
struct Cell {
  t_object ob;
  t_atom_long level;
  double gain;
  t_symbol *name;
  t_symbol *mode;
  t_atom_long size[2];
  t_atom_long unlisted;
};

// Two classes with the same attributes and constructor; only "dirtycell"
// is listed in the fixture.
t_class *cellClass(const char *name) {
  t_class *c = class_findbyname(s("nobox"), s(name));
  if (c) return c;
  // The constructor receives the class name as its argument and looks the class up by it, which
  // lets one function serve both names. The unary plus turns the captureless lambda into a plain
  // function pointer.
  c = class_new(name, zel::asMethod(+[](t_symbol *cls) -> void * {
                  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(s("nobox"), cls)));
                  if (!x) return nullptr;
                  x->level = 5;
                  x->gain = 0.5;
                  // Differs for every object, so no fixed text could be listed for it; the JSON
                  // has "##uniqueid##" in its place.
                  x->name = symbol_unique();
                  x->mode = s("fast");
                  x->size[0] = 10;
                  x->size[1] = 20;
                  return x;
                }),
                nullptr, sizeof(Cell), nullptr, atomtype_cant, 0);
  class_addattr(c, attr_offset_new("level", s("long"), 0, nullptr, nullptr, offsetof(Cell, level)));
  class_addattr(c, attr_offset_new("gain", s("float64"), 0, nullptr, nullptr, offsetof(Cell, gain)));
  class_addattr(c, attr_offset_new("name", s("symbol"), 0, nullptr, nullptr, offsetof(Cell, name)));
  class_addattr(c, attr_offset_new("mode", s("symbol"), 0, nullptr, nullptr, offsetof(Cell, mode)));
  class_addattr(c, attr_offset_array_new("size", s("long"), 2, 0, nullptr, nullptr, 0, offsetof(Cell, size)));
  class_addattr(c, attr_offset_new("unlisted", s("long"), 0, nullptr, nullptr, offsetof(Cell, unlisted)));
  class_register(s("nobox"), c);
  return c;
}

t_object *newCell(const char *cls) {
  cellClass(cls);
  // The name is passed twice: first to select the class, then as the argument the constructor
  // reads.
  return static_cast<t_object *>(object_new(s("nobox"), s(cls), s(cls)));
}

TEST(AttrDirty, OneTableOfAttributeCases) {
  struct Case {
    const char *what;
    const char *cls;
    const char *attr;
    std::function<void(t_object *)> change;
    long dirty;
  };
  // These build the change functions for the table. They capture by value because the returned
  // function outlives the call's parameters.
  auto setLong = [](const char *a, t_atom_long v) { return [=](t_object *x) { object_attr_setlong(x, s(a), v); }; };
  auto setFloat = [](const char *a, double v) { return [=](t_object *x) { object_attr_setfloat(x, s(a), v); }; };
  auto setSym = [](const char *a, t_symbol *v) { return [=](t_object *x) { object_attr_setsym(x, s(a), v); }; };
  // Listed attributes are judged by value, so setting level to 5 again leaves it unchanged. Where
  // nothing is listed there is no value to compare with, and any set counts: level 5 on
  // "dirtyother" is changed although its constructor also gives 5. The two gain rows bracket the
  // float tolerance between 1e-8 and 1e-3.
  const Case cases[] = {
      {"untouched", "dirtycell", "level", [](t_object *) {}, 0},
      {"set back to the constructor value", "dirtycell", "level", setLong("level", 5), 0},
      {"set to another value", "dirtycell", "level", setLong("level", 6), 1},
      {"touched, never set", "dirtycell", "level", [](t_object *x) { object_attr_touch(x, s("level")); }, 0},
      {"a float 1e-8 off", "dirtycell", "gain", setFloat("gain", 0.5 + 1e-8), 0},
      {"a float 1e-3 off", "dirtycell", "gain", setFloat("gain", 0.501), 1},
      {"a unique symbol for ##uniqueid##", "dirtycell", "name", setSym("name", symbol_unique()), 0},
      {"a plain symbol for ##uniqueid##", "dirtycell", "name", setSym("name", s("plain")), 1},
      {"the listed symbol", "dirtycell", "mode", setSym("mode", s("fast")), 0},
      {"another symbol", "dirtycell", "mode", setSym("mode", s("slow")), 1},
      {"two values, the listed ones", "dirtycell", "size",
       [](t_object *x) {
         t_atom v[2];
         atom_setlong(v, 10);
         atom_setlong(v + 1, 20);
         object_attr_setvalueof(x, s("size"), 2, v);
       },
       0},
      {"two values, the second changed", "dirtycell", "size",
       [](t_object *x) {
         // The first value still matches, so only a comparison of the whole list notices 21
         // against 20.
         t_atom v[2];
         atom_setlong(v, 10);
         atom_setlong(v + 1, 21);
         object_attr_setvalueof(x, s("size"), 2, v);
       },
       1},
      {"an attribute the file does not list", "dirtycell", "unlisted", setLong("unlisted", 0), 1},
      {"a class the file does not list", "dirtyother", "level", setLong("level", 5), 1},
      {"no such attribute", "dirtycell", "nothere", [](t_object *) {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each row keeps one row's touched attributes from affecting the next.
    t_object *x = newCell(c.cls);
    ASSERT_NE(x, nullptr);
    c.change(x);
    EXPECT_EQ(object_attr_getdirty(x, s(c.attr)), c.dirty);
    freeobject(x);
  }
}

TEST(AttrDirty, AFrozenAttributeCountsAsChangedAtItsConstructorValue) {
  t_object *x = newCell("dirtycell");
  ASSERT_NE(x, nullptr);
  object_attr_setlong(x, s("level"), 5);
  // The attribute is already touched and still unchanged here, so the 1 after freezing can come
  // only from the freeze.
  ASSERT_EQ(object_attr_getdirty(x, s("level")), 0);
  ASSERT_EQ(object_attr_freeze(x, s("level"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getdirty(x, s("level")), 1);
  freeobject(x);
}

TEST(AttrDirty, NullArgumentsAnswerUnchanged) {
  t_object *x = newCell("dirtycell");
  // Each call leaves out one argument and keeps the other valid, so both null checks are exercised
  // separately.
  EXPECT_EQ(object_attr_getdirty(nullptr, s("level")), 0);
  EXPECT_EQ(object_attr_getdirty(x, nullptr), 0);
  freeobject(x);
}

}  // namespace
