// The runner "zelapplication": a hidden object that owns the three
// main-thread handlers, follows the interval preferences of "zel", runs
// nested message loops for the message debugger and performs the last step
// of quitting. The trigger hooks reach it from any thread.
#pragma once

#include "zel/zel.h"

namespace zel::app {
class QueueHandler;
class SysqueueHandler;
class SchedPollHandler;
}  // namespace zel::app

struct t_zelapplication {
  t_object ob;
  t_atom_long runDepth;
  zel::app::QueueHandler *queueHandler;
  zel::app::SysqueueHandler *sysqueueHandler;
  zel::app::SchedPollHandler *schedPollHandler;
};

extern "C" {

void zelapplication_initclass(void);
t_zelapplication *zelapplication_new(void);
void zelapplication_free(t_zelapplication *x);
// Once, after the main start-up: makes the runner, reads the intervals and
// triggers the queue and system-queue handlers for work queued meanwhile.
void zelapplication_init(void);
// The runner made by zelapplication_init, or null.
t_zelapplication *zelapplication_get(void);
// Frees the runner made by zelapplication_init (shut-down).
void zelapplication_release(void);

// The trigger hooks; any thread; nothing while the runner does not exist.
void zelapplication_triggerscheddequeue(void);
void zelapplication_triggersysqelemdequeue(void);
void zelapplication_triggerschedpoll(void);

long zelapplication_run(t_zelapplication *x);
long zelapplication_quit(t_zelapplication *x, long flag);
void zelapplication_finishquit(void);

}  // extern "C"

namespace zel::app {
// What finishing a quit does (JUCE's quit unless a test sets its own).
void setQuitAction(void (*action)());
// Quits without asking any window (alerts.cpp): for an end the user cannot
// answer, such as SIGTERM. Nothing is saved; each edited patcher's changes
// are left in its crash-recovery log, and the program log says why and
// where. Main thread.
void quitWithoutQuestions(const char *why);
// Offers back the edits an earlier run left in crash-recovery logs
// (recovery.cpp). Main thread, once the start-up has run.
void offerRecovery();
}  // namespace zel::app
