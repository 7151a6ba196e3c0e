// Helpers of the data-object tests: the kernel and the built-in classes
// started once, boxes made by class name and freed after each test,
// listeners on outlets that record what arrives (with an "array" method,
// so values arrive by name), and senders plugged into inlets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

void startDataObjects();
std::vector<t_atom> atoms(const std::string &text);
// "1 2.5 foo", objects as "<class>".
std::string text(long count, const t_atom *atoms);
std::string arrayText(t_atomarray *a);

// Records every message that leaves one outlet as "selector atoms".
class Listener {
 public:
  Listener(t_object *x, long outlet);
  ~Listener();
  std::vector<std::string> take();
  void record(t_symbol *s, long count, t_atom *atoms);
  // Called (on the delivering thread) for each message, after recording.
  std::function<void(t_symbol *, long, t_atom *)> onMessage;

 private:
  t_object *recorder_;
  std::vector<std::string> heard_;
  std::mutex lock_;
};

// Sends box text into one inlet of an object through a kernel outlet.
class Sender {
 public:
  Sender(t_object *x, long inlet);
  ~Sender();
  void send(const std::string &text);
  void *outlet() const { return outlet_; }

 private:
  void *outlet_;
};

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override { startDataObjects(); }
  void TearDown() override;
  t_object *make(const char *name, const std::string &args = "");
  Listener &listen(t_object *x, long outlet);
  Sender &sender(t_object *x, long inlet);
  // Sends text into inlet 0 or 1.
  void send(t_object *x, long inlet, const std::string &text) { sender(x, inlet).send(text); }

  TestConsole console_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::map<std::pair<t_object *, long>, std::unique_ptr<Sender>> senders_;
  std::vector<t_object *> owned_;
};

}  // namespace zel::test
