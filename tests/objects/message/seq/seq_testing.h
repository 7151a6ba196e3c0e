// The world of the sequencer and follower tests: the message objects
// started, a private scheduler stepped by the test (objects are made in a
// stand-in patcher whose "#S" is that scheduler, so every clock and every
// time they read is its logical time), a temporary default folder, file
// dialogs that answer as scripted, a stand-in text editor "jed" that keeps
// what it is given, and a probe that notes when each message left.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "tests/objects/message/message_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test {

// File dialogs that answer with a chosen file, or as cancelled.
class ScriptedDialogs : public zel::DefaultDialogInterface {
 public:
  bool cancel = true;
  std::string name;
  short path = 0;
  t_fourcc type = 0;
  t_fourcc selected = 0;
  std::string proposed;  // the name the last dialog was handed
  long opened = 0;
  short open_dialog(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override { return answer(n, p, t); }
  void saveas_setselectedtype(t_fourcc t) override { selected = t; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override {
    return answer(n, p, t);
  }

 private:
  short answer(char *n, short *p, t_fourcc *t);
};

// What one outlet sent, and the scheduler time it left at.
struct Timed {
  std::string text;  // as Heard::text
  double time;       // relative to the test's start
};

class SeqTest : public MessageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An object of the box class made inside the stand-in patcher.
  t_object *makeSeq(const char *name, const std::string &args = "");
  // Runs the private scheduler's clocks from now up to start + ms.
  void runTo(double ms);
  // Sets the private scheduler's time to start + ms without running it.
  void setTime(double ms);
  double start() const { return start_; }

  // Records each outlet's messages with their times.
  void listen(t_object *x);
  // What the listened objects sent since the last forget(), object by object.
  std::vector<Timed> heard() const;
  void forget();
  std::vector<std::string> texts() const;
  std::vector<std::string> takeTexts();
  // Sends box text to the object's first inlet.
  void send(t_object *x, const std::string &text);

  // A fixture file copied into the temporary folder.
  std::string copyFixture(const std::string &name);
  // The console lines' texts since the last take.
  std::vector<std::string> consoleTexts();
  // Runs deferred calls.
  void drain();

  // The texts the stand-in editors were given, in order.
  static std::vector<std::string> &editorTexts();

  TempFolder folder;
  short folderId = 0;
  ScriptedDialogs dialogs;
  t_scheduler *sched = nullptr;

 private:
  double start_ = 0;
  double now_ = 0;  // relative to start_
  t_scheduler *previous_ = nullptr;
  short previousDefault_ = 0;
  t_object *patcher_ = nullptr;
  std::vector<std::pair<Probe *, size_t>> probes_seen_;  // and what forget() passed
};

// Every text the stand-in editors were given, as "<encoding>:<text>".
std::vector<std::string> &SeqTestEditorTexts();

}  // namespace zel::test
