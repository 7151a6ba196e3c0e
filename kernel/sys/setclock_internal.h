// The setclock record, and what time values need of setclocks: the
// setclock bound to a name. Not part of the host API.
#pragma once

#include "zel/setclock.h"

struct _setclock {
  t_object ob;
  void *outlet;  // sends the time on "bang"
  t_clock *tick;
  t_clock *first;  // clients, sorted by their time on this setclock
  t_clock *root;   // their search tree (clock_internal.h)
  t_symbol *name;
  t_atom_long mode;
  double time;
  double lastreal;  // scheduler time at the last input (interp)
  double mult;
  double interval;
  double rate;
  double accum;
  double lastinput;
  double base;
  t_setclock *master;
  t_setclock *next;   // all setclocks
  t_setclock *owner;  // a second setclock's owner of the name
  t_symbol *modeword;
};


namespace zel::setclock {

enum Mode : t_atom_long { kInactive = 0, kPass = 1, kAdd = 2, kExt = 4, kInterp = 5, kMul = 6, kSmpte = 7 };

// Makes and registers the box class "setclock" (once).
void initClass();

// The setclock bound to the name (its owner for a second setclock of the
// name), or null when the name is empty or bound to something else.
t_setclock *named(t_symbol *name);

}  // namespace zel::setclock
