// Incoming MIDI messages and key presses become events offered to every
// mapping table; each table lets learning look first, then drives every
// active mapping of the control: takeover, relative encoders, the value or
// trigger mapping, and setting the parameter.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_api_internal.h"
#include "parameters/mapping/parameter_map_links_internal.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::mapping {

using zel::parameters::ParamApiInfo;

namespace {

// The last control change that may be the most significant half of a
// 14-bit pair. Only one thread handles MIDI input at a time.
struct FourteenBit {
  // The event is held by value, since the message handed to parameter_map_global_midievent belongs
  // to its caller.
  bool valid;
  t_midi_eventnotification event;
};
FourteenBit g_fourteen{};

double clamp01(double v) { return v <= 0 ? 0 : v > 1 ? 1 : v; }

// Reads the first value of a parameter, either in its own units or normalised. On failure *out is
// not written.
bool readValue(t_object *patcher, t_symbol *name, double *out, bool normalised) {
  t_atom a;
  t_atom *ap = &a;
  long n = 1;
  t_zel_err err = normalised ? zel::parameters::parameter_api_getnormalizedvalue(patcher, name, &n, &ap)
                             : zel::parameters::parameter_api_getvalue(patcher, name, &n, &ap);
  if (err != KERR_NONE || n < 1) return false;
  *out = atom_getfloat(ap);
  return true;
}

bool readInfo(t_object *patcher, t_symbol *name, ParamApiInfo *info) {
  return zel::parameters::parameter_api_getinfo(patcher, name, info) == KERR_NONE;
}

// Use lets the event drive the mapping, with the value takeover left in *v; Stop skips this
// mapping for this event.
enum class Takeover { Use, Stop };

// Takeover: whether the control has reached the parameter, and the value
// to use when it has (or, for "Scale", the value that closes the gap).
Takeover takeover(t_parameter_map *x, t_parameter_mapinfo *r, double R, double *v) {
  // R is the number of positions the control can take, 128 or 16384, and sets how close counts as
  // reached. If the parameter cannot be read the mapping waits, but the position is still noted
  // for the next event.
  double pv = 0;
  ParamApiInfo info{};
  if (!readValue(x->owner, r->dstname, &pv, true) || !readInfo(x->owner, r->dstname, &info)) {
    r->lastvalue = *v;
    r->pickupreset = 0;
    return Takeover::Stop;
  }
  double span = info.max - info.min;
  // An empty parameter range or an empty mapping range has nothing to
  // catch up with: the control is in step.
  double lo = 0, hi = 0, p = 0;
  bool empty = std::fabs(span) <= kEpsilon;
  if (!empty) {
    lo = clamp01((r->min - info.min) / span);
    hi = clamp01((r->max - info.min) / span);
    empty = std::fabs(hi - lo) <= kEpsilon;
  }
  if (empty) {
    r->lastvalue = *v;
    r->pickupreset = 0;
    return Takeover::Use;
  }
  // p is the source value that would give the parameter's present value. With the mapping covering
  // 0.2 to 0.6 of the parameter and the parameter at 0.4, p is (0.4 - 0.2) / 0.4 = 0.5. For R =
  // 128 the tolerance is then 2 * 0.4 / 128 = 0.00625. An inverted mapping makes it negative,
  // hence the sign change.
  p = clamp01((pv - lo) / (hi - lo));
  double t = 2 * (hi - lo) / R;
  if (t < 0) t = -t;
  bool inStep;
  // The first event has no predecessor, so closeness alone decides. Later a crossing counts too: a
  // fast move from 0.3 to 0.7 past p = 0.5 never comes near it, but a and b differ in sign.
  if (r->pickupreset) {
    inStep = std::fabs(*v - p) <= t;
  } else {
    double a = *v - p, b = r->lastvalue - p;
    inStep = std::fabs(b) <= t || std::fabs(a) <= t || (a < 0) != (b < 0);
  }
  if (inStep) {
    r->lastvalue = *v;
    r->pickupreset = 0;
    return Takeover::Use;
  }
  if (r->pickup == 1) {
    r->lastvalue = *v;
    r->pickupreset = 0;
    return Takeover::Stop;
  }
  if (r->pickup == 2) {
    // Scaling needs a direction, so the first event and one without movement just set the starting
    // position.
    if (r->pickupreset || std::fabs(*v - r->lastvalue) <= kEpsilon) {
      r->lastvalue = *v;
      r->pickupreset = 0;
      return Takeover::Stop;
    }
    // Moves the parameter the same way as the control, by a share of what each has left to its
    // end. With lo 0, hi 1, p 0.4 and the control going from 0.8 to 0.6, d is 0.4 * 0.2 / 0.8 =
    // 0.1 and the value used is 0.3; at 0 both arrive together.
    double M = r->lastvalue;
    double used;
    if (M > *v) {
      double d = (p - lo) * (M - *v) / (M - lo);
      used = p - std::fabs(d);
    } else {
      double d = (hi - p) * (*v - M) / (hi - M);
      used = p + std::fabs(d);
    }
    // Stores the control's true position before *v is replaced by the scaled value, because the
    // next event is measured against where the control really was.
    r->lastvalue = *v;
    r->pickupreset = 0;
    *v = used;
    return Takeover::Use;
  }
  return Takeover::Use;
}

// Decodes an encoder's value; false when it is no step of the mode.
bool decodeRelative(uint32_t mode, long n, long *out) {
  // Steps of 1 to 6 either way are accepted. Mode 1 wraps at 128, so 127 is -1 and 122 is -6; mode
  // 2 counts from 64 and mode 3 from 16, so 63 and 15 are both -1. The centre itself and larger
  // distances are refused.
  switch (mode) {
    case 1:
      if (n >= 1 && n <= 6) return *out = n, true;
      if (n >= 122 && n <= 127) return *out = n - 128, true;
      return false;
    case 2:
      if ((n >= 65 && n <= 70) || (n >= 58 && n <= 63)) return *out = n - 64, true;
      return false;
    case 3:
      if ((n >= 17 && n <= 22) || (n >= 10 && n <= 15)) return *out = n - 16, true;
      return false;
    default:
      return false;
  }
}

// Moves the parameter by the decoded step from where it is, in the
// mapping's normalised terms.
bool relative(t_parameter_map *x, t_parameter_mapinfo *r, long n, double *v) {
  long d = 0;
  if (!decodeRelative(r->relative, n, &d)) return false;
  double c = 0;
  if (!readValue(x->owner, r->dstname, &c, false)) return true;
  long mag = d < 0 ? -d : d;
  // Faster turning gives larger steps, in the parameter's units: 1 gives 1, 2 gives 4 and 6 gives
  // 20. Ranges of up to 20 take a tenth of that and ranges of up to 1 a hundredth, so one click on
  // a 0 to 1 mapping moves 0.01.
  double step = (double)((mag - 1) * 4);
  if (step == 0) step = 1;
  if (d < 0) step = -step;
  double lo2 = r->min < r->max ? r->min : r->max;
  double hi2 = r->min < r->max ? r->max : r->min;
  double span = hi2 - lo2;
  if (span <= 20) step *= span > 1 ? 0.1 : 0.01;
  if (c < lo2) c = lo2;
  if (c > hi2) c = hi2;
  // The signed range makes inverted mappings work: from 127 down to 0 at 64, a step of +1 gives
  // 63/127 - 1/127 = 62/127, which parameter_map_default_mapping turns into 65.
  double range = r->max - r->min;
  if (std::fabs(range) <= kEpsilon) {
    *v = 0;
    return true;
  }
  // The step moves the value up on either direction of mapping.
  *v = clamp01((c - r->min) / range + step / range);
  return true;
}

// The outgoing side is told about the message only after the parameter has accepted the value, and
// only for MIDI; key events carry no raw message.
void finalize(t_parameter_map *x, t_parameter_map_sourceevent *e, const t_parameter_mapinfo *r, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  if (zel::parameters::parameter_api_setvalue(x->owner, r->dstname, 1, &a) != KERR_NONE) return;
  if (e->srctype == ps_midi && e->raw && sysmidi_has_outgoing_mapping())
    parameter_map_outgoing_arm_incoming(x, r, e->raw);
}

void dispatchOne(t_parameter_map *x, void *arg) { parameter_map_event(x, static_cast<t_parameter_map_sourceevent *>(arg)); }

}  // namespace

