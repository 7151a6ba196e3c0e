// Helpers of the message-object tests: the kernel and the built-in classes
// started once per test program, objects made by class name (or through
// the legacy creators of "#N"), kernel outlets plugged into an object's
// inlets, and a recording receiver on each of its outlets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

// Starts the kernel and registers the built-in objects, once per process.
void startMessageObjects();

// Atoms parsed from box text ("1 foo 2.5").
std::vector<t_atom> atomsOf(const std::string &text);
// A float as the tests write it: "%g", with a "." added to whole numbers.
std::string floatText(double v);
std::string atomText(const t_atom &a);
// Sends box text out of a kernel outlet: a number as "int"/"float",
// several atoms beginning with a number as "list", "bang", or a selector
// with its atoms; nothing for empty text.
void sendText(void *outlet, const std::string &text);

// One message that reached a recorder.
struct Heard {
  long outlet;
  std::string selector;
  std::vector<t_atom> atoms;
  double time = 0;  // the probe's clock when it arrived (0 without one)
  // "<outlet> <selector> <atoms>", e.g. "1 list 2 3" or "0 float 3.".
  std::string text() const;
};

// Records what leaves each outlet of one object, in arrival order.
class Probe {
 public:
  explicit Probe(t_object *x);
  ~Probe();
  Probe(const Probe &) = delete;
  Probe &operator=(const Probe &) = delete;

  // The texts heard since the last take, and forgets them.
  std::vector<std::string> take();
  const std::vector<Heard> &heard() const { return heard_; }
  // Sends box text into an inlet through a kernel outlet plugged into it:
  // a number as "int"/"float", several atoms beginning with a number as
  // "list", "bang", or a selector with its atoms.
  void send(long inlet, const std::string &text);
  void record(long outlet, t_symbol *s, long count, t_atom *atoms);
  // Notes the time of each message from now on.
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // Frees the sources plugged into the object's inlets.
  void unplug();

 private:
  t_object *x_;
  std::vector<t_object *> recorders_;
  std::map<long, void *> sources_;
  std::vector<Heard> heard_;
  std::function<double()> clock_;
};

// Base fixture: the kernel up, a test console, and the objects made freed.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { startMessageObjects(); }
  void TearDown() override;
  // An object of the box class made with the arguments; owned by the test.
  t_object *make(const char *name, const std::string &args = "");
  // An object the creation object "#N" makes for the selector.
  t_object *legacy(const char *name, const std::string &args = "");
  // make() with a probe on its outlets.
  Probe &probe(t_object *x);

  TestConsole console_;
  std::vector<std::unique_ptr<Probe>> probes_;
  std::vector<t_object *> owned_;
};

}  // namespace zel::test
