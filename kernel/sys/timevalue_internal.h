// The time value and interface records, and what the transport asks of
// time values. Not part of the host API.
#pragma once

#include "kernel/sys/itm_internal.h"
#include "zel/timevalue.h"

struct _itm_interface {
  t_object ob;
  t_hashtab *values;  // attribute name -> time value; never frees them
  t_itm *itm;         // one reference held
};

struct _timeobject {
  t_object ob;
  double ticks;  // 0 for bars.beats.units: the ticks come from the bbu record
  double ms;
  double samples;
  double lookahead;
  t_symbol *unit;
  t_symbol *attrname;
  t_atom_long flags;
  t_object *owner;
  t_clock *clock;       // fixed units
  t_itmclock *event;    // tempo-relative units
  method callback;
  t_symbol *eventlist;
  t_symbol *listen;
  double nextallowed;   // ms for fixed units, ticks otherwise
  t_timeobject *quantize;
  char defer;
  char attached;
  char pending;
  t_atom_long bbu[3];
  t_symbol *setclockname;
  t_object *callbackowner;
  long mincount;        // the positive minimum, as atoms
  t_atom *minatoms;
};

namespace zel::timevalue {

// The classes, made with the transport's.
void initClasses();
bool isTimeValue(void *x);
// The signature update of a value whose event sits on a transport.
void signatureChanged(void *value);
// Parses atoms into the value: false, with nothing changed, when they are
// not a time or fall below the positive minimum.
bool parseInto(t_timeobject *x, long count, t_atom *atoms);
// What follows a change: a permanent value reschedules (asking the owner
// first with time_flag_askschedule) and the listen attribute is updated.
void rescheduleIfPermanent(t_timeobject *x);
void afterSet(t_timeobject *x);
void setListen(t_timeobject *x);
// The owner's interface, or null.
t_itm_interface *interfaceOf(t_object *owner);

}  // namespace zel::timevalue