// Rounds to steps, then applies the curve, then the range. With 4 steps, exponent 2 and a range of
// 0 to 100, 0.3 rounds to 0.25, curves to 0.0625 and gives 6.25. Four steps mean five positions,
// both ends included; a single step turns anything above 0 into 1. Zero skips the curve, as its
// logarithm is not finite.
double parameter_map_default_mapping(const t_parameter_mapinfo *r, double v) {
  double x = std::fabs(v) <= kEpsilon ? 0 : v;
  if (r->steps > 1) {
    double inv = 1.0 / (double)r->steps;
    double q = x / inv;
    x = std::trunc(q + (q < 0 ? -0.49999999999999994 : 0.49999999999999994)) * inv;
  } else if (r->steps == 1) {
    if (x > 0) x = 1;
  }
  if (x != 0 && std::fabs(r->exponent - 1) > kEpsilon) x = std::exp(std::log(x) * r->exponent);
  return r->min + (r->max - r->min) * x;
}

// Computes what a button press sets; -1 means leave the parameter alone. Releases do nothing
// except in momentary mode.
long parameter_map_default_trigger(const t_parameter_mapinfo *r, double *out, double v) {
  bool released = std::fabs(v) <= kEpsilon;
  t_object *patcher = r->owner;
  double c = 0;
  // Goes to the end farther from the present value, so it also works from in between: on 0 to 127,
  // 40 gives 127 and 100 gives 0.
  auto toggle = [&]() -> long {
    if (released || !readValue(patcher, r->dstname, &c, false)) return -1;
    *out = std::fabs(c - r->min) < std::fabs(c - r->max) ? r->max : r->min;
    return 0;
  };
  switch (r->trigger) {
    case 0:
      return toggle();
    case 1:
      *out = released ? r->min : r->max;
      return 0;
    case 2: {
      ParamApiInfo info{};
      if (released || !readInfo(patcher, r->dstname, &info) || !readValue(patcher, r->dstname, &c, false))
        return -1;
      // Cycling by whole steps applies to parameter types 1 and 2; others toggle. On 0 to 3, a
      // press at 3 would give 4 and wraps to 0; a mapping from 3 down to 0 counts down and wraps
      // from 0 to 3.
      if (info.type != 1 && info.type != 2) return toggle();
      if (std::fabs(r->min - r->max) <= kEpsilon) {
        *out = c;
      } else if (r->min < r->max) {
        *out = c + 1 > r->max ? r->min : c + 1;
      } else {
        *out = c - 1 < r->max ? r->min : c - 1;
      }
      return 0;
    }
    case 3:
      // Sets the present value again, so the parameter is triggered without changing.
      if (released || !readValue(patcher, r->dstname, &c, false)) return -1;
      *out = c;
      return 0;
    default:
      return -1;
  }
}

