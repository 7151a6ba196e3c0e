// "follow": a score of note-ons in the sequencer's "jmidifile", followed
// note by note as a performer plays, tolerating skipped and wrong notes;
// it records scores from played pitches and plays them back as pitches.
// Played-back bytes leave through a private outlet into a private inlet
// that feeds the pitch parser ("in1").
//
// Invariant: while following, the event index is the current score note
// (or the number of events at the end) and the note count its number.

#include <cstddef>
#include <cstdlib>

#include "objects/message/internals.h"
#include "objects/message/message_internal.h"
#include "objects/message/midiseq_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

constexpr int kSkipSlots = 16;
constexpr int16_t kDefaultSkipLimit = 2;
constexpr int16_t kDefaultWindow = 150;
constexpr unsigned char kRecordVelocity = 60;

struct Skipped {
  int64_t time;  // score time, whole milliseconds
  int16_t pitch;  // 0: empty
};

struct t_follow {
  t_midiseq s;
  void *scoreout;  // leftmost
  int16_t skiplimit;
  int16_t window;
  int64_t notecount;
  double scoretime;
  double lastmatch;
  double realmatch;
  void *inlet;  // private: "int" to "in1"
  void *pitchout;  // rightmost
  Skipped table[kSkipSlots];
  int64_t pending;
  char octave;
  char parser;  // 0 idle, 1 after a note-on status, 2 after a pitch
};

t_class *g_class = nullptr;

bool isScoreNote(const SeqEvent &e) {
  const unsigned char *d = e.data();
  return e.size == 3 && (d[0] & 0xF0) == 0x90 && d[2] != 0;
}

bool samePitch(const t_follow *x, long a, long p) {
  return a == p || (x->octave && (a == p + 12 || a == p - 12));
}

// Moves to the next score note; false when there was none to move from.
bool fwd(t_follow *x) {
  const long n = midiseq_numevents(&x->s);
  if (x->s.index >= n) {
    object_post(&x->s.ob, "still end of score");
    return false;
  }
  ++x->notecount;
  SeqEvent e;
  while (++x->s.index < n) {
    if (midiseq_event(&x->s, x->s.index, &e) && isScoreNote(e)) {
      x->scoretime = e.time;
      break;
    }
  }
  return true;
}

// The first score note: the index before the first event, then one move.
void rewind(t_follow *x) {
  x->s.index = -1;
  x->notecount = -1;
  fwd(x);
}

void sendCounts(t_follow *x, int64_t from, int64_t to) {
  for (int64_t k = from; k <= to; ++k) zel::outlet::sendInt(x->scoreout, k);
}

// A pitch the follower had skipped before: forgotten, and no move.
bool alreadySkipped(t_follow *x, long p) {
  for (Skipped &e : x->table) {
    if (!e.pitch) continue;
    if (x->lastmatch - (double)e.time >= x->window) {
      e.pitch = 0;
      continue;
    }
    if (samePitch(x, e.pitch, p)) {
      e.pitch = 0;
      return true;
    }
  }
  return false;
}

// The notes skipped by this match first, then the older ones still kept.
void keepSkipped(t_follow *x, const Skipped *ring, int64_t skipped) {
  Skipped merged[kSkipSlots] = {};
  int n = 0;
  const int64_t first = skipped > kSkipSlots ? skipped - kSkipSlots : 0;
  for (int64_t k = first; k < skipped; ++k) merged[n++] = ring[k % kSkipSlots];
  for (const Skipped &e : x->table)
    if (e.pitch && n < kSkipSlots) merged[n++] = e;
  for (int i = 0; i < kSkipSlots; ++i) x->table[i] = merged[i];
}

void match(t_follow *x, long p) {
  if (alreadySkipped(x, p)) return;
  const int64_t index = x->s.index, count = x->notecount;
  const double scoretime = (double)(int64_t)x->scoretime;
  Skipped ring[kSkipSlots] = {};
  int64_t remembered = 0, skips = 0;
  bool deadlineSet = false;
  int64_t deadline = 0;
  SeqEvent e;
  bool matched = false;
  while (midiseq_event(&x->s, x->s.index, &e)) {
    if (!isScoreNote(e)) {
      bug("follow_check");
      break;
    }
    const auto time = (int64_t)e.time;
    if (deadlineSet && time > deadline) break;
    if (samePitch(x, e.data()[1], p)) {
      matched = true;
      break;
    }
    if (!deadlineSet && ++skips > x->skiplimit) {
      deadlineSet = true;
      deadline = time + x->window;
    }
    ring[remembered++ % kSkipSlots] = {time, (int16_t)e.data()[1]};
    if (!fwd(x) || x->s.index >= midiseq_numevents(&x->s)) break;
  }
  if (!matched) {
    x->s.index = index;
    x->notecount = count;
    x->scoretime = scoretime;
    return;
  }
  x->lastmatch = e.time;
  keepSkipped(x, ring, remembered);
  fwd(x);
  x->realmatch = midiseq_now(&x->s);
  sendCounts(x, count + 1, x->notecount);
}

// ---- Messages

