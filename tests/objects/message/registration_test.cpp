// Registration of the built-in objects: names in the box space, the legacy
// creators of "#N", the object name table and running each step once.

#include <cstring>

#include "objects/message/internals.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Registration = MessageTest;

// Looks the name up without loading anything; null means that no box class has that name at this
// moment.
t_class *boxClass(const char *name) { return class_getifloaded(gensym("box"), gensym(name)); }

TEST_F(Registration, AliasesMakeObjectsOfTheirClass) {
  struct Case {
    const char *alias, *klass;
  } cases[] = {{"t", "trigger"}, {"list", "pack"}, {"routepass", "route"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alias);
    ASSERT_NE(boxClass(c.alias), nullptr);
    t_object *x = make(c.alias);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(object_classname(x)->s_name, c.klass);
    // Comparing pointers shows that the alias is a second name for one class and not a copy, so
    // what is changed on the class holds for both names.
    EXPECT_EQ(object_class(x), boxClass(c.klass));
  }
}

TEST_F(Registration, LegacyNamesAreNoBoxClassesAndMakeTheirObjectsThroughTheCreationObject) {
  struct Case {
    const char *name, *klass;
  } cases[] = {{"f", "float"}, {"float", "float"}, {"swap", "swap"}, {"fswap", "swap"}, {"sel", "select"}};
  // The symbol #N is bound to the object that receives creation messages. Legacy creators are
  // methods of its class, which is why they are looked up with class_mess and not in the box
  // space.
  t_class *creator = object_class(gensym("#N")->s_thing);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_messlist *record = class_mess(creator, gensym(c.name));
    ASSERT_NE(record, nullptr) << "a legacy creator";
    // The legacy classes "float" and "swap" are built with their first
    // object and then made only by these creators.
    t_class *box = boxClass(c.name);
    // Conditional because the answer depends on the name and on what was made before: f, fswap and
    // sel have no box class, while float may already have one once the f case has made an object.
    // Where a class exists, its constructor must be the very function the creator calls.
    if (box) EXPECT_EQ(box->constructor->function, record->function);
    t_object *x = legacy(c.name, "1");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(object_classname(x)->s_name, c.klass);
  }
  // These names work through legacy() in the loop above, yet the ordinary way of making a box
  // fails for them.
  for (const char *name : {"f", "fswap", "sel"}) {
    EXPECT_EQ(boxClass(name), nullptr) << name;
    EXPECT_EQ(make(name), nullptr) << name;
  }
  // Has to stay after the loop, which has made float objects and so built the class.
  EXPECT_NE(make("float"), nullptr) << "the legacy creator answers once the class exists";
}

TEST_F(Registration, CreatorsMakeTheirObjects) {
  t_object *seq = legacy("seq");
  ASSERT_NE(seq, nullptr);
  // The legacy message yields an object of the same class that the box space holds, not of a
  // separate one.
  EXPECT_EQ(object_class(seq), boxClass("seq")) << "through the box class's constructor";
  t_object *strip = legacy("stripnote");
  ASSERT_NE(strip, nullptr);
  EXPECT_STREQ(object_classname(strip)->s_name, "stripnote");
  EXPECT_NE(legacy("unpack", "1 2"), nullptr);
  EXPECT_NE(legacy("select", "1"), nullptr);
}

// The form is chosen by the type of the first argument: 1 gives the class registered in the box
// space, 1. gives a second class. Both report the name +, so the class name cannot tell them apart
// and the pointers are compared.
TEST_F(Registration, OperatorNamesFindTheIntegerClassAndAFloatArgumentTheFloatForm) {
  t_object *i = make("+", "1");
  t_object *f = make("+", "1.");
  ASSERT_TRUE(i && f);
  EXPECT_EQ(object_class(i), boxClass("+"));
  EXPECT_NE(object_class(f), boxClass("+"));
  EXPECT_STREQ(object_classname(f)->s_name, "+");
}

TEST_F(Registration, ObjectNameTableGivesEachOperatorItsFileName) {
  struct Case {
    const char *name, *file;
  } cases[] = {{"+", "plus"},          {"-", "minus"},       {"*", "times"},          {"/", "div"},
               {">", "greaterthan"},   {">=", "greaterthaneq"}, {"<", "lessthan"},    {"<=", "lessthaneq"},
               {"==", "equals"},       {"!=", "notequals"},  {"&&", "logand"},        {"&", "bitand"},
               {"||", "logor"},        {"|", "bitor"},       {"%", "modulo"},         {">>", "shiftright"},
               {"<<", "shiftleft"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh empty buffers on each pass keep a failed lookup from passing on the text of the case
    // before.
    char file[512] = "";
    EXPECT_EQ(nametab_filename(file, gensym(c.name)), 1);
    EXPECT_STREQ(file, c.file);
    char help[256] = "";
    EXPECT_EQ(nametab_helpname(help, gensym(c.name)), 1);
    EXPECT_STREQ(help, c.file);
    ASSERT_NE(boxClass(c.name), nullptr);
    // The name is held in the table and in the class itself, so a change to one needs the same
    // change in the other.
    EXPECT_STREQ(boxClass(c.name)->file_name->s_name, c.file);
  }
}

TEST_F(Registration, ASecondClassOfATakenNameLeavesTheFirst) {
  t_class *first = boxClass("trigger");
  ASSERT_NE(first, nullptr);
  // This class has no constructor and no room beyond the plain object header. Had it replaced the
  // first, making a trigger below could not give an object with the one outlet that the argument b
  // asks for.
  t_class *second = class_new("trigger", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(gensym("box"), second);
  EXPECT_EQ(boxClass("trigger"), first);
  t_object *x = make("trigger", "b");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 1);
}

TEST_F(Registration, EachRegisteringFunctionRunsOncePerStartUp) {
  t_class *trigger = boxClass("trigger");
  // A further call on top of the start-up must change nothing: the class pointer stays the same
  // and the counts below stay at 1.
  zel_internals_init();
  EXPECT_EQ(boxClass("trigger"), trigger);
  for (size_t i = 0; i < zel::message::kInternalStepCount; ++i) {
    const zel::message::RegistrationStep &step = zel::message::kInternalSteps[i];
    // Entries of the step table may have no function; those must count 0 runs and the others
    // exactly 1.
    EXPECT_EQ(zel::message::stepRuns(step.name), step.run ? 1 : 0) << step.name;
  }
  EXPECT_EQ(zel::message::stepRuns("zel_internals_midi_init"), 1);
  // Pins the order of the table: a step added at its end fails here and belongs before this entry.
  EXPECT_EQ(std::strcmp(zel::message::kInternalSteps[zel::message::kInternalStepCount - 1].name, "midiseq_initclass"), 0)
      << "seq is registered last";
  EXPECT_EQ(object_class(make("t", "i")), trigger) << "objects are of the registered class";
}

}  // namespace
}  // namespace zel::test
