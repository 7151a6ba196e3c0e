// The MIDI source: internal names of controllers, 14-bit controllers, notes
// and pitch bend, their readable names, and the one-way equality that keeps
// a 14-bit mapping when its most significant controller moves.

#include <cstdio>
#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::mapping {

namespace {

// The label appears in readable names, the word in internal ones; the two translators below
// convert between them for one kind at a time.
struct Kind {
  const char *label;
  const char *word;
};
// "CC" standing before "CC14" does no harm: the pattern for "CC" demands a # right after the
// label, so "CC14#7/1" fails there and reaches its own entry.
const Kind kKinds[] = {{"CC", "ctrl"}, {"CC14", "ctrl14"}, {"NOTE", "note"}, {"BEND", "bend"}};

bool isBend(const Kind &k) { return std::strcmp(k.word, "bend") == 0; }

// Returns null when the name is not of this kind, which lets the caller try the next. Channels
// count from 0 inside and from 1 in the readable form.
t_symbol *getreadable_type(t_symbol *srcname, const Kind &k) {
  const char *name = srcname->s_name;
  char pattern[64];
  char out[64];
  long a = 0, b = 0, c = 0;
  if (!isBend(k)) {
    std::snprintf(pattern, sizeof pattern, "%%ld.%s.%%ld.chan.%%ld.port.midi", k.word);
    int n = std::sscanf(name, pattern, &a, &b, &c);
    // Without a port the scan stops after the channel: "7.ctrl.0.chan.midi" gives "CC#7/1". With
    // one, "7.ctrl.0.chan.2.port.midi" gives "CC#7/1/b", as port 1 is "a".
    if (n == 2)
      std::snprintf(out, sizeof out, "%s#%ld/%ld", k.label, a, b + 1);
    else if (n == 3)
      std::snprintf(out, sizeof out, "%s#%ld/%ld/%c", k.label, a, b + 1, (char)((c - 1) + 'a'));
    else
      return nullptr;
  } else {
    // Pitch bend has no number in front, so the word opens the name and one field fewer is read:
    // "bend.0.chan.midi" gives "BEND/1".
    std::snprintf(pattern, sizeof pattern, "%s.%%ld.chan.%%ld.port.midi", k.word);
    int n = std::sscanf(name, pattern, &a, &b);
    if (n == 1)
      std::snprintf(out, sizeof out, "%s/%ld", k.label, a + 1);
    else if (n == 2)
      std::snprintf(out, sizeof out, "%s/%ld/%c", k.label, a + 1, (char)((b - 1) + 'a'));
    else
      return nullptr;
  }
  return gensym(out);
}

// The reverse of getreadable_type: "CC#7/1/b" becomes "7.ctrl.0.chan.2.port.midi". Text of another
// kind or with a value out of range gives null.
t_symbol *setreadable_type(t_symbol *text, const Kind &k) {
  const char *s = text->s_name;
  char pattern[64];
  char out[96];
  long number = 0, channel = 0;
  char letter = 0;
  if (!isBend(k)) {
    std::snprintf(pattern, sizeof pattern, "%s#%%ld/%%ld/%%c", k.label);
    int n = std::sscanf(s, pattern, &number, &channel, &letter);
    if (n < 1 || number < 0 || number > 127) return nullptr;
    // A number alone, such as "CC#7", gets channel 0 and no port.
    if (n == 1) {
      std::snprintf(out, sizeof out, "%ld.%s.0.chan.midi", number, k.word);
    } else {
      // Accepted channels 1 to 320 are stored as 0 to 319.
      if (channel < 1 || channel > 320) return nullptr;
      if (n == 2) {
        std::snprintf(out, sizeof out, "%ld.%s.%ld.chan.midi", number, k.word, channel - 1);
      } else {
        if (letter < 'a' || letter > 'z') return nullptr;
        std::snprintf(out, sizeof out, "%ld.%s.%ld.chan.%d.port.midi", number, k.word, channel - 1, letter - 'a' + 1);
      }
    }
    return gensym(out);
  }
  std::snprintf(pattern, sizeof pattern, "%s/%%ld/%%c", k.label);
  int n = std::sscanf(s, pattern, &channel, &letter);
  if (n >= 1) {
    if (channel < 1 || channel > 320) return nullptr;
    if (n == 1) {
      std::snprintf(out, sizeof out, "%s.%ld.chan.midi", k.word, channel - 1);
    } else {
      if (letter < 'a' || letter > 'z') return nullptr;
      std::snprintf(out, sizeof out, "%s.%ld.chan.%d.port.midi", k.word, channel - 1, letter - 'a' + 1);
    }
    return gensym(out);
  }
  // Accepts the bare word as well: "bend" gives "bend.0.chan.midi".
  if (std::strncmp(s, k.word, std::strlen(k.word)) == 0) {
    std::snprintf(out, sizeof out, "%s.0.chan.midi", k.word);
    return gensym(out);
  }
  return nullptr;
}

long midiCustommap(t_object *provider, const t_parameter_mapinfo *r, double *out, double v) {
  const char *n = r->srcname ? r->srcname->s_name : "";
  // Controllers and pitch bend follow the incoming value, while notes act as triggers. The
  // controller words are searched with their dots, so "ctrl" does not match "ctrl14"; bend opens
  // the name and is compared at the start.
  if (std::strstr(n, ".ctrl.") || std::strstr(n, ".ctrl14.") || std::strncmp(n, "bend.", 5) == 0)
    return parameter_map_custommap_continuous(provider, r, out, v);
  return parameter_map_custommap_trigger(provider, r, out, v);
}

}  // namespace

