// The application object "zel": its record, the message registration helper
// its families share, and the timing state other application files read.
// One instance, made at start-up and never freed; find it through the
// symbol "zel" or zel::app::instance().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zel/application.h"
#include "zel/zel.h"

struct t_zelobj {
  t_object ob;
  t_object *activewindow;
  t_object *activenonfloatingwindow;
  t_atom_long eventinterval;
  t_symbol *fontpanelfontname;
  double fontpanelfontsize;
  double mixerlatency;
  double mixerramptime;
  double fontpanelfontcolor[4];
  t_atom_long locked;
  char fontpanelfontface;
  char mixerparallel;
  char mixerasyncmode;
  char mixergbitmode;
  char openzelzip;
  char scrollbarmode;
  char arrowkeysscrollpatcher;
  char nativefontpanel;
  char quitting;
  char isruntime;
  char islib;
  t_symbol *zelurlproxy;
  t_symbol *packagebrowserserver;  // "production" or "development"; not an attribute
  char disablevirtualmidisources;
  char disablevirtualmididestinations;
};

extern "C" {
t_class *zel_initclass(void);
t_zelobj *zel_new(void);
void zel_notify(t_zelobj *x, t_symbol *s, t_symbol *msg, t_object *sender, void *data);
t_zel_err zel_attr_setactivewindow(t_zelobj *x, t_object *attr, long argc, t_atom *argv);
// The registration hooks of "zel" this folder owns.
void zelobj_register_zeldb(t_class *c);
void zelobj_register_interface(t_class *c);  // zelobj_interface.cpp
void zelobj_register_collective(t_class *c);
void zelobj_register_defaults(t_class *c);
// Set by "lowprioritycollectives".
extern std::atomic<char> g_zel_lowprioritycollectives;
// The matrix framework's stand-in (ruvexdummy.cpp).
void ruvexdummy_initclass(void);
}

namespace zel::app {

t_zelobj *instance();
t_class *zelClass();

// Whether a message is listed in documentation and completion lists.
enum class Listed { no, yes };

// One message of a family: its name, method, whether it is listed and its
// argument types (at most seven; the rest 0).
struct MessageRow {
  const char *name;
  method fn;
  Listed listed;
  int types[7];
};
// Adds the messages in order. Inside the undocumented region (the table from
// its start to "setbadgeforcategory") every message reads "undocumented" 1
// unless listed (then 0); after it, only unlisted ones carry it (1).
void addMessages(t_class *c, const MessageRow *rows, size_t count);
template <size_t N>
void addMessages(t_class *c, const MessageRow (&rows)[N]) {
  addMessages(c, rows, N);
}
void setUndocumentedRegion(t_class *c, bool on);
// The method object of a selector, also before the class registers.
t_object *methodObject(t_class *c, t_symbol *selector);
// The messages documentation and completion lists show: those whose
// "undocumented" is absent or 0, sorted by name.
std::vector<t_symbol *> documentedMessages(t_class *c);

// Sends "int" or "float" with the value to the object bound to the receiver
// name; nothing when none is bound.
void replyLong(t_symbol *receiver, t_atom_long value);
void replyFloat(t_symbol *receiver, double value);

// The message families, in the order zel_initclass adds them.
void addTimingMessages(t_class *c);     // family 1: scheduler, timing, quitting
void addDeveloperMessages(t_class *c);   // family 3: diagnostics and developer messages
// Tests: divides the allocation benchmark's sizes and step count.
void setMembenchDivisor(long divisor);
void addRegistryMessages(t_class *c);   // family 5: registries of other parts
void addOldDatabaseMessages(t_class *c);  // family 6
void addDialogSettingMessages(t_class *c);  // family 4: "setdialogpath" and kin
void addDialogSuppressMessage(t_class *c);  // family 3: "testing_dialogsuppress"
// Family 4 (zelobj_environment.cpp): the region's messages, then
// "dspstatus" and "sendtonamed", then the services after the region.
void addEnvironmentMessages(t_class *c);
void addLateEnvironmentMessages(t_class *c);
void addLateServiceMessages(t_class *c);

// ---- timing state (zelobj_timing.cpp)

// The four overdrive bytes.
struct Overdrive {
  std::atomic<uint8_t> wanted{0};
  std::atomic<uint8_t> actual{0};
  std::atomic<uint8_t> locks{0};
  std::atomic<uint8_t> saved{0};
};
Overdrive &overdrive();
// "lockoverdrive" and "unlockoverdrive" on the instance (the kernel's
// service table reaches the second).
t_zel_err lockOverdrive(long flag);
t_zel_err unlockOverdrive(long flag);
// The option setter's notifier: switches the scheduler, stores the state,
// checks and enables the "overdrive" menu command.
void overdriveChanged(long on);

// The timer interval last stored (ms), the redraw rate (frames per second)
// and the flag "interval" sets for the menus.
double timerInterval();
void setTimerInterval(double ms);
double refreshRate();
void setRefreshRate(double fps);
std::atomic<char> &optionsChanged();

}  // namespace zel::app
