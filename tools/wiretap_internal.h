// The watchpoints' records, shared by the watchpoint (wiretap.cpp) and the
// Watchpoints window (tapviewer.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/host/inspector.h"
#include "zel/sysmem.h"
#include "zel/zel_types.h"

namespace zel::tools::wiretap {

constexpr t_atom_long kIdLimit = 1000;
constexpr long kHistoryAtoms = 2048;
// Flags: watch, break, print.
constexpr uint32_t kWatch = 1, kBreak = 2, kPrint = 4;

// A ring of atoms.
struct t_history {
  t_object ob;
  long capacity;
  long start;
  long count;
  t_atom *atoms;
};

struct t_wiretap {
  t_object ob;
  t_symbol *classname;
  t_object *patcher;
  t_object *source;
  t_object *destination;
  t_object *cord;
  void *outlet;
  t_atom_long id;
  long lastcount;
  long lastroom;  // atoms the last message's array holds
  t_atom *last;
  void *receiver;
  t_atom_long count;
  t_history *history;
  char historyon;
  uint32_t flags;
  // Never reused: a deferred call finds its watchpoint by it.
  t_atom_long serial;
  std::string *lasttext;
};

// The watchpoints in ascending id order.
const std::vector<t_wiretap *> &all();
// The live watchpoint of that serial, or null.
t_wiretap *bySerial(t_atom_long serial);
bool isLive(const t_wiretap *x);
t_wiretap *asWiretap(t_object *o);

// The history's atoms from the oldest; its text (text flags 1).
std::vector<t_atom> historyAtoms(const t_history *h);
std::string historyText(const t_history *h);
// Up to three atoms before the newest, newest first, within size bytes
// (cut at an atom boundary); empty when at most one atom is held.
std::string historyColumnText(const t_history *h, size_t size);
void historyClear(t_history *h);

// The text "(to <class>) <selector> <atoms>" a printed message posts.
std::string printText(const t_wiretap *x, t_symbol *s, long argc, const t_atom *argv);

// The viewer hears of new watchpoints through these (tapviewer.cpp).
void viewerAddRow(t_wiretap *x);
void viewerRedrawAll();
// The current viewer box, its data view and the window's patcher (null
// when there is none).
t_object *currentViewer();
t_object *viewerDataview(t_object *viewer);
t_object *windowPatcher();
// The controller's part of the start-up.
void viewerInitClasses();

// Turning tracing off once the last watchpoint has gone.
void stopTracing();

}  // namespace zel::tools::wiretap

// An attribute's value as the inspector writes it ("" without one).
inline std::string wiretap_attrtext(t_object *x, t_symbol *name) {
  long length = 0;
  char *text = nullptr;
  std::string out;
  if (object_attr_gettext(x, name, &length, &text) == KERR_NONE && text) out = text;
  if (text) sysmem_freeptr(text);
  return out;
}