long parameter_map_custommap_continuous(t_object *, const t_parameter_mapinfo *r, double *out, double v) {
  *out = parameter_map_default_mapping(r, v);
  return 0;
}

long parameter_map_custommap_trigger(t_object *, const t_parameter_mapinfo *r, double *out, double v) {
  return parameter_map_default_trigger(r, out, v);
}

// Forgets the remembered first half, so the next control change cannot complete a 14-bit pair.
void parameter_map_reset_fourteenbit() { g_fourteen.valid = false; }

void parameter_map_event(t_parameter_map *x, t_parameter_map_sourceevent *e) {
  if (!x || !e) return;
  if (zel_target_flags_get() & 8) return;
  if (links::in_zeltilde(x->owner)) return;
  // Learning must come before the read lock is taken, because creating or deleting a mapping needs
  // the same lock for writing.
  if (x->mappingenabled && parameter_map_learn(x, e)) return;
  if (!x->maps) return;
  ReadLock l(*x->lock);
  MapControl *c = parameter_map_cache_find(x, e->srctype, e->srcname);
  if (!c) return;
  const char *name = e->srcname->s_name;
  double R = e->srctype == ps_midi && (std::strstr(name, "ctrl14") || std::strstr(name, "bend")) ? 16384 : 128;
  t_parameter_map_source *s = e->source;
  for (auto &entry : c->targets) {
    t_parameter_mapinfo *r = entry.second;
    if (!r || !r->active) continue;
    // Each mapping starts from its own copy of the value, since takeover and the relative step
    // rewrite it.
    double v = e->normalised;
    if (r->pickup != 0) {
      // A mapping that has not caught up stops only itself: the other
      // mappings of the control still follow it.
      if (takeover(x, r, R, &v) == Takeover::Stop) continue;
    } else {
      // The position is noted even without takeover, so switching it on later finds a current
      // previous value.
      r->lastvalue = v;
      r->pickupreset = 0;
    }
    // Needs both the control's ability to send relative values and a chosen mode. It decodes the
    // undivided value of the event, and its result replaces what takeover left in v.
    if ((r->flags & 2) && r->relative != 0) {
      if (!relative(x, r, (long)atom_getlong(&e->value), &v)) continue;
    }
    eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, e->srctype == ps_midi ? 0xB01 : 0xB02, 0,
                       reinterpret_cast<t_object *>(e));
    double out = 0;
    if (s && s->custommap) {
      if (zel::invoke<long>(s->custommap, s->provider, r, &out, v) == 0) finalize(x, e, r, out);
    } else {
      finalize(x, e, r, parameter_map_default_mapping(r, v));
    }
    // Set even when the mapping function gave no value, as on the release of a toggle: the control
    // is mapped, so a key event must not go on to its second name.
    e->handled |= 1;
    eventcontext_end();
  }
}

void parameter_map_dispatch(t_parameter_map_sourceevent *e) { parameter_map_foreach_table(dispatchOne, e); }

