// The sequencer record of "seq", which "follow" begins with, and the
// sequencer methods both classes share. The events live in an owned
// "jmidifile"; every reading or change of it happens under the record's
// lock, and nothing is sent while the lock is held, so a file read on the
// main thread never swaps the sequence under a playback step on the
// scheduler's thread.
#pragma once

#include <cstdint>

#include "zel/midifile.h"
#include "zel/zel.h"

namespace zel::message {

struct t_midiseq {
  t_object ob;
  void *metaout;  // rightmost outlet; null in follow
  void *byteout;  // leftmost outlet; follow's private outlet
  void *doneout;  // middle outlet; null in follow
  int64_t tickcount;
  int64_t lasttick;  // whole milliseconds
  double tickmode;   // -1 playing by "tick", 0 by the clock
  t_clock *clock;
  double recordstart;
  t_symbol *filename;
  char playing, recording, following, insysex, writemode;
  t_object *seq;  // the "jmidifile", with meta events
  int64_t index;
  double timescale;  // real milliseconds per sequence millisecond
  double position;
  double recordoffset;
  double speed;  // 1024: the sequence's own tempo
  double tempo;
  double seqtempo;
  char overridetempo;
  double startrate;
  t_systhread_mutex lock;  // guards seq and the event it holds
};

// 1024: the sequence's own speed; the rate of "bang".
constexpr double kNormalRate = 1024.0;
constexpr double kDefaultTempo = 120.0;

// Making and freeing the shared part (the outlets are the caller's).
bool midiseq_setup(t_midiseq *x);
void midiseq_teardown(t_midiseq *x);

// One event copied out of the sequence: the bytes stay the caller's.
struct SeqEvent {
  static constexpr int64_t kInline = 64;
  double time = 0;
  int64_t size = 0;
  unsigned char inline_[kInline];
  unsigned char *big = nullptr;  // longer events, freed by the destructor
  const unsigned char *data() const { return big ? big : inline_; }
  SeqEvent() = default;
  SeqEvent(const SeqEvent &) = delete;
  SeqEvent &operator=(const SeqEvent &) = delete;
  ~SeqEvent();
};
long midiseq_numevents(t_midiseq *x);
// False when there is no event at the index.
bool midiseq_event(t_midiseq *x, int64_t index, SeqEvent *out);
// Adds one byte to the sequence at the time (milliseconds).
void midiseq_addbyte(t_midiseq *x, double time, unsigned char byte);
double midiseq_now(t_midiseq *x);

// The methods of "seq" that "follow" shares.
void midiseq_start(t_midiseq *x, t_atom_long rate);
void midiseq_bang(t_midiseq *x);
void midiseq_stop(t_midiseq *x);
void midiseq_record(t_midiseq *x);
void midiseq_append(t_midiseq *x);
void midiseq_delay(t_midiseq *x, t_atom_long ms);
void midiseq_print(t_midiseq *x);
void midiseq_read(t_midiseq *x, t_symbol *s, long argc, t_atom *argv);
void midiseq_write(t_midiseq *x, t_symbol *s, long argc, t_atom *argv);
void midiseq_dump(t_midiseq *x);
// Reads now (main thread): true when a sequence was read.
bool midiseq_readnow(t_midiseq *x, t_symbol *name);

// Adds the shared methods above to a class.
void midiseq_addshared(t_class *c);
// Tempo after a file: all at 120; or from its first tempo t (0: none).
void midiseqDefaultTempo(t_midiseq *x);
void midiseqFileTempo(t_midiseq *x, double t);

}  // namespace zel::message
