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

void startParameters();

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

  void setAttr(zel::parameters::t_param_object *x, const char *name, const std::string &text);
  std::string getAttr(zel::parameters::t_param_object *x, const char *name);

  TestConsole console_;
  std::vector<Owner *> owners_;
  std::vector<zel::parameters::t_param_object *> records_;
  std::vector<t_object *> patchers_;
};

// Atoms as text, "%g" floats ("0 1 2.5 foo").
std::string atomsText(long count, const t_atom *atoms);

}  // namespace zel::test
