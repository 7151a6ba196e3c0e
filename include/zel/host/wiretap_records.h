// The watchpoints' records, shared by the watchpoint (patcher/wiretap) and
// the Watchpoints window above it (tools/tapviewer.cpp), which hands the
// watchpoint its calls at program load. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// What the watchpoint asks of the tool windows above it: the Watchpoints
// window's row for a new watchpoint, its rows redrawn and its classes made
// with the watchpoint's, and an attribute's value as the inspector writes
// it. Until the window hands its table over none happens, and the text is
// empty.
struct WindowCalls {
  void (*addRow)(t_wiretap *x);
  void (*redrawAll)();
  void (*initClasses)();
  std::string (*attrText)(t_object *x, t_symbol *name);
};
// Answers the table it replaces (tests put it back).
const WindowCalls *set_window_calls(const WindowCalls *calls);

}  // namespace zel::tools::wiretap
