// The world of the parameter tests: the kernel, the patcher class and the
// parameter subsystem started once per program; an owner class with a plain
// float attribute "valueof" that counts its sets; and a fixture that makes
// owners with their records and frees what a test made.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "parameters/param_object_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

// Starts the kernel with paramTestTargetFlags() (editor flags unless the
// program defines it) and the patcher library.
void startParameters();
uint32_t paramTestTargetFlags();

// The main service table of the tests, forwarding class registration and
// object allocation to the parameter code as the application's does.
class ParamConsole : public TestConsole {
 public:
  t_zel_err class_parameter_init(void *c) override;
  t_zel_err object_parameter_alloc(t_object *x) override;
};

// A box class made parameter-capable by registering: "getvalueof" answers
// `report` when set, else `value`; "setvalueof" counts its calls and, with
// `echo`, reports its new value through "valueof". Wrapped messages: "int"
// (plain), "float" (pre-method doubling, post-method into `posted`),
// "set" (anything), "list", "bang"; "raw" is registered unchanged.
struct ParamBox {
  t_object ob;
  void *store;
  double value;
  long sets;
  long ints;
  long floats;
  long anythings;
  double posted;
  long posts;
  char echo;
  double answer;
  char answers;
  long savestate;  // object_parameter_getenable_savestate in the constructor
  pthread_t setter;
  char lastset[64];  // the atoms of the last "setvalueof", as text
};
t_class *paramBoxClass();
// Another class of the same kind, `size` bytes, with more added before it
// registers; declared without a range of its own unless `declare` is off.
t_class *makeParamBoxClass(const char *name, long size, void (*more)(t_class *), bool declare = true);
// The box classes registered before the parameter subsystem started: with
// the forwarding table in place, and with the kernel's own.
t_class *earlyBoxClass();
t_class *earlierBoxClass();
// A new parameter box with parameter mode on; freed after the test.
struct StandInDevice {
  t_object ob;
  long gestures;
  pthread_t thread;
};
// The host application's device ("zft_device") and a patcher stand-in
// whose "getplugdevice" answers it.
t_class *deviceClass();
struct StandInPatcher {
  t_object ob;
  t_object *device;
  t_object *hub;
};
t_class *standInPatcherClass();

// A parameter-enabled object: "valueof" is a float attribute whose setter
// counts calls; getvalueof answers the list when one is set, else the value.
struct Owner {
  t_object ob;
  void *store;
  double value;
  long sets;
  char report;                         // notify "setvalueof" from inside the setter
  zel::parameters::t_param_object *feedback;  // call the record's setter from inside the setter
  pthread_t setter;
  long listcount;
  t_atom list[8];
  t_symbol *varname;
  t_symbol *annotation;
  t_symbol *annotation_name;
  t_atom_long dummysteps;
  t_atom_long dummymodmode;
  std::vector<std::string> *heard;
};

t_class *ownerClass();
// The owner class with the flag that keeps string and dictionary values.
t_class *referenceOwnerClass();

class ParamTest : public ::testing::Test {
 protected:
  void SetUp() override { startParameters(); }
  void TearDown() override;

  // An owner with a record; both freed after the test (record first).
  zel::parameters::t_param_object *make(Owner **owner = nullptr, t_class *c = nullptr);
  Owner *makeOwner(t_class *c = nullptr);
  // A record that is loaded.
  zel::parameters::t_param_object *loaded(Owner **owner = nullptr);
  // A patcher freed after the test.
  t_object *makePatcher();
  // A parameter box (parameter mode on when `enable`), freed after the test.
  ParamBox *makeBox(bool enable = true, t_class *c = nullptr);
  // A host device and a stand-in patcher of the box; freed after the test.
  StandInDevice *putInHost(t_object *x);
  std::vector<t_object *> others_;

  void setAttr(zel::parameters::t_param_object *x, const char *name, const std::string &text);
  std::string getAttr(zel::parameters::t_param_object *x, const char *name);
  // The parameter record of a parameter-enabled object ("_parameter").
  static zel::parameters::t_param_object *record(void *x);
  // The parameter attribute `name` of an object's "valueof", set from text
  // and read as text.
  static void setVia(void *x, const char *name, const std::string &text);
  static std::string getVia(void *x, const char *name);

  ParamConsole console_;
  std::vector<Owner *> owners_;
  std::vector<zel::parameters::t_param_object *> records_;
  std::vector<t_object *> patchers_;
};

// Atoms as text, "%g" floats ("0 1 2.5 foo").
std::string atomsText(long count, const t_atom *atoms);

}  // namespace zel::test