t_symbol *parameter_map_source_midi_getreadablename(t_object *, t_symbol *srcname) {
  if (!srcname) return nullptr;
  // The first kind that matches wins. Unlike the key source, an unknown name gives null and not
  // the name itself.
  for (const Kind &k : kKinds)
    if (t_symbol *s = getreadable_type(srcname, k)) return s;
  return nullptr;
}

t_symbol *parameter_map_source_midi_setreadablename(t_object *, t_symbol *text) {
  if (!text) return nullptr;
  for (const Kind &k : kKinds)
    if (t_symbol *s = setreadable_type(text, k)) return s;
  return nullptr;
}

// One-way: a stored "1.ctrl14.0.chan.midi" accepts an incoming "1.ctrl.0.chan.midi", but with the
// arguments swapped the result is 0. Callers must keep the order. Identical symbols are equal at
// once, and two nulls count as identical.
long parameter_map_source_midi_isequal(t_object *, t_symbol *a, t_symbol *b) {
  if (a == b) return 1;
  if (!a || !b || !std::strstr(a->s_name, ".ctrl14.") || !std::strstr(b->s_name, ".ctrl.")) return 0;
  long an = 0, ac = 0, bn = 0, bc = 0;
  if (std::sscanf(a->s_name, "%ld.ctrl14.%ld.", &an, &ac) != 2) return 0;
  if (std::sscanf(b->s_name, "%ld.ctrl.%ld.", &bn, &bc) != 2) return 0;
  return an == bn && ac == bc;
}

void parameter_map_source_midi_initclass() {
  t_class *c = class_new("parameter_map_source_midi", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, asMethod(parameter_map_source_midi_getreadablename), "getreadablename", atomtype_cant, 0);
  class_addmethod(c, asMethod(parameter_map_source_midi_setreadablename), "setreadablename", atomtype_cant, 0);
  class_addmethod(c, asMethod(midiCustommap), "custommap", atomtype_cant, 0);
  class_addmethod(c, asMethod(parameter_map_source_midi_isequal), "isequal", atomtype_cant, 0);
  class_register(ps_nobox, c);
}

}  // namespace zel::mapping