void followInt(t_follow *x, t_atom_long p) {
  if (x->s.recording) {
    const double t = midiseq_now(&x->s) - x->s.recordstart + x->s.recordoffset;
    midiseq_addbyte(&x->s, t, 0x90);
    midiseq_addbyte(&x->s, t, (unsigned char)(p & 0x7F));
    midiseq_addbyte(&x->s, t, kRecordVelocity);
  } else if (x->s.following) {
    match(x, (long)p);
  }
}

void followFloat(t_follow *x, double v) { followInt(x, truncated(v)); }

void followFollow(t_follow *x, t_atom_long n) {
  midiseq_stop(&x->s);
  for (Skipped &e : x->table) e.pitch = 0;
  rewind(x);
  const long events = midiseq_numevents(&x->s);
  t_atom_long k = 0;
  for (; k < n && x->s.index < events; ++k) fwd(x);
  if (k < n) object_post(&x->s.ob, "still end of score");  // once, however far n asked
  x->s.following = 1;
  zel::outlet::sendInt(x->scoreout, x->notecount);
}

void followNext(t_follow *x) {
  if (!x->s.following) {
    object_error(&x->s.ob, "next: need to turn on follow");
    return;
  }
  SeqEvent e;
  if (!midiseq_event(&x->s, x->s.index, &e)) {
    object_post(&x->s.ob, "end of score");
    return;
  }
  for (int64_t i = 0; i < e.size; ++i) zel::outlet::sendInt(x->s.byteout, e.data()[i]);
  fwd(x);
  x->realmatch = midiseq_now(&x->s);
  x->lastmatch = 0;
  zel::outlet::sendInt(x->scoreout, x->notecount);
}

// Bytes played back: note-on pitches out, running status kept.
void followIn1(t_follow *x, t_atom_long v) {
  const auto b = (unsigned char)v;
  if (b & 0x80) {
    x->parser = (b & 0xF0) == 0x90 ? 1 : 0;
  } else if (x->parser == 1) {
    x->pending = b;
    x->parser = 2;
  } else if (x->parser == 2) {
    zel::outlet::sendInt(x->pitchout, x->pending);
    x->parser = 1;
  }
}

void followAssist(t_follow *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", " MIDI Pitch Input, Many Other Messages");
  else
    assistf(dst, "%s", arg == 0 ? " Number of Note In Score" : " MIDI Pitch Output");
}

// [-o] [file name] [skip limit] [window]
void takeArguments(t_follow *x, long argc, t_atom *argv) {
  long at = 0;
  if (argc > 0 && argv[0].a_type == atomtype_sym && argv[0].a_w.w_sym == ps__o) {
    x->octave = 1;
    ++at;
  }
  if (at >= argc) return;
  if (argv[at].a_type != atomtype_sym) {
    object_error(&x->s.ob, "bad filename");
    return;
  }
  x->s.filename = argv[at].a_w.w_sym;
  if (!midiseq_readnow(&x->s, x->s.filename)) object_error(&x->s.ob, "couldn't read %s", x->s.filename->s_name);
  if (++at >= argc) return;
  if (argv[at].a_type != atomtype_long) {
    object_error(&x->s.ob, "third arg needs an integer");
    return;
  }
  const t_atom_long skip = argv[at].a_w.w_long;
  x->skiplimit = (int16_t)(skip < 0 ? 0 : skip > INT16_MAX ? INT16_MAX : skip);
  if (++at >= argc) return;
  if (argv[at].a_type != atomtype_long) {
    object_error(&x->s.ob, "fourth arg needs an integer");
    return;
  }
  const t_atom_long window = argv[at].a_w.w_long;
  x->window = (int16_t)(window < INT16_MIN ? INT16_MIN : window > INT16_MAX ? INT16_MAX : window);
}

// The clock goes first, so no step sends into the private pair as it goes.
void followFree(t_follow *x) {
  midiseq_teardown(&x->s);
  if (x->s.byteout && x->inlet) outlet_rm(x->s.byteout, x->inlet);
  if (x->inlet) freeobject(static_cast<t_object *>(x->inlet));
  if (x->s.byteout) freeobject(static_cast<t_object *>(x->s.byteout));
  x->inlet = x->s.byteout = nullptr;
}

void *followNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_follow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->pitchout = outlet_new(x, nullptr);
  x->scoreout = outlet_new(x, nullptr);
  x->s.byteout = outlet_new(nullptr, nullptr);
  x->inlet = c_inlet_new(nullptr, x, ps_int, ps_in1);
  if (!x->s.byteout || !x->inlet || outlet_add(x->s.byteout, x->inlet) != 0 || !midiseq_setup(&x->s)) {
    freeobject(&x->s.ob);
    return nullptr;
  }
  x->skiplimit = kDefaultSkipLimit;
  x->window = kDefaultWindow;
  x->notecount = -1;
  takeArguments(x, argc, argv);
  return x;
}

}  // namespace
}  // namespace zel::message

using namespace zel::message;

extern "C" void follow_initclass(void) {
  if (g_class) return;
  t_class *c =
      class_new("follow", asMethod(followNew), asMethod(followFree), sizeof(t_follow), nullptr, atomtype_gimme, 0);
  midiseq_addshared(c);
  class_addmethod(c, asMethod(followInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(followFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(followFollow), "follow", atomtype_deflong, 0);
  class_addmethod(c, asMethod(followNext), "next", 0);
  class_addmethod(c, asMethod(followIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(followAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}
