// The sysmidi object as the MIDI layer's files share it: the instance
// record, the packet queue, and the helpers the port, queue, preference,
// argument and menu files use. Not part of the host API.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "zel/linklist.h"
#include "zel/host/midiports.h"
#include "zel/midi.h"

namespace zel::midi {

// The byte ring between driver threads and the polling thread; all of it
// changes under the global scheduler's list mutex. `queued` is also read
// without the mutex (sysmidi_haspacket).
struct PacketQueue {
  unsigned char *storage = nullptr;
  t_ptr_size size = 0;
  t_ptr_size read = 0;
  std::atomic<t_ptr_size> queued{0};
  std::atomic<t_atom_long> dropped{0};  // since the instance was made
  t_atom_long unreported = 0;           // dropped since the last console report
};

struct Sysmidi {
  t_object ob;
  PacketQueue *queue;
  t_linklist *drivers;
  t_linklist *inports;
  t_linklist *outports;
  t_linklist *missingin;
  t_linklist *missingout;
  short portsopened;
};

// The one instance (null before it is made and after it is freed).
Sysmidi *instance();
// Frees the instance now rather than at quit (tests, shut-down).
void destroyInstance();

// Layout of the queue; the bound is ours (a full queue drops, never grows
// without end).
constexpr t_ptr_size kInitialQueueBytes = 8192;
constexpr t_ptr_size kMaxQueueBytes = t_ptr_size(1) << 20;
constexpr t_ptr_size kPacketHeaderBytes = 32;

PacketQueue *queueNew();
// Takes the instance's queue away (under the list mutex) and frees it.
void queueFree(Sysmidi *x);
// Takes every packet of the port out of the queue (the port is going away).
void queuePurgePort(t_midiportinfo *port);
// Installs the scheduler's packet hooks (while an instance exists).
void queueInstallHooks(bool on);

// The direction's port list and placeholder list.
t_linklist *ports(Sysmidi *x, long direction);
t_linklist *missing(Sysmidi *x, long direction);
// The values of a list, in list order, taken under its lock.
template <typename T>
std::vector<T *> listItems(t_linklist *list) {
  std::vector<T *> out;
  t_atom_long n = linklist_getsize(list);
  if (n <= 0) return out;
  out.resize((size_t)n + 8);  // room for values added meanwhile
  out.resize((size_t)linklist_makearray(list, reinterpret_cast<void **>(out.data()), (long)out.size()));
  return out;
}
// The ports of a list, in list order, visible or not.
inline std::vector<t_midiportinfo *> snapshot(t_linklist *list) { return listItems<t_midiportinfo>(list); }
std::vector<t_midiportinfo *> visible(long direction);
t_sysmididriver *findDriver(t_symbol *name);
std::vector<t_sysmididriver *> drivers();
// Makes the driver's ports open once for the program's life.
void openPortsOnce(Sysmidi *x);
void changeAbbreviation(t_midiportinfo *port, long abbreviation, long direction);
// The instance's ports are gone: nothing counts as mapped any more.
void forgetPorts();

// Preference files.
t_symbol *prefsFileName(t_sysmididriver *driver);
// Reads the driver's preference file (the legacy file for the default
// driver); 0 when a file was read.
long readDriverPrefs(t_sysmididriver *driver);
// The default driver, whose legacy preference file is "zelmidiprefs.txt".
t_symbol *defaultDriverName();

// Port menus: zel/host/midiports.h.

// The setup window's viewer while it exists (its window waits for the UI
// toolkit), and closing it.
t_object *setupViewer();
void closeSetup();
// The viewer's rows of a direction, in order.
std::vector<t_object *> setupRows(long direction);

}  // namespace zel::midi