void *parameter_map_global_notify(t_object *, t_symbol *, t_symbol *msg, void *, void *data) {
  bool down = msg == ps_key;
  if ((!down && msg != ps_keyup) || !data) return nullptr;
  t_parameter_map_source *src = parameter_map_global_source(ps_key);
  if (!src) return nullptr;
  auto *k = static_cast<t_parameter_map_keyevent *>(data);
  // Special keys are known by the program's negative code, the others by the physical key's
  // keycode. The low four modifier bits become part of the name, so the same key with other
  // modifiers is another control.
  long code = k->programkey < 0 ? (long)k->programkey : (long)k->keycode;
  long modifiers = (long)(k->modifiers & 15);
  t_parameter_map_sourceevent e{};
  e.srctype = ps_key;
  e.raw = nullptr;
  atom_setlong(&e.value, down ? 1 : 0);
  e.normalised = down ? 1.0 : 0.0;
  e.source = src;
  e.flags = (int32_t)src->flags;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%ld.modifiers.%ld.code.key", modifiers, code);
  e.srcname = gensym(buf);
  parameter_map_dispatch(&e);
  // The key's code with its modifiers takes precedence; the character name is offered just when no
  // table has handled the first, so one press does not drive mappings of both kinds.
  if (e.handled & 1) return nullptr;
  std::snprintf(buf, sizeof buf, "%ld.char.key", (long)k->character);
  e.srcname = gensym(buf);
  parameter_map_dispatch(&e);
  return nullptr;
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" void parameter_map_global_midievent(t_midi_eventnotification *m) {
  if (!m) return;
  unsigned kind = m->kind;
  if (kind != 0 && kind != 1 && kind != 3 && kind != 6) return;
  long value = kind == 0 ? 0 : m->data2;
  const char *word = kind == 3 ? "ctrl" : kind == 6 ? "bend" : "note";
  long number = m->data1;
  long msb = 0;
  bool fourteen = false;
  if (kind == 3) {
    // A control change 32 above the one just before it, from the same port, completes a 14-bit
    // pair: 33 after 1 becomes "ctrl14" number 1. The first half has already gone out as an
    // ordinary "ctrl" event by then.
    if (number >= 32 && g_fourteen.valid && g_fourteen.event.data1 == number - 32 && g_fourteen.event.port == m->port &&
        g_fourteen.event.portnumber == m->portnumber) {
      fourteen = true;
      word = "ctrl14";
      number = g_fourteen.event.data1;
      msb = g_fourteen.event.data2;
    }
    // Numbers above 95 have no partner, since 95 + 32 is the highest controller, 127. After a pair
    // the second half is what is stored, so another 33 without a new 1 counts as plain controller
    // 33.
    if (number > 95) {
      g_fourteen.valid = false;
    } else {
      g_fourteen.valid = true;
      g_fourteen.event = *m;
    }
  } else {
    g_fourteen.valid = false;
  }
  // The name is the key under which mappings are filed, so its form must not change: controller 7
  // on channel 1 gives "7.ctrl.1.chan.midi", and with port number 2 "7.ctrl.1.chan.2.port.midi".
  // Bend has no number in front.
  char buf[512];
  if (kind == 6) {
    if (m->portnumber)
      std::snprintf(buf, sizeof buf, "%s.%ld.chan.%ld.port.midi", word, (long)m->channel, (long)m->portnumber);
    else
      std::snprintf(buf, sizeof buf, "%s.%ld.chan.midi", word, (long)m->channel);
  } else {
    if (m->portnumber)
      std::snprintf(buf, sizeof buf, "%ld.%s.%ld.chan.%ld.port.midi", number, word, (long)m->channel,
                    (long)m->portnumber);
    else
      std::snprintf(buf, sizeof buf, "%ld.%s.%ld.chan.midi", number, word, (long)m->channel);
  }
  t_parameter_map_sourceevent e{};
  e.srctype = ps_midi;
  e.srcname = gensym(buf);
  e.raw = m;
  // The plain value is kept beside the normalised one for relative encoders. A pair of 64 and 0
  // normalises to 8192 / 16383, just over 0.5; bend joins its two bytes the same way, with data2
  // as the upper half. Notes are 1 or 0 whatever their velocity.
  atom_setlong(&e.value, value);
  if (kind == 3)
    e.normalised = fourteen ? (double)(((msb & 0x7F) << 7) | (value & 0x7F)) / 16383.0 : (double)m->data2 / 127.0;
  else if (kind == 6)
    e.normalised = (double)(((m->data2 & 0x7F) << 7) | (m->data1 & 0x7F)) / 16383.0;
  else
    e.normalised = value ? 1.0 : 0.0;
  e.source = parameter_map_global_source(ps_midi);
  if (!e.source) return;
  // Notes carry both flag bits, whatever the source declares; other messages take the source's
  // flags. Learning copies them into the mapping.
  e.flags = kind <= 1 ? 3 : (int32_t)e.source->flags;
  parameter_map_dispatch(&e);
}
