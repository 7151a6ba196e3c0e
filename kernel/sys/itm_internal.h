// The transport and event records, and the steps the transport's files and
// the time values share: current ticks, the tick rate, the passes' clocks,
// the bar arithmetic and the note-value table. Not part of the host API.
#pragma once

#include "zel/class.h"
#include "zel/clock.h"
#include "zel/hashtab.h"
#include "zel/itm.h"
#include "zel/linklist.h"

struct _itm {
  t_object ob;
  t_symbol *name;
  t_linklist *regular;    // one-shot events, ascending tick
  t_linklist *permanent;  // permanent events, ascending tick
  t_linklist *chain;      // every transport of this name, one per scheduler
  t_scheduler *sched;
  double anchortime;
  double anchorticks;
  double eventtick;  // non-zero while one of this transport's events runs
  t_clock *tickclock;
  t_clock *permclock;
  t_atom_long running;
  t_atom_long passlimit;
  t_itmclock *lastperm;
  double tempo;
  double ticksperms;
  double mspertick;
  t_atom_long num;
  t_atom_long den;
  t_hashtab *eventlists;  // symbol -> linklist of permanent events
  t_linklist *currentlist;
  char seekflag;
  t_plugsync_info *sync;
  t_atom_long refcount;
  double permtarget;
  t_itm_clocksource *source;
  t_symbol *sourcename;
  double originticks;
  t_atom_long originbar;
  t_atom_long originbeat;
  double originunits;
  char resetbarcount;
  double lastsettempo;
  char timesigpending;
  double permwindowend;
};

struct _itmclock {
  t_object ob;
  double tick;
  method fn;
  void *stored;  // kept, never passed
  t_object *owner;
  t_atom_long permanent;
  t_atom_long quantum;
  t_symbol *listname;
  t_itm *itm;  // installed on; null when not installed
  void *value;
  t_atom_long installedrunning;
};

namespace zel::itm {

// The signature and origin the bar arithmetic reads.
struct Meter {
  double num;
  double den;
  double resolution;
  double originticks = 0;
  t_atom_long originbar = 1;
  t_atom_long originbeat = 1;
  double originunits = 0;
};
Meter meterOf(t_itm *t);

struct Bbu {
  t_atom_long bars;
  t_atom_long beats;
  double units;
};
// Ticks to bars.beats.units, duration form (from 0) or position form (from
// the origin).
Bbu ticksToBbu(const Meter &m, double ticks, bool position);
// Bars.beats.units to ticks; the position form is relative to the origin.
double bbuToTicks(const Meter &m, t_atom_long bars, t_atom_long beats, double units, bool position);

// The tempo, sample rate and signature as the source gives them, with the
// stand-ins for 0 or less (120, 44100, a denominator of 1).
double sourceTempo(t_itm *t);
double sourceSampleRate(t_itm *t);
// The logical time of the transport's scheduler.
double logicalNow(t_itm *t);
// Ticks for an event context test: the event's tick inside one of t's
// events, else the source's.
double currentTicks(t_itm *t);
bool isInternal(const t_itm *t);
void updateTickRate(t_itm *t);

// Fires the tick clock or the permanent clock at tick (poke) and the start
// of passes after a change (re-poke).
void pokePermanent(t_itm *t, double tick);
void repoke(t_itm *t);
// Sets the permanent clock for the first event of the list at or after
// current ticks, skipping `except` (may be null).
void pokeFirstPermanentFrom(t_itm *t, t_linklist *list, double from, t_itmclock *except);
// The clock functions of the two passes.
void tick(t_itm *t);
void permtick(t_itm *t);

// The regular and permanent lists of every transport's event lists share
// this order: ascending tick, ties after existing events.
long eventBefore(void *a, void *b);

// Moving the origin for a seek from a to b, and the permanent time values'
// update after a signature change.
void moveOrigin(t_itm *t, double a, double b);
void updatePermanentTimeValues(t_itm *t);

// The signature change of itm_settimesignature and of a source's
// "timesigchanged"; origin bar and ticks -1 mean no origin is given.
void setTimeSignatureBase(t_itm *t, t_atom_long num, t_atom_long den, t_atom_long originbar,
                          double originticks);

// The global transport, or null before the transport classes are made.
t_itm *globalIfMade();

// Start and stop of the internal source and of "updatestate".
void start(t_itm *t, bool rate);
void stop(t_itm *t);

// The tempo attribute's setter step: false (and the error posted) for a
// tempo of 0 or less.
bool setTempo(t_itm *t, double tempo);

// The note-value table: ticks at 480 per quarter note of a name (-1 when
// not a note value), and the name at or above ticks (null above 2880).
double noteValueTicks(const char *name);
t_symbol *noteValueAtOrAbove(double ticks);

// The unit symbols the parser and formatter know.
struct Units {
  t_symbol *ms, *hhmmss, *hz, *samples, *ticks, *bbu, *barsbeatsunits, *notevalues, *list;
};
const Units &units();
bool isUnit(t_symbol *s);

// Bbu record <-> ticks for a time value's flags.
double bbuRecordTicks(t_itm *t, const t_atom_long *bbu, bool position);
void ticksToBbuRecord(t_itm *t, double ticks, bool position, t_atom_long *bbu);

}  // namespace zel::itm
